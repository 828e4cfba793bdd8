// Default window handling, dialogs from templates, their modal loop and
// the dialog calls.
#include <algorithm>

#include "controls.h"
#include "internal.h"
#include "platform/lasterror.h"
#include "platform/ui_screen.h"

namespace platform::ui {

// MakeDialog creates its windows with this class. Their messages go first to the dialog's own
// procedure through DialogWndProc and, when that declines them, on to DefDlgProcW and then
// DefWindowProcW.
const char16_t kDialogClass[] = u"Dialog";

namespace {

// Computes a * b / c rounded to nearest, halves away from zero; c must be positive. The product is
// taken in 64 bits so it can't overflow int. For 5 * 6 / 4 = 7.5 it gives (30 + 2) / 4 = 8, and
// for -5 it negates first and gives -8, so positions left of or above the origin round like their
// mirror images.
int MulDivRound(int a, int b, int c) {
  long long v = static_cast<long long>(a) * b;
  return static_cast<int>(v >= 0 ? (v + c / 2) / c : -((-v + c / 2) / c));
}

}  // namespace

// Offers the message to whichever of the two procedure forms is set and falls back to DefDlgProcW
// when there is none or it returns 0. Until MakeDialog has stored the procedure, both are null and
// the defaults handle everything.
LRESULT DialogWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  DLGPROC proc = nullptr;
  DLGPROCPTR procPtr = nullptr;
  if (WindowPtr w = Get(hwnd)) {
    // The pointers are copied under the lock but called after it is released, since a dialog
    // procedure may run for long, send messages or end the dialog.
    UI_LOCK();
    proc = w->dlgProc;
    procPtr = w->dlgProcPtr;
  }
  if (proc || procPtr) {
    const INT_PTR handled = proc ? proc(hwnd, msg, wParam, lParam) : procPtr(hwnd, msg, wParam, lParam);
    if (handled) {
      // A dialog procedure returns only "handled"; the real result goes through DWL_MSGRESULT.
      // These messages are the exception: their return value is itself the answer, such as the
      // brush for a WM_CTLCOLOR message, and reading DWL_MSGRESULT instead would lose it.
      switch (msg) {
        case WM_INITDIALOG:
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORDLG:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
          return handled;
        default:
          return GetWindowLongW(hwnd, DWL_MSGRESULT);
      }
    }
  }
  return DefDlgProcW(hwnd, msg, wParam, lParam);
}

namespace {

// Looks at the dialog's direct children only and returns null if none is a visible, enabled tab
// stop. The child list is copied under the lock so that the search runs on a stable snapshot.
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
  // A child dialog gets no focus back this way; only a top-level one is compared with TopLevelOf
  // below.
  if (!d || IsChild(*d)) return nullptr;
  HWND last = nullptr;
  {
    UI_LOCK();
    last = d->lastFocus;
  }
  // The remembered handle may be stale by now: the control can have been destroyed or moved under
  // another top-level window.
  if (!last || !IsWindow(last) || TopLevelOf(last) != dialog) return nullptr;
  return IsWindowVisible(last) && IsWindowEnabled(last) ? last : nullptr;
}

}  // namespace

// The dialogs now in a RunDialog loop, shared by all threads, so callers hold UI_LOCK while they
// use it. The vector is allocated once and never freed, which keeps it usable during static
// destruction at exit.
std::vector<HWND>& ModalStack() {
  static auto* stack = new std::vector<HWND>;
  return *stack;
}

// Horizontal dialog units are quarters of this width and vertical ones eighths of BaseUnitY, so
// every template's pixel size depends on the screen mode.
int BaseUnitX() { return Screen::Desktop() ? 6 : 7; }
int BaseUnitY() { return Screen::Desktop() ? 13 : 16; }

// Position and size are rounded separately, so a control's width doesn't change with where it
// stands. With a base width of 6, x = 7 gives 10.5, rounded to 11, and cx = 50 gives 75, so the
// right edge is 86.
RECT DialogUnitsToPixels(int x, int y, int cx, int cy) {
  const int bx = BaseUnitX(), by = BaseUnitY();
  int px = MulDivRound(x, bx, 4);
  int py = MulDivRound(y, by, 8);
  return {px, py, px + MulDivRound(cx, bx, 4), py + MulDivRound(cy, by, 8)};
}

