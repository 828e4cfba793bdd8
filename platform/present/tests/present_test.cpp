// The presenter on SDL's offscreen video driver and dummy audio driver:
// options, the x2 frame, events turned into messages, a tap seen by a
// draw that peeks, the close sequence, the screenshot and sounds.
#include <gtest/gtest.h>

#include <signal.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/gdi.h"
#include "platform/present.h"
#include "platform/resources.h"
#include "platform/shell.h"
#include "platform/sound.h"
#include "platform/ui.h"
#include "platform/ui_screen.h"
#include "presenter.h"
#include "testing/image.h"
#include "testing/tempdir.h"

namespace {

using platform::present::Presenter;
using platform::ui::DialogItem;
using platform::ui::DialogTemplate;
using platform::ui::ResourceModule;
using platform::ui::Screen;

// --- A probe window that logs what reaches it ----------------------------------------------
std::vector<std::string> g_log;

// Uppercase, with no prefix and no padding, so the expected strings hold 0x26 as "26" and 0xD as
// "D". The value is cut to 32 bits, at most eight digits, which the buffer holds with room to
// spare.
std::string Hex(WPARAM w) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%X", static_cast<unsigned>(w));
  return buf;
}

// The tag is read from the window on each message, so one procedure serves several probes and each
// log line tells which window was reached. Messages that arrive during CreateWindowExW come before
// the tag is stored and see 0. ShotProc and StubbornProc hand their remaining messages here.
LRESULT ProbeProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  char tag = static_cast<char>(GetWindowLongW(hwnd, GWL_USERDATA));
  // The macros keep the sign of each half, which matters under a capture: a point left of or above
  // the window has to come out as "-90,-46", not as a large positive number.
  auto at = [&] { return std::to_string(GET_X_LPARAM(lParam)) + "," + std::to_string(GET_Y_LPARAM(lParam)); };
  switch (msg) {
    case WM_LBUTTONDOWN:
      g_log.push_back(std::string(1, tag) + " down " + at());
      if (tag == 'c') SetCapture(hwnd);  // the child keeps the pen while it is down
      return 0;
    case WM_MOUSEMOVE:
      g_log.push_back(std::string(1, tag) + " move " + at());
      return 0;
    case WM_LBUTTONUP:
      g_log.push_back(std::string(1, tag) + " up " + at());
      // Released only by its holder, so a probe that gets a stray button-up does not take the
      // capture from another window.
      if (GetCapture() == hwnd) ReleaseCapture();
      return 0;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_LBUTTONDBLCLK:
      // Logs the message number in decimal and the button and key flags in hex. A right press with
      // Shift held is "516 6": WM_RBUTTONDOWN, then MK_RBUTTON 2 plus MK_SHIFT 4.
      g_log.push_back(std::string(1, tag) + " " + std::to_string(msg) + " " + Hex(wParam) + " " + at());
      return 0;
    case WM_MOUSEWHEEL:
      g_log.push_back(std::string(1, tag) + " wheel " + std::to_string(GET_WHEEL_DELTA_WPARAM(wParam)) + " " +
                      Hex(GET_KEYSTATE_WPARAM(wParam)));
      return 0;
    case WM_KEYDOWN:
      g_log.push_back(std::string(1, tag) + " key " + Hex(wParam));
      return 0;
    case WM_KEYUP:
      g_log.push_back(std::string(1, tag) + " keyup " + Hex(wParam));
      return 0;
    case WM_CHAR:
      g_log.push_back(std::string(1, tag) + " char " + Hex(wParam));
      return 0;
    case WM_CLOSE:
      g_log.push_back(std::string(1, tag) + " close");
      // Breaks out rather than returning, so DefWindowProcW still gives WM_CLOSE its default
      // effect of destroying the window.
      break;
    case WM_HELP: {
      auto* info = reinterpret_cast<const HELPINFO*>(lParam);
      // "self" means that the help request names the window itself as the item, as it does when no
      // dialog control is involved.
      g_log.push_back(std::string(1, tag) + " help " + (info->hItemHandle == hwnd ? "self" : "other"));
      return TRUE;
    }
    case WM_DESTROY:
      if (tag == 'm') PostQuitMessage(7);
      break;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      RECT r;
      GetClientRect(hwnd, &r);
      // The colour lives in the window's extra bytes at offset 0, so a class that passes WM_PAINT
      // on to this procedure must reserve them with cbWndExtra. Until something is stored there
      // the bytes are zero and the window paints black.
      auto colour = static_cast<COLORREF>(GetWindowLongW(hwnd, 0));
      HBRUSH b = CreateSolidBrush(colour);
      FillRect(dc, &r, b);
      DeleteObject(b);
      // A pattern that shows any shift or stretch of the picture.
      for (int i = 0; i < 40; ++i) SetPixel(dc, i, i, RGB(i * 6, 255 - i * 6, 90));
      EndPaint(hwnd, &ps);
      return 0;
    }
    default:
      break;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

void RegisterProbe() {
  // The static's initialiser runs on the first call only, so making many probes registers the
  // class once.
  static bool done = [] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = &ProbeProc;
    wc.cbWndExtra = 8;
    // Without this style Windows semantics deliver the second press of a double click as another
    // WM_LBUTTONDOWN, and the desktop test waits for WM_LBUTTONDBLCLK.
    wc.style = CS_DBLCLKS;
    wc.lpszClassName = u"Probe";
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    RegisterClassW(&wc);
    return true;
  }();
  (void)done;
}

// With a parent the window is a child and x, y count from the parent's client area; without one
// they are screen coordinates. The caller still has to run the queue, with Drain or Settle, before
// the window is painted.
HWND MakeProbe(char tag, int x, int y, int w, int h, HWND parent = nullptr, COLORREF colour = RGB(255, 255, 255)) {
  RegisterProbe();
  DWORD style = WS_VISIBLE | (parent ? WS_CHILD : 0);
  HWND hwnd = CreateWindowExW(0, u"Probe", u"Probe", style, x, y, w, h, parent, nullptr, nullptr, nullptr);
  SetWindowLongW(hwnd, GWL_USERDATA, tag);
  SetWindowLongW(hwnd, 0, static_cast<LONG_PTR>(colour));
  // The tag and colour are stored only after creation, so the window is marked for a full repaint
  // here to be drawn in its own colour.
  InvalidateRect(hwnd, nullptr, TRUE);
  return hwnd;
}

