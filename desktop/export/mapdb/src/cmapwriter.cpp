// The vector map database writer over CPalmDatabase.
#include "export/cmapwriter.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "cmapitemwrite.h"
#include "handheld/palmdatabase.h"
#include "platform/bytes.h"
#include "platform/classlib/file.h"
#include "platform/classlib/time.h"

namespace cmap {
namespace {

constexpr std::uint32_t kTypeCMap = platform::FourCC("CMap");
constexpr std::uint32_t kCreatorQarn = platform::FourCC("Qarn");
constexpr std::size_t kHeaderFixed = 52;

void PutDirEntry(platform::ByteWriter& w, const geoRect& box, std::uint16_t level, std::uint16_t first,
                 std::uint16_t last) {
  w.BE32(box.xmin);
  w.BE32(box.ymin);
  w.BE32(box.xmax);
  w.BE32(box.ymax);
  w.BE16(level);
  w.BE16(first);
  w.BE16(last);
}

// The table orders. The format promises no order among equal keys; these
// sorts keep the order in which the items were added (the group order, and
// the order within each group), which also costs the least: the layout
// gathers small entries with their keys while it writes the items, and
// sorts those, never the items.

// An entry of table 1 or 2: the sort key biased so that its unsigned order
// is the signed order of the key, and the item's offset.
struct KeyEntry {
  std::uint32_t key;
  std::uint16_t offset;
  std::uint16_t area;  // 1 for an area (table 1)
};

// Fills an entry with two stores: the key, and the offset with the area
// flag (three stores of the fields cost two more instructions for every
// item of a piece, and one store as much in shifts and masks to join them).
inline void PutEntry(KeyEntry* e, std::uint32_t key, std::uint16_t offset, bool area) {
  if constexpr (std::endian::native == std::endian::little) {
    const std::uint32_t rest = std::uint32_t{offset} | std::uint32_t{area} << 16;
    static_assert(sizeof(KeyEntry) == 2 * sizeof rest);
    std::memcpy(static_cast<void*>(e), &key, sizeof key);
    std::memcpy(reinterpret_cast<std::uint8_t*>(e) + sizeof key, &rest, sizeof rest);
  } else {
    *e = {key, offset, static_cast<std::uint16_t>(area)};
  }
}

// An entry of table 3: the first sixteen bytes of the folded first line,
// big-endian and zero-padded (so that their order agrees with the order of
// the whole lines wherever they differ), its length (17 for any longer
// line: only equal lengths of up to sixteen settle a tie) and the text for
// the rest.
struct TextEntry {
  std::uint64_t head;  // bytes 0-7
  std::uint64_t tail;  // bytes 8-15
  std::uint32_t length;
  std::uint16_t offset;
  const CollectedTextInfo2* text;
};

// A field that holds the offset of an item placed after the field's own
// item: stored once every item is placed.
struct Patch {
  const CollectedVectorInfo2* target;
  std::uint32_t at;  // in the body
  std::uint16_t add;
  bool little;
};

// An item of no class the layout writes itself: its room is kept and its
// own WriteAt fills it once every item is placed.
struct Later {
  std::uint32_t at;  // in the body
  CollectedVectorInfo2* item;
};

// The keys of table 1 or 2, counted in one pass over the entries once the
// items are placed (kept out of the item loop, whose registers are all
// taken): their range and the count of each key in a window of kWindow
// keys around the first key, for the counting sort (draw priorities and
// text ranks mostly lie within a few hundred of each other). A key outside
// the window leaves the table to the general sort.
//
// The table is counted in kBlocks blocks side by side in one loop: a run
// of equal keys (a group's names, a group's areas) counted through memory
// makes each count wait for the store of the one before it, and each block
// is a chain of its own that runs at once with the others (two blocks
// left the counts waiting on each other most of the pass). The placing
// pass takes the blocks side by side the same way, a later block's
// entries of a key after an earlier block's.
struct KeyCount {
  static constexpr std::uint32_t kWindow = 512;
  static constexpr std::size_t kBlocks = 4;
  std::uint32_t lo = 0, hi = 0;
  std::uint32_t base = 0;
  // Entries per block; the last block also holds the entries left over.
  std::size_t block = 0;
  bool outside = false;
  // Counts of each key in each block; the last of each counts the keys
  // outside the window. All zero between calls: Take clears what the call
  // before it counted (the keys' span, or everything when some lay
  // outside), which is far less than the whole window.
  std::uint32_t n[kBlocks][kWindow + 1] = {};

  [[gnu::noinline]] void Take(const std::vector<KeyEntry>& v) {
    if (outside) {
      std::fill(&n[0][0], &n[0][0] + kBlocks * (kWindow + 1), 0u);
    } else if (lo <= hi) {
      for (auto& c : n) std::fill(c + (lo - base), c + (hi - base) + 1, 0u);
    }
    outside = false;
    lo = 0xFFFFFFFFu, hi = 0;
    if (v.empty()) return;
    const std::uint32_t first = v.front().key;
    std::uint32_t b = first > kWindow / 2 ? first - kWindow / 2 : 0;
    b = std::min(b, 0xFFFFFFFFu - (kWindow - 1));  // the window never wraps
    base = b;
    // Only the counts per entry, no branch: the range of the keys is read
    // from the counts afterwards (a scan of the window, a few hundred
    // words, costs less than a minimum and a maximum for every entry).
    const KeyEntry* const e = v.data();
    const std::size_t size = v.size();
    const std::size_t m = size / kBlocks;
    block = m;
    for (std::size_t i = 0; i < m; ++i)
      for (std::size_t k = 0; k < kBlocks; ++k) ++n[k][std::min(e[k * m + i].key - b, kWindow)];
    for (std::size_t i = kBlocks * m; i < size; ++i) ++n[kBlocks - 1][std::min(e[i].key - b, kWindow)];
    std::uint32_t spill = 0;
    for (const auto& c : n) spill |= c[kWindow];
    outside = spill != 0;
    if (outside) {
      // The general sort needs the true range.
      std::uint32_t l = 0xFFFFFFFFu, h = 0;
      for (std::size_t i = 0; i < size; ++i) l = std::min(l, e[i].key), h = std::max(h, e[i].key);
      lo = l, hi = h;
      return;
    }
    lo = b + FirstUsed();
    hi = b + LastUsed();
  }

