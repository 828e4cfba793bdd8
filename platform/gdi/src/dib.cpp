// Pixel formats, DIB sections, object queries, pattern brushes and the
// context attributes of raster operations and stretching.
#include <algorithm>
#include <cstring>
#include <new>

#include "internal.h"

namespace platform::gdi {

namespace {

COLORREF FromRgb888(std::uint32_t v) {
  return RGB(static_cast<BYTE>(v >> 16), static_cast<BYTE>(v >> 8), static_cast<BYTE>(v));
}

// Copies the top bits into the freed low bits so that the range ends stay exact: 31 gives 248 | 7
// = 255 and 0 gives 0, where a plain shift would stop white at 248.
BYTE Widen5(std::uint32_t v5) { return static_cast<BYTE>((v5 << 3) | (v5 >> 2)); }

}  // namespace

COLORREF FromNative(const Bitmap& b, std::uint32_t v) {
  switch (b.format) {
    case Format::Rgb565: {
      // Green has six bits in 565, so its top two bits fill the gap: 63 gives 252 | 3 = 255.
      const std::uint32_t g6 = (v >> 5) & 63;
      return RGB(Widen5((v >> 11) & 31), static_cast<BYTE>((g6 << 2) | (g6 >> 4)), Widen5(v & 31));
    }
    case Format::Dib555: return RGB(Widen5((v >> 10) & 31), Widen5((v >> 5) & 31), Widen5(v & 31));
    case Format::Mono: return v & 1 ? RGB(255, 255, 255) : RGB(0, 0, 0);
    case Format::DibIndexed: {
      // A section's table may hold fewer entries than its depth can index, so an index past the
      // end reads as black instead of running off the vector.
      if (v >= b.colours.size()) return RGB(0, 0, 0);
      const RGBQUAD& q = b.colours[v];
      return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
    }
    default: return FromRgb888(v);
  }
}

// Inverse of FromNative, with loss where the format is narrower: 555 drops the low three bits of
// each channel, and an indexed target takes the nearest table entry.
std::uint32_t ToNativeSlow(const Bitmap& b, COLORREF c) {
  const int r = GetRValue(c), g = GetGValue(c), bl = GetBValue(c);
  switch (b.format) {
    case Format::Dib555:
      return (static_cast<std::uint32_t>(r >> 3) << 10) | (static_cast<std::uint32_t>(g >> 3) << 5) |
             static_cast<std::uint32_t>(bl >> 3);
    // The channels count equally against a threshold of half the full sum: grey 128 gives 384 and
    // becomes 1, grey 127 gives 381 and becomes 0, and pure red at 255 also becomes 0.
    case Format::Mono: return r + g + bl >= 384 ? 1 : 0;
    case Format::DibIndexed: {
      std::uint32_t best = 0;
      // Larger than any possible distance (3 * 255 * 255 = 195075), so the first entry is always
      // taken. The strict comparison below keeps the lowest index on a tie, and an empty table
      // yields index 0.
      int bestD = 1 << 30;
      for (std::size_t i = 0; i < b.colours.size(); ++i) {
        const RGBQUAD& q = b.colours[i];
        const int d = (q.rgbRed - r) * (q.rgbRed - r) + (q.rgbGreen - g) * (q.rgbGreen - g) +
                      (q.rgbBlue - bl) * (q.rgbBlue - bl);
        if (d < bestD) {
          bestD = d;
          best = static_cast<std::uint32_t>(i);
        }
      }
      return best;
    }
    // COLORREF keeps red in its low byte while the native value keeps it in bits 16 to 23, so the
    // channels swap ends here.
    default: return (static_cast<std::uint32_t>(r) << 16) | (static_cast<std::uint32_t>(g) << 8) | bl;
  }
}

// Covers the bits that carry colour in a native value; for indexed bitmaps it follows the depth,
// so 4 bits give 15 and 8 bits give 255.
std::uint32_t NativeMask(const Bitmap& b) {
  switch (b.format) {
    case Format::Rgb565: return 0xFFFF;
    case Format::Dib555: return 0x7FFF;
    case Format::Mono: return 1;
    case Format::DibIndexed: return (1u << b.bpp) - 1;
    default: return 0xFFFFFF;
  }
}

// Reads one pixel as a native value straight from the stored bytes. Coordinates are not checked,
// so the caller must keep x and y inside the bitmap.
std::uint32_t LoadSlow(const Bitmap& b, int x, int y) {
  const std::uint8_t* r = b.DibRow(y);
  switch (b.format) {
    // Two bytes, low one first; the mask drops the unused top bit so that equal colours compare
    // equal.
    case Format::Dib555: return static_cast<std::uint32_t>(r[2 * x] | (r[2 * x + 1] << 8)) & 0x7FFF;
    case Format::Dib24: {
      const std::uint8_t* p = r + 3 * x;
      return (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
    }
    case Format::DibIndexed:
      switch (b.bpp) {
        // The leftmost pixel sits in the highest bit: x = 10 reads byte 1, shifted right by 5.
        case 1: return (r[x / 8] >> (7 - x % 8)) & 1;
        // Even x takes the high half of the byte, odd x the low half.
        case 4: return (r[x / 2] >> (x % 2 ? 0 : 4)) & 15;
        default: return r[x];
      }
    default: return b.Row(y)[x];
  }
}

// Mirror of LoadSlow. The bitmap is const because only the pixels it points to change, not the
// object itself.
void StoreSlow(const Bitmap& b, int x, int y, std::uint32_t v) {
  std::uint8_t* r = b.DibRow(y);
  switch (b.format) {
    case Format::Dib555:
      // the unused top bit stays as it was
      r[2 * x] = static_cast<std::uint8_t>(v);
      r[2 * x + 1] = static_cast<std::uint8_t>((r[2 * x + 1] & 0x80) | ((v >> 8) & 0x7F));
      return;
    case Format::Dib24: {
      std::uint8_t* p = r + 3 * x;
      p[0] = static_cast<std::uint8_t>(v);
      p[1] = static_cast<std::uint8_t>(v >> 8);
      p[2] = static_cast<std::uint8_t>(v >> 16);
      return;
    }
    case Format::DibIndexed:
      switch (b.bpp) {
        case 1: {
          const int s = 7 - x % 8;
          // Pixels of 1 and 4 bits share a byte with their neighbours, so the byte is read, the
          // pixel's own bits are cleared and the new ones put in.
          r[x / 8] = static_cast<std::uint8_t>((r[x / 8] & ~(1 << s)) | ((v & 1) << s));
          return;
        }
        case 4: {
          const int s = x % 2 ? 0 : 4;
          r[x / 2] = static_cast<std::uint8_t>((r[x / 2] & ~(15 << s)) | ((v & 15) << s));
          return;
        }
        default: r[x] = static_cast<std::uint8_t>(v); return;
      }
    default: b.Row(y)[x] = v;
  }
}

// Makes the bitmap object of a DIB over `bits` (owned when `own`), or null
// for a format that is not taken.
std::unique_ptr<Bitmap> MakeDib(const BITMAPINFO* info, std::uint8_t* bits) {
  const BITMAPINFOHEADER& h = info->bmiHeader;
  const int bpp = h.biBitCount;
  // INT32_MIN is refused because the negation below would overflow. A header longer than 40 bytes
  // is accepted, since the colour table is found through biSize.
  if (h.biSize < 40 || h.biCompression != BI_RGB || h.biWidth < 1 || h.biHeight == 0 || h.biHeight == INT32_MIN)
    return nullptr;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return nullptr;
  const int height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  // With both sides held to 16384, the largest image is 65536 bytes a row times 16384 rows, or 1
  // GiB, so later size sums fit in 32 bits.
  if (h.biWidth > 16384 || height > 16384) return nullptr;
  auto b = std::make_unique<Bitmap>();
  b->width = h.biWidth;
  b->height = height;
  b->bpp = bpp;
  b->dib = true;
  b->topDown = h.biHeight < 0;
  // Rows are padded to whole 32-bit units: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 = 3
  // units, so 12 bytes.
  b->stride = static_cast<int>((static_cast<std::int64_t>(h.biWidth) * bpp + 31) / 32 * 4);
  // May still be null, as when CreateDIBSection needs the stride before it can allocate. The
  // caller runs PointDirect once the address is known, since row0 and pitch are not set here.
  b->bits = bits;
  switch (bpp) {
    case 16: b->format = Format::Dib555; b->direct = false; break;
    case 24: b->format = Format::Dib24; b->direct = false; break;
    case 32:
      b->format = Format::Rgb888;
      b->direct = true;
      break;
    default: {
      b->format = Format::DibIndexed;
      b->direct = false;
      const std::uint32_t most = 1u << bpp;
      // Zero, or a count at or above the depth's limit, means a full table; a smaller count gives
      // a short one, so 4 bits with biClrUsed = 5 reads five entries.
      const std::uint32_t n = h.biClrUsed != 0 && h.biClrUsed < most ? h.biClrUsed : most;
      const auto* table = reinterpret_cast<const std::uint8_t*>(info) + h.biSize;
      for (std::uint32_t i = 0; i < n; ++i) {
        RGBQUAD q;
        // Copied bytewise because a header of odd size could leave the table unaligned.
        std::memcpy(&q, table + 4 * i, sizeof q);
        q.rgbReserved = 0;
        b->colours.push_back(q);
      }
    }
  }
  return b;
}

// Sets up row0 and pitch so that row y starts at row0 + y * pitch with y counted from the top,
// whichever way the DIB is stored. Needs bits, stride and height to be final; other formats are
// left alone.
void PointDirect(Bitmap& b) {
  if (!b.direct || !b.dib) return;
  // rows of 32 bits: the stride is the width in values
  const std::ptrdiff_t words = b.stride / 4;
  if (b.topDown) {
    b.row0 = reinterpret_cast<std::uint32_t*>(b.bits);
    b.pitch = words;
  } else {
    // Bottom-up memory begins with the lowest row, so the top row is the last one stored: 4 pixels
    // by 3 rows puts row0 at word 8 with a pitch of -4.
    b.row0 = reinterpret_cast<std::uint32_t*>(b.bits) + static_cast<std::ptrdiff_t>(b.height - 1) * words;
    b.pitch = -words;
  }
}

// The pattern is the private copy made by CreatePatternBrush, so it goes with the brush.
Brush::~Brush() { delete pattern; }

// Gives the brush's colour at a target pixel as a native value of that target. A hollow brush
// yields 0, which is also a real pixel value, so the result alone cannot tell the two apart.
std::uint32_t BrushValue(const DC& dc, const Bitmap& target, int x, int y) {
  const Brush& br = *dc.brush;
  if (br.hollow) return 0;
  if (!br.pattern) return ToNative(target, br.color);
  const Bitmap& p = *br.pattern;
  // C++ remainders take the sign of the dividend, so the width is added and the remainder taken
  // again: offset -3 in a pattern 8 wide gives -3, then 5. The 64-bit difference cannot overflow
  // for extreme coordinates or origins.
  const int px = static_cast<int>(((std::int64_t{x} - dc.brushOrg.x) % p.width + p.width) % p.width);
  const int py = static_cast<int>(((std::int64_t{y} - dc.brushOrg.y) % p.height + p.height) % p.height);
  const std::uint32_t v = Load(p, px, py);
  // A mono pattern carries no colours of its own: set bits take the DC's background colour and
  // clear bits its text colour, read at drawing time.
  if (p.format == Format::Mono) return ToNative(target, v ? dc.bkColor : dc.textColor);
  // Equal formats share the same encoding and need no conversion, except indexed ones, whose
  // values depend on each bitmap's own table.
  if (p.format == target.format && p.format != Format::DibIndexed) return v;
  return ToNative(target, FromNative(p, v));
}

// Looks only at the pattern, so a hollow brush answers true as well.
bool BrushIsSolid(const DC& dc) { return dc.brush->pattern == nullptr; }


// The colour table GetDIBits gives an indexed DIB: the section's own for an
// indexed section of that depth, else black and white for 1 bit, the 16
// colours of the standard VGA palette for 4 bits and the 6 x 6 x 6 colour
// cube (red slowest, steps of 51; the last 40 entries black) for 8 bits.
void DefaultTable(const Bitmap& src, int bpp, RGBQUAD* table) {
  const int n = 1 << bpp;
  // The caller must have room for the full 1 << bpp entries. Clearing first leaves black wherever
  // a source table is shorter than that.
  std::memset(table, 0, sizeof(RGBQUAD) * static_cast<std::size_t>(n));
  if (src.format == Format::DibIndexed && src.bpp == bpp) {
    for (std::size_t i = 0; i < src.colours.size() && i < static_cast<std::size_t>(n); ++i) table[i] = src.colours[i];
    return;
  }
  if (bpp == 1) {
    table[1] = RGBQUAD{255, 255, 255, 0};
    return;
  }
  if (bpp == 4) {
    static const COLORREF vga[16] = {
        RGB(0, 0, 0),       RGB(128, 0, 0),   RGB(0, 128, 0),   RGB(128, 128, 0),
        RGB(0, 0, 128),     RGB(128, 0, 128), RGB(0, 128, 128), RGB(192, 192, 192),
        RGB(128, 128, 128), RGB(255, 0, 0),   RGB(0, 255, 0),   RGB(255, 255, 0),
        RGB(0, 0, 255),     RGB(255, 0, 255), RGB(0, 255, 255), RGB(255, 255, 255)};
    // RGBQUAD stores blue first, hence the reversed order of the getters.
    for (int i = 0; i < 16; ++i) table[i] = RGBQUAD{GetBValue(vga[i]), GetGValue(vga[i]), GetRValue(vga[i]), 0};
    return;
  }
  for (int i = 0; i < 216; ++i) {
    // Index 137, for example, gives blue 5 * 51 = 255, green (22 % 6) * 51 = 204 and red 3 * 51 =
    // 153.
    table[i] = RGBQUAD{static_cast<BYTE>((i % 6) * 51), static_cast<BYTE>(((i / 6) % 6) * 51),
                       static_cast<BYTE>((i / 36) * 51), 0};
  }
}

}  // namespace platform::gdi

using namespace platform::gdi;

HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD) {
  GDI_LOCK();
  // Cleared before any check, so every failure leaves the caller with a null pointer.
  if (bits) *bits = nullptr;
  if (!info || usage != DIB_RGB_COLORS || section != nullptr) return nullptr;
  // A null DC is allowed; one that is given must exist.
  if (hdc && !FindDC(hdc)) return nullptr;
  std::unique_ptr<Bitmap> b = MakeDib(info, nullptr);
  if (!b) return nullptr;
  const std::size_t size = static_cast<std::size_t>(b->stride) * static_cast<std::size_t>(b->height);
  // Zero-filled, so a new section starts as black or as index 0. A failed allocation returns null
  // here rather than throwing.
  b->bitsStore.reset(new (std::nothrow) std::uint8_t[size]());
  if (!b->bitsStore) return nullptr;
  b->bits = b->bitsStore.get();
  // Must follow the assignment of bits, from which the row pointer is computed.
  PointDirect(*b);
  if (bits) *bits = b->bits;
  // The pixel memory belongs to the Bitmap through bitsStore, so the address handed to the caller
  // lasts only as long as that object.
  return ToHandle(RegisterObject(b.release()));
}