// Runs until the queue has nothing left, paints included, and does not block as a GetMessageW loop
// would. TranslateMessage is needed here: it is what turns a WM_KEYDOWN for Return into the
// WM_CHAR the key test expects. While a presenter is open, the peeks may pump it as well.
void Drain() {
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
}

// Offscreen video and dummy audio, set by the test itself.
class Present : public ::testing::Test {
 protected:
  void SetUp() override { g_log.clear(); }
  // Destroys what windows the test left, then throws the remaining messages away without
  // dispatching them. A WM_QUIT or a posted message left behind would otherwise end or confuse the
  // message loop of the next test.
  void TearDown() override {
    for (HWND h : Screen::ZOrder()) DestroyWindow(h);
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
  }
  // These are members of the base fixture, so they are constructed before the presenter of a
  // derived fixture and destroyed after it. SDL looks at the variables when its video and audio
  // are opened, so they must be in place before Open.
  testing_support::ScopedEnv video{"SDL_VIDEODRIVER", "offscreen"};
  testing_support::ScopedEnv audio{"SDL_AUDIODRIVER", "dummy"};
};

// Presenter open for the test, pumped by hand.
class Presented : public Present {
 protected:
  void SetUp() override {
    Present::SetUp();
    std::string error;
    // A fatal failure here makes gtest skip the test body but still call TearDown, so Close is
    // also reached when Open failed.
    ASSERT_TRUE(presenter.Open(true, &error)) << error;
  }
  void TearDown() override {
    // Closed first so that the pump is gone before the windows are destroyed and the queue is
    // emptied by more peeks.
    presenter.Close();
    Present::TearDown();
  }
  // Every pushed event read and every message it made dispatched.
  void Settle() {
    // A pump posts messages and a drain dispatches them, and a handler may in turn cause more; the
    // further rounds pick that up. The pump is forced because an ordinary one does nothing when
    // the last was only a few milliseconds ago.
    for (int i = 0; i < 3; ++i) {
      presenter.Pump(true);
      Drain();
    }
  }
  // SDL copies the event into its queue, so the local may go out of scope. It returns 1 for an
  // event queued, 0 for one filtered out and a negative number on failure, so a filtered event
  // fails the test too.
  void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
  // Takes window pixels, so tests on the doubled handheld screen pass twice the screen coordinate.
  void Mouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      e.motion.x = x;
      e.motion.y = y;
      // Set for each motion, even after the button has been released. The pen test's expectation
      // that such a move goes nowhere therefore rests on the presses and releases the presenter
      // has seen, not on this field.
      e.motion.state = SDL_BUTTON_LMASK;
    } else {
      e.button.button = SDL_BUTTON_LEFT;
      e.button.x = x;
      e.button.y = y;
      e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    }
    Push(e);
  }
  // Sets the key code and leaves the scancode and modifiers zero. SDL makes no text event out of a
  // pushed key event, so a letter sent this way brings no character with it.
  void Key(SDL_Keycode key, bool up) {
    SDL_Event e{};
    e.type = up ? SDL_KEYUP : SDL_KEYDOWN;
    e.key.keysym.sym = key;
    e.key.state = up ? SDL_RELEASED : SDL_PRESSED;
    Push(e);
  }
  Presenter presenter{nullptr};
};

// --- Options ---------------------------------------------------------------------------
struct OptionCase {
  std::vector<std::string> args;
  bool ok;
  // This and the command line are compared only for cases that parse; a refused case has to give
  // just a non-empty error.
  std::string screenshot;
  std::u16string commandLine;
};

TEST(PresentOptions, ScreenshotIsTakenOutAndTheRestIsTheCommandLine) {
  // Covers both spellings of the option, a missing name in each, and the rule for dashes: an
  // argument that starts with one and is not known is refused, but a lone "-" is an ordinary word.
  const OptionCase cases[] = {
      {{}, true, "", u""},
      {{"--screenshot", "a.png"}, true, "a.png", u""},
      {{"one", "--screenshot=b.png", "two"}, true, "b.png", u"one two"},
      {{"--screenshot"}, false, "", u""},
      {{"--screenshot="}, false, "", u""},
      {{"--bogus"}, false, "", u""},
      {{"-x", "word"}, false, "", u""},
      {{"-"}, true, "", u"-"},
  };
  for (const auto& c : cases) {
    std::vector<char*> argv{const_cast<char*>("prog")};
    // The pointers lead into the strings of the case itself, which outlive argv. No null pointer
    // ends the array, so the count passed along is what bounds it.
    for (const auto& a : c.args) argv.push_back(const_cast<char*>(a.c_str()));
    platform::present::Options o;
    std::string error;
    bool ok = platform::present::ParseOptions(static_cast<int>(argv.size()), argv.data(), &o, &error);
    SCOPED_TRACE(c.args.empty() ? "(none)" : c.args[0]);
    EXPECT_EQ(ok, c.ok) << error;
    if (!ok) {
      EXPECT_FALSE(error.empty());
      continue;
    }
    EXPECT_EQ(o.screenshot, c.screenshot);
    EXPECT_EQ(platform::present::CommandLine(o.words), c.commandLine);
  }
}

TEST(PresentText, TypedTextBecomesUtf16WithEachBadSequenceReplaced) {
  // The four-byte case is U+1F600: less 0x10000 it is 0xF600, whose upper ten bits 0x3D give D83D
  // and lower ten 0x200 give DE00. A malformed sequence is replaced as a whole, so the three bytes
  // of a surrogate half become one U+FFFD, while two stray bytes become two.
  const struct {
    const char* utf8;
    std::u16string want;
  } cases[] = {
      {"abc", u"abc"},
      {"\xC3\xA9\xE2\x82\xAC", u"\u00E9\u20AC"},
      {"\xF0\x9F\x98\x80", u"\xD83D\xDE00"},
      {"\xE2\x82", u"\uFFFD"},             // cut short at the end
      {"\xE2\x82x", u"\uFFFDx"},           // cut short by an ordinary byte, which stays
      {"\x80\xFF", u"\uFFFD\uFFFD"},       // stray continuation, a byte never used
      {"\xC0\xAF", u"\uFFFD"},             // overlong '/'
      {"\xED\xA0\x80", u"\uFFFD"},         // a surrogate half
      {"\xF4\x90\x80\x80", u"\uFFFD"},     // past U+10FFFF
  };
  for (const auto& c : cases) EXPECT_EQ(platform::present::Utf16FromUtf8(c.utf8), c.want) << c.utf8;
}

