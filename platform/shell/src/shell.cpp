#include "platform/shell.h"

#include <map>
#include <mutex>

#include "platform/ui_screen.h"

namespace platform::shell {
namespace {
std::mutex g_mutex;
std::map<HWND, DWORD>& States() {
  static auto* states = new std::map<HWND, DWORD>;
  return *states;
}
}  // namespace

DWORD FullScreenState(HWND hwnd) {
  if (!IsWindow(hwnd)) return 0;
  std::lock_guard<std::mutex> lock(g_mutex);
  auto it = States().find(hwnd);
  return it == States().end() ? 0 : it->second;
}

}  // namespace platform::shell

using platform::ui::Screen;

BOOL SHInitDialog(PSHINITDLGINFO info) {
  if (!info || !(info->dwMask & SHIDIM_FLAGS) || !IsWindow(info->hDlg)) return FALSE;
  DWORD f = info->dwFlags;
  if (f & SHIDIF_SIPDOWN) Screen::SetInputPanelUp(false);
  if (f & (SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_SIZEDLG | SHIDIF_FULLSCREENNOMENUBAR)) {
    int bottom = Screen::kHeight - Screen::kBarHeight;
    if (f & SHIDIF_FULLSCREENNOMENUBAR) bottom = Screen::kHeight;
    if ((f & SHIDIF_SIZEDLG) && !(f & SHIDIF_SIZEDLGFULLSCREEN) && Screen::InputPanelUp())
      bottom -= kInputPanelHeight;
    SetWindowPos(info->hDlg, nullptr, 0, Screen::kBarHeight, Screen::kWidth, bottom - Screen::kBarHeight,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }
  Screen::SetDoneButton(info->hDlg, (f & SHIDIF_DONEBUTTON) != 0);
  return TRUE;
}

BOOL SHFullScreen(HWND hwnd, DWORD state) {
  if (!IsWindow(hwnd)) return FALSE;
  std::lock_guard<std::mutex> lock(platform::shell::g_mutex);
  platform::shell::States()[hwnd] = state;
  return TRUE;
}

BOOL SipGetInfo(SIPINFO* info) {
  if (!info) return FALSE;
  bool up = Screen::InputPanelUp();
  int panelTop = Screen::kHeight - Screen::kBarHeight - kInputPanelHeight;
  info->fdwFlags = up ? SIPF_ON : SIPF_OFF;
  info->rcVisibleDesktop = {0, Screen::kBarHeight, Screen::kWidth,
                            up ? panelTop : Screen::kHeight - Screen::kBarHeight};
  info->rcSipRect = {0, panelTop, Screen::kWidth, Screen::kHeight - Screen::kBarHeight};
  info->dwImDataSize = 0;
  return TRUE;
}

BOOL SipShowIM(DWORD flags) {
  Screen::SetInputPanelUp((flags & SIPF_ON) != 0);
  return TRUE;
}

void keybd_event(BYTE virtualKey, BYTE, DWORD flags, std::uintptr_t) {
  Screen::Key(virtualKey, (flags & KEYEVENTF_KEYUP) != 0);
}
