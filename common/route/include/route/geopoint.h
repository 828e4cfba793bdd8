// geoPoint: a position in the system's internal coordinates, as the map
// library's interface defines it. The route class uses the same type on the
// handheld and on the desktop; only the header is shared, nothing is linked.
#pragma once

#include "map/geo.h"
