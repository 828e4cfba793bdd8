// What the program offers the transfer wizard besides its map: the host's
// own GPS connections, draw layers, routes and routes for handhelds, listed
// over the program's framework for as long as the program runs, so that the
// wizard's GPS operations meet a GPS component and a route can leave for a
// handheld.
//
// - GPS: one device record, a receiver speaking NMEA 0183 on COM 1
//   ("4800,8,N,1", every transfer, 30 waypoints per route), current. The
//   record type is found while "GPS.ztc" lies in the program folder
//   (InstallDeviceSupport puts it there).
// - Routes: one direct route across the first extract the program shows,
//   through three street corners (a node where exactly two named streets
//   meet: the corners at a quarter, a half and three quarters of them from
//   west to east), held with the same id by the route model and the route
//   export, as the host keeps one route in both. An extract without three
//   corners gives no route.
// - ActiveSync: while the program runs, "syncmgr.exe /syncnow" mirrors the
//   Pocket PC's synchronised folder (the partnership's "Briefcase Path") and
//   the handheld's "\My Documents" both ways: a file one side lacks or
//   holds otherwise is copied from the other, the desktop's first.
//
// Apartment-threaded: the program's thread.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/desktop_services.h"
#include "host/drawlayer_host.h"
#include "host/gps_host.h"
#include "host/host_object.h"
#include "host/route_export_host.h"
#include "host/route_host.h"

namespace hostapp {

inline constexpr LONG kNmeaDevice = 1;
inline constexpr char kExportDeviceKey[] = "Software\\Vantrel\\QarnHH";
inline constexpr char kActiveSyncKey[] = "Software\\Microsoft\\Windows CE Services";
inline constexpr char kPartnerSyncKey[] =
    "Software\\Microsoft\\Windows CE Services\\Partners\\Pocket\\Services\\Synchronization";

class DeviceHosts {
 public:
  // `services`: the program's desktop services, which must outlive this.
  DeviceHosts(host::HostFramework& framework, host::HostObject& host, host::DesktopServices& services);
  ~DeviceHosts();
  DeviceHosts(const DeviceHosts&) = delete;
  DeviceHosts& operator=(const DeviceHosts&) = delete;

  host::GpsHost& gps() { return gps_; }
  host::DrawLayerHost& layers() { return layers_; }
  host::RouteHost& routes() { return routes_; }
  host::RouteExportHost& exports() { return exports_; }
  // The route across the extract: its id in both models, 0 when none.
  LONG shownRoute() const { return shownRoute_; }
  // Brings the route export in step with the route model (before each run
  // of the wizard, which may have received routes since the last): a route
  // new to the model, or changed since it was last matched, leaves as a
  // direct route through its start, stops and end (those with a position;
  // at least two). A route that has fewer keeps no export.
  void MatchRouteExports();

 private:
  host::GpsHost gps_;
  host::DrawLayerHost layers_;
  host::RouteHost routes_;
  host::RouteExportHost exports_;
  LONG shownRoute_ = 0;
  std::map<LONG, std::string> matched_;  // each route's places when its export was made
};

// The program's device hosts while it runs (its thread), else null.
DeviceHosts* RunningDeviceHosts();

// The street corners of `store` a route across it goes through: three, or
// none when it has fewer; named "<street> & <street>" in 8-bit text.
std::vector<host::RouteExportHost::Via> CrossingCorners(const host::FeatureStore& store);

// What installing the GPS component and ActiveSync leaves in a desktop root:
// "GPS.ztc" in the program folder, and a Pocket PC partnership ("Last
// Device" "Pocket") whose synchronised folder is "C:\Sync" (made), with the
// Pocket PC among the handheld export's devices (ExportDevice bit 4, beside
// those already there). Empty on success, else what failed.
std::string InstallDeviceSupport(const std::string& root);

}  // namespace hostapp