BOOL GdiFlush() { return TRUE; }

int GetObjectA(HGDIOBJ object, int size, void* out) {
  GDI_LOCK();
  Object* o = FindObject(object);
  if (o && o->kind == Kind::Palette) {
    // A palette answers its number of entries as one WORD.
    if (!out) return sizeof(WORD);
    if (size < static_cast<int>(sizeof(WORD))) return 0;
    const WORD n = static_cast<WORD>(static_cast<const Palette*>(o)->entries.size());
    std::memcpy(out, &n, sizeof n);
    return sizeof n;
  }
  if (!o || o->kind != Kind::Bitmap || !out || size < static_cast<int>(sizeof(BITMAP))) return 0;
  const auto* b = static_cast<const Bitmap*>(o);
  BITMAP bm{};
  bm.bmWidth = b->width;
  bm.bmHeight = b->height;
  bm.bmPlanes = 1;
  bm.bmBitsPixel = static_cast<WORD>(b->bpp);
  // Other bitmaps report rows rounded to 16 bits, unlike the 32 bits of a DIB: 10 pixels of 1 bit
  // give 2 bytes here and 4 in a section.
  bm.bmWidthBytes = b->dib ? b->stride : (b->width * b->bpp + 15) / 16 * 2;
  bm.bmBits = b->dib ? b->bits : nullptr;
  // A section also answers callers that pass room for a BITMAP only; they get that part, and the
  // returned size tells which form was written.
  if (!b->dib || size < static_cast<int>(sizeof(DIBSECTION))) {
    std::memcpy(out, &bm, sizeof bm);
    return sizeof bm;
  }
  DIBSECTION ds{};
  ds.dsBm = bm;
  ds.dsBmih.biSize = sizeof(BITMAPINFOHEADER);
  ds.dsBmih.biWidth = b->width;
  // The sign carries the row order, negative for top-down, just as MakeDib reads it.
  ds.dsBmih.biHeight = b->topDown ? -b->height : b->height;
  ds.dsBmih.biPlanes = 1;
  ds.dsBmih.biBitCount = static_cast<WORD>(b->bpp);
  ds.dsBmih.biCompression = BI_RGB;
  ds.dsBmih.biSizeImage = static_cast<DWORD>(b->stride) * static_cast<DWORD>(b->height);
  ds.dsBmih.biClrUsed = static_cast<DWORD>(b->colours.size());
  std::memcpy(out, &ds, sizeof ds);
  return sizeof ds;
}

