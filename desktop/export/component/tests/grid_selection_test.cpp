// The selection on the map in grid mode: the component in the stand-in host
// with its selection grid over Liechtenstein, a recording page in its
// control, a display-settings stand-in and a quadrangle source among the
// host's data sets.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "component/grid_selection.h"
#include "export/selectiongrid.h"
#include "export_host.h"
#include "host/export_services.h"
#include "host/own_component.h"
#include "recording_page.h"
#include "scripted_source.h"

namespace {

using platform::com::ComObject;
using platform::com::Variant;

std::string Joined(const std::vector<std::string>& calls) {
  std::string out;
  for (const std::string& c : calls) out += (out.empty() ? "" : "; ") + c;
  return out;
}

std::string R(const geoRect& r) {
  return "(" + std::to_string(r.xmin) + "," + std::to_string(r.ymin) + "," + std::to_string(r.xmax) + "," +
         std::to_string(r.ymax) + ")";
}

std::uint32_t Unit(double offsetDegrees) { return static_cast<std::uint32_t>(std::floor(offsetDegrees * 8388608.0 + 0.5)); }

// The grid around Liechtenstein: 1.5 minutes (209715 units, the grid's own
// truncation) inside 47.3 N 9.4 E to 47.0 N 9.7 E.
constexpr char kBounds[] = "47.3,9.4,47.0,9.7";
const geoRect kBoundsUnits{Unit(9.4 + 256), Unit(256 - 47.3), Unit(9.7 + 256), Unit(256 - 47.0)};
const std::uint32_t kStep = SelectionGridDataConnection::UnitsOf(1.5);

// The cell (column, row) counted from the first whole cell inside the bounds.
geoRect Cell(int column, int row) {
  const std::uint32_t x = static_cast<std::uint32_t>(SelectionGridDataConnection::RoundUp(kBoundsUnits.xmin, kStep)) +
                          static_cast<std::uint32_t>(column) * kStep;
  const std::uint32_t y = static_cast<std::uint32_t>(SelectionGridDataConnection::RoundUp(kBoundsUnits.ymin, kStep)) +
                          static_cast<std::uint32_t>(row) * kStep;
  return {x, y, x + kStep, y + kStep};
}
geoPoint Inside(const geoRect& r) { return {r.xmin + kStep / 3, r.ymin + kStep / 3}; }

// The host's display settings: item states, its names, and every call.
struct DisplayState {
  bool all = true;
  std::map<LONG, bool> shown;
  std::map<LONG, std::string> names;
  std::string list;
  std::vector<std::string> calls;
};

class FakeDisplay final : public ComObject<IVantrel_DisplaySettings> {
 public:
  FakeDisplay(IUnknown* outer, std::weak_ptr<DisplayState> state) : ComObject(outer), state_(std::move(state)) {}
  HRESULT DisplaySettings_AllItems(VARIANT_BOOL* all) override {
    *all = S()->all ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }
  HRESULT DisplaySettings_IsShown(LONG item, VARIANT_BOOL* shown) override {
    *shown = S()->shown[item] ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }
  HRESULT DisplaySettings_ShowItem(LONG item, VARIANT_BOOL show) override {
    S()->shown[item] = show != VARIANT_FALSE;
    S()->calls.push_back(Hex(item) + (show ? " on" : " off"));
    return S_OK;
  }
  HRESULT DisplaySettings_Names(BSTR* names) override {
    *names = platform::com::BstrFromNarrow(S()->list);
    return S_OK;
  }
  HRESULT DisplaySettings_ItemName(LONG item, BSTR* name) override {
    auto it = S()->names.find(item);
    if (it == S()->names.end()) {
      *name = nullptr;
      return S_FALSE;
    }
    *name = platform::com::BstrFromNarrow(it->second);
    return S_OK;
  }
  HRESULT DisplaySettings_ShowNamed(BSTR name, VARIANT_BOOL show) override {
    const std::string n = platform::com::NarrowFromBstr(name);
    for (auto& [item, text] : S()->names)
      if (text == n) S()->shown[item] = show != VARIANT_FALSE;
    S()->calls.push_back(Q(n) + (show ? " on" : " off"));
    return S_OK;
  }
  HRESULT DisplaySettings_Refresh() override {
    S()->calls.push_back("Refresh");
    return S_OK;
  }

