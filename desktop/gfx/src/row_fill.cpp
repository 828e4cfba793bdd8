// Solid runs into DIB rows (row_fill.h).
#include "row_fill.h"

#include <cstddef>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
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

// Stores of 64 bytes whose byte mask leaves out every fourth byte: nothing is
// read, so a long run costs what a fill of the same bytes does. The first
// store reaches only to a 64-byte boundary, so that the others never split a
// cache line, and the last one stops at the run's end; bytes a mask leaves
// out are not touched at all.
__attribute__((target("avx512f,avx512bw,avx512vl"))) void StoreMaskedAvx512(std::uint32_t* q, std::int32_t n,
                                                                   std::uint32_t rgb) {
  if (n <= 0) return;
  constexpr __mmask32 kThreeOfFour = 0x77777777u;
  const __m256i v = _mm256_set1_epi32(static_cast<int>(rgb));
  auto firstPixels = [](std::int32_t count) -> __mmask32 {
    return count >= 8 ? kThreeOfFour : kThreeOfFour & ((std::uint32_t{1} << (4 * count)) - 1);
  };
  std::int32_t k = 0;
  const auto misaligned = static_cast<std::int32_t>((reinterpret_cast<std::uintptr_t>(q) & 31) / 4);
  if (misaligned != 0) {
    k = 8 - misaligned < n ? 8 - misaligned : n;
    _mm256_mask_storeu_epi8(q, firstPixels(k), v);
  }
  for (; k + 16 <= n; k += 16) {
    _mm256_mask_storeu_epi8(q + k, kThreeOfFour, v);
    _mm256_mask_storeu_epi8(q + k + 8, kThreeOfFour, v);
  }
  for (; k < n; k += 8) _mm256_mask_storeu_epi8(q + k, firstPixels(n - k), v);
}

gfxRowFill32 ChooseFill32() {
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw")) return StoreMaskedAvx512;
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
    case RowFill::kMaskedStores:
      if (!__builtin_cpu_supports("avx512f") || !__builtin_cpu_supports("avx512bw")) return false;
      StoreMaskedAvx512(q, n, rgb);
      return true;
#else
    default:
      return false;
#endif
  }
  return false;
}
