// The shell's process-wide values, shared by its files.
#pragma once

#include <cstdint>

#include "platform/ui.h"

namespace qarnhh::shell {

struct State {
  HINSTANCE instance = nullptr;
  HWND main = nullptr;
  HWND menuBar = nullptr;
  HMENU gpsMenu = nullptr;
  HWND panel = nullptr;
  char16_t className[80] = {};
  char16_t title[80] = {};
  std::int16_t gpsMenuState = 0;
  int statusShown = -1;
  // Set once the settings are loaded: only then may the shut-down write
  // them back, so that a start that stopped early never overwrites what
  // the hive holds with an empty record.
  bool settingsLoaded = false;
  // Set when the shut-down has run: a destroy after a close, or the
  // platform destroying what is left at exit, finds it done.
  bool shutDown = false;
  int shutdownCount = 0;
  bool failMenuBar = false;
  bool failPanel = false;
};

State& S();

// Builds the menu bar for the state with the shell flags given (0, or the
// hide-input-panel-button flag).
HWND MenuBarMake(HWND parent, int gpsState, DWORD flags);
// Asks the menu bar for its GPS submenu.
HMENU MenuBarGpsMenu(HWND menuBar);

// The About and License dialogs.
BOOL AboutDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL LicenseDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);

}  // namespace qarnhh::shell
