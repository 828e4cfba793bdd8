// The desktop controls' drawing helpers, read as pixels: each kind of 3-D
// edge, frames, a disabled icon embossed, a bitmap with colours mapped, and
// an inverting band drawn twice on a window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/resources.h"
#include "platform/ui.h"
#include "platform/ui_screen.h"

void AddTestResources(platform::ui::ResourceModule& module);

namespace {

using platform::ui::ResourceModule;

ResourceModule& Images() {
  static ResourceModule* m = [] {
    auto* module = new ResourceModule("drawing tests");
    AddTestResources(*module);
    platform::ui::RegisterModule(module);
    return module;
  }();
  return *m;
}

constexpr COLORREF kCanvas = RGB(10, 20, 30);

// A small 32-bit canvas in a memory context, painted kCanvas.
struct Canvas {
  Canvas(int w, int h) : width(w), height(h) {
    dc = CreateCompatibleDC(nullptr);
    bmp = CreateBitmap(w, h, 1, 32, nullptr);
    old = SelectObject(dc, bmp);
    HBRUSH b = CreateSolidBrush(kCanvas);
    RECT r{0, 0, w, h};
    FillRect(dc, &r, b);
    DeleteObject(b);
  }
  ~Canvas() {
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
  }
  // The pixels as letters of `legend` (colour, letter); '?' for any other.
  std::vector<std::string> Read(const std::vector<std::pair<COLORREF, char>>& legend) const {
    std::vector<std::string> rows;
    for (int y = 0; y < height; ++y) {
      std::string row;
      for (int x = 0; x < width; ++x) {
        const COLORREF c = GetPixel(dc, x, y);
        char letter = '?';
        for (const auto& [colour, l] : legend)
          if (colour == c) letter = l;
        row += letter;
      }
      rows.push_back(row);
    }
    return rows;
  }
  int width, height;
  HDC dc;
  HBITMAP bmp;
  HGDIOBJ old;
};

const std::vector<std::pair<COLORREF, char>>& Legend() {
  static const std::vector<std::pair<COLORREF, char>> legend = {
      {kCanvas, '.'},
      {GetSysColor(COLOR_3DLIGHT), 'L'},
      {GetSysColor(COLOR_3DDKSHADOW), 'D'},
      {GetSysColor(COLOR_3DHIGHLIGHT), 'H'},
      {GetSysColor(COLOR_3DSHADOW), 'S'},
      {GetSysColor(COLOR_3DFACE), 'F'},
      {RGB(255, 0, 0), 'R'},
  };
  return legend;
}

TEST(Drawing, EachKindOfEdgeOnASixBySixRectangle) {
  struct Case {
    const char* name;
    UINT edge, flags;
    std::vector<std::string> pixels;
  } cases[] = {
      {"raised", EDGE_RAISED, BF_RECT, {"LLLLLD", "LHHHSD", "LH..SD", "LH..SD", "LSSSSD", "DDDDDD"}},
      {"sunken", EDGE_SUNKEN, BF_RECT, {"SSSSSH", "SDDDLH", "SD..LH", "SD..LH", "SLLLLH", "HHHHHH"}},
      {"etched", EDGE_ETCHED, BF_RECT, {"SSSSSH", "SHHHSH", "SH..SH", "SH..SH", "SSSSSH", "HHHHHH"}},
      {"etched top", EDGE_ETCHED, BF_TOP, {"SSSSSS", "HHHHHH", "......", "......", "......", "......"}},
      {"raised, filled", EDGE_RAISED, BF_RECT | BF_MIDDLE,
       {"LLLLLD", "LHHHSD", "LHFFSD", "LHFFSD", "LSSSSD", "DDDDDD"}},
  };
  for (const Case& c : cases) {
    Canvas canvas(6, 6);
    RECT r{0, 0, 6, 6};
    ASSERT_TRUE(DrawEdge(canvas.dc, &r, c.edge, c.flags | BF_ADJUST));
    EXPECT_EQ(canvas.Read(Legend()), c.pixels) << c.name;
    if (c.flags & BF_RIGHT) {
      EXPECT_EQ(r.left, 2) << c.name << ": BF_ADJUST leaves the inside";
      EXPECT_EQ(r.bottom, 4) << c.name;
    }
  }
  Canvas frame(4, 3);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  RECT r{0, 0, 4, 3};
  FrameRect(frame.dc, &r, red);
  DeleteObject(red);
  EXPECT_EQ(frame.Read(Legend()), (std::vector<std::string>{"RRRR", "R..R", "RRRR"}));
}

TEST(Drawing, ADisabledIconIsEmbossedAndANormalOneKeepsItsTransparency) {
  HICON plus = LoadIconW(Images().instance(), MAKEINTRESOURCE(7));  // a black plus on a clear ground
  ASSERT_NE(plus, nullptr);
  Canvas normal(5, 5), disabled(5, 5);
  ASSERT_TRUE(DrawStateA(normal.dc, nullptr, nullptr, reinterpret_cast<LPARAM>(plus), 0, 1, 1, 0, 0,
                         DST_ICON | DSS_NORMAL));
  ASSERT_TRUE(DrawStateA(disabled.dc, nullptr, nullptr, reinterpret_cast<LPARAM>(plus), 0, 1, 1, 0, 0,
                         DST_ICON | DSS_DISABLED));
  auto legend = Legend();
  legend.push_back({RGB(0, 0, 0), 'K'});
  EXPECT_EQ(normal.Read(legend), (std::vector<std::string>{".....", "..K..", ".KKK.", "..K..", "....."}));
  // The shadow in place over the highlight one pixel down and right.
  EXPECT_EQ(disabled.Read(legend), (std::vector<std::string>{".....", "..S..", ".SSS.", "..SHH", "...H."}));
  DestroyIcon(plus);
}

TEST(Drawing, AMappedBitmapChangesExactlyTheColoursAsked) {
  // Stripes: red, green, blue, white in each row.
  const COLORMAP maps[] = {{RGB(255, 0, 0), RGB(0, 128, 128)},   // red becomes the scheme's teal
                           {RGB(0, 0, 254), RGB(255, 255, 0)},   // a blue not in the picture
                           {RGB(255, 255, 255), RGB(1, 2, 3)}};  // and white, exactly
  HBITMAP bmp = CreateMappedBitmap(Images().instance(), 7, 0, maps, 3);
  ASSERT_NE(bmp, nullptr);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bmp);
  for (int y = 0; y < 3; ++y) {
    EXPECT_EQ(GetPixel(dc, 0, y), RGB(0, 128, 128));
    EXPECT_EQ(GetPixel(dc, 1, y), RGB(0, 255, 0)) << "no map names it";
    EXPECT_EQ(GetPixel(dc, 2, y), RGB(0, 0, 255)) << "a map of a near blue leaves it";
    EXPECT_EQ(GetPixel(dc, 3, y), RGB(1, 2, 3));
  }
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(bmp);
  EXPECT_EQ(CreateMappedBitmap(Images().instance(), 99, 0, maps, 3), nullptr);
}

