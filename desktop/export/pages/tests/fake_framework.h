// The host's framework object for the page tests: it answers the items
// (when made with them) and records the focus calls.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "export/pages/page_scheme.h"
#include "platform/comobject.h"

namespace fake {

using platform::com::ComObject;

// Gives a page test a COM object whose two interfaces can each be left out. The flags passed to
// Make reach the constructor, and Find answers null for an interface whose flag is off, so a test
// can pose as a host without that service. Scheme values come back from FrameworkItems_Get as
// integers, and focus calls gather in calls in the order they were made.
inline constexpr COLORREF kScheme[6] = {RGB(10, 20, 30),  RGB(40, 50, 60),    RGB(70, 80, 90),
                                 RGB(100, 110, 120), RGB(200, 0, 0), RGB(130, 140, 150)};

// The host's framework object: answers the items (when it has them) and
// records the focus calls.
class FakeFramework final : public ComObject<IVantrel_FrameworkItems, IVantrel_KeyboardFocus> {
 public:
  FakeFramework(IUnknown* outer, bool items, bool focus) : ComObject(outer), items_(items), focus_(focus) {
    background = CreateSolidBrush(kScheme[0]);
    dialog = CreateSolidBrush(kScheme[1]);
  }
  ~FakeFramework() override {
    DeleteObject(background);
    DeleteObject(dialog);
  }
  static FakeFramework* Make(bool items, bool focus) {
    void* p = nullptr;
    platform::com::CreateObject<FakeFramework>(nullptr, IID_IUnknown, &p, items, focus);
    // Both interfaces derive from IUnknown, so the way down must use the same base that Find casts
    // to for IID_IUnknown; going by the other one would give a wrong address.
    return static_cast<FakeFramework*>(static_cast<IVantrel_FrameworkItems*>(static_cast<IUnknown*>(p)));
  }

  HRESULT FrameworkItems_Get(LONG item, std::intptr_t* value) override {
    if (item == 1) *value = reinterpret_cast<std::intptr_t>(font);
    if (item == 2) *value = reinterpret_cast<std::intptr_t>(bold);
    if (item == 3) *value = reinterpret_cast<std::intptr_t>(background);
    if (item == 4) *value = reinterpret_cast<std::intptr_t>(dialog);
    // Items 5 to 10 index the six colours, so item 9 gives kScheme[4], the red. An item outside 1
    // to 10 leaves *value as it was and still answers S_OK.
    if (item >= 5 && item <= 10) *value = static_cast<std::intptr_t>(kScheme[item - 5]);
    return S_OK;
  }
  HRESULT KeyboardFocus_Hand(LONG direction, LONG mode, SHORT component, SHORT window) override {
    calls.push_back(std::to_string(direction) + " " + std::to_string(mode) + " " + std::to_string(component) + " " +
                    std::to_string(window));
    return S_OK;
  }

  IUnknown* Unknown() { return static_cast<IVantrel_FrameworkItems*>(this); }

  // Made-up handles, good only for comparing; no GDI object stands behind them, so the destructor
  // deletes just the brushes.
  HFONT font = reinterpret_cast<HFONT>(0x1);
  HFONT bold = reinterpret_cast<HFONT>(0x2);
  HBRUSH background, dialog;
  std::vector<std::string> calls;

 protected:
  IUnknown* Find(REFIID iid) override {
    if (iid == IID_IUnknown) return static_cast<IVantrel_FrameworkItems*>(this);
    if (iid == IID_IVantrel_FrameworkItems && items_) return static_cast<IVantrel_FrameworkItems*>(this);
    if (iid == IID_IVantrel_KeyboardFocus && focus_) return static_cast<IVantrel_KeyboardFocus*>(this);
    return nullptr;
  }

 private:
  bool items_, focus_;
};

}  // namespace fake