 protected:
  IUnknown* Find(REFIID iid) override {
    if (iid == IID_IVantrel_DisplaySettings) return static_cast<IVantrel_DisplaySettings*>(this);
    return nullptr;
  }

 private:
  static std::string Hex(LONG v) {
    char text[16];
    std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(v));
    return text;
  }
  std::shared_ptr<DisplayState> S() { return state_.lock(); }
  std::weak_ptr<DisplayState> state_;
};

constexpr SHORT kDisplayCookie = 1010;

class GridSelectionTest : public ExportHost {
 protected:
  void SetUp() override {
    ExportHost::SetUp();
    SetMachineNumber(kComponentKey, "SinglePackageSelectionMode", 1);
    SetMachineText(kComponentKey, "GridSize10", "1.5");
    SetMachineText(kComponentKey, "Grid10BoundingRect0", kBounds);
  }
  void TearDown() override {
    if (cookie_) F().UnloadComponent(cookie_);
    services_.reset();
    if (display_) host::OwnComponent::Unlist(F(), kDisplayCookie, {});
    ExportHost::TearDown();
  }
  // The component loaded, its tab shown, command 18 for grid 10 sent.
  void Start() {
    cookie_ = Load();
    c_ = C(cookie_);
    ASSERT_NE(c_, nullptr);
    HostControl(cookie_)->SetPageFactory(pages_.Factory());
    ASSERT_EQ(F().ShowTab(cookie_, true), S_OK);
    page_ = pages_.last;
    ASSERT_NE(page_, nullptr);
    // The view at the grid's level, over the bounds' middle.
    Map2DSet()->Map2D_Set_ViewRect(cookie_, &kBoundsUnits, 10, 1.0);
    Send(18, Variant::I4(10));
    page_->calls.clear();
    F().ClearLog();
  }
  void WithDisplay() {
    display_ = std::make_shared<DisplayState>();
    // The stand-in scripts the items' states; the program's own settings step aside.
    F().Withhold(host::kMapComponentCookie, IID_IVantrel_DisplaySettings);
    host::OwnComponent::ListComponent<FakeDisplay>(F(), kDisplayCookie, display_, {});
  }
  Variant Send(LONG id, const VARIANT& p1, const VARIANT& p2 = Variant()) {
    void* p = nullptr;
    EXPECT_EQ(F().ComponentOf(cookie_)->QueryInterface(IID_IVantrel_KelvoExport_Component, &p), S_OK);
    auto* component = static_cast<IVantrel_KelvoExport_Component*>(p);
    Variant result;
    EXPECT_EQ(component->KelvoExport_Component_Message(id, p1, p2, &result), S_OK);
    component->Release();
    return result;
  }
  platform::com::ComPtr<IVantrel_Map2D_Set> Map2DSet() {
    platform::com::ComPtr<IVantrel_Map2D_Set> out;
    void* p = nullptr;
    if (SUCCEEDED(F().ComponentOf(host::kMapComponentCookie)->QueryInterface(IID_IVantrel_Map2D_Set, &p)))
      out.Adopt(static_cast<IVantrel_Map2D_Set*>(p));
    return out;
  }
  POINT Screen(geoPoint g) {
    void* p = nullptr;
    EXPECT_EQ(F().ComponentOf(host::kMapComponentCookie)->QueryInterface(IID_IVantrel_Map2DView_Window, &p), S_OK);
    auto* w = static_cast<IVantrel_Map2DView_Window*>(p);
    POINT out{};
    w->Map2DView_Window_MapToScreen(g, &out);
    w->Release();
    return out;
  }
  std::vector<std::string> Areas() {
    std::vector<std::string> out;
    for (int i = 0; i < c_->areas().Count(); ++i) out.push_back(R(c_->areas().AreaAt(i).GetRect()));
    return out;
  }
  SelectionGridDataConnection* Grid() {
    return dynamic_cast<SelectionGridDataConnection*>(c_->dataConnections().Grid().Connection());
  }

