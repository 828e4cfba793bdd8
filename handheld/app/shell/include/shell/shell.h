// QarnHH's shell: the program entry, the single-instance rule, the main
// window and its procedure, the menu bar with its toolbar buttons, the
// dispatch of every menu and toolbar command, and the About and License
// dialogs. The map view draws straight into the main window; the message
// panel is a child along its bottom edge.
//
// Everything here runs on the user-interface thread.
#pragma once

#include <cstdint>

#include "platform/ui.h"

// Program entry: one instance per handheld root. Returns the quit
// message's code, or 0 when the program did not run (another instance was
// brought to the front, or the class or window could not be made).
int WinMain(HINSTANCE instance, HINSTANCE previous, LPWSTR commandLine, int showCommand);

LRESULT MainWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// The command dispatch (the command id is the low word of wParam); non-zero
// when the command was handled.
BOOL OnMainCommand(HWND hwnd, WPARAM wParam, LPARAM lParam);

// Builds the menu bar for GPS state 0 (off) or 1 (on) and returns it, or
// null when the shell would not make it. An existing bar of the other
// state is destroyed first.
HWND MenuBarCreate(HWND parent, int gpsState);
// Greys "Connect" and "Disconnect", then enables "Connect" for state 0 or
// "Disconnect" for state 1.
void GpsMenuEnable(HMENU gpsMenu, int gpsState);
// Recreates the menu bar for the state, fetches its GPS submenu and applies
// GpsMenuEnable (the GPS link calls it when the receiver's link changes).
void MenuBarRebuild(int gpsState);
// Recreates the menu bar for the current GPS state, with the input-panel
// button shown or hidden, and shows the status button that goes with it.
void MenuBarRecreate(HWND hwnd, BOOL inputPanelButtonShown);
// Hides the status button shown until now, then shows, enables and
// remembers the one with this command id (118, 144-148).
void ToolbarSetGpsState(int statusCommand);

// Process-wide values of the shell.
HINSTANCE ShellInstance();
HWND ShellMainWindow();
HWND ShellMenuBar();
HMENU ShellGpsMenu();
HWND ShellPanel();
std::int16_t ShellGpsMenuState();
int ShellGpsStatusShown();  // -1 for none

namespace qarnhh::shell_test {
// Creation failures a test forces: the menu bar or the message panel is
// not made, as when the shell or memory refuses them.
void FailMenuBar(bool fail);
void FailPanel(bool fail);
// How many times the shut-down sequence has run its steps.
int ShutdownCount();
// Forgets the process-wide values, for the next test.
void Reset();
}  // namespace qarnhh::shell_test
