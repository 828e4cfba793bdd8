// The host link: the device records read from an array of records, the
// connection slots, where the current device stands against them, storing
// a device's settings, the lists the pages fill from the host, the start-up
// GPS check and a host that offers nothing.
#include <algorithm>

#include "wizard/helpers.h"
#include "wizard/resource_ids.h"
#include "wizard_fixture.h"

namespace {

using namespace wizard;
using Record = host::DesktopServices::Record;
using Slot = host::DesktopServices::Slot;

class HostLink : public WizardTest {
 protected:
  // A wizard that has read the host's folder, records and connections.
  std::unique_ptr<TestWizard> Loaded() {
    auto w = std::make_unique<TestWizard>(Host(), "Swapkit", nullptr);
    w->LoadProgramFolder();
    w->LoadGpsDeviceRecords();
    w->LoadGpsDevices();
    return w;
  }
  // A slot's connection: device, port and settings.
  static Slot Connection(LONG device, LONG port, std::string settings = "9600,8,N,1", bool inUse = true) {
    Slot s;
    s.deviceId = device;
    s.port = port;
    s.settings = std::move(settings);
    s.inUse = inUse;
    return s;
  }

  // A drop-down list to fill, its items read back as text and data.
  struct Item {
    std::string text;
    int data;
    bool operator==(const Item&) const = default;
  };
  void WithList(const std::function<void(HWND)>& fill, std::vector<Item>* items, int* selected) {
    A().run([&] {
      HWND parent = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 200, 200, nullptr, nullptr, nullptr, nullptr);
      HWND list = CreateWindowExA(0, "COMBOBOX", "", WS_CHILD | CBS_DROPDOWNLIST, 0, 0, 150, 120, parent, nullptr,
                                  nullptr, nullptr);
      SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("left over"));
      fill(list);
      items->clear();
      const int count = static_cast<int>(SendMessageA(list, CB_GETCOUNT, 0, 0));
      for (int i = 0; i < count; ++i) {
        char text[64] = {};
        SendMessageA(list, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        items->push_back({text, static_cast<int>(SendMessageA(list, CB_GETITEMDATA, static_cast<WPARAM>(i), 0))});
      }
      *selected = static_cast<int>(SendMessageA(list, CB_GETCURSEL, 0, 0));
      DestroyWindow(parent);
    });
  }
};

// The host hands its records over in an array of records of the GPS
// component's type; the first record of an id wins, the description keeps
// its written "\r\n", and every string and object the read made is freed
// (the fixture checks the objects, the sanitizer the strings).
TEST_F(HostLink, RecordsFromTheHostsArray) {
  S().AddRecord({"Trailmate", 5, "4800,8,N,1", 0x3F, "First line\\r\\nSecond line", 30, 2});
  S().AddRecord({"Pathfinder", 7, "9600,8,N,1", 0x02, "", 0, 1});
  S().AddRecord({"Trailmate again", 5, "9600,8,N,1", 0x01, "", 10, 3});
  TestWizard w(Host(), "Swapkit", nullptr);
  w.LoadProgramFolder();
  EXPECT_EQ(w.programFolder(), kProgramFolder);
  EXPECT_EQ(w.LoadGpsDeviceRecords(), 3);
  ASSERT_EQ(w.records().size(), 2u);
  const GpsDeviceRecord* first = w.FindRecord(5);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->name, "Trailmate");
  EXPECT_EQ(first->settings, "4800,8,N,1");
  EXPECT_EQ(first->flags, 0x3F);
  EXPECT_EQ(first->description, "First line\\r\\nSecond line");
  EXPECT_EQ(first->waypointsPerRoute, 30);
  EXPECT_EQ(first->port, 2);
  EXPECT_EQ(first->slot, -1);
  EXPECT_EQ(w.FindRecord(7)->name, "Pathfinder");
  EXPECT_EQ(w.FindRecord(6), nullptr);
  EXPECT_EQ(Logged("GpsDeviceRecords_Get"), std::vector<std::string>{"GpsDeviceRecords_Get(3) = 0"});
}

