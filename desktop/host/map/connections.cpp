// The host map's drawing of data connections other than its own sources.
#include <algorithm>
#include <vector>

#include "host/connection_drawing.h"
#include "host/host_map.h"
#include "style.h"

namespace host {
namespace {

constexpr std::int32_t kQueryKind = 1;
constexpr std::int32_t kLineKind = 10;
constexpr std::int32_t kAreaKind = 12;
constexpr std::int32_t kAreaOutlineOnly = 5;
constexpr std::int32_t kPointRoom = 1024;
// A connection that never says it is done still ends the draw.
constexpr int kMaxItems = 1000000;

void Paint(const ztFeatureRecord& item, const Style& style, const HostMap& map, HDC dc) {
  std::vector<POINT> pts;
  pts.reserve(static_cast<std::size_t>(item.pointCount));
  for (std::int32_t i = 0; i < item.pointCount; ++i) pts.push_back(map.GeoToDevice(item.points[i]));
  const int n = static_cast<int>(pts.size());
  if (item.kind == kLineKind) {
    if (n < 2) return;
    HPEN pen = CreatePen(style.dashed ? PS_DASH : PS_SOLID, WidthAt(style, map.GetMagnification()), style.colour);
    HGDIOBJ old = SelectObject(dc, pen);
    Polyline(dc, pts.data(), n);
    SelectObject(dc, old);
    DeleteObject(pen);
    return;
  }
  if (n < 3) return;
  if (style.areaStyle != kAreaOutlineOnly) {
    HBRUSH brush = CreateSolidBrush(style.colour);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
    Polygon(dc, pts.data(), n);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(brush);
  }
  HPEN pen = CreatePen(PS_SOLID, 1, style.second);
  HGDIOBJ old = SelectObject(dc, pen);
  pts.push_back(pts.front());
  Polyline(dc, pts.data(), n + 1);
  SelectObject(dc, old);
  DeleteObject(pen);
}

}  // namespace

int DrawConnection(ztDataConnection& connection, const HostMap& map, HDC dc, const RECT& rect) {
  std::vector<geoPoint> points(kPointRoom);
  ztFeatureRecord result{};
  result.points = points.data();
  result.pointCapacity = kPointRoom;
  ztQuery query{};
  query.kind = kQueryKind;
  query.level = map.GetMagnification();
  query.rect = map.GeoOfDevice(rect);
  query.result = &result;
  ParameterSet params;
  if (connection.BeginQuery(&query, 0, &params) != 0) return 0;
  int drawn = 0;
  for (int k = 0; k < kMaxItems && connection.NextItem(0) == 0; ++k) {
    if (result.kind != kLineKind && result.kind != kAreaKind) continue;
    const Style* style = StyleOf(result.classCode);
    if (style == nullptr || map.GetMagnification() < style->minLevel) continue;
    result.pointCount = std::min(result.pointCount, kPointRoom);
    Paint(result, *style, map, dc);
    ++drawn;
  }
  connection.EndQuery(0);
  return drawn;
}

}  // namespace host