  // The count of key `d` (from the window's base) over the blocks.
  std::uint32_t Total(std::uint32_t d) const {
    std::uint32_t c = 0;
    for (const auto& k : n) c += k[d];
    return c;
  }

  // How many of the entries Take counted (`v`) have a key up to `key`: from
  // the counts of the few keys that occur, or where some key lay outside
  // the window from the entries.
  [[gnu::noinline]] std::size_t UpTo(const std::vector<KeyEntry>& v, std::uint32_t key) const {
    std::size_t c = 0;
    if (outside) {
      for (const KeyEntry& e : v) c += e.key <= key;
      return c;
    }
    if (v.empty() || key < lo) return 0;
    const std::uint32_t last = std::min(key, hi) - base;
    for (std::uint32_t d = lo - base; d <= last; ++d) c += Total(d);
    return c;
  }

 private:
  // The first and the last key of the window that occurs (some does).
#if defined(__SSE2__)
  // Four counts of each block at a time; a lane is used where any block's
  // count is not zero.
  int UnusedLanes(std::uint32_t d) const {
    __m128i any = _mm_setzero_si128();
    for (const auto& c : n) any = _mm_or_si128(any, _mm_loadu_si128(reinterpret_cast<const __m128i*>(c + d)));
    return _mm_movemask_epi8(_mm_cmpeq_epi32(any, _mm_setzero_si128()));
  }
  // Sixteen counts of each block at a time, for the stretches of the
  // window where no key occurs (the keys lie near the middle, so the scans
  // from either end pass a few hundred empty counts).
  bool AnyUsed16(std::uint32_t d) const {
    __m128i any = _mm_setzero_si128();
    for (const auto& c : n)
      for (std::uint32_t j = 0; j < 16; j += 4)
        any = _mm_or_si128(any, _mm_loadu_si128(reinterpret_cast<const __m128i*>(c + d + j)));
    return _mm_movemask_epi8(_mm_cmpeq_epi32(any, _mm_setzero_si128())) != 0xFFFF;
  }
  std::uint32_t FirstUsed() const {
    std::uint32_t d = 0;
    while (!AnyUsed16(d)) d += 16;
    int m;
    while ((m = UnusedLanes(d)) == 0xFFFF) d += 4;
    return d + static_cast<std::uint32_t>(std::countr_one(static_cast<unsigned>(m))) / 4;
  }
  std::uint32_t LastUsed() const {
    std::uint32_t d = kWindow - 16;
    while (!AnyUsed16(d)) d -= 16;
    d += 12;
    int m;
    while ((m = UnusedLanes(d)) == 0xFFFF) d -= 4;
    const unsigned used = ~static_cast<unsigned>(m) & 0xFFFFu;
    return d + static_cast<std::uint32_t>(std::bit_width(used) - 1) / 4;
  }
#else
  std::uint32_t FirstUsed() const {
    std::uint32_t d = 0;
    while (!Total(d)) ++d;
    return d;
  }
  std::uint32_t LastUsed() const {
    std::uint32_t d = kWindow - 1;
    while (!Total(d)) --d;
    return d;
  }
#endif
};

// The layout's working lists, kept from piece to piece on each thread (a
// serializer lays out thousands of pieces; the lists hold no item).
struct LayoutScratch {
  std::vector<KeyEntry> table1, table2, keys;
  std::vector<TextEntry> table3, texts;
  std::vector<Patch> patches;
  std::vector<Later> later;
  KeyCount count1, count2;
};

thread_local LayoutScratch tScratch;

constexpr std::uint32_t Biased(std::int32_t key) { return static_cast<std::uint32_t>(key) ^ 0x80000000u; }

constexpr unsigned char Fold(unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c; }

const std::string& FirstLineOf(const CollectedTextInfo2& t) {
  static const std::string kEmpty;
  return t.lines.empty() ? kEmpty : t.lines.front();
}

// Case-blind order of first lines (the letters A to Z, as in the "C"
// locale), bytes compared unsigned. A text without lines sorts as the
// empty text, which keeps the order a strict weak one.
bool FoldedLess(const CollectedTextInfo2& a, const CollectedTextInfo2& b) {
  const std::string& x = FirstLineOf(a);
  const std::string& y = FirstLineOf(b);
  const std::size_t n = std::min(x.size(), y.size());
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char p = Fold(static_cast<unsigned char>(x[i]));
    const unsigned char q = Fold(static_cast<unsigned char>(y[i]));
    if (p != q) return p < q;
  }
  return x.size() < y.size();
}

// Up to eight bytes at p (n of them) as a little-endian word, zero above,
// from loads that stay within the n bytes.
std::uint64_t LoadUpTo8(const char* p, std::size_t n) {
  std::uint64_t v = 0;
  if (n >= 4) {
    std::uint32_t a, b;
    std::memcpy(&a, p, 4);
    std::memcpy(&b, p + n - 4, 4);
    v = a | (std::uint64_t{b} >> (8 * (8 - n))) << 32;
  } else {
    for (std::size_t i = 0; i < n; ++i) v |= std::uint64_t{static_cast<unsigned char>(p[i])} << (8 * i);
  }
  return v;
}

// 'A' to 'Z' to lower case in each byte of a word: a byte's low seven bits
// plus 0x3F carry into its top bit from 'A' up, plus 0x25 from past 'Z'
// (no carry leaves a byte), and bytes from 0x80 are no letters.
constexpr std::uint64_t FoldWord(std::uint64_t x) {
  constexpr std::uint64_t kOnes = 0x0101010101010101u;
  const std::uint64_t low = x & (0x7F * kOnes);
  const std::uint64_t letter = (low + 0x3F * kOnes) & ~(low + 0x25 * kOnes) & ~x & (0x80 * kOnes);
  return x | letter >> 2;
}

// The folded first sixteen bytes as two big-endian words, from word loads
// within the line (bytes assembled in memory and loaded as one vector
// stall on the store). Inlined into the text loop: GCC left it a call once
// the loop grew, and the call cost a dozen instructions a text.
[[gnu::always_inline]] inline void FirstLineEntry(const CollectedTextInfo2& t, std::uint16_t offset, TextEntry& e) {
  // A text without lines as the empty line (not through FirstLineOf,
  // whose empty string costs a test of its guard on every call).
  const std::string* const first = t.lines.data();
  const bool none = t.lines.empty();
  const std::size_t n = none ? 0 : first->size();
  const char* p = none ? nullptr : first->data();
  std::uint64_t head, tail = 0;
  if (n >= 8) {
    std::memcpy(&head, p, 8);
    if (n >= 16) {
      std::memcpy(&tail, p + 8, 8);
    } else if (n > 8) {
      std::memcpy(&tail, p + n - 8, 8);
      tail >>= 8 * (16 - n);
    }
  } else {
    head = LoadUpTo8(p, n);
  }
  e.head = __builtin_bswap64(FoldWord(head));
  e.tail = __builtin_bswap64(FoldWord(tail));
  e.length = static_cast<std::uint32_t>(std::min<std::size_t>(n, 17));
  e.offset = offset;
  e.text = &t;
}

bool TextEntryLess(const TextEntry& a, const TextEntry& b) {
  if (a.head != b.head) return a.head < b.head;
  if (a.tail != b.tail) return a.tail < b.tail;
  if (a.length == b.length && a.length <= 16) return false;
  return FoldedLess(*a.text, *b.text);
}

// Stable merge sort of v through tmp (runs of eight by insertion, then
// merges), with no allocation once tmp has grown; returns the sorted
// entries, in v or in tmp. Two neighbouring runs already in order (texts
// often come in their order) are copied whole, and a merge step picks its
// entry without a branch, which the order of names would seldom predict.
template <typename E, typename Less>
[[gnu::noinline]] const E* MergeSort(std::vector<E>& v, std::vector<E>& tmp, Less less) {
  const std::size_t n = v.size();
  constexpr std::size_t kRun = 8;
  for (std::size_t r = 0; r < n; r += kRun) {
    const std::size_t end = std::min(n, r + kRun);
    for (std::size_t i = r + 1; i < end; ++i) {
      if (!less(v[i], v[i - 1])) continue;
      const E e = v[i];
      std::size_t j = i;
      for (; j > r && less(e, v[j - 1]); --j) v[j] = v[j - 1];
      v[j] = e;
    }
  }
  if (n <= kRun) return v.data();
  tmp.resize(n);
  E* from = v.data();
  E* to = tmp.data();
  for (std::size_t width = kRun; width < n; width *= 2) {
    for (std::size_t lo = 0; lo < n; lo += 2 * width) {
      const std::size_t mid = std::min(n, lo + width), hi = std::min(n, lo + 2 * width);
      const E* a = from + lo;
      const E* b = from + mid;
      const E* const aEnd = b;
      const E* const bEnd = from + hi;
      E* o = to + lo;
      if (b == bEnd || !less(*b, b[-1])) {
        std::copy(a, bEnd, o);
        continue;
      }
      while (a != aEnd && b != bEnd) {
        const bool takeB = less(*b, *a);
        *o++ = *(takeB ? b : a);
        b += takeB;
        a += !takeB;
      }
      o = std::copy(a, aEnd, o);
      std::copy(b, bEnd, o);
    }
    std::swap(from, to);
  }
  return from;
}

// Writes the offsets of `v`, stably sorted by key, as big-endian words at
// `out`; returns the position of the last area in the sorted table (0
// without one). Keys that `counted` holds (all of them within its window)
// take one pass that stores each offset at its place, and the last area is
// the entry at `marked`, which the caller knows by its key and order (past
// the end when there is none); others a least-significant-digit radix sort
// over the bytes in which the keys differ, which finds the last area by the
// entries' flags.
std::uint16_t WriteSortedByKey(std::vector<KeyEntry>& v, const KeyCount& counted, std::size_t marked,
                               std::vector<KeyEntry>& scratch, std::uint8_t* out) {
  const std::size_t n = v.size();
  const std::uint32_t lo = counted.lo, hi = counted.hi;
  if (n == 0) return 0;
  if (!counted.outside) {
    constexpr std::size_t kBlocks = KeyCount::kBlocks;
    // Where the next offset of each key goes in each block, as a byte
    // position in `out` (a count of entries would be doubled and widened
    // again for every entry), over the keys that occur.
    std::uint32_t at[kBlocks][KeyCount::kWindow];
    std::uint32_t sum = 0;
    for (std::uint32_t d = lo - counted.base; d <= hi - counted.base; ++d) {
      for (std::size_t k = 0; k < kBlocks; ++k) {
        at[k][d] = 2 * sum;
        sum += counted.n[k][d];
      }
    }
    const std::uint32_t base = counted.base;
    const std::size_t m = counted.block;
    const KeyEntry* const e = v.data();
    auto place = [&](std::size_t k, std::size_t i) {
      std::uint32_t& next = at[k][e[i].key - base];
      const std::uint32_t q = next;
      next = q + 2;
      platform::PutBE16(out + q, e[i].offset);
      return q / 2;
    };
    // Row i: the i-th entry of every block.
    auto placeRows = [&](std::size_t from, std::size_t to) {
      for (std::size_t i = from; i < to; ++i)
        for (std::size_t k = 0; k < kBlocks; ++k) place(k, k * m + i);
    };
    // The last area's position: the rows before its own placed in one
    // loop, its row apart, the rest in another (no test per entry).
    std::uint32_t markAt = 0;
    const std::size_t row = marked < kBlocks * m ? marked % m : m;
    placeRows(0, row);
    if (row < m) {
      for (std::size_t k = 0; k < kBlocks; ++k) {
        const std::uint32_t p = place(k, k * m + row);
        if (k * m + row == marked) markAt = p;
      }
      placeRows(row + 1, m);
    }
    // The entries left over, at the end of the last block.
    for (std::size_t i = kBlocks * m; i < n; ++i) {
      const std::uint32_t p = place(kBlocks - 1, i);
      if (i == marked) markAt = p;
    }
    return static_cast<std::uint16_t>(marked < n ? markAt : 0);
  }
  std::size_t lastArea = 0;
  KeyEntry* from = v.data();
  if (n <= 32) {
    for (std::size_t i = 1; i < n; ++i) {
      const KeyEntry e = v[i];
      std::size_t j = i;
      for (; j > 0 && v[j - 1].key > e.key; --j) v[j] = v[j - 1];
      v[j] = e;
    }
  } else {
    scratch.resize(n);
    KeyEntry* to = scratch.data();
    for (unsigned shift = 0; shift < 32 && ((hi - lo) >> shift) != 0; shift += 8) {
      std::uint32_t at[256] = {};
      for (std::size_t i = 0; i < n; ++i) ++at[((from[i].key - lo) >> shift) & 0xFF];
      std::uint32_t sum = 0;
      for (std::uint32_t& a : at) {
        const std::uint32_t c = a;
        a = sum;
        sum += c;
      }
      for (std::size_t i = 0; i < n; ++i) to[at[((from[i].key - lo) >> shift) & 0xFF]++] = from[i];
      std::swap(from, to);
    }
  }
  for (std::size_t i = 0; i < n; ++i) {
    platform::PutBE16(out + 2 * i, from[i].offset);
    if (from[i].area) lastArea = i;
  }
  return static_cast<std::uint16_t>(lastArea);
}

// The most bytes a text of `lines` lines (up to kFewLines) can take, from
// its class byte (whose referrer count is fixed): every line at 255 bytes.
constexpr std::size_t kFewLines = 8;
constexpr std::size_t TextBound(std::uint8_t classByte, std::size_t lines) {
  return 12 + 2 * std::size_t{static_cast<std::uint8_t>(classByte & 0x1F)} + lines * (1 + kMaxLineLength) + 1;
}

// The items of a piece are separate heap blocks, each with its points or
// lines in further blocks: the layout asks for the objects a few items
// ahead, and for their points once the objects have come, so that it does
// not wait for each in turn.
constexpr std::size_t kFetchObject = 8, kFetchPoints = 4;
static_assert(kFetchPoints < kFetchObject);

// The item loops' bodies, written once for the items that fetch ahead and
// once for the last few, are inlined into both.
#define CMAP_LOOP_INLINE __attribute__((always_inline))

// The addresses are worked out as integers: an empty vector's data is
// null, where pointer arithmetic is undefined, and a prefetch of any
// address is harmless. The helpers are inlined by force: GCC counts a
// prefetch as no effect at all, so a helper it has not inlined early is
// judged to do nothing and every call of it is dropped, without a word
// (GCC 12 did so to all the loops' prefetches once the layout grew, and
// before that when a test for null was added here).
#define CMAP_PREFETCH_INLINE [[gnu::always_inline]] inline
CMAP_PREFETCH_INLINE void Prefetch(const void* p, int lines) {
  const auto at = reinterpret_cast<std::uintptr_t>(p);
  for (int i = 0; i < lines; ++i) __builtin_prefetch(reinterpret_cast<const void*>(at + 64 * static_cast<unsigned>(i)));
}

CMAP_PREFETCH_INLINE void PrefetchPoints(const CollectedVectorInfo2& item) {
  using Class = CollectedVectorInfo2::Class;
  if (item.ItemClass() == Class::kLine) Prefetch(static_cast<const CollectedLineInfo2&>(item).points.data(), 1);
  else if (item.ItemClass() == Class::kArea) Prefetch(static_cast<const CollectedPolyInfo2&>(item).points.data(), 2);
}

CMAP_PREFETCH_INLINE void PrefetchLines(const CollectedTextInfo2& text) {
  Prefetch(text.lines.data(), 1);
  if (!text.referrers.empty()) Prefetch(text.referrers.data(), 1);
}

// A group entry's first and last item of a list, once placed: the first
// 0 for an empty list, the last 0 unless it holds two or more.
template <typename T>
void FirstAndLast(const std::vector<std::unique_ptr<T>>& list, std::uint16_t& first, std::uint16_t& last) {
  first = list.empty() ? 0 : list.front()->offset;
  last = list.size() < 2 ? 0 : list.back()->offset;
}

// The first pass of a piece that cannot be stored: every item placed and
// sized as if it could, for the size counter, then the items' and texts'
// offsets cleared.
bool TooBig(std::vector<PieceGroup>& groups, std::vector<std::unique_ptr<CollectedShapePointInfo2>>& shapePoints,
            bool storeShapePoints, std::size_t itemsAt, std::size_t* itemBytes) {
  std::size_t at = itemsAt;
  for (PieceGroup& g : groups) {
    g.firstItem = g.lastItem = 0;
    for (std::size_t i = 0; i < g.items.size(); ++i) {
      const auto offset = static_cast<std::uint16_t>(at);
      g.items[i]->offset = offset;
      at += g.items[i]->Size();
      (i == 0 ? g.firstItem : g.lastItem) = offset;
    }
  }
  for (PieceGroup& g : groups) {
    g.firstText = g.lastText = 0;
    for (std::size_t i = 0; i < g.texts.size(); ++i) {
      const auto offset = static_cast<std::uint16_t>(at);
      g.texts[i]->offset = offset;
      at += g.texts[i]->Size();
      (i == 0 ? g.firstText : g.lastText) = offset;
    }
  }
  if (storeShapePoints)
    for (auto& s : shapePoints) {
      s->offset = static_cast<std::uint16_t>(at);
      at += s->Size();
    }
  if (itemBytes) *itemBytes = at - itemsAt;
  for (PieceGroup& g : groups) {
    for (auto& i : g.items) i->offset = 0;
    for (auto& t : g.texts) t->offset = 0;
  }
  return false;
}

}  // namespace

