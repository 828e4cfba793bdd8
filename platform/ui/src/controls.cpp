// The system's own window classes: the dialog class, static text and push
// buttons; and the system colours.
#include <algorithm>
#include <map>

#include "controls.h"
#include "internal.h"
#include "text.h"

namespace platform::ui {
namespace {

// Copies the font handle out under the UI lock. Null means either that the window is gone or that
// no font was set, and the caller then leaves the DC's own font selected.
HFONT FontOf(HWND hwnd) {
  WindowPtr w = Get(hwnd);
  if (!w) return nullptr;
  UI_LOCK();
  return w->font;
}

// Returns a copy made under the UI lock, so the caller can draw the text without holding the lock
// while another thread changes it. A handle with no window gives an empty string.
std::u16string TextOf(HWND hwnd) {
  WindowPtr w = Get(hwnd);
  if (!w) return {};
  UI_LOCK();
  return w->text;
}

// Painting asks the parent for its colours first, then draws one of three contents by style: the
// parent's own drawing, a bitmap, or wrapped text. The sunken edge goes on last, because any
// content drawn after it would cover it.
LRESULT StaticProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  WindowPtr w = Get(hwnd);
  if (!w) return 0;
  switch (msg) {
    case WM_GETDLGCODE:
      return DLGC_STATIC;
    case WM_ERASEBKGND:
      // Returning nonzero tells the system that the background is dealt with, so there is no
      // separate erase pass that could flicker before the paint.
      return 1;  // painted whole in WM_PAINT
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC hdc = BeginPaint(hwnd, &ps);
      RECT r;
      GetClientRect(hwnd, &r);
      // The parent may set the text colour on this DC while it answers, so the control sets its
      // own ink only when no brush comes back. Setting it in both cases would overwrite the
      // parent's choice.
      auto brush = reinterpret_cast<HBRUSH>(
          SendMessageW(w->parent, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(hdc), reinterpret_cast<LPARAM>(hwnd)));
      if (brush) {
        FillBox(hdc, r, brush);
      } else {
        FillBoxColor(hdc, r, GetSysColor(COLOR_STATIC));
        SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
      }
      // A disabled label is greyed whatever ink its parent chose, as a
      // disabled button's text is.
      if (!w->enabled) SetTextColor(hdc, GetSysColor(COLOR_BTNSHADOW));
      HFONT font = FontOf(hwnd);
      HGDIOBJ old = font ? SelectObject(hdc, font) : nullptr;
      SetBkMode(hdc, TRANSPARENT);
      HGDIOBJ image = nullptr;
      {
        // Only the handle is read under the lock. The drawing below sends messages to the parent,
        // and that must not happen with the UI lock held.
        UI_LOCK();
        image = w->image;
      }
      // The low five bits hold one type value and are not separate flags, so they are compared as
      // a whole. Testing single bits would mix up types that share them.
      if ((w->style & 0x1F) == SS_OWNERDRAW) {
        // The parent draws it (ODT_STATIC), over the background asked.
        DRAWITEMSTRUCT dis{};
        dis.CtlType = ODT_STATIC;
        dis.CtlID = static_cast<UINT>(w->id);
        dis.itemAction = ODA_DRAWENTIRE;
        dis.itemState = w->enabled ? 0 : ODS_DISABLED;
        dis.hwndItem = hwnd;
        dis.hDC = hdc;
        dis.rcItem = r;
        // The structure lives on this stack frame. That works because SendMessageW returns only
        // after the parent has handled the message.
        SendMessageW(w->parent, WM_DRAWITEM, static_cast<WPARAM>(w->id), reinterpret_cast<LPARAM>(&dis));
      } else if ((w->style & 0x1F) == SS_BITMAP) {
        // A picture: the bitmap at the top-left corner, as large as it is.
        int bw = 0, bh = 0;
        if (image && platform::gdi::GetBitmapSize(static_cast<HBITMAP>(image), &bw, &bh)) {
          HDC src = CreateCompatibleDC(hdc);
          HGDIOBJ oldBitmap = SelectObject(src, image);
          BitBlt(hdc, 0, 0, bw, bh, src, 0, 0, SRCCOPY);
          // The bitmap has to leave the memory DC before the DC is deleted. GDI lets a bitmap be
          // selected into only one DC at a time, and the caller still owns this one.
          SelectObject(src, oldBitmap);
          DeleteDC(src);
        }
      } else {
        // The two lowest bits give the alignment: centre becomes 1, right becomes 2, and
        // everything else, including the value 3, is drawn from the left as 0.
        int align = static_cast<int>(w->style & 0x3);
        DrawWrapped(hdc, TextOf(hwnd), r, align == SS_CENTER ? 1 : align == SS_RIGHT ? 2 : 0);
      }
      // A sunken static: its edge over what it shows; two pixels high, it
      // is the separator line of the desktop's dialogs.
      if (w->style & SS_SUNKEN) DrawEdge(hdc, &r, BDR_SUNKENOUTER, BF_RECT);
      // Puts back the DC's former font before the paint ends, so the control's font is not left
      // selected in it.
      if (old) SelectObject(hdc, old);
      EndPaint(hwnd, &ps);
      return 0;
    }
    // Swaps the handle under the lock and hands back the previous one. Neither image is deleted
    // here, so freeing the old one stays with the caller. Image types other than bitmaps are
    // refused with 0 and change nothing.
    case STM_SETIMAGE: {
      if (wParam != IMAGE_BITMAP) return 0;
      HGDIOBJ previous = nullptr;
      {
        UI_LOCK();
        previous = w->image;
        w->image = reinterpret_cast<HGDIOBJ>(lParam);
      }
      InvalidateRect(hwnd, nullptr, TRUE);
      return reinterpret_cast<LRESULT>(previous);
    }
    case STM_GETIMAGE: {
      UI_LOCK();
      return wParam == IMAGE_BITMAP ? reinterpret_cast<LRESULT>(w->image) : 0;
    }
    case WM_LBUTTONDOWN:
      // The parent hears of the click on the press, not on the release, and only when the label
      // carries SS_NOTIFY.
      if (w->style & SS_NOTIFY)
        SendMessageW(w->parent, WM_COMMAND, MAKEWPARAM(w->id, 0), reinterpret_cast<LPARAM>(hwnd));
      return 0;
    default:
      return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
}

// Independent bits of Window::state, so a check box can be pressed, checked and focused at once.
// Change one bit at a time and keep the others.
constexpr int kPressed = 1;
constexpr int kChecked = 2;
constexpr int kFocused = 4;

// The button type is a single value inside the style word, so the mask must be applied before
// comparing it with a BS_ constant.
DWORD Kind(const Window& w) { return w.style & BS_TYPEMASK; }
bool IsCheck(DWORD k) { return k == BS_CHECKBOX || k == BS_AUTOCHECKBOX; }
bool IsRadio(DWORD k) { return k == BS_RADIOBUTTON || k == BS_AUTORADIOBUTTON; }

// Repaints only when the mark really changes, so ClearGroup can call it on every radio button of a
// group without redrawing those already clear. It tells the parent nothing; that is left to Click.
void SetChecked(Window& w, bool checked) {
  const bool was = (w.state & kChecked) != 0;
  w.state = checked ? (w.state | kChecked) : (w.state & ~kChecked);
  if (was != checked) InvalidateRect(w.handle, nullptr, TRUE);
}

// An auto radio button clears the other auto radio buttons of its group:
// the siblings from the nearest one before it with WS_GROUP (or the first)
// up to the next one with WS_GROUP.
void ClearGroup(const Window& w) {
  // With siblings A (WS_GROUP), B, C and D (WS_GROUP), a click on C walks back to A and then
  // forward. A and B are cleared, C is skipped as the clicked one, and D ends the scan because it
  // opens the next group.
  WindowPtr parent = Get(w.parent);
  if (!parent) return;
  // Groups run in tab order: the siblings from the top of the z-order down.
  std::vector<HWND> sibs(parent->children.rbegin(), parent->children.rend());
  auto self = std::find(sibs.begin(), sibs.end(), w.handle);
  if (self == sibs.end()) return;
  auto first = self;
  while (first != sibs.begin()) {
    WindowPtr s = Get(*first);
    // The test comes before the step back, so a button that itself has WS_GROUP is the start of
    // its own group and nothing before it is touched.
    if (s && (s->style & WS_GROUP)) break;
    --first;
  }
  for (auto it = first; it != sibs.end(); ++it) {
    WindowPtr s = Get(*it);
    if (!s) continue;
    // The first entry is exempt, since its WS_GROUP opens this group. Without the exemption the
    // scan would stop before clearing anything.
    if (it != first && (s->style & WS_GROUP)) break;
    if (s->handle != w.handle && s->cls && s->cls->name == u"BUTTON" && Kind(*s) == BS_AUTORADIOBUTTON)
      SetChecked(*s, false);
  }
}

// The mark changes before WM_COMMAND goes out, so a parent that asks for BM_GETCHECK in its
// handler already gets the new value. Only the auto types change themselves; for plain check boxes
// and radio buttons the parent has to set the mark.
void Click(Window& w) {
  const DWORD kind = Kind(w);
  if (kind == BS_AUTOCHECKBOX) SetChecked(w, (w.state & kChecked) == 0);
  if (kind == BS_AUTORADIOBUTTON) {
    SetChecked(w, true);
    ClearGroup(w);
  }
  SendMessageW(w.parent, WM_COMMAND, MAKEWPARAM(w.id, BN_CLICKED), reinterpret_cast<LPARAM>(w.handle));
}

// The coordinates are read as signed, because during a capture the pointer may be left of or above
// the button. The right and bottom edges are outside: in a client area 80 wide, x = 79 is inside
// and x = 80 is not.
bool Inside(HWND hwnd, LPARAM lParam) {
  RECT r;
  GetClientRect(hwnd, &r);
  int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

void SetPressed(Window& w, bool pressed) {
  bool was = (w.state & kPressed) != 0;
  // Mouse moves during a capture come here again and again, so an unchanged state returns early
  // and causes no repaint.
  if (was == pressed) return;
  w.state = pressed ? (w.state | kPressed) : (w.state & ~kPressed);
  InvalidateRect(w.handle, nullptr, TRUE);
}

// `brush` is the parent's answer to WM_CTLCOLORBTN (null: the own look):
// the face of the button while it is not pressed, with the parent's ink.
void PaintPush(HDC hdc, const Window& w, const RECT& r, HBRUSH brush, COLORREF parentInk) {
  const bool pressed = (w.state & kPressed) != 0;
  // The pressed look wins over everything, white on black. Otherwise the ink is black, or grey
  // when disabled, and the parent's ink is taken only for an enabled button whose parent gave a
  // brush.
  COLORREF face = pressed ? RGB(0, 0, 0) : GetSysColor(COLOR_WINDOW);
  COLORREF ink = pressed ? RGB(255, 255, 255) : (w.enabled ? RGB(0, 0, 0) : GetSysColor(COLOR_BTNSHADOW));
  if (brush && !pressed && w.enabled) ink = parentInk;
  // A brush is created only when the parent's is not used. Below, b alone is deleted, because the
  // parent's brush belongs to the parent.
  HBRUSH b = brush && !pressed ? nullptr : CreateSolidBrush(face);
  HGDIOBJ oldBrush = SelectObject(hdc, b ? b : brush);
  HGDIOBJ oldPen = SelectObject(hdc, GetStockObject(BLACK_PEN));
  Rectangle(hdc, r.left, r.top, r.right, r.bottom);
  // A second frame one pixel further in makes the default button's border two pixels thick.
  if (Kind(w) == BS_DEFPUSHBUTTON) Rectangle(hdc, r.left + 1, r.top + 1, r.right - 1, r.bottom - 1);
  SelectObject(hdc, oldPen);
  SelectObject(hdc, oldBrush);
  if (b) DeleteObject(b);
  SetTextColor(hdc, ink);
  // Push buttons show no focus rectangle: the default frame already marks
  // the button that Return presses, and every dialog's look rests on it.
  DrawOneLine(hdc, w.text, r, 1, true);
}

// Check boxes and radio buttons: the mark at the left, the text after it,
// in the parent's ink when it answered WM_CTLCOLORSTATIC.
void PaintMarked(HDC hdc, const Window& w, const RECT& r, bool parentInk) {
  const DWORD kind = Kind(w);
  const int size = 12;
  // Centres the 12-pixel mark. In a control 20 high at the origin, top is 4, the mark covers 1,4
  // to 13,16, and the text starts at x = 17.
  const int top = (r.top + r.bottom - size) / 2;
  const RECT mark{r.left + 1, top, r.left + 1 + size, top + size};
  const bool pressed = (w.state & kPressed) != 0;
  HBRUSH face = CreateSolidBrush(pressed ? GetSysColor(COLOR_BTNFACE) : GetSysColor(COLOR_WINDOW));
  HGDIOBJ oldBrush = SelectObject(hdc, face);
  HGDIOBJ oldPen = SelectObject(hdc, GetStockObject(BLACK_PEN));
  // The parent's ink is still in the DC at this point, so it has to be read before SetTextColor
  // below replaces it. A disabled control is grey whatever the parent chose.
  const COLORREF ink = !w.enabled ? GetSysColor(COLOR_BTNSHADOW) : parentInk ? GetTextColor(hdc) : GetSysColor(COLOR_WINDOWTEXT);
  if (IsRadio(kind)) {
    Ellipse(hdc, mark.left, mark.top, mark.right, mark.bottom);
  } else {
    Rectangle(hdc, mark.left, mark.top, mark.right, mark.bottom);
  }
  // The brush is taken out of the DC before it is deleted, since GDI objects must not be deleted
  // while selected. The dot's brush and the tick's pen below follow the same order.
  SelectObject(hdc, oldBrush);
  DeleteObject(face);
  if (w.state & kChecked) {
    if (IsRadio(kind)) {
      HBRUSH dot = CreateSolidBrush(ink);
      HGDIOBJ old = SelectObject(hdc, dot);
      HGDIOBJ noPen = SelectObject(hdc, GetStockObject(NULL_PEN));
      Ellipse(hdc, mark.left + 3, mark.top + 3, mark.right - 2, mark.bottom - 2);
      SelectObject(hdc, noPen);
      SelectObject(hdc, old);
      DeleteObject(dot);
    } else {
      // A tick, two pixels thick.
      HPEN pen = CreatePen(PS_SOLID, 1, ink);
      HGDIOBJ old = SelectObject(hdc, pen);
      for (int d = 0; d < 2; ++d) {
        MoveToEx(hdc, mark.left + 2, mark.top + 5 + d, nullptr);
        LineTo(hdc, mark.left + 4, mark.top + 7 + d);
        LineTo(hdc, mark.left + 10, mark.top + 1 + d);
      }
      SelectObject(hdc, old);
      DeleteObject(pen);
    }
  }
  SelectObject(hdc, oldPen);
  SetTextColor(hdc, ink);
  RECT text{mark.right + 4, r.top, r.right, r.bottom};
  DrawOneLine(hdc, w.text, text, 0, true);
  // The frame follows the text, not the whole control, and is cut to the control's height and
  // right edge. With text 14 high in a control 20 high, h is 16 and the frame runs from y = 2 to
  // 18.
  if (w.state & kFocused) {
    SIZE extent{};
    GetTextExtentPoint32W(hdc, w.text.c_str(), static_cast<int>(w.text.size()), &extent);
    const int h = std::min(static_cast<int>(r.bottom - r.top), static_cast<int>(extent.cy) + 2);
    const int y = (r.top + r.bottom - h) / 2;
    DrawFocusFrame(hdc, RECT{text.left - 2, y, std::min(text.left + extent.cx + 2, r.right), y + h});
  }
}

// Answers the inside of the frame below the label, which the box leaves
// clear: the controls it groups, made after it and so beneath it, show there.
RECT PaintGroup(HDC hdc, const Window& w, const RECT& r, HBRUSH brush) {
  const COLORREF parentInk = GetTextColor(hdc);
  if (brush) {
    FillBox(hdc, r, brush);
  } else {
    FillBoxColor(hdc, r, GetSysColor(COLOR_WINDOW));
  }
  SIZE extent{};
  GetTextExtentPoint32W(hdc, w.text.c_str(), static_cast<int>(w.text.size()), &extent);
  // The frame's top line runs through the middle of the label. With text 14 high it lies 7 down,
  // and the inside begins 14 down, below the whole label.
  const int line = extent.cy / 2;
  const RECT inside{r.left + 1, std::max(r.top + line + 1, r.top + static_cast<int>(extent.cy)), r.right - 1,
                    r.bottom - 1};
  // The null brush draws the frame's outline only, so the background just filled stays as it is.
  HGDIOBJ oldBrush = SelectObject(hdc, GetStockObject(NULL_BRUSH));
  HGDIOBJ oldPen = SelectObject(hdc, GetStockObject(BLACK_PEN));
  Rectangle(hdc, r.left, r.top + line, r.right, r.bottom);
  SelectObject(hdc, oldPen);
  SelectObject(hdc, oldBrush);
  if (!w.text.empty()) {
    // Filling this box breaks the frame line behind the label, with two pixels to spare on each
    // side. For text 30 wide and r.left 0, the box runs from 6 to 40 and the text from 8 to 38.
    RECT label{r.left + 6, r.top, std::min(r.left + 10 + extent.cx, r.right), r.top + extent.cy};
    if (brush) {
      FillBox(hdc, label, brush);
    } else {
      FillBoxColor(hdc, label, GetSysColor(COLOR_WINDOW));
    }
    SetTextColor(hdc, !w.enabled ? GetSysColor(COLOR_BTNSHADOW) : brush ? parentInk : GetSysColor(COLOR_WINDOWTEXT));
    RECT text{label.left + 2, label.top, label.right, label.bottom};
    DrawOneLine(hdc, w.text, text, 0, false);
  }
  return inside;
}

// Hands the whole drawing to the parent and passes the button's state as ODS_ flags, so a focused
// button that is held down arrives as ODS_SELECTED with ODS_FOCUS.
void PaintOwnerDrawn(HDC hdc, const Window& w, const RECT& r) {
  DRAWITEMSTRUCT dis{};
  dis.CtlType = ODT_BUTTON;
  dis.CtlID = static_cast<UINT>(w.id);
  dis.itemAction = ODA_DRAWENTIRE;
  dis.itemState = ((w.state & kPressed) ? ODS_SELECTED : 0) | (w.enabled ? 0 : ODS_DISABLED) |
                  ((w.state & kFocused) ? ODS_FOCUS : 0);
  dis.hwndItem = w.handle;
  dis.hDC = hdc;
  dis.rcItem = r;
  SendMessageW(w.parent, WM_DRAWITEM, static_cast<WPARAM>(w.id), reinterpret_cast<LPARAM>(&dis));
}

// A mouse click is spread over three messages: the press takes the capture, moves switch the
// pressed look as the pointer leaves and returns, and the release clicks only if the button is
// still pressed. Space and BM_CLICK go straight to Click.
LRESULT ButtonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  WindowPtr w = Get(hwnd);
  if (!w) return 0;
  const DWORD kind = Kind(*w);
  switch (msg) {
    case WM_GETDLGCODE:
      if (kind == BS_GROUPBOX) return DLGC_STATIC;
      if (IsRadio(kind)) return DLGC_BUTTON | DLGC_RADIOBUTTON;
      if (IsCheck(kind)) return DLGC_BUTTON;
      return DLGC_BUTTON | (kind == BS_DEFPUSHBUTTON ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC hdc = BeginPaint(hwnd, &ps);
      RECT r;
      GetClientRect(hwnd, &r);
      // The paint works from a snapshot taken under the lock, so text and state cannot change
      // halfway through, and the parent is sent its messages without the lock held.
      Window copy;
      {
        UI_LOCK();
        copy = *w;
      }
      HFONT font = copy.font;
      HGDIOBJ old = font ? SelectObject(hdc, font) : nullptr;
      SetBkMode(hdc, TRANSPARENT);
      // Push and owner-drawn buttons ask their parent WM_CTLCOLORBTN, the
      // others WM_CTLCOLORSTATIC, as labels do.
      const bool pushLike = kind == BS_OWNERDRAW || !(kind == BS_GROUPBOX || IsCheck(kind) || IsRadio(kind));
      HBRUSH brush = AskColours(hwnd, pushLike ? WM_CTLCOLORBTN : WM_CTLCOLORSTATIC, hdc,
                                GetSysColor(COLOR_WINDOWTEXT), GetSysColor(COLOR_WINDOW));
      // Set again because the parent had the DC while answering the colour message and may have
      // changed the background mode.
      SetBkMode(hdc, TRANSPARENT);
      if (kind == BS_OWNERDRAW) {
        PaintOwnerDrawn(hdc, copy, r);
      } else if (kind == BS_GROUPBOX) {
        const RECT hole = PaintGroup(hdc, copy, r, brush);
        UI_LOCK();
        // The clear area goes into the live window, not into the snapshot, which is lost when this
        // paint ends.
        w->hole = hole;
      } else if (IsCheck(kind) || IsRadio(kind)) {
        if (brush) {
          FillBox(hdc, r, brush);
        } else {
          FillBoxColor(hdc, r, GetSysColor(COLOR_WINDOW));
        }
        PaintMarked(hdc, copy, r, brush != nullptr);
      } else {
        PaintPush(hdc, copy, r, brush, GetTextColor(hdc));
      }
      if (old) SelectObject(hdc, old);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_LBUTTONDOWN:
      if (!w->enabled || kind == BS_GROUPBOX) return 0;
      SetCapture(hwnd);
      SetPressed(*w, true);
      return 0;
    case WM_MOUSEMOVE:
      // Without the capture a move means nothing here, so merely passing over the button never
      // presses it.
      if (GetCapture() == hwnd) SetPressed(*w, Inside(hwnd, lParam));
      return 0;
    case WM_LBUTTONUP:
      if (GetCapture() != hwnd) return 0;
      // The capture goes and the button comes up before Click, because the parent's handler may
      // run for long or open another window that needs the mouse.
      ReleaseCapture();
      if (w->state & kPressed) {
        SetPressed(*w, false);
        Click(*w);
      }
      return 0;
    case WM_KEYDOWN:
      if (wParam == ' ' && kind != BS_GROUPBOX) Click(*w);
      return 0;
    case BM_CLICK:
      if (w->enabled && kind != BS_GROUPBOX) Click(*w);
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      w->state = msg == WM_SETFOCUS ? (w->state | kFocused) : (w->state & ~kFocused);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_ENABLE:
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case BM_GETCHECK:
      return (w->state & kChecked) ? BST_CHECKED : BST_UNCHECKED;
    case BM_SETCHECK:
      // Any value other than BST_CHECKED clears the mark. Neither the parent nor the rest of a
      // radio group hears of it, unlike with a click.
      SetChecked(*w, wParam == BST_CHECKED);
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

int ReturnCommandOf(HWND dialog) {
  WindowPtr d = Get(dialog);
  if (!d) return 0;
  std::vector<HWND> children;
  {
    UI_LOCK();
    // The list is copied so that the loop can look up each child without holding the lock. The
    // reversal matters, because the first match decides the answer.
    children.assign(d->children.rbegin(), d->children.rend());  // template order
  }
  for (HWND c : children) {
    WindowPtr w = Get(c);
    if (!w || !w->visible || !w->cls || w->cls->name != u"BUTTON" || Kind(*w) != BS_DEFPUSHBUTTON) continue;
    return w->enabled ? w->id : 0;
  }
  return IDOK;
}

void DrawFocusFrame(HDC hdc, const RECT& r) {
  const int w = r.right - r.left, h = r.bottom - r.top;
  if (w <= 0 || h <= 0) return;
  auto invert = [hdc](int x, int y) {
    const COLORREF c = GetPixel(hdc, x, y);
    SetPixel(hdc, x, y, RGB(255 - GetRValue(c), 255 - GetGValue(c), 255 - GetBValue(c)));
  };
  for (int x = r.left; x < r.right; x += 2) {
    invert(x, r.top);
    // In a frame one pixel high the top and bottom rows are the same, and inverting it twice would
    // wipe out the dots. The test on the width below does the same for the sides.
    if (h > 1) invert(x, r.bottom - 1);
  }
  // The sides start two pixels down and stop before the bottom row, so no corner is inverted
  // twice. A 5 by 5 frame at the origin has dots at x = 0, 2 and 4 in rows 0 and 4, and at y = 2
  // on both sides.
  for (int y = r.top + 2; y < r.bottom - 1; y += 2) {
    invert(r.left, y);
    if (w > 1) invert(r.right - 1, y);
  }
}

void RegisterSystemClasses() {
  // The initialiser of a function-local static runs once, even when several threads arrive
  // together, so callers may call this as often as they like.
  static bool done = [] {
    RegisterSystemClass(kDialogClass, &DialogWndProc, nullptr);
    RegisterSystemClass(u"STATIC", &StaticProc, nullptr);
    RegisterSystemClass(u"BUTTON", &ButtonProc, nullptr);
    RegisterScrollBarClass();
    RegisterEditClass();
    RegisterComboBoxClass();
    RegisterProgressClass();
    RegisterListBoxClass();
    RegisterListViewClass();
    RegisterTreeViewClass();
    RegisterDatePickerClass();
    RegisterComboBoxExClass();
    RegisterTooltipClass();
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
    case COLOR_GRAYTEXT:
      return RGB(128, 128, 128);
    case COLOR_3DDKSHADOW:
      return RGB(64, 64, 64);
    case COLOR_3DLIGHT:
      return RGB(224, 224, 224);
    case COLOR_WINDOWFRAME:
    case COLOR_INFOTEXT:
      return RGB(0, 0, 0);
    case COLOR_INFOBK:
      return RGB(255, 255, 225);
    case COLOR_HIGHLIGHT:
      return RGB(0, 0, 128);
    case COLOR_HIGHLIGHTTEXT:
    case COLOR_WINDOW:
    case COLOR_STATIC:
    // An index not listed here is answered with white, like the window background, and not with an
    // error.
    default:
      return RGB(255, 255, 255);
  }
}

BOOL DrawFocusRect(HDC hdc, const RECT* rect) {
  if (!hdc || !rect) return FALSE;
  DrawFocusFrame(hdc, *rect);
  return TRUE;
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
  HWND b = GetDlgItem(dialog, id);
  if (!b) return FALSE;
  SendMessageW(b, BM_SETCHECK, check, 0);
  return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
  return static_cast<UINT>(SendDlgItemMessageW(dialog, id, BM_GETCHECK, 0, 0));
}

// Both ends of the range count, and ids without a control are skipped. With first 10, last 12 and
// check 11, the buttons 10 and 12 are cleared and 11 is set; a check outside the range clears them
// all.
BOOL CheckRadioButton(HWND dialog, int first, int last, int check) {
  for (int id = first; id <= last; ++id) {
    if (HWND b = GetDlgItem(dialog, id)) SendMessageW(b, BM_SETCHECK, id == check ? BST_CHECKED : BST_UNCHECKED, 0);
  }
  return TRUE;
}

// Each index gets one brush, kept and shared by all later callers, so a caller must not delete it.
// The lock covers both the search and the insertion, which keeps two threads from making a brush
// each for the same index.
HBRUSH GetSysColorBrush(int index) {
  static auto* brushes = new std::map<int, HBRUSH>;
  UI_LOCK();
  auto it = brushes->find(index);
  if (it != brushes->end()) return it->second;
  HBRUSH b = CreateSolidBrush(GetSysColor(index));
  (*brushes)[index] = b;
  return b;
}
