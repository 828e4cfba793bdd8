// Every page of the wizard as the user sees it on a desktop screen, for
// each device kind and direction: the frame's caption names the page, and
// no text is cut off by its control (each label, button, radio button and
// group box caption fits its control in the dialog font), no control
// leaves its page, and the keyboard starts on the page. The pictures of the
// whole screen go to the test's folder (QARN_WIZARD_PICTURES) to be looked
// at.
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include "export/hotsync/hotsync.h"
#include "gps_fixture.h"
#include "host/route_export_host.h"
#include "platform/shellexecute.h"
#include "platform/wtext.h"
#include "test_files.h"
#include "wizard/codes.h"
#include "wizard/gps_device_setup.h"
#include "wizard/resource_ids.h"

namespace {

using namespace wizard;
namespace fs = std::filesystem;
using test_files::SetText;

// A text that its control cuts off, or a control outside its parent.
struct Misfit {
  int id;
  std::u16string text;
  int needed, room;
};

std::u16string WindowText(HWND w) {
  char16_t text[512] = {};
  GetWindowTextW(w, text, 512);
  std::u16string t = text;
  // "&Back": the prefix marks the access key and takes no room.
  for (std::size_t at = t.find(u'&'); at != std::u16string::npos; at = t.find(u'&', at + 1)) t.erase(at, 1);
  return t;
}

bool Visible(HWND w) { return (GetWindowLongW(w, GWL_STYLE) & WS_VISIBLE) != 0; }

std::u16string ClassOf(HWND w) {
  char16_t name[64] = {};
  GetClassNameW(w, name, 64);
  std::u16string n = name;
  for (char16_t& c : n)
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
  return n;
}

// The room a control leaves its text: a push button (drawn flat by the
// wizard) its width less two pixels each side, a radio button or check box
// the width after its mark, a group box the width less its corners, a label
// of one line its width. 0: the control has no one-line text to check.
int TextRoom(HWND w, int lineHeight) {
  RECT r{};
  GetClientRect(w, &r);
  const std::u16string cls = ClassOf(w);
  const DWORD style = static_cast<DWORD>(GetWindowLongW(w, GWL_STYLE));
  if (cls == u"BUTTON") {
    switch (style & 0x0F) {
      case BS_GROUPBOX: return r.right - 10;
      case BS_CHECKBOX:
      case BS_AUTOCHECKBOX:
      case BS_RADIOBUTTON:
      case BS_AUTORADIOBUTTON: return r.right - 17;
      default: return r.right - 4;
    }
  }
  if (cls == u"STATIC" && (style & SS_SUNKEN) == 0 && r.bottom < 2 * lineHeight) return r.right;
  return 0;
}

// The visible controls of `window` (and of its child dialogs) whose text
// does not fit, and those that reach outside the window that holds them.
std::vector<Misfit> Misfits(HWND window) {
  std::vector<Misfit> found;
  RECT parent{};
  GetClientRect(window, &parent);
  for (HWND c = GetWindow(window, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    if (!Visible(c)) continue;
    RECT r{};
    GetWindowRect(c, &r);
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&r), 2);
    if (r.left < 0 || r.top < 0 || r.right > parent.right || r.bottom > parent.bottom)
      found.push_back({GetDlgCtrlID(c), u"(outside)", static_cast<int>(r.right), static_cast<int>(parent.right)});
    if (ClassOf(c) == u"DIALOG") {
      for (const Misfit& m : Misfits(c)) found.push_back(m);
      continue;
    }
    const std::u16string text = WindowText(c);
    if (text.empty()) continue;
    HDC dc = GetDC(c);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(c, WM_GETFONT, 0, 0)));
    SIZE extent{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    SelectObject(dc, old);
    ReleaseDC(c, dc);
    const int room = TextRoom(c, extent.cy);
    if (room > 0 && extent.cx > room) found.push_back({GetDlgCtrlID(c), text, static_cast<int>(extent.cx), room});
  }
  return found;
}

std::string Describe(const std::vector<Misfit>& misfits) {
  std::string s;
  for (const Misfit& m : misfits)
    s += "\n  " + std::to_string(m.id) + " \"" + platform::Narrow(m.text) + "\" needs " + std::to_string(m.needed) +
         " of " + std::to_string(m.room);
  return s;
}

