/*
 * Takes over the window procedures of a dialog's tab-stop children, so that Tab, Enter and Escape
 * are handled here and not by the dialog manager. SubclassChildren fills children_ and the
 * per-window registry; ChildProc looks up each message there, gives keys to KeyDown and forwards
 * what is left to the child's earlier procedure. KeyDown walks between the children and hands
 * focus to the host at the ends. The registry holds bare PageKeys pointers, which the destructor
 * removes.
 */
#include "export/pages/page_keys.h"

#include <map>

#include "export/pages/page_scheme.h"
#include "platform/desktopctl.h"

namespace {

struct Subclassed {
  PageKeys* keys;
  WNDPROC original;
};

// Every subclassed child, on the user-interface thread only.
std::map<HWND, Subclassed>& Registry() {
  static std::map<HWND, Subclassed> registry;
  return registry;
}

}  // namespace

PageKeys::~PageKeys() {
  for (HWND child : children_) {
    auto it = Registry().find(child);
    // A child destroyed earlier has already dropped its entry in WM_NCDESTROY.
    if (it == Registry().end()) continue;
    if (IsWindow(child)) SetWindowLongW(child, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(it->second.original));
    Registry().erase(it);
  }
}

// Run this once per object: on a second pass SetWindowLongW would return ChildProc itself as the
// original, and forwarding a message would recurse without end.
void PageKeys::SubclassChildren(HWND dialog) {
  dialog_ = dialog;
  struct Walk {
    HWND dialog;
    std::vector<HWND>* found;
  } walk{dialog, &children_};
  EnumChildWindows(
      dialog,
      [](HWND child, LPARAM param) -> BOOL {
        auto* w = reinterpret_cast<Walk*>(param);
        // EnumChildWindows also visits deeper descendants, such as the edit inside a combo box;
        // the parent test keeps direct children only.
        if (GetParent(child) == w->dialog && (GetWindowLongW(child, GWL_STYLE) & WS_TABSTOP) != 0)
          w->found->push_back(child);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&walk));
  for (HWND child : children_) {
    const auto original =
        reinterpret_cast<WNDPROC>(SetWindowLongW(child, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&ChildProc)));
    Registry()[child] = {this, original};
  }
}

void RelayToTooltip(HWND tip, HWND from, UINT msg, WPARAM wParam, LPARAM lParam) {
  MSG m{};
  m.hwnd = from;
  m.message = msg;
  m.wParam = wParam;
  m.lParam = lParam;
  SendMessageW(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&m));
}

LRESULT PageKeys::ChildProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto it = Registry().find(hwnd);
  if (it == Registry().end()) return DefWindowProcW(hwnd, msg, wParam, lParam);
  // Copied, because the calls below can destroy the window and erase its registry entry while s is
  // still needed.
  const Subclassed s = it->second;
  switch (msg) {
    case WM_GETDLGCODE:
      // Asking for all keys stops the dialog manager from acting on Tab, Enter and Escape first,
      // so they arrive as WM_KEYDOWN.
      return CallWindowProcW(s.original, hwnd, msg, wParam, lParam) | DLGC_WANTARROWS | DLGC_WANTALLKEYS;
    case WM_CHAR:
      // These keys were dealt with at WM_KEYDOWN; their characters must not reach the control,
      // where an edit could beep or insert them.
      if (wParam == '\t' || wParam == '\r' || wParam == 0x1B) return 0;
      break;
    case WM_KEYDOWN:
      if (s.keys->KeyDown(hwnd, static_cast<int>(wParam), GetKeyState(VK_SHIFT) < 0, GetKeyState(VK_CONTROL) < 0))
        return 0;
      break;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
      // A page relays the moves only; the composite base the clicks too.
      if (HWND tip = s.keys->Tooltip(); tip && (msg == WM_MOUSEMOVE || s.keys->base_ == Base::Composite))
        RelayToTooltip(tip, hwnd, msg, wParam, lParam);
      break;
    case WM_SETFOCUS:
      if (s.keys->base_ == Base::Composite) {
        const LRESULT r = CallWindowProcW(s.original, hwnd, msg, wParam, lParam);
        s.keys->OnControlFocused(hwnd);
        return r;
      }
      break;
    case WM_KILLFOCUS:
      if (s.keys->base_ == Base::Composite) {
        const HWND to = reinterpret_cast<HWND>(wParam);
        const HWND inside = s.keys->dialog_;
        const LRESULT r = CallWindowProcW(s.original, hwnd, msg, wParam, lParam);
        // wParam names the window gaining focus; a move to the dialog or to another of its
        // descendants does not count as leaving.
        if (to == nullptr || (to != inside && !IsChild(inside, to))) s.keys->OnFocusLeft();
        return r;
      }
      break;
    // An edit sends this to its parent, so it arrives here when the subclassed child itself
    // contains an edit, as a combo box does.
    case WM_CTLCOLOREDIT:
      if (const PageScheme* scheme = s.keys->ChildScheme())
        return scheme->ChildEditAnswer(s.keys->IsWhiteEdit(reinterpret_cast<HWND>(lParam)))
            .Apply(reinterpret_cast<HDC>(wParam));
      break;
    case WM_NCDESTROY: {
      const LRESULT r = CallWindowProcW(s.original, hwnd, msg, wParam, lParam);
      Registry().erase(hwnd);
      return r;
    }
    default:
      break;
  }
  return CallWindowProcW(s.original, hwnd, msg, wParam, lParam);
}

