// Overlays: what the view draws straight onto the window over every map
// drawing or copy, never into the off-screen bitmap, so that a copy of the
// bitmap takes them away again.
#include <cmath>
#include <cstdio>
#include <string>

#include "coords/text.h"
#include "helpers/shapes.h"
#include "helpers/window.h"
#include "internal.h"
#include "map/declutter.h"
#include "mapview/interact.h"
#include "platform/gdi.h"
#include "qarnhh/gpslink.h"
#include "qarnhh/msgpanel.h"
#include "qarnhh/resources.h"
#include "route/geodesy.h"
#include "routes/guidance.h"
#include "routes/prompts.h"
#include "routes/routemap.h"
#include "routes/tracking.h"
#include "settings/settings.h"
#include "waypoint/symbol.h"

using qarnhh::mapview_detail::G;
using qarnhh::mapview_detail::I;

namespace {

// A COLORREF holds red in its low byte, then green, then blue. So 255 is pure red, and 32255 is
// 125 * 256 + 255, which is red 255 with green 125.
constexpr COLORREF kRed = 255;
constexpr COLORREF kGreen = 65280;
constexpr COLORREF kYellow = 0x46FFFF;
constexpr COLORREF kGrey = 6579300;
constexpr COLORREF kOrange = 32255;
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr char16_t kDegreeSign = 176;

// The label ScaleBar drew last, kept so that ScaleBarText can return it. It is empty until a scale
// bar has been drawn, and stays as it was when the bar is switched off.
std::u16string g_scaleText;

// Selects a pen and a brush for the life of the object and deletes what it
// made.
class Tools {
 public:
  // The own flags say which objects the destructor deletes: true for a pen or brush made for this
  // call, false for a stock one.
  Tools(HDC dc, HPEN pen, HBRUSH brush, bool ownPen, bool ownBrush)
      : dc_(dc), pen_(pen), brush_(brush), ownPen_(ownPen), ownBrush_(ownBrush) {
    oldPen_ = SelectObject(dc, pen);
    oldBrush_ = SelectObject(dc, brush);
  }
  ~Tools() {
    // The old objects go back first, because GDI does not delete a pen or brush properly while it
    // is selected into a device context.
    SelectObject(dc_, oldPen_);
    SelectObject(dc_, oldBrush_);
    if (ownPen_) DeleteObject(pen_);
    if (ownBrush_) DeleteObject(brush_);
  }
  // A copy would restore the device context and delete the same objects a second time.
  Tools(const Tools&) = delete;
  Tools& operator=(const Tools&) = delete;

