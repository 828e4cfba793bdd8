// The sizes and bytes of the common items, inline, shared by the items' own
// Size and WriteAt and by the piece layout, which writes lines, areas and
// texts from its loops without a virtual call.
//
// Every writer takes a `ref` callable for the fields that hold another
// item's offset: ref(field, target, add, littleEndian) stores the target's
// offset (0 without one) plus `add` into the two bytes at `field`. The items'
// own WriteAt stores it at once; the layout, which writes each item as soon
// as it is placed, stores the offsets of items placed later when the last
// one is placed.
#pragma once

#include <algorithm>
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

// Copies n bytes. Points and text lines are mostly a few dozen bytes: they
// go as fixed-size copies that may overlap (plain moves), where the
// compiler would otherwise emit a string move or a library call whose
// start-up costs more than the copy.
inline void CopyBytes(std::uint8_t* to, const void* from, std::size_t n) {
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
// part), from (255, 255, 0, 0), into box; with `copy`, the n bytes are also
// copied there in the same loads. With SSE2 (every x86-64) the pairs go 16
// bytes at a time through byte minima and maxima (even lanes x, odd lanes
// y). Boxes are computed for every line and area of a piece, most of them a
// few dozen bytes of points, where the scalar loop is the slow part.
inline void BoxOf(const std::uint8_t* p, std::size_t size, std::uint8_t box[4], std::uint8_t* copy) {
  const std::size_t n = size & ~std::size_t{1};
  if (n == 0) {
    box[0] = 255, box[1] = 255, box[2] = 0, box[3] = 0;
    if (copy) CopyBytes(copy, p, size);
    return;
  }
#if defined(__SSE2__)
  // Fixed-size loads that may overlap: a pair counted twice changes
  // nothing, and every load starts at an even byte, so x stays on even lanes.
  auto load16 = [](const std::uint8_t* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); };
  auto load8 = [](const std::uint8_t* at) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(at)); };
  auto load4 = [](const std::uint8_t* at) {
    std::int32_t v;
    std::memcpy(&v, at, 4);
    return _mm_cvtsi32_si128(v);
  };
  __m128i lo, hi;
  if (n >= 16) {
    lo = hi = load16(p);
    if (copy && n == size) _mm_storeu_si128(reinterpret_cast<__m128i*>(copy), lo);
    for (std::size_t i = 16; i + 16 <= n; i += 16) {
      const __m128i v = load16(p + i);
      if (copy && n == size) _mm_storeu_si128(reinterpret_cast<__m128i*>(copy + i), v);
      lo = _mm_min_epu8(lo, v);
      hi = _mm_max_epu8(hi, v);
    }
    const __m128i v = load16(p + n - 16);
    if (copy && n == size) _mm_storeu_si128(reinterpret_cast<__m128i*>(copy + n - 16), v);
    lo = _mm_min_epu8(lo, v);
    hi = _mm_max_epu8(hi, v);
    if (copy && n != size) CopyBytes(copy, p, size);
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
    if (copy) CopyBytes(copy, p, size);
  }
  // Fold 16 lanes to 2: halves of 8, 4, 2 bytes keep x lanes on x lanes.
  lo = _mm_min_epu8(lo, _mm_srli_si128(lo, 8));
  hi = _mm_max_epu8(hi, _mm_srli_si128(hi, 8));
  lo = _mm_min_epu8(lo, _mm_srli_si128(lo, 4));
  hi = _mm_max_epu8(hi, _mm_srli_si128(hi, 4));
  lo = _mm_min_epu8(lo, _mm_srli_si128(lo, 2));
  hi = _mm_max_epu8(hi, _mm_srli_si128(hi, 2));
  const int l = _mm_cvtsi128_si32(lo), h = _mm_cvtsi128_si32(hi);
  box[0] = static_cast<std::uint8_t>(l), box[1] = static_cast<std::uint8_t>(l >> 8);
  box[2] = static_cast<std::uint8_t>(h), box[3] = static_cast<std::uint8_t>(h >> 8);
#else
  std::uint8_t x0 = 255, y0 = 255, x1 = 0, y1 = 0;
  for (std::size_t i = 0; i < n; i += 2) {
    x0 = std::min(x0, p[i]);
    y0 = std::min(y0, p[i + 1]);
    x1 = std::max(x1, p[i]);
    y1 = std::max(y1, p[i + 1]);
  }
  box[0] = x0, box[1] = y0, box[2] = x1, box[3] = y1;
  if (copy) CopyBytes(copy, p, size);
#endif
}

// The leading bytes, the name offset, the class, the box and the points of
// a line or area, at p; returns the end. The box is kept in the item.
template <typename Ref>
inline std::uint8_t* WriteShapeFront(CollectedVectorInfo2& item, const CollectedTextInfo2* name,
                                     const std::vector<std::uint8_t>& xy, std::uint8_t* p, Ref&& ref) {
  const std::size_t n = xy.size();
  std::uint8_t box[4];
  BoxOf(xy.data(), n, box, p + 16);
  std::memcpy(item.box, box, 4);
  p[0] = item.kind;
  p[1] = item.colour;
  p[2] = item.colour2;
  p[3] = item.flags;
  ref(p + 4, name, 0, false);
  platform::PutBE32(p + 6, item.classCode);
  std::memcpy(p + 10, box, 4);
  platform::PutBE16(p + 14, static_cast<std::uint16_t>(n / 2));
  return p + 16 + n;
}

