// A small memory surface for pixel-table tests: a memory context with a
// bitmap selected, cleared to white, and a way to read it back as text rows
// ('.' white, '#' black, 'r' red, 'g' grey, 'b' blue, '?' anything else).
#pragma once

#include <string>
#include <vector>

#include "platform/gdi.h"

namespace gdi_test {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGrey = RGB(128, 128, 128);
constexpr COLORREF kBlue = RGB(0, 0, 255);

class Surface {
 public:
  Surface(int width, int height, UINT bpp = 32) : width_(width), height_(height) {
    dc_ = CreateCompatibleDC(nullptr);
    bmp_ = CreateBitmap(width, height, 1, bpp, nullptr);
    old_ = SelectObject(dc_, bmp_);
    Clear(kWhite);
  }
  ~Surface() {
    SelectObject(dc_, old_);
    DeleteDC(dc_);
    DeleteObject(bmp_);
  }
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;

  HDC dc() const { return dc_; }
  HBITMAP bitmap() const { return bmp_; }

  void Clear(COLORREF c) {
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) SetPixel(dc_, x, y, c);
  }

  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    for (int y = 0; y < height_; ++y) {
      std::string row;
      for (int x = 0; x < width_; ++x) row.push_back(Code(GetPixel(dc_, x, y)));
      rows.push_back(row);
    }
    return rows;
  }

  static char Code(COLORREF c) {
    switch (c) {
      case kWhite: return '.';
      case kBlack: return '#';
      case kRed: return 'r';
      case kGrey: return 'g';
      case kBlue: return 'b';
      default: return '?';
    }
  }

 private:
  int width_, height_;
  HDC dc_;
  HBITMAP bmp_;
  HGDIOBJ old_;
};

// Selects an object for the scope and deletes it afterwards.
class Selected {
 public:
  Selected(HDC dc, HGDIOBJ obj) : dc_(dc), obj_(obj), old_(SelectObject(dc, obj)) {}
  ~Selected() {
    SelectObject(dc_, old_);
    DeleteObject(obj_);
  }
  Selected(const Selected&) = delete;
  Selected& operator=(const Selected&) = delete;

 private:
  HDC dc_;
  HGDIOBJ obj_;
  HGDIOBJ old_;
};

}  // namespace gdi_test
