// A host route sent to a handheld as a route file: a Palm database holding
// the route image, written by the export driver, put where the handheld's
// desktop companion picks it up (the Palm database folder and a HotSync
// queue entry, or the Pocket PC's synchronised folder and a sync).
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "../hostlink/host_interface.h"
#include "handheld/exportdriver.h"
#include "handheld/handheldsettings.h"
#include "panekit/compass.h"
#include "platform/classlib/file.h"
#include "platform/streams.h"
#include "wizard/codes.h"
#include "wizard/handheld_files.h"
#include "wizard/resource_ids.h"
#include "wizard/send_resources.h"
#include "wizard/transfer_folders.h"
#include "wizard/transfer_wizard.h"

namespace wizard {
namespace {

constexpr UINT kWarning = 52;      // Yes/No, exclamation icon
constexpr UINT kStop = 16;         // stop icon
constexpr UINT kInformation = 64;  // information icon
constexpr int kAnswerNo = 7;
constexpr LONG kSummaryLimit = 1023;
constexpr double kMilesPerKm = 0.621371192237334;
constexpr double kFeetPerKm = 3280.839895013123;
constexpr std::int32_t kUnknownTime = -1000;

// The handheld's turn code of a host turn kind (1 to 9; anything else
// counts as 9).
std::int32_t TurnCode(LONG kind) {
  static constexpr std::int32_t kCodes[] = {0, 2, 3, 5, 1, 6, 7, 4, 8};
  if (kind < 1 || kind > 9) kind = 9;
  return kCodes[kind - 1];
}

// Running values kept in the route's 32 bits: a sum past either end stays
// at that end, and a leg that is not a number adds nothing.
std::int32_t Saturated(double value) {
  if (std::isnan(value)) return 0;
  if (value >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
    return std::numeric_limits<std::int32_t>::max();
  if (value <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
    return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(value);
}

// A zero-terminated text of at most `size` characters.
std::string Text(const char* field, std::size_t size) { return std::string(field, strnlen(field, size)); }

// The route file's bytes, from the driver's memory file.
std::vector<char> Contents(CMemFile& file) {
  std::vector<char> bytes(static_cast<std::size_t>(file.GetLength()));
  file.SeekToBegin();
  if (!bytes.empty()) file.Read(bytes.data(), static_cast<UINT>(bytes.size()));
  return bytes;
}

// Writes the whole of `bytes` to a new file at `path`; a short write or a
// failed close leaves no file behind.
bool WriteWholeFile(const std::string& path, const std::vector<char>& bytes) {
  const std::u16string where = classlib::DesktopPath(path);
  std::FILE* file = platform::OpenStream(where, "wb");
  if (!file) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  ok = std::fclose(file) == 0 && ok;
  if (!ok) platform::RemoveStreamFile(where);
  return ok;
}

}  // namespace

ExportAreaInfo TransferWizard::FillRouteExportSettings() {
  ExportAreaInfo info{};
  info.deviceKind = kSettingsPalmOS;
  info.tileWidth = settings_.GetDefaultTileWidth(kSettingsPalmOS);
  info.tileHeight = settings_.GetDefaultTileHeight(kSettingsPalmOS);
  info.compression = settings_.GetRasCompression(kSettingsPalmOS);
  settings_.GetDatabasePath(info.folder, kSettingsPalmOS);
  return info;
}

bool TransferWizard::SendRouteToHandheld(int deviceKind, int routeId, const std::string& user) {
  SendResources();
  auto items = HostInterface<IVantrel_RouteItems>(host(), IID_IVantrel_RouteItems);
  auto access = HostInterface<IVantrel_RouteAccess>(host(), IID_IVantrel_RouteAccess);
  if (!items || !access) return false;
  const auto failed = [this] {
    ShowMessage(IDS_ROUTE_SEND_FAILED, IDS_DATA_EXCHANGE_ERROR, kStop);
    return false;
  };

  LONG handle = 0;
  VantrelRouteSummary summary{};
  if (FAILED(access->RouteAccess_Open(routeId, &handle)) ||
      FAILED(access->RouteAccess_Summary(handle, kSummaryLimit, &summary)))
    return failed();
  const std::string name = Text(summary.name, sizeof summary.name);

  CExportDriver route;
  route.SetTarget(FillRouteExportSettings());
  route.SetRouteKind(summary.type == kVantrelRouteDirect ? 2 : 1);

  // Only the name's file part: the route's name never leads out of the
  // folder.
  std::string path;
  if (deviceKind == kPocketPC) {
    // Without the synchronised folder there is nowhere to put it (an empty
    // folder would be the drive's root).
    std::string folder;
    if (!GetBriefcasePath(folder) || folder.empty()) return failed();
    EndWithBackslash(folder);
    path = folder + SafeFileName(name) + ".RTE";
  } else {
    path = PalmDatabaseFolder() + SafeFileName(name) + ".PDB";
  }
  if (FileExists(path.c_str()) && ShowMessage(IDS_ROUTE_EXISTS, IDS_EXCHANGE_WARNING, kWarning) == kAnswerNo)
    return false;

  route.SetTotalTime(summary.totalTime < 1 ? kUnknownTime : summary.totalTime);
  route.SetTotalMiles(summary.km * kMilesPerKm);

  double time = 0, feet = 0;
  for (LONG i = 0; i < summary.items; ++i) {
    VantrelRouteItem item{};
    items->RouteItems_Item(handle, i, kVantrelItemAll, &item);
    LONG value = 0;
    items->RouteItems_ItemValue(handle, i, &value);
    LONG shapeIndex = 0;
    if (i > 0) items->RouteItems_ShapeIndex(handle, i - 1, &shapeIndex);
    geoPoint at{0, 0};
    items->RouteItems_Shape(handle, shapeIndex, &at);

    std::string itemName = Text(item.text, sizeof item.text);
    if (itemName.empty()) itemName = "Itin" + std::to_string(i + 1);
    std::string direction = PanekitFormatCompassDirection(CompassSector(item.heading));
    if (direction.empty()) direction = "N/A";
    std::int32_t running = kUnknownTime;
    if (item.time >= 1) {
      time += item.time;
      running = Saturated(time);
    }
    const double legFeet = std::trunc(item.km * kFeetPerKm);
    if (!std::isnan(legFeet)) feet = std::fmin(std::fmax(feet + legFeet, -0x1p40), 0x1p40);
    // The route holds what it can (800 items); the rest cannot reach the
    // handheld.
    if (route.addRouteItin(itemName.c_str(), direction.c_str(), running, Saturated(feet), value, TurnCode(item.turn),
                           at.y, at.x) != kRouteOk)
      break;
  }
  for (LONG i = 0; i < summary.vias; ++i) {
    VantrelRouteVia via{};
    items->RouteItems_Via(handle, i, kVantrelViaAll, &via);
    std::string viaName = Text(via.name, sizeof via.name);
    if (viaName.empty()) viaName = "Stop" + std::to_string(i + 1);
    if (route.addRouteVia(viaName.c_str(), via.position.y, via.position.x) != kRouteOk) break;
  }
  for (LONG j = 0; j < summary.shapePoints; ++j) {
    geoPoint p{0, 0};
    items->RouteItems_Shape(handle, j, &p);
    if (route.addShapePoint(p.y, p.x) != kRouteOk) break;
  }

  CMemFile image(1024);
  if (route.WriteRouteToStream(name.c_str(), &image, true) != kExportOk) return failed();
  if (!WriteWholeFile(path, Contents(image))) return failed();
  const bool handedOn = deviceKind == kPocketPC ? StartActiveSync(hwnd()) : InstallForHotSync(path, user);
  if (!handedOn) return failed();
  ShowMessage(deviceKind == kPalmOS ? IDS_ROUTE_HOTSYNC : IDS_ROUTE_SENT, IDS_SWAPKIT, kInformation);
  return true;
}

}  // namespace wizard