// Centres on the owner's top-level window, or on the screen without an owner, then clamps to the
// screen. An owner spanning -100 to 100 and a width of 300 give x = -150, which becomes 0.
RECT CentredOn(HWND owner, int width, int height) {
  RECT around{0, 0, Screen::Width(), Screen::Height()};
  if (owner) GetWindowRect(TopLevelOf(owner), &around);
  int x = around.left + (around.right - around.left - width) / 2;
  int y = around.top + (around.bottom - around.top - height) / 2;
  x = std::max(0, std::min(x, Screen::Width() - width));
  // The max comes last, so a window larger than the screen starts at 0 and overflows to the right
  // and bottom, keeping its top-left corner in view.
  y = std::max(0, std::min(y, Screen::Height() - height));
  return {x, y, x + width, y + height};
}

// Says whether the window being created on this thread is an 8-bit one. It is thread-local, so
// creation on one thread doesn't affect another; MakeWindow sets it around the create call and
// puts it back.
bool& CreatingAnsi() {
  thread_local bool ansi = false;
  return ansi;
}

bool IsAnsi(HWND hwnd) {
  WindowPtr w = Get(hwnd);
  UI_LOCK();
  return w && w->ansi;
}

// The default colours go into the DC before the parent is asked, so the parent can override them
// while handling msg. A null result means no parent or no brush given, and the caller must then
// choose its own background.
HBRUSH AskColours(HWND control, UINT msg, HDC hdc, COLORREF ink, COLORREF back) {
  SetTextColor(hdc, ink);
  SetBkColor(hdc, back);
  HWND parent = GetParent(control);
  if (!parent) return nullptr;
  return reinterpret_cast<HBRUSH>(
      SendMessageW(parent, msg, reinterpret_cast<WPARAM>(hdc), reinterpret_cast<LPARAM>(control)));
}

// The caller owns the returned font. A negative lfHeight asks for a character height in pixels at
// 96 dpi: 8 points, also the default when none is given, are 8 * 96 / 72 = 10.67, so -11.
HFONT DialogFontFor(const DialogTemplate& t) {
  LOGFONTW lf{};
  lf.lfHeight = -MulDivRound(t.pointSize > 0 ? t.pointSize : 8, 96, 72);
  lf.lfWeight = FW_NORMAL;
  // One element is held back for the terminator, which the zeroed LOGFONTW already supplies;
  // longer names are cut.
  std::size_t n = std::min<std::size_t>(t.fontName.size(), LF_FACESIZE - 1);
  std::copy_n(t.fontName.begin(), n, lf.lfFaceName);
  return CreateFontIndirectW(&lf);
}

void FillBox(HDC hdc, const RECT& r, HBRUSH brush) {
  HGDIOBJ oldBrush = SelectObject(hdc, brush);
  HGDIOBJ oldPen = SelectObject(hdc, GetStockObject(NULL_PEN));
  Rectangle(hdc, r.left, r.top, r.right, r.bottom);
  // The DC gets its previous objects back before returning, so a caller such as FillBoxColor can
  // delete its brush without it still being selected.
  SelectObject(hdc, oldPen);
  SelectObject(hdc, oldBrush);
}

void FillBoxColor(HDC hdc, const RECT& r, COLORREF color) {
  HBRUSH b = CreateSolidBrush(color);
  FillBox(hdc, r, b);
  DeleteObject(b);
}

namespace {

// Makes a window, 8-bit when asked.
HWND MakeWindow(bool ansi, DWORD exStyle, LPCWSTR cls, LPCWSTR text, DWORD style, const RECT& r, HWND parent,
                int id, HINSTANCE instance) {
  bool& flag = CreatingAnsi();
  // Saved and restored rather than cleared, because creating a window can run handlers that create
  // others, and the outer value must survive that nesting.
  const bool was = flag;
  flag = ansi;
  HWND h = CreateWindowExW(exStyle, cls, text, style, r.left, r.top, r.right - r.left, r.bottom - r.top, parent,
                           reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(id)), instance, nullptr);
  flag = was;
  return h;
}

}  // namespace

HWND CreateDialogFromTemplate(HINSTANCE instance, const DialogTemplate& t, HWND parent, DLGPROC proc, LPARAM param) {
  return MakeDialog(instance, t, parent, {proc, nullptr}, param, false);
}