 private:
  HDC dc_;
  HPEN pen_;
  HBRUSH brush_;
  bool ownPen_, ownBrush_;
  HGDIOBJ oldPen_ = nullptr, oldBrush_ = nullptr;
};

HPEN StockPen(int id) { return static_cast<HPEN>(GetStockObject(id)); }
HBRUSH StockBrush(int id) { return static_cast<HBRUSH>(GetStockObject(id)); }

POINT Project(MapView* view, geoPoint g) {
  devPoint p{};
  MapProjectPoint(view, g, &p);
  return POINT{p.x, p.y};
}

// `left` also reaches up and `right` also reaches down. Ellipse leaves out the right and bottom
// edges of its box, so 2 and 3 cover the five pixels from c - 2 to c + 2, centred on the point.
void Circle(HDC dc, POINT c, int left, int right) { Ellipse(dc, c.x - left, c.y - left, c.x + right, c.y + right); }

std::u16string Number(long long n) {
  std::u16string out;
  for (char c : std::to_string(n)) out += static_cast<char16_t>(c);
  return out;
}

void RouteCircle(HDC dc, POINT c, COLORREF fill) {
  Tools t(dc, StockPen(BLACK_PEN), CreateSolidBrush(fill), false, true);
  Circle(dc, c, 5, 5);
}

// `number` counts from 1, as the selections do. When both selections name the same point, the last
// point shows the finish colour and an earlier one the stop colour.
COLORREF PointColour(int number, bool last) {
  if (last) {
    if (g_routeFinishSelection == number) return kGreen;
    if (g_routeStopSelection == number) return kRed;
    return kYellow;
  }
  if (g_routeStopSelection == number) return kRed;
  if (g_routeFinishSelection == number) return kGreen;
  return kYellow;
}

// Turns both ends of the bar back into map positions and labels it with the ground distance
// between them, so the text follows the zoom while the bar keeps its length.
void ScaleBar(MapView* view) {
  HDC dc = view->dc;
  const devRect& sb = view->scaleBar;
  geoPoint a{}, b{};
  MapDeprojectPoint(view, devPoint{sb.left, sb.top}, &a);
  MapDeprojectPoint(view, devPoint{sb.right, sb.top}, &b);
  const double km = geodesy::GeoDistanceKm(&a, &b);
  const double miles = km * 0.6213712;
  char text[32];
  // Feet are cut to a whole number and miles are rounded. 1.5 km is 0.93 miles and gives "4921
  // ft"; 2.5 km is 1.55 miles, plus 0.5 is 2.05, and gives "2 mi".
  if (miles < 1)
    std::snprintf(text, sizeof text, "%lu ft", static_cast<unsigned long>(km * 3280.839895));
  else
    std::snprintf(text, sizeof text, "%lu mi", static_cast<unsigned long>(miles + 0.5));
  std::u16string label;
  for (const char* c = text; *c; ++c) label += static_cast<char16_t>(*c);
  g_scaleText = label;

  // The bar lies along the top of its rectangle, which the panel's top edge
  // crosses; the ticks rise from its ends, and the text stands above them.
  {
    Tools t(dc, StockPen(BLACK_PEN), StockBrush(BLACK_BRUSH), false, false);
    // FillRect leaves out the right and bottom edges, so the bar is two pixels thick, and the
    // ticks below are two wide and end level with its lower edge.
    const RECT bar{sb.left, sb.top + 1, sb.right, sb.top + 3};
    FillRect(dc, &bar, StockBrush(BLACK_BRUSH));
    const RECT leftTick{sb.left, sb.top - 4, sb.left + 2, sb.top + 3};
    const RECT rightTick{sb.right - 2, sb.top - 4, sb.right, sb.top + 3};
    FillRect(dc, &leftTick, StockBrush(BLACK_BRUSH));
    FillRect(dc, &rightTick, StockBrush(BLACK_BRUSH));
  }
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  // The width is an estimate from the average character. For a bar from 100 to 160, seven
  // characters of 8 pixels start at 130 - 28 = 102; ten would start at 90 and are moved to 101,
  // running out to the right instead.
  const int width = static_cast<int>(label.size()) * tm.tmAveCharWidth;
  int x = (sb.left + sb.right) / 2 - width / 2;
  if (x < sb.left + 1) x = sb.left + 1;
  const int y = sb.top - 4 - tm.tmHeight;
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  const COLORREF oldColour = SetTextColor(dc, kBlack);
  const std::u16string blanks(16, u' ');
  TextOutW(dc, x, y, blanks.c_str(), static_cast<int>(blanks.size()));
  TextOutW(dc, x, y, label.c_str(), static_cast<int>(label.size()));
  SetTextColor(dc, oldColour);
  SetBkMode(dc, oldMode);
}

// The compass's circle: its right edge 2 pixels left of the scale bar, its
// bottom on the display area's, both nudged for a few headings.
RECT CompassBox(const MapView* view) {
  // Without rotation this is 360, not 0, so the tests below must use values from 1 to 360. A
  // rotation of 270 gives 90 and moves the box 4 pixels further left.
  const int angle = 360 - view->rotation;
  const int right = view->scaleBar.left - 2 - (angle == 90 ? 4 : 0);
  const int bottom = view->rect.bottom - (angle == 135 || angle == 225 ? 2 : angle == 180 ? 4 : 0);
  return RECT{right - 16, bottom - 16, right, bottom};
}

// Draws a ring of radius 8, a needle towards north and an upright "N" in the middle. The place
// comes from CompassBox, which KeepLabelsOffOverlays also uses, so ring and reserved area move
// together.
void Compass(MapView* view) {
  HDC dc = view->dc;
  const int angle = 360 - view->rotation;
  const RECT box = CompassBox(view);
  const int right = box.right, bottom = box.bottom;
  const POINT c{right - 8, bottom - 8};
  {
    Tools t(dc, CreatePen(PS_SOLID, 2, kGrey), StockBrush(NULL_BRUSH), true, false);
    Ellipse(dc, right - 16, bottom - 16, right, bottom);
  }
  const double a = angle * geodesy::kDegToRad;
  // The angle runs clockwise from straight up, hence sine for x and minus cosine for y, which
  // grows downwards. At 90 degrees, at(12) is 12 pixels to the right of the centre.
  const auto at = [&](int r) {
    return POINT{c.x + static_cast<int>(std::lround(r * std::sin(a))), c.y - static_cast<int>(std::lround(r * std::cos(a)))};
  };
  // The needle starts 4 pixels out, leaving room for the letter, and ends at 12, outside the ring.
  const POINT needle[2] = {at(4), at(12)};
  {
    Tools t(dc, StockPen(BLACK_PEN), StockBrush(NULL_BRUSH), false, false);
    Polyline(dc, needle, 2);
  }
  LOGFONTW lf{};
  lf.lfHeight = 12;
  const char16_t face[] = u"Arial";
  // The loop does not copy the closing zero; the zeroed LOGFONTW already holds it.
  for (int i = 0; face[i]; ++i) lf.lfFaceName[i] = face[i];
  HFONT font = CreateFontIndirectW(&lf);
  HGDIOBJ oldFont = SelectObject(dc, font);
  SIZE size{};
  GetTextExtentPoint32W(dc, u"N", 1, &size);
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  TextOutW(dc, c.x - size.cx / 2, c.y - size.cy / 2, u"N", 1);
  SetBkMode(dc, oldMode);
  // The font must be out of the device context before it is deleted.
  SelectObject(dc, oldFont);
  DeleteObject(font);
}

// An arrow of ArrowPoints: two filled triangles without outline, then the
// outline of the five points.
void Arrow(HDC dc, double angle, int side, int tip, POINT at, COLORREF fill) {
  POINT p[5];
  qarnhh::ArrowPoints(angle, side, tip, p, at.x, at.y);
  {
    // The null pen keeps the triangles' inner edges from showing as lines across the arrow.
    Tools t(dc, StockPen(NULL_PEN), CreateSolidBrush(fill), false, true);
    const POINT first[3] = {p[0], p[1], p[2]};
    const POINT second[3] = {p[2], p[3], p[4]};
    Polygon(dc, first, 3);
    Polygon(dc, second, 3);
  }
  Tools t(dc, StockPen(BLACK_PEN), StockBrush(NULL_BRUSH), false, false);
  Polyline(dc, p, 5);
}

// MapViewDrawGpsMarker calls this with sizes one pixel smaller than its arrow, which gives the
// marker a heavier edge.
void Outline(HDC dc, double angle, int side, int tip, POINT at) {
  POINT p[5];
  qarnhh::ArrowPoints(angle, side, tip, p, at.x, at.y);
  Tools t(dc, StockPen(BLACK_PEN), StockBrush(NULL_BRUSH), false, false);
  Polyline(dc, p, 5);
}

// Rectangles that only touch do not overlap. The two width tests make an emptied region count as
// no region: without them {0, 0, 0, 0} would overlap {-5, -5, 5, 5}.
bool Overlap(const RECT& a, const RECT& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom && a.right > a.left &&
         b.right > b.left;
}

// Measures from the GPS position, or from the map centre without a fix, to view->target, which the
// caller must have set. Within 5 metres it reports arrival instead of a direction, and both
// outcomes also pass their text to the compass prompt.
void DirectionText(MapView* view) {
  geoPoint from{};
  MapViewGetGpsOrCenter(view, &from);
  const double km = geodesy::GeoDistanceKm(&from, &view->target);
  // The end target goes before the next one: a route's own arrival text is used only while no end
  // target is set.
  const bool nextSegment = !view->endTargetSet && view->nextTargetSet && g_guidanceKind == 0;
  if (km < 0.005) {
    if (nextSegment) {
      const char16_t* arrival = RouteStateStatusText(view->target);
      MsgPanelShow(arrival, nullptr, kMsgPanelUpdate);
      PlayCompassPrompt(QarnHHInstance(), arrival, km, 1);
    } else {
      MsgPanelShow(u"At destination", nullptr, kMsgPanelOpen);
      PlayCompassPrompt(QarnHHInstance(), u"At destination", km, 1);
    }
    return;
  }
  // The cast drops the fraction, so a bearing of 44.8 is shown as 44.
  const auto course = static_cast<std::int32_t>(geodesy::GeoBearing(&from, &view->target, 1));
  std::u16string word;
  qarnhh::CompassText(course, &word);
  // A blank from CompassText stands for north here; unchanged, it would leave a gap after "Dir:".
  if (word == u" ") word = u"N";
  std::u16string distance;
  qarnhh::FormatDistance(&distance, km);
  std::u16string line = u"Dir: " + word + u" (" + Number(course);
  line += kDegreeSign;
  line += u"), " + distance;
  // This is the test MapViewGetGpsOrCenter uses to choose the starting point, so the second line
  // names the point the distance was really measured from.
  const bool fix = GpsHasFix() != 0;
  const char16_t* second = nullptr;
  if (view->endTargetSet)
    second = fix ? u"from GPS position to end point" : u"from map center to end point";
  else
    second = fix ? u"from GPS position to next segment" : u"from map center to next segment";
  MsgPanelShow(line.c_str(), second, kMsgPanelUpdate);
  PlayCompassPrompt(QarnHHInstance(), word.c_str(), km, 1);
}

}  // namespace

