// Logical palettes: made from entries, asked for the nearest entry.
#include <cstring>

#include "internal.h"

using namespace platform::gdi;

namespace {

// The kind is checked before the downcast, so an unknown handle and a handle to another kind of
// object both come back as null.
Palette* FindPalette(HPALETTE h) {
  Object* o = FindObject(h);
  return o != nullptr && o->kind == Kind::Palette ? static_cast<Palette*>(o) : nullptr;
}

}  // namespace

HPALETTE CreatePalette(const LOGPALETTE* lp) {
  GDI_LOCK();
  if (lp == nullptr || lp->palNumEntries == 0) return nullptr;
  auto* p = new Palette;
  // The entries follow the header; palPalEntry is their first.
  const PALETTEENTRY* e = lp->palPalEntry;
  // The entries are copied, so the caller may free or change its LOGPALETTE afterwards.
  p->entries.assign(e, e + lp->palNumEntries);
  return ToHandle(RegisterObject(p));
}

// Linear search by squared RGB distance. The strict comparison keeps the lowest index on a tie.
// For grey 128 against black and white, the distances are 49152 and 48387, so white wins.
UINT GetNearestPaletteIndex(HPALETTE palette, COLORREF colour) {
  GDI_LOCK();
  const Palette* p = FindPalette(palette);
  if (p == nullptr) return CLR_INVALID;
  const int r = GetRValue(colour), g = GetGValue(colour), b = GetBValue(colour);
  UINT best = 0;
  // Above the largest possible distance, 3 * 255 * 255 = 195075, so the first entry always
  // replaces it.
  int bestD = 1 << 30;
  for (std::size_t i = 0; i < p->entries.size(); ++i) {
    const PALETTEENTRY& q = p->entries[i];
    const int d = (q.peRed - r) * (q.peRed - r) + (q.peGreen - g) * (q.peGreen - g) + (q.peBlue - b) * (q.peBlue - b);
    if (d < bestD) {
      bestD = d;
      best = static_cast<UINT>(i);
    }
  }
  return best;
}

UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries) {
  GDI_LOCK();
  const Palette* p = FindPalette(palette);
  if (p == nullptr) return 0;
  const UINT n = static_cast<UINT>(p->entries.size());
  if (entries == nullptr) return n;
  if (start >= n) return 0;
  // Since start < n here, n - start cannot wrap, while start + count could. With 10 entries, start
  // 8 and count 5 give 2.
  if (count > n - start) count = n - start;
  std::memcpy(entries, p->entries.data() + start, count * sizeof(PALETTEENTRY));
  return count;
}
