// The selection grid: spacing and rounding, parameters and slots, the lines
// and cells of small queries worked out by hand, the 180th meridian, and the
// host map drawing the grid.
#include "export/selectiongrid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "host/host_object.h"
#include "platform/gdi.h"
#include "testing/tempdir.h"
#include "ztparam/ztparam.h"

namespace {

using Grid = SelectionGridDataConnection;
constexpr std::uint64_t s = 1048575;  // 7.5 minutes

std::uint32_t U(std::uint64_t v) { return static_cast<std::uint32_t>(v); }

struct Item {
  std::int32_t kind;
  std::uint32_t item;
  std::vector<geoPoint> points;
  bool operator==(const Item& o) const {
    if (kind != o.kind || item != o.item || points.size() != o.points.size()) return false;
    for (std::size_t i = 0; i < points.size(); ++i) {
      if (points[i].x != o.points[i].x || points[i].y != o.points[i].y) return false;
    }
    return true;
  }
};

std::ostream& operator<<(std::ostream& os, const Item& it) {
  os << "{kind " << it.kind << ", item " << it.item << ":";
  for (const auto& p : it.points) os << " (" << p.x / double(s) << "s, " << p.y / double(s) << "s)";
  return os << "}";
}

// Runs a query to its end (at most `limit` items) and collects the items.
struct Query {
  geoPoint points[8];
  ztFeatureRecord result{};
  ztQuery query{};
  ParameterSet params;
  int rectValue = 1;
  explicit Query(geoRect rect, bool rectMode = false, std::int32_t level = 12) {
    result.points = points;
    result.pointCapacity = 8;
    query.kind = 1;
    query.level = level;
    query.rect = rect;
    query.result = &result;
    if (rectMode) params.AddParameter(Grid::kModeRect, &rectValue);
  }
  std::vector<Item> Run(Grid& g, int* end = nullptr, std::size_t limit = 1000) {
    std::vector<Item> items;
    EXPECT_EQ(g.BeginQuery(&query, 0, &params), 0);
    int r = 0;
    while (items.size() < limit && (r = g.NextItem(0)) == 0) {
      items.push_back(Item{result.kind, result.item, std::vector<geoPoint>(points, points + result.pointCount)});
      EXPECT_EQ(result.classCode, Grid::kGridClass);
    }
    if (end) *end = r;
    EXPECT_EQ(g.EndQuery(0), 0);
    return items;
  }
};

Item LineItem(std::uint32_t n, std::uint64_t x1, std::uint64_t y1, std::uint64_t x2, std::uint64_t y2) {
  return Item{10, n, {geoPoint{U(x1), U(y1)}, geoPoint{U(x2), U(y2)}}};
}

Item Cell(std::uint64_t x, std::uint64_t y) {
  return Item{12, 0, {{U(x), U(y)}, {U(x + s), U(y)}, {U(x + s), U(y + s)}, {U(x), U(y + s)}, {U(x), U(y)}}};
}

TEST(SelectionGrid, SpacingAndRounding) {
  EXPECT_EQ(Grid::UnitsOf(7.5), 1048575u);  // the ten-decimal factor, not 1/60
  Grid g;
  EXPECT_EQ(g.Step(), 1048575u);
  // Spacings without units are refused and the grid keeps its spacing.
  for (double bad : {0.0, -7.5, 1e-9, std::nan(""), 1e12}) {
    EXPECT_FALSE(g.SetSpacing(bad)) << bad;
    EXPECT_EQ(g.Step(), 1048575u);
  }
  ASSERT_TRUE(g.SetSpacing(15));
  EXPECT_EQ(g.Step(), 2097151u);
  struct {
    std::uint64_t n, down, up;
  } cases[] = {{0, 0, s}, {1, 0, s}, {s - 1, 0, s}, {s, s, 2 * s}, {s + 1, s, 2 * s}, {0xFFFFFFFFu, 4096 * s, 4097 * s}};
  for (const auto& c : cases) {
    EXPECT_EQ(Grid::RoundDown(c.n, s), c.down) << c.n;
    EXPECT_EQ(Grid::RoundUp(c.n, s), c.up) << c.n;
  }
}

TEST(SelectionGrid, NameFlagsParametersAndSlots) {
  Grid g;
  char name[600];
  ASSERT_EQ(g.GetName(name, sizeof name), 0);
  EXPECT_STREQ(name, "SelectionGridDataConnection");
  ASSERT_EQ(g.GetName(name, 10), 0);
  EXPECT_STREQ(name, "Selection");
  EXPECT_EQ(g.GetName(nullptr, 10), -1);
  g.SetName(std::string(600, 'n').c_str());
  ASSERT_EQ(g.GetName(name, sizeof name), 0);
  EXPECT_EQ(std::string(name).size(), 511u);
  g.SetName(nullptr);
  ASSERT_EQ(g.GetName(name, sizeof name), 0);
  EXPECT_STREQ(name, "");

  // Flags: enabled 1, the others 0; set and get in pairs.
  std::uint8_t f = 9;
  ztDataConnection& c = g;
  EXPECT_EQ(c.GetEnabled(&f), 0);
  EXPECT_EQ(f, 1);
  for (auto get : {&ztDataConnection::GetFlag2, &ztDataConnection::GetFlag3, &ztDataConnection::GetFlag4,
                   &ztDataConnection::GetFlag5, &ztDataConnection::GetFlag6}) {
    f = 9;
    EXPECT_EQ((c.*get)(&f), 0);
    EXPECT_EQ(f, 0);
    EXPECT_EQ((c.*get)(nullptr), -1);
  }
  EXPECT_EQ(c.SetFlag5(7), 0);
  EXPECT_EQ(c.GetFlag5(&f), 0);
  EXPECT_EQ(f, 7);

  // The component sets the data usage value on a new connection.
  ztDataParameter usage{"ZTS.DataDriver.DataUsage.Value", 0x10000409};
  EXPECT_EQ(c.SetParameter(&usage), 0);
  ztDataParameter text{"zts.datadriver.datausage", 0};  // names without letter case
  EXPECT_EQ(c.GetParameter(&text), 0);
  EXPECT_STREQ(reinterpret_cast<const char*>(text.value), "268436489");
  // The text form: at most 255 bytes kept, its number read as a decimal.
  const std::string longText = "42" + std::string(300, '7');
  ztDataParameter setText{"ZTS.DataDriver.DataUsage", reinterpret_cast<std::uintptr_t>(longText.c_str())};
  EXPECT_EQ(c.SetParameter(&setText), 0);
  EXPECT_EQ(std::strlen(reinterpret_cast<const char*>((c.GetParameter(&text), text.value))), 255u);
  const std::string decimal = "-12abc";
  setText.value = reinterpret_cast<std::uintptr_t>(decimal.c_str());
  EXPECT_EQ(c.SetParameter(&setText), 0);
  ztDataParameter value{"ZTS.DataDriver.DataUsage.Value", 0};
  EXPECT_EQ(c.GetParameter(&value), 0);
  EXPECT_EQ(static_cast<std::int32_t>(value.value), -12);
  ztDataParameter type{"ZTS.DataDriver.DataType.Value", 7};
  EXPECT_EQ(c.SetParameter(&type), 0);
  ztDataParameter typeText{"ZTS.DataDriver.DataType", 0};
  EXPECT_EQ(c.GetParameter(&typeText), 0);
  EXPECT_STREQ(reinterpret_cast<const char*>(typeText.value), "7");
  ztDataParameter unknown{"ZTS.DataDriver.Other", 0}, null{nullptr, 0}, typeSet{"ZTS.DataDriver.DataType", 0};
  EXPECT_EQ(c.GetParameter(&unknown), -6);
  EXPECT_EQ(c.GetParameter(&null), -6);
  EXPECT_EQ(c.SetParameter(&unknown), -6);
  EXPECT_EQ(c.SetParameter(&typeSet), -6);  // only its number can be set
  EXPECT_EQ(c.GetParameter(nullptr), -6);

  EXPECT_EQ(c.Slot6(), -1);
  for (auto slot : {&ztDataConnection::Slot8, &ztDataConnection::Slot9, &ztDataConnection::Slot10,
                    &ztDataConnection::Slot11, &ztDataConnection::Slot12, &ztDataConnection::Slot13,
                    &ztDataConnection::Slot28, &ztDataConnection::Slot29}) {
    EXPECT_EQ((c.*slot)(), -1);
  }
  EXPECT_EQ(c.Slot30(), 0);
  for (std::size_t i = 0; i < 20; ++i) EXPECT_TRUE(g.AddRect(geoRect{0, 0, 1, 1}));
  EXPECT_FALSE(g.AddRect(geoRect{0, 0, 1, 1}));
}

TEST(SelectionGrid, QueryRefusals) {
  Grid g;
  Query q(geoRect{U(10 * s), U(20 * s), U(12 * s), U(22 * s)});
  EXPECT_EQ(g.BeginQuery(nullptr, 0, nullptr), -8);
  ztQuery noResult = q.query;
  noResult.result = nullptr;
  EXPECT_EQ(g.BeginQuery(&noResult, 0, nullptr), -8);
  EXPECT_EQ(g.NextItem(0), -8);
  for (std::int32_t kind : {2, 3}) {
    q.query.kind = kind;
    EXPECT_EQ(g.BeginQuery(&q.query, 0, nullptr), -10);
  }
  q.query.kind = 1;
  for (std::int32_t level : {-1, 31}) {
    q.query.level = level;
    EXPECT_EQ(g.BeginQuery(&q.query, 0, nullptr), -1);
  }
  q.query.level = 30;
  EXPECT_EQ(g.BeginQuery(&q.query, 0, nullptr), 0);
  // Room for the points: a line needs more than 3, an area more than 4.
  q.result.pointCapacity = 3;
  EXPECT_EQ(g.NextItem(0), -1);
  q.result.pointCapacity = 4;
  EXPECT_EQ(g.NextItem(0), 0);
  EXPECT_EQ(g.EndQuery(0), 0);
  EXPECT_EQ(g.NextItem(0), -8);
  Query r(geoRect{U(10 * s), U(20 * s), U(12 * s), U(22 * s)}, true);
  ASSERT_EQ(g.BeginQuery(&r.query, 0, &r.params), 0);
  r.result.pointCapacity = 4;
  EXPECT_EQ(g.NextItem(0), -1);
  // Disabled: every query operation answers -14.
  g.SetEnabled(0);
  EXPECT_EQ(g.BeginQuery(&q.query, 0, nullptr), -14);
  EXPECT_EQ(g.NextItem(0), -14);
  EXPECT_EQ(g.EndQuery(0), -14);
}

TEST(SelectionGrid, LinesOfASmallQuery) {
  // The area: x from 10s + 100 to 13s + 50, y from 20s + 7 to 22s + 10.
  const geoRect area{U(10 * s + 100), U(20 * s + 7), U(13 * s + 50), U(22 * s + 10)};
  {
    Grid g;
    int end = 0;
    const auto items = Query(area).Run(g, &end);
    // Vertical lines at 11s, 12s, 13s across the area, then horizontal ones
    // at 21s and 22s; the item counter counts the calls.
    const std::vector<Item> expected = {
        LineItem(1, 11 * s, 20 * s + 7, 11 * s, 22 * s + 10), LineItem(2, 12 * s, 20 * s + 7, 12 * s, 22 * s + 10),
        LineItem(3, 13 * s, 20 * s + 7, 13 * s, 22 * s + 10), LineItem(4, 10 * s + 100, 21 * s, 13 * s + 50, 21 * s),
        LineItem(5, 10 * s + 100, 22 * s, 13 * s + 50, 22 * s)};
    EXPECT_EQ(items, expected);
    EXPECT_EQ(end, -9);
  }
  {
    // A selected rectangle from 11s + 5 to 13s + 9 and 20s + 3 to 23s: the
    // vertical lines at 12s and 13s (11s lies west of it), from its north
    // edge rounded up (21s) to the area's south edge (its own south edge
    // rounded up less a step, 23s, lies beyond); the horizontal lines at 21s
    // and 22s from 12s to 13s.
    Grid g;
    g.AddRect(geoRect{U(11 * s + 5), U(20 * s + 3), U(13 * s + 9), U(23 * s)});
    int end = 0;
    const auto items = Query(area).Run(g, &end);
    const std::vector<Item> expected = {
        LineItem(1, 12 * s, 21 * s, 12 * s, 22 * s + 10), LineItem(2, 13 * s, 21 * s, 13 * s, 22 * s + 10),
        LineItem(3, 12 * s, 21 * s, 13 * s, 21 * s), LineItem(4, 12 * s, 22 * s, 13 * s, 22 * s)};
    EXPECT_EQ(items, expected);
    EXPECT_EQ(end, -9);
  }
}

TEST(SelectionGrid, CellsOfASmallQuery) {
  // Edges rounded down: x 10s to 12s, y 20s to 21s, both inclusive; x first.
  const geoRect area{U(10 * s + 100), U(20 * s + 7), U(12 * s + 50), U(21 * s + 10)};
  {
    Grid g;
    int end = 0;
    const auto items = Query(area, true).Run(g, &end);
    const std::vector<Item> expected = {Cell(10 * s, 20 * s), Cell(10 * s, 21 * s), Cell(11 * s, 20 * s),
                                        Cell(11 * s, 21 * s), Cell(12 * s, 20 * s), Cell(12 * s, 21 * s)};
    EXPECT_EQ(items, expected);
    EXPECT_EQ(end, -9);
  }
  {
    // Only the cells strictly inside a selected rectangle: their east and
    // south edges inside it.
    Grid g;
    g.AddRect(geoRect{U(11 * s), U(20 * s), U(13 * s + 1), U(22 * s + 1)});
    g.AddRect(geoRect{U(5 * s), U(5 * s), U(6 * s + 1), U(6 * s + 1)});  // away from the area
    const auto items = Query(area, true).Run(g);
    const std::vector<Item> expected = {Cell(11 * s, 20 * s), Cell(11 * s, 21 * s), Cell(12 * s, 20 * s),
                                        Cell(12 * s, 21 * s)};
    EXPECT_EQ(items, expected);
  }
  {
    // A rectangle exactly one cell wide and high holds no cell.
    Grid g;
    g.AddRect(geoRect{U(11 * s), U(20 * s), U(12 * s), U(21 * s)});
    int end = 0;
    EXPECT_TRUE(Query(area, true).Run(g, &end).empty());
    EXPECT_EQ(end, -9);
  }
}

TEST(SelectionGrid, AnAreaAcrossTheMeridianIsTwoPartsWestOfItFirst) {
  Grid g;
  // West edge at 179.5 degrees east, east edge at 179.5 west.
  const std::uint32_t west = U(std::llround((179.5 + 256) * 8388608.0));
  const std::uint32_t east = U(std::llround((-179.5 + 256) * 8388608.0));
  const std::uint32_t north = U(std::llround((256 - 10.2) * 8388608.0));
  const std::uint32_t south = U(std::llround((256 - 10.0) * 8388608.0));
  int end = 0;
  const auto items = Query(geoRect{west, north, east, south}).Run(g, &end);
  ASSERT_FALSE(items.empty());
  EXPECT_EQ(end, -9);
  std::size_t turn = 0;
  while (turn < items.size() && !items[turn].points.empty()) ++turn;
  ASSERT_LT(turn, items.size());  // the call that turns to the second part
  ASSERT_GT(turn, 0u);
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i == turn) continue;
    const geoPoint& a = items[i].points[0];
    const geoPoint& b = items[i].points[1];
    const bool firstPart = i < turn;
    // The query's part 0 runs from -180 degrees to the east edge, part 1 from the west
    // edge to the world's east bound.
    const std::uint32_t lo = firstPart ? 0x26000000u : west, hi = firstPart ? east : 0xD9FFFFFFu;
    EXPECT_TRUE(a.x >= lo && b.x <= hi) << i;
  }
  EXPECT_LT(turn + 1, items.size());  // lines of the second part follow
}

