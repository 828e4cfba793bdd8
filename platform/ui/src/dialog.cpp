// Default window handling, dialogs from templates, their modal loop and
// the dialog calls.
#include <algorithm>

#include "controls.h"
#include "internal.h"
#include "platform/lasterror.h"
#include "platform/ui_screen.h"

namespace platform::ui {

const char16_t kDialogClass[] = u"Dialog";

namespace {

// Dialog base units: 7 pixels across per 4 units, 16 down per 8.
constexpr int kBaseX = 7;
constexpr int kBaseY = 16;

int MulDivRound(int a, int b, int c) {
  long long v = static_cast<long long>(a) * b;
  return static_cast<int>(v >= 0 ? (v + c / 2) / c : -((-v + c / 2) / c));
}

}  // namespace

LRESULT DialogWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  DLGPROC proc = nullptr;
  if (WindowPtr w = Get(hwnd)) {
    UI_LOCK();
    proc = w->dlgProc;
  }
  if (proc) {
    BOOL handled = proc(hwnd, msg, wParam, lParam);
    if (handled) {
      switch (msg) {
        case WM_INITDIALOG:
        case WM_CTLCOLORSTATIC:
          return handled;
        default:
          return GetWindowLongW(hwnd, DWL_MSGRESULT);
      }
    }
  }
  return DefDlgProcW(hwnd, msg, wParam, lParam);
}

namespace {

HWND FirstTabStop(HWND dialog) {
  WindowPtr w = Get(dialog);
  if (!w) return nullptr;
  std::vector<HWND> children;
  {
    UI_LOCK();
    children = w->children;
  }
  // The tab order walks the controls from the top of the z-order down.
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    HWND c = *it;
    WindowPtr cw = Get(c);
    if (cw && (cw->style & WS_TABSTOP) && cw->visible && cw->enabled) return c;
  }
  return nullptr;
}

// The control of the dialog that had the focus when another top-level
// window took it, if it is still there, shown and enabled.
HWND FocusToGiveBack(HWND dialog) {
  WindowPtr d = Get(dialog);
  if (!d || IsChild(*d)) return nullptr;
  HWND last = nullptr;
  {
    UI_LOCK();
    last = d->lastFocus;
  }
  if (!last || !IsWindow(last) || TopLevelOf(last) != dialog) return nullptr;
  return IsWindowVisible(last) && IsWindowEnabled(last) ? last : nullptr;
}

}  // namespace

std::vector<HWND>& ModalStack() {
  static auto* stack = new std::vector<HWND>;
  return *stack;
}

RECT DialogUnitsToPixels(int x, int y, int cx, int cy) {
  int px = MulDivRound(x, kBaseX, 4);
  int py = MulDivRound(y, kBaseY, 8);
  return {px, py, px + MulDivRound(cx, kBaseX, 4), py + MulDivRound(cy, kBaseY, 8)};
}

HFONT DialogFontFor(const DialogTemplate& t) {
  LOGFONTW lf{};
  lf.lfHeight = -MulDivRound(t.pointSize > 0 ? t.pointSize : 8, 96, 72);
  lf.lfWeight = FW_NORMAL;
  std::size_t n = std::min<std::size_t>(t.fontName.size(), LF_FACESIZE - 1);
  std::copy_n(t.fontName.begin(), n, lf.lfFaceName);
  return CreateFontIndirectW(&lf);
}

void FillBox(HDC hdc, const RECT& r, HBRUSH brush) {
  HGDIOBJ oldBrush = SelectObject(hdc, brush);
  HGDIOBJ oldPen = SelectObject(hdc, GetStockObject(NULL_PEN));
  Rectangle(hdc, r.left, r.top, r.right, r.bottom);
  SelectObject(hdc, oldPen);
  SelectObject(hdc, oldBrush);
}

void FillBoxColor(HDC hdc, const RECT& r, COLORREF color) {
  HBRUSH b = CreateSolidBrush(color);
  FillBox(hdc, r, b);
  DeleteObject(b);
}

