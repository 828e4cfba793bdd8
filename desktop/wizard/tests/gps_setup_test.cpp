// GPS Device Setup over real ports: simulated receivers on COM1 and COM3
// (COM3 held by a connected receiver library), the port probe both ways,
// what the dialog shows for each device, the port that switches the device,
// and what OK stores.
#include <climits>
#include <filesystem>

#include "component/host_lookup.h"
#include "gps/gpsapi.h"
#include "gps_fixture.h"
#include "platform/sysinfo.h"
#include "testing/image.h"
#include "wizard/gps_device_setup.h"
#include "wizard/gps_resources.h"

namespace {

using namespace wizard;
using Record = host::DesktopServices::Record;
using Strings = std::vector<std::u16string>;

// Expected wherever no description is available: for Logger, whose record has none, and when no
// device is listed. It is compared whole, so it has to match the dialog's text character for
// character.
const char16_t kHelp[] =
    u"Select your device and appropriate COM port from the savailable drop-down lists.  You can adjust the default "
    u"settings to fine tune the flow of data to/from the device.";

// Adds two records to the fixture's Trekker (7, COM1): Logger (8, COM3), which has no route
// points, and Mute (9), which is not listed. Records and connections have to be changed before the
// first W() or Open(), because the wizard reads them when W() creates it.
class GpsSetup : public GpsTest {
 protected:
  void SetUp() override {
    GpsTest::SetUp();
    Record logger;
    logger.name = "Logger";
    logger.id = 8;
    logger.flags = kSendsTracks;
    logger.port = 3;
    logger.settings = "4800,8,N,1";
    S().AddRecord(logger);
    Record mute;
    mute.name = "Mute";
    mute.id = 9;
    S().AddRecord(mute);
    auto& records = const_cast<std::vector<Record>&>(S().records());
    // The record holds a literal backslash, r, backslash, n; the dialog is expected to show a real
    // line break in its place.
    records[0].description = "Handheld receiver.\\r\\nRoutes of 20 points.";
  }
  // A dialog left open by a failed test is ended first, as its modal loop still runs on setup_.
  // The dialog was built with the wizard, so it goes before the base class destroys that, and the
  // library lets go of COM3 before the simulated receiver behind it is destroyed.
  void TearDown() override {
    if (dialog_) A().run([&] { EndDialog(dialog_, 0); });
    setup_.reset();
    gpsApi_.reset();
    platform::RestoreSystemVersion();
    GpsTest::TearDown();
  }

  // Opens the dialog over the wizard: its window.
  HWND Open() {
    W();
    // run() comes back once the dialog is open, while RunModal returns only on closing, so result_
    // stays -1 until then.
    setup_ = std::make_unique<GpsDeviceSetupDialog>(Host(), W());
    result_ = -1;
    A().run([&] { result_ = setup_->RunModal(nullptr); });
    auto modal = A().topModal();
    EXPECT_TRUE(modal.has_value());
    dialog_ = modal ? modal->hwnd : nullptr;
    return dialog_;
  }
  HWND Item(int id) const { return GetDlgItem(dialog_, id); }
  // A drop-down list's chosen entry ("" for none).
  std::u16string Chosen(int id) {
    const int index = A().selection(Item(id));
    const Strings entries = A().entries(Item(id));
    return index >= 0 && static_cast<std::size_t>(index) < entries.size() ? entries[static_cast<std::size_t>(index)]
                                                                            : std::u16string();
  }
  // Forgets the window so that TearDown does not end it again; use it only with a button expected
  // to close the dialog.
  void Close(int id) {
    A().command(dialog_, id);
    dialog_ = nullptr;
  }
  void Picture(const std::string& name) {
    const std::string kept = (dir_.path() / name).string();
    SavePicture(dialog_, kept);
    EXPECT_EQ(testing_image::CompareWithReference(kept, std::string(QARN_WIZARD_TEST_DATA "/") + name), "");
  }
  // COM3 held as the handheld's receiver library holds a connected receiver.
  void HoldCom3() {
    gpsApi_ = std::make_unique<CGPSapi>();
    ASSERT_EQ(gpsApi_->InitializeGPS(1, "Held", 0, 1), 1);
    _INITIAL init{};
    init.comPort = 3;
    std::snprintf(init.settings, sizeof init.settings, "%s", "4800,8,N,1");
    ASSERT_EQ(gpsApi_->Start(1, init), 1);
  }

