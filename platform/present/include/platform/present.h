// The presenter: runs a program's user interface in a real window, for
// people. The 240 x 320 screen composite is shown scaled x2 by nearest
// neighbour; the pen, keys and typed text become the messages the headless
// driver would post; logged sounds are played; closing the window (or
// SIGINT, SIGTERM) ends open message boxes and dialogs, innermost first, as
// their Cancel would, then sends WM_CLOSE to the main window so that the
// program's own shut-down runs.
//
// Keys: the arrows, Page Up and Page Down, Return, Backspace and Escape as
// their virtual keys; F1 as help (VK_F1 in a running dialog, else WM_HELP
// to the foreground window); F5 as key 132, the action key's second code;
// typed text as WM_CHAR.
#pragma once

#include "platform/ui.h"

namespace platform::present {

// Runs a program's WinMain under the presenter, on the calling thread
// (the process's main thread). Takes the presenter's options out of argv:
//   --screenshot FILE.png   once start-up has gone idle, saves the screen
//                           composite as a PNG, then ends the program as a
//                           close would; runs on SDL's offscreen video
//                           driver (dummy where there is none).
// Without a display (neither DISPLAY nor WAYLAND_DISPLAY set) the window
// is offscreen too. The other words of argv become the command line.
// An unknown option, a missing file name or a screenshot file that cannot
// be written is reported on stderr and gives a non-zero exit (2), as does
// a window that cannot be opened (1) or a screenshot that was not saved
// (1). Otherwise opens the window, installs the event pump, calls
// winMain(instance, nullptr, command line, SW_SHOW) and returns its result.
int Main(int argc, char** argv, int (*winMain)(HINSTANCE, HINSTANCE, LPWSTR, int), HINSTANCE instance);

}  // namespace platform::present
