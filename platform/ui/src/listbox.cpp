// The list box: rows of text (tabbed into columns at its tab stops when it
// has LBS_USETABSTOPS), one selected row shown inverted. With LBS_NOTIFY a
// tap that changes the selection tells the parent LBN_SELCHANGE, and a
// second tap on the same row within the double-click time LBN_DBLCLK;
// setting the selection by message tells nothing.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "control_state.h"
#include "controls.h"
#include "items.h"
#include "internal.h"
#include "platform/ticks.h"
#include "text.h"

namespace platform::ui {
namespace {

// Keeps one List per window handle and answers the LISTBOX window's messages from it. Item
// messages change the rows through the helpers shared with the combo box, which also keep the
// selection in step, and then invalidate the window. WM_PAINT later draws from a copy of that
// state, passing each row through DrawTabbed. The state is read and written under UI_LOCK, because
// the map is shared by the list boxes of the process.
constexpr int kRowHeight = 16;
constexpr DWORD kDoubleTapMs = 500;

using Row = ListItem;

// Row indexes in here are zero-based, and -1 in sel or lastTapRow means none. top is the first row
// drawn, and redraw holds the last WM_SETREDRAW setting.
struct List {
  std::vector<Row> rows;
  int sel = -1;
  int top = 0;
  std::vector<int> stops;  // pixels; empty: every 32 dialog units
  int lastTapRow = -1;
  DWORD lastTapTick = 0;
  bool redraw = true;
};

// Looking up a handle with [] makes a default List the first time, so no creation message has to
// set one up. Callers hold UI_LOCK while they use the reference.
std::map<HWND, List>& Lists() { return ControlStates<List>(); }

// WPARAM is unsigned; going through INT_PTR turns an index sent as -1 back into -1, which the
// range checks then see as negative.
int At(WPARAM w) { return static_cast<int>(static_cast<INT_PTR>(w)); }

// Dialog units across to pixels: 7 pixels per 4 units.
int UnitsToPixels(int units) { return (units * 7 + 2) / 4; }

// Draws the text piece by piece, each starting at the stop its tab reached and clipped by the
// box's right edge. Without tabs the whole text is drawn in one go.
void DrawTabbed(HDC hdc, const std::u16string& text, const RECT& box, const std::vector<int>& stops, bool tabs) {
  if (!tabs) {
    DrawOneLine(hdc, text, box, 0, true);
    return;
  }
  int x = box.left;
  std::size_t start = 0;
  std::size_t column = 0;
  while (true) {
    const std::size_t tab = text.find(u'\t', start);
    const std::u16string piece = text.substr(start, tab == std::u16string::npos ? std::u16string::npos : tab - start);
    RECT cell{x, box.top, box.right, box.bottom};
    DrawOneLine(hdc, piece, cell, 0, true);
    if (tab == std::u16string::npos) break;
    SIZE extent{};
    GetTextExtentPoint32W(hdc, piece.c_str(), static_cast<int>(piece.size()), &extent);
    const int end = x + extent.cx;
    // The next stop past the text just drawn.
    int next = 0;
    // column carries over between tabs, so a stop that was passed is not tried again. Past the set
    // stops, further ones follow every 32 units, which is 56 pixels: with no stops set, text
    // ending 60 pixels in skips 56 and continues at 112. Text ending exactly on a stop moves to
    // the following one.
    for (;;) {
      const int stop = column < stops.size() ? box.left + stops[column]
                                             : box.left + (stops.empty() ? UnitsToPixels(32) * static_cast<int>(column + 1)
                                                                         : stops.back() + UnitsToPixels(32) * static_cast<int>(column + 1 - stops.size()));
      ++column;
      if (stop > end) {
        next = stop;
        break;
      }
    }
    x = next;
    start = tab + 1;
  }
}

LRESULT ListBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  WindowPtr w = Get(hwnd);
  if (!w) return 0;
  switch (msg) {
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_ERASEBKGND:
      // Claims the background as erased, since WM_PAINT fills the whole client area itself.
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC hdc = BeginPaint(hwnd, &ps);
      RECT r;
      GetClientRect(hwnd, &r);
      List l;
      HFONT font = nullptr;
      {
        UI_LOCK();
        // Copies the rows so that the drawing below runs after this block's lock is released and
        // cannot see them change midway.
        l = Lists()[hwnd];
        font = w->font;
      }
      FillBoxColor(hdc, r, GetSysColor(COLOR_WINDOW));
      HGDIOBJ oldFont = font ? SelectObject(hdc, font) : nullptr;
      SetBkMode(hdc, TRANSPARENT);
      const bool tabs = (w->style & LBS_USETABSTOPS) != 0;
      // Rows start at y 1 and stop one pixel short of the bottom, leaving room for the frame. The
      // last row may be cut: in a client area 100 high, the row at 97 gets only 2 pixels.
      for (int i = l.top, y = 1; i < static_cast<int>(l.rows.size()) && y < r.bottom - 1; ++i, y += kRowHeight) {
        RECT row{1, y, r.right - 1, std::min(y + kRowHeight, static_cast<int>(r.bottom) - 1)};
        const bool chosen = i == l.sel;
        if (chosen) FillBoxColor(hdc, row, GetSysColor(COLOR_HIGHLIGHT));
        SetTextColor(hdc, chosen ? GetSysColor(COLOR_HIGHLIGHTTEXT)
                                 : (w->enabled ? GetSysColor(COLOR_WINDOWTEXT) : GetSysColor(COLOR_BTNSHADOW)));
        RECT box{row.left + 2, row.top, row.right, row.bottom};
        DrawTabbed(hdc, l.rows[static_cast<std::size_t>(i)].text, box, l.stops, tabs);
      }
      if (oldFont) SelectObject(hdc, oldFont);
      HGDIOBJ oldPen = SelectObject(hdc, GetStockObject(BLACK_PEN));
      HGDIOBJ oldBrush = SelectObject(hdc, GetStockObject(NULL_BRUSH));
      // Drawn last with a hollow brush, so the frame goes round the rows without covering them.
      Rectangle(hdc, r.left, r.top, r.right, r.bottom);
      SelectObject(hdc, oldBrush);
      SelectObject(hdc, oldPen);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_LBUTTONDOWN: {
      if (!w->enabled) return 0;
      SetFocus(hwnd);
      int row = -1;
      bool changed = false, twice = false;
      {
        UI_LOCK();
        List& l = Lists()[hwnd];
        row = l.top + (GET_Y_LPARAM(lParam) - 1) / kRowHeight;
        // The check for y below 1 is needed because division truncates towards zero: y 0 would
        // give (0 - 1) / 16 = 0 and pick the top row. A tap below the last row takes the focus but
        // leaves the selection alone.
        if (GET_Y_LPARAM(lParam) < 1 || row >= static_cast<int>(l.rows.size())) return 0;
        const DWORD now = GetTickCount();
        // The unsigned subtraction stays right when the tick count wraps round.
        twice = row == l.lastTapRow && now - l.lastTapTick <= kDoubleTapMs;
        // A completed double tap forgets its row, so a third quick tap starts a new pair instead
        // of counting as another double.
        l.lastTapRow = twice ? -1 : row;
        l.lastTapTick = now;
        changed = l.sel != row;
        l.sel = row;
      }
      InvalidateRect(hwnd, nullptr, FALSE);
      // The parent is told after the block above has released its lock and stored the new
      // selection, so a handler that asks for LB_GETCURSEL gets the tapped row.
      if (w->style & LBS_NOTIFY) {
        if (changed)
          SendMessageW(w->parent, WM_COMMAND, MAKEWPARAM(w->id, LBN_SELCHANGE), reinterpret_cast<LPARAM>(hwnd));
        if (twice) SendMessageW(w->parent, WM_COMMAND, MAKEWPARAM(w->id, LBN_DBLCLK), reinterpret_cast<LPARAM>(hwnd));
      }
      return 0;
    }
    case WM_SETREDRAW: {
      UI_LOCK();
      Lists()[hwnd].redraw = wParam != 0;
      // Adding, deleting and clearing rows skip their invalidation while redraw is off, so turning
      // it on repaints once for all of them.
      if (wParam) InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    }
    case LB_ADDSTRING:
    case LB_INSERTSTRING: {
      UI_LOCK();
      List& l = Lists()[hwnd];
      const LRESULT at = InsertItem(l.rows, l.sel, msg == LB_ADDSTRING ? -1 : At(wParam), lParam);
      if (at != LB_ERR && l.redraw) InvalidateRect(hwnd, nullptr, FALSE);
      return at;
    }
    case LB_DELETESTRING: {
      UI_LOCK();
      List& l = Lists()[hwnd];
      const LRESULT left = EraseItem(l.rows, l.sel, At(wParam));
      if (left == LB_ERR) return LB_ERR;
      // Keeps top on an existing row: with top 5 and 5 rows left it becomes 4, and an emptied list
      // gives 0.
      l.top = std::min(l.top, std::max(0, static_cast<int>(l.rows.size()) - 1));
      if (l.redraw) InvalidateRect(hwnd, nullptr, FALSE);
      return left;
    }
    case LB_RESETCONTENT: {
      UI_LOCK();
      List& l = Lists()[hwnd];
      l.rows.clear();
      l.sel = -1;
      l.top = 0;
      if (l.redraw) InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    }
    case LB_GETCOUNT: {
      UI_LOCK();
      return static_cast<LRESULT>(Lists()[hwnd].rows.size());
    }
    case LB_SETCURSEL: {
      UI_LOCK();
      List& l = Lists()[hwnd];
      const int at = At(wParam);
      const bool valid = at >= 0 && at < static_cast<int>(l.rows.size());
      // An index out of range, -1 included, clears the selection and answers LB_ERR.
      l.sel = valid ? at : -1;
      InvalidateRect(hwnd, nullptr, FALSE);
      return valid ? at : LB_ERR;
    }
    case LB_GETCURSEL: {
      UI_LOCK();
      return Lists()[hwnd].sel;
    }
    case LB_GETTEXT:
    case LB_GETTEXTLEN: {
      UI_LOCK();
      // For LB_GETTEXT the caller's buffer must hold the text and its terminator; no size is
      // passed to check against.
      return ItemText(Lists()[hwnd].rows, At(wParam), lParam, msg == LB_GETTEXT);
    }
    case LB_SETITEMDATA:
    case LB_GETITEMDATA: {
      UI_LOCK();
      return ItemData(Lists()[hwnd].rows, At(wParam), lParam, msg == LB_SETITEMDATA);
    }
    case LB_SETTABSTOPS: {
      // Stops in dialog units; one stop sets a repeating distance.
      UI_LOCK();
      List& l = Lists()[hwnd];
      l.stops.clear();
      const auto* units = reinterpret_cast<const int*>(lParam);
      const int n = static_cast<int>(wParam);
      if (n == 1 && units) {
        // Each multiple is converted from units on its own, so rounding does not add up: 10 units
        // give 18 pixels and 20 give 35, not 36.
        for (int k = 1; k <= 32; ++k) l.stops.push_back(UnitsToPixels(units[0] * k));
      } else {
        for (int k = 0; units && k < n; ++k) l.stops.push_back(UnitsToPixels(units[k]));
      }
      InvalidateRect(hwnd, nullptr, FALSE);
      return TRUE;
    }
    case LB_SETTOPINDEX: {
      UI_LOCK();
      List& l = Lists()[hwnd];
      const int at = At(wParam);
      // The lower bound of 1 lets index 0 be set on an empty list.
      if (at < 0 || at >= std::max(1, static_cast<int>(l.rows.size()))) return LB_ERR;
      l.top = at;
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    }
    case LB_GETTOPINDEX: {
      UI_LOCK();
      return Lists()[hwnd].top;
    }
    case WM_NCDESTROY:
      return DropControlState<List>(hwnd, msg, wParam, lParam);
    default:
      return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
}

}  // namespace

void RegisterListBoxClass() { RegisterSystemClass(u"LISTBOX", &ListBoxProc, nullptr); }

}  // namespace platform::ui