int g_winMainCalls = 0;
bool g_presentedInside = false;
// Returns 0 at once without making a window, so a non-zero exit code in the tests below has to
// come from Main. It also records whether the shell counted as presented while the program ran.
int CountingWinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
  ++g_winMainCalls;
  g_presentedInside = platform::shell::IsPresented();
  return 0;
}

TEST_F(Present, BadOptionsAndUnwritableScreenshotsExitNonZeroWithoutRunningTheProgram) {
  testing_support::TempDir dir;
  // The folder is missing at two levels, so the file cannot be created. Main has to find this out
  // before the program starts, and must not create the folders on the way.
  const std::string missingFolder = (dir.path() / "no" / "such" / "x.png").string();
  const std::vector<std::vector<std::string>> cases = {
      {"--bogus"}, {"--screenshot"}, {"--screenshot", missingFolder}};
  for (const auto& args : cases) {
    std::vector<char*> argv{const_cast<char*>("prog")};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    // Reset for each case so that a call made in one is not blamed on the next.
    g_winMainCalls = 0;
    testing::internal::CaptureStderr();
    int code = platform::present::Main(static_cast<int>(argv.size()), argv.data(), &CountingWinMain, nullptr);
    std::string said = testing::internal::GetCapturedStderr();
    SCOPED_TRACE(args.back());
    EXPECT_NE(code, 0);
    EXPECT_FALSE(said.empty());
    EXPECT_EQ(g_winMainCalls, 0);
  }
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "no"));
}

TEST_F(Present, AScreenshotAskedOfAProgramThatNeverWentIdleFails) {
  testing_support::TempDir dir;
  const std::string shot = (dir.path() / "x.png").string();
  std::vector<char*> argv{const_cast<char*>("prog"), const_cast<char*>("--screenshot"),
                          const_cast<char*>(shot.c_str())};
  g_winMainCalls = 0;
  testing::internal::CaptureStderr();
  int code = platform::present::Main(3, argv.data(), &CountingWinMain, nullptr);  // no window at all
  std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(g_winMainCalls, 1);
  EXPECT_TRUE(g_presentedInside);  // the help viewer opens pages while presented
  EXPECT_FALSE(platform::shell::IsPresented());
  EXPECT_NE(code, 0);  // not success: the picture asked for was not made
  EXPECT_NE(said.find("no screenshot"), std::string::npos) << said;
  EXPECT_FALSE(std::filesystem::exists(shot));
}

// --- Frames ----------------------------------------------------------------------------
TEST(PresentFrame, ScaleX2MakesEachPixelATwoByTwoBlockWithinThePitches) {
  // 3 x 2 source in rows of 4, into rows of 8 with a marker past the end.
  const std::uint32_t src[] = {1, 2, 3, 99, 4, 5, 6, 99};
  // Four rows of eight: three source pixels fill six places and the last two keep the marker,
  // which shows a write past the width. The 99s in the source padding would show up if the source
  // pitch were ignored.
  std::vector<std::uint32_t> dst(8 * 4, 0xDEAD);
  platform::present::ScaleX2(src, 3, 2, 4, dst.data(), 8);
  const std::vector<std::uint32_t> want = {
      1, 1, 2, 2, 3, 3, 0xDEAD, 0xDEAD,  //
      1, 1, 2, 2, 3, 3, 0xDEAD, 0xDEAD,  //
      4, 4, 5, 5, 6, 6, 0xDEAD, 0xDEAD,  //
      4, 4, 5, 5, 6, 6, 0xDEAD, 0xDEAD,
  };
  EXPECT_EQ(dst, want);
}

TEST_F(Presented, TheWindowShowsTheCompositeDoubledAndRedrawsOnlyWhenItChanges) {
  HWND a = MakeProbe('a', 10, 40, 100, 80, nullptr, RGB(200, 30, 30));
  MakeProbe('b', 30, 60, 20, 20, a, RGB(20, 40, 220));
  Drain();
  // Forced because Drain may already have pumped and shown this very frame, in which case an
  // unforced call would answer false.
  ASSERT_TRUE(presenter.Present(true));
  EXPECT_FALSE(presenter.Present());  // nothing changed

  // The composite read pixel by pixel, as GetPixel widens 16-bit colours.
  HBITMAP bmp = Screen::Composite();
  std::vector<std::uint32_t> composite(240 * 320);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bmp);
  for (int y = 0; y < 320; ++y)
    for (int x = 0; x < 240; ++x) {
      COLORREF c = GetPixel(dc, x, y);
      // A COLORREF keeps red in its lowest byte, so the channels are put together again in the
      // 0x00RRGGBB order that ReadScreenPixels gives.
      composite[static_cast<std::size_t>(y) * 240 + x] = (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
    }
  // The bitmap has to leave the DC before ReadScreenPixels: GetDIBits requires a bitmap that is
  // not selected into one.
  SelectObject(dc, old);
  DeleteDC(dc);
  std::vector<std::uint32_t> read;
  ASSERT_TRUE(platform::present::ReadScreenPixels(bmp, &read));
  DeleteObject(bmp);
  EXPECT_TRUE(read == composite);
  SDL_Surface* ws = SDL_GetWindowSurface(presenter.Window());
  ASSERT_NE(ws, nullptr);
  ASSERT_EQ(ws->w, 480);
  ASSERT_EQ(ws->h, 640);
  ASSERT_EQ(SDL_LockSurface(ws), 0);
  int wrong = 0;
  for (int y = 0; y < 640; ++y) {
    // The surface's pitch is in bytes and may be more than the width needs, so the row is found
    // through a byte pointer.
    const auto* row = reinterpret_cast<const std::uint8_t*>(ws->pixels) + static_cast<std::ptrdiff_t>(y) * ws->pitch;
    for (int x = 0; x < 480; ++x) {
      Uint32 raw;
      std::memcpy(&raw, row + x * ws->format->BytesPerPixel, sizeof raw);
      Uint8 r, g, b;
      SDL_GetRGB(raw, ws->format, &r, &g, &b);
      // Halving both window coordinates gives the source pixel: 20,80 and 21,81 both come from
      // 10,40. Differences are counted, so a shifted picture gives one failure instead of up to
      // 307,200.
      const std::uint32_t want = composite[static_cast<std::size_t>(y / 2) * 240 + x / 2];
      if (((static_cast<std::uint32_t>(r) << 16) | (g << 8) | b) != want) ++wrong;
    }
  }
  SDL_UnlockSurface(ws);
  EXPECT_EQ(wrong, 0);
  // The child's colour is where the child is, at twice its coordinates.
  EXPECT_EQ(composite[static_cast<std::size_t>(40 + 60 + 5) * 240 + 10 + 30 + 15], 0x1028DEu)
      << "the child's blue as the 16-bit surface keeps it";

  // Painted at once, without a look at the queue (which would pump and
  // might show the frame first).
  SetWindowLongW(a, 0, static_cast<LONG_PTR>(RGB(0, 200, 0)));
  InvalidateRect(a, nullptr, TRUE);
  UpdateWindow(a);
  EXPECT_TRUE(presenter.Present());
}

