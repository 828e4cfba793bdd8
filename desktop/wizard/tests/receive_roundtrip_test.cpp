// Round trips through a handheld: what the wizard sends comes back through
// the receive pages as it went, up to what the handheld's names can hold.
//
// Routes: a road route the map library's router computed across the sample
// town and a direct route between three West Oakland street corners of the
// OSM host go out from page 10311 as handheld route files. A Pocket PC's
// is synchronised into the handheld's "\My Documents" and back into a fresh
// synchronised folder; a Palm OS handheld's is queued for HotSync, which carries it to
// the handheld, and the handheld's routes come back into the route transfer
// folder. Page 10303 lists the file and brings it into a new host route,
// or after Yes into an existing one: the first and last vias are the start
// and end, the items the stops in order.
//
// Waypoints: a draw layer sent to a Pocket PC lands as ".WPT" files in the
// synchronised folder, which the handheld's own reader (a program of its
// own) reads; the same files come back through page 10308 into a new layer.
// For a Palm OS handheld the points go into the send point file; the
// handheld's conduit hands them back in the receive point file.
#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <sstream>

#include "export/hotsync/hotsync.h"
#include "host/import.h"
#include "host/route_export_host.h"
#include "map/dm.h"
#include "map/mem.h"
#include "map/route.h"
#include "platform/shellexecute.h"
#include "receive_fixture.h"
#include "route_sources.h"
#include "testing/mapbuilder.h"
#include "wizard/send_resources.h"
#include "testing/sampletown.h"

namespace {

using namespace wizard;
using namespace receive_test;
namespace fs = std::filesystem;

struct Mark {
  std::string label;
  geoPoint at;
};

// What the handheld's reader makes of the waypoint files: "y x name" each.
std::string HandheldReads(const std::vector<fs::path>& files) {
  std::string command = QARN_WPT_READBACK;
  for (const fs::path& f : files) command += " '" + f.string() + "'";
  std::string read;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe)) read += buffer;
    pclose(pipe);
  }
  return read;
}

class WaypointRoundTrip : public ReceivePages {
 protected:
  void SetUp() override {
    ReceivePages::SetUp();
    platform::shell::ClearShellRequests();
    platform::shell::RegisterShellHandler("syncmgr.exe", [](const platform::shell::ShellRequest&) { return 42; });
  }
  void TearDown() override {
    platform::shell::UnregisterShellHandler("syncmgr.exe");
    ReceivePages::TearDown();
  }