HGDIOBJ GetCurrentObject(HDC hdc, UINT kind) {
  GDI_LOCK();
  DC* dc = FindDC(hdc);
  if (!dc) return nullptr;
  switch (kind) {
    case OBJ_PEN: return ToHandle(dc->pen);
    case OBJ_BRUSH: return ToHandle(dc->brush);
    case OBJ_FONT: return ToHandle(dc->font);
    // Only a memory DC reports a selected bitmap.
    case OBJ_BITMAP: return dc->memory ? ToHandle(dc->bitmap) : nullptr;
    default: return nullptr;
  }
}

HBRUSH CreatePatternBrush(HBITMAP bitmap) {
  GDI_LOCK();
  Object* o = FindObject(bitmap);
  if (!o || o->kind != Kind::Bitmap) return nullptr;
  const auto* src = static_cast<const Bitmap*>(o);
  // the brush keeps its own copy, in a direct format
  const int bpp = src->format == Format::Mono || (src->format == Format::DibIndexed && src->bpp == 1) ? 1
                  : src->format == Format::Rgb565                                                     ? 16
                                                                                                      : 32;
  auto copy = MakeSurface(src->width, src->height, bpp);
  for (int y = 0; y < src->height; ++y)
    for (int x = 0; x < src->width; ++x) {
      const std::uint32_t v = Load(*src, x, y);
      copy->Row(y)[x] = bpp == 1 && src->format == Format::Mono ? v : ToNative(*copy, FromNative(*src, v));
    }
  auto* br = new Brush;
  br->pattern = copy.release();
  return ToHandle(RegisterObject(br));
}

