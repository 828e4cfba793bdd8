// The ComboBoxEx: an inner combo box (with its edit when editable) that
// the control watches, telling its own parent what the user does under
// its own id (platform/desktopctl.h).
#include <algorithm>
#include <map>
#include <string>

#include "control_state.h"
#include "controls.h"
#include "internal.h"
#include "platform/desktopctl.h"

namespace platform::ui {
namespace {

constexpr int kInnerId = 1001;
constexpr int kClosedHeight = 20;

struct ComboEx {
  HWND combo = nullptr;
  HWND edit = nullptr;
  WNDPROC comboProc = nullptr;
  WNDPROC editProc = nullptr;
  bool changed = false;  // typed into since the edit began
  HWND focusFrom = nullptr;  // where the focus came from when the control passed it inward
};

std::map<HWND, ComboEx>& States() { return ControlStates<ComboEx>(); }

// The ComboBoxEx an inner window belongs to.
HWND OwnerOf(HWND inner) {
  for (HWND h = GetParent(inner); h; h = GetParent(h)) {
    UI_LOCK();
    if (States().count(h)) return h;
    WindowPtr w = Get(h);
    if (!w || !IsChild(*w)) break;
  }
  return nullptr;
}

ComboEx StateOf(HWND ex) {
  UI_LOCK();
  auto it = States().find(ex);
  return it == States().end() ? ComboEx{} : it->second;
}

bool Inside(HWND ex, HWND h) { return h && (h == ex || IsChild(ex, h)); }

void Command(HWND ex, UINT code) {
  WindowPtr w = Get(ex);
  if (!w) return;
  SendMessageW(w->parent, WM_COMMAND, MAKEWPARAM(w->id, code), reinterpret_cast<LPARAM>(ex));
}

void Notify(HWND ex, UINT code) {
  WindowPtr w = Get(ex);
  if (!w) return;
  NMHDR hdr{ex, static_cast<UINT_PTR>(w->id), code};
  SendMessageW(w->parent, WM_NOTIFY, static_cast<WPARAM>(w->id), reinterpret_cast<LPARAM>(&hdr));
}

// CBEN_ENDEDIT, 8-bit when the control or its parent is an 8-bit window.
void EndEdit(HWND ex, int why) {
  WindowPtr w = Get(ex);
  if (!w) return;
  const ComboEx s = StateOf(ex);
  std::u16string text(CBEMAXSTRLEN, u'\0');
  text.resize(static_cast<std::size_t>(std::max(0, GetWindowTextW(s.edit, text.data(), CBEMAXSTRLEN))));
  const int sel = static_cast<int>(SendMessageW(s.combo, CB_GETCURSEL, 0, 0));
  {
    UI_LOCK();
    States()[ex].changed = false;
  }
  const auto id = static_cast<UINT_PTR>(w->id);
  if (IsAnsi(ex) || IsAnsi(w->parent)) {
    NMCBEENDEDITA nm{};
    nm.hdr = {ex, id, CBEN_ENDEDITA};
    nm.fChanged = s.changed;
    nm.iNewSelection = sel;
    for (std::size_t i = 0; i < text.size(); ++i) nm.szText[i] = static_cast<char>(text[i] & 0xFF);
    nm.iWhy = why;
    SendMessageW(w->parent, WM_NOTIFY, id, reinterpret_cast<LPARAM>(&nm));
  } else {
    NMCBEENDEDITW nm{};
    nm.hdr = {ex, id, CBEN_ENDEDITW};
    nm.fChanged = s.changed;
    nm.iNewSelection = sel;
    std::copy(text.begin(), text.end(), nm.szText);
    nm.iWhy = why;
    SendMessageW(w->parent, WM_NOTIFY, id, reinterpret_cast<LPARAM>(&nm));
  }
}

// Focus coming into the control from outside, or leaving it. Focus given
// to the control itself passes on inward: where it came from then is the
// window before.
void FocusIn(HWND ex, HWND from) {
  if (from == ex) from = StateOf(ex).focusFrom;
  if (!Inside(ex, from)) Command(ex, CBN_SETFOCUS);
}
void FocusOut(HWND ex, HWND to) {
  if (!Inside(ex, to)) Command(ex, CBN_KILLFOCUS);
}

LRESULT InnerComboProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  HWND ex = GetParent(hwnd);
  const ComboEx s = StateOf(ex);
  const LRESULT r = s.comboProc ? CallWindowProcW(s.comboProc, hwnd, msg, wParam, lParam) : 0;
  // An editable combo passes its focus on to its edit, which reports it.
  if (msg == WM_SETFOCUS && !s.edit) FocusIn(ex, reinterpret_cast<HWND>(wParam));
  if (msg == WM_KILLFOCUS && !s.edit) FocusOut(ex, reinterpret_cast<HWND>(wParam));
  return r;
}

LRESULT InnerEditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  HWND ex = OwnerOf(hwnd);
  const ComboEx s = StateOf(ex);
  auto base = [&] {
    return s.editProc ? CallWindowProcW(s.editProc, hwnd, msg, wParam, lParam) : DefWindowProcW(hwnd, msg, wParam, lParam);
  };
  switch (msg) {
    case WM_GETDLGCODE: {
      // Return ends the edit here rather than pressing a dialog's button.
      const auto* m = reinterpret_cast<const MSG*>(lParam);
      const LRESULT code = base();
      return m && m->message == WM_KEYDOWN && m->wParam == VK_RETURN ? code | DLGC_WANTALLKEYS : code;
    }
    case WM_SETFOCUS: {
      const LRESULT r = base();
      FocusIn(ex, reinterpret_cast<HWND>(wParam));
      Notify(ex, CBEN_BEGINEDIT);
      return r;
    }
    case WM_KILLFOCUS: {
      const LRESULT r = base();
      EndEdit(ex, CBENF_KILLFOCUS);
      FocusOut(ex, reinterpret_cast<HWND>(wParam));
      return r;
    }
    case WM_KEYDOWN:
      if (wParam == VK_RETURN) {
        EndEdit(ex, CBENF_RETURN);
        return 0;
      }
      return base();
    case WM_CHAR:
      if (wParam == VK_RETURN) return 0;
      return base();
    default:
      return base();
  }
}