TEST(SelectionGrid, EveryQueryEnds) {
  // Positions past 2^32: a 32-bit walk would wrap and never pass the edge.
  Grid g;
  ASSERT_TRUE(g.SetSpacing(1800));  // 30 degrees
  int end = 0;
  const auto lines = Query(geoRect{0xF0000000u, 0x10000000u, 0xFFFFFFFFu, 0xFFFFFFFFu}).Run(g, &end);
  EXPECT_EQ(end, -9);
  EXPECT_LT(lines.size(), 20u);
  const auto cells = Query(geoRect{0xF0000000u, 0xF0000000u, 0xFFFFFFFFu, 0xFFFFFFFFu}, true).Run(g, &end);
  EXPECT_EQ(end, -9);
  for (const Item& c : cells) EXPECT_GT(c.points[2].x, c.points[0].x);  // no cell wraps

  // An area with no row of cells (north below south) at a spacing of one
  // unit: no column is walked for nothing.
  Grid unit;
  ASSERT_TRUE(unit.SetSpacing(0.00001));
  ASSERT_EQ(unit.Step(), 1u);
  EXPECT_TRUE(Query(geoRect{0, 0x80000000u, 0xFFFFFFFFu, 0x10000000u}, true).Run(unit, &end).empty());
  EXPECT_EQ(end, -9);

  // Cells are made as they are asked for: the whole world at a tiny
  // spacing (some 10^14 cells) answers its first cells at once.
  Grid fine;
  ASSERT_TRUE(fine.SetSpacing(0.001));
  Query world(geoRect{0x26000000u, 0x53000000u, 0xD9FFFFFFu, 0xAD000000u}, true);
  const auto started = std::chrono::steady_clock::now();
  const auto first = world.Run(fine, nullptr, 3);
  EXPECT_EQ(first.size(), 3u);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
  // And with selected rectangles far apart, no column between them is walked.
  fine.AddRect(geoRect{0x27000000u, 0x54000000u, 0x27001000u, 0x54001000u});
  fine.AddRect(geoRect{0xD8000000u, 0xAC000000u, 0xD8001000u, 0xAC001000u});
  const auto selected = world.Run(fine, &end, 1u << 20);
  EXPECT_EQ(end, -9);
  EXPECT_FALSE(selected.empty());
}

