// The page base: a child dialog of the frame over its template.
#include <cstring>

#include "wizard/frame.h"
#include "wizard/resources.h"

namespace wizard {

// Wraps one dialog template as a child window of the frame. Create passes the object to Proc,
// which stores it with the window and from then on turns the frame's kPageShown and kPageLeaving
// messages and the controls' commands into virtual calls. Colours and focus moves that concern the
// page are settled here too.
PageBase::PageBase(IUnknown* host, int templateId, std::string title)
    : WindowBase(host), templateId_(templateId), title_(std::move(title)) {}

PageBase::~PageBase() {
  // The frame's end may already have destroyed its child windows, hence the check.
  if (hwnd() && IsWindow(hwnd())) DestroyWindow(hwnd());
}

bool PageBase::Create(HWND parent) {
  // WM_INITDIALOG is handled inside this call, so OnInitDialog has run by the time it returns.
  return CreateDialogParamA(Instance(), MAKEINTRESOURCEA(templateId_), parent, &PageBase::Proc,
                            reinterpret_cast<LPARAM>(this)) != nullptr;
}

INT_PTR PageBase::Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_INITDIALOG) {
    auto* self = reinterpret_cast<PageBase*>(lParam);
    SetWindowLongW(hwnd, DWL_USER, reinterpret_cast<LONG_PTR>(self));
    self->Attach(hwnd);
    self->OnInitDialog();
    return FALSE;  // the frame decides where the focus goes
  }
  auto* self = reinterpret_cast<PageBase*>(GetWindowLongW(hwnd, DWL_USER));
  if (!self) return FALSE;
  INT_PTR result = 0;
  if (self->HandleCommon(msg, wParam, lParam, &result)) return result;
  switch (msg) {
    case kPageShown:
      self->OnShown();
      return TRUE;
    case kPageLeaving:
      self->OnLeaving(wParam != 0);
      return TRUE;
    case WM_COMMAND:
      return self->OnCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam)) ? TRUE : FALSE;
    default:
      return FALSE;
  }
}

bool PageBase::IsInputControl(HWND control) const {
  char16_t name[32] = {};
  GetClassNameW(control, name, 32);
  auto is = [&](const char16_t* wanted) {
    const char16_t* a = name;
    for (const char16_t* b = wanted;; ++a, ++b) {
      auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; };
      if (lower(*a) != lower(*b)) return false;
      // Reached only when both names end together, so "edit" does not match a longer class name
      // that begins with it.
      if (!*a) return true;
    }
  };
  return is(u"combobox") || is(u"edit") || is(u"comboboxex32");
}

HBRUSH PageBase::ColourControl(UINT msg, HDC hdc, HWND control) {
  // The open list of a drop-down names only itself: every list of a page
  // belongs to one of its input controls.
  if (msg == WM_CTLCOLORLISTBOX || IsInputControl(control)) {
    SetBkColor(hdc, RGB(255, 255, 255));
    SetTextColor(hdc, RGB(0, 0, 0));
    // A stock brush belongs to the system and needs no freeing.
    return static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  }
  return WindowBase::ColourControl(msg, hdc, control);
}

// Passes the focus on to the frame's buttons, entering at the last one when going backwards;
// without a frame it answers false.
bool PageBase::FocusPastEnd(bool backwards) {
  return frame_ && (backwards ? frame_->FocusLastControl() : frame_->FocusFirstControl());
}

}  // namespace wizard