// Builds the window hidden, attaches procedure and font, creates the controls, sends WM_INITDIALOG
// and only then shows the dialog if the template asks. This order lets the procedure find all its
// controls at WM_INITDIALOG and avoids showing a half-built dialog. Returns null if the window
// can't be made or is destroyed during initialisation.
HWND MakeDialog(HINSTANCE instance, const DialogTemplate& t, HWND parent, DialogProc proc, LPARAM param, bool ansi) {
  RegisterSystemClasses();
  bool child = (t.style & WS_CHILD) != 0;
  RECT r = DialogUnitsToPixels(t.x, t.y, t.cx, t.cy);
  if (!child && Screen::Desktop()) {
    // On a desktop a top-level dialog stands in the middle of its owner.
    r = CentredOn(parent, r.right - r.left, r.bottom - r.top);
  } else if (!child) {
    // A top-level dialog is placed from its owner's corner, or from the
    // work area's when it has none.
    RECT origin{0, Screen::kBarHeight, 0, 0};
    if (parent) GetWindowRect(TopLevelOf(parent), &origin);
    r.left += origin.left;
    r.right += origin.left;
    r.top += origin.top;
    r.bottom += origin.top;
  }
  // A popup is owned by a top-level window, so a control passed as parent is replaced by the
  // window it sits in. A child dialog keeps the exact parent.
  HWND owner = child ? parent : (parent ? TopLevelOf(parent) : nullptr);
  HWND dlg = MakeWindow(ansi, t.exStyle, kDialogClass, t.caption.c_str(), t.style & ~WS_VISIBLE, r, owner, 0,
                        instance);
  WindowPtr w = Get(dlg);
  if (!w) return nullptr;
  HFONT font = DialogFontFor(t);
  {
    UI_LOCK();
    w->dialog = true;
    w->dlgProc = proc.proc;
    w->dlgProcPtr = proc.procPtr;
    // The font is kept twice: WM_SETFONT replaces only `font`, while `ownFont` still names the one
    // created here.
    w->ownFont = font;
    w->font = font;
  }
  for (const DialogItem& item : t.items) {
    RECT ir = DialogUnitsToPixels(item.x, item.y, item.cx, item.cy);
    HWND c = MakeWindow(ansi, item.exStyle, item.className.c_str(), item.text.c_str(), item.style | WS_CHILD, ir,
                        dlg, item.id, instance);
    // A control that couldn't be created is skipped and the rest of the dialog is still built.
    if (c) SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
  }
  HWND first = FirstTabStop(dlg);
  // By the dialog convention a nonzero answer to WM_INITDIALOG asks for the default focus, while
  // zero means the procedure has placed the focus itself. With no procedure the defaults return 0
  // and no focus is set here.
  if (DialogWndProc(dlg, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param) && first) SetFocus(first);
  // The procedure may have destroyed the dialog while it was initialising.
  if (!IsWindow(dlg)) return nullptr;
  if (t.style & WS_VISIBLE) ShowWindow(dlg, SW_SHOW);
  return dlg;
}

INT_PTR DialogBoxFromTemplate(HINSTANCE instance, const DialogTemplate& t, HWND owner, DLGPROC proc, LPARAM param) {
  return RunDialog(instance, t, owner, {proc, nullptr}, param, false);
}

