// Menus: the handles LoadMenuW makes from a module's menu template, the
// item queries and state changes, and the drop-down that shows a menu over
// the screen and is worked with the pen.
//
// A handle names one menu level; a popup item owns the handle of its
// sub-menu, so GetSubMenu hands out that handle and DestroyMenu of the
// top frees the whole tree. Handles are never reused: a destroyed menu's
// handle fails every call.
#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "internal.h"
#include "menu.h"
#include "platform/lasterror.h"
#include "platform/threads.h"
#include "platform/ui_screen.h"
#include "text.h"

namespace platform::ui {

LRESULT DropDownProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

namespace {

struct Item {
  std::u16string text;
  UINT id = 0;
  UINT flags = 0;  // MF_GRAYED, MF_DISABLED, MF_CHECKED, MF_SEPARATOR, MF_POPUP
  HMENU sub = nullptr;
};

struct Menu {
  std::vector<Item> items;
};

std::map<HMENU, std::shared_ptr<Menu>>& Menus() {
  static auto* menus = new std::map<HMENU, std::shared_ptr<Menu>>;
  return *menus;
}

std::uintptr_t g_nextMenu = 0x4D000;  // away from window handles and small ids

std::shared_ptr<Menu> Find(HMENU menu) {
  UI_LOCK();
  auto it = Menus().find(menu);
  return it == Menus().end() ? nullptr : it->second;
}

HMENU Build(const std::vector<MenuItem>& items) {
  auto m = std::make_shared<Menu>();
  for (const MenuItem& t : items) {
    Item item;
    item.text = t.text;
    item.id = static_cast<UINT>(t.id);
    item.flags = t.flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED);
    if (!t.popup.empty()) {
      item.flags |= MF_POPUP;
      item.sub = Build(t.popup);
      item.id = 0;
    } else if (t.text.empty()) {
      item.flags |= MF_SEPARATOR;
      item.id = 0;
    }
    m->items.push_back(std::move(item));
  }
  UI_LOCK();
  auto h = reinterpret_cast<HMENU>(g_nextMenu++);
  Menus()[h] = m;
  return h;
}

// The item an MF_BYPOSITION or MF_BYCOMMAND reference names: by command,
// the first item with that id in the menu or, depth first, its sub-menus.
// Separators and popups have no command. Called with the lock held.
Item* Locate(HMENU menu, UINT item, UINT flags) {
  auto it = Menus().find(menu);
  if (it == Menus().end()) return nullptr;
  Menu& m = *it->second;
  if (flags & MF_BYPOSITION) {
    return item < m.items.size() ? &m.items[item] : nullptr;
  }
  for (Item& i : m.items) {
    if (i.flags & MF_POPUP) {
      if (Item* found = Locate(i.sub, item, MF_BYCOMMAND)) return found;
    } else if (!(i.flags & MF_SEPARATOR) && i.id == item) {
      return &i;
    }
  }
  return nullptr;
}

// --- The drop-down ---------------------------------------------------------------

constexpr int kRowHeight = 20;
constexpr int kSeparatorHeight = 7;
constexpr int kTextMargin = 8;
constexpr int kArrowRoom = 12;
constexpr int kMinWidth = 60;
constexpr char16_t kDropDownClass[] = u"DropDownMenu";

struct Level {
  HMENU menu = nullptr;
  HWND window = nullptr;
  int hot = -1;  // the row under the pen, or whose cascade is open
};

struct DropDown {
  HWND owner = nullptr;
  std::vector<Level> levels;  // outermost first
  bool penDown = false;       // the tap now under way went down on a menu
  // The keys go to the open menu (Escape closes it); the focus goes back
  // where it was when the menu closes, on the thread that opened it.
  HWND focusBefore = nullptr;
  DWORD thread = 0;
  // A tap outside the menu closes it and goes on to the window it landed
  // on: that window gets the pen down, and the rest of the tap, which the
  // screen still sends to the menu's outermost window (kept, hidden, until
  // the pen lifts), is passed on to it.
  HWND relay = nullptr;
  HWND relayTarget = nullptr;
};

DropDown& Open() {
  static auto* d = new DropDown;
  return *d;
}

HFONT MenuFont() {
  static HFONT font = [] {
    LOGFONTW lf{};
    lf.lfHeight = -12;
    lf.lfWeight = FW_NORMAL;
    return CreateFontIndirectW(&lf);
  }();
  return font;
}

int RowHeight(const Item& i) { return (i.flags & MF_SEPARATOR) ? kSeparatorHeight : kRowHeight; }

bool Fires(const Item& i) { return !(i.flags & (MF_SEPARATOR | MF_GRAYED | MF_DISABLED | MF_POPUP)); }

// The size a menu's window takes: the widest text with its margins (and
// room for the cascade arrow), every row's height, and the frame.
SIZE MeasureMenu(const Menu& m) {
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, MenuFont());
  int width = kMinWidth, height = 2;
  bool cascade = false;
  for (const Item& i : m.items) {
    height += RowHeight(i);
    if (i.flags & MF_POPUP) cascade = true;
    if (i.flags & MF_SEPARATOR) continue;
    SIZE s{};
    GetTextExtentPoint32W(dc, i.text.c_str(), static_cast<int>(i.text.size()), &s);
    width = std::max(width, static_cast<int>(s.cx) + 2 * kTextMargin + 2);
  }
  if (cascade) width += kArrowRoom;
  SelectObject(dc, old);
  DeleteDC(dc);
  return {width, height};
}

