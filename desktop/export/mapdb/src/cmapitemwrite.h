// The sizes and bytes of the common items, inline, shared by the items' own
// Size and WriteAt and by the piece layout, which writes lines, areas and
// texts from its loops without a virtual call.
//
// Every writer takes a `ref` callable for the fields that hold another
// item's offset: ref(field, target, add, littleEndian) gives the value to
// store in the two bytes at `field` now, the target's offset (0 without one)
// plus `add`. The items' own WriteAt takes it at once; the layout, which
// writes each item as soon as it is placed, notes the fields that refer to
// items placed later and stores them when the last one is placed.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "export/cmapitems.h"
#include "platform/bytes.h"

namespace cmap::detail {

// The writers below run once per item of a piece, from the layout's loops,
// where the call itself (saving and restoring registers) costs a good part
// of a short item: they are inlined into the loop.
#define CMAP_ITEM_INLINE [[gnu::always_inline]] inline

// Copies n bytes. Points and text lines are mostly a few dozen bytes: they
// go as fixed-size copies that may overlap (plain moves), where the
// compiler would otherwise emit a string move or a library call whose
// start-up costs more than the copy.
CMAP_ITEM_INLINE void CopyBytes(std::uint8_t* to, const void* from, std::size_t n) {
  const auto* s = static_cast<const std::uint8_t*>(from);
  if (n > 16) {
    std::uint8_t chunk[16];
    for (std::size_t i = 0; i + 16 < n; i += 16) {
      std::memcpy(chunk, s + i, 16);
      std::memcpy(to + i, chunk, 16);
    }
    std::memcpy(chunk, s + n - 16, 16);
    std::memcpy(to + n - 16, chunk, 16);
  } else if (n >= 8) {
    std::uint64_t a, b;
    std::memcpy(&a, s, 8);
    std::memcpy(&b, s + n - 8, 8);
    std::memcpy(to, &a, 8);
    std::memcpy(to + n - 8, &b, 8);
  } else if (n >= 4) {
    std::uint32_t a, b;
    std::memcpy(&a, s, 4);
    std::memcpy(&b, s + n - 4, 4);
    std::memcpy(to, &a, 4);
    std::memcpy(to + n - 4, &b, 4);
  } else {
    for (std::size_t i = 0; i < n; ++i) to[i] = s[i];
  }
}

// Grid bounding box of the x, y pairs at p (n bytes, the pairs of its even
// part), from (255, 255, 0, 0), as x min, y min, x max, y max in the bytes
// of a word from the lowest; the n bytes are also copied to `copy` from the
// same loads. With SSE2 (every x86-64) the pairs go 16 bytes at a time
// through byte minima and maxima (even lanes x, odd lanes y). Boxes are
// computed for every line and area of a piece, most of them a few dozen
// bytes of points, where the scalar loop is the slow part.
CMAP_ITEM_INLINE std::uint32_t BoxOf(const std::uint8_t* p, std::size_t size, std::uint8_t* copy) {
#if defined(__SSE2__)
  // Fixed-size loads that may overlap: a pair counted twice changes
  // nothing, and every load starts at an even byte, so x stays on even lanes.
  auto load16 = [](const std::uint8_t* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); };
  auto store16 = [](std::uint8_t* at, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(at), v); };
  auto load8 = [](const std::uint8_t* at) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(at)); };
  auto load4 = [](const std::uint8_t* at) {
    std::int32_t v;
    std::memcpy(&v, at, 4);
    return _mm_cvtsi32_si128(v);
  };
  __m128i lo, hi;
  // Most lines: an even 16 to 32 bytes, which the first and the last
  // sixteen cover. One test for both: rotated, an odd difference is huge.
  // Marked likely: GCC had placed it out of line, a jump there and one
  // back for every such line.
  if (std::rotr(size - 16, 1) <= 8) [[likely]] {
    const __m128i a = load16(p), b = load16(p + size - 16);
    store16(copy, a), store16(copy + size - 16, b);
    lo = _mm_min_epu8(a, b);
    hi = _mm_max_epu8(a, b);
  } else {
    const std::size_t n = size & ~std::size_t{1};
    if (n == 0) {
      CopyBytes(copy, p, size);
      return 0x000000FFu | 0x0000FF00u;
    }
    if (n >= 16) {
      const bool copyHere = n == size;
      lo = hi = load16(p);
      if (copyHere) store16(copy, lo);
      for (std::size_t i = 16; i + 16 <= n; i += 16) {
        const __m128i v = load16(p + i);
        if (copyHere) store16(copy + i, v);
        lo = _mm_min_epu8(lo, v);
        hi = _mm_max_epu8(hi, v);
      }
      const __m128i v = load16(p + n - 16);
      if (copyHere) store16(copy + n - 16, v);
      lo = _mm_min_epu8(lo, v);
      hi = _mm_max_epu8(hi, v);
      if (!copyHere) CopyBytes(copy, p, size);
    } else {
      if (n >= 8) {
        lo = hi = _mm_unpacklo_epi64(load8(p), load8(p + n - 8));
      } else if (n >= 4) {
        const __m128i v = _mm_unpacklo_epi32(load4(p), load4(p + n - 4));
        lo = hi = _mm_unpacklo_epi64(v, v);
      } else {
        std::uint16_t pair;
        std::memcpy(&pair, p, 2);
        lo = hi = _mm_set1_epi16(static_cast<std::int16_t>(pair));
      }
      CopyBytes(copy, p, size);
    }
  }
  // Fold 16 lanes to 2: halves of 8, 4, 2 bytes keep x lanes on x lanes.
  // The halves are swapped by shuffles, which write a register of their
  // own (a byte shift would first copy the one it shifts).
  lo = _mm_min_epu8(lo, _mm_shuffle_epi32(lo, 0x4E));
  hi = _mm_max_epu8(hi, _mm_shuffle_epi32(hi, 0x4E));
  lo = _mm_min_epu8(lo, _mm_shuffle_epi32(lo, 0xB1));
  hi = _mm_max_epu8(hi, _mm_shuffle_epi32(hi, 0xB1));
  lo = _mm_min_epu8(lo, _mm_shufflelo_epi16(lo, 0xB1));
  hi = _mm_max_epu8(hi, _mm_shufflelo_epi16(hi, 0xB1));
  // x min, y min from lo's first two lanes, x max, y max from hi's.
  const __m128i box = _mm_unpacklo_epi16(lo, hi);
  return static_cast<std::uint32_t>(_mm_cvtsi128_si32(box));
