// The list and tree helpers: column sets, the direction columns' stored
// widths, rows found by number and parameter, and texts that never pass the
// caller's buffer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lists/lists.h"
#include "platform/clock.h"
#include "platform/ui_screen.h"
#include "qarnhh/resource_ids.h"

namespace qarnhh {
namespace {

// Gives each test a fresh report-mode list and a tree under one parent window, with the clock
// under the test's control.
class Lists : public ::testing::Test {
 protected:
  void SetUp() override {
    // Installed before the windows are created, so they run on the manual clock from the start.
    platform::base::SetClock(&clock);
    parent = CreateWindowExW(0, u"STATIC", u"", WS_VISIBLE, 0, 26, 240, 268, nullptr, nullptr, nullptr, nullptr);
    list = CreateWindowExW(0, WC_LISTVIEW, u"", WS_CHILD | WS_VISIBLE | LVS_REPORT, 0, 0, 229, 134, parent, nullptr,
                           nullptr, nullptr);
    tree = CreateWindowExW(0, WC_TREEVIEW, u"", WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS, 0, 140, 229, 120, parent,
                           nullptr, nullptr, nullptr);
  }
  // The image list is fetched through the list view, so it must be freed while that window still
  // exists. Destroying the parent takes both children with it, and the clock is uninstalled last,
  // before the member it points to goes.
  void TearDown() override {
    ListViewFreeImageList(list);
    DestroyWindow(parent);
    platform::base::SetClock(nullptr);
  }
  // The texts are left empty; only the count and the widths are read from the control.
  std::vector<std::pair<std::u16string, int>> Columns() {
    std::vector<std::pair<std::u16string, int>> out;
    const int n = static_cast<int>(SendMessageW(list, LVM_GETCOLUMNCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) out.emplace_back(u"", static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, i, 0)));
    return out;
  }
  std::vector<int> Widths() {
    std::vector<int> out;
    for (const auto& c : Columns()) out.push_back(c.second);
    return out;
  }
  platform::base::ManualClock clock{0};
  HWND parent = nullptr, list = nullptr, tree = nullptr;
};

// Runs each column set on an emptied list and compares the widths in order, which also proves the
// number of columns.
TEST_F(Lists, ColumnSets) {
  struct Case {
    bool (*set)(HWND);
    std::vector<int> widths;
  };
  for (const Case& c : {Case{&DataListSetColumns, {145, 81}}, Case{&FindListSetColumns, {170, 45}},
                        Case{&FindListSetProximityColumns, {145, 70}}}) {
    // Deletes column 0 until the control refuses, which leaves the list without columns for the
    // next case.
    while (SendMessageW(list, LVM_DELETECOLUMN, 0, 0)) {
    }
    EXPECT_TRUE(c.set(list));
    EXPECT_EQ(Widths(), c.widths);
  }
}

// Covers all zeros, no widths at all, a single 0 among stored widths, and fewer widths than
// columns. In the last case the four missing ones come out as 3, not as the default 40.
TEST_F(Lists, DirectionColumnsTakeStoredWidthsOnlyWhenAnyIsStored) {
  struct Case {
    std::vector<std::int32_t> stored;
    std::vector<int> widths;
  };
  for (const Case& c : {Case{{0, 0, 0, 0, 0, 0}, {40, 50, 40, 40, 40, 40}},
                        Case{{}, {40, 50, 40, 40, 40, 40}},
                        Case{{12, 0, 30, 31, 32, 33}, {12, 3, 30, 31, 32, 33}},
                        Case{{20, 60}, {20, 60, 3, 3, 3, 3}}}) {
    while (SendMessageW(list, LVM_DELETECOLUMN, 0, 0)) {
    }
    EXPECT_TRUE(ListViewAddDirectionColumns(list, c.stored.data(), static_cast<int>(c.stored.size())));
    EXPECT_EQ(Widths(), c.widths);
  }
}

// Builds three rows whose image equals their index and whose parameter is 100 plus it, so every
// lookup below has one expected answer.
TEST_F(Lists, RowsByNumberParameterAndSelection) {
  DataListSetColumns(list);
  const char16_t* texts[] = {u"3 Main St", u"12 Oak Av", u"1 Elm Rd"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(ListViewInsertItem(list, i, i, texts[i], 0), i);
    EXPECT_EQ(ListViewInsertItem(list, i, 0, u"Road", 1), i);
    EXPECT_TRUE(ListViewSetItemParam(list, i, 100 + i));
  }
  EXPECT_EQ(ListViewFindNumber(list, 12), 1);
  EXPECT_EQ(ListViewFindNumber(list, 1), 1);  // "12 ..." begins with "1", and comes first
  EXPECT_EQ(ListViewFindNumber(list, 7), -1);
  EXPECT_EQ(ListViewFindParam(list, 102), 2);
  EXPECT_EQ(ListViewGetItemParam(list, 1), 101);
  EXPECT_EQ(ListViewGetSelectedRow(list), -1);
  // Row -1 must leave the selection empty rather than select something.
  ListViewSelectRow(list, -1);
  EXPECT_EQ(ListViewGetSelectedRow(list), -1);
  ListViewSelectRow(list, 2);
  EXPECT_EQ(ListViewGetSelectedRow(list), 2);
  EXPECT_EQ(GetFocus(), list);
  ListViewMarkRow(list, 0);
  ListViewSetItemImage(list, -1, 4);
  EXPECT_EQ(ListViewGetItemImage(list, 0), 6);
  // Row 1 still has the image it was inserted with, so neither marking row 0 nor the ignored row
  // -1 touched it.
  EXPECT_EQ(ListViewGetItemImage(list, 1), 1);

  char16_t buffer[6];
  std::fill(std::begin(buffer), std::end(buffer), u'#');
  // A size of 4 leaves room for three characters and the zero. The two '#' after them show that
  // nothing was written past the given size, though the buffer is longer.
  EXPECT_EQ(ListViewGetItemText(list, 0, buffer, 4), 3);
  // Both strings are built with an explicit length, as the zero in the middle would otherwise end
  // them early.
  EXPECT_EQ(std::u16string(buffer, 6), std::u16string(u"3 M\0##", 6));
  EXPECT_EQ(ListViewGetItemText(list, 9, buffer, 4), 0);
  EXPECT_EQ(buffer[0], 0);
}

// The bitmap holds exactly four images, so a minimum of 4 passes and 5 fails. The failed call must
// leave the list view without an image list, as must an unknown bitmap.
TEST_F(Lists, ImageListNeedsItsMinimum) {
  EXPECT_TRUE(ListViewSetImageList(list, 4, IDB_DATA_LIST));
  EXPECT_EQ(ImageList_GetImageCount(reinterpret_cast<HIMAGELIST>(SendMessageW(list, LVM_GETIMAGELIST, LVSIL_SMALL, 0))),
            4);
  ListViewFreeImageList(list);
  EXPECT_FALSE(ListViewSetImageList(list, 5, IDB_DATA_LIST));
  EXPECT_EQ(SendMessageW(list, LVM_GETIMAGELIST, LVSIL_SMALL, 0), 0);
  EXPECT_FALSE(ListViewSetImageList(list, 1, 9999));
}

// The child's text of 120 characters is longer than the helper's limit, so the cut can be seen
// from both sides: by the 80 characters and by a smaller buffer.
TEST_F(Lists, TreeItemsAndTheSelectedTextWithinEightyCharacters) {
  HTREEITEM log = TreeViewInsertItem(tree, u"Record 1", nullptr, 1, true);
  HTREEITEM detail = TreeViewInsertItem(tree, std::u16string(120, u'x').c_str(), log, 2, false);
  ASSERT_TRUE(log && detail);
  TVITEMW get{};
  get.mask = TVIF_STATE | TVIF_CHILDREN;
  get.hItem = log;
  get.stateMask = TVIS_BOLD | TVIS_EXPANDED;
  SendMessageW(tree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&get));
  EXPECT_EQ(get.state, TVIS_BOLD | TVIS_EXPANDED);  // shown: its parent opened
  EXPECT_EQ(get.cChildren, 1);

  char16_t text[200];
  std::fill(std::begin(text), std::end(text), u'#');
  TVITEMW item{};
  item.pszText = text;
  item.cchTextMax = 200;
  // Nothing is selected yet, even though inserting scrolled the items into view; the text must
  // still be emptied.
  EXPECT_EQ(TreeViewGetSelected(tree, &item), nullptr);
  EXPECT_EQ(text[0], 0);
  SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(detail));
  EXPECT_EQ(TreeViewGetSelected(tree, &item), detail);
  EXPECT_EQ(item.lParam, 2);
  // The limit is min(200, 80) = 80 with the zero, so 79 characters arrive and index 80 keeps its
  // '#'.
  EXPECT_EQ(std::u16string(text).size(), 79u);
  EXPECT_EQ(text[80], u'#');
  // Now the caller's size is the smaller one: nine characters and the zero.
  item.cchTextMax = 10;
  std::fill(std::begin(text), std::end(text), u'#');
  TreeViewGetSelected(tree, &item);
  EXPECT_EQ(std::u16string(text).size(), 9u);
  EXPECT_EQ(text[10], u'#');
}

}  // namespace
}  // namespace qarnhh
