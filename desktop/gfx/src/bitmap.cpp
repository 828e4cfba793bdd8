// Bitmap records: the GDI bitmaps that pattern pens, pattern fills and bitmap
// symbols draw, built on demand from the bitmap file images of a feature
// table, and the properties the symbolizer asks before drawing a bitmap.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "internal.h"

namespace {

// Widening the bytes before shifting keeps the top one out of signed arithmetic, and reading
// bytewise needs no alignment in the data block.
std::uint32_t U32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[3]} << 24);
}
std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

constexpr std::uint32_t kFileHeader = 14;
constexpr std::uint32_t kInfoHeader = 40;

}  // namespace

// The file image is outside data: every field is checked before use. A
// header shorter than 40 bytes, a width of 0 or less, a height of 0, bits
// per pixel other than 1, 4, 8, 16, 24, 32, compression, more colours than
// the bits can index, a colour table or bits that leave the data block, or
// an image over the size limit make the bitmap unusable.
bool gfxLocateBitmap(const symFeatTable* table, const symBitmap* bitmap, gfxBitmapImage* image,
                     gfxHeaderCopy* storage) {
  if (table == nullptr || bitmap == nullptr || table->dataBlock == nullptr) return false;
  const std::uint64_t size = table->dataBlockSize;
  const std::uint64_t start = bitmap->imageOffset;
  if (start + kFileHeader + kInfoHeader > size) return false;
  const std::uint8_t* file = table->dataBlock + start;
  const std::uint64_t bitsOffset = U32(file + 10);
  const std::uint8_t* ih = file + kFileHeader;
  const std::uint32_t headerSize = U32(ih);
  const auto width = static_cast<std::int32_t>(U32(ih + 4));
  const auto height = static_cast<std::int32_t>(U32(ih + 8));
  const int bits = U16(ih + 14);
  const std::uint32_t compression = U32(ih + 16);
  const std::uint32_t used = U32(ih + 32);
  // INT32_MIN is refused because its negation does not fit in 32 bits, and later code takes the
  // row count as -height for top-down images.
  if (headerSize < kInfoHeader || width <= 0 || height == 0 || height == INT32_MIN || compression != BI_RGB) return false;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
  const std::int64_t rows = height < 0 ? -std::int64_t{height} : height;
  if (width > gfxMaxImageSide || rows > gfxMaxImageSide || width * rows > gfxMaxImagePixels) return false;
  std::uint32_t colours = 0;
  if (bits <= 8) {
    const std::uint32_t most = 1u << bits;
    // A count of 0 means a full table: a 4-bit image then has 16 colours. The cap also bounds the
    // copy into storage->colours below.
    if (used > most) return false;
    colours = used != 0 ? used : most;
  } else if (used > 256) {
    return false;
  }
  // The sums are 64-bit, so large 32-bit fields from the file cannot wrap past the checks. An
  // 8-bit image with a 40-byte header and a full table has tableEnd 14 + 40 + 256 * 4 = 1078, the
  // lowest offset its bits may have.
  const std::uint64_t tableEnd = kFileHeader + std::uint64_t{headerSize} + std::uint64_t{colours} * 4;
  if (start + tableEnd > size || bitsOffset < tableEnd) return false;
  const std::uint64_t imageBytes = static_cast<std::uint64_t>(gfxDibStride(width, bits)) * static_cast<std::uint64_t>(rows);
  if (start + bitsOffset + imageBytes > size) return false;

  // GDI is given this rebuilt 40-byte header instead of the file's own, so it sees nothing but
  // checked values; colours beyond the file's table stay black.
  std::memset(static_cast<void*>(storage), 0, sizeof *storage);
  BITMAPINFOHEADER& h = storage->header;
  h.biSize = kInfoHeader;
  h.biWidth = width;
  h.biHeight = height;
  h.biPlanes = 1;
  h.biBitCount = static_cast<WORD>(bits);
  h.biCompression = BI_RGB;
  h.biClrUsed = bits <= 8 ? colours : 0;
  // The table follows the header at its declared size, which may be more than the 40 bytes copied.
  const std::uint8_t* ct = ih + headerSize;
  for (std::uint32_t i = 0; i < (bits <= 8 ? colours : 0); ++i) {
    storage->colours[i] = RGBQUAD{ct[4 * i], ct[4 * i + 1], ct[4 * i + 2], 0};
  }
  // file and bits point into the table's data block and info into the caller's storage; nothing is
  // owned here, so both must outlive the use of image.
  image->file = file;
  image->info = reinterpret_cast<const BITMAPINFO*>(storage);
  image->bits = file + bitsOffset;
  image->width = width;
  image->height = height;
  image->bitCount = bits;
  // A transparent pixel outside the image counts as none.
  const std::int64_t key = bitmap->transparentPixel;
  // Pixels are numbered row by row: in a 9 x 8 image 71 is the last valid key and 72 becomes -1.
  image->transparentPixel = key >= 0 && key < width * rows ? static_cast<std::int32_t>(key) : -1;
  return true;
}

