// Mask bits from a drawn bitmap, and the cube as a logical palette.
#include <vector>

#include "export/colour.h"
#include "platform/classlib/gdiobj.h"

namespace {

// Walks the pixels bottom row first and ORs each pixel's value, from
// `pick`, into its bit; returns without writing past bitsSize.
template <typename Pick>
void Walk(HDC dc, int width, int height, BYTE* bits, std::size_t bitsSize, Pick pick) {
  if (bits == nullptr) return;
  // Both counters run on across row ends, so a row can start in the middle of a byte: at width 10
  // the second row walked starts at byte 1, shift 5.
  std::size_t byte = 0;
  int shift = 7;
  for (int y = height - 1; y >= 0; --y) {
    for (int x = 0; x < width; ++x) {
      if (byte >= bitsSize) return;
      int v = 0;
      // Bits are only ever set, so a caller wanting a fresh mask zeroes the buffer first. The
      // whole value is shifted, so list values need to be 0 or 1: a 2 would land on the bit of the
      // pixel before.
      if (pick(GetPixel(dc, x, y), &v)) bits[byte] = static_cast<BYTE>(bits[byte] | (v << shift));
      if (--shift < 0) {
        shift = 7;
        ++byte;
      }
    }
  }
}

}  // namespace

void BuildColorMaskBits(HDC dc, int width, int height, const RGBQUAD* palette, const BYTE* colourList, int count,
                        BYTE* bits, std::size_t bitsSize) {
  // With a count of 0 no pixel matches, and the walk leaves the buffer as it was.
  if (palette == nullptr || colourList == nullptr) count = 0;
  Walk(dc, width, height, bits, bitsSize, [&](COLORREF c, int* v) {
    // Masking with 0xF8 drops the low three bits: red 250 and red 255 both become 248 and match.
    const int r = c & 0xF8, g = (c >> 8) & 0xF8, b = (c >> 16) & 0xF8;
    for (int k = 0; k < count; ++k) {
      if ((palette[k].rgbRed & 0xF8) == r && (palette[k].rgbGreen & 0xF8) == g &&
          (palette[k].rgbBlue & 0xF8) == b) {
        *v = colourList[k];
        return true;
      }
    }
    return false;
  });
}

void BuildColorMaskBitsNearest(HDC dc, int width, int height, const RGBQUAD* palette, const BYTE* colourList,
                               int count, BYTE* bits, std::size_t bitsSize) {
  if (bits == nullptr || palette == nullptr || colourList == nullptr) return;
  // BuildColorCube returns 217 but writes 216 entries; the cap keeps the unwritten one out when
  // that count is passed in.
  if (count > 216) count = 216;
  if (count < 1) return;
  std::vector<BYTE> store(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * static_cast<std::size_t>(count));
  auto* lp = reinterpret_cast<LOGPALETTE*>(store.data());
  lp->palVersion = 0x300;
  lp->palNumEntries = static_cast<WORD>(count);
  PALETTEENTRY* e = lp->palPalEntry;
  for (int k = 0; k < count; ++k) e[k] = PALETTEENTRY{palette[k].rgbRed, palette[k].rgbGreen, palette[k].rgbBlue, 0};
  CPalette logical;
  if (!logical.CreatePalette(lp)) return;
  Walk(dc, width, height, bits, bitsSize, [&](COLORREF c, int* v) {
    const UINT k = logical.GetNearestPaletteIndex(c);
    // A failed lookup returns CLR_INVALID, which this test keeps from indexing the colour list.
    if (k >= static_cast<UINT>(count)) return false;
    *v = colourList[k];
    return true;
  });
}

int CreateCubePalette(CPalette* palette) {
  if (palette == nullptr) return 0;
  // LOGPALETTE already holds one entry, so 255 more make 256.
  std::vector<BYTE> store(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * 255);
  auto* lp = reinterpret_cast<LOGPALETTE*>(store.data());
  lp->palVersion = 0x300;
  lp->palNumEntries = 256;
  PALETTEENTRY* e = lp->palPalEntry;
  for (int i = 0; i < 256; ++i) {
    e[i] = PALETTEENTRY{static_cast<BYTE>((i / 36) * 51), static_cast<BYTE>(((i / 6) % 6) * 51),
                        static_cast<BYTE>((i % 6) * 51), 0};
  }
  // The old palette goes first, so it is lost even when creating the new one fails.
  palette->DeleteObject();
  return palette->CreatePalette(lp) ? 217 : 0;
}
