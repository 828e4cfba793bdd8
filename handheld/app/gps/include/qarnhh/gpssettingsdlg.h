// The GPS Settings dialog: the receiver model, the serial port (only those
// that answer a probe) and the start position handed to the receiver at the
// next connection: the last fix, the map centre or the centre of a state or
// province. OK stores the choices in the registry's GPS section and in the
// link's GpsSettings.
//
// Main (user-interface) thread only.
#pragma once

#include <cstdint>

#include "platform/ui.h"

namespace qarnhh {

// "Device:", index = the Device setting.
inline constexpr std::int32_t kGpsReceiverCount = 5;
extern const char16_t* const kGpsReceiverNames[kGpsReceiverCount];

inline constexpr int kGpsSettingsHelpTopic = 6;

BOOL GpsSettingsDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
// Runs the dialog modally over `owner`: 1 after OK, 2 after Cancel.
INT_PTR GpsSettingsDialogRun(HWND owner);
// The open dialog, null while it is closed (the tick leaves it alone).
HWND GpsSettingsDialogWindow();

// Fills the dialog as it opens: full screen, the "State:", "Comport:" and
// "Device:" lists (the ports probed again unless a fix is held, since the
// receiver then holds its port and the last probe still stands) and the
// "Coords:" button. The dialog position starts at the settings' start
// position; `format` gets the coordinate format preference. 1.
std::int32_t GpsSettingsFill(HWND dialog, double* latitude, double* longitude, std::int32_t* format);

// The "Comport:" line of port n: "COM<n> <description>" when the machine
// describes the port, else "COM<n>".
void GpsSettingsPortLine(std::int32_t port, char16_t* line, std::int32_t capacity);

}  // namespace qarnhh
