// Solid runs into DIB rows (row_fill.h).
#include "row_fill.h"

#include <cstddef>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define GFX_ROW_FILL_X86 1
#endif

namespace {

constexpr std::uint32_t kFourthByte = 0xFF000000u;

void MergePlain(std::uint32_t* q, std::int32_t n, std::uint32_t rgb) {
  for (std::int32_t k = 0; k < n; ++k) q[k] = (q[k] & kFourthByte) | rgb;
}

#if defined(GFX_ROW_FILL_X86)

// The same merge compiled for 256-bit vectors.
__attribute__((target("avx2"))) void MergeAvx2(std::uint32_t* q, std::int32_t n, std::uint32_t rgb) {
  for (std::int32_t k = 0; k < n; ++k) q[k] = (q[k] & kFourthByte) | rgb;
}

gfxRowFill32 ChooseFill32() {
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2")) return MergeAvx2;
  return MergePlain;
}

#endif

}  // namespace

gfxRowFill32 gfxChosenRowFill32() {
#if defined(GFX_ROW_FILL_X86)
  static const gfxRowFill32 fill = ChooseFill32();
  return fill;
#else
  return MergePlain;
#endif
}

void gfxFillRow32(std::uint32_t* q, std::int32_t n, std::uint32_t rgb) { gfxChosenRowFill32()(q, n, rgb); }

void gfxFillRow24(std::uint8_t* p, std::int32_t n, std::uint8_t blue, std::uint8_t green, std::uint8_t red) {
  // Sixteen pixels are 48 bytes: the pattern repeats whole in each block.
  std::uint8_t block[48];
  for (int i = 0; i < 16; ++i) {
    block[3 * i] = blue;
    block[3 * i + 1] = green;
    block[3 * i + 2] = red;
  }
  std::int32_t k = 0;
  for (; k + 16 <= n; k += 16, p += 48) std::memcpy(p, block, sizeof block);
  if (k < n) std::memcpy(p, block, static_cast<std::size_t>(n - k) * 3);
}

bool gfxtesting::FillRow32With(RowFill way, std::uint32_t* q, std::int32_t n, std::uint32_t rgb) {
  switch (way) {
    case RowFill::kPlain:
      MergePlain(q, n, rgb);
      return true;
#if defined(GFX_ROW_FILL_X86)
    case RowFill::kWideMerge:
      if (!__builtin_cpu_supports("avx2")) return false;
      MergeAvx2(q, n, rgb);
      return true;
#else
    default:
      return false;
#endif
  }
  return false;
}
