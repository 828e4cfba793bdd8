// The page flow: what each entry point gives the wizard, which objects and
// save-as choices it offers, which page follows the start page, and where
// the current GPS device stands against the host's connections.
#include <filesystem>
#include <functional>

#include "platform/module.h"
#include "wizard/helpers.h"
#include "wizard/swapkit.h"

#include "wizard/resource_ids.h"
#include "wizard_fixture.h"

namespace {

using namespace wizard;
using Record = host::DesktopServices::Record;

TEST(EntryStates, EachEntryPointsState) {
  // The expected values stand in the order direction, send object, receive object, save-as, device
  // kind, object id, startup check. The second entry turns its type into objects: 1, 2 and 3 give
  // the send objects 4, 8 and 16 with receive object 1, type 4 gives 2 for both, and an unknown
  // type such as 9 gives 0 for both.
  struct Case {
    const char* name;
    EntryState state;
    int direction, send, receive, saveAs, kind, id;
    // True for the first entry alone; the other two start without the check.
    bool check;
  } cases[] = {
      {"first entry", StateOfRunSwapkitard(), 1, 0, 0, 0, 1, -100, true},
      {"second, type 1", StateOfRunSwapkitard2(1, 7), 1, 4, 1, 0, 1, 7, false},
      {"second, type 2", StateOfRunSwapkitard2(2, 7), 1, 8, 1, 0, 1, 7, false},
      {"second, type 3", StateOfRunSwapkitard2(3, 7), 1, 16, 1, 0, 1, 7, false},
      {"second, type 4", StateOfRunSwapkitard2(4, 7), 1, 2, 2, 0, 1, 7, false},
      {"second, type 9", StateOfRunSwapkitard2(9, 7), 1, 0, 0, 0, 1, 7, false},
      {"second keeps a negative id", StateOfRunSwapkitard2(1, -5), 1, 4, 1, 0, 1, -5, false},
      {"third, sending", StateOfRunSwapkitard3(2, 1, 64, 32, 12), 1, 64, 0, 0, 2, 12, false},
      {"third, receiving", StateOfRunSwapkitard3(4, 2, 8, 64, 12), 2, 0, 8, 64, 4, 12, false},
      {"third, a negative id", StateOfRunSwapkitard3(2, 1, 64, 0, -5), 1, 64, 0, 0, 2, -100, false},
      {"third, the export page's call", StateOfRunSwapkitard3(2, 1, 64, 0, -1), 1, 64, 0, 0, 2, -100, false},
  };
  // The third entry drops what its direction has no use for: sending with save-as 32 leaves 0,
  // while receiving with save-as 64 keeps it. It also turns a negative id into -100, where the
  // second entry passes -5 through unchanged.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.state.direction, c.direction);
    EXPECT_EQ(c.state.sendObject, c.send);
    EXPECT_EQ(c.state.receiveObject, c.receive);
    EXPECT_EQ(c.state.saveAs, c.saveAs);
    EXPECT_EQ(c.state.deviceKind, c.kind);
    EXPECT_EQ(c.state.objectId, c.id);
    EXPECT_EQ(c.state.startupCheck, c.check);
  }
}

