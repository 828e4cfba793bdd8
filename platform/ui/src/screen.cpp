// The screen: z-order, foreground, input panel, the two bars, the
// composite of the window surfaces, and input routed to windows.
#include "platform/ui_screen.h"

#include <algorithm>
#include <atomic>

#include "controls.h"
#include "internal.h"
#include "menu.h"
#include "platform/ticks.h"
#include "text.h"

namespace platform::ui {
namespace {

std::atomic<bool> g_inputPanel{false};
// The screen chosen: the handheld's, or a desktop's of its size.
std::atomic<bool> g_desktop{false};
std::atomic<int> g_width{Screen::kWidth};
std::atomic<int> g_height{Screen::kHeight};
// The desktop's colour around and under the windows.
constexpr COLORREF kDesktopColour = RGB(58, 110, 165);
constexpr int kOkLeft = Screen::kWidth - 34;  // the "ok" button's box on the bar
constexpr int kOkRight = Screen::kWidth - 4;

// Lays a window's surface and then its visible children's over the
// target, each clipped to its parent's visible box.
// A menu bar shows only while its owner is the foreground window.
bool Shown(const Window& w) {
  if (!w.visible) return false;
  if (!w.menuBar) return true;
  UI_LOCK();
  return w.parent && w.parent == Foreground();
}

void Lay(HDC target, HWND hwnd, RECT clip) {
  WindowPtr w = Get(hwnd);
  if (!w || !Shown(*w)) return;
  RECT r = ScreenRect(*w);
  RECT visible{std::max(clip.left, r.left), std::max(clip.top, r.top), std::min(clip.right, r.right),
               std::min(clip.bottom, r.bottom)};
  if (visible.left >= visible.right || visible.top >= visible.bottom) return;
  std::vector<HWND> children;
  RECT hole{};
  {
    UI_LOCK();
    children = w->children;
    hole = w->hole;
  }
  // Around a hole, the bands above, below, left and right of it.
  std::vector<RECT> parts{visible};
  if (hole.left < hole.right && hole.top < hole.bottom) {
    const RECT h{r.left + hole.left, r.top + hole.top, r.left + hole.right, r.top + hole.bottom};
    parts = {{visible.left, visible.top, visible.right, std::min(visible.bottom, h.top)},
             {visible.left, std::max(visible.top, h.bottom), visible.right, visible.bottom},
             {visible.left, std::max(visible.top, h.top), std::min(visible.right, h.left),
              std::min(visible.bottom, h.bottom)},
             {std::max(visible.left, h.right), std::max(visible.top, h.top), visible.right,
              std::min(visible.bottom, h.bottom)}};
  }
  HDC src = GetDC(hwnd);
  for (const RECT& part : parts) {
    if (part.left >= part.right || part.top >= part.bottom) continue;
    HRGN rgn = CreateRectRgn(part.left, part.top, part.right, part.bottom);
    SelectClipRgn(target, rgn);
    DeleteObject(rgn);
    BitBlt(target, r.left, r.top, r.right - r.left, r.bottom - r.top, src, 0, 0, SRCCOPY);
  }
  ReleaseDC(hwnd, src);
  for (HWND c : children) Lay(target, c, visible);
}

HFONT BarFont(bool bold) {
  LOGFONTW lf{};
  lf.lfHeight = -13;
  lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
  return CreateFontIndirectW(&lf);
}

// The input panel's box when it is up: 80 pixels above the strip.
constexpr RECT kPanel{0, Screen::kHeight - Screen::kBarHeight - 80, Screen::kWidth, Screen::kHeight - Screen::kBarHeight};

// The input panel: a keyboard of four rows of keys over whatever lies
// beneath. It only shows that the panel is up; text comes as WM_CHAR.
void DrawInputPanel(HDC dc) {
  SelectClipRgn(dc, nullptr);
  FillBoxColor(dc, kPanel, RGB(214, 214, 214));
  FillBoxColor(dc, {kPanel.left, kPanel.top, kPanel.right, kPanel.top + 1}, RGB(128, 128, 128));
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(96, 96, 96));
  HGDIOBJ oldPen = SelectObject(dc, pen);
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(WHITE_BRUSH));
  constexpr int kKeys[4] = {12, 11, 10, 7};
  for (int row = 0; row < 4; ++row) {
    const int top = kPanel.top + 4 + row * 19;
    const int width = (row == 3) ? 28 : 18;
    const int left = (Screen::kWidth - kKeys[row] * (width + 1)) / 2;
    for (int k = 0; k < kKeys[row]; ++k) {
      const int x = left + k * (width + 1);
      Rectangle(dc, x, top, x + width, top + 17);
    }
  }
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(pen);
}

