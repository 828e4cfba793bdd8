// The system's own window classes: the dialog class, static text and push
// buttons; and the system colours.
#include <algorithm>
#include <map>

#include "controls.h"
#include "internal.h"
#include "text.h"

namespace platform::ui {
namespace {

HFONT FontOf(HWND hwnd) {
  WindowPtr w = Get(hwnd);
  if (!w) return nullptr;
  UI_LOCK();
  return w->font;
}

std::u16string TextOf(HWND hwnd) {
  WindowPtr w = Get(hwnd);
  if (!w) return {};
  UI_LOCK();
  return w->text;
}

LRESULT StaticProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  WindowPtr w = Get(hwnd);
  if (!w) return 0;
  switch (msg) {
    case WM_ERASEBKGND:
      return 1;  // painted whole in WM_PAINT
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC hdc = BeginPaint(hwnd, &ps);
      RECT r;
      GetClientRect(hwnd, &r);
      auto brush = reinterpret_cast<HBRUSH>(
          SendMessageW(w->parent, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(hdc), reinterpret_cast<LPARAM>(hwnd)));
      if (brush) {
        FillBox(hdc, r, brush);
      } else {
        FillBoxColor(hdc, r, GetSysColor(COLOR_STATIC));
        SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
      }
      HFONT font = FontOf(hwnd);
      HGDIOBJ old = font ? SelectObject(hdc, font) : nullptr;
      SetBkMode(hdc, TRANSPARENT);
      int align = static_cast<int>(w->style & 0x3);
      DrawWrapped(hdc, TextOf(hwnd), r, align == SS_CENTER ? 1 : align == SS_RIGHT ? 2 : 0);
      if (old) SelectObject(hdc, old);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_LBUTTONDOWN:
      if (w->style & SS_NOTIFY)
        SendMessageW(w->parent, WM_COMMAND, MAKEWPARAM(w->id, 0), reinterpret_cast<LPARAM>(hwnd));
      return 0;
    default:
      return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
}

constexpr int kPressed = 1;
constexpr int kChecked = 2;

void Click(const Window& w) {
  SendMessageW(w.parent, WM_COMMAND, MAKEWPARAM(w.id, BN_CLICKED), reinterpret_cast<LPARAM>(w.handle));
}

bool Inside(HWND hwnd, LPARAM lParam) {
  RECT r;
  GetClientRect(hwnd, &r);
  int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

void SetPressed(Window& w, bool pressed) {
  bool was = (w.state & kPressed) != 0;
  if (was == pressed) return;
  w.state = pressed ? (w.state | kPressed) : (w.state & ~kPressed);
  InvalidateRect(w.handle, nullptr, TRUE);
}

LRESULT ButtonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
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
      bool pressed = (w->state & kPressed) != 0;
      COLORREF face = pressed ? RGB(0, 0, 0) : GetSysColor(COLOR_WINDOW);
      COLORREF ink = pressed ? RGB(255, 255, 255) : (w->enabled ? RGB(0, 0, 0) : GetSysColor(COLOR_BTNSHADOW));
      HBRUSH b = CreateSolidBrush(face);
      HGDIOBJ oldBrush = SelectObject(hdc, b);
      HGDIOBJ oldPen = SelectObject(hdc, GetStockObject(BLACK_PEN));
      Rectangle(hdc, r.left, r.top, r.right, r.bottom);
      if (w->style & BS_DEFPUSHBUTTON) Rectangle(hdc, r.left + 1, r.top + 1, r.right - 1, r.bottom - 1);
      SelectObject(hdc, oldPen);
      SelectObject(hdc, oldBrush);
      DeleteObject(b);
      HFONT font = FontOf(hwnd);
      HGDIOBJ old = font ? SelectObject(hdc, font) : nullptr;
      SetBkMode(hdc, TRANSPARENT);
      SetTextColor(hdc, ink);
      DrawOneLine(hdc, TextOf(hwnd), r, 1, true);
      if (old) SelectObject(hdc, old);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_LBUTTONDOWN:
      if (!w->enabled) return 0;
      SetCapture(hwnd);
      SetPressed(*w, true);
      return 0;
    case WM_MOUSEMOVE:
      if (GetCapture() == hwnd) SetPressed(*w, Inside(hwnd, lParam));
      return 0;
    case WM_LBUTTONUP:
      if (GetCapture() != hwnd) return 0;
      ReleaseCapture();
      if (w->state & kPressed) {
        SetPressed(*w, false);
        Click(*w);
      }
      return 0;
    case WM_KEYDOWN:
      if (wParam == ' ') Click(*w);
      return 0;
    case BM_GETCHECK:
      return (w->state & kChecked) ? 1 : 0;
    case BM_SETCHECK:
      w->state = wParam ? (w->state | kChecked) : (w->state & ~kChecked);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case BM_GETSTATE:
      return ((w->state & kChecked) ? 1 : 0) | ((w->state & kPressed) ? 4 : 0);
    case BM_SETSTATE:
      SetPressed(*w, wParam != 0);
      return 0;
    default:
      return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
}

}  // namespace

void DrawFocusFrame(HDC hdc, const RECT& r) {
  const int w = r.right - r.left, h = r.bottom - r.top;
  if (w <= 0 || h <= 0) return;
  auto invert = [hdc](int x, int y) {
    const COLORREF c = GetPixel(hdc, x, y);
    SetPixel(hdc, x, y, RGB(255 - GetRValue(c), 255 - GetGValue(c), 255 - GetBValue(c)));
  };
  for (int x = r.left; x < r.right; x += 2) {
    invert(x, r.top);
    if (h > 1) invert(x, r.bottom - 1);
  }
  for (int y = r.top + 2; y < r.bottom - 1; y += 2) {
    invert(r.left, y);
    if (w > 1) invert(r.right - 1, y);
  }
}

void RegisterSystemClasses() {
  static bool done = [] {
    RegisterSystemClass(kDialogClass, &DialogWndProc, nullptr);
    RegisterSystemClass(u"STATIC", &StaticProc, nullptr);
    RegisterSystemClass(u"BUTTON", &ButtonProc, nullptr);
    RegisterScrollBarClass();
    RegisterEditClass();
    RegisterComboBoxClass();
    return true;
  }();
  (void)done;
}

}  // namespace platform::ui

using namespace platform::ui;

COLORREF GetSysColor(int index) {
  switch (index) {
    case COLOR_WINDOWTEXT:
    case COLOR_BTNTEXT:
      return RGB(0, 0, 0);
    case COLOR_BTNFACE:
      return RGB(192, 192, 192);
    case COLOR_BTNSHADOW:
      return RGB(128, 128, 128);
    case COLOR_HIGHLIGHT:
      return RGB(0, 0, 128);
    case COLOR_HIGHLIGHTTEXT:
    case COLOR_WINDOW:
    case COLOR_STATIC:
    default:
      return RGB(255, 255, 255);
  }
}

BOOL DrawFocusRect(HDC hdc, const RECT* rect) {
  if (!hdc || !rect) return FALSE;
  DrawFocusFrame(hdc, *rect);
  return TRUE;
}

HBRUSH GetSysColorBrush(int index) {
  static auto* brushes = new std::map<int, HBRUSH>;
  UI_LOCK();
  auto it = brushes->find(index);
  if (it != brushes->end()) return it->second;
  HBRUSH b = CreateSolidBrush(GetSysColor(index));
  (*brushes)[index] = b;
  return b;
}
