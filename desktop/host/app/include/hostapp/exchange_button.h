// The host program's "Exchange Data..." toolbar button: it runs the
// transfer wizard (Swapkit's first entry point) on the program's framework,
// as the host's own exchange command does.
#pragma once

#include <string>

#include "platform/ui.h"

struct IUnknown;

namespace hostapp {

inline constexpr int kExchange = 104;
// Where a setup program puts the wizard's library: the host's folder.
inline constexpr char kSwapkitPath[] = "C:\\Program Files\\Qarn\\Swapkit.dll";

// What a setup program does for the wizard in a desktop root: copies the
// library as built into the host's folder there. Empty on success, else
// what failed.
std::string InstallSwapkit(const std::string& root);
// Makes the button on the toolbar row of `frame`, right of the level, when
// the wizard is installed (as the host offers the command only then); null
// otherwise.
HWND AddExchangeButton(HWND frame, HINSTANCE instance, HFONT font);
// For the frame's commands: when `id` is the button's, loads the wizard's
// library from the host's folder, runs its first entry point modally with
// `host` and frees it; true when the command was the button's.
bool OnExchangeCommand(int id, IUnknown* host);

}  // namespace hostapp
