// The menu bar: drop-down buttons from a menu-bar resource, toolbar
// buttons with images, and the input-panel button, in the strip at the
// bottom of the screen.
#include <algorithm>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/resources.h"
#include "platform/shell.h"
#include "platform/ui_screen.h"

using platform::ui::Screen;

namespace platform::shell {
namespace {

// Keeps the state of each bar in a map from its window handle and answers toolbar messages from
// that entry. SHCreateMenuBar fills a Bar from the resource, makes the window, stores the entry
// and only then sends the message that adds the bitmap, as the handler needs the entry. Layout
// turns the button list into boxes that painting, tapping and rectangle queries share. The mutex
// is not recursive, so work that can send messages back to a bar, such as opening a drop-down or
// destroying a menu, is done after the lock is released. WM_DESTROY removes the entry and frees
// its menu and bitmaps.
constexpr char16_t kBarClass[] = u"MenuBar";
constexpr int kImageSize = 16;
constexpr int kImageButtonWidth = 23;
constexpr int kSeparatorWidth = 6;
constexpr int kTextPadding = 12;
constexpr int kSipButtonWidth = 24;
constexpr COLORREF kFace = RGB(214, 214, 214);

// Serves for both kinds of button, told apart by dropDown: a drop-down uses text and subMenu, the
// position of its popup in the bar's menu, while a toolbar button uses image and is drawn without
// text.
struct Button {
  int command = 0;
  int image = -1;  // toolbar buttons
  BYTE state = TBSTATE_ENABLED;
  BYTE style = TBSTYLE_BUTTON;
  bool dropDown = false;
  std::u16string text;  // drop-down buttons
  int subMenu = 0;
};

// A strip of images side by side, each 16 pixels wide. The alpha bytes go row by row, one for each
// pixel, so the pixel at (x, y) is at y * width + x. The Bar holding it owns the pixels handle.
struct Bitmap {
  int resource = 0;
  int first = 0;  // index of its first image
  int width = 0, height = 0;
  HBITMAP pixels = nullptr;
  std::vector<std::uint8_t> alpha;
};

struct Bar {
  HWND parent = nullptr;
  HMENU menu = nullptr;
  bool sipButton = true;
  std::vector<Button> buttons;
  std::vector<Bitmap> bitmaps;
  // The index the next added bitmap starts at. It grows by the count the caller states, not by the
  // number of images the bitmap really holds.
  int nextImage = 0;
  std::vector<std::u16string> tooltips;
  // Stays valid as an index while the pen is down because buttons are only ever appended. It is -1
  // when no toolbar button is held.
  int pressed = -1;  // index of the toolbar button under a pen that went down on it
};

std::mutex g_mutex;
// Hold g_mutex for as long as a reference or iterator into the map is in use. The map is never
// destroyed, so it can still be used while the process shuts down.
std::map<HWND, Bar>& Bars() {
  static auto* bars = new std::map<HWND, Bar>;
  return *bars;
}

HFONT BarFont() {
  static HFONT font = [] {
    LOGFONTW lf{};
    lf.lfHeight = -12;
    lf.lfWeight = FW_NORMAL;
    return CreateFontIndirectW(&lf);
  }();
  return font;
}

// Measures in the font Paint draws with, on a memory DC of its own, so a layout can be worked out
// outside painting as well.
int TextWidth(const std::u16string& text) {
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, BarFont());
  SIZE s{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &s);
  SelectObject(dc, old);
  DeleteDC(dc);
  return static_cast<int>(s.cx);
}

// Each button's box in the bar (empty for a hidden one). Called with the
// lock held.
std::vector<RECT> Layout(const Bar& b) {
  std::vector<RECT> out;
  int x = 0;
  for (const Button& k : b.buttons) {
    if (k.state & TBSTATE_HIDDEN) {
      out.push_back({x, 0, x, 0});
      continue;
    }
    const int w = k.dropDown ? TextWidth(k.text) + kTextPadding
                  : (k.style & TBSTYLE_SEP) ? kSeparatorWidth
                                            : kImageButtonWidth;
    out.push_back({x, 0, x + w, Screen::kBarHeight});
    x += w;
  }
  return out;
}

// Fixed at the right end of the bar and not part of Layout, so buttons are not moved to make room
// for it.
RECT SipBox() { return {Screen::kWidth - kSipButtonWidth, 0, Screen::kWidth, Screen::kBarHeight}; }

// Separators are passed over, so one that shares a command number with a button is not found in
// its place. With duplicates the first button wins.
int FindButton(const Bar& b, int command) {
  for (std::size_t i = 0; i < b.buttons.size(); ++i)
    if (!(b.buttons[i].style & TBSTYLE_SEP) && b.buttons[i].command == command) return static_cast<int>(i);
  return -1;
}

// The bitmap and cell that show image `index`: the latest bitmap whose
// range claims it, else the latest that starts at or before it and holds
// that many images.
const Bitmap* ImageSource(const Bar& b, int index, int* cell) {
  // Goes by the images each bitmap really has. Say one starts at 0 and is 64 wide, four cells, and
  // a later one starts at 2 and is 16 wide, one cell. Index 2 is cell 0 of the later one; index 3
  // is past its end and falls back to cell 3 of the first. The pointer returned is good only while
  // the lock is held and no bitmap is added.
  if (index < 0) return nullptr;
  for (auto it = b.bitmaps.rbegin(); it != b.bitmaps.rend(); ++it) {
    if (index < it->first) continue;
    const int c = index - it->first;
    if (c < it->width / kImageSize) {
      *cell = c;
      return &*it;
    }
  }
  return nullptr;
}

bool Contains(const RECT& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

void DrawImage(HDC hdc, const Bitmap& bmp, int cell, int x, int y, bool faded) {
  HDC src = CreateCompatibleDC(hdc);
  HGDIOBJ old = SelectObject(src, bmp.pixels);
  // Images are not scaled: a taller bitmap shows its top 16 rows, and a lower one leaves the rest
  // of the space as it is.
  const int h = std::min(kImageSize, bmp.height);
  for (int j = 0; j < h; ++j) {
    for (int i = 0; i < kImageSize; ++i) {
      const int sx = cell * kImageSize + i;
      // Alpha is a plain cut at half, with no blending: below 128 the bar's face shows through,
      // otherwise the pixel is copied as it is. The column stays inside the bitmap because
      // ImageSource only gives cells that fit its width.
      if (bmp.alpha[static_cast<std::size_t>(j) * bmp.width + sx] < 128) continue;
      // A disabled button shows every other pixel of its image.
      if (faded && (i + j) % 2) continue;
      SetPixel(hdc, x + i, y + j, GetPixel(src, sx, j));
    }
  }
  SelectObject(src, old);
  DeleteDC(src);
}

void DrawSipButton(HDC hdc) {
  // A small keyboard: a frame with three rows of keys.
  const RECT box = SipBox();
  const int left = box.left + 4, top = 8;
  HGDIOBJ oldPen = SelectObject(hdc, GetStockObject(BLACK_PEN));
  HGDIOBJ oldBrush = SelectObject(hdc, GetStockObject(NULL_BRUSH));
  Rectangle(hdc, left, top, left + 16, top + 11);
  SelectObject(hdc, oldBrush);
  SelectObject(hdc, oldPen);
  // Two rows of six dots, the second one pixel to the right of the first; the loop after it draws
  // a solid line of eight pixels as the third row.
  for (int row = 0; row < 2; ++row)
    for (int k = 0; k < 6; ++k) SetPixel(hdc, left + 2 + k * 2 + row, top + 3 + row * 2, RGB(0, 0, 0));
  for (int k = 0; k < 8; ++k) SetPixel(hdc, left + 4 + k, top + 8, RGB(0, 0, 0));
}

void Paint(HWND hwnd) {
  PAINTSTRUCT ps;
  HDC hdc = BeginPaint(hwnd, &ps);
  RECT r;
  GetClientRect(hwnd, &r);
  HBRUSH face = CreateSolidBrush(kFace);
  FillRect(hdc, &r, face);
  DeleteObject(face);
  HBRUSH line = CreateSolidBrush(RGB(128, 128, 128));
  RECT top{r.left, r.top, r.right, r.top + 1};
  FillRect(hdc, &top, line);
  DeleteObject(line);
  // Asked for before the lock is taken, so that g_mutex is not held during a call into the
  // drop-down code.
  std::vector<HMENU> open = platform::ui::OpenDropDowns();
  std::lock_guard<std::mutex> lock(g_mutex);
  auto it = Bars().find(hwnd);
  // The window exists for a moment before SHCreateMenuBar stores its entry, so a paint can find
  // none. It leaves the plain face and still has to call EndPaint, or the area would stay invalid.
  if (it == Bars().end()) {
    EndPaint(hwnd, &ps);
    return;
  }
  const Bar& b = it->second;
  const std::vector<RECT> boxes = Layout(b);
  HGDIOBJ oldFont = SelectObject(hdc, BarFont());
  SetBkMode(hdc, TRANSPARENT);
  for (std::size_t i = 0; i < b.buttons.size(); ++i) {
    const Button& k = b.buttons[i];
    RECT box = boxes[i];
    if ((k.state & TBSTATE_HIDDEN) || (k.style & TBSTYLE_SEP)) continue;
    const bool enabled = (k.state & TBSTATE_ENABLED) != 0;
    bool lit = static_cast<int>(i) == b.pressed;
    // The first open drop-down is compared with the button's own popup, so the button stays lit
    // for as long as its menu is showing.
    if (k.dropDown && !open.empty() && open.front() == GetSubMenu(b.menu, k.subMenu)) lit = true;
    if (lit) {
      HBRUSH dark = CreateSolidBrush(RGB(0, 40, 120));
      // Starts one pixel down to leave the grey line along the bar's top edge visible.
      RECT inner{box.left, box.top + 1, box.right, box.bottom};
      FillRect(hdc, &inner, dark);
      DeleteObject(dark);
    }
    if (k.dropDown) {
      SetTextColor(hdc, lit ? RGB(255, 255, 255) : enabled ? RGB(0, 0, 0) : RGB(128, 128, 128));
      DrawTextW(hdc, k.text.c_str(), static_cast<int>(k.text.size()), &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
      continue;
    }
    int cell = 0;
    // The image is centred across the button: (23 - 16) / 2 gives 3 pixels on the left. An index
    // that no bitmap covers leaves the button blank.
    if (const Bitmap* bmp = ImageSource(b, k.image, &cell))
      DrawImage(hdc, *bmp, cell, box.left + (kImageButtonWidth - kImageSize) / 2, 5, !enabled);
  }
  SelectObject(hdc, oldFont);
  if (b.sipButton) DrawSipButton(hdc);
  EndPaint(hwnd, &ps);
}

void Repaint(HWND hwnd) { InvalidateRect(hwnd, nullptr, FALSE); }

// Decides under the lock what the tap means, notes it in local variables, and acts once the lock
// is released. Drop-downs and the input-panel button act when the pen goes down; a toolbar button
// acts when the pen comes up on the same button it went down on.
LRESULT OnTap(HWND hwnd, UINT msg, int x, int y) {
  HWND parent = nullptr;
  HMENU dropMenu = nullptr;
  int dropLeft = 0;
  int fire = 0;
  bool sip = false;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = Bars().find(hwnd);
    if (it == Bars().end()) return 0;
    Bar& b = it->second;
    parent = b.parent;
    const std::vector<RECT> boxes = Layout(b);
    // -1 stands for no button and -2 for the input-panel button, which is tested last and so wins
    // where a button's box runs beneath it. Hidden buttons have empty boxes and are never hit.
    int under = -1;
    for (std::size_t i = 0; i < boxes.size(); ++i)
      if (Contains(boxes[i], x, y)) under = static_cast<int>(i);
    if (b.sipButton && Contains(SipBox(), x, y)) under = -2;
    if (msg == WM_LBUTTONDOWN) {
      if (under == -2) {
        sip = true;
      } else if (under >= 0) {
        const Button& k = b.buttons[static_cast<std::size_t>(under)];
        if ((k.state & TBSTATE_ENABLED) && !(k.style & TBSTYLE_SEP)) {
          if (k.dropDown) {
            dropMenu = GetSubMenu(b.menu, k.subMenu);
            dropLeft = boxes[static_cast<std::size_t>(under)].left;
          } else {
            b.pressed = under;
          }
        }
      }
    } else if (msg == WM_LBUTTONUP) {
      // Sliding off the button before lifting the pen cancels the command, as under is then
      // another index or negative. A command number of 0 is never sent, since 0 in fire means
      // nothing to do.
      if (b.pressed >= 0 && b.pressed == under) fire = b.buttons[static_cast<std::size_t>(under)].command;
      b.pressed = -1;
    }
  }
  if (sip) SipShowIM(Screen::InputPanelUp() ? SIPF_OFF : SIPF_ON);
  if (dropMenu) {
    // The button of the menu that is open closes it; any other opens its
    // own in its place, in the same tap.
    const std::vector<HMENU> open = platform::ui::OpenDropDowns();
    if (!open.empty() && open.front() == dropMenu) {
      platform::ui::CloseDropDowns();
    } else {
      RECT bar{};
      GetWindowRect(hwnd, &bar);
      // The button's left edge is in bar coordinates, so the bar's position on the screen is added
      // to it.
      platform::ui::OpenDropDown(dropMenu, parent, bar.left + dropLeft, bar.top);
    }
  }
  // Posted, so that a command that rebuilds or destroys the bar does not
  // pull it away under its own procedure.
  if (fire) PostMessageW(parent, WM_COMMAND, MAKEWPARAM(fire, BN_CLICKED), reinterpret_cast<LPARAM>(hwnd));
  Repaint(hwnd);
  return 0;
}

// Returns the index of the bitmap's first image, or -1 on failure, in which case no indexes are
// used up. The image is decoded before the lock is taken; until it is moved into the bar's list
// this function owns the handle, so the later failures delete it.
LRESULT AddBitmap(HWND hwnd, int count, const TBADDBITMAP* add) {
  if (!add || count < 0) return -1;
  platform::ui::ResourceModule* module = platform::ui::ModuleOf(add->hInst);
  if (!module) return -1;
  const auto [data, size] = module->Binary(platform::ui::BinaryType::Bitmap, static_cast<int>(add->nID));
  Bitmap bmp;
  bmp.resource = static_cast<int>(add->nID);
  bmp.pixels = data ? platform::ui::BitmapFromPng(data, size, &bmp.alpha) : nullptr;
  if (!bmp.pixels || !platform::gdi::GetBitmapSize(bmp.pixels, &bmp.width, &bmp.height)) {
    if (bmp.pixels) DeleteObject(bmp.pixels);
    return -1;
  }
  std::lock_guard<std::mutex> lock(g_mutex);
  auto it = Bars().find(hwnd);
  if (it == Bars().end()) {
    DeleteObject(bmp.pixels);
    return -1;
  }
  Bar& b = it->second;
  bmp.first = b.nextImage;
  // Adding bitmaps with counts 3 and then 2 gives first indexes 0 and 3 and leaves the next at 5,
  // whatever their widths are.
  b.nextImage += count;
  b.bitmaps.push_back(std::move(bmp));
  return b.bitmaps.back().first;
}

LRESULT BarProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      Paint(hwnd);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_MOUSEMOVE:
      return OnTap(hwnd, msg, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    case SHCMBM_GETSUBMENU: {
      std::lock_guard<std::mutex> lock(g_mutex);
      auto it = Bars().find(hwnd);
      if (it == Bars().end()) return 0;
      const int i = FindButton(it->second, static_cast<int>(lParam));
      // Toolbar buttons have no popup, and their subMenu of 0 would otherwise return the first
      // menu of the bar.
      if (i < 0 || !it->second.buttons[static_cast<std::size_t>(i)].dropDown) return 0;
      return reinterpret_cast<LRESULT>(GetSubMenu(it->second.menu, it->second.buttons[static_cast<std::size_t>(i)].subMenu));
    }
    case TB_SETTOOLTIPS: {
      std::lock_guard<std::mutex> lock(g_mutex);
      auto it = Bars().find(hwnd);
      if (it == Bars().end()) return FALSE;
      auto texts = reinterpret_cast<const LPCWSTR*>(lParam);
      it->second.tooltips.clear();
      // The texts are copied, so the caller's array need not outlive the message. A null entry is
      // kept as an empty string to hold the positions of those after it; a null array just clears
      // the list.
      for (WPARAM i = 0; texts && i < wParam; ++i) it->second.tooltips.emplace_back(texts[i] ? texts[i] : u"");
      return TRUE;
    }
    case TB_ADDBITMAP:
      return AddBitmap(hwnd, static_cast<int>(wParam), reinterpret_cast<const TBADDBITMAP*>(lParam));
    case TB_ADDBUTTONS: {
      auto add = reinterpret_cast<const TBBUTTON*>(lParam);
      {
        std::lock_guard<std::mutex> lock(g_mutex);
        auto it = Bars().find(hwnd);
        // A null array is accepted only with a count of 0, which adds nothing and still succeeds.
        if (it == Bars().end() || (!add && wParam)) return FALSE;
        for (WPARAM i = 0; i < wParam; ++i) {
          Button k;
          k.command = add[i].idCommand;
          k.image = add[i].iBitmap;
          k.state = add[i].fsState;
          k.style = add[i].fsStyle;
          it->second.buttons.push_back(k);
        }
      }
      Repaint(hwnd);
      return TRUE;
    }
    case TB_HIDEBUTTON:
    case TB_ENABLEBUTTON: {
      {
        std::lock_guard<std::mutex> lock(g_mutex);
        auto it = Bars().find(hwnd);
        if (it == Bars().end()) return FALSE;
        const int i = FindButton(it->second, static_cast<int>(wParam));
        if (i < 0) return FALSE;
        BYTE& state = it->second.buttons[static_cast<std::size_t>(i)].state;
        const BYTE bit = msg == TB_HIDEBUTTON ? TBSTATE_HIDDEN : TBSTATE_ENABLED;
        // Only the one bit changes. With the standard values, hiding an enabled button takes its
        // state from 4 to 12 and showing it again brings back 4, so whether it was enabled
        // survives being hidden.
        state = LOWORD(static_cast<std::uintptr_t>(lParam)) ? static_cast<BYTE>(state | bit)
                                                            : static_cast<BYTE>(state & ~bit);
      }
      Repaint(hwnd);
      return TRUE;
    }
    case TB_ISBUTTONHIDDEN:
    case TB_ISBUTTONENABLED: {
      std::lock_guard<std::mutex> lock(g_mutex);
      auto it = Bars().find(hwnd);
      if (it == Bars().end()) return FALSE;
      const int i = FindButton(it->second, static_cast<int>(wParam));
      if (i < 0) return FALSE;
      const BYTE bit = msg == TB_ISBUTTONHIDDEN ? TBSTATE_HIDDEN : TBSTATE_ENABLED;
      return (it->second.buttons[static_cast<std::size_t>(i)].state & bit) ? TRUE : FALSE;
    }
    case TB_BUTTONCOUNT: {
      std::lock_guard<std::mutex> lock(g_mutex);
      auto it = Bars().find(hwnd);
      // Counts every entry, hidden buttons, separators and drop-downs included.
      return it == Bars().end() ? 0 : static_cast<LRESULT>(it->second.buttons.size());
    }
    case TB_GETRECT: {
      std::lock_guard<std::mutex> lock(g_mutex);
      auto it = Bars().find(hwnd);
      auto* out = reinterpret_cast<RECT*>(lParam);
      if (it == Bars().end() || !out) return FALSE;
      const int i = FindButton(it->second, static_cast<int>(wParam));
      // A hidden button does have an entry in Layout, but an empty one, so it is reported as
      // having no rectangle.
      if (i < 0 || (it->second.buttons[static_cast<std::size_t>(i)].state & TBSTATE_HIDDEN)) return FALSE;
      *out = Layout(it->second)[static_cast<std::size_t>(i)];
      return TRUE;
    }
    case WM_DESTROY: {
      Bar gone;
      {
        std::lock_guard<std::mutex> lock(g_mutex);
        auto it = Bars().find(hwnd);
        if (it == Bars().end()) return 0;
        // Moved out and erased first, so that the menu and bitmaps are freed without the lock. Any
        // message to this bar that destroying the menu causes then finds no entry and does nothing
        // with the freed handles.
        gone = std::move(it->second);
        Bars().erase(it);
      }
      // Its menu goes, and with it a drop-down of it that is open.
      if (gone.menu) DestroyMenu(gone.menu);
      for (Bitmap& bmp : gone.bitmaps) DeleteObject(bmp.pixels);
      return 0;
    }
    default:
      return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
}

}  // namespace

bool MenuBarButtonRect(HWND bar, int command, RECT* screen) {
  RECT r{};
  // TB_GETRECT takes the lock inside the bar's procedure, so it must not be held here: on the same
  // thread the second lock would never be granted. Separators, hidden buttons and unknown commands
  // make the message fail.
  if (!screen || !SendMessageW(bar, TB_GETRECT, static_cast<WPARAM>(command), reinterpret_cast<LPARAM>(&r))) return false;
  RECT w{};
  GetWindowRect(bar, &w);
  *screen = {w.left + r.left, w.top + r.top, w.left + r.right, w.top + r.bottom};
  return true;
}

bool MenuBarSipButtonRect(HWND bar, RECT* screen) {
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = Bars().find(bar);
    if (it == Bars().end() || !it->second.sipButton || !screen) return false;
  }
  RECT w{};
  GetWindowRect(bar, &w);
  const RECT r = SipBox();
  *screen = {w.left + r.left, w.top + r.top, w.left + r.right, w.top + r.bottom};
  return true;
}

