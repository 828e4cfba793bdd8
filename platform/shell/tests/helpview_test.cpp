// The help viewer: its page reader, and its window following links, going
// back, scrolling and closing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/helpview.h"
#include "platform/shell.h"
#include "platform/ui_screen.h"
#include "platform/wtext.h"
#include "testing/tempdir.h"
#include "ui/test_app.h"

namespace {

using platform::shell::HelpBlock;
using platform::shell::HelpPage;
using platform::shell::ParseHelpPage;
using Kind = HelpBlock::Kind;

// A block written as text: "h1:", "p:", "li1:" or "li1#3:" before its runs;
// a link's run as "[text->href]", a bold run as "*text*".
std::string Show(const HelpBlock& b) {
  std::string out = b.kind == Kind::kHeading     ? "h" + std::to_string(b.level)
                    : b.kind == Kind::kParagraph ? std::string("p")
                                                 : "li" + std::to_string(b.level);
  // A number of 0 means the item is not numbered, so only items of an ordered list get the "#"
  // part.
  if (b.number) out += "#" + std::to_string(b.number);
  out += ":";
  for (const auto& r : b.runs) {
    const std::string text = platform::ToUtf8(r.text);
    // The link form comes first, so a bold run inside a link is written as a link only. In a
    // heading bold is not marked at all.
    if (!r.href.empty()) out += "[" + text + "->" + platform::ToUtf8(r.href) + "]";
    else if (r.bold && b.kind != Kind::kHeading) out += "*" + text + "*";
    else out += text;
  }
  return out;
}

// One string to a block, so a failed comparison prints the page in a form that can be read.
std::vector<std::string> Blocks(const HelpPage& page) {
  std::vector<std::string> out;
  for (const auto& b : page.blocks) out.push_back(Show(b));
  return out;
}

TEST(HelpPageReader, ReadsTheHtmlThePagesUse) {
  struct Case {
    const char* what;
    const char* html;
    const char* title;
    std::vector<std::string> blocks;
  };
  // White space shrinks to one space, across line breaks too, and a space before a link or bold
  // run belongs to that run: "One <a>link</a>" gives "One" and " link". Items of an inner list
  // become blocks of their own at level 2, after the outer item's text. An anchor with only a name
  // is plain text, a br starts a new block, and an entity that is not known stays as written.
  const Case cases[] = {
      {"a page as the pages are written",
       "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>GPS  Monitor</title></head><body>\n"
       "<h1><a name=\"Main_Contents\" id=\"Main_Contents\">GPS Monitor</a></h1>\n"
       "<p>Shows the\n   messages.</p><p><a href=\"qn_contents.htm#Main_Contents\">Contents</a></p></body></html>",
       "GPS Monitor",
       {"h1:GPS Monitor", "p:Shows the messages.", "p:[Contents->qn_contents.htm#Main_Contents]"}},
      {"lists, nested and numbered, and a link inside the text",
       "<ul><li>One <a href='a.htm'>link</a> here</li><li>Two<ol><li>x</li><li>y</li></ol></li></ul>",
       "",
       {"li1:One[ link->a.htm] here", "li1:Two", "li2#1:x", "li2#2:y"}},
      {"entities, bold, a line break and unknown tags",
       "<P>a &amp; b &lt;c&gt; &#65;&#x42; &bogus; &</P><p>x <B>bold</B><br>next <span>kept</span></p>",
       "",
       {"p:a & b <c> AB &bogus; &", "p:x* bold*", "p:next kept"}},
      {"no title: the first heading", "<h2>Sky View</h2><p>t</p>", "Sky View", {"h2:Sky View", "p:t"}},
      {"a comment, a script and an unfinished tag", "<p>a<!-- <p>no</p> --></p><script>x<y</script><p>b<a href=",
       "", {"p:a", "p:b"}},
      {"nothing", "", "", {}},
  };
  for (const Case& c : cases) {
    // Names the case in any failure from the checks below, which are the same lines for the whole
    // table.
    SCOPED_TRACE(c.what);
    const HelpPage page = ParseHelpPage(c.html);
    EXPECT_EQ(platform::ToUtf8(page.title), c.title);
    EXPECT_EQ(Blocks(page), c.blocks);
  }
}

TEST(HelpPageReader, LinksAndThePagesTheyName) {
  // The bold word splits the text of the first link, yet its address must be listed once.
  const HelpPage page = ParseHelpPage(
      "<p><a href='a.htm#Main_Contents'>A <b>bold</b> link</a> <a href='#top'>up</a> <a href='../x.htm'>out</a> "
      "<a href='file:b.htm'>b</a> <a href='http://example.invalid/c.htm'>web</a></p>");
  const std::vector<std::u16string> links = platform::shell::HelpPageLinks(page);
  ASSERT_EQ(links, (std::vector<std::u16string>{u"a.htm#Main_Contents", u"#top", u"../x.htm", u"file:b.htm",
                                                u"http://example.invalid/c.htm"}));
  std::vector<std::u16string> pages;
  for (const auto& l : links) pages.push_back(platform::shell::HelpLinkPage(l));
  // A plain file name loses "file:" and its anchor. An anchor alone, a path that leaves the folder
  // and a web address all give an empty name, so there is no page to open for them.
  EXPECT_EQ(pages, (std::vector<std::u16string>{u"a.htm", u"", u"", u"b.htm", u""}));
}

// A root with three pages: the first links the second, a missing page and a
// long paragraph to scroll.
class HelpViewer : public ::testing::Test {
 protected:
  // root_ can be built from dir_ because dir_ is declared before it.
  HelpViewer() : root_("QARN_HANDHELD_ROOT", dir_.str()) {
    const auto windows = dir_.path() / "Windows";
    std::filesystem::create_directories(windows);
    std::string words;
    // Two hundred words make the page taller than the window, which keeps the last link out of
    // sight until the page is scrolled.
    for (int i = 0; i < 200; ++i) words += "word" + std::to_string(i) + " ";
    std::ofstream(windows / "one.htm") << "<title>First page</title><h1>First</h1><p>Go to <a href='two.htm#Main_Contents'>"
                                          "the second page</a> or <a href='gone.htm'>a missing one</a>.</p><p>"
                                       << words << "</p><p><a href='two.htm'>Last link</a></p>";
    std::ofstream(windows / "two.htm") << "<h1>Second</h1><ul><li><a href='one.htm'>Back to the first</a></li></ul>";
    // Without this CreateProcessW would only log the request and report success, and no viewer
    // would open.
    platform::shell::SetPresented(true);
  }
  ~HelpViewer() override {
    // Runs before the members are destroyed, so app_ is still there to close a viewer that a test
    // left open.
    app_.run([] {
      if (HWND v = platform::shell::HelpViewerWindow()) DestroyWindow(v);
    });
    // The flag is shared by the whole process, so it is put back for the tests that follow.
    platform::shell::SetPresented(false);
  }