void qarnhh::mapview_detail::KeepLabelsOffOverlays(MapView* view) {
  const devRect& sb = view->scaleBar;
  // The declutter takes 16-bit coordinates, so the rectangles passed here must lie within that
  // range.
  auto keep = [](int left, int top, int right, int bottom) {
    AddRectToDeclutter(static_cast<Int16>(left), static_cast<Int16>(top), static_cast<Int16>(right),
                       static_cast<Int16>(bottom));
  };
  keep(sb.left, sb.top, sb.right, sb.bottom);
  // The scale bar's text stands above its rectangle, and the compass sits
  // left of it: labels under either ran into them ("Memorial Hospita2443 ft",
  // a street name through the "N").
  if (view->displayFlags & 0x200) {
    // ScaleBar measures its text on the same device context. The reserved height fits the label
    // only while the same font is selected in both places.
    TEXTMETRICW tm{};
    GetTextMetricsW(view->dc, &tm);
    keep(sb.left, sb.top - 4 - tm.tmHeight, sb.right, sb.top);
  }
  // This test and the 0x200 one above repeat the conditions in MapViewDrawOverlays; change them
  // together, or space is kept for something not drawn.
  if (qarnhh::SettingsGetOrientation() != 1) {
    const RECT c = CompassBox(view);
    keep(c.left, c.top, c.right, c.bottom);
  }
}

