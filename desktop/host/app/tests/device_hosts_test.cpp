// The transfer wizard run from the program's toolbar as a user runs it: its
// GPS operations reach the program's GPS host (a receiver on COM 1), and the
// route across the shown extract goes to the Pocket PC's synchronised
// folder, through the sync onto the handheld, and back into a new route of
// the program.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "hostapp/device_hosts.h"
#include "hostapp/exchange_button.h"
#include "hostapp/hostapp.h"
#include "platform/registry.h"
#include "platform/serial.h"
#include "platform/shellexecute.h"
#include "platform/ui_screen.h"
#include "platform/wtext.h"
#include "testing/simreceiver.h"
#include "testing/tempdir.h"
#include "ui/test_app.h"
#include "wizard/receive_resources.h"
#include "wizard/resource_ids.h"
#include "wizard/send_resources.h"

namespace {

namespace fs = std::filesystem;
using platform::ui::Screen;
using namespace wizard;

const std::string kExtract = std::string(QARN_OSM_DATA) + "/West-Oakland.osm.bz2";

std::string Bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A control of the shown page (the frame's own buttons share ids with some).
struct Found {
  HWND wizard;
  int id;
  HWND hwnd;
};
BOOL FindShown(HWND hwnd, LPARAM param) {
  auto* f = reinterpret_cast<Found*>(param);
  if (GetDlgCtrlID(hwnd) != f->id || GetParent(hwnd) == f->wizard || !IsWindowVisible(hwnd) ||
      !IsWindowVisible(GetParent(hwnd)))
    return TRUE;
  f->hwnd = hwnd;
  return FALSE;
}

// The route's corners: where exactly two named streets meet, their names in
// the host's 8-bit text (the extract's are UTF-8), spread from west to east.
TEST(CrossingCorners, TwoNamedStreetsMeetAndTheNamesAreLatin1) {
  auto street = [](const std::string& name, std::vector<std::pair<std::int64_t, std::uint32_t>> nodes) {
    host::Feature f;
    f.geometry = host::Geometry::kLine;
    f.name = name;
    for (const auto& [id, x] : nodes) {
      f.nodeIds.push_back(id);
      f.points.push_back(geoPoint{x, 0x70000000});
    }
    return f;
  };
  host::FeatureStore store;
  store.features = {street("M\xC3\xB6lliweg", {{1, 100}, {2, 200}, {3, 300}}),
                    street("Quaderstrasse", {{2, 200}, {5, 500}}),
                    street("!Am Berg", {{3, 300}, {4, 400}, {5, 500}}),  // one-way: its mark is no part of the name
                    street("", {{1, 100}, {4, 400}})};                  // unnamed: no corner
  using Via = host::RouteExportHost::Via;
  auto names = [](const std::vector<Via>& corners) {
    std::vector<std::string> out;
    for (const Via& v : corners) out.push_back(v.name);
    return out;
  };
  const auto three = hostapp::CrossingCorners(store);
  EXPECT_EQ(names(three), (std::vector<std::string>{"M\xF6lliweg & Quaderstrasse", "Am Berg & M\xF6lliweg",
                                                    "Am Berg & Quaderstrasse"}));
  ASSERT_EQ(three.size(), 3u);
  EXPECT_EQ(three[0].position.x, 200u);
  // A fourth corner: the quarter, half and three quarters of four from the
  // west. A character Latin-1 lacks is one "?", even beyond 16 bits.
  store.features.push_back(street("Stra\xC3\x9F" "e \xE2\x86\x92 \xF0\x9F\x9A\x97", {{4, 400}}));
  EXPECT_EQ(names(hostapp::CrossingCorners(store)),
            (std::vector<std::string>{"Am Berg & M\xF6lliweg", "Am Berg & Stra\xDF" "e ? ?", "Am Berg & Quaderstrasse"}));
  // Three streets at one node make no corner.
  store.features.push_back(street("Kirchweg", {{3, 300}}));
  EXPECT_EQ(names(hostapp::CrossingCorners(store)),
            (std::vector<std::string>{"M\xF6lliweg & Quaderstrasse", "Am Berg & Stra\xDF" "e ? ?",
                                      "Am Berg & Quaderstrasse"}));
  store.features.resize(2);
  EXPECT_TRUE(hostapp::CrossingCorners(store).empty()) << "one corner only";
}

class WizardFromTheProgram : public ::testing::Test {
 protected:
  void SetUp() override { Start(true); }
  // The program over a desktop root where the wizard, the GPS component and
  // ActiveSync are installed, and the handheld export for the Pocket PC
  // unless `pocketPC` is false.
  void Start(bool pocketPC) {
    // Every port leads nowhere but COM 1, where the receiver listens.
    for (unsigned n = 0; n <= platform::serial::kMaxDevicePort; ++n)
      noPorts_.push_back(std::make_unique<testing_support::ScopedEnv>(
          "QARN_COM" + std::to_string(n), testing_support::NoRealPorts::MissingPath()));
    receiver_.AttachAs(1);
    ASSERT_EQ(hostapp::InstallSwapkit(desktop_.str()), "");
    ASSERT_EQ(hostapp::InstallDeviceSupport(desktop_.str()), "");
    if (!pocketPC) {
      HKEY key = nullptr;
      const DWORD none = 0;
      ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, hostapp::kExportDeviceKey, 0, nullptr, 0, KEY_WRITE, nullptr,
                                &key, nullptr),
                0);
      RegSetValueExA(key, "ExportDevice", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&none), sizeof none);
      RegCloseKey(key);
    }
    ASSERT_TRUE(Screen::UseDesktop(1280, 800));
    hostapp::SetExtracts({kExtract});
    app_ = std::make_unique<ui::test::App>();
    app_->run([] { HostWinMain(nullptr, nullptr, nullptr, SW_SHOW); });
    frame_ = app_->read<HWND>([] { return hostapp::Running() ? hostapp::Running()->Frame() : nullptr; });
    ASSERT_NE(frame_, nullptr);
    route_ = app_->read<LONG>([] { return hostapp::RunningDeviceHosts()->shownRoute(); });
    ASSERT_NE(route_, 0) << "no route across the extract";
    name_ = app_->read<std::string>([this] { return Devices().routes().route(route_)->name; });
  }
  void TearDown() override {
    app_.reset();
    hostapp::SetExtracts({});
    EXPECT_TRUE(Screen::UseHandheld());
    platform::RegistryUnload();
    platform::SetRegistryMachine(platform::RegistryMachine::Handheld);
  }

  // Only on the program's thread.
  static hostapp::DeviceHosts& Devices() { return *hostapp::RunningDeviceHosts(); }

  // The wizard from the toolbar, on its start page.
  HWND OpenWizard() {
    app_->command(frame_, hostapp::kExchange);
    const auto top = app_->topModal();
    EXPECT_TRUE(top && top->caption == u"Swapkit - Exchange Data with Device") << "no GPS Device Setup first";
    return top ? top->hwnd : nullptr;
  }
  // The control `id` of the page the wizard shows.
  HWND Shown(HWND wizard, int id) {
    return app_->read<HWND>([&] {
      Found f{wizard, id, nullptr};
      EnumChildWindows(wizard, &FindShown, reinterpret_cast<LPARAM>(&f));
      return f.hwnd;
    });
  }
  void Press(HWND wizard, int id) {
    HWND button = Shown(wizard, id);
    ASSERT_NE(button, nullptr) << id;
    app_->command(GetParent(button), id);
  }
  // The start page's choices, then Next. A GPS receiver is what an empty
  // device list stands for.
  void Choose(HWND wizard, const std::u16string& device, bool send, const std::u16string& object) {
    if (device != u"GPS") app_->choose(Shown(wizard, IDC_START_DEVICE), device);
    Press(wizard, send ? IDC_START_SEND : IDC_START_RECEIVE);
    app_->choose(Shown(wizard, send ? IDC_START_SEND_OBJECT : IDC_START_RECEIVE_OBJECT), object);
    if (!send) app_->choose(Shown(wizard, IDC_START_SAVE_AS), u"Direct Route");
    app_->command(wizard, IDC_WIZARD_NEXT);
  }
  // The message box on top, answered OK; its text.
  std::u16string Answer() {
    const auto top = app_->topModal();
    if (!top || !top->messageBox) return u"(no message)";
    app_->answer(IDOK);
    return top->text;
  }
  void Close(HWND wizard) {
    app_->command(wizard, IDC_WIZARD_CANCEL);
    EXPECT_FALSE(app_->topModal());
  }
  fs::path Desktop(const std::string& relative) const { return desktop_.path() / "C" / relative; }

  testing_support::TempDir desktop_, handheld_;
  testing_support::ScopedEnv desktopRoot_{"QARN_DESKTOP_ROOT", desktop_.str()};
  testing_support::ScopedEnv handheldRoot_{"QARN_HANDHELD_ROOT", handheld_.str()};
  std::vector<std::unique_ptr<testing_support::ScopedEnv>> noPorts_;
  testing_support::SimReceiver receiver_;
  std::unique_ptr<ui::test::App> app_;
  HWND frame_ = nullptr;
  LONG route_ = 0;
  std::string name_;
};

