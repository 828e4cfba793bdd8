// Least forms of what the GPS link calls of the libraries being built: the
// Directions dialog. No dialog is open.
#include "qarnhh/services.h"

bool DirectionsIsOpen() { return false; }
std::int32_t DirectionsUpdateReadouts(geoPoint*, std::int32_t) { return 0; }
