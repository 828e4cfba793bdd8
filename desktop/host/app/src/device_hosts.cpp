// The host's device components in the program (hostapp/device_hosts.h).
#include "hostapp/device_hosts.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <system_error>

#include "hostapp/program_services.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "platform/shellexecute.h"
#include "platform/wtext.h"

namespace hostapp {
namespace {

namespace fs = std::filesystem;

// Gives the running program its device components: a first route, the export made from it, and a
// handler that plays ActiveSync's sync manager. InstallDeviceSupport writes the folders and the
// partnership that the handler reads at a sync. The DeviceHosts constructor builds the route from
// street corners and registers the handler. MatchRouteExports later brings the exports into line
// with new or edited routes, by comparing them with the text keys kept in matched_. g_devices
// points at the object constructed last.
DeviceHosts* g_devices = nullptr;
// One bit of the ExportDevice value, so InstallDeviceSupport can add it with OR and keep the
// others.
constexpr DWORD kExportsPocketPC = 4;

std::string Bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Copies every file of `from` that `to` lacks or holds otherwise.
void CopyChanged(const fs::path& from, const fs::path& to) {
  // Errors land here and are not reported: a file that fails to copy does not stop the rest.
  // Subfolders are skipped.
  std::error_code ec;
  if (!fs::is_directory(from, ec)) return;
  fs::create_directories(to, ec);
  for (const auto& e : fs::directory_iterator(from, ec)) {
    if (!e.is_regular_file(ec)) continue;
    const fs::path there = to / e.path().filename();
    // Contents are compared, not times, so the way back of a sync rewrites nothing that already
    // matches.
    if (!fs::exists(there, ec) || Bytes(there) != Bytes(e.path()))
      fs::copy_file(e.path(), there, fs::copy_options::overwrite_existing, ec);
  }
}

// The partnership's synchronised folder, empty when there is none.
std::string BriefcasePath() {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kPartnerSyncKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return "";
  char text[512] = {};
  // One byte of the zeroed buffer is held back, so the text ends in NUL even if the stored value
  // does not. A path over 511 bytes fails the query and counts as no partnership.
  DWORD size = sizeof text - 1, type = 0;
  const bool ok = RegQueryValueExA(key, "Briefcase Path", nullptr, &type, reinterpret_cast<BYTE*>(text), &size) ==
                      ERROR_SUCCESS &&
                  type == REG_SZ;
  RegCloseKey(key);
  return ok ? std::string(text) : std::string();
}

// ActiveSync's sync manager: a sync mirrors the two folders; another
// request of it is only started.
int SyncManager(const platform::shell::ShellRequest& request) {
  // ShellExecute's convention: a result above 32 means success.
  constexpr int kStarted = 42;
  if (request.parameters != "/syncnow") return kStarted;
  const std::string briefcase = BriefcasePath();
  if (briefcase.empty()) return kStarted;
  const fs::path desktop = platform::MapPath(platform::Widen(briefcase));
  const fs::path handheld = platform::MapPath(u"\\My Documents");
  // The desktop goes first, so its version wins where both sides hold a file of the same name; the
  // second pass then fetches what only the handheld has. A file deleted on one side therefore
  // comes back from the other.
  CopyChanged(desktop, handheld);
  CopyChanged(handheld, desktop);
  return kStarted;
}

bool SetText(HKEY root, const char* path, const char* name, const std::string& value) {
  HKEY key = nullptr;
  if (RegCreateKeyExA(root, path, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS) return false;
  const bool ok = RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                 static_cast<DWORD>(value.size() + 1)) == ERROR_SUCCESS;
  RegCloseKey(key);
  return ok;
}

// The extract's names are UTF-8; the host's routes hold 8-bit text, one
// byte a character (Latin-1), as the wizard and the handheld read it. A
// character Latin-1 lacks becomes "?".
std::string Latin1(const std::string& utf8) {
  std::string out;
  for (char16_t c : platform::FromUtf8(utf8)) {
    if (c >= 0xDC00 && c <= 0xDFFF) continue;  // the second half of a pair: one "?" for both
    // "é", U+00E9, becomes the byte 0xE9; "€", U+20AC, becomes "?".
    out.push_back(c <= 0xFF ? static_cast<char>(c) : '?');
  }
  return out;
}

// A route's places as the export takes them: the start and the end when
// they have a position, every stop between.
std::vector<host::RouteExportHost::Via> Places(const host::RouteHost::Route& route) {
  std::vector<host::RouteExportHost::Via> places;
  if (route.start.hasPosition) places.push_back({route.start.name, route.start.position});
  for (const auto& stop : route.stops) places.push_back({stop.name, stop.position});
  if (route.end.hasPosition) places.push_back({route.end.name, route.end.position});
  return places;
}

// Joins the route's name with the names and positions of its places, for MatchRouteExports to
// compare with the text it kept. A change elsewhere, such as in the route's kind, does not renew
// the export.
std::string Key(const host::RouteHost::Route& route) {
  std::string key = route.name + '\n';
  for (const auto& p : Places(route))
    key += p.name + '\t' + std::to_string(p.position.x) + ',' + std::to_string(p.position.y) + '\n';
  return key;
}

}  // namespace

// Picks three corners, in order of rising x, from the nodes that exactly two street names share.
// The result is either three corners or empty, which the constructor relies on.
std::vector<host::RouteExportHost::Via> CrossingCorners(const host::FeatureStore& store) {
  // Every node of a named street, with the streets that pass it.
  std::map<std::int64_t, std::pair<std::set<std::string>, geoPoint>> nodes;
  for (const host::Feature& f : store.features) {
    // Ids and points are read in step below, so a line whose counts differ is left out.
    if (f.geometry != host::Geometry::kLine || f.nodeIds.size() != f.points.size()) continue;
    const std::string name = Latin1(host::UnmarkedName(f.name));
    if (name.empty()) continue;
    for (std::size_t i = 0; i < f.points.size(); ++i) {
      auto& n = nodes[f.nodeIds[i]];
      // A set, so a street drawn as several lines counts once where they join, and that joint is
      // no corner.
      n.first.insert(name);
      n.second = f.points[i];
    }
  }
  std::vector<host::RouteExportHost::Via> corners;
  // The set is sorted, so the label does not depend on which street was read first: "Elm St & Oak
  // St".
  for (const auto& [id, n] : nodes)
    if (n.first.size() == 2) corners.push_back({*n.first.begin() + " & " + *n.first.rbegin(), n.second});
  // Two corners would give the indices 0, 1 and 1 below; from three up they are distinct.
  if (corners.size() < 3) return {};
  std::stable_sort(corners.begin(), corners.end(), [](const auto& a, const auto& b) {
    return a.position.x != b.position.x ? a.position.x < b.position.x : a.position.y < b.position.y;
  });
  const std::size_t n = corners.size();
  // Ten corners give the indices 2, 5 and 7.
  return {corners[n / 4], corners[n / 2], corners[n * 3 / 4]};
}

DeviceHosts::DeviceHosts(host::HostFramework& framework, host::HostObject& host, host::DesktopServices& services)
    : gps_(framework), layers_(framework), routes_(framework), exports_(framework) {
  // The wizard joins file names straight onto the program folder
  // ("GPS.ztc"), as the host gives it: with its final backslash. The
  // export component takes either form.
  services.SetProgramFolder(std::string(kProgramFolder) + "\\");
  host::DesktopServices::Record nmea;
  nmea.name = "NMEA 0183 Receiver";
  nmea.id = kNmeaDevice;
  nmea.settings = "4800,8,N,1";
  nmea.flags = 0x3F;  // sends and receives routes, waypoints and tracks
  nmea.description = "A GPS receiver speaking NMEA 0183 on a serial port.";
  nmea.waypointsPerRoute = 30;
  nmea.port = 1;
  services.AddRecord(nmea);
  services.SetCurrentDevice(kNmeaDevice);

  if (host::HostSource* source = host.map().NextSource(nullptr)) {
    const auto corners = CrossingCorners(source->store());
    if (corners.size() == 3) {
      host::RouteHost::Route route;
      route.name = corners.front().name + " to " + corners.back().name;
      route.kind = host::kDirectRoute;
      route.start = {true, corners.front().position, corners.front().name};
      route.end = {true, corners.back().position, corners.back().name};
      route.stops.push_back({0, 1, corners[1].position, corners[1].name});
      host::RouteHost::Calculate(route);
      shownRoute_ = routes_.AddRoute(route);
      host::RouteExportHost::Route out = host::RouteExportHost::DirectRoute(route.name, corners);
      // Export and route share one id, by which MatchRouteExports finds the export again.
      out.id = shownRoute_;
      exports_.AddRoute(out);
      // Taken from the route as stored, so MatchRouteExports leaves this export alone until the
      // route changes.
      matched_[shownRoute_] = Key(*routes_.route(shownRoute_));
    }
  }
  platform::shell::RegisterShellHandler("syncmgr.exe", &SyncManager);
  g_devices = this;
}

void DeviceHosts::MatchRouteExports() {
  for (const host::RouteHost::Route& route : routes_.routes()) {
    const std::string key = Key(route);
    auto at = matched_.find(route.id);
    if (at != matched_.end() && at->second == key) continue;
    // Noted even for a route too short to export: when it gains a second place its key differs,
    // and the export is added then.
    matched_[route.id] = key;
    const auto places = Places(route);
    host::RouteExportHost::Route out;
    if (places.size() >= 2) out = host::RouteExportHost::DirectRoute(route.name, places);
    out.id = route.id;
    if (host::RouteExportHost::Route* old = exports_.route(route.id))
      *old = out;  // fewer than two places: an empty route, which no handheld takes
    else if (places.size() >= 2)
      exports_.AddRoute(out);
  }
}

DeviceHosts::~DeviceHosts() {
  if (g_devices == this) g_devices = nullptr;
  platform::shell::UnregisterShellHandler("syncmgr.exe");
}

DeviceHosts* RunningDeviceHosts() { return g_devices; }

std::string InstallDeviceSupport(const std::string& root) {
  const fs::path folder = fs::path(root) / "C" / "Program Files" / "Qarn";
  std::error_code ec;
  fs::create_directories(folder, ec);
  fs::create_directories(fs::path(root) / "C" / "Sync", ec);
  if (ec) return "cannot make the folders under " + root + ": " + ec.message();
  if (!(std::ofstream(folder / "GPS.ztc") << "GPS")) return "cannot write " + (folder / "GPS.ztc").string();
  // Both settings come before the registry writes, so that these go to the desktop's registry.
  setenv("QARN_DESKTOP_ROOT", root.c_str(), 1);
  platform::SetRegistryMachine(platform::RegistryMachine::Desktop);
  if (!SetText(HKEY_CURRENT_USER, kActiveSyncKey, "Last Device", "Pocket") ||
      !SetText(HKEY_CURRENT_USER, kPartnerSyncKey, "Briefcase Path", "C:\\Sync"))
    return "cannot write the ActiveSync partnership under " + root;
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, kExportDeviceKey, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &key,
                      nullptr) != ERROR_SUCCESS)
    return "cannot write the handheld export's devices under " + root;
  // A missing value or one of another type counts as 0, so 4 is written; a value of 1 becomes 1 |
  // 4 = 5 and keeps the device already set.
  DWORD devices = 0, size = sizeof devices, type = 0;
  if (RegQueryValueExA(key, "ExportDevice", nullptr, &type, reinterpret_cast<BYTE*>(&devices), &size) !=
          ERROR_SUCCESS ||
      type != REG_DWORD)
    devices = 0;
  devices |= kExportsPocketPC;
  const bool ok = RegSetValueExA(key, "ExportDevice", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&devices),
                                 sizeof devices) == ERROR_SUCCESS;
  RegCloseKey(key);
  return ok ? "" : "cannot write the handheld export's devices under " + root;
}

}  // namespace hostapp
