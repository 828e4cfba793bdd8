// Feature texts: what QarnHH shows for a map feature when it is tapped or
// found. A feature reads as its own name (decorated for exits, contour
// lines, railroads, one-way streets and address ranges), or, without a
// name, as the description of its class code.
//
// Threads: called on the user-interface thread and on Find's search worker.
// Nothing here keeps state; the texts pass only through the caller's buffer
// and the map library's per-thread string buffers.
#pragma once

#include "map/primitive.h"
#include "map/types.h"
#include "map/view.h"

namespace qarnhh {

// Room the caller gives FeatureDescribe and FeatureDescribeW, terminator
// included. A name is cut to kFeatureNameMax characters first, so every
// decorated form fits.
inline constexpr int kFeatureTextSize = 300;
inline constexpr int kFeatureNameMax = 255;

// Layer ids (a primitive's first word) of the lines QarnHH draws itself.
inline constexpr UInt32 kRouteLayer = 0x1000001;
inline constexpr UInt32 kTrackLayer = 0x1000002;

// Kinds of primitive described: points, and the two kinds of line.
inline constexpr UInt8 kFeaturePoint = 5;
inline constexpr UInt8 kFeatureLine = 3;
inline constexpr UInt8 kFeatureLine2 = 10;

// Flags of a line's record that change its text.
inline constexpr UInt32 kFlagContourFeet = 0x40;
inline constexpr UInt32 kFlagContourMetres = 0x4000;
inline constexpr UInt32 kFlagRailroad = 0x200;

// The class codes of QarnHH's own kinds of point.
inline constexpr UInt32 kClassUserWaypoint = 0x40000721;
inline constexpr UInt32 kClassContact = 0x40000722;
inline constexpr UInt32 kClassPosition = 0x40000723;
inline constexpr UInt32 kClassStreetAddress = 0x40000724;

// The description of a class code, by the most specific rule that matches:
// the code itself, else the code with its low 4, 10, then 16 bits cleared;
// "" when none does. A constant text, never null.
const Char* FeatureClassText(UInt32 classCode);

// One entry of the description table: the code matches when code with its
// low `clearedBits` bits cleared equals `code`.
struct FeatureClassEntry {
  UInt8 clearedBits;
  UInt32 code;
  const Char* text;
};
// The whole table, exact entries first, then by 4, 10 and 16 bits.
const FeatureClassEntry* FeatureClassTable(int* count);

// Fills `text` (kFeatureTextSize characters) with the feature's text and
// answers 1, or 0 when no text was made (text then empty): no output, no
// feature, a kind that is neither point nor line, or an unnamed line of an
// undescribed class. With `withAddresses`, a street's address range leads
// its name.
Int16 FeatureDescribe(const Primitive* feature, Char* text, Boolean withAddresses);
// The same into a wide buffer of kFeatureTextSize characters.
Int16 FeatureDescribeW(const Primitive* feature, WChar* text, Boolean withAddresses);

// The lowest and highest address number of a line's two ranges (0 is no
// number): -2 for a feature that is no line, -1 for a line without any.
Int32 FeatureAddressLow(const Primitive* feature);
Int32 FeatureAddressHigh(const Primitive* feature);

// 1 when `number` lies in one of the record's two address ranges (either
// end may be the larger) with the parity of that range's from number, the
// first range tested first; else 0. 0xFFFFFFFF, a range with both ends 0
// and a null record never match.
Boolean FeatureAddressInRange(UInt32 number, const PrimShapeRecord* record);

// "town, state zip" of a place key ((source index << 16) | entry) of the
// map, into `text` (kPlaceTextSize characters; a longer text is cut): 1
// when the map answers and all three names are non-empty; else the empty
// text and 0.
// The map is the caller's (the program passes MapGetHandle()).
inline constexpr int kPlaceTextSize = 300;
Int16 PlaceText(MapHandle map, UInt32 placeKey, Char* text);
Int16 PlaceTextW(MapHandle map, UInt32 placeKey, WChar* text);

}  // namespace qarnhh
