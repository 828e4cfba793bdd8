// The GPS transfers against the host's GPS component over simulated
// receivers: opening the receiver in each connection state, its failures
// and their messages, the sends of waypoints, route points and route
// directions (to a receiver, a Palm OS and a Pocket PC handheld) and the
// receives of routes, tracks and waypoints, with the host calls each makes.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "component/host_lookup.h"
#include "gps/gpsapi.h"
#include "gps_fixture.h"
#include "platform/oledate.h"
#include "platform/registry.h"
#include "platform/shellexecute.h"
#include "wizard/gps_transfer.h"

namespace {

using namespace wizard;
namespace fs = std::filesystem;
namespace sp = platform::serial;

// Builds the line the fixture logs for a message box, so a whole box is compared as one string.
// The flags are the Win32 ones: 16 is the error icon, 64 the information icon and 36 a question
// (32) with Yes and No (4). The answers are 1 for OK, 6 for Yes and 7 for No.
std::string Box(const std::string& text, const std::string& caption, int flags, int answer = 1) {
  return "MessageBox(\"" + text + "\", \"" + caption + "\", " + std::to_string(flags) + ") = " + std::to_string(answer);
}

// Caption of the boxes shown when the receiver cannot be opened. When the connection cannot even
// be made, the same words are also the message.
const char kGpsError[] = "Vantrel GPS Error";
const char kExchangeError[] = "Data Exchange Error";

// Takes latitude first, while the point holds longitude in x and latitude in y. A position that
// does not convert fails the test but still returns a point, so the caller runs on.
geoPoint At(double latitude, double longitude) {
  geoPoint p{};
  EXPECT_TRUE(DegreesToHost(latitude, longitude, &p));
  return p;
}

// The first word of each line (the call's name), for call sequences.
std::vector<std::string> Names(const std::vector<std::string>& lines) {
  // Cuts at the first parenthesis, so "GpsConnections_Close(1)" gives "GpsConnections_Close". A
  // line without one is kept whole, because substr takes npos as the rest of the string.
  std::vector<std::string> names;
  for (const std::string& line : lines) names.push_back(line.substr(0, line.find('(')));
  return names;
}

using Calls = std::vector<std::string>;

// Gives the tests below a way to change the device record the wizard opens the receiver from; the
// rest comes from the shared fixture.
class GpsTransfer : public GpsTest {
 protected:
  // Writes to the first record through a const_cast, since the services hand their records out as
  // const. The tests that call this drop wizard_ before they use W() again, so the next open does
  // not rest on a wizard made with the old settings.
  void SetRecord(const std::string& settings, LONG port) {
    auto& records = const_cast<std::vector<host::DesktopServices::Record>&>(S().records());
    records[0].settings = settings;
    records[0].port = port;
  }
};

// --- Opening the receiver ----------------------------------------------------------------

TEST_F(GpsTransfer, OpenInANewSlotStartsOnTheRecordsPortAndCloseReleasesIt) {
  ASSERT_TRUE(W().OpenReceiver());
  const host::GpsHost::Connection* c = gps_->connection(1);
  // Asserted, not expected, because the lines below read through the pointer.
  ASSERT_NE(c, nullptr) << "no connection: the next free slot is 1";
  EXPECT_EQ(c->name, "GPS 1");
  EXPECT_EQ(c->deviceId, kDevice);
  EXPECT_EQ(c->port, 1);
  EXPECT_EQ(c->settings, "9600,8,N,1");
  // The tolerance is one minute written in days.
  EXPECT_NEAR(c->date, platform::CurrentOleDate(), 1.0 / 24 / 60) << "days since 30 December 1899, now";
  // Rules out a date left at zero or counted from another epoch: a count of days since 1970 would
  // still be near 20000.
  EXPECT_GT(c->date, 40000);
  EXPECT_EQ(W().FindRecord(kDevice)->slot, 1) << "the record holds the slot the transfers use";
  // Share mode 0 asks for the port exclusively, so this open can succeed only if nobody has COM1.
  EXPECT_EQ(sp::CreateFileA("COM1:", sp::GENERIC_READ, 0, nullptr, sp::OPEN_EXISTING, 0, nullptr),
            INVALID_HANDLE_VALUE)
      << "the host holds the port";
  W().CloseReceiver();
  // The end of the start line holds values that change from run to run, so it is copied from the
  // logged line itself: find stops at the end of the settings string and the 4 skips the
  // characters 1", and the blank. This comparison therefore proves the slot, device, port and
  // settings, while the date is checked above and the position in the next test.
  EXPECT_EQ(gps_->calls(), (Calls{"GpsConnections_Create(1, \"GPS 1\", 2, 1)",
                                  "GpsConnections_Start(1, 2, -1, 7, 1, \"9600,8,N,1\", " +
                                      gps_->calls()[1].substr(gps_->calls()[1].find("1\", ") + 4),
                                  "GpsConnections_Close(1)"}));
  EXPECT_TRUE(Boxes().empty());
}

// Reads the centre from the host's map interface and expects the same position in the connection:
// latitude from y and longitude from x. The interface is released once read, as COM's counting
// asks.
TEST_F(GpsTransfer, TheMapCentreGoesWithTheStart) {
  ASSERT_TRUE(W().OpenReceiver());
  void* p = nullptr;
  ASSERT_TRUE(QueryHostInterface(Host(), IID_IVantrel_Map2D_Get, &p));
  auto* get = static_cast<IVantrel_Map2D_Get*>(p);
  geoPoint centre{};
  get->Map2D_Get_Center(&centre);
  get->Release();
  EXPECT_DOUBLE_EQ(gps_->connection(1)->latitude, HostLatitude(centre.y));
  EXPECT_DOUBLE_EQ(gps_->connection(1)->longitude, HostLongitude(centre.x));
  W().CloseReceiver();

  // Without the map interface the receiver must still open, with 0, 0 as its position. The map
  // centre is a help to the start, not a condition of it.
  F().Withhold(host::kMapComponentCookie, IID_IVantrel_Map2D_Get);
  ASSERT_TRUE(W().OpenReceiver());
  EXPECT_EQ(gps_->connection(1)->latitude, 0);
  EXPECT_EQ(gps_->connection(1)->longitude, 0);
  W().CloseReceiver();
}

TEST_F(GpsTransfer, TheHostsOwnConnectionAsTheRecordWantsItIsKept) {
  // The host already has slot 4 open with the record's own device, port and settings. Clearing the
  // calls afterwards leaves just what the wizard does in the log.
  ASSERT_EQ(gps_->OpenConnection(4, kDevice, 1, "9600,8,N,1"), 0);
  gps_->ClearCalls();
  ASSERT_TRUE(W().OpenReceiver());
  // The record takes over the slot the host was using, 4, and not the next free one.
  EXPECT_EQ(W().FindRecord(kDevice)->slot, 4);
  W().CloseReceiver();
  EXPECT_TRUE(gps_->calls().empty()) << "state 3 opens and closes nothing";
  ASSERT_NE(gps_->connection(4), nullptr);
  EXPECT_TRUE(gps_->connection(4)->started);
  EXPECT_EQ(sp::CreateFileA("COM1:", sp::GENERIC_READ, 0, nullptr, sp::OPEN_EXISTING, 0, nullptr),
            INVALID_HANDLE_VALUE)
      << "the port stays with the host";
}

TEST_F(GpsTransfer, AnotherDevicesConnectionOnThePortIsMadeAgainInItsSlot) {
  // Both connections belong to device 12 but only slot 4 is on the record's port 1. That separates
  // a match by port, which is wanted here, from a match by device, which would also reach slot 9.
  ASSERT_EQ(gps_->OpenConnection(4, 12, 1, "4800,8,N,1"), 0);
  ASSERT_EQ(gps_->OpenConnection(9, 12, 3, "4800,8,N,1"), 0);
  gps_->ClearCalls();
  ASSERT_TRUE(W().OpenReceiver());
  ASSERT_NE(gps_->connection(4), nullptr);
  EXPECT_EQ(gps_->connection(4)->settings, "9600,8,N,1");
  EXPECT_EQ(gps_->connection(4)->deviceId, kDevice);
  W().CloseReceiver();
  // The old connection has to go before the new one is made, since both need the same slot and the
  // same port.
  ASSERT_EQ(Names(gps_->calls()), (Calls{"GpsConnections_Disconnect", "GpsConnections_Create",
                                         "GpsConnections_Start", "GpsConnections_Close"}));
  EXPECT_EQ(gps_->calls()[0], "GpsConnections_Disconnect(4)") << "not the closing method";
  // The name stays "GPS 1" although the slot is 4, so it does not follow the slot number.
  EXPECT_EQ(gps_->calls()[1], "GpsConnections_Create(4, \"GPS 1\", 2, 1)");
  EXPECT_EQ(gps_->calls()[3], "GpsConnections_Close(4)");
  EXPECT_NE(gps_->connection(9), nullptr) << "another port's connection is left alone";
}

TEST_F(GpsTransfer, OpenFailuresTellWhyAndCloseTheSlot) {
  // One row for each way the opening fails. Settings and port go into the record, holdCom3 has
  // another opener take the port, scripted is a start error the host is told to give (0 for none)
  // and createFails stops the connection from being made at all. The message is the text of the
  // single box expected.
  struct Case {
    const char* what;
    const char* settings;
    LONG port;
    bool holdCom3;
    LONG scripted;
    bool createFails;
    const char* message;
  } cases[] = {
      {"no such port", "9600,8,N,1", 7, false, 0, false, "Can't open specified COM port."},
      {"a port another opener holds", "9600,8,N,1", 3, true, 0, false, "Can't open specified COM port."},
      {"settings the port refuses", "9600,9,Q,1", 1, false, 0, false, "Invalid port settings specified."},
      {"time-outs", "9600,8,N,1", 1, false, host::kGpsErrorTimeouts, false,
       "Can't set timeout information for specified port."},
      {"a connection that cannot be made", "9600,8,N,1", 1, false, 0, true, kGpsError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetRecord(c.settings, c.port);
    // Drops the wizard of the previous row, so this one opens from the record as just changed.
    wizard_.reset();
    F().ClearLog();
    gps_->ClearCalls();
    // COM3 held as a connected receiver of the handheld's library holds it.
    std::unique_ptr<CGPSapi> other;
    // The holder lives outside this block because it must keep COM3 until OpenReceiver has failed.
    // It is released straight afterwards, so the port is free for the rows that follow.
    if (c.holdCom3) {
      other = std::make_unique<CGPSapi>();
      ASSERT_EQ(other->InitializeGPS(1, "Held", 0, 1), 1);
      _INITIAL init{};
      init.comPort = 3;
      std::snprintf(init.settings, sizeof init.settings, "%s", "4800,8,N,1");
      ASSERT_EQ(other->Start(1, init), 1);
    }
    if (c.scripted) gps_->ScriptStartError(c.scripted);
    // Set on every row, also to true, so that a refusal does not carry over to a later row.
    gps_->ScriptCreate(!c.createFails);
    EXPECT_FALSE(W().OpenReceiver());
    other.reset();
    EXPECT_EQ(Boxes(), (Calls{Box(c.message, kGpsError, 16)}));
    // The close is logged even when the connection could not be made, so the slot is given up on
    // every failing path and connection(1) is gone.
    EXPECT_EQ(Names(gps_->calls()).back(), "GpsConnections_Close");
    EXPECT_EQ(gps_->connection(1), nullptr);
  }
}

TEST_F(GpsTransfer, NoHostNoDeviceNoRecordOpensNothing) {
  // Device -1 stands for none chosen and 99 has no record. The valid device is set again before
  // the interface is withheld, so the third failure can come from nothing but the missing
  // interface.
  W().SetCurrentDevice(-1);
  EXPECT_FALSE(W().OpenReceiver());
  W().SetCurrentDevice(99);
  EXPECT_FALSE(W().OpenReceiver());
  W().SetCurrentDevice(kDevice);
  F().Withhold(host::kGpsComponentCookie, IID_IVantrel_GpsConnections);
  EXPECT_FALSE(W().OpenReceiver());
  // A wizard made without a host must fail in the same quiet way. In contrast to the failures
  // above, none of these cases shows a box or leaves a call in the log.
  TransferWizard orphan(nullptr, "Swapkit", nullptr);
  EXPECT_FALSE(orphan.OpenReceiver());
  EXPECT_TRUE(gps_->calls().empty());
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(GpsTransfer, ProbeOpensAndClosesAgain) {
  W().ProbeReceiver();
  EXPECT_EQ(Names(gps_->calls()), (Calls{"GpsConnections_Create", "GpsConnections_Start", "GpsConnections_Close"}));
  // Port 7 does not exist, so the start fails. The probe then also asks for the last error, and
  // does so before the close, while a successful probe goes straight from start to close.
  SetRecord("9600,8,N,1", 7);
  wizard_.reset();
  gps_->ClearCalls();
  W().ProbeReceiver();
  EXPECT_EQ(Names(gps_->calls()), (Calls{"GpsConnections_Create", "GpsConnections_Start",
                                         "GpsConnections_LastError", "GpsConnections_Close"}));
}

// --- Sending waypoints ---------------------------------------------------------------------

class SendWaypoints : public GpsTransfer {
 protected:
  // Points of kinds 1, 5 (no label), 16 at latitude -90 exactly, 20 just
  // south of it; a line between them.
  LONG Layer() {
    // Object numbers count from 1 in the order added, and the line takes number 2, so the points'
    // numbers have gaps: Camp 1, the unlabelled one 3, Pole 4, Beyond 5. Area, of kind 7, is
    // number 6 and is not sent as a point.
    const LONG id = layers_->AddLayer("Marks", kLayerWaypoints);
    geoPoint south = At(-89.5, 10);
    // The two southern points are set in host units because the edge has to be exact. Host y grows
    // southwards, so kHostSouthY is latitude -90 and one unit more lies past it.
    south.y = kHostSouthY;
    geoPoint beyond = south;
    beyond.y = kHostSouthY + 1;
    layers_->AddObject(id, {1, {At(47.25, 9.5)}, "Camp"});
    layers_->AddObject(id, {host::kDrawLineKind, {At(47, 9), At(47.1, 9.1)}, "Path"});
    layers_->AddObject(id, {5, {At(47.375, 9.625)}, ""});
    layers_->AddObject(id, {16, {south}, "Pole"});
    layers_->AddObject(id, {20, {beyond}, "Beyond"});
    layers_->AddObject(id, {7, {At(47.4, 9.7)}, "Area"});
    return id;
  }
};

TEST_F(SendWaypoints, ToAReceiverEveryPointWithItsNumberedName) {
  const LONG layer = Layer();
  // The 5 is the first number for the device and goes to the commit alone. The final true asks for
  // numbered names, and those use the object's number in the layer: 1Camp, then 4Pole. An object
  // without a label gets three digits instead.
  W().SendWaypoints({kGpsReceiver, layer, 5, true});
  const auto& sent = gps_->sent();
  ASSERT_EQ(sent.size(), 3u) << "points only; the one past -90 is not sent";
  EXPECT_EQ(sent[0].name, "1Camp");
  EXPECT_EQ(sent[0].comment, "1Camp");
  EXPECT_NEAR(sent[0].latitude, 47.25, 1e-6);
  EXPECT_NEAR(sent[0].longitude, 9.5, 1e-6);
  EXPECT_EQ(sent[1].name, "003") << "empty label, object 3";
  EXPECT_EQ(sent[2].name, "4Pole");
  EXPECT_EQ(sent[2].latitude, -90);
  ASSERT_EQ(gps_->commits().size(), 1u);
  EXPECT_EQ(gps_->commits()[0].kind, kGpsCommitWaypoints);
  EXPECT_EQ(gps_->commits()[0].firstNumber, 5);
  // The outcome box comes after the commit and before the close, so the receiver is still
  // connected while the user reads it.
  EXPECT_EQ(Names(Exchange()),
            (Calls{"GpsConnections_Create", "GpsConnections_Start", "GpsTransfer_Select", "GpsTransfer_Begin",
                   "GpsTransfer_SendPoint", "GpsTransfer_SendPoint", "GpsTransfer_SendPoint", "GpsTransfer_Commit",
                   "MessageBox", "GpsConnections_Close"}));
  // Beyond was never offered to the receiver, yet it counts as a failure, so the result is the
  // message for a partly sent layer although the three others arrived.
  EXPECT_EQ(Boxes(), (Calls{Box("One or more of the draw layer objects were not successfully sent to the device.",
                                kExchangeError, 16)}));
  EXPECT_EQ(gps_->calls()[7], "GpsTransfer_Commit(1, 3, null, 0, 5)");
}

TEST_F(SendWaypoints, OutcomesAndMissingPieces) {
  // Rows name only what goes wrong: a layer that will not open, a point refused, a failed commit
  // or one interface withheld (withholdFrom 0 withholds nothing). An empty list of boxes means the
  // send must end before the receiver is asked for anything, and the loop checks that from the
  // same field.
  struct Case {
    const char* what;
    bool unopenable = false;
    bool refuse = false;
    bool commitFails = false;
    SHORT withholdFrom = 0;
    IID withhold{};
    Calls boxes;
  } cases[] = {
      {"all sent", false, false, false, 0, {}, {Box("The draw file was successfully sent to the device.", "Swapkit", 64)}},
      {"a point refused", false, true, false, 0, {},
       {Box("One or more of the draw layer objects were not successfully sent to the device.", kExchangeError, 16)}},
      {"the commit fails", false, false, true, 0, {},
       {Box("An error occurred sending the draw file to the device.", kExchangeError, 16)}},
      {"a layer that will not open", true, false, false, 0, {},
       {Box("Error sending waypoint to device.", kExchangeError, 16)}},
      {"no transfer", false, false, false, host::kGpsComponentCookie, IID_IVantrel_GpsTransfer, {}},
      {"no object reader", false, false, false, host::kDrawLayersComponentCookie, IID_IVantrel_DrawObjectReader, {}},
      {"no object count", false, false, false, host::kDrawLayersComponentCookie, IID_IVantrel_DrawObjectEnum, {}},
      {"no layers", false, false, false, host::kDrawLayersComponentCookie, IID_IVantrel_DrawLayers, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The fixture is taken down and set up again by hand so that a refusal, a script or a withheld
    // interface of one row cannot reach the next.
    GpsTest::TearDown();
    GpsTest::SetUp();
    const LONG layer = layers_->AddLayer("Marks", kLayerWaypoints);
    layers_->AddObject(layer, {1, {At(47.25, 9.5)}, "Camp"});
    layers_->AddObject(layer, {2, {At(47.35, 9.5)}, "Hut"});
    layers_->SetOpenable(layer, !c.unopenable);
    // Camp still goes through, so this row is a partial failure and not a total one.
    if (c.refuse) gps_->RefusePoint("Hut");
    gps_->ScriptCommit(!c.commitFails);
    if (c.withholdFrom) F().Withhold(c.withholdFrom, c.withhold);
    W().SendWaypoints({kGpsReceiver, layer, 1, false});
    EXPECT_EQ(Boxes(), c.boxes);
    // With a box expected the receiver was opened, and it has to be closed on the failing paths as
    // well, the unopenable layer among them.
    if (c.boxes.empty()) EXPECT_TRUE(gps_->calls().empty()) << "nothing asked of the receiver";
    else EXPECT_EQ(Names(gps_->calls()).back(), "GpsConnections_Close");
  }
}

// The handheld path writes a text file and leaves the receiver alone. The label added here shows
// the cleaning of names: a run of marks becomes one dash, so && and !? each shrink to "-", while
// the double blank stays. The request asks for numbering, but the file's names carry no numbers.
TEST_F(SendWaypoints, ToAPalmHandheldIntoTheSendFile) {
  const LONG layer = Layer();
  // The wizard is given a Windows path, and the test finds it below its temporary folder with the
  // drive letter as a directory.
  W().driver().SetPointSendFile("C:\\Transfer\\send.txt");
  fs::create_directories(dir_.path() / "C" / "Transfer");
  layers_->AddObject(layer, {3, {At(-33.5, 151.25)}, "A&&B  C!?"});
  W().SendWaypoints({kPalmOS, layer, 1, true});
  // Binary mode keeps the CR LF pairs as written; the comparison below includes them.
  std::ifstream in(dir_.path() / "C" / "Transfer" / "send.txt", std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(text,
            "BEGIN SYMBOL\r\n"
            "47.2500000000,9.5000000000,Camp\r\n"
            "47.3750000000,9.6250000000,\r\n"
            "-90.0000000000,10.0000000000,Pole\r\n"
            "-33.5000000000,151.2500000000,A-B  C-\r\n"
            "END\r\n");
  EXPECT_EQ(Boxes(), (Calls{Box("One or more of the draw layer objects were not successfully sent to the device.",
                                kExchangeError, 16)}))
      << "the point past -90 failed";
  EXPECT_TRUE(gps_->calls().empty()) << "no receiver for a handheld";
  F().ClearLog();
  // Layer numbers start at 0 and Marks is that one, so the 1 in the send below is this layer. All
  // of its points are good, which brings out the success text.
  layers_->AddObject(layers_->AddLayer("Fine", 3), {1, {At(1, 2)}, "Ok"});
  W().SendWaypoints({kPalmOS, 1, 1, false});
  EXPECT_EQ(Boxes(), (Calls{Box("The draw points will be sent to your device during your next HotSync operation.",
                                "Swapkit", 64)}));
}

// Sets up what a send to a Pocket PC depends on: the registry entries naming the synchronised
// folder and a program that starts the sync.
class PocketPC : public SendWaypoints {
 protected:
  // The folder is reached in two steps: the services key names the last device, and the partner
  // key below that name holds the path. The two must agree on Pocket1, or the path is not found.
  void Briefcase(const std::string& folder) {
    HKEY key = nullptr;
    RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows CE Services", 0, nullptr, 0, KEY_ALL_ACCESS,
                    nullptr, &key, nullptr);
    // The size counts the terminator: seven letters and a zero make 8. The path below adds 1 for
    // the same reason.
    RegSetValueExA(key, "Last Device", 0, REG_SZ, reinterpret_cast<const BYTE*>("Pocket1"), 8);
    RegCloseKey(key);
    RegCreateKeyExA(HKEY_CURRENT_USER,
                    "Software\\Microsoft\\Windows CE Services\\Partners\\Pocket1\\Services\\Synchronization", 0,
                    nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    RegSetValueExA(key, "Briefcase Path", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                   static_cast<DWORD>(folder.size() + 1));
    RegCloseKey(key);
  }
  fs::path Folder() const { return dir_.path() / "C" / "Sync"; }
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    if (fs::exists(Folder()))
      for (const auto& e : fs::directory_iterator(Folder())) names.push_back(e.path().filename().string());
    // A directory is listed in no fixed order, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    return names;
  }
  // Shell handlers and the list of requests are kept outside the fixture. Without this a handler
  // left registered would make the sync start in a later test that relies on its absence.
  void TearDown() override {
    platform::shell::UnregisterShellHandler("syncmgr.exe");
    platform::shell::ClearShellRequests();
    SendWaypoints::TearDown();
  }
};

TEST_F(PocketPC, OneFilePerPointThenOneSync) {
  fs::create_directories(Folder());
  // Takes the name the first point would use. The send must leave this file as it is and write
  // Camp_0.WPT beside it.
  std::ofstream(Folder() / "Camp.WPT") << "taken";
  Briefcase("C:\\Sync");
  platform::shell::ClearShellRequests();
  // ShellExecute reports success by a value above 32, so 42 means the sync program started.
  platform::shell::RegisterShellHandler("syncmgr.exe", [](const platform::shell::ShellRequest&) { return 42; });
  const LONG layer = layers_->AddLayer("Marks", kLayerWaypoints);
  layers_->AddObject(layer, {1, {At(47.25, 9.5)}, "Camp"});
  // The slash cannot be part of a file name; the point is written as Hut-Alp, both as the file's
  // name and, as the readback shows, inside it.
  layers_->AddObject(layer, {1, {At(47.5, 9.75)}, "Hut/Alp"});
  W().SendWaypoints({kPocketPC, layer, 1, true});
  EXPECT_EQ(Files(), (std::vector<std::string>{"Camp.WPT", "Camp_0.WPT", "Hut-Alp.WPT"}));
  std::ifstream in(Folder() / "Camp_0.WPT", std::ios::binary);
  const std::string line((std::istreambuf_iterator<char>(in)), {});
  std::ostringstream head;
  const geoPoint camp = At(47.25, 9.5);
  head << "1296126539:1365340782:" << static_cast<std::int32_t>(camp.y) << ":" << static_cast<std::int32_t>(camp.x)
       << ":";
  // Searching backwards from position 0 can match only there, which makes this a test of the
  // beginning. The position is written as whole host units, y before x.
  EXPECT_EQ(line.rfind(head.str(), 0), 0u) << line;
  EXPECT_EQ(line.substr(line.size() - 7), ":Camp::") << "the name, no texts";
  // The handheld reads them back: names and positions.
  std::string command = QARN_WPT_READBACK;
  // The paths are passed in a fixed order, and the expected text depends on it: the old Camp.WPT
  // first, then the two written files. Quotes keep each path one argument for the shell.
  for (const char* f : {"Camp.WPT", "Camp_0.WPT", "Hut-Alp.WPT"}) command += " '" + (Folder() / f).string() + "'";
  std::string read;
  // If the command cannot be started, read stays empty and the comparison below fails, so a
  // missing reader does not pass unnoticed.
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe)) read += buffer;
    pclose(pipe);
  }
  const geoPoint hut = At(47.5, 9.75);
  EXPECT_EQ(read, "unreadable\n" + std::to_string(camp.y) + " " + std::to_string(camp.x) + " Camp\n" +
                      std::to_string(hut.y) + " " + std::to_string(hut.x) + " Hut-Alp\n")
      << "the file that was there before is no waypoint";
  const auto requests = platform::shell::ShellRequests();
  // Two points were written and the sync was asked for once, after the files.
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].file, "syncmgr.exe");
  EXPECT_EQ(requests[0].parameters, "/syncnow");
  EXPECT_EQ(Boxes(), (Calls{Box("The draw file was successfully sent to the device.", "Swapkit", 64)}));
}

