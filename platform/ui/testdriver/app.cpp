/*
 * Runs a program's windows on a thread of their own and lets a test act on them from outside. The
 * constructor starts that thread, waits for the set-up and then starts a watchdog; nearly every
 * action or read becomes a closure that run hands to the thread, returning once the thread blocks
 * again. topModal is the exception: it asks for the running modals from whichever thread calls it.
 * busy_ tells the watchdog that an action is under way, so that only time nobody is using counts
 * against an open dialog. The destructor stops the watchdog before it cancels dialogs, destroys
 * windows and ends the thread.
 */
#include "ui/test_app.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <future>

#include "../src/internal.h"
#include "platform/datepick.h"
#include "platform/desktopctl.h"
#include "platform/filedlg.h"
#include "platform/threads.h"
#include "platform/views.h"
#include "platform/wtext.h"

namespace ui::test {
namespace {

// Makes text printable in failure messages. Each UTF-16 unit outside ASCII becomes one '?', so a
// surrogate pair shows as two.
std::string Narrow(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) out += c < 0x80 ? static_cast<char>(c) : '?';
  return out;
}

// Lives in the constructor's stack frame, so the thread may use it only until it has set ready.
struct Start {
  std::function<void()> setUp;
  std::promise<void> ready;
};

// The user-interface thread: set up, then a message loop until WM_QUIT.
DWORD UiThread(void* p) {
  auto* start = static_cast<Start*>(p);
  platform::ui::ThisQueue();
  if (start->setUp) start->setUp();
  start->ready.set_value();
  MSG m;
  while (GetMessageW(&m, nullptr, 0, 0)) {
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
  // The thread's exit code is the value given to PostQuitMessage.
  return static_cast<DWORD>(m.wParam);
}

}  // namespace

App::App(std::function<void()> setUp) {
  // Installed before the thread exists, so that setUp already runs under the manual clock.
  platform::base::SetClock(&clock_);
  Start start{std::move(setUp), {}};
  auto ready = start.ready.get_future();
  handle_ = CreateThread(nullptr, 0, &UiThread, &start, 0, &thread_);
  // setUp has to return by itself: the constructor waits here, and the watchdog that cancels
  // forgotten dialogs is not running yet.
  ready.wait();
  // Lets the loop work through whatever setUp posted before the test's first action.
  waitIdle();
  // Started last because watch reads thread_, which CreateThread fills in.
  watchdog_ = std::thread([this] { watch(); });
}

// Cancels a modal that sits unanswered while the thread idles past the
// deadline, so a forgotten message box fails the test instead of hanging.
void App::watch() {
  using namespace std::chrono;
  // The modal being timed, null when there is none; since is the start of its current idle spell.
  HWND seen = nullptr;
  auto since = steady_clock::now();
  while (!stop_.load()) {
    std::this_thread::sleep_for(milliseconds(20));
    auto top = topModal();
    // A blocked thread alone is not enough: while busy_ is above zero the test is still inside an
    // action and cannot answer yet.
    bool idle = busy_.load() == 0 && platform::base::IsThreadBlocked(thread_);
    // The deadline measures one unbroken idle spell. With the default 5000 ms, a dialog idle for
    // 3000 ms starts again from zero when a poll finds the thread busy or another modal on top.
    if (!top || !idle || top->hwnd != seen) {
      seen = top ? top->hwnd : nullptr;
      since = steady_clock::now();
      continue;
    }
    if (steady_clock::now() - since > milliseconds(deadlineMs_.load())) {
      ADD_FAILURE() << "A " << (top->messageBox ? "message box" : "dialog")
                    << " was left unanswered past the deadline: caption \"" << Narrow(top->caption)
                    << "\", text \"" << Narrow(top->text) << "\"";
      HWND h = top->hwnd;
      platform::ui::RunOnThread(thread_, [h] { EndDialog(h, IDCANCEL); });
      // Should the dialog survive EndDialog, the next poll takes it for a new one and gives it a
      // full deadline again.
      seen = nullptr;
    }
  }
}

App::~App() {
  stop_ = true;
  // Joined first, so that the watchdog and cancelLeftovers cannot both report and cancel the same
  // dialog.
  if (watchdog_.joinable()) watchdog_.join();
  cancelLeftovers("still open when the test ended");
  // Destroy what is left of the program on its own thread, then quit.
  platform::ui::RunOnThread(thread_, [] {
    // Destroying a window takes its children with it, so a later handle in the list may already be
    // dead; IsWindow is asked before Get. Windows of other threads are passed over because
    // DestroyWindow works only on the thread that created the window.
    for (HWND h : platform::ui::Screen::ZOrder())
      if (IsWindow(h) && platform::ui::Get(h)->thread == GetCurrentThreadId()) DestroyWindow(h);
    PostQuitMessage(0);
  });
  // Polls for at least five seconds, 1000 rounds of 5 ms, while the thread lives. Each round
  // cancels modals again, since tearing down windows can open new ones.
  for (int i = 0; i < 1000 && WaitForSingleObject(handle_, 0) == WAIT_TIMEOUT; ++i) {
    cancelLeftovers("still open when the test ended");
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // A program's own message loop run inside the thread's (its WinMain)
    // takes one quit; the thread's loop needs another.
    if (WaitForSingleObject(handle_, 0) == WAIT_TIMEOUT) platform::ui::RunOnThread(thread_, [] { PostQuitMessage(0); });
  }
  WaitForSingleObject(handle_, INFINITE);
  platform::base::CloseWaitable(handle_);
  // The clock is a member of this App, so it stays installed until the thread has ended and is
  // taken out before it is destroyed.
  platform::base::SetClock(nullptr);
}

// Works from the innermost modal outwards, recording one failure for each; why completes the
// sentence in the message.
void App::cancelLeftovers(const char* why) {
  for (;;) {
    auto top = topModal();
    if (!top) return;
    ADD_FAILURE() << "A " << (top->messageBox ? "message box" : "dialog") << " was " << why << ": caption \""
                  << Narrow(top->caption) << "\", text \"" << Narrow(top->text) << "\"";
    HWND h = top->hwnd;
    platform::ui::RunOnThread(thread_, [h] { EndDialog(h, IDCANCEL); });
    waitIdle();
    auto again = topModal();
    if (again && again->hwnd == h) return;  // it would not go: do not spin
  }
}

// Returns in three cases: the thread is blocked, it has ended, or 20 seconds of real time have
// passed. The last records a failure but still returns, so the test carries on. A thread waiting
// inside a modal dialog counts as blocked.
void App::waitIdle() {
  using namespace std::chrono;
  auto start = steady_clock::now();
  for (;;) {
    if (platform::base::IsThreadBlocked(thread_)) {
      // Seen idle twice a little apart: nothing was on its way to it.
      std::this_thread::sleep_for(milliseconds(1));
      if (platform::base::IsThreadBlocked(thread_)) return;
    }
    if (WaitForSingleObject(handle_, 0) == WAIT_OBJECT_0) return;
    if (steady_clock::now() - start > seconds(20)) {
      ADD_FAILURE() << "the user-interface thread did not go idle within 20 seconds";
      return;
    }
    std::this_thread::sleep_for(microseconds(200));
  }
}

// fn may still be on the thread's stack, inside a modal's loop, when this returns. A closure that
// can open a modal must therefore capture by value; references to the caller's locals suit only
// closures that finish first, as in read.
void App::run(std::function<void()> fn) {
  // Raised before the closure is sent and lowered only after the wait, so the watchdog never times
  // a dialog during the action. It is a count, so overlapping actions add up.
  ++busy_;
  if (!platform::ui::RunOnThread(thread_, std::move(fn))) {
    ADD_FAILURE() << "the user-interface thread has ended";
  } else {
    waitIdle();
  }
  --busy_;
}

void App::command(HWND hwnd, int id) {
  // The control handle in lParam is left at 0, so a handler has only the id to go by.
  run([hwnd, id] { SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); });
}