// The row of a menu at a height within its window; -1 on the frame.
int RowAt(const Menu& m, int y) {
  int top = 1;
  for (std::size_t r = 0; r < m.items.size(); ++r) {
    const int h = RowHeight(m.items[r]);
    if (y >= top && y < top + h) return static_cast<int>(r);
    top += h;
  }
  return -1;
}

int RowTop(const Menu& m, int row) {
  int top = 1;
  for (int r = 0; r < row && r < static_cast<int>(m.items.size()); ++r) top += RowHeight(m.items[static_cast<std::size_t>(r)]);
  return top;
}

void PaintMenu(HWND hwnd) {
  PAINTSTRUCT ps;
  HDC hdc = BeginPaint(hwnd, &ps);
  RECT r;
  GetClientRect(hwnd, &r);
  std::shared_ptr<Menu> m;
  int hot = -1;
  {
    UI_LOCK();
    for (const Level& l : Open().levels) {
      if (l.window == hwnd) {
        m = Find(l.menu);
        hot = l.hot;
      }
    }
  }
  FillBoxColor(hdc, r, GetSysColor(COLOR_WINDOW));
  if (m) {
    HGDIOBJ oldFont = SelectObject(hdc, MenuFont());
    SetBkMode(hdc, TRANSPARENT);
    int top = 1;
    for (std::size_t k = 0; k < m->items.size(); ++k) {
      const Item& i = m->items[k];
      const RECT row{r.left + 1, top, r.right - 1, top + RowHeight(i)};
      top = row.bottom;
      if (i.flags & MF_SEPARATOR) {
        const int mid = (row.top + row.bottom) / 2;
        FillBoxColor(hdc, RECT{row.left + 3, mid, row.right - 3, mid + 1}, GetSysColor(COLOR_BTNSHADOW));
        continue;
      }
      const bool greyed = (i.flags & (MF_GRAYED | MF_DISABLED)) != 0;
      const bool lit = static_cast<int>(k) == hot && !greyed;
      if (lit) FillBoxColor(hdc, row, GetSysColor(COLOR_HIGHLIGHT));
      const COLORREF ink = greyed ? GetSysColor(COLOR_BTNSHADOW)
                                  : lit ? GetSysColor(COLOR_HIGHLIGHTTEXT) : GetSysColor(COLOR_WINDOWTEXT);
      SetTextColor(hdc, ink);
      DrawOneLine(hdc, i.text, RECT{row.left + kTextMargin, row.top, row.right - kArrowRoom, row.bottom}, 0, true);
      if (i.flags & MF_POPUP) {
        // The cascade arrow: a small triangle pointing right.
        HBRUSH brush = CreateSolidBrush(ink);
        HPEN pen = CreatePen(PS_SOLID, 1, ink);
        HGDIOBJ oldBrush = SelectObject(hdc, brush);
        HGDIOBJ oldPen = SelectObject(hdc, pen);
        const int cx = row.right - 8, cy = (row.top + row.bottom) / 2;
        const POINT tri[3] = {{cx - 3, cy - 4}, {cx + 1, cy}, {cx - 3, cy + 4}};
        Polygon(hdc, tri, 3);
        SelectObject(hdc, oldPen);
        SelectObject(hdc, oldBrush);
        DeleteObject(pen);
        DeleteObject(brush);
      }
    }
    SelectObject(hdc, oldFont);
  }
  HGDIOBJ oldPen = SelectObject(hdc, GetStockObject(BLACK_PEN));
  HGDIOBJ oldBrush = SelectObject(hdc, GetStockObject(NULL_BRUSH));
  Rectangle(hdc, r.left, r.top, r.right, r.bottom);
  SelectObject(hdc, oldBrush);
  SelectObject(hdc, oldPen);
  EndPaint(hwnd, &ps);
}

