// Message boxes: a modal box laid out in code over the screen's middle,
// with its caption strip, one of four icons (drawn, our own art) and its
// buttons.
#include <algorithm>

#include "internal.h"
#include "platform/ui_screen.h"
#include "text.h"

namespace platform::ui {
namespace {

// Draws and runs a modal message box, and returns the id of the button that closed it. MessageBoxW
// fills a Box on its own stack and passes its address as the dialog's init parameter. BoxProc
// stores that pointer on WM_INITDIALOG, measures the wrapped text, sizes the window and creates
// the children. Later paints and commands read the same Box, so it has to outlive the dialog.
constexpr int kHandheldBoxWidth = 224;
// On a desktop the box is wider, and stands in the middle of its owner.
constexpr int kDesktopBoxWidth = 340;

int BoxWidth() { return Screen::Desktop() ? kDesktopBoxWidth : kHandheldBoxWidth; }
constexpr int kCaptionHeight = 20;
constexpr int kMargin = 8;
constexpr int kIconSize = 32;
constexpr int kButtonWidth = 56;
constexpr int kButtonHeight = 22;
constexpr int kButtonGap = 8;

struct Box {
  std::u16string text;
  std::u16string caption;
  UINT type = 0;
  HFONT bold = nullptr;
};

// The icon choice sits in bits 4 to 7 of the type, and zero means no icon. MB_YESNO |
// MB_ICONEXCLAMATION is 0x34, which gives 0x30.
UINT IconOf(UINT type) { return type & 0xF0; }

// Draws into a 32 by 32 square whose top left corner is x, y. An icon value other than
// exclamation, hand or question gets the blue disc with an "i".
void DrawIconArt(HDC hdc, UINT icon, int x, int y, HFONT bold) {
  HPEN outline = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
  HGDIOBJ oldPen = SelectObject(hdc, outline);
  (void)bold;
  LOGFONTW lf{};
  lf.lfHeight = -20;
  lf.lfWeight = FW_BOLD;
  HFONT big = CreateFontIndirectW(&lf);
  // dy lowers only the top edge of the text rectangle; the bottom stays at the icon's edge. The
  // "!" passes 4, so its rectangle runs from y + 4 to y + 32.
  auto symbol = [&](const char16_t* s, COLORREF ink, int dy) {
    HGDIOBJ oldFont = SelectObject(hdc, big);
    SetBkMode(hdc, TRANSPARENT);
    SetTextColor(hdc, ink);
    RECT r{x, y + dy, x + kIconSize, y + kIconSize};
    DrawOneLine(hdc, s, r, 1, true);
    SelectObject(hdc, oldFont);
  };
  if (icon == MB_ICONEXCLAMATION) {
    // A yellow warning triangle, filled row by row.
    HPEN fill = CreatePen(PS_SOLID, 1, RGB(255, 224, 0));
    SelectObject(hdc, fill);
    for (int row = 2; row < kIconSize - 2; ++row) {
      // The half width grows from 0 at row 2 to 27 * 15 / 27 = 15 at row 29, the last one, which
      // meets the outline's bottom corners at x + 1 and x + 31. LineTo leaves out its end point,
      // hence the + 1 below.
      int half = (row - 2) * 15 / (kIconSize - 5);
      MoveToEx(hdc, x + 16 - half, y + row, nullptr);
      LineTo(hdc, x + 16 + half + 1, y + row);
    }
    // Puts the black pen back for the outline, and frees the yellow one from the DC so that it can
    // be deleted.
    SelectObject(hdc, outline);
    // Polyline does not close a figure, so the first point is repeated as the fourth.
    POINT tri[4] = {{x + 16, y + 1}, {x + 31, y + kIconSize - 2}, {x + 1, y + kIconSize - 2}, {x + 16, y + 1}};
    Polyline(hdc, tri, 4);
    DeleteObject(fill);
    symbol(u"!", RGB(0, 0, 0), 4);
  } else {
    COLORREF disc = icon == MB_ICONHAND ? RGB(208, 0, 0) : RGB(0, 64, 192);
    HBRUSH b = CreateSolidBrush(disc);
    HGDIOBJ oldBrush = SelectObject(hdc, b);
    Ellipse(hdc, x, y, x + kIconSize, y + kIconSize);
    SelectObject(hdc, oldBrush);
    DeleteObject(b);
    if (icon == MB_ICONHAND) {
      HPEN cross = CreatePen(PS_SOLID, 4, RGB(255, 255, 255));
      SelectObject(hdc, cross);
      MoveToEx(hdc, x + 10, y + 10, nullptr);
      LineTo(hdc, x + 22, y + 22);
      MoveToEx(hdc, x + 22, y + 10, nullptr);
      LineTo(hdc, x + 10, y + 22);
      SelectObject(hdc, outline);
      DeleteObject(cross);
    } else {
      symbol(icon == MB_ICONQUESTION ? u"?" : u"i", RGB(255, 255, 255), 0);
    }
  }
  SelectObject(hdc, oldPen);
  DeleteObject(outline);
  DeleteObject(big);
}

BOOL BoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG: {
      auto* box = reinterpret_cast<Box*>(lParam);
      SetWindowLongW(hwnd, DWL_USER, lParam);
      HFONT font = reinterpret_cast<HFONT>(SendMessageW(hwnd, WM_GETFONT, 0, 0));
      bool icon = IconOf(box->type) != 0;
      // With an icon the text starts at 8 + 32 + 8 = 48, otherwise at 8. On the 224 wide box that
      // leaves 168 or 208 for the text.
      int textLeft = kMargin + (icon ? kIconSize + kMargin : 0);
      const int kBoxWidth = BoxWidth();
      int textWidth = kBoxWidth - textLeft - kMargin;
      HDC hdc = GetDC(hwnd);
      // The text must be measured in the font the STATIC is given below, or the line count and
      // height would not fit what it shows.
      HGDIOBJ old = SelectObject(hdc, font);
      int lines = static_cast<int>(WrapText(hdc, box->text, textWidth).size());
      int textHeight = lines * LineHeight(hdc);
      SelectObject(hdc, old);
      ReleaseDC(hwnd, hdc);
      // A short text still leaves room for the icon. One line beside an icon gives content 32,
      // buttons at 20 + 8 + 32 + 10 = 70 and a height of 70 + 22 + 8 = 100.
      int content = std::max(textHeight, icon ? kIconSize : 0);
      int buttonsTop = kCaptionHeight + kMargin + content + 10;
      int height = buttonsTop + kButtonHeight + kMargin;
      if (Screen::Desktop()) {
        const RECT at = CentredOn(GetParent(hwnd), kBoxWidth, height);
        MoveWindow(hwnd, at.left, at.top, kBoxWidth, height, FALSE);
      } else {
        // Centres the box between a bar's height at the top and one at the bottom. A box too tall
        // for that space is held at the lower edge of the top bar and grows downwards.
        int top = Screen::kBarHeight + (Screen::kHeight - 2 * Screen::kBarHeight - height) / 2;
        MoveWindow(hwnd, (Screen::kWidth - kBoxWidth) / 2, std::max(Screen::kBarHeight, top), kBoxWidth, height, FALSE);
      }
      HWND text = CreateWindowExW(0, u"STATIC", box->text.c_str(), WS_CHILD | WS_VISIBLE | SS_LEFT, textLeft,
                                  kCaptionHeight + kMargin, textWidth, textHeight, hwnd,
                                  reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(0xFFFF)), nullptr, nullptr);
      SendMessageW(text, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
      std::vector<std::pair<int, const char16_t*>> buttons;
      switch (box->type & 0xF) {
        case MB_OKCANCEL:
          buttons = {{IDOK, u"OK"}, {IDCANCEL, u"Cancel"}};
          break;
        case MB_YESNO:
          buttons = {{IDYES, u"Yes"}, {IDNO, u"No"}};
          break;
        default:
          buttons = {{IDOK, u"OK"}};
          break;
      }
      int n = static_cast<int>(buttons.size());
      // Centres the row of buttons: two take 56 + 8 + 56 = 120, so on the 224 wide box the first
      // starts at 52.
      int x = (kBoxWidth - (n * kButtonWidth + (n - 1) * kButtonGap)) / 2;
      // MB_DEFBUTTON2 counts only when there is a second button. Without the check a single OK
      // would match no default and focus would stay null.
      std::size_t def = (box->type & MB_DEFBUTTON2) && n > 1 ? 1 : 0;
      HWND focus = nullptr;
      for (std::size_t i = 0; i < buttons.size(); ++i) {
        DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | (i == def ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
        HWND b = CreateWindowExW(0, u"BUTTON", buttons[i].second, style, x, buttonsTop, kButtonWidth, kButtonHeight,
                                 hwnd, reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(buttons[i].first)), nullptr,
                                 nullptr);
        SendMessageW(b, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
        if (i == def) focus = b;
        x += kButtonWidth + kButtonGap;
      }
      SetFocus(focus);
      // FALSE tells the dialog code that the focus was set here, so it does not move it to the
      // first control.
      return FALSE;
    }
    case WM_PAINT: {
      auto* box = reinterpret_cast<Box*>(GetWindowLongW(hwnd, DWL_USER));
      PAINTSTRUCT ps;
      HDC hdc = BeginPaint(hwnd, &ps);
      RECT r;
      GetClientRect(hwnd, &r);
      HGDIOBJ oldBrush = SelectObject(hdc, GetStockObject(WHITE_BRUSH));
      HGDIOBJ oldPen = SelectObject(hdc, GetStockObject(BLACK_PEN));
      Rectangle(hdc, r.left, r.top, r.right, r.bottom);
      SelectObject(hdc, oldPen);
      SelectObject(hdc, oldBrush);
      // Inset by one pixel so that the black frame drawn just before stays visible around the
      // strip.
      FillBoxColor(hdc, {1, 1, r.right - 1, kCaptionHeight}, GetSysColor(COLOR_HIGHLIGHT));
      HGDIOBJ oldFont = SelectObject(hdc, box->bold);
      SetBkMode(hdc, TRANSPARENT);
      SetTextColor(hdc, RGB(255, 255, 255));
      DrawOneLine(hdc, box->caption, {kMargin / 2 + 1, 1, r.right - 2, kCaptionHeight}, 0, true);
      SelectObject(hdc, oldFont);
      // The icon's place must agree with textLeft in WM_INITDIALOG: it ends at x = 40, and the
      // text starts at 48.
      if (UINT icon = IconOf(box->type)) DrawIconArt(hdc, icon, kMargin, kCaptionHeight + kMargin, box->bold);
      EndPaint(hwnd, &ps);
      return TRUE;
    }
    case WM_COMMAND: {
      auto* box = reinterpret_cast<Box*>(GetWindowLongW(hwnd, DWL_USER));
      int id = LOWORD(wParam);
      UINT kind = box->type & 0xF;
      if (id == IDCANCEL && kind == MB_OK) id = IDOK;  // Escape closes a plain box as OK
      // A Yes/No box has no cancel answer, so IDCANCEL leaves it open until one of its two buttons
      // is chosen.
      bool valid = (kind == MB_OKCANCEL && (id == IDOK || id == IDCANCEL)) ||
                   (kind == MB_YESNO && (id == IDYES || id == IDNO)) || (kind == MB_OK && id == IDOK);
      if (valid) EndDialog(hwnd, id);
      return TRUE;
    }
    default:
      return FALSE;
  }
}

}  // namespace
}  // namespace platform::ui