void PageKeys::HandFocus(LONG direction, LONG mode) {
  HandFocusToHost(GetFramework(), direction, mode, GetComponentCookie(), GetWindowCookie());
}

bool PageKeys::LeaveForward() {
  HandFocus(0, 0);
  return true;
}

bool PageKeys::LeaveBackward() {
  HandFocus(-1, 0);
  return true;
}

HWND PageKeys::FirstControl() {
  for (HWND c : children_)
    if (IsWindowEnabled(c) && IsWindowVisible(c)) return c;
  return nullptr;
}

HWND PageKeys::LastControl() {
  for (auto it = children_.rbegin(); it != children_.rend(); ++it)
    if (IsWindowEnabled(*it) && IsWindowVisible(*it)) return *it;
  return nullptr;
}

// On a composite, SetFocus already triggers OnControlFocused through WM_SETFOCUS, so the hook can
// run twice for one move; on other bases the call here supplies it.
void PageKeys::MoveTo(HWND control) {
  if (control == nullptr) return;
  SetFocus(control);
  SendMessageW(control, EM_SETSEL, 0, -1);
  OnControlFocused(control);
}

// Returns true when the key is used up; false lets ChildProc forward it to the control's own
// procedure.
bool PageKeys::KeyDown(HWND child, int key, bool shift, bool ctrl) {
  const bool composite = base_ == Base::Composite;
  if (key == VK_RETURN || key == VK_ESCAPE) {
    if (key == VK_RETURN ? OnEnterKey() : OnEscapeKey()) return true;
    return composite && PreTranslateKey(child, key);
  }
  if (key == VK_TAB && WantsTabKey()) {
    if (ctrl && HostPresent()) {
      // Ctrl+Tab gives (0, -1) and Ctrl+Shift+Tab (-1, -1), whichever control has focus. Without a
      // host, Ctrl is ignored and the walk below runs.
      HandFocus(shift ? -1 : 0, -1);
      return true;
    }
    const HWND focus = GetFocus();
    const HWND first = FirstControl();
    const HWND last = LastControl();
    if (focus == first && focus == last) {
      if (composite && OnLeave(shift)) return true;
      if (HostPresent() && !(shift ? LeaveBackward() : LeaveForward())) HandFocus(shift ? -1 : 0, 0);
      return false;
    }
    if (focus == first) {
      if (shift) {
        if (composite) {
          HandFocus(-1, 0);
          return true;
        }
        if (!HostPresent()) return false;
        // A page whose owner keeps it from leaving backwards (the tab page)
        // still leaves backwards: forward here would skip the tab strip.
        if (!LeaveBackward()) HandFocus(-1, 0);
        return true;
      }
      MoveTo(NextControl(first));
      return true;
    }
    if (focus == last) {
      if (shift) {
        MoveTo(PreviousControl(last));
        return true;
      }
      if (composite && OnLeave(false)) return true;
      if (HostPresent() && !LeaveForward()) HandFocus(0, 0);
      return true;
    }
    MoveTo(shift ? PreviousControl(focus) : NextControl(focus));
    return true;
  }
  if (key == VK_DOWN && (GetWindowLongW(child, GWL_STYLE) & WS_GROUP) != 0) {
    HWND next = GetNextDlgGroupItem(dialog_, child, FALSE);
    // BM_CLICK can fail on a button in an inactive dialog, so the dialog is activated first.
    SetActiveWindow(dialog_);
    SendMessageW(next, BM_CLICK, 0, 0);
    OnControlFocused(next);
    return true;
  }
  return false;
}
