// The user's hand on the map: the layout of the screen regions, the zoom
// keys, pen taps and drags, the corner buttons of the tap modes and the
// Tools commands that enter and leave those modes.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "find/find.h"
#include "helpers/window.h"
#include "internal.h"
#include "map/view.h"
#include "mapview/interact.h"
#include "platform/gdi.h"
#include "platform/sound.h"
#include "qarnhh/gpslink.h"
#include "qarnhh/msgpanel.h"
#include "qarnhh/resources.h"
#include "routes/routemap.h"
#include "routes/trackdlg.h"
#include "waypoint/dialog.h"
#include "waypoint/symbol.h"

using qarnhh::mapview_detail::Counts;
using qarnhh::mapview_detail::G;
using qarnhh::mapview_detail::I;

namespace {

// Side in pixels of the square corner buttons. MapViewLayout sizes their regions with it and
// EnterDistance draws the bitmaps with it, so the touch area matches the picture.
constexpr int kButtonSize = 24;
// Pixels the pen may stray along either axis and still count as a tap: an offset of (5, 5) is a
// tap, (6, 0) starts a drag.
constexpr int kDragThreshold = 5;

// Right and bottom edges are excluded, so an empty rectangle holds no point. Setting a region to
// RECT{} is therefore enough to switch it off for hit testing.
bool Inside(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

// Empty rectangles, such as a pushpin region that has been cleared, ask for no repaint. FALSE
// leaves the background unerased before the paint.
void Invalidate(const RECT& r) {
  if (r.right > r.left && r.bottom > r.top) InvalidateRect(G().main, &r, FALSE);
}

// The pressed look is an inversion: the same call draws the button back.
void InvertRegion(int region) {
  // Calls must come in pairs: PenDown inverts a region and records it in pressed, and PenUp
  // inverts that same region back.
  const RECT& r = I().regions[region];
  qarnhh::InvertWindowRect(G().main, r.left, r.top, r.right, r.bottom);
}

// A pen message's position: each half is a signed 16-bit number, so a pen
// dragged off the left or top edge gives a small negative coordinate.
POINT PenPoint(LPARAM position) {
  // A position of 0x000AFFFD gives x = -3 and y = 10. Without the signed casts the x would read
  // 65533.
  const auto word = static_cast<std::uint32_t>(position);
  return POINT{static_cast<std::int16_t>(word & 0xFFFF), static_cast<std::int16_t>(word >> 16)};
}

// Pen moves queued behind a pen down belong to the old gesture.
void RemovePendingMoves() {
  // The filter covers WM_MOUSEMOVE alone, so a pen up waiting in the queue still arrives.
  // PM_REMOVE is what lets the loop end, as each pass takes one message out.
  MSG msg{};
  while (PeekMessageW(&msg, G().main, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE)) {
  }
}

// Each byte becomes one UTF-16 unit. The step through unsigned char stops bytes above 127 from
// being sign-extended: 0xE9 gives 0x00E9, not 0xFFE9.
std::u16string Widen(const char* text) {
  std::u16string out;
  for (; *text; ++text) out += static_cast<char16_t>(static_cast<unsigned char>(*text));
  return out;
}

// The old box is invalidated before it is overwritten, or the pushpin would stay drawn there. The
// new box is 16 by 16 with the point at the middle of its bottom edge: a point of (100, 80) gives
// left 92, top 64, right 108, bottom 80.
void MovePushpin(POINT at) {
  auto& in = I();
  Invalidate(in.regions[kRegionPushpin]);
  in.pushpin = at;
  in.regions[kRegionPushpin] = RECT{at.x - 8, at.y - 16, at.x + 8, at.y};
  WaypointDrawSymbol(&in.regions[kRegionPushpin], IDB_PUSHPIN);
}

// Zooms one level in or out, searching on in that direction for a level
// with anything to show.
void Zoom(MapView* view, bool in) {
  // view->level stays untouched during the search; only the map's magnification moves, because the
  // query needs it at each candidate level. From level 12 zooming in, 13 is tried, then 14. If
  // both are empty the loop leaves 15 in level, so level and the map's magnification are both put
  // back to 12.
  auto& g = G();
  view->checkData = 0;
  const std::int32_t old = view->level;
  std::int32_t level = old;
  const int step = in ? 1 : -1;
  if ((in && old < 14) || (!in && old > 2)) {
    bool found = false;
    for (level = old + step; level >= 2 && level <= 14; level += step) {
      mapSetMag(g.map, static_cast<Int8>(level));
      if (qarnhh::mapview_detail::Query(view).any()) {
        found = true;
        break;
      }
    }
    if (!found) {
      view->checkData = 1;
      level = old;
      mapSetMag(g.map, static_cast<Int8>(old));
    }
  }
  char text[64];
  // An unchanged level means either that the limit, 2 or 14, was already reached or that no
  // further level had data. Both end in a beep without a redraw.
  if (level != old) {
    MapViewSetLevel(view, level);
    mapSetDirty(g.map, 1);
    std::snprintf(text, sizeof text, "Zooming %s to level %lu ...", in ? "in" : "out",
                  static_cast<unsigned long>(level));
    MsgPanelShow(Widen(text).c_str(), nullptr, kMsgPanelUpdate);
    MapViewRedraw(view);
  } else {
    MessageBeep(MB_ICONINFORMATION);
  }
  // The magnification is read back from the map after the redraw instead of being taken from
  // level, so the panel and lastLevelWithData agree with what the map holds.
  Int8 mag = 0;
  mapGetMag(g.map, &mag);
  view->lastLevelWithData = mag;
  std::snprintf(text, sizeof text, "At zoom %lu.", static_cast<unsigned long>(mag));
  MsgPanelShow(Widen(text).c_str(), nullptr, kMsgPanelUpdate);
}

// Without a GPS state there is no position to go to, and the view stays as it is.
void CentreOnGps(MapView* view) {
  if (!g_gpsState) return;
  geoPoint gps{};
  qarnhh::mapview_detail::GpsPosition(&gps);
  MapGotoPoint(view, gps, nullptr, 0);
  MapViewRestoreOverlayAreas(view);
  MapViewRedraw(view);
}

// Runs on pen up, after PenUp has drawn the pressed button back. MapViewHitTest has already
// matched the region to the mode, so the cases need little checking of their own.
void ButtonAction(MapView* view, int region) {
  switch (region) {
    case kRegionClose:
      // This region is hit only in distance mode, so the command finds the mode on and switches it
      // off.
      MapCommand(kCmdDistance);
      return;
    case kRegionUndo:
      // The undo button is shared: outside distance mode it is hit only in the two route modes, so
      // the other branch belongs to them.
      if (view->mode == kModeDistance)
        PointListRemoveLast();
      else
        RoutePointListRemoveLast();
      return;
    case kRegionCalculate:
      RouteCreateDialogRun();
      return;
    case kRegionPushpin: {
      // The middle of the bottom edge is the point MovePushpin was given: edges 92 and 108 give x
      // = 100 again. The box must be read before MapViewEndModes, which empties it.
      const RECT& r = I().regions[kRegionPushpin];
      WaypointDialogRunAt(POINT{(r.left + r.right) / 2, r.bottom});
      MapViewEndModes(view);
      return;
    }
    case kRegionTarget:
      MapGotoPoint(view, view->target, nullptr, 0);
      MapInvalidateMarkRect();
      if (g_gpsState) view->follow = 0;
      MapViewRedraw(view);
      return;
    case kRegionGpsMarker:
    case kRegionBearing:
      CentreOnGps(view);
      return;
    default:
      return;
  }
}

void PenDown(MapView* view, POINT at) {
  auto& in = I();
  // Everything a gesture needs is reset here, since PenMove and PenUp judge the pen by these
  // values. tap is the origin that drags are measured from.
  view->dragging = 0;
  view->tap = at;
  view->gotoMarkPending = 0;
  view->penDown = 1;
  view->penDownCentre = view->centre;
  view->penDownCentreSet = 1;
  // With the capture, moves and the pen up reach the main window even when the pen leaves it.
  // PenUp releases it.
  SetCapture(G().main);
  in.pressed = 0;
  // Only the tool modes give a button its pressed look. In normal mode a region gets no feedback
  // on pen down, but PenUp still finds it and acts on it.
  if (view->mode != kModeNormal) {
    if (const int region = MapViewHitTest(at, view->mode)) {
      in.pressed = region;
      InvertRegion(region);
      RemovePendingMoves();
      return;
    }
  }
  MapViewShowPosition(view, nullptr, at);
  RemovePendingMoves();
}

// The off-screen copy shifted under the pen, the uncovered strips white.
void PaintShifted(MapView* view, int dx, int dy) {
  auto& g = G();
  // With no off-screen copy there is nothing to shift, so the whole window is repainted instead.
  if (!g.memDC) {
    InvalidateRect(g.main, nullptr, FALSE);
    return;
  }
  const devRect& r = view->rect;
  const int w = r.right - r.left, h = r.bottom - r.top;
  // The source is the unshifted off-screen copy, not the window, so successive moves do not add
  // up: dx and dy are the whole distance from the pen down. With dx = 10 and dy = -4, the left 10
  // columns and the bottom 4 rows are uncovered and filled white.
  BitBlt(view->dc, r.left + dx, r.top + dy, w, h, g.memDC, r.left, r.top, SRCCOPY);
  auto* white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  if (dx > 0) {
    const RECT strip{r.left, r.top, r.left + dx, r.bottom};
    FillRect(view->dc, &strip, white);
  } else if (dx < 0) {
    const RECT strip{r.right + dx, r.top, r.right, r.bottom};
    FillRect(view->dc, &strip, white);
  }
  if (dy > 0) {
    const RECT strip{r.left, r.top, r.right, r.top + dy};
    FillRect(view->dc, &strip, white);
  } else if (dy < 0) {
    const RECT strip{r.left, r.bottom + dy, r.right, r.bottom};
    FillRect(view->dc, &strip, white);
  }
  // The rubber band lies over the window and the copy has just painted across it, so it is drawn
  // again.
  if (g_rubberBand) DrawRubberBand(g.main);
}

void PenMove(MapView* view, POINT at) {
  // A pen that went down on a button never drags the map, however far it slides.
  if (!view->penDown || I().pressed) return;
  const int dx = at.x - view->tap.x, dy = at.y - view->tap.y;
  // Once set, dragging holds until the gesture is over, so a pen that comes back within the
  // threshold still ends as a drag and not as a tap. The first step past the threshold also stops
  // following the receiver.
  if (!view->dragging) {
    if (std::abs(dx) <= kDragThreshold && std::abs(dy) <= kDragThreshold) return;
    view->dragging = 1;
    if (g_gpsState) view->follow = 0;
  }
  PaintShifted(view, dx, dy);
}

void PenUp(MapView* view, POINT at) {
  auto& in = I();
  // Copied before view->tap is cleared, because the pan below needs the starting point.
  const POINT tap = view->tap;
  view->penDown = 0;
  view->tap = POINT{};
  ReleaseCapture();
  // The region under the lifted pen decides the action. The order of the tests below matters: a
  // plain tap in normal mode, then a region, then a cancelled press, then a drag, and last a tap
  // in a tool mode.
  const int hit = MapViewHitTest(at, view->mode);
  if (view->mode == kModeNormal && !hit && !view->dragging) {
    MapViewPickInfo(view, at);
    return;
  }
  if (hit) {
    // The button is drawn back before its action runs, because the action may empty or move the
    // region that the second inversion needs.
    if (in.pressed) InvertRegion(in.pressed);
    in.pressed = 0;
    PlaySoundW(MAKEINTRESOURCE(IDS_SOUND_BUTTON), QarnHHInstance(), SND_RESOURCE | SND_ASYNC | SND_NODEFAULT);
    ButtonAction(view, hit);
    return;
  }
  // The pen went down on a button and was lifted off all regions: the press is cancelled and no
  // action follows.
  if (in.pressed) {
    InvertRegion(in.pressed);
    in.pressed = 0;
    return;
  }
  if (view->dragging) {
    // The centre moves against the pen so that the map seems to stick to it: a drag from (100,
    // 100) to (130, 90) pans by (-30, 10).
    MapViewPan(view, tap.x - at.x, tap.y - at.y);
    if (view->mode == kModeAddWaypoint) MovePushpin(at);
    MapViewRedraw(view);
    if (!view->endTargetSet && !view->nextTargetSet)
      MapViewShowPosition(view, u"New screen center is:", POINT{view->centreX, view->centreY});
    view->dragging = 0;
    return;
  }
  // Only a tap outside all active regions gets this far, and its meaning depends on the tool mode.
  switch (view->mode) {
    case kModeDistance:
      DistanceToolAddPoint(at);
      break;
    case kModeAddWaypoint:
      MovePushpin(at);
      break;
    case kModeDirectRoute:
    case kModeRoadRoute:
      RouteAddTappedPoint(at);
      g_routeStopSelection = g_routePointCount;
      g_routeStage = 2;
      qarnhh::mapview_detail::DrawRoutePoints(view);
      MsgPanelShow(u"Tap map to set stop or finish position.",
                   view->mode == kModeDirectRoute ? u"Tap flag icon to calculate route."
                                                  : u"Tap highway icon to calculate route.",
                   kMsgPanelUpdate);
      break;
    default:
      break;
  }
}

void EnterDistance(MapView* view) {
  auto& in = I();
  view->mode = kModeDistance;
  // The previous measurement is dropped on entry. The buttons are then drawn straight to the
  // window at the corners MapViewLayout worked out, so the layout must have run before.
  in.total = 0;
  in.firstPoint = 1;
  PointListFree();
  const RECT& close = in.regions[kRegionClose];
  const RECT& undo = in.regions[kRegionUndo];
  qarnhh::DrawBitmapResource(G().main, QarnHHInstance(), IDB_DISTANCE_CLOSE, close.left, close.top, kButtonSize);
  qarnhh::DrawBitmapResource(G().main, QarnHHInstance(), IDB_DISTANCE_UNDO, undo.left, undo.top, kButtonSize);
}

void EnterAddWaypoint(MapView* view) {
  view->mode = kModeAddWaypoint;
  // The pushpin starts in the middle of the display area, or at the receiver's place when
  // fixStatus is 2 or more.
  POINT at{(view->rect.left + view->rect.right) / 2, (view->rect.top + view->rect.bottom) / 2};
  if (g_gpsState && g_gpsState->fixStatus >= 2) {
    geoPoint gps{};
    qarnhh::mapview_detail::GpsPosition(&gps);
    devPoint p{};
    MapProjectPoint(view, gps, &p);
    at = POINT{p.x, p.y};
  }
  // Emptied first so that MovePushpin does not invalidate a box left from an earlier use.
  I().regions[kRegionPushpin] = RECT{};
  MovePushpin(at);
  MsgPanelShow(u"Tap map to reposition Wpt", u"  or pushpin to accept.", kMsgPanelOpen);
}

}  // namespace

void MapViewLayout(HWND mainWindow, HWND panel, std::int32_t topOffset) {
  MapView* view = MapViewGet();
  if (!view) return;
  auto& in = I();
  RECT p{};
  GetWindowRect(panel, &p);
  // GetWindowRect answers in screen coordinates, and topOffset brings the panel's top edge into
  // those of the regions. With a panel 240 wide at left 0 and top 260, and an offset of 26, b is
  // 237: the scale bar spans x 160 to 238 and y 231 to 237, the bearing box is 40 by 40 around
  // (21, 213), and the display area ends at 234.
  const int b = p.top - (topOffset - 3);
  const int w = p.right - p.left;
  in.bearingCentre = POINT{p.left + 21, b - 24};
  in.regions[kRegionBearing] = RECT{p.left + 1, b - 44, p.left + 41, b - 4};
  view->scaleBar = devRect{w - w / 3, b - 6, w - 2, b};
  RECT client{};
  GetClientRect(mainWindow, &client);
  const devRect area{client.left, client.top, client.right, b - 3};
  MapViewSetDisplayArea(view, &area);
  in.regions[kRegionCalculate] =
      RECT{client.right - kButtonSize - 1, client.top + 1, client.right - 1, client.top + 1 + kButtonSize};
  // Both buttons can share the top right corner because route and distance modes exclude each
  // other, and MapViewHitTest picks by mode.
  in.regions[kRegionClose] = in.regions[kRegionCalculate];
  in.regions[kRegionUndo] =
      RECT{client.left + 1, client.top + 1, client.left + 1 + kButtonSize, client.top + 1 + kButtonSize};
}

// Returns the region number, or 0 for none, which the pen code relies on as false. Where regions
// overlap the earlier test wins, so a mode's corner buttons come before the GPS marker, the
// bearing, the pushpin and the target.
int MapViewHitTest(POINT point, std::int32_t mode) {
  MapView* view = MapViewGet();
  if (!view) return 0;
  const auto& r = I().regions;
  bool anywhere = false;
  // A quick way out: a point in none of these rectangles needs no look at modes or shown flags.
  for (int region : {1, 2, 3, 4, 5, 6, 8}) anywhere = anywhere || Inside(r[region], point);
  if (!anywhere) return 0;
  if (mode == kModeDirectRoute || mode == kModeRoadRoute) {
    if (Inside(r[kRegionCalculate], point)) return kRegionCalculate;
    if (Inside(r[kRegionUndo], point)) return kRegionUndo;
  }
  if (mode == kModeDistance) {
    if (Inside(r[kRegionClose], point)) return kRegionClose;
    if (Inside(r[kRegionUndo], point)) return kRegionUndo;
  }
  // A rectangle alone is not enough here; the matching shown flag must also be set.
  if (view->gpsMarkerShown && Inside(r[kRegionGpsMarker], point)) return kRegionGpsMarker;
  if (view->bearingShown && Inside(r[kRegionBearing], point)) return kRegionBearing;
  if (mode == kModeAddWaypoint && Inside(r[kRegionPushpin], point)) return kRegionPushpin;
  if (view->targetButtonShown && Inside(r[kRegionTarget], point)) return kRegionTarget;
  return 0;
}

RECT MapViewRegion(int region) {
  // A number out of range gives an empty rectangle instead of reading past the array.
  if (region < 0 || region >= kRegionCount) return RECT{};
  return I().regions[region];
}

// Null empties the region, after which no tap can hit it. The rectangle is copied, so the caller's
// need not outlive the call.
void MapViewSetTargetButton(const RECT* rect) { I().regions[kRegionTarget] = rect ? *rect : RECT{}; }

// The result is 1 for each key that zooms, even when Zoom found no level and only beeped, and 0
// for other keys or without a view.
std::int32_t MapViewKeyUp(std::int32_t key) {
  MapView* view = MapViewGet();
  if (!view) return 0;
  switch (key) {
    case 33:
    case 38:
      Zoom(view, false);
      return 1;
    case 34:
    case 40:
      Zoom(view, true);
      return 1;
    default:
      return 0;
  }
}

LRESULT MapViewPen(UINT message, LPARAM position) {
  MapView* view = MapViewGet();
  if (!view) return 0;
  const POINT at = PenPoint(position);
  switch (message) {
    case WM_LBUTTONDOWN:
      PenDown(view, at);
      break;
    case WM_MOUSEMOVE:
      PenMove(view, at);
      break;
    case WM_LBUTTONUP:
      PenUp(view, at);
      break;
    default:
      break;
  }
  return 0;
}

// A known command answers 1 even when it is refused with a beep; 0 means an unknown command or no
// view. Add waypoint and distance are toggles: given again in their own mode, they end it.
std::int32_t MapCommand(std::int32_t command) {
  MapView* view = MapViewGet();
  if (!view) return 0;
  switch (command) {
    case kCmdAddWaypoint:
      if (view->mode == kModeAddWaypoint)
        MapViewEndModes(view);
      else if (view->mode != kModeNormal)
        MessageBeep(MB_OK);
      else
        EnterAddWaypoint(view);
      return 1;
    case kCmdFind:
      qarnhh::FindDialogShow(G().main);
      return 1;
    case kCmdDistance:
      // This leans on the order of the mode constants: a mode numbered from kModeAddWaypoint
      // upwards refuses the distance tool.
      if (view->mode >= kModeAddWaypoint)
        MessageBeep(MB_ICONEXCLAMATION);
      else if (view->mode == kModeDistance)
        MapViewEndModes(view);
      else
        EnterDistance(view);
      return 1;
    case kCmdDirectRoute:
      RouteStartCreate(kModeDirectRoute);
      return 1;
    case kCmdRoadRoute:
      RouteStartCreate(kModeRoadRoute);
      return 1;
    case kCmdTracking:
      TrackingDialogRun();
      return 1;
    default:
      return 0;
  }
}

void MapViewEndModes(MapView* view) {
  if (!view) return;
  auto& in = I();
  // The corner buttons' rectangles are only invalidated and keep their values for the next entry,
  // since MapViewLayout owns them. The pushpin's box belongs to one use of the mode and is
  // emptied, but only after it has been invalidated, as an empty box would ask for no repaint.
  switch (view->mode) {
    case kModeDistance:
      view->mode = kModeNormal;
      Invalidate(in.regions[kRegionClose]);
      Invalidate(in.regions[kRegionUndo]);
      mapSetDirty(G().map, 1);
      MsgPanelShow(u"Distance mode off.", nullptr, kMsgPanelOpen);
      break;
    case kModeAddWaypoint:
      Invalidate(in.regions[kRegionPushpin]);
      in.regions[kRegionPushpin] = RECT{};
      view->mode = kModeNormal;
      MsgPanelShow(u"Add Wpt mode off.", nullptr, kMsgPanelOpen);
      break;
    case kModeDirectRoute:
    case kModeRoadRoute:
      view->mode = kModeNormal;
      Invalidate(in.regions[kRegionCalculate]);
      Invalidate(in.regions[kRegionUndo]);
      mapSetDirty(G().map, 1);
      MsgPanelShow(u"Route mode off.", nullptr, kMsgPanelOpen);
      break;
    default:
      MsgPanelShow(u"", nullptr, kMsgPanelOpen);
      break;
  }
}

// The shift is done in pixels: the centre is projected to the screen, moved and turned back into a
// geographic point. A positive dx moves the centre to the right, so the map's content goes left.
// Nothing is redrawn here; PenUp does that afterwards.
void MapViewPan(MapView* view, std::int32_t dx, std::int32_t dy) {
  if (!view) return;
  devPoint c{};
  MapProjectPoint(view, view->centre, &c);
  c.x += dx;
  c.y += dy;
  geoPoint moved{};
  MapDeprojectPoint(view, c, &moved);
  MapViewSetCenter(view, moved);
}
