// ztGfx's lines and polygon fills against cairo drawing the same primitives
// without antialiasing into a same-size image surface, in the same run:
// - 10,000 seeded polylines of 4 points: widths 1, 3 and 8 (round caps and
//   joins, as GDI's wide pens draw), and dashed lines (8 on, 5 off) of widths
//   1 and 3 (each dash with its round caps);
// - 2,000 seeded 5-point polygons (non-zero winding): solid, blended with a
//   constant opacity of 128 (OVER), and a repeated 13 x 11 pattern.
// ztGfx draws into a 1024 x 1024 32-bit DIB section.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <random>
#include <vector>

#include "internal.h"
#include "section.h"

namespace {

using bench_gfx::kSide;
using bench_gfx::Surface;

// Seeded shapes: `count` shapes of `points` points each, within `reach` of a
// centre on the surface.
std::vector<std::vector<devPoint>> Shapes(int count, int points, int reach) {
  // The fixed seed restarts the sequence on each call, so a given set of arguments yields the same
  // shapes in every run of the program.
  std::mt19937 rng(12345);
  std::uniform_int_distribution<int> centre(0, kSide - 1), offset(-reach, reach);
  std::vector<std::vector<devPoint>> out(static_cast<std::size_t>(count));
  for (auto& s : out) {
    const int cx = centre(rng), cy = centre(rng);
    // Points may fall outside the surface: with a reach of 60 a coordinate runs from -60 to 1083,
    // so some shapes need clipping. The braces fix the order of the two draws, x before y.
    for (int i = 0; i < points; ++i) s.push_back(devPoint{cx + offset(rng), cy + offset(rng)});
  }
  return out;
}

// Built on the first call and kept until the program ends, so ztGfx and cairo draw the very same
// lines. The reference stays valid for all callers.
const std::vector<std::vector<devPoint>>& Lines() {
  static const auto lines = Shapes(10000, 4, 60);
  return lines;
}
const std::vector<std::vector<devPoint>>& Polygons() {
  static const auto polygons = Shapes(2000, 5, 50);
  return polygons;
}

// --- ztGfx ---------------------------------------------------------------------

void GfxLines(benchmark::State& state, float width, bool dashed) {
  // Declared before the context, so the surface outlives the explicit teardown at the end of the
  // function.
  Surface s;
  gfxContext* c = gfxCreateGC();
  gfxSetDC(c, s.dc);
  gfxSetDIBSection(c, s.section);
  // The right and bottom edges are inclusive here, hence kSide - 1 for a surface of kSide pixels.
  c->deviceRect = devRect{0, 0, kSide - 1, kSide - 1};
  const char dash[] = {8, 4, 0};  // the gap scales by 1.25 to 5
  symFeatTable table{};
  table.dashPool = dash;
  table.dashPoolSize = sizeof dash;
  symPrimitive p;
  p.type = symTypeLine;
  p.line.width = width;
  // A COLORREF keeps red in the low byte, so this is red 0x80, green 0x40, blue 0x20, the colour
  // CairoLines sets.
  p.line.colour = 0x204080;
  p.line.background = -1;
  p.line.penStyle = PS_SOLID;
  // Offset 0 points at the start of the dash pool above; all ones stands for a line without
  // dashes.
  p.line.dashOffset = dashed ? 0u : 0xFFFFFFFFu;
  p.line.patternBitmap = -1;
  // Has to come after the fields above are filled in and before p.draw is called in the loop.
  gfxInitPrimitivePriv(c, &p, &table);
  symDataLine item;
  item.primitive = &p;
  for (auto _ : state) {
    for (const auto& l : Lines()) {
      item.count = static_cast<std::int32_t>(l.size());
      // The cast is needed because the item takes a non-const pointer. The points belong to the
      // shared list, so a draw that wrote to them would change the shapes for later passes and for
      // cairo.
      item.points = const_cast<devPoint*>(l.data());
      p.draw(c, &item);
    }
    // Makes the compiler treat the pixels as read, so that it cannot drop the drawing as unused.
    benchmark::ClobberMemory();
  }
  // One pass draws the whole list, so the reported rate is in lines per second, not passes.
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(Lines().size()));
  gfxDestroyPrimitivePriv(&p);
  gfxSetDC(c, nullptr);
  gfxDestroyGC(c);
}