MapPaths MapFilePaths(const std::string& path) {
  MapPaths p;
  p.file = path.find('.') == std::string::npos ? path + ".pdb" : path;
  std::string name = path;
  const std::size_t dot = name.find_last_of('.');
  if (dot != std::string::npos && dot != 0) name.erase(dot);
  const std::size_t slash = name.find_last_of("\\/");
  if (slash != std::string::npos && slash != 0) name.erase(0, slash + 1);
  p.name = name;
  return p;
}

std::uint8_t MapKindByte(const std::string& mapName, bool roads) {
  int kind;
  if (mapName == "QarnHH Rareves") kind = 1;
  else if (mapName == "QarnHH Morvane Addon") kind = 2;
  else kind = roads ? 1 : 2;
  return static_cast<std::uint8_t>(kind + 0x10);
}

PieceSteps StepsOf(const geoRect& box, int level) {
  PieceSteps s;
  const std::uint64_t dx = box.xmax >= box.xmin ? std::uint64_t{box.xmax} - box.xmin : 0;
  const std::uint64_t dy = box.ymax >= box.ymin ? std::uint64_t{box.ymax} - box.ymin : 0;
  int shift = level > 1 ? level - 1 : 0;
  // The wide pieces near the poles: a shift that wraps 32 bits would store
  // a meaningless step, so step back to the largest shift that fits.
  while (shift > 0 && ((dx << shift) > 0xFFFFFFFFu || (dy << shift) > 0xFFFFFFFFu)) --shift;
  s.x = static_cast<std::uint32_t>(((dx << shift) & 0xFFFFFFFFu) / 255);
  s.y = static_cast<std::uint32_t>(((dy << shift) & 0xFFFFFFFFu) / 255);
  s.shift = static_cast<std::uint16_t>(shift);
  return s;
}