int SetROP2(HDC hdc, int rop2) {
  GDI_LOCK();
  DC* dc = FindDC(hdc);
  // Zero can signal failure because the valid modes start at 1.
  if (!dc || rop2 < R2_BLACK || rop2 > R2_WHITE) return 0;
  const int old = dc->rop2;
  dc->rop2 = rop2;
  return old;
}

int GetROP2(HDC hdc) {
  GDI_LOCK();
  DC* dc = FindDC(hdc);
  return dc ? dc->rop2 : 0;
}

int SetStretchBltMode(HDC hdc, int mode) {
  GDI_LOCK();
  DC* dc = FindDC(hdc);
  if (!dc || mode < BLACKONWHITE || mode > HALFTONE) return 0;
  const int old = dc->stretchMode;
  dc->stretchMode = mode;
  return old;
}

int GetStretchBltMode(HDC hdc) {
  GDI_LOCK();
  DC* dc = FindDC(hdc);
  return dc ? dc->stretchMode : 0;
}

BOOL SetBrushOrgEx(HDC hdc, int x, int y, POINT* previous) {
  GDI_LOCK();
  DC* dc = FindDC(hdc);
  if (!dc) return FALSE;
  // Saved before the new origin is stored, so the caller can put it back later.
  if (previous) *previous = dc->brushOrg;
  dc->brushOrg = {x, y};
  return TRUE;
}