void DrawBars(HDC dc) {
  SelectClipRgn(dc, nullptr);
  // Navigation bar: the foreground window's title, and "ok" when it has a
  // done button.
  FillBoxColor(dc, {0, 0, Screen::kWidth, Screen::kBarHeight}, RGB(0, 40, 120));
  HWND fg = GetForegroundWindow();
  std::u16string title;
  if (WindowPtr w = Get(fg)) {
    UI_LOCK();
    title = w->text;
  }
  HFONT bold = BarFont(true);
  HGDIOBJ old = SelectObject(dc, bold);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(255, 255, 255));
  DrawOneLine(dc, title, {6, 0, kOkLeft - 4, Screen::kBarHeight}, 0, true);
  if (fg && Screen::HasDoneButton(fg)) {
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    Ellipse(dc, kOkLeft, 3, kOkRight, Screen::kBarHeight - 3);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
    DrawOneLine(dc, u"ok", {kOkLeft, 0, kOkRight, Screen::kBarHeight}, 1, true);
  }
  SelectObject(dc, old);
  DeleteObject(bold);
}

bool Contains(const RECT& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

HWND Deepest(HWND hwnd, int x, int y) {
  WindowPtr w = Get(hwnd);
  if (!w || !Shown(*w) || !Contains(ScreenRect(*w), x, y)) return nullptr;
  // A group box takes no taps: they go to what lies beneath it.
  if (w->cls && w->cls->name == u"BUTTON" && (w->style & BS_TYPEMASK) == BS_GROUPBOX) return nullptr;
  std::vector<HWND> children;
  {
    UI_LOCK();
    children = w->children;
  }
  for (auto it = children.rbegin(); it != children.rend(); ++it)
    if (HWND c = Deepest(*it, x, y)) return c;
  return hwnd;
}

// The desktop's mouse: the window a button went down on (its moves and
// release go there), the buttons held, the last left press (for double
// clicks) and where the pointer is.
struct Mouse {
  HWND target = nullptr;
  WPARAM buttons = 0;  // MK_LBUTTON, MK_RBUTTON
  HWND lastDownWindow = nullptr;
  DWORD lastDownTime = 0;
  POINT lastDownAt{};
  bool lastWasDouble = false;
  POINT at{};
};
Mouse& TheMouse() {
  static auto* m = new Mouse;
  return *m;
}

HWND g_tapTarget = nullptr;  // the window a tap went down on, for its moves and release

void PostMouse(UINT msg, int x, int y) {
  {
    UI_LOCK();
    TheMouse().at = {x, y};
  }
  HWND target = nullptr;
  if (msg == WM_LBUTTONDOWN) {
    // An open drop-down takes the whole tap, wherever it goes down.
    target = DropDownTapTarget();
    // The input panel, when up, takes the taps on it: none reach the
    // windows beneath, but an open list closes as for a tap anywhere else.
    if (!target && Screen::InputPanelUp() && Contains(kPanel, x, y)) {
      CloseListsMissedBy(nullptr);
      return;
    }
    if (!target) target = Screen::WindowAt(x, y);
    CloseListsMissedBy(target);
    UI_LOCK();
    g_tapTarget = target;
  } else {
    UI_LOCK();
    target = g_tapTarget;
    if (msg == WM_LBUTTONUP) g_tapTarget = nullptr;
  }
  WindowPtr w = Get(target);
  if (!w) return;
  // A window that holds the capture on its thread takes the tap's moves.
  if (auto q = QueueOf(w->thread)) {
    UI_LOCK();
    if (Get(q->capture)) target = q->capture;
  }
  POINT p{x, y};
  ScreenToClient(target, &p);
  PostWindowMessage(target, msg, msg == WM_LBUTTONUP ? 0 : 1, MAKELPARAM(p.x, p.y), POINT{x, y});
}

// The z-order with the WS_EX_TOPMOST windows (drop-down menus) moved over
// the rest, each group in its own order.
std::vector<HWND> TopmostLast() {
  std::vector<HWND> normal, topmost;
  for (HWND h : Screen::ZOrder()) {
    WindowPtr w = Get(h);
    if (!w) continue;
    (w->exStyle & WS_EX_TOPMOST ? topmost : normal).push_back(h);
  }
  normal.insert(normal.end(), topmost.begin(), topmost.end());
  return normal;
}

constexpr DWORD kDoubleClickMs = 500;
constexpr int kDoubleClickSlop = 4;

// The capture window of the thread owning `target`, else the target.
HWND CaptureOr(HWND target) {
  WindowPtr w = Get(target);
  if (!w) return target;
  if (auto q = QueueOf(w->thread)) {
    UI_LOCK();
    if (Get(q->capture)) return q->capture;
  }
  return target;
}

bool HasCapture(HWND target) { return CaptureOr(target) != target; }

// WM_SETCURSOR to the window under the pointer, ahead of the mouse message:
// posted, so it reaches the window's procedure on its own thread first.
void TellCursor(HWND under, UINT mouseMsg) {
  if (!under || HasCapture(under)) return;
  PostWindowMessage(under, WM_SETCURSOR, reinterpret_cast<WPARAM>(under), MAKELPARAM(HTCLIENT, mouseMsg),
                    TheMouse().at);
}

void PostMouseTo(HWND target, UINT msg, WPARAM wParam, int x, int y) {
  if (!Get(target)) return;
  POINT p{x, y};
  ScreenToClient(target, &p);
  PostWindowMessage(target, msg, wParam, MAKELPARAM(p.x, p.y), POINT{x, y});
}

bool HasDoubleClicks(HWND hwnd) {
  WindowPtr w = Get(hwnd);
  return w && w->cls && (w->cls->wc.style & CS_DBLCLKS) != 0;
}

}  // namespace