#else
  const std::size_t n = size & ~std::size_t{1};
  std::uint8_t x0 = 255, y0 = 255, x1 = 0, y1 = 0;
  for (std::size_t i = 0; i < n; i += 2) {
    x0 = std::min(x0, p[i]);
    y0 = std::min(y0, p[i + 1]);
    x1 = std::max(x1, p[i]);
    y1 = std::max(y1, p[i + 1]);
  }
  CopyBytes(copy, p, size);
  return std::uint32_t{x0} | std::uint32_t{y0} << 8 | std::uint32_t{x1} << 16 | std::uint32_t{y1} << 24;
#endif
}

// The four leading bytes of every item (kind, colour, second colour, flags
// or style) as the bytes of a word from the lowest.
inline std::uint32_t LeadOf(const CollectedVectorInfo2& item) {
  return std::uint32_t{item.kind} | std::uint32_t{item.colour} << 8 | std::uint32_t{item.colour2} << 16 |
         std::uint32_t{item.flags} << 24;
}

// Stores the bytes of a word, lowest first (a byte order of our own: the
// values put in the words are already in their file order).
inline void PutBytes64(std::uint8_t* p, std::uint64_t v) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(p, &v, 8);
  } else {
    for (int i = 0; i < 8; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
  }
}
inline void PutBytes32(std::uint8_t* p, std::uint32_t v) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(p, &v, 4);
  } else {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
  }
}
// A value's big-endian bytes, as the low bytes of a word (lowest first).
constexpr std::uint64_t BE16Bytes(std::uint16_t v) { return std::uint64_t{static_cast<std::uint16_t>(v >> 8 | v << 8)}; }
constexpr std::uint64_t BE32Bytes(std::uint32_t v) {
  return std::uint64_t{(v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24)};
}

// The leading bytes, the name offset, the class, the box and the points of
// a line or area, at p; returns the end. The box is kept in the item. Every
// field is read before the first byte is stored (a byte store may alias
// any field, which would be read again after it). The 16 bytes go as their
// fields' own stores: gathering them in two words first took more shifts
// and masks than the stores they spared.
template <typename Ref>
CMAP_ITEM_INLINE std::uint8_t* WriteShapeFront(CollectedVectorInfo2& item, const CollectedTextInfo2* name,
                                               const std::vector<std::uint8_t>& xy, std::uint8_t* p, Ref&& ref) {
  // The points first, then the name: where the name notes a field for
  // later, its stores may alias the fields, and fields read before it
  // would wait on the stack (the points' size, which the caller has just
  // read, is not read again).
  const std::uint8_t* const src = xy.data();
  const std::size_t n = xy.size();
  const std::uint32_t box = BoxOf(src, n, p + 16);
  const std::uint16_t nameAt = ref(p + 4, name, 0, false);
  const std::uint32_t lead = LeadOf(item);
  const std::uint32_t cls = item.classCode;
  PutBytes32(p, lead);
  platform::PutBE16(p + 4, nameAt);
  platform::PutBE32(p + 6, cls);
  PutBytes32(p + 10, box);
  platform::PutBE16(p + 14, static_cast<std::uint16_t>(n / 2));
  PutBytes32(item.box, box);
  return p + 16 + n;
}