BOOL SetPixelV(HDC hdc, int x, int y, COLORREF color) { return SetPixel(hdc, x, y, color) != CLR_INVALID; }

// Answers fonts and the size query for bitmaps itself, and leaves the rest to GetObjectA. That
// call takes GDI_LOCK again while it is held here, so the lock has to allow re-entry.
int GetObjectW(HGDIOBJ object, int size, void* out) {
  GDI_LOCK();
  Object* o = FindObject(object);
  if (!o) return 0;
  if (o->kind == Kind::Font) {
    if (!out) return sizeof(LOGFONTW);
    if (size < static_cast<int>(sizeof(LOGFONTW))) return 0;
    std::memcpy(out, &static_cast<const Font*>(o)->lf, sizeof(LOGFONTW));
    return sizeof(LOGFONTW);
  }
  if (o->kind == Kind::Bitmap && !out) return sizeof(BITMAP);
  return GetObjectA(object, size, out);
}

// Works in three stages: a zero bit count asks for the bitmap's format, a null buffer asks for
// header and colour table, and a buffer also receives pixels. The first two return 1, the last the
// number of rows copied.
int GetDIBits(HDC hdc, HBITMAP bitmap, UINT start, UINT lines, void* bits, BITMAPINFO* info, UINT usage) {
  GDI_LOCK();
  if (info == nullptr || usage != DIB_RGB_COLORS || FindDC(hdc) == nullptr) return 0;
  Object* o = FindObject(bitmap);
  if (o == nullptr || o->kind != Kind::Bitmap) return 0;
  const Bitmap& src = *static_cast<const Bitmap*>(o);
  BITMAPINFOHEADER& h = info->bmiHeader;
  if (h.biSize < sizeof(BITMAPINFOHEADER)) return 0;
  if (h.biBitCount == 0) {
    // The bitmap's own format, bottom-up; no colour table.
    h.biWidth = src.width;
    h.biHeight = src.height;
    h.biPlanes = 1;
    h.biBitCount = static_cast<WORD>(src.bpp);
    h.biCompression = BI_RGB;
    h.biSizeImage = static_cast<DWORD>((static_cast<std::int64_t>(src.width) * src.bpp + 31) / 32 * 4 * src.height);
    h.biXPelsPerMeter = h.biYPelsPerMeter = 0;
    h.biClrUsed = h.biClrImportant = 0;
    // With a buffer present the call goes on and copies in the format just filled in.
    if (bits == nullptr) return 1;
  }
  const int bpp = h.biBitCount;
  const int height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  // No scaling or cropping: the requested size must match the bitmap, though the sign of the
  // height is free to choose the row order.
  if (h.biCompression != BI_RGB || h.biWidth != src.width || height != src.height) return 0;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return 0;
  h.biSizeImage = static_cast<DWORD>((static_cast<std::int64_t>(src.width) * bpp + 31) / 32 * 4 * height);
  // Zero makes MakeDib below read a full table, matching the 1 << bpp entries DefaultTable writes.
  // The caller's info must have room for them after the header.
  h.biClrUsed = 0;
  if (bpp <= 8) {
    DefaultTable(src, bpp, reinterpret_cast<RGBQUAD*>(reinterpret_cast<std::uint8_t*>(info) + h.biSize));
  }
  if (bits == nullptr) return 1;
  // MakeDib reads back the table just written, so colours are matched against what the caller
  // receives. bitsStore stays empty, since the buffer remains the caller's.
  std::unique_ptr<Bitmap> out = MakeDib(info, static_cast<std::uint8_t*>(bits));
  if (!out) return 0;
  PointDirect(*out);
  // The caller's table is then a copy of the source's own, so indices can pass unchanged; matching
  // by colour could merge duplicate entries.
  const bool raw = src.format == Format::DibIndexed && out->format == Format::DibIndexed && src.bpp == bpp;
  // Mono values already agree with the default one-bit table, 0 black and 1 white.
  const bool mono = src.format == Format::Mono && bpp == 1;
  int copied = 0;
  for (UINT s = start; s < static_cast<UINT>(height) && s - start < lines; ++s, ++copied) {
    // Scan line s counts from the bottom of a bottom-up DIB, from the top of
    // a top-down one.
    const int y = out->topDown ? static_cast<int>(s) : height - 1 - static_cast<int>(s);
    for (int x = 0; x < src.width; ++x) {
      const std::uint32_t v = Load(src, x, y);
      Store(*out, x, y, raw || mono ? v : ToNative(*out, FromNative(src, v)));
    }
  }
  return copied;
}

UINT GetDIBColorTable(HDC hdc, UINT start, UINT count, RGBQUAD* colours) {
  GDI_LOCK();
  DC* dc = FindDC(hdc);
  if (dc == nullptr || dc->surface == nullptr || colours == nullptr) return 0;
  const Bitmap& b = *dc->surface;
  if (!b.dib || b.format != Format::DibIndexed || start >= b.colours.size()) return 0;
  // Start is already known to lie inside the table, so the difference cannot wrap: 16 entries with
  // start 10 and count 20 give 6.
  const UINT n = std::min<UINT>(count, static_cast<UINT>(b.colours.size()) - start);
  std::copy_n(b.colours.begin() + start, n, colours);
  return n;
}