// Creates the dialog, disables the owner and pumps messages until EndDialog sets `ended`, the
// window disappears or WM_QUIT arrives. Returns EndDialog's result, or -1 if creation failed or
// the loop stopped without EndDialog.
INT_PTR RunDialog(HINSTANCE instance, const DialogTemplate& t, HWND owner, DialogProc proc, LPARAM param, bool ansi) {
  HWND top = owner ? TopLevelOf(owner) : nullptr;
  DialogTemplate modal = t;
  // Works on a copy of the template: a modal dialog must be a popup, not a child, or disabling the
  // owner would disable it too. It stays hidden until the owner has been disabled.
  modal.style &= ~(WS_CHILD | WS_VISIBLE);
  modal.style |= WS_POPUP;
  HWND dlg = MakeDialog(instance, modal, top, proc, param, ansi);
  if (!dlg) return -1;
  // An owner that was already disabled, for instance by another modal dialog, is left so and isn't
  // enabled at the end.
  bool disabled = top && IsWindowEnabled(top);
  if (disabled) EnableWindow(top, FALSE);
  {
    UI_LOCK();
    ModalStack().push_back(dlg);
  }
  WindowPtr w = Get(dlg);
  // EndDialog may have been called during WM_INITDIALOG, before the dialog was on the stack. Then
  // it is never shown, the loop doesn't run and the stored result is returned.
  if (!w->ended) {
    ShowWindow(dlg, SW_SHOW);
    SetForegroundWindow(dlg);
  }
  MSG m;
  // `w` is read even after the window may be gone, so the pointer has to keep the window's record
  // alive up to the result below.
  while (IsWindow(dlg) && !w->ended) {
    // No window filter is used: the loop also serves the thread's other windows, which go on
    // painting while the dialog is open.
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
    // Erased by value rather than popped, because the stack is shared between threads and this
    // dialog need not be the last entry.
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

// Gives the default answer for a message no window procedure took. Messages without a case, and
// unknown windows, yield 0.
LRESULT DefWindowProcW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  WindowPtr w = Get(hwnd);
  if (!w) return 0;
  switch (msg) {
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // The empty paint pair validates the update region; without it the window would keep being
      // sent WM_PAINT.
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND: {
      HBRUSH brush = w->cls->wc.hbrBackground;
      // Returning 0 tells the sender that the background was not erased.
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
      // One place is kept for the terminator: with a count of 5 and the text "Hello", n is 4 and
      // the buffer gets "Hell" plus a zero. The return value excludes the terminator.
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
        // Focus already on a control inside this window is left alone.
        if (!focus || TopLevelOf(focus) != hwnd) SetFocus(hwnd);
      }
      return 0;
    case WM_CTLCOLORSTATIC:
      return 0;
    case WM_CANCELMODE:
      // What the window had under way stops: a drag lets the capture go.
      if (GetCapture() == hwnd) ReleaseCapture();
      return 0;
    case WM_MOUSEWHEEL:
      // A child that does not take the wheel passes it to its parent.
      if (IsChild(*w) && w->parent) return SendMessageW(w->parent, msg, wParam, lParam);
      return 0;
    case WM_SETCURSOR: {
      // The parent first: it may set the cursor for its children. Else the
      // class's cursor, the arrow for a class without one.
      if (IsChild(*w) && w->parent && SendMessageW(w->parent, msg, wParam, lParam)) return TRUE;
      if (LOWORD(static_cast<std::uintptr_t>(lParam)) != HTCLIENT) return FALSE;
      HCURSOR cursor = w->cls->wc.hCursor;
      SetCursor(cursor ? cursor : LoadCursorW(nullptr, IDC_ARROW));
      return TRUE;
    }
    default:
      return 0;
  }
}

// Handles the cases where a dialog differs from a plain window and passes the rest to
// DefWindowProcW.
LRESULT DefDlgProcW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CLOSE:
      // Closing becomes a Cancel command instead of destroying the window, so the dialog's
      // procedure decides what happens. If nothing handles the command, the dialog stays open.
      PostMessageW(hwnd, WM_COMMAND, IDCANCEL, 0);
      return 0;
    case WM_ERASEBKGND: {
      // The dialog's own procedure may give its background by
      // WM_CTLCOLORDLG; else it is white.
      RECT r;
      GetClientRect(hwnd, &r);
      const auto hdc = reinterpret_cast<HDC>(wParam);
      // The dialog asks itself. An unhandled WM_CTLCOLORDLG falls through to the defaults and
      // returns 0, which selects the window colour below.
      auto brush = reinterpret_cast<HBRUSH>(SendMessageW(hwnd, WM_CTLCOLORDLG, wParam, reinterpret_cast<LPARAM>(hwnd)));
      if (brush) {
        FillBox(hdc, r, brush);
      } else {
        FillBoxColor(hdc, r, GetSysColor(COLOR_WINDOW));
      }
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

namespace {

// Accepts only integer resource ids, whose bits above the low 16 are zero: 101 passes, while a
// pointer such as 0x12345678 leaves 0x1234 after the shift and is refused. Each failure sets the
// same last error.
const DialogTemplate* TemplateOf(HINSTANCE instance, const void* name) {
  ResourceModule* module = ResourcesOf(instance);
  const auto id = reinterpret_cast<std::uintptr_t>(name);
  const DialogTemplate* t = module && (id >> 16) == 0 ? module->Dialog(static_cast<int>(id)) : nullptr;
  if (!t) SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
  return t;
}

HWND Create(HINSTANCE instance, const void* name, HWND parent, DialogProc proc, LPARAM param, bool ansi) {
  const DialogTemplate* t = TemplateOf(instance, name);
  return t ? MakeDialog(instance, *t, parent, proc, param, ansi) : nullptr;
}

INT_PTR Run(HINSTANCE instance, const void* name, HWND owner, DialogProc proc, LPARAM param, bool ansi) {
  const DialogTemplate* t = TemplateOf(instance, name);
  return t ? RunDialog(instance, *t, owner, proc, param, ansi) : -1;
}

}  // namespace

// The overloads differ only in which slot of DialogProc they fill, the other staying null. The
// 8-bit forms pass the name on untouched, since TemplateOf treats it as an id, and just set the
// ansi flag.
HWND CreateDialogParamW(HINSTANCE instance, LPCWSTR templateName, HWND parent, DLGPROC proc, LPARAM param) {
  return Create(instance, templateName, parent, {proc, nullptr}, param, false);
}
HWND CreateDialogParamW(HINSTANCE instance, LPCWSTR templateName, HWND parent, DLGPROCPTR proc, LPARAM param) {
  return Create(instance, templateName, parent, {nullptr, proc}, param, false);
}
HWND CreateDialogParamA(HINSTANCE instance, const char* templateName, HWND parent, DLGPROC proc, LPARAM param) {
  return Create(instance, templateName, parent, {proc, nullptr}, param, true);
}
HWND CreateDialogParamA(HINSTANCE instance, const char* templateName, HWND parent, DLGPROCPTR proc, LPARAM param) {
  return Create(instance, templateName, parent, {nullptr, proc}, param, true);
}
INT_PTR DialogBoxParamW(HINSTANCE instance, LPCWSTR templateName, HWND owner, DLGPROC proc, LPARAM param) {
  return Run(instance, templateName, owner, {proc, nullptr}, param, false);
}
INT_PTR DialogBoxParamW(HINSTANCE instance, LPCWSTR templateName, HWND owner, DLGPROCPTR proc, LPARAM param) {
  return Run(instance, templateName, owner, {nullptr, proc}, param, false);
}
INT_PTR DialogBoxParamA(HINSTANCE instance, const char* templateName, HWND owner, DLGPROC proc, LPARAM param) {
  return Run(instance, templateName, owner, {proc, nullptr}, param, true);
}
INT_PTR DialogBoxParamA(HINSTANCE instance, const char* templateName, HWND owner, DLGPROCPTR proc, LPARAM param) {
  return Run(instance, templateName, owner, {nullptr, proc}, param, true);
}

// Only records the result and hides the window; RunDialog destroys a modal dialog after its loop
// has seen `ended`. Returns FALSE for a window not made by MakeDialog.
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
    // Without a message to return, GetMessageW could go on waiting and the loop wouldn't test
    // `ended` again.
    PostMessageW(dialog, WM_NULL, 0, 0);  // wakes its loop
  } else {
    // A modeless dialog ended: nothing loops over it, so it just hides.
    ShowWindow(dialog, SW_HIDE);
  }
  return TRUE;
}

