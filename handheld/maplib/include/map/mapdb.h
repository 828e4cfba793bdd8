// Reading a map database (type 'CMap', creator 'Qarn'): what the handheld
// program calls directly. The library's own readers are in src/mapdb/mapdb.h.
#pragma once

#include "map/geo.h"
#include "map/storage.h"
#include "map/types.h"

// The map's starting magnification (byte 50 of the header record) and
// centre (x from bytes 46-49, y from 42-45). Opens and closes the source
// itself. 0x8500 for a header record shorter than 52 bytes, with the outputs
// left as they were; open and lock failures are returned as they are.
MAP_API Err MapGetStartingMagCenter(DataSourceDBRef source, Int8* mag, geoPoint* centre);