CMapWriter::CMapWriter() = default;
CMapWriter::~CMapWriter() = default;

void CMapWriter::Close() {
  FreePiece();
  db_.reset();
  roads_.reset();
  output_ = nullptr;
  directory_.clear();
  summary_.Reset();
  lastRecord_ = -1;
  inPiece_ = false;
  pieceRecord_ = false;
  failed_ = false;
}

bool CMapWriter::Open(const char* path, CFile* output, const WriterOptions& options) {
  if (db_ || !path) return false;
  const MapPaths paths = MapFilePaths(path);
  options_ = options;
  db_ = std::make_unique<CPalmDatabase>(paths.file.c_str(), paths.name.c_str(), kTypeCMap, kCreatorQarn,
                                        options.memoryScratch ? 1 : 0);
  if (!db_->IsOpen()) {
    db_.reset();
    return false;
  }
  output_ = output;
  directory_.clear();
  summary_.Reset();

  lastRecord_ = db_->AddRecord();
  platform::ByteWriter w;
  w.BE16(kFormatVersion);
  w.BE32(static_cast<std::uint32_t>(CTime::GetCurrentTime().GetTime()) + kSecondsTo1904);
  w.BE32(kHeaderConstant);
  w.FixedText(options.mapName, 32);
  const std::vector<std::uint8_t>& d = options.descriptor;
  if (d.size() >= 30 && d[0] == 2) {
    w.Bytes(d.data() + 18, 4);  // centre y, big-endian as it stands
    w.Bytes(d.data() + 22, 4);  // centre x
    w.U8(d[29]);
  } else {
    w.Zeros(9);
  }
  const bool roads = options.roadSource || options.connectivity;
  w.U8(MapKindByte(options.mapName, roads));
  w.Zeros(kRecord0Reserve - kHeaderFixed);
  db_->Write(w.bytes().data(), static_cast<std::uint32_t>(w.size()));

  roads_.reset();
  if (roads) {
    const std::string folder = paths.file.substr(0, paths.file.find_last_of("\\/") + 1);
    if (options.memoryScratch)
      roads_ = std::make_unique<CPalmDatabase>((folder + "tempCG.pdb").c_str(), "tempCG", kTypeCMap, kCreatorQarn, 1);
    else
      roads_ = std::make_unique<CPalmDatabase>((folder + "tempCG.pdb").c_str(), "tempCG", kTypeCMap, kCreatorQarn,
                                               "ZTSCGPDB.TMP");
    if (!roads_->IsOpen()) roads_.reset();  // the map goes without road records
  }
  return true;
}