TEST_F(PocketPC, WithoutASyncTheLastPointDecides) {
  Briefcase("C:\\Sync");
  fs::create_directories(Folder());
  // No handler is registered here, so the sync is requested but does not start, and the result has
  // to come from the points. An empty layer has written none and counts as an error; after Camp is
  // added the same send succeeds.
  platform::shell::ClearShellRequests();
  const LONG layer = layers_->AddLayer("Marks", kLayerWaypoints);
  W().SendWaypoints({kPocketPC, layer, 1, true});
  EXPECT_EQ(Boxes(), (Calls{Box("An error occurred sending the draw file to the device.", kExchangeError, 16)}))
      << "no point at all";
  F().ClearLog();
  layers_->AddObject(layer, {1, {At(47.25, 9.5)}, "Camp"});
  W().SendWaypoints({kPocketPC, layer, 1, true});
  EXPECT_EQ(Boxes(), (Calls{Box("The draw file was successfully sent to the device.", "Swapkit", 64)}))
      << "the sync did not start; the point was written";
  // One request from each of the two sends, so the sync is also asked for when no point was
  // written.
  EXPECT_EQ(platform::shell::ShellRequests().size(), 2u);
}

TEST_F(PocketPC, WithoutTheSynchronisedFolderNothingIsWrittenOrSynced) {
  platform::shell::ClearShellRequests();
  // The sync program would start if asked. Briefcase is not called, so the missing folder is the
  // one reason why no request appears.
  platform::shell::RegisterShellHandler("syncmgr.exe", [](const platform::shell::ShellRequest&) { return 42; });
  const LONG layer = layers_->AddLayer("Marks", kLayerWaypoints);
  layers_->AddObject(layer, {1, {At(47.25, 9.5)}, "Camp"});
  W().SendWaypoints({kPocketPC, layer, 1, true});
  EXPECT_TRUE(platform::shell::ShellRequests().empty());
  EXPECT_FALSE(fs::exists(dir_.path() / "Camp.WPT"));
  EXPECT_EQ(Boxes(), (Calls{Box("An error occurred sending the draw file to the device.", kExchangeError, 16)}));
  F().ClearLog();
  // Sending route points depends on the folder as well, and fails with its own text.
  routes_->AddRoute({0, "R", host::kDirectRoute, false, true, true, {true, At(1, 1), "S"}, {true, At(2, 2), "E"}});
  W().SendRoutePoints({kPocketPC, 1, 1, false});
  EXPECT_EQ(Boxes(), (Calls{Box("An error occurred sending route points to the device.", kExchangeError, 16)}));
  EXPECT_TRUE(platform::shell::ShellRequests().empty());
}

