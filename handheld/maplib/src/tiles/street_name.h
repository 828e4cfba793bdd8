// The geometry of placing a street's name along its longest run: which run,
// which segment, and where the text and its declutter lines go. Drawing the
// name and testing it against the declutter lines is done by the caller.
#pragma once

#include <cstdint>

#include "map/types.h"
#include "map/view.h"
#include "tiles/tile.h"

namespace maplib::tiles {

// The text drawn along a street: the first name part without a leading "!",
// a-z turned into A-Z, cut to capacity - 1 characters and NUL-terminated.
// Returns its length (0 for a label without names).
UInt16 StreetNameText(Feature label, char* out, UInt16 capacity);
// Sum of the squared segment lengths of a shape in tile units (0 for fewer
// than 2 points or damage).
std::uint64_t ShapeRunScore(Feature shape);
// The label's run to carry its name: the first referenced shape, replaced
// by any later one that scores strictly more. None when it has no
// references or the one chosen is not a line (kinds 3 and 10) with at least
// 2 points.
Feature LabelChooseStreetRun(TileRecord tile, Feature label);
// False when no segment of the run can be `length` pixels or longer on the
// screen, with the tile steps (16.16 pixels per tile unit) from `origin` and
// the turn, if any, that FeatureGetPoints applies; true when one may be, and
// whenever the bound cannot be trusted (the run cannot be read, or its
// device coordinates could wrap). Found from the stored tile units, without
// projecting a point: a street too short on the screen to carry its name is
// known before its points are turned and its text measured.
// `units`, when given, receives the bounding box of the run's points in tile
// units (x low, y low, x high, y high) when the run can be read.
bool RunMayReach(Feature run, UInt32 xstep, UInt32 ystep, devPoint origin, const PointRotation* rotation,
                 UInt32 length, UInt8* units = nullptr);
// The index i of the longest segment (points i, i + 1) by squared length;
// ties keep the earlier one. False for fewer than 2 points.
bool LongestSegment(const devPoint* points, UInt16 count, UInt16* index);

// The straight stretch of a line that the segment (points i, i + 1) lies
// on, as the screen shows it: the segment grown over its neighbours while
// each further point lies within a pixel of the segment's own line and
// goes on the same way. A straight street drawn through many points (one
// at every crossing, or every few metres) is one stretch, as long as it
// looks, where its longest segment may be too short for its name. The
// stretch is then cut to the rectangle (left, top, right, bottom, edges
// included). False when the segment does not exist, has no length or its
// stretch misses the rectangle.
bool StraightStretchIn(const devPoint* points, UInt16 count, UInt16 i, Int32 left, Int32 top, Int32 right,
                       Int32 bottom, devPoint* from, devPoint* to);

// Where a name goes along a segment: the text line (from start to end,
// lifted h + s off the street) and the two lines behind it that also go
// into the declutter set, h / 2 and h back toward the street.
struct NamePlacement {
  devPoint start, end;          // the text line; the text starts at `start`
  devPoint midStart, midEnd;    // h / 2 back toward the street
  devPoint lowStart, lowEnd;    // h back
};
// False (nothing placed) when the squared length is below 100 or four times
// it is below w^2. Otherwise the ends are ordered by x, the angle is
// atan2(y1 - y2, x2 - x1), start and end are the midpoint -/+ (w / 2)(cos a,
// -sin a) and the lifts go along (cos(a + pi/2), -sin(a + pi/2)); every
// coordinate is rounded by adding 0.5 and truncating.
bool PlaceNameAlongSegment(devPoint a, devPoint b, Int32 textWidth, Int32 textHeight, Int32 spacing,
                           NamePlacement* out);

// What placing a street name reads of its tile before a point is projected:
// the run LabelChooseStreetRun chooses and, when its points can be read,
// what RunMayReach reads of them (their box and the longest step along each
// axis). All of it follows from the record's bytes alone, so a caller that
// holds the record may keep it from draw to draw.
struct NameRun {
  Feature run;           // none: the name is not placed
  bool scanned = false;  // the run's points were read
  UInt8 box[4] = {0, 0, 255, 255};
  UInt8 ax = 0, ay = 0;
};
NameRun LabelNameRun(TileRecord tile, Feature label);
// RunMayReach of the name's run, from what LabelNameRun read; `units`, when
// given and the points were read, receives their box.
bool NameRunMayReach(const NameRun& name, UInt32 xstep, UInt32 ystep, devPoint origin, const PointRotation* rotation,
                     UInt32 length, UInt8* units = nullptr);

namespace for_tests {
// On, RunMayReach scans a run eight points at a time even where the
// processor could take sixteen.
void UseNarrowRunScans(bool on);
}  // namespace for_tests

}  // namespace maplib::tiles