// Makes the window of one level, placed by the caller's corner and kept on
// the screen between the two bars. It never takes the foreground, so the
// owner stays active while its menu is open.
// Each level is owned by the menu's owner, so it goes when the owner goes.
HWND MakeLevelWindow(RECT want, HWND owner) {
  static std::once_flag once;
  std::call_once(once, [] { RegisterSystemClass(kDropDownClass, &DropDownProc, nullptr); });
  return CreateWindowExW(WS_EX_TOPMOST | WS_EX_NOACTIVATE, kDropDownClass, u"", WS_POPUP, want.left, want.top,
                         want.right - want.left, want.bottom - want.top, owner, nullptr, nullptr, nullptr);
}

// Between the bars on the handheld; anywhere on a desktop's screen.
RECT KeepOnScreen(RECT r) {
  const int w = r.right - r.left, h = r.bottom - r.top;
  const int bar = Screen::Desktop() ? 0 : Screen::kBarHeight;
  const int maxBottom = Screen::Height() - bar;
  if (r.right > Screen::Width()) r.left = Screen::Width() - w;
  if (r.left < 0) r.left = 0;
  if (r.top + h > maxBottom) r.top = maxBottom - h;
  if (r.top < bar) r.top = bar;
  return {r.left, r.top, r.left + w, r.top + h};
}

// Closes the levels deeper than `keep` (-1: every level), innermost first.
// When the last level goes, the menu bars repaint: the one whose button
// opened the menu shows that button lit only while its menu is open.
void CloseFrom(int keep) {
  bool closedAll = false;
  HWND focusBefore = nullptr;
  DWORD thread = 0;
  for (;;) {
    HWND gone = nullptr;
    bool relaying = false;
    {
      UI_LOCK();
      auto& levels = Open().levels;
      if (static_cast<int>(levels.size()) <= keep + 1) break;
      gone = levels.back().window;
      relaying = gone == Open().relay;
      levels.pop_back();
      if (levels.empty()) {
        Open().owner = nullptr;
        closedAll = true;
        focusBefore = Open().focusBefore;
        thread = Open().thread;
        Open().focusBefore = nullptr;
      }
    }
    if (relaying) {
      ShowWindow(gone, SW_HIDE);
    } else if (gone) {
      DestroyWindow(gone);
    }
  }
  // The focus was the menu's: it goes back, unless something took it since.
  if (closedAll && thread == GetCurrentThreadId() && IsWindow(focusBefore)) {
    HWND now = GetFocus();
    bool menus = false;
    {
      UI_LOCK();
      menus = now && now == Open().relay;
    }
    if (!now || menus) SetFocus(focusBefore);
  }
  if (closedAll)
    for (HWND h : Screen::ZOrder())
      if (WindowPtr w = Get(h)) {
        bool bar = false;
        {
          UI_LOCK();
          bar = w->menuBar;
        }
        if (bar) InvalidateRect(h, nullptr, FALSE);
      }
  UI_LOCK();
  if (keep >= 0 && keep < static_cast<int>(Open().levels.size()))
    InvalidateRect(Open().levels[static_cast<std::size_t>(keep)].window, nullptr, FALSE);
}