// --- Sending route points ------------------------------------------------------------------

class SendRoutes : public GpsTransfer {
 protected:
  // Inn and Peak are stops of kind 1 and Shape, between them, is of kind 2, so a test can see
  // which kinds are sent. Without an end the route has neither a position nor a name there.
  LONG Route(bool withEnd = true) {
    host::RouteHost::Route r;
    r.name = "Tour";
    r.start = {true, At(47.0, 9.0), "Start & Go"};
    r.stops = {{0, 1, At(47.1, 9.1), "Inn"}, {0, 2, At(47.2, 9.2), "Shape"}, {0, 1, At(47.3, 9.3), "Peak"}};
    r.end = {withEnd, withEnd ? At(47.4, 9.4) : geoPoint{0, 0}, withEnd ? "Home" : ""};
    return routes_->AddRoute(r);
  }
};

TEST_F(SendRoutes, StartStopsOfKindOneAndEndNumberedInOrder) {
  const LONG route = Route(false);
  W().SendRoutePoints({kGpsReceiver, route, 3, true});
  std::vector<std::string> names;
  for (const auto& s : gps_->sent()) names.push_back(s.name);
  // Numbers follow the points sent, so leaving out Shape makes no gap: Inn is 2 and Peak 3. That
  // differs from waypoints, which keep their object numbers. The 3 in the request appears only in
  // the commit.
  EXPECT_EQ(names, (std::vector<std::string>{"1Start & Go", "2Inn", "3Peak", "4Peak"}))
      << "no end position: the last stop's";
  EXPECT_NEAR(gps_->sent()[3].latitude, 47.3, 1e-6);
  // The close is the last call, which puts the commit one before it.
  EXPECT_EQ(gps_->calls()[gps_->calls().size() - 2], "GpsTransfer_Commit(1, 3, \"Tour\", 0, 3)");
  EXPECT_EQ(Boxes(), (Calls{Box("The route points were successfully sent to the device.", "Swapkit", 64)}));
}