// The host map over West Oakland at magnification 16 with the grid, drawn
// into a PNG (looked at: see docs/vmap.md), its grid pixels counted.
class HostGrid : public ::testing::Test {
 protected:
  static constexpr int kW = 800, kH = 600;
  static constexpr COLORREF kGridColour = 150 | 40 << 8 | 170 << 16;
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(host_.AddExtract(std::string(QARN_OSM_DATA) + "/West-Oakland.osm.bz2", {}, &error)) << error;
    host_.map().SetMagnification(16);
    host_.map().SetCenter(host::GeoFromDegrees(-122.2935, 37.8095));
    ASSERT_TRUE(grid_.SetSpacing(0.25));  // 136 pixels a cell
  }
  // Draws the map into a bitmap, saves it and answers the device rectangle
  // that the grid's pixels cover (empty when none).
  RECT Draw(const std::string& png, std::size_t* primitives) {
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateBitmap(kW, kH, 1, 32, nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
    HBRUSH ground = CreateSolidBrush(0xE8F0F2);
    HGDIOBJ oldBrush = SelectObject(dc, ground);
    Rectangle(dc, 0, 0, kW + 1, kH + 1);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(ground);
    EXPECT_TRUE(host_.map().Draw(dc, RECT{0, 0, kW, kH}));
    *primitives = symPrimitiveCount(host_.map().GetSymContext());
    RECT seen{kW, kH, -1, -1};
    for (int y = 0; y < kH; ++y) {
      for (int x = 0; x < kW; ++x) {
        if (GetPixel(dc, x, y) != kGridColour) continue;
        seen.left = std::min<LONG>(seen.left, x);
        seen.top = std::min<LONG>(seen.top, y);
        seen.right = std::max<LONG>(seen.right, x);
        seen.bottom = std::max<LONG>(seen.bottom, y);
      }
    }
    EXPECT_TRUE(platform::gdi::SaveBitmapPng(bitmap, (::testing::TempDir() + png).c_str()));
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return seen;
  }
  testing_support::TempDir dir_;
  host::HostObject host_{(dir_.path() / "conn").string()};
  Grid grid_;
};