// --- Events ----------------------------------------------------------------------------
TEST_F(Presented, ThePenGoesToTheDeepestWindowAtHalfTheWindowPointAndStaysWithTheCapture) {
  HWND top = MakeProbe('t', 0, 26, 240, 200);
  MakeProbe('c', 100, 50, 40, 40, top);  // screen 100..140 x 76..116
  Drain();
  // Down on the child, drag out of it: the capture keeps it.
  Mouse(SDL_MOUSEBUTTONDOWN, 2 * 110, 2 * 80);
  Mouse(SDL_MOUSEMOTION, 2 * 10, 2 * 30);
  // The odd window row 63 halves to screen row 31, rounding down. The child starts at 100,76 on
  // the screen, so the point 12,31 reaches it as -88,-45.
  Mouse(SDL_MOUSEBUTTONUP, 2 * 12, 2 * 31 + 1);
  // A move with the pen up goes nowhere; a tap on the parent goes to it.
  Mouse(SDL_MOUSEMOTION, 2 * 50, 2 * 50);
  Mouse(SDL_MOUSEBUTTONDOWN, 2 * 20, 2 * 100);
  Mouse(SDL_MOUSEBUTTONUP, 2 * 20, 2 * 100);
  Settle();
  EXPECT_EQ(g_log, (std::vector<std::string>{"c down 10,4", "c move -90,-46", "c up -88,-45", "t down 20,74",
                                             "t up 20,74"}));
}

TEST_F(Presented, KeysBecomeTheirVirtualKeysAndTextBecomesCharacters) {
  HWND w = MakeProbe('k', 0, 26, 240, 200);
  // Key messages go to the window with the focus, so without this the probe would not be the one
  // to log them.
  SetFocus(w);
  Drain();
  struct KeyCase {
    SDL_Keycode key;
    const char* down;  // null: the key makes no key message
  };
  const KeyCase cases[] = {
      {SDLK_UP, "k key 26"},     {SDLK_DOWN, "k key 28"},   {SDLK_LEFT, "k key 25"},
      {SDLK_RIGHT, "k key 27"},  {SDLK_PAGEUP, "k key 21"}, {SDLK_PAGEDOWN, "k key 22"},
      {SDLK_F5, "k key 84"},     {SDLK_a, nullptr},
      {SDLK_SPACE, nullptr},
  };
  for (const auto& c : cases) {
    g_log.clear();
    Key(c.key, false);
    Key(c.key, true);
    Settle();
    SCOPED_TRACE(SDL_GetKeyName(c.key));
    // Letters and the space reach the program as text events. Were their keys posted as well,
    // TranslateMessage could make the same character a second time.
    if (!c.down) {
      EXPECT_TRUE(g_log.empty());
      continue;
    }
    ASSERT_EQ(g_log.size(), 2u);
    EXPECT_EQ(g_log[0], c.down);
    // Skips the six characters of "k key ", so "k key 26" gives the "26" expected after "k keyup
    // ".
    EXPECT_EQ(g_log[1], std::string("k keyup ") + (c.down + 6));
  }
  // Return comes as its key, which the loop translates to a character too.
  g_log.clear();
  Key(SDLK_RETURN, false);
  Settle();
  EXPECT_EQ(g_log, (std::vector<std::string>{"k key D", "k char D"}));
  // Text: one WM_CHAR per UTF-16 unit, a pair for a character past U+FFFF.
  g_log.clear();
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  // The text takes 10 bytes and a terminator, within the event's fixed array of 32.
  std::strcpy(e.text.text, "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");  // a, e acute, euro, a face
  Push(e);
  Settle();
  EXPECT_EQ(g_log, (std::vector<std::string>{"k char 61", "k char E9", "k char 20AC", "k char D83D",
                                             "k char DE00"}));
}

// Presses F1 from inside the dialog's own loop, since the test is blocked in DialogBoxParamW
// meanwhile. EndDialog on WM_HELP is what lets that call return.
BOOL HelpDialogProc(HWND hwnd, UINT msg, WPARAM, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG:
      // Posted rather than done at once, so the key is pushed when the dialog is up and its loop
      // is dispatching.
      PostMessageW(hwnd, WM_APP, 0, 0);
      return TRUE;
    case WM_APP: {
      SDL_Event e{};
      e.type = SDL_KEYDOWN;
      e.key.keysym.sym = SDLK_F1;
      SDL_PushEvent(&e);
      e.type = SDL_KEYUP;
      SDL_PushEvent(&e);
      return TRUE;
    }
    case WM_HELP: {
      auto* info = reinterpret_cast<const HELPINFO*>(lParam);
      g_log.push_back("dialog help " + std::to_string(info->iCtrlId));
      EndDialog(hwnd, IDOK);
      return TRUE;
    }
    default:
      return FALSE;
  }
}

ResourceModule& Dialogs();

TEST_F(Presented, TheHelpKeyAsksTheForegroundWindowOrTheRunningDialogForHelp) {
  HWND w = MakeProbe('k', 0, 26, 240, 200);
  SetFocus(w);
  Drain();
  Key(SDLK_F1, false);
  Key(SDLK_F1, true);
  Settle();
  EXPECT_EQ(g_log, (std::vector<std::string>{"k help self"}));  // as the shell's Help would ask
  // In a dialog the key goes to it, and its loop asks it for help naming
  // the focused control (its first button).
  g_log.clear();
  DialogBoxParamW(Dialogs().instance(), MAKEINTRESOURCE(1), w, &HelpDialogProc, 0);
  EXPECT_EQ(g_log, (std::vector<std::string>{"dialog help 1"}));
}

