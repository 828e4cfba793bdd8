/*
 * Runs a page built from a dialog template, tying one window to one object. Create passes the
 * object to the dialog procedure, which stores it in the window at WM_INITDIALOG and sets up the
 * controls before Create returns. Later messages go first to OnMessage and, if declined there, to
 * TemplateMessage for drawing, colours and tooltip texts. The host's framework may arrive before
 * or after the window and supplies the colour scheme.
 */
#include "export/pages/sub_dialog.h"

#include "platform/desktopctl.h"

VantrelSubDialogBase::VantrelSubDialogBase(int dialogId) : PageKeys(PageKeys::Base::Page), dialogId_(dialogId) {}

VantrelSubDialogBase::~VantrelSubDialogBase() {
  // The window goes first, because its destruction still sends messages that reach this object
  // through the stored pointer.
  DestroyPageWindow();
  if (framework_ != nullptr) framework_->Release();
  if (tooltip_ != nullptr && IsWindow(tooltip_)) DestroyWindow(tooltip_);
}

HWND VantrelSubDialogBase::Create(HWND parent, HINSTANCE module) {
  module_ = module;
  window_ = CreateDialogParamW(module, MAKEINTRESOURCE(dialogId_), parent, &CALLBACK_Dialog,
                               reinterpret_cast<LPARAM>(this));
  return window_;
}

void VantrelSubDialogBase::DestroyPageWindow() {
  if (HasLiveWindow()) DestroyWindow(window_);
  window_ = nullptr;
}

void VantrelSubDialogBase::GiveFramework(IUnknown* framework) {
  // The new reference is taken before the old one is released, so passing the same framework again
  // cannot free it in between.
  if (framework != nullptr) framework->AddRef();
  if (framework_ != nullptr) framework_->Release();
  framework_ = framework;
  if (!scheme_.Fetch(framework_)) return;
  // Runs here as well as from InitControls, so OnControlsReady must cope with repeated calls and
  // with no window yet.
  OnControlsReady();
  if (HasLiveWindow()) InvalidateRect(window_, nullptr, TRUE);
}

void VantrelSubDialogBase::InitControls() {
  SubclassChildren(window_);
  OnInitControls();
  OnControlsReady();
}

bool VantrelSubDialogBase::TemplateMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const HDC dc = reinterpret_cast<HDC>(wParam);
  const HWND control = reinterpret_cast<HWND>(lParam);
  switch (msg) {
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      if (item == nullptr || item->CtlType != ODT_BUTTON) return false;
      // A page draws its special buttons in DrawItem; a false answer there gets the standard text
      // button.
      if (!DrawItem(*item)) OwnerDrawPainter::DrawTextButton(*item, Painting());
      *result = TRUE;
      return true;
    }
    case WM_CTLCOLORDLG:
      *result = scheme_.PageAnswer(ColourMessage::Dialog, false, false).Apply(dc);
      return true;
    case WM_CTLCOLORBTN:
      *result = scheme_.PageAnswer(ColourMessage::Button, false, false).Apply(dc);
      return true;
    case WM_CTLCOLORSTATIC:
      *result = scheme_.PageAnswer(ColourMessage::Static, IsButtonColouredStatic(control), false).Apply(dc);
      return true;
    case WM_CTLCOLOREDIT: {
      bool keeps = KeepsEditColours(control);
      for (HWND w : defaultEditColours_) keeps = keeps || w == control;
      const ColourAnswer answer = scheme_.PageAnswer(ColourMessage::Edit, false, keeps);
      // Left unhandled, the edit keeps the system's colours.
      if (!answer.handled) return false;
      *result = answer.Apply(dc);
      return true;
    }
    case WM_NOTIFY: {
      auto* header = reinterpret_cast<NMHDR*>(lParam);
      if (header == nullptr || header->code != TTN_NEEDTEXTA) return false;
      OnToolTipNeedText(header);
      *result = 0;
      return true;
    }
    default:
      return false;
  }
}

INT_PTR VantrelSubDialogBase::CALLBACK_Dialog(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_INITDIALOG) {
    auto* page = reinterpret_cast<VantrelSubDialogBase*>(lParam);
    SetWindowLongPtr(hwnd, DWL_USER, lParam);
    page->window_ = hwnd;
    page->InitControls();
    return TRUE;
  }
  auto* page = reinterpret_cast<VantrelSubDialogBase*>(GetWindowLongPtr(hwnd, DWL_USER));
  // Messages sent before WM_INITDIALOG, such as WM_SETFONT, find no object yet and get default
  // handling.
  if (page == nullptr) return FALSE;
  if (msg == WM_NCDESTROY) {
    // Clears the handle even when the window is destroyed from outside, for instance along with
    // its parent.
    if (page->window_ == hwnd) page->window_ = nullptr;
    return FALSE;
  }
  LRESULT result = 0;
  if (!page->OnMessage(msg, wParam, lParam, &result) && !page->TemplateMessage(msg, wParam, lParam, &result))
    return FALSE;
  // The colour answers are brushes the dialog returns as they are; the
  // others go through the message result.
  if (msg >= WM_CTLCOLOREDIT && msg <= WM_CTLCOLORSTATIC) return static_cast<INT_PTR>(result);
  // A dialog procedure's return value only says whether the message was handled; the sender
  // receives what is stored here.
  SetWindowLongPtr(hwnd, DWL_MSGRESULT, result);
  return TRUE;
}
