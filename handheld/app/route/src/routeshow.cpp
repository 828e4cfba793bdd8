// Routes and GPS tracks shown as line marks, the scale of a zoom level and
// the grey cross-hair.
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "qarnhh/gpslog.h"
#include "map/primitive.h"
#include "map/view.h"
#include "mapview/marks.h"
#include "mapview/mapview.h"
#include "platform/gdi.h"
#include "qarnhh/msgpanel.h"
#include "routes/routedb.h"
#include "routes/routemap.h"

namespace {

// The map keeps a pointer to a line mark's points, so each line's points
// live here until the next line of its kind has replaced the mark.
std::vector<geoPoint>& RouteLine() {
  static std::vector<geoPoint> points;
  return points;
}
std::vector<geoPoint>& TrackLine() {
  static std::vector<geoPoint> points;
  return points;
}

// Adds `fresh` as the line mark `id` and keeps it in `held`; the points the
// mark had before stay alive until the map no longer draws them.
bool ShowLine(std::vector<geoPoint>& held, std::vector<geoPoint>& fresh, std::uint32_t id, UInt8 colour) {
  MapHandle map = MapGetHandle();
  if (!map || fresh.empty() || fresh.size() > 0x7FFF) return false;
  if (!dataAddLineMark(map, fresh.data(), static_cast<Int16>(fresh.size()), id, colour)) return false;
  held.swap(fresh);
  mapSetDirty(map, 1);
  return true;
}

}  // namespace

void RouteShowFromPackage(const char16_t* path) {
  UInt16 count = 0;
  geoPoint* read = nullptr;
  bool shown = false;
  if (path && RouteDbGetShapePoints(path, &count, &read) && read && count > 0) {
    std::vector<geoPoint> fresh(read, read + count);
    shown = ShowLine(RouteLine(), fresh, kRouteLineMark, kRouteLineColour);
  }
  std::free(read);
  if (!shown) MsgPanelShow(u"Error displaying route:", path ? path : u"", kMsgPanelOpen);
}

void TrackShowFromFile(const char16_t* path) {
  if (!path) return;
  // The reader is loaded quietly: whoever opens the log tells the user when
  // it cannot be read.
  if (std::u16string(qarnhh::GpsLogReaderName() ? qarnhh::GpsLogReaderName() : u"") != path) {
    qarnhh::GpsLogReaderSetName(path);
    if (!qarnhh::GpsLogReaderLoad(path)) return;
  }
  const geoPoint* points = qarnhh::GpsLogReaderPoints();
  const std::int32_t count = qarnhh::GpsLogReaderCount();
  if (!points || count <= 0) return;
  // The reader's array is replaced whenever another log is opened; the mark
  // draws from a copy of its own.
  std::vector<geoPoint> fresh(points, points + count);
  ShowLine(TrackLine(), fresh, kTrackLineMark, kTrackLineColour);
}

std::int32_t MapZoomLevelScale(std::int32_t level, std::int32_t* denominator, double* factor) {
  if (level < 2 || level > 14) return 0;
  static constexpr std::int32_t kDenominators[15] = {102400000, 51200000, 25600000, 12800000, 6400000,
                                                     3200000,   1600000,  800000,   400000,   200000,
                                                     100000,    50000,    24000,    12000,    6000};
  const std::int32_t d = kDenominators[level];
  double height = 0, inches = 0;
  MapViewScreenFigures(&height, &inches);
  if (denominator) *denominator = d;
  if (factor) {
    // Without the screen's figures there is no scale to give: 1.0, as the
    // view takes for a level outside the table.
    if (height > 0 && inches > 0)
      *factor = (20020.0 / std::ldexp(1.0, level)) * (height / 512.0) * 0.6213727366498067 * 63360.0 / inches / d;
    else
      *factor = 1.0;
  }
  return 1;
}

void DrawCrossHair(HWND window, const RECT& rect) {
  HDC dc = GetDC(window);
  if (!dc) return;
  HPEN pen = CreatePen(PS_DASH, 1, RGB(0xC8, 0xC8, 0xC8));
  HGDIOBJ old = SelectObject(dc, pen);
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  const int midY = (rect.top + rect.bottom) / 2, midX = (rect.left + rect.right) / 2;
  const POINT across[2] = {{rect.left, midY}, {rect.right, midY}};
  const POINT down[2] = {{midX, rect.top}, {midX, rect.bottom}};
  Polyline(dc, across, 2);
  Polyline(dc, down, 2);
  SetBkMode(dc, oldMode);
  SelectObject(dc, old);
  DeleteObject(pen);
  ReleaseDC(window, dc);
}