// A draw that looks for a waiting tap sees one that arrives while it draws.
int g_drawSteps = 0;
bool g_sawTap = false;
LRESULT DrawingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_PAINT) {
    PAINTSTRUCT ps;
    BeginPaint(hwnd, &ps);
    // Ends at the first peek that finds the tap. The limit of 2000 steps, each at least a
    // millisecond long, lets the test fail instead of hanging when no tap is found.
    for (g_drawSteps = 0; g_drawSteps < 2000 && !g_sawTap; ++g_drawSteps) {
      // Pushed part of the way through the paint, so it cannot have been turned into a message
      // before drawing began. Window point 100,200 is screen point 50,100, inside the window.
      if (g_drawSteps == 5) {
        SDL_Event e{};
        e.type = SDL_MOUSEBUTTONDOWN;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = 100;
        e.button.y = 200;
        SDL_PushEvent(&e);
      }
      MSG m;
      // The peek gives the presenter its chance to pump, which turns the SDL event into
      // WM_LBUTTONDOWN. PM_NOREMOVE leaves the tap queued for the normal loop.
      g_sawTap = PeekMessageW(&m, nullptr, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_NOREMOVE) != FALSE;
      // Also lets the clock move on, as an unforced pump does its work at most once every few
      // milliseconds.
      SDL_Delay(1);  // a piece of the drawing
    }
    EndPaint(hwnd, &ps);
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

TEST_F(Presented, ATapInterruptsADrawThatPeeksTheQueue) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = &DrawingProc;
  wc.lpszClassName = u"Drawing";
  RegisterClassW(&wc);
  g_sawTap = false;
  CreateWindowExW(0, u"Drawing", u"Map", WS_VISIBLE, 0, 26, 240, 268, nullptr, nullptr, nullptr, nullptr);
  // The whole draw happens in here, when the WM_PAINT is dispatched.
  Drain();
  EXPECT_TRUE(g_sawTap);
  EXPECT_LT(g_drawSteps, 100);
}

// --- Sound -----------------------------------------------------------------------------
std::vector<std::uint8_t> Wav(int samples) {
  // Builds a mono 8-bit PCM clip at 11025 Hz with one byte a sample. The numbers are written byte
  // by byte, lowest first, as RIFF wants them whatever the host's byte order.
  std::vector<std::uint8_t> out;
  auto u32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  auto u16 = [&](std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
  };
  out.insert(out.end(), {'R', 'I', 'F', 'F'});
  // The size counts what follows this field: 4 bytes for WAVE, 24 for the format chunk and 8 for
  // the data chunk's header, then the samples.
  u32(36 + static_cast<std::uint32_t>(samples));
  out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  u32(16);
  u16(1);      // PCM
  u16(1);      // mono
  u32(11025);  // rate
  u32(11025);  // bytes a second
  u16(1);
  u16(8);
  out.insert(out.end(), {'d', 'a', 't', 'a'});
  u32(static_cast<std::uint32_t>(samples));
  // 8-bit samples are unsigned around 128, so this is a square wave between 88 and 168 that flips
  // every 10 samples, about 551 Hz.
  for (int i = 0; i < samples; ++i) out.push_back(static_cast<std::uint8_t>(128 + ((i / 10) % 2 ? 40 : -40)));
  return out;
}

TEST_F(Present, LoggedSoundsPlayAndANewClipReplacesTheOneQueued) {
  // Static, like the module that is given their addresses, so the bytes last as long as the module
  // does.
  static const std::vector<std::uint8_t> longClip = Wav(11025 * 4);  // four seconds
  static const std::vector<std::uint8_t> shortClip = Wav(1102);      // a tenth of one
  static ResourceModule* module = [] {
    auto* m = new ResourceModule("present sounds");
    m->AddBinary(platform::ui::BinaryType::Sound, 5, longClip.data(), longClip.size());
    m->AddBinary(platform::ui::BinaryType::Sound, 6, shortClip.data(), shortClip.size());
    platform::ui::RegisterModule(m);
    return m;
  }();
  Presenter presenter(module->instance());
  std::string error;
  ASSERT_TRUE(presenter.Open(true, &error)) << error;
  if (!presenter.AudioDevice()) GTEST_SKIP() << "no audio device, even the dummy one";
  const SDL_AudioDeviceID dev = presenter.AudioDevice();
  SDL_PauseAudioDevice(dev, 1);  // held, so that what is queued stays to be measured
  ASSERT_TRUE(PlaySoundW(MAKEINTRESOURCE(5), module->instance(), SND_RESOURCE | SND_ASYNC));
  presenter.Pump(true);
  const Uint32 queuedLong = SDL_GetQueuedAudioSize(dev);
  // Four seconds at 44100 frames of 4 bytes are 705,600 bytes; the bound is three seconds' worth,
  // 529,200, which leaves room for what conversion may drop.
  EXPECT_GT(queuedLong, 44100u * 4 * 3);  // about four seconds of 16-bit stereo at 44.1 kHz
  ASSERT_TRUE(PlaySoundW(MAKEINTRESOURCE(6), module->instance(), SND_RESOURCE | SND_ASYNC));
  presenter.Pump(true);
  const Uint32 queuedShort = SDL_GetQueuedAudioSize(dev);
  EXPECT_GT(queuedShort, 0u);
  // A tenth of a second is about 17,640 bytes and the bound is 35,280. Anything much left of the
  // long clip would exceed it, so this shows that the queue was emptied before the new clip went
  // in.
  EXPECT_LT(queuedShort, 44100u * 4 / 5);
  // PlaySound with no name stops the sound, which the presenter has to follow by emptying the
  // device's queue.
  ASSERT_TRUE(PlaySoundW(nullptr, nullptr, 0));
  presenter.Pump(true);
  EXPECT_EQ(SDL_GetQueuedAudioSize(dev), 0u);
  // A damaged clip is skipped.
  static const std::uint8_t junk[] = {'R', 'I', 'F', 'F', 1, 2, 3};
  module->AddBinary(platform::ui::BinaryType::Sound, 7, junk, sizeof junk);
  ASSERT_TRUE(PlaySoundW(MAKEINTRESOURCE(7), module->instance(), SND_RESOURCE | SND_ASYNC));
  presenter.Pump(true);
  EXPECT_EQ(SDL_GetQueuedAudioSize(dev), 0u);
  presenter.Close();
}

