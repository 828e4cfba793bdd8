// What the alternate export page and the device options page do with the
// host and the shell beyond their own controls: the folder browser that
// chooses the device's output folder, and the start of the transfer
// wizard from the host's program folder.
#pragma once

#include "export/control/control.h"
#include "handheld/handheldsettings.h"
#include "platform/ui.h"

// The transfer wizard's library, its third entry point and the values the
// export pages start it with (host, Palm OS, send, handheld map, no save-as,
// no object id).
inline constexpr char kTransferWizardLibrary[] = "Swapkit.dll";
inline constexpr char kTransferWizardEntry[] = "RunSwapkitard3";

// The shell's folder browser titled `title` (only file-system folders);
// a chosen folder becomes the current device's DatabasePath. With
// `control`, the host's modal-window service {857C8FA1} gives the browser
// its owner (operation 2) and gets it back (operation 1); without one the
// browser has no owner. True when a folder was chosen.
bool BrowseForDeviceFolder(HandheldSettings& settings, CKelvoExport_Control* control, const char* title);

// The wizard from the host's program folder: "Swapkit.dll" joined to the
// folder, its entry point called with (host, 2, 1, 64, 0, -1). `*kept` is
// the library once loaded, which stays loaded and is used again. A missing
// service, folder, library or entry point does nothing.
void StartTransferWizard(CKelvoExport_Control* control, HMODULE* kept);

// The text of string `id` of the page's module (the control's module
// without one).
std::string PageString(HINSTANCE module, int id);

// `format` with its first "%s" replaced by `text` taken as it is (a name
// the user typed may hold '%').
std::string WithText(const std::string& format, const std::string& text);
