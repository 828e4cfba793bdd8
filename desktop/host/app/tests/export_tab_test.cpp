// The program with the export component installed in its desktop root (in
// grid mode, so the page has its controls): the "Handheld Export" tab holds
// the component's control and its page, the component hears each tab
// change and the end, the page takes the program's scheme, Tab walks into
// and out of the page and Ctrl+Tab switches tabs from inside it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "desktop_program.h"
#include "hostapp/hostapp.h"
#include "platform/desktopctl.h"
#include "testing/image.h"

namespace {

const std::string kExportTabShot = std::string(QARN_HOSTAPP_TEST_DATA) + "/export_tab.png";
const std::string kExportPageShot = std::string(QARN_HOSTAPP_TEST_DATA) + "/export_page.png";

class ExportTab : public hostapp_test::DesktopProgram {
 protected:
  explicit ExportTab(bool grid = true) : DesktopProgram(grid) {}
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(DesktopProgram::SetUp());
    frame_ = app_->read<HWND>([] { return hostapp::Running()->Frame(); });
    strip_ = app_->read<HWND>([] { return hostapp::Running()->TabStrip(); });
  }

  // The log's lines of the tab's life: the program's calls on the
  // control, the framework's on the component about its window, and the
  // focus handed to the host.
  std::vector<std::string> Log() {
    std::vector<std::string> lines;
    for (const std::string& line :
         app_->read<std::vector<std::string>>([] { return hostapp::Running()->Framework().log(); }))
      for (const char* kind : {"DoVerb(", "ShowWindow(", "WindowVisibility(", "WindowEvent(", "Close ",
                               "KeyboardFocus_Hand(", "WindowCreated(", "LoadStringA("})
        if (line.rfind(kind, 0) == 0) lines.push_back(line);
    return lines;
  }
  void ClearLog() {
    app_->run([] { hostapp::Running()->Framework().ClearLog(); });
  }
  int Chosen() {
    return app_->read<int>([] { return hostapp::Running()->ChosenTab(); });
  }
  void Choose(int index) {
    app_->run([index] { hostapp::Running()->ChooseTab(index); });
  }
  // The control's window in the tab area and the page inside it.
  HWND Control() {
    return app_->read<HWND>([] { return hostapp::Running()->TabWindow(1); });
  }
  // The id of the page's control that has the focus (a ComboBoxEx's for
  // its inner windows), or of the program's window.
  int FocusId() {
    return app_->read<int>([] {
      HWND f = GetFocus();
      for (HWND w = f; w; w = GetParent(w)) {
        char16_t cls[32] = {};
        GetClassNameW(w, cls, 32);
        if (std::u16string(cls) == WC_COMBOBOXEX) return GetDlgCtrlID(w);
      }
      return GetDlgCtrlID(f);
    });
  }
  bool FocusInPage() {
    HWND page = Page();
    return app_->read<bool>([page] { return IsChild(page, GetFocus()) != FALSE; });
  }
  // Where `line` stands in the log, or -1.
  static int At(const std::vector<std::string>& log, const std::string& line) {
    auto it = std::find(log.begin(), log.end(), line);
    return it == log.end() ? -1 : static_cast<int>(it - log.begin());
  }

  HWND frame_ = nullptr, strip_ = nullptr;
};

TEST_F(ExportTab, HandheldExportHoldsTheControlAndItsPage) {
  EXPECT_EQ(app_->read<int>([] { return hostapp::Running()->TabComponent(0); }), 0) << "Layers is the program's";
  EXPECT_NE(app_->read<int>([] { return hostapp::Running()->TabComponent(1); }), 0);
  EXPECT_EQ(Chosen(), 0);
  // Loaded, then activated in the tab area, still hidden.
  std::vector<std::string> log = Log();
  EXPECT_LT(At(log, "LoadStringA(212) = \"Handheld Export\""), At(log, "WindowCreated(0, 1) = 0"));
  EXPECT_LT(At(log, "WindowCreated(0, 1) = 0"), At(log, "DoVerb(-5) = 0"));
  HWND control = Control();
  ASSERT_NE(control, nullptr);
  EXPECT_FALSE(app_->visible(control));

  ClearLog();
  Choose(1);
  EXPECT_EQ(Log(), (std::vector<std::string>{"DoVerb(-1) = 0", "ShowWindow(1, 1) = 0", "WindowVisibility(1, -1) = 0"}));
  EXPECT_TRUE(app_->visible(control));
  HWND page = Page();
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(app_->visible(page));
  // The control fills the tab area, and its page the control.
  const auto rect = [this](HWND w) {
    return app_->read<RECT>([w] {
      RECT r{};
      GetWindowRect(w, &r);
      return r;
    });
  };
  const RECT area = rect(app_->read<HWND>([] { return hostapp::Running()->TabArea(); }));
  const RECT c = rect(control), p = rect(page);
  EXPECT_EQ(c.left, area.left);
  EXPECT_EQ(c.right, area.right);
  EXPECT_EQ(c.bottom, area.bottom);
  EXPECT_EQ(p.left, c.left);
  EXPECT_EQ(p.right, c.right);
  EXPECT_EQ(p.bottom, c.bottom);
  // The page answers with the program's scheme: its own background is
  // colour [1], its labels' text colour [4], in the program's normal font.
  HWND label = app_->read<HWND>([page] { return GetDlgItem(page, 226); });
  const COLORREF text = app_->read<COLORREF>([page, label] {
    HDC dc = GetDC(label);
    SendMessageW(page, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(label));
    const COLORREF t = GetTextColor(dc);
    ReleaseDC(label, dc);
    return t;
  });
  EXPECT_EQ(text, hostapp::kSchemeColours[4]);

  ClearLog();
  Choose(0);
  EXPECT_EQ(Log(), (std::vector<std::string>{"ShowWindow(1, 0) = 0", "WindowVisibility(1, 0) = 0"}));
  EXPECT_FALSE(app_->visible(control));
}

