// A polyline drawn in one pass lights exactly the pixels of its segments
// drawn one by one, and text drawn from kept glyph renderings exactly the
// pixels of text rendered afresh.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "surface.h"

using gdi_test::Surface;

namespace {

std::vector<COLORREF> Pixels(HDC dc, int w, int h) {
  std::vector<COLORREF> out;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) out.push_back(GetPixel(dc, x, y));
  return out;
}

// Random polylines, many of whose segments leave the surface, with solid
// pens of each width, a dashed pen and a null pen, copied and XORed.
TEST(GdiPolyline, OnePassLightsTheSegmentsPixels) {
  constexpr int W = 40, H = 30;
  std::mt19937 rng(9);
  const struct Pen {
    int style, width, rop;
  } pens[] = {{PS_SOLID, 1, R2_COPYPEN}, {PS_SOLID, 2, R2_COPYPEN}, {PS_SOLID, 3, R2_COPYPEN},
              {PS_SOLID, 4, R2_COPYPEN}, {PS_SOLID, 5, R2_COPYPEN}, {PS_SOLID, 3, R2_XORPEN},
              {PS_SOLID, 1, R2_XORPEN},  {PS_DASH, 1, R2_COPYPEN},  {PS_NULL, 1, R2_COPYPEN}};
  for (const Pen& p : pens) {
    for (int round = 0; round < 30; ++round) {
      std::vector<POINT> pts;
      const int n = 2 + static_cast<int>(rng() % 12);
      const int spread = round % 3 == 0 ? 400 : 60;  // far off, or around the surface
      for (int i = 0; i < n; ++i) {
        pts.push_back(POINT{static_cast<LONG>(rng() % spread) - spread / 2 + W / 2,
                            static_cast<LONG>(rng() % spread) - spread / 2 + H / 2});
      }
      Surface one(W, H), each(W, H);
      for (Surface* s : {&one, &each}) {
        SelectObject(s->dc(), CreatePen(p.style, p.width, RGB(200, 30, 60)));
        SetROP2(s->dc(), p.rop);
      }
      ASSERT_TRUE(Polyline(one.dc(), pts.data(), n));
      // The same segments through LineTo, which strokes one segment a call;
      // the dash pattern restarts where a polyline's does.
      MoveToEx(each.dc(), pts[0].x, pts[0].y, nullptr);
      for (int i = 1; i < n; ++i) LineTo(each.dc(), pts[i].x, pts[i].y);
      EXPECT_EQ(Pixels(one.dc(), W, H), Pixels(each.dc(), W, H)) << "style " << p.style << " width " << p.width
                                                                   << " rop " << p.rop << " round " << round;
      for (Surface* s : {&one, &each}) DeleteObject(SelectObject(s->dc(), GetStockObject(BLACK_PEN)));
    }
  }
}

// Text drawn twice at each turn (the second time from kept renderings) and
// at shifted places (other sub-pixel offsets) gives the same pixels as a
// surface drawn while the renderings are new.
TEST(GdiGlyphs, KeptRenderingsDrawAsNewOnes) {
  constexpr int W = 120, H = 120;
  const std::u16string text = u"Harbor Falls 12";
  for (int escapement : {0, 900, 300, 1350, 2250, 3333}) {
    LOGFONTW lf{};
    lf.lfHeight = 13 + escapement % 7;  // a face of its own for each turn
    lf.lfEscapement = escapement;
    lf.lfOrientation = escapement;
    Surface first(W, H), again(W, H);
    for (Surface* s : {&first, &again}) {
      SelectObject(s->dc(), CreateFontIndirectW(&lf));
      SetBkMode(s->dc(), TRANSPARENT);
      SetTextColor(s->dc(), RGB(0, 0, 0));
      for (int k = 0; k < 3; ++k) {
        TextOutW(s->dc(), 50 + 7 * k, 40 + 13 * k, text.data(), static_cast<int>(text.size()));
      }
    }
    EXPECT_EQ(Pixels(first.dc(), W, H), Pixels(again.dc(), W, H)) << escapement;
    int ink = 0;
    for (COLORREF c : Pixels(first.dc(), W, H)) ink += c == RGB(0, 0, 0);
    EXPECT_GT(ink, 60) << escapement;
    for (Surface* s : {&first, &again}) DeleteObject(SelectObject(s->dc(), GetStockObject(SYSTEM_FONT)));
  }
}

}  // namespace