bool gfxLocateBitmap(const symFeatTable* table, std::int32_t index, gfxBitmapImage* image, gfxHeaderCopy* storage) {
  if (table == nullptr || table->bitmaps == nullptr || index < 0 || index >= table->bitmapCount) return false;
  return gfxLocateBitmap(table, &table->bitmaps[index], image, storage);
}

namespace {

// Rounds to the nearest integer with halves going up: 9 at ratio 1.5 is 13.5 and gives 14.
std::int32_t Scale(std::int32_t v, double r) { return static_cast<std::int32_t>(std::floor(v * r + 0.5)); }

}  // namespace

// Answers from the file header alone, creating no GDI object and leaving the private record
// untouched. A null context counts as ratio 1. A 16 x 16 24-bit image with a valid key gives 1 | 2
// = 3 at ratio 0.5.
unsigned gfxBmpGetProperties(symFeatTable* table, gfxContext* c, int index, int colour) {
  gfxBitmapImage image{};
  gfxHeaderCopy header;
  if (!gfxLocateBitmap(table, index, &image, &header)) return 0;
  const double r = c != nullptr ? c->symbolDpiRatio : 1.0;
  const std::int32_t rows = image.height < 0 ? -image.height : image.height;
  unsigned props = 0;
  if (Scale(image.width, r) == 8 && Scale(rows, r) == 8) props |= 1;
  // For 1-bit images the colour argument alone decides transparency and the key is ignored;
  // gfxRealizeBitmap likewise builds no mask for them.
  if (image.bitCount == 1) {
    props |= 4;
    if (colour < 0) props |= 2;
  } else if (image.transparentPixel >= 0) {
    props |= 2;
  }
  return props;
}

void gfxDestroyBitmapPriv(symBitmap* bitmap) {
  if (bitmap == nullptr || bitmap->priv == nullptr) return;
  auto* priv = static_cast<gfxBitmapPriv*>(bitmap->priv);
  // Each handle sits in one slot, so none is deleted twice. GDI does not delete a bitmap that is
  // still selected into a DC, so callers must deselect first.
  for (HBITMAP h : {priv->plain, priv->blackKeyed, priv->whiteKeyed, priv->mask})
    if (h != nullptr) DeleteObject(h);
  std::free(priv);
  // Clearing the pointer makes a second call harmless and lets gfxRealizeBitmap build the record
  // again.
  bitmap->priv = nullptr;
}

HBITMAP gfxCreateBitmapForDevice(gfxContext* c, HDC reference, const gfxBitmapImage& image,
                                 const BITMAPINFOHEADER& scaled) {
  const std::int32_t rows = scaled.biHeight < 0 ? -scaled.biHeight : scaled.biHeight;
  // A compatible bitmap takes its depth from the reference DC; a DIB section is used when the
  // option asks for it or the device is not a display. Either way the caller still has to draw the
  // pixels, and owns the result.
  if (!(c->flags & gfxFlagDIBSections) && !(c->deviceFlags & gfxDeviceNotDisplay))
    return CreateCompatibleBitmap(reference, scaled.biWidth, rows);
  gfxHeaderCopy copy;
  // Copies a whole gfxHeaderCopy, so image.info must point to one, as gfxLocateBitmap arranges; a
  // bare BITMAPINFO would be read past its end.
  std::memcpy(static_cast<void*>(&copy), image.info, sizeof copy);
  copy.header = scaled;
  // Sections of 1, 4 or 8 bits are raised to 24, so the scaled image is not limited to the
  // palette. The old byte size no longer applies, and 0 is valid for uncompressed bitmaps.
  if (copy.header.biBitCount < 16) {
    copy.header.biBitCount = 24;
    copy.header.biSizeImage = 0;
  }
  void* bits = nullptr;
  return CreateDIBSection(reference, reinterpret_cast<const BITMAPINFO*>(&copy), DIB_RGB_COLORS, &bits, nullptr, 0);
}

