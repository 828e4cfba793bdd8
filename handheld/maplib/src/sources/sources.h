// The loaded-source list of a map view, for the parts that walk it (place
// search, name lists, picks, the tile cache).
#pragma once

#include "map/data.h"
#include "sources/source_table.h"

struct MapViewRecord;

namespace maplib::view {

// The number of loaded sources and source i (false beyond the list).
UInt16 LoadedSourceCount(const MapViewRecord* map);
bool LoadedSourceAt(const MapViewRecord* map, UInt16 index, DataSourceDBRef* out);
// The index of the first loaded source equivalent to `source`; -1 when none.
Int32 LoadedSourceIndex(const MapViewRecord* map, DataSourceDBRef source);
// The view's source table, made when first needed; null when memory is
// short.
SourceTable* ViewSourceTable(MapViewRecord* map);
// Unloads every source of the view.
void UnloadAllSources(MapViewRecord* map);

}  // namespace maplib::view
