// The help viewer's window: one at a time, between the navigation bar and
// the strip, a "Back" button over the page, the page's text wrapped to the
// width, links in blue and underlined. A tap on a link opens its page, a
// drag scrolls, "ok" in the navigation bar or Escape closes it.
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "helpwindow.h"
#include "platform/files.h"
#include "platform/helpview.h"
#include "platform/ui_screen.h"
#include "platform/wtext.h"

using platform::ui::Screen;

namespace platform::shell {
namespace {

// Shows one help page at a time in a popup window and keeps the state of that one viewer in a
// single record behind a mutex. OpenHelpViewer makes or reuses the window and hands the page name
// to Show, which reads and parses the file and has Layout turn it into positioned pieces of text.
// Painting, tapping and the link query then work from those pieces and the scroll offset, not from
// the parsed page. Links and "Back" come round to Show again, with a stack of page names between
// them. Destroying the window resets the record, so the next open starts empty.
constexpr char16_t kViewerClass[] = u"HelpViewer";
constexpr int kButtonRow = 22;
constexpr int kBackWidth = 56;
constexpr int kMargin = 6;
constexpr int kIndent = 14;
constexpr int kLineStep = 16;  // a key press scrolls this far
// The pen has to move more than this many pixels in either direction before a tap becomes a drag,
// so 4 pixels still taps and 5 drags.
constexpr int kDragSlop = 4;
constexpr COLORREF kFace = RGB(214, 214, 214);
constexpr COLORREF kLink = RGB(0, 0, 192);

// A piece of text placed on the page (page coordinates: 0 at the top of the
// text area, before scrolling).
struct Piece {
  // The text may begin with the spaces that stood before the word, and width includes them. While
  // Layout is filling a line, y is provisional; it is set again when the line is finished.
  std::u16string text;
  int font = 0;
  int x = 0, y = 0, width = 0, height = 0;
  std::u16string href;
  bool joined = false;  // continues the link of the piece before it on the line
};

// Read and changed with g_mutex held. The pieces belong to the page last passed to Show, and
// pressed, dragged, down and downScroll describe one pen stroke from button down to button up.
struct Viewer {
  HWND hwnd = nullptr;
  HWND returnTo = nullptr;  // the window that had the keyboard before
  std::u16string page;      // file name as asked
  // The most recently left page is at the end. Entries are names, not parsed pages, so going back
  // reads the file again and starts at its top.
  std::vector<std::u16string> back;
  std::vector<Piece> pieces;
  int height = 0;  // of the laid-out page
  int scroll = 0;
  POINT down{};
  int downScroll = 0;
  bool pressed = false;
  bool dragged = false;
};

// Recursive, so a thread that already holds it can enter a handler that locks it again without
// blocking on itself.
std::recursive_mutex g_mutex;
Viewer& V() {
  static auto* v = new Viewer;
  return *v;
}

// Fonts: 0 text, 1 bold text, 2 first heading, 3 second heading.
HFONT Font(int which) {
  // Made once and kept for the life of the process, because both Layout and Paint need the same
  // fonts: a piece's width is right only if it is drawn in the font it was measured in. The
  // negative heights ask for character height in pixels rather than cell height.
  static HFONT fonts[4] = {};
  static std::once_flag once;
  std::call_once(once, [] {
    const int heights[4] = {-12, -12, -16, -14};
    for (int i = 0; i < 4; ++i) {
      LOGFONTW lf{};
      lf.lfHeight = heights[i];
      lf.lfWeight = i == 0 ? FW_NORMAL : FW_BOLD;
      fonts[i] = CreateFontIndirectW(&lf);
    }
  });
  return fonts[std::clamp(which, 0, 3)];
}

int FontOf(const HelpBlock& b, const HelpRun& r) {
  // A heading's level decides the font and its runs' bold flag is ignored: level 1 gives font 2,
  // level 2 gives font 3, and any other level gives font 1, the bold text font.
  if (b.kind == HelpBlock::Kind::kHeading) return b.level == 1 ? 2 : b.level == 2 ? 3 : 1;
  return r.bold ? 1 : 0;
}

// Leaves the measured font selected in the DC, so callers put the original font back before they
// release the DC.
SIZE Measure(HDC dc, int font, std::u16string_view text) {
  SelectObject(dc, Font(font));
  SIZE s{};
  GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &s);
  return s;
}

// The height the text shows in.
int TextArea() { return Screen::kHeight - 2 * Screen::kBarHeight - kButtonRow; }

// Lays the page out in the width: words wrapped at spaces, a word wider
// than the line cut where it fills it.
void Layout(Viewer& v, const HelpPage& page) {
  v.pieces.clear();
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ oldFont = SelectObject(dc, Font(0));
  const int right = Screen::kWidth - kMargin;
  int y = kMargin;
  for (const HelpBlock& b : page.blocks) {
    // Items are indented by level: level 1 starts at 6 + 14 = 20 and level 2 at 34. Other blocks
    // start at the margin, 6.
    const int left = kMargin + (b.kind == HelpBlock::Kind::kItem ? kIndent * b.level : 0);
    int x = left;
    int lineHeight = Measure(dc, 0, u"Ag").cy;
    std::size_t lineStart = v.pieces.size();
    // Ends the current line: its pieces get their final y, y moves down by the tallest font met on
    // the line, and the next line starts at the left edge with the height of plain text. Later
    // pieces are told apart from finished ones by lineStart.
    auto newLine = [&] {
      for (std::size_t i = lineStart; i < v.pieces.size(); ++i) v.pieces[i].y = y;
      y += lineHeight;
      x = left;
      lineHeight = Measure(dc, 0, u"Ag").cy;
      lineStart = v.pieces.size();
    };
    if (b.kind == HelpBlock::Kind::kItem) {
      const std::u16string mark = b.number > 0 ? platform::FromUtf8(std::to_string(b.number) + ".") : u"\u2022";
      const SIZE s = Measure(dc, 0, mark);
      // The number or bullet hangs in the indent, ending 4 pixels before the text. It doesn't move
      // x, so the first word still counts as the start of the line and loses its leading spaces.
      v.pieces.push_back({mark, 0, left - s.cx - 4, y, static_cast<int>(s.cx), static_cast<int>(s.cy), {}});
    }
    for (const HelpRun& r : b.runs) {
      const int font = FontOf(b, r);
      lineHeight = std::max<int>(lineHeight, Measure(dc, font, u"Ag").cy);
      std::size_t i = 0;
      while (i < r.text.size()) {
        // The next word with the spaces before it.
        std::size_t end = i;
        while (end < r.text.size() && r.text[end] == u' ') ++end;
        while (end < r.text.size() && r.text[end] != u' ') ++end;
        std::u16string word = r.text.substr(i, end - i);
        // Spaces at the start of a line are dropped. For a word of spaces alone the search gives
        // npos, which erases it entirely, and the empty word is not stored below.
        if (x == left) word.erase(0, word.find_first_not_of(u' '));
        SIZE s = Measure(dc, font, word);
        // The test x > left keeps a word that is too wide for any line from wrapping again and
        // again; it stays on its empty line and is cut by the loop that follows.
        if (x + s.cx > right && x > left) {
          newLine();
          // newLine has just set the height back to that of plain text, so the run's own font has
          // to be counted again for the new line.
          lineHeight = std::max<int>(lineHeight, Measure(dc, font, u"Ag").cy);
          word.erase(0, word.find_first_not_of(u' '));
          s = Measure(dc, font, word);
        }
        while (x + s.cx > right && word.size() > 1) {
          // Too wide for a line of its own: as much as fits, then the rest.
          std::size_t fit = word.size() - 1;
          while (fit > 1 && x + Measure(dc, font, std::u16string_view(word).substr(0, fit)).cx > right) --fit;
          const std::u16string head = word.substr(0, fit);
          const SIZE hs = Measure(dc, font, head);
          v.pieces.push_back({head, font, x, y, static_cast<int>(hs.cx), static_cast<int>(hs.cy), r.href});
          newLine();
          word = word.substr(fit);
          s = Measure(dc, font, word);
        }
        if (!word.empty()) {
          // Words of one link on one line are separate pieces. In a link "read more", "read" is
          // not joined and " more" is, which lets Paint carry the underline across the space
          // between them. The check against lineStart keeps a link that wraps from joining the
          // line above.
          const bool joined = !r.href.empty() && v.pieces.size() > lineStart && v.pieces.back().href == r.href;
          v.pieces.push_back({word, font, x, y, static_cast<int>(s.cx), static_cast<int>(s.cy), r.href, joined});
          x += static_cast<int>(s.cx);
        }
        i = end;
      }
    }
    // Runs for a block without text too, so an empty block still takes the height of one line.
    newLine();
    y += b.kind == HelpBlock::Kind::kItem ? 2 : 6;
  }
  v.height = y;
  SelectObject(dc, oldFont);
  DeleteDC(dc);
}

HelpPage MissingPage(const std::u16string& page) {
  HelpPage p;
  p.title = u"Help";
  HelpBlock b;
  b.runs.push_back({u"Can not open help page " + (page.empty() ? std::u16string(u"(none)") : page) + u".", {}, false});
  p.blocks.push_back(b);
  b.runs = {{u"The page is not in the \\Windows folder.", {}, false}};
  p.blocks.push_back(b);
  return p;
}

// Shows the page (a missing one as a page that says so). Lock held.
void Show(Viewer& v, const std::u16string& page) {
  const std::string file = HelpPageFile(page);
  HelpPage parsed;
  if (file.empty()) {
    parsed = MissingPage(page);
  } else {
    std::ifstream in(file, std::ios::binary);
    const std::string html{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    parsed = ParseHelpPage(html);
  }
  // A missing page is recorded under the name asked for as well, so a link followed from elsewhere
  // and then "Back" work the same whether or not the file was there.
  v.page = page;
  v.scroll = 0;
  Layout(v, parsed);
  SetWindowTextW(v.hwnd, parsed.title.empty() ? u"Help" : parsed.title.c_str());
  InvalidateRect(v.hwnd, nullptr, FALSE);
}

RECT BackBox() { return {0, 0, kBackWidth, kButtonRow}; }

// Zero when the page fits. A page 300 high in a text area of 200 can scroll by 100.
int MaxScroll(const Viewer& v) { return std::max(0, v.height - TextArea()); }

void ScrollTo(Viewer& v, int scroll) {
  scroll = std::clamp(scroll, 0, MaxScroll(v));
  if (scroll == v.scroll) return;
  v.scroll = scroll;
  InvalidateRect(v.hwnd, nullptr, FALSE);
}

void Paint(HWND hwnd) {
  PAINTSTRUCT ps;
  HDC hdc = BeginPaint(hwnd, &ps);
  RECT client;
  GetClientRect(hwnd, &client);
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  Viewer& v = V();
  FillRect(hdc, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  SetBkMode(hdc, TRANSPARENT);
  HGDIOBJ oldFont = SelectObject(hdc, Font(0));
  // The text, clipped below the button row.
  HRGN clip = CreateRectRgn(0, kButtonRow, client.right, client.bottom);
  SelectClipRgn(hdc, clip);
  HPEN linkPen = CreatePen(PS_SOLID, 1, kLink);
  for (const Piece& p : v.pieces) {
    const int top = kButtonRow + p.y - v.scroll;
    // Pieces wholly outside the view are skipped; those partly in view are drawn and cut by the
    // clip.
    if (top + p.height < kButtonRow || top >= client.bottom) continue;
    SelectObject(hdc, Font(p.font));
    SetTextColor(hdc, p.href.empty() ? RGB(0, 0, 0) : kLink);
    TextOutW(hdc, p.x, top, p.text.c_str(), static_cast<int>(p.text.size()));
    if (!p.href.empty()) {
      HGDIOBJ oldPen = SelectObject(hdc, linkPen);
      // Under the link's words and the spaces between them, not under the
      // space before it.
      const std::size_t lead = p.joined ? 0 : p.text.find_first_not_of(u' ');
      // A piece of spaces alone that is not joined skips its whole width and gets no visible line.
      const int skip = lead == std::u16string::npos ? p.width : Measure(hdc, p.font, std::u16string_view(p.text).substr(0, lead)).cx;
      MoveToEx(hdc, p.x + skip, top + p.height - 1, nullptr);
      LineTo(hdc, p.x + p.width, top + p.height - 1);
      SelectObject(hdc, oldPen);
    }
  }
  DeleteObject(linkPen);
  SelectClipRgn(hdc, nullptr);
  DeleteObject(clip);
  // The button row.
  RECT row{0, 0, client.right, kButtonRow};
  HBRUSH face = CreateSolidBrush(kFace);
  FillRect(hdc, &row, face);
  DeleteObject(face);
  HBRUSH line = CreateSolidBrush(RGB(128, 128, 128));
  RECT under{0, kButtonRow - 1, client.right, kButtonRow};
  FillRect(hdc, &under, line);
  RECT edge{kBackWidth - 1, 2, kBackWidth, kButtonRow - 3};
  FillRect(hdc, &edge, line);
  DeleteObject(line);
  SelectObject(hdc, Font(0));
  SetTextColor(hdc, v.back.empty() ? RGB(128, 128, 128) : RGB(0, 0, 0));
  RECT back = BackBox();
  DrawTextW(hdc, u"\u25C2 Back", -1, &back, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  SelectObject(hdc, oldFont);
  EndPaint(hwnd, &ps);
}

void GoBack(Viewer& v) {
  if (v.back.empty()) return;
  // Copied before pop_back, which destroys the string in the stack.
  const std::u16string page = v.back.back();
  v.back.pop_back();
  Show(v, page);
}

void Follow(Viewer& v, const std::u16string& href) {
  const std::u16string page = HelpLinkPage(href);
  if (page.empty()) {
    // A place on this page: the pages keep their anchors at the top.
    if (!href.empty() && href[0] == u'#') ScrollTo(v, 0);
    return;
  }
  // Has to come before Show, which overwrites v.page with the new name.
  v.back.push_back(v.page);
  Show(v, page);
}

void OnTapUp(Viewer& v, int x, int y) {
  if (v.dragged) return;
  const RECT back = BackBox();
  if (x >= back.left && x < back.right && y >= back.top && y < back.bottom) {
    GoBack(v);
    return;
  }
  // Text scrolled up behind the button row must not take taps: a piece at y 30 with the page
  // scrolled by 40 has its top at 22 + 30 - 40 = 12, inside the row.
  if (y < kButtonRow) return;
  for (const Piece& p : v.pieces) {
    const int top = kButtonRow + p.y - v.scroll;
    if (!p.href.empty() && x >= p.x && x < p.x + p.width && y >= top && y < top + p.height) {
      // Copied because Follow leads to Layout, which clears the pieces and would destroy the
      // string p.href refers to.
      const std::u16string href = p.href;
      Follow(v, href);
      return;
    }
  }
}

LRESULT ViewerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      Paint(hwnd);
      return 0;
    case WM_LBUTTONDOWN: {
      std::lock_guard<std::recursive_mutex> lock(g_mutex);
      Viewer& v = V();
      v.pressed = true;
      v.dragged = false;
      v.down = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      v.downScroll = v.scroll;
      // With the capture, moves and the button up still arrive when the pen leaves the window, so
      // a stroke is ended properly.
      SetCapture(hwnd);
      return 0;
    }
    case WM_MOUSEMOVE: {
      std::lock_guard<std::recursive_mutex> lock(g_mutex);
      Viewer& v = V();
      if (!v.pressed) return 0;
      const int dy = GET_Y_LPARAM(lParam) - v.down.y;
      if (std::abs(dy) > kDragSlop || std::abs(GET_X_LPARAM(lParam) - v.down.x) > kDragSlop) v.dragged = true;
      // Counted from where the stroke began, not from the last move, so errors don't add up. Pen
      // down at y 100 with scroll 40, then moved to y 70, gives 40 + 30 = 70. Once set, dragged
      // stays set, so returning to the start doesn't make it a tap.
      if (v.dragged) ScrollTo(v, v.downScroll - dy);
      return 0;
    }
    case WM_LBUTTONUP: {
      ReleaseCapture();
      std::lock_guard<std::recursive_mutex> lock(g_mutex);
      Viewer& v = V();
      if (v.pressed) OnTapUp(v, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      v.pressed = false;
      v.dragged = false;
      return 0;
    }
    case WM_KEYDOWN: {
      std::lock_guard<std::recursive_mutex> lock(g_mutex);
      Viewer& v = V();
      switch (wParam) {
        // Posted rather than destroyed here, so the window goes after this handler has returned
        // and released the lock.
        case VK_ESCAPE: PostMessageW(hwnd, WM_CLOSE, 0, 0); break;
        case VK_UP: ScrollTo(v, v.scroll - kLineStep); break;
        case VK_DOWN: ScrollTo(v, v.scroll + kLineStep); break;
        // A page key moves one line step less than the text area, leaving 16 pixels of the old
        // view to read on from. ScrollTo limits the result at both ends.
        case VK_PRIOR: ScrollTo(v, v.scroll - TextArea() + kLineStep); break;
        case VK_NEXT: ScrollTo(v, v.scroll + TextArea() - kLineStep); break;
        case VK_BACK:
        case VK_LEFT: GoBack(v); break;
        default: break;
      }
      return 0;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) DestroyWindow(hwnd);
      return 0;
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_DESTROY: {
      HWND returnTo = nullptr;
      {
        std::lock_guard<std::recursive_mutex> lock(g_mutex);
        Viewer& v = V();
        returnTo = v.returnTo;
        // Cleared, and the lock released, before the focus calls below, which send messages to
        // other windows and may run their code.
        v = Viewer{};
      }
      // The window help was asked from gets the keyboard back.
      if (returnTo && IsWindow(returnTo)) {
        HWND top = returnTo;
        while (GetParent(top) && (GetWindowLongW(top, GWL_STYLE) & WS_CHILD)) top = GetParent(top);
        SetForegroundWindow(top);
        SetFocus(returnTo);
      }
      return 0;
    }
    default:
      return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
}

}  // namespace

std::string HelpPageFile(const std::u16string& page) {
  // Names with a separator, and the two dot names, would lead out of the \Windows folder or name a
  // folder. They count as not found, for links in a page as for the name first asked.
  if (page.empty() || page.find_first_of(u"\\/") != std::u16string::npos || page == u"." || page == u"..") return {};
  const std::string file = platform::MapPath(u"\\Windows\\" + page);
  struct stat st;
  if (file.empty() || ::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
  return file;
}

bool OpenHelpViewer(const std::u16string& page) {
  static std::once_flag once;
  std::call_once(once, [] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = &ViewerProc;
    wc.lpszClassName = kViewerClass;
    RegisterClassW(&wc);
  });
  HWND hwnd = nullptr;
  {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    hwnd = V().hwnd;
  }
  if (!hwnd || !IsWindow(hwnd)) {
    // Taken before the window is made and shown, while the keyboard still belongs to the window
    // the viewer has to give it back to.
    HWND focus = GetFocus();
    if (!focus) focus = GetForegroundWindow();
    hwnd = CreateWindowExW(0, kViewerClass, u"Help", WS_POPUP, 0, Screen::kBarHeight, Screen::kWidth,
                           Screen::kHeight - 2 * Screen::kBarHeight, nullptr, nullptr, nullptr, nullptr);
    if (!hwnd) return false;
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    V() = Viewer{};
    V().hwnd = hwnd;
    V().returnTo = focus;
  }
  {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    // Asked again while open: the new page, with the one shown behind it.
    Viewer& v = V();
    // The record of a new viewer has an empty page, so its first page leaves nothing behind
    // "Back".
    if (!v.page.empty()) v.back.push_back(v.page);
    Show(v, page);
  }
  Screen::SetDoneButton(hwnd, true);
  ShowWindow(hwnd, SW_SHOW);
  SetForegroundWindow(hwnd);
  SetFocus(hwnd);
  return true;
}

HWND HelpViewerWindow() {
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  return V().hwnd;
}

std::u16string HelpViewerPage() {
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  return V().page;
}

int HelpViewerBackDepth() {
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  return static_cast<int>(V().back.size());
}

std::vector<HelpViewerLink> HelpViewerLinks() {
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  const Viewer& v = V();
  std::vector<HelpViewerLink> out;
  if (!v.hwnd) return out;
  RECT w{};
  GetWindowRect(v.hwnd, &w);
  // Gives one box for each piece, so a link of three words yields three entries with the same
  // href. Links only partly in view are left out, so each box can be tapped over its whole height.
  for (const Piece& p : v.pieces) {
    if (p.href.empty()) continue;
    const int top = kButtonRow + p.y - v.scroll;
    if (top < kButtonRow || top + p.height > w.bottom - w.top) continue;
    out.push_back({p.href, {w.left + p.x, w.top + top, w.left + p.x + p.width, w.top + top + p.height}});
  }
  return out;
}

bool HelpViewerBackRect(RECT* screen) {
  HWND hwnd = HelpViewerWindow();
  if (!hwnd || !screen) return false;
  RECT w{};
  GetWindowRect(hwnd, &w);
  const RECT b = BackBox();
  *screen = {w.left + b.left, w.top + b.top, w.left + b.right, w.top + b.bottom};
  return true;
}

}  // namespace platform::shell
