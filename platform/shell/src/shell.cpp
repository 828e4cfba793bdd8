/*
 * Answers the shell calls a window makes about its place on the screen: fitting a dialog, its done
 * button, the full-screen state and the input panel. Whether the panel is up is held by Screen,
 * and the panel calls here read it from there; this code keeps just a map from window to its last
 * full-screen state, under a mutex. SipShowIM tells windows of a change with a posted message, and
 * a window that passes it to SHHandleWMSettingChange is fitted above the panel.
 */
#include "platform/shell.h"

#include <map>
#include <mutex>

#include "platform/ui_screen.h"

namespace platform::shell {
namespace {
std::mutex g_mutex;
// Allocated once and never freed, so it stays usable while other statics are torn down at exit.
std::map<HWND, DWORD>& States() {
  static auto* states = new std::map<HWND, DWORD>;
  return *states;
}
}  // namespace

DWORD FullScreenState(HWND hwnd) {
  // Zero stands both for a window that is gone and for one that never set a state.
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
  // Lowered first, so the size worked out below already counts the panel as down.
  if (f & SHIDIF_SIPDOWN) SipShowIM(SIPF_OFF);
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

namespace {
constexpr int kPanelTop = Screen::kHeight - Screen::kBarHeight - kInputPanelHeight;
}  // namespace

BOOL SipGetInfo(SIPINFO* info) {
  if (!info) return FALSE;
  bool up = Screen::InputPanelUp();
  info->fdwFlags = up ? SIPF_ON : SIPF_OFF;
  info->rcVisibleDesktop = {0, Screen::kBarHeight, Screen::kWidth, up ? kPanelTop : Screen::kHeight};
  info->rcSipRect = {0, kPanelTop, Screen::kWidth, Screen::kHeight - Screen::kBarHeight};
  info->dwImDataSize = 0;
  return TRUE;
}

BOOL SipShowIM(DWORD flags) {
  const bool up = (flags & SIPF_ON) != 0;
  // Without a change nothing is posted, so asking for the present state again costs the windows no
  // message.
  if (Screen::InputPanelUp() == up) return TRUE;
  Screen::SetInputPanelUp(up);
  // Posted: the windows may belong to other threads, and each handles the
  // change in its own loop.
  for (HWND h : Screen::ZOrder()) PostMessageW(h, WM_SETTINGCHANGE, SPI_SETSIPINFO, 0);
  return TRUE;
}

BOOL SHHandleWMSettingChange(HWND hwnd, WPARAM wParam, LPARAM, SHACTIVATEINFO* info) {
  if (!IsWindow(hwnd)) return FALSE;
  if (wParam != SPI_SETSIPINFO) return TRUE;
  const bool up = Screen::InputPanelUp();
  if (info) info->fSipUp = up ? 1 : 0;
  // A child only has fSipUp brought up to date; its size is left to its parent.
  if (GetWindowLongW(hwnd, GWL_STYLE) & WS_CHILD) return TRUE;
  RECT r{};
  GetWindowRect(hwnd, &r);
  const int bottom = up ? kPanelTop : Screen::kHeight - Screen::kBarHeight;
  // Only the bottom edge moves. A window whose top is at or below the new edge stays as it is,
  // since its height would come out zero or less.
  if (bottom > r.top && bottom != r.bottom) MoveWindow(hwnd, r.left, r.top, r.right - r.left, bottom - r.top, TRUE);
  return TRUE;
}

BOOL SHHandleWMActivate(HWND hwnd, WPARAM wParam, LPARAM lParam, SHACTIVATEINFO* info, DWORD) {
  if (!info || !IsWindow(hwnd)) return FALSE;
  if (LOWORD(wParam) == WA_INACTIVE) {
    const UINT up = Screen::InputPanelUp() ? 1 : 0;
    info->fSipUp = up;
    info->fSipOnDeactivation = up;
    info->fActive = 0;
    info->hwndLastFocus = GetFocus();
    return TRUE;
  }
  info->fActive = 1;
  // Brings back the panel as it was when this window was last deactivated. The direct call after
  // it is needed because SipShowIM posts nothing when the panel already stands that way.
  SipShowIM(info->fSipOnDeactivation ? SIPF_ON : SIPF_OFF);
  return SHHandleWMSettingChange(hwnd, SPI_SETSIPINFO, lParam, info);
}

void keybd_event(BYTE virtualKey, BYTE, DWORD flags, std::uintptr_t) {
  Screen::Key(virtualKey, (flags & KEYEVENTF_KEYUP) != 0);
}
