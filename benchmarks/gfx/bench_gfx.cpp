// ztGfx's span writers and GDI's copy against pixman doing the same work on
// the same 1024 x 1024 32-bit surface:
// - plain spans (gfxWritePixelRuns, mode 3) vs pixman_image_fill_rectangles,
//   over whole rows and over rows 16 pixels in from either side (runs that do
//   not meet end to end, each written on its own);
// - blended spans (gfxWritePixelRuns, opacity 128) vs OVER of a solid colour
//   with a constant-alpha mask;
// - tiled pattern spans (gfxSpanTiledBitmap, a 16 x 16 pattern) vs a
//   composite from a repeating 16 x 16 image;
// - BitBlt SRCCOPY of the whole surface vs a SRC composite.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <vector>

#include "internal.h"
#include "section.h"

namespace {

using bench_gfx::kSide;

// The shared surface, also seen by pixman over the same bits.
struct Surface : bench_gfx::Surface {
  pixman_image_t* Image() const {
    return pixman_image_create_bits(PIXMAN_x8r8g8b8, kSide, kSide, bits, kSide * 4);
  }
};

// One surface (and a second for the copies) for every benchmark of a run,
// so that both sides of a comparison write the very same memory: separate
// surfaces lie in different physical pages, whose placement in the caches
// moved one side's time against the other's from run to run.
// The screen is set up first: a desktop screen of 32 bits, so that bitmaps
// realised for the surface's DC are 32 bits like the surface (the tiled
// spans' pattern). The surfaces live until the program ends.
Surface& Shared(int which = 0) {
  static Surface* const s = [] {
    platform::gdi::ConfigureScreen(1280, 1024, 32);
    return new Surface[2];
  }();
  return s[which];
}

// Spans and rectangles: the whole surface, or 16 pixels in from the left
// and right edges.
constexpr int kInset = 16;

struct Runs {
  std::vector<devPoint> starts;
  std::vector<std::int32_t> lengths;
  explicit Runs(int inset = 0) {
    for (int y = 0; y < kSide; ++y) {
      starts.push_back({inset, y});
      lengths.push_back(kSide - 2 * inset);
    }
  }
};

void Spans(benchmark::State& state, std::uint16_t mode, int inset = 0) {
  Surface& s = Shared();
  Runs runs(inset);
  gfxContext* c = gfxCreateGC();
  gfxSetDC(c, s.dc);
  gfxSetDIBSection(c, s.section);
  symPrimitive p{};
  p.mode = mode;
  p.polygon.colour = static_cast<std::int32_t>(RGB(30, 60, 90));
  for (auto _ : state) {
    gfxWritePixelRuns(c, &p, kSide, runs.starts.data(), runs.lengths.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * runs.lengths[0] * kSide);
  gfxSetDC(c, nullptr);
  gfxDestroyGC(c);
}

void BM_GfxPlainSpans(benchmark::State& state) { Spans(state, 3); }
void BM_GfxPlainSpansInset(benchmark::State& state) { Spans(state, 3, kInset); }
void BM_GfxBlendSpans(benchmark::State& state) { Spans(state, 0xA080); }

void Fill(benchmark::State& state, int inset) {
  Surface& s = Shared();
  pixman_image_t* dst = s.Image();
  const pixman_color_t colour{30 * 257, 60 * 257, 90 * 257, 0xFFFF};
  const pixman_rectangle16_t rectangle{static_cast<std::int16_t>(inset), 0,
                                       static_cast<std::uint16_t>(kSide - 2 * inset), kSide};
  for (auto _ : state) {
    pixman_image_fill_rectangles(PIXMAN_OP_SRC, dst, &colour, 1, &rectangle);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * (kSide - 2 * inset) * kSide);
  pixman_image_unref(dst);
}

void BM_PixmanFill(benchmark::State& state) { Fill(state, 0); }
void BM_PixmanFillInset(benchmark::State& state) { Fill(state, kInset); }

void BM_PixmanOverConstantAlpha(benchmark::State& state) {
  Surface& s = Shared();
  pixman_image_t* dst = s.Image();
  const pixman_color_t colour{30 * 257, 60 * 257, 90 * 257, 0xFFFF};
  const pixman_color_t alpha{0, 0, 0, 128 * 257};
  pixman_image_t* src = pixman_image_create_solid_fill(&colour);
  pixman_image_t* mask = pixman_image_create_solid_fill(&alpha);
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_OVER, src, mask, dst, 0, 0, 0, 0, 0, 0, kSide, kSide);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kSide * kSide);
  pixman_image_unref(src);
  pixman_image_unref(mask);
  pixman_image_unref(dst);
}

