// The host map's drawing of data connections other than its own sources.
#include <algorithm>
#include <array>
#include <deque>
#include <utility>
#include <vector>

#include "host/connection_drawing.h"
#include "host/host_map.h"
#include "style.h"

namespace host {
namespace {

// Runs one query on a connection and paints its items one at a time, through a single record that
// the connection refills for each. DrawConnection picks the painter: a class with a registered
// component record goes to PaintComponentItem, and other lines and areas go to Paint with their
// class's style. The component records sit in a process-wide list that RegisterComponentStyle
// fills and ComponentStyle searches.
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
    // The old pen goes back first, because GDI does not delete a pen that is still selected into a
    // DC.
    SelectObject(dc, old);
    DeleteObject(pen);
    return;
  }
  if (n < 3) return;
  if (style.areaStyle != kAreaOutlineOnly) {
    HBRUSH brush = CreateSolidBrush(style.colour);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    // The null pen keeps Polygon from drawing a border of its own; the outline is drawn separately
    // below.
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
    Polygon(dc, pts.data(), n);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(brush);
  }
  HPEN pen = CreatePen(PS_SOLID, 1, style.second);
  HGDIOBJ old = SelectObject(dc, pen);
  // Polyline does not close a figure, so the first point is repeated. n was taken before this,
  // hence n + 1: a ring of 4 points is drawn with 5.
  pts.push_back(pts.front());
  Polyline(dc, pts.data(), n + 1);
  SelectObject(dc, old);
  DeleteObject(pen);
}

// A deque, because appending leaves its elements where they are, so pointers handed out by
// ComponentStyle stay valid. It is never destroyed, which keeps them valid during program exit
// too.
std::deque<std::pair<std::uint32_t, std::array<std::int32_t, 6>>>& ComponentStyles() {
  static auto* styles = new std::deque<std::pair<std::uint32_t, std::array<std::int32_t, 6>>>;
  return *styles;
}

}  // namespace

void RegisterComponentStyle(std::uint32_t classCode, const std::int32_t record[6]) {
  std::array<std::int32_t, 6> r{};
  std::copy_n(record, 6, r.begin());
  for (auto& [c, kept] : ComponentStyles())
    if (c == classCode) {
      // Overwritten in place: a pointer obtained earlier for this class now reads the new values.
      kept = r;
      return;
    }
  ComponentStyles().emplace_back(classCode, r);
}

const std::int32_t* ComponentStyle(std::uint32_t classCode) {
  for (const auto& [c, r] : ComponentStyles())
    if (c == classCode) return r.data();
  return nullptr;
}

void PaintComponentItem(HDC dc, const POINT* points, int count, const std::int32_t record[6]) {
  if (dc == nullptr || count < 2) return;
  const auto line = static_cast<COLORREF>(record[0]);
  // Keeps the pen between 1 and 16 pixels: a record width of 0 gives 1, and 40 gives 16.
  const int width = std::clamp<std::int32_t>(record[1], 1, 16);
  std::vector<POINT> pts(points, points + count);
  const bool area = count >= 3;
  if (area && record[5] != 0) {
    HBRUSH brush = CreateSolidBrush(static_cast<COLORREF>(record[4]));
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
    Polygon(dc, pts.data(), static_cast<int>(pts.size()));
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(brush);
  }
  // Closes an open ring only: 4 distinct corners become 5 points, while a ring that already
  // repeats its first point is left alone. Two points stay an open line.
  if (area && !(pts.front().x == pts.back().x && pts.front().y == pts.back().y)) pts.push_back(pts.front());
  HPEN pen = CreatePen(PS_SOLID, width, line);
  HGDIOBJ old = SelectObject(dc, pen);
  Polyline(dc, pts.data(), static_cast<int>(pts.size()));
  SelectObject(dc, old);
  DeleteObject(pen);
}

int DrawConnection(ztDataConnection& connection, const HostMap& map, HDC dc, const RECT& rect) {
  std::vector<geoPoint> points(kPointRoom);
  ztFeatureRecord result{};
  // The buffer belongs to this function and must outlive the query, since each item's points are
  // read from it.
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
    if (!map.ShowsClass(result.classCode)) continue;
    // Looked up before the kind and level tests, so neither applies to component items; their
    // point count alone decides between line and area.
    if (const std::int32_t* record = ComponentStyle(result.classCode)) {
      const int n = std::min(result.pointCount, kPointRoom);
      std::vector<POINT> device;
      device.reserve(static_cast<std::size_t>(n));
      for (int i = 0; i < n; ++i) device.push_back(map.GeoToDevice(result.points[i]));
      PaintComponentItem(dc, device.data(), n, record);
      ++drawn;
      continue;
    }
    if (result.kind != kLineKind && result.kind != kAreaKind) continue;
    const Style* style = StyleOf(result.classCode);
    if (style == nullptr || map.GetMagnification() < style->minLevel) continue;
    // Limits the count to the buffer's room, so a reported 1500 reads only the 1024 points that
    // exist.
    result.pointCount = std::min(result.pointCount, kPointRoom);
    Paint(result, *style, map, dc);
    ++drawn;
  }
  connection.EndQuery(0);
  return drawn;
}

}  // namespace host
