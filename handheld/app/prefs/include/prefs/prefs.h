// The live preferences (coordinate format, map font, orientation, voice)
// that the map view, the coordinate texts and the spoken guidance read,
// and the Preferences dialog that sets them.
#pragma once

#include <cstdint>

#include "platform/ui.h"

namespace qarnhh {

// Coordinate formats the dialog writes; any other value shows as
// latitude/longitude.
inline constexpr std::int16_t kPrefFormatLatLon = 1;
inline constexpr std::int16_t kPrefFormatUtm = 3;

// Copies Font, Orientation, Format and Voice from the settings into the
// live record; called at start-up once the settings are loaded.
void PrefsApply();

std::int16_t PrefGetFormat();
std::int16_t PrefGetFont();
std::int16_t PrefGetOrientation();
std::int16_t PrefGetVoice();

// The Preferences dialog (template 120). OK applies and saves the Prefs
// section only while a map view exists; the dialog has no Cancel.
BOOL PreferencesDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);

}  // namespace qarnhh