// Joins the measured points in the order they were placed. A single point gives just its dot, and
// no points give nothing.
void qarnhh::mapview_detail::DrawDistancePoints(MapView* view) {
  auto& in = I();
  if (in.count < 1) return;
  HDC dc = view->dc;
  Tools t(dc, StockPen(BLACK_PEN), StockBrush(BLACK_BRUSH), false, false);
  POINT previous = Project(view, in.points[0]);
  Circle(dc, previous, 2, 3);
  for (int i = 1; i < in.count; ++i) {
    const POINT p = Project(view, in.points[i]);
    const POINT line[2] = {previous, p};
    Polyline(dc, line, 2);
    Circle(dc, p, 2, 3);
    previous = p;
  }
}

// Paints each leg before the circle at its start, so the circle covers the ends of both legs that
// meet there. The last point has no leg of its own and is drawn after the loop.
void qarnhh::mapview_detail::DrawRoutePoints(MapView* view) {
  const int count = g_routePointCount;
  if (count < 1 || !g_routePoints) return;
  HDC dc = view->dc;
  // GDI draws a dotted pen only at a width of 1, so the dots go as a thin line over the 3 pixel
  // orange one.
  LOGPEN dotted{PS_DOT, POINT{1, 0}, kWhite};
  for (int i = 0; i + 1 < count; ++i) {
    const POINT a = Project(view, g_routePoints[i].at), b = Project(view, g_routePoints[i + 1].at);
    const POINT line[2] = {a, b};
    {
      Tools t(dc, CreatePen(PS_SOLID, 3, kOrange), StockBrush(NULL_BRUSH), true, false);
      Polyline(dc, line, 2);
    }
    {
      // The gaps between the dots leave the orange showing.
      Tools t(dc, CreatePenIndirect(&dotted), StockBrush(NULL_BRUSH), true, false);
      // In opaque mode GDI would fill the gaps with the background colour.
      const int oldMode = SetBkMode(dc, TRANSPARENT);
      Polyline(dc, line, 2);
      SetBkMode(dc, oldMode);
    }
    RouteCircle(dc, a, PointColour(i + 1, false));
  }
  const POINT last = Project(view, g_routePoints[count - 1].at);
  RouteCircle(dc, last, PointColour(count, true));
  // From two points on, this covers the circle just drawn, so the colour chosen above for the last
  // point shows only while the route has a single point.
  if (count >= 2) RouteCircle(dc, last, kRed);
}

