// The start page in a frame over a wizard that holds the choices: the
// device types ExportDevice allows, the kind the wizard ends with, the
// lists and groups, and the choices stored when the page is left.
#include "testing/image.h"
#include "wizard/codes.h"
#include "wizard/resource_ids.h"
#include "wizard/start_page.h"
#include "wizard_fixture.h"

namespace {

using namespace wizard;

class Start : public WizardTest {
 protected:
  // The page in a frame of its own, shown; the wizard keeps the choices.
  struct Opened {
    std::unique_ptr<TestWizard> wizard;
    std::unique_ptr<StartPage> page;
    std::unique_ptr<WizardFrame> frame;
  };
  Opened Open(int kind, int direction) {
    Opened o;
    o.wizard = std::make_unique<TestWizard>(Host(), "Swapkit", nullptr);
    EntryState s;
    s.deviceKind = kind;
    s.direction = direction;
    s.sendObject = kSendWaypoints;
    s.receiveObject = kReceiveRoute;
    s.saveAs = kSaveTrack;
    o.wizard->SetState(s);
    o.page = std::make_unique<StartPage>(Host(), *o.wizard, "Exchange Data with Device");
    o.frame = std::make_unique<WizardFrame>(Host(), "Swapkit", nullptr);
    o.frame->AddPage(o.page.get());
    A().run([&] { o.frame->RunModal(); });
    return o;
  }
  HWND Item(const Opened& o, int id) {
    return A().read<HWND>([&] { return GetDlgItem(o.page->hwnd(), id); });
  }
  void Close(Opened& o) { A().command(o.frame->hwnd(), IDC_WIZARD_CANCEL); }
};

TEST_F(Start, DeviceTypesFollowExportDeviceAndTheKindIsMended) {
  struct Case {
    DWORD exported;
    int kind;
    std::vector<std::u16string> devices;
    int selected;  // -1: nothing
    int resulting;
    bool settings;
  };
  const Case cases[] = {
      {0, kGpsReceiver, {}, -1, kGpsReceiver, true},
      {0, kPalmOS, {}, -1, kGpsReceiver, true},
      {0, kPocketPC, {}, -1, kGpsReceiver, true},
      {1, kGpsReceiver, {u"Palm OS"}, 0, kGpsReceiver, true},
      {1, kPalmOS, {u"Palm OS"}, 0, kPalmOS, true},
      {1, kPocketPC, {u"Palm OS"}, 0, kGpsReceiver, true},
      {4, kGpsReceiver, {u"Pocket PC"}, 0, kGpsReceiver, true},
      {4, kPalmOS, {u"Pocket PC"}, 0, kPocketPC, false},
      {4, kPocketPC, {u"Pocket PC"}, 0, kPocketPC, false},
      {5, kGpsReceiver, {u"Palm OS", u"Pocket PC"}, 0, kGpsReceiver, true},
      {5, kPalmOS, {u"Palm OS", u"Pocket PC"}, 0, kPalmOS, true},
      {5, kPocketPC, {u"Palm OS", u"Pocket PC"}, 1, kPocketPC, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("ExportDevice " + std::to_string(c.exported) + ", kind " + std::to_string(c.kind));
    SetExportDevice(c.exported);
    Opened o = Open(c.kind, kSend);
    EXPECT_EQ(A().entries(Item(o, IDC_START_DEVICE)), c.devices);
    EXPECT_EQ(A().selection(Item(o, IDC_START_DEVICE)), c.selected);
    EXPECT_EQ(o.wizard->deviceKind(), c.resulting);
    EXPECT_EQ(A().enabled(Item(o, IDC_START_SETTINGS)), c.settings);
    if (c.resulting != kGpsReceiver) {
      // A handheld receives routes only; the host offers routes, so they
      // are stored as a direct route.
      EXPECT_EQ(A().entries(Item(o, IDC_START_RECEIVE_OBJECT)), std::vector<std::u16string>{u"Route"});
    }
    Close(o);
  }
}

TEST_F(Start, GroupsFollowTheDirectionAndLeavingStoresTheChoices) {
  SetExportDevice(5);
  Opened o = Open(kPalmOS, kReceive);
  EXPECT_EQ(A().read<UINT>([&] { return IsDlgButtonChecked(o.page->hwnd(), IDC_START_RECEIVE); }), BST_CHECKED);
  EXPECT_TRUE(A().enabled(Item(o, IDC_START_RECEIVE_OBJECT)));
  EXPECT_FALSE(A().enabled(Item(o, IDC_START_SEND_OBJECT)));
  EXPECT_EQ(o.wizard->receiveObject(), kReceiveRoute);
  // Sending: the send group only.
  A().command(o.page->hwnd(), IDC_START_SEND);
  EXPECT_TRUE(A().enabled(Item(o, IDC_START_SEND_OBJECT)));
  EXPECT_FALSE(A().enabled(Item(o, IDC_START_RECEIVE_OBJECT)));
  EXPECT_FALSE(A().enabled(Item(o, IDC_START_SAVE_AS)));
  EXPECT_EQ(o.wizard->direction(), kSend);
  // Another device type refills for it.
  A().choose(Item(o, IDC_START_DEVICE), u"Pocket PC");
  EXPECT_EQ(o.wizard->deviceKind(), kPocketPC);
  EXPECT_FALSE(A().enabled(Item(o, IDC_START_SETTINGS)));
  Close(o);
  EXPECT_EQ(o.wizard->direction(), kSend);
}

TEST_F(Start, HelpTextIsBothStringsTogether) {
  Opened o = Open(kGpsReceiver, kSend);
  EXPECT_EQ(A().text(Item(o, IDC_START_HELP)),
            u"Select the Device Type that will be used during the exchange.\r\n\r\nClick Device Settings to edit your "
            u"handheld settings (if applicable).\r\n\r\nSelect the Send to Device option to send a specified object "
            u"to your device.  Select the Receive from Device option to receive a specified object from your device."
            u"\r\n\r\nImportant: You must sychronize your handheld device before you can import a waypoint, route, "
            u"or GPS log file.");
  // Device Settings... runs the kind's setup and refills.
  A().command(o.page->hwnd(), IDC_START_SETTINGS);
  EXPECT_EQ(o.wizard->gpsSetups, 1);
  Close(o);
}

}  // namespace

namespace {

using Entries = std::vector<std::pair<std::u16string, int>>;

// The whole start page over every ExportDevice the settings can hold and
// every kind an entry point can preset, with the presets "send waypoints",
// "receive a route as a track" (neither of which is offered as it stands):
// the lists in display order with their data, the groups, and the choices
// stored on Next and kept on the way back.
class StartTable : public Start {
 protected:
  void SetUp() override {
    Start::SetUp();
    // A host with a route and a track layer, and a GPS device that does
    // everything.
    S().AddRoute(1, "Trip");
    S().AddLayer("Tracks", kLayerTrack);
    host::DesktopServices::Record gps;
    gps.name = "Receiver";
    gps.id = 7;
    gps.flags = 0x3F;
    S().AddRecord(gps);
    S().SetCurrentDevice(7);
  }
  Entries Listed(HWND list) {
    return A().read<Entries>([&] {
      Entries out;
      const int n = static_cast<int>(SendMessageW(list, CB_GETCOUNT, 0, 0));
      for (int i = 0; i < n; ++i) {
        char16_t text[128] = {};
        SendMessageW(list, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        out.emplace_back(text, static_cast<int>(SendMessageW(list, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)));
      }
      return out;
    });
  }
};

TEST_F(StartTable, PresetsOverEveryExportDeviceAndKind) {
  struct Case {
    DWORD exported;
    int kind;
    int resulting;
    int selected;  // in the device list; -1 nothing
  };
  const Case cases[] = {
      {0, kGpsReceiver, kGpsReceiver, -1}, {0, kPalmOS, kGpsReceiver, -1},   {0, kPocketPC, kGpsReceiver, -1},
      {1, kGpsReceiver, kGpsReceiver, 0},  {1, kPalmOS, kPalmOS, 0},          {1, kPocketPC, kGpsReceiver, 0},
      {4, kGpsReceiver, kGpsReceiver, 0},  {4, kPalmOS, kPocketPC, 0},        {4, kPocketPC, kPocketPC, 0},
      {5, kGpsReceiver, kGpsReceiver, 0},  {5, kPalmOS, kPalmOS, 0},          {5, kPocketPC, kPocketPC, 1},
  };
  // What each kind is offered, in display order (the receive and save-as
  // lists sorted).
  const Entries gpsSend{{u"Route Points", 1}, {u"Route Directions", 2}, {u"User Map Data - Track", 16}};
  const Entries handheldSend{{u"Route Points", 1}, {u"Route Directions", 2}, {u"Handheld Map", 64}};
  const Entries gpsReceive{{u"Route", 2}, {u"Track", 4}, {u"Waypoints", 1}};
  const Entries handheldReceive{{u"Route", 2}};
  const Entries saveAs{{u"Direct Route", 1}};
  for (int direction : {kSend, kReceive}) {
    for (const Case& c : cases) {
      SCOPED_TRACE("ExportDevice " + std::to_string(c.exported) + ", kind " + std::to_string(c.kind) +
                   (direction == kSend ? ", sending" : ", receiving"));
      SetExportDevice(c.exported);
      TestWizard w(Host(), "Swapkit", nullptr);
      w.realPages = {IDD_START_PAGE};
      EntryState s = StateOfRunSwapkitard3(c.kind, direction, direction == kSend ? kSendWaypoints : kReceiveRoute,
                                           kSaveTrack, -1);
      s.sendObject = kSendWaypoints;
      w.SetState(s);
      A().run([&] { w.Run(); });
      HWND page = w.page(1)->hwnd();
      auto item = [&](int id) { return A().read<HWND>([&] { return GetDlgItem(page, id); }); };
      auto checked = [&](int id) { return A().read<UINT>([&] { return IsDlgButtonChecked(page, id); }) != 0; };
      const bool gps = c.resulting == kGpsReceiver;

      const auto check = [&] {
        EXPECT_EQ(w.deviceKind(), c.resulting);
        EXPECT_EQ(A().selection(item(IDC_START_DEVICE)), c.selected);
        EXPECT_EQ(Listed(item(IDC_START_SEND_OBJECT)), gps ? gpsSend : handheldSend);
        EXPECT_EQ(Listed(item(IDC_START_RECEIVE_OBJECT)), gps ? gpsReceive : handheldReceive);
        EXPECT_EQ(Listed(item(IDC_START_SAVE_AS)), saveAs);
        // Waypoints are not sent: the first object is taken; the route is
        // received, as a direct route (a track is not offered for it).
        EXPECT_EQ(A().selection(item(IDC_START_SEND_OBJECT)), 0);
        EXPECT_EQ(A().selection(item(IDC_START_RECEIVE_OBJECT)), 0);
        EXPECT_EQ(A().selection(item(IDC_START_SAVE_AS)), 0);
        EXPECT_EQ(w.sendObject(), kSendRoutePoints);
        EXPECT_EQ(w.receiveObject(), kReceiveRoute);
        EXPECT_EQ(w.saveAs(), kSaveDirectRoute);
        const bool sending = direction == kSend;
        EXPECT_EQ(checked(IDC_START_SEND), sending);
        EXPECT_EQ(checked(IDC_START_RECEIVE), !sending);
        for (int id : {IDC_START_SEND_LABEL, IDC_START_SEND_OBJECT}) EXPECT_EQ(A().enabled(item(id)), sending) << id;
        for (int id : {IDC_START_RECEIVE_LABEL, IDC_START_RECEIVE_OBJECT, IDC_START_SAVE_AS_LABEL, IDC_START_SAVE_AS})
          EXPECT_EQ(A().enabled(item(id)), !sending) << id;
        EXPECT_EQ(A().enabled(item(IDC_START_SETTINGS)), c.resulting != kPocketPC);
      };
      check();
      // The pictures kept: Palm OS sending, a Pocket PC receiving a route,
      // and no handheld exported to.
      const char* picture = nullptr;
      if (c.exported == 5 && c.kind == kPalmOS && direction == kSend) picture = "start_palm_send.png";
      if (c.exported == 5 && c.kind == kPocketPC && direction == kReceive) picture = "start_pocket_pc_receive.png";
      if (c.exported == 0 && c.kind == kGpsReceiver && direction == kSend) picture = "start_no_handheld.png";
      if (picture) {
        const std::string kept = (dir_.path() / picture).string();
        SavePicture(w.hwnd(), kept);
        EXPECT_EQ(testing_image::CompareWithReference(kept, std::string(QARN_WIZARD_TEST_DATA "/") + picture), "");
      }
      // Next stores the choices and leads to their page; Back returns to
      // the page, which shows them again.
      A().command(w.hwnd(), IDC_WIZARD_NEXT);
      EXPECT_EQ(w.direction(), direction);
      EXPECT_EQ(w.currentIndex(), w.PageIndexOf(direction == kSend ? IDD_SEND_ROUTE_POINTS : IDD_RECEIVE_ROUTE_FILE));
      A().command(w.hwnd(), IDC_WIZARD_BACK);
      EXPECT_EQ(w.currentIndex(), 1);
      check();
      A().command(w.hwnd(), IDC_WIZARD_CANCEL);
    }
  }
}

// A handheld receives only routes; without the host's routes there is
// nothing to save one as, and the save-as controls stay disabled.
TEST_F(StartTable, ARouteFromAHandheldNeedsTheHostsRoutes) {
  SetExportDevice(5);
  F().Withhold(host::kServicesComponentCookie, IID_IVantrel_RouteEditing);
  for (int kind : {kPalmOS, kPocketPC}) {
    SCOPED_TRACE(kind);
    Opened o = Open(kind, kReceive);
    EXPECT_EQ(Listed(Item(o, IDC_START_RECEIVE_OBJECT)), (Entries{{u"Route", 2}}));
    EXPECT_TRUE(Listed(Item(o, IDC_START_SAVE_AS)).empty());
    EXPECT_TRUE(A().enabled(Item(o, IDC_START_RECEIVE_OBJECT)));
    EXPECT_FALSE(A().enabled(Item(o, IDC_START_SAVE_AS_LABEL)));
    EXPECT_FALSE(A().enabled(Item(o, IDC_START_SAVE_AS)));
    Close(o);
  }
}

}  // namespace
