#include "export/pages/page_scheme.h"

bool HandFocusToHost(IUnknown* framework, LONG direction, LONG mode, SHORT componentCookie, SHORT windowCookie) {
  if (framework == nullptr) return false;
  IVantrel_HostFocus* focus = nullptr;
  if (FAILED(framework->QueryInterface(IID_IVantrel_HostFocus, reinterpret_cast<void**>(&focus))) || focus == nullptr)
    return false;
  focus->HostFocus_Hand(direction, mode, componentCookie, windowCookie);
  focus->Release();
  return true;
}

LRESULT ColourAnswer::Apply(HDC dc) const {
  if (!handled) return 0;
  SetBkColor(dc, background);
  if (setsText) SetTextColor(dc, text);
  return reinterpret_cast<LRESULT>(brush);
}

PageScheme::PageScheme(Start start) {
  if (start == Start::Composite) {
    colours[0] = colours[1] = RGB(255, 255, 255);
    brushes[0] = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  }
}

bool PageScheme::Fetch(IUnknown* framework) {
  if (framework == nullptr) return false;
  IVantrel_FrameworkItems* items = nullptr;
  if (FAILED(framework->QueryInterface(IID_IVantrel_FrameworkItems, reinterpret_cast<void**>(&items))) ||
      items == nullptr)
    return false;
  items->FrameworkItems_Get(1, &font);
  items->FrameworkItems_Get(2, &boldFont);
  items->FrameworkItems_Get(3, &brushes[0]);
  items->FrameworkItems_Get(4, &brushes[1]);
  for (LONG i = 0; i < 6; ++i) items->FrameworkItems_Get(5 + i, &colours[i]);
  items->Release();
  return true;
}

void PageScheme::SetColors(const COLORREF (&given)[6], IUnknown* framework) {
  for (int i = 0; i < 6; ++i) colours[i] = given[i];
  Fetch(framework);
}

namespace {

ColourAnswer On(COLORREF background, HBRUSH brush) { return {true, background, false, 0, brush}; }
ColourAnswer On(COLORREF background, COLORREF text, HBRUSH brush) { return {true, background, true, text, brush}; }

}  // namespace

ColourAnswer PageScheme::PageAnswer(ColourMessage message, bool buttonColouredStatic, bool keepsEditColours) const {
  switch (message) {
    case ColourMessage::Dialog: return On(colours[1], brushes[1]);
    case ColourMessage::Button: return On(colours[0], brushes[0]);
    case ColourMessage::Static:
      return buttonColouredStatic ? On(colours[0], colours[4], brushes[0]) : On(colours[1], colours[4], brushes[1]);
    case ColourMessage::Edit:
      if (keepsEditColours) return {};
      return On(colours[0], colours[4], brushes[0]);
  }
  return {};
}

ColourAnswer PageScheme::CompositeAnswer(ColourMessage message, bool keepsEditColours) const {
  if (message == ColourMessage::Static) return On(colours[1], colours[4], brushes[1]);
  return PageAnswer(message, false, keepsEditColours);
}

ColourAnswer PageScheme::ChildEditAnswer(bool whiteEdit) const {
  if (whiteEdit) return On(RGB(255, 255, 255), RGB(0, 0, 0), static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  return On(colours[0], colours[4], brushes[0]);
}

OwnerDrawScheme PageScheme::Painting(HWND defaultButton, HINSTANCE module) const {
  OwnerDrawScheme s;
  s.font = font;
  s.secondFont = boldFont;
  s.defaultButton = defaultButton;
  s.background = colours[0];
  s.line = colours[2];
  s.text = colours[4];
  s.templateBackground = colours[1];
  s.brush = brushes[0];
  s.highlightBrush = brushes[1];
  s.module = module;
  return s;
}

void DefaultButton::Set(HWND window, bool now) {
  if (window == window_) return;
  const HWND old = window_;
  window_ = window;
  for (HWND w : {old, window}) {
    if (w == nullptr) continue;
    if (now)
      RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    else
      InvalidateRect(w, nullptr, TRUE);
  }
}