TEST_F(SendRoutes, EmptyRoutesRoutesWithoutDataAndHandhelds) {
  const LONG empty = routes_->AddRoute({});
  // A route with nothing in it ends before the receiver is opened, and so without a box. The route
  // that has lost its data is noticed later: it gets a message, and its connection has to be
  // closed.
  W().SendRoutePoints({kGpsReceiver, empty, 1, false});
  EXPECT_TRUE(gps_->calls().empty());
  EXPECT_TRUE(Boxes().empty()) << "an empty route ends silently";

  const LONG route = Route();
  routes_->route(route)->hasData = false;
  W().SendRoutePoints({kGpsReceiver, route, 1, false});
  EXPECT_EQ(Boxes(), (Calls{Box("Error sending route to device.", kExchangeError, 16)}));
  EXPECT_EQ(Names(gps_->calls()).back(), "GpsConnections_Close");

  routes_->route(route)->hasData = true;
  F().ClearLog();
  fs::create_directories(dir_.path() / "C" / "Transfer");
  W().driver().SetPointSendFile("C:\\Transfer\\send.txt");
  W().SendRoutePoints({kPalmOS, route, 1, true});
  std::ifstream in(dir_.path() / "C" / "Transfer" / "send.txt", std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  // The & survives here, while the waypoint labels had such marks replaced, and the numbering
  // asked for has no effect on this name.
  EXPECT_NE(text.find(",Start & Go\r\n"), std::string::npos) << "handheld names as the route holds them";
  EXPECT_EQ(Boxes(), (Calls{Box("The route points will be sent to your device during your next HotSync operation.",
                                "Swapkit", 64)}));

  F().ClearLog();
  // Refusing one stop leaves the others to arrive, so the message speaks of one or more and not of
  // the whole route.
  gps_->RefusePoint("Inn");
  W().SendRoutePoints({kGpsReceiver, route, 1, false});
  EXPECT_EQ(Boxes(), (Calls{Box("One or more of the waypoints were not successfully sent to the device.",
                                kExchangeError, 16)}));
}

// --- Sending route directions ----------------------------------------------------------------

TEST_F(SendRoutes, DirectionsOfARoadRouteAreThinnedToTheDevicesLimit) {
  // Builds a road route well over the device's limit: 3 directions, 12 further shape points for
  // each leg and the end make 40, which must come down to 20.
  host::RouteHost::Route r;
  r.name = "Road";
  r.kind = host::kRoadRoute;
  r.calculated = true;
  r.start = {true, At(47.0, 9.0), "A"};
  r.end = {true, At(47.0, 9.9), "B"};
  for (int d = 0; d < 3; ++d) {
    host::RouteHost::Direction dir;
    dir.text = "Turn " + std::to_string(d);
    dir.position = At(47.0, 9.0 + 0.3 * d);
    // Thirteen steps of 0.025 degrees, j from 0 to 12, cover the 0.3 degrees to the next
    // direction. The sine moves the points off a straight line, so the thinning has real distances
    // to choose by.
    for (int j = 0; j <= 12; ++j) dir.leg.push_back(At(47.0 + 0.01 * std::sin(j + d * 13), 9.0 + 0.3 * d + 0.025 * j));
    r.directions.push_back(dir);
  }
  const LONG route = routes_->AddRoute(r);
  W().SendRouteDirections({route, "TRIP", 4, 2, false});
  const auto& sent = gps_->sent();
  ASSERT_EQ(sent.size(), 20u) << "3 directions, 36 shape points and the end cut to 20";
  EXPECT_EQ(sent.front().name, "Turn 0");
  EXPECT_EQ(sent.back().name, "B");
  int directions = 0;
  // The comparison adds 1 for a name that begins with "Turn ", which counts the directions that
  // survived.
  for (const auto& s : sent) directions += s.name.rfind("Turn ", 0) == 0;
  EXPECT_EQ(directions, 3) << "every direction kept";
  EXPECT_EQ(sent[1].name, "002") << "shape points are named by their number";
  // The name, the 4 and the 2 of the request come out as the last three arguments. The 4 before
  // the name is the kind, where waypoints and route points commit with 3.
  EXPECT_EQ(gps_->calls()[gps_->calls().size() - 2], "GpsTransfer_Commit(1, 4, \"TRIP\", 4, 2)");
  EXPECT_EQ(Boxes(), (Calls{Box("Route directions have been successfully sent to the device.", "Swapkit", 64)}));
}

TEST_F(SendRoutes, DirectRoutesAndUncalculatedRoutes) {
  host::RouteHost::Route r;
  r.name = "Direct";
  r.kind = host::kDirectRoute;
  r.start = {true, At(47.0, 9.0), "A"};
  r.stops = {{0, 1, At(47.1, 9.1), "M"}};
  r.end = {true, At(47.2, 9.2), "B"};
  const LONG route = routes_->AddRoute(r);
  // Reads the sent list afresh at each call, so one lambda serves the three sends.
  auto names = [&] {
    std::vector<std::string> n;
    for (const auto& s : gps_->sent()) n.push_back(s.name);
    return n;
  };
  W().SendRouteDirections({route, "", 0, 1, true});
  EXPECT_EQ(names(), (std::vector<std::string>{"1A", "2M", "3B"})) << "uncalculated: start, stops, end";
  // The host adds to this list with every send, so it is emptied through a const_cast before the
  // next one is compared.
  const_cast<std::vector<host::GpsHost::Sent>&>(gps_->sent()).clear();
  host::RouteHost::Calculate(*routes_->route(route));
  W().SendRouteDirections({route, "", 0, 1, true});
  EXPECT_EQ(names(), (std::vector<std::string>{"1To M", "2To B", "3B"})) << "calculated direct: directions, end";
  // Takes away both ends in different ways: the start says it has no position, and the end has one
  // but lies 5 units past latitude -90. Clearing calculated sends the route back to its stops, of
  // which M is the only one.
  routes_->route(route)->start.hasPosition = false;
  routes_->route(route)->calculated = false;
  routes_->route(route)->end.position.y = kHostSouthY + 5;
  const_cast<std::vector<host::GpsHost::Sent>&>(gps_->sent()).clear();
  W().SendRouteDirections({route, "", 0, 1, false});
  EXPECT_EQ(names(), (std::vector<std::string>{"M"})) << "no valid start or end: the stops";
}

// --- Receiving ------------------------------------------------------------------------------

class Receive : public GpsTransfer {
 protected:
  void SetUp() override {
    GpsTransfer::SetUp();
    auto& r = gps_->receiver();
    // HOME is route 3 and has four good points. LOOP is route 5 and has two that are no positions,
    // a latitude that is not a number and a longitude of 181, between two good ones. The second
    // waypoint is infinite for the same purpose.
    r.routes = {{"HOME", 3, {{47.0, 9.0, "Door"}, {47.1, 9.1, "Gate"}, {47.2, 9.2, "Bench"}, {47.3, 9.3, "Top"}}},
                {"LOOP", 5, {{46.0, 8.0, "L1"}, {NAN, 8.1, "Bad"}, {46.2, 181.0, "Far"}, {46.3, 8.3, "L4"}}}};
    r.waypoints = {{-27.2, 153.05, "WP1"}, {INFINITY, 0, "WP2"}, {-27.3, 153.1, "WP3"}};
  }
};

TEST_F(Receive, ARouteByNameIntoANewRoute) {
  // Puts a current route and a setting in place that differ from what the receive uses while it
  // works, so that the checks below can tell whether both were put back.
  routes_->SetCurrent(5);
  routes_->SetSetting(1, 1);
  W().ReceiveRouteByName("HOME", kNewItem, "From GPS");
  ASSERT_EQ(routes_->routes().size(), 1u);
  const host::RouteHost::Route& r = routes_->routes()[0];
  EXPECT_EQ(r.name, "From GPS");
  EXPECT_EQ(r.start.name, "Door");
  EXPECT_EQ(r.start.position, At(47.0, 9.0));
  // The first point received becomes the start, the last the end and those between them stops:
  // four points give two stops.
  ASSERT_EQ(r.stops.size(), 2u);
  EXPECT_EQ(r.stops[0].name, "Gate");
  EXPECT_EQ(r.stops[1].kind, 1);
  EXPECT_EQ(r.end.name, "Top");
  EXPECT_TRUE(r.ready);
  // The route is calculated once when it is complete, not again for each point added.
  EXPECT_EQ(r.calculations, 1);
  EXPECT_EQ(routes_->current(), 5);
  EXPECT_EQ(routes_->setting(1), 1);
  EXPECT_EQ(routes_->refreshes(), 1);
  // The setting is switched off for the editing and then returned to its earlier value; the
  // current route likewise goes to -1 and back to 5. A receive that left out the second half of
  // either pair would change the user's session.
  EXPECT_EQ(Logged("RouteEditing_SetSetting"),
            (Calls{"RouteEditing_SetSetting(1, 0) = 0", "RouteEditing_SetSetting(1, 1) = 0"}));
  EXPECT_EQ(Logged("Routes_SetCurrent"), (Calls{"Routes_SetCurrent(-1) = 0", "Routes_SetCurrent(5) = 0"}));
  EXPECT_EQ(Names(gps_->calls()),
            (Calls{"GpsConnections_Create", "GpsConnections_Start", "GpsTransfer_Select", "GpsTransfer_Download",
                   "GpsTransfer_Count", "GpsTransfer_Begin", "GpsTransfer_ReadPoint", "GpsTransfer_ReadPoint",
                   "GpsTransfer_ReadPoint", "GpsTransfer_ReadPoint", "GpsConnections_Close"}));
  // The 2 asks for a route. By name the number is 0; by number, as in the next test, the name is
  // empty.
  EXPECT_EQ(gps_->calls()[3], "GpsTransfer_Download(1, 2, \"HOME\", 0, 0)");
  EXPECT_EQ(Boxes(), (Calls{Box("The route has been successfully received from the device.", "Swapkit", 64)}));
}

TEST_F(Receive, ARouteByNumberIntoAnExistingRouteSkipsWhatIsNoPosition) {
  const LONG existing = routes_->AddRoute({0, "Old", host::kDirectRoute, false, true, true, {true, At(1, 1), "S"},
                                           {true, At(2, 2), "E"}, {{0, 1, At(1.5, 1.5), "Mid"}}});
  // Answers Yes to the overwrite question, which is asked because the target already exists. The
  // old stop Mid has to disappear even though the received route brings no stops of its own.
  F().AnswerMessageBox(6);
  W().ReceiveRouteByNumber(5, existing, "");
  const host::RouteHost::Route& r = *routes_->route(existing);
  EXPECT_EQ(r.name, "Old");
  EXPECT_EQ(r.start.name, "L1");
  // Two of LOOP's four points are dropped, and the two that remain are used up as start and end.
  ASSERT_EQ(r.stops.size(), 0u) << "the old stops cleared, the two bad points dropped";
  EXPECT_EQ(r.end.name, "L4");
  EXPECT_EQ(gps_->calls()[3], "GpsTransfer_Download(1, 2, \"\", 5, 0)");
  EXPECT_EQ(Boxes(), (Calls{Box("This action will overwrite existing data.  Are you sure you would like to continue?",
                                "Data Exchange", 36, 6),
                            Box("The route has been successfully received from the device.", "Swapkit", 64)}));
}

TEST_F(Receive, RouteOutcomes) {
  struct Case {
    const char* what;
    std::string name;
    int number;
    bool existing;
    LONG answer;
    // Without a value the simulated device answers for itself; a value replaces the download's
    // result. Result 0 is an error with a box, while result 1 ends the receive without a word.
    std::optional<LONG> result;
    Calls boxes;
  } cases[] = {
      {"No keeps the route", "HOME", 0, true, 7, std::nullopt,
       {Box("This action will overwrite existing data.  Are you sure you would like to continue?", "Data Exchange",
            36, 7)}},
      {"a name the device lacks", "NONE", 0, false, 1, std::nullopt,
       {Box("No waypoints were received from the device.  Ensure the route name you have typed in matches the route "
            "name on the device.",
            "Swapkit", 64)}},
      {"a number the device lacks", "", 9, false, 1, std::nullopt,
       {Box("No waypoints were received from the device.  Ensure the route number you have selected matches the "
            "route number on the device.",
            "Swapkit", 64)}},
      {"result 0", "HOME", 0, false, 1, 0, {Box("Error receiving route from device.", kExchangeError, 16)}},
      {"result 1", "HOME", 0, false, 1, 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GpsTest::TearDown();
    // Calls the class's own SetUp, not the base's, because the receiver's routes have to be filled
    // in again.
    SetUp();
    const LONG existing = routes_->AddRoute({0, "Old", host::kDirectRoute, false, true, true, {true, At(1, 1), "S"}});
    // The answer is scripted only where the question will come, that is, where an existing route
    // is the target.
    if (c.existing) F().AnswerMessageBox(c.answer);
    gps_->ScriptDownloadResult(c.result);
    W().ReceiveRouteFromGps({c.name, c.number, c.existing ? existing : kNewItem, "New"});
    EXPECT_EQ(Boxes(), c.boxes);
    // The one route is the Old made above. A failed receive must neither add an empty route nor
    // touch the existing start.
    EXPECT_EQ(routes_->routes().size(), 1u) << "no route made";
    EXPECT_EQ(routes_->route(existing)->start.name, "S");
    // The question comes before the receiver is opened, so No leaves no call at all. The other
    // rows did open it and must end with the close.
    if (c.answer == 7) EXPECT_TRUE(gps_->calls().empty());
    else EXPECT_EQ(Names(gps_->calls()).back(), "GpsConnections_Close");
  }
}

// Degrees of the fixes (status A) of a receiver capture's RMC sentences.
std::vector<std::pair<double, double>> Fixes(const std::string& capture) {
  // Degrees and minutes are written together in an RMC sentence, two digits of degrees for
  // latitude and three for longitude. 4807.038 is 48 + 7.038 / 60, about 48.1173; S and W make the
  // value negative.
  std::vector<std::pair<double, double>> fixes;
  for (const std::string& line : testing_support::SimReceiver::CaptureLines(capture)) {
    if (line.rfind("$GPRMC,", 0) != 0) continue;
    // Starts with one empty field and opens another at each comma, so empty fields keep their
    // place: f[2] is the status, f[3] and f[4] the latitude and f[5] and f[6] the longitude.
    std::vector<std::string> f(1);
    for (char ch : line) {
      if (ch == ',')
        f.emplace_back();
      else
        f.back().push_back(ch);
    }
    // The lengths are checked before the cuts below, because stod throws on an empty string. A
    // sentence that is too short is skipped like one without a fix.
    if (f.size() < 7 || f[2] != "A" || f[3].size() < 4 || f[5].size() < 5) continue;
    double lat = std::stod(f[3].substr(0, 2)) + std::stod(f[3].substr(2)) / 60;
    double lon = std::stod(f[5].substr(0, 3)) + std::stod(f[5].substr(3)) / 60;
    fixes.emplace_back(f[4] == "S" ? -lat : lat, f[6] == "W" ? -lon : lon);
  }
  return fixes;
}

TEST_F(Receive, ATrackFromARealReceiversFixesAsOneLine) {
  const auto fixes = Fixes("haicom-305N.log");
  // Guards against a capture that gave few fixes or none, with which the comparison would prove
  // little.
  ASSERT_GT(fixes.size(), 50u);
  std::vector<geoPoint> expected;
  for (const auto& [lat, lon] : fixes) {
    // The same fixes go to the receiver as track 2 and, converted, into the expected list, so
    // order and repeated positions are compared as well.
    gps_->receiver().tracks[2].push_back({lat, lon, ""});
    expected.push_back(At(lat, lon));
  }
  W().ReceiveTrack({2, "Morning walk", kNewItem, "Tracks", kLayerTrack});
  ASSERT_EQ(layers_->layers().size(), 1u);
  const host::DrawLayerHost::Layer& layer = layers_->layers()[0];
  EXPECT_EQ(layer.name, "Tracks");
  EXPECT_EQ(layer.type, kLayerTrack);
  ASSERT_EQ(layer.objects.size(), 1u);
  EXPECT_EQ(layer.objects[0].kind, host::kDrawLineKind);
  EXPECT_EQ(layer.objects[0].label, "Morning walk");
  EXPECT_EQ(layer.objects[0].points, expected);
  EXPECT_EQ(layers_->refreshes(), 1);
  // The 6 asks for a track, chosen by its number; the name is left empty.
  EXPECT_EQ(gps_->calls()[3], "GpsTransfer_Download(1, 6, \"\", 2, 0)");
  EXPECT_EQ(Boxes(), (Calls{Box("The track has been successfully received from the device.", "Swapkit", 64)}));
}

TEST_F(Receive, TrackOutcomes) {
  gps_->receiver().tracks[1] = {{1, 2, ""}};
  struct Case {
    const char* what;
    LONG number;
    LONG target;
    // Result replaces the download's answer and count the number of points reported. Both are
    // handed to the host on every row, without a value too, so a script from an earlier row does
    // not stay in force.
    std::optional<LONG> result;
    std::optional<LONG> count;
    Calls boxes;
  } cases[] = {
      {"no track", 4, kNewItem, std::nullopt, std::nullopt,
       {Box("No track was received from the device.", "Swapkit", 64)}},
      {"a negative count", 1, kNewItem, std::nullopt, -5, {Box("No track was received from the device.", "Swapkit", 64)}},
      {"result 0", 1, kNewItem, 0, std::nullopt, {Box("Error receiving track from device.", kExchangeError, 16)}},
      {"a layer the host cannot open", 1, 0, std::nullopt, std::nullopt, {}},
      {"into an open layer", 1, 1, std::nullopt, std::nullopt,
       {Box("The track has been successfully received from the device.", "Swapkit", 64)}},
  };
  // Made once, before the rows: Closed is layer 0 and Open is layer 1, the targets that the last
  // two rows name. The rows share this host, so the checks after the loop cover what they did
  // together.
  const LONG closed = layers_->AddLayer("Closed", kLayerTrack);
  layers_->SetOpenable(closed, false);
  layers_->AddLayer("Open", kLayerTrack);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    F().ClearLog();
    gps_->ClearCalls();
    gps_->ScriptDownloadResult(c.result);
    gps_->ScriptCount(c.count);
    W().ReceiveTrack({c.number, "T", c.target, "New", kLayerTrack});
    EXPECT_EQ(Boxes(), c.boxes);
    EXPECT_EQ(Names(gps_->calls()).back(), "GpsConnections_Close");
  }
  // The layer that could not be opened stays empty, and the one line in Open comes from the last
  // row. The rows aimed at a new layer failed before one was made.
  EXPECT_TRUE(layers_->layers()[0].objects.empty());
  EXPECT_EQ(layers_->layers()[1].objects.size(), 1u);
  EXPECT_EQ(layers_->layers().size(), 2u) << "no layer made for nothing";
}

TEST_F(Receive, WaypointsAsPointObjects) {
  W().ReceiveWaypointsFromGps({kNewItem, "From GPS", kLayerWaypoints});
  ASSERT_EQ(layers_->layers().size(), 1u);
  const auto& objects = layers_->layers()[0].objects;
  ASSERT_EQ(objects.size(), 2u) << "the infinite one gives no point";
  EXPECT_EQ(objects[0].label, "WP1");
  EXPECT_EQ(objects[0].points, (std::vector<geoPoint>{At(-27.2, 153.05)}));
  EXPECT_EQ(objects[1].label, "WP3");
  // The 1 asks for waypoints, which have neither a name nor a number to choose by.
  EXPECT_EQ(gps_->calls()[3], "GpsTransfer_Download(1, 1, \"\", 0, 0)");
  EXPECT_EQ(Boxes(), (Calls{Box("Waypoints have been successfully received from the device.", "Swapkit", 64)}));
  F().ClearLog();
  gps_->receiver().waypoints.clear();
  // Names the existing layer 0 as its target. With nothing on the device the box only informs; a
  // result of 0 from the download, below, is shown as an error.
  W().ReceiveWaypointsFromGps({0, "", 0});
  EXPECT_EQ(Boxes(), (Calls{Box("No waypoints were received from the device.", "Swapkit", 64)}));
  F().ClearLog();
  gps_->ScriptDownloadResult(0);
  W().ReceiveWaypointsFromGps({0, "", 0});
  EXPECT_EQ(Boxes(), (Calls{Box("Error receiving waypoints from device.", kExchangeError, 16)}));
}

}  // namespace