// The bytes a line's flags add after its points when it is not joined:
// the shield offset, four range values of 16 or 32 bits, the link.
inline constexpr auto kLineTail = [] {
  std::array<std::uint8_t, 256> t{};
  for (std::size_t f = 0; f < t.size(); ++f) {
    std::size_t n = 0;
    if (f & kLineShield) n += 2;
    if (f & kLineRanges) n += (f & kLineRanges32) ? 16 : 8;
    if (f & kLineLink) n += 2;
    t[f] = static_cast<std::uint8_t>(n);
  }
  return t;
}();

CMAP_ITEM_INLINE std::size_t LineSize(const CollectedLineInfo2& l) {
  const std::uint8_t flags = l.flags;
  std::size_t n = 16 + l.points.size() + kLineTail[flags];
  if (l.kind == kKindJoined && (flags & kLineRanges)) {
    // A joined line stores its count of ranges and, with each range, the
    // point at which it begins: 2 + count x (4 values + 2) in place of 4 values.
    const std::size_t values = (flags & kLineRanges32) ? 16 : 8;
    n += 2 + std::size_t{l.rangeCount} * (values + 2) - values;
  }
  return n;
}

// Four range values at t, 16 or 32 bits each; returns the end. With SSE2
// the four values go through one register: cut to 16 bits (sign-extended,
// so that the saturating pack keeps them as they are) and packed, or kept
// at 32, then each value's bytes turned to big-endian.
inline std::uint8_t* PutRangeValues(std::uint8_t* t, const std::int32_t v[4], bool wide) {
#if defined(__SSE2__)
  __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(v));
  if (wide) {
    x = _mm_or_si128(_mm_slli_epi16(x, 8), _mm_srli_epi16(x, 8));
    x = _mm_shufflehi_epi16(_mm_shufflelo_epi16(x, 0xB1), 0xB1);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(t), x);
    return t + 16;
  }
  x = _mm_srai_epi32(_mm_slli_epi32(x, 16), 16);
  x = _mm_packs_epi32(x, x);
  x = _mm_or_si128(_mm_slli_epi16(x, 8), _mm_srli_epi16(x, 8));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(t), x);
  return t + 8;
#else
  if (wide) {
    PutBytes64(t, BE32Bytes(static_cast<std::uint32_t>(v[0])) | BE32Bytes(static_cast<std::uint32_t>(v[1])) << 32);
    PutBytes64(t + 8, BE32Bytes(static_cast<std::uint32_t>(v[2])) | BE32Bytes(static_cast<std::uint32_t>(v[3])) << 32);
    return t + 16;
  }
  PutBytes64(t, BE16Bytes(static_cast<std::uint16_t>(v[0])) | BE16Bytes(static_cast<std::uint16_t>(v[1])) << 16 |
                    BE16Bytes(static_cast<std::uint16_t>(v[2])) << 32 | BE16Bytes(static_cast<std::uint16_t>(v[3])) << 48);
  return t + 8;
#endif
}

// Most lines: no shield, no link, not joined, ranges of 16 bits if any.
// Such a line is its front, its points and perhaps four values.
inline bool PlainLine(std::uint8_t flags, std::uint8_t kind) {
  return !(flags & (kLineShield | kLineLink | kLineRanges32)) && kind != kKindJoined;
}
inline std::size_t PlainLineSize(const CollectedLineInfo2& l, std::uint8_t flags) {
  return 16 + l.points.size() + ((flags & kLineRanges) ? 8 : 0);
}

// The fields after the box and points are read once those are written: a
// byte store may alias any field, so a field read before would be kept in
// a register (or the stack) across the copy, and one read after is one load.
template <typename Ref>
CMAP_ITEM_INLINE std::uint8_t* WritePlainLine(CollectedLineInfo2& l, std::uint8_t* p, Ref&& ref) {
  std::uint8_t* t = WriteShapeFront(l, l.name, l.points, p, ref);
  return (l.flags & kLineRanges) ? PutRangeValues(t, l.firstRange.values, false) : t;
}

