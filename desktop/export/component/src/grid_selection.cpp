// The selection on the map in grid mode (component/grid_selection.h).
#include "component/grid_selection.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>

#include "component/component.h"
#include "component/host_lookup.h"
#include "export/mapareas.h"
#include "export/protocol.h"
#include "export/res/resource.h"
#include "export/selectiongrid.h"
#include "component/app.h"
#include "component/saved_areas.h"
#include "platform/comptr.h"
#include "platform/variant.h"

using platform::com::ComPtr;
using platform::com::Variant;

namespace {

// The query the selection makes of a grid or quadrangle source: a pick
// (kind 1) at the rectangle, at the view's zoom level, into a record of
// kind 5, class 2, with room for 256 points and no names.
constexpr std::int32_t kPickQuery = 1;
constexpr std::int32_t kSelectionRecordKind = 5;
constexpr std::uint32_t kSelectionRecordClass = 2;
constexpr std::int32_t kSelectionPointRoom = 256;

// Yields an empty pointer when the host does not supply the interface, so every caller tests the
// result before using it.
template <class I>
ComPtr<I> LookUp(IUnknown* framework, const IID& iid) {
  ComPtr<I> out;
  void* p = nullptr;
  if (QueryHostInterface(framework, iid, &p)) out.Adopt(static_cast<I*>(p));
  return out;
}

// The wait cursor for the life of the object.
class WaitCursor {
 public:
  // SetCursor hands back the cursor it replaces, which the destructor puts back. Objects may nest,
  // as when FinishSelection calls SelectGridCells: the inner one saves and restores the wait
  // cursor, the outer one the user's.
  WaitCursor() : old_(SetCursor(LoadCursorW(nullptr, IDC_WAIT))) {}
  ~WaitCursor() { SetCursor(old_); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

 private:
  HCURSOR old_;
};

// The control's refresh after the selected areas changed: command 3 with
// their size estimate.
void RefreshControl(CKelvoExport_Component& c) {
  c.SendControl(control_command::kRefresh, Variant::I4(static_cast<LONG>(c.areas().TotalSize())), Variant());
}

// A text the host handed over, freed.
std::string TakeText(BSTR text) {
  // The text is copied before the BSTR is released; the caller must neither use nor free the BSTR
  // afterwards.
  std::string out = platform::com::NarrowFromBstr(text);
  SysFreeString(text);
  return out;
}

void RedrawGrid(CKelvoExport_Component& c) { c.dataConnections().Grid().Redraw(); }

// The result record and the pick query over it.
struct SelectionQuery {
  // The query points at the record and the record at the points buffer, all inside this object. It
  // must outlive the query, and a copy would still point into the object it was copied from. The
  // buffer's size and the capacity told to the source come from the same constant and must stay
  // equal.
  SelectionQuery(const geoRect& rect, LONG level) : points(kSelectionPointRoom) {
    record.kind = kSelectionRecordKind;
    record.classCode = kSelectionRecordClass;
    record.points = points.data();
    record.pointCapacity = kSelectionPointRoom;
    record.nameCount = 0;
    query.kind = kPickQuery;
    query.level = level;
    query.rect = rect;
    query.state = 0;
    query.result = &record;
  }
  std::vector<geoPoint> points;
  ztFeatureRecord record{};
  ztQuery query{};
};

// The view's zoom level; false without the map view.
bool ViewLevel(CKelvoExport_Component& c, LONG* level) {
  auto get = LookUp<IVantrel_Map2D_Get>(c.framework(), IID_IVantrel_Map2D_Get);
  double scale = 0;
  return get && SUCCEEDED(get->Map2D_Get_Zoom(level, &scale));
}

// The quadrangles' data connection: that of the host's first data set named
// with kQuadrangleDataSet; null without one.
ztDataConnection* QuadrangleSource(CKelvoExport_Component& c) {
  // The name test is a case-sensitive substring search. A data set whose name cannot be read, or
  // that matches but gives no connection, is passed over and the search goes on.
  auto server = LookUp<IVantrel_DataServer>(c.framework(), IID_IVantrel_DataServer);
  LONG count = 0;
  if (!server || FAILED(server->DataServer_GetDataSetCount(&count))) return nullptr;
  for (LONG i = 0; i < count; ++i) {
    BSTR name = nullptr;
    if (FAILED(server->DataServer_GetDataSetName(i, &name)) || name == nullptr) continue;
    const std::string text = TakeText(name);
    if (text.find(kQuadrangleDataSet) == std::string::npos) continue;
    ztDataConnection* connection = nullptr;
    if (SUCCEEDED(server->DataServer_GetDataSetConnection(i, &connection)) && connection) return connection;
  }
  return nullptr;
}

// Sorts two opposite corners, whichever way the user dragged: (30,10) and (10,40) become (10,10)
// and (30,40).
void Normalise(POINT a, POINT b, POINT* topLeft, POINT* bottomRight) {
  *topLeft = {std::min(a.x, b.x), std::min(a.y, b.y)};
  *bottomRight = {std::max(a.x, b.x), std::max(a.y, b.y)};
}

// Clears the band's points and its dragging state; cancelled, moved and clickConsumed are left as
// they are, for the callers to manage.
void ResetBand(GridSelection& g) {
  g.start = g.current = g.corner = POINT{};
  g.dragging = false;
}

// A click without a drag: the selected cell under the point is removed; with
// none there the cell under the point is selected, and an error goes to the
// control. True when the click did either.
bool ClickCell(CKelvoExport_Component& c, POINT point) {
  auto window = LookUp<IVantrel_Map2DView_Window>(c.framework(), IID_IVantrel_Map2DView_Window);
  geoPoint at{};
  if (!window || FAILED(window->Map2DView_Window_ScreenToMap(point, &at))) return false;
  const int under = c.areas().FindContaining(at);
  // FindContaining gives the index of a selected area, or a negative number when none holds the
  // point; the index goes straight to Remove, before anything else can change the list.
  if (under >= 0) {
    WaitCursor wait;
    c.areas().Remove(under);
    c.dataConnections().Grid().Redraw();
    c.SendControl(control_command::kInformationText, Variant::NarrowText(""), Variant());
    return true;
  }
  // The point becomes a rectangle of no width or height, so a click runs through the same pick
  // query as a drag.
  const LONG code = SelectGridCells(c, geoRect{at.x, at.y, at.x, at.y}, true);
  if (code != 0) c.SendControl(control_command::kExportError, Variant::I4(code), Variant());
  return true;
}

}  // namespace

// --- The rubber band --------------------------------------------------------------------------

int PixelDistance(POINT a, POINT b) {
  // The subtraction is done in double so that far apart coordinates cannot overflow a LONG. The
  // result is cut, not rounded: offsets 3 and 4 give 5, offsets 1 and 1 give 1.
  const double dx = static_cast<double>(a.x) - b.x;
  const double dy = static_cast<double>(a.y) - b.y;
  return static_cast<int>(std::sqrt(dx * dx + dy * dy));
}

// R2_NOT inverts the pixels under the line, so drawing the same band a second time restores the
// map. Callers rely on this to erase, and must pass exactly the corners last drawn. When start and
// corner are equal the lines have no length and nothing appears.
void DrawRubberBand(HWND window, POINT start, POINT corner) {
  if (window == nullptr) return;
  HDC dc = GetDC(window);
  if (dc == nullptr) return;
  const int oldMode = SetROP2(dc, R2_NOT);
  // Across, then down; and down, then across: the rectangle's four sides.
  MoveToEx(dc, start.x, start.y, nullptr);
  LineTo(dc, corner.x, start.y);
  LineTo(dc, corner.x, corner.y);
  MoveToEx(dc, start.x, start.y, nullptr);
  LineTo(dc, start.x, corner.y);
  LineTo(dc, corner.x, corner.y);
  SetROP2(dc, oldMode);
  ReleaseDC(window, dc);
}

// GetCapture returns null when no window of the calling thread has the mouse; DrawRubberBand then
// does nothing.
HWND SelectionWindow(CKelvoExport_Component&) {
  // The host's map window holds the mouse while the user drags on it.
  return GetCapture();
}

void StartSelection(CKelvoExport_Component& c, POINT point) {
  GridSelection& g = c.gridSelection();
  g.start = g.current = g.corner = point;
  g.dragging = false;
  g.cancelled = false;
}

// Until the pointer is more than kDragThreshold pixels from the start, the gesture stays a click
// and nothing is drawn. Once past it, moving back near the start does not turn the drag into a
// click again.
void TrackSelection(CKelvoExport_Component& c, POINT point) {
  GridSelection& g = c.gridSelection();
  g.current = point;
  if (!g.dragging) {
    if (PixelDistance(g.start, g.current) <= kDragThreshold) return;
    g.dragging = true;
    // With the corner on the start, the first erase below has no band to remove and leaves the map
    // untouched.
    g.corner = g.start;
  }
  if (g.cancelled) return;
  const HWND window = SelectionWindow(c);
  DrawRubberBand(window, g.start, g.corner);  // the old band away
  DrawRubberBand(window, g.start, g.current);
  // Remembers the corner just drawn, since the next move, the finish or the cancel must erase this
  // very band.
  g.corner = g.current;
  static const HCURSOR cursor =
      LoadCursorW(CKelvoExportApp::Instance(), MAKEINTRESOURCEW(IDC_SELECT_AREA_CURSOR));
  if (auto view = LookUp<IVantrel_Map2DView_Window>(c.framework(), IID_IVantrel_Map2DView_Window))
    view->Map2DView_Window_SetCursor(cursor);
}

// Returns false when no drag was under way, so nothing was selected. After a drag it returns true
// even if the selection failed; the failure goes to the control as an error code.
bool FinishSelection(CKelvoExport_Component& c) {
  GridSelection& g = c.gridSelection();
  if (!g.dragging) {
    ResetBand(g);
    return false;
  }
  // The band goes before the cells are drawn, so nothing of it stays on the
  // map whatever the selection does.
  if (!g.cancelled) DrawRubberBand(SelectionWindow(c), g.start, g.corner);
  POINT topLeft{}, bottomRight{};
  Normalise(g.start, g.current, &topLeft, &bottomRight);
  ResetBand(g);
  auto view = LookUp<IVantrel_Map2DView_Window>(c.framework(), IID_IVantrel_Map2DView_Window);
  geoPoint northWest{}, southEast{};
  // Starts as a failure, so a missing view or a point that cannot be converted is reported without
  // a branch of its own.
  LONG code = kExportHostFailure;
  if (view && SUCCEEDED(view->Map2DView_Window_ScreenToMap(topLeft, &northWest)) &&
      SUCCEEDED(view->Map2DView_Window_ScreenToMap(bottomRight, &southEast))) {
    WaitCursor wait;
    code = SelectGridCells(c, geoRect{northWest.x, northWest.y, southEast.x, southEast.y}, true);
  }
  // SelectGridCells redraws the grid only when it succeeds, so the failing path has to do it here.
  if (code != 0) {
    RedrawGrid(c);
    c.SendControl(control_command::kExportError, Variant::I4(code), Variant());
  }
  return true;
}

// The order matters: the band is erased while the window still has the capture, because
// SelectionWindow finds the window through GetCapture. After ReleaseCapture there would be nothing
// to draw on.
void CancelSelection(CKelvoExport_Component& c) {
  GridSelection& g = c.gridSelection();
  // The band is taken off the map: it is drawn inverted and nothing else
  // would ever erase it.
  if (g.dragging && !g.cancelled) DrawRubberBand(SelectionWindow(c), g.start, g.corner);
  g.cancelled = true;
  ResetBand(g);
  ReleaseCapture();
}

// The caller owns the drag flag and keeps it between events: a button down sets it, a button up or
// Escape clears it. The result tells whether the event was handled here. The message numbers are
// the Windows values for key down, mouse move, left button down and left button up.
bool GridCaptureEvent(CKelvoExport_Component& c, LONG message, LONG key, POINT point, bool& drag) {
  constexpr LONG kKeyDown = 256, kMouseMove = 512, kButtonDown = 513, kButtonUp = 514, kEscape = 27;
  GridSelection& g = c.gridSelection();
  switch (message) {
    case kButtonDown:
      drag = true;
      StartSelection(c, point);
      g.moved = false;
      g.clickConsumed = false;
      return true;
    case kMouseMove:
      if (!drag) return false;
      TrackSelection(c, point);
      // Records that the threshold was passed, which is what the button up uses to choose between
      // FinishSelection and ClickCell. A press that shakes by a pixel or so within the threshold
      // still counts as a click.
      if (g.dragging) g.moved = true;
      return true;
    case kButtonUp: {
      // A drag dropped by Escape (or never begun here) ends with nothing.
      if (!drag) return false;
      bool handled = false;
      // A click marked as consumed selects nothing and is reported as not handled; the mark is
      // cleared so it affects one button up.
      if (g.clickConsumed) {
        g.clickConsumed = false;
      } else if (g.moved) {
        handled = FinishSelection(c);
      } else {
        handled = ClickCell(c, point);
        ResetBand(g);
      }
      drag = false;
      g.moved = false;
      return handled;
    }
    case kKeyDown:
      // Escape with no button press in progress is not handled here.
      if (key != kEscape || !drag) return false;
      CancelSelection(c);
      drag = false;
      g.moved = false;
      return true;
    default:
      return false;
  }
}

// --- Cells and quadrangles ---------------------------------------------------------------------

bool FeatureRect(const ztFeatureRecord& feature, geoRect* rect) {
  // Index 2 is read below, so at least three points are needed, both by count and by capacity.
  if (feature.points == nullptr || feature.pointCount <= 2 || feature.pointCapacity <= 2) return false;
  const geoPoint a = feature.points[0];
  const geoPoint b = feature.points[2];
  // Points 0 and 2 are taken as opposite corners: (0,0), (10,0), (10,5), (0,5) gives the rectangle
  // 0,0 to 10,5. Written as a negation, the test also rejects NaN coordinates along with empty or
  // reversed rectangles.
  if (!(a.x < b.x && a.y < b.y)) return false;
  *rect = geoRect{a.x, a.y, b.x, b.y};
  return true;
}

// Runs the query and adds an area for each usable rectangle it yields. Returns -1 if the query
// cannot begin, and then EndQuery is not called; otherwise 0, even when nothing was added.
int AddQueriedAreas(ztDataConnection& source, ztQuery& query, ParameterSet* params, CKelvoExport_MapDrawData& areas,
                    bool withNames) {
  if (query.result == nullptr || source.BeginQuery(&query, 0, params) != 0) return -1;
  ztFeatureRecord& feature = *query.result;
  while (source.NextItem(0) == 0) {
    geoRect r{};
    // A rectangle already selected is skipped, so overlapping picks do not add the same cell
    // twice.
    if (!FeatureRect(feature, &r) || areas.FindByRect(r) >= 0) continue;
    const char* text0 = nullptr;
    const char* text1 = nullptr;
    if (withNames) {
      if (feature.nameCount > 0) text0 = feature.names[0];
      if (feature.nameCount > 1) text1 = feature.names[1];
    }
    areas.AddArea(r, text0, text1);
  }
  source.EndQuery(0);
  return 0;
}

// Adds to the areas already selected rather than replacing them, and returns 0 or an error code.
// With notify false the caller must redraw the grid itself, which lets several picks share one
// redraw.
LONG SelectGridCells(CKelvoExport_Component& c, const geoRect& rect, bool notify) {
  ztDataConnection* grid = c.dataConnections().Grid().Connection();
  if (grid == nullptr) return kNoDataConnection;
  LONG level = 0;
  if (!ViewLevel(c, &level)) return kExportHostFailure;
  WaitCursor wait;
  SelectionQuery q(rect, level);
  std::int32_t rectMode = 1;
  ParameterSet params;
  params.AddParameter(SelectionGridDataConnection::kModeRect, &rectMode);
  if (AddQueriedAreas(*grid, q.query, &params, c.areas(), false) != 0) return kGridQueryFailed;
  if (c.gridSelection().singleArea) c.areas().MergeToUnion();
  if (notify) {
    RefreshControl(c);
    RedrawGrid(c);
  }
  return 0;
}

// Works like SelectGridCells but reads the quadrangle source, keeps the names and redraws the
// component's own connection instead of the grid. A query that cannot begin gives the same code as
// a missing source.
LONG SelectQuadrangles(CKelvoExport_Component& c, const geoRect& rect) {
  ztDataConnection* source = QuadrangleSource(c);
  if (source == nullptr) return kNoQuadrangleSource;
  if (!c.dataConnections().Own().Registered()) return kNoDataConnection;
  auto window = LookUp<IVantrel_Map2DView_Window>(c.framework(), IID_IVantrel_Map2DView_Window);
  LONG level = 0;
  if (!window || !ViewLevel(c, &level)) return kExportHostFailure;
  WaitCursor wait;
  SelectionQuery q(rect, level);
  std::memcpy(q.query.key, c.gridSelection().quadrangleKey, sizeof q.query.key);
  ParameterSet params;
  if (AddQueriedAreas(*source, q.query, &params, c.areas(), true) != 0) return kNoQuadrangleSource;
  if (c.gridSelection().singleArea) c.areas().MergeToUnion();
  RefreshControl(c);
  c.dataConnections().Own().Redraw();
  return 0;
}

// --- The grid, the current map, the display items -----------------------------------------------

void SetSelectionGrid(CKelvoExport_Component& c, const std::vector<geoRect>& bounds, double gridSize, int maxMag,
                      int minMag) {
  // The settings are stored before the grid is looked up, so they are kept even when there is no
  // grid connection to apply them to.
  GridSelection& g = c.gridSelection();
  g.gridBounds = bounds;
  g.gridSize = gridSize;
  g.gridMaxMag = maxMag;
  g.gridMinMag = minMag;
  // The cast gives null both for a missing connection and for one of another type.
  auto* grid = dynamic_cast<SelectionGridDataConnection*>(c.dataConnections().Grid().Connection());
  if (grid == nullptr) return;
  grid->RemoveAllRects();
  for (const geoRect& r : bounds)
    if (!grid->AddRect(r)) break;
  // A size the grid cannot step by keeps the spacing it has.
  grid->SetSpacing(gridSize);
  // The lower level goes first here, the reverse of this function's own parameter order.
  grid->SetLevelRange(minMag, maxMag);
}

void ShowCurrentMapAreasOnGrid(CKelvoExport_Component& c, const std::string& path) {
  geoRect whole{};
  std::int32_t level = -1;
  std::multimap<std::uint16_t, geoRect> tiles;
  if (!path.empty() && GetMapFileTiles(path.c_str(), &whole, &level, &tiles)) {
    const LONG gridLevel = c.gridNumber();
    // The tile map is keyed by 16 bits; without this check 65536 would wrap to 0 and -1 to 65535,
    // and tiles of the wrong level would be selected.
    if (gridLevel >= 0 && gridLevel <= 0xFFFF) {
      const auto range = tiles.equal_range(static_cast<std::uint16_t>(gridLevel));
      for (auto it = range.first; it != range.second; ++it) {
        const geoRect& t = it->second;
        // A tile narrower than the two insets has no cell inside it.
        if (t.xmax - t.xmin <= 2 * kTileInset || t.ymax - t.ymin <= 2 * kTileInset || t.xmax < t.xmin ||
            t.ymax < t.ymin)
          continue;
        // The result is ignored so that one failed tile does not stop the others, and notify is
        // false because the grid is redrawn once at the end.
        SelectGridCells(c, geoRect{t.xmin + kTileInset, t.ymin + kTileInset, t.xmax - kTileInset, t.ymax - kTileInset},
                        false);
      }
    }
    ZoomToRect(c, whole);
  }
  RedrawGrid(c);
}

// If the host reports that all items are available, the item is switched by number. Otherwise it
// is switched by name, and only if that name is in the host's comma-separated list.
bool SetDisplayItem(IVantrel_DisplaySettings* settings, LONG item, bool on) {
  if (settings == nullptr) return false;
  const VARIANT_BOOL show = on ? VARIANT_TRUE : VARIANT_FALSE;
  VARIANT_BOOL all = VARIANT_FALSE;
  if (SUCCEEDED(settings->DisplaySettings_AllItems(&all)) && all != VARIANT_FALSE)
    return SUCCEEDED(settings->DisplaySettings_ShowItem(item, show));
  BSTR name = nullptr;
  BSTR names = nullptr;
  if (settings->DisplaySettings_ItemName(item, &name) != S_OK || name == nullptr) return false;
  const std::string wanted = TakeText(name);
  bool listed = false;
  if (SUCCEEDED(settings->DisplaySettings_Names(&names)) && names != nullptr) {
    const std::string list = TakeText(names);
    std::size_t from = 0;
    // For "ab,cd" the passes compare "ab" from 0 and "cd" from 3, then from becomes 6, past the
    // length of 5, and the loop ends. Entries must match in full, and blanks around a comma are
    // not trimmed.
    while (!listed && from <= list.size()) {
      std::size_t to = list.find(',', from);
      if (to == std::string::npos) to = list.size();
      listed = list.compare(from, to - from, wanted) == 0 && !wanted.empty();
      from = to + 1;
    }
  }
  if (!listed) return false;
  BSTR text = platform::com::BstrFromNarrow(wanted);
  const HRESULT hr = settings->DisplaySettings_ShowNamed(text, show);
  SysFreeString(text);
  return SUCCEEDED(hr);
}

void CKelvoExport_Component::ShowQuadrangleItems(bool on) {
  if (!gridSelection_.quadranglePreference) return;
  auto settings = LookUp<IVantrel_DisplaySettings>(framework_.get(), IID_IVantrel_DisplaySettings);
  if (!settings) return;
  auto shown = [&](LONG item) {
    VARIANT_BOOL v = VARIANT_FALSE;
    return SUCCEEDED(settings->DisplaySettings_IsShown(item, &v)) && v != VARIANT_FALSE;
  };
  bool changed = false;
  // These flags record which items this method itself changed, and they last between calls.
  // Switching off then undoes just those changes and leaves alone what the user had already set.
  std::uint8_t& outlines = quadrangleFlags_[0];
  std::uint8_t& borders = quadrangleFlags_[1];
  if (on) {
    if (!shown(kSelectionOutlineItem) && SetDisplayItem(settings.get(), kSelectionOutlineItem, true)) {
      outlines = 1;
      changed = true;
    }
    // The border works the opposite way from the outline: it is hidden when switching on and shown
    // again when switching off.
    if (shown(kQuadrangleBorderItem) && SetDisplayItem(settings.get(), kQuadrangleBorderItem, false)) {
      borders = 1;
      changed = true;
    }
  } else {
    if (outlines) {
      SetDisplayItem(settings.get(), kSelectionOutlineItem, false);
      outlines = 0;
      changed = true;
    }
    if (borders) {
      SetDisplayItem(settings.get(), kQuadrangleBorderItem, true);
      borders = 0;
      changed = true;
    }
  }
  if (changed) settings->DisplaySettings_Refresh();
}
