// Place search and name lists over the map databases loaded into a view.
//
// Every map database carries a place list of (state, town, ZIP) entries.
// The name lists fill a caller's CDExtMem with the state names, the towns of
// a state or the ZIP codes of a state and town, over all loaded maps: at
// once (no cursor; duplicates removed) or one name per call (a cursor). The
// place search walks the tiles of the loaded maps one searchable feature per
// step and collects the features whose names match, best first.
//
// Threads: every call holds the library lock. The pool caches behind the
// name lists are library-wide.
#pragma once

#include "map/api.h"
#include "map/extmem.h"
#include "map/primitive.h"
#include "map/types.h"
#include "map/view.h"

// The map view value that releases a name list's pool cache.
#define MAP_RELEASE_NAME_CACHE (reinterpret_cast<MapHandle>(~std::uintptr_t{0}))

// Name lists. The list starts over as the single name "all" (count 1) on a
// first call: without a cursor, or with a cursor of 0. A cursor's upper 16
// bits are a source index, its lower 16 bits an entry index. Without a
// cursor every name of every loaded map is added once (equal bytes are one
// name) and the result is 1; with one, one name is added per call and the
// result is 1 while more may come, 0 when the walk is done. 0 also when no
// map is loaded or a source cannot be read (what was added stays). Filters
// are wide; null means any. Names stop being added when the list would
// pass 65535 bytes.
MAP_API Int16 dataStateNames(MapHandle map, Int16& count, CDExtMem& list, UInt32* cursor);
MAP_API Int16 dataTownNames(MapHandle map, Int16& count, CDExtMem& list, const WChar* state, UInt32* cursor);
MAP_API Int16 dataZipNames(MapHandle map, Int16& count, CDExtMem& list, const WChar* state, const WChar* town,
                           UInt32* cursor);
// The state, town and ZIP of a place key ((source index << 16) | entry), as
// wide texts of at most 255 characters into outputs of at least 256
// characters (each may be null; set empty first). 0x8206 when the source
// index is not below the number of loaded sources; 0 otherwise, also when
// the entry or the place list is missing.
MAP_API Err dataGetPrimInfo(MapHandle map, UInt32 placeKey, WChar* state, WChar* town, WChar* zip);
// Releases the three pool caches.
MAP_API void dataDeInit();

// A place search; owned by the caller from dataOpenQuery to dataCloseQuery.
struct DataQuery;
using DataQueryHandle = DataQuery*;

// Opens a search for `name` (null or empty: every name) among the places
// matching the filters (null: any; compared ignoring case), over the tiles
// of the levels in `levelMask` (bit L for level L), optionally only features
// whose class code shifted right by `classShift` equals `classFilter` (0:
// any). 0, or 1 when memory is short (*out none).
MAP_API Err dataOpenQuery(MapHandle map, DataQueryHandle* out, const WChar* name, const WChar* state,
                          const WChar* town, const WChar* zip, UInt16 levelMask, UInt32 classFilter,
                          UInt8 classShift);
// One step: examines one searchable feature (or moves to the next tile).
// 0 after a step; 0x8500 when the search is finished or cannot go on.
MAP_API Err dataQuerySearchNextTile(DataQueryHandle query);
// The next result of the last step, best first; null after the last. Valid
// until the next step or the close.
MAP_API const Primitive* dataQueryGetNext(DataQueryHandle query);
// Releases everything; 0, or 0x8500 for no query.
MAP_API Err dataCloseQuery(DataQueryHandle query);

// How well `name` matches the typed `pattern` (lower is better): 0 for an
// empty pattern; a name starting with the whole pattern scores 5 per
// character left in its first word; each pattern character not found costs
// 50, each character between the word start and the match 40, each between
// the alternative start (after "|") and the match 10; at most 65535. False
// (score not written) when not even the first characters occur.
MAP_API Boolean dataUtilNameMatch(const WChar* pattern, const WChar* name, UInt16* score);
