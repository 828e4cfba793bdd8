// Text utilities: the words the handheld shows for bearings and turns.
// Results are constant texts; every call takes the library lock.
#pragma once

#include "map/types.h"

// The compass abbreviation of a bearing in degrees (any value, brought into
// 0..359): "N", "NE", "E", "SE", "S", "SW", "W", "NW", or "ERR" when the
// bearing falls between the sectors. The tolerance around each direction
// is 45 / divisions whole degrees; 2 divisions (tolerance 22) cover the
// circle with eight sectors, 1 gives only the four main letters. 0
// divisions counts as 1.
MAP_API const Char* Azimuth2Abbrev(Int16 azimuth, UInt8 divisions);

// The turn phrase for a change of heading in degrees (positive to the
// right; any value, brought into -180..180): "Continue" below 11 degrees,
// "Bear right"/"Bear left" below 56, "Turn right"/"Turn left" below 136,
// "Turn hard right"/"Turn hard left" below 176, else "Make a U-turn".
MAP_API const Char* DescribeTurn(Int16 angle);