bool CMapWriter::SetArea(const geoRect& box, int level) {
  area_ = AreaEntry{};
  area_.box = box;
  area_.level = static_cast<std::uint16_t>(level);
  area_.first = static_cast<std::uint16_t>(lastRecord_ + 1);
  if (roads_) area_.roadFirst = static_cast<std::uint16_t>(roads_->GetRecordCount());
  return true;
}

Bytes PieceHeaderBytes(const geoRect& box, int level) {
  const PieceSteps steps = StepsOf(box, level);
  platform::ByteWriter w;
  w.BE16(platform::TwoCC("VT"));
  w.BE32(box.xmin);
  w.BE32(box.ymin);
  w.BE32(box.xmax);
  w.BE32(box.ymax);
  w.BE32(steps.x);
  w.BE32(steps.y);
  w.BE16(steps.shift);
  w.U8(0);
  w.U8(0);    // background, set at commit
  w.BE16(1);  // flags, set at commit
  return std::move(w.bytes());
}

bool CMapWriter::BeginPiece(const geoRect& box, int level) {
  if (!db_) return false;
  FreePiece();
  piece_ = box;
  grid_.box = box;
  db_->SetTempFilePosition(0, CFile::end);
  pieceStart_ = db_->GetTempFileLength();
  if (!AddRecord(*db_)) {
    // The map cannot hold another record: the piece fails, and so will
    // Finish, so that the export reports the map as not written.
    pieceRecord_ = false;
    inPiece_ = false;
    return false;
  }
  lastRecord_ = static_cast<int>(db_->GetRecordCount()) - 1;
  pieceRecord_ = true;
  const Bytes header = PieceHeaderBytes(box, level);
  db_->Write(header.data(), static_cast<std::uint32_t>(header.size()));
  pieceSize_ = 32;
  background_ = 0;
  pieceFlags_ = 1;
  tooBig_ = false;
  inPiece_ = true;
  return true;
}