namespace {

// Each operation with each of its host interfaces withheld: nothing asked
// of the receiver, nothing shown, nothing changed.
TEST_F(Receive, AMissingInterfaceEndsEveryOperationSilently) {
  using Op = std::function<void(TransferWizard&, LONG layer, LONG route)>;
  // One shape for all six operations, so a single loop can run them. Each takes the layer or the
  // route it needs and ignores the other.
  struct Missing {
    SHORT cookie;
    IID iid;
  };
  const Missing transfer{host::kGpsComponentCookie, IID_IVantrel_GpsTransfer};
  const Missing connections{host::kGpsComponentCookie, IID_IVantrel_GpsConnections};
  const Missing editing{host::kRoutesComponentCookie, IID_IVantrel_RouteEditing};
  const Missing routes{host::kRoutesComponentCookie, IID_IVantrel_Routes};
  const Missing objects{host::kDrawLayersComponentCookie, IID_IVantrel_DrawObjects};
  const Missing layers{host::kDrawLayersComponentCookie, IID_IVantrel_DrawLayers};
  const Missing files{host::kDrawLayersComponentCookie, IID_IVantrel_DrawLayerFiles};
  const Missing reader{host::kDrawLayersComponentCookie, IID_IVantrel_DrawObjectReader};
  const Missing count{host::kDrawLayersComponentCookie, IID_IVantrel_DrawObjectEnum};
  struct Case {
    const char* what;
    Op op;
    // The interfaces this operation cannot do without. An operation that comes to depend on a
    // further one needs it added here, or its absence goes untested.
    std::vector<Missing> needs;
  } cases[] = {
      {"send waypoints", [](TransferWizard& w, LONG l, LONG) { w.SendWaypoints({kGpsReceiver, l, 1, false}); },
       {transfer, connections, layers, reader, count}},
      {"send route points", [](TransferWizard& w, LONG, LONG r) { w.SendRoutePoints({kGpsReceiver, r, 1, false}); },
       {transfer, connections, editing, routes}},
      {"send route directions", [](TransferWizard& w, LONG, LONG r) { w.SendRouteDirections({r, "", 0, 1, false}); },
       {transfer, connections, editing, routes}},
      {"receive a route", [](TransferWizard& w, LONG, LONG) { w.ReceiveRouteByName("HOME", kNewItem, "N"); },
       {transfer, connections, editing, routes}},
      {"receive a track", [](TransferWizard& w, LONG, LONG) { w.ReceiveTrack({1, "T", kNewItem, "N", 4}); },
       {transfer, connections, objects, layers, files}},
      {"receive waypoints", [](TransferWizard& w, LONG, LONG) { w.ReceiveWaypointsFromGps({kNewItem, "N", 3}); },
       {transfer, connections, objects, layers, files}},
  };
  for (const Case& c : cases) {
    for (const Missing& m : c.needs) {
      SCOPED_TRACE(std::string(c.what) + " without " + std::to_string(m.cookie));
      GpsTest::TearDown();
      SetUp();
      // The track, the layer object and the route exist so that every operation would have
      // something to work on; the silence checked below then comes from the missing interface and
      // not from empty data.
      gps_->receiver().tracks[1] = {{1, 2, ""}};
      const LONG layer = layers_->AddLayer("L", kLayerWaypoints);
      layers_->AddObject(layer, {1, {At(1, 2)}, "P"});
      const LONG route = routes_->AddRoute({0, "R", host::kDirectRoute, false, true, true, {true, At(1, 1), "S"},
                                            {true, At(2, 2), "E"}});
      // Has the wizard made while the host is still complete. The interface is withheld after that
      // and both logs are cleared, so they show the operation alone.
      W();
      F().Withhold(m.cookie, m.iid);
      gps_->ClearCalls();
      F().ClearLog();
      c.op(W(), layer, route);
      EXPECT_TRUE(gps_->calls().empty());
      EXPECT_TRUE(Boxes().empty());
      // One route and one layer, those made above, show that no target was created before the
      // missing interface was noticed.
      EXPECT_EQ(routes_->routes().size(), 1u);
      EXPECT_EQ(layers_->layers().size(), 1u);
    }
  }
}

TEST_F(SendRoutes, DirectionsThatFailOrPartlyFail) {
  const LONG route = Route();
  // One stop is refused and the rest are accepted, which gives the message for a partly sent
  // route.
  gps_->RefusePoint("Peak");
  W().SendRouteDirections({route, "T", 1, 1, false});
  EXPECT_EQ(Boxes(), (Calls{Box("One or more of the route points were not successfully sent to the device.",
                                kExchangeError, 16)}));
  F().ClearLog();
  // A failed commit is reported as an error for the route as a whole, and the connection is still
  // closed at the end.
  gps_->ScriptCommit(false);
  W().SendRouteDirections({route, "T", 1, 1, false});
  EXPECT_EQ(Boxes(), (Calls{Box("Error sending route to device.", kExchangeError, 16)}));
  EXPECT_EQ(Names(gps_->calls()).back(), "GpsConnections_Close");
}

}  // namespace