// --- Closing and the screenshot, through Main ---------------------------------------------
ResourceModule& Dialogs() {
  // Built on the first call and then shared by the help test and the close tests, so the module is
  // registered once.
  static ResourceModule* module = [] {
    auto* m = new ResourceModule("present dialogs");
    DialogTemplate t;
    t.style = WS_POPUP | WS_VISIBLE;
    t.cx = 137;
    t.cy = 100;
    t.caption = u"With Cancel";
    t.items.push_back(DialogItem{u"BUTTON", u"OK", IDOK, 4, 20, 40, 14, WS_CHILD | WS_VISIBLE | WS_TABSTOP});
    t.items.push_back(DialogItem{u"BUTTON", u"Cancel", IDCANCEL, 50, 20, 40, 14, WS_CHILD | WS_VISIBLE | WS_TABSTOP});
    m->AddDialog(1, t);
    // Template 2 is template 1 without its last item. Cancel therefore has to stay the last button
    // pushed above.
    t.caption = u"Without Cancel";
    t.items.pop_back();
    m->AddDialog(2, t);
    platform::ui::RegisterModule(m);
    return m;
  }();
  return *module;
}

enum class Trigger { QuitEvent, CloseBox, Sigterm, Sigint };
struct CloseCase {
  Trigger trigger;
  int dialog;   // template 1 (with Cancel) or 2 (without)
  UINT box;     // the message box's buttons
  std::vector<std::string> want;
};
// The window and dialog procedures have no other way to see the case. It points into the test's
// own array and is set before each Main.
const CloseCase* g_case = nullptr;

// The first two triggers wait in SDL's queue and the signals run their handler at once, but each
// takes effect at a later pump. By default either signal would end the process, so they are raised
// only while Main has its handlers in place.
void Fire(Trigger t) {
  SDL_Event e{};
  switch (t) {
    case Trigger::QuitEvent:
      e.type = SDL_QUIT;
      SDL_PushEvent(&e);
      break;
    case Trigger::CloseBox:
      e.type = SDL_WINDOWEVENT;
      e.window.event = SDL_WINDOWEVENT_CLOSE;
      SDL_PushEvent(&e);
      break;
    case Trigger::Sigterm:
      raise(SIGTERM);
      break;
    case Trigger::Sigint:
      raise(SIGINT);
      break;
  }
}

BOOL CloseDialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG:
      PostMessageW(hwnd, WM_APP, 0, 0);
      return TRUE;
    case WM_APP: {
      // The user asks to close while a message box is up over the dialog.
      Fire(g_case->trigger);
      // The trigger has to be fired first, as this call does not return until the box is answered.
      // The box's own wait is then what pumps the request and ends the box.
      int r = MessageBoxW(hwnd, u"Really?", u"Question", g_case->box);
      g_log.push_back("box " + std::to_string(r));
      return TRUE;
    }
    case WM_COMMAND:
      // Logs which button the close pressed, then ends the dialog with the same number, so "dialog
      // command 2" is followed by "dialog 2".
      g_log.push_back("dialog command " + std::to_string(LOWORD(wParam)));
      EndDialog(hwnd, LOWORD(wParam));
      return TRUE;
    default:
      return FALSE;
  }
}

LRESULT CloseMainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_APP: {
      // Runs the dialog inside the main window's message, with the message box nested in it in
      // turn. The log is written as these calls unwind, which gives the order box, dialog, main
      // window.
      INT_PTR r = DialogBoxParamW(Dialogs().instance(), MAKEINTRESOURCE(g_case->dialog), hwnd, &CloseDialogProc, 0);
      g_log.push_back("dialog " + std::to_string(r));
      return 0;
    }
    case WM_CLOSE:
      g_log.push_back("main close");
      DestroyWindow(hwnd);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(5);
      return 0;
    default:
      return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
}

int CloseWinMain(HINSTANCE, HINSTANCE, LPWSTR, int show) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = &CloseMainProc;
  wc.lpszClassName = u"CloseMain";
  RegisterClassW(&wc);
  HWND main = CreateWindowExW(0, u"CloseMain", u"Closer", 0, 0, 26, 240, 268, nullptr, nullptr, nullptr, nullptr);
  ShowWindow(main, show);
  // Posted before the loop starts, so the dialog opens from inside the loop as it would for a
  // user's command.
  PostMessageW(main, WM_APP, 0, 0);
  MSG m;
  while (GetMessageW(&m, nullptr, 0, 0)) {
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
  return static_cast<int>(m.wParam);
}

TEST_F(Present, ClosingEndsTheMessageBoxThenTheDialogAsTheirCancelWouldThenClosesTheMainWindow) {
  // The numbers are button identifiers: 1 is OK, 2 Cancel and 7 No. A box with only OK ends with
  // 1, while the dialog beneath it has a Cancel button and ends with 2.
  const std::vector<std::string> okThenCancel = {"box 1", "dialog command 2", "dialog 2", "main close"};
  const CloseCase cases[] = {
      {Trigger::QuitEvent, 1, MB_OK, okThenCancel},
      {Trigger::CloseBox, 1, MB_OK, okThenCancel},
      {Trigger::Sigterm, 1, MB_OK, okThenCancel},
      {Trigger::Sigint, 1, MB_OK, okThenCancel},
      {Trigger::QuitEvent, 1, MB_OKCANCEL, {"box 2", "dialog command 2", "dialog 2", "main close"}},
      {Trigger::QuitEvent, 1, MB_YESNO, {"box 7", "dialog command 2", "dialog 2", "main close"}},
      {Trigger::QuitEvent, 2, MB_OK, {"box 1", "dialog command 1", "dialog 1", "main close"}},
  };
  struct sigaction before {};
  // Only reads the handler, to be compared after the runs, each of which goes through Main.
  sigaction(SIGTERM, nullptr, &before);
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE("case " + std::to_string(n++));
    g_case = &c;
    g_log.clear();
    char* argv[] = {const_cast<char*>("prog")};
    int code = platform::present::Main(1, argv, &CloseWinMain, nullptr);
    EXPECT_EQ(code, 5);  // the program's own exit, after its own shut-down
    EXPECT_EQ(g_log, c.want);
    EXPECT_TRUE(platform::ui::RunningModals().empty());
  }
  // The program's signal handling is back as it was.
  struct sigaction now {};
  sigaction(SIGTERM, nullptr, &now);
  EXPECT_EQ(now.sa_handler, before.sa_handler);
}

