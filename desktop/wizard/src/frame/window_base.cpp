// The shared window base: colours, flat buttons, subclassed controls and
// keyboard navigation.
#include "wizard/window_base.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "hostlink/host_interface.h"
#include "platform/desktopctl.h"
#include "platform/wtext.h"

namespace wizard {
namespace {

// Every subclassed control of every window: its window object and the
// procedure it had.
struct Subclassed {
  WindowBase* owner = nullptr;
  WNDPROC old = nullptr;
};
std::mutex& SubclassLock() {
  static std::mutex lock;
  return lock;
}
// An object of the library's own, not a block on the heap: the library is
// loaded and freed by its host, and a block would outlive it unreachable.
std::map<HWND, Subclassed>& SubclassTable() {
  static std::map<HWND, Subclassed> table;
  return table;
}

Subclassed Lookup(HWND hwnd) {
  std::lock_guard<std::mutex> g(SubclassLock());
  auto it = SubclassTable().find(hwnd);
  return it == SubclassTable().end() ? Subclassed{} : it->second;
}

bool IsSwallowedCharacter(WPARAM c) { return c == VK_TAB || c == VK_RETURN || c == VK_ESCAPE; }

// The subclassed controls ask for every key, so the window sees Tab, Enter
// and Escape before the dialog keys could press a button or close it.
LRESULT SubclassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  const Subclassed s = Lookup(hwnd);
  if (!s.old) return DefWindowProcW(hwnd, msg, wParam, lParam);
  switch (msg) {
    case WM_GETDLGCODE:
      return CallWindowProcW(s.old, hwnd, msg, wParam, lParam) | DLGC_WANTALLKEYS | DLGC_WANTARROWS;
    case WM_CHAR:
      if (IsSwallowedCharacter(wParam)) return 0;
      break;
    case WM_KEYDOWN:
      if (s.owner && s.owner->OnControlKey(hwnd, wParam)) return 0;
      break;
    case WM_NCDESTROY: {
      {
        std::lock_guard<std::mutex> g(SubclassLock());
        SubclassTable().erase(hwnd);
      }
      return CallWindowProcW(s.old, hwnd, msg, wParam, lParam);
    }
    default:
      break;
  }
  return CallWindowProcW(s.old, hwnd, msg, wParam, lParam);
}

BOOL CollectChild(HWND child, LPARAM out) {
  reinterpret_cast<std::vector<HWND>*>(out)->push_back(child);
  return TRUE;
}

}  // namespace

// --- Colour scheme -------------------------------------------------------------------

void ColourScheme::Read(IUnknown* host) {
  fromHost_ = false;
  std::fill(std::begin(items_), std::end(items_), 0);
  auto items = HostInterface<IVantrel_FrameworkItems>(host, IID_IVantrel_FrameworkItems);
  if (!items) return;
  for (int i = 1; i <= 10; ++i) {
    LONG_PTR value = 0;
    if (SUCCEEDED(items->FrameworkItems_Get(i, &value))) items_[i] = value;
  }
  // A scheme of nothing but zeros (no brushes, all black) would paint
  // black on black: that host gets the system's look, as one without it.
  fromHost_ = std::any_of(std::begin(items_), std::end(items_), [](LONG_PTR v) { return v != 0; });
}

// A host that answers with no brush leaves the system's: nothing would
// paint the button's inside or the dialog's ground otherwise.
HBRUSH ColourScheme::buttonBrush() const {
  return fromHost_ && items_[3] ? reinterpret_cast<HBRUSH>(items_[3]) : GetSysColorBrush(COLOR_BTNFACE);
}
HBRUSH ColourScheme::dialogBrush() const {
  return fromHost_ && items_[4] ? reinterpret_cast<HBRUSH>(items_[4]) : GetSysColorBrush(COLOR_BTNFACE);
}
COLORREF ColourScheme::buttonColour() const {
  return fromHost_ ? static_cast<COLORREF>(items_[5]) : GetSysColor(COLOR_BTNFACE);
}
COLORREF ColourScheme::dialogColour() const {
  return fromHost_ ? static_cast<COLORREF>(items_[6]) : GetSysColor(COLOR_BTNFACE);
}
COLORREF ColourScheme::textColour() const {
  return fromHost_ ? static_cast<COLORREF>(items_[9]) : GetSysColor(COLOR_BTNTEXT);
}