class GpsFromTheProgram : public WizardFromTheProgram {
 protected:
  void SetUp() override { Start(false); }
};
TEST_F(GpsFromTheProgram, RouteDirectionsGoToTheReceiverThroughTheGpsHost) {
  HWND wizard = OpenWizard();
  ASSERT_NE(wizard, nullptr);
  Choose(wizard, u"GPS", true, u"Route Directions");
  EXPECT_EQ(app_->entries(Shown(wizard, IDC_SEND_ROUTE)), std::vector<std::u16string>{platform::Widen(name_)});
  Press(wizard, IDC_SEND_ACTION);
  EXPECT_EQ(Answer(), u"Route directions have been successfully sent to the device.");
  Close(wizard);
  // The program's GPS host opened COM 1 for the record and the points went
  // out as one route.
  const auto calls = app_->read<std::vector<std::string>>([] { return Devices().gps().calls(); });
  const auto start = std::find_if(calls.begin(), calls.end(),
                                  [](const std::string& c) { return c.rfind("GpsConnections_Start(", 0) == 0; });
  ASSERT_NE(start, calls.end());
  EXPECT_NE(start->find(", 1, 1, \"4800,8,N,1\""), std::string::npos) << *start;
  const auto commits = app_->read<std::vector<host::GpsHost::Commit>>([] { return Devices().gps().commits(); });
  ASSERT_EQ(commits.size(), 1u);
  EXPECT_EQ(commits[0].kind, 4);
  EXPECT_GE(app_->read<std::size_t>([] { return Devices().gps().sent().size(); }), 3u);
}

