/*
 * Keeps the fonts, brushes and colours the host supplies and turns them into answers to colour
 * messages and into an owner-draw scheme. Fetch fills the fields, PageAnswer and its variants pick
 * from them, and ColourAnswer::Apply carries the choice to the device context. Handles are passed
 * on as plain copies, and nothing here deletes them. Handing keyboard focus to the host and
 * repainting buttons when the default one changes are separate helpers.
 */
#include "export/pages/page_scheme.h"

#include <cstdint>
#include <type_traits>

#include "component/host_lookup.h"

// True means the host offered the interface and was called; the outcome of the call itself is not
// reported.
bool HandFocusToHost(IUnknown* framework, LONG direction, LONG mode, SHORT componentCookie, SHORT windowCookie) {
  if (framework == nullptr) return false;
  IVantrel_KeyboardFocus* focus = nullptr;
  if (!QueryHostInterface(framework, IID_IVantrel_KeyboardFocus, reinterpret_cast<void**>(&focus)) || focus == nullptr)
    return false;
  focus->KeyboardFocus_Hand(direction, mode, componentCookie, windowCookie);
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
  if (!QueryHostInterface(framework, IID_IVantrel_FrameworkItems, reinterpret_cast<void**>(&items)) || items == nullptr)
    return false;
  // Every item comes pointer-wide; an item the host refuses keeps its value.
  auto get = [items](LONG item, auto& field) {
    std::intptr_t value = 0;
    if (FAILED(items->FrameworkItems_Get(item, &value))) return;
    if constexpr (std::is_pointer_v<std::remove_reference_t<decltype(field)>>)
      field = reinterpret_cast<std::remove_reference_t<decltype(field)>>(value);
    else
      field = static_cast<COLORREF>(value);
  };
  get(1, font);
  get(2, boldFont);
  get(3, brushes[0]);
  get(4, brushes[1]);
  // Items 5 to 10 land in colours[0] to colours[5], so the text colour in colours[4] is item 9.
  for (LONG i = 0; i < 6; ++i) get(5 + i, colours[i]);
  items->Release();
  return true;
}

void PageScheme::SetColors(const COLORREF (&given)[6], IUnknown* framework) {
  // The given colours go in first, so they remain wherever the host is absent or refuses an item.
  for (int i = 0; i < 6; ++i) colours[i] = given[i];
  Fetch(framework);
}

namespace {

ColourAnswer On(COLORREF background, HBRUSH brush) { return {true, background, false, 0, brush}; }
ColourAnswer On(COLORREF background, COLORREF text, HBRUSH brush) { return {true, background, true, text, brush}; }

}  // namespace

// A background colour and the brush of the same index go together, so the area behind the text
// matches the rest of the control.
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
  // Static is answered above, so the false passed for buttonColouredStatic has no effect.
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
  // Stored before repainting, since RDW_UPDATENOW runs paint handlers inside the call, and one
  // that asks for the default button must get the new one.
  window_ = window;
  for (HWND w : {old, window}) {
    if (w == nullptr) continue;
    if (now)
      RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    else
      InvalidateRect(w, nullptr, TRUE);
  }
}
