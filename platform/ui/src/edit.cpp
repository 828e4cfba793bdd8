// The edit control: single-line or multi-line text, left or centred,
// read-only or typed into by WM_CHAR with a caret at the end. A change by
// typing tells the parent EN_CHANGE; WM_SETTEXT, as the program sets it,
// tells nothing.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "control_state.h"
#include "controls.h"
#include "internal.h"
#include "text.h"

namespace platform::ui {
namespace {

struct EditState {
  int limit = 0x7FFE;
  bool focused = false;
};

std::map<HWND, EditState>& Edits() { return ControlStates<EditState>(); }

LRESULT EditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  WindowPtr w = Get(hwnd);
  if (!w) return 0;
  switch (msg) {
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC hdc = BeginPaint(hwnd, &ps);
      RECT r;
      GetClientRect(hwnd, &r);
      const bool readOnly = (w->style & ES_READONLY) != 0;
      FillBoxColor(hdc, r, readOnly || !w->enabled ? GetSysColor(COLOR_STATIC) : GetSysColor(COLOR_WINDOW));
      HGDIOBJ oldPen = SelectObject(hdc, GetStockObject(BLACK_PEN));
      HGDIOBJ oldBrush = SelectObject(hdc, GetStockObject(NULL_BRUSH));
      Rectangle(hdc, r.left, r.top, r.right, r.bottom);
      SelectObject(hdc, oldBrush);
      SelectObject(hdc, oldPen);
      std::u16string text;
      bool focused = false;
      HFONT font = nullptr;
      {
        UI_LOCK();
        text = w->text;
        font = w->font;
        focused = Edits()[hwnd].focused;
      }
      HGDIOBJ old = font ? SelectObject(hdc, font) : nullptr;
      SetBkMode(hdc, TRANSPARENT);
      SetTextColor(hdc, w->enabled ? GetSysColor(COLOR_WINDOWTEXT) : GetSysColor(COLOR_BTNSHADOW));
      RECT inner{r.left + 2, r.top + 1, r.right - 2, r.bottom - 1};
      const int align = (w->style & ES_CENTER) ? 1 : 0;
      if (w->style & ES_MULTILINE) {
        DrawWrapped(hdc, text, inner, align);
      } else {
        DrawOneLine(hdc, text, inner, align, true);
      }
      if (focused && !readOnly) {
        // The caret after the last character: the height of the box in a
        // single line, the height of the last wrapped line in several.
        std::u16string last = text;
        int top = inner.top + 1, bottom = inner.bottom - 1;
        if (w->style & ES_MULTILINE) {
          const std::vector<std::u16string> lines = WrapText(hdc, text, inner.right - inner.left);
          const int h = LineHeight(hdc);
          last = lines.empty() ? std::u16string() : lines.back();
          top = inner.top + h * std::max(static_cast<int>(lines.size()) - 1, 0);
          bottom = std::min(top + h, static_cast<int>(inner.bottom) - 1);
        }
        SIZE size{};
        GetTextExtentPoint32W(hdc, last.c_str(), static_cast<int>(last.size()), &size);
        const int x = align == 1 ? (inner.left + inner.right + size.cx) / 2 : inner.left + size.cx;
        MoveToEx(hdc, x, top, nullptr);
        LineTo(hdc, x, bottom);
      }
      if (old) SelectObject(hdc, old);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_LBUTTONDOWN:
      if (w->enabled) SetFocus(hwnd);
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
      UI_LOCK();
      Edits()[hwnd].focused = msg == WM_SETFOCUS;
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    }
    case WM_CHAR: {
      if ((w->style & ES_READONLY) || !w->enabled) return 0;
      const auto c = static_cast<char16_t>(wParam);
      {
        UI_LOCK();
        if (c == u'\b') {
          if (w->text.empty()) return 0;
          w->text.pop_back();
        } else if (c >= u' ') {
          if (static_cast<int>(w->text.size()) >= Edits()[hwnd].limit) return 0;
          w->text.push_back(c);
        } else {
          return 0;
        }
      }
      InvalidateRect(hwnd, nullptr, FALSE);
      SendMessageW(w->parent, WM_COMMAND, MAKEWPARAM(w->id, EN_CHANGE), reinterpret_cast<LPARAM>(hwnd));
      return 0;
    }
    case EM_LIMITTEXT: {
      UI_LOCK();
      Edits()[hwnd].limit = wParam ? static_cast<int>(wParam) : 0x7FFE;
      return 0;
    }
    case EM_SETREADONLY:
      SetWindowLongW(hwnd, GWL_STYLE, wParam ? (w->style | ES_READONLY) : (w->style & ~ES_READONLY));
      InvalidateRect(hwnd, nullptr, FALSE);
      return 1;
    case WM_NCDESTROY:
      return DropControlState<EditState>(hwnd, msg, wParam, lParam);
    default:
      return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
}

}  // namespace

void RegisterEditClass() { RegisterSystemClass(u"EDIT", &EditProc, nullptr); }

}  // namespace platform::ui
