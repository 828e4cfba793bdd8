/*
 * Drives the message panel through a real main window and checks what it drew, where it sits and
 * how it reacts to taps. The fixture's app builds the windows. Tests then show texts or tap the
 * toggle and compare the record of the last paint, the window rectangles or a reference picture.
 * The window handles are globals, so the window code and the test bodies reach the same panel.
 * That record has to be cleared before each action whose drawing is judged, or an earlier paint
 * would count.
 */
#include "qarnhh/msgpanel.h"

#include <gtest/gtest.h>

#include "mapview/mapview.h"
#include "qarnhh/resource_ids.h"
#include "testing/image.h"
#include "testing/tempdir.h"
#include "ui/test_app.h"

namespace {

using qarnhh::panel::Drawn;
using qarnhh::panel::LastDrawn;

HWND g_main = nullptr;
HWND g_other = nullptr;
HWND g_panel = nullptr;

LRESULT MainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

void Register() {
  WNDCLASSW wc{};
  wc.lpfnWndProc = &MainProc;
  wc.lpszClassName = u"PanelMain";
  wc.hbrBackground = CreateSolidBrush(RGB(230, 230, 200));
  // Registered already by an earlier test of this program: that class keeps
  // its own brush, and this one would be lost.
  if (!RegisterClassW(&wc)) DeleteObject(wc.hbrBackground);
}

// The main window over the work area less the menu bar, the panel at its
// bottom, as the program makes them.
void MakeMainAndPanel(int width) {
  Register();
  g_main = CreateWindowExW(0, u"PanelMain", u"QarnHH", WS_VISIBLE, 0, 26, width, 268, nullptr, nullptr, nullptr,
                           nullptr);
  // The panel is laid out from the main window's client rectangle, so the main window has to exist
  // first.
  RECT client;
  GetClientRect(g_main, &client);
  g_panel = MsgPanelCreate(g_main, &client);
}

class MsgPanel : public ::testing::Test {
 protected:
  // The default width lets TEST_F construct the fixture without arguments, while a derived fixture
  // can pass another one. The windows are made while `app` is being constructed, so they are there
  // before a test body starts.
  explicit MsgPanel(int width = 240) : app([width] { MakeMainAndPanel(width); }) {}
  Drawn Show(const char16_t* first, const char16_t* second, int mode) {
    // The lambda copies the two pointers, not the text, and the record is read straight
    // afterwards. Both rely on run returning only after the call has been made.
    app.run([=] {
      qarnhh::panel::ForgetDrawn();
      MsgPanelShow(first, second, mode);
    });
    return LastDrawn();
  }
  // ASSERT_TRUE leaves only this helper, so the calling test goes on after a failed screenshot. An
  // empty result from the comparison means that the pictures match.
  void Picture(const char* name) {
    testing_support::TempDir dir;
    const std::string actual = (dir.path() / name).string();
    ASSERT_TRUE(app.screenshot(actual));
    EXPECT_EQ(testing_image::CompareWithReference(actual, std::string(QARNHH_PANEL_TEST_DATA "/") + name), "");
  }
  void TapToggle() {
    // The rectangle is read anew for each tap because the button moves with the panel. Expanded,
    // it spans 216 to 240 across and 264 to 294 down, so the tap lands at (228, 279).
    RECT r;
    GetWindowRect(GetDlgItem(g_panel, IDC_MSGPANEL_TOGGLE), &r);
    app.tap((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  ui::test::App app;
};

TEST_F(MsgPanel, StartsExpandedAtTheBottomWithTheWelcomeLine) {
  RECT r;
  GetWindowRect(g_panel, &r);
  // The main window ends at 26 + 268 = 294, so a panel 30 high starts at 264. The button fills the
  // right end: 240 - 24 = 216.
  EXPECT_EQ(r.top, 26 + 268 - 30);
  EXPECT_EQ(r.bottom - r.top, 30);
  EXPECT_EQ(r.right - r.left, 240);
  GetWindowRect(GetDlgItem(g_panel, IDC_MSGPANEL_TOGGLE), &r);
  EXPECT_EQ(r.left, 216);
  EXPECT_EQ(r.right - r.left, 24);
  EXPECT_EQ(r.bottom - r.top, 30);
  EXPECT_EQ(MsgPanelGetHeight(), 30);
  EXPECT_TRUE(MsgPanelIsExpanded());
  Drawn d = LastDrawn();  // the first paint
  EXPECT_TRUE(d.drawn);
  EXPECT_EQ(d.first, u"Welcome to QarnHH for Pocket PC!");
  EXPECT_FALSE(d.small);
  // A single line in the large font starts at 9, lower than the first of two lines, which starts
  // at 1.
  EXPECT_EQ(d.firstY, 30 - 21);
  Picture("panel_large.png");
}

TEST_F(MsgPanel, ALineThatFitsOnlyInTheSmallFontIsDrawnInIt) {
  Drawn d = Show(u"Tap map to set the start position of the route", nullptr, 2);
  EXPECT_TRUE(d.small);
  EXPECT_FALSE(d.split);
  Picture("panel_small.png");
}

TEST_F(MsgPanel, TwoLinesSitAtTheTopAndAtHeightLess15) {
  Drawn d = Show(u"N 47 36.123  W 122 19.456", u"Distance 1.25 mi", 2);
  EXPECT_FALSE(d.split);
  EXPECT_EQ(d.firstY, 1);
  EXPECT_EQ(d.second, u"Distance 1.25 mi");
  EXPECT_EQ(d.secondY, 15);
  Picture("panel_two_lines.png");
}

TEST_F(MsgPanel, ALineTooWideForTheSmallFontSplitsAndJoinsTheSecondLine) {
  const char16_t* longLine = u"Broadway Avenue North at the corner of Fifth Street";
  Drawn d = Show(longLine, u"0.4 mi", 2);
  ASSERT_TRUE(d.split);
  EXPECT_TRUE(d.small);
  // Without this check, a text shorter than the dots would make the unsigned size() - 3 wrap
  // round.
  ASSERT_GE(d.first.size(), 3u);
  EXPECT_EQ(d.first.substr(d.first.size() - 3), u"...");
  std::u16string head = d.first.substr(0, d.first.size() - 3);
  // The second line takes up exactly where the first was cut, so no character is lost or repeated
  // at the dots.
  EXPECT_EQ(d.second, std::u16string(longLine).substr(head.size()) + u": 0.4 mi");
  EXPECT_EQ(d.secondY, 1 + 12);  // one line of the small font (12 high) below
  Picture("panel_split.png");
  // A second line that would make the joined line 64 characters or more
  // is left out.
  d = Show(longLine, u"a second line long enough to make the joined one too wide", 2);
  // The second text has 57 characters and ": " adds 2, so a remainder of 5 or more already reaches
  // 64.
  EXPECT_EQ(d.second, std::u16string(longLine).substr(head.size()));
}

TEST_F(MsgPanel, TextsAreCutTo79Characters) {
  std::u16string hundred(100, u'W');
  Drawn d = Show(hundred.c_str(), nullptr, 2);
  ASSERT_TRUE(d.split);
  std::u16string head = d.first.substr(0, d.first.size() - 3);
  // The dots are extra and are not counted: head and remainder together hold the 79 characters
  // kept of the 100.
  EXPECT_EQ(head.size() + d.second.size(), 79u);
}

TEST_F(MsgPanel, ANullFirstLineShowsAnEmptyOne) {
  Drawn d = Show(nullptr, nullptr, 2);
  EXPECT_TRUE(d.drawn);
  EXPECT_EQ(d.first, u"");
}

// Wide glyphs: the line is wider than the panel with fewer characters than
// the average width says fit, so the cut would fall past its end.
TEST_F(MsgPanel, TheSplitsCutStaysInsideTheLineWhateverTheGlyphWidths) {
  Drawn d = Show(u"WWWWWWWWWWWWWWWWWWWWWWWWWWWW", nullptr, 2);
  ASSERT_TRUE(d.split);
  // The whole line stands before the dots, which leaves nothing for the second line.
  EXPECT_EQ(d.first, u"WWWWWWWWWWWWWWWWWWWWWWWWWWWW...");
  EXPECT_EQ(d.second, u"");
}

class WideMsgPanel : public MsgPanel {
 protected:
  WideMsgPanel() : MsgPanel(524) {}
};

// So wide a panel that the average width lets more than 76 characters
// stand before the "...": the cut still leaves the line within 80.
TEST_F(WideMsgPanel, TheCutLineWithItsDotsFits80Characters) {
  std::u16string line(79, u'W');
  Drawn d = Show(line.c_str(), nullptr, 2);
  ASSERT_TRUE(d.split);
  // The added 1 is the terminating null: at most 76 characters, 3 dots and the null make 80.
  EXPECT_LE(d.first.size() + 1, 80u);
  EXPECT_EQ(d.first.substr(d.first.size() - 3), u"...");
}

TEST_F(MsgPanel, TheToggleCollapsesToTheButtonGivesTheMapItsHeightAndRefocusesTheMain) {
  // The growth is a running total, so only the difference from here counts: 30 after collapsing,
  // and 0 again once the panel has taken its height back.
  int before = qarnhh::mapview_test::DisplayAreaGrowth();
  TapToggle();
  EXPECT_FALSE(MsgPanelIsExpanded());
  RECT r;
  GetWindowRect(g_panel, &r);
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.right - r.left, 24);
  HWND button = GetDlgItem(g_panel, IDC_MSGPANEL_TOGGLE);
  GetWindowRect(button, &r);
  EXPECT_EQ(r.left, 0);
  char16_t text[8];
  GetWindowTextW(button, text, 8);
  EXPECT_EQ(std::u16string(text), u">>");
  EXPECT_EQ(qarnhh::mapview_test::DisplayAreaGrowth() - before, 30);
  // GetFocus answers for the calling thread, so it is asked through the app and not directly from
  // the test.
  EXPECT_EQ(app.read<HWND>([] { return GetFocus(); }), g_main);
  Picture("panel_collapsed.png");
  TapToggle();
  EXPECT_TRUE(MsgPanelIsExpanded());
  GetWindowTextW(button, text, 8);
  EXPECT_EQ(std::u16string(text), u"<<");
  GetWindowRect(button, &r);
  EXPECT_EQ(r.left, 216);
  EXPECT_EQ(qarnhh::mapview_test::DisplayAreaGrowth() - before, 0);
}

// One row of the table: the state before the call, the mode passed to MsgPanelShow, and what must
// follow. Mode 0 only stores the text, mode 1 also draws it if the panel is expanded and in front,
// and mode 2 expands a collapsed panel first.
struct ModeCase {
  const char* name;
  bool expanded;
  bool foreground;
  int mode;
  bool drawn;
  bool expandedAfter;
};

class MsgPanelModes : public MsgPanel, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(MsgPanelModes, DrawOnlyWhenTheModeAndTheForegroundSaySo) {
  ModeCase c = GetParam();
  // The panel starts expanded, so one tap collapses it. This comes before the other window is
  // made, as a tap could bring the main window to the front again.
  if (!c.expanded) TapToggle();
  if (!c.foreground) {
    app.run([] {
      // This window covers 26 to 126 down, clear of the panel at 264. What keeps the panel from
      // drawing is therefore not being in front, rather than being covered.
      g_other = CreateWindowExW(0, u"PanelMain", u"Other", WS_VISIBLE, 0, 26, 240, 100, nullptr, nullptr, nullptr,
                                nullptr);
    });
  }
  Drawn d = Show(u"Zoom 4", nullptr, c.mode);
  EXPECT_EQ(d.drawn, c.drawn);
  EXPECT_EQ(MsgPanelIsExpanded() != FALSE, c.expandedAfter);
  // Stored either way: an update once expanded and in front shows it.
  if (c.foreground && c.expandedAfter) {
    // For the row with mode 0 this is the proof that the text was kept, since the call itself drew
    // nothing.
    app.run([] {
      qarnhh::panel::ForgetDrawn();
      MsgPanelRedraw();
    });
    EXPECT_EQ(LastDrawn().first, u"Zoom 4");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, MsgPanelModes,
    ::testing::Values(ModeCase{"ExpandedStore", true, true, 0, false, true},
                      ModeCase{"ExpandedUpdate", true, true, 1, true, true},
                      ModeCase{"ExpandedOpen", true, true, 2, true, true},
                      ModeCase{"CollapsedStore", false, true, 0, false, false},
                      ModeCase{"CollapsedUpdate", false, true, 1, false, false},
                      ModeCase{"CollapsedOpenExpands", false, true, 2, true, true},
                      ModeCase{"BehindUpdate", true, false, 1, false, true},
                      ModeCase{"BehindOpen", true, false, 2, false, true},
                      ModeCase{"BehindCollapsedOpenStillExpands", false, false, 2, false, true}),
    [](const ::testing::TestParamInfo<ModeCase>& p) { return std::string(p.param.name); });

TEST_F(MsgPanel, SetModeChangesNothingThatIsDrawn) {
  app.run([] {
    qarnhh::panel::ForgetDrawn();
    MsgPanelSetMode(2);
  });
  EXPECT_FALSE(LastDrawn().drawn);
  EXPECT_TRUE(MsgPanelIsExpanded());
}

}  // namespace
