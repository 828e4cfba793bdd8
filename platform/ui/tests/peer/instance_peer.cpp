// A second program on the same handheld root, for the single-instance
// tests. Modes:
//   find CLASS TITLE  looks for another process's window and brings it to
//                     the front: exit 0 when it did, 1 when there is none,
//                     2 when the request was not taken.
//   own CLASS TITLE   makes a window of the class with another window in
//                     front of it, prints "ready", and ends with 0 (after
//                     printing "front") once its window is brought forward.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/ui.h"

namespace {

HWND g_main = nullptr;
bool g_ready = false;

std::u16string Wide(const char* s) {
  std::u16string out;
  for (; *s; ++s) out += static_cast<char16_t>(static_cast<unsigned char>(*s));
  return out;
}

LRESULT MainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_ACTIVATE && LOWORD(wParam) != WA_INACTIVE && g_ready) {
    std::printf("front\n");
    std::fflush(stdout);
    PostQuitMessage(0);
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

int Own(const std::u16string& cls, const std::u16string& title) {
  if (FindWindowW(cls.c_str(), title.c_str())) return 3;
  WNDCLASSW wc{};
  wc.lpfnWndProc = &MainProc;
  wc.lpszClassName = cls.c_str();
  RegisterClassW(&wc);
  WNDCLASSW cover{};
  cover.lpfnWndProc = &DefWindowProcW;
  cover.lpszClassName = u"PeerCover";
  RegisterClassW(&cover);
  g_main = CreateWindowExW(0, cls.c_str(), title.c_str(), WS_VISIBLE, 0, 26, 240, 268, nullptr, nullptr, nullptr,
                           nullptr);
  CreateWindowExW(0, u"PeerCover", u"Cover", WS_VISIBLE, 0, 26, 240, 268, nullptr, nullptr, nullptr, nullptr);
  if (!g_main || GetForegroundWindow() == g_main) return 4;
  g_ready = true;
  std::printf("ready\n");
  std::fflush(stdout);
  MSG m;
  while (GetMessageW(&m, nullptr, 0, 0)) DispatchMessageW(&m);
  return static_cast<int>(m.wParam);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return 64;
  const std::u16string cls = Wide(argv[2]), title = Wide(argv[3]);
  if (std::strcmp(argv[1], "own") == 0) return Own(cls, title);
  HWND other = FindWindowW(cls.c_str(), title.c_str());
  if (!other) return 1;
  return SetForegroundWindow(other) ? 0 : 2;
}