TEST_F(HostGrid, TheMapDrawsTheGridAndEmitsNothingOfIt) {
  std::size_t without = 0, with = 0;
  EXPECT_LT(Draw("grid-none.png", &without).right, 0);
  ASSERT_TRUE(host_.map().AddDataSource(&grid_));
  const RECT seen = Draw("grid-west-oakland.png", &with);
  EXPECT_EQ(with, without);  // a cut never picks the grid
  // Lines across the whole view.
  EXPECT_LE(seen.left, 100);
  EXPECT_GE(seen.right, kW - 100);
  EXPECT_LE(seen.top, 100);
  EXPECT_GE(seen.bottom, kH - 100);
  host_.map().RemoveDataSource(&grid_);
}

TEST_F(HostGrid, WithTwoSelectedRectanglesOnlyTheirLines) {
  // Two rectangles, 2 x 2 cells north-west of the centre and 3 x 1 south-
  // east of it, their edges just outside the cells' edges: a rectangle's
  // lines run between the grid positions inside it.
  const std::uint64_t g = grid_.Step();
  const geoPoint c = host_.map().GetCenter();
  const std::uint64_t cx = Grid::RoundDown(c.x, g), cy = Grid::RoundDown(c.y, g);
  const geoRect a{U(cx - 2 * g - 1), U(cy - 2 * g - 1), U(cx + 1), U(cy + 1)};
  const geoRect b{U(cx + g - 1), U(cy + g - 1), U(cx + 4 * g + 1), U(cy + 2 * g + 1)};
  ASSERT_TRUE(grid_.AddRect(a));
  ASSERT_TRUE(grid_.AddRect(b));
  ASSERT_TRUE(host_.map().AddDataSource(&grid_));
  std::size_t primitives = 0;
  const RECT seen = Draw("grid-west-oakland-selected.png", &primitives);
  host_.map().RemoveDataSource(&grid_);
  // The grid's pixels lie within the two rectangles' device box.
  const POINT nw = host_.map().GeoToDevice(geoPoint{a.xmin, a.ymin});
  const POINT se = host_.map().GeoToDevice(geoPoint{b.xmax, b.ymax});
  ASSERT_GE(seen.right, 0);
  EXPECT_GE(seen.left, nw.x - 1);
  EXPECT_GE(seen.top, nw.y - 1);
  EXPECT_LE(seen.right, se.x + 1);
  EXPECT_LE(seen.bottom, se.y + 1);
}

}  // namespace