// --- Flat buttons ----------------------------------------------------------------------

void DrawFlatButton(const DRAWITEMSTRUCT& item, const ColourScheme& colours) {
  HDC hdc = item.hDC;
  const RECT whole = item.rcItem;
  const bool pressed = (item.itemState & ODS_SELECTED) != 0;
  const bool disabled = (item.itemState & ODS_DISABLED) != 0;
  RECT inner{whole.left + 1, whole.top + 1, whole.right - 1, whole.bottom - 1};
  if (HBRUSH brush = colours.buttonBrush()) FillRect(hdc, &inner, brush);
  HPEN outline = CreatePen(PS_SOLID, 1, colours.dialogColour());
  HGDIOBJ oldPen = SelectObject(hdc, outline);
  HGDIOBJ oldBrush = SelectObject(hdc, GetStockObject(NULL_BRUSH));
  Rectangle(hdc, whole.left, whole.top, whole.right, whole.bottom);
  SelectObject(hdc, oldBrush);
  SelectObject(hdc, oldPen);
  DeleteObject(outline);
  RECT edge = whole;
  DrawEdge(hdc, &edge, pressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);

  // Pressed, the caption moves one pixel right and down.
  const int shift = pressed ? 1 : 0;
  RECT text{whole.left + 2 + shift, whole.top + 2 + shift, whole.right - 2 + shift, whole.bottom - 2 + shift};
  char16_t caption[256] = {};
  GetWindowTextW(item.hwndItem, caption, 256);
  SetBkMode(hdc, TRANSPARENT);
  SetTextColor(hdc, disabled ? GetSysColor(COLOR_GRAYTEXT) : colours.textColour());
  DrawTextW(hdc, caption, -1, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  if (item.itemState & ODS_FOCUS) {
    RECT focus{whole.left + 3, whole.top + 3, whole.right - 3, whole.bottom - 3};
    DrawFocusRect(hdc, &focus);
  }
}

// --- Window base ----------------------------------------------------------------------

WindowBase::WindowBase(IUnknown* host) : host_(host) {
  if (host_) host_->AddRef();
  colours_.Read(host_);
}

WindowBase::~WindowBase() {
  // Controls still alive get their own procedures back.
  std::lock_guard<std::mutex> g(SubclassLock());
  for (HWND control : subclassed_) {
    auto it = SubclassTable().find(control);
    if (it == SubclassTable().end() || it->second.owner != this) continue;
    if (IsWindow(control)) SetWindowLongW(control, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(it->second.old));
    SubclassTable().erase(it);
  }
  if (host_) host_->Release();
}

void WindowBase::Attach(HWND hwnd) {
  hwnd_ = hwnd;
  for (const KeyEntry& entry : keys_) {
    HWND control = GetDlgItem(hwnd_, entry.id);
    if (!control) continue;
    // The control and what it holds (a combo box's edit, an extended
    // combo box's combo and edit): whichever has the focus sees the keys.
    std::vector<HWND> windows{control};
    EnumChildWindows(control, &CollectChild, reinterpret_cast<LPARAM>(&windows));
    for (HWND w : windows) Subclass(w);
  }
}

void WindowBase::Subclass(HWND control) {
  std::lock_guard<std::mutex> g(SubclassLock());
  if (SubclassTable().count(control)) return;
  const auto old = reinterpret_cast<WNDPROC>(
      SetWindowLongW(control, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&SubclassProc)));
  SubclassTable()[control] = {this, old};
  subclassed_.push_back(control);
}

bool WindowBase::HandleCommon(UINT msg, WPARAM wParam, LPARAM lParam, INT_PTR* result) {
  const auto hdc = reinterpret_cast<HDC>(wParam);
  switch (msg) {
    case WM_CTLCOLORDLG:
      if (!colours_.fromHost()) return false;
      *result = reinterpret_cast<INT_PTR>(colours_.dialogBrush());
      return true;
    case WM_CTLCOLORBTN:
      if (!colours_.fromHost()) return false;
      SetBkColor(hdc, colours_.buttonColour());
      *result = reinterpret_cast<INT_PTR>(colours_.buttonBrush());
      return true;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX: {
      HBRUSH brush = ColourControl(msg, hdc, reinterpret_cast<HWND>(lParam));
      if (!brush) return false;
      *result = reinterpret_cast<INT_PTR>(brush);
      return true;
    }
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      if (!item || item->CtlType != ODT_BUTTON) return false;
      DrawFlatButton(*item, colours_);
      *result = TRUE;
      return true;
    }
    default:
      return false;
  }
}

