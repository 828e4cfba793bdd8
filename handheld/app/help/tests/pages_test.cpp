// The help pages as a reader meets them: each topic's page opens in the
// viewer and is the page of the screen that asked for it, every page can be
// reached from the contents, and no link leads nowhere.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>

#include "platform/helpview.h"
#include "platform/shell.h"
#include "platform/wtext.h"
#include "shell/help.h"
#include "testing/tempdir.h"
#include "ui/test_app.h"

namespace {

namespace fs = std::filesystem;

std::map<std::u16string, platform::shell::HelpPage> ReadPages() {
  std::map<std::u16string, platform::shell::HelpPage> pages;
  for (const auto& entry : fs::directory_iterator(HELP_DIR)) {
    if (entry.path().extension() != ".htm") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string html{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    pages[platform::FromUtf8(entry.path().filename().string())] = platform::shell::ParseHelpPage(html);
  }
  return pages;
}

TEST(HelpPages, EveryPageIsReachableFromTheContentsAndNoLinkIsDead) {
  const auto pages = ReadPages();
  ASSERT_TRUE(pages.count(u"qn_contents.htm"));
  std::set<std::u16string> reached{u"qn_contents.htm"};
  std::vector<std::u16string> todo{u"qn_contents.htm"};
  while (!todo.empty()) {
    const std::u16string name = todo.back();
    todo.pop_back();
    const auto& page = pages.at(name);
    EXPECT_FALSE(page.title.empty()) << platform::ToUtf8(name);
    for (const std::u16string& href : platform::shell::HelpPageLinks(page)) {
      const std::u16string target = platform::shell::HelpLinkPage(href);
      if (target.empty() && !href.empty() && href[0] == u'#') continue;
      EXPECT_TRUE(pages.count(target)) << platform::ToUtf8(name) << " links " << platform::ToUtf8(href);
      if (pages.count(target) && reached.insert(target).second) todo.push_back(target);
    }
  }
  for (const auto& [name, page] : pages) EXPECT_TRUE(reached.count(name)) << platform::ToUtf8(name) << " is not reachable";
  // Every page but the contents leads back to it.
  for (const auto& [name, page] : pages) {
    if (name == u"qn_contents.htm") continue;
    const auto links = platform::shell::HelpPageLinks(page);
    EXPECT_NE(std::find(links.begin(), links.end(), u"qn_contents.htm#Main_Contents"), links.end())
        << platform::ToUtf8(name);
  }
}

// Each help topic, as the main window, the menu and the dialogs pass it,
// with the caption of the screen that passes it: the page that opens is
// about that screen.
TEST(HelpPages, EachTopicOpensThePageOfItsScreenInTheViewer) {
  testing_support::TempDir dir;
  testing_support::ScopedEnv root("QARN_HANDHELD_ROOT", dir.str());
  fs::create_directories(dir.path() / "Windows");
  for (const auto& entry : fs::directory_iterator(HELP_DIR))
    if (entry.path().extension() == ".htm") fs::copy_file(entry.path(), dir.path() / "Windows" / entry.path().filename());
  platform::shell::SetPresented(true);
  ui::test::App app;
  const std::map<int, std::u16string> screens{
      {0, u"The map"},          {1, u"Data"},          {2, u"Find"},          {3, u"Find"},
      {4, u"Find"},             {5, u"GPS Channel Info"}, {6, u"GPS Settings"}, {7, u"GPS Logging"},
      {8, u"GPS Log Info"},     {9, u"Monitor GPS"},   {10, u"GPS Sky View"}, {11, u"Sun/Moon"},
      {12, u"QarnHH Help"},     {13, u"Preferences"},  {14, u"Create Route"}, {15, u"Directions"},
      {16, u"Select Track"},
  };
  for (const auto& [topic, caption] : screens) {
    SCOPED_TRACE("topic " + std::to_string(topic));
    BOOL started = FALSE;
    app.run([&, topic = topic] { started = ShowHelpTopic(nullptr, topic); });
    EXPECT_TRUE(started);
    HWND viewer = platform::shell::HelpViewerWindow();
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(platform::shell::HelpViewerPage(), qarnhh::HelpTopicPage(topic));
    EXPECT_EQ(app.text(viewer), caption);
    app.run([viewer] { DestroyWindow(viewer); });
  }
  platform::shell::SetPresented(false);
}

}  // namespace
