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

// The length between the arrow boxes, where the thumb moves.
int TrackLength(const Track& s) { return std::max(0, s.hi - s.lo - 2 * ArrowSize(s)); }

Thumb ThumbOf(const Track& s, int total, int visible, int top) {
  const int arrow = ArrowSize(s);
  const int track = TrackLength(s);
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

// A tap at `at`: an arrow box moves `step`, a page area `visible`; a tap on
// the thumb moves nothing and takes the thumb into `hold`.
int Tap(const Track& s, int at, int total, int visible, int top, int step, ThumbHold::Strip strip, ThumbHold& hold) {
  const int arrow = ArrowSize(s);
  const Thumb t = ThumbOf(s, total, visible, top);
  int next = top;
  hold = ThumbHold{};
  if (at < s.lo + arrow) {
    next = top - step;
  } else if (at >= s.hi - arrow) {
    next = top + step;
  } else if (at < t.start) {
    next = top - std::max(1, visible);
  } else if (at >= t.end) {
    next = top + std::max(1, visible);
  } else {
    hold = ThumbHold{strip, at, ClampTop(top, total, visible)};
  }
  return ClampTop(next, total, visible);
}

// The scroll for the pen at `at` while it holds the thumb: the pen's way
// from where it took the thumb, in pixels of the room the thumb moves in,
// scaled to the scroll's span and rounded to the nearest. Counting from the
// scroll at the take, not from the thumb's drawn pixel, leaves the view
// where it was while the pen comes back to where it pressed.
int Drag(const Track& s, int at, int total, int visible, const ThumbHold& hold) {
  const Thumb t = ThumbOf(s, total, visible, hold.top);
  const int room = TrackLength(s) - (t.end - t.start);
  if (room <= 0) return ClampTop(hold.top, total, visible);
  const long long moved = static_cast<long long>(at - hold.from) * std::max(0, total - visible);
  const long long half = room / 2;
  const long long step = moved >= 0 ? (moved + half) / room : -((-moved + half) / room);
  return ClampTop(static_cast<int>(std::clamp<long long>(hold.top + step, 0, total)), total, visible);
}

}  // namespace

int ClampTop(int top, int total, int visible) { return std::clamp(top, 0, std::max(0, total - visible)); }

void DrawStrip(HDC hdc, const RECT& s, int total, int visible, int top) { Draw(hdc, s, Upright(s), total, visible, top); }

int StripTap(const RECT& s, int y, int total, int visible, int top, ThumbHold& hold) {
  return Tap(Upright(s), y, total, visible, top, 1, ThumbHold::kUpright, hold);
}

int StripDrag(const RECT& s, int y, int total, int visible, const ThumbHold& hold) {
  return Drag(Upright(s), y, total, visible, hold);
}

void DrawSideStrip(HDC hdc, const RECT& s, int width, int visible, int left) {
  Draw(hdc, s, Sideways(s), width, visible, left);
}

int SideStripTap(const RECT& s, int x, int width, int visible, int left, ThumbHold& hold) {
  return Tap(Sideways(s), x, width, visible, left, kSideStep, ThumbHold::kSideways, hold);
}

int SideStripDrag(const RECT& s, int x, int width, int visible, const ThumbHold& hold) {
  return Drag(Sideways(s), x, width, visible, hold);
}

}  // namespace platform::ui
