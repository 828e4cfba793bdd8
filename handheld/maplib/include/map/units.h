// The map library's angle and distance factors are the system's shared ones.
#pragma once

#include "geo/units.h"