template <typename Ref>
CMAP_ITEM_INLINE std::uint8_t* WriteLine(CollectedLineInfo2& l, std::uint8_t* p, Ref&& ref) {
  if (PlainLine(l.flags, l.kind)) return WritePlainLine(l, p, ref);
  std::uint8_t* t = WriteShapeFront(l, l.name, l.points, p, ref);
  const std::uint8_t flags = l.flags;
  if (flags & kLineShield) {  // the one little-endian field
    const std::uint16_t v = ref(t, l.shield, 0, true);
    t[0] = static_cast<std::uint8_t>(v);
    t[1] = static_cast<std::uint8_t>(v >> 8);
    t += 2;
  }
  if (flags & kLineRanges) {
    const bool wide = flags & kLineRanges32;
    if (l.kind == kKindJoined) {
      const std::uint16_t rangeCount = l.rangeCount;
      platform::PutBE16(t, rangeCount), t += 2;
      for (std::size_t i = 0; i < rangeCount; ++i) {
        const CollectedLineInfo2::AddressRange r = l.Range(i);
        t = PutRangeValues(t, r.values, wide);
        platform::PutBE16(t, r.start), t += 2;
      }
    } else {
      t = PutRangeValues(t, l.firstRange.values, wide);
    }
  }
  if (flags & kLineLink) {
    const auto endMark = static_cast<std::uint16_t>(l.endMark ? 1 : 0);
    platform::PutBE16(t, ref(t, l.next, endMark, false));
    t += 2;
  }
  return t;
}

inline std::size_t AreaSize(const CollectedPolyInfo2& a) { return 16 + a.points.size(); }

template <typename Ref>
CMAP_ITEM_INLINE std::uint8_t* WriteArea(CollectedPolyInfo2& a, std::uint8_t* p, Ref&& ref) {
  return WriteShapeFront(a, a.name, a.points, p, ref);
}

// A text without a referrer count in its class byte takes the number of
// its referrers (both its size and its bytes depend on it).
inline void FixReferrerCount(CollectedTextInfo2& t) {
  if ((t.classByte & 0x1F) == 0) t.classByte = static_cast<std::uint8_t>(t.classByte | (t.referrers.size() & 0x1F));
}

CMAP_ITEM_INLINE std::size_t TextSize(CollectedTextInfo2& t) {
  FixReferrerCount(t);
  std::size_t n = 12 + 2 * std::size_t{static_cast<std::uint8_t>(t.classByte & 0x1F)};
  for (const std::string& l : t.lines) n += 1 + std::min(l.size(), kMaxLineLength);
  return n + (n & 1);
}

// A text whose referrer count FixReferrerCount has settled.
template <typename Ref>
CMAP_ITEM_INLINE std::uint8_t* WriteFixedText(const CollectedTextInfo2& t, std::uint8_t* p, Ref&& ref) {
  const std::uint8_t classByte = t.classByte;
  const std::string* const lines = t.lines.data();
  const std::size_t lineCount = std::min(t.lines.size(), kMaxTextLines);
  CollectedVectorInfo2* const* const referrers = t.referrers.data();
  const std::size_t refs = classByte & 0x1Fu;
  const std::size_t known = std::min(refs, t.referrers.size());
  const std::uint32_t lead = LeadOf(t);
  const std::uint32_t cls = t.classCode;
  std::uint8_t anchor[2];
  std::memcpy(anchor, t.box, 2);
  PutBytes32(p, lead);
  platform::PutBE32(p + 4, cls);
  p[8] = classByte;
  p[9] = static_cast<std::uint8_t>(lineCount);
  std::memcpy(p + 10, anchor, 2);
  std::uint8_t* q = p + 12;
  for (std::size_t i = 0; i < known; ++i, q += 2) platform::PutBE16(q, ref(q, referrers[i], 0, false));
  for (std::size_t i = known; i < refs; ++i, q += 2) platform::PutBE16(q, 0);
  for (std::size_t i = 0; i < lineCount; ++i) {
    const char* const data = lines[i].data();
    const std::size_t len = std::min(lines[i].size(), kMaxLineLength);
    *q = static_cast<std::uint8_t>(len);
    CopyBytes(q + 1, data, len);
    q += 1 + len;
  }
  if ((q - p) & 1) *q++ = 0;
  return q;
}

template <typename Ref>
CMAP_ITEM_INLINE std::uint8_t* WriteText(CollectedTextInfo2& t, std::uint8_t* p, Ref&& ref) {
  FixReferrerCount(t);
  return WriteFixedText(t, p, ref);
}

// The value of an offset field now: the target's offset (0 without one)
// plus `add`.
struct StoreOffset {
  std::uint16_t operator()(std::uint8_t* /*field*/, const CollectedVectorInfo2* target, std::uint16_t add,
                           bool /*little*/) const {
    return static_cast<std::uint16_t>((target ? target->offset : 0) + add);
  }
};

#undef CMAP_ITEM_INLINE

}  // namespace cmap::detail