bool LayOutPiece(std::vector<PieceGroup>& groups, std::vector<std::unique_ptr<CollectedShapePointInfo2>>& shapePoints,
                 bool storeShapePoints, GroupSummary& summary, Bytes& body, std::size_t* itemBytes) {
  using Class = CollectedVectorInfo2::Class;
  std::size_t n1 = 0, n2 = 0;
  for (const PieceGroup& g : groups) {
    n1 += g.items.size();
    n2 += g.texts.size();
  }
  const std::size_t groupAt = 50 + 2 * (n1 + 2 * n2);
  const std::size_t itemsAt = groupAt + 12 * groups.size();
  // The offsets are 16 bits: a record past 65535 bytes cannot be stored,
  // whatever the size counter says.
  constexpr std::size_t kMaxRecord = 65535;
  if (itemsAt > kMaxRecord) return TooBig(groups, shapePoints, storeShapePoints, itemsAt, itemBytes);

  // One pass places every item and writes it at once into the body, in
  // record order, gathering the table entries as it goes. A field that
  // holds the offset of an item placed later (a line's name, shield and
  // link, a text's referrer that is a text or a shape-point stretch) is
  // stored once all are placed.
  LayoutScratch& s = tScratch;
  s.table1.resize(n1);
  s.table2.resize(n2);
  s.table3.resize(n2);
  s.patches.clear();
  s.later.clear();
  // The body grows only when a piece needs more than the one before it.
  std::size_t limit = std::min(body.size() + 32, kMaxRecord);
  std::uint8_t* base = body.data();
  // Room up to `end`: the body grows at most once, to the largest record,
  // and only then moves. The test is inlined into every loop and the
  // growth kept out of them (GCC made the whole of it a call for every
  // line once the loop grew).
  auto grow = [&](std::size_t end) __attribute__((noinline, cold)) {
    if (end > kMaxRecord) return false;
    body.resize(kMaxRecord - 32);
    limit = kMaxRecord;
    base = body.data();
    return true;
  };
  auto room = [&](std::size_t end) CMAP_LOOP_INLINE { return end <= limit || grow(end); };
  room(itemsAt);
  // The tables' entries through plain pointers, which the item loops keep
  // in registers (a vector's own pointer would be read again after every
  // byte stored).
  KeyEntry* const table1 = s.table1.data();
  KeyEntry* const table2 = s.table2.data();
  TextEntry* const table3 = s.table3.data();
  auto later = [&s, &base](std::uint8_t* field, const CollectedVectorInfo2* target, std::uint16_t add,
                           bool little) -> std::uint16_t {
    if (!target) return add;
    s.patches.push_back({target, static_cast<std::uint32_t>(field - base), add, little});
    return 0;
  };
  // A text's referrer is seldom placed after it: noting one is kept out of
  // the text loop, whose registers its call would otherwise put on the
  // stack around every referrer loop.
  auto referrerLater = [&later](std::uint8_t* field, const CollectedVectorInfo2* target, std::uint16_t add,
                                bool little) __attribute__((noinline, cold)) { return later(field, target, add, little); };
  auto referrer = [&referrerLater](std::uint8_t* field, const CollectedVectorInfo2* target, std::uint16_t add,
                                   bool little) -> std::uint16_t {
    // Lines, areas and items of other classes are placed before any text
    // (or never, outside the piece); texts and stretches may come later.
    if (target && (target->ItemClass() == Class::kText || target->ItemClass() == Class::kShapePoints))
      return referrerLater(field, target, add, little);
    return detail::StoreOffset{}(field, target, add, little);
  };

  std::size_t at = itemsAt;
  // The last area in table 1: the area of the greatest key, the later of
  // equals (none while null).
  const KeyEntry* lastArea = nullptr;
  std::uint32_t lastAreaKey = 0;
  auto noteArea = [&](const KeyEntry* e, std::uint32_t key) {
    if (!lastArea || key >= lastAreaKey) lastArea = e, lastAreaKey = key;
  };
  // Places one line or area at `at`, writes it and its table entry; false
  // when the record cannot hold it. Each class stores its own entry, with
  // its flag for an area known where it is written.
  auto placeItem = [&](CollectedVectorInfo2& item, KeyEntry* e) CMAP_LOOP_INLINE -> bool {
    const auto offset = static_cast<std::uint16_t>(at);
    std::size_t size;
    switch (item.ItemClass()) {
      case Class::kLine: {
        auto& line = static_cast<CollectedLineInfo2&>(item);
        // The plain line (most of them) apart, with no second test of its flags.
        const std::uint8_t flags = line.flags;
        if (detail::PlainLine(flags, line.kind)) {
          size = detail::PlainLineSize(line, flags);
          if (!room(at + size)) return false;
          item.offset = offset;
          detail::WritePlainLine(line, base + (at - 32), later);
        } else {
          size = detail::LineSize(line);
          if (!room(at + size)) return false;
          item.offset = offset;
          detail::WriteLine(line, base + (at - 32), later);
        }
        PutEntry(e, Biased(item.sortKey), offset, false);
        break;
      }
      case Class::kArea: {
        auto& poly = static_cast<CollectedPolyInfo2&>(item);
        size = detail::AreaSize(poly);
        if (!room(at + size)) return false;
        item.offset = offset;
        detail::WriteArea(poly, base + (at - 32), later);
        const std::uint32_t key = Biased(item.sortKey);
        PutEntry(e, key, offset, true);
        noteArea(e, key);
        break;
      }
      default: {
        size = item.Size();
        if (!room(at + size)) return false;
        item.offset = offset;
        const bool area = item.IsArea();
        const std::uint32_t key = Biased(item.sortKey);
        if (area) noteArea(e, key);
        s.later.push_back({static_cast<std::uint32_t>(at - 32), &item});
        PutEntry(e, key, offset, area);
        break;
      }
    }
    at += size;
    return true;
  };
  KeyEntry* entry = table1;
  for (PieceGroup& g : groups) {
    // The list through local pointers: the vector's own would be read
    // again after every byte stored, one more load before each item. The
    // items far enough from the end fetch ahead with no test of the
    // distance; the last few test it.
    using Item = std::unique_ptr<CollectedVectorInfo2>;
    const Item* it = g.items.data();
    const Item* const end = it + g.items.size();
    const Item* const near = end - std::min<std::size_t>(g.items.size(), kFetchObject);
    for (; it != near; ++it, ++entry) {
      Prefetch(it[kFetchObject].get(), 3);
      PrefetchPoints(*it[kFetchPoints]);
      if (!placeItem(**it, entry)) return TooBig(groups, shapePoints, storeShapePoints, itemsAt, itemBytes);
    }
    for (; it != end; ++it, ++entry) {
      if (end - it > static_cast<std::ptrdiff_t>(kFetchPoints)) PrefetchPoints(*it[kFetchPoints]);
      if (!placeItem(**it, entry)) return TooBig(groups, shapePoints, storeShapePoints, itemsAt, itemBytes);
    }
    FirstAndLast(g.items, g.firstItem, g.lastItem);
  }
  // Places one text at `at`, writes it and its entries of tables 2 and 3;
  // false when the record cannot hold it.
  auto placeText = [&](CollectedTextInfo2& text, KeyEntry* e2, TextEntry* e3) CMAP_LOOP_INLINE -> bool {
    const auto offset = static_cast<std::uint16_t>(at);
    detail::FixReferrerCount(text);
    std::uint8_t* const p = base + (at - 32);
    std::size_t size;
    // A text of a few lines is written at once where even lines of 255
    // bytes would fit, and measured by its end: one walk over its lines
    // in place of two. Others are measured first. (Marked likely: GCC had
    // placed the common text out of line, with a jump back after it.)
    const std::size_t lineCount = text.lines.size();
    if (lineCount <= kFewLines && at + TextBound(text.classByte, lineCount) <= limit) [[likely]] {
      text.offset = offset;
      size = static_cast<std::size_t>(detail::WriteFixedText(text, p, referrer) - p);
    } else {
      size = detail::TextSize(text);
      if (!room(at + size)) return false;
      text.offset = offset;
      std::uint8_t* const q = base + (at - 32);
      std::uint8_t* const end = detail::WriteText(text, q, referrer);
      // Lines past the 255 a text stores are counted in its size (as the
      // size has always been) but not written: their room stays zero.
      if (end != q + size) std::memset(end, 0, static_cast<std::size_t>(q + size - end));
    }
    at += size;
    PutEntry(e2, Biased(text.sortKey), offset, false);
    FirstLineEntry(text, offset, *e3);
    return true;
  };
  KeyEntry* entry2 = table2;
  TextEntry* entry3 = table3;
  for (PieceGroup& g : groups) {
    using Text = std::unique_ptr<CollectedTextInfo2>;
    const Text* it = g.texts.data();
    const Text* const end = it + g.texts.size();
    const Text* const near = end - std::min<std::size_t>(g.texts.size(), kFetchObject);
    for (; it != near; ++it, ++entry2, ++entry3) {
      Prefetch(it[kFetchObject].get(), 3);
      PrefetchLines(*it[kFetchPoints]);
      if (!placeText(**it, entry2, entry3)) return TooBig(groups, shapePoints, storeShapePoints, itemsAt, itemBytes);
    }
    for (; it != end; ++it, ++entry2, ++entry3) {
      if (end - it > static_cast<std::ptrdiff_t>(kFetchPoints)) PrefetchLines(*it[kFetchPoints]);
      if (!placeText(**it, entry2, entry3)) return TooBig(groups, shapePoints, storeShapePoints, itemsAt, itemBytes);
    }
    FirstAndLast(g.texts, g.firstText, g.lastText);
  }
  if (storeShapePoints) {
    const std::size_t from = at;
    for (auto& sp : shapePoints) {
      const std::size_t size = sp->Size();
      if (!room(at + size)) return TooBig(groups, shapePoints, storeShapePoints, itemsAt, itemBytes);
      sp->offset = static_cast<std::uint16_t>(at);
      at += size;
    }
    base = body.data();
    std::uint8_t* p = base + (from - 32);
    for (auto& sp : shapePoints) p = sp->WriteAt(p);
  }
  if (itemBytes) *itemBytes = at - itemsAt;
  base = body.data();

  // Every item is placed: the fields that waited get their offsets.
  for (const Later& l : s.later) l.item->WriteAt(base + l.at);
  for (const Patch& p : s.patches) {
    const auto v = static_cast<std::uint16_t>(p.target->offset + p.add);
    if (p.little) platform::PutLE16(base + p.at, v);
    else platform::PutBE16(base + p.at, v);
  }

  // The counts and tables, then the group entries, before the items.
  std::uint8_t* const tables = base + 18;
  s.count1.Take(s.table1);
  s.count2.Take(s.table2);
  const std::size_t lastAreaEntry = lastArea ? static_cast<std::size_t>(lastArea - table1) : n1;
  const std::uint16_t lastAreaAt = WriteSortedByKey(s.table1, s.count1, lastAreaEntry, s.keys, tables);
  WriteSortedByKey(s.table2, s.count2, n2, s.keys, tables + 2 * n1);
  // Texts of rank up to 0, 1, 3.
  const std::size_t rank0 = s.count2.UpTo(s.table2, Biased(0));
  const std::size_t rank1 = s.count2.UpTo(s.table2, Biased(1));
  const std::size_t rank3 = s.count2.UpTo(s.table2, Biased(3));
  const TextEntry* const byLine = MergeSort(s.table3, s.texts, TextEntryLess);
  std::uint8_t* const byLineAt = tables + 2 * (n1 + n2);
  for (std::size_t i = 0; i < n2; ++i) platform::PutBE16(byLineAt + 2 * i, byLine[i].offset);

  std::uint8_t* p = base;
  auto put = [&p](std::size_t v) { platform::PutBE16(p, static_cast<std::uint16_t>(v)), p += 2; };
  put(n1);
  put(n2);
  put(n2);
  put(groups.size());
  put(groupAt);
  put(lastAreaAt);
  // The first text of rank above 0, 1 and 3 in table 2 (sorted by rank).
  put(rank0 == n2 ? 0 : rank0);
  put(rank1 == n2 ? 0 : rank1);
  put(rank3);
  p = base + (groupAt - 32);
  for (PieceGroup& g : groups) {
    const int triple = summary.AddNames(g.names[0].c_str(), g.names[1].c_str(), g.names[2].c_str());
    put(10);
    put(triple < 0 ? 0xFFFF : static_cast<std::uint16_t>(triple));
    put(g.firstItem);
    put(g.lastItem);
    put(g.firstText);
    put(g.lastText);
  }
  body.resize(at - 32);
  return true;
}