bool Screen::UseDesktop(int width, int height) {
  if (width < 64 || height < 64 || width > 8192 || height > 8192) return false;
  UI_LOCK();
  if (!AllWindows().empty()) return false;
  g_width = width;
  g_height = height;
  g_desktop = true;
  return true;
}

bool Screen::UseHandheld() {
  UI_LOCK();
  if (!AllWindows().empty()) return false;
  g_width = kWidth;
  g_height = kHeight;
  g_desktop = false;
  return true;
}

bool Screen::Desktop() { return g_desktop.load(); }
int Screen::Width() { return g_width.load(); }
int Screen::Height() { return g_height.load(); }

void Screen::MouseButton(Button button, bool down, int x, int y, WPARAM keys) {
  Mouse& m = TheMouse();
  const WPARAM bit = button == Button::Left ? MK_LBUTTON : MK_RBUTTON;
  HWND target = nullptr;
  UINT msg = 0;
  {
    UI_LOCK();
    m.at = {x, y};
  }
  if (down) {
    HWND under = DropDownTapTarget();
    if (!under) under = WindowAt(x, y);
    if (button == Button::Left) CloseListsMissedBy(under);
    TellCursor(under, button == Button::Left ? WM_LBUTTONDOWN : WM_RBUTTONDOWN);
    UI_LOCK();
    if (m.buttons == 0) m.target = under;
    m.buttons |= bit;
    target = m.target;
    msg = button == Button::Left ? WM_LBUTTONDOWN : WM_RBUTTONDOWN;
    if (button == Button::Left) {
      const DWORD now = GetTickCount();
      const bool again = under && under == m.lastDownWindow && !m.lastWasDouble &&
                         now - m.lastDownTime <= kDoubleClickMs && std::abs(x - m.lastDownAt.x) <= kDoubleClickSlop &&
                         std::abs(y - m.lastDownAt.y) <= kDoubleClickSlop;
      if (again && HasDoubleClicks(under)) msg = WM_LBUTTONDBLCLK;
      m.lastWasDouble = msg == WM_LBUTTONDBLCLK;
      m.lastDownWindow = under;
      m.lastDownTime = now;
      m.lastDownAt = {x, y};
    }
  } else {
    UI_LOCK();
    if (!(m.buttons & bit)) return;
    m.buttons &= ~bit;
    target = m.target;
    if (m.buttons == 0) m.target = nullptr;
    msg = button == Button::Left ? WM_LBUTTONUP : WM_RBUTTONUP;
  }
  WPARAM held = 0;
  {
    UI_LOCK();
    held = m.buttons;
  }
  PostMouseTo(CaptureOr(target), msg, held | keys, x, y);
}