std::vector<std::u16string> MenuBarTooltips(HWND bar) {
  std::lock_guard<std::mutex> lock(g_mutex);
  auto it = Bars().find(bar);
  return it == Bars().end() ? std::vector<std::u16string>{} : it->second.tooltips;
}

bool MenuBarButtonImage(HWND bar, int command, int* bitmapId, int* cell) {
  std::lock_guard<std::mutex> lock(g_mutex);
  auto it = Bars().find(bar);
  if (it == Bars().end()) return false;
  const int i = FindButton(it->second, command);
  // Drop-down buttons show text, so they have no image to report. Either output pointer may be
  // null when the caller doesn't need that value.
  if (i < 0 || it->second.buttons[static_cast<std::size_t>(i)].dropDown) return false;
  int c = 0;
  const Bitmap* bmp = ImageSource(it->second, it->second.buttons[static_cast<std::size_t>(i)].image, &c);
  if (!bmp) return false;
  if (bitmapId) *bitmapId = bmp->resource;
  if (cell) *cell = c;
  return true;
}

}  // namespace platform::shell

BOOL SHCreateMenuBar(SHMENUBARINFO* info) {
  using namespace platform::shell;
  if (!info) return FALSE;
  // Cleared before the checks that can fail, so after a FALSE the caller finds no stale bar handle
  // here.
  info->hwndMB = nullptr;
  if (!IsWindow(info->hwndParent)) return FALSE;
  Bar b;
  b.parent = info->hwndParent;
  b.sipButton = !(info->dwFlags & SHCMBF_HIDESIPBUTTON);
  platform::ui::ResourceModule* module = platform::ui::ModuleOf(info->hInstRes);
  // An empty bar needs neither a resource module nor a menu; its buttons can come later through
  // TB_ADDBUTTONS. Any other bar fails here if its template or menu can't be found, before a
  // window has been made.
  if (!(info->dwFlags & SHCMBF_EMPTYBAR)) {
    const platform::ui::MenuBarTemplate* t = module ? module->MenuBar(static_cast<int>(info->nToolBarId)) : nullptr;
    if (!t) return FALSE;
    b.menu = LoadMenuW(info->hInstRes, MAKEINTRESOURCE(t->menu));
    if (!b.menu) return FALSE;
    for (const platform::ui::MenuBarButton& mb : t->buttons) {
      Button k;
      k.dropDown = true;
      k.command = mb.command;
      k.subMenu = mb.subMenu;
      k.state = mb.enabled ? TBSTATE_ENABLED : 0;
      // A missing string leaves the text empty; the button is kept, with only the padding of 12 as
      // its width, so the order of the buttons still follows the resource.
      if (const std::u16string* text = module->String(mb.stringId)) k.text = *text;
      b.buttons.push_back(k);
    }
  }
  static std::once_flag once;
  std::call_once(once, [] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = &BarProc;
    wc.lpszClassName = kBarClass;
    RegisterClassW(&wc);
  });
  const int top = Screen::kHeight - Screen::kBarHeight;
  // As a popup with a parent given, the window is owned by it and goes when the parent is
  // destroyed. WS_EX_NOACTIVATE keeps a tap on the bar from taking activation away from the
  // application's window.
  HWND bar = CreateWindowExW(WS_EX_NOACTIVATE, kBarClass, u"", WS_POPUP, 0, top, Screen::kWidth, Screen::kBarHeight,
                             info->hwndParent, nullptr, info->hInstRes, nullptr);
  if (!bar) {
    // The bar has no entry yet, so WM_DESTROY will not free the menu, and it has to be done here.
    if (b.menu) DestroyMenu(b.menu);
    return FALSE;
  }
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    Bars()[bar] = std::move(b);
  }
  if (info->nBmpId) {
    TBADDBITMAP add{info->hInstRes, static_cast<UINT_PTR>(info->nBmpId)};
    // Sent after the entry is stored, because AddBitmap looks it up. These images therefore start
    // at index 0. The result is not checked, so a bar whose bitmap fails to load is still created.
    SendMessageW(bar, TB_ADDBITMAP, static_cast<WPARAM>(info->cBmpImages), reinterpret_cast<LPARAM>(&add));
  }
  Screen::SetMenuBar(bar);
  ShowWindow(bar, SW_SHOWNA);
  info->hwndMB = bar;
  return TRUE;
}