bool CMapWriter::LayOut() {
  if (!db_ || !inPiece_) return false;
  std::size_t items = 0;
  const bool fits = LayOutPiece(groups_, shapePoints_, options_.roadSource, summary_, body_, &items);
  pieceSize_ = static_cast<std::uint32_t>(32 + items);
  if (!fits) {
    tooBig_ = true;
    return false;
  }
  db_->Write(body_.data(), static_cast<std::uint32_t>(body_.size()));
  inPiece_ = false;
  return true;
}

bool CMapWriter::CommitPiece() {
  if (!db_ || !pieceRecord_) return false;
  pieceRecord_ = false;
  db_->SeekRecord(lastRecord_, 29);
  db_->WriteByte(background_);
  db_->WriteWord(pieceFlags_);
  db_->SetTempFilePosition(0, CFile::end);
  FreePiece();
  return true;
}

void CMapWriter::DiscardPiece() {
  FreePiece();
  if (!db_ || !pieceRecord_) return;
  pieceRecord_ = false;
  db_->SetTempFileLength(pieceStart_);
  lastRecord_ = db_->RemoveLast();
  db_->SetTempFilePosition(0, CFile::end);
}

void CMapWriter::FreePiece() {
  groups_.clear();
  shapePoints_.clear();
  inPiece_ = false;
}

