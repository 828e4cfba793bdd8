/*
 * Checks the size given to an owner-drawn menu item and the item a typed letter picks. Extent
 * measures plain text with the same DC and font that Measure gets, which supplies the expected
 * figures. No menu or window is made; both functions are called directly.
 */
#include "export/pages/owner_menu.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

OwnerMenuItemData Data(const char* text, DWORD flags = 0) {
  OwnerMenuItemData d;
  d.flags = flags;
  std::strncpy(d.text, text, sizeof d.text - 1);
  return d;
}

SIZE Extent(HDC dc, HFONT font, const char* text) {
  HGDIOBJ old = SelectObject(dc, font);
  SIZE s{0, 0};
  GetTextExtentPoint32A(dc, text, static_cast<int>(std::strlen(text)), &s);
  // Deselects the font, which the test deletes later.
  SelectObject(dc, old);
  return s;
}

TEST(OwnerMenu, MeasuresWithoutAmpersandsAndTabs) {
  HDC dc = CreateCompatibleDC(nullptr);
  LOGFONTW lf = {};
  lf.lfHeight = -11;
  HFONT font = CreateFontIndirectW(&lf);
  const SIZE plain = Extent(dc, font, "OpenCtrl+O");
  ASSERT_GT(plain.cx, 0);
  MEASUREITEMSTRUCT m = {};
  owner_menu::Measure(dc, font, Data("&Open\tCtrl+O"), &m);
  // The text counts as "OpenCtrl+O", with 38 added across and 2 down.
  EXPECT_EQ(m.itemWidth, static_cast<UINT>(plain.cx + 38));
  EXPECT_EQ(m.itemHeight, static_cast<UINT>(plain.cy + 2));
  // A centred title is exactly its text's size.
  const SIZE title = Extent(dc, font, "Maps");
  owner_menu::Measure(dc, font, Data("&Maps", owner_menu::kCentredTitle), &m);
  EXPECT_EQ(m.itemWidth, static_cast<UINT>(title.cx));
  EXPECT_EQ(m.itemHeight, static_cast<UINT>(title.cy));
  DeleteObject(font);
  DeleteDC(dc);
}

TEST(OwnerMenu, MnemonicAfterTheLastAmpersand) {
  const OwnerMenuItemData open = Data("&Open");
  const OwnerMenuItemData saveAs = Data("S&ave &As");
  const OwnerMenuItemData noData = Data("&Xtra");
  const OwnerMenuItemData trailing = Data("Odd&");
  // The answer carries a position counted from 0: 'o' gives 4, because position 0 has the same
  // text but id 0. The items point at the data above, which must outlive the calls.
  const std::vector<owner_menu::Item> items = {
      {0, &open},        // a separator-like item: id 0 never matches
      {11, &trailing},   // '&' at the end: no mnemonic
      {12, &saveAs},
      {13, nullptr},
      {14, &open},
  };
  (void)noData;
  struct Case {
    char typed;
    LRESULT answer;
  };
  // Letter case is ignored. A typed '\0' must not match "Odd&", although the terminator is what
  // follows its '&'.
  const Case cases[] = {
      {'o', MAKELRESULT(4, MNC_EXECUTE)},
      {'O', MAKELRESULT(4, MNC_EXECUTE)},
      {'a', MAKELRESULT(2, MNC_EXECUTE)},
      {'s', 0},  // not the last '&'
      {'x', 0},
      {'\0', 0},
  };
  for (const Case& c : cases) EXPECT_EQ(owner_menu::MenuChar(c.typed, items), c.answer) << c.typed;
}

}  // namespace