void App::choose(HWND combo, int index) {
  // CB_SETCURSEL would change the selection without notifying the parent, so the platform's own
  // message is used.
  run([combo, index] { SendMessageW(combo, platform::ui::kComboChoose, static_cast<WPARAM>(index), 0); });
}

// month counts from 1, as in SYSTEMTIME; the weekday and time fields are sent as zero.
bool App::pickDate(HWND picker, int year, int month, int day) {
  SYSTEMTIME date{};
  date.wYear = static_cast<WORD>(year);
  date.wMonth = static_cast<WORD>(month);
  date.wDay = static_cast<WORD>(day);
  return read<bool>([picker, &date] {
    return SendMessageW(picker, platform::ui::kDatePick, 0, reinterpret_cast<LPARAM>(&date)) != FALSE;
  });
}

void App::choose(HWND combo, const std::u16string& text) {
  const int index = read<int>([&] {
    // Starting at -1 searches the whole list from its first entry. No match gives CB_ERR, which is
    // negative, and of equal entries the first wins.
    return static_cast<int>(SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                         reinterpret_cast<LPARAM>(text.c_str())));
  });
  if (index < 0) {
    ADD_FAILURE() << "no entry \"" << Narrow(text) << "\" to choose";
    return;
  }
  choose(combo, index);
}