// Draws what the mode needs first, then the scale bar and compass shared by all modes, and the
// rubber band on top. It also sets the panel text of the mode, so a redraw renews the message too.
void MapViewDrawOverlays(MapView* view, HWND mainWindow) {
  if (!view || view != G().view) return;
  auto& in = I();
  switch (view->mode) {
    case kModeNormal:
      // Without a fix the guidance is measured from the map centre, so it has to be worked out
      // again when the map is drawn.
      if (!GpsHasFix()) NavUpdateStatusLine(view);
      break;
    case kModeDistance: {
      qarnhh::mapview_detail::DrawDistancePoints(view);
      const RECT& close = in.regions[kRegionClose];
      const RECT& undo = in.regions[kRegionUndo];
      qarnhh::DrawBitmapResource(mainWindow, QarnHHInstance(), IDB_DISTANCE_CLOSE, close.left, close.top, 24);
      qarnhh::DrawBitmapResource(mainWindow, QarnHHInstance(), IDB_DISTANCE_UNDO, undo.left, undo.top, 24);
      if (in.count >= 1) {
        std::u16string total;
        // The total is in metres and FormatDistance takes kilometres: 2500 becomes 2.5.
        qarnhh::FormatDistance(&total, in.total * 0.001);
        MsgPanelShow((u"Total distance: " + total).c_str(), u"Tap map to place segment.", kMsgPanelUpdate);
      } else {
        MsgPanelShow(u"Tap map to place first point.", nullptr, kMsgPanelOpen);
      }
      break;
    }
    case kModeAddWaypoint:
      WaypointDrawSymbol(&in.regions[kRegionPushpin], IDB_PUSHPIN);
      break;
    case kModeDirectRoute:
    case kModeRoadRoute:
      qarnhh::mapview_detail::DrawRoutePoints(view);
      RouteDrawModeButtons(mainWindow, view->mode);
      // Stage 0 still waits for the start, and -1 leaves the panel as it is.
      if (g_routeStage == 0)
        MsgPanelShow(u"Tap map to set start position.", nullptr, kMsgPanelOpen);
      else if (g_routeStage != -1)
        MsgPanelShow(u"Tap map to set stop or finish position.",
                     view->mode == kModeDirectRoute ? u"Tap flag icon to calculate route."
                                                    : u"Tap highway icon to calculate route.",
                     kMsgPanelUpdate);
      break;
    default:
      break;
  }
  if (view->displayFlags & 0x200) ScaleBar(view);
  if (qarnhh::SettingsGetOrientation() != 1) Compass(view);
  if (g_rubberBand) DrawRubberBand(mainWindow);
}

// Takes the GPS marker and the bearing indicator off the window by copying their rectangles back
// from the bitmap. The shown flags must match what is on the window, or a marker stays behind.
void MapViewRestoreOverlayAreas(MapView* view) {
  if (!view) return;
  auto& in = I();
  auto& g = G();
  const auto restore = [&](const RECT& r) {
    BitBlt(view->dc, r.left, r.top, r.right - r.left, r.bottom - r.top, g.memDC, r.left, r.top, SRCCOPY);
  };
  if (view->gpsMarkerShown) restore(in.regions[kRegionGpsMarker]);
  if (view->bearingShown) restore(in.regions[kRegionBearing]);
  view->gpsMarkerShown = 0;
  view->bearingShown = 0;
  // The marker gets a new rectangle each time it is drawn, while the bearing's rectangle is kept:
  // MapDrawHeadingArrow still needs it to stay clear of that corner.
  in.regions[kRegionGpsMarker] = RECT{};
}

void MapViewDrawGpsMarker(MapView* view, POINT at) {
  if (!view || !g_gpsState) return;
  auto& in = I();
  HDC dc = view->dc;
  // This must come before the region is overwritten on the next line, since the old rectangle is
  // what gets restored.
  MapViewRestoreOverlayAreas(view);
  qarnhh::RectAroundPoint(&in.regions[kRegionGpsMarker], at, 20);
  const GpsFixState& s = *g_gpsState;
  const COLORREF colour = s.fixStatus == 2 ? kYellow : s.fixStatus == 3 ? kGreen : kRed;
  if (s.speed >= 3) {
    // Map rotation is taken off, so a heading of 90 on a map rotated by 90 points straight up.
    const double angle = s.heading - view->rotation;
    Arrow(dc, angle, 10, 20, at, colour);
    Outline(dc, angle, 9, 19, at);
  } else {
    // Below a speed of 3 the marker is a disc that changes between its colour and white on each
    // call, so the rate of calls sets the blinking.
    in.blink = !in.blink;
    Tools t(dc, StockPen(BLACK_PEN), CreateSolidBrush(in.blink ? colour : kWhite), false, true);
    Circle(dc, at, 10, 10);
    Circle(dc, at, 9, 9);
  }
  view->gpsMarkerShown = 1;
  view->bearingShown = 0;
  // A marker that would lie on the target button moves the map instead: it is centred on the GPS
  // position and redrawn.
  if (view->targetButtonShown && Overlap(in.regions[kRegionGpsMarker], in.regions[kRegionTarget])) {
    geoPoint gps{};
    qarnhh::mapview_detail::GpsPosition(&gps);
    MapGotoPoint(view, gps, nullptr, 0);
    MapViewRedraw(view);
  }
}

