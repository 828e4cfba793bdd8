// The map library's positions are the system's shared geographic types.
#pragma once

#include "geo/point.h"
