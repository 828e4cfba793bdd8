#include "export/pages/page_scheme.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/comobject.h"

namespace {

using platform::com::ComObject;

constexpr COLORREF kScheme[6] = {RGB(10, 20, 30),  RGB(40, 50, 60),    RGB(70, 80, 90),
                                 RGB(100, 110, 120), RGB(200, 0, 0), RGB(130, 140, 150)};

// The host's framework object: answers the items (when it has them) and
// records the focus calls.
class FakeFramework final : public ComObject<IVantrel_FrameworkItems, IVantrel_HostFocus> {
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
    return static_cast<FakeFramework*>(static_cast<IVantrel_FrameworkItems*>(static_cast<IUnknown*>(p)));
  }

  HRESULT FrameworkItems_Get(LONG item, void* value) override {
    if (item == 1) *static_cast<HFONT*>(value) = font;
    if (item == 2) *static_cast<HFONT*>(value) = bold;
    if (item == 3) *static_cast<HBRUSH*>(value) = background;
    if (item == 4) *static_cast<HBRUSH*>(value) = dialog;
    if (item >= 5 && item <= 10) *static_cast<COLORREF*>(value) = kScheme[item - 5];
    return S_OK;
  }
  HRESULT HostFocus_Hand(LONG direction, LONG mode, SHORT component, SHORT window) override {
    calls.push_back(std::to_string(direction) + " " + std::to_string(mode) + " " + std::to_string(component) + " " +
                    std::to_string(window));
    return S_OK;
  }

  IUnknown* Unknown() { return static_cast<IVantrel_FrameworkItems*>(this); }

  HFONT font = reinterpret_cast<HFONT>(0x1);
  HFONT bold = reinterpret_cast<HFONT>(0x2);
  HBRUSH background, dialog;
  std::vector<std::string> calls;

 protected:
  IUnknown* Find(REFIID iid) override {
    if (iid == IID_IUnknown) return static_cast<IVantrel_FrameworkItems*>(this);
    if (iid == IID_IVantrel_FrameworkItems && items_) return static_cast<IVantrel_FrameworkItems*>(this);
    if (iid == IID_IVantrel_HostFocus && focus_) return static_cast<IVantrel_HostFocus*>(this);
    return nullptr;
  }

 private:
  bool items_, focus_;
};

struct Canvas {
  Canvas() {
    dc = CreateCompatibleDC(nullptr);
    bitmap = CreateBitmap(40, 20, 1, 32, nullptr);
    old = SelectObject(dc, bitmap);
  }
  ~Canvas() {
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  bool Has(COLORREF c) const {
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 40; ++x)
        if (GetPixel(dc, x, y) == c) return true;
    return false;
  }
  HDC dc;
  HBITMAP bitmap;
  HGDIOBJ old;
};

// What a control painted with the answer shows: its brush's fill, and the
// colours of opaque text drawn on it.
struct Seen {
  bool handled;
  COLORREF fill;
  COLORREF textBackground;
  COLORREF text;
};

Seen Look(const ColourAnswer& answer) {
  Canvas c;
  SetTextColor(c.dc, RGB(1, 2, 3));
  SetBkColor(c.dc, RGB(4, 5, 6));
  const LRESULT result = answer.Apply(c.dc);
  if (result == 0) return {false, 0, 0, 0};
  RECT all{0, 0, 40, 20};
  FillRect(c.dc, &all, reinterpret_cast<HBRUSH>(result));
  const COLORREF fill = GetPixel(c.dc, 39, 19);
  RECT line{0, 0, 40, 20};
  SetBkMode(c.dc, OPAQUE);
  DrawTextW(c.dc, u"WW", 2, &line, DT_LEFT | DT_SINGLELINE);
  const COLORREF text = GetTextColor(c.dc);
  EXPECT_TRUE(c.Has(text));
  return {true, fill, GetPixel(c.dc, 0, 0), text};
}

