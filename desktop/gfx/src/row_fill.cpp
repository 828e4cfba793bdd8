// Solid runs into DIB rows (row_fill.h).
#include "row_fill.h"

#include <cstddef>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define GFX_ROW_FILL_X86 1
#include <immintrin.h>
#endif

namespace {

constexpr std::uint32_t kFourthByte = 0xFF000000u;

void MergePlain(std::uint32_t* q, std::int32_t n, std::uint32_t rgb) {
  for (std::int32_t k = 0; k < n; ++k) q[k] = (q[k] & kFourthByte) | rgb;
}

#if defined(GFX_ROW_FILL_X86)

// The same merge in 256-bit vectors. A section's rows start wherever the
// allocator put its bits (16 bytes into a line for a large one), and a
// vector that straddles two cache lines costs two accesses: the run's body
// is merged at addresses that are multiples of 32, four vectors a turn. The
// merge is idempotent, so the first and last eight pixels are merged once
// more, unaligned and overlapping the body, instead of pixel by pixel.
__attribute__((target("avx2"))) void MergeAvx2(std::uint32_t* q, std::int32_t n, std::uint32_t rgb) {
  if (n < 8) {
    for (std::int32_t k = 0; k < n; ++k) q[k] = (q[k] & kFourthByte) | rgb;
    return;
  }
  const __m256i keep = _mm256_set1_epi32(static_cast<int>(kFourthByte));
  const __m256i colour = _mm256_set1_epi32(static_cast<int>(rgb));
#define merge(v) _mm256_or_si256(_mm256_and_si256((v), keep), colour)
  auto* const first = reinterpret_cast<__m256i*>(q);
  auto* const last = reinterpret_cast<__m256i*>(q + n - 8);
  // The ends are read before the body is written and stored after it: a
  // load that partly overlaps a store still on its way to the cache cannot
  // take its bytes from that store and waits for it to land.
  const __m256i head = merge(_mm256_loadu_si256(first)), tail = merge(_mm256_loadu_si256(last));
  // From the first multiple of 32 bytes after q to the last one before the
  // run's end.
  std::uint32_t* p = q + ((32 - (reinterpret_cast<std::uintptr_t>(q) & 31)) >> 2);
  std::uint32_t* const end = q + n;
  for (; p + 32 <= end; p += 32) {
    auto* const v = reinterpret_cast<__m256i*>(p);
    const __m256i a = _mm256_load_si256(v), b = _mm256_load_si256(v + 1);
    const __m256i c = _mm256_load_si256(v + 2), d = _mm256_load_si256(v + 3);
    _mm256_store_si256(v, merge(a));
    _mm256_store_si256(v + 1, merge(b));
    _mm256_store_si256(v + 2, merge(c));
    _mm256_store_si256(v + 3, merge(d));
  }
  for (; p + 8 <= end; p += 8) {
    auto* const v = reinterpret_cast<__m256i*>(p);
    _mm256_store_si256(v, merge(_mm256_load_si256(v)));
  }
  _mm256_storeu_si256(first, head);
  _mm256_storeu_si256(last, tail);
#undef merge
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
