/*
 * Checks the window drawing helpers by reading back the pixels they leave. The first test ties a
 * memory bitmap to a stand-alone window handle, inverts a rectangle in it twice and compares the
 * whole surface with a copy taken before. The second draws from a resource module, built once in
 * memory from a PNG, into a window it creates and probes single pixels at the edges of each drawn
 * square. With an environment variable set, each test also keeps its picture as a PNG.
 */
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
  // The white fill runs one pixel past the 60 x 40 bitmap on every side, so the black outline of
  // the rectangle falls outside it.
  SelectObject(mem, GetStockObject(WHITE_BRUSH));
  Rectangle(mem, -1, -1, 61, 41);
  HBRUSH grey = CreateSolidBrush(RGB(0xC0, 0xC0, 0xC0));
  SelectObject(mem, grey);
  Rectangle(mem, 10, 10, 50, 30);
  // Row by row from the top left, so the pixel (x, y) is at index y * 60 + x.
  auto pixels = [&] {
    std::vector<COLORREF> p;
    for (int y = all.top; y < all.bottom; ++y)
      for (int x = all.left; x < all.right; ++x) p.push_back(GetPixel(mem, x, y));
    return p;
  };
  const std::vector<COLORREF> before = pixels();
  // A bitmap can be selected into one device context at a time, so it leaves mem before the helper
  // draws on it through the window.
  SelectObject(mem, old);

  // Only a number to key the surface by; no window is created for it.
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
  // Each grey channel 0xC0 turns into 0x3F, and 0xC0 ^ 0x3F is 0xFF, so the exclusive or of old
  // and new is white.
  EXPECT_EQ(GetPixel(mem, 20, 20) ^ before[20 * 60 + 20], 0xFFFFFFu);
  EXPECT_EQ(GetPixel(mem, 9, 9), before[9 * 60 + 9]);
  // The right and bottom edges are exclusive: (49, 29) is the last inverted pixel and (50, 30) the
  // first one left alone.
  EXPECT_EQ(GetPixel(mem, 50, 30), before[30 * 60 + 50]);
  SelectObject(mem, old);

  InvertWindowRect(window, 10, 10, 50, 30);
  old = SelectObject(mem, surface);
  EXPECT_EQ(pixels(), before);
  SelectObject(mem, old);

  platform::gdi::SetWindowSurface(window, nullptr);
  // DeleteObject fails on a brush that is still selected, so a stock brush takes the place of the
  // grey one first.
  SelectObject(mem, GetStockObject(WHITE_BRUSH));
  EXPECT_TRUE(DeleteObject(surface));
  EXPECT_TRUE(DeleteObject(grey));
  DeleteDC(mem);
}

}  // namespace

#include <fstream>
#include <iterator>

#include "platform/resources.h"

namespace {

// A module holding bitmap 101: 16 x 16, red on the left half, blue on the
// right, a green top-left 4 x 4 corner.
platform::ui::ResourceModule* TestModule() {
  // Both are static because the module is handed a pointer into png; the vector is filled once and
  // must not be reassigned after that.
  static std::vector<std::uint8_t> png;
  static platform::ui::ResourceModule module("helpers-test");
  if (png.empty()) {
    HBITMAP bitmap = CreateBitmap(16, 16, 1, 32, nullptr);
    HDC mem = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(mem, bitmap);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x)
        SetPixel(mem, x, y, x < 4 && y < 4 ? RGB(0, 255, 0) : x < 8 ? RGB(255, 0, 0) : RGB(0, 0, 255));
    SelectObject(mem, old);
    DeleteDC(mem);
    testing_support::TempDir dir;
    const std::string path = (dir.path() / "b.png").string();
    EXPECT_TRUE(platform::gdi::SaveBitmapPng(bitmap, path.c_str()));
    DeleteObject(bitmap);
    std::ifstream in(path, std::ios::binary);
    png.assign(std::istreambuf_iterator<char>(in), {});
    module.AddBinary(platform::ui::BinaryType::Bitmap, 101, png.data(), png.size());
    platform::ui::RegisterModule(&module);
  }
  return &module;
}

LRESULT Plain(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

TEST(WindowHelpers, DrawBitmapResourceCopiesASquareOfTheBitmap) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = &Plain;
  wc.lpszClassName = u"HelpersPlain";
  RegisterClassW(&wc);
  HWND window = CreateWindowExW(0, u"HelpersPlain", u"", WS_VISIBLE, 0, 26, 60, 40, nullptr, nullptr,
                                nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  HDC dc = GetDC(window);
  SelectObject(dc, GetStockObject(WHITE_BRUSH));
  SelectObject(dc, GetStockObject(NULL_PEN));
  // With the null pen a rectangle comes out one pixel smaller at the right and bottom, so 61 x 41
  // fills exactly 60 x 40.
  Rectangle(dc, 0, 0, 61, 41);

  const HINSTANCE instance = TestModule()->instance();
  DrawBitmapResource(window, instance, 101, 2, 3, 16);   // whole
  DrawBitmapResource(window, instance, 101, 30, 10, 6);  // its top-left 6 x 6
  DrawBitmapResource(window, instance, 999, 40, 20, 16); // no such bitmap: nothing
  DrawBitmapResource(nullptr, instance, 101, 0, 0, 16);  // no window: nothing

  if (const char* keep = std::getenv("QARN_KEEP_PNG2")) platform::gdi::SaveSurfacePng(dc, keep);
  const COLORREF white = RGB(255, 255, 255), red = RGB(255, 0, 0), green = RGB(0, 255, 0),
                 blue = RGB(0, 0, 255);
  // The whole bitmap covers x 2 to 17 and y 3 to 18; the 6 x 6 piece covers x 30 to 35 and y 10 to
  // 15. So (6, 7) shows source pixel (4, 4), the first red one past the green corner, and (36, 15)
  // is just outside.
  struct Probe {
    int x, y;
    COLORREF colour;
  } probes[] = {
      {2, 3, green},   {5, 6, green},  {6, 7, red},   {9, 18, red},  {10, 3, blue}, {17, 18, blue},
      {18, 18, white}, {1, 3, white},  {2, 19, white}, {30, 10, green}, {35, 15, red},
      {36, 15, white}, {35, 16, white}, {40, 20, white}, {55, 35, white},
  };
  for (const Probe& p : probes)
    EXPECT_EQ(GetPixel(dc, p.x, p.y), p.colour) << p.x << "," << p.y;
  ReleaseDC(window, dc);
  DestroyWindow(window);
}

}  // namespace