// Opens the cascade of row `row` of level `level` beside it: to the right
// when it fits on the screen, else to the left. When it fits on neither side,
// the outer level moves over (as far as the screen lets it) to make room on
// the side that has more, so that the cascade hides as little of it as can be.
void OpenCascade(int level, int row) {
  HMENU sub = nullptr;
  RECT parent{};
  int rowTop = 0;
  HWND owner = nullptr;
  {
    UI_LOCK();
    owner = Open().owner;
    auto& levels = Open().levels;
    if (level >= static_cast<int>(levels.size())) return;
    const Level& l = levels[static_cast<std::size_t>(level)];
    auto m = Find(l.menu);
    if (!m || row < 0 || row >= static_cast<int>(m->items.size())) return;
    sub = m->items[static_cast<std::size_t>(row)].sub;
    GetWindowRect(l.window, &parent);
    rowTop = RowTop(*m, row);
  }
  auto sm = Find(sub);
  if (!sm) return;
  const SIZE s = MeasureMenu(*sm);
  const int screenWidth = Screen::Width();
  const int roomRight = screenWidth - (parent.right - 2), roomLeft = parent.left + 2;
  // The outer level stays where it opened (it once moved over to make room,
  // and the menu the user was reading jumped sideways): the cascade goes to
  // the right when it fits there, else to the left when it fits there or
  // that side has more room, and is kept on the screen, over part of the
  // outer level when it fits on neither side.
  RECT r{parent.right - 2, parent.top + rowTop - 1, parent.right - 2 + s.cx, parent.top + rowTop - 1 + s.cy};
  if (s.cx > roomRight && (s.cx <= roomLeft || roomLeft > roomRight))
    r = {parent.left + 2 - s.cx, r.top, parent.left + 2, r.bottom};
  r = KeepOnScreen(r);
  HWND w = MakeLevelWindow(r, owner);
  if (!w) return;
  {
    UI_LOCK();
    Open().levels.push_back({sub, w, -1});
  }
  ShowWindow(w, SW_SHOWNA);
}

// The level and row under a screen point: innermost level first.
bool HitTest(POINT p, int* level, int* row) {
  UI_LOCK();
  auto& levels = Open().levels;
  for (int k = static_cast<int>(levels.size()) - 1; k >= 0; --k) {
    const Level& l = levels[static_cast<std::size_t>(k)];
    RECT r{};
    GetWindowRect(l.window, &r);
    if (p.x < r.left || p.x >= r.right || p.y < r.top || p.y >= r.bottom) continue;
    auto m = Find(l.menu);
    *level = k;
    *row = m ? RowAt(*m, p.y - r.top) : -1;
    return true;
  }
  return false;
}

void SetHot(int level, int row) {
  UI_LOCK();
  auto& levels = Open().levels;
  if (level < 0 || level >= static_cast<int>(levels.size())) return;
  Level& l = levels[static_cast<std::size_t>(level)];
  if (l.hot == row) return;
  l.hot = row;
  InvalidateRect(l.window, nullptr, FALSE);
}