  SHORT cookie_ = 0;
  CKelvoExport_Component* c_ = nullptr;
  RecordingPages pages_;
  RecordingPage* page_ = nullptr;
  std::shared_ptr<DisplayState> display_;
  std::unique_ptr<host::ExportServices> services_;
};

std::vector<std::string> Rects(std::initializer_list<geoRect> rects) {
  std::vector<std::string> out;
  for (const geoRect& r : rects) out.push_back(R(r));
  return out;
}

// Command 18: the grid's connection gets the rectangles, the cell size and
// the zoom range of the grid number, again from scratch on the next one.
TEST_F(GridSelectionTest, TheGridConnectionIsRebuiltForEachGridNumber) {
  SetMachineText(kComponentKey, "GridMaxMag10", "14");
  SetMachineText(kComponentKey, "GridMinMag10", "8");
  SetMachineText(kComponentKey, "Grid10BoundingRect1", "47.5,9.0,47.4,9.2");
  SetMachineText(kComponentKey, "GridSize12", "3");
  SetMachineText(kComponentKey, "Grid12BoundingRect0", "47.2,9.5,47.1,9.6");
  Start();
  SelectionGridDataConnection* grid = Grid();
  ASSERT_NE(grid, nullptr);
  ASSERT_EQ(grid->Rects().size(), 2u);
  EXPECT_EQ(R(grid->Rects()[0]), R(kBoundsUnits));
  EXPECT_EQ(R(grid->Rects()[1]), R(geoRect{Unit(265), Unit(256 - 47.5), Unit(265.2), Unit(256 - 47.4)}));
  EXPECT_EQ(grid->Spacing(), 1.5);
  Send(18, Variant::I4(12));
  ASSERT_EQ(grid->Rects().size(), 1u);
  EXPECT_EQ(R(grid->Rects()[0]), R(geoRect{Unit(265.5), Unit(256 - 47.2), Unit(265.6), Unit(256 - 47.1)}));
  EXPECT_EQ(grid->Spacing(), 3.0);
  EXPECT_EQ(Joined(page_->calls), "ShowAreaSize(0.05, 0.05)");
}

// The cells under a rectangle become areas once each; the single-area
// switch merges them; notifying refreshes the page.
TEST_F(GridSelectionTest, CellsUnderARectangleAreSelectedOnce) {
  Start();
  const geoRect across{Inside(Cell(1, 1)).x, Inside(Cell(1, 1)).y, Inside(Cell(2, 2)).x, Inside(Cell(2, 2)).y};
  EXPECT_EQ(SelectGridCells(*c_, across, true), 0);
  const auto four = Rects({Cell(1, 1), Cell(1, 2), Cell(2, 1), Cell(2, 2)});
  EXPECT_EQ(Areas(), four);
  EXPECT_EQ(page_->calls.size(), 1u);
  EXPECT_EQ(page_->calls[0].rfind("Refresh(", 0), 0u);
  // Again, and overlapping: only the new cell is added; without notify the
  // page hears nothing.
  page_->calls.clear();
  const geoRect point{Inside(Cell(3, 1)).x, Inside(Cell(3, 1)).y, Inside(Cell(3, 1)).x, Inside(Cell(3, 1)).y};
  EXPECT_EQ(SelectGridCells(*c_, across, false), 0);
  EXPECT_EQ(SelectGridCells(*c_, point, false), 0);
  auto five = four;
  five.push_back(R(Cell(3, 1)));
  EXPECT_EQ(Areas(), five);
  EXPECT_TRUE(page_->calls.empty());
  // The switch: one area over the union.
  c_->gridSelection().singleArea = true;
  EXPECT_EQ(SelectGridCells(*c_, point, false), 0);
  EXPECT_EQ(Areas(), Rects({geoRect{Cell(1, 1).xmin, Cell(1, 1).ymin, Cell(3, 2).xmax, Cell(3, 2).ymax}}));
  // Outside the grid's bounds there is no cell.
  c_->areas().Clear();
  const geoRect outside{kBoundsUnits.xmax + 10 * kStep, kBoundsUnits.ymin, kBoundsUnits.xmax + 11 * kStep,
                        kBoundsUnits.ymin + kStep};
  EXPECT_EQ(SelectGridCells(*c_, outside, true), 0);
  EXPECT_TRUE(Areas().empty());
}

