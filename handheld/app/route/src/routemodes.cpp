// The route modes of the map view: entering them, the points tapped in
// them, the undo and calculate buttons, and the warning about maps of
// different sources.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "helpers/window.h"
#include "mapview/interact.h"
#include "mapview/mapview.h"
#include "platform/sound.h"
#include "qarnhh/msgpanel.h"
#include "qarnhh/resource_ids.h"
#include "qarnhh/resources.h"
#include "routes/createroute.h"
#include "routes/routemap.h"
#include "routes/tracking.h"
#include "settings/settings.h"

// A block grown and shrunk with realloc, holding g_routePointCount entries in travel order. It can
// be larger than the count needs after a refused shrink, so the count decides what is valid.
RoutePoint* g_routePoints = nullptr;
std::int16_t g_routePointCount = 0;
// -1 means no selection. While it is set and the stage is not 2, a tapped point goes in before the
// last one and this index moves up with the shift.
std::int16_t g_routeStopSelection = -1;
std::int16_t g_routeFinishSelection = -1;
// -1 means taps are refused. RouteStartCreate sets 0, where a tapped point goes to the front of
// the list.
std::int32_t g_routeStage = -1;
std::uint8_t g_rubberBand = 0;

namespace {

constexpr int kButtonSize = 24;
// A one-shot switch for tests: the next growth in RouteAddTappedPoint acts as if memory had run
// out.
bool g_failNextGrowth = false;

// Cuts the name at 31 characters. The buffer starts zeroed and is copied whole, so the stored name
// is terminated and its tail holds no old text.
void SetPointName(RoutePoint& point, const char16_t* name) {
  char16_t text[32] = {};
  for (int i = 0; i < 31 && name[i]; ++i) text[i] = name[i];
  std::memcpy(point.fields, text, sizeof text);
}

// Decimal digits and the minus sign are ASCII, so widening them one by one is enough: u"Point" and
// 2 give u"Point2".
std::u16string Numbered(const char16_t* prefix, long n) {
  std::u16string out = prefix;
  for (char c : std::to_string(n)) out += static_cast<char16_t>(c);
  return out;
}

// The warning before a road route over maps of different sources: true to
// go on. Either button stores whether to warn again.
BOOL SourcesWarningProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG:
      return TRUE;
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      if (id == IDC_ROUTEWARN_END || id == IDC_ROUTEWARN_CONTINUE) {
        const bool dontShow = IsDlgButtonChecked(dialog, IDC_ROUTEWARN_DONTSHOW) == BST_CHECKED;
        qarnhh::SettingsSetWarnForRouting(dontShow ? 0 : 1);
        EndDialog(dialog, id);
        return TRUE;
      }
      // Leaving without a button counts as ending, and the stored warning setting stays as it was.
      if (id == IDCANCEL) {
        EndDialog(dialog, IDC_ROUTEWARN_END);
        return TRUE;
      }
      return FALSE;
    }
    default:
      return FALSE;
  }
}

// The right and bottom edges of a RECT are exclusive, hence the extra 1. Points (10,20) and (30,5)
// with margin 8 give left 2, top -3, right 39, bottom 29.
void InvalidateAround(HWND window, POINT a, POINT b, int margin) {
  RECT r{std::min(a.x, b.x) - margin, std::min(a.y, b.y) - margin, std::max(a.x, b.x) + margin + 1,
         std::max(a.y, b.y) + margin + 1};
  InvalidateRect(window, &r, FALSE);
}

POINT Project(MapView* view, geoPoint g) {
  devPoint p{};
  MapProjectPoint(view, g, &p);
  return POINT{p.x, p.y};
}

}  // namespace

