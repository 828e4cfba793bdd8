#include "strip.h"

#include <algorithm>

#include "internal.h"

namespace platform::ui {
namespace {

// A strip seen along its length: `lo`..`hi` the way it scrolls, `side0`..
// `side1` across it. The sideways strip is the upright one turned a
// quarter, so one drawing and one tap rule serve both.
struct Track {
  int lo, hi, side0, side1;
  bool across;
};

Track Upright(const RECT& s) { return {s.top, s.bottom, s.left, s.right, false}; }
Track Sideways(const RECT& s) { return {s.left, s.right, s.top, s.bottom, true}; }

// A line from (along a0, across c0) to (along a1, across c1).
void Line(HDC hdc, const Track& t, int a0, int c0, int a1, int c1) {
  if (t.across) {
    MoveToEx(hdc, a0, c0, nullptr);
    LineTo(hdc, a1, c1);
  } else {
    MoveToEx(hdc, c0, a0, nullptr);
    LineTo(hdc, c1, a1);
  }
}

struct Thumb {
  int start, end;
};

int ArrowSize(const Track& s) { return std::min(s.side1 - s.side0, (s.hi - s.lo) / 3); }

Thumb ThumbOf(const Track& s, int total, int visible, int top) {
  const int arrow = ArrowSize(s);
  const int track = std::max(0, s.hi - s.lo - 2 * arrow);
  const int thumb = total > 0 ? std::clamp(track * visible / total, 6, track) : track;
  const int span = std::max(1, total - visible);
  const int offset = (track - thumb) * ClampTop(top, total, visible) / span;
  return {s.lo + arrow + offset, s.lo + arrow + offset + thumb};
}

void Draw(HDC hdc, const RECT& box, const Track& s, int total, int visible, int top) {
  FillBoxColor(hdc, box, GetSysColor(COLOR_BTNFACE));
  HGDIOBJ oldPen = SelectObject(hdc, GetStockObject(BLACK_PEN));
  Line(hdc, s, s.lo, s.side0, s.hi, s.side0);
  const int arrow = ArrowSize(s);
  Line(hdc, s, s.lo + arrow, s.side0, s.lo + arrow, s.side1);
  Line(hdc, s, s.hi - arrow, s.side0, s.hi - arrow, s.side1);
  const int mid = (s.side0 + s.side1) / 2;
  for (int i = 0; i < 3; ++i) {
    Line(hdc, s, s.lo + arrow / 2 - 1 + i, mid - i, s.lo + arrow / 2 - 1 + i, mid + i + 1);
    Line(hdc, s, s.hi - arrow / 2 + 1 - i, mid - i, s.hi - arrow / 2 + 1 - i, mid + i + 1);
  }
  const Thumb t = ThumbOf(s, total, visible, top);
  HGDIOBJ oldBrush = SelectObject(hdc, GetStockObject(WHITE_BRUSH));
  if (s.across) {
    Rectangle(hdc, t.start, s.side0, t.end, s.side1);
  } else {
    Rectangle(hdc, s.side0, t.start, s.side1, t.end);
  }
  SelectObject(hdc, oldBrush);
  SelectObject(hdc, oldPen);
}

int Tap(const Track& s, int at, int total, int visible, int top, int step) {
  const int arrow = ArrowSize(s);
  const Thumb t = ThumbOf(s, total, visible, top);
  int next = top;
  if (at < s.lo + arrow) {
    next = top - step;
  } else if (at >= s.hi - arrow) {
    next = top + step;
  } else if (at < t.start) {
    next = top - std::max(1, visible);
  } else if (at >= t.end) {
    next = top + std::max(1, visible);
  }
  return ClampTop(next, total, visible);
}

}  // namespace

int ClampTop(int top, int total, int visible) { return std::clamp(top, 0, std::max(0, total - visible)); }

void DrawStrip(HDC hdc, const RECT& s, int total, int visible, int top) { Draw(hdc, s, Upright(s), total, visible, top); }

int StripTap(const RECT& s, int y, int total, int visible, int top) { return Tap(Upright(s), y, total, visible, top, 1); }

void DrawSideStrip(HDC hdc, const RECT& s, int width, int visible, int left) {
  Draw(hdc, s, Sideways(s), width, visible, left);
}

int SideStripTap(const RECT& s, int x, int width, int visible, int left) {
  return Tap(Sideways(s), x, width, visible, left, kSideStep);
}

}  // namespace platform::ui
