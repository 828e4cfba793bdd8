// What a handheld has left for the desktop to receive, and receiving its
// waypoints into a draw layer of the host.
#include <list>

#include "../hostlink/host_interface.h"
#include "../hostlink/host_text.h"
#include "handheld/handheldsettings.h"
#include "handheld/pointtextfile.h"
#include "wizard/codes.h"
#include "wizard/gps_resources.h"
#include "wizard/resource_ids.h"
#include "wizard/transfer_folders.h"
#include "wizard/transfer_wizard.h"

namespace wizard {
namespace {

// The waypoints the handheld left: a Pocket PC's ".WPT" files in its
// synchronised folder, a Palm OS handheld's received-points file.
std::list<WaypointEntry> HandheldWaypoints(CExportDriver& driver, int deviceKind) {
  if (deviceKind == kPalmOS) return driver.ReadPointTextFile();
  if (deviceKind != kPocketPC) return {};
  // Without a synchronised folder there is nothing the Pocket PC left (not
  // the files at the drive's root).
  std::string folder;
  if (!GetBriefcasePath(folder) || folder.empty()) return {};
  EndWithBackslash(folder);
  return driver.ReadWaypointFiles(folder, "");
}

}  // namespace

bool TransferWizard::HandheldWaypointsAvailable(int deviceKind) {
  if (deviceKind == kGpsReceiver) return true;
  return !HandheldWaypoints(driver_, deviceKind).empty();
}

void TransferWizard::ReceiveWaypointsFromHandheld(int deviceKind, int target, const std::string& newName,
                                                  int newKind) {
  GpsResources();
  if (!host()) return;
  try {
    auto objects = HostInterface<IVantrel_DrawObjects>(host(), IID_IVantrel_DrawObjects);
    auto layers = HostInterface<IVantrel_DrawLayers>(host(), IID_IVantrel_DrawLayers);
    auto files = HostInterface<IVantrel_DrawLayerFiles>(host(), IID_IVantrel_DrawLayerFiles);
    if (!objects || !layers || !files) return;
    const std::list<WaypointEntry> points = HandheldWaypoints(driver_, deviceKind);
    if (points.empty()) {
      ShowMessage(IDS_NO_HANDHELD_WAYPOINTS, IDS_SWAPKIT, MB_ICONINFORMATION);
      return;
    }
    LONG layer = -1;
    if (target == kNewItem) {
      if (FAILED(files->DrawLayerFiles_Create(HostText(newName), newKind, &layer))) layer = -1;
    } else {
      VARIANT_BOOL opened = 0;
      if (SUCCEEDED(layers->DrawLayers_Open(target, &opened)) && opened) layer = target;
    }
    if (layer < 0 || FAILED(layers->DrawLayers_SetCurrent(layer))) return;
    for (const WaypointEntry& p : points) {
      LONG object = 0;
      objects->DrawObjects_AddPoint(geoPoint{p.x, p.y}, HostText(p.name), &object);
    }
    objects->DrawObjects_Refresh();
    ShowMessage(IDS_WAYPOINTS_RECEIVED, IDS_SWAPKIT, MB_ICONINFORMATION);
  } catch (const platform::com::ComError&) {
    // no memory for a text: the receive ends here
  }
}

}  // namespace wizard