TEST_F(WizardFromTheProgram, TheRouteGoesToThePocketPCAndComesBack) {
  HWND wizard = OpenWizard();
  ASSERT_NE(wizard, nullptr);
  Choose(wizard, u"Pocket PC", true, u"Route Directions");
  EXPECT_EQ(app_->entries(Shown(wizard, IDC_SEND_ROUTE)), std::vector<std::u16string>{platform::Widen(name_)});
  EXPECT_EQ(app_->text(Shown(wizard, IDC_SEND_ACTION)), u"Prepare for Sync");
  Press(wizard, IDC_SEND_ACTION);
  EXPECT_EQ(Answer(), u"The route was successfully sent to the device.");
  Close(wizard);
  // The sync carried the file onto the handheld.
  const fs::path sent = Desktop("Sync/" + name_ + ".RTE");
  const fs::path onHandheld = handheld_.path() / "My Documents" / (name_ + ".RTE");
  ASSERT_TRUE(fs::exists(sent));
  EXPECT_EQ(Bytes(onHandheld), Bytes(sent));

  // A fresh desktop folder: what the receive page lists came back from the
  // handheld with the next sync.
  fs::remove(sent);
  ShellExecute(nullptr, "open", "syncmgr.exe", "/syncnow", nullptr, SW_SHOWNORMAL);
  ASSERT_EQ(Bytes(sent), Bytes(onHandheld));

  wizard = OpenWizard();
  ASSERT_NE(wizard, nullptr);
  Choose(wizard, u"Pocket PC", false, u"Route");
  EXPECT_EQ(app_->entries(Shown(wizard, IDC_RECEIVE_FILE)), std::vector<std::u16string>{platform::Widen(name_)});
  app_->choose(Shown(wizard, IDC_RECEIVE_ROUTE), u"< new >");
  app_->type(Shown(wizard, IDC_RECEIVE_NEW_ROUTE), u"Back from the Pocket PC");
  Press(wizard, IDC_RECEIVE_ACTION);
  EXPECT_EQ(Answer(), u"The route has been successfully received from the device.");
  Close(wizard);

  // The new route: the corners as start, stop and end, as they went.
  const auto got = app_->read<host::RouteHost::Route>([] { return Devices().routes().routes().back(); });
  const auto shown = app_->read<host::RouteExportHost::Route>([this] { return *Devices().exports().route(route_); });
  EXPECT_EQ(got.name, "Back from the Pocket PC");
  ASSERT_EQ(shown.vias.size(), 3u);
  EXPECT_EQ(got.start.name, shown.vias.front().name.substr(0, 31));
  EXPECT_EQ(got.start.position, shown.vias.front().position);
  EXPECT_EQ(got.end.name, shown.vias.back().name.substr(0, 31));
  EXPECT_EQ(got.end.position, shown.vias.back().position);
  ASSERT_EQ(got.stops.size(), shown.items.size());
  for (std::size_t i = 0; i < shown.items.size(); ++i) {
    EXPECT_EQ(got.stops[i].name, shown.items[i].text.substr(0, 31)) << i;
    EXPECT_EQ(got.stops[i].position, shown.shape.at(i == 0 ? 0 : shown.items[i - 1].shapeEnd)) << i;
  }

  // The route received is the program's as any other: it leaves again.
  wizard = OpenWizard();
  ASSERT_NE(wizard, nullptr);
  Choose(wizard, u"Pocket PC", true, u"Route Directions");
  app_->choose(Shown(wizard, IDC_SEND_ROUTE), u"Back from the Pocket PC");
  Press(wizard, IDC_SEND_ACTION);
  EXPECT_EQ(Answer(), u"The route was successfully sent to the device.");
  Close(wizard);
  EXPECT_TRUE(fs::exists(handheld_.path() / "My Documents" / "Back from the Pocket PC.RTE"));
}

}  // namespace
