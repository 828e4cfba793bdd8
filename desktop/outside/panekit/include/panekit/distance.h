// Panekit's distances for people, as far as the export page calls them.
#pragma once

#include <string>

// The unit systems a distance is shown in.
enum GEO_UNIT_SYSTEM : int {
  GEO_UNIT_SYSTEM_STATUTE = 0,   // miles, feet below a tenth of a mile
  GEO_UNIT_SYSTEM_METRIC = 1,    // kilometres, metres below one kilometre
  GEO_UNIT_SYSTEM_NAUTICAL = 2,  // nautical miles, feet below a tenth
};

// A distance given in kilometres as text in the unit system, the unit
// chosen by size: at most one digit after the point, none when it is 0
// ("6 mi", "2.5 km", "350 ft", "800 m"). With `abbreviate` 0 the unit is
// written out ("6 miles"). The export passes (value, system, 1, 1, 1,
// nullptr, nullptr, 0, 1): abbreviated, unit by size, one decimal; the
// optional outputs take the unit's text and 0 for the large unit, 1 for
// the small. An unknown system counts as statute; a value that is not a
// finite number gives "".
std::string PanekitFormatDistance_Auto(double km, int unitSystem, int abbreviate, int autoUnit, int decimals,
                                       std::string* unitText, int* unitIndex, int flags, int spaceBeforeUnit);
