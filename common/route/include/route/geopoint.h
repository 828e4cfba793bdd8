// geoPoint: a position in the system's internal coordinates. The route class
// uses the same type on the handheld and on the desktop.
#pragma once

#include "geo/point.h"
