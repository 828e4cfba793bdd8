// The progress bar: a range, a position and a step; the part done is
// filled from the left in the highlight colour (or PBM_SETBARCOLOR's), the
// rest in the window colour (or PBM_SETBKCOLOR's). It tells the parent
// nothing.
#include <algorithm>
#include <map>

#include "control_state.h"
#include "controls.h"
#include "internal.h"

namespace platform::ui {
namespace {

// Keeps one Progress record per window and paints the bar from it. ProgressProc looks the record
// up under UI_LOCK for each message that needs it, and the messages that change range, position or
// colours also invalidate the window, so the change shows at the next WM_PAINT. Range and position
// changes go through one helper that keeps the position inside the range.
struct Progress {
  int min = 0;
  int max = 100;
  int pos = 0;
  int step = 10;
  COLORREF bar = CLR_DEFAULT;   // the part done: the highlight colour by default
  COLORREF back = CLR_DEFAULT;  // the rest: the window colour by default
};

// Looking a window up with [] creates its record with the defaults above, so no creation message
// is needed. The map is shared by all bars, so hold UI_LOCK while using a reference into it.
std::map<HWND, Progress>& Bars() { return ControlStates<Progress>(); }

LRESULT ProgressProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  WindowPtr w = Get(hwnd);
  if (!w) return 0;
  // Returns the position before the change, which is the messages' result. If max is below min,
  // the inner std::max keeps the clamp valid and the position becomes min.
  auto set = [hwnd](Progress& p, int pos) {
    const int old = p.pos;
    p.pos = std::clamp(pos, p.min, std::max(p.min, p.max));
    InvalidateRect(hwnd, nullptr, FALSE);
    return static_cast<LRESULT>(old);
  };
  switch (msg) {
    case WM_ERASEBKGND:
      // WM_PAINT fills the whole client area itself, so erasing first would only add flicker.
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC hdc = BeginPaint(hwnd, &ps);
      RECT r;
      GetClientRect(hwnd, &r);
      Progress p;
      {
        UI_LOCK();
        // Copies the record so that the drawing below runs without the lock.
        p = Bars()[hwnd];
      }
      FillBoxColor(hdc, r, p.back == CLR_DEFAULT ? GetSysColor(COLOR_WINDOW) : p.back);
      const int span = p.max - p.min;
      const int inner = std::max(0, static_cast<int>(r.right) - 2);
      // An empty or reversed range draws no filled part, which also avoids dividing by zero. At a
      // width of 102, position 25 of 0 to 100 fills 100 * 25 / 100 = 25 pixels.
      const int done = span > 0 ? inner * (p.pos - p.min) / span : 0;
      if (done > 0)
        FillBoxColor(hdc, RECT{1, 1, 1 + done, r.bottom - 1}, p.bar == CLR_DEFAULT ? GetSysColor(COLOR_HIGHLIGHT) : p.bar);
      HGDIOBJ oldPen = SelectObject(hdc, GetStockObject(BLACK_PEN));
      HGDIOBJ oldBrush = SelectObject(hdc, GetStockObject(NULL_BRUSH));
      Rectangle(hdc, r.left, r.top, r.right, r.bottom);
      SelectObject(hdc, oldBrush);
      SelectObject(hdc, oldPen);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case PBM_SETRANGE:
    case PBM_SETRANGE32: {
      UI_LOCK();
      Progress& p = Bars()[hwnd];
      const LRESULT old = MAKELPARAM(p.min, p.max);
      // PBM_SETRANGE packs both ends into lParam as unsigned 16-bit words; PBM_SETRANGE32 passes
      // them separately, so they may be negative.
      if (msg == PBM_SETRANGE) {
        p.min = LOWORD(static_cast<std::uintptr_t>(lParam));
        p.max = HIWORD(static_cast<std::uintptr_t>(lParam));
      } else {
        p.min = static_cast<int>(wParam);
        p.max = static_cast<int>(lParam);
      }
      set(p, p.pos);
      return old;
    }
    case PBM_SETPOS: {
      UI_LOCK();
      return set(Bars()[hwnd], static_cast<int>(wParam));
    }
    case PBM_DELTAPOS: {
      UI_LOCK();
      Progress& p = Bars()[hwnd];
      return set(p, p.pos + static_cast<int>(static_cast<INT_PTR>(wParam)));
    }
    case PBM_SETSTEP: {
      UI_LOCK();
      Progress& p = Bars()[hwnd];
      const int old = p.step;
      p.step = static_cast<int>(static_cast<INT_PTR>(wParam));
      return old;
    }
    case PBM_STEPIT: {
      // Past the end the bar starts again from the beginning.
      UI_LOCK();
      Progress& p = Bars()[hwnd];
      int next = p.pos + p.step;
      // With range 0 to 100 and step 10, 95 goes to 105 and wraps to 5. With step -10, 5 goes to
      // -5 and wraps to 95.
      if (next > p.max) next = p.min + (next - p.max);
      if (next < p.min) next = p.max - (p.min - next);
      return set(p, next);
    }
    case PBM_GETPOS: {
      UI_LOCK();
      return Bars()[hwnd].pos;
    }
    case PBM_SETBARCOLOR:
    case PBM_SETBKCOLOR: {
      UI_LOCK();
      Progress& p = Bars()[hwnd];
      COLORREF& c = msg == PBM_SETBARCOLOR ? p.bar : p.back;
      // The old value may be CLR_DEFAULT, the marker for the system colour, rather than the colour
      // on screen.
      const COLORREF old = c;
      c = static_cast<COLORREF>(lParam);
      InvalidateRect(hwnd, nullptr, FALSE);
      return static_cast<LRESULT>(old);
    }
    case WM_NCDESTROY:
      return DropControlState<Progress>(hwnd, msg, wParam, lParam);
    default:
      return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
}

}  // namespace

void RegisterProgressClass() { RegisterSystemClass(PROGRESS_CLASS, &ProgressProc, nullptr); }

}  // namespace platform::ui
