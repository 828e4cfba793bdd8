/*
 * Allocates one movable global block holding a bitmap header, a palette for depths up to 8 bits,
 * and the pixels, with sizes computed in 64 bits before anything is allocated.
 */
#include <cstring>
#include <limits>

#include "export/preview/geometry.h"
#include "platform/gdi.h"

HGLOBAL AllocPackedDib(std::int32_t width, std::int32_t height, int bits, void** pixels, bool wantPixels) {
  // A width or height of zero is accepted and gives a block without pixels.
  if (width < 0 || height < 0 || bits < 1 || bits > 32) return nullptr;
  const std::uint64_t entries = bits <= 8 ? (std::uint64_t{1} << bits) : 0;
  // Rows are padded to whole 32-bit words: 33 pixels at 1 bit take 8 bytes.
  const std::uint64_t stride = (static_cast<std::uint64_t>(bits) * static_cast<std::uint64_t>(width) + 31) / 32 * 4;
  const std::uint64_t image = stride * static_cast<std::uint64_t>(height);
  const std::uint64_t offset = 44 + 4 * entries;
  // The header's image size is 32 bits; a bitmap beyond that cannot be
  // described.
  if (image > std::numeric_limits<DWORD>::max() - offset) return nullptr;
  // Zero-filled, so the palette and pixels start as zeros and only the header is written below.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, static_cast<SIZE_T>(offset + image));
  if (!block) return nullptr;
  auto* bytes = static_cast<unsigned char*>(GlobalLock(block));
  BITMAPINFOHEADER header{};
  header.biSize = sizeof(BITMAPINFOHEADER);
  header.biWidth = width;
  header.biHeight = height;
  header.biPlanes = 1;
  header.biBitCount = static_cast<WORD>(bits);
  header.biCompression = BI_RGB;
  header.biSizeImage = static_cast<DWORD>(image);
  header.biClrUsed = static_cast<DWORD>(entries);
  std::memcpy(bytes, &header, sizeof header);
  if (wantPixels && pixels) *pixels = bytes + offset;
  GlobalUnlock(block);
  return block;
}
