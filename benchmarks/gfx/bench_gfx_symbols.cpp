// ztGfx's point symbols and labels against cairo drawing the same shapes
// and strings without antialiasing into a same-size image surface, in the
// same run:
// - 20,000 seeded shape symbols of size 12 (ids 1-16 in turn: circles as
//   ellipses, the others as polygons, filled and outlined 1 pixel wide);
// - 5,000 seeded labels in DejaVu Sans at 12 pixels, plain and haloed (the
//   halo is the text drawn 8 times around in the background colour).
// ztGfx draws into a 1024 x 1024 32-bit DIB section.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "internal.h"
#include "section.h"

namespace {

using bench_gfx::kSide;
using bench_gfx::Surface;

// Times the same symbol and label workloads through two drawing libraries and reports the cost of
// a pass and the items per second. Symbols() and Labels() each build one fixed list on first use,
// and both libraries' loops read it, so they draw identical ids, places and strings. Contexts,
// primitives, fonts and outlines are prepared before each timed loop and released after it. The
// cairo symbol case takes its polygon points from ztGfx's own prepared primitives, which keeps the
// geometry equal.
struct Place {
  int id, x, y;
};

// The list is built once, on the first call. The benchmarks also call this before their loops end,
// so the returned reference must stay valid and unchanged across cases.
const std::vector<Place>& Symbols() {
  static const std::vector<Place> places = [] {
    std::mt19937 rng(777);
    std::uniform_int_distribution<int> at(0, kSide - 1);
    std::vector<Place> v;
    // Ids cycle 1 to 16: i = 15 gives 16 and i = 16 gives 1 again, so each id occurs 1,250 times.
    // Braced initialization evaluates left to right, which fixes x as the first draw and y as the
    // second.
    for (int i = 0; i < 20000; ++i) v.push_back(Place{1 + i % 16, at(rng), at(rng)});
    return v;
  }();
  return places;
}

struct Label {
  std::string text;
  int x, y;
};

const std::vector<Label>& Labels() {
  static const std::vector<Label> labels = [] {
    static const char* const kNames[] = {"Main Street", "Oak Ave", "Riverside", "12", "Hill Road", "Station",
                                         "Market Square", "Elm", "North Bridge", "Park Lane"};
    std::mt19937 rng(4242);
    // Both bounds are inclusive: 20 to 964.
    std::uniform_int_distribution<int> at(20, kSide - 60);
    std::vector<Label> v;
    for (int i = 0; i < 5000; ++i) v.push_back(Label{kNames[i % 10], at(rng), at(rng)});
    return v;
  }();
  return labels;
}

// --- ztGfx ---------------------------------------------------------------------

void BM_GfxShapeSymbols(benchmark::State& state) {
  platform::gdi::ConfigureScreen(1280, 1024, 32);
  Surface s;
  gfxContext* c = gfxCreateGC();
  gfxSetDC(c, s.dc);
  gfxSetDIBSection(c, s.section);
  c->deviceRect = devRect{0, 0, kSide - 1, kSide - 1};
  std::vector<symPrimitive> prims(16);
  for (int id = 1; id <= 16; ++id) {
    // Id n sits at index n - 1; the drawing loop uses the same mapping.
    symPrimitive& p = prims[static_cast<std::size_t>(id - 1)];
    p.type = symTypeSymbol;
    p.symbol.id = static_cast<std::int16_t>(id);
    p.symbol.width = 12;
    p.symbol.height = 12;
    p.symbol.outlineWidth = -1;
    // Red is in the low byte, so this is red 0xC0, green 0x60, blue 0x30, the colour the cairo
    // case sets.
    p.symbol.fillColour = 0x3060C0;
    p.symbol.outlineColour = 0;
    p.symbol.bitmap = -1;
    gfxInitPrimitivePriv(c, &p, nullptr);
  }
  symDataSymbol item;
  for (auto _ : state) {
    for (const Place& at : Symbols()) {
      item.primitive = &prims[static_cast<std::size_t>(at.id - 1)];
      item.x = at.x;
      item.y = at.y;
      item.primitive->draw(c, &item);
    }
    // Makes the compiler treat the pixel writes as observable, so it cannot drop them.
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(Symbols().size()));
  for (symPrimitive& p : prims) gfxDestroyPrimitivePriv(&p);
  // The context lets go of the DC first, because the Surface destructor deletes that DC when the
  // function returns.
  gfxSetDC(c, nullptr);
  gfxDestroyGC(c);
}

void GfxLabels(benchmark::State& state, bool halo) {
  platform::gdi::ConfigureScreen(1280, 1024, 32);
  Surface s;
  gfxContext* c = gfxCreateGC();
  gfxSetDC(c, s.dc);
  gfxSetDIBSection(c, s.section);
  c->deviceRect = devRect{0, 0, kSide - 1, kSide - 1};
  symFont font;
  font.size = 12;
  font.style = halo ? symFontHalo : 0;
  std::strcpy(font.faceName, "DejaVu Sans");
  symFeatTable table{};
  // The table only points at the local font, so both must outlive the drawing loop.
  table.fonts = &font;
  table.fontCount = 1;
  gfxSetFeatTable(c, &table, nullptr, nullptr);
  symPrimitive p;
  p.type = symTypeText;
  p.text.font = 0;
  p.text.colour = 0x202020;
  p.text.background = 0xFFFFFF;
  gfxInitPrimitivePriv(c, &p, &table);
  symDataText item;
  item.primitive = &p;
  for (auto _ : state) {
    for (const Label& l : Labels()) {
      item.x = l.x;
      item.y = l.y;
      // Borrowed from the static label list, which outlives the loop; no string is copied here.
      item.text = l.text.c_str();
      p.draw(c, &item);
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(Labels().size()));
  gfxDestroyPrimitivePriv(&p);
  gfxSetDC(c, nullptr);
  gfxDestroyGC(c);
}

void BM_GfxLabelsPlain(benchmark::State& state) { GfxLabels(state, false); }
void BM_GfxLabelsHalo(benchmark::State& state) { GfxLabels(state, true); }

// --- cairo -----------------------------------------------------------------------

// The unit shapes as the symbols scale them (12 x 12, rounded to pixels).
std::vector<std::vector<devPoint>> CairoShapes() {
  gfxContext* c = gfxCreateGC();
  // Indexed directly by id, hence 17 entries. Entries 0 and 1 stay empty: no symbol has id 0, and
  // the caller draws id 1 as an arc.
  std::vector<std::vector<devPoint>> out(17);
  for (int id = 2; id <= 16; ++id) {
    symPrimitive p;
    p.type = symTypeSymbol;
    p.symbol.id = static_cast<std::int16_t>(id);
    p.symbol.width = 12;
    p.symbol.height = 12;
    p.symbol.bitmap = -1;
    gfxInitPrimitivePriv(c, &p, nullptr);
    const auto* priv = static_cast<const gfxSymbolPriv*>(p.priv);
    // The points are copied out because they are reached through priv, which the next call
    // destroys.
    out[static_cast<std::size_t>(id)].assign(gfxSymbolPoints(priv), gfxSymbolPoints(priv) + priv->count);
    gfxDestroyPrimitivePriv(&p);
  }
  gfxDestroyGC(c);
  return out;
}

void BM_CairoShapeSymbols(benchmark::State& state) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kSide, kSide);
  cairo_t* cr = cairo_create(surface);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  cairo_set_line_width(cr, 1.0);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
  const auto shapes = CairoShapes();
  for (auto _ : state) {
    for (const Place& at : Symbols()) {
      if (at.id == 1) {
        // Starts without a current point; otherwise cairo_arc would first add a line from it to
        // the start of the circle.
        cairo_new_sub_path(cr);
        cairo_arc(cr, at.x, at.y, 6.0, 0, 6.283185307179586);
      } else {
        const auto& pts = shapes[static_cast<std::size_t>(at.id)];
        cairo_move_to(cr, at.x + pts[0].x + 0.5, at.y + pts[0].y + 0.5);
        for (std::size_t i = 1; i < pts.size(); ++i) cairo_line_to(cr, at.x + pts[i].x + 0.5, at.y + pts[i].y + 0.5);
        cairo_close_path(cr);
      }
      cairo_set_source_rgb(cr, 0xC0 / 255.0, 0x60 / 255.0, 0x30 / 255.0);
      // Keeps the path for the outline. The stroke below then clears it, so the next symbol starts
      // with an empty path.
      cairo_fill_preserve(cr);
      cairo_set_source_rgb(cr, 0, 0, 0);
      cairo_stroke(cr);
    }
    cairo_surface_flush(surface);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(Symbols().size()));
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

void CairoLabels(benchmark::State& state, bool halo) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kSide, kSide);
  cairo_t* cr = cairo_create(surface);
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, 12.0);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_NONE);
  cairo_set_font_options(cr, options);
  // The eight neighbours of the text position; {0, 0} is left out because the text itself goes
  // there last.
  static constexpr int kAround[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
  for (auto _ : state) {
    for (const Label& l : Labels()) {
      // centred on the baseline, as the labels are
      cairo_text_extents_t e;
      // Measured inside the timed loop, so finding the centre is part of cairo's cost per label.
      // An advance of 40 at l.x = 100 starts the text at 80.
      cairo_text_extents(cr, l.text.c_str(), &e);
      const double x = l.x - e.x_advance / 2;
      if (halo) {
        cairo_set_source_rgb(cr, 1, 1, 1);
        for (const auto& a : kAround) {
          // Needed for each copy, since cairo_show_text moves the current point on by the text's
          // advance.
          cairo_move_to(cr, x + a[0], l.y + a[1]);
          cairo_show_text(cr, l.text.c_str());
        }
      }
      // The text comes after the halo so that it stays on top; a haloed label therefore takes nine
      // cairo_show_text calls, a plain one takes one.
      cairo_set_source_rgb(cr, 0x20 / 255.0, 0x20 / 255.0, 0x20 / 255.0);
      cairo_move_to(cr, x, l.y);
      cairo_show_text(cr, l.text.c_str());
    }
    cairo_surface_flush(surface);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(Labels().size()));
  cairo_font_options_destroy(options);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

void BM_CairoLabelsPlain(benchmark::State& state) { CairoLabels(state, false); }
void BM_CairoLabelsHalo(benchmark::State& state) { CairoLabels(state, true); }

}  // namespace

// Each ztGfx case is registered just before its cairo peer, so the two results are listed
// together.
BENCHMARK(BM_GfxShapeSymbols)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CairoShapeSymbols)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GfxLabelsPlain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CairoLabelsPlain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GfxLabelsHalo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CairoLabelsHalo)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