void MapViewDrawBearing(MapView* view, geoPoint gps) {
  if (!view || !g_gpsState) return;
  auto& in = I();
  HDC dc = view->dc;
  // The bearing runs from the GPS position to the centre, and taking off 180 turns it round. If it
  // is 90, the GPS position lies to the west: -90 becomes 270, and the arrow points left on an
  // unrotated map.
  double angle = geodesy::GeoBearing(&gps, &view->centre, 1) - 180.0 - view->rotation;
  while (angle < 0) angle += 360.0;
  while (angle >= 360.0) angle -= 360.0;
  // Clears the marker or the earlier arrow first, so at most one of the two indicators is on the
  // window.
  MapViewRestoreOverlayAreas(view);
  {
    Tools t(dc, StockPen(BLACK_PEN), StockBrush(BLACK_BRUSH), false, false);
    Circle(dc, in.bearingCentre, 20, 20);
  }
  Arrow(dc, angle, 10, 20, in.bearingCentre, kWhite);
  view->bearingShown = 1;
  view->gpsMarkerShown = 0;
}

// `angle` is in degrees from north. `out` may be null; otherwise it receives the square the disc
// covers, which MapShowTargetArrow stores for later tests and erasing.
void MapDrawHeadingArrow(MapView* view, RECT* out, double angle) {
  if (!view) return;
  HDC dc = view->dc;
  const double turned = angle - view->rotation;
  const double a = turned * geodesy::kDegToRad;
  const devRect& r = view->rect;
  const auto at = [&](double d) {
    return POINT{(r.left + r.right) / 2 + static_cast<int>(std::lround(d * std::sin(a))),
                 (r.top + r.bottom) / 2 - static_cast<int>(std::lround(d * std::cos(a)))};
  };
  // The disc stands near the edge in the target's direction, but never on
  // the bearing indicator's square at the bottom left: pointing that way
  // the two black discs lay one over the other (and restoring the square
  // cut into the arrow). It moves in along its direction until clear.
  const RECT& bearing = I().regions[kRegionBearing];
  // The disc has a radius of 12, so it starts one pixel inside the edge: a view 240 wide gives
  // 107, and the disc reaches 119 of 120. The width alone sets the distance, whatever the
  // direction.
  double d = (r.right - r.left) / 2.0 - 13;
  POINT c = at(d);
  while (d > 0 && Overlap(RECT{c.x - 12, c.y - 12, c.x + 12, c.y + 12}, bearing)) c = at(--d);
  {
    Tools t(dc, StockPen(BLACK_PEN), StockBrush(BLACK_BRUSH), false, false);
    Circle(dc, c, 12, 12);
  }
  Arrow(dc, turned, 7, 12, c, kWhite);
  if (out) *out = RECT{c.x - 12, c.y - 12, c.x + 12, c.y + 12};
}

// Picks one source of guidance in a fixed order: the end target, then the next target of guidance
// kind 0, then computed guidance of kind 1, and that only without a fix. With no target set it
// does nothing.
void NavUpdateStatusLine(MapView* view) {
  if (!view) return;
  if (view->endTargetSet) {
    MapShowTargetArrow(view->target, 1);
    DirectionText(view);
  } else if (view->nextTargetSet && g_guidanceKind == 0) {
    // The target is brought up to date first, because both the arrow and the text below read it.
    RouteStateNextPoint(&view->target);
    MapShowTargetArrow(view->target, 1);
    DirectionText(view);
  } else if (view->nextTargetSet && g_guidanceKind == 1 && !GpsHasFix()) {
    geoPoint at{};
    MapViewGetGpsOrCenter(view, &at);
    char16_t first[80] = {}, second[80] = {};
    if (NavComputeGuidance(at, first, second)) MsgPanelShow(first, second, kMsgPanelUpdate);
  }
}

std::u16string qarnhh::mapview_test::ScaleBarText() { return g_scaleText; }
