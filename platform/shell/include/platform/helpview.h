// The handheld's help viewer, our own: a window over the screen that shows
// one page of the \Windows folder (short HTML: headings, paragraphs, lists,
// links), follows a link when it is tapped and goes back with "Back". The
// help viewer's start (CreateProcessW of "peghelp") opens it in a presented
// run; the page reader is also used on its own by the pages' tests.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/ui.h"

namespace platform::shell {

// A page read from its HTML. Tags other than the ones below are dropped and
// their text kept; <head>, <script> and <style> are dropped whole. Entities
// &amp; &lt; &gt; &quot; &apos; &nbsp; and &#N; / &#xN; are decoded, white
// space is folded.
struct HelpRun {
  std::u16string text;
  std::u16string href;  // empty outside <a href>
  bool bold = false;    // <b>, <strong>, and every heading
};
struct HelpBlock {
  enum class Kind { kHeading, kParagraph, kItem };
  Kind kind = Kind::kParagraph;
  int level = 0;   // heading 1-6; list depth (1 for a top-level item)
  int number = 0;  // the item's number in an <ol>, 0 in a <ul>
  std::vector<HelpRun> runs;
};
struct HelpPage {
  std::u16string title;  // <title>, else the first heading
  std::vector<HelpBlock> blocks;
};
HelpPage ParseHelpPage(std::string_view html);

// Every link target of a page, in order, as written.
std::vector<std::u16string> HelpPageLinks(const HelpPage& page);
// The page file a link names: the text before '#', as long as it is a plain
// file name (no folder, no scheme); empty for a link within the page or one
// that leaves the \Windows folder.
std::u16string HelpLinkPage(std::u16string_view href);

// Test aids for the viewer window (null / empty / false when it is not open).
HWND HelpViewerWindow();
// The page it shows, as named (the file name), and its back history's depth.
std::u16string HelpViewerPage();
int HelpViewerBackDepth();
// The links on screen: target and box in screen coordinates.
struct HelpViewerLink {
  std::u16string href;
  RECT box;
};
std::vector<HelpViewerLink> HelpViewerLinks();
// The screen box of the viewer's "Back" button. "ok" on the navigation bar
// (IDOK) and Escape close the viewer.
bool HelpViewerBackRect(RECT* screen);

}  // namespace platform::shell
