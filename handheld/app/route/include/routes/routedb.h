// Route databases: a handheld database file whose record 0 holds one route
// image in big-endian order ('RteS' road routes from the router, 'RteP'
// direct routes drawn on the map; creator 'Qarn').
//
// Every call takes the route file's path. The database is found by its name,
// the path's file-name part narrowed to 8 bits (low byte of each character).
// The readers rely on the canonical layout (items at 76, then the vias, then
// the shape points, back to back) and refuse a record that does not follow
// it, whose counts do not fit the record, or that passes 65,535 bytes: such a
// record is damaged, and nothing is read from it. Each reader opens the
// database, reads record 0 and closes it again.
//
// Results are 1 on success and 0 on any failure; nothing is reported here,
// callers show their own messages.
#pragma once

#include <cstddef>
#include <cstdint>

#include "map/geo.h"
#include "map/storage.h"
#include "map/types.h"

class CNavigateMgr;

namespace routes {

inline constexpr UInt32 kCreatorQarn = 0x5161726E;  // 'Qarn'
inline constexpr UInt32 kTypeRoad = 0x52746553;     // 'RteS'
inline constexpr UInt32 kTypeDirect = 0x52746550;   // 'RteP'
inline constexpr UInt32 kImageMagic = 0x49544E32;   // "ITN2"

inline constexpr std::size_t kHeaderBytes = 76;
inline constexpr std::size_t kItemBytes = 60;
inline constexpr std::size_t kViaBytes = 40;
inline constexpr std::size_t kShapeBytes = 8;
inline constexpr std::size_t kMaxImageBytes = 65535;

// The counts of a record that passed the checks, and its image size.
struct RecordLayout {
  UInt16 items = 0;
  UInt16 vias = 0;
  UInt16 shape = 0;
  UInt16 size = 0;
};

// The checks every reader makes on record 0 (big-endian): at least the
// header, the magic, offsets equal to the canonical layout, counts that are
// not negative and whose records fit the record and 65,535 bytes.
bool CheckRecord(const std::uint8_t* record, std::size_t recordSize, RecordLayout* layout);

// Converts a checked record into the native image CRouteMgr::create takes;
// `out` must hold `outSize` bytes, at least the image size. Numbers become
// native, the bytes at 44 a native double, and the last byte of every name
// (32) and direction (4) is forced to 0. False for a damaged record or a
// buffer too small.
bool ConvertRecord(const std::uint8_t* record, std::size_t recordSize, void* out, std::size_t outSize);

}  // namespace routes

// The database of the route file, opened read-write; null when not found.
DmOpenRef RouteDbOpen(const WChar* path);

// The header's shape-point count; with `points` wanted, an array of that many
// points, allocated with std::calloc (free it with std::free). On failure the
// count is 0 and no array is left.
Boolean RouteDbGetShapePoints(const WChar* path, UInt16* count, geoPoint** points);
// 76 + 60 x items + 40 x vias + 8 x shape points.
Boolean RouteDbGetImageSize(const WChar* path, UInt16* size);
Boolean RouteDbGetItemCount(const WChar* path, UInt16* count);
Boolean RouteDbGetShapeCount(const WChar* path, UInt16* count);
// Item `index` (below the item count): its position and, when wanted, its
// distance from the start in feet.
Boolean RouteDbGetItemPoint(const WChar* path, UInt16 index, geoPoint* point, Int32* feet);
// Shape point `index` (below the shape count); the point is untouched on 0.
Boolean RouteDbGetShapePoint(const WChar* path, UInt16 index, geoPoint* point);
// Record 0 as a native image into `image` of `size` bytes (at least
// RouteDbGetImageSize's).
Boolean RouteDbReadImage(const WChar* path, void* image, std::size_t size);

// Writes a direct route of `count` points (2 to 963, what one record holds):
// items "point 1" .. for the inner points (class 6, times at 4 feet per
// second), vias "Start" and "Finish", all points as the shape. The database
// is created in the path's folder; `ref` gets its reference. A database
// created here is removed again when a later step fails.
Boolean RouteDbWriteDirect(const WChar* path, UInt32 creator, UInt32 type, UInt16 count, const geoPoint* points,
                           DataSourceDBRef* ref);
// Renames point `index` of a direct route: 0 the start via, vias + items - 1
// the finish via, any other the item index - 1. The name is cut to 31
// characters (low bytes).
Boolean RouteDbSetPointName(const WChar* path, Int32 index, const WChar* name);

// The loaded route's bookkeeping, one per process.
struct RouteState {
  Int32 itemCount;
  Int32 viaCount;
  Int32 shapeCount;
  UInt8 loaded;
  Int32 selectedRow;  // -1 none
  Int32 savedRowState;
  Int32 totalTime;    // the route's, seconds; -1000 unknown
  double totalMiles;  // the route's
};

// The process's route state and the guidance object holding the loaded route.
RouteState& RouteStateGet();
CNavigateMgr* RouteNavigator();
// The loaded route's file name (no folder); empty when none.
const WChar* RouteActiveFileName();

// Zeroes the counts and the loaded flag; no row selected.
void RouteStateCreate();
// Destroys the process's guidance object, if any, and forgets the active file.
void RouteStateReleaseRoute();
// Releases the route state and its route: RouteStateReleaseRoute, then the
// state as RouteStateCreate leaves it (nothing loaded), so that the next load
// reads its file again. The catalogues call it last when they shut down.
// Returns 0.
std::int32_t RouteStateRelease();
// Loads the route into a new guidance object. 1 when the state is already
// loaded or the route loaded; 0 when its size, memory, the record or the
// route class refuse it (no route is then held).
Boolean RouteLoad(RouteState* state, const WChar* path);
