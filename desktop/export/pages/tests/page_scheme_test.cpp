/*
 * Checks which colours, brushes and fonts PageScheme takes from a framework and how its answers
 * look once painted. Look applies an answer to a memory bitmap and reads the pixels back, so the
 * tests compare real output with the fake's kScheme. Other tests cover a framework without the
 * items, the order in which SetColors applies its sources, and the hand-over of focus. Each
 * framework made here is released by the test that made it.
 */
#include "export/pages/page_scheme.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_framework.h"

namespace {

using fake::FakeFramework;
using fake::kScheme;

struct Canvas {
  // A new memory DC holds a one-pixel monochrome bitmap, so a 32-bit one is selected in to keep
  // the colours.
  Canvas() {
    dc = CreateCompatibleDC(nullptr);
    bitmap = CreateBitmap(40, 20, 1, 32, nullptr);
    old = SelectObject(dc, bitmap);
  }
  ~Canvas() {
    // The old bitmap goes back first, because a bitmap should not be deleted while it is selected
    // into a DC.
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

// Sets known colours first, so that an answer which leaves the text colour alone shows up as 1, 2,
// 3.
Seen Look(const ColourAnswer& answer) {
  Canvas c;
  SetTextColor(c.dc, RGB(1, 2, 3));
  SetBkColor(c.dc, RGB(4, 5, 6));
  const LRESULT result = answer.Apply(c.dc);
  // A result of 0 means that the answer gave no brush and the control keeps its own colours.
  if (result == 0) return {false, 0, 0, 0};
  RECT all{0, 0, 40, 20};
  FillRect(c.dc, &all, reinterpret_cast<HBRUSH>(result));
  // Read before any text is drawn, and in the far corner, so this is the brush alone.
  const COLORREF fill = GetPixel(c.dc, 39, 19);
  RECT line{0, 0, 40, 20};
  SetBkMode(c.dc, OPAQUE);
  DrawTextW(c.dc, u"WW", 2, &line, DT_LEFT | DT_SINGLELINE);
  const COLORREF text = GetTextColor(c.dc);
  // Makes sure that the text was really painted and did not merely have its colour set on the DC.
  EXPECT_TRUE(c.Has(text));
  return {true, fill, GetPixel(c.dc, 0, 0), text};
}

TEST(PageScheme, ColourAnswersPerControlKind) {
  FakeFramework* framework = FakeFramework::Make(true, false);
  PageScheme page(PageScheme::Start::Page);
  ASSERT_TRUE(page.Fetch(framework->Unknown()));
  // The same value that Look sets before applying an answer.
  const COLORREF unchanged = RGB(1, 2, 3);
  struct Case {
    const char* name;
    ColourAnswer answer;
    Seen seen;
  };
  // Dialogs and plain statics take colour 1 as background, buttons and edits colour 0; where the
  // scheme sets the text it is colour 4. The second argument of PageAnswer gives a static the
  // button background, and the third makes an edit decline.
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
    // An unhandled answer painted nothing, so there are no colours to compare.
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
  // This framework takes focus but has no items, so Fetch fails just as it does for null, and the
  // zero colours and null brush stay.
  EXPECT_FALSE(page.Fetch(framework->Unknown()));
  EXPECT_FALSE(page.Fetch(nullptr));
  for (COLORREF c : page.colours) EXPECT_EQ(c, 0u);
  EXPECT_EQ(page.brushes[0], nullptr);

  // The composite base starts white on white with black text.
  PageScheme composite(PageScheme::Start::Composite);
  const COLORREF given[6] = {1, 2, 3, 4, 5, 6};
  composite.SetColors(given, framework->Unknown());
  // Index 4 of the given colours is 5.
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
  // The framework's colours replace the given ones, so 1 to 6 must not survive in any of the six
  // places.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(composite.colours[i], kScheme[i]) << i;
  EXPECT_EQ(composite.brushes[0], framework->background);
  // The line colour comes from index 2 and the text colour from index 4.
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
  // One call with its four arguments in order; the refused attempts used other frameworks and add
  // nothing here.
  EXPECT_EQ(withFocus->calls, (std::vector<std::string>{"-1 -1 7 9"}));
  // Released after the call: only the maker's reference is left.
  EXPECT_EQ(withFocus->RefCount(), 1u);
  withFocus->Release();
  without->Release();
}

}  // namespace
