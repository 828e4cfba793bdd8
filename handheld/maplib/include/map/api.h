// Symbol export for the map library. Only declarations marked MAP_API are
// visible outside the shared library; everything else stays internal.
#pragma once

#if defined(MAP_BUILDING)
#define MAP_API __attribute__((visibility("default")))
#else
#define MAP_API
#endif
