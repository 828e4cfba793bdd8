// Street routing: RouteBetweenGeopoints snaps stops to the road network of
// the map databases' routing records, searches each leg and writes the
// route as a new route database ('RteS', creator 'Qarn') whose record 0 is
// the big-endian route image: a 76-byte header ("ITN2", name, totals,
// offsets and counts), 60-byte items, the two 40-byte stops and the 8-byte
// shape points.
#pragma once

#include "map/geo.h"
#include "map/storage.h"
#include "map/types.h"

// What a leg's cost counts: 0 length ("Shortest"), 1 length with a
// meridian-and-parallel estimate, 2 travel time ("Quickest"), 3 edges,
// 4 junctions entered, 5 turns of 40 degrees or more, 6 such left turns,
// 7-9 no cost (estimate only), above 9 a fixed 0xDEADBEEF per edge.
using RoutePreference = UInt32;

using RouteCancelProc = UInt8 (*)();          // returns 1 to cancel
using RouteProgressProc = void (*)(UInt8);    // percentage of the current leg
using RouteIdleProc = void (*)();             // before every cancel poll
using RouteLegProc = void (*)(UInt16 leg);    // index of the leg about to be searched

// Routes through `pointCount` (at least 2) stops and creates the route
// database `dbName` (full path, extension included). Callbacks may be null.
// Runs on the caller's thread; one call at a time.
// Result: 0 success; 259 when the routing state cannot be made; 0x8501
// cancelled; 0x8500 a stop snapped to no node (or a damaged network, or a
// route whose image would not fit one record); 0x8502 a leg has no path;
// 0x8503 a stop outside every routing record; otherwise the database
// layer's code (an existing database of that name gives 537); 0x8206 for
// fewer than 2 stops or a missing stop array or name. A failure
// after the database is created leaves it with the records it got.
MAP_API UInt16 RouteBetweenGeopoints(UInt16 sourceCount, const DataSourceDBRef* sources, UInt16 pointCount,
                                     const geoPoint* points, const Char* dbName, const Char* startName,
                                     const Char* endName, RoutePreference preference, RouteCancelProc cancel,
                                     RouteProgressProc progress, RouteIdleProc idle, RouteLegProc leg);