  // Goes in by the same call the program makes for help. The result is not looked at here, so a
  // test checks the viewer itself.
  void Open(const char16_t* commandLine) {
    app_.run([commandLine] {
      PROCESS_INFORMATION pi{};
      CreateProcessW(u"peghelp", commandLine, nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &pi);
    });
  }
  // Taps the first link to `href` on screen; false when none shows.
  bool TapLink(const std::u16string& href) {
    for (const auto& l : platform::shell::HelpViewerLinks()) {
      if (l.href != href) continue;
      // The middle of the link's box: one reaching from 10 to 50 across is tapped at 30.
      app_.tap((l.box.left + l.box.right) / 2, (l.box.top + l.box.bottom) / 2);
      return true;
    }
    return false;
  }
  void TapBack() {
    RECT r{};
    // A failed ASSERT returns from TapBack only; the calling test runs on.
    ASSERT_TRUE(platform::shell::HelpViewerBackRect(&r));
    app_.tap((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }

  // The order matters: app_ is destroyed first, while the root and its pages are still in place.
  testing_support::TempDir dir_;
  testing_support::ScopedEnv root_;
  ui::test::App app_;
};

TEST_F(HelpViewer, FollowsLinksAndGoesBack) {
  Open(u"file:one.htm#Main_Contents");
  HWND viewer = platform::shell::HelpViewerWindow();
  ASSERT_NE(viewer, nullptr);
  EXPECT_EQ(platform::ui::Screen::Foreground(), viewer);
  // The window takes its text from the page's title.
  EXPECT_EQ(app_.text(viewer), u"First page");

  ASSERT_TRUE(TapLink(u"two.htm#Main_Contents"));
  EXPECT_EQ(platform::shell::HelpViewerPage(), u"two.htm");
  // Checked on the same handle as before: a link changes the page inside the one window. This page
  // has no title, so its first heading is used.
  EXPECT_EQ(app_.text(viewer), u"Second");
  EXPECT_EQ(platform::shell::HelpViewerBackDepth(), 1);
  ASSERT_TRUE(TapLink(u"one.htm"));
  // Going to the page just left by a link is a step forward, not a step back, so the depth grows
  // to 2.
  EXPECT_EQ(platform::shell::HelpViewerBackDepth(), 2);
  // The pages shown were one, two, one: the first Back gives two.htm, the second one.htm, and the
  // depth falls from 2 to 0.
  TapBack();
  TapBack();
  EXPECT_EQ(platform::shell::HelpViewerPage(), u"one.htm");
  EXPECT_EQ(platform::shell::HelpViewerBackDepth(), 0);
  TapBack();  // nothing further back
  EXPECT_EQ(platform::shell::HelpViewerPage(), u"one.htm");

  // A dead link shows a page that says so; Back returns.
  ASSERT_TRUE(TapLink(u"gone.htm"));
  EXPECT_EQ(platform::shell::HelpViewerPage(), u"gone.htm");
  EXPECT_TRUE(platform::shell::HelpViewerLinks().empty());
  // The key does what a tap on Back does.
  app_.key(VK_BACK);
  EXPECT_EQ(platform::shell::HelpViewerPage(), u"one.htm");
}

TEST_F(HelpViewer, ALongPageScrollsToItsLastLinkAndATapOnTextDoesNothing) {
  Open(u"file:one.htm");
  // Only links on screen can be tapped, so false here shows that the page really needs scrolling.
  EXPECT_FALSE(TapLink(u"two.htm")) << "the last link starts below the window";
  app_.tap(120, 200);  // plain text
  EXPECT_EQ(platform::shell::HelpViewerPage(), u"one.htm");
  // A drag up moves the text up; the drag follows no link.
  for (int i = 0; i < 6 && !TapLink(u"two.htm"); ++i) app_.drag(120, 260, 120, 80, 6);
  // Each drag goes 180 pixels up, and the link is tried before each one, six times at most.
  // Getting here shows that the scrolling brought the last link into reach.
  EXPECT_EQ(platform::shell::HelpViewerPage(), u"two.htm");
}

TEST_F(HelpViewer, OkAndEscapeCloseItAndTheKeyboardGoesBack) {
  HWND owner = nullptr;
  app_.run([&] {
    // Stands for the window help was asked from: it has the foreground and the focus before the
    // viewer opens, and must get both back.
    owner = CreateWindowExW(0, u"STATIC", u"Owner", WS_POPUP | WS_VISIBLE, 0, 26, 240, 268, nullptr, nullptr,
                            nullptr, nullptr);
    SetForegroundWindow(owner);
    SetFocus(owner);
  });
  struct Case {
    const char* what;
    std::function<void()> close;
  };
  const Case cases[] = {
      {"ok on the navigation bar", [&] { app_.tap(220, 13); }},
      {"Escape", [&] { app_.key(VK_ESCAPE); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Opened anew in each round, since the round before has closed it.
    Open(u"file:two.htm");
    ASSERT_NE(platform::shell::HelpViewerWindow(), nullptr);
    EXPECT_TRUE(platform::ui::Screen::HasDoneButton(platform::shell::HelpViewerWindow()));
    c.close();
    EXPECT_EQ(platform::shell::HelpViewerWindow(), nullptr);
    // Closing must return the foreground as well as the focus; with only one of them back, keys
    // would not reach the window the user sees.
    EXPECT_EQ(platform::ui::Screen::Foreground(), owner);
    EXPECT_EQ(app_.read<HWND>([] { return GetFocus(); }), owner);
  }
  // Destroyed through app_, like its creation, because a window can be destroyed only by the
  // thread that made it.
  app_.run([&] { DestroyWindow(owner); });
}

}  // namespace
