// Data sources: the map databases loaded into a map view, and what a map
// database says about itself.
//
// A view shows and searches the sources loaded into it, in the order they
// were loaded (place keys and name-list cursors count in that order). A
// loaded source is queued for the tile iterator until the view's tiles are
// next refreshed; place search sees it at once.
//
// Codes: 0 success, 0x8205 no map view, 0x8506 not a supported map version,
// 258 out of memory, 0x8500 bad data; the storage manager's codes pass
// through. Every call holds the library lock.
#pragma once

#include "map/api.h"
#include "map/extmem.h"
#include "map/storage.h"
#include "map/types.h"
#include "map/view.h"

// What dataInfo reports of a map database. The caller owns it.
struct mapDataSourceProperties {
  Char name[32];        // header bytes 10-41; not terminated when all 32 are used
  UInt32 type;          // 'CVec'
  UInt8 reserved1[6];   // 0
  UInt8 routable;       // 1 when the map has a 'CT' section longer than 8 bytes
  UInt8 flags;          // the header's flags byte (51)
  UInt8 reserved2[4];   // 0
  double scale;         // always 1.0
  UInt8 reserved3[4];   // 0
  UInt32 info;          // the header's u32 at bytes 6-9
};

// Loads a map database into the view: checks its version (351 or 352, else
// 0x8506), queues it for the tile iterator and appends it to the view's
// list of loaded sources (grown 8 entries at a time); with `properties`,
// fills them through dataInfo, whose code becomes the result. A source the
// view already has is neither queued nor listed again: the call then only
// fills the properties (0 without them). 258, with nothing queued or listed,
// when the queue or the list cannot grow. Marks the view dirty, also after
// a failure. 0x8205 for no view.
MAP_API Err dataLoad(MapHandle map, DataSourceDBRef source, mapDataSourceProperties* properties);
// Zeroes the record and fills it from the source's header: name, type
// 'CVec', routable, flags, scale 1.0 and the u32 at 6-9. When the header
// record cannot be locked the name is "Unknown" and the flags 0, and the
// lock's code is returned; an open failure is returned as it is.
MAP_API Err dataInfo(DataSourceDBRef source, mapDataSourceProperties* properties);
// Unloads every source: clears the source table and empties the loaded-
// source list; marks dirty; 0 (0x8205 for no view).
MAP_API Err dataUnload(MapHandle map);
// Unloads one source: removes it from the source table, the tile cache and
// the loaded-source list (later sources move up one place), and cuts the
// three name lists back to "all"; marks dirty; 0. A source that is not
// loaded leaves the list as it is. 0x8205 for no view.
MAP_API Err dataUnloadSingleSource(MapHandle map, DataSourceDBRef source);
// Whether the view's tile cache holds a tile of an equivalent source.
MAP_API Boolean mapSourceIsQueried(MapHandle map, DataSourceDBRef source);
// In a list of NUL-terminated 8-bit names with *count entries: the index of
// the first entry equal to the name ignoring case (the name narrowed by
// keeping the low byte of each character). When absent and `add` is set the
// name is appended after the counted entries, *count grows by one and the
// new index is returned. 0 when absent without `add`, for an empty name, no
// list or no count, or when the name cannot be added.
MAP_API Int16 NameListFindOrAdd(const WChar* name, CDExtMem* list, Int16* count, Boolean add);
