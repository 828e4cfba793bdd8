// A small white drawing surface for pixel tests of the graphics layer and
// styling: a memory context over a 32-bit bitmap, made the current draw's
// context, with helpers that read pixels back as palette indexes or marks.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "map/gfx.h"
#include "map/view.h"
#include "platform/gdi.h"

class GfxSurface : public ::testing::Test {
 protected:
  // A test may make a surface of its own size after SetUp's: the first is
  // released first, so no context is left behind as the current draw's.
  void Make(int width, int height) {
    if (dc_ != nullptr) Release();
    width_ = width;
    height_ = height;
    dc_ = CreateCompatibleDC(nullptr);
    bitmap_ = CreateBitmap(width, height, 1, 32, nullptr);
    old_ = SelectObject(dc_, bitmap_);
    HGDIOBJ oldBrush = SelectObject(dc_, GetStockObject(WHITE_BRUSH));
    HGDIOBJ oldPen = SelectObject(dc_, GetStockObject(NULL_PEN));
    Rectangle(dc_, 0, 0, width + 1, height + 1);
    SelectObject(dc_, oldBrush);
    SelectObject(dc_, oldPen);
    previous_ = gfxSetDC(dc_);
  }
  void SetUp() override { Make(24, 16); }
  void TearDown() override { Release(); }
  void Release() {
    gfxSetDC(previous_);
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
    dc_ = nullptr;
  }

  COLORREF At(int x, int y) const { return GetPixel(dc_, x, y); }
  bool Painted(int x, int y) const { return At(x, y) != RGB(255, 255, 255); }
  // The painted pixels of row y as a string of '#' and '.'.
  std::string Row(int y, int from = 0, int to = -1) const {
    if (to < 0) to = width_;
    std::string s;
    for (int x = from; x < to; ++x) s += Painted(x, y) ? '#' : '.';
    return s;
  }
  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    for (int y = 0; y < height_; ++y) rows.push_back(Row(y));
    return rows;
  }
  int PaintedCount() const {
    int n = 0;
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) n += Painted(x, y);
    return n;
  }
  // Black pixels (text ink) in [left, right) x [top, bottom).
  int Ink(int left, int top, int right, int bottom) const {
    int n = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) n += At(x, y) == RGB(0, 0, 0);
    return n;
  }
  static COLORREF Colour(UInt8 index) {
    UInt8 r, g, b;
    PaletteRGBFromIndex(index, &r, &g, &b);
    return RGB(r, g, b);
  }

  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
  HDC previous_ = nullptr;
  int width_ = 0, height_ = 0;
};
