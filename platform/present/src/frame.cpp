// The frame: the screen composite read as 32-bit pixels and scaled x2.
#include <cstring>

#include "platform/gdi.h"
#include "platform/ui_screen.h"
#include "presenter.h"

namespace platform::present {

int ScreenScale() { return platform::ui::Screen::Desktop() ? 1 : kScale; }

bool ReadScreenPixels(HBITMAP bitmap, std::vector<std::uint32_t>* out) {
  const int w = platform::ui::Screen::Width();
  const int h = platform::ui::Screen::Height();
  int bw = 0, bh = 0;
  if (!platform::gdi::GetBitmapSize(bitmap, &bw, &bh) || bw != w || bh != h) return false;
  out->resize(static_cast<std::size_t>(w) * h);
  DIBSECTION ds{};
  if (GetObjectW(bitmap, sizeof ds, &ds) == static_cast<int>(sizeof ds) && ds.dsBm.bmBits &&
      ds.dsBm.bmBitsPixel == 32 && ds.dsBmih.biHeight < 0) {
    // A top-down 32-bit section: its rows are the pixels, blue, green, red, unused.
    const auto* bits = static_cast<const std::uint8_t*>(ds.dsBm.bmBits);
    for (int y = 0; y < h; ++y) {
      const auto* row = reinterpret_cast<const std::uint32_t*>(bits + static_cast<std::ptrdiff_t>(y) * ds.dsBm.bmWidthBytes);
      std::uint32_t* o = out->data() + static_cast<std::ptrdiff_t>(y) * w;
      for (int x = 0; x < w; ++x) o[x] = row[x] & 0x00FFFFFFu;
    }
    return true;
  }
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = w;
  info.bmiHeader.biHeight = -h;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  HDC dc = CreateCompatibleDC(nullptr);
  int lines = GetDIBits(dc, bitmap, 0, h, out->data(), &info, DIB_RGB_COLORS);
  DeleteDC(dc);
  if (lines != h) return false;
  // A 32-bit DIB is blue, green, red, unused: 0x00RRGGBB read as words on
  // this little-endian machine. The unused byte is cleared so that frames
  // compare by their colours alone.
  for (std::uint32_t& p : *out) p &= 0x00FFFFFFu;
  return true;
}

void ScaleX2(const std::uint32_t* src, int width, int height, int srcPitch, std::uint32_t* dst, int dstPitch) {
  for (int y = 0; y < height; ++y) {
    const std::uint32_t* s = src + static_cast<std::ptrdiff_t>(y) * srcPitch;
    std::uint32_t* d0 = dst + static_cast<std::ptrdiff_t>(2 * y) * dstPitch;
    for (int x = 0; x < width; ++x) {
      const std::uint32_t p = s[x];
      d0[2 * x] = p;
      d0[2 * x + 1] = p;
    }
    std::memcpy(d0 + dstPitch, d0, static_cast<std::size_t>(2 * width) * sizeof(std::uint32_t));
  }
}

void ScaleBy(int scale, const std::uint32_t* src, int width, int height, int srcPitch, std::uint32_t* dst,
             int dstPitch) {
  if (scale == 2) {
    ScaleX2(src, width, height, srcPitch, dst, dstPitch);
    return;
  }
  for (int y = 0; y < height; ++y)
    std::memcpy(dst + static_cast<std::ptrdiff_t>(y) * dstPitch, src + static_cast<std::ptrdiff_t>(y) * srcPitch,
                static_cast<std::size_t>(width) * sizeof(std::uint32_t));
}

}  // namespace platform::present