// The rubber band of an area selection: an R2_NOT frame drawn on a
// window's context, then drawn again, leaves every byte as it was, on both
// screens.
TEST(Drawing, AnInvertingBandDrawnTwiceLeavesTheWindowAsItWas) {
  for (bool desktop : {false, true}) {
    ASSERT_TRUE(desktop ? platform::ui::Screen::UseDesktop(640, 480) : platform::ui::Screen::UseHandheld());
    HWND w = CreateWindowExW(0, u"STATIC", u"", WS_VISIBLE, 0, 30, 200, 150, nullptr, nullptr, nullptr, nullptr);
    HDC dc = GetDC(w);
    for (int y = 0; y < 150; ++y)
      for (int x = 0; x < 200; ++x) SetPixel(dc, x, y, RGB(x, y, (x * y) & 255));
    auto bytes = [&] {
      std::vector<COLORREF> all;
      for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 200; ++x) all.push_back(GetPixel(dc, x, y));
      return all;
    };
    const std::vector<COLORREF> before = bytes();
    const int oldRop = SetROP2(dc, R2_NOT);
    auto band = [&] {
      MoveToEx(dc, 20, 15, nullptr);
      LineTo(dc, 170, 15);
      LineTo(dc, 170, 120);
      LineTo(dc, 20, 120);
      LineTo(dc, 20, 15);
    };
    band();
    EXPECT_NE(bytes(), before) << (desktop ? "desktop" : "handheld");
    band();
    SetROP2(dc, oldRop);
    EXPECT_EQ(bytes(), before) << (desktop ? "desktop" : "handheld");
    ReleaseDC(w, dc);
    DestroyWindow(w);
  }
  EXPECT_TRUE(platform::ui::Screen::UseHandheld());
}

}  // namespace