void Screen::MouseMove(int x, int y, WPARAM keys) {
  Mouse& m = TheMouse();
  HWND target = nullptr;
  WPARAM held = 0;
  {
    UI_LOCK();
    m.at = {x, y};
    held = m.buttons;
    target = m.target;
  }
  HWND under = DropDownTapTarget();
  if (!under) under = WindowAt(x, y);
  TellCursor(under, WM_MOUSEMOVE);
  if (!held) target = under;
  PostMouseTo(CaptureOr(target), WM_MOUSEMOVE, held | keys, x, y);
}

void Screen::Wheel(int x, int y, int delta, WPARAM keys) {
  Mouse& m = TheMouse();
  WPARAM held = 0;
  {
    UI_LOCK();
    m.at = {x, y};
    held = m.buttons;
  }
  HWND target = CaptureOr(WindowAt(x, y));
  if (!Get(target)) return;
  PostWindowMessage(target, WM_MOUSEWHEEL, MAKEWPARAM(static_cast<int>(held | keys), delta), MAKELPARAM(x, y),
                    POINT{x, y});
}

POINT Screen::Pointer() {
  UI_LOCK();
  return TheMouse().at;
}

void Screen::SetMenuBar(HWND bar) {
  if (WindowPtr w = Get(bar)) {
    UI_LOCK();
    w->menuBar = true;
  }
}

std::vector<HWND> Screen::ZOrder() {
  UI_LOCK();
  std::vector<HWND> out;
  for (HWND h : ::platform::ui::ZOrder())
    if (Get(h)) out.push_back(h);
  return out;
}

HWND Screen::Foreground() { return GetForegroundWindow(); }
bool Screen::InputPanelUp() { return g_inputPanel.load(); }
void Screen::SetInputPanelUp(bool up) { g_inputPanel.store(up); }

void Screen::SetDoneButton(HWND hwnd, bool done) {
  if (WindowPtr w = Get(hwnd)) {
    UI_LOCK();
    w->doneButton = done;
  }
}

bool Screen::HasDoneButton(HWND hwnd) {
  WindowPtr w = Get(hwnd);
  UI_LOCK();
  return w && w->doneButton;
}

namespace {

constexpr int kCaptionHeight = 21;

// On a desktop screen a top-level window with a caption gets its caption
// strip and a one-pixel frame drawn outside its rectangle, so that the
// window's own surface, its client rectangle and hit tests stay exactly
// as they are (the handheld shows the foreground window's title on its
// bar instead). The strip is in the highlight colour while the window or
// a window it owns is in front. Message boxes draw their own strip.
void DrawCaption(HDC dc, HWND hwnd) {
  WindowPtr w = Get(hwnd);
  if (!w || !Shown(*w)) return;
  std::u16string text;
  {
    UI_LOCK();
    if (w->messageBox || (w->style & WS_CHILD) || (w->style & WS_CAPTION) != WS_CAPTION) return;
    text = w->text;
  }
  const RECT r = ScreenRect(*w);
  HWND front = GetForegroundWindow();
  const bool active = front && (front == hwnd || GetWindow(front, GW_OWNER) == hwnd);
  SelectClipRgn(dc, nullptr);  // the last window laid left its clip behind
  FillBoxColor(dc, {r.left - 1, r.top - kCaptionHeight - 1, r.right + 1, r.bottom + 1}, RGB(0, 0, 0));
  FillBoxColor(dc, {r.left, r.top - kCaptionHeight, r.right, r.top},
               GetSysColor(active ? COLOR_HIGHLIGHT : COLOR_BTNSHADOW));
  if (text.empty()) return;
  HFONT font = BarFont(true);
  HGDIOBJ oldFont = SelectObject(dc, font);
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  const COLORREF oldInk = SetTextColor(dc, RGB(255, 255, 255));
  HRGN clip = CreateRectRgn(r.left, r.top - kCaptionHeight, r.right, r.top);
  SelectClipRgn(dc, clip);
  DeleteObject(clip);
  DrawOneLine(dc, text, {r.left + 4, r.top - kCaptionHeight, r.right - 2, r.top}, 0, true);
  SetTextColor(dc, oldInk);
  SetBkMode(dc, oldMode);
  SelectObject(dc, oldFont);
  DeleteObject(font);
}

// A desktop's composite: a 32-bit top-down DIB section, so that whoever
// shows it can read its rows as they are.
HBITMAP DesktopComposite() {
  const int width = Screen::Width(), height = Screen::Height();
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bmp = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bmp) return nullptr;
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bmp);
  FillBoxColor(dc, {0, 0, width, height}, kDesktopColour);
  const RECT all{0, 0, width, height};
  for (HWND h : TopmostLast()) {
    WindowPtr w = Get(h);
    if (w && !(w->exStyle & WS_EX_TOPMOST)) {
      DrawCaption(dc, h);
      Lay(dc, h, all);
    }
  }
  for (HWND h : TopmostLast()) {
    WindowPtr w = Get(h);
    if (w && (w->exStyle & WS_EX_TOPMOST)) {
      DrawCaption(dc, h);
      Lay(dc, h, all);
    }
  }
  SelectObject(dc, old);
  DeleteDC(dc);
  return bmp;
}

}  // namespace