LRESULT ComboExProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  WindowPtr w = Get(hwnd);
  if (!w) return 0;
  const ComboEx s = StateOf(hwnd);
  switch (msg) {
    case WM_CREATE: {
      const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
      const DWORD kind = (w->style & 0x3) == CBS_DROPDOWN ? CBS_DROPDOWN : CBS_DROPDOWNLIST;
      {
        UI_LOCK();
        States()[hwnd];
      }
      HWND combo = CreateWindowExW(0, u"COMBOBOX", u"", WS_CHILD | WS_VISIBLE | kind, 0, 0, cs->cx, cs->cy, hwnd,
                                   reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(kInnerId)), nullptr, nullptr);
      if (!combo) return -1;
      auto comboProc =
          reinterpret_cast<WNDPROC>(SetWindowLongW(combo, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&InnerComboProc)));
      HWND edit = kind == CBS_DROPDOWN ? GetDlgItem(combo, kComboEditId) : nullptr;
      WNDPROC editProc = nullptr;
      if (edit)
        editProc = reinterpret_cast<WNDPROC>(SetWindowLongW(edit, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&InnerEditProc)));
      {
        UI_LOCK();
        ComboEx& state = States()[hwnd];
        state.combo = combo;
        state.edit = edit;
        state.comboProc = comboProc;
        state.editProc = editProc;
      }
      // The control is as high as its closed box; the list opens outside it.
      SetWindowPos(hwnd, nullptr, 0, 0, cs->cx, std::min(cs->cy, kClosedHeight), SWP_NOMOVE | SWP_NOZORDER);
      return 0;
    }
    case WM_SIZE:
      if (s.combo) SetWindowPos(s.combo, nullptr, 0, 0, LOWORD(lParam), kClosedHeight, SWP_NOMOVE | SWP_NOZORDER);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS: {
      {
        UI_LOCK();
        States()[hwnd].focusFrom = reinterpret_cast<HWND>(wParam);
      }
      if (s.edit || s.combo) SetFocus(s.edit ? s.edit : s.combo);
      return 0;
    }
    case WM_ENABLE:
      if (s.combo) EnableWindow(s.combo, static_cast<BOOL>(wParam));
      if (s.edit) EnableWindow(s.edit, static_cast<BOOL>(wParam));
      return 0;
    case WM_SETFONT:
      if (s.combo) SendMessageW(s.combo, WM_SETFONT, wParam, lParam);
      return DefWindowProcW(hwnd, msg, wParam, lParam);
    case WM_SETTEXT:
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
      return s.combo ? SendMessageW(s.combo, msg, wParam, lParam) : 0;
    case EM_LIMITTEXT:
    case EM_SETREADONLY:
    case EM_SETSEL:
      return s.edit ? SendMessageW(s.edit, msg, wParam, lParam) : 0;
    case CBEM_GETCOMBOCONTROL:
      return reinterpret_cast<LRESULT>(s.combo);
    case CBEM_GETEDITCONTROL:
      return reinterpret_cast<LRESULT>(s.edit);
    case CBEM_INSERTITEMW: {
      const auto* item = reinterpret_cast<const COMBOBOXEXITEMW*>(lParam);
      if (!item || !s.combo) return -1;
      const bool text = (item->mask & CBEIF_TEXT) && item->pszText && item->pszText != LPSTR_TEXTCALLBACKW;
      const LRESULT at = SendMessageW(s.combo, CB_INSERTSTRING, static_cast<WPARAM>(item->iItem),
                                      reinterpret_cast<LPARAM>(text ? item->pszText : u""));
      if (at >= 0 && (item->mask & CBEIF_LPARAM))
        SendMessageW(s.combo, CB_SETITEMDATA, static_cast<WPARAM>(at), item->lParam);
      return at;
    }
    case WM_COMMAND:
      // From the inner combo: the user's choice and typing, under our id.
      if (reinterpret_cast<HWND>(lParam) == s.combo) {
        const UINT code = HIWORD(wParam);
        if (code == CBN_EDITCHANGE) {
          UI_LOCK();
          States()[hwnd].changed = true;
        }
        if (code == CBN_SELCHANGE || code == CBN_EDITCHANGE) Command(hwnd, code);
      }
      return 0;
    case WM_NCDESTROY:
      return DropControlState<ComboEx>(hwnd, msg, wParam, lParam);
    default:
      // The combo box messages are the inner combo's, and so is a choice made
      // in the open list (the test driver's kComboChoose).
      if (((msg >= CB_LIMITTEXT && msg <= 0x0166) || msg == kComboChoose) && s.combo)
        return SendMessageW(s.combo, msg, wParam, lParam);
      return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
}

}  // namespace

void RegisterComboBoxExClass() { RegisterSystemClass(WC_COMBOBOXEX, &ComboExProc, nullptr); }

}  // namespace platform::ui