// Without the GPS component in the program folder there is no record type,
// so nothing is asked of the host; without the program folder the same.
TEST_F(HostLink, NoTypeLibraryNoRecords) {
  S().AddRecord({"Trailmate", 5, "4800,8,N,1", 0x3F, "", 30, 2});
  for (bool folder : {true, false}) {
    SCOPED_TRACE(folder ? "no GPS.ztc" : "no program folder");
    SetGpsComponent(!folder);
    if (!folder) S().SetProgramFolder("");
    F().ClearLog();
    TestWizard w(Host(), "Swapkit", nullptr);
    w.LoadProgramFolder();
    EXPECT_EQ(w.LoadGpsDeviceRecords(), 0);
    EXPECT_TRUE(w.records().empty());
    EXPECT_TRUE(Logged("GpsDeviceRecords_Get").empty());
  }
}

// Slots 0 to 99 that are present and in use; ports other than 1-3 kept
// under 0; the first connection's device is current; a record learns its
// slot, port and settings from its connection.
TEST_F(HostLink, ConnectionSlots) {
  S().AddRecord({"Trailmate", 5, "4800,8,N,1", 0x3F, "", 30, 1});
  S().SetSlot(2, Connection(5, 2, "19200,8,N,1"));
  S().SetSlot(4, Connection(8, 3, "9600,8,N,1", false));  // present, not in use
  S().SetSlot(6, Connection(7, 5));                       // port 5
  S().SetSlot(100, Connection(9, 1));                     // never probed
  auto w = Loaded();
  EXPECT_EQ(w->currentDevice(), 5);
  ASSERT_EQ(w->connections().size(), 2u);
  ASSERT_TRUE(w->FindConnection(2));
  EXPECT_EQ(w->FindConnection(2)->slot, 2);
  EXPECT_EQ(w->FindConnection(2)->settings, "19200,8,N,1");
  ASSERT_TRUE(w->FindConnection(0));
  EXPECT_EQ(w->FindConnection(0)->id, 7);
  EXPECT_EQ(w->FindConnection(1), nullptr);
  EXPECT_EQ(w->FindConnection(3), nullptr);
  const GpsDeviceRecord* record = w->FindRecord(5);
  EXPECT_EQ(record->slot, 2);
  EXPECT_EQ(record->port, 2);
  EXPECT_EQ(record->settings, "19200,8,N,1");
  EXPECT_EQ(w->NextFreeSlot(), 7);
  for (const std::string& line : Logged("GpsConnections_IsPresent"))
    EXPECT_EQ(line.find("(100)"), std::string::npos) << line;
  EXPECT_EQ(Logged("GpsConnections_IsPresent").size(), 100u);

  auto none = std::make_unique<TestWizard>(Host(), "Swapkit", nullptr);
  EXPECT_EQ(none->NextFreeSlot(), 1);
}

