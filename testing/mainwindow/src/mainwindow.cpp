/*
 * Registers a window class under the caller's name whose procedure leaves every message to
 * DefWindowProcW, then creates a visible window of that class and passes its client rectangle to
 * the message panel's creation.
 */
#include "testing/mainwindow.h"

#include "qarnhh/msgpanel.h"

namespace testing_support {
namespace {

LRESULT MainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace

HWND MakeMainWithPanel(const char16_t* className) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = &MainProc;
  wc.lpszClassName = className;
  RegisterClassW(&wc);
  HWND main = CreateWindowExW(0, className, u"QarnHH", WS_VISIBLE, 0, 26, 240, 268, nullptr, nullptr, nullptr, nullptr);
  RECT client;
  GetClientRect(main, &client);
  MsgPanelCreate(main, &client);
  return main;
}

}  // namespace testing_support
