// Primitives, marks, the view refresh and picking.
//
// A Primitive is the record in which the library hands a map feature or a
// mark to its caller: search results, marks, the items added to a view and
// the features found under a tapped rectangle. The library deep-copies what
// it hands out; the caller frees each copy with destroyPrimitive.
//
// Threads: every call holds the library lock.
#pragma once

#include "map/api.h"
#include "map/geo.h"
#include "map/types.h"
#include "map/view.h"
#include "platform/gdi.h"

// Kinds of primitive.
inline constexpr UInt8 kPrimShape = 3;  // a line or an area
inline constexpr UInt8 kPrimArea = 4;   // an area mark the caller adds
inline constexpr UInt8 kPrimPoint = 5;  // a point with text

// A point of a primitive: a geoPoint, or a device point stored as the bit
// patterns of two i32 (PrimDevX / PrimDevY read it back).
using PrimPoint = geoPoint;
inline Int32 PrimDevX(const PrimPoint& p) { return static_cast<Int32>(p.x); }
inline Int32 PrimDevY(const PrimPoint& p) { return static_cast<Int32>(p.y); }
inline PrimPoint PrimFromDev(Int32 x, Int32 y) { return {static_cast<UInt32>(x), static_cast<UInt32>(y)}; }

// The kind record of a shape (kind 3).
struct PrimShapeRecord {
  UInt32 flags = 0;        // bit 6: a line of code 0x110E0400-0x110E07FF; marks: 0x100
  UInt8 style = 0;         // 1 in pick results; a line mark's width value
  Char* text = nullptr;    // owned, terminated
  UInt8* bitmap = nullptr; // owned, gfxGetBitmapSize bytes
  Char* name = nullptr;    // owned, terminated
  UInt8 hasName = 0;
  UInt8 parts = 0;         // search results: the label's name-part count
  UInt32 range[4] = {0, 0, 0, 0};  // first from, first to, second from, second to
  UInt8 ownsPoints = 0;    // the points are freed with the primitive
};

// The kind record of a point with text (kind 5).
struct PrimPointRecord {
  UInt8 style[10] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  UInt16 textLength = 0;
  Int16 symbol = 0;
  Char* text2 = nullptr;  // owned, terminated
  Char* text = nullptr;   // owned, terminated
};

// Kinds 1, 2 and 4: small records with no meaning settled here; 2 and 4 own
// a bitmap.
struct PrimRecord1 {
  UInt8 bytes[10] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
};
struct PrimBitmapRecord {
  UInt8 bytes[6] = {0, 0, 0, 0, 0, 0};  // kind 4 uses the first 2
  UInt8* bitmap = nullptr;
};

struct Primitive {
  UInt32 word0 = 0;   // pick and search results: 0x01000000; marks: the caller's id
  UInt32 id = 0;      // (source index << 16) | place index; 0xFFFFFFFF picked areas, marks
  UInt32 offset = 0;  // the feature's offset in its tile record
  UInt8 kind = 0;
  UInt8 sortKey = 0;
  UInt16 count = 0;   // points
  UInt32 classCode = 0;
  UInt16 score = 0;   // search results: the name score
  UInt8 colour1 = 0, colour2 = 0;
  PrimPoint* points = nullptr;
  void* record = nullptr;  // PrimShapeRecord, PrimPointRecord, ... by kind
};

// What mapPick says of the primitive it returns.
struct mapPickInfo {
  UInt32 id = 0;
  UInt32 word0 = 0;
  UInt16 reserved = 0;  // left as it was
  UInt16 index = 0;     // the item's index in its list
};

// Symbols of point marks: 1 diamond, 2 house, 3 flag.
using StockSymbolIndex = Int16;

// Frees the kind record with what it owns and the points (a shape's points
// only when it owns them), and zeroes the record. True; nothing for null.
MAP_API Boolean destroyPrimitive(Primitive* p);

// Adds a copy of the primitive (its points in device pixels for areas and
// points, geographic for lines) to the view's added data. 0x8205 for no
// view, 0x8206 for no primitive, 258 when the copy cannot be made.
MAP_API Err mapAddData(MapHandle map, HDC dc, const Primitive* p);

// Refreshes the view: marks it dirty, stores the flags, with `rect` makes it
// the display area centred on its middle, refills the tile cache and (flag
// 0x4) adds the marks: every line mark and the point marks inside the view.
// total = tiles cached + items added; lines and points = marks added.
MAP_API Err dataQuery(MapHandle map, HDC dc, const devRect* rect, UInt16* total, Int16 flags, UInt16* lines,
                      UInt16* points);

// Point and line marks kept in the view. dataAddMark: 1, or 0 when memory
// is short. dataAddLineMark first deletes the marks with that id; the mark
// refers to the caller's array, which must live until the mark is deleted.
MAP_API Boolean dataAddMark(MapHandle map, geoPoint at, const WChar* name, UInt32 id, StockSymbolIndex symbol);
MAP_API Boolean dataAddLineMark(MapHandle map, geoPoint* points, Int16 count, UInt32 id, UInt8 style);
// Removes every mark of the id; the number removed.
MAP_API UInt16 dataDeleteMark(MapHandle map, UInt32 id);
// The library-wide mark cursor: dataGetFirstMark rewinds it and answers the
// first mark; dataGetNextMark answers the mark at the cursor and moves on
// (so its first call repeats the first mark). The view's own records: the
// caller must not free them. Null past the end or without a view.
MAP_API const Primitive* dataGetFirstMark(MapHandle map);
MAP_API const Primitive* dataGetNextMark(MapHandle map);

// Picks what lies under a device rectangle: the added items that meet it,
// then the features of the cached tiles (point labels, lines, and an area
// only when nothing else was found), 8 entries at most. *table receives 8
// u32 entries (0xFFFFFFFF free); 0x8204 when nothing was picked (no
// table), 0x8205 for no view, 0x8206 for no output.
MAP_API Err mapCreatePick(MapHandle map, devRect rect, UInt32** table);
// The next entry of the table: its primitive (points geographic) and info.
// 0x8206 past the eighth entry, at a free one, or without table or info.
MAP_API Err mapPick(MapHandle map, UInt32* table, mapPickInfo* info, Primitive* out);
// Frees the table and empties the pick list; 0x8206 for no table.
MAP_API Err mapDestroyPick(MapHandle map, UInt32* table);
