// FillRectangle's pixels against what it drew as a rectangle outlined by a
// one-pixel pen and filled by a brush of the same colour: a copying context
// now takes one fill of the box, any other mix mode the outline and fill as
// before. Neither may change a pixel, the position or what is selected.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "gfx/gfx.h"
#include "gfx/pen_cache.h"
#include "testing/canvas.h"

namespace {

constexpr int kWidth = 40, kHeight = 30;

struct Box {
  Int32 left, top, right, bottom;  // right and bottom included, either order
};

// The rectangle as it was drawn: the colour's pen and brush selected, then
// Rectangle, then both put back.
void OutlinedAndFilled(HDC dc, const Box& r, COLORREF c) {
  HPEN pen = CreatePen(PS_SOLID, 1, c);
  HBRUSH brush = CreateSolidBrush(c);
  HGDIOBJ oldPen = SelectObject(dc, pen);
  HGDIOBJ oldBrush = SelectObject(dc, brush);
  const std::int64_t right = std::int64_t{r.right} + 1, bottom = std::int64_t{r.bottom} + 1;
  Rectangle(dc, r.left, r.top, static_cast<int>(right > INT32_MAX ? INT32_MAX : right),
            static_cast<int>(bottom > INT32_MAX ? INT32_MAX : bottom));
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  DeleteObject(pen);
  DeleteObject(brush);
}

struct State {
  std::vector<std::uint32_t> pixels;
  POINT position;
  HGDIOBJ pen, brush;
};

State Take(const testing_canvas::Canvas& c) {
  State s;
  GdiFlush();
  s.pixels.assign(c.bits, c.bits + kWidth * kHeight);
  MoveToEx(c.dc, 0, 0, &s.position);
  MoveToEx(c.dc, s.position.x, s.position.y, nullptr);
  s.pen = GetCurrentObject(c.dc, OBJ_PEN);
  s.brush = GetCurrentObject(c.dc, OBJ_BRUSH);
  return s;
}

TEST(GfxRectFill, FillRectangleLightsWhatTheOutlinedRectangleLit) {
  const Box boxes[] = {
      {3, 4, 20, 11},                        // plain
      {5, 5, 5, 5},                          // one pixel
      {2, 7, 30, 7},                         // one row
      {9, 1, 9, 25},                         // one column
      {20, 11, 3, 4},                        // corners the other way round
      {12, 3, 11, 9},                        // right one before left: nothing
      {-10, -6, 8, 5},                       // partly off the surface
      {35, 25, 60, 70},                      // past its right and bottom
      {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX},  // everything
      {INT32_MAX - 1, 3, INT32_MAX, 9},      // far beyond it
  };
  const std::string modes[] = {"copy", "xor", "copy under a clip region"};
  maplib::gfx::PenCache cache;
  for (int mode = 0; mode < 3; ++mode) {
    for (const Box& r : boxes) {
      for (const bool cached : {false, true}) {
        testing_canvas::Canvas want(kWidth, kHeight), got(kWidth, kHeight);
        for (testing_canvas::Canvas* c : {&want, &got}) {
          // A background of two colours (so XOR shows), a position of its own.
          for (int i = 0; i < kWidth * kHeight; ++i) c->bits[i] = (i % 7) ? 0x00FFFFFF : 0x00336699;
          SetROP2(c->dc, mode == 1 ? R2_XORPEN : R2_COPYPEN);
          MoveToEx(c->dc, 13, 17, nullptr);
          if (mode == 2) {
            HRGN rgn = CreateRectRgn(6, 2, 25, 19);
            SelectClipRgn(c->dc, rgn);
            DeleteObject(rgn);
          }
        }
        const State before = Take(got);
        OutlinedAndFilled(want.dc, r, RGB(0, 0, 255));
        maplib::gfx::FillRectOn(got.dc, r.left, r.top, r.right, r.bottom, 95, cached ? &cache : nullptr);
        const State a = Take(want), b = Take(got);
        const std::string what = modes[mode] + (cached ? ", cached brush" : "") + ": " + std::to_string(r.left) + "," +
                                 std::to_string(r.top) + " .. " + std::to_string(r.right) + "," +
                                 std::to_string(r.bottom);
        EXPECT_TRUE(a.pixels == b.pixels) << what;
        EXPECT_TRUE(b.position.x == 13 && b.position.y == 17) << what;
        EXPECT_EQ(b.pen, before.pen) << what;
        EXPECT_EQ(b.brush, before.brush) << what;
      }
    }
  }
  cache.Clear();
}

}  // namespace