TEST_F(GridSelectionTest, SelectionCodes) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    LONG code;
  };
  const Case cases[] = {
      {"no grid connection", [this] { c_->UnregisterSelectionGridDataConnection(); },
       kNoDataConnection},
      {"the view's level outside the grid's",
       [this] {
         SetMachineText(kComponentKey, "GridMinMag10", "20");
         Send(18, Variant::I4(10));
       },
       kGridQueryFailed},
      // Last: the map view stays withheld.
      {"no map view", [this] { F().Withhold(host::kMapComponentCookie, IID_IVantrel_Map2D_Get); },
       kExportHostFailure},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    SetMachineText(kComponentKey, "GridMinMag10", "4");
    Start();
    k.arrange();
    EXPECT_EQ(SelectGridCells(*c_, Cell(0, 0), true), k.code);
    EXPECT_TRUE(Areas().empty());
    F().UnloadComponent(cookie_);
    cookie_ = 0;
  }
}

// Drags on the map: the band starts beyond 25 pixels, either direction
// selects the same cells, Escape drops it, and a failed selection is the
// page's message.
TEST_F(GridSelectionTest, DragsSelectTheCellsUnderTheBand) {
  Start();
  // Close enough that a cell is wider than a drag's threshold.
  const geoRect near = Cell(1, 1);
  Map2DSet()->Map2D_Set_ViewRect(cookie_, &near, 16, 1.0);
  ASSERT_GT(Screen({Cell(1, 1).xmax, 0}).x - Screen({Cell(1, 1).xmin, 0}).x, 60);
  const POINT a = Screen(Inside(Cell(1, 1)));
  const POINT b = Screen(Inside(Cell(2, 3)));
  const auto six = Rects({Cell(1, 1), Cell(1, 2), Cell(1, 3), Cell(2, 1), Cell(2, 2), Cell(2, 3)});
  struct Case {
    const char* name;
    POINT from, to;
    bool escape;
    bool dragged;
    std::vector<std::string> areas;
  };
  const Case cases[] = {
      {"18 x 18 is 25 pixels", {100, 100}, {118, 118}, false, false, {}},
      {"18 x 19 is 26 pixels", a, {a.x + 18, a.y + 19}, false, true, Rects({Cell(1, 1)})},
      {"down and right", a, b, false, true, six},
      {"up and left", b, a, false, true, six},
      {"Escape", a, b, true, false, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    c_->areas().Clear();
    StartSelection(*c_, k.from);
    TrackSelection(*c_, {(k.from.x + k.to.x) / 2, k.from.y});
    TrackSelection(*c_, k.to);
    if (k.escape) CancelSelection(*c_);
    EXPECT_EQ(FinishSelection(*c_), k.dragged);
    EXPECT_EQ(Areas(), k.areas);
    EXPECT_FALSE(c_->gridSelection().dragging);
  }
  // The grid gone: the code goes to the page.
  page_->calls.clear();
  c_->UnregisterSelectionGridDataConnection();
  StartSelection(*c_, a);
  TrackSelection(*c_, b);
  EXPECT_TRUE(FinishSelection(*c_));
  EXPECT_EQ(Joined(page_->calls), "ShowExportError(-10018)");
}

// The captured view's events in grid mode, as sequences: what each answers
// (handled or not), the areas after, and what the page heard.
TEST_F(GridSelectionTest, CapturedViewEventsInGridMode) {
  Start();
  const geoRect near = Cell(1, 1);
  Map2DSet()->Map2D_Set_ViewRect(cookie_, &near, 16, 1.0);
  const POINT a = Screen(Inside(Cell(1, 1)));
  const POINT b = Screen(Inside(Cell(2, 1)));
  const POINT outside = Screen({kBoundsUnits.xmax + 5 * kStep, kBoundsUnits.ymin + kStep});
  struct Event {
    LONG message;
    LONG key;
    POINT at;
  };
  struct Case {
    const char* name;
    std::vector<geoRect> before;
    std::vector<Event> events;
    std::string handled;  // one digit per event
    std::vector<geoRect> after;
    std::string page;
  };
  const Case cases[] = {
      {"a click selects the cell", {}, {{513, 0, a}, {514, 0, a}}, "11", {Cell(1, 1)}, "Refresh"},
      {"a click on a selected cell removes it", {Cell(1, 1), Cell(2, 1)}, {{513, 0, a}, {514, 0, a}}, "11",
       {Cell(2, 1)}, "SetInformationText(\"\")"},
      {"a small move is still a click", {}, {{513, 0, a}, {512, 0, {a.x + 18, a.y + 18}}, {514, 0, a}}, "111",
       {Cell(1, 1)}, "Refresh"},
      {"a drag selects the cells under the band", {}, {{513, 0, a}, {512, 0, b}, {514, 0, b}}, "111",
       {Cell(1, 1), Cell(2, 1)}, "Refresh"},
      {"Escape drops the drag", {}, {{513, 0, a}, {512, 0, b}, {256, 27, b}, {514, 0, b}}, "1110", {}, ""},
      {"Escape without a drag is the view's", {}, {{256, 27, a}}, "0", {}, ""},
      {"other keys are the view's", {}, {{256, 13, a}}, "0", {}, ""},
      {"a move without the button is the view's", {}, {{512, 0, a}}, "0", {}, ""},
      {"a click off the grid selects nothing", {}, {{513, 0, outside}, {514, 0, outside}}, "11", {},
       "Refresh"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    c_->areas().Clear();
    for (const geoRect& r : k.before) c_->areas().AddArea(r, nullptr, nullptr);
    page_->calls.clear();
    bool drag = false;
    std::string handled;
    for (const Event& e : k.events) handled += GridCaptureEvent(*c_, e.message, e.key, e.at, drag) ? '1' : '0';
    EXPECT_EQ(handled, k.handled);
    std::vector<std::string> after;
    for (const geoRect& r : k.after) after.push_back(R(r));
    EXPECT_EQ(Areas(), after);
    // The refresh's size estimate aside, the page's calls as they came.
    std::string page;
    for (const std::string& call : page_->calls)
      page += (page.empty() ? "" : "; ") + (call.rfind("Refresh(", 0) == 0 ? std::string("Refresh") : call);
    EXPECT_EQ(page, k.page);
    EXPECT_FALSE(drag);
  }
}

// The same through the component's capture sink, as the host's captured
// view reports them: the position packed x low, y high.
TEST_F(GridSelectionTest, TheCaptureSinkSelectsOnTheGrid) {
  Start();
  const geoRect near = Cell(1, 1);
  Map2DSet()->Map2D_Set_ViewRect(cookie_, &near, 16, 1.0);
  const POINT a = Screen(Inside(Cell(1, 1)));
  const POINT b = Screen(Inside(Cell(2, 1)));
  auto packed = [](POINT p) { return static_cast<LONG>((p.y & 0xFFFF) << 16 | (p.x & 0xFFFF)); };
  auto mouse = [&](LONG message, POINT p) {
    SHORT handled = 7;
    EXPECT_EQ(c_->Captured_Map2DView_Mouse(message, 0, packed(p), &handled), S_OK);
    return handled;
  };
  EXPECT_EQ(mouse(513, a), 1);
  EXPECT_EQ(mouse(514, a), 1);
  EXPECT_EQ(Areas(), Rects({Cell(1, 1)}));
  EXPECT_EQ(mouse(513, a), 1);
  EXPECT_EQ(mouse(512, b), 1);
  EXPECT_TRUE(c_->dragging());
  SHORT handled = 7;
  EXPECT_EQ(c_->Captured_Map2DView_Key(256, 27, packed(b), &handled), S_OK);
  EXPECT_EQ(handled, 1);
  EXPECT_FALSE(c_->dragging());
  EXPECT_EQ(mouse(514, b), 0);
  EXPECT_EQ(mouse(513, b), 1);
  EXPECT_EQ(mouse(512, a), 1);
  EXPECT_EQ(mouse(514, a), 1);
  EXPECT_EQ(Areas(), Rects({Cell(1, 1), Cell(2, 1)}));
}

// The band is drawn inverted on the window that holds the mouse: drawing it
// again, as the next move does, gives the map its pixels back.
TEST_F(GridSelectionTest, TheBandDrawnTwiceRestoresThePixels) {
  Start();
  HWND w = CreateWindowExW(0, u"STATIC", u"Map", WS_VISIBLE, 0, 0, 200, 150, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(w, nullptr);
  HDC dc = GetDC(w);
  for (int y = 0; y < 150; y += 3)
    for (int x = 0; x < 200; x += 5) SetPixel(dc, x, y, RGB(x, y, 128));
  auto pixels = [&] {
    std::vector<COLORREF> out;
    for (int y = 0; y < 150; ++y)
      for (int x = 0; x < 200; ++x) out.push_back(GetPixel(dc, x, y));
    return out;
  };
  const auto before = pixels();
  SetCapture(w);
  EXPECT_EQ(SelectionWindow(*c_), w);
  StartSelection(*c_, {20, 20});
  TrackSelection(*c_, {60, 50});
  const auto once = pixels();
  EXPECT_NE(once, before);
  // The band's sides: the start row and column, the corner row and column.
  EXPECT_NE(GetPixel(dc, 40, 20), before[20 * 200 + 40]);
  EXPECT_NE(GetPixel(dc, 20, 35), before[35 * 200 + 20]);
  EXPECT_NE(GetPixel(dc, 60, 35), before[35 * 200 + 60]);
  EXPECT_NE(GetPixel(dc, 40, 50), before[50 * 200 + 40]);
  EXPECT_EQ(GetPixel(dc, 40, 35), before[35 * 200 + 40]);
  TrackSelection(*c_, {150, 120});
  DrawRubberBand(w, {20, 20}, {150, 120});
  EXPECT_EQ(pixels(), before);
  DrawRubberBand(w, {20, 20}, {150, 120});  // back as the drag left it
  // A cancelled band leaves nothing either.
  TrackSelection(*c_, {90, 90});
  CancelSelection(*c_);
  EXPECT_EQ(pixels(), before);
  EXPECT_EQ(GetCapture(), nullptr);
  ReleaseDC(w, dc);
  DestroyWindow(w);
}

// The quadrangle items while the tab is up: what the settings change, by id
// or by name, and what leaving puts back.
TEST_F(GridSelectionTest, QuadrangleItemsFollowTheTab) {
  constexpr LONG A = kSelectionOutlineItem, B = kQuadrangleBorderItem;
  struct Case {
    const char* name;
    bool all;
    bool aShown, bShown;
    const char* list;
    bool preference;
    const char* entering;
    const char* leaving;
  };
  const Case cases[] = {
      {"by id, both to switch", true, false, true, "", true, "11850410 on; 18840000 off; Refresh",
       "11850410 off; 18840000 on; Refresh"},
      {"by id, nothing to switch", true, true, false, "", true, "", ""},
      {"by id, only the borders", true, true, true, "", true, "18840000 off; Refresh", "18840000 on; Refresh"},
      {"by name", false, false, true, "Roads,Export Areas,Quad Borders", true,
       "\"Export Areas\" on; \"Quad Borders\" off; Refresh", "\"Export Areas\" off; \"Quad Borders\" on; Refresh"},
      {"by name, the borders not listed", false, false, true, "Roads,Export Areas", true, "\"Export Areas\" on; Refresh",
       "\"Export Areas\" off; Refresh"},
      {"preference off", true, false, true, "", false, "", ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    WithDisplay();
    display_->all = k.all;
    display_->shown = {{A, k.aShown}, {B, k.bShown}};
    display_->names = {{A, "Export Areas"}, {B, "Quad Borders"}};
    display_->list = k.list;
    cookie_ = Load();
    c_ = C(cookie_);
    c_->gridSelection().quadranglePreference = k.preference;
    HostControl(cookie_)->SetPageFactory(pages_.Factory());
    F().ShowTab(cookie_, true);
    EXPECT_EQ(Joined(display_->calls), k.entering);
    display_->calls.clear();
    // LayersOn while in: nothing more to change.
    c_->Component_LayersOn();
    EXPECT_EQ(Joined(display_->calls), "");
    F().ShowTab(cookie_, false);
    EXPECT_EQ(Joined(display_->calls), k.leaving);
    EXPECT_EQ(display_->shown[A], k.aShown);
    EXPECT_EQ(display_->shown[B], k.bShown);
    // Hidden, LayersOff does nothing; shown again, LayersOff leaves.
    display_->calls.clear();
    c_->Component_LayersOff();
    EXPECT_EQ(Joined(display_->calls), "");
    F().ShowTab(cookie_, true);
    display_->calls.clear();
    c_->Component_LayersOff();
    EXPECT_EQ(Joined(display_->calls), k.leaving);
    F().UnloadComponent(cookie_);
    cookie_ = 0;
    host::OwnComponent::Unlist(F(), kDisplayCookie, {});
    display_.reset();
  }
}

// Quadrangles from the host's "Quad Border Polygons" data set, named by
// their texts; the codes of each missing piece.
TEST_F(GridSelectionTest, QuadranglesFromTheHostsDataSet) {
  Start();
  const geoRect q1{0x9A000000, 0x6A000000, 0x9A100000, 0x6A100000};
  const geoRect q2{0x9A100000, 0x6A000000, 0x9A200000, 0x6A100000};
  EXPECT_EQ(SelectQuadrangles(*c_, q1), kNoQuadrangleSource);
  ScriptedSource source;
  source.Add(q1, {"Vaduz", "LI"});
  source.Add(q2, {"Schaan"});
  source.Add(q1, {"Vaduz again"});
  source.AddPoints({{1, 1}, {2, 2}});  // two points: no rectangle
  services_ = std::make_unique<host::ExportServices>(F(), host_);
  host::ExportServices::DataSet quads;
  quads.name = "USGS Quad Border Polygons";
  quads.connection = &source;
  services_->AddDataSet(quads);
  EXPECT_EQ(SelectQuadrangles(*c_, q1), 0);
  ASSERT_EQ(c_->areas().Count(), 2);
  std::string name;
  c_->areas().AreaAt(0).Name(&name);
  EXPECT_EQ(name, "Vaduz");
  EXPECT_EQ(R(c_->areas().AreaAt(1).GetRect()), R(q2));
  EXPECT_EQ(source.began, 1);
  EXPECT_EQ(source.ended, 1);
  source.refuse = true;
  EXPECT_EQ(SelectQuadrangles(*c_, q1), kNoQuadrangleSource);
  source.refuse = false;
  F().Withhold(host::kMapComponentCookie, IID_IVantrel_Map2DView_Window);
  EXPECT_EQ(SelectQuadrangles(*c_, q1), kExportHostFailure);
  c_->UnregisterDataConnection();
  EXPECT_EQ(SelectQuadrangles(*c_, q1), kNoDataConnection);
}

}  // namespace
