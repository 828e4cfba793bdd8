// Process start: the help viewer logged headless, and in a presented run
// the page opened in the viewer window when it is there.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <fstream>

#include "platform/helpview.h"
#include "platform/lasterror.h"
#include "platform/shell.h"
#include "platform/wtext.h"
#include "testing/tempdir.h"
#include "ui/test_app.h"

namespace {

// The structure starts filled with ones, so a null hProcess proves that the call wrote it. This
// holds for failed starts and for successful ones: a started viewer gives no process handle
// either.
BOOL Start(const char16_t* image, const char16_t* commandLine) {
  PROCESS_INFORMATION pi{reinterpret_cast<HANDLE>(1), reinterpret_cast<HANDLE>(1), 1, 1};
  const BOOL ok = CreateProcessW(image, commandLine, nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &pi);
  EXPECT_EQ(pi.hProcess, nullptr);
  return ok;
}

class Process : public ::testing::Test {
 protected:
  // The log is shared by the whole test program, so it is emptied here for the tests to count
  // entries from 0. root_ is built from dir_, so dir_ must stay declared before it.
  Process() : root_("QARN_HANDHELD_ROOT", dir_.str()) { platform::shell::ClearProcessRequests(); }
  ~Process() override {
    // Both switches are global; left on, they would make a later headless test open windows or
    // message boxes.
    platform::shell::SetPresented(false);
    platform::shell::SetTellViewerFailures(false);
  }
  testing_support::TempDir dir_;
  testing_support::ScopedEnv root_;
};

TEST_F(Process, HeadlessTheHelpViewerIsLoggedAndCountsAsStarted) {
  EXPECT_TRUE(Start(u"peghelp", u"file:qn_map.htm#Main_Contents"));
  // A full path, capitals and the .EXE ending still name the same viewer.
  EXPECT_TRUE(Start(u"\\Windows\\PEGHELP.EXE", u"file:qn_find.htm#Main_Contents"));
  EXPECT_FALSE(Start(u"notes", u"x"));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(Start(nullptr, nullptr));
  const auto log = platform::shell::ProcessRequests();
  // Failed starts are logged as well, even the one with a null image, so four calls give four
  // entries.
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[0].image, u"peghelp");
  EXPECT_EQ(log[0].commandLine, u"file:qn_map.htm#Main_Contents");
  EXPECT_TRUE(log[0].started);
  EXPECT_TRUE(log[1].started);
  EXPECT_FALSE(log[2].started);
  EXPECT_FALSE(log[3].started);
}

TEST_F(Process, PresentedThePageOpensInTheViewerWhenItIsThereAndNotOtherwise) {
  std::filesystem::create_directories(dir_.path() / "Windows");
  // The temporary stream closes at the end of the statement, so the page is complete on disk
  // before the viewer reads it.
  std::ofstream(dir_.path() / "Windows" / "qn_map.htm") << "<html><title>The map</title></html>";
  // This page really exists, one level above Windows, so the failure of "..\\qn_top.htm" below
  // comes from where it lies and not from a missing file.
  std::ofstream(dir_.path() / "qn_top.htm") << "<html></html>";
  platform::shell::SetPresented(true);
  ui::test::App app;

  BOOL started = FALSE;
  // Letter case as the device ignores it.
  app.run([&] { started = Start(u"peghelp", u"file:QN_MAP.htm#Main_Contents"); });
  EXPECT_TRUE(started);
  HWND viewer = platform::shell::HelpViewerWindow();
  ASSERT_NE(viewer, nullptr);
  // The page is what stands between "file:" and "#", in the letter case of the command line,
  // though the file on disk is qn_map.htm.
  EXPECT_EQ(platform::shell::HelpViewerPage(), u"QN_MAP.htm");
  EXPECT_EQ(app.text(viewer), u"The map");

  const char16_t* failures[] = {
      u"file:qn_gps_log.htm#Main_Contents",   // not there
      u"file:..\\qn_top.htm#Main_Contents",  // outside the folder
      u"file:#Main_Contents",                 // no page
  };
  for (const char16_t* commandLine : failures) {
    SCOPED_TRACE(platform::ToUtf8(commandLine));
    app.run([&] { started = Start(u"peghelp", commandLine); });
    EXPECT_FALSE(started);
    EXPECT_EQ(platform::shell::HelpViewerPage(), u"QN_MAP.htm") << "the viewer keeps its page";
  }
  const auto log = platform::shell::ProcessRequests();
  // One page opened and three failed.
  ASSERT_EQ(log.size(), 4u);
  EXPECT_TRUE(log[0].started);
  for (std::size_t i = 1; i < log.size(); ++i) EXPECT_FALSE(log[i].started) << i;
  app.run([&] { DestroyWindow(viewer); });
}

// The program says nothing when help will not open; in the presenter's run
// the stand-in tells the user which page and why, and the start still
// fails.
TEST_F(Process, APageThatWillNotOpenIsToldToTheUserWhenAsked) {
  std::filesystem::create_directories(dir_.path() / "Windows");
  std::ofstream(dir_.path() / "Windows" / "qn_map.htm") << "<html></html>";
  platform::shell::SetPresented(true);
  platform::shell::SetTellViewerFailures(true);

  struct Case {
    const char16_t* commandLine;
    std::u16string told;  // empty: the page opens and nothing is shown
  };
  const Case cases[] = {
      {u"file:qn_map.htm#Main_Contents", u""},
      {u"file:qn_gps_log.htm#Main_Contents",
       u"Can not open help page qn_gps_log.htm.\nThe page is not in the \\Windows folder."},
  };
  ui::test::App app;
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::ToUtf8(c.commandLine));
    // -1 is neither TRUE nor FALSE, so it shows whether Start has returned yet.
    BOOL started = -1;
    DWORD error = 0;
    app.run([&] {
      started = Start(u"peghelp", c.commandLine);
      // Read straight after Start and in the same callback, before other calls can change the last
      // error.
      error = GetLastError();
    });
    const auto box = app.topModal();
    if (c.told.empty()) {
      EXPECT_FALSE(box.has_value());
      EXPECT_TRUE(started);
      continue;
    }
    ASSERT_TRUE(box.has_value());
    EXPECT_TRUE(box->messageBox);
    EXPECT_EQ(box->caption, u"Help");
    EXPECT_EQ(box->text, c.told);
    EXPECT_EQ(started, -1) << "the start returns once the box is answered";
    // The callback is still waiting inside Start for the box. Answering lets it finish, and only
    // then do started and error hold their results.
    app.answer(IDOK);
    EXPECT_FALSE(started);
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  }
  app.run([] { DestroyWindow(platform::shell::HelpViewerWindow()); });
}

}  // namespace