void App::type(HWND edit, const std::u16string& text) {
  run([edit, text] {
    // Characters go straight to the control, with no key-down or key-up messages, and one UTF-16
    // unit at a time.
    for (char16_t c : text) SendMessageW(edit, WM_CHAR, c, 0);
  });
}

void App::scroll(HWND target, UINT msg, WORD code) {
  // The high word, the thumb position, is 0, so this suits line and page codes rather than
  // dragging the thumb to a place.
  run([=] { SendMessageW(target, msg, MAKEWPARAM(code, 0), 0); });
}

std::u16string App::text(HWND hwnd) {
  return read<std::u16string>([hwnd] {
    // The extra unit is room for the terminator: "Save" has length 4, gets a buffer of 5, and is
    // cut back to the 4 that GetWindowTextW reports.
    std::u16string t(static_cast<std::size_t>(GetWindowTextLengthW(hwnd)) + 1, u'\0');
    t.resize(static_cast<std::size_t>(GetWindowTextW(hwnd, t.data(), static_cast<int>(t.size()))));
    return t;
  });
}

int App::selection(HWND combo) {
  // CB_ERR, -1, means that nothing is selected.
  return read<int>([combo] { return static_cast<int>(SendMessageW(combo, CB_GETCURSEL, 0, 0)); });
}

std::vector<std::u16string> App::entries(HWND combo) {
  return read<std::vector<std::u16string>>([combo] {
    std::vector<std::u16string> out;
    const int n = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
      std::u16string t(static_cast<std::size_t>(SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0)) + 1,
                       u'\0');
      SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(t.data()));
      // Drops the terminator that CB_GETLBTEXT wrote into the extra unit.
      t.pop_back();
      out.push_back(t);
    }
    return out;
  });
}

bool App::enabled(HWND hwnd) {
  return read<bool>([hwnd] { return IsWindowEnabled(hwnd) != FALSE; });
}

bool App::visible(HWND hwnd) {
  return read<bool>([hwnd] { return IsWindowVisible(hwnd) != FALSE; });
}

void App::tap(int x, int y) {
  run([x, y] {
    platform::ui::Screen::TapDown(x, y);
    platform::ui::Screen::TapUp(x, y);
  });
}

void App::drag(int x0, int y0, int x1, int y1, int steps) {
  run([=] {
    platform::ui::Screen::TapDown(x0, y0);
    // Multiplying before dividing puts the last move exactly on the end point: from 0 to 10 in 4
    // steps gives 2, 5, 7 and 10. With steps at 0 there are no moves and no division.
    for (int i = 1; i <= steps; ++i)
      platform::ui::Screen::TapMove(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps);
    platform::ui::Screen::TapUp(x1, y1);
  });
}