  std::unique_ptr<GpsDeviceSetupDialog> setup_;
  std::unique_ptr<CGPSapi> gpsApi_;
  int result_ = -1;
  HWND dialog_ = nullptr;
};

TEST_F(GpsSetup, ProbesListThePortsPresentEitherWay) {
  HoldCom3();
  // Confirms that the hold works: opening COM3 fails, so a probe that counted only ports it could
  // open would miss it. Both system versions must still list it.
  EXPECT_EQ(platform::serial::CreateFileA("\\\\.\\COM3", platform::serial::GENERIC_READ, 0, nullptr,
                                          platform::serial::OPEN_EXISTING, 0, nullptr),
            INVALID_HANDLE_VALUE);
  for (const bool nt : {true, false}) {
    SCOPED_TRACE(nt ? "NT" : "not NT");
    if (nt)
      platform::SetSystemVersion(VER_PLATFORM_WIN32_NT, 5, 1, 2600);
    else
      platform::SetSystemVersion(VER_PLATFORM_WIN32_WINDOWS, 4, 10, 0x040A0B00);
    EXPECT_EQ(ProbeComPorts(), (std::vector<int>{1, 3}));
    Open();
    EXPECT_EQ(A().entries(Item(IDC_GPS_PORT)), (Strings{u"COM 1", u"COM 3"}));
    Close(IDCANCEL_GPS);
  }
}

// Walks one dialog from Trekker to Logger and back, then edits the fields and presses OK. COM3 is
// held throughout and can still be chosen.
TEST_F(GpsSetup, WithRecordsShowsTheCurrentDeviceAndStoresOk) {
  HoldCom3();
  Open();
  EXPECT_EQ(A().entries(Item(IDC_GPS_DEVICE)), (Strings{u"Trekker", u"Logger"})) << "flags 0 not listed";
  EXPECT_EQ(Chosen(IDC_GPS_DEVICE), u"Trekker");
  EXPECT_EQ(Chosen(IDC_GPS_PORT), u"COM 1");
  EXPECT_EQ(A().text(Item(IDC_GPS_SETTINGS)), u"9600,8,N,1");
  EXPECT_EQ(A().text(Item(IDC_GPS_WAYPOINTS)), u"20");
  EXPECT_TRUE(A().enabled(Item(IDC_GPS_WAYPOINTS)));
  EXPECT_EQ(A().text(Item(IDC_GPS_HELP)), u"Handheld receiver.\r\nRoutes of 20 points.");
  EXPECT_TRUE(A().enabled(Item(IDOK_GPS)));
  // Compared in table order, so a missing entry and a swapped pair both fail.
  std::vector<int> order;
  for (const KeyEntry& k : setup_->keyTable()) order.push_back(k.id);
  EXPECT_EQ(order, (std::vector<int>{2000, 2001, 2002, 20960, 20700, 20800}));
  Picture("gps_setup_records.png");

  A().choose(Item(IDC_GPS_DEVICE), u"Logger");
  EXPECT_EQ(Chosen(IDC_GPS_PORT), u"COM 3");
  EXPECT_EQ(A().text(Item(IDC_GPS_SETTINGS)), u"4800,8,N,1");
  EXPECT_EQ(A().text(Item(IDC_GPS_WAYPOINTS)), u"20");
  EXPECT_FALSE(A().enabled(Item(IDC_GPS_WAYPOINTS))) << "no route points on this device";
  EXPECT_EQ(A().text(Item(IDC_GPS_HELP)), kHelp);

  A().choose(Item(IDC_GPS_DEVICE), u"Trekker");
  A().run([&] { SetWindowTextA(Item(IDC_GPS_SETTINGS), ""); });
  // The change notice is sent by hand, so OK's state is worked out again whether or not setting
  // the text raised one.
  A().run([&] { SendMessageA(dialog_, WM_COMMAND, MAKEWPARAM(IDC_GPS_SETTINGS, EN_CHANGE), 0); });
  EXPECT_FALSE(A().enabled(Item(IDOK_GPS))) << "settings are needed";
  A().type(Item(IDC_GPS_SETTINGS), u"4800,8,N,1");
  A().run([&] { SetWindowTextA(Item(IDC_GPS_WAYPOINTS), ""); });
  A().type(Item(IDC_GPS_WAYPOINTS), u"99999999999");
  EXPECT_TRUE(A().enabled(Item(IDOK_GPS)));
  F().ClearLog();
  Close(IDOK_GPS);
  EXPECT_EQ(result_, 1);
  EXPECT_EQ(Logged("GpsDeviceRecords_Store"),
            (std::vector<std::string>{"GpsDeviceRecords_Store(null, 7, \"4800,8,N,1\", 63, null, 2147483647, 1) = 0"}))
      << "a count past 32 bits is held at the largest";
  EXPECT_EQ(W().currentDevice(), 7);
  // The wizard's own copy of the record takes the new count too, not just the host's.
  EXPECT_EQ(W().FindRecord(7)->waypointsPerRoute, INT_MAX);
}

TEST_F(GpsSetup, APortTheHostUsesSelectsItsDevice) {
  // The connection's settings differ from Logger's record (4800,8,N,1), so 4800,7,E,1 in the field
  // further down can only have come from the connection.
  ASSERT_EQ(gps_->OpenConnection(2, 8, 3, "4800,7,E,1"), 0);
  platform::SetSystemVersion(VER_PLATFORM_WIN32_WINDOWS, 4, 10, 0x040A0B00);
  Open();
  EXPECT_EQ(A().entries(Item(IDC_GPS_PORT)), (Strings{u"COM 1", u"COM 3"})) << "in use, still listed";
  EXPECT_EQ(Chosen(IDC_GPS_DEVICE), u"Trekker");
  A().choose(Item(IDC_GPS_PORT), u"COM 3");
  EXPECT_EQ(Chosen(IDC_GPS_DEVICE), u"Logger");
  EXPECT_EQ(A().text(Item(IDC_GPS_SETTINGS)), u"4800,7,E,1");
  Close(IDCANCEL_GPS);
  EXPECT_EQ(result_, 0);
  EXPECT_TRUE(Logged("GpsDeviceRecords_Store").empty()) << "Cancel stores nothing";
}

// Rows run in order of precedence: the wizard's device, the host's, that of an open connection,
// then the first list item. The first row sets wizard and host against each other, 8 over 7. A
// wizard device that is not listed (9) or has no record (42) also falls back to the first item.
TEST_F(GpsSetup, TheInitialDevice) {
  struct Case {
    const char* what;
    int current;
    LONG hostCurrent;
    LONG connectionDevice;
    LONG connectionPort;
    const char16_t* device;
  } cases[] = {
      {"the wizard's", 8, 7, 0, 0, u"Logger"},
      {"the host's", -1, 8, 0, 0, u"Logger"},
      {"the connection on port 2", -1, -1, 8, 2, u"Logger"},
      {"none: the first item", -1, -1, 0, 0, u"Trekker"},
      {"flags 0: the first item", 9, -1, 0, 0, u"Trekker"},
      {"no record: the first item", 42, -1, 0, 0, u"Trekker"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new wizard for each row, or W() would hand back the one that read the previous row's
    // connections.
    wizard_.reset();
    S().SetCurrentDevice(c.hostCurrent);
    testing_support::SimReceiver com2;
    if (c.connectionDevice) {
      com2.AttachAs(static_cast<int>(c.connectionPort));
      ASSERT_EQ(gps_->OpenConnection(5, c.connectionDevice, c.connectionPort, "4800,8,N,1"), 0);
    }
    W();
    // W() has just made device 7 current; this replaces it with the row's value, -1 standing for
    // none.
    W().SetCurrentDevice(c.current);
    Open();
    EXPECT_EQ(Chosen(IDC_GPS_DEVICE), c.device);
    Close(IDCANCEL_GPS);
    // The connection is closed while com2, local to this pass, still exists, so that it cannot
    // carry over into the next row. The query handed out a reference, which is released here.
    if (c.connectionDevice) {
      void* p = nullptr;
      ASSERT_TRUE(QueryHostInterface(Host(), IID_IVantrel_GpsConnections, &p));
      static_cast<IVantrel_GpsConnections*>(p)->GpsConnections_Close(5);
      static_cast<IUnknown*>(p)->Release();
    }
  }
}

TEST_F(GpsSetup, WithoutRecordsOnlyCancelCloses) {
  const_cast<std::vector<Record>&>(S().records()).clear();
  Open();
  EXPECT_TRUE(A().entries(Item(IDC_GPS_DEVICE)).empty());
  EXPECT_EQ(A().entries(Item(IDC_GPS_PORT)), (Strings{u"COM 1", u"COM 3"}));
  // Both ports are listed, yet neither is chosen, because the port follows the device.
  EXPECT_EQ(A().selection(Item(IDC_GPS_PORT)), -1) << "no device, no port";
  EXPECT_EQ(A().text(Item(IDC_GPS_SETTINGS)), u"");
  EXPECT_EQ(A().text(Item(IDC_GPS_WAYPOINTS)), u"");
  EXPECT_EQ(A().text(Item(IDC_GPS_HELP)), kHelp);
  EXPECT_FALSE(A().enabled(Item(IDOK_GPS)));
  Picture("gps_setup_empty.png");
  // Sent directly and not through Close(), which would forget a window that is expected to stay
  // open.
  A().command(dialog_, IDOK_GPS);
  EXPECT_TRUE(A().topModal().has_value()) << "OK does nothing while disabled";
  Close(IDCANCEL_GPS);
  EXPECT_EQ(result_, 0);
}

TEST_F(GpsSetup, APortAboveSixIsNotListed) {
  // These override the two simulated receivers for this test only, leaving COM7 as the sole port.
  // The probe reports it, so it is the dialog that leaves it out, and without a port OK stays
  // disabled even though Trekker has a record.
  testing_support::ScopedEnv no1("QARN_COM1", testing_support::NoRealPorts::MissingPath());
  testing_support::ScopedEnv no3("QARN_COM3", testing_support::NoRealPorts::MissingPath());
  testing_support::SimReceiver com7;
  com7.AttachAs(7);
  EXPECT_EQ(ProbeComPorts(), (std::vector<int>{7}));
  Open();
  EXPECT_TRUE(A().entries(Item(IDC_GPS_PORT)).empty());
  EXPECT_FALSE(A().enabled(Item(IDOK_GPS)));
  Close(IDCANCEL_GPS);
}

// Uses a wizard of its own, whose Run() shows two modal windows in turn. Both must be closed
// before w goes out of scope, and TearDown cannot do it, since dialog_ is never set here.
TEST_F(GpsSetup, TheStartUpCheckOpensTheDialog) {
  const_cast<std::vector<Record>&>(S().records()).clear();
  wizard::TransferWizard w(Host(), "Swapkit", nullptr);
  w.SetState(wizard::StateOfRunSwapkitard());
  A().run([&] { w.Run(); });
  auto modal = A().topModal();
  ASSERT_TRUE(modal.has_value());
  EXPECT_EQ(modal->caption, u"GPS Device Setup");
  A().answer(IDCANCEL, u"GPS Device Setup");
  modal = A().topModal();
  ASSERT_TRUE(modal.has_value()) << "then the wizard's frame";
  A().command(modal->hwnd, 1003);
}

}  // namespace