// Start-up that keeps working for a while: posted messages repaint, and a
// timer repaints once more 60 ms in. The screenshot must show the end.
int g_chain = 0;
std::string g_reference;
LRESULT ShotProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_APP:
      // Each step paints a stronger red, from 0 up to 190 over the 20 messages, so a picture taken
      // too early shows which step it caught.
      SetWindowLongW(hwnd, 0, static_cast<LONG_PTR>(RGB(10 * g_chain, 0, 0)));
      InvalidateRect(hwnd, nullptr, FALSE);
      // The count goes up before the test: with 19 steps behind it, the 20th message makes it 20
      // and starts the timer instead of posting again. The queue is then empty for some 60 ms
      // though start-up is not over.
      if (++g_chain < 20) PostMessageW(hwnd, WM_APP, 0, 0);
      else SetTimer(hwnd, 1, 60, nullptr);
      return 0;
    case WM_TIMER:
      // Makes the timer fire once, so that after this repaint the program is really idle.
      KillTimer(hwnd, 1);
      // On the 16-bit screen the green 160 is kept as 40 of 63 and widens to 162, and the blue 90
      // comes back as 90. That is the 0x00A25A the test reads at 200,200, beyond the diagonal
      // pattern.
      SetWindowLongW(hwnd, 0, static_cast<LONG_PTR>(RGB(0, 160, 90)));
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_CLOSE:
      // What the screen shows as the close comes, as the headless driver would save it.
      Screen::SaveScreenshot(g_reference.c_str());
      DestroyWindow(hwnd);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(3);
      return 0;
    default:
      return ProbeProc(hwnd, msg, wParam, lParam);
  }
}

int ShotWinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = &ShotProc;
  // ProbeProc paints this window from the extra bytes, so the class needs the same room as the
  // probe's.
  wc.cbWndExtra = 8;
  wc.lpszClassName = u"Shot";
  RegisterClassW(&wc);
  HWND w = CreateWindowExW(0, u"Shot", u"Shot", WS_VISIBLE, 0, 26, 240, 268, nullptr, nullptr, nullptr, nullptr);
  SetWindowLongW(w, GWL_USERDATA, 's');
  g_chain = 0;
  PostMessageW(w, WM_APP, 0, 0);
  MSG m;
  while (GetMessageW(&m, nullptr, 0, 0)) {
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
  return static_cast<int>(m.wParam);
}

TEST_F(Present, TheScreenshotWaitsForStartUpToGoIdleAndEqualsTheCompositePixelForPixel) {
  testing_support::TempDir dir;
  const std::string shot = (dir.path() / "start.png").string();
  g_reference = (dir.path() / "reference.png").string();
  std::vector<char*> argv{const_cast<char*>("prog"), const_cast<char*>("--screenshot"),
                          const_cast<char*>(shot.c_str())};
  // The 3 is the program's own quit code, so the run ended through WM_CLOSE and WM_DESTROY, not
  // just because the picture was saved.
  EXPECT_EQ(platform::present::Main(3, argv.data(), &ShotWinMain, nullptr), 3);
  testing_image::Image a, b;
  ASSERT_TRUE(testing_image::ReadPng(shot, &a));
  ASSERT_TRUE(testing_image::ReadPng(g_reference, &b));
  // The picture has the size of the screen, not that of the doubled 480 x 640 window.
  EXPECT_EQ(a.width, 240);
  EXPECT_EQ(a.height, 320);
  EXPECT_EQ(a.rgb, b.rgb);
  // The timer's colour, not one of the chain's.
  EXPECT_EQ(a.At(200, 200), 0x00A25Au) << std::hex << a.At(200, 200);
}

// A program whose shut-down refuses the first close and asks a question
// at the second: after a screenshot nobody is there to answer, so the
// presenter asks again and ends the box as its Cancel would. A timer ends
// the run with 99 should the close stall.
int g_closes = 0;
LRESULT StubbornProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_TIMER:
      PostQuitMessage(99);
      return 0;
    case WM_CLOSE:
      // Returning 0 without DefWindowProcW keeps the window alive, so the run can go on only if a
      // second WM_CLOSE comes.
      if (++g_closes == 1) {
        g_log.push_back("refused");
        return 0;
      }
      // The box blocks inside the WM_CLOSE handler, so the presenter has to end it from the box's
      // own wait. The answer 7 is No, as a Yes/No box has no Cancel.
      g_log.push_back("box " + std::to_string(MessageBoxW(hwnd, u"Save the changes?", u"QarnHH", MB_YESNO)));
      DestroyWindow(hwnd);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(3);
      return 0;
    default:
      return ProbeProc(hwnd, msg, wParam, lParam);
  }
}

int StubbornWinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = &StubbornProc;
  wc.cbWndExtra = 8;
  wc.lpszClassName = u"Stubborn";
  RegisterClassW(&wc);
  HWND w = CreateWindowExW(0, u"Stubborn", u"Stubborn", WS_VISIBLE, 0, 26, 240, 268, nullptr, nullptr, nullptr,
                           nullptr);
  SetWindowLongW(w, GWL_USERDATA, 's');
  g_closes = 0;
  // Twenty seconds, far longer than the run should need; a stalled close then ends with 99 and
  // fails the comparison with 3 instead of hanging.
  SetTimer(w, 1, 20000, nullptr);
  MSG m;
  while (GetMessageW(&m, nullptr, 0, 0)) {
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
  return static_cast<int>(m.wParam);
}

TEST_F(Present, AfterTheScreenshotTheCloseGoesOnUntilTheProgramEnds) {
  testing_support::TempDir dir;
  const std::string shot = (dir.path() / "start.png").string();
  std::vector<char*> argv{const_cast<char*>("prog"), const_cast<char*>("--screenshot"),
                          const_cast<char*>(shot.c_str())};
  EXPECT_EQ(platform::present::Main(3, argv.data(), &StubbornWinMain, nullptr), 3);
  EXPECT_EQ(g_log, (std::vector<std::string>{"refused", "box 7"}));
  EXPECT_TRUE(std::filesystem::exists(shot));
}

// --- A desktop screen --------------------------------------------------------------------

