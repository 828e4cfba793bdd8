#include "strip.h"

#include <algorithm>

#include "internal.h"

namespace platform::ui {
namespace {

struct Thumb {
  int start, end;
};

int ArrowSize(const RECT& s) { return std::min<int>(s.right - s.left, (s.bottom - s.top) / 3); }

Thumb ThumbOf(const RECT& s, int total, int visible, int top) {
  const int arrow = ArrowSize(s);
  const int track = std::max(0, static_cast<int>(s.bottom - s.top) - 2 * arrow);
  const int thumb = total > 0 ? std::clamp(track * visible / total, 6, track) : track;
  const int span = std::max(1, total - visible);
  const int offset = (track - thumb) * ClampTop(top, total, visible) / span;
  return {static_cast<int>(s.top) + arrow + offset, static_cast<int>(s.top) + arrow + offset + thumb};
}

}  // namespace

int ClampTop(int top, int total, int visible) { return std::clamp(top, 0, std::max(0, total - visible)); }

void DrawStrip(HDC hdc, const RECT& s, int total, int visible, int top) {
  FillBoxColor(hdc, s, GetSysColor(COLOR_BTNFACE));
  HGDIOBJ oldPen = SelectObject(hdc, GetStockObject(BLACK_PEN));
  MoveToEx(hdc, s.left, s.top, nullptr);
  LineTo(hdc, s.left, s.bottom);
  const int arrow = ArrowSize(s);
  MoveToEx(hdc, s.left, s.top + arrow, nullptr);
  LineTo(hdc, s.right, s.top + arrow);
  MoveToEx(hdc, s.left, s.bottom - arrow, nullptr);
  LineTo(hdc, s.right, s.bottom - arrow);
  const int cx = (s.left + s.right) / 2;
  for (int i = 0; i < 3; ++i) {
    MoveToEx(hdc, cx - i, s.top + arrow / 2 - 1 + i, nullptr);
    LineTo(hdc, cx + i + 1, s.top + arrow / 2 - 1 + i);
    MoveToEx(hdc, cx - i, s.bottom - arrow / 2 + 1 - i, nullptr);
    LineTo(hdc, cx + i + 1, s.bottom - arrow / 2 + 1 - i);
  }
  const Thumb t = ThumbOf(s, total, visible, top);
  HGDIOBJ oldBrush = SelectObject(hdc, GetStockObject(WHITE_BRUSH));
  Rectangle(hdc, s.left, t.start, s.right, t.end);
  SelectObject(hdc, oldBrush);
  SelectObject(hdc, oldPen);
}

int StripTap(const RECT& s, int y, int total, int visible, int top) {
  const int arrow = ArrowSize(s);
  const Thumb t = ThumbOf(s, total, visible, top);
  int next = top;
  if (y < s.top + arrow) {
    next = top - 1;
  } else if (y >= s.bottom - arrow) {
    next = top + 1;
  } else if (y < t.start) {
    next = top - std::max(1, visible);
  } else if (y >= t.end) {
    next = top + std::max(1, visible);
  }
  return ClampTop(next, total, visible);
}

}  // namespace platform::ui
