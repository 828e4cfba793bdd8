// Windows and classes: the handle table, creation and destruction, window
// words, geometry, text, focus, the foreground and painting.
#include <algorithm>
#include <cstring>

#include "instance.h"
#include "internal.h"
#include "platform/lasterror.h"
#include "platform/threads.h"
#include "platform/ui_screen.h"

namespace platform::ui {
namespace {

// A handle is (generation << 16 | slot + 1): slot reuse never revives an
// old handle.
struct Slot {
  std::uint32_t generation = 1;
  WindowPtr window;
};
std::vector<Slot>& Slots() {
  static auto* slots = new std::vector<Slot>;
  return *slots;
}
std::vector<std::uint32_t>& FreeSlots() {
  static auto* free = new std::vector<std::uint32_t>;
  return *free;
}
std::map<std::u16string, std::shared_ptr<Class>>& Classes() {
  static auto* classes = new std::map<std::u16string, std::shared_ptr<Class>>;
  return *classes;
}

std::u16string Lower(const std::u16string& s) {
  std::u16string out = s;
  for (auto& c : out)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  return out;
}

std::u16string ClassKey(LPCWSTR name) {
  if (!name) return u"";
  if (IS_INTRESOURCE(name)) return u"#" + std::u16string(1, static_cast<char16_t>(reinterpret_cast<std::uintptr_t>(name)));
  return Lower(name);
}

HWND NewHandle(const WindowPtr& w) {
  UI_LOCK();
  std::uint32_t slot;
  if (!FreeSlots().empty()) {
    slot = FreeSlots().back();
    FreeSlots().pop_back();
  } else {
    slot = static_cast<std::uint32_t>(Slots().size());
    Slots().push_back({});
  }
  Slots()[slot].window = w;
  std::uintptr_t value = (static_cast<std::uintptr_t>(Slots()[slot].generation) << 16) | (slot + 1);
  return reinterpret_cast<HWND>(value);
}

void FreeHandle(HWND h) {
  UI_LOCK();
  auto value = reinterpret_cast<std::uintptr_t>(h);
  std::uint32_t slot = static_cast<std::uint32_t>((value & 0xFFFF) - 1);
  Slots()[slot].window.reset();
  Slots()[slot].generation = (Slots()[slot].generation + 1) & 0xFFFF;
  if (Slots()[slot].generation == 0) Slots()[slot].generation = 1;
  FreeSlots().push_back(slot);
}

void Fail(std::uint32_t code) { SetLastError(code); }

void MakeSurface(Window& w) {
  int width = std::max<LONG>(1, w.rect.right - w.rect.left);
  int height = std::max<LONG>(1, w.rect.bottom - w.rect.top);
  HBITMAP old = w.surface;
  int ow = 0, oh = 0;
  if (old && platform::gdi::GetBitmapSize(old, &ow, &oh) && ow == width && oh == height) return;
  // The handheld's screen is 16-bit; a desktop's windows are 32-bit.
  HBITMAP bmp = CreateBitmap(width, height, 1, Screen::Desktop() ? 32 : 16, nullptr);
  if (old) {
    // Keep what was drawn where the new size still holds it.
    HDC from = CreateCompatibleDC(nullptr);
    HDC to = CreateCompatibleDC(nullptr);
    platform::gdi::SetWindowSurface(w.handle, nullptr);
    HGDIOBJ a = SelectObject(from, old);
    HGDIOBJ b = SelectObject(to, bmp);
    BitBlt(to, 0, 0, std::min(ow, width), std::min(oh, height), from, 0, 0, SRCCOPY);
    SelectObject(from, a);
    SelectObject(to, b);
    DeleteDC(from);
    DeleteDC(to);
    DeleteObject(old);
  }
  w.surface = bmp;
  platform::gdi::SetWindowSurface(w.handle, bmp);
}

void SendDestroyTree(HWND h) {
  WindowPtr w = Get(h);
  if (!w) return;
  Deliver(h, WM_DESTROY, 0, 0);
  std::vector<HWND> children;
  {
    UI_LOCK();
    children = w->children;
  }
  for (HWND c : children) SendDestroyTree(c);
}

void FinishTree(HWND h) {
  WindowPtr w = Get(h);
  if (!w) return;
  std::vector<HWND> children;
  {
    UI_LOCK();
    children = w->children;
  }
  for (HWND c : children) FinishTree(c);
  Deliver(h, WM_NCDESTROY, 0, 0);
  KillWindowTimers(h);
  {
    UI_LOCK();
    Queue& q = ThisQueue();
    if (q.focus == h) q.focus = nullptr;
    if (q.capture == h) q.capture = nullptr;
    if (WindowPtr p = Get(w->parent); p && IsChild(*w)) {
      auto& sib = p->children;
      sib.erase(std::remove(sib.begin(), sib.end(), h), sib.end());
    }
    auto& z = ZOrder();
    z.erase(std::remove(z.begin(), z.end(), h), z.end());
    if (Foreground() == h) Foreground() = nullptr;
    auto& modal = ModalStack();
    modal.erase(std::remove(modal.begin(), modal.end(), h), modal.end());
    // Drop its posted messages: nothing may reach a recycled slot.
    auto& posted = q.posted;
    posted.erase(std::remove_if(posted.begin(), posted.end(), [&](const MSG& m) { return m.hwnd == h; }),
                 posted.end());
  }
  platform::gdi::SetWindowSurface(h, nullptr);
  if (w->surface) DeleteObject(w->surface);
  if (w->ownFont) DeleteObject(w->ownFont);
  w->surface = nullptr;
  FreeHandle(h);
}

// The next top-level window to take the foreground when `gone` leaves:
// the topmost visible, enabled one below it.
HWND NextForeground(HWND gone) {
  UI_LOCK();
  auto& z = ZOrder();
  for (auto it = z.rbegin(); it != z.rend(); ++it) {
    if (*it == gone) continue;
    WindowPtr w = Get(*it);
    if (w && w->visible && w->enabled && !w->destroying && !(w->exStyle & WS_EX_NOACTIVATE)) return *it;
  }
  return nullptr;
}

bool Intersects(const RECT& a, const RECT& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

}  // namespace

std::recursive_mutex& Lock() {
  static auto* m = new std::recursive_mutex;
  return *m;
}

WindowPtr Get(HWND hwnd) {
  auto value = reinterpret_cast<std::uintptr_t>(hwnd);
  if (value == 0 || (value >> 32) != 0) return nullptr;
  std::uint32_t slot = static_cast<std::uint32_t>(value & 0xFFFF);
  std::uint32_t gen = static_cast<std::uint32_t>(value >> 16);
  if (slot == 0) return nullptr;
  UI_LOCK();
  auto& slots = Slots();
  if (slot - 1 >= slots.size()) return nullptr;
  const Slot& s = slots[slot - 1];
  if (s.generation != gen || !s.window) return nullptr;
  return s.window;
}

bool IsChild(const Window& w) { return (w.style & WS_CHILD) != 0; }

HWND TopLevelOf(HWND hwnd) {
  UI_LOCK();
  WindowPtr w = Get(hwnd);
  while (w && IsChild(*w)) {
    WindowPtr p = Get(w->parent);
    if (!p) break;
    w = p;
  }
  return w ? w->handle : nullptr;
}

std::vector<WindowPtr> AllWindows() {
  UI_LOCK();
  std::vector<WindowPtr> out;
  for (auto& s : Slots())
    if (s.window) out.push_back(s.window);
  return out;
}

std::vector<HWND>& ZOrder() {
  static auto* z = new std::vector<HWND>;
  return *z;
}

HWND& Foreground() {
  static HWND fg = nullptr;
  return fg;
}

RECT ScreenRect(const Window& w) {
  UI_LOCK();
  RECT r = w.rect;
  if (IsChild(w)) {
    if (WindowPtr p = Get(w.parent)) {
      RECT pr = ScreenRect(*p);
      r.left += pr.left;
      r.right += pr.left;
      r.top += pr.top;
      r.bottom += pr.top;
    }
  }
  return r;
}

void WakeOwner(const Window& w) { platform::base::WakeThread(w.thread); }

void InvalidateTree(HWND hwnd) {
  std::vector<HWND> children;
  {
    UI_LOCK();
    WindowPtr w = Get(hwnd);
    if (!w) return;
    children = w->children;
  }
  InvalidateRect(hwnd, nullptr, TRUE);
  for (HWND c : children) InvalidateTree(c);
}

}  // namespace platform::ui

using namespace platform::ui;

// --- Classes ------------------------------------------------------------------
ATOM RegisterClassW(const WNDCLASSW* wc) {
  RegisterSystemClasses();
  if (!wc || !wc->lpszClassName || !wc->lpfnWndProc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  UI_LOCK();
  std::u16string key = ClassKey(wc->lpszClassName);
  if (Classes().count(key)) {
    SetLastError(ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
  auto c = std::make_shared<Class>();
  c->name = IS_INTRESOURCE(wc->lpszClassName) ? key : std::u16string(wc->lpszClassName);
  c->wc = *wc;
  c->wc.lpszClassName = c->name.c_str();
  Classes()[key] = c;
  return static_cast<ATOM>(0xC000 + Classes().size());
}

BOOL UnregisterClassW(LPCWSTR className, HINSTANCE) {
  UI_LOCK();
  auto it = Classes().find(ClassKey(className));
  if (it == Classes().end() || it->second->system) return FALSE;
  for (auto& w : AllWindows())
    if (w->cls == it->second) return FALSE;  // still in use
  Classes().erase(it);
  return TRUE;
}

namespace platform::ui {
void RegisterSystemClass(const char16_t* name, WNDPROC proc, HBRUSH background) {
  UI_LOCK();
  std::u16string key = ClassKey(name);
  if (Classes().count(key)) return;
  auto c = std::make_shared<Class>();
  c->name = name;
  c->wc.lpfnWndProc = proc;
  c->wc.hbrBackground = background;
  c->wc.lpszClassName = c->name.c_str();
  c->system = true;
  Classes()[key] = c;
}
}  // namespace platform::ui

// --- Creation and destruction ----------------------------------------------------
HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menuOrId, HINSTANCE instance, void* param) {
  RegisterSystemClasses();
  std::shared_ptr<Class> cls;
  {
    UI_LOCK();
    auto it = Classes().find(ClassKey(className));
    if (it != Classes().end()) cls = it->second;
  }
  if (!cls) {
    Fail(ERROR_CANNOT_FIND_WND_CLASS);
    return nullptr;
  }
  if (parent && !Get(parent)) {
    Fail(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  if ((style & WS_CHILD) && !parent) {
    Fail(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto w = std::make_shared<Window>();
  w->cls = cls;
  w->proc = cls->wc.lpfnWndProc;
  w->style = style & ~WS_VISIBLE;
  w->exStyle = exStyle;
  w->parent = parent;
  w->text = windowName ? windowName : u"";
  w->instance = instance;
  w->thread = GetCurrentThreadId();
  w->ansi = CreatingAnsi();
  if (style & WS_CHILD) w->id = static_cast<int>(reinterpret_cast<std::uintptr_t>(menuOrId));
  if (x == CW_USEDEFAULT) {
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    x = (style & WS_CHILD) ? 0 : work.left;
    y = (style & WS_CHILD) ? 0 : work.top;
  }
  if (width == CW_USEDEFAULT) {
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    width = work.right - work.left;
    height = work.bottom - work.top;
  }
  w->rect = {x, y, x + std::max(0, width), y + std::max(0, height)};
  HWND h = NewHandle(w);
  w->handle = h;
  ThisQueue();  // a thread with windows has a queue
  MakeSurface(*w);
  {
    UI_LOCK();
    if (style & WS_CHILD) {
      // A new child goes beneath its existing siblings, so a dialog's first
      // control stays on top and the walk from the top down (the tab order)
      // is creation order. A child that must show over the others (a combo's
      // list) raises itself with SetWindowPos(HWND_TOP).
      auto& sib = Get(parent)->children;
      sib.insert(sib.begin(), h);
    } else {
      ZOrder().push_back(h);
    }
  }
  CREATESTRUCTW cs{param, instance, menuOrId, parent, height, width, y, x, static_cast<LONG>(style), windowName,
                   className, exStyle};
  if (Deliver(h, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    DestroyWindow(h);
    return nullptr;
  }
  if (!Get(h)) return nullptr;
  Deliver(h, WM_SIZE, SIZE_RESTORED, MAKELPARAM(width, height));
  Deliver(h, WM_MOVE, 0, MAKELPARAM(x, y));
  if (style & WS_DISABLED) w->enabled = false;
  if (!(style & WS_CHILD)) platform::ui::instance::TopLevelCreated(h);
  if (style & WS_VISIBLE) ShowWindow(h, SW_SHOW);
  return Get(h) ? h : nullptr;
}

BOOL DestroyWindow(HWND hwnd) {
  WindowPtr w = Get(hwnd);
  if (!w || w->destroying) return FALSE;
  if (w->thread != GetCurrentThreadId()) {
    // Only the window's own thread may destroy it: its focus, capture and
    // queue are that thread's.
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  w->destroying = true;
  if (!IsChild(*w)) platform::ui::instance::TopLevelDestroyed(hwnd);
  // Owned top-level windows go first.
  std::vector<HWND> owned;
  {
    UI_LOCK();
    for (HWND z : ZOrder()) {
      WindowPtr o = Get(z);
      if (o && o->parent == hwnd && !IsChild(*o)) owned.push_back(z);
    }
  }
  for (auto it = owned.rbegin(); it != owned.rend(); ++it) DestroyWindow(*it);
  bool top = !IsChild(*w);
  RECT uncovered = ScreenRect(*w);
  bool wasVisible = IsWindowVisible(hwnd) != FALSE;
  w->visible = false;
  if (top && Foreground() == hwnd) {
    HWND next = NextForeground(hwnd);
    Deliver(hwnd, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(next));
    {
      UI_LOCK();
      Foreground() = nullptr;
    }
    if (next) SetForegroundWindow(next);
  }
  if (wasVisible) {
    if (top) {
      // Repaint what the window uncovered.
      std::vector<HWND> below;
      {
        UI_LOCK();
        below = ZOrder();
      }
      for (HWND b : below) {
        WindowPtr bw = Get(b);
        if (b != hwnd && bw && bw->visible && Intersects(ScreenRect(*bw), uncovered)) InvalidateTree(b);
      }
    } else if (WindowPtr p = Get(w->parent)) {
      RECT r = w->rect;
      InvalidateRect(p->handle, &r, TRUE);
    }
  }
  SendDestroyTree(hwnd);
  FinishTree(hwnd);
  return TRUE;
}

BOOL IsWindow(HWND hwnd) { return Get(hwnd) ? TRUE : FALSE; }

BOOL IsWindowVisible(HWND hwnd) {
  UI_LOCK();
  WindowPtr w = Get(hwnd);
  if (!w) return FALSE;
  while (w) {
    if (!w->visible) return FALSE;
    if (!IsChild(*w)) return TRUE;
    w = Get(w->parent);
  }
  return TRUE;
}

BOOL IsWindowEnabled(HWND hwnd) {
  WindowPtr w = Get(hwnd);
  return w && w->enabled ? TRUE : FALSE;
}

BOOL EnableWindow(HWND hwnd, BOOL enable) {
  WindowPtr w = Get(hwnd);
  if (!w) return FALSE;
  bool was = !w->enabled;
  // A window being disabled first cancels what it has under way: a drag
  // holding the capture, say (DefWindowProc lets the capture go).
  if (!enable && w->enabled) SendMessageW(hwnd, WM_CANCELMODE, 0, 0);
  if (w->enabled != (enable != FALSE)) {
    w->enabled = enable != FALSE;
    if (!w->enabled) {
      Queue& q = ThisQueue();
      if (q.focus == hwnd) SetFocus(nullptr);
    }
    SendMessageW(hwnd, WM_ENABLE, enable ? 1 : 0, 0);
    InvalidateRect(hwnd, nullptr, TRUE);
  }
  return was ? TRUE : FALSE;
}

BOOL ShowWindow(HWND hwnd, int cmd) {
  WindowPtr w = Get(hwnd);
  if (!w) return FALSE;
  bool was = w->visible;
  bool show = cmd != SW_HIDE;
  if (was == show) return was ? TRUE : FALSE;
  SendMessageW(hwnd, WM_SHOWWINDOW, show ? 1 : 0, 0);
  w->visible = show;
  if (show) {
    InvalidateTree(hwnd);
    if (!IsChild(*w) && cmd != SW_SHOWNA && !(w->exStyle & WS_EX_NOACTIVATE)) SetForegroundWindow(hwnd);
  } else {
    if (IsChild(*w)) {
      if (WindowPtr p = Get(w->parent)) InvalidateRect(p->handle, &w->rect, TRUE);
      HWND focus = GetFocus();
      if (focus && (focus == hwnd || TopLevelOf(focus) == TopLevelOf(hwnd))) {
        for (HWND f = focus; f; f = GetParent(f)) {
          if (f == hwnd) {
            SetFocus(w->parent);
            break;
          }
          WindowPtr fw = Get(f);
          if (!fw || !IsChild(*fw)) break;
        }
      }
    } else if (Foreground() == hwnd) {
      HWND next = NextForeground(hwnd);
      {
        UI_LOCK();
        Foreground() = nullptr;
      }
      SendMessageW(hwnd, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(next));
      if (next) SetForegroundWindow(next);
    }
  }
  return was ? TRUE : FALSE;
}

BOOL UpdateWindow(HWND hwnd) {
  WindowPtr w = Get(hwnd);
  if (!w) return FALSE;
  if (w->dirty && IsWindowVisible(hwnd)) SendMessageW(hwnd, WM_PAINT, 0, 0);
  return TRUE;
}

BOOL SetWindowPos(HWND hwnd, HWND after, int x, int y, int width, int height, UINT flags) {
  WindowPtr w = Get(hwnd);
  if (!w) return FALSE;
  RECT old = w->rect;
  RECT r = old;
  if (!(flags & SWP_NOMOVE)) {
    r.right = x + (r.right - r.left);
    r.bottom = y + (r.bottom - r.top);
    r.left = x;
    r.top = y;
  }
  if (!(flags & SWP_NOSIZE)) {
    r.right = r.left + std::max(0, width);
    r.bottom = r.top + std::max(0, height);
  }
  bool moved = r.left != old.left || r.top != old.top;
  bool sized = (r.right - r.left) != (old.right - old.left) || (r.bottom - r.top) != (old.bottom - old.top);
  {
    UI_LOCK();
    w->rect = r;
    if (!(flags & SWP_NOZORDER)) {
      std::vector<HWND>* list = nullptr;
      if (IsChild(*w)) {
        if (WindowPtr p = Get(w->parent)) list = &p->children;
      } else {
        list = &ZOrder();
      }
      if (list) {
        list->erase(std::remove(list->begin(), list->end(), hwnd), list->end());
        if (after == HWND_BOTTOM) {
          list->insert(list->begin(), hwnd);
        } else if (after == HWND_TOP || after == HWND_TOPMOST || !Get(after)) {
          list->push_back(hwnd);
        } else {
          auto it = std::find(list->begin(), list->end(), after);
          list->insert(it, hwnd);  // just below `after`
        }
      }
    }
  }
  if (sized) MakeSurface(*w);
  if (sized) SendMessageW(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(r.right - r.left, r.bottom - r.top));
  if (moved) SendMessageW(hwnd, WM_MOVE, 0, MAKELPARAM(r.left, r.top));
  if (flags & SWP_SHOWWINDOW) ShowWindow(hwnd, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
  if (flags & SWP_HIDEWINDOW) ShowWindow(hwnd, SW_HIDE);
  if ((moved || sized) && w->visible) {
    InvalidateRect(hwnd, nullptr, TRUE);
    if (IsChild(*w)) {
      if (WindowPtr p = Get(w->parent)) InvalidateRect(p->handle, &old, TRUE);
    }
  }
  return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL) {
  return SetWindowPos(hwnd, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

HWND GetDesktopWindow() { return kDesktopWindow; }

BOOL GetWindowRect(HWND hwnd, RECT* rect) {
  if (hwnd == kDesktopWindow && rect) {
    *rect = {0, 0, Screen::Width(), Screen::Height()};
    return TRUE;
  }
  WindowPtr w = Get(hwnd);
  if (!w || !rect) return FALSE;
  *rect = ScreenRect(*w);
  return TRUE;
}

BOOL GetClientRect(HWND hwnd, RECT* rect) {
  if (hwnd == kDesktopWindow && rect) {
    *rect = {0, 0, Screen::Width(), Screen::Height()};
    return TRUE;
  }
  WindowPtr w = Get(hwnd);
  if (!w || !rect) return FALSE;
  UI_LOCK();
  *rect = {0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
  return TRUE;
}

BOOL ClientToScreen(HWND hwnd, POINT* point) {
  WindowPtr w = Get(hwnd);
  if (!w || !point) return FALSE;
  RECT r = ScreenRect(*w);
  point->x += r.left;
  point->y += r.top;
  return TRUE;
}

BOOL ScreenToClient(HWND hwnd, POINT* point) {
  WindowPtr w = Get(hwnd);
  if (!w || !point) return FALSE;
  RECT r = ScreenRect(*w);
  point->x -= r.left;
  point->y -= r.top;
  return TRUE;
}

BOOL IsChild(HWND parent, HWND hwnd) {
  for (WindowPtr w = Get(hwnd); w && IsChild(*w);) {
    if (w->parent == parent) return Get(parent) ? TRUE : FALSE;
    w = Get(w->parent);
  }
  return FALSE;
}

namespace {
bool EnumTree(HWND parent, WNDENUMPROC proc, LPARAM param) {
  std::vector<HWND> children;
  {
    UI_LOCK();
    WindowPtr p = Get(parent);
    if (!p) return true;
    children.assign(p->children.rbegin(), p->children.rend());
  }
  for (HWND c : children) {
    if (!Get(c)) continue;
    if (!proc(c, param)) return false;
    if (!EnumTree(c, proc, param)) return false;
  }
  return true;
}
}  // namespace

BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM param) {
  if (!proc || !Get(parent)) return FALSE;
  EnumTree(parent, proc, param);
  return TRUE;
}

int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count) {
  POINT origin{0, 0}, target{0, 0};
  if (from && !ClientToScreen(from, &origin)) return 0;
  if (to && !ClientToScreen(to, &target)) return 0;
  const int dx = origin.x - target.x, dy = origin.y - target.y;
  for (UINT i = 0; points && i < count; ++i) {
    points[i].x += dx;
    points[i].y += dy;
  }
  SetLastError(0);
  return static_cast<int>(MAKELPARAM(dx, dy));
}

HWND GetParent(HWND hwnd) {
  WindowPtr w = Get(hwnd);
  return w ? w->parent : nullptr;
}

HWND SetParent(HWND hwnd, HWND parent) {
  WindowPtr w = Get(hwnd);
  WindowPtr p = Get(parent);
  if (!w || !p || !IsChild(*w)) return nullptr;
  UI_LOCK();
  HWND old = w->parent;
  if (WindowPtr o = Get(old)) o->children.erase(std::remove(o->children.begin(), o->children.end(), hwnd), o->children.end());
  p->children.push_back(hwnd);
  w->parent = parent;
  return old;
}

HWND GetWindow(HWND hwnd, UINT cmd) {
  UI_LOCK();
  WindowPtr w = Get(hwnd);
  if (!w) return nullptr;
  switch (cmd) {
    case GW_OWNER:
      return IsChild(*w) ? nullptr : w->parent;
    case GW_CHILD:
      // The top of the children's z-order comes first, as GetWindow gives it.
      return w->children.empty() ? nullptr : w->children.back();
    case GW_HWNDNEXT: {
      std::vector<HWND>* list = nullptr;
      if (IsChild(*w)) {
        if (WindowPtr p = Get(w->parent)) list = &p->children;
      } else {
        list = &ZOrder();
      }
      if (!list) return nullptr;
      auto it = std::find(list->begin(), list->end(), hwnd);
      if (it == list->end() || it == list->begin()) return nullptr;
      return *(it - 1);
    }
    default:
      return nullptr;
  }
}

HWND GetDlgItem(HWND dialog, int id) {
  UI_LOCK();
  WindowPtr w = Get(dialog);
  if (!w) return nullptr;
  // From the top down, so of two controls with one id the first made wins.
  for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) {
    WindowPtr cw = Get(*it);
    if (cw && cw->id == id) return *it;
  }
  return nullptr;
}

int GetDlgCtrlID(HWND hwnd) {
  WindowPtr w = Get(hwnd);
  return w && IsChild(*w) ? w->id : 0;
}

HWND FindWindowW(LPCWSTR className, LPCWSTR windowName) {
  {
    UI_LOCK();
    std::u16string key = className ? ClassKey(className) : u"";
    for (HWND h : ZOrder()) {
      WindowPtr w = Get(h);
      if (!w || w->destroying) continue;
      if (className && ClassKey(w->cls->name.c_str()) != key) continue;
      if (windowName && w->text != windowName) continue;
      return h;
    }
  }
  // Another process's window on the same handheld root (instance.h).
  return platform::ui::instance::FindRemote(className, windowName);
}

int GetClassNameW(HWND hwnd, LPWSTR buffer, int count) {
  WindowPtr w = Get(hwnd);
  if (!w || !buffer || count <= 0) return 0;
  int n = std::min<int>(count - 1, static_cast<int>(w->cls->name.size()));
  std::copy_n(w->cls->name.begin(), n, buffer);
  buffer[n] = 0;
  return n;
}

DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* processId) {
  WindowPtr w = Get(hwnd);
  if (processId) *processId = 1;
  return w ? w->thread : 0;
}

// --- Window words ------------------------------------------------------------------
LONG_PTR GetWindowLongW(HWND hwnd, int index) {
  WindowPtr w = Get(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  UI_LOCK();
  if (w->dialog && index >= 0) {
    if (index == DWL_MSGRESULT) return w->msgResult;
    if (index == DWL_DLGPROC)
      return w->dlgProcPtr ? reinterpret_cast<LONG_PTR>(w->dlgProcPtr) : reinterpret_cast<LONG_PTR>(w->dlgProc);
    if (index == DWL_USER) return w->dlgUser;
  }
  switch (index) {
    case GWL_WNDPROC:
      return reinterpret_cast<LONG_PTR>(w->proc);
    case GWL_HINSTANCE:
      return reinterpret_cast<LONG_PTR>(w->instance);
    case GWL_ID:
      return w->id;
    case GWL_STYLE:
      return static_cast<LONG_PTR>(w->style | (w->visible ? WS_VISIBLE : 0) | (w->enabled ? 0 : WS_DISABLED));
    case GWL_EXSTYLE:
      return w->exStyle;
    case GWL_USERDATA:
      return w->userData;
    default:
      break;
  }
  if (index >= 0 && index < w->cls->wc.cbWndExtra) {
    auto it = w->extra.find(index);
    return it == w->extra.end() ? 0 : it->second;
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return 0;
}

LONG_PTR SetWindowLongW(HWND hwnd, int index, LONG_PTR value) {
  WindowPtr w = Get(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  UI_LOCK();
  LONG_PTR old = 0;
  if (w->dialog && index >= 0) {
    if (index == DWL_MSGRESULT) {
      old = w->msgResult;
      w->msgResult = value;
      return old;
    }
    if (index == DWL_DLGPROC) {
      // The new procedure is of the window's kind.
      if (w->dlgProcPtr) {
        old = reinterpret_cast<LONG_PTR>(w->dlgProcPtr);
        w->dlgProcPtr = reinterpret_cast<DLGPROCPTR>(value);
        return old;
      }
      old = reinterpret_cast<LONG_PTR>(w->dlgProc);
      w->dlgProc = reinterpret_cast<DLGPROC>(value);
      return old;
    }
    if (index == DWL_USER) {
      old = w->dlgUser;
      w->dlgUser = value;
      return old;
    }
  }
  switch (index) {
    case GWL_WNDPROC:
      old = reinterpret_cast<LONG_PTR>(w->proc);
      if (value) w->proc = reinterpret_cast<WNDPROC>(value);
      return old;
    case GWL_ID:
      old = w->id;
      w->id = static_cast<int>(value);
      return old;
    case GWL_STYLE:
      old = static_cast<LONG_PTR>(w->style);
      w->style = static_cast<DWORD>(value) & ~(WS_VISIBLE | WS_DISABLED);
      return old;
    case GWL_EXSTYLE:
      old = w->exStyle;
      w->exStyle = static_cast<DWORD>(value);
      return old;
    case GWL_USERDATA:
      old = w->userData;
      w->userData = value;
      return old;
    default:
      break;
  }
  if (index >= 0 && index < w->cls->wc.cbWndExtra) {
    old = w->extra[index];
    w->extra[index] = value;
    return old;
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return 0;
}

LRESULT CallWindowProcW(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return proc ? proc(hwnd, msg, wParam, lParam) : 0;
}

// --- Text ----------------------------------------------------------------------------
BOOL SetWindowTextW(HWND hwnd, LPCWSTR text) {
  return Get(hwnd) && SendMessageW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ? TRUE : FALSE;
}

int GetWindowTextW(HWND hwnd, LPWSTR buffer, int count) {
  if (!buffer || count <= 0) return 0;
  buffer[0] = 0;
  return static_cast<int>(SendMessageW(hwnd, WM_GETTEXT, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLengthW(HWND hwnd) { return static_cast<int>(SendMessageW(hwnd, WM_GETTEXTLENGTH, 0, 0)); }

// --- Focus, capture, foreground ---------------------------------------------------------
HWND SetFocus(HWND hwnd) {
  if (hwnd && !Get(hwnd)) return nullptr;
  Queue& q = ThisQueue();
  HWND old;
  {
    UI_LOCK();
    old = q.focus;
    if (old == hwnd) return old;
    q.focus = hwnd;
  }
  if (old && Get(old)) {
    const HWND from = TopLevelOf(old);
    if (from != old && from != (hwnd ? TopLevelOf(hwnd) : nullptr)) {
      if (WindowPtr top = Get(from)) {
        UI_LOCK();
        top->lastFocus = old;
      }
    }
  }
  if (old && Get(old)) Deliver(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
  if (hwnd && Get(hwnd)) Deliver(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
  return old;
}

HWND GetFocus() {
  UI_LOCK();
  HWND f = ThisQueue().focus;
  return Get(f) ? f : nullptr;
}

// The window losing the capture is told, with the window taking it.
HWND SetCapture(HWND hwnd) {
  HWND old = nullptr;
  HWND now = nullptr;
  {
    UI_LOCK();
    Queue& q = ThisQueue();
    old = q.capture;
    q.capture = Get(hwnd) ? hwnd : nullptr;
    now = q.capture;
  }
  if (old && old != now && Get(old)) Deliver(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(now));
  return old;
}

BOOL ReleaseCapture() {
  HWND old = nullptr;
  {
    UI_LOCK();
    old = ThisQueue().capture;
    ThisQueue().capture = nullptr;
  }
  if (old && Get(old)) Deliver(old, WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}

HWND GetCapture() {
  UI_LOCK();
  return ThisQueue().capture;
}

BOOL SetForegroundWindow(HWND hwnd) {
  if (platform::ui::instance::IsRemote(hwnd)) return platform::ui::instance::BringRemoteToFront(hwnd);
  HWND top = TopLevelOf(hwnd);
  WindowPtr w = Get(top);
  if (!w) return FALSE;
  if (w->exStyle & WS_EX_NOACTIVATE) {
    // Bars and drop-downs come to the top but never take the foreground:
    // the window they serve stays active.
    UI_LOCK();
    auto& z = ZOrder();
    z.erase(std::remove(z.begin(), z.end(), top), z.end());
    z.push_back(top);
    return TRUE;
  }
  HWND old;
  {
    UI_LOCK();
    old = Foreground();
    auto& z = ZOrder();
    z.erase(std::remove(z.begin(), z.end(), top), z.end());
    z.push_back(top);
    Foreground() = top;
  }
  platform::gdi::SetActiveWindow(top);
  if (old == top) return TRUE;
  if (old && Get(old)) SendMessageW(old, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(top));
  SendMessageW(top, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(old));
  InvalidateTree(top);
  return TRUE;
}

HWND GetForegroundWindow() {
  UI_LOCK();
  return Get(Foreground()) ? Foreground() : nullptr;
}

HWND SetActiveWindow(HWND hwnd) {
  HWND old = GetForegroundWindow();
  SetForegroundWindow(hwnd);
  return old;
}

BOOL BringWindowToTop(HWND hwnd) {
  return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

// --- Painting -----------------------------------------------------------------------
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
  WindowPtr w = Get(hwnd);
  if (!w) return FALSE;
  {
    UI_LOCK();
    RECT client{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
    RECT r = rect ? *rect : client;
    r.left = std::max(r.left, client.left);
    r.top = std::max(r.top, client.top);
    r.right = std::min(r.right, client.right);
    r.bottom = std::min(r.bottom, client.bottom);
    if (r.left >= r.right || r.top >= r.bottom) return TRUE;
    if (w->dirty) {
      w->dirtyRect.left = std::min(w->dirtyRect.left, r.left);
      w->dirtyRect.top = std::min(w->dirtyRect.top, r.top);
      w->dirtyRect.right = std::max(w->dirtyRect.right, r.right);
      w->dirtyRect.bottom = std::max(w->dirtyRect.bottom, r.bottom);
    } else {
      w->dirtyRect = r;
    }
    w->dirty = true;
    if (erase) w->erase = true;
  }
  WakeOwner(*w);
  return TRUE;
}

namespace {
std::vector<HWND> ChildrenOf(HWND hwnd) {
  UI_LOCK();
  WindowPtr w = Get(hwnd);
  return w ? w->children : std::vector<HWND>{};
}

void PaintNow(HWND hwnd, bool children) {
  UpdateWindow(hwnd);
  if (!children) return;
  for (HWND c : ChildrenOf(hwnd)) PaintNow(c, true);
}

void InvalidateAll(HWND hwnd, const RECT* rect, bool erase, bool children) {
  InvalidateRect(hwnd, rect, erase ? TRUE : FALSE);
  if (!children) return;
  for (HWND c : ChildrenOf(hwnd)) InvalidateAll(c, nullptr, erase, true);
}
}  // namespace

BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN, UINT flags) {
  if (!Get(hwnd)) return FALSE;
  if (flags & RDW_INVALIDATE) InvalidateAll(hwnd, rect, (flags & RDW_ERASE) != 0, (flags & RDW_ALLCHILDREN) != 0);
  if (flags & RDW_VALIDATE) ValidateRect(hwnd, rect);
  if (flags & RDW_UPDATENOW) PaintNow(hwnd, !(flags & RDW_NOCHILDREN));
  return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT*) {
  WindowPtr w = Get(hwnd);
  if (!w) return FALSE;
  UI_LOCK();
  w->dirty = false;
  w->erase = false;
  return TRUE;
}

BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL) {
  WindowPtr w = Get(hwnd);
  if (!w) return FALSE;
  UI_LOCK();
  if (rect) *rect = w->dirty ? w->dirtyRect : RECT{0, 0, 0, 0};
  return w->dirty ? TRUE : FALSE;
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps) {
  WindowPtr w = Get(hwnd);
  if (!w || !ps) return nullptr;
  std::memset(ps, 0, sizeof *ps);
  bool erase;
  RECT r;
  {
    UI_LOCK();
    RECT client{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
    r = w->dirty ? w->dirtyRect : client;
    erase = w->erase;
    w->dirty = false;
    w->erase = false;
  }
  HDC hdc = GetDC(hwnd);
  IntersectClipRect(hdc, r.left, r.top, r.right, r.bottom);
  ps->hdc = hdc;
  ps->rcPaint = r;
  ps->fErase = TRUE;
  if (erase) ps->fErase = SendMessageW(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0) ? FALSE : TRUE;
  return hdc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps) {
  if (!ps) return FALSE;
  ReleaseDC(hwnd, ps->hdc);
  return TRUE;
}

BOOL SystemParametersInfoW(UINT action, UINT, void* out, UINT) {
  if (action == SPI_GETWORKAREA && out) {
    // The handheld's windows live below the navigation bar; a desktop's
    // work area is the whole screen.
    *static_cast<RECT*>(out) = Screen::Desktop() ? RECT{0, 0, Screen::Width(), Screen::Height()}
                                                 : RECT{0, Screen::kBarHeight, Screen::kWidth, Screen::kHeight};
    return TRUE;
  }
  return FALSE;
}