// A 16 x 16 pattern image as a bitmap file in a feature table.
struct Pattern {
  std::vector<std::uint8_t> block;
  symBitmap bitmap{};
  symFeatTable table{};
  std::vector<std::uint32_t> pixels;
  Pattern() {
    const int w = 16, h = 16;
    block.assign(14 + 40 + w * h * 4, 0);
    auto put32 = [&](std::size_t at, std::uint32_t v) {
      for (int i = 0; i < 4; ++i) block[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    put32(10, 54);
    put32(14, 40);
    put32(18, w);
    put32(22, static_cast<std::uint32_t>(-h));
    block[26] = 1;
    block[28] = 32;
    for (int i = 0; i < w * h; ++i) {
      const std::uint32_t v = ((i / w + i % w) % 3) ? 0x204080u : 0xC0A060u;
      pixels.push_back(v);
      put32(54 + 4 * static_cast<std::size_t>(i), v);
    }
    table.bitmaps = &bitmap;
    table.bitmapCount = 1;
    table.dataBlock = block.data();
    table.dataBlockSize = static_cast<std::uint32_t>(block.size());
  }
};

void BM_GfxTiledSpans(benchmark::State& state) {
  // A desktop screen: bitmaps realised for it are 32 bits, like the section.
  platform::gdi::ConfigureScreen(1280, 1024, 32);
  Surface& s = Shared();
  Runs runs;
  Pattern pat;
  gfxContext* c = gfxCreateGC();
  gfxSetDC(c, s.dc);
  gfxSetFeatTable(c, &pat.table, nullptr, nullptr);
  symPrimitive p{};
  p.type = symTypePolygon;
  p.mode = 3;
  p.polygon.bitmap = 0;
  for (auto _ : state) {
    gfxSpanTiledBitmap(c, &p, kSide, runs.starts.data(), runs.lengths.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kSide * kSide);
  gfxDestroyBitmapPriv(&pat.bitmap);
  gfxSetDC(c, nullptr);
  gfxDestroyGC(c);
}

void BM_PixmanRepeatTiled(benchmark::State& state) {
  Surface& s = Shared();
  Pattern pat;
  pixman_image_t* dst = s.Image();
  pixman_image_t* src = pixman_image_create_bits(PIXMAN_x8r8g8b8, 16, 16, pat.pixels.data(), 16 * 4);
  pixman_image_set_repeat(src, PIXMAN_REPEAT_NORMAL);
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, kSide, kSide);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kSide * kSide);
  pixman_image_unref(src);
  pixman_image_unref(dst);
}

void BM_GdiBitBltCopy(benchmark::State& state) {
  Surface &a = Shared(0), &b = Shared(1);
  for (auto _ : state) {
    BitBlt(b.dc, 0, 0, kSide, kSide, a.dc, 0, 0, SRCCOPY);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kSide * kSide);
}

void BM_PixmanCopy(benchmark::State& state) {
  Surface &a = Shared(0), &b = Shared(1);
  pixman_image_t* src = a.Image();
  pixman_image_t* dst = b.Image();
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, kSide, kSide);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kSide * kSide);
  pixman_image_unref(src);
  pixman_image_unref(dst);
}

BENCHMARK(BM_GfxPlainSpans);
BENCHMARK(BM_PixmanFill);
BENCHMARK(BM_GfxPlainSpansInset);
BENCHMARK(BM_PixmanFillInset);
BENCHMARK(BM_GfxBlendSpans);
BENCHMARK(BM_PixmanOverConstantAlpha);
BENCHMARK(BM_GfxTiledSpans);
BENCHMARK(BM_PixmanRepeatTiled);
BENCHMARK(BM_GdiBitBltCopy);
BENCHMARK(BM_PixmanCopy);

}  // namespace

BENCHMARK_MAIN();
