// The scroll bar control, both directions: a range and a position, an
// arrow box at each end, the page areas either side of the thumb. A tap
// tells the parent which part was hit through WM_VSCROLL or WM_HSCROLL;
// the parent moves the position itself, as it would on the device.
#include <algorithm>
#include <map>

#include "control_state.h"
#include "controls.h"
#include "internal.h"

namespace platform::ui {
namespace {

// What a bar remembers between messages. Until SBM_SETRANGE arrives it runs from 0 to 100 at
// position 0. The two setters hold pos within the range, and Measure relies on that to keep the
// thumb on its track.
struct Bar {
  int min = 0;
  int max = 100;
  int pos = 0;
};

std::map<HWND, Bar>& Bars() { return ControlStates<Bar>(); }

// Returns a copy taken under the lock, so callers can measure, draw and notify the parent without
// holding it. A window with no entry yet gets a default one here.
Bar BarOf(HWND hwnd) {
  UI_LOCK();
  return Bars()[hwnd];
}

bool Vertical(const Window& w) { return (w.style & SBS_VERT) != 0; }

// Along the bar: its length, the arrow box size, and the thumb span.
struct Parts {
  int length, arrow, thumbStart, thumbEnd;
};

// The thumb has a fixed size, the bar's thickness but at least 6 pixels, and slides over what the
// track leaves free. A bar 100 long and 12 across at position 50 of 0..100 has arrow 12, track 76
// and thumb 12; the offset is 64 * 50 / 100 = 32, so the thumb covers 44 up to, not including, 56.
Parts Measure(const Window& w, const Bar& b) {
  RECT r{};
  GetClientRect(w.handle, &r);
  const int length = Vertical(w) ? r.bottom : r.right;
  const int across = Vertical(w) ? r.right : r.bottom;
  // Capped at half the length so that the two boxes of a very short bar meet instead of
  // overlapping.
  const int arrow = std::min(across, length / 2);
  const int track = std::max(0, length - 2 * arrow);
  const int thumb = std::min(track, std::max(6, across));
  const int span = b.max - b.min;
  // An empty or inverted range would divide by zero or move the thumb backwards, so the thumb then
  // stays at the start of the track.
  const int offset = span > 0 ? (track - thumb) * (b.pos - b.min) / span : 0;
  return {length, arrow, arrow + offset, arrow + offset + thumb};
}

// The position travels in a 16-bit half of wParam: 70000 arrives as 4464. A parent with a larger
// range has to ask with SBM_GETPOS.
void Notify(const Window& w, WORD code, int pos) {
  SendMessageW(w.parent, Vertical(w) ? WM_VSCROLL : WM_HSCROLL,
               MAKEWPARAM(code, static_cast<WORD>(pos)), reinterpret_cast<LPARAM>(w.handle));
}

void Arrow(HDC hdc, int cx, int cy, bool vertical, bool forward, int size) {
  // A filled triangle of lines pointing up/left (back) or down/right.
  for (int i = 0; i < size; ++i) {
    // With size 4 the half widths run 0, 1, 2, 3 for a back arrow and 3, 2, 1, 0 for a forward
    // one. LineTo leaves out its end pixel, hence the + 1 below.
    const int half = forward ? size - 1 - i : i;
    const int a = (vertical ? cy : cx) - size / 2 + i;
    if (vertical) {
      MoveToEx(hdc, cx - half, a, nullptr);
      LineTo(hdc, cx + half + 1, a);
    } else {
      MoveToEx(hdc, a, cy - half, nullptr);
      LineTo(hdc, a, cy + half + 1);
    }
  }
}

LRESULT ScrollBarProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  WindowPtr w = Get(hwnd);
  if (!w) return 0;
  switch (msg) {
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_ERASEBKGND:
      // WM_PAINT fills the whole client area itself, so erasing first would only flicker.
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC hdc = BeginPaint(hwnd, &ps);
      RECT r;
      GetClientRect(hwnd, &r);
      const Parts p = Measure(*w, BarOf(hwnd));
      const bool v = Vertical(*w);
      FillBoxColor(hdc, r, GetSysColor(COLOR_BTNFACE));
      HGDIOBJ oldPen = SelectObject(hdc, GetStockObject(BLACK_PEN));
      HGDIOBJ oldBrush = SelectObject(hdc, GetStockObject(WHITE_BRUSH));
      RECT a1 = v ? RECT{0, 0, r.right, p.arrow} : RECT{0, 0, p.arrow, r.bottom};
      RECT a2 = v ? RECT{0, p.length - p.arrow, r.right, p.length} : RECT{p.length - p.arrow, 0, p.length, r.bottom};
      RECT th = v ? RECT{0, p.thumbStart, r.right, p.thumbEnd} : RECT{p.thumbStart, 0, p.thumbEnd, r.bottom};
      for (const RECT& b : {a1, a2, th}) Rectangle(hdc, b.left, b.top, b.right, b.bottom);
      const int size = std::max(1, (std::min(a1.right - a1.left, a1.bottom - a1.top) - 2) / 2);
      Arrow(hdc, (a1.left + a1.right) / 2, (a1.top + a1.bottom) / 2, v, false, size);
      Arrow(hdc, (a2.left + a2.right) / 2, (a2.top + a2.bottom) / 2, v, true, size);
      SelectObject(hdc, oldBrush);
      SelectObject(hdc, oldPen);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_LBUTTONDOWN: {
      if (!w->enabled) return 0;
      const Bar b = BarOf(hwnd);
      const Parts p = Measure(*w, b);
      const int at = Vertical(*w) ? GET_Y_LPARAM(lParam) : GET_X_LPARAM(lParam);
      WORD code;
      // The arrow boxes are tested first, so the thumb tests only decide between them. In the 100
      // pixel example, 0..11 is line up, 12..43 page up, 44..55 the thumb, 56..87 page down and
      // the rest line down.
      if (at < p.arrow) code = SB_LINEUP;
      else if (at >= p.length - p.arrow) code = SB_LINEDOWN;
      else if (at < p.thumbStart) code = SB_PAGEUP;
      else if (at >= p.thumbEnd) code = SB_PAGEDOWN;
      else code = SB_THUMBTRACK;
      Notify(*w, code, b.pos);
      if (code == SB_THUMBTRACK) Notify(*w, SB_THUMBPOSITION, b.pos);
      Notify(*w, SB_ENDSCROLL, 0);
      return 0;
    }
    case SBM_SETRANGE: {
      UI_LOCK();
      Bar& b = Bars()[hwnd];
      b.min = static_cast<int>(wParam);
      b.max = static_cast<int>(lParam);
      // The upper bound is never below min, as std::clamp requires: a range of 10 to 5 puts the
      // position at 10.
      b.pos = std::clamp(b.pos, b.min, std::max(b.min, b.max));
      InvalidateRect(hwnd, nullptr, FALSE);
      return 1;
    }
    case SBM_GETRANGE: {
      const Bar b = BarOf(hwnd);
      if (wParam) *reinterpret_cast<int*>(wParam) = b.min;
      if (lParam) *reinterpret_cast<int*>(lParam) = b.max;
      return 0;
    }
    case SBM_SETPOS: {
      UI_LOCK();
      Bar& b = Bars()[hwnd];
      const int old = b.pos;
      b.pos = std::clamp(static_cast<int>(wParam), b.min, std::max(b.min, b.max));
      if (lParam) InvalidateRect(hwnd, nullptr, FALSE);
      return old;
    }
    case SBM_GETPOS:
      return BarOf(hwnd).pos;
    case WM_NCDESTROY:
      return DropControlState<Bar>(hwnd, msg, wParam, lParam);
    default:
      return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
}

}  // namespace

void RegisterScrollBarClass() { RegisterSystemClass(u"SCROLLBAR", &ScrollBarProc, nullptr); }

}  // namespace platform::ui
