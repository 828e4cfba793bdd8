// Process start: the help viewer logged headless, and in a presented run
// the page opened by the desktop's viewer when it is there.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/lasterror.h"
#include "platform/shell.h"
#include "platform/wtext.h"
#include "testing/tempdir.h"
#include "ui/test_app.h"

namespace {

BOOL Start(const char16_t* image, const char16_t* commandLine) {
  PROCESS_INFORMATION pi{reinterpret_cast<HANDLE>(1), reinterpret_cast<HANDLE>(1), 1, 1};
  const BOOL ok = CreateProcessW(image, commandLine, nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &pi);
  EXPECT_EQ(pi.hProcess, nullptr);
  return ok;
}

class Process : public ::testing::Test {
 protected:
  Process() : root_("QARN_HANDHELD_ROOT", dir_.str()) { platform::shell::ClearProcessRequests(); }
  ~Process() override {
    platform::shell::SetPresented(false);
    platform::shell::SetTellViewerFailures(false);
    platform::shell::SetPageViewer("xdg-open");
  }
  testing_support::TempDir dir_;
  testing_support::ScopedEnv root_;
};

TEST_F(Process, HeadlessTheHelpViewerIsLoggedAndCountsAsStarted) {
  EXPECT_TRUE(Start(u"peghelp", u"file:qn_map.htm#Main_Contents"));
  EXPECT_TRUE(Start(u"\\Windows\\PEGHELP.EXE", u"file:qn_find.htm#Main_Contents"));
  EXPECT_FALSE(Start(u"notes", u"x"));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(Start(nullptr, nullptr));
  const auto log = platform::shell::ProcessRequests();
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[0].image, u"peghelp");
  EXPECT_EQ(log[0].commandLine, u"file:qn_map.htm#Main_Contents");
  EXPECT_TRUE(log[0].started);
  EXPECT_TRUE(log[1].started);
  EXPECT_FALSE(log[2].started);
  EXPECT_FALSE(log[3].started);
}

TEST_F(Process, PresentedThePageOpensWhenItIsThereAndNotOtherwise) {
  std::filesystem::create_directories(dir_.path() / "Windows");
  std::ofstream(dir_.path() / "Windows" / "qn_map.htm") << "<html></html>";
  std::ofstream(dir_.path() / "qn_top.htm") << "<html></html>";
  // A viewer of our own that writes down what it was asked to open.
  const auto opened = dir_.path() / "opened";
  const auto viewer = dir_.path() / "viewer";
  std::ofstream(viewer) << "#!/bin/sh\necho \"$1\" > " << opened.string() << ".part && mv " << opened.string()
                        << ".part " << opened.string() << "\n";
  std::filesystem::permissions(viewer, std::filesystem::perms::owner_all);
  const auto notProgram = dir_.path() / "not-a-program";
  std::ofstream(notProgram) << "text";
  platform::shell::SetPresented(true);
  platform::shell::SetPageViewer(viewer.string());

  ASSERT_TRUE(Start(u"peghelp", u"file:QN_MAP.htm#Main_Contents"));  // letter case as the device ignores it
  std::string got;
  for (int i = 0; i < 500 && got.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(opened);
    std::getline(in, got);
  }
  EXPECT_EQ(got, (dir_.path() / "Windows" / "qn_map.htm").string());

  struct Case {
    const char* what;
    const char16_t* commandLine;
    std::string viewer;
  };
  const Case failures[] = {
      {"a page that is not there", u"file:qn_gps_log.htm#Main_Contents", viewer.string()},
      {"a page outside the folder", u"file:..\\qn_top.htm#Main_Contents", viewer.string()},
      {"no page", u"file:#Main_Contents", viewer.string()},
      {"a viewer that is not there", u"file:qn_map.htm", (dir_.path() / "missing").string()},
      {"a viewer that will not run", u"file:qn_map.htm", notProgram.string()},
      {"no viewer on the path", u"file:qn_map.htm", "qarn-no-such-viewer"},
  };
  for (const Case& c : failures) {
    SCOPED_TRACE(c.what);
    platform::shell::SetPageViewer(c.viewer);
    EXPECT_FALSE(Start(u"peghelp", c.commandLine));
  }
  const auto log = platform::shell::ProcessRequests();
  ASSERT_EQ(log.size(), 7u);
  EXPECT_TRUE(log[0].started);
  for (std::size_t i = 1; i < log.size(); ++i) EXPECT_FALSE(log[i].started) << i;
}

// The program says nothing when help will not open; in the presenter's run
// the stand-in viewer tells the user which page and why, and the start
// still fails.
TEST_F(Process, APageThatWillNotOpenIsToldToTheUserWhenAsked) {
  std::filesystem::create_directories(dir_.path() / "Windows");
  std::ofstream(dir_.path() / "Windows" / "qn_map.htm") << "<html></html>";
  const auto viewer = dir_.path() / "viewer";
  std::ofstream(viewer) << "#!/bin/sh\nexit 0\n";
  std::filesystem::permissions(viewer, std::filesystem::perms::owner_all);
  const auto notProgram = dir_.path() / "not-a-program";
  std::ofstream(notProgram) << "text";
  platform::shell::SetPresented(true);
  platform::shell::SetTellViewerFailures(true);

  struct Case {
    const char16_t* commandLine;
    std::string viewer;
    std::u16string told;  // empty: the page opens and nothing is shown
  };
  const Case cases[] = {
      {u"file:qn_map.htm#Main_Contents", viewer.string(), u""},
      {u"file:qn_gps_log.htm#Main_Contents", viewer.string(),
       u"Can not open help page qn_gps_log.htm.\nThe page is not in the \\Windows folder."},
      {u"file:qn_map.htm#Main_Contents", "xdg-open-not-here",
       u"Can not open help page qn_map.htm.\nThe desktop viewer xdg-open-not-here was not found."},
      {u"file:qn_map.htm#Main_Contents", notProgram.string(),
       u"Can not open help page qn_map.htm.\nThe desktop viewer " + platform::FromUtf8(notProgram.string()) +
           u" would not run."},
  };
  ui::test::App app;
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::ToUtf8(c.commandLine) + " with " + c.viewer);
    platform::shell::SetPageViewer(c.viewer);
    BOOL started = -1;
    DWORD error = 0;
    app.run([&] {
      started = Start(u"peghelp", c.commandLine);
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
    app.answer(IDOK);
    EXPECT_FALSE(started);
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  }
}

}  // namespace
