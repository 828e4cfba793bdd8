// The headless driver: runs a program's user interface on its own thread,
// under a manual clock, and lets a test act on it the way a person would.
//
// Every action (a function, a command, a tap, a drag, a key, a read of
// state, a screenshot, an answer to the top message box or dialog) is
// carried to the user-interface thread, which runs it in whatever loop it
// sits in (its message loop, a modal dialog, a message box, a Sleep or a
// wait for a worker), and the action returns once that thread is idle
// again: blocked with nothing left to do. A modal dialog or message box
// still open when the App goes, or left unanswered while the thread idles
// for longer than the deadline, is cancelled and fails the test with its
// caption and text.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include <thread>

#include "platform/clock.h"
#include "platform/ui.h"
#include "platform/ui_screen.h"

namespace ui::test {

class App {
 public:
  // Starts the user-interface thread and runs `setUp` on it (creating the
  // program's windows, say). The manual clock is installed for the App's
  // life.
  explicit App(std::function<void()> setUp = {});
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // Runs `fn` on the user-interface thread and waits until the thread is
  // idle. `fn` may open a modal dialog: run then returns while it waits.
  void run(std::function<void()> fn);
  // Reads a value on the user-interface thread (it must not block).
  template <class T>
  T read(std::function<T()> fn) {
    T value{};
    run([&] { value = fn(); });
    return value;
  }
  // WM_COMMAND with the id (and BN_CLICKED) sent to the window.
  void command(HWND hwnd, int id);
  void tap(int x, int y);
  void drag(int x0, int y0, int x1, int y1, int steps = 4);
  void key(int virtualKey);
  // A key with Shift and Ctrl held round it (their own key messages before
  // and after), as GetKeyState then reads them.
  static constexpr int kShift = 1;
  static constexpr int kCtrl = 2;
  void key(int virtualKey, int modifiers);
  // The desktop's mouse (platform::ui::Screen's): a left click, a right
  // click and a double click at a screen point, `keys` holding MK_SHIFT and
  // MK_CONTROL; the wheel (delta in WHEEL_DELTA steps); a left-button drag;
  // and the pointer moved to a point and left there for `ms` on the clock.
  void click(int x, int y, WPARAM keys = 0);
  void rightClick(int x, int y, WPARAM keys = 0);
  void doubleClick(int x, int y, WPARAM keys = 0);
  void wheel(int x, int y, int delta, WPARAM keys = 0);
  void mouseDrag(int x0, int y0, int x1, int y1, int steps = 4, WPARAM keys = 0);
  void hover(int x, int y, std::uint32_t ms = 0);
  // The process's cursor (SetCursor's) and the tooltip showing now.
  HCURSOR cursor();
  std::u16string tooltipText();
  // Taps an item of the open drop-down menu: by command, or by its text (a
  // cascade such as "Options"); fails the test when no open menu shows it.
  void tapMenuItem(int command);
  void tapMenuItem(const std::u16string& text);
  // The standard controls, as the user works them (each with the
  // notification the action sends) and as the program reads them back.
  void choose(HWND combo, int index);
  // By the entry's whole text, ignoring case; fails the test when absent.
  void choose(HWND combo, const std::u16string& text);
  void type(HWND edit, const std::u16string& text);  // WM_CHAR each
  void scroll(HWND target, UINT msg, WORD code);     // WM_VSCROLL or WM_HSCROLL
  // A date picker's date, picked as the user would (with DTN_DATETIMECHANGE);
  // false when the date does not exist.
  bool pickDate(HWND picker, int year, int month, int day);
  std::u16string text(HWND hwnd);
  int selection(HWND combo);
  std::vector<std::u16string> entries(HWND combo);
  bool enabled(HWND hwnd);
  bool visible(HWND hwnd);
  // A list view's rows, each with its column texts (as many as it has
  // columns, at least one).
  std::vector<std::vector<std::u16string>> rows(HWND listView);
  // Moves the manual clock; due timers fire in order on the way.
  void advance(std::uint32_t ms);
  bool screenshot(const std::string& path);

  // The innermost modal dialog or message box, if any.
  std::optional<platform::ui::ModalInfo> topModal();
  // Ends the innermost modal with `id` (a button's id: IDOK, IDYES...),
  // failing the test unless its text (a message box's message, else the
  // dialog's caption) contains `expected`.
  void answer(int id, const std::u16string& expected = {});
  // Answers the open or save file dialog on top: puts `name` (a name or a
  // path) into its name box, then ends it with `id` (IDOK, IDCANCEL),
  // failing the test unless its title contains `expectedTitle`.
  void answerFile(const std::u16string& name, int id = IDOK, const std::u16string& expectedTitle = {});
  // Answers the folder browser on top: opens the folder `path` (a desktop
  // path) in it, then ends it with `id`, failing the test unless its caption
  // or one of its texts contains `expectedTitle`.
  void answerFolder(const std::u16string& path, int id = IDOK, const std::u16string& expectedTitle = {});

  platform::base::ManualClock& clock() { return clock_; }
  DWORD threadId() const { return thread_; }
  // Real time the thread may idle with an unanswered modal before it is
  // cancelled.
  void setDeadline(std::chrono::milliseconds d) { deadlineMs_ = d.count(); }
  // Waits until the user-interface thread idles.
  void waitIdle();

 private:
  void cancelLeftovers(const char* why);

  void watch();

  platform::base::ManualClock clock_;
  DWORD thread_ = 0;
  HANDLE handle_ = nullptr;
  std::atomic<long long> deadlineMs_{5000};
  std::atomic<bool> stop_{false};
  std::atomic<int> busy_{0};  // actions under way on the test's side
  std::thread watchdog_;
};

}  // namespace ui::test
