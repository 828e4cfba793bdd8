/*
 * Runs the control's window as a modeless child dialog and answers its painting, colour and
 * tooltip messages. Creation passes the object through WM_INITDIALOG into the window's user slot,
 * and later messages find it there. Each one goes to the derived control's OnMessage first, then
 * to BaseMessage, and otherwise to the dialog's default handling. Colours, font and brushes sit in
 * one scheme, which is refilled from the framework whenever the window starts, the colours are set
 * or a refresh is asked for.
 */
#include "export/control/composite.h"

VantrelCompositeBase::VantrelCompositeBase(int dialogId) : PageKeys(PageKeys::Base::Composite), dialogId_(dialogId) {}

VantrelCompositeBase::~VantrelCompositeBase() {
  // The derived part is already gone here, so hooks would run as this class's empty ones. A
  // control with work to do on WM_DESTROY must destroy its window in its own destructor.
  DestroyControlWindow();
  if (tooltip_ != nullptr && IsWindow(tooltip_)) DestroyWindow(tooltip_);
}

HWND VantrelCompositeBase::CreateControlWindow(HWND parent, HINSTANCE module, const RECT& where) {
  module_ = module;
  // WM_INITDIALOG runs inside this call, so window_ is set and the controls are prepared before it
  // returns.
  HWND made = CreateDialogParamW(module, MAKEINTRESOURCE(dialogId_), parent, &CALLBACK_Dialog,
                                 reinterpret_cast<LPARAM>(this));
  if (made == nullptr) return nullptr;
  MoveWindow(made, where.left, where.top, where.right - where.left, where.bottom - where.top, TRUE);
  return made;
}

void VantrelCompositeBase::DestroyControlWindow() {
  if (HasLiveWindow()) DestroyWindow(window_);
  window_ = nullptr;
}

void VantrelCompositeBase::RefreshFromFramework() {
  // The scheme is fetched even without a window, so one created later starts from current values.
  scheme_.Fetch(GetFramework());
  if (!HasLiveWindow()) return;
  for (HWND child = GetWindow(window_, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT))
    SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(scheme_.font), TRUE);
}

HRESULT VantrelCompositeBase::ApplyColors(const COLORREF (&colours)[6]) {
  for (int i = 0; i < 6; ++i) scheme_.colours[i] = colours[i];
  RefreshFromFramework();
  OnColorsSet();
  OnColorsApplied();
  if (HasLiveWindow()) InvalidateRect(window_, nullptr, TRUE);
  return S_OK;
}

bool VantrelCompositeBase::BaseMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const HDC dc = reinterpret_cast<HDC>(wParam);
  const HWND control = reinterpret_cast<HWND>(lParam);
  switch (msg) {
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      if (item == nullptr || item->CtlType == ODT_MENU) return false;  // owner-drawn menus are off
      if (item->CtlType == ODT_BUTTON) {
        // The control may paint a button itself; a false answer falls back to the standard text
        // button.
        if (!DrawItem(*item)) OwnerDrawPainter::DrawTextButton(*item, scheme_.Painting(GetDefaultButton(), module_));
      } else if (item->CtlType == ODT_STATIC) {
        DrawItem(*item);
      } else {
        return false;
      }
      *result = TRUE;
      return true;
    }
    case WM_CTLCOLORDLG:
      *result = scheme_.CompositeAnswer(ColourMessage::Dialog, false).Apply(dc);
      return true;
    case WM_CTLCOLORBTN:
      *result = scheme_.CompositeAnswer(ColourMessage::Button, false).Apply(dc);
      return true;
    case WM_CTLCOLORSTATIC:
      *result = scheme_.CompositeAnswer(ColourMessage::Static, false).Apply(dc);
      return true;
    case WM_CTLCOLOREDIT: {
      const ColourAnswer answer = scheme_.CompositeAnswer(ColourMessage::Edit, KeepsEditColours(control));
      // Unhandled means the dialog's own default colours apply to this edit.
      if (!answer.handled) return false;
      *result = answer.Apply(dc);
      return true;
    }
    case WM_NOTIFY: {
      auto* header = reinterpret_cast<NMHDR*>(lParam);
      if (header == nullptr || header->code != static_cast<UINT>(-520)) return false;  // TTN_NEEDTEXTA
      OnToolTipNeedText(header);
      *result = 0;
      return true;
    }
    default:
      return false;
  }
}

INT_PTR VantrelCompositeBase::CALLBACK_Dialog(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_INITDIALOG) {
    auto* self = reinterpret_cast<VantrelCompositeBase*>(lParam);
    SetWindowLongPtr(hwnd, DWL_USER, lParam);
    // Must be set before the refresh and InitControls, which both work on window_.
    self->window_ = hwnd;
    self->RefreshFromFramework();
    self->InitControls();
    LRESULT ignored = 0;
    self->OnMessage(msg, wParam, lParam, &ignored);
    return TRUE;
  }
  auto* self = reinterpret_cast<VantrelCompositeBase*>(GetWindowLongPtr(hwnd, DWL_USER));
  // Messages sent before WM_INITDIALOG, such as WM_SETFONT, arrive while the slot is still empty.
  if (self == nullptr) return FALSE;
  // Child windows still exist at this point, so the hook can take them down in order.
  if (msg == WM_DESTROY) {
    self->OnWindowDestroyed();
    return FALSE;
  }
  if (msg == WM_NCDESTROY) {
    if (self->window_ == hwnd) self->window_ = nullptr;
    return FALSE;
  }
  LRESULT result = 0;
  if (!self->OnMessage(msg, wParam, lParam, &result) && !self->BaseMessage(msg, wParam, lParam, &result))
    return FALSE;
  // Colour messages return their brush directly from a dialog procedure; other results travel
  // through DWL_MSGRESULT, with TRUE meaning handled.
  if (msg >= WM_CTLCOLOREDIT && msg <= WM_CTLCOLORSTATIC) return static_cast<INT_PTR>(result);
  SetWindowLongPtr(hwnd, DWL_MSGRESULT, result);
  return TRUE;
}
