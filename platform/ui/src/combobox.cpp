// The drop-down list combo box: a closed box that shows the selected
// entry, and a list that a tap opens over the dialog below it (scrolled
// by the strip at its right when the entries do not fit). Choosing an
// entry tells the parent CBN_SELCHANGE; setting the selection by message
// tells nothing, as the program expects when it fills its lists.
// CBS_DROPDOWN makes it editable: an edit fills the box left of the arrow,
// holds the combo's text (choosing an entry puts its text there) and tells
// the parent CBN_EDITCHANGE as it is typed into. CBS_SORT keeps the entries
// in order of their texts, letters in any case. On a desktop the open list
// lies over the whole top-level window, not only the combo's parent.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "control_state.h"
#include "controls.h"
#include "items.h"
#include "internal.h"
#include "platform/ui_screen.h"
#include "text.h"

namespace platform::ui {
namespace {

constexpr int kClosedHeight = 20;
constexpr int kRowHeight = 16;
constexpr int kArrowWidth = 14;
constexpr int kStripWidth = 12;

using Entry = ListItem;

struct Combo {
  std::vector<Entry> entries;
  int sel = -1;
  bool redraw = true;
  bool focused = false;
  int dropHeight = 100;  // the created height: closed box and open list
  HWND list = nullptr;
  int top = 0;  // first row shown in the open list
  HWND edit = nullptr;  // CBS_DROPDOWN: the edit in the box
  WNDPROC editProc = nullptr;
};

bool Editable(const Window& w) { return (w.style & 0x3) == CBS_DROPDOWN; }

HWND EditOf(HWND combo) {
  UI_LOCK();
  auto it = ControlStates<Combo>().find(combo);
  return it == ControlStates<Combo>().end() ? nullptr : it->second.edit;
}

std::map<HWND, Combo>& Combos() { return ControlStates<Combo>(); }

// The list window's combo box.
std::map<HWND, HWND>& Owners() {
  static auto* owners = new std::map<HWND, HWND>;
  return *owners;
}

std::u16string Lower(std::u16string s) {
  for (char16_t& c : s) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  }
  return s;
}

void Repaint(HWND hwnd, const Combo& c) {
  if (c.redraw) InvalidateRect(hwnd, nullptr, FALSE);
}

int VisibleRows(HWND list) {
  RECT r{};
  GetClientRect(list, &r);
  return std::max(1, static_cast<int>((r.bottom - 2) / kRowHeight));
}

void CloseList(HWND combo) {
  HWND list = nullptr;
  {
    UI_LOCK();
    auto it = Combos().find(combo);
    if (it == Combos().end()) return;
    list = it->second.list;
    it->second.list = nullptr;
    if (list) Owners().erase(list);
  }
  if (list) DestroyWindow(list);
}

// Chooses an entry as a tap in the open list does.
void Choose(HWND combo, int index) {
  WindowPtr w = Get(combo);
  if (!w) return;
  {
    UI_LOCK();
    Combo& c = Combos()[combo];
    if (index < 0 || index >= static_cast<int>(c.entries.size())) return;
    c.sel = index;
  }
  CloseList(combo);
  if (HWND edit = EditOf(combo)) {
    std::u16string text;
    {
      UI_LOCK();
      text = Combos()[combo].entries[static_cast<std::size_t>(index)].text;
    }
    SetWindowTextW(edit, text.c_str());
  }
  InvalidateRect(combo, nullptr, FALSE);
  SendMessageW(w->parent, WM_COMMAND, MAKEWPARAM(w->id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
}

// The window the open list is a child of: the combo's parent on the
// handheld, the top-level window on a desktop, where a list is never cut
// off at the edge of a page inside it.
HWND ListHost(HWND combo, const Window& w) { return Screen::Desktop() ? TopLevelOf(combo) : w.parent; }

void OpenList(HWND combo) {
  WindowPtr w = Get(combo);
  if (!w) return;
  const HWND host = ListHost(combo, *w);
  RECT r = w->rect;
  if (host != w->parent) MapWindowPoints(w->parent, host, reinterpret_cast<POINT*>(&r), 2);
  RECT parentClient{};
  GetClientRect(host, &parentClient);
  int rows = 0;
  int sel = -1;
  {
    UI_LOCK();
    Combo& c = Combos()[combo];
    rows = static_cast<int>(c.entries.size());
    sel = c.sel;
  }
  const int room = std::max(kRowHeight + 2, Combos()[combo].dropHeight - kClosedHeight);
  int height = std::min(std::max(1, rows) * kRowHeight + 2, room);
  // Below the box when a few rows fit there (fewer rows then, with the
  // strip), else above it where there is more room: never over the box.
  const int below = static_cast<int>(parentClient.bottom - r.bottom), above = static_cast<int>(r.top);
  const auto rowsIn = [](int pixels) { return std::max(1, (pixels - 2) / kRowHeight) * kRowHeight + 2; };
  int top = r.bottom;
  if (height > below) {
    if (below >= std::min(height, 4 * kRowHeight + 2) || below >= above) {
      height = std::min(height, rowsIn(below));
    } else {
      height = std::min(height, rowsIn(above));
      top = std::max(0, static_cast<int>(r.top) - height);
    }
  }
  HWND list = CreateWindowExW(0, u"ComboLBox", u"", WS_CHILD | WS_VISIBLE, r.left, top, r.right - r.left, height,
                              host, nullptr, nullptr, nullptr);
  if (!list) return;
  // A new child starts beneath its siblings; the open list shows over them.
  SetWindowPos(list, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  UI_LOCK();
  Combo& c = Combos()[combo];
  c.list = list;
  const int visible = VisibleRows(list);
  c.top = std::clamp(sel - visible + 1, 0, std::max(0, rows - visible));
  Owners()[list] = combo;
}

void PaintCombo(HWND hwnd, const Window& w) {
  PAINTSTRUCT ps;
  HDC hdc = BeginPaint(hwnd, &ps);
  RECT r;
  GetClientRect(hwnd, &r);
  std::u16string text;
  bool focused = false;
  HFONT font = nullptr;
  {
    UI_LOCK();
    const Combo& c = Combos()[hwnd];
    if (c.sel >= 0 && c.sel < static_cast<int>(c.entries.size())) text = c.entries[static_cast<std::size_t>(c.sel)].text;
    focused = c.focused;
    font = w.font;
  }
  HBRUSH brush = AskColours(hwnd, WM_CTLCOLOREDIT, hdc, GetSysColor(COLOR_WINDOWTEXT), GetSysColor(COLOR_WINDOW));
  const COLORREF parentInk = GetTextColor(hdc);
  if (brush) {
    FillBox(hdc, r, brush);
  } else {
    FillBoxColor(hdc, r, GetSysColor(COLOR_WINDOW));
  }
  HGDIOBJ oldPen = SelectObject(hdc, GetStockObject(BLACK_PEN));
  HGDIOBJ oldBrush = SelectObject(hdc, GetStockObject(NULL_BRUSH));
  Rectangle(hdc, r.left, r.top, r.right, r.bottom);
  const RECT arrow{r.right - kArrowWidth, r.top, r.right, r.bottom};
  FillBoxColor(hdc, RECT{arrow.left, arrow.top + 1, arrow.right - 1, arrow.bottom - 1}, GetSysColor(COLOR_BTNFACE));
  MoveToEx(hdc, arrow.left, arrow.top, nullptr);
  LineTo(hdc, arrow.left, arrow.bottom);
  const int cx = (arrow.left + arrow.right) / 2, cy = (arrow.top + arrow.bottom) / 2 - 1;
  for (int i = 0; i < 4; ++i) {
    MoveToEx(hdc, cx - 3 + i, cy + i - 1, nullptr);
    LineTo(hdc, cx + 4 - i, cy + i - 1);
  }
  SelectObject(hdc, oldBrush);
  SelectObject(hdc, oldPen);
  HGDIOBJ oldFont = font ? SelectObject(hdc, font) : nullptr;
  SetBkMode(hdc, TRANSPARENT);
  SetTextColor(hdc, !w.enabled ? GetSysColor(COLOR_BTNSHADOW) : brush ? parentInk : GetSysColor(COLOR_WINDOWTEXT));
  RECT box{r.left + 3, r.top + 1, arrow.left - 2, r.bottom - 1};
  if (!Editable(w)) DrawOneLine(hdc, text, box, 0, true, true);  // an editable one's edit shows its text
  if (focused) DrawFocusFrame(hdc, RECT{r.left + 2, r.top + 2, arrow.left - 1, r.bottom - 2});
  if (oldFont) SelectObject(hdc, oldFont);
  EndPaint(hwnd, &ps);
}

// The editable combo's edit: losing the focus to anything but its combo
// closes the open list, as the combo's own focus loss does.
LRESULT EditInBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  HWND combo = GetParent(hwnd);
  WNDPROC base = nullptr;
  {
    UI_LOCK();
    auto it = ControlStates<Combo>().find(combo);
    if (it != ControlStates<Combo>().end()) base = it->second.editProc;
  }
  if (msg == WM_KILLFOCUS && reinterpret_cast<HWND>(wParam) != combo) CloseList(combo);
  return base ? CallWindowProcW(base, hwnd, msg, wParam, lParam) : DefWindowProcW(hwnd, msg, wParam, lParam);
}

void MakeEdit(HWND combo, const Window& w, int width) {
  HWND edit = CreateWindowExW(0, u"EDIT", w.text.c_str(), WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 1, 1,
                              std::max(1, width - kArrowWidth - 1), kClosedHeight - 2, combo,
                              reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(kComboEditId)), nullptr, nullptr);
  if (!edit) return;
  auto base = reinterpret_cast<WNDPROC>(SetWindowLongW(edit, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&EditInBoxProc)));
  UI_LOCK();
  Combo& c = Combos()[combo];
  c.edit = edit;
  c.editProc = base;
}

LRESULT ComboProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  WindowPtr w = Get(hwnd);
  if (!w) return 0;
  HWND edit = EditOf(hwnd);
  switch (msg) {
    case WM_CREATE: {
      const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
      {
        UI_LOCK();
        Combos()[hwnd].dropHeight = cs->cy;
      }
      SetWindowPos(hwnd, nullptr, 0, 0, cs->cx, std::min(cs->cy, kClosedHeight), SWP_NOMOVE | SWP_NOZORDER);
      if (Editable(*w)) MakeEdit(hwnd, *w, cs->cx);
      return 0;
    }
    case WM_SIZE:
      if (edit) MoveWindow(edit, 1, 1, std::max(1, LOWORD(lParam) - kArrowWidth - 1), kClosedHeight - 2, TRUE);
      return 0;
    case WM_SETFONT:
      if (edit) SendMessageW(edit, WM_SETFONT, wParam, lParam);
      return DefWindowProcW(hwnd, msg, wParam, lParam);
    case WM_SETTEXT:
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
    case EM_LIMITTEXT:
    case EM_SETSEL:
    case EM_SETREADONLY:
      // An editable combo's text is its edit's.
      if (edit) return SendMessageW(edit, msg, wParam, lParam);
      return DefWindowProcW(hwnd, msg, wParam, lParam);
    case CB_LIMITTEXT:
      return edit ? SendMessageW(edit, EM_LIMITTEXT, wParam, 0) : TRUE;
    case WM_COMMAND:
      // The edit typed into: the combo's text changed.
      if (edit && reinterpret_cast<HWND>(lParam) == edit && HIWORD(wParam) == EN_CHANGE)
        SendMessageW(w->parent, WM_COMMAND, MAKEWPARAM(w->id, CBN_EDITCHANGE), reinterpret_cast<LPARAM>(hwnd));
      return 0;
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      PaintCombo(hwnd, *w);
      return 0;
    case WM_LBUTTONDOWN: {
      if (!w->enabled) return 0;
      SetFocus(hwnd);
      bool open = false;
      {
        UI_LOCK();
        open = Combos()[hwnd].list != nullptr;
      }
      if (open) {
        CloseList(hwnd);
      } else {
        OpenList(hwnd);
      }
      return 0;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
      // An editable combo's focus is in its edit.
      if (msg == WM_SETFOCUS && edit) {
        SetFocus(edit);
        return 0;
      }
      if (msg == WM_KILLFOCUS && edit && reinterpret_cast<HWND>(wParam) == edit) return 0;
      {
        UI_LOCK();
        Combos()[hwnd].focused = msg == WM_SETFOCUS;
      }
      // The list goes with the focus: to another control, or to a window
      // that comes up over the dialog and would otherwise show it poking
      // out over its own controls.
      if (msg == WM_KILLFOCUS) CloseList(hwnd);
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    }
    case WM_ENABLE:
      if (!wParam) CloseList(hwnd);
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_SHOWWINDOW:
      if (!wParam) CloseList(hwnd);
      return 0;
    case WM_SETREDRAW: {
      UI_LOCK();
      Combos()[hwnd].redraw = wParam != 0;
      if (wParam) InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    }
    case CB_ADDSTRING:
    case CB_INSERTSTRING: {
      UI_LOCK();
      Combo& c = Combos()[hwnd];
      int at = msg == CB_ADDSTRING ? -1 : static_cast<int>(static_cast<INT_PTR>(wParam));
      if (msg == CB_ADDSTRING && (w->style & CBS_SORT) && lParam)
        at = SortedPlace(c.entries, reinterpret_cast<const char16_t*>(lParam));
      return InsertItem(c.entries, c.sel, at, lParam);
    }
    case CB_FINDSTRING:
    case CB_SELECTSTRING: {
      if (!lParam) return CB_ERR;
      int found = -1;
      {
        UI_LOCK();
        Combo& c = Combos()[hwnd];
        found = FindPrefix(c.entries, static_cast<int>(static_cast<INT_PTR>(wParam)),
                           reinterpret_cast<const char16_t*>(lParam));
      }
      if (found >= 0 && msg == CB_SELECTSTRING) SendMessageW(hwnd, CB_SETCURSEL, static_cast<WPARAM>(found), 0);
      return found >= 0 ? found : CB_ERR;
    }
    case CB_DELETESTRING: {
      UI_LOCK();
      Combo& c = Combos()[hwnd];
      const LRESULT left = EraseItem(c.entries, c.sel, static_cast<int>(static_cast<INT_PTR>(wParam)));
      if (left != CB_ERR) Repaint(hwnd, c);
      return left;
    }
    case CB_RESETCONTENT: {
      UI_LOCK();
      Combo& c = Combos()[hwnd];
      c.entries.clear();
      c.sel = -1;
      Repaint(hwnd, c);
      return 0;
    }
    case CB_GETCOUNT: {
      UI_LOCK();
      return static_cast<LRESULT>(Combos()[hwnd].entries.size());
    }
    case CB_SETCURSEL: {
      std::u16string text;
      bool valid = false;
      int at = 0;
      {
        UI_LOCK();
        Combo& c = Combos()[hwnd];
        at = static_cast<int>(static_cast<INT_PTR>(wParam));
        valid = at >= 0 && at < static_cast<int>(c.entries.size());
        c.sel = valid ? at : -1;
        if (valid) text = c.entries[static_cast<std::size_t>(at)].text;
        Repaint(hwnd, c);
      }
      if (edit) SetWindowTextW(edit, text.c_str());
      return valid ? at : CB_ERR;
    }
    case CB_GETCURSEL: {
      UI_LOCK();
      return Combos()[hwnd].sel;
    }
    case CB_GETLBTEXT:
    case CB_GETLBTEXTLEN: {
      UI_LOCK();
      return ItemText(Combos()[hwnd].entries, static_cast<int>(static_cast<INT_PTR>(wParam)), lParam,
                      msg == CB_GETLBTEXT);
    }
    case CB_SETITEMDATA:
    case CB_GETITEMDATA: {
      UI_LOCK();
      return ItemData(Combos()[hwnd].entries, static_cast<int>(static_cast<INT_PTR>(wParam)), lParam,
                      msg == CB_SETITEMDATA);
    }
    case CB_FINDSTRINGEXACT: {
      if (!lParam) return CB_ERR;
      UI_LOCK();
      const Combo& c = Combos()[hwnd];
      const int n = static_cast<int>(c.entries.size());
      const std::u16string want = Lower(reinterpret_cast<const char16_t*>(lParam));
      // The search starts after `start` and wraps round to it.
      int start = static_cast<int>(static_cast<INT_PTR>(wParam));
      if (start < -1 || start >= n) start = -1;
      for (int k = 1; k <= n; ++k) {
        const int i = (start + k) % n;
        if (Lower(c.entries[static_cast<std::size_t>(i)].text) == want) return i;
      }
      return CB_ERR;
    }
    case CB_GETDROPPEDSTATE: {
      UI_LOCK();
      return Combos()[hwnd].list != nullptr ? TRUE : FALSE;
    }
    case CB_SHOWDROPDOWN: {
      bool open = false;
      {
        UI_LOCK();
        open = Combos()[hwnd].list != nullptr;
      }
      if (wParam && !open) OpenList(hwnd);
      if (!wParam && open) CloseList(hwnd);
      return TRUE;
    }
    case kComboChoose:
      Choose(hwnd, static_cast<int>(static_cast<INT_PTR>(wParam)));
      return 0;
    case WM_DESTROY:
      CloseList(hwnd);
      return 0;
    case WM_NCDESTROY:
      return DropControlState<Combo>(hwnd, msg, wParam, lParam);
    default:
      return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
}

// The open list: rows from the combo's first shown entry, the selected
// one inverted; a strip at the right scrolls when the entries overflow.
LRESULT ListProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC hdc = BeginPaint(hwnd, &ps);
      RECT r;
      GetClientRect(hwnd, &r);
      std::vector<std::u16string> rows;
      int sel = -1, top = 0;
      HFONT font = nullptr;
      HWND combo = nullptr;
      {
        UI_LOCK();
        auto it = Owners().find(hwnd);
        if (it != Owners().end()) {
          combo = it->second;
          const Combo& c = Combos()[it->second];
          for (const Entry& e : c.entries) rows.push_back(e.text);
          sel = c.sel;
          top = c.top;
          if (WindowPtr cw = Get(it->second)) font = cw->font;
        }
      }
      // The combo's parent colours the open list as it colours its boxes
      // (WM_CTLCOLORLISTBOX, naming the list); no answer keeps the own look.
      HBRUSH brush = nullptr;
      if (HWND parent = combo ? GetParent(combo) : nullptr)
        brush = reinterpret_cast<HBRUSH>(SendMessageW(parent, WM_CTLCOLORLISTBOX, reinterpret_cast<WPARAM>(hdc),
                                                      reinterpret_cast<LPARAM>(hwnd)));
      const COLORREF ink = brush ? GetTextColor(hdc) : GetSysColor(COLOR_WINDOWTEXT);
      if (brush) {
        FillBox(hdc, r, brush);
      } else {
        FillBoxColor(hdc, r, GetSysColor(COLOR_WINDOW));
      }
      const int visible = VisibleRows(hwnd);
      const bool overflow = static_cast<int>(rows.size()) > visible;
      const int textRight = overflow ? r.right - kStripWidth : r.right;
      HGDIOBJ oldFont = font ? SelectObject(hdc, font) : nullptr;
      SetBkMode(hdc, TRANSPARENT);
      for (int i = 0; i < visible && top + i < static_cast<int>(rows.size()); ++i) {
        RECT row{r.left + 1, r.top + 1 + i * kRowHeight, textRight - 1, r.top + 1 + (i + 1) * kRowHeight};
        const bool chosen = top + i == sel;
        if (chosen) FillBoxColor(hdc, row, GetSysColor(COLOR_HIGHLIGHT));
        SetTextColor(hdc, chosen ? GetSysColor(COLOR_HIGHLIGHTTEXT) : ink);
        RECT box{row.left + 2, row.top, row.right, row.bottom};
        DrawOneLine(hdc, rows[static_cast<std::size_t>(top + i)], box, 0, true);
      }
      if (oldFont) SelectObject(hdc, oldFont);
      HGDIOBJ oldPen = SelectObject(hdc, GetStockObject(BLACK_PEN));
      HGDIOBJ oldBrush = SelectObject(hdc, GetStockObject(NULL_BRUSH));
      Rectangle(hdc, r.left, r.top, r.right, r.bottom);
      if (overflow) {
        const int mid = (r.top + r.bottom) / 2;
        FillBoxColor(hdc, RECT{textRight, r.top + 1, r.right - 1, r.bottom - 1}, GetSysColor(COLOR_BTNFACE));
        MoveToEx(hdc, textRight, r.top, nullptr);
        LineTo(hdc, textRight, r.bottom);
        MoveToEx(hdc, textRight, mid, nullptr);
        LineTo(hdc, r.right, mid);
        const int cx = (textRight + r.right) / 2;
        for (int i = 0; i < 3; ++i) {
          MoveToEx(hdc, cx - i, r.top + 5 + i, nullptr);
          LineTo(hdc, cx + i + 1, r.top + 5 + i);
          MoveToEx(hdc, cx - i, r.bottom - 6 - i, nullptr);
          LineTo(hdc, cx + i + 1, r.bottom - 6 - i);
        }
      }
      SelectObject(hdc, oldBrush);
      SelectObject(hdc, oldPen);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_LBUTTONDOWN: {
      HWND combo = nullptr;
      int index = -1;
      {
        UI_LOCK();
        auto it = Owners().find(hwnd);
        if (it == Owners().end()) return 0;
        combo = it->second;
        Combo& c = Combos()[combo];
        RECT r;
        GetClientRect(hwnd, &r);
        const int visible = VisibleRows(hwnd);
        const int n = static_cast<int>(c.entries.size());
        const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
        if (n > visible && x >= r.right - kStripWidth) {
          c.top = std::clamp(c.top + (y < (r.top + r.bottom) / 2 ? -1 : 1), 0, n - visible);
          InvalidateRect(hwnd, nullptr, FALSE);
          return 0;
        }
        const int row = (y - 1) / kRowHeight;
        if (row < 0 || row >= visible || c.top + row >= n) return 0;
        index = c.top + row;
      }
      Choose(combo, index);
      return 0;
    }
    default:
      return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
}

}  // namespace

bool CloseDroppedLists(HWND dialog) {
  std::vector<HWND> open;
  {
    UI_LOCK();
    for (const auto& [list, combo] : Owners()) {
      for (HWND h = combo; h;) {
        WindowPtr w = Get(h);
        if (!w || !IsChild(*w)) break;
        h = w->parent;
        if (h == dialog) {
          open.push_back(combo);
          break;
        }
      }
    }
  }
  for (HWND combo : open) {
    CloseList(combo);
    InvalidateRect(combo, nullptr, FALSE);
  }
  return !open.empty();
}

void CloseListsMissedBy(HWND target) {
  std::vector<HWND> missed;
  {
    UI_LOCK();
    for (const auto& [list, combo] : Owners()) {
      if (target != list && target != combo) missed.push_back(combo);
    }
  }
  for (HWND combo : missed) PostMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
}

void RegisterComboBoxClass() {
  RegisterSystemClass(u"COMBOBOX", &ComboProc, nullptr);
  RegisterSystemClass(u"ComboLBox", &ListProc, nullptr);
}

}  // namespace platform::ui