// Works as a toggle: asking for the mode that is already on leaves it, and asking while a
// different mode is on beeps. The questions come before the mode and the points are touched, so a
// refusal keeps both.
void RouteStartCreate(std::int32_t mode) {
  MapView* view = MapViewGet();
  if (!view) return;
  if (view->mode == mode) {
    MapViewEndModes(view);
    return;
  }
  if (view->mode != kModeNormal) {
    MessageBeep(MB_ICONEXCLAMATION);
    return;
  }
  HWND main = MapViewMainWindow();
  if (TrackingGetState() || TrackingIsToLocation()) {
    if (MessageBoxW(main, u"Creating a new route will end tracking. Continue?", u"Create Route",
                    MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
      return;
    // TrackingStop takes the target off the view but leaves the route and location flags set;
    // without TrackingClear the program would still report tracking.
    TrackingStop();
    TrackingClear();
  }
  if (mode == kModeRoadRoute && view->differentlyNamed && qarnhh::SettingsGetWarnForRouting()) {
    if (DialogBoxParamW(QarnHHInstance(), MAKEINTRESOURCE(IDD_ROUTE_SOURCES_WARNING), main, SourcesWarningProc,
                        0) != IDC_ROUTEWARN_CONTINUE)
      return;
  }
  view->mode = mode;
  // Points of an earlier route go before the stage opens the list to taps again.
  RoutePointsFree();
  g_routeStage = 0;
  RouteDrawModeButtons(main, mode);
  MsgPanelShow(u"Tap map to set start position.", nullptr, kMsgPanelOpen);
}

// Returns 1 when the point was added, and 0 when no route is being made, the list is full or
// memory ran out.
std::int32_t RouteAddTappedPoint(POINT at) {
  MapView* view = MapViewGet();
  if (!view || g_routeStage == -1) return 0;
  const int count = g_routePointCount;
  int index = count;
  // With 3 points held, stage 0 inserts at 0, a stop selection outside stage 2 inserts at 2, just
  // before the last point, and otherwise the point is appended at 3.
  if (g_routeStage == 0)
    index = 0;
  else if (g_routeStage != 2 && g_routeStopSelection != -1)
    index = count > 0 ? count - 1 : 0;
  if (count >= kMaxRoutePoints) {
    MessageBoxW(MapViewMainWindow(), u"Maximum number of route segments.", u"Create Route",
                MB_OK | MB_ICONINFORMATION);
    return 0;
  }
  RoutePoint* grown = nullptr;
  // The result goes to its own pointer because a failed realloc returns null and keeps the old
  // block, which g_routePoints must still own.
  if (!g_failNextGrowth) grown = static_cast<RoutePoint*>(std::realloc(g_routePoints, sizeof(RoutePoint) * (count + 1)));
  g_failNextGrowth = false;
  if (!grown) {
    // The points held stay as they were.
    MsgPanelShow(u"Insufficient memory.", nullptr, kMsgPanelOpen);
    return 0;
  }
  g_routePoints = grown;
  // The ranges overlap, so memmove is needed. With 3 points and index 2, one entry moves from 2 to
  // 3, into the room just gained.
  if (index < count) std::memmove(&g_routePoints[index + 1], &g_routePoints[index], sizeof(RoutePoint) * (count - index));
  if (g_routeStopSelection != -1 && g_routeStage != 2) ++g_routeStopSelection;
  RoutePoint& point = g_routePoints[index];
  // The slot holds either a copy of the shifted entry or uninitialised memory, so it is cleared
  // before it is filled.
  point = RoutePoint{};
  char16_t name[32] = {};
  // A feature found at the tap names the point; otherwise it is named by its one-based place in
  // the list, so index 1 becomes "Point2".
  if (MapPickRouteTrack(view, name, at, 32, 1) && name[0])
    SetPointName(point, name);
  else
    SetPointName(point, Numbered(u"Point", index + 1).c_str());
  MapDeprojectPoint(view, devPoint{at.x, at.y}, &point.at);
  g_routePointCount = static_cast<std::int16_t>(count + 1);
  return 1;
}

void RoutePointListRemoveLast() {
  MapView* view = MapViewGet();
  const int count = g_routePointCount;
  if (count <= 0 || !g_routePoints) {
    MessageBeep(MB_ICONASTERISK);
    return;
  }
  HWND main = MapViewMainWindow();
  // The last remaining point takes its own path, which keeps the realloc below from being asked
  // for zero bytes. Its position is copied first because the repaint needs it after the free.
  if (count == 1) {
    const geoPoint only = g_routePoints[0].at;
    RoutePointsFree();
    g_routeStage = 0;
    if (view) {
      const POINT p = Project(view, only);
      InvalidateAround(main, p, p, 8);
    }
    return;
  }
  // Both ends of the vanishing segment are read before the block shrinks, since the last entry
  // lies outside it afterwards.
  const geoPoint a = g_routePoints[count - 2].at, b = g_routePoints[count - 1].at;
  // Shrinking cannot fail to keep the points; a refused realloc leaves the
  // larger block, which is as good.
  if (auto* shrunk = static_cast<RoutePoint*>(std::realloc(g_routePoints, sizeof(RoutePoint) * (count - 1))))
    g_routePoints = shrunk;
  g_routePointCount = static_cast<std::int16_t>(count - 1);
  // Going from 4 points to 3, a stop selection of 4 becomes 3, while a finish selection of 4 is
  // dropped to -1.
  if (g_routeStopSelection > g_routePointCount) g_routeStopSelection = g_routePointCount;
  if (g_routeFinishSelection > g_routePointCount) g_routeFinishSelection = -1;
  if (view) InvalidateAround(main, Project(view, a), Project(view, b), 8);
}

// The dialog works from the tapped points, so they are freed after it returns, whatever its
// outcome.
void RouteCreateDialogRun() {
  MapView* view = MapViewGet();
  if (!view) return;
  CreateRouteDialogRun(g_routePointCount, g_routePoints, view->mode == kModeDirectRoute ? 1 : 0);
  RoutePointsFree();
}

// A mode other than the two route modes draws both buttons in their off look.
void RouteDrawModeButtons(HWND window, std::int32_t mode) {
  const RECT first = MapViewRegion(kRegionCalculate), second = MapViewRegion(kRegionUndo);
  int a = IDB_ROUTE_BUTTON_OFF, b = IDB_ROUTE_UNDO_OFF;
  if (mode == kModeDirectRoute || mode == kModeRoadRoute) {
    a = mode == kModeDirectRoute ? IDB_ROUTE_DIRECT : IDB_ROUTE_ROAD;
    b = IDB_DISTANCE_UNDO;
  }
  qarnhh::DrawBitmapResource(window, QarnHHInstance(), a, first.left, first.top, kButtonSize);
  qarnhh::DrawBitmapResource(window, QarnHHInstance(), b, second.left, second.top, kButtonSize);
}

// Draws the point list, not g_routePoints, and needs at least two points to have a segment.
void DrawRubberBand(HWND window) {
  MapView* view = MapViewGet();
  const geoPoint* points = PointListPoints();
  const int count = PointListCount();
  if (!g_rubberBand || !view || count < 2 || !points) return;
  HDC dc = GetDC(window);
  HGDIOBJ old = SelectObject(dc, GetStockObject(BLACK_PEN));
  POINT previous = Project(view, points[0]);
  for (int i = 1; i < count; ++i) {
    const POINT p = Project(view, points[i]);
    const POINT line[2] = {previous, p};
    Polyline(dc, line, 2);
    previous = p;
  }
  // The old pen goes back before the DC is released. BLACK_PEN is a stock object and needs no
  // deletion.
  SelectObject(dc, old);
  ReleaseDC(window, dc);
}

std::u16string routes_test::RoutePointName(std::int32_t index) {
  if (index < 0 || index >= g_routePointCount || !g_routePoints) return {};
  char16_t text[32];
  std::memcpy(text, g_routePoints[index].fields, sizeof text);
  // Ends the text even if the stored field has no terminator.
  text[31] = 0;
  return text;
}

void routes_test::FailNextRoutePointGrowth() { g_failNextGrowth = true; }
