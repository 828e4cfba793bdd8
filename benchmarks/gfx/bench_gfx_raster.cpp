// Raster primitives against pixman drawing the same 2048 x 2048 24-bit image
// into a same-size 1024 x 1024 32-bit surface in the same run, nearest
// filter:
// - unrotated (the StretchDIBits path) vs a SRC composite scaled by 2;
// - turned 30 degrees (the PlgBlt path) vs SRC through the same transform;
// - keyed, unrotated (the masked keyed image blitter; and kind 2, the
//   masked stretch blitter band by band) vs OVER through a 1-bit key mask
//   made once;
// - keyed at half a turn (the general pixel composition) vs OVER through
//   the mask, turned.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <vector>

#include "internal.h"
#include "section.h"
#include "proj/proj.h"
#include "raster.h"

namespace {

using bench_gfx::kSide;
constexpr int kImage = 2048;
constexpr double kUnit = 65536.0;

COLORREF ImageColour(int x, int y) { return RGB(x & 0xFF, y & 0xFF, ((x >> 3) ^ (y >> 3)) & 0xFF); }

struct Image {
  std::vector<std::uint8_t> bits24;   // bottom-up, for the raster
  std::vector<std::uint32_t> bits32;  // top-down x8r8g8b8, for pixman
  std::vector<std::uint32_t> mask;    // a1 rows: 1 where not the key
  Image() : bits24(static_cast<std::size_t>(kImage) * kImage * 3), bits32(static_cast<std::size_t>(kImage) * kImage),
            mask(static_cast<std::size_t>(kImage / 32) * kImage) {
    for (int y = 0; y < kImage; ++y)
      for (int x = 0; x < kImage; ++x) {
        const COLORREF c = ImageColour(x, y);
        std::uint8_t* p = &bits24[(static_cast<std::size_t>(kImage - 1 - y) * kImage + x) * 3];
        p[0] = GetBValue(c);
        p[1] = GetGValue(c);
        p[2] = GetRValue(c);
        bits32[static_cast<std::size_t>(y) * kImage + x] = (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
        if (c != Key()) mask[static_cast<std::size_t>(y) * (kImage / 32) + x / 32] |= 1u << (x % 32);
      }
  }
  static COLORREF Key() { return ImageColour(0, 0); }
};

const Image& TheImage() {
  static const Image image;
  return image;
}

// The shared surface, also seen by pixman over the same bits.
struct Surface : bench_gfx::Surface {
  pixman_image_t* Pixman() const { return pixman_image_create_bits(PIXMAN_x8r8g8b8, kSide, kSide, bits, kSide * 4); }
};

struct Scene {
  Surface s;
  gfxContext* c = gfxCreateGC();
  projObject proj{};
  rasterImage img{};
  symPrimitive prim{};
  symDataRaster item{};
  static int Callback(void* user, OBJID, void* out) {
    auto* self = static_cast<Scene*>(user);
    auto* info = static_cast<projRasterInfo*>(out);
    info->projection = &self->proj;
    info->image = &self->img;
    return 0;
  }
  Scene(double rotation, bool keyed, std::int32_t kind) {
    const Image& image = TheImage();
    gfxSetDC(c, s.dc);
    c->deviceRect = devRect{0, 0, kSide - 1, kSide - 1};
    // COLORONCOLOR on the unrotated paths (the nearest filter); the NT
    // family for the turned one, which only there goes through PlgBlt
    c->osKind = rotation != 0.0 ? 1 : 2;
    gfxSetATIFix(c, 0);
    gfxSetDataCallback(c, &Callback, this);
    img.bits = image.bits24.data();
    img.size = static_cast<std::uint32_t>(image.bits24.size());
    img.width = img.height = kImage;
    img.bitsPerPixel = 24;
    img.hasKey = keyed ? 1 : 0;
    img.keyRed = GetRValue(Image::Key());
    img.keyGreen = GetGValue(Image::Key());
    img.keyBlue = GetBValue(Image::Key());
    proj.rotation = rotation;
    proj.rasterKind = kind;
    proj.windowCentre = devPoint{kSide / 2, kSide / 2};
    proj.pixelsPerUnitX = proj.pixelsPerUnitY = 1.0 / kUnit;
    proj.west = static_cast<std::int32_t>(-kSide / 2 * kUnit);
    proj.east = static_cast<std::int32_t>(kSide / 2 * kUnit);
    proj.north = static_cast<std::int32_t>(kSide / 2 * kUnit);
    proj.south = static_cast<std::int32_t>(-kSide / 2 * kUnit);
    prim.type = symTypeRaster;
    prim.mode = 3;
    prim.raster = symRasterFields{-1, -1, -1};
    gfxInitPrimitivePriv(c, &prim, nullptr);
    item.primitive = &prim;
    item.corner[0] = {0, 0};
    item.corner[1] = {kSide - 1, kSide - 1};
    item.corner[2] = {kSide - 1, 0};
    item.corner[3] = {0, kSide - 1};
  }
  ~Scene() {
    gfxDestroyPrimitivePriv(&prim);
    gfxSetDC(c, nullptr);
    gfxDestroyGC(c);
  }
  void Draw() { prim.draw(c, &item); }
};

// pixman's transform from destination to source: scale by 2 after turning
// about the centre by `rotation` (the raster's turn is counter-clockwise).
void PixmanDraw(benchmark::State& state, double rotation, bool keyed) {
  const Image& image = TheImage();
  Surface s;
  pixman_image_t* dst = s.Pixman();
  pixman_image_t* src = pixman_image_create_bits(PIXMAN_x8r8g8b8, kImage, kImage,
                                                 const_cast<std::uint32_t*>(image.bits32.data()), kImage * 4);
  pixman_image_t* mask = keyed ? pixman_image_create_bits(PIXMAN_a1, kImage, kImage,
                                                          const_cast<std::uint32_t*>(image.mask.data()), kImage / 8)
                               : nullptr;
  pixman_transform_t t;
  pixman_transform_init_identity(&t);
  pixman_transform_translate(&t, nullptr, pixman_double_to_fixed(-kSide / 2.0), pixman_double_to_fixed(-kSide / 2.0));
  if (rotation != 0.0) {
    pixman_transform_rotate(&t, nullptr, pixman_double_to_fixed(std::cos(rotation)),
                            pixman_double_to_fixed(-std::sin(rotation)));
  }
  pixman_transform_translate(&t, nullptr, pixman_double_to_fixed(kSide / 2.0), pixman_double_to_fixed(kSide / 2.0));
  pixman_transform_scale(&t, nullptr, pixman_double_to_fixed(2.0), pixman_double_to_fixed(2.0));
  pixman_image_set_transform(src, &t);
  pixman_image_set_filter(src, PIXMAN_FILTER_NEAREST, nullptr, 0);
  if (mask != nullptr) {
    pixman_image_set_transform(mask, &t);
    pixman_image_set_filter(mask, PIXMAN_FILTER_NEAREST, nullptr, 0);
  }
  for (auto _ : state) {
    pixman_image_composite32(keyed ? PIXMAN_OP_OVER : PIXMAN_OP_SRC, src, mask, dst, 0, 0, 0, 0, 0, 0, kSide, kSide);
    benchmark::DoNotOptimize(s.bits[kSide * 5 + 7]);
  }
  if (mask != nullptr) pixman_image_unref(mask);
  pixman_image_unref(src);
  pixman_image_unref(dst);
}

void Raster(benchmark::State& state, double rotation, bool keyed, std::int32_t kind = 1) {
  TheImage();
  Scene scene(rotation, keyed, kind);
  for (auto _ : state) {
    scene.Draw();
    benchmark::DoNotOptimize(scene.s.bits[kSide * 5 + 7]);
  }
}

constexpr double kThirty = 3.141592653589793 / 6, kHalf = 3.141592653589793;

void BM_Raster_Stretch(benchmark::State& st) { Raster(st, 0.0, false); }
void BM_Pixman_Stretch(benchmark::State& st) { PixmanDraw(st, 0.0, false); }
void BM_Raster_Turned30(benchmark::State& st) { Raster(st, kThirty, false); }
void BM_Pixman_Turned30(benchmark::State& st) { PixmanDraw(st, kThirty, false); }
void BM_Raster_Keyed(benchmark::State& st) { Raster(st, 0.0, true); }
void BM_Pixman_Keyed(benchmark::State& st) { PixmanDraw(st, 0.0, true); }
void BM_Raster_KeyedStretchBlitter(benchmark::State& st) { Raster(st, 0.0, true, 2); }
void BM_Raster_KeyedHalfTurn(benchmark::State& st) { Raster(st, kHalf, true); }
void BM_Pixman_KeyedHalfTurn(benchmark::State& st) { PixmanDraw(st, kHalf, true); }

BENCHMARK(BM_Raster_Stretch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pixman_Stretch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Raster_Turned30)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pixman_Turned30)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Raster_Keyed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pixman_Keyed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Raster_KeyedStretchBlitter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Raster_KeyedHalfTurn)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pixman_KeyedHalfTurn)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
