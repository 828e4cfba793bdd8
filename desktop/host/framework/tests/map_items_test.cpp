// The host's items and tools, met by the component's own clients (its data
// connection, edit tool, pick tool and outline item) with a recording owner
// behind them: the requests land as the host keeps them, the tools' drags
// and picks reach the owner in order, and nothing is left alive.
#include "host/map_items.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "component/host_service.h"
#include "component/host_tools.h"
#include "platform/comobject.h"
#include "platform/ui.h"
#include "testing/tempdir.h"

namespace {

using Log = std::vector<std::string>;

// The component's two client parts, recording what reaches them.
struct Owner : FrameworkToolClient, ComponentDataConnectionClient {
  void ToolAttached() override { log.push_back("attached"); }
  void ToolDetached() override { log.push_back("detached"); }
  void ToolSelectionChanged(LONG v) override { log.push_back("selection " + std::to_string(v)); }
  void ToolKey(LONG v) override { log.push_back("key " + std::to_string(v)); }
  HRESULT HitPreviewHandle(IUnknown* hit, LONG* result) override {
    log.push_back(hit ? "hit" : "hit without object");
    *result = hitResult;
    return S_OK;
  }
  HRESULT IsOwnItem(IUnknown* item, LONG* result) override {
    log.push_back(item ? "own?" : "own? without object");
    *result = own;
    return S_OK;
  }
  HRESULT MovePreview(IUnknown* item) override {
    log.push_back(item ? "moved" : "moved without object");
    return S_OK;
  }
  Log log;
  LONG own = 1;
  LONG hitResult = 0;
};

class MapItems : public ::testing::Test {
 protected:
  void SetUp() override {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    live_ = platform::com::LiveObjects();
    framework_ = std::make_unique<host::HostFramework>(host_);
    SetHostService(framework_->framework());
    connection_.SetOwner(&owner_);
  }
  void TearDown() override {
    connection_.Unregister();
    ClearHostService();
    framework_.reset();
    EXPECT_EQ(platform::com::LiveObjects(), live_);
    CoUninitialize();
  }
  host::MapItems& Items() { return framework_->items(); }
  // Lines of the framework's log that start with `prefix`.
  Log Lines(const std::string& prefix) const {
    Log out;
    for (const std::string& l : framework_->log())
      if (l.rfind(prefix, 0) == 0) out.push_back(l);
    return out;
  }
  const host::MapItems::Registration& Reg() const { return *framework_->items().Find(connection_.hostConnection()); }
  // A geoPoint `dx`, `dy` pixels from the view's middle (640 x 480 before
  // any draw, magnification 14: 1024 units a pixel).
  static geoPoint At(int dx, int dy) {
    return geoPoint{0x80000000u + static_cast<std::uint32_t>(dx * 1024), 0x80000000u + static_cast<std::uint32_t>(dy * 1024)};
  }
  static POINT Screen(int dx, int dy) { return POINT{320 + dx, 240 + dy}; }
  // An area item over the pixels (x0, y0) - (x1, y1) from the middle.
  void AddArea(int x0, int y0, int x1, int y1, LONG index) {
    const geoPoint p[4] = {At(x0, y0), At(x1, y0), At(x1, y1), At(x0, y1)};
    ASSERT_EQ(connection_.AddArea(p, index, 0x40000001, 0x40000002), S_OK);
  }
  // The items drawn on a white 640 x 480 bitmap; its colours at `points`.
  std::vector<COLORREF> DrawnAt(std::initializer_list<POINT> points) {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateBitmap(640, 480, 1, 32, nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    const RECT all{0, 0, 640, 480};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    Items().Draw(dc);
    std::vector<COLORREF> out;
    for (const POINT& p : points) out.push_back(GetPixel(dc, p.x, p.y));
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return out;
  }
  // The outline item, as the preview shows it.
  void ShowOutline(int x0, int y0, int x1, int y1) {
    ASSERT_EQ(outline_.Attach(&connection_), S_OK);
    const geoPoint a = At(x0, y0), b = At(x1, y1);
    connection_.SetItemProperty(outline_.id1(), outline_.id2(), 72, {host::kOutlineClassBorder, host::kOutlineClassFill});
    connection_.SetItemProperty(outline_.id1(), outline_.id2(), 83,
                                {static_cast<LONG>(a.x), static_cast<LONG>(a.y), static_cast<LONG>(b.x),
                                 static_cast<LONG>(b.y)});
  }

  testing_support::TempDir dir_;
  host::HostObject host_{(dir_.path() / "connectivity").string()};
  std::unique_ptr<host::HostFramework> framework_;
  long live_ = 0;
  Owner owner_;
  ComponentDataConnection connection_;
  MultiplePrintRect outline_;
};

TEST_F(MapItems, ARegistrationGivesTheSameObjectsTwiceAndUnregisteringLetsThemGo) {
  ASSERT_EQ(connection_.Register(), S_OK);
  IUnknown* hostConnection = nullptr;
  IVantrel_HostRequests* items = nullptr;
  void* p = nullptr;
  ASSERT_EQ(connection_.QueryInterface(IID_IUnknown, &p), S_OK);
  ASSERT_EQ(Items().Register(static_cast<IUnknown*>(p), &hostConnection, &items), S_OK);
  EXPECT_EQ(hostConnection, connection_.hostConnection());
  EXPECT_EQ(items, connection_.items());
  EXPECT_EQ(Items().Registrations().size(), 1u);
  // Unregistered, an object still held answers nothing more.
  connection_.Unregister();
  EXPECT_TRUE(Items().Registrations().empty());
  LONG answer = 0;
  EXPECT_EQ(items->HostRequests_Send(3, nullptr, 0, nullptr, &answer, 1), E_UNEXPECTED);
  hostConnection->Release();
  items->Release();
  EXPECT_EQ(Items().Unregister(static_cast<IUnknown*>(p)), E_INVALIDARG);

  // A client without the data connection's interface is refused.
  struct Plain final : platform::com::ComObject<IVantrel_ToolEvents> {
    explicit Plain(IUnknown* outer) : ComObject(outer) {}
    HRESULT ToolEvents_Event(LONG, IUnknown*, LONG) override { return S_OK; }
    IUnknown* Find(REFIID iid) override { return Lookup(iid, {{IID_IVantrel_ToolEvents, this}}); }
  };
  void* made = nullptr;
  ASSERT_EQ(platform::com::CreateObject<Plain>(nullptr, IID_IUnknown, &made), S_OK);
  auto* plain = static_cast<IUnknown*>(made);
  EXPECT_EQ(Items().Register(plain, &hostConnection, &items), E_NOINTERFACE);
  EXPECT_EQ(hostConnection, nullptr);
  plain->Release();
}

TEST_F(MapItems, TheItemsRequestsKeepWhatTheComponentSends) {
  ASSERT_EQ(connection_.Register(), S_OK);
  IVantrel_HostRequests* items = connection_.items();
  struct Case {
    const char* what;
    LONG code;
    std::vector<LONG> values;
    HRESULT hr;
    std::vector<LONG> answer;
  };
  const Case cases[] = {
      {"inactive at first", 3, {}, S_OK, {0}},
      {"activate", 16, {1}, S_OK, {}},
      {"active now", 3, {}, S_OK, {1}},
      {"flags start at 0", 10001, {}, S_OK, {0}},
      {"flags set", 10041, {0x31}, S_OK, {}},
      {"flags read back", 10001, {}, S_OK, {0x31}},
      {"an item", 10021, {7}, S_OK, {1, 1}},
      {"a second item", 10021, {14}, S_OK, {2, 1}},
      {"a property of the first", 10016, {1, 1, 1, 42}, S_OK, {}},
      {"a property of an item not there", 10016, {9, 1, 1, 42}, E_INVALIDARG, {}},
      {"nothing picked: no index", 10019, {0}, E_FAIL, {}},
      {"a code the host does not know", 4711, {}, E_NOTIMPL, {}},
      {"an item without its kind", 10021, {}, E_INVALIDARG, {}},
      {"clear", 10040, {}, S_OK, {}},
  };
  for (const Case& c : cases) {
    LONG answer[2] = {-99, -99};
    EXPECT_EQ(items->HostRequests_Send(c.code, c.values.data(), static_cast<LONG>(c.values.size()), nullptr, answer, 2),
              c.hr)
        << c.what;
    for (std::size_t i = 0; i < c.answer.size(); ++i) EXPECT_EQ(answer[i], c.answer[i]) << c.what;
  }
  EXPECT_TRUE(Reg().list.empty());
}

TEST_F(MapItems, AnAreaKeepsItsPropertiesAndGoesByAPointInsideIt) {
  ASSERT_EQ(connection_.Register(), S_OK);
  AddArea(-50, -40, 50, 40, 3);
  AddArea(100, 100, 150, 150, 4);
  ASSERT_EQ(Reg().list.size(), 2u);
  const auto& first = Reg().list[0];
  EXPECT_EQ(first.kind, host::kItemArea);
  EXPECT_EQ(first.properties.at(1), std::vector<LONG>{3});
  EXPECT_EQ(first.properties.at(47), (std::vector<LONG>{0x40000001, 0x40000002}));
  EXPECT_EQ(first.properties.at(55).size(), 8u);
  EXPECT_TRUE(first.properties.at(63).empty());

  EXPECT_EQ(connection_.RemoveAreaAt(At(200, 200)), S_FALSE);  // outside both
  EXPECT_EQ(Reg().list.size(), 2u);
  EXPECT_EQ(connection_.RemoveAreaAt(At(0, 0)), S_OK);
  ASSERT_EQ(Reg().list.size(), 1u);
  EXPECT_EQ(Reg().list[0].properties.at(1), std::vector<LONG>{4});
}

// An area item in the class the export's style record was given is one of
// its selection's outlines: drawn only while the view shows them.
TEST_F(MapItems, AreaItemsShowWithTheSelectionOutlines) {
  ASSERT_EQ(connection_.Register(), S_OK);
  void* p = nullptr;
  ASSERT_EQ(framework_->framework()->QueryInterface(IID_IVantrel_FrameworkService, &p), S_OK);
  auto* service = static_cast<IVantrel_FrameworkService*>(p);
  LONG normal[6] = {329125, 3, 0, 3, 13158600, 1}, areaClass = 0;
  ASSERT_EQ(service->FrameworkService_Request(kServiceRequestStyleClass, normal, &areaClass), S_OK);
  service->Release();
  const geoPoint ring[4] = {At(-100, -60), At(100, -60), At(100, 60), At(-100, 60)};
  ASSERT_EQ(connection_.AddArea(ring, 0, areaClass, areaClass), S_OK);
  auto inside = [&] { return DrawnAt({Screen(0, 0)})[0]; };
  EXPECT_EQ(inside(), RGB(255, 255, 255));  // hidden at the start
  ASSERT_TRUE(framework_->ShowDisplayItem(0x11850410, true));
  EXPECT_EQ(inside(), static_cast<COLORREF>(13158600));
  ASSERT_TRUE(framework_->ShowDisplayItem(0x18840000, false));  // another item changes nothing
  EXPECT_EQ(inside(), static_cast<COLORREF>(13158600));
  ASSERT_TRUE(framework_->ShowDisplayItem(0x11850410, false));
  EXPECT_EQ(inside(), RGB(255, 255, 255));
}

TEST_F(MapItems, TheOutlineItemIsAGreyBorderAndGoesWithItsRemoval) {
  ASSERT_EQ(connection_.Register(), S_OK);
  ShowOutline(-100, -60, 100, 60);
  EXPECT_TRUE(Reg().list[0].announced);
  EXPECT_EQ(Lines("FrameworkItems2_Announce"), Log{"FrameworkItems2_Announce(1, 1, 1, -1) = 0"});

  auto draw = [&](COLORREF* border, COLORREF* inside) {
    const std::vector<COLORREF> c = DrawnAt({Screen(-100, 0), Screen(0, 0)});
    *border = c[0];
    *inside = c[1];
  };
  COLORREF border = 0, inside = 0;
  draw(&border, &inside);
  EXPECT_EQ(border, host::kOutlineColour);
  EXPECT_EQ(inside, RGB(255, 255, 255));
  outline_.Detach();
  EXPECT_TRUE(Reg().list.empty());
  draw(&border, &inside);
  EXPECT_EQ(border, RGB(255, 255, 255));
}

TEST_F(MapItems, PartsOfARectangleUnderThePointer) {
  const RECT r{100, 100, 300, 200};
  struct Case {
    POINT at;
    LONG part;
  } cases[] = {
      {{95, 150}, 1},  {{200, 108}, 2}, {{305, 150}, 3}, {{200, 195}, 4},   // the edges
      {{102, 98}, 5},  {{299, 105}, 6}, {{302, 202}, 7}, {{95, 205}, 8},    // the corners
      {{200, 150}, 0}, {{50, 150}, 0},  {{200, 211}, 0}, {{89, 150}, 0},    // inside and out
  };
  for (const Case& c : cases) EXPECT_EQ(host::PartAt(r, c.at, 10), c.part) << c.at.x << "," << c.at.y;
}

TEST_F(MapItems, TheEditToolDragsTheComponentsItemAndReportsTheMove) {
  ASSERT_EQ(connection_.Register(), S_OK);
  ShowOutline(-100, -60, 100, 60);
  EditTool tool(&owner_);
  ASSERT_EQ(tool.Attach(&connection_), S_OK);
  EXPECT_EQ(Items().CurrentToolClass(), CLSID_VantrelEditTool);
  EXPECT_TRUE(owner_.log.empty());  // the attach comes after the call
  Items().RunPending();
  EXPECT_EQ(owner_.log, Log{"attached"});
  EXPECT_EQ(Lines("ToolControl_Set("), Log{"ToolControl_Set(13, (1, 2), (8, 0), (9, 2), (2, object)) = 0"});
  owner_.log.clear();

  // Away from the item the map keeps the pointer (a pan).
  EXPECT_FALSE(Items().TakesPoint(Screen(200, 0)));
  EXPECT_FALSE(Items().Mouse(WM_LBUTTONDOWN, MK_LBUTTON, Screen(200, 0)));
  EXPECT_TRUE(owner_.log.empty());
  // Inside it: whose item, the hit, the drag, the move at the release.
  EXPECT_TRUE(Items().TakesPoint(Screen(10, 10)));
  EXPECT_TRUE(Items().Mouse(WM_LBUTTONDOWN, MK_LBUTTON, Screen(10, 10)));
  EXPECT_TRUE(tool.Busy());
  EXPECT_TRUE(Items().Mouse(WM_MOUSEMOVE, MK_LBUTTON, Screen(30, 20)));
  EXPECT_TRUE(Items().Mouse(WM_LBUTTONUP, 0, Screen(40, 25)));
  EXPECT_FALSE(tool.Busy());
  EXPECT_EQ(owner_.log, (Log{"own?", "hit", "moved"}));
  EXPECT_EQ(Lines("ComponentDataConnection_Event"),
            (Log{"ComponentDataConnection_Event(10070, 84) = 0 result 1",
                 "ComponentDataConnection_Event(10039, 16) = 0 result 0",
                 "ComponentDataConnection_Event(10052, 84) = 0 result 0"}));

  // An item the component says is not its own is not dragged.
  owner_.log.clear();
  owner_.own = 0;
  EXPECT_FALSE(Items().Mouse(WM_LBUTTONDOWN, MK_LBUTTON, Screen(10, 10)));
  EXPECT_EQ(owner_.log, Log{"own?"});
  EXPECT_FALSE(tool.Busy());

  // Detached: settings 16, a reset, the map back to the host, which the
  // tool hears.
  owner_.log.clear();
  tool.Detach();
  EXPECT_EQ(owner_.log, Log{"detached"});
  EXPECT_EQ(Items().CurrentToolClass(), GUID_NULL);
  EXPECT_FALSE(Items().Mouse(WM_LBUTTONDOWN, MK_LBUTTON, Screen(10, 10)));
  outline_.Detach();
}

TEST_F(MapItems, ThePickToolSelectsTheAreaUnderAClickAndPassesKeyDowns) {
  ASSERT_EQ(connection_.Register(), S_OK);
  AddArea(-50, -40, 50, 40, 7);
  AddArea(100, 100, 150, 150, 8);
  PickTool pick(&owner_);
  ASSERT_EQ(pick.Attach(&connection_), S_OK);
  Items().RunPending();
  owner_.log.clear();

  // Items not selectable are not picked.
  EXPECT_FALSE(Items().Mouse(WM_LBUTTONDOWN, MK_LBUTTON, Screen(120, 120)));
  EXPECT_TRUE(owner_.log.empty());
  ASSERT_EQ(connection_.Activate(true), S_OK);
  ASSERT_EQ(connection_.SetSelectable(true), S_OK);

  EXPECT_TRUE(Items().Mouse(WM_LBUTTONDOWN, MK_LBUTTON, Screen(120, 120)));
  EXPECT_EQ(pick.SelectionCount(), 1);
  LONG index = -1;
  EXPECT_TRUE(pick.FirstSelectedIndex(&index));
  EXPECT_EQ(index, 8);
  EXPECT_TRUE(Items().Key(WM_KEYDOWN, 46));
  EXPECT_FALSE(Items().Key(WM_KEYUP, 46));
  // A click on nothing empties the selection and leaves the map the pointer.
  EXPECT_FALSE(Items().Mouse(WM_LBUTTONDOWN, MK_LBUTTON, Screen(300, 0)));
  EXPECT_EQ(pick.SelectionCount(), 0);
  EXPECT_FALSE(pick.FirstSelectedIndex(&index));
  EXPECT_EQ(owner_.log, (Log{"selection 1", "key 46", "selection 0"}));

  // The selection goes with a reset and with its item.
  Items().Mouse(WM_LBUTTONDOWN, MK_LBUTTON, Screen(0, 0));
  EXPECT_EQ(pick.SelectionCount(), 1);
  pick.ClearSelection();
  EXPECT_EQ(pick.SelectionCount(), 0);
  Items().Mouse(WM_LBUTTONDOWN, MK_LBUTTON, Screen(0, 0));
  EXPECT_EQ(connection_.RemoveAreaAt(At(0, 0)), S_OK);
  EXPECT_EQ(pick.SelectionCount(), 0);
  Items().ChoosePanTool();
  EXPECT_EQ(owner_.log.back(), "detached");
}

// The host going first (the program's end) while a component still holds
// its current tool: the tool says nothing to its client and answers
// nothing more, and goes when the component lets it go.
TEST_F(MapItems, AToolStillHeldWhenTheHostGoesHearsNothingAndGoesQuietly) {
  ASSERT_EQ(connection_.Register(), S_OK);
  PickTool pick(&owner_);
  ASSERT_EQ(pick.Attach(&connection_), S_OK);
  Items().RunPending();
  owner_.log.clear();
  // Made current and let go at once: the host holds the last reference.
  IUnknown* edit = nullptr;
  ASSERT_EQ(Items().CreateTool(CLSID_VantrelEditTool, &edit), S_OK);
  ASSERT_EQ(Items().SetToolMode(kToolModeComponent), S_OK);
  edit->Release();
  EXPECT_EQ(owner_.log, Log{"detached"});  // the pick tool lost the map
  owner_.log.clear();
  connection_.Unregister();
  ClearHostService();
  framework_.reset();
  EXPECT_TRUE(owner_.log.empty());
  EXPECT_EQ(pick.SelectionCount(), 0);
}

}  // namespace