void CMapWriter::EndCut() {
  area_.last = static_cast<std::uint16_t>(lastRecord_);
  if (roads_) area_.roadLast = static_cast<std::uint16_t>(static_cast<int>(roads_->GetRecordCount()) - 1);
  directory_.push_back(area_);
}

// Adds a record to `db`; false (and the writer failed) when the database
// refused it or now holds more records than a database file can count.
bool CMapWriter::AddRecord(CPalmDatabase& db) {
  const std::uint32_t before = db.GetRecordCount();
  db.AddRecord();
  const std::uint32_t after = db.GetRecordCount();
  if (after == before || after > CPalmDatabase::kMaxRecords) failed_ = true;
  return !failed_;
}

int CMapWriter::Finish() {
  if (!db_) return 0;
  if (failed_) {
    Close();
    return 0;
  }
  std::stable_sort(directory_.begin(), directory_.end(),
                   [](const AreaEntry& a, const AreaEntry& b) { return a.level < b.level; });
  platform::ByteWriter w;
  w.BE16(static_cast<std::uint16_t>(directory_.size()));
  for (const AreaEntry& e : directory_) PutDirEntry(w, e.box, e.level, e.first, e.last);
  const std::size_t countAt = w.size();
  w.BE16(1);
  const std::vector<std::uint8_t> gs = summary_.Data();
  w.BE16(platform::TwoCC("GS"));
  w.BE16(static_cast<std::uint16_t>(gs.size()));
  w.Bytes(gs.data(), gs.size());

  std::uint16_t roadCount = 0;
  if (roads_) {
    const std::uint32_t base = db_->GetRecordCount();
    roadCount = static_cast<std::uint16_t>(roads_->GetRecordCount());
    SectionBuffer ct(platform::TwoCC("CT"));
    ct.PushWord(kRoadIndexVersion);
    ct.PushWord(static_cast<std::uint16_t>(base));
    ct.PushWord(static_cast<std::uint16_t>(base + roadCount - 1));
    std::uint16_t m = 0;
    for (const AreaEntry& e : directory_)
      if (e.roadLast >= e.roadFirst && e.roadLast != 0xFFFF) ++m;
    ct.PushWord(m);
    for (const AreaEntry& e : directory_) {
      if (!(e.roadLast >= e.roadFirst && e.roadLast != 0xFFFF)) continue;
      ct.PushRect(e.box);
      ct.PushWord(e.level);
      ct.PushWord(static_cast<std::uint16_t>(base + e.roadFirst));
      ct.PushWord(static_cast<std::uint16_t>(base + e.roadLast));
    }
    const std::vector<std::uint8_t>& block = ct.Finish();
    w.Bytes(block.data(), block.size());
    w.PatchBE16(countAt, 2);
  }
  // Record 0 was reserved at 65535 bytes and may not grow into the first
  // piece record: a header that does not fit is not written at all.
  if (kHeaderFixed + w.size() > kRecord0Reserve) {
    Close();
    return 0;
  }
  db_->SeekRecord(0, kHeaderFixed);
  db_->Write(w.bytes().data(), static_cast<std::uint32_t>(w.size()));
  db_->SetTempFilePosition(0, CFile::end);

  if (roads_) {
    for (std::uint16_t i = 0; i < roadCount; ++i) {
      std::uint32_t size = 0;
      std::unique_ptr<std::uint8_t[]> record(roads_->GetRecord(i, &size));
      if (!AddRecord(*db_)) break;
      if (record && size) db_->Write(record.get(), size);
    }
  }
  if (failed_ || !AddRecord(*db_)) {
    Close();
    return 0;
  }
  db_->Write("NR", 2);
  // Last: adding a record fixes the size of the one before it.
  db_->SetRecordSize(0, static_cast<std::uint32_t>(kHeaderFixed + w.size()));
  const int result = db_->Create(output_);
  Close();
  return result;
}

}  // namespace cmap