  // A waypoint layer of the host with names the handheld cannot all hold.
  LONG SentLayer() {
    const LONG layer = layers_->AddLayer("Hikes", kLayerWaypoints);
    for (const Mark& m : marks_) layers_->AddObject(layer, {host::kDrawPointKind, {m.at}, m.label});
    return layer;
  }
  // The layer the receive page made, as (name, position) in name order.
  std::vector<std::pair<std::string, geoPoint>> Received(const std::string& name) {
    std::vector<std::pair<std::string, geoPoint>> points;
    for (const auto& layer : layers_->layers())
      if (layer.name == name)
        for (const auto& object : layer.objects) {
          EXPECT_EQ(object.kind, host::kDrawPointKind);
          points.emplace_back(object.label, object.points.empty() ? geoPoint{} : object.points[0]);
        }
    std::sort(points.begin(), points.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return points;
  }
  std::vector<std::pair<std::string, geoPoint>> Expected() {
    std::vector<std::pair<std::string, geoPoint>> points;
    for (const Mark& m : marks_) points.emplace_back(TransferWizard::MakeHandheldName(m.label), m.at);
    std::sort(points.begin(), points.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return points;
  }
  // Receives through page 10308 into a new waypoint file.
  void ReceiveBack(int kind, const std::u16string& layer) {
    TestWizard& w = Open(kind, kReceiveWaypoints, kSaveWaypoints);
    ASSERT_EQ(w.currentIndex(), w.PageIndexOf(IDD_RECEIVE_WAYPOINTS_DRAW_LAYER));
    A().type(Item(w, IDC_RECEIVE_NEW_LAYER), layer);
    Press(w);
    EXPECT_EQ(Boxes(), Calls{Box("Waypoints have been successfully received from the device.", "Swapkit", 64)});
    A().command(w.hwnd(), IDC_WIZARD_CANCEL);
  }

  const std::vector<Mark> marks_{{"Camp", At(47.25, 9.5)},
                                 {"Hut/Alp", At(47.5, 9.75)},
                                 {"Summit 2", At(47.625, 9.875)},
                                 {"Lake (north shore)", At(47.0, 9.125)}};
};

TEST_F(WaypointRoundTrip, ALayerSentToAPocketPCComesBackAsItWent) {
  W().SendWaypoints({kPocketPC, SentLayer(), 1, false});
  ASSERT_EQ(platform::shell::ShellRequests().size(), 1u) << "one sync after the files";

  // The handheld reads each file the send left.
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(Desktop("Sync"))) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  std::string expected;
  for (const fs::path& f : files) {
    const std::string name = f.stem().string();
    const auto mark = std::find_if(marks_.begin(), marks_.end(),
                                   [&](const Mark& m) { return TransferWizard::MakeHandheldName(m.label) == name; });
    ASSERT_NE(mark, marks_.end()) << name;
    expected += std::to_string(mark->at.y) + " " + std::to_string(mark->at.x) + " " + name + "\n";
  }
  EXPECT_EQ(files.size(), marks_.size());
  EXPECT_EQ(HandheldReads(files), expected);

  F().ClearLog();
  ReceiveBack(kPocketPC, u"Hikes back");
  EXPECT_EQ(Received("Hikes back"), Expected());
}

TEST_F(WaypointRoundTrip, ALayerSentToAPalmComesBackByThePointFiles) {
  fs::create_directories(Desktop("Vantrel Docs/Mobile Maps/Wpts Transfer"));
  W().SendWaypoints({kPalmOS, SentLayer(), 1, false});
  const auto sent = pointfile::ReadPointTextFile(kDefaultPointSendFile);
  ASSERT_EQ(sent.size(), marks_.size());
  // The handheld's conduit hands the points back in the receive file.
  fs::copy_file(Desktop("Vantrel Docs/Mobile Maps/Wpts Transfer/QarnHHWptsSend.txt"),
                Desktop("Vantrel Docs/Mobile Maps/Wpts Transfer/QarnHHWptsRcv.txt"));

  F().ClearLog();
  ReceiveBack(kPalmOS, u"Hikes back");
  EXPECT_EQ(Received("Hikes back"), Expected());
  // The point file keeps the layer's order.
  const auto& layer = layers_->layers().back();
  ASSERT_EQ(layer.objects.size(), marks_.size());
  for (std::size_t i = 0; i < marks_.size(); ++i)
    EXPECT_EQ(layer.objects[i].label, TransferWizard::MakeHandheldName(marks_[i].label)) << i;
}

// --- Routes ---------------------------------------------------------------------------------

using ExportRoute = host::RouteExportHost::Route;
using ExportVia = host::RouteExportHost::Via;

using route_sources::TownRouteRecord;
using route_sources::WestOaklandCorners;

class RouteRoundTrip : public ReceivePages {
 protected:
  void SetUp() override {
    ReceivePages::SetUp();
    exports_ = std::make_unique<host::RouteExportHost>(F());
    SetText(HKEY_LOCAL_MACHINE, "Software\\Vantrel\\QarnHH\\PalmOS", "DatabasePath", "C:\\Palm");
    fs::create_directories(Desktop("Palm"));
    fs::create_directories(handheld_.path() / "My Documents");
    // The install aide's stand-in, with its HotSync users.
    fs::create_directories(Desktop("PalmDesktop"));
    fs::copy_file(QARN_INSTAIDE, Desktop("PalmDesktop") / "Instaide.dll", fs::copy_options::overwrite_existing);
    std::ofstream(Desktop("PalmDesktop") / "Users.txt") << "Ann\nBob\n";
    std::ofstream(Desktop("PalmDesktop") / "Queue.txt");
    SetText(HKEY_CURRENT_USER, kInstallAideKey, "Path", "C:\\PalmDesktop");
    // ActiveSync's sync manager mirrors the synchronised folder and the
    // handheld's "\My Documents" both ways (the newer file wins; a file
    // on one side only is copied to the other).
    platform::shell::RegisterShellHandler("syncmgr.exe", [this](const platform::shell::ShellRequest&) {
      Mirror(Desktop("Sync"), handheld_.path() / "My Documents");
      Mirror(handheld_.path() / "My Documents", Desktop("Sync"));
      return 42;
    });
  }
  void TearDown() override {
    platform::shell::UnregisterShellHandler("syncmgr.exe");
    platform::shell::ClearShellRequests();
    CloseWizards();
    exports_.reset();
    ReceivePages::TearDown();
  }
  static void Mirror(const fs::path& from, const fs::path& to) {
    for (const auto& e : fs::directory_iterator(from)) {
      const fs::path there = to / e.path().filename();
      if (!fs::exists(there) || fs::last_write_time(there) < fs::last_write_time(e.path()))
        fs::copy_file(e.path(), there, fs::copy_options::overwrite_existing);
    }
  }
  // HotSync: the queued files go to the handheld, and the handheld's route
  // databases come back into the route transfer folder.
  void HotSync() {
    std::ifstream queue(Desktop("PalmDesktop") / "Queue.txt");
    for (std::string line; std::getline(queue, line);) {
      const std::size_t tab = line.find('\t');
      if (tab == std::string::npos) continue;
      std::string path = line.substr(tab + 1);
      ASSERT_EQ(path.rfind("C:\\", 0), 0u) << path;
      std::replace(path.begin(), path.end(), '\\', '/');
      const fs::path file = dir_.path() / "C" / path.substr(3);
      fs::copy_file(file, handheld_.path() / file.filename(), fs::copy_options::overwrite_existing);
    }
    std::ofstream(Desktop("PalmDesktop") / "Queue.txt", std::ios::trunc);
    for (const auto& e : fs::directory_iterator(handheld_.path()))
      if (e.path().extension() == ".PDB")
        fs::copy_file(e.path(), Desktop(PalmRoutes()) / e.path().filename(), fs::copy_options::overwrite_existing);
  }
  // Sends the host's route from page 10311 ("Prepare for Sync") and runs
  // the handheld's sync. The route is in both of the host's route models
  // under one id: the page lists it from one and sends it from the other.
  void SendAndSync(int kind, const ExportRoute& route) {
    host::RouteHost::Route listed;
    listed.name = route.name;
    listed.start = {true, route.vias.front().position, route.vias.front().name};
    listed.end = {true, route.vias.back().position, route.vias.back().name};
    ExportRoute sent = route;
    sent.id = routes_->AddRoute(listed);
    exports_->AddRoute(sent);

    TestWizard& w = Open(kind, kSendRouteDirections, 0, kSend);
    ASSERT_EQ(w.currentIndex(), w.PageIndexOf(IDD_SEND_ROUTE_DIRECTIONS));
    A().choose(Item(w, IDC_SEND_ROUTE), platform::Widen(route.name));
    if (kind == kPalmOS) A().choose(Item(w, IDC_SEND_USER), u"Bob");
    EXPECT_EQ(A().text(Item(w, IDC_SEND_ACTION)), u"Prepare for Sync");
    A().command(Shown(w), IDC_SEND_ACTION);
    EXPECT_EQ(Boxes(), Calls{kind == kPalmOS ? Box("The route will be sent to your device during your next HotSync "
                                                   "operation.",
                                                   "Swapkit", 64)
                                             : Box("The route was successfully sent to the device.", "Swapkit", 64)});
    A().command(w.hwnd(), IDC_WIZARD_CANCEL);
    if (kind == kPalmOS) {
      EXPECT_EQ(Bytes(Desktop("PalmDesktop") / "Queue.txt"), "Bob\tC:\\Palm\\" + route.name + ".PDB\n");
      HotSync();
    } else {
      // A fresh desktop folder: what page 10303 lists came back from the
      // handheld.
      fs::remove_all(Desktop("Sync"));
      fs::create_directories(Desktop("Sync"));
      ShellExecute(nullptr, "open", "syncmgr.exe", "/syncnow", nullptr, SW_SHOWNORMAL);
    }
  }
  static std::string Bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // The host route received, against the route that was sent.
  static void ExpectSame(const host::RouteHost::Route& got, const ExportRoute& sent) {
    ASSERT_FALSE(sent.vias.empty());
    EXPECT_EQ(got.start.name, sent.vias.front().name.substr(0, 31));
    EXPECT_EQ(got.start.position, sent.vias.front().position);
    EXPECT_EQ(got.end.name, sent.vias.back().name.substr(0, 31));
    EXPECT_EQ(got.end.position, sent.vias.back().position);
    ASSERT_EQ(got.stops.size(), sent.items.size());
    for (std::size_t i = 0; i < sent.items.size(); ++i) {
      const std::string name = sent.items[i].text.empty() ? "Itin" + std::to_string(i + 1) : sent.items[i].text;
      EXPECT_EQ(got.stops[i].name, name.substr(0, 31)) << i;
      EXPECT_EQ(got.stops[i].kind, 1) << i;
      const std::size_t shape = i == 0 ? 0 : static_cast<std::size_t>(sent.items[i - 1].shapeEnd);
      EXPECT_EQ(got.stops[i].position, sent.shape.at(shape)) << i;
    }
    EXPECT_TRUE(got.ready);
    EXPECT_EQ(got.calculations, 1);
  }

