// The export page's columns and file-column arrangements at several sizes
// against figures worked by hand, and the tooltip and tab-order tables over
// the real dialog 216.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "export/pages/page_layout.h"
#include "export/pages/page_tables.h"
#include "export/res/export_page.h"
#include "export/res/resource.h"
#include "platform/clock.h"
#include "platform/desktopctl.h"
#include "platform/resources.h"

namespace {

// Gives "left,top,right,bottom", so a failed comparison prints both sets of figures.
std::string Shown(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

// The controls' sizes on the desktop: Arial 8 makes a dialog unit 1.5 x
// 1.625 pixels; a closed ComboBoxEx is 20 high.
const std::map<int, SIZE> kSizes = {
    {223, {24, 13}}, {218, {45, 16}}, {219, {45, 16}}, {222, {45, 16}}, {204, {120, 20}}, {259, {120, 20}},
    {260, {120, 20}}, {254, {57, 20}}, {215, {57, 20}}, {244, {75, 16}}, {245, {75, 16}},
};

// If an id were placed twice the later placement would win. The tests read the map with at(),
// which throws for an id that was not placed, so a missing control fails the test.
std::map<int, ControlPlacement> ById(const std::vector<ControlPlacement>& v) {
  std::map<int, ControlPlacement> m;
  for (const auto& p : v) m[p.id] = p;
  return m;
}

// The figures follow simple sums. The select column ends at a quarter of the width plus 17: 800 /
// 4 + 17 = 217 and 1280 / 4 + 17 = 337. The next column starts 2 further on, and the last ends 4
// before the page's edge. The bottom is the height less 5 but at least 90: 150 gives 145, while 93
// would give 88 and so becomes 90.
TEST(ExportPageLayout, Columns) {
  const struct {
    int width, height;
    const char *select, *file, *info;
  } cases[] = {
      {654, 93, "2,1,180,90", "182,1,423,90", "425,1,650,90"},
      {654, 150, "2,1,180,145", "182,1,423,145", "425,1,650,145"},
      {800, 93, "2,1,217,90", "219,1,517,90", "519,1,796,90"},
      {800, 150, "2,1,217,145", "219,1,517,145", "519,1,796,145"},
      {1280, 93, "2,1,337,90", "339,1,817,90", "819,1,1276,90"},
      {1280, 150, "2,1,337,145", "339,1,817,145", "819,1,1276,145"},
      // Narrower than 654 lays out as 654; lower than 95 gets columns 90 high.
      {600, 60, "2,1,180,90", "182,1,423,90", "425,1,650,90"},
      {654, 95, "2,1,180,90", "182,1,423,90", "425,1,650,90"},
  };
  for (const auto& c : cases) {
    // The two flags ask for the classic layout with the user row shown.
    const auto placed = ById(PlaceExportPage(RECT{0, 0, c.width, c.height}, kSizes, false, true));
    const std::string at = std::to_string(c.width) + "x" + std::to_string(c.height);
    EXPECT_EQ(Shown(placed.at(253).rect), c.select) << at;
    EXPECT_EQ(Shown(placed.at(213).rect), c.file) << at;
    // The box 8 below the column's top, the caption on the top edge at +6.
    RECT info = placed.at(243).rect;
    // Undoes the box's offset to get back to the column: a box top of 9 gives the column top 1.
    info.top -= 8;
    EXPECT_EQ(Shown(info), c.info) << at;
    EXPECT_EQ(placed.at(223).rect.left, placed.at(243).rect.left + 6) << at;
    EXPECT_EQ(placed.at(223).rect.top, 1) << at;
  }
  // The alternate page's constants.
  const PageColumns alt = ComputePageColumns(RECT{0, 0, 800, 150}, 2, 15);
  EXPECT_EQ(Shown(alt.select), "2,1,202,145");
  EXPECT_EQ(Shown(alt.file), "204,1,517,145");
}

// Worked for width 654, where the file column runs from 182 to 423. Controls start 6 inside it, at
// 188; a label 45 wide ends at 233, and after a gap of 3 the combo starts at 236. The button, 57
// wide, ends 5 before the column's edge at 418, so it starts at 361 and the combo stretches to
// 358. Rows are 23 apart: 16, 39 and 62. The saved layout ends its buttons 8 before the edge, at
// 415.
TEST(ExportPageLayout, FileColumn) {
  const struct {
    int width;
    bool saved;
    // Just the ids listed here are checked, and the wider cases list fewer of them. In the saved
    // layout 244 and 245 come out 20 high although kSizes gives them 16.
    std::map<int, const char*> rects;
  } cases[] = {
      {654, false, {{218, "188,16,233,32"}, {219, "188,39,233,55"}, {222, "188,62,233,78"}, {204, "236,16,358,36"},
                    {259, "236,39,358,59"}, {260, "236,62,358,82"}, {254, "361,16,418,36"}, {215, "361,39,418,59"}}},
      {800, false, {{218, "225,16,270,32"}, {204, "273,16,452,36"}, {260, "273,62,452,82"}, {254, "455,16,512,36"},
                    {215, "455,39,512,59"}}},
      {1280, false, {{218, "345,16,390,32"}, {204, "393,16,752,36"}, {254, "755,16,812,36"}}},
      {654, true, {{244, "188,16,263,36"}, {245, "188,39,263,59"}, {205, "188,62,355,82"}, {249, "266,16,355,36"},
                   {250, "266,39,355,59"}, {254, "358,16,415,36"}, {255, "358,39,415,59"}, {215, "358,62,415,82"}}},
      {800, true, {{205, "225,62,449,82"}, {249, "303,16,449,36"}, {254, "452,16,509,36"}}},
      {1280, true, {{205, "345,62,749,82"}, {249, "423,16,749,36"}, {250, "423,39,749,59"}, {255, "752,39,809,59"}}},
  };
  for (const auto& c : cases) {
    // The same figures must hold at both heights: a taller page moves nothing in this column.
    for (int height : {93, 150}) {
      const auto placed = ById(PlaceExportPage(RECT{0, 0, c.width, height}, kSizes, c.saved, true));
      for (const auto& [id, rect] : c.rects)
        EXPECT_EQ(Shown(placed.at(id).rect), rect) << c.width << "x" << height << (c.saved ? " saved " : " ") << id;
    }
  }
}

TEST(ExportPageLayout, EachLayoutHidesTheOthersControls) {
  // 254 and 215 are in neither list because both layouts place them.
  const std::vector<int> classic = {204, 218, 219, 222, 259, 260};
  const std::vector<int> saved = {244, 245, 250, 255, 205, 249};
  for (bool savedLayout : {false, true}) {
    const auto placed = ById(PlaceExportPage(RECT{0, 0, 700, 100}, kSizes, savedLayout, true));
    // Exactly one of the two sets is shown for either value of the flag.
    for (int id : classic) EXPECT_EQ(placed.at(id).show == ControlPlacement::kShow, !savedLayout) << id;
    for (int id : saved) EXPECT_EQ(placed.at(id).show == ControlPlacement::kShow, savedLayout) << id;
  }
  // Without Palm OS among the export devices the user row is hidden.
  const auto noPalm = ById(PlaceExportPage(RECT{0, 0, 700, 100}, kSizes, false, false));
  EXPECT_EQ(noPalm.at(222).show, ControlPlacement::kHide);
  EXPECT_EQ(noPalm.at(260).show, ControlPlacement::kHide);
  // The row above the user row must stay, so the flag hides 222 and 260 without taking the other
  // labels along.
  EXPECT_EQ(noPalm.at(219).show, ControlPlacement::kShow);
}

// --- The tables over dialog 216 ----------------------------------------------------------

HINSTANCE Module() {
  // Built on the first call and kept for the rest of the process, since the handle is shared by
  // all the tests here. The resources are added before the module is registered.
  static HINSTANCE module = [] {
    auto* m = new platform::ui::ResourceModule("export page layout test");
    AddKelvoExportResources(*m);
    platform::ui::RegisterModule(m);
    return m->instance();
  }();
  return module;
}

// TRUE for WM_INITDIALOG lets the dialog manager set the first focus; FALSE leaves the other
// messages to its default handling.
INT_PTR CALLBACK_Plain(HWND, UINT msg, WPARAM, LPARAM) { return msg == WM_INITDIALOG ? TRUE : FALSE; }

// The array's order is the tab order. The target says which window stands for the row: the control
// itself, or the combo or edit inside a ComboBoxEx.
constexpr TabOrderRow kTabRows[] = {
    {255, 1, RowTarget::kControl}, {228, 1, RowTarget::kCombo},   {232, 1, RowTarget::kControl},
    {214, 1, RowTarget::kControl}, {234, 1, RowTarget::kControl}, {218, 1, RowTarget::kControl},
    {204, 1, RowTarget::kEdit},    {254, 1, RowTarget::kControl}, {219, 1, RowTarget::kControl},
    {259, 1, RowTarget::kCombo},   {215, 1, RowTarget::kControl}, {222, 1, RowTarget::kControl},
    {260, 1, RowTarget::kCombo},
};

class ExportPageTables : public ::testing::Test {
 protected:
  void SetUp() override {
    // A child counts as visible to IsWindowVisible only if its parents are too, so both this
    // window and the page are shown.
    parent_ = CreateWindowExW(WS_EX_CONTROLPARENT, u"STATIC", u"tab", WS_POPUP | WS_VISIBLE, 0, 0, 700, 120, nullptr,
                              nullptr, nullptr, nullptr);
    page_ = CreateDialogParamA(Module(), MAKEINTRESOURCEA(IDD_EXPORT_PAGE), parent_, &CALLBACK_Plain, 0);
    ASSERT_NE(page_, nullptr);
    ShowWindow(page_, SW_SHOW);
    // The classic layout: the Exchange button is the saved-file layout's.
    ShowWindow(Item(255), SW_HIDE);
  }
  // Destroying the parent also destroys the page, its child.
  void TearDown() override { DestroyWindow(parent_); }
  HWND Item(int id) const { return GetDlgItem(page_, id); }
  // Gives the window that takes the focus for a row, which for a kEdit or kCombo row differs from
  // Item(id). An id outside the table gives null.
  HWND Row(int id) const {
    for (const auto& r : kTabRows)
      if (r.control == id) return RowWindow(page_, r.control, r.target);
    return nullptr;
  }
  HWND parent_ = nullptr;
  HWND page_ = nullptr;
};

TEST_F(ExportPageTables, TabOrderSkipsHiddenAndDisabledRowsAndWraps) {
  // The targets: the inner combo and edit of the ComboBoxExes.
  EXPECT_EQ(Row(204), reinterpret_cast<HWND>(SendMessageA(Item(204), CBEM_GETEDITCONTROL, 0, 0)));
  EXPECT_EQ(Row(228), reinterpret_cast<HWND>(SendMessageA(Item(228), CBEM_GETCOMBOCONTROL, 0, 0)));
  EXPECT_NE(Row(204), Item(204));

  EXPECT_EQ(FirstTabRow(page_, kTabRows), Row(228)) << "255 is hidden";
  EXPECT_EQ(LastTabRow(page_, kTabRows), Row(260));
  EXPECT_EQ(NextTabRow(page_, kTabRows, Row(228)), Item(232));
  // From inside a ComboBoxEx: its row.
  EXPECT_EQ(NextTabRow(page_, kTabRows, Row(204)), Item(254));
  EXPECT_EQ(PreviousTabRow(page_, kTabRows, Row(204)), Item(218));
  // Wraps both ways, skipping the hidden 255.
  EXPECT_EQ(NextTabRow(page_, kTabRows, Row(260)), Row(228));
  EXPECT_EQ(PreviousTabRow(page_, kTabRows, Row(228)), Row(260));
  // Disabled rows are skipped.
  EnableWindow(Item(232), FALSE);
  EnableWindow(Item(214), FALSE);
  // From 228 the walk passes the disabled 232 and 214 and lands on 234; the way back passes them
  // too.
  EXPECT_EQ(NextTabRow(page_, kTabRows, Row(228)), Item(234));
  EXPECT_EQ(PreviousTabRow(page_, kTabRows, Item(234)), Row(228));
  // A window of no row stays; when no other row qualifies the focus stays.
  EXPECT_EQ(NextTabRow(page_, kTabRows, Item(243)), Item(243));
  // The outer controls are the ones disabled here, and rows whose target is an inner combo or edit
  // must drop out with them. 255 is already hidden, so 218 is the one row left.
  for (const auto& r : kTabRows)
    if (r.control != 218) EnableWindow(Item(r.control), FALSE);
  EXPECT_EQ(NextTabRow(page_, kTabRows, Item(218)), Item(218));
  EXPECT_EQ(PreviousTabRow(page_, kTabRows, Item(218)), Item(218));
  EXPECT_EQ(FirstTabRow(page_, kTabRows), Item(218));
  EXPECT_EQ(LastTabRow(page_, kTabRows), Item(218));
  // Asks about the table alone: 260 is disabled by now and still counts as a row.
  EXPECT_TRUE(IsTabRow(kTabRows, 260));
  EXPECT_FALSE(IsTabRow(kTabRows, 243));
}

TEST_F(ExportPageTables, ToolTipsNameTheirRowsWindows) {
  constexpr ToolTipRow rows[] = {
      {254, 233, 0, 2, RowTarget::kControl},
      {204, 232, 0, 2, RowTarget::kEdit},
      {224, 262, 0, 2, RowTarget::kControl},  // the dialog has no 224
  };
  HWND tip = CreatePageToolTips(page_, Module(), rows);
  ASSERT_NE(tip, nullptr);
  // Three rows make three tools, even though the dialog has no control for 224.
  EXPECT_EQ(SendMessageA(tip, TTM_GETTOOLCOUNT, 0, 0), 3);
  // Add and Remove use the control's own window, not the ComboBoxEx's edit.
  RemovePageToolTip(tip, page_, rows, 204);
  EXPECT_EQ(SendMessageA(tip, TTM_GETTOOLCOUNT, 0, 0), 3) << "the edit's tool is not the control's";
  AddPageToolTip(tip, page_, Module(), rows, 204, IDS_TIP_MAP_NAME_DEFAULT);
  // The tool on the inner edit is still there, so adding one for the outer control makes four, and
  // removing it below goes back to three.
  EXPECT_EQ(SendMessageA(tip, TTM_GETTOOLCOUNT, 0, 0), 4);
  RemovePageToolTip(tip, page_, rows, 204);
  EXPECT_EQ(SendMessageA(tip, TTM_GETTOOLCOUNT, 0, 0), 3);
  // No row, no tooltip window: nothing.
  AddPageToolTip(tip, page_, Module(), rows, 243);
  AddPageToolTip(nullptr, page_, Module(), rows, 254);
  EXPECT_EQ(SendMessageA(tip, TTM_GETTOOLCOUNT, 0, 0), 3);
  // Maps a window back to its row's control id; 0 means that no row has it.
  EXPECT_EQ(ToolTipRowFor(page_, rows, Item(254)), 254);
  EXPECT_EQ(ToolTipRowFor(page_, rows, Item(243)), 0);
  DestroyWindow(tip);
}

}  // namespace
