// Downloads from a receiver made of the input, through the three GPS
// receives (a route by name and by number, a track, the waypoints) into the
// host's route and draw-layer stand-ins, and the same points through the
// route point thinning.
//
// Input: one byte choosing the download's result (as the receiver gives it,
// or scripted 0, 1, 2), one byte choosing a scripted count (none, or the
// next four bytes as a signed count), one byte the thinning's limit, then
// points: latitude and longitude as raw doubles (NaN and infinities
// included), a name length byte and the name's bytes.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/desktop_services.h"
#include "host/drawlayer_host.h"
#include "host/framework.h"
#include "host/gps_host.h"
#include "host/route_host.h"
#include "platform/registry.h"
#include "testing/simreceiver.h"
#include "testing/tempdir.h"
#include "wizard/gps_transfer.h"
#include "wizard/transfer_wizard.h"

namespace {

struct World {
  World() {
    for (int n = 0; n <= 16; ++n)
      env.push_back(std::make_unique<testing_support::ScopedEnv>("QARN_COM" + std::to_string(n),
                                                                 testing_support::NoRealPorts::MissingPath()));
    receiver.AttachAs(1);
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    platform::SetRegistryMachine(platform::RegistryMachine::Desktop);
    std::filesystem::create_directories(dir.path() / "C" / "Vantrel");
    std::ofstream(dir.path() / "C" / "Vantrel" / "GPS.ztc") << "GPS";
    framework = std::make_unique<host::HostFramework>(hostObject);
    services = std::make_unique<host::DesktopServices>(*framework);
    services->SetProgramFolder("C:\\Vantrel\\");
    host::DesktopServices::Record record;
    record.name = "Fuzz";
    record.id = 7;
    record.flags = 0x3F;
    record.waypointsPerRoute = 20;
    record.port = 1;
    services->AddRecord(record);
    gps = std::make_unique<host::GpsHost>(*framework);
    layers = std::make_unique<host::DrawLayerHost>(*framework);
    routes = std::make_unique<host::RouteHost>(*framework);
    layers->AddLayer("Target", 4);
    host::RouteHost::Route route;
    route.name = "Old";
    routes->AddRoute(route);
  }

  testing_support::TempDir dir;
  testing_support::ScopedEnv root{"QARN_DESKTOP_ROOT", dir.str()};
  std::vector<std::unique_ptr<testing_support::ScopedEnv>> env;
  testing_support::SimReceiver receiver;
  host::HostObject hostObject{(dir.path() / "connectivity").string()};
  std::unique_ptr<host::HostFramework> framework;
  std::unique_ptr<host::DesktopServices> services;
  std::unique_ptr<host::GpsHost> gps;
  std::unique_ptr<host::DrawLayerHost> layers;
  std::unique_ptr<host::RouteHost> routes;
};

class Reader {
 public:
  Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool More() const { return at_ < size_; }
  std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  template <class T>
  T Raw() {
    T value{};
    const std::size_t n = std::min(sizeof value, size_ - at_);
    std::memcpy(&value, data_ + at_, n);
    at_ += n;
    return value;
  }
  std::string Text(std::size_t length) {
    const std::size_t n = std::min(length, size_ - at_);
    std::string text(reinterpret_cast<const char*>(data_ + at_), n);
    at_ += n;
    return text;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static World* world = [] {
    auto* made = new World();
    made->dir.RemoveAtExit();
    return made;
  }();
  Reader in(data, size);
  const std::uint8_t result = in.Byte();
  const std::uint8_t counted = in.Byte();
  const int limit = in.Byte() % 40;
  std::optional<LONG> count;
  if (counted & 1) count = in.Raw<std::int32_t>() % 1000;
  std::vector<host::GpsHost::Point> points;
  while (in.More() && points.size() < 256) {
    host::GpsHost::Point p;
    p.latitude = in.Raw<double>();
    p.longitude = in.Raw<double>();
    p.name = in.Text(in.Byte());
    points.push_back(p);
  }

  host::GpsHost& gps = *world->gps;
  gps.receiver().waypoints = points;
  gps.receiver().routes = {{"R", 1, points}};
  gps.receiver().tracks[1] = points;
  gps.ScriptDownloadResult(result % 4 == 0 ? std::nullopt : std::optional<LONG>(result % 4 - 1));
  gps.ScriptCount(count);
  {
    wizard::TransferWizard w(world->framework->framework(), "Swapkit", nullptr);
    w.LoadProgramFolder();
    w.LoadGpsDeviceRecords();
    w.LoadGpsDevices();
    w.SetCurrentDevice(7);
    w.ReceiveRouteFromGps({"R", 0, -100, "New"});
    w.ReceiveRouteFromGps({"", 1, 1, ""});
    w.ReceiveTrack({1, "T", 0, "", 4});
    w.ReceiveWaypointsFromGps({-100, "W", 3});
  }
  world->framework->ClearLog();
  gps.ClearCalls();
  // Keep the host's model small from run to run.
  while (world->routes->routes().size() > 1)
    const_cast<std::vector<host::RouteHost::Route>&>(world->routes->routes()).pop_back();
  auto& layers = const_cast<std::vector<host::DrawLayerHost::Layer>&>(world->layers->layers());
  layers.resize(1);
  layers[0].objects.clear();

  std::vector<wizard::RoutePoint> route;
  for (const auto& p : points) {
    geoPoint at{};
    if (!wizard::DegreesToHost(p.latitude, p.longitude, &at)) continue;
    wizard::RoutePoint r;
    r.x = at.x;
    r.y = at.y;
    r.name = p.name;
    route.push_back(r);
  }
  std::vector<std::int32_t> keep = {0, static_cast<std::int32_t>(route.size()) - 1};
  for (const auto& p : points)
    if (!p.name.empty()) keep.push_back(static_cast<std::uint8_t>(p.name[0]) - 64);
  const std::size_t before = route.size();
  const int kept = wizard::TransferWizard::ThinRoutePoints(route, keep, limit);
  if (kept != static_cast<int>(route.size()) || route.size() > before) __builtin_trap();
  return 0;
}