// The presenter over a desktop screen of 640 x 480, shown at its own size.
class DesktopPresented : public Presented {
 protected:
  void SetUp() override {
    // Calls the SetUp of Present and not that of Presented, which would open the presenter while
    // the screen is still the handheld's. The desktop has to be chosen before Open for the window
    // to get its size.
    Present::SetUp();
    ASSERT_TRUE(Screen::UseDesktop(640, 480));
    std::string error;
    ASSERT_TRUE(presenter.Open(true, &error)) << error;
  }
  void TearDown() override {
    presenter.Close();
    Present::TearDown();
    // SDL's modifier state is global, so a test that stops early with Shift set must not pass it
    // on.
    SDL_SetModState(KMOD_NONE);
    // Comes after the presenter is closed and the windows are destroyed. If the switch back
    // failed, later tests would run on a desktop screen, so it is checked.
    EXPECT_TRUE(Screen::UseHandheld());
  }
  void Button(Uint32 type, Uint8 button, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    Push(e);
  }
};

TEST_F(DesktopPresented, TheScreenShowsAtItsOwnSizePixelForPixel) {
  HWND a = MakeProbe('a', 100, 50, 300, 200, nullptr, RGB(200, 30, 30));
  MakeProbe('b', 30, 60, 20, 20, a, RGB(20, 40, 220));
  Drain();
  ASSERT_TRUE(presenter.Present(true));
  HBITMAP bmp = Screen::Composite();
  std::vector<std::uint32_t> composite;
  ASSERT_TRUE(platform::present::ReadScreenPixels(bmp, &composite));
  DeleteObject(bmp);
  SDL_Surface* ws = SDL_GetWindowSurface(presenter.Window());
  ASSERT_NE(ws, nullptr);
  ASSERT_EQ(ws->w, 640);
  ASSERT_EQ(ws->h, 480);
  ASSERT_EQ(SDL_LockSurface(ws), 0);
  int wrong = 0;
  for (int y = 0; y < 480; ++y) {
    const auto* row = reinterpret_cast<const std::uint8_t*>(ws->pixels) + static_cast<std::ptrdiff_t>(y) * ws->pitch;
    for (int x = 0; x < 640; ++x) {
      Uint32 raw;
      std::memcpy(&raw, row + x * ws->format->BytesPerPixel, sizeof raw);
      Uint8 r, g, b;
      SDL_GetRGB(raw, ws->format, &r, &g, &b);
      // The window pixel is compared with the composite pixel at the same coordinates, as a
      // desktop is not doubled.
      if (((static_cast<std::uint32_t>(r) << 16) | (g << 8) | b) != composite[static_cast<std::size_t>(y) * 640 + x])
        ++wrong;
    }
  }
  SDL_UnlockSurface(ws);
  EXPECT_EQ(wrong, 0);
  // 32-bit surfaces keep the colour whole.
  EXPECT_EQ(composite[static_cast<std::size_t>(50 + 60 + 5) * 640 + 100 + 30 + 15], 0x1428DCu);
}

TEST_F(DesktopPresented, BothButtonsDoubleClicksTheWheelAndTheDesktopsKeys) {
  HWND top = MakeProbe('t', 0, 0, 640, 480);
  SetFocus(top);
  Drain();
  // Pushed events do not move SDL's modifier state, so it is set by hand for the flags in the
  // messages to show Shift.
  SDL_SetModState(KMOD_LSHIFT);
  Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 20, 30);
  Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 20, 30);
  SDL_Event wheel{};
  wheel.type = SDL_MOUSEWHEEL;
  wheel.wheel.y = -1;
  Push(wheel);
  // The events must be handled before Shift is cleared, because the modifiers are not part of the
  // events pushed here.
  Settle();
  SDL_SetModState(KMOD_NONE);
  Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 40, 50);
  Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 40, 50);
  // A second press at the same point soon after the first. The events carry no click count, so the
  // double click has to come from their time and place.
  Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 40, 50);
  Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 40, 50);
  Mouse(SDL_MOUSEMOTION, 60, 70);  // with no button down, to the window under the pointer
  Settle();
  std::vector<std::string> mouse;
  for (const auto& line : g_log)
    if (line.find("key") == std::string::npos) mouse.push_back(line);
  ASSERT_GE(mouse.size(), 7u);
  EXPECT_EQ(mouse[0], "t 516 6 20,30");
  EXPECT_EQ(mouse[1], "t 517 4 20,30");
  // One notch towards the user is -1 in SDL and -120 in Windows, and the 4 is MK_SHIFT. Only the
  // start of the line is compared.
  EXPECT_EQ(mouse[2].rfind("t wheel -120 4", 0), 0u) << mouse[2];
  EXPECT_EQ(mouse[3], "t down 40,50");
  EXPECT_EQ(mouse[4], "t up 40,50");
  EXPECT_EQ(mouse[5], "t 515 1 40,50");
  EXPECT_EQ(mouse[6], "t up 40,50");
  EXPECT_EQ(mouse.back(), "t move 60,70");
  struct KeyCase {
    SDL_Keycode key;
    const char* down;
  } keys[] = {{SDLK_TAB, "t key 9"},     {SDLK_DELETE, "t key 2E"}, {SDLK_HOME, "t key 24"},
              {SDLK_END, "t key 23"},    {SDLK_LSHIFT, "t key 10"}, {SDLK_RCTRL, "t key 11"}};
  // Either Shift gives the plain code 10 and either Ctrl 11, as tried here with the left and the
  // right one. Only the first line is checked, since a key such as Tab may add a character line
  // after it.
  for (const auto& k : keys) {
    g_log.clear();
    Key(k.key, false);
    Key(k.key, true);
    Settle();
    SCOPED_TRACE(SDL_GetKeyName(k.key));
    ASSERT_FALSE(g_log.empty());
    EXPECT_EQ(g_log[0], k.down);
  }
}

TEST_F(DesktopPresented, TheWindowsCursorFollowsSetCursor) {
  MakeProbe('t', 0, 0, 640, 480);
  Drain();
  HCURSOR wait = LoadCursorW(nullptr, IDC_WAIT);
  SetCursor(wait);
  // The cursor is looked at during a pump, so each SetCursor needs a forced one before the check.
  // A real cursor comes first because CursorShown starts out null, and the later null would
  // otherwise prove nothing.
  presenter.Pump(true);
  EXPECT_EQ(presenter.CursorShown(), wait);
  SetCursor(nullptr);
  presenter.Pump(true);
  EXPECT_EQ(presenter.CursorShown(), nullptr);
}

}  // namespace