namespace {

// The controls the dialog keys walk, in tab order: the children from the
// top of the z-order down, each WS_EX_CONTROLPARENT child (shown and
// enabled) giving its own children in its place.
void Walk(HWND parent, std::vector<HWND>* out) {
  WindowPtr p = Get(parent);
  if (!p) return;
  std::vector<HWND> children;
  {
    UI_LOCK();
    children.assign(p->children.rbegin(), p->children.rend());
  }
  for (HWND c : children) {
    WindowPtr w = Get(c);
    if (!w) continue;
    if (w->exStyle & WS_EX_CONTROLPARENT) {
      // A hidden or disabled container drops out with everything inside it.
      if (w->visible && w->enabled) Walk(c, out);
      continue;
    }
    out->push_back(c);
  }
}

bool Reachable(HWND h) {
  WindowPtr w = Get(h);
  return w && (w->style & WS_TABSTOP) && IsWindowVisible(h) && IsWindowEnabled(h);
}

// The place of a window in a walk: itself, or the control holding it (an
// editable combo's edit stands for its combo).
std::ptrdiff_t PlaceOf(const std::vector<HWND>& walk, HWND h) {
  for (HWND x = h; x;) {
    auto it = std::find(walk.begin(), walk.end(), x);
    if (it != walk.end()) return it - walk.begin();
    WindowPtr w = Get(x);
    if (!w || !IsChild(*w)) break;
    x = w->parent;
  }
  return -1;
}

// Passing the message lets a control decide by the key; a null message asks only about its general
// kind.
LRESULT DialogCode(HWND h, MSG* msg) {
  return SendMessageW(h, WM_GETDLGCODE, msg ? msg->wParam : 0, reinterpret_cast<LPARAM>(msg));
}

// Moves the focus as the dialog keys do; an edit reached has its text
// selected, a radio button reached by the arrows is clicked.
void MoveFocusTo(HWND target, bool arrow) {
  if (!target) return;
  SetFocus(target);
  // Asked after the focus change. The range 0 to -1 selects the whole text, so typing replaces it.
  const LRESULT code = DialogCode(target, nullptr);
  if (code & DLGC_HASSETSEL) SendMessageW(target, EM_SETSEL, 0, -1);
  if (arrow && (code & DLGC_RADIOBUTTON)) SendMessageW(target, BM_CLICK, 0, 0);
}

bool IsArrow(WPARAM k) { return k == VK_LEFT || k == VK_RIGHT || k == VK_UP || k == VK_DOWN; }

}  // namespace