HBITMAP Screen::Composite() {
  if (Desktop()) return DesktopComposite();
  HBITMAP bmp = CreateBitmap(kWidth, kHeight, 1, 16, nullptr);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bmp);
  FillBoxColor(dc, {0, 0, kWidth, kHeight}, RGB(255, 255, 255));
  // The menu-bar strip lies under the windows: one that covers it wins.
  FillBoxColor(dc, {0, kHeight - kBarHeight, kWidth, kHeight}, RGB(214, 214, 214));
  FillBoxColor(dc, {0, kHeight - kBarHeight, kWidth, kHeight - kBarHeight + 1}, RGB(128, 128, 128));
  // Windows, then the input panel over them, then the drop-down menus,
  // which open over the panel from the strip below it.
  for (HWND h : TopmostLast()) {
    WindowPtr w = Get(h);
    if (w && !(w->exStyle & WS_EX_TOPMOST)) Lay(dc, h, {0, 0, kWidth, kHeight});
  }
  if (InputPanelUp()) DrawInputPanel(dc);
  for (HWND h : TopmostLast()) {
    WindowPtr w = Get(h);
    if (w && (w->exStyle & WS_EX_TOPMOST)) Lay(dc, h, {0, 0, kWidth, kHeight});
  }
  DrawBars(dc);
  SelectObject(dc, old);
  DeleteDC(dc);
  return bmp;
}

bool Screen::SaveScreenshot(const char* path) {
  HBITMAP bmp = Composite();
  bool ok = platform::gdi::SaveBitmapPng(bmp, path);
  DeleteObject(bmp);
  return ok;
}

HWND Screen::WindowAt(int x, int y) {
  std::vector<HWND> z = TopmostLast();
  for (auto it = z.rbegin(); it != z.rend(); ++it) {
    if (HWND h = Deepest(*it, x, y)) {
      // A disabled window (the owner of a modal dialog) takes no taps.
      for (HWND p = h; p; p = IsChild(*Get(p)) ? GetParent(p) : nullptr)
        if (!IsWindowEnabled(p)) return nullptr;
      return h;
    }
  }
  return nullptr;
}

void Screen::TapDown(int x, int y) {
  if (!Desktop() && y < kBarHeight) {
    HWND fg = GetForegroundWindow();
    if (fg && x >= kOkLeft && x < kOkRight && HasDoneButton(fg)) PostMessageW(fg, WM_COMMAND, IDOK, 0);
    return;
  }
  PostMouse(WM_LBUTTONDOWN, x, y);
}

void Screen::TapMove(int x, int y) { PostMouse(WM_MOUSEMOVE, x, y); }
void Screen::TapUp(int x, int y) { PostMouse(WM_LBUTTONUP, x, y); }

void Screen::Key(int virtualKey, bool up) {
  HWND fg = GetForegroundWindow();
  WindowPtr w = Get(fg);
  if (!w) return;
  HWND target = fg;
  if (auto q = QueueOf(w->thread)) {
    UI_LOCK();
    if (Get(q->focus)) target = q->focus;
  }
  PostWindowMessage(target, up ? WM_KEYUP : WM_KEYDOWN, static_cast<WPARAM>(virtualKey), up ? 0xC0000001 : 1,
                    POINT{0, 0});
}

std::vector<ModalInfo> RunningModals() {
  UI_LOCK();
  std::vector<ModalInfo> out;
  for (HWND h : ModalStack()) {
    WindowPtr w = Get(h);
    if (!w) continue;
    out.push_back({h, w->messageBox, w->text, w->boxText});
  }
  return out;
}

}  // namespace platform::ui

HWND WindowFromPoint(POINT point) { return platform::ui::Screen::WindowAt(point.x, point.y); }