// Where the current device stands: 0 without a device or record; 1 with no
// connection on its port (the next free slot); 2 with one that differs; 3
// with one that matches. A transfer closes the receiver in states 1 and 2
// only. A connection read for a record takes the record's waypoints per
// route, so a device the host tracks as recorded is state 3 and stays open.
TEST_F(HostLink, ConnectionStates) {
  struct Case {
    const char* name;
    std::function<void(host::DesktopServices&)> host;
    std::function<void(TestWizard&)> then;
    int state, slot;
    std::vector<LONG> closed;
  } cases[] = {
      {"no current device", [](host::DesktopServices&) {}, [](TestWizard&) {}, 0, -1, {}},
      {"a current device without a record", [](host::DesktopServices& s) { s.SetSlot(3, Connection(5, 1)); },
       [](TestWizard&) {}, 0, -1, {}},
      {"no connection on the record's port",
       [](host::DesktopServices& s) {
         s.AddRecord({"Trailmate", 5, "9600,8,N,1", 0x3F, "", 20, 1});
         s.SetSlot(3, Connection(7, 2));
       },
       [](TestWizard& w) { w.SetCurrentDevice(5); }, 1, 4, {-1}},
      {"a connection with other settings",
       [](host::DesktopServices& s) {
         s.AddRecord({"Trailmate", 5, "9600,8,N,1", 0x3F, "", 20, 1});
         s.SetSlot(3, Connection(5, 1));
       },
       [](TestWizard& w) { w.StoreDeviceSettings(5, 0, "4800,8,N,1", 20); }, 2, 3, {3}},
      {"the device as recorded", [](host::DesktopServices& s) {
         s.AddRecord({"Trailmate", 5, "9600,8,N,1", 0x3F, "", 20, 1});
         s.SetSlot(3, Connection(5, 1));
       },
       [](TestWizard&) {}, 3, 3, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    c.host(S());
    auto w = Loaded();
    c.then(*w);
    const ConnectionStatus status = w->ConnectionState();
    EXPECT_EQ(status.state, c.state);
    EXPECT_EQ(status.slot, c.slot);
    w->CloseReceiver();
    EXPECT_EQ(S().closedSlots(), c.closed);
    if (c.state == 2) {
      EXPECT_EQ(w->FindConnection(1), nullptr);  // the closed one is gone
    }
    if (c.state == 3) {
      EXPECT_NE(w->FindConnection(1), nullptr);
    }
  }
}

// Storing a device's settings: the port only when given, the settings only
// when given; then the record to the host, without its name and
// description. An unknown device stores nothing.
TEST_F(HostLink, StoreDeviceSettings) {
  S().AddRecord({"Trailmate", 5, "9600,8,N,1", 0x21, "About it", 20, 2});
  auto w = Loaded();
  F().ClearLog();
  w->StoreDeviceSettings(5, 0, nullptr, 12);
  w->StoreDeviceSettings(5, 3, "4800,8,N,1", 15);
  w->StoreDeviceSettings(6, 1, "4800,8,N,1", 15);
  EXPECT_EQ(Logged("GpsDeviceRecords_Store"),
            (std::vector<std::string>{"GpsDeviceRecords_Store(null, 5, \"9600,8,N,1\", 33, null, 12, 2) = 0",
                                      "GpsDeviceRecords_Store(null, 5, \"4800,8,N,1\", 33, null, 15, 3) = 0"}));
  EXPECT_EQ(w->currentDevice(), 5);
  EXPECT_EQ(S().records()[0].name, "Trailmate");
  EXPECT_EQ(S().records()[0].description, "About it");
  EXPECT_EQ(S().records()[0].port, 3);
  // No memory for the settings text: the operation ends there, nothing
  // reaches the host and nothing is thrown at the caller.
  F().ClearLog();
  FailHostTextConversions(1);
  w->StoreDeviceSettings(5, 1, "2400,8,N,1", 15);
  EXPECT_TRUE(Logged("GpsDeviceRecords_Store").empty());
  EXPECT_EQ(S().records()[0].settings, "4800,8,N,1");
}

// A host with none of the interfaces: empty device lists, no current
// device, only the handheld kinds' objects, no save-as choices.
TEST_F(HostLink, AHostWithoutInterfaces) {
  services_.reset();
  F().Withhold(0, IID_IVantrel_MessageBox);
  TestWizard w(Host(), "Swapkit", nullptr);
  w.LoadProgramFolder();
  EXPECT_EQ(w.programFolder(), "");
  EXPECT_EQ(w.LoadGpsDeviceRecords(), 0);
  EXPECT_EQ(w.LoadGpsDevices(), 0);
  EXPECT_EQ(w.HostCurrentDevice(), -1);
  EXPECT_EQ(w.OfferedSendObjects(kGpsReceiver), 0);
  EXPECT_EQ(w.OfferedSendObjects(kPalmOS), kSendHandheldMap);
  EXPECT_EQ(w.OfferedSendObjects(kPocketPC), kSendHandheldMap);
  EXPECT_EQ(w.OfferedReceiveObjects(kGpsReceiver), 0);
  EXPECT_EQ(w.OfferedReceiveObjects(kPalmOS), kReceiveRoute);
  for (int object : {kReceiveWaypoints, kReceiveRoute, kReceiveTrack}) EXPECT_EQ(w.OfferedSaveAs(object), 0);
  // The message box is then a plain one, text and flags, no caption.
  int answer = 0;
  A().run([&] { answer = w.ShowMessage(IDS_PENDING_SEND, IDS_DATA_EXCHANGE, MB_YESNO | MB_ICONQUESTION); });
  auto box = A().topModal();
  ASSERT_TRUE(box && box->messageBox);
  EXPECT_EQ(box->text,
            u"You haven't clicked the Send to Device button.  Would you like to send information to the device?");
  EXPECT_EQ(box->caption, u"Error");  // the system's caption for a box given none
  A().answer(IDNO);
  EXPECT_EQ(answer, IDNO);
  // Without a host nothing is shown.
  TestWizard alone(nullptr, "Swapkit", nullptr);
  A().run([&] { answer = alone.ShowMessage(IDS_PENDING_SEND, IDS_DATA_EXCHANGE, MB_YESNO); });
  EXPECT_FALSE(A().topModal());
  EXPECT_EQ(answer, 0);
}

TEST_F(HostLink, ListFillers) {
  S().AddRoute(3, "Home");
  S().AddRoute(9, "Coast", true);
  S().AddLayer("Drawing", kLayerDrawFile);
  S().AddLayer("", kLayerTrack);
  S().AddLayer("Trip", kLayerTrack);
  S().AddLayer("Old trip", kLayerTrack);
  S().AddRecord({"Trailmate", 5, "9600,8,N,1", 0x3F, "", 20, 1});
  S().AddRecord({"Logger", 6, "9600,8,N,1", 0, "", 20, 1});
  S().AddRecord({"Pathfinder", 7, "9600,8,N,1", 0x02, "", 20, 1});
  auto w = Loaded();
  std::vector<Item> items;
  int selected = -2;
  auto numbers = [](int last) {
    std::vector<Item> n;
    for (int i = 0; i <= last; ++i) n.push_back({std::to_string(i), i});
    return n;
  };

  WithList([&](HWND l) { w->FillRoutes(l, true, 9); }, &items, &selected);
  EXPECT_EQ(items, (std::vector<Item>{{"< new >", -100}, {"Home", 3}, {"Coast", 9}}));
  EXPECT_EQ(selected, 2);
  WithList([&](HWND l) { w->FillRoutes(l, false, kNoObjectId); }, &items, &selected);
  EXPECT_EQ(items, (std::vector<Item>{{"Home", 3}, {"Coast", 9}}));
  EXPECT_EQ(selected, 0);  // the first route without "< new >" and a preselection

  struct NumberCase {
    const char* name;
    bool track, withAll;
    int preselect, selected;
  } cases[] = {
      {"routes, < all > chosen", false, true, kAllItems, 0},
      {"routes, < all > not listed", false, false, kAllItems, 0},
      {"routes, 20", false, true, 20, 21},
      {"routes, 21 is out of range", false, false, 21, 0},
      {"tracks, 19", true, false, 19, 19},
      {"tracks, 20 is out of range", true, true, 20, 1},
      {"tracks, negative", true, false, -3, 0},
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(c.name);
    WithList(
        [&](HWND l) {
          if (c.track)
            w->FillTrackNumbers(l, c.withAll, c.preselect);
          else
            w->FillRouteNumbers(l, c.withAll, c.preselect);
        },
        &items, &selected);
    std::vector<Item> expected = numbers(c.track ? 19 : 20);
    if (c.withAll) expected.insert(expected.begin(), Item{"< all >", -200});
    EXPECT_EQ(items, expected);
    EXPECT_EQ(selected, c.selected);
  }

  // Layers: empty names skipped; the wanted type only, or any when no type
  // is wanted; the item data is the layer's index.
  WithList([&](HWND l) { w->FillDrawLayers(l, true, kLayerTrack, 3); }, &items, &selected);
  EXPECT_EQ(items, (std::vector<Item>{{"< new >", -100}, {"Trip", 2}, {"Old trip", 3}}));
  EXPECT_EQ(selected, 2);
  WithList([&](HWND l) { w->FillDrawLayers(l, false, -1, kNoObjectId); }, &items, &selected);
  EXPECT_EQ(items, (std::vector<Item>{{"Drawing", 0}, {"Trip", 2}, {"Old trip", 3}}));
  EXPECT_EQ(selected, 0);
  WithList([&](HWND l) { w->FillDrawLayers(l, false, kLayerRoad, kNoObjectId); }, &items, &selected);
  EXPECT_TRUE(items.empty());
  EXPECT_EQ(selected, -1);

  // Devices that can exchange something, by name, with their ids.
  WithList([&](HWND l) { w->FillGpsDevices(l); }, &items, &selected);
  EXPECT_EQ(items, (std::vector<Item>{{"Trailmate", 5}, {"Pathfinder", 7}}));
}

// The list helpers by item data, and a list that is not there.
TEST_F(HostLink, ListHelpers) {
  std::vector<Item> items;
  int selected = -2, added = -2, missing = -2, reading = -2, data = 0;
  WithList(
      [&](HWND l) {
        added = ListAddString(l, IDS_NEW_ITEM, kNewItem);
        ListAddText(l, "Seven", 7);
        ListSelectData(l, 7);
        missing = ListSelectData(l, 99);  // no such item: the selection stays
        reading = ListSelection(l, &data);
      },
      &items, &selected);
  EXPECT_EQ(added, 1);
  EXPECT_EQ(missing, -1);
  EXPECT_EQ(reading, 2);
  EXPECT_EQ(data, 7);
  EXPECT_EQ(selected, 2);
  EXPECT_EQ(items[1], (Item{"< new >", -100}));
  A().run([&] {
    HWND gone = CreateWindowExA(0, "COMBOBOX", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    DestroyWindow(gone);
    for (HWND list : {static_cast<HWND>(nullptr), gone}) {
      EXPECT_EQ(ListAddText(list, "x", 1), -1);
      EXPECT_EQ(ListAddString(list, IDS_NEW_ITEM, 1), -1);
      EXPECT_EQ(ListSelectData(list, 1), -1);
      EXPECT_EQ(ListSelection(list), -1);
    }
    // Centred on the desktop, its size kept.
    HWND window = CreateWindowExA(0, "STATIC", "", WS_POPUP, 5, 5, 100, 50, nullptr, nullptr, nullptr, nullptr);
    CentreOnDesktop(window);
    RECT r{};
    GetWindowRect(window, &r);
    EXPECT_EQ(r.left, (kScreenWidth - 100) / 2);
    EXPECT_EQ(r.top, (kScreenHeight - 50) / 2);
    EXPECT_EQ(r.right - r.left, 100);
    DestroyWindow(window);
  });
}

TEST(FormatText, TheArgumentGoesInAsText) {
  EXPECT_EQ(FormatText("A %s device", "50% %s %d"), "A 50% %s %d device");
  EXPECT_EQ(FormatText("A %s device", std::string(1000, 'n')), "A " + std::string(1000, 'n') + " device");
  EXPECT_EQ(FormatText("no place", "x"), "no place");
}

// The start-up check: with no current connection the host's current device
// is taken; without a usable record the GPS Device Setup opens. A connected
// device that cannot exchange waypoints is named in a warning, its name
// put in as text ("%" and all).
// A host with its own message box shows the wizard's questions: the texts
// reach it whole and its answer is the wizard's.
TEST_F(HostLink, TheHostsMessageBoxAsksTheQuestions) {
  TestWizard w(Host(), "Swapkit", nullptr);
  F().ClearLog();
  F().AnswerMessageBox(IDNO);
  int answer = 0;
  A().run([&] { answer = w.ShowMessage(IDS_PENDING_SEND, IDS_DATA_EXCHANGE, MB_YESNO | MB_ICONQUESTION); });
  EXPECT_FALSE(A().topModal());
  EXPECT_EQ(answer, IDNO);
  const std::string shown = "MessageBox(\"You haven't clicked the Send to Device button.  Would you like to send "
                            "information to the device?\", \"Data Exchange\", " +
                            std::to_string(MB_YESNO | MB_ICONQUESTION) + ") = " + std::to_string(IDNO);
  EXPECT_NE(std::find(F().log().begin(), F().log().end(), shown), F().log().end()) << shown;
}

TEST_F(HostLink, StartUpGpsCheck) {
  // The questions here are read as the plain boxes of a host without its own.
  F().Withhold(0, IID_IVantrel_MessageBox);
  struct Case {
    const char* name;
    bool check;
    std::function<void(host::DesktopServices&)> host;
    int current, setups;
  } cases[] = {
      {"no records", true, [](host::DesktopServices& s) { s.SetCurrentDevice(5); }, -1, 1},
      {"a record that exchanges nothing", true,
       [](host::DesktopServices& s) {
         s.AddRecord({"Trailmate", 5, "9600,8,N,1", 0, "", 20, 1});
         s.SetCurrentDevice(5);
       },
       -1, 1},
      {"a usable record", true,
       [](host::DesktopServices& s) {
         s.AddRecord({"Trailmate", 5, "9600,8,N,1", 0x3F, "", 20, 1});
         s.SetCurrentDevice(5);
       },
       5, 0},
      {"no check", false, [](host::DesktopServices& s) { s.SetCurrentDevice(5); }, 5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    c.host(S());
    TestWizard w(Host(), "Swapkit", nullptr);
    EntryState state = c.check ? StateOfRunSwapkitard() : StateOfRunSwapkitard2(1, -100);
    w.SetState(state);
    A().run([&] { w.Run(); });
    EXPECT_EQ(w.gpsSetups, c.setups);
    EXPECT_EQ(w.currentDevice(), c.current);
    auto top = A().topModal();
    ASSERT_TRUE(top && !top->messageBox);
    A().command(w.hwnd(), IDC_WIZARD_CANCEL);
  }

  for (bool withRecord : {true, false}) {
    SCOPED_TRACE(withRecord ? "connected, flags 0" : "connected, no record");
    TearDown();
    SetUp();
    F().Withhold(0, IID_IVantrel_MessageBox);
    const std::string name(300, 'x');
    if (withRecord) S().AddRecord({"50% Unit %s " + name, 5, "9600,8,N,1", 0, "", 20, 1});
    S().SetSlot(0, Connection(5, 1));
    TestWizard w(Host(), "Swapkit", nullptr);
    w.SetState(StateOfRunSwapkitard());
    A().run([&] { w.Run(); });
    EXPECT_EQ(w.gpsSetups, 0);
    auto top = A().topModal();
    ASSERT_TRUE(top);
    if (withRecord) {
      ASSERT_TRUE(top->messageBox);
      const std::string expected = "A 50% Unit %s " + name +
                                   " device is currently tracking, which doesn't have waypoint exchange capability.  ";
      EXPECT_EQ(top->text, std::u16string(expected.begin(), expected.end()));
      A().answer(IDOK);
      top = A().topModal();
    }
    ASSERT_TRUE(top && !top->messageBox);
    A().command(w.hwnd(), IDC_WIZARD_CANCEL);
  }
}

}  // namespace
