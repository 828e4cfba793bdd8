// The state each kind of standard control keeps by window handle, in one
// table per kind (per State type). An entry appears at the first look at a
// handle and goes at WM_NCDESTROY, the window's last message, so a handle
// slot reused by a new window starts again from the State's defaults. The
// tables are read and written under the UI lock.
#pragma once

#include <map>

#include "internal.h"

namespace platform::ui {

template <class State>
std::map<HWND, State>& ControlStates() {
  static auto* states = new std::map<HWND, State>;
  return *states;
}

// A control's WM_NCDESTROY: its state goes, then the default handling.
template <class State>
LRESULT DropControlState(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  {
    UI_LOCK();
    ControlStates<State>().erase(hwnd);
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace platform::ui