// The pen lifted over a row: a command closes every level and goes to the
// owner; a cascade opens; separators and greyed items do nothing.
void Activate(int level, int row) {
  Item item;
  HWND owner = nullptr;
  bool cascadeOpen = false;
  {
    UI_LOCK();
    auto& levels = Open().levels;
    if (level >= static_cast<int>(levels.size())) return;
    auto m = Find(levels[static_cast<std::size_t>(level)].menu);
    if (!m || row < 0 || row >= static_cast<int>(m->items.size())) return;
    item = m->items[static_cast<std::size_t>(row)];
    owner = Open().owner;
    cascadeOpen = static_cast<int>(levels.size()) > level + 1 && levels[static_cast<std::size_t>(level)].hot == row;
  }
  if (item.flags & MF_POPUP) {
    if (item.flags & (MF_GRAYED | MF_DISABLED)) return;
    if (cascadeOpen) return;
    CloseFrom(level);
    SetHot(level, row);
    OpenCascade(level, row);
    return;
  }
  if (!Fires(item)) return;
  CloseFrom(-1);
  PostMessageW(owner, WM_COMMAND, MAKEWPARAM(static_cast<int>(item.id), 0), 0);
}

// Passes a pen message of the tap that closed the menu on to the window it
// landed on; the pen's lifting ends the relay and the hidden window.
void Relay(HWND hwnd, HWND target, UINT msg, WPARAM wParam, POINT screen) {
  if (IsWindow(target)) {
    POINT p = screen;
    ScreenToClient(target, &p);
    SendMessageW(target, msg, wParam, MAKELPARAM(p.x, p.y));
  }
  if (msg != WM_LBUTTONUP) return;
  {
    UI_LOCK();
    if (Open().relay != hwnd) return;
    Open().relay = nullptr;
    Open().relayTarget = nullptr;
  }
  DestroyWindow(hwnd);
}

// A tap outside every level: the menu closes and the tap goes on to what
// lies under it. It reaches that window while the menu is still listed as
// open, so a menu bar can tell a tap on the button of the open menu (which
// only closes it) from one on another button (which opens that menu).
void CloseByTapOutside(HWND hwnd, WPARAM wParam, POINT at) {
  std::vector<HWND> windows;
  HWND staleRelay = nullptr;
  {
    UI_LOCK();
    for (const Level& l : Open().levels) windows.push_back(l.window);
    // A relay whose pen never lifted here (a window under it took the
    // capture) goes now.
    if (Open().relay && Open().relay != hwnd) staleRelay = Open().relay;
    Open().relay = hwnd;
    Open().relayTarget = nullptr;
  }
  if (staleRelay) DestroyWindow(staleRelay);
  for (HWND w : windows) ShowWindow(w, SW_HIDE);
  HWND under = Screen::WindowAt(at.x, at.y);
  {
    UI_LOCK();
    Open().relayTarget = under;
  }
  if (under) {
    POINT p = at;
    ScreenToClient(under, &p);
    SendMessageW(under, WM_LBUTTONDOWN, wParam, MAKELPARAM(p.x, p.y));
  }
  bool stillOpen = false;
  {
    UI_LOCK();
    stillOpen = !Open().levels.empty() && Open().levels.front().window == hwnd;
  }
  if (stillOpen) CloseFrom(-1);
}

}  // namespace