// Steps circularly through the walk from the control's place to the next reachable tab stop, or
// returns null if there is none.
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
  if (!Get(dialog)) return nullptr;
  std::vector<HWND> walk;
  Walk(dialog, &walk);
  const auto n = static_cast<std::ptrdiff_t>(walk.size());
  if (n == 0) return nullptr;
  std::ptrdiff_t at = control ? PlaceOf(walk, control) : -1;
  if (at < 0) at = previous ? 0 : n - 1;  // from nowhere: the first (or last) stop
  // k runs up to n, so the starting control is tried last and a lone tab stop returns itself.
  for (std::ptrdiff_t k = 1; k <= n; ++k) {
    // In C++ the remainder of a negative number is negative, hence the extra + n: going back from
    // 0 in a walk of 4, -1 % 4 is -1, and (-1 + 4) % 4 gives 3.
    const std::ptrdiff_t i = previous ? ((at - k) % n + n) % n : (at + k) % n;
    if (Reachable(walk[static_cast<std::size_t>(i)])) return walk[static_cast<std::size_t>(i)];
  }
  return nullptr;
}

// Cycles within the control's group among its direct siblings, ignoring tab stops. With A
// (WS_GROUP), B, C, D (WS_GROUP), the run for C is A, B, C, so next from C wraps to A and previous
// from A gives C. Returns the control itself if no other member can take the focus.
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
  WindowPtr c = Get(control);
  if (!Get(dialog) || !c) return nullptr;
  WindowPtr parent = Get(c->parent);
  if (!parent) return control;
  std::vector<HWND> sibs;
  {
    UI_LOCK();
    sibs.assign(parent->children.rbegin(), parent->children.rend());  // tab order
  }
  auto self = std::find(sibs.begin(), sibs.end(), control);
  if (self == sibs.end()) return control;
  auto group = [](HWND h) {
    WindowPtr w = Get(h);
    return w && (w->style & WS_GROUP);
  };
  // The run: from the nearest WS_GROUP at or before the control to just
  // before the next one.
  auto first = self;
  while (first != sibs.begin() && !group(*first)) --first;
  auto last = self + 1;
  while (last != sibs.end() && !group(*last)) ++last;
  const std::vector<HWND> run(first, last);
  const auto n = static_cast<std::ptrdiff_t>(run.size());
  const std::ptrdiff_t at = std::find(run.begin(), run.end(), control) - run.begin();
  for (std::ptrdiff_t k = 1; k < n; ++k) {
    const std::ptrdiff_t i = previous ? ((at - k) % n + n) % n : (at + k) % n;
    HWND h = run[static_cast<std::size_t>(i)];
    if (IsWindowVisible(h) && IsWindowEnabled(h)) return h;
  }
  return control;
}