using namespace platform::ui;

// Null text becomes an empty string and a null caption becomes "Error". Both are copied into the
// Box.
int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
  Box box;
  box.text = text ? text : u"";
  box.caption = caption ? caption : u"Error";
  box.type = type;
  LOGFONTW lf{};
  lf.lfHeight = -12;
  lf.lfWeight = FW_BOLD;
  box.bold = CreateFontIndirectW(&lf);
  DialogTemplate t;
  t.style = WS_POPUP;
  t.caption = box.caption;
  // The size is unknown until the text has been measured, so the template starts at zero and
  // WM_INITDIALOG sets the real one.
  t.cx = 0;
  t.cy = 0;
  // The box sits over the screen's middle whoever owns it, so it is
  // placed in screen coordinates after it is made.
  HWND top = owner ? TopLevelOf(owner) : nullptr;
  struct Marker {
    // Marks the window as a message box with its text when it is set up, and makes BoxProc its
    // dialog procedure. The message in hand must still be passed on below, or the box would never
    // be laid out.
    static BOOL Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
      if (msg == WM_INITDIALOG) {
        auto* b = reinterpret_cast<Box*>(lParam);
        if (WindowPtr w = Get(hwnd)) {
          UI_LOCK();
          w->messageBox = true;
          w->boxText = b->text;
          w->dlgProc = &BoxProc;
        }
      }
      return BoxProc(hwnd, msg, wParam, lParam);
    }
  };
  INT_PTR r = DialogBoxFromTemplate(nullptr, t, top, &Marker::Proc, reinterpret_cast<LPARAM>(&box));
  // The caption is painted with this font, so it is deleted only after the dialog has returned.
  DeleteObject(box.bold);
  return static_cast<int>(r);
}