LRESULT DropDownProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      PaintMenu(hwnd);
      return 0;
    case WM_DESTROY: {
      // Destroyed from outside (its owner went): the menu closes from this
      // level on.
      std::vector<HWND> beyond;
      {
        UI_LOCK();
        auto& levels = Open().levels;
        for (std::size_t k = 0; k < levels.size(); ++k) {
          if (levels[k].window != hwnd) continue;
          for (std::size_t j = k + 1; j < levels.size(); ++j) beyond.push_back(levels[j].window);
          levels.resize(k);
          if (levels.empty()) Open().owner = nullptr;
          break;
        }
      }
      for (auto it = beyond.rbegin(); it != beyond.rend(); ++it) DestroyWindow(*it);
      return 0;
    }
    case WM_KEYDOWN:
      // Escape closes the innermost level, and with the last one the menu.
      if (wParam == VK_ESCAPE) {
        int count = 0;
        {
          UI_LOCK();
          count = static_cast<int>(Open().levels.size());
        }
        CloseFrom(count - 2);
      }
      return 0;
    case WM_CHAR:
      return 0;
    case WM_LBUTTONDOWN:
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP: {
      POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      ClientToScreen(hwnd, &p);
      HWND relayTarget = nullptr;
      {
        UI_LOCK();
        if (Open().relay == hwnd) relayTarget = Open().relayTarget;
      }
      if (relayTarget && msg != WM_LBUTTONDOWN) {
        Relay(hwnd, relayTarget, msg, wParam, p);
        return 0;
      }
      int level = -1, row = -1;
      const bool hit = HitTest(p, &level, &row);
      if (msg == WM_LBUTTONDOWN) {
        if (!hit) {
          CloseByTapOutside(hwnd, wParam, p);
          return 0;
        }
        {
          UI_LOCK();
          Open().penDown = true;
        }
        // A tap on an outer level closes the cascades beyond it, unless it
        // is on the row whose cascade is open.
        bool keepCascade = false;
        {
          UI_LOCK();
          auto& levels = Open().levels;
          keepCascade = static_cast<int>(levels.size()) > level + 1 &&
                        levels[static_cast<std::size_t>(level)].hot == row;
        }
        if (!keepCascade) CloseFrom(level);
        SetHot(level, row);
        return 0;
      }
      bool down = false;
      {
        UI_LOCK();
        down = Open().penDown;
        if (msg == WM_LBUTTONUP) Open().penDown = false;
      }
      if (!down || !hit) return 0;
      if (msg == WM_MOUSEMOVE) {
        bool cascadeOwner = false;
        {
          UI_LOCK();
          auto& levels = Open().levels;
          cascadeOwner = static_cast<int>(levels.size()) > level + 1;
        }
        if (!cascadeOwner) SetHot(level, row);
        return 0;
      }
      Activate(level, row);
      return 0;
    }
    default:
      return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
}

HWND DropDownTapTarget() {
  UI_LOCK();
  auto& levels = Open().levels;
  return levels.empty() ? nullptr : levels.front().window;
}

bool OpenDropDown(HMENU menu, HWND owner, int left, int bottom) {
  auto m = Find(menu);
  if (!m || !IsWindow(owner)) return false;
  CloseDropDowns();
  const SIZE s = MeasureMenu(*m);
  const RECT r = KeepOnScreen({left, bottom - s.cy, left + s.cx, bottom});
  HWND w = MakeLevelWindow(r, owner);
  if (!w) return false;
  {
    UI_LOCK();
    Open().owner = owner;
    Open().levels = {{menu, w, -1}};
    Open().penDown = false;
    Open().thread = GetCurrentThreadId();
  }
  ShowWindow(w, SW_SHOWNA);
  const HWND before = SetFocus(w);
  {
    UI_LOCK();
    Open().focusBefore = before;
  }
  return true;
}

void CloseDropDowns() { CloseFrom(-1); }

std::vector<HMENU> OpenDropDowns() {
  UI_LOCK();
  std::vector<HMENU> out;
  for (const Level& l : Open().levels) out.push_back(l.menu);
  return out;
}