HBRUSH WindowBase::ColourControl(UINT msg, HDC hdc, HWND /*control*/) {
  if (msg != WM_CTLCOLORSTATIC || !colours_.fromHost()) return nullptr;
  SetBkColor(hdc, colours_.dialogColour());
  SetTextColor(hdc, colours_.textColour());
  return colours_.dialogBrush();
}

HBRUSH ColouredDialog::ColourControl(UINT msg, HDC hdc, HWND control) {
  if (msg != WM_CTLCOLORSTATIC || !colours().fromHost() || !IsButtonColouredStatic(GetDlgCtrlID(control)))
    return WindowBase::ColourControl(msg, hdc, control);
  SetBkColor(hdc, colours().buttonColour());
  SetTextColor(hdc, colours().textColour());
  return colours().buttonBrush();
}

// --- Keys --------------------------------------------------------------------------------

HWND WindowBase::Target(const KeyEntry& entry) const {
  HWND control = GetDlgItem(hwnd_, entry.id);
  if (!control) return nullptr;
  if (entry.kind == kKeyComboExEdit)
    return reinterpret_cast<HWND>(SendMessageW(control, CBEM_GETEDITCONTROL, 0, 0));
  if (entry.kind == kKeyComboExCombo)
    return reinterpret_cast<HWND>(SendMessageW(control, CBEM_GETCOMBOCONTROL, 0, 0));
  return control;
}

bool WindowBase::Reachable(const KeyEntry& entry) const {
  HWND control = GetDlgItem(hwnd_, entry.id);
  return entry.tabStop && control && IsWindowVisible(control) && IsWindowEnabled(control) && Target(entry);
}

int WindowBase::EntryOf(HWND control) const {
  for (std::size_t i = 0; i < keys_.size(); ++i) {
    HWND c = GetDlgItem(hwnd_, keys_[i].id);
    if (c && (c == control || IsChild(c, control))) return static_cast<int>(i);
  }
  return -1;
}

bool WindowBase::FocusEnd(bool last) {
  // Shown by its own style: while the dialog opens, its window is not
  // visible yet.
  for (std::size_t i = 0; i < keys_.size(); ++i) {
    const KeyEntry& entry = keys_[last ? keys_.size() - 1 - i : i];
    HWND control = GetDlgItem(hwnd_, entry.id);
    if (!entry.tabStop || !control || !(GetWindowLongW(control, GWL_STYLE) & WS_VISIBLE) ||
        !IsWindowEnabled(control))
      continue;
    HWND target = Target(entry);
    if (!target) continue;
    SetFocus(target);
    if (SendMessageW(target, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) SendMessageW(target, EM_SETSEL, 0, -1);
    return true;
  }
  return false;
}

bool WindowBase::OnControlKey(HWND control, WPARAM key) {
  if (key == VK_RETURN || key == VK_ESCAPE) return true;
  if (key == VK_TAB) {
    if (GetKeyState(VK_CONTROL) < 0) return true;
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    const int at = EntryOf(control);
    const int n = static_cast<int>(keys_.size());
    for (int i = at + (shift ? -1 : 1); at >= 0 && i >= 0 && i < n; i += shift ? -1 : 1) {
      if (!Reachable(keys_[static_cast<std::size_t>(i)])) continue;
      HWND target = Target(keys_[static_cast<std::size_t>(i)]);
      SetFocus(target);
      if (SendMessageW(target, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) SendMessageW(target, EM_SETSEL, 0, -1);
      return true;
    }
    // Past either end: on in the neighbouring window, else round.
    if (!FocusPastEnd(shift)) FocusEnd(shift);
    return true;
  }
  if (key == VK_DOWN && (GetWindowLongW(control, GWL_STYLE) & WS_GROUP)) {
    HWND next = GetNextDlgGroupItem(GetParent(control), control, FALSE);
    if (next && next != control) {
      SetFocus(next);
      SendMessageW(next, BM_CLICK, 0, 0);
      return true;
    }
  }
  return false;
}

}  // namespace wizard