void App::tapMenuItem(int command) {
  RECT r{};
  // Finding the item and tapping it are two separate trips to the thread; the tap lands in the
  // middle of the rectangle found.
  if (!read<bool>([&] { return platform::ui::DropDownItemRect(command, {}, &r); })) {
    ADD_FAILURE() << "no open menu shows the item " << command;
    return;
  }
  tap((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

void App::tapMenuItem(const std::u16string& text) {
  RECT r{};
  // Empty text is refused here because the overload above passes it to mean a search by command.
  if (text.empty() || !read<bool>([&] { return platform::ui::DropDownItemRect(0, text, &r); })) {
    ADD_FAILURE() << "no open menu shows the item \"" << Narrow(text) << "\"";
    return;
  }
  tap((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

void App::key(int virtualKey) {
  run([virtualKey] {
    platform::ui::Screen::Key(virtualKey, false);
    platform::ui::Screen::Key(virtualKey, true);
  });
}

void App::key(int virtualKey, int modifiers) {
  run([virtualKey, modifiers] {
    using platform::ui::Screen;
    // The modifiers are bits and may be combined; they are released in the reverse order, after
    // the key itself.
    if (modifiers & kShift) Screen::Key(VK_SHIFT, false);
    if (modifiers & kCtrl) Screen::Key(VK_CONTROL, false);
    Screen::Key(virtualKey, false);
    Screen::Key(virtualKey, true);
    if (modifiers & kCtrl) Screen::Key(VK_CONTROL, true);
    if (modifiers & kShift) Screen::Key(VK_SHIFT, true);
  });
}

namespace {
using Button = platform::ui::Screen::Button;
// Calls Screen directly, so it must run inside a closure given to run.
void Press(Button b, int x, int y, WPARAM keys) {
  platform::ui::Screen::MouseButton(b, true, x, y, keys);
  platform::ui::Screen::MouseButton(b, false, x, y, keys);
}
}  // namespace

void App::click(int x, int y, WPARAM keys) {
  run([=] {
    platform::ui::Screen::MouseMove(x, y, keys);
    Press(Button::Left, x, y, keys);
  });
}

void App::rightClick(int x, int y, WPARAM keys) {
  run([=] {
    platform::ui::Screen::MouseMove(x, y, keys);
    Press(Button::Right, x, y, keys);
  });
}

// Sends two plain presses in one closure, so the test cannot move the manual clock between them.
void App::doubleClick(int x, int y, WPARAM keys) {
  run([=] {
    platform::ui::Screen::MouseMove(x, y, keys);
    Press(Button::Left, x, y, keys);
    Press(Button::Left, x, y, keys);
  });
}

void App::wheel(int x, int y, int delta, WPARAM keys) {
  run([=] {
    platform::ui::Screen::MouseMove(x, y, keys);
    platform::ui::Screen::Wheel(x, y, delta, keys);
  });
}

void App::mouseDrag(int x0, int y0, int x1, int y1, int steps, WPARAM keys) {
  run([=] {
    using platform::ui::Screen;
    Screen::MouseMove(x0, y0, keys);
    Screen::MouseButton(Button::Left, true, x0, y0, keys);
    for (int i = 1; i <= steps; ++i) Screen::MouseMove(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps, keys);
    Screen::MouseButton(Button::Left, false, x1, y1, keys);
  });
}

void App::hover(int x, int y, std::uint32_t ms) {
  // The move is handled to the end before the clock advances, so timers it starts are already set
  // when time passes.
  run([=] { platform::ui::Screen::MouseMove(x, y, 0); });
  if (ms) advance(ms);
}

HCURSOR App::cursor() {
  return read<HCURSOR>([] { return GetCursor(); });
}

std::u16string App::tooltipText() {
  return read<std::u16string>([] { return platform::ui::ShownTooltip(); });
}

// A wrong title or a path that cannot be opened is recorded as a failure, yet the dialog is still
// answered with id, so the program does not stay stuck in it.
void App::answerFolder(const std::u16string& path, int id, const std::u16string& expectedTitle) {
  auto top = topModal();
  if (!top || top->messageBox) {
    ADD_FAILURE() << "no folder browser to answer";
    return;
  }
  HWND h = top->hwnd;
  // Its caption and every text inside it.
  const std::u16string texts = read<std::u16string>([h] {
    std::u16string all;
    auto add = [&all](HWND w) {
      // Each text is cut to 511 characters; the line break added after it keeps a typed title from
      // matching across two controls.
      char16_t t[512] = {};
      GetWindowTextW(w, t, 512);
      all += t;
      all += u'\n';
    };
    add(h);
    // Walks direct children only, not controls nested deeper.
    for (HWND c = GetWindow(h, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) add(c);
    return all;
  });
  if (!expectedTitle.empty() && texts.find(expectedTitle) == std::u16string::npos)
    ADD_FAILURE() << "the folder browser says \"" << Narrow(texts) << "\", not \"" << Narrow(expectedTitle) << "\"";
  const bool opened = read<bool>([h, &path] {
    return SendMessageW(h, platform::ui::kFolderGo, 0, reinterpret_cast<LPARAM>(path.c_str())) != 0;
  });
  if (!opened) ADD_FAILURE() << "the folder browser cannot open \"" << Narrow(path) << "\"";
  run([h, id] { SendMessageW(h, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); });
}

// Moves the clock from the calling thread instead of through run, so it raises busy_ itself to
// hold off the watchdog while the timers' work is done.
void App::advance(std::uint32_t ms) {
  ++busy_;
  clock_.advance(ms);
  waitIdle();
  --busy_;
}

bool App::screenshot(const std::string& path) {
  return read<bool>([&] { return platform::ui::Screen::SaveScreenshot(path.c_str()); });
}

// The last entry is the innermost modal. The result is a copy, so its window may have closed by
// the time it is used.
std::optional<platform::ui::ModalInfo> App::topModal() {
  auto modals = platform::ui::RunningModals();
  if (modals.empty()) return std::nullopt;
  return modals.back();
}

void App::answer(int id, const std::u16string& expected) {
  auto top = topModal();
  if (!top) {
    ADD_FAILURE() << "no message box or dialog to answer";
    return;
  }
  const std::u16string& text = top->messageBox ? top->text : top->caption;
  // An empty expected skips the check. A mismatch fails the test but does not stop the answer from
  // being sent.
  if (!expected.empty() && text.find(expected) == std::u16string::npos)
    ADD_FAILURE() << "the " << (top->messageBox ? "message box" : "dialog") << " says \"" << Narrow(text)
                  << "\", not \"" << Narrow(expected) << "\"";
  HWND h = top->hwnd;
  // Goes through the dialog's own command handling, as a button press would, unlike the EndDialog
  // used for cancelling; the dialog may therefore stay open.
  run([h, id] { SendMessageW(h, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); });
}

std::vector<std::vector<std::u16string>> App::rows(HWND listView) {
  return read<std::vector<std::vector<std::u16string>>>([listView] {
    std::vector<std::vector<std::u16string>> out;
    const int n = static_cast<int>(SendMessageW(listView, LVM_GETITEMCOUNT, 0, 0));
    // A list without columns still yields one text for each row.
    const int columns = std::max(1, static_cast<int>(SendMessageW(listView, LVM_GETCOLUMNCOUNT, 0, 0)));
    for (int i = 0; i < n; ++i) {
      std::vector<std::u16string> row;
      for (int c = 0; c < columns; ++c) {
        // Column texts longer than 259 characters come back cut.
        char16_t text[260] = {};
        LVITEMW item{};
        item.iSubItem = c;
        item.pszText = text;
        item.cchTextMax = 260;
        SendMessageW(listView, LVM_GETITEMTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
        row.push_back(text);
      }
      out.push_back(row);
    }
    return out;
  });
}

// Takes any top modal that is not a message box. The name goes in first, in its own trip, and
// answer then checks the caption and presses the button.
void App::answerFile(const std::u16string& name, int id, const std::u16string& expectedTitle) {
  auto top = topModal();
  if (!top || top->messageBox) {
    ADD_FAILURE() << "no file dialog to answer";
    return;
  }
  HWND h = top->hwnd;
  run([h, name] { SetDlgItemTextW(h, kFileDialogName, name.c_str()); });
  answer(id, expectedTitle);
}

}  // namespace ui::test