class Window : public GpsTest {
 protected:
  void SetUp() override {
    GpsTest::SetUp();
    A().run([] { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); });
    S().SetCurrentDevice(kDevice);
    SetExportDevice(5);
    SetText(HKEY_LOCAL_MACHINE, "Software\\Vantrel\\QarnHH\\PalmOS", "DatabasePath", "C:\\Palm");
    SetText(HKEY_LOCAL_MACHINE, "Software\\Vantrel\\QarnHH\\PalmOS", "GPSTransferDir", "C:\\GPS Transfer");
    SetText(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows CE Services", "Last Device", "Pocket");
    SetText(HKEY_CURRENT_USER,
            "Software\\Microsoft\\Windows CE Services\\Partners\\Pocket\\Services\\Synchronization",
            "Briefcase Path", "C:\\Sync");
    for (const char* folder :
         {"Palm", "Sync", "PalmDesktop", "GPS Transfer", "Vantrel Docs/Mobile Maps/Route Transfer"})
      fs::create_directories(Desktop(folder));
    fs::copy_file(QARN_INSTAIDE, Desktop("PalmDesktop") / "Instaide.dll", fs::copy_options::overwrite_existing);
    std::ofstream(Desktop("PalmDesktop") / "Users.txt") << "Ann\nBob\n";
    std::ofstream(Desktop("PalmDesktop") / "Queue.txt");
    SetText(HKEY_CURRENT_USER, kInstallAideKey, "Path", "C:\\PalmDesktop");
    platform::shell::RegisterShellHandler("syncmgr.exe", [](const platform::shell::ShellRequest&) { return 42; });
    // What the pages list: a route in both route models, a layer of each
    // kind, route files and waypoints on both handhelds, a GPS log.
    exports_ = std::make_unique<host::RouteExportHost>(F());
    host::RouteHost::Route r;
    r.name = "Harbour Loop";
    r.start = {true, {0x80000000, 0x70000000}, "Quay"};
    r.end = {true, {0x80020000, 0x70020000}, "Mill"};
    const LONG id = routes_->AddRoute(r);
    host::RouteExportHost::Route e;
    e.id = id;
    e.name = r.name;
    e.shape = {r.start.position, r.end.position};
    e.vias = {{"Quay", e.shape[0]}, {"Mill", e.shape[1]}};
    exports_->AddRoute(e);
    for (LONG type : {0, 1, 2, 3, 4}) layers_->AddLayer("Layer " + std::to_string(type), type);
    std::ofstream(Desktop("Sync/Trip.RTE")) << "route";
    std::ofstream(Desktop("Sync/Camp.WPT")) << "waypoint";
    std::ofstream(Desktop("Sync/Tuesday.gpl")) << "log";
    std::ofstream(Desktop("GPS Transfer/Tuesday.gpl")) << "log";
    std::ofstream(Desktop("Vantrel Docs/Mobile Maps/Route Transfer/Trip.PDB")) << "route";
    fs::create_directories(pictures_);
  }
  void TearDown() override {
    if (open_) A().command(open_->hwnd(), IDC_WIZARD_CANCEL);
    open_.reset();
    platform::shell::UnregisterShellHandler("syncmgr.exe");
    exports_.reset();
    A().run([] { CoUninitialize(); });
    GpsTest::TearDown();
  }
  fs::path Desktop(const std::string& relative) const { return dir_.path() / "C" / relative; }

  // The wizard with every page its own, on its start page for the state.
  TestWizard& Open(int kind, int direction, int object, int saveAs, bool realStart = true) {
    if (open_) A().command(open_->hwnd(), IDC_WIZARD_CANCEL);
    open_ = std::make_unique<TestWizard>(Host(), "Swapkit", nullptr);
    for (int templateId : TransferWizard::kPageTemplates)
      if (realStart || templateId != IDD_START_PAGE) open_->realPages.insert(templateId);
    open_->SetState(StateOfRunSwapkitard3(kind, direction, object, saveAs, -1));
    A().run([&] { open_->Run(); });
    A().run([&] { open_->SetCurrentDevice(kDevice); });
    return *open_;
  }
  void Next() { A().command(open_->hwnd(), IDC_WIZARD_NEXT); }
  std::u16string Caption() { return A().text(open_->hwnd()); }
  int ShownTemplate() { return open_->page(open_->currentIndex())->templateId(); }
  // Checks the wizard as it stands and keeps its picture as `name`.
  void Look(const std::string& name) {
    SCOPED_TRACE(name);
    // The keyboard starts on the shown page, on a control it can use.
    EXPECT_TRUE(A().read<bool>([&] {
      HWND focus = GetFocus();
      HWND page = open_->page(open_->currentIndex())->hwnd();
      return focus && IsChild(page, focus) && IsWindowVisible(focus) && IsWindowEnabled(focus);
    }));
    // No message box stands in front of the page.
    auto top = A().topModal();
    ASSERT_TRUE(top);
    EXPECT_EQ(top->caption.rfind(u"Swapkit", 0), 0u) << platform::Narrow(top->caption);
    const std::vector<Misfit> misfits = A().read<std::vector<Misfit>>([&] { return Misfits(open_->hwnd()); });
    EXPECT_TRUE(misfits.empty()) << Describe(misfits);
    A().screenshot((pictures_ / (name + ".png")).string());
  }