namespace {

unsigned KindsOf(const gfxBitmapPriv* p) {
  if (p == nullptr) return 0;
  return (p->plain ? gfxKindPlain : 0) | (p->blackKeyed ? gfxKindBlackKeyed : 0) |
         (p->whiteKeyed ? gfxKindWhiteKeyed : 0) | (p->mask ? gfxKindMask : 0);
}

// The DCs of one realisation, released together.
struct Work {
  // A DC from GetDC must go back through ReleaseDC and a created one through DeleteDC, hence the
  // flag. On failure the bitmaps are deleted before this destructor runs, so every helper must
  // deselect what it selected.
  HDC reference = nullptr;
  bool referenceIsScreen = false;
  HDC draw = nullptr;  // holds the bitmap being drawn
  HDC other = nullptr;
  ~Work() {
    if (draw) DeleteDC(draw);
    if (other) DeleteDC(other);
    if (reference) {
      if (referenceIsScreen) {
        ReleaseDC(nullptr, reference);
      } else {
        DeleteDC(reference);
      }
    }
  }
};

// Draws the whole image scaled into `target`.
bool DrawImage(const gfxContext* c, Work& w, HBITMAP target, const gfxBitmapImage& image, std::int32_t width,
               std::int32_t height, bool halftone) {
  HGDIOBJ old = SelectObject(w.draw, target);
  if (old == nullptr) return false;
  // HALFTONE averages source pixels and requires the brush origin to be set afterwards.
  // COLORONCOLOR drops or repeats pixels without mixing, so key pixels keep their exact colour for
  // the mask.
  if (halftone) {
    SetStretchBltMode(w.draw, HALFTONE);
    SetBrushOrgEx(w.draw, 0, 0, nullptr);
  } else {
    SetStretchBltMode(w.draw, COLORONCOLOR);
  }
  const std::int32_t rows = image.height < 0 ? -image.height : image.height;
  StretchDIBits(w.draw, 0, 0, width, height, 0, 0, image.width, rows, image.bits, image.info, DIB_RGB_COLORS, SRCCOPY);
  SelectObject(w.draw, old);
  (void)c;
  return true;
}

// Combines the mask into `target`: with black as the text colour and white
// as the background, mask bits 1 (the key) arrive as white and 0 as black.
void CombineMask(Work& w, HBITMAP target, HBITMAP mask, std::int32_t width, std::int32_t height, DWORD rop) {
  HGDIOBJ oldTarget = SelectObject(w.draw, target);
  HGDIOBJ oldMask = SelectObject(w.other, mask);
  SetTextColor(w.draw, RGB(0, 0, 0));
  SetBkColor(w.draw, RGB(255, 255, 255));
  BitBlt(w.draw, 0, 0, width, height, w.other, 0, 0, rop);
  SelectObject(w.other, oldMask);
  SelectObject(w.draw, oldTarget);
}

}  // namespace

