#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "helpers/window.h"
#include "testing/tempdir.h"

using namespace qarnhh;

namespace {

TEST(WindowHelpers, InvertingTwiceRestoresTheButton) {
  HDC mem = CreateCompatibleDC(nullptr);
  HBITMAP surface = CreateCompatibleBitmap(mem, 60, 40);
  HGDIOBJ old = SelectObject(mem, surface);
  // A grey button with a black frame on white.
  RECT all{0, 0, 60, 40};
  SelectObject(mem, GetStockObject(WHITE_BRUSH));
  Rectangle(mem, -1, -1, 61, 41);
  HBRUSH grey = CreateSolidBrush(RGB(0xC0, 0xC0, 0xC0));
  SelectObject(mem, grey);
  Rectangle(mem, 10, 10, 50, 30);
  auto pixels = [&] {
    std::vector<COLORREF> p;
    for (int y = all.top; y < all.bottom; ++y)
      for (int x = all.left; x < all.right; ++x) p.push_back(GetPixel(mem, x, y));
    return p;
  };
  const std::vector<COLORREF> before = pixels();
  SelectObject(mem, old);

  auto* window = reinterpret_cast<HWND>(0x4717);
  platform::gdi::SetWindowSurface(window, surface);
  InvertWindowRect(window, 10, 10, 50, 30);

  old = SelectObject(mem, surface);
  testing_support::TempDir dir;
  ASSERT_TRUE(platform::gdi::SaveSurfacePng(mem, (dir.path() / "pressed.png").c_str()));
  if (const char* keep = std::getenv("QARN_KEEP_PNG"))
    platform::gdi::SaveSurfacePng(mem, keep);
  // Inside: inverted (frame black -> white, grey -> dark grey); outside: as it was.
  EXPECT_EQ(GetPixel(mem, 10, 10), RGB(0xFF, 0xFF, 0xFF));
  EXPECT_EQ(GetPixel(mem, 49, 29), RGB(0xFF, 0xFF, 0xFF));
  EXPECT_NE(GetPixel(mem, 20, 20), before[20 * 60 + 20]);
  EXPECT_EQ(GetPixel(mem, 20, 20) ^ before[20 * 60 + 20], 0xFFFFFFu);
  EXPECT_EQ(GetPixel(mem, 9, 9), before[9 * 60 + 9]);
  EXPECT_EQ(GetPixel(mem, 50, 30), before[30 * 60 + 50]);
  SelectObject(mem, old);

  InvertWindowRect(window, 10, 10, 50, 30);
  old = SelectObject(mem, surface);
  EXPECT_EQ(pixels(), before);
  SelectObject(mem, old);

  platform::gdi::SetWindowSurface(window, nullptr);
  DeleteObject(surface);
  DeleteObject(grey);
  DeleteDC(mem);
}

}  // namespace