  fs::path pictures_ = fs::path(QARN_WIZARD_PICTURES);
  std::unique_ptr<host::RouteExportHost> exports_;
  std::unique_ptr<TestWizard> open_;
};

// Every page each device kind and direction shows: the start page, the
// object pages it leads to, and the pages only an entry point's state
// reaches (shown as that state shows them, the start page storing
// nothing). Each names itself in the frame's caption and fits.
TEST_F(Window, EveryPageNamesItselfAndFits) {
  struct Case {
    const char* name;
    int kind, direction, object, saveAs;
    int page;
    bool startChooses = true;  // false: only an entry point's state leads there
  };
  const Case cases[] = {
      {"start_gps_send", kGpsReceiver, kSend, 0, 0, IDD_START_PAGE},
      {"start_gps_receive", kGpsReceiver, kReceive, kReceiveRoute, kSaveDirectRoute, IDD_START_PAGE},
      {"start_palm_send", kPalmOS, kSend, 0, 0, IDD_START_PAGE},
      {"start_palm_receive", kPalmOS, kReceive, kReceiveRoute, kSaveDirectRoute, IDD_START_PAGE},
      {"start_pocket_pc_send", kPocketPC, kSend, 0, 0, IDD_START_PAGE},
      {"start_pocket_pc_receive", kPocketPC, kReceive, kReceiveRoute, kSaveDirectRoute, IDD_START_PAGE},
      {"send_route_points_gps", kGpsReceiver, kSend, kSendRoutePoints, 0, IDD_SEND_ROUTE_POINTS},
      {"send_route_points_palm", kPalmOS, kSend, kSendRoutePoints, 0, IDD_SEND_ROUTE_POINTS},
      {"send_route_points_pocket_pc", kPocketPC, kSend, kSendRoutePoints, 0, IDD_SEND_ROUTE_POINTS},
      {"send_directions_gps", kGpsReceiver, kSend, kSendRouteDirections, 0, IDD_SEND_ROUTE_DIRECTIONS},
      {"send_directions_palm", kPalmOS, kSend, kSendRouteDirections, 0, IDD_SEND_ROUTE_DIRECTIONS},
      {"send_directions_pocket_pc", kPocketPC, kSend, kSendRouteDirections, 0, IDD_SEND_ROUTE_DIRECTIONS},
      {"send_track_gps", kGpsReceiver, kSend, kSendTrack, 0, IDD_SEND_DRAW_LAYER},
      {"send_map_palm", kPalmOS, kSend, kSendHandheldMap, 0, IDD_SEND_HANDHELD_MAP},
      {"send_map_pocket_pc", kPocketPC, kSend, kSendHandheldMap, 0, IDD_SEND_HANDHELD_MAP},
      {"send_draw_file_palm", kPalmOS, kSend, kSendDrawFile, 0, IDD_SEND_DRAW_LAYER, false},
      {"send_gps_log", kPocketPC, kSend, kSendGpsLog, 0, IDD_SEND_GPS_LOG, false},
      {"receive_route_gps", kGpsReceiver, kReceive, kReceiveRoute, kSaveDirectRoute, IDD_RECEIVE_ROUTE_FILE},
      {"receive_route_palm", kPalmOS, kReceive, kReceiveRoute, kSaveDirectRoute, IDD_RECEIVE_ROUTE_FILE},
      {"receive_route_pocket_pc", kPocketPC, kReceive, kReceiveRoute, kSaveDirectRoute, IDD_RECEIVE_ROUTE_FILE},
      {"receive_waypoints_gps", kGpsReceiver, kReceive, kReceiveWaypoints, kSaveWaypoints,
       IDD_RECEIVE_WAYPOINTS_DRAW_LAYER},
      {"receive_track_road_gps", kGpsReceiver, kReceive, kReceiveTrack, kSaveRoad, IDD_RECEIVE_TRACK_DRAW_FILE},
      {"receive_track_gps", kGpsReceiver, kReceive, kReceiveTrack, kSaveTrack, IDD_RECEIVE_TRACK_DRAW_FILE},
      {"receive_gps_log_palm", kPalmOS, kReceive, kReceiveGpsLog, 0, IDD_RECEIVE_GPS_LOG, false},
      {"receive_gps_log_pocket_pc", kPocketPC, kReceive, kReceiveGpsLog, 0, IDD_RECEIVE_GPS_LOG, false},
      {"receive_route_draw_layer", kGpsReceiver, kReceive, kReceiveRoute, kSaveDrawFile,
       IDD_RECEIVE_ROUTE_DRAW_LAYER, false},
      {"receive_route_point_group", kGpsReceiver, kReceive, kReceiveRoute, kSaveUserPoints,
       IDD_RECEIVE_ROUTE_POINT_GROUP, false},
      {"receive_track_gps_log", kGpsReceiver, kReceive, kReceiveTrack, kSaveGpsLogFile, IDD_RECEIVE_TRACK_GPS_LOG,
       false},
      {"receive_track_map", kGpsReceiver, kReceive, kReceiveTrack, kSaveGpsPoints, IDD_RECEIVE_TRACK_MAP, false},
      {"receive_waypoints_averaging", kGpsReceiver, kReceive, kReceiveWaypoints, kSaveGpsPoints,
       IDD_RECEIVE_WAYPOINTS_AVERAGING, false},
      {"receive_waypoints_point_group", kGpsReceiver, kReceive, kReceiveWaypoints, kSaveUserPoints,
       IDD_RECEIVE_WAYPOINTS_POINT_GROUP, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Open(c.kind, c.direction, c.object, c.saveAs, c.startChooses);
    if (c.page != IDD_START_PAGE) Next();
    ASSERT_EQ(ShownTemplate(), c.page);
    const std::u16string caption = Caption();
    // Three of the pages that only probe the receiver set no title of their
    // own: the caption is the wizard's name alone.
    if (c.page == IDD_RECEIVE_ROUTE_DRAW_LAYER || c.page == IDD_RECEIVE_ROUTE_POINT_GROUP ||
        c.page == IDD_RECEIVE_WAYPOINTS_POINT_GROUP) {
      EXPECT_EQ(caption, u"Swapkit") << platform::Narrow(caption);
    } else {
      EXPECT_EQ(caption.rfind(u"Swapkit - ", 0), 0u) << platform::Narrow(caption);
      EXPECT_GT(caption.size(), std::u16string(u"Swapkit - ").size()) << platform::Narrow(caption);
    }
    Look(c.name);
  }
}

// The two setup dialogs the start page's "Device Settings..." opens.
TEST_F(Window, TheSetupDialogsFit) {
  struct Case {
    const char* name;
    std::u16string caption;
    std::function<void()> open;
  };
  GpsDeviceSetupDialog gps(Host(), W());
  const Case cases[] = {
      {"gps_device_setup", u"GPS Device Setup", [&] { gps.RunModal(nullptr); }},
      {"palm_device_setup", u"Palm Device Setup", [&] { W().EditDeviceSettings(kPalmOS); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    A().run(c.open);
    auto top = A().topModal();
    ASSERT_TRUE(top);
    EXPECT_EQ(top->caption, c.caption);
    const std::vector<Misfit> misfits = A().read<std::vector<Misfit>>([&] { return Misfits(top->hwnd); });
    EXPECT_TRUE(misfits.empty()) << Describe(misfits);
    EXPECT_TRUE(A().read<bool>([&] {
      HWND focus = GetFocus();
      return focus && IsChild(top->hwnd, focus) && IsWindowEnabled(focus);
    }));
    A().screenshot((pictures_ / (std::string(c.name) + ".png")).string());
    A().answer(IDCANCEL, c.caption);
    EXPECT_FALSE(A().topModal());
  }
}

}  // namespace
