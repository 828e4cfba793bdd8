// Find: the Find dialog with its name lists, the results dialog that runs
// the search on a worker thread, and Item Info (docs/find.md).
#pragma once

#include <cstdint>

#include "map/geo.h"
#include "platform/ui.h"

namespace qarnhh {

// Empties the Find text and the name-list state; once, as the main window
// is made.
void FindSettingsReset();
// Hands the Find text to the settings (Query) and saves the Find section.
void FindSettingsSave();
// The Find dialog from the menu: a chosen result is shown on the map.
int FindDialogShow(HWND parent);
// The Find dialog for a caller that picks a place: 1 with the chosen
// result's name (at most 31 characters, `name` holds 32) and position, else
// 0 with an empty name and position 0, 0.
int FindDialogRun(HWND parent, char16_t* name, geoPoint* position);

}  // namespace qarnhh