HWND CreateDialogFromTemplate(HINSTANCE instance, const DialogTemplate& t, HWND parent, DLGPROC proc, LPARAM param) {
  RegisterSystemClasses();
  bool child = (t.style & WS_CHILD) != 0;
  RECT r = DialogUnitsToPixels(t.x, t.y, t.cx, t.cy);
  if (!child) {
    // A top-level dialog is placed from its owner's corner, or from the
    // work area's when it has none.
    RECT origin{0, Screen::kBarHeight, 0, 0};
    if (parent) GetWindowRect(TopLevelOf(parent), &origin);
    r.left += origin.left;
    r.right += origin.left;
    r.top += origin.top;
    r.bottom += origin.top;
  }
  HWND owner = child ? parent : (parent ? TopLevelOf(parent) : nullptr);
  HWND dlg = CreateWindowExW(0, kDialogClass, t.caption.c_str(), t.style & ~WS_VISIBLE, r.left, r.top,
                             r.right - r.left, r.bottom - r.top, owner, nullptr, instance, nullptr);
  WindowPtr w = Get(dlg);
  if (!w) return nullptr;
  HFONT font = DialogFontFor(t);
  {
    UI_LOCK();
    w->dialog = true;
    w->dlgProc = proc;
    w->ownFont = font;
    w->font = font;
  }
  for (const DialogItem& item : t.items) {
    RECT ir = DialogUnitsToPixels(item.x, item.y, item.cx, item.cy);
    HWND c = CreateWindowExW(0, item.className.c_str(), item.text.c_str(), item.style | WS_CHILD, ir.left, ir.top,
                             ir.right - ir.left, ir.bottom - ir.top, dlg,
                             reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(item.id)), instance, nullptr);
    if (c) SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
  }
  HWND first = FirstTabStop(dlg);
  if (DialogWndProc(dlg, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param) && first) SetFocus(first);
  if (!IsWindow(dlg)) return nullptr;
  if (t.style & WS_VISIBLE) ShowWindow(dlg, SW_SHOW);
  return dlg;
}

INT_PTR DialogBoxFromTemplate(HINSTANCE instance, const DialogTemplate& t, HWND owner, DLGPROC proc, LPARAM param) {
  HWND top = owner ? TopLevelOf(owner) : nullptr;
  DialogTemplate modal = t;
  modal.style &= ~(WS_CHILD | WS_VISIBLE);
  modal.style |= WS_POPUP;
  HWND dlg = CreateDialogFromTemplate(instance, modal, top, proc, param);
  if (!dlg) return -1;
  bool disabled = top && IsWindowEnabled(top);
  if (disabled) EnableWindow(top, FALSE);
  {
    UI_LOCK();
    ModalStack().push_back(dlg);
  }
  WindowPtr w = Get(dlg);
  if (!w->ended) {
    ShowWindow(dlg, SW_SHOW);
    SetForegroundWindow(dlg);
  }
  MSG m;
  while (IsWindow(dlg) && !w->ended) {
    if (!GetMessageW(&m, nullptr, 0, 0)) {
      PostQuitMessage(static_cast<int>(m.wParam));  // the outer loop must see it too
      break;
    }
    if (!IsDialogMessageW(dlg, &m)) {
      TranslateMessage(&m);
      DispatchMessageW(&m);
    }
  }
  INT_PTR result = w->ended ? w->result : -1;
  {
    UI_LOCK();
    auto& stack = ModalStack();
    stack.erase(std::remove(stack.begin(), stack.end(), dlg), stack.end());
  }
  // The owner comes back before the dialog goes, so it takes the
  // foreground from it.
  if (disabled) EnableWindow(top, TRUE);
  if (IsWindow(dlg)) DestroyWindow(dlg);
  // An owner left without the foreground (every window above it was ended
  // or hidden while it was still disabled) takes it back.
  if (top && IsWindowVisible(top) && !GetForegroundWindow()) SetForegroundWindow(top);
  return result;
}

}  // namespace platform::ui

using namespace platform::ui;

LRESULT DefWindowProcW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  WindowPtr w = Get(hwnd);
  if (!w) return 0;
  switch (msg) {
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND: {
      HBRUSH brush = w->cls->wc.hbrBackground;
      if (!brush) return 0;
      RECT r;
      GetClientRect(hwnd, &r);
      FillBox(reinterpret_cast<HDC>(wParam), r, brush);
      return 1;
    }
    case WM_SETTEXT: {
      UI_LOCK();
      auto text = reinterpret_cast<LPCWSTR>(lParam);
      w->text = text ? text : u"";
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    }
    case WM_GETTEXT: {
      UI_LOCK();
      auto* buffer = reinterpret_cast<LPWSTR>(lParam);
      int count = static_cast<int>(wParam);
      if (!buffer || count <= 0) return 0;
      int n = std::min<int>(count - 1, static_cast<int>(w->text.size()));
      std::copy_n(w->text.begin(), n, buffer);
      buffer[n] = 0;
      return n;
    }
    case WM_GETTEXTLENGTH: {
      UI_LOCK();
      return static_cast<LRESULT>(w->text.size());
    }
    case WM_SETFONT: {
      UI_LOCK();
      w->font = reinterpret_cast<HFONT>(wParam);
      if (LOWORD(static_cast<std::uintptr_t>(lParam))) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    }
    case WM_GETFONT: {
      UI_LOCK();
      return reinterpret_cast<LRESULT>(w->font);
    }
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE) {
        HWND focus = GetFocus();
        if (!focus || TopLevelOf(focus) != hwnd) SetFocus(hwnd);
      }
      return 0;
    case WM_CTLCOLORSTATIC:
      return 0;
    default:
      return 0;
  }
}

