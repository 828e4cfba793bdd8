// Arbitrary parameters, spacings, selected rectangles, query kinds, levels
// and areas: every query ends (within a bound on the items it may give), and
// every item is a line of two points inside its part or a cell of the grid
// inside a selected rectangle.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "export/selectiongrid.h"
#include "ztparam/ztparam.h"

namespace {

struct Input {
  const std::uint8_t* p;
  std::size_t n;
  std::uint8_t U8() {
    if (n == 0) return 0;
    --n;
    return *p++;
  }
  std::uint32_t U32() {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = v << 8 | U8();
    return v;
  }
};

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input in{data, size};
  SelectionGridDataConnection g;
  // A spacing from 2^-20 to 2^12 minutes, or a raw double.
  const std::uint8_t how = in.U8();
  double minutes;
  if (how & 1) {
    const std::uint32_t hi = in.U32(), lo = in.U32();
    const std::uint64_t bits = std::uint64_t{hi} << 32 | lo;
    std::memcpy(&minutes, &bits, sizeof minutes);
  } else {
    minutes = (in.U32() + 1) / 1048576.0 * ((how >> 1) + 1);
  }
  const bool accepted = g.SetSpacing(minutes);
  Check(accepted == (SelectionGridDataConnection::UnitsOf(minutes) != 0));
  Check(g.Step() != 0);
  const std::uint64_t s = g.Step();
  if (how & 0x80) g.SetLevelRange(static_cast<std::int8_t>(in.U8()), static_cast<std::int8_t>(in.U8()));

  const int rects = in.U8() % 24;
  for (int i = 0; i < rects; ++i) {
    const geoRect r{in.U32(), in.U32(), in.U32(), in.U32()};
    Check(g.AddRect(r) == (static_cast<std::size_t>(i) < SelectionGridDataConnection::kMaxRects));
  }
  // A parameter or two.
  const std::size_t textLength = in.U8() % 64;
  std::string text(reinterpret_cast<const char*>(in.p), std::min(in.n, textLength));
  ztDataParameter usage{"ZTS.DataDriver.DataUsage", reinterpret_cast<std::uintptr_t>(text.c_str())};
  g.SetParameter(&usage);
  ztDataParameter read{"zts.datadriver.datausage", 0};
  Check(g.GetParameter(&read) == 0 && std::strlen(reinterpret_cast<const char*>(read.value)) <= 255);

  geoPoint points[8];
  ztFeatureRecord result{};
  result.points = points;
  result.pointCapacity = 3 + in.U8() % 4;
  ztQuery q{};
  q.kind = in.U8() % 5;
  q.level = static_cast<std::int8_t>(in.U8());
  q.rect = geoRect{in.U32(), in.U32(), in.U32(), in.U32()};
  q.result = &result;
  ParameterSet params;
  int one = 1;
  const bool rectMode = in.U8() & 1;
  if (rectMode) params.AddParameter(SelectionGridDataConnection::kModeRect, &one);
  if (g.BeginQuery(&q, 0, &params) != 0) {
    Check(g.NextItem(0) == SelectionGridDataConnection::kNoQuery);
    return 0;
  }
  const geoRect& a = q.rect;
  const bool split = a.xmin > a.xmax;
  for (int calls = 0; calls < 4000; ++calls) {
    const int r = g.NextItem(0);
    if (r == SelectionGridDataConnection::kNoMore) {
      Check(g.NextItem(0) == SelectionGridDataConnection::kNoMore);
      break;
    }
    if (r == SelectionGridDataConnection::kNotSupported) {
      Check(result.pointCapacity <= (rectMode ? 4 : 3));
      break;
    }
    Check(r == 0 && result.classCode == SelectionGridDataConnection::kGridClass);
    if (rectMode) {
      Check(result.kind == 12 && result.pointCount == 5);
      const std::uint64_t x = points[0].x, y = points[0].y;
      Check(x % s == 0 && y % s == 0 && points[2].x == x + s && points[2].y == y + s);
      bool inside = g.Rects().empty();
      for (const geoRect& rr : g.Rects()) {
        inside |= rr.xmin <= x && rr.ymin <= y && x + s < rr.xmax && y + s < rr.ymax;
      }
      Check(inside);
    } else {
      Check(result.kind == 10 && (result.pointCount == 2 || (split && result.pointCount == 0)));
      if (result.pointCount == 2) {
        // Along a grid position (a line of no length, in an area of no
        // width or height, may look like both).
        const bool vertical = points[0].x == points[1].x && points[0].x % s == 0;
        const bool horizontal = points[0].y == points[1].y && points[0].y % s == 0;
        Check(vertical || horizontal);
      }
    }
  }
  Check(g.EndQuery(0) == 0);
  return 0;
}