  testing_support::TempDir handheld_;
  std::unique_ptr<host::RouteExportHost> exports_;
};

TEST_F(RouteRoundTrip, RoadAndDirectRoutesComeBackThroughPage10303) {
  const std::string record = TownRouteRecord();
  ExportRoute town;
  ASSERT_TRUE(host::RouteExportHost::FromRouteRecord(reinterpret_cast<const std::uint8_t*>(record.data()),
                                                     record.size(), town));
  ASSERT_GE(town.items.size(), 3u);
  town.name = "Harbor Falls by the roads";
  const std::vector<ExportVia> corners = WestOaklandCorners();
  ASSERT_EQ(corners.size(), 3u);
  const ExportRoute direct = host::RouteExportHost::DirectRoute("Trip", corners);

  struct Case {
    const char* name;
    int kind;
    const ExportRoute& route;
    std::u16string listed, received;
  };
  const Case cases[] = {
      {"road route, Palm OS", kPalmOS, town, u"Harbor Falls by the roads", u"Town from Palm"},
      {"road route, Pocket PC", kPocketPC, town, u"Harbor Falls by the roads", u"Town from Pocket PC"},
      {"direct route, Palm OS", kPalmOS, direct, u"Trip", u"Corners from Palm"},
      {"direct route, Pocket PC", kPocketPC, direct, u"Trip", u"Corners from Pocket PC"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Nothing left from the other cases, on either side.
    for (const fs::path& folder : {Desktop(PalmRoutes()), Desktop("Sync"), handheld_.path()}) {
      fs::remove_all(folder);
      fs::create_directories(folder);
    }
    fs::create_directories(handheld_.path() / "My Documents");
    SendAndSync(c.kind, c.route);
    TestWizard& w = Open(c.kind, kReceiveRoute, kSaveDirectRoute);
    ASSERT_EQ(w.currentIndex(), w.PageIndexOf(IDD_RECEIVE_ROUTE_FILE));
    EXPECT_EQ(A().entries(Item(w, IDC_RECEIVE_FILE)), Texts{c.listed});
    A().type(Item(w, IDC_RECEIVE_NEW_ROUTE), c.received);
    Press(w);
    EXPECT_EQ(Boxes(), Calls{kRouteReceived});
    const host::RouteHost::Route& got = routes_->routes().back();
    EXPECT_EQ(platform::Widen(got.name), c.received);
    ExpectSame(got, c.route);
    A().command(w.hwnd(), IDC_WIZARD_CANCEL);
  }
}

// Back into a route the host has: No keeps it as it is, Yes rebuilds it
// from the file.
TEST_F(RouteRoundTrip, AnExistingRouteIsReplacedOnlyOnYes) {
  const std::vector<ExportVia> corners = WestOaklandCorners();
  ASSERT_EQ(corners.size(), 3u);
  const ExportRoute direct = host::RouteExportHost::DirectRoute("Trip", corners);
  SendAndSync(kPocketPC, direct);
  host::RouteHost::Route old;
  old.name = "Old trip";
  old.stops.push_back({0, 1, At(47, 9), "Old stop"});
  const LONG existing = routes_->AddRoute(old);

  TestWizard& w = Open(kPocketPC, kReceiveRoute, kSaveDirectRoute);
  A().choose(Item(w, IDC_RECEIVE_ROUTE), u"Old trip");
  F().AnswerMessageBox(IDNO);
  Press(w);
  EXPECT_EQ(routes_->route(existing)->stops.size(), 1u);
  EXPECT_EQ(routes_->route(existing)->stops[0].name, "Old stop");
  A().choose(Item(w, IDC_RECEIVE_ROUTE), u"Old trip");
  F().AnswerMessageBox(IDYES);
  Press(w);
  EXPECT_EQ(Boxes(), (Calls{Overwrite(IDNO), Overwrite(IDYES), kRouteReceived}));
  EXPECT_EQ(routes_->routes().size(), 2u) << "the route sent and the one received into";
  EXPECT_EQ(routes_->route(existing)->name, "Old trip");
  ExpectSame(*routes_->route(existing), direct);
}

}  // namespace
