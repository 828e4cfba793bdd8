// The window procedure the list view and the tree view share: painting held
// back by WM_SETREDRAW, focus and enable repaints, taps, the state dropped at
// WM_NCDESTROY, and the control's own message range handed to its handler.
// Each control keeps its own state (with `redraw` and `focused`, in its
// ControlStates table) and its own paint, tap and item-message functions.
#pragma once

#include <map>

#include "control_state.h"
#include "internal.h"

namespace platform::ui {

template <class State>
struct ViewProcParts {
  UINT firstMessage;  // the control's 0x100 messages start here
  void (*paint)(HWND, const Window&);
  void (*tap)(HWND, const Window&, int x, int y);
  LRESULT (*items)(HWND, const Window&, UINT, WPARAM, LPARAM);
  // The pen's moves and release after a tap that took the capture (the list
  // view's column dividers); null where nothing is dragged.
  void (*drag)(HWND, const Window&, UINT msg, int x, int y) = nullptr;
};

template <class State>
LRESULT ViewWindowProc(const ViewProcParts<State>& parts, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  WindowPtr w = Get(hwnd);
  if (!w) return 0;
  switch (msg) {
    case WM_ERASEBKGND:
      return 1;
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_PAINT: {
      bool draw = true;
      {
        UI_LOCK();
        draw = ControlStates<State>()[hwnd].redraw;
      }
      if (!draw) {
        ValidateRect(hwnd, nullptr);
        return 0;
      }
      parts.paint(hwnd, *w);
      return 0;
    }
    case WM_LBUTTONDOWN:
      if (!w->enabled) return 0;
      SetFocus(hwnd);
      parts.tap(hwnd, *w, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      return 0;
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
      if (parts.drag && GetCapture() == hwnd) parts.drag(hwnd, *w, msg, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
      UI_LOCK();
      ControlStates<State>()[hwnd].focused = msg == WM_SETFOCUS;
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    }
    case WM_ENABLE:
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_SETREDRAW: {
      UI_LOCK();
      ControlStates<State>()[hwnd].redraw = wParam != 0;
      if (wParam) InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    }
    case WM_NCDESTROY:
      return DropControlState<State>(hwnd, msg, wParam, lParam);
    default:
      if (msg >= parts.firstMessage && msg < parts.firstMessage + 0x100)
        return parts.items(hwnd, *w, msg, wParam, lParam);
      return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
}

}  // namespace platform::ui