void BM_GfxLinesWidth1(benchmark::State& state) { GfxLines(state, 1.0f, false); }
void BM_GfxLinesWidth3(benchmark::State& state) { GfxLines(state, 3.0f, false); }
void BM_GfxLinesWidth8(benchmark::State& state) { GfxLines(state, 8.0f, false); }
void BM_GfxLinesDashed(benchmark::State& state) { GfxLines(state, 1.0f, true); }
void BM_GfxLinesDashedWidth3(benchmark::State& state) { GfxLines(state, 3.0f, true); }

// A 13 x 11 pattern as a bitmap file image in a feature table.
struct Pattern {
  // Neither side is a power of two or divides kSide, so the tiles do not line up with the
  // surface's edges.
  static constexpr int kW = 13, kH = 11;
  std::vector<std::uint8_t> block;
  symBitmap bitmap{};
  // The table points into this same object (bitmap and block), so a Pattern must stay where it was
  // built: a copy's table would still refer to the original.
  symFeatTable table{};
  std::vector<std::uint32_t> pixels;
  Pattern() {
    // 14 bytes of file header, 40 of info header, then 13 * 11 * 4 = 572 bytes of pixels, 626 in
    // all.
    block.assign(14 + 40 + kW * kH * 4, 0);
    // Writes the low byte first, the order bitmap files use, whatever the machine's own order.
    auto put32 = [&](std::size_t at, std::uint32_t v) {
      for (int i = 0; i < 4; ++i) block[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    // The pixels start at byte 54, right after both headers.
    put32(10, 54);
    put32(14, 40);
    put32(18, kW);
    // A negative height marks the rows as stored top-down, so the block has the same row order as
    // `pixels`, which cairo reads.
    put32(22, static_cast<std::uint32_t>(-kH));
    block[26] = 1;
    block[28] = 32;
    for (int i = 0; i < kW * kH; ++i) {
      // Diagonal stripes: where column plus row is a multiple of 3 the pixel is 0xC0A060, as at
      // (0, 0), (3, 0) and (2, 1).
      const std::uint32_t v = ((i / kW + i % kW) % 3) ? 0x204080u : 0xC0A060u;
      pixels.push_back(v);
      put32(54 + 4 * static_cast<std::size_t>(i), v);
    }
    table.bitmaps = &bitmap;
    table.bitmapCount = 1;
    table.dataBlock = block.data();
    table.dataBlockSize = static_cast<std::uint32_t>(block.size());
  }
};

enum class Fill { kSolid, kBlend, kPattern };

void GfxPolygons(benchmark::State& state, Fill fill) {
  // Comes before the surface is made, so that the pattern bitmap realised for its DC has 32 bits
  // like the section.
  platform::gdi::ConfigureScreen(1280, 1024, 32);
  Surface s;
  Pattern pat;
  gfxContext* c = gfxCreateGC();
  gfxSetDC(c, s.dc);
  gfxSetDIBSection(c, s.section);
  gfxSetFeatTable(c, &pat.table, nullptr, nullptr);
  c->deviceRect = devRect{0, 0, kSide - 1, kSide - 1};
  symPrimitive p;
  p.type = symTypePolygon;
  // 0xA080 selects the blended fill, matched in CairoPolygons by an alpha of 128 / 255.
  p.mode = fill == Fill::kBlend ? 0xA080 : 3;
  p.polygon.colour = 0x204080;
  p.polygon.background = 0xFFFFFF;
  // Index into the table's bitmaps: 0 is the single pattern there, -1 means none.
  p.polygon.bitmap = fill == Fill::kPattern ? 0 : -1;
  p.polygon.symbolId = 65535;
  gfxInitPrimitivePriv(c, &p, &pat.table);
  symDataPolygon item;
  item.primitive = &p;
  for (auto _ : state) {
    for (const auto& poly : Polygons()) {
      item.count = static_cast<std::int32_t>(poly.size());
      item.points = const_cast<devPoint*>(poly.data());
      p.draw(c, &item);
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(Polygons().size()));
  // The primitive goes first, then the bitmap, and both before the context and the local `pat`
  // they were used with.
  gfxDestroyPrimitivePriv(&p);
  gfxDestroyBitmapPriv(&pat.bitmap);
  gfxSetDC(c, nullptr);
  gfxDestroyGC(c);
}

void BM_GfxPolygonsSolid(benchmark::State& state) { GfxPolygons(state, Fill::kSolid); }
void BM_GfxPolygonsBlendedScan(benchmark::State& state) { GfxPolygons(state, Fill::kBlend); }
void BM_GfxPolygonsTiledPattern(benchmark::State& state) { GfxPolygons(state, Fill::kPattern); }

// --- cairo -----------------------------------------------------------------------

void Path(cairo_t* cr, const std::vector<devPoint>& pts) {
  // Whole coordinates lie on pixel corners in cairo, so half a pixel is added to reach the centre:
  // (10, 20) becomes (10.5, 20.5).
  cairo_move_to(cr, pts[0].x + 0.5, pts[0].y + 0.5);
  for (std::size_t i = 1; i < pts.size(); ++i) cairo_line_to(cr, pts[i].x + 0.5, pts[i].y + 0.5);
}

void CairoLines(benchmark::State& state, double width, bool dashed) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kSide, kSide);
  cairo_t* cr = cairo_create(surface);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_set_source_rgb(cr, 0x80 / 255.0, 0x40 / 255.0, 0x20 / 255.0);
  cairo_set_line_width(cr, width);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  // Lengths are in pixels and do not grow with the line width. Round caps add half the width at
  // each end of a dash, so at width 3 a dash covers 11 and leaves a gap of 2.
  const double dash[] = {8, 5};
  if (dashed) cairo_set_dash(cr, dash, 2, 0);
  for (auto _ : state) {
    for (const auto& l : Lines()) {
      Path(cr, l);
      // Stroking also clears the path, so the next line starts empty and the strokes do not pile
      // up.
      cairo_stroke(cr);
    }
    // Completes any pending drawing inside the timed pass, so its cost is counted.
    cairo_surface_flush(surface);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(Lines().size()));
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

void BM_CairoLinesWidth1(benchmark::State& state) { CairoLines(state, 1.0, false); }
void BM_CairoLinesWidth3(benchmark::State& state) { CairoLines(state, 3.0, false); }
void BM_CairoLinesWidth8(benchmark::State& state) { CairoLines(state, 8.0, false); }
void BM_CairoLinesDashed(benchmark::State& state) { CairoLines(state, 1.0, true); }
void BM_CairoLinesDashedWidth3(benchmark::State& state) { CairoLines(state, 3.0, true); }

void CairoPolygons(benchmark::State& state, Fill fill) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kSide, kSide);
  cairo_t* cr = cairo_create(surface);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  Pattern pat;
  // cairo does not copy these pixels, so `pat` has to outlive the tile, the pattern and the
  // context; as a local it does. The stride is 13 * 4 = 52 bytes.
  cairo_surface_t* tile = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pat.pixels.data()),
                                                              CAIRO_FORMAT_RGB24, Pattern::kW, Pattern::kH,
                                                              Pattern::kW * 4);
  cairo_pattern_t* repeat = cairo_pattern_create_for_surface(tile);
  cairo_pattern_set_extend(repeat, CAIRO_EXTEND_REPEAT);
  if (fill == Fill::kPattern) {
    cairo_set_source(cr, repeat);
  } else {
    // The context's default operator is OVER, so an alpha of 128 / 255 mixes the colour with what
    // is already on the surface, while 1.0 replaces it.
    cairo_set_source_rgba(cr, 0x80 / 255.0, 0x40 / 255.0, 0x20 / 255.0, fill == Fill::kBlend ? 128 / 255.0 : 1.0);
  }
  for (auto _ : state) {
    for (const auto& poly : Polygons()) {
      Path(cr, poly);
      cairo_close_path(cr);
      cairo_fill(cr);
    }
    cairo_surface_flush(surface);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(Polygons().size()));
  // Dropping these before the context is fine even when the pattern is its source, since the
  // context holds its own reference.
  cairo_pattern_destroy(repeat);
  cairo_surface_destroy(tile);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

void BM_CairoPolygonsSolid(benchmark::State& state) { CairoPolygons(state, Fill::kSolid); }
void BM_CairoPolygonsBlended(benchmark::State& state) { CairoPolygons(state, Fill::kBlend); }
void BM_CairoPolygonsTiledPattern(benchmark::State& state) { CairoPolygons(state, Fill::kPattern); }

}  // namespace

// Benchmarks run in the order registered, so each cairo case directly follows its ztGfx
// counterpart. Times are in milliseconds because one pass draws thousands of shapes.
BENCHMARK(BM_GfxLinesWidth1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CairoLinesWidth1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GfxLinesWidth3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CairoLinesWidth3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GfxLinesWidth8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CairoLinesWidth8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GfxLinesDashed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CairoLinesDashed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GfxLinesDashedWidth3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CairoLinesDashedWidth3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GfxPolygonsSolid)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CairoPolygonsSolid)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GfxPolygonsBlendedScan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CairoPolygonsBlended)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GfxPolygonsTiledPattern)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CairoPolygonsTiledPattern)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