// Every (direction, object, save-as) triple: the rules, and the start page
// for everything else.
TEST(PageFlow, NextPageForEveryTriple) {
  struct Rule {
    int direction, object, saveAs, page;  // saveAs -1: any
  };
  // No two rows cover the same triple, so the search below needs no order and no early exit. A new
  // row must keep to this, or the later one would win without notice.
  const Rule rules[] = {
      {1, 1, -1, IDD_SEND_ROUTE_POINTS},
      {1, 2, -1, IDD_SEND_ROUTE_DIRECTIONS},
      {1, 4, -1, IDD_SEND_DRAW_LAYER},
      {1, 8, -1, IDD_SEND_DRAW_LAYER},
      {1, 16, -1, IDD_SEND_DRAW_LAYER},
      {1, 64, -1, IDD_SEND_HANDHELD_MAP},
      {1, 128, -1, IDD_SEND_GPS_LOG},
      {2, 1, 2, IDD_RECEIVE_WAYPOINTS_DRAW_LAYER},
      {2, 1, 32, IDD_RECEIVE_WAYPOINTS_DRAW_LAYER},
      {2, 1, 128, IDD_RECEIVE_WAYPOINTS_AVERAGING},
      {2, 1, 256, IDD_RECEIVE_WAYPOINTS_POINT_GROUP},
      {2, 2, 1, IDD_RECEIVE_ROUTE_FILE},
      {2, 2, 32, IDD_RECEIVE_ROUTE_DRAW_LAYER},
      {2, 2, 256, IDD_RECEIVE_ROUTE_POINT_GROUP},
      {2, 4, 4, IDD_RECEIVE_TRACK_DRAW_FILE},
      {2, 4, 8, IDD_RECEIVE_TRACK_DRAW_FILE},
      {2, 4, 16, IDD_RECEIVE_TRACK_DRAW_FILE},
      {2, 4, 32, IDD_RECEIVE_TRACK_DRAW_FILE},
      {2, 4, 64, IDD_RECEIVE_TRACK_GPS_LOG},
      {2, 4, 128, IDD_RECEIVE_TRACK_MAP},
      {2, 8, -1, IDD_RECEIVE_GPS_LOG},
  };
  // 0, 32 and 256 appear in no rule as objects; they check that an unknown object falls back to
  // the start page in both directions.
  const int objects[] = {0, 1, 2, 4, 8, 16, 32, 64, 128, 256};
  const int saves[] = {0, 1, 2, 4, 8, 16, 32, 64, 128, 256};
  int matched = 0;
  // 0 and 3 are no directions at all, so their 200 of the 400 triples must all give the start
  // page.
  for (int direction : {0, 1, 2, 3}) {
    for (int object : objects) {
      for (int saveAs : saves) {
        int expected = IDD_START_PAGE;
        for (const Rule& r : rules)
          if (r.direction == direction && r.object == object && (r.saveAs == -1 || r.saveAs == saveAs))
            expected = r.page;
        // Counted so that a table which matches too little or too much fails at the end, even if
        // the function agreed with it on every triple.
        if (expected != IDD_START_PAGE) ++matched;
        // The object flag names the send object when sending, the receive
        // object when receiving; the other stays 0.
        const int send = direction == 2 ? 0 : object, receive = direction == 2 ? object : 0;
        EXPECT_EQ(TransferWizard::NextPageTemplate(direction, send, receive, saveAs), expected)
            << "direction " << direction << ", object " << object << ", save as " << saveAs;
      }
    }
  }
  // Seven send objects with any of 10 save-as values give 70, the received waypoints, routes and
  // tracks have 4 + 3 + 6 = 13 exact rules, and the received GPS log adds 10: 93 in all.
  EXPECT_EQ(matched, 7 * 10 + 13 + 10);  // sending ignores save-as; so does the GPS log
  // Receiving a route saved as a track has no rule: the start page again.
  EXPECT_EQ(TransferWizard::NextPageTemplate(2, 0, 2, 4), IDD_START_PAGE);
}

TEST(PageFlow, ReceivePages) {
  // Indexes count from 1, the start page, which receives nothing. The receiving pages are not one
  // range: 2 to 10 stand together and 19 stands apart behind the sending ones, so a plain range
  // check would miss it.
  for (int index = 1; index <= 19; ++index)
    EXPECT_EQ(TransferWizard::IsReceivePage(index), (index >= 2 && index <= 10) || index == 19) << index;
}

class Offers : public WizardTest {
 protected:
  // A host with a GPS device (id 5) of `flags`, when `record`; routes and
  // layers as the case asks.
  void AddDevice(bool record, int flags) {
    if (record) S().AddRecord({"Trailmate", 5, "9600,8,N,1", flags, "", 20, 1});
    // The host names device 5 as current even when no record was added; that is how the case
    // without a record gets a device the wizard cannot look up.
    S().SetCurrentDevice(5);
  }
};