LRESULT DefDlgProcW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CLOSE:
      PostMessageW(hwnd, WM_COMMAND, IDCANCEL, 0);
      return 0;
    case WM_ERASEBKGND: {
      RECT r;
      GetClientRect(hwnd, &r);
      FillBoxColor(reinterpret_cast<HDC>(wParam), r, GetSysColor(COLOR_WINDOW));
      return 1;
    }
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE) {
        HWND focus = GetFocus();
        if (!focus || TopLevelOf(focus) != TopLevelOf(hwnd)) {
          // Back from a window above it, the dialog gives the focus back
          // to the control that had it, while that can still take it.
          HWND back = FocusToGiveBack(hwnd);
          HWND first = back ? back : FirstTabStop(hwnd);
          SetFocus(first ? first : hwnd);
        }
      }
      return 0;
    default:
      return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
}

HWND CreateDialogParamW(HINSTANCE instance, LPCWSTR templateName, HWND parent, DLGPROC proc, LPARAM param) {
  ResourceModule* module = ResourcesOf(instance);
  const DialogTemplate* t = module && IS_INTRESOURCE(templateName)
                                ? module->Dialog(static_cast<int>(reinterpret_cast<std::uintptr_t>(templateName)))
                                : nullptr;
  if (!t) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  return CreateDialogFromTemplate(instance, *t, parent, proc, param);
}

INT_PTR DialogBoxParamW(HINSTANCE instance, LPCWSTR templateName, HWND owner, DLGPROC proc, LPARAM param) {
  ResourceModule* module = ResourcesOf(instance);
  const DialogTemplate* t = module && IS_INTRESOURCE(templateName)
                                ? module->Dialog(static_cast<int>(reinterpret_cast<std::uintptr_t>(templateName)))
                                : nullptr;
  if (!t) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return -1;
  }
  return DialogBoxFromTemplate(instance, *t, owner, proc, param);
}

BOOL EndDialog(HWND dialog, INT_PTR result) {
  WindowPtr w = Get(dialog);
  if (!w || !w->dialog) return FALSE;
  bool modal;
  {
    UI_LOCK();
    w->ended = true;
    w->result = result;
    auto& stack = ModalStack();
    modal = std::find(stack.begin(), stack.end(), dialog) != stack.end();
  }
  if (modal) {
    ShowWindow(dialog, SW_HIDE);
    PostMessageW(dialog, WM_NULL, 0, 0);  // wakes its loop
  } else {
    // A modeless dialog ended: nothing loops over it, so it just hides.
    ShowWindow(dialog, SW_HIDE);
  }
  return TRUE;
}

BOOL IsDialogMessageW(HWND dialog, MSG* msg) {
  if (!msg || !msg->hwnd || !Get(dialog)) return FALSE;
  bool ours = msg->hwnd == dialog;
  for (HWND h = msg->hwnd; !ours && h;) {
    WindowPtr w = Get(h);
    if (!w || !IsChild(*w)) break;
    h = w->parent;
    ours = h == dialog;
  }
  if (!ours) return FALSE;
  if (msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE)) {
    // An open drop-down list takes the key for itself: it closes, keeping
    // its selection, and the dialog stays.
    if (CloseDroppedLists(dialog)) return TRUE;
    const int id = msg->wParam == VK_RETURN ? ReturnCommandOf(dialog) : IDCANCEL;
    if (id == 0) return TRUE;
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
    return TRUE;
  }
  if (msg->message == WM_CHAR && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE)) return TRUE;
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_F1) {
    // The help key asks the dialog for its help, naming the focused control.
    HELPINFO info{};
    info.cbSize = sizeof(info);
    info.iContextType = HELPINFO_WINDOW;
    info.hItemHandle = msg->hwnd;
    info.iCtrlId = GetDlgCtrlID(msg->hwnd);
    SendMessageW(dialog, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
    return TRUE;
  }
  TranslateMessage(msg);
  DispatchMessageW(msg);
  return TRUE;
}

BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text) {
  HWND c = GetDlgItem(dialog, id);
  return c ? SetWindowTextW(c, text) : FALSE;
}

UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR buffer, int count) {
  HWND c = GetDlgItem(dialog, id);
  if (!c) {
    if (buffer && count > 0) buffer[0] = 0;
    return 0;
  }
  return static_cast<UINT>(GetWindowTextW(c, buffer, count));
}

LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam) {
  HWND c = GetDlgItem(dialog, id);
  return c ? SendMessageW(c, msg, wParam, lParam) : 0;
}

BOOL MapDialogRect(HWND dialog, RECT* rect) {
  if (!Get(dialog) || !rect) return FALSE;
  RECT a = DialogUnitsToPixels(rect->left, rect->top, 0, 0);
  RECT b = DialogUnitsToPixels(rect->right, rect->bottom, 0, 0);
  *rect = {a.left, a.top, b.left, b.top};
  return TRUE;
}

LONG GetDialogBaseUnits() { return static_cast<LONG>(MAKELPARAM(kBaseX, kBaseY)); }