TEST(PageScheme, ColourAnswersPerControlKind) {
  FakeFramework* framework = FakeFramework::Make(true, false);
  PageScheme page(PageScheme::Start::Page);
  ASSERT_TRUE(page.Fetch(framework->Unknown()));
  const COLORREF unchanged = RGB(1, 2, 3);
  struct Case {
    const char* name;
    ColourAnswer answer;
    Seen seen;
  };
  const Case cases[] = {
      {"dialog", page.PageAnswer(ColourMessage::Dialog, false, false), {true, kScheme[1], kScheme[1], unchanged}},
      {"button", page.PageAnswer(ColourMessage::Button, false, false), {true, kScheme[0], kScheme[0], unchanged}},
      {"static", page.PageAnswer(ColourMessage::Static, false, false), {true, kScheme[1], kScheme[1], kScheme[4]}},
      {"button-coloured static", page.PageAnswer(ColourMessage::Static, true, false),
       {true, kScheme[0], kScheme[0], kScheme[4]}},
      {"edit", page.PageAnswer(ColourMessage::Edit, false, false), {true, kScheme[0], kScheme[0], kScheme[4]}},
      {"edit keeping its colours", page.PageAnswer(ColourMessage::Edit, false, true), {false, 0, 0, 0}},
      {"composite static", page.CompositeAnswer(ColourMessage::Static, false),
       {true, kScheme[1], kScheme[1], kScheme[4]}},
      {"child white edit", page.ChildEditAnswer(true), {true, RGB(255, 255, 255), RGB(255, 255, 255), RGB(0, 0, 0)}},
      {"child edit", page.ChildEditAnswer(false), {true, kScheme[0], kScheme[0], kScheme[4]}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Seen seen = Look(c.answer);
    EXPECT_EQ(seen.handled, c.seen.handled);
    if (!seen.handled) continue;
    EXPECT_EQ(seen.fill, c.seen.fill);
    EXPECT_EQ(seen.textBackground, c.seen.textBackground);
    EXPECT_EQ(seen.text, c.seen.text);
  }
  EXPECT_EQ(page.font, framework->font);
  EXPECT_EQ(page.boldFont, framework->bold);
  framework->Release();
}

TEST(PageScheme, WithoutTheItemsInterfaceNothingChanges) {
  FakeFramework* framework = FakeFramework::Make(false, true);
  PageScheme page(PageScheme::Start::Page);
  EXPECT_FALSE(page.Fetch(framework->Unknown()));
  EXPECT_FALSE(page.Fetch(nullptr));
  for (COLORREF c : page.colours) EXPECT_EQ(c, 0u);
  EXPECT_EQ(page.brushes[0], nullptr);

  // The composite base starts white on white with black text.
  PageScheme composite(PageScheme::Start::Composite);
  const COLORREF given[6] = {1, 2, 3, 4, 5, 6};
  composite.SetColors(given, framework->Unknown());
  EXPECT_EQ(composite.colours[4], 5u);  // nothing to fetch: the given ones stay
  const Seen seen = Look(PageScheme(PageScheme::Start::Composite).CompositeAnswer(ColourMessage::Button, false));
  EXPECT_EQ(seen.fill, RGB(255, 255, 255));
  framework->Release();
}

TEST(PageScheme, SetColorsEndsWithTheFrameworksColours) {
  FakeFramework* framework = FakeFramework::Make(true, false);
  PageScheme composite(PageScheme::Start::Composite);
  const COLORREF given[6] = {1, 2, 3, 4, 5, 6};
  composite.SetColors(given, framework->Unknown());
  for (int i = 0; i < 6; ++i) EXPECT_EQ(composite.colours[i], kScheme[i]) << i;
  EXPECT_EQ(composite.brushes[0], framework->background);
  const OwnerDrawScheme painting = composite.Painting(nullptr, nullptr);
  EXPECT_EQ(painting.line, kScheme[2]);
  EXPECT_EQ(painting.text, kScheme[4]);
  framework->Release();
}

TEST(PageScheme, FocusGoesToTheHostOnlyThroughItsInterface) {
  FakeFramework* withFocus = FakeFramework::Make(false, true);
  FakeFramework* without = FakeFramework::Make(true, false);
  EXPECT_TRUE(HandFocusToHost(withFocus->Unknown(), -1, -1, 7, 9));
  EXPECT_FALSE(HandFocusToHost(without->Unknown(), 0, 0, 7, 9));
  EXPECT_FALSE(HandFocusToHost(nullptr, 0, 0, 7, 9));
  EXPECT_EQ(withFocus->calls, (std::vector<std::string>{"-1 -1 7 9"}));
  // Released after the call: only the maker's reference is left.
  EXPECT_EQ(withFocus->RefCount(), 1u);
  withFocus->Release();
  without->Release();
}

}  // namespace