int gfxRealizeBitmap(gfxContext* c, symBitmap* bitmap, symFeatTable* table, unsigned wanted) {
  // Kinds already built are reused without comparing sizes, so a new symbolDpiRatio takes effect
  // after gfxDestroyBitmapPriv or when a further kind is requested.
  const unsigned present = KindsOf(static_cast<gfxBitmapPriv*>(bitmap->priv));
  if ((wanted & ~present) == 0) return 0;
  // The rebuild covers the earlier kinds too, since their bitmaps are deleted next; handles taken
  // from the old record become invalid, even if this call then fails.
  const unsigned kinds = wanted | present;
  gfxDestroyBitmapPriv(bitmap);

  gfxBitmapImage image{};
  gfxHeaderCopy header;
  if (!gfxLocateBitmap(table, bitmap, &image, &header)) return -1;
  // Zeroed handles let a failure at any later step release just what was created.
  auto* priv = static_cast<gfxBitmapPriv*>(std::calloc(1, sizeof(gfxBitmapPriv)));
  if (priv == nullptr) return -1;
  // Attaches the partial record just long enough for gfxDestroyBitmapPriv to free it, which leaves
  // bitmap->priv null.
  auto fail = [&]() {
    bitmap->priv = priv;
    gfxDestroyBitmapPriv(bitmap);
    return -1;
  };

  const double r = c->symbolDpiRatio;
  const std::int32_t rows = image.height < 0 ? -image.height : image.height;
  std::int32_t width = image.width, height = rows;
  // Small patterns are not shrunk: 8 x 8 at ratio 0.5 stays 8 x 8, while 16 x 16 becomes 8 x 8.
  if (!(r <= 1.0 && image.width < 9 && rows < 9)) {
    width = Scale(image.width, r);
    height = Scale(rows, r);
  }
  BITMAPINFOHEADER scaled = header.header;
  scaled.biWidth = width;
  // The sign carries the row order, so a top-down image gives a top-down section.
  scaled.biHeight = image.height < 0 ? -height : height;
  priv->width = width;
  priv->height = height;
  priv->bitCount = image.bitCount;

  Work w;
  // A new memory DC starts with a 1-bit bitmap, so compatible bitmaps made from it are 1-bit; the
  // screen DC gives them the display's depth.
  if (image.bitCount == 1) {
    w.reference = CreateCompatibleDC(nullptr);  // holds a monochrome bitmap
  } else {
    w.reference = GetDC(nullptr);
    w.referenceIsScreen = true;
  }
  if (w.reference == nullptr) return fail();
  w.draw = CreateCompatibleDC(w.reference);
  w.other = CreateCompatibleDC(w.reference);
  if (w.draw == nullptr || w.other == nullptr) return fail();

  priv->plain = gfxCreateBitmapForDevice(c, w.reference, image, scaled);
  if (priv->plain == nullptr) return fail();
  const bool hasKey = image.transparentPixel >= 0;
  // The ratio is truncated before the test: 1.5 counts as 1 and is not halftoned, while 0.5 and
  // 2.5 are. A key rules halftone out, as blended edge pixels would no longer match it.
  const bool halftone = c->osKind == 1 && static_cast<std::int64_t>(r) != 1 && !hasKey;
  if (!DrawImage(c, w, priv->plain, image, width, height, halftone)) return fail();

  // The key colour: of the transparent pixel, else of the top-left pixel.
  const std::int32_t key = hasKey ? image.transparentPixel : 0;
  // The key index refers to the unscaled image, so at other ratios a temporary unscaled bitmap is
  // read. With width 9, key 20 is x = 2, y = 2. GetPixel returns the colour after GDI's
  // conversion, the form the mask comparison needs.
  if (r != 1.0) {
    HBITMAP unscaled = CreateDIBitmap(w.reference, &header.header, CBM_INIT, image.bits, image.info, DIB_RGB_COLORS);
    if (unscaled == nullptr) return fail();
    HGDIOBJ old = SelectObject(w.other, unscaled);
    priv->keyColour = GetPixel(w.other, key % image.width, key / image.width);
    SelectObject(w.other, old);
    DeleteObject(unscaled);
  } else {
    HGDIOBJ old = SelectObject(w.other, priv->plain);
    priv->keyColour = GetPixel(w.other, key % width, key / width);
    SelectObject(w.other, old);
  }

  // Images with 1 bit or no key skip this block, and the call still returns 0: success does not
  // promise that a mask or keyed copy exists.
  if (image.bitCount >= 2 && hasKey && kinds != gfxKindPlain) {
    // The mask is needed for the keyed copies even when not requested itself. It must be taken
    // from plain before variant can hand that bitmap over and CombineMask overwrites its key
    // pixels.
    priv->mask = CreateBitmap(width, height, 1, 1, nullptr);
    if (priv->mask == nullptr) return fail();
    HGDIOBJ oldPlain = SelectObject(w.draw, priv->plain);
    HGDIOBJ oldMask = SelectObject(w.other, priv->mask);
    // colour to monochrome: pixels of the source's background colour become 1
    SetBkColor(w.draw, priv->keyColour);
    SetBkColor(w.other, priv->keyColour);
    SetTextColor(w.draw, RGB(0, 0, 0));
    SetTextColor(w.other, RGB(0, 0, 0));
    BitBlt(w.other, 0, 0, width, height, w.draw, 0, 0, SRCCOPY);
    SelectObject(w.other, oldMask);
    SelectObject(w.draw, oldPlain);

    auto variant = [&](HBITMAP& out, DWORD rop) {
      // An unwanted plain bitmap is moved, not shared, into the first variant, which saves a
      // second drawing; a second variant then finds plain null and draws its own.
      if (priv->plain != nullptr && !(kinds & gfxKindPlain)) {
        out = priv->plain;
        priv->plain = nullptr;
      } else {
        out = gfxCreateBitmapForDevice(c, w.reference, image, scaled);
        if (out == nullptr || !DrawImage(c, w, out, image, width, height, halftone)) return false;
      }
      CombineMask(w, out, priv->mask, width, height, rop);
      return true;
    };
    // The first operation keeps target AND NOT mask, turning key pixels black; the second keeps
    // target OR mask, turning them white. Other pixels have mask 0 and stay unchanged in both.
    if ((kinds & gfxKindBlackKeyed) && !variant(priv->blackKeyed, 0x00220326)) return fail();
    if ((kinds & gfxKindWhiteKeyed) && !variant(priv->whiteKeyed, 0x00EE0086)) return fail();
  }

  // Deletes by-products that were not requested: when just the black-keyed kind is wanted, plain
  // has been moved into it and the mask goes here.
  auto drop = [&](HBITMAP& h, unsigned kind) {
    if (h != nullptr && !(kinds & kind)) {
      DeleteObject(h);
      h = nullptr;
    }
  };
  drop(priv->plain, gfxKindPlain);
  drop(priv->blackKeyed, gfxKindBlackKeyed);
  drop(priv->whiteKeyed, gfxKindWhiteKeyed);
  drop(priv->mask, gfxKindMask);
  // Records the kinds that exist, which can be fewer than those requested.
  priv->kinds = KindsOf(priv);
  bitmap->priv = priv;
  return 0;
}