bool DropDownItemRect(int command, const std::u16string& text, RECT* rect) {
  UI_LOCK();
  auto& levels = Open().levels;
  for (auto it = levels.rbegin(); it != levels.rend(); ++it) {
    auto m = Find(it->menu);
    if (!m) continue;
    for (std::size_t k = 0; k < m->items.size(); ++k) {
      const Item& i = m->items[k];
      const bool match = text.empty() ? (!(i.flags & (MF_SEPARATOR | MF_POPUP)) && static_cast<int>(i.id) == command)
                                      : i.text == text;
      if (!match) continue;
      RECT w{};
      GetWindowRect(it->window, &w);
      const int top = w.top + RowTop(*m, static_cast<int>(k));
      *rect = {w.left + 1, top, w.right - 1, top + RowHeight(i)};
      return true;
    }
  }
  return false;
}

}  // namespace platform::ui

using platform::ui::Find;
using platform::ui::Locate;

HMENU LoadMenuW(HINSTANCE instance, LPCWSTR name) {
  platform::ui::ResourceModule* module = platform::ui::ResourcesOf(instance);
  const platform::ui::MenuTemplate* t =
      module && IS_INTRESOURCE(name) ? module->Menu(static_cast<int>(reinterpret_cast<std::uintptr_t>(name))) : nullptr;
  if (!t) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  return platform::ui::Build(t->items);
}

HMENU GetSubMenu(HMENU menu, int position) {
  UI_LOCK();
  auto m = Find(menu);
  if (!m || position < 0 || position >= static_cast<int>(m->items.size())) return nullptr;
  return m->items[static_cast<std::size_t>(position)].sub;
}

int GetMenuItemCount(HMENU menu) {
  auto m = Find(menu);
  UI_LOCK();
  return m ? static_cast<int>(m->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position) {
  UI_LOCK();
  auto m = Find(menu);
  if (!m || position < 0 || position >= static_cast<int>(m->items.size())) return static_cast<UINT>(-1);
  const auto& i = m->items[static_cast<std::size_t>(position)];
  return (i.flags & MF_POPUP) ? static_cast<UINT>(-1) : i.id;
}

BOOL EnableMenuItem(HMENU menu, UINT item, UINT flags) {
  std::vector<HWND> repaint;
  BOOL previous = -1;
  {
    UI_LOCK();
    auto* i = Locate(menu, item, flags);
    if (!i) return -1;
    previous = static_cast<BOOL>(i->flags & (MF_GRAYED | MF_DISABLED));
    i->flags = (i->flags & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
    // By command the item may sit in any open level: repaint them all.
    for (const auto& l : platform::ui::Open().levels) repaint.push_back(l.window);
  }
  for (HWND w : repaint) InvalidateRect(w, nullptr, FALSE);
  return previous;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
  UI_LOCK();
  auto* i = Locate(menu, item, flags);
  if (!i) return static_cast<UINT>(-1);
  if (!(i->flags & MF_POPUP)) return i->flags;
  auto sub = Find(i->sub);
  const UINT count = sub ? static_cast<UINT>(sub->items.size()) : 0;
  return (count << 8) | (i->flags & 0xFF);
}

int GetMenuStringW(HMENU menu, UINT item, LPWSTR buffer, int count, UINT flags) {
  UI_LOCK();
  auto* i = Locate(menu, item, flags);
  if (!i) return 0;
  const int n = static_cast<int>(i->text.size());
  if (!buffer || count <= 0) return n;
  const int copied = std::min(n, count - 1);
  std::copy_n(i->text.begin(), copied, buffer);
  buffer[copied] = 0;
  return copied;
}

BOOL DestroyMenu(HMENU menu) {
  std::vector<HMENU> subs;
  {
    UI_LOCK();
    auto it = platform::ui::Menus().find(menu);
    if (it == platform::ui::Menus().end()) return FALSE;
    for (const auto& i : it->second->items)
      if (i.sub) subs.push_back(i.sub);
    platform::ui::Menus().erase(it);
  }
  // An open drop-down of the menu (or of its sub-menus) goes with it.
  bool shown = false;
  for (HMENU open : platform::ui::OpenDropDowns()) shown = shown || open == menu;
  if (shown) platform::ui::CloseDropDowns();
  for (HMENU s : subs) DestroyMenu(s);
  return TRUE;
}
