// The edit control: single-line or multi-line text, left or centred,
// read-only or typed into by WM_CHAR with a caret at the end. A change by
// typing tells the parent EN_CHANGE; WM_SETTEXT, as the program sets it,
// tells nothing. A selection (EM_SETSEL; 0, -1 is all of it) is shown
// inverted, and typing, Backspace or Delete replace it. A multi-line edit
// with WS_VSCROLL scrolls its wrapped lines by the strip at its right edge,
// the wheel and EM_LINESCROLL. The background and ink are the parent's
// answer to WM_CTLCOLOREDIT (WM_CTLCOLORSTATIC while read-only or
// disabled), the own look when it answers nothing.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "control_state.h"
#include "controls.h"
#include "internal.h"
#include "strip.h"
#include "text.h"

namespace platform::ui {
namespace {

// EditProc answers the messages of the EDIT class, with the text held in Window::text and the rest
// in an EditState per HWND, made at its first lookup and dropped at WM_NCDESTROY. Wrapped lines
// are not stored: LayOut and Paint wrap the current text anew, so the stored top is clamped again
// when it is drawn. Scrolling copies the text under UI_LOCK, measures without it, then locks again
// in ScrollTo to store the new top. Typing changes the text through Replace under the lock, and
// Changed tells the parent after the lock is released.
struct EditState {
  int limit = 0x7FFE;
  bool focused = false;
  // Offsets into Window::text, the end exclusive. Paint and Replace also compare selEnd with the
  // length of the text before they cut with it.
  int selStart = 0;  // a selection when selStart < selEnd
  int selEnd = 0;
  int top = 0;  // the first wrapped line shown (multi-line with WS_VSCROLL)
  // Set by StripTap when a press takes the thumb, read by each move, cleared on release; kNone in
  // strip means no drag.
  ThumbHold hold;
};

std::map<HWND, EditState>& Edits() { return ControlStates<EditState>(); }

// Both styles are needed: a single-line edit with WS_VSCROLL gets no strip and is drawn from its
// first line.
bool Scrolls(const Window& w) { return (w.style & ES_MULTILINE) && (w.style & WS_VSCROLL); }

// The strip lies inside the client area, so LayOut and Paint take the same kStripWidth off the
// width they wrap to.
RECT StripOf(const RECT& r) { return {r.right - kStripWidth, r.top, r.right, r.bottom}; }

// The wrapped lines of a multi-line edit and how many show.
struct Layout {
  std::vector<std::u16string> lines;
  int visible = 1;
  int lineHeight = 1;
};

Layout LayOut(HWND hwnd, const Window& w, const std::u16string& text) {
  Layout l;
  HDC hdc = GetDC(hwnd);
  // The wrap depends on character widths, so the control's own font must be in the DC before
  // WrapText and LineHeight.
  HGDIOBJ old = w.font ? SelectObject(hdc, w.font) : nullptr;
  RECT r;
  GetClientRect(hwnd, &r);
  const int right = Scrolls(w) ? r.right - kStripWidth : r.right;
  l.lines = WrapText(hdc, text, right - 2 - (r.left + 2));
  // At least 1, since the next line divides by it.
  l.lineHeight = std::max(1, LineHeight(hdc));
  l.visible = std::max(1, static_cast<int>(r.bottom - r.top - 2) / l.lineHeight);
  if (old) SelectObject(hdc, old);
  ReleaseDC(hwnd, hdc);
  return l;
}

// Takes any line number as top and lets ClampTop bring it into range. It repaints only when the
// stored top changes, so scrolling on at either end costs no paint. It takes UI_LOCK itself, and
// its callers here have let go of theirs.
void ScrollTo(HWND hwnd, const Window& w, int top) {
  std::u16string text;
  {
    UI_LOCK();
    text = w.text;
  }
  const Layout l = LayOut(hwnd, w, text);
  UI_LOCK();
  EditState& e = Edits()[hwnd];
  const int clamped = ClampTop(top, static_cast<int>(l.lines.size()), l.visible);
  if (clamped != e.top) {
    e.top = clamped;
    InvalidateRect(hwnd, nullptr, FALSE);
  }
}

void Paint(HWND hwnd, Window& w) {
  PAINTSTRUCT ps;
  HDC hdc = BeginPaint(hwnd, &ps);
  RECT r;
  GetClientRect(hwnd, &r);
  const bool readOnly = (w.style & ES_READONLY) != 0;
  const COLORREF back = readOnly || !w.enabled ? GetSysColor(COLOR_STATIC) : GetSysColor(COLOR_WINDOW);
  HBRUSH brush = AskColours(hwnd, readOnly || !w.enabled ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT, hdc,
                            GetSysColor(COLOR_WINDOWTEXT), back);
  // Read straight after AskColours, because the parent answers by setting the text colour on this
  // DC. It counts as the ink only if a brush came back too.
  const COLORREF parentInk = GetTextColor(hdc);
  if (brush) {
    FillBox(hdc, r, brush);
  } else {
    FillBoxColor(hdc, r, back);
  }
  HGDIOBJ oldPen = SelectObject(hdc, GetStockObject(BLACK_PEN));
  // The hollow brush makes Rectangle draw the frame alone and keep the background just filled.
  HGDIOBJ oldBrush = SelectObject(hdc, GetStockObject(NULL_BRUSH));
  Rectangle(hdc, r.left, r.top, r.right, r.bottom);
  SelectObject(hdc, oldBrush);
  SelectObject(hdc, oldPen);
  std::u16string text;
  EditState e;
  HFONT font = nullptr;
  {
    // One snapshot of text, font and state under the lock; the drawing below works on the copies.
    UI_LOCK();
    text = w.text;
    font = w.font;
    e = Edits()[hwnd];
  }
  HGDIOBJ old = font ? SelectObject(hdc, font) : nullptr;
  SetBkMode(hdc, TRANSPARENT);
  // A disabled edit is drawn in the shadow colour whatever ink the parent chose.
  const COLORREF ink = !w.enabled ? GetSysColor(COLOR_BTNSHADOW) : brush ? parentInk : GetSysColor(COLOR_WINDOWTEXT);
  SetTextColor(hdc, ink);
  const bool scrolls = Scrolls(w);
  RECT inner{r.left + 2, r.top + 1, (scrolls ? r.right - kStripWidth : r.right) - 2, r.bottom - 1};
  const int align = (w.style & ES_CENTER) ? 1 : 0;
  // Offsets that reach past the end of the text count as no selection, which keeps the substr
  // calls below in range.
  const bool selected = e.selStart < e.selEnd && e.selEnd <= static_cast<int>(text.size());
  if (w.style & ES_MULTILINE) {
    const std::vector<std::u16string> lines = WrapText(hdc, text, inner.right - inner.left);
    const int h = LineHeight(hdc);
    // The text or the width may have changed since top was stored, so it is clamped against the
    // lines just wrapped.
    const int top = scrolls ? ClampTop(e.top, static_cast<int>(lines.size()), std::max(1, (inner.bottom - inner.top) / h)) : 0;
    if (scrolls) {
      // Lines scroll inside the box, clear of the strip.
      HRGN clip = CreateRectRgn(inner.left, inner.top, inner.right, inner.bottom);
      SelectClipRgn(hdc, clip);
      // SelectClipRgn works with a copy of the region, so the handle can go at once.
      DeleteObject(clip);
    }
    int y = inner.top;
    for (std::size_t i = static_cast<std::size_t>(top); i < lines.size() && (!scrolls || y < inner.bottom); ++i, y += h) {
      if (selected) {
        SIZE size{};
        GetTextExtentPoint32W(hdc, lines[i].c_str(), static_cast<int>(lines[i].size()), &size);
        FillBoxColor(hdc, RECT{inner.left, y, inner.left + size.cx, y + h}, GetSysColor(COLOR_HIGHLIGHT));
        SetTextColor(hdc, GetSysColor(COLOR_HIGHLIGHTTEXT));
      }
      DrawOneLine(hdc, lines[i], RECT{inner.left, y, inner.right, y + h}, align, false);
      // Back to the normal ink, since a selected line leaves the highlight text colour in the DC.
      SetTextColor(hdc, ink);
    }
    // The strip lies outside the inner box, so the clip has to go before it is drawn.
    if (scrolls) SelectClipRgn(hdc, nullptr);
    if (scrolls) {
      DrawStrip(hdc, StripOf(r), static_cast<int>(lines.size()), std::max(1, (inner.bottom - inner.top) / h), top);
      // The box's frame round the strip too.
      HGDIOBJ pen = SelectObject(hdc, GetStockObject(BLACK_PEN));
      HGDIOBJ hollow = SelectObject(hdc, GetStockObject(NULL_BRUSH));
      Rectangle(hdc, r.left, r.top, r.right, r.bottom);
      SelectObject(hdc, hollow);
      SelectObject(hdc, pen);
    }
  } else if (selected) {
    // The text before, in and after the selection, the selection inverted.
    const std::u16string before = text.substr(0, static_cast<std::size_t>(e.selStart));
    const std::u16string in = text.substr(static_cast<std::size_t>(e.selStart), static_cast<std::size_t>(e.selEnd - e.selStart));
    SIZE whole{}, b{}, s{};
    GetTextExtentPoint32W(hdc, text.c_str(), static_cast<int>(text.size()), &whole);
    GetTextExtentPoint32W(hdc, before.c_str(), static_cast<int>(before.size()), &b);
    GetTextExtentPoint32W(hdc, in.c_str(), static_cast<int>(in.size()), &s);
    // Centred by the width of the whole text, so that the three pieces together stand where the
    // unselected text would. With inner from 2 to 98 and a text 40 wide, x0 is 30; 10 before and
    // 15 selected put the highlight from 40 to 55, and the rest starts at 55.
    const int x0 = align == 1 ? (inner.left + inner.right - whole.cx) / 2 : inner.left;
    const int h = LineHeight(hdc);
    const int y = inner.top + (inner.bottom - inner.top - h) / 2;
    FillBoxColor(hdc, RECT{x0 + b.cx, y, x0 + b.cx + s.cx, y + h}, GetSysColor(COLOR_HIGHLIGHT));
    TextOutW(hdc, x0, y, before.c_str(), static_cast<int>(before.size()));
    SetTextColor(hdc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    TextOutW(hdc, x0 + b.cx, y, in.c_str(), static_cast<int>(in.size()));
    SetTextColor(hdc, ink);
    const std::u16string after = text.substr(static_cast<std::size_t>(e.selEnd));
    TextOutW(hdc, x0 + b.cx + s.cx, y, after.c_str(), static_cast<int>(after.size()));
  } else {
    DrawOneLine(hdc, text, inner, align, true);
  }
  if (e.focused && !readOnly && !selected) {
    // The caret after the last character: the height of the box in a
    // single line, the height of the last wrapped line in several.
    std::u16string last = text;
    int top = inner.top + 1, bottom = inner.bottom - 1;
    if (w.style & ES_MULTILINE) {
      const std::vector<std::u16string> lines = WrapText(hdc, text, inner.right - inner.left);
      const int h = LineHeight(hdc);
      last = lines.empty() ? std::u16string() : lines.back();
      const int shown = scrolls ? ClampTop(e.top, static_cast<int>(lines.size()), std::max(1, (inner.bottom - inner.top) / h)) : 0;
      // Lines scrolled off above are taken away: with 6 lines, 2 of them scrolled off and a height
      // of 12, the caret starts 12 * (6 - 1 - 2) = 36 below the top of the box.
      top = inner.top + h * std::max(static_cast<int>(lines.size()) - 1 - shown, 0);
      bottom = std::min(top + h, static_cast<int>(inner.bottom) - 1);
    }
    // The clip is gone by now, so a caret on a line below the visible ones must be left out here.
    if (!scrolls || top < inner.bottom) {
      SIZE size{};
      GetTextExtentPoint32W(hdc, last.c_str(), static_cast<int>(last.size()), &size);
      // The right end of the centred text: from 2 to 98 with a width of 40 it is 70, which is the
      // text's left edge 30 plus 40.
      const int x = align == 1 ? (inner.left + inner.right + size.cx) / 2 : inner.left + size.cx;
      MoveToEx(hdc, x, top, nullptr);
      LineTo(hdc, x, bottom);
    }
  }
  if (old) SelectObject(hdc, old);
  EndPaint(hwnd, &ps);
}

// Replaces the selection (or appends at the caret, the end) with `with`;
// false when nothing changed.
bool Replace(Window& w, EditState& e, const std::u16string& with, bool backspace) {
  const int n = static_cast<int>(w.text.size());
  const bool selected = e.selStart < e.selEnd && e.selEnd <= n;
  if (selected) {
    // The selected characters leave room for the new ones: at a limit of 10, a full text with 3
    // selected still takes up to 3. Text that does not fit is refused whole, not shortened.
    const int room = e.limit - (n - (e.selEnd - e.selStart));
    if (static_cast<int>(with.size()) > room) return false;
    w.text.replace(static_cast<std::size_t>(e.selStart), static_cast<std::size_t>(e.selEnd - e.selStart), with);
  } else if (backspace) {
    if (w.text.empty()) return false;
    w.text.pop_back();
  } else {
    if (with.empty() || n + static_cast<int>(with.size()) > e.limit) return false;
    w.text += with;
  }
  // The old offsets mean nothing in the changed text; with no selection the caret is at the end
  // again.
  e.selStart = e.selEnd = 0;
  return true;
}

// Call it with UI_LOCK released, as both callers do, because SendMessageW runs the parent's code
// before it returns. Invalidating without erase is enough, since Paint fills the whole box.
void Changed(HWND hwnd, const Window& w) {
  InvalidateRect(hwnd, nullptr, FALSE);
  SendMessageW(w.parent, WM_COMMAND, MAKEWPARAM(w.id, EN_CHANGE), reinterpret_cast<LPARAM>(hwnd));
}

LRESULT EditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  WindowPtr w = Get(hwnd);
  if (!w) return 0;
  switch (msg) {
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_HASSETSEL;
    case WM_ERASEBKGND:
      // Claims the erase as done: Paint fills the background itself, and filling it twice would
      // flicker.
      return 1;
    case WM_PAINT:
      Paint(hwnd, *w);
      return 0;
    case WM_LBUTTONDOWN: {
      if (!w->enabled) return 0;
      SetFocus(hwnd);
      RECT r;
      GetClientRect(hwnd, &r);
      const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
      if (Scrolls(*w) && x >= r.right - kStripWidth) {
        std::u16string text;
        {
          UI_LOCK();
          text = w->text;
        }
        const Layout l = LayOut(hwnd, *w, text);
        int top = 0;
        {
          UI_LOCK();
          EditState& e = Edits()[hwnd];
          // StripTap gets the stored hold and returns the line to scroll to. If the press took the
          // thumb, the capture keeps moves coming when the pointer leaves the control.
          top = StripTap(StripOf(r), y, static_cast<int>(l.lines.size()), l.visible, e.top, e.hold);
          if (e.hold.strip != ThumbHold::kNone) SetCapture(hwnd);
        }
        // Outside the lock block, because ScrollTo measures the text again before it locks.
        ScrollTo(hwnd, *w, top);
      }
      return 0;
    }
    // The release is handled as one last move, so the thumb ends where the pointer was let go.
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP: {
      if (GetCapture() != hwnd) return 0;
      ThumbHold hold;
      {
        UI_LOCK();
        hold = Edits()[hwnd].hold;
      }
      // The capture alone does not prove a drag of the thumb; the hold must be set as well.
      if (hold.strip == ThumbHold::kNone) return 0;
      RECT r;
      GetClientRect(hwnd, &r);
      std::u16string text;
      {
        UI_LOCK();
        text = w->text;
      }
      const Layout l = LayOut(hwnd, *w, text);
      ScrollTo(hwnd, *w, StripDrag(StripOf(r), GET_Y_LPARAM(lParam), static_cast<int>(l.lines.size()), l.visible, hold));
      if (msg == WM_LBUTTONUP) {
        {
          UI_LOCK();
          Edits()[hwnd].hold = {};
        }
        ReleaseCapture();
      }
      return 0;
    }
    case WM_MOUSEWHEEL:
      if (!Scrolls(*w)) return DefWindowProcW(hwnd, msg, wParam, lParam);
      // One notch away from the user is a delta of 120 and gives -3, three lines up; -120 gives 3
      // lines down.
      SendMessageW(hwnd, EM_LINESCROLL, 0, -3 * GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA);
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
      UI_LOCK();
      Edits()[hwnd].focused = msg == WM_SETFOCUS;
      // Gaining or losing the focus shows or hides the caret, which Paint draws.
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    }
    case WM_SETTEXT: {
      {
        UI_LOCK();
        EditState& e = Edits()[hwnd];
        // The selection and top belong to the old text, so they are reset before DefWindowProcW
        // gets the new one.
        e.selStart = e.selEnd = 0;
        e.top = 0;
      }
      return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
    case WM_CHAR: {
      if ((w->style & ES_READONLY) || !w->enabled) return 0;
      const auto c = static_cast<char16_t>(wParam);
      // Control characters other than Backspace are swallowed, Enter and Tab among them, in a
      // multi-line edit too.
      if (c != u'\b' && c < u' ') return 0;
      {
        UI_LOCK();
        EditState& e = Edits()[hwnd];
        // Backspace goes in as an empty text with the flag set. When nothing changed, at the limit
        // or in an empty edit, the parent is not told.
        if (!Replace(*w, e, c == u'\b' ? std::u16string() : std::u16string(1, c), c == u'\b')) return 0;
      }
      Changed(hwnd, *w);
      return 0;
    }
    case WM_KEYDOWN: {
      // Delete takes the selection away (the caret stands at the end, so
      // there is nothing after it to delete).
      if (wParam != VK_DELETE || (w->style & ES_READONLY) || !w->enabled) return 0;
      {
        UI_LOCK();
        EditState& e = Edits()[hwnd];
        if (e.selStart >= e.selEnd || !Replace(*w, e, std::u16string(), false)) return 0;
      }
      Changed(hwnd, *w);
      return 0;
    }
    case EM_SETSEL: {
      UI_LOCK();
      EditState& e = Edits()[hwnd];
      const int n = static_cast<int>(w->text.size());
      // Through INT_PTR, so that a -1 sent as the unsigned wParam becomes negative again.
      const int start = static_cast<int>(static_cast<INT_PTR>(wParam));
      const int end = static_cast<int>(lParam);
      if (start < 0) {
        e.selStart = e.selEnd = 0;  // -1: no selection
      } else {
        // Both ends are held to the text and may come in either order. In a text of 5, 0 and -1
        // give 0 to 5, 4 and 2 give 2 to 4, and 9 and 12 give 5 to 5, which is no selection.
        const int a = std::min(start, n), b = end < 0 ? n : std::min(end, n);
        e.selStart = std::min(a, b);
        e.selEnd = std::max(a, b);
      }
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    }
    case EM_GETSEL: {
      UI_LOCK();
      const EditState& e = Edits()[hwnd];
      const bool any = e.selStart < e.selEnd;
      const int n = static_cast<int>(w->text.size());
      // Without a selection both values are the length of the text, where the caret stands.
      const DWORD s = static_cast<DWORD>(any ? e.selStart : n), t = static_cast<DWORD>(any ? e.selEnd : n);
      if (wParam) *reinterpret_cast<DWORD*>(wParam) = s;
      if (lParam) *reinterpret_cast<DWORD*>(lParam) = t;
      return MAKELRESULT(static_cast<int>(s), static_cast<int>(t));
    }
    case EM_LINESCROLL:
    case EM_SCROLL: {
      if (!Scrolls(*w)) return 0;
      std::u16string text;
      int top = 0;
      {
        UI_LOCK();
        text = w->text;
        top = Edits()[hwnd].top;
      }
      const Layout l = LayOut(hwnd, *w, text);
      // EM_LINESCROLL brings the number of lines in lParam, negative for up; its horizontal part
      // in wParam is not used.
      int by = static_cast<int>(lParam);
      if (msg == EM_SCROLL) {
        const WORD code = LOWORD(wParam);
        by = code == SB_LINEUP ? -1 : code == SB_LINEDOWN ? 1 : code == SB_PAGEUP ? -l.visible : code == SB_PAGEDOWN ? l.visible : 0;
      }
      // The step counts from the line really shown, not from a stored top that the text no longer
      // reaches. If 20 is stored and clamps to 8, a step of -3 goes to 5; counted from 20 it would
      // be 17, clamp back to 8 and not move.
      ScrollTo(hwnd, *w, ClampTop(top, static_cast<int>(l.lines.size()), l.visible) + by);
      return TRUE;
    }
    case EM_GETFIRSTVISIBLELINE: {
      UI_LOCK();
      return Edits()[hwnd].top;
    }
    case EM_GETLINECOUNT: {
      std::u16string text;
      {
        UI_LOCK();
        text = w->text;
      }
      if (!(w->style & ES_MULTILINE)) return 1;
      return static_cast<LRESULT>(LayOut(hwnd, *w, text).lines.size());
    }
    case EM_LIMITTEXT: {
      UI_LOCK();
      // 0 brings back the default. The limit is checked in Replace alone, so a lower one does not
      // shorten text already there.
      Edits()[hwnd].limit = wParam ? static_cast<int>(wParam) : 0x7FFE;
      return 0;
    }
    case EM_SETREADONLY:
      SetWindowLongW(hwnd, GWL_STYLE, wParam ? (w->style | ES_READONLY) : (w->style & ~ES_READONLY));
      // The style decides which colour message Paint sends and whether it draws the caret, so the
      // box is drawn again.
      InvalidateRect(hwnd, nullptr, FALSE);
      return 1;
    case WM_NCDESTROY:
      // The last message a window gets, so no later lookup makes the map entry anew.
      return DropControlState<EditState>(hwnd, msg, wParam, lParam);
    default:
      return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
}

}  // namespace

// Has to run before a window of this class is created; the file dialog names "EDIT" for its name
// field.
void RegisterEditClass() { RegisterSystemClass(u"EDIT", &EditProc, nullptr); }

}  // namespace platform::ui