// For a GPS receiver the device flags limit both directions, and sending also needs something to
// send: 0x3F with a usable route and a track layer gives 16 + 2 + 1, but with an empty route and
// no layer it gives 0, while receiving stays at 1 + 2 + 4. The handhelds are offered without any
// device record: the map (64) and receiving a route (2) are there in each case, and a route adds 1
// and 2 to what can be sent.
TEST_F(Offers, SendAndReceiveObjectsByKindCapabilitiesRoutesAndLayers) {
  struct Case {
    const char* name;
    int kind;
    bool record;
    int flags;
    // Fills the host for one case, or takes an interface from it; it runs after AddDevice and
    // before the wizard is built.
    std::function<void(host::DesktopServices&, host::HostFramework&)> host;
    int send, receive;
  } cases[] = {
      {"GPS, every capability, a usable route, a track layer", 1, true, 0x3F,
       [](host::DesktopServices& s, host::HostFramework&) {
         s.AddRoute(3, "Home");
         s.AddLayer("Trip", kLayerTrack);
       },
       16 | 2 | 1, 1 | 2 | 4},
      {"GPS, routes only sendable as directions", 1, true, 0x04,
       [](host::DesktopServices& s, host::HostFramework&) { s.AddRoute(3, "Home"); }, 2, 0},
      {"GPS, a track layer but no track capability", 1, true, 0x01,
       [](host::DesktopServices& s, host::HostFramework&) {
         s.AddRoute(3, "Home");
         s.AddLayer("Trip", kLayerTrack);
       },
       1, 0},
      {"GPS, only layers of other types", 1, true, 0x3F,
       [](host::DesktopServices& s, host::HostFramework&) {
         s.AddLayer("Points", kLayerWaypoints);
         s.AddLayer("Drawing", kLayerDrawFile);
       },
       0, 1 | 2 | 4},
      {"GPS, the only route is empty", 1, true, 0x3F,
       [](host::DesktopServices& s, host::HostFramework&) { s.AddRoute(3, "Home", true); }, 0, 1 | 2 | 4},
      {"GPS without a record", 1, false, 0,
       [](host::DesktopServices& s, host::HostFramework&) {
         s.AddRoute(3, "Home");
         s.AddLayer("Trip", kLayerTrack);
       },
       0, 0},
      {"GPS, receive bits alone", 1, true, 0x02 | 0x20, [](host::DesktopServices&, host::HostFramework&) {}, 0,
       1 | 4},
      {"Palm OS with a route", 2, false, 0,
       [](host::DesktopServices& s, host::HostFramework&) { s.AddRoute(3, "Home"); }, 1 | 2 | 64, 2},
      {"Palm OS without routes", 2, false, 0, [](host::DesktopServices&, host::HostFramework&) {}, 64, 2},
      {"Pocket PC with a route", 4, false, 0,
       [](host::DesktopServices& s, host::HostFramework&) { s.AddRoute(3, "Home"); }, 1 | 2 | 64, 2},
      {"Pocket PC without the routes interface", 4, false, 0,
       [](host::DesktopServices& s, host::HostFramework& f) {
         s.AddRoute(3, "Home");
         f.Withhold(host::kServicesComponentCookie, IID_IVantrel_Routes);
       },
       64, 2},
      {"another kind", 8, true, 0x3F,
       [](host::DesktopServices& s, host::HostFramework&) { s.AddRoute(3, "Home"); }, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases share one test, so the fixture is rebuilt by hand; otherwise the routes and layers
    // of one case would count in the next. The first TearDown pairs with the framework's own
    // SetUp, and the last SetUp with its closing TearDown.
    TearDown();
    SetUp();
    AddDevice(c.record, c.flags);
    c.host(S(), F());
    TestWizard w(Host(), "Swapkit", nullptr);
    w.LoadProgramFolder();
    // The records are loaded after the host was filled and before the offers are asked for, as a
    // GPS receiver's offers rest on the flags of its record.
    w.LoadGpsDeviceRecords();
    w.SetCurrentDevice(5);
    EXPECT_EQ(w.OfferedSendObjects(c.kind), c.send);
    EXPECT_EQ(w.OfferedReceiveObjects(c.kind), c.receive);
  }
}

// "Has at least one" counts (send objects), "offers" tests presence
// (save-as): with the interfaces present and nothing in them, the save-as
// choices are offered while nothing is sent.
TEST_F(Offers, SaveAsTestsPresenceWhereSendingCounts) {
  // The expected values are sums of save-as flags: 34 is 2 + 32 for waypoints, 60 is 4 + 8 + 16 +
  // 32 for tracks, and 1 is the direct route. Taking away the draw objects or the layers empties
  // the waypoint and track choices but leaves the route's; taking away route editing does the
  // reverse.
  struct Case {
    const char* name;
    std::vector<IID> withheld;
    int waypoints, route, track;
  } cases[] = {
      {"every interface, no layers, no routes", {}, 34, 1, 60},
      {"without the draw objects", {IID_IVantrel_DrawObjects}, 0, 1, 0},
      {"without the layers", {IID_IVantrel_DrawLayers}, 0, 1, 0},
      {"without the layer files (not asked for presence)", {IID_IVantrel_DrawLayerFiles}, 34, 1, 60},
      {"without route editing", {IID_IVantrel_RouteEditing}, 34, 0, 60},
      {"without the routes (not asked for presence)", {IID_IVantrel_Routes}, 34, 1, 60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    AddDevice(true, 0x3F);
    // Withheld from the services component, not from the host object itself, and before the wizard
    // is built.
    for (const IID& iid : c.withheld) F().Withhold(host::kServicesComponentCookie, iid);
    TestWizard w(Host(), "Swapkit", nullptr);
    w.LoadProgramFolder();
    w.LoadGpsDeviceRecords();
    w.SetCurrentDevice(5);
    EXPECT_EQ(w.OfferedSaveAs(kReceiveWaypoints), c.waypoints);
    EXPECT_EQ(w.OfferedSaveAs(kReceiveRoute), c.route);
    EXPECT_EQ(w.OfferedSaveAs(kReceiveTrack), c.track);
    // A GPS log has no save-as choice in any case, which fits the page rules, where its page
    // follows whatever the save-as value is.
    EXPECT_EQ(w.OfferedSaveAs(kReceiveGpsLog), 0);
    // The same for each case, as the host holds no layers and no routes: counting finds nothing
    // whether the interface is missing or merely empty.
    EXPECT_FALSE(w.HostOffersDrawLayers(TransferWizard::kCount, 0));
    EXPECT_FALSE(w.HostOffersRoutes(TransferWizard::kCount));
    EXPECT_EQ(w.OfferedSendObjects(kGpsReceiver), 0);
  }
}

// The filter takes the flags of the send objects: 16 asks for track layers, as in the offers
// above, and 0 sets no type. Three layers are there, none of them a track, so 16 fails although
// the host has layers.
TEST_F(Offers, LayerFiltersCountTheirTypes) {
  S().AddLayer("Drawing", kLayerDrawFile);
  S().AddLayer("Road", kLayerRoad);
  S().AddLayer("Points", kLayerWaypoints);
  TestWizard w(Host(), "Swapkit", nullptr);
  EXPECT_TRUE(w.HostOffersDrawLayers(TransferWizard::kCount, 0));
  EXPECT_TRUE(w.HostOffersDrawLayers(TransferWizard::kCount, 4));
  EXPECT_TRUE(w.HostOffersDrawLayers(TransferWizard::kCount, 8));
  EXPECT_FALSE(w.HostOffersDrawLayers(TransferWizard::kCount, 16));  // no track layer
  EXPECT_FALSE(w.HostOffersDrawLayers(TransferWizard::kCount, 32));  // counts nothing
  // Asked for presence, the same filter 16 succeeds: the interfaces are there, and no layer is
  // counted.
  EXPECT_TRUE(w.HostOffersDrawLayers(TransferWizard::kPresence, 16));
}

}  // namespace

namespace {

// The library as the host loads it from its program folder: the third
// entry point opens the frame on the start page, and Cancel ends the call
// with 1.
TEST_F(Offers, TheLibraryRunsTheWizardAndAnswersOne) {
  // The fixture's folder C stands for drive C:, so the copy is what LoadLibraryA finds under
  // C:\Vantrel. The folder must exist already, since copy_file makes none.
  std::filesystem::copy_file(QARN_SWAPKIT_MODULE, dir_.path() / "C" / "Vantrel" / "Swapkit.dll");
  HMODULE library = LoadLibraryA("C:\\Vantrel\\Swapkit.dll");
  ASSERT_TRUE(library);
  auto run3 = reinterpret_cast<RunSwapkitard3Function>(GetProcAddress(library, "RunSwapkitard3"));
  ASSERT_TRUE(run3);
  // Captured by reference and written when run3 returns, so a 0 further down shows that the call
  // is still running behind its frame.
  int result = 0;
  // Read before the call, because other code in the process may hold the rich edit library
  // already; the check is for one load more, not for an exact count.
  const int richEdit = platform::ModuleLoadCount(platform::ui::kRichEditLibrary);
  A().run([&] { result = run3(Host(), 2, 1, 64, 0, -1); });
  EXPECT_EQ(platform::ModuleLoadCount(platform::ui::kRichEditLibrary), richEdit + 1);  // made ready first
  auto frame = A().topModal();
  ASSERT_TRUE(frame && !frame->messageBox);
  EXPECT_EQ(A().text(frame->hwnd), u"Swapkit - Exchange Data with Device");
  EXPECT_EQ(result, 0);  // still open
  A().command(frame->hwnd, IDC_WIZARD_CANCEL);
  EXPECT_FALSE(A().topModal());
  EXPECT_EQ(result, 1);
  // Comes after the frame has closed and run3 has returned, because the running call's code lies
  // in the library.
  FreeLibrary(library);
}

// Every text of the wizard's string table as the user reads it, byte for
// byte (two blanks after a full stop where they stand).
TEST(Strings, EveryText) {
  // The waypoint text keeps its %s unfilled and ends in two blanks, both part of the stored
  // string. Two ids share the text "< all >", so each is checked on its own.
  const std::pair<int, const char*> texts[] = {
      {IDS_SWAPKIT, "Swapkit"},
      {IDS_NEW_ITEM, "< new >"},
      {IDS_DEFAULT_ROUTE_NAME, "Vantrel Route"},
      {IDS_ALL_ROUTE_NUMBERS, "< all >"},
      {IDS_ALL_TRACK_NUMBERS, "< all >"},
      {IDS_DATA_EXCHANGE, "Data Exchange"},
      {IDS_NO_WAYPOINT_EXCHANGE,
       "A %s device is currently tracking, which doesn't have waypoint exchange capability.  "},
      {IDS_PENDING_SEND,
       "You haven't clicked the Send to Device button.  Would you like to send information to the device?"},
      {IDS_PENDING_RECEIVE,
       "You haven't clicked the Receive from Device button.  Would you like to receive information from the "
       "device?"},
      {IDS_PENDING_PALM_SYNC,
       "You haven't clicked the Prepare for Sync button.  Would you like to prepare for synching to the Palm "
       "device?"},
      {IDS_PENDING_POCKET_PC_SYNC,
       "You haven't clicked the Synchronize button.  Would you like to synchronize with your Pocket PC device?"},
      {IDS_PENDING_HANDHELD_RECEIVE,
       "You haven't clicked the Receive from Device button.  Would you like to receive the file from your "
       "device?"},
      {IDS_EXCHANGE_DATA, "Exchange Data with Device"},
  };
  for (const auto& [id, text] : texts) EXPECT_EQ(LoadText(id), text) << id;
}

}  // namespace
