// The message panel: a child window along the bottom of the main window
// with one or two lines of status text, collapsible to a small button at
// the bottom left that gives its height to the map. Every part of the
// program writes to it through MsgPanelShow. All calls are for the
// user-interface thread.
#pragma once

#include <string>

#include "platform/ui.h"

// Modes of MsgPanelShow: 0 stores only; 1 draws while the panel is
// expanded; 2 expands a collapsed panel first and draws. Nothing is drawn
// unless the main window is the foreground window.
constexpr int kMsgPanelStore = 0;
constexpr int kMsgPanelUpdate = 1;
constexpr int kMsgPanelOpen = 2;

// Creates the panel at the bottom of the client rectangle, 30 high, with
// the first line "Welcome to QarnHH for Pocket PC!". Null on failure.
HWND MsgPanelCreate(HWND mainWindow, const RECT* clientRect);
// Stores the texts (each cut to 79 characters; a null first line is an
// empty one, a null or empty second line means one line) and refreshes
// the panel in the mode.
void MsgPanelShow(const WCHAR* firstLine, const WCHAR* secondLine, int mode);
// Refreshes in mode 1.
void MsgPanelRedraw();
// Records the mode; changes nothing that is drawn.
void MsgPanelSetMode(int mode);
int MsgPanelGetHeight();
BOOL MsgPanelIsExpanded();

namespace qarnhh::panel {
// What the panel last drew, for tests: the font ("large"/"small"), the
// lines at their places, and whether it split.
struct Drawn {
  bool drawn = false;
  bool small = false;
  bool split = false;
  std::u16string first;
  std::u16string second;  // the third line when split
  int firstY = 0;
  int secondY = 0;
};
Drawn LastDrawn();
void ForgetDrawn();
}  // namespace qarnhh::panel
