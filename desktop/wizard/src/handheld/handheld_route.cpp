// A route file from the handheld, received into one of the host's routes.
#include "../hostlink/host_interface.h"
#include "../hostlink/host_text.h"
#include "wizard/codes.h"
#include "wizard/gps_resources.h"
#include "wizard/resource_ids.h"
#include "wizard/route_file.h"
#include "wizard/transfer_wizard.h"

namespace wizard {
namespace {

constexpr LONG kPlainStop = 1;

geoPoint Position(const RouteImagePoint& p) { return geoPoint{p.x, p.y}; }

}  // namespace

void TransferWizard::ReceiveRouteFromHandheld(const std::string& path, int target, const std::string& newName) {
  GpsResources();
  if (!host()) return;
  try {
    if (target != kNewItem && ShowMessage(IDS_OVERWRITE, IDS_DATA_EXCHANGE, MB_YESNO | MB_ICONQUESTION) == IDNO)
      return;
    auto editing = HostInterface<IVantrel_RouteEditing>(host(), IID_IVantrel_RouteEditing);
    auto routes = HostInterface<IVantrel_Routes>(host(), IID_IVantrel_Routes);
    if (!editing || !routes) return;
    RouteImage image;
    if (!ReadRouteFile(path, image) || image.vias.empty()) return;

    // The host's route editing is kept from acting on its own while the
    // route is rebuilt, and no route is current meanwhile.
    LONG setting = 0, current = -1;
    editing->RouteEditing_GetSetting(1, &setting);
    editing->RouteEditing_SetSetting(1, 0);
    routes->Routes_GetCurrent(&current);
    routes->Routes_SetCurrent(-1);
    LONG id = target;
    if (target == kNewItem) {
      if (FAILED(editing->RouteEditing_Create(&id))) id = -1;
      editing->RouteEditing_SetReady(id, 0);
      const HostText name(newName);
      editing->RouteEditing_SetName(id, name);
    } else {
      editing->RouteEditing_SetReady(id, 0);
      editing->RouteEditing_ClearStops(id);
    }
    const RouteImagePoint& first = image.vias.front();
    const RouteImagePoint& last = image.vias.back();
    editing->RouteEditing_SetStart(id, Position(first));
    editing->RouteEditing_SetStartName(id, HostText(first.name));
    editing->RouteEditing_SetEnd(id, Position(last));
    editing->RouteEditing_SetEndName(id, HostText(last.name));
    for (const RouteImagePoint& item : image.items)
      editing->RouteEditing_AddStop(id, kPlainStop, Position(item), HostText(item.name));
    editing->RouteEditing_SetReady(id, 1);
    editing->RouteEditing_Calculate(id);
    editing->RouteEditing_SetSetting(1, setting);
    routes->Routes_SetCurrent(current);
    routes->Routes_Refresh();
    ShowMessage(IDS_ROUTE_RECEIVED, IDS_SWAPKIT, MB_ICONINFORMATION);
  } catch (const platform::com::ComError&) {
    // no memory for a text: the receive ends here
  }
}

}  // namespace wizard