// TRUE means the message has been fully dealt with, including any dispatch, so the caller must not
// dispatch it again. FALSE leaves a message for a window outside the dialog to the caller.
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
  if (msg->message == WM_KEYDOWN || msg->message == WM_CHAR) {
    // The control says which keys it keeps for itself.
    const LRESULT code = msg->hwnd != dialog ? DialogCode(msg->hwnd, msg) : 0;
    const WPARAM k = msg->wParam;
    // The arrow test needs WM_KEYDOWN because WM_CHAR carries characters, not key codes: a typed
    // '%' is 0x25, the same value as VK_LEFT.
    const bool keep = (code & DLGC_WANTALLKEYS) || (k == VK_TAB && (code & DLGC_WANTTAB)) ||
                      (msg->message == WM_KEYDOWN && IsArrow(k) && (code & DLGC_WANTARROWS));
    if (keep) {
      // A kept key goes straight to the control, so with DLGC_WANTALLKEYS even Return and Escape
      // skip the dialog handling below.
      TranslateMessage(msg);
      DispatchMessageW(msg);
      return TRUE;
    }
    if (k == VK_TAB) {
      if (msg->message == WM_KEYDOWN) {
        const bool back = GetKeyState(VK_SHIFT) < 0;
        MoveFocusTo(GetNextDlgTabItem(dialog, GetFocus() ? GetFocus() : msg->hwnd, back), false);
      }
      // The WM_CHAR for a tab is swallowed too, or the control would receive the character as
      // well.
      return TRUE;
    }
    if (msg->message == WM_KEYDOWN && IsArrow(k) && msg->hwnd != dialog) {
      const bool back = k == VK_LEFT || k == VK_UP;
      HWND next = GetNextDlgGroupItem(dialog, msg->hwnd, back);
      // When the group has nowhere else to go, the arrow falls through and reaches the control as
      // an ordinary key.
      if (next && next != msg->hwnd) {
        MoveFocusTo(next, true);
        return TRUE;
      }
    }
  }
  if (msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE)) {
    // An open drop-down list takes the key for itself: it closes, keeping
    // its selection, and the dialog stays.
    if (CloseDroppedLists(dialog)) return TRUE;
    const int id = msg->wParam == VK_RETURN ? ReturnCommandOf(dialog) : IDCANCEL;
    // An id of 0 means Return has no command here; the key is still consumed.
    if (id == 0) return TRUE;
    // Sent as if the button had been clicked; the handle is null when the dialog has no control
    // with that id.
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
    return TRUE;
  }
  // Their key-down was already acted on, so the matching characters are dropped.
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

BOOL SetDlgItemTextA(HWND dialog, int id, const char* text) {
  HWND c = GetDlgItem(dialog, id);
  return c ? SetWindowTextA(c, text) : FALSE;
}

UINT GetDlgItemTextA(HWND dialog, int id, char* buffer, int count) {
  HWND c = GetDlgItem(dialog, id);
  if (!c) {
    // A missing control yields an empty string, so the caller never reads an unset buffer.
    if (buffer && count > 0) buffer[0] = 0;
    return 0;
  }
  return static_cast<UINT>(GetWindowTextA(c, buffer, count));
}

LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam) {
  HWND c = GetDlgItem(dialog, id);
  return c ? SendMessageA(c, msg, wParam, lParam) : 0;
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

// Converts both corners as positions, so a width can differ by a pixel from the same width
// converted as a size. With a base width of 6, left 1 and right 2 become 2 and 3, one pixel apart,
// while a size of 1 unit becomes 2 pixels.
BOOL MapDialogRect(HWND dialog, RECT* rect) {
  if (!Get(dialog) || !rect) return FALSE;
  RECT a = DialogUnitsToPixels(rect->left, rect->top, 0, 0);
  RECT b = DialogUnitsToPixels(rect->right, rect->bottom, 0, 0);
  *rect = {a.left, a.top, b.left, b.top};
  return TRUE;
}

// The width is in the low word and the height in the high word: 6 and 13 give 0x000D0006.
LONG GetDialogBaseUnits() { return static_cast<LONG>(MAKELPARAM(BaseUnitX(), BaseUnitY())); }
