// The handheld shell's pieces the program calls: full-screen dialogs, the
// input panel, and key events. The menu bar comes with the program's
// main window.
#pragma once

#include "platform/ui.h"

struct SHINITDLGINFO {
  DWORD dwMask;
  HWND hDlg;
  DWORD dwFlags;
};
using PSHINITDLGINFO = SHINITDLGINFO*;

constexpr DWORD SHIDIM_FLAGS = 0x0001;
constexpr DWORD SHIDIF_DONEBUTTON = 0x0001;
constexpr DWORD SHIDIF_SIZEDLG = 0x0002;
constexpr DWORD SHIDIF_SIZEDLGFULLSCREEN = 0x0004;
constexpr DWORD SHIDIF_SIPDOWN = 0x0008;
constexpr DWORD SHIDIF_FULLSCREENNOMENUBAR = 0x0010;

constexpr DWORD SHFS_SHOWTASKBAR = 0x0001;
constexpr DWORD SHFS_HIDETASKBAR = 0x0002;
constexpr DWORD SHFS_SHOWSIPBUTTON = 0x0004;
constexpr DWORD SHFS_HIDESIPBUTTON = 0x0008;
constexpr DWORD SHFS_SHOWSTARTICON = 0x0010;
constexpr DWORD SHFS_HIDESTARTICON = 0x0020;

// Sizes the dialog to the area between the navigation bar and the
// menu-bar strip (SHIDIF_SIZEDLGFULLSCREEN, or with SHIDIF_SIZEDLG the
// area above the input panel when it is up; SHIDIF_FULLSCREENNOMENUBAR
// takes the strip too), lowers the input panel for SHIDIF_SIPDOWN and
// gives the navigation bar an "ok" for SHIDIF_DONEBUTTON, which sends the
// dialog IDOK. FALSE for a dead window or a mask without SHIDIM_FLAGS.
BOOL SHInitDialog(PSHINITDLGINFO info);
// Records the window's bar and input-panel button state; TRUE.
BOOL SHFullScreen(HWND hwnd, DWORD state);

// The input panel.
struct SIPINFO {
  DWORD cbSize;
  DWORD fdwFlags;
  RECT rcVisibleDesktop;  // the screen less the bars and, when up, the panel
  RECT rcSipRect;         // where the panel shows
  DWORD dwImDataSize;
  void* pvImData;
};
constexpr DWORD SIPF_OFF = 0x0;
constexpr DWORD SIPF_ON = 0x1;
constexpr int kInputPanelHeight = 80;
BOOL SipGetInfo(SIPINFO* info);
BOOL SipShowIM(DWORD flags);

// Key events go to the focus window of the foreground window's thread, as
// WM_KEYDOWN, or WM_KEYUP with KEYEVENTF_KEYUP.
constexpr DWORD KEYEVENTF_KEYUP = 0x0002;
void keybd_event(BYTE virtualKey, BYTE scan, DWORD flags, std::uintptr_t extra);

namespace platform::shell {
// The last SHFullScreen state given for the window (0 for none).
DWORD FullScreenState(HWND hwnd);
}  // namespace platform::shell