// The screen with the export tab chosen: the page over the tab area in
// the program's scheme.
TEST_F(ExportTab, ItsScreenIsTheReference) {
  Choose(1);
  const std::string shot = (dir_.path() / "export_tab.png").string();
  ASSERT_TRUE(app_->screenshot(shot));
  EXPECT_EQ(testing_image::CompareWithReference(shot, kExportTabShot), "");
}

// Without the grid the tab shows the export page itself (dialog 216).
class ExportTabPreview : public ExportTab {
 protected:
  ExportTabPreview() : ExportTab(false) {}
};

TEST_F(ExportTabPreview, ItsScreenIsTheExportPage) {
  Choose(1);
  const std::string shot = (dir_.path() / "export_page.png").string();
  ASSERT_TRUE(app_->screenshot(shot));
  EXPECT_EQ(testing_image::CompareWithReference(shot, kExportPageShot), "");
}

TEST_F(ExportTab, TabWalksIntoAndOutOfThePage) {
  Choose(1);
  app_->run([this] { SetFocus(strip_); });
  // In from the tab strip, through the page's tab stops in order, and out
  // of its last to the frame's next stop outside the tab area.
  std::vector<int> walked;
  for (int i = 0; i < 10; ++i) {
    app_->key(VK_TAB);
    walked.push_back(FocusId());
  }
  EXPECT_EQ(walked, (std::vector<int>{228, 214, 216, 250, 254, 235, 234, 255, 215, hostapp::kZoomIn}));
  const std::vector<std::string> log = Log();
  EXPECT_NE(At(log, "KeyboardFocus_Hand(0, 0, 1, 1) = 0"), -1) << "the page handed the focus over";

  // Backwards from the toolbar into the page's last stop; Shift+Tab walks
  // back through the page's buttons.
  app_->key(VK_TAB, ui::test::App::kShift);
  EXPECT_EQ(FocusId(), 215);
  app_->key(VK_TAB, ui::test::App::kShift);
  EXPECT_EQ(FocusId(), 255);
  app_->run([page = Page()] { SetFocus(GetDlgItem(page, 216)); });
  app_->key(VK_TAB, ui::test::App::kShift);
  EXPECT_EQ(FocusId(), 214);
}

TEST_F(ExportTab, CtrlTabSwitchesTabsFromInsideThePageAndFromTheStrip) {
  Choose(1);
  app_->run([page = Page()] { SetFocus(GetDlgItem(page, 214)); });
  ASSERT_TRUE(FocusInPage());
  ClearLog();
  // Forward from the page: the host switches to the next tab (round to
  // Layers) and keeps the focus on its strip.
  app_->key(VK_TAB, ui::test::App::kCtrl);
  EXPECT_EQ(Chosen(), 0);
  EXPECT_EQ(app_->read<HWND>([] { return GetFocus(); }), strip_);
  EXPECT_EQ(Log(), (std::vector<std::string>{"KeyboardFocus_Hand(0, -1, 1, 1) = 0", "ShowWindow(1, 0) = 0",
                                             "WindowVisibility(1, 0) = 0"}));
  // From the strip the program switches itself.
  app_->key(VK_TAB, ui::test::App::kCtrl);
  EXPECT_EQ(Chosen(), 1);
  // Backward from the page.
  app_->run([page = Page()] { SetFocus(GetDlgItem(page, 254)); });
  ClearLog();
  app_->key(VK_TAB, ui::test::App::kCtrl | ui::test::App::kShift);
  EXPECT_EQ(Chosen(), 0);
  EXPECT_EQ(At(Log(), "KeyboardFocus_Hand(-1, -1, 1, 1) = 0"), 0);
}

// At the end the component takes its control's state (event 4) while the
// control still has its window, then the window goes (event 2) and the
// component is detached.
TEST_F(ExportTab, AtTheEndTheComponentHearsWindowEvent4Then2) {
  Choose(1);
  std::vector<std::string> log;
  app_->run([&log] {
    hostapp::HostApp* app = hostapp::Running();
    app->Framework().ClearLog();
    // Closing the frame, as the user does; the program's objects stay
    // until its loop ends after this.
    SendMessageW(app->Frame(), WM_CLOSE, 0, 0);
    log = app->Framework().log();
  });
  const int saved = At(log, "WindowEvent(1, 4) = 0"), closed = At(log, "Close = 0"),
            destroyed = At(log, "WindowEvent(1, 2) = 0"), detached = At(log, "Detach = 0");
  ASSERT_NE(saved, -1);
  EXPECT_LT(saved, closed);
  EXPECT_LT(closed, destroyed);
  EXPECT_LT(destroyed, detached);
  EXPECT_EQ(std::count(log.begin(), log.end(), "WindowEvent(1, 4) = 0"), 1) << "once, however the end comes";
}

}  // namespace