inline std::size_t LineSize(const CollectedLineInfo2& l) {
  std::size_t n = 16 + l.points.size();
  const std::uint8_t flags = l.flags;
  if (flags & kLineShield) n += 2;
  if (flags & kLineRanges) {
    const std::size_t w = (flags & kLineRanges32) ? 4 : 2;
    n += l.kind == kKindJoined ? 2 + std::size_t{l.rangeCount} * (4 * w + 2) : 4 * w;
  }
  if (flags & kLineLink) n += 2;
  return n;
}

template <typename Ref>
inline std::uint8_t* WriteLine(CollectedLineInfo2& l, std::uint8_t* p, Ref&& ref) {
  std::uint8_t* t = WriteShapeFront(l, l.name, l.points, p, ref);
  const std::uint8_t flags = l.flags;
  if (flags & kLineShield) {  // the one little-endian field
    ref(t, l.shield, 0, true);
    t += 2;
  }
  if (flags & kLineRanges) {
    const bool wide = flags & kLineRanges32;
    auto values = [&](const CollectedLineInfo2::AddressRange& r) {
      if (wide) {
        for (int k = 0; k < 4; ++k) platform::PutBE32(t + 4 * k, static_cast<std::uint32_t>(r.values[k]));
        t += 16;
      } else {
        for (int k = 0; k < 4; ++k) platform::PutBE16(t + 2 * k, static_cast<std::uint16_t>(r.values[k]));
        t += 8;
      }
    };
    if (l.kind == kKindJoined) {
      platform::PutBE16(t, l.rangeCount), t += 2;
      for (std::size_t i = 0; i < l.rangeCount; ++i) {
        const CollectedLineInfo2::AddressRange r = l.Range(i);
        values(r);
        platform::PutBE16(t, r.start), t += 2;
      }
    } else {
      values(l.firstRange);
    }
  }
  if (flags & kLineLink) {
    ref(t, l.next, static_cast<std::uint16_t>(l.endMark ? 1 : 0), false);
    t += 2;
  }
  return t;
}

inline std::size_t AreaSize(const CollectedPolyInfo2& a) { return 16 + a.points.size(); }

template <typename Ref>
inline std::uint8_t* WriteArea(CollectedPolyInfo2& a, std::uint8_t* p, Ref&& ref) {
  return WriteShapeFront(a, a.name, a.points, p, ref);
}

// A text without a referrer count in its class byte takes the number of
// its referrers (both its size and its bytes depend on it).
inline void FixReferrerCount(CollectedTextInfo2& t) {
  if ((t.classByte & 0x1F) == 0) t.classByte = static_cast<std::uint8_t>(t.classByte | (t.referrers.size() & 0x1F));
}

inline std::size_t TextSize(CollectedTextInfo2& t) {
  FixReferrerCount(t);
  std::size_t n = 12 + 2 * std::size_t{static_cast<std::uint8_t>(t.classByte & 0x1F)};
  for (const std::string& l : t.lines) n += 1 + std::min(l.size(), kMaxLineLength);
  return n + (n & 1);
}

template <typename Ref>
inline std::uint8_t* WriteText(CollectedTextInfo2& t, std::uint8_t* p, Ref&& ref) {
  FixReferrerCount(t);
  std::uint8_t* const start = p;
  p[0] = t.kind;
  p[1] = t.colour;
  p[2] = t.colour2;
  p[3] = t.flags;
  platform::PutBE32(p + 4, t.classCode);
  const std::size_t lineCount = std::min(t.lines.size(), kMaxTextLines);
  const std::size_t refs = t.classByte & 0x1Fu;
  p[8] = t.classByte;
  p[9] = static_cast<std::uint8_t>(lineCount);
  p[10] = t.box[0];
  p[11] = t.box[1];
  p += 12;
  const std::size_t known = std::min(refs, t.referrers.size());
  for (std::size_t i = 0; i < known; ++i, p += 2) ref(p, t.referrers[i], 0, false);
  for (std::size_t i = known; i < refs; ++i, p += 2) platform::PutBE16(p, 0);
  for (std::size_t i = 0; i < lineCount; ++i) {
    const std::string& line = t.lines[i];
    const std::size_t len = std::min(line.size(), kMaxLineLength);
    *p++ = static_cast<std::uint8_t>(len);
    CopyBytes(p, line.data(), len);
    p += len;
  }
  if ((p - start) & 1) *p++ = 0;
  return p;
}

// Stores a target's offset at once.
struct StoreOffset {
  void operator()(std::uint8_t* at, const CollectedVectorInfo2* target, std::uint16_t add, bool little) const {
    const auto v = static_cast<std::uint16_t>((target ? target->offset : 0) + add);
    if (little) platform::PutLE16(at, v);
    else platform::PutBE16(at, v);
  }
};

}  // namespace cmap::detail
