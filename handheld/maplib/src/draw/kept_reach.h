// A tile's turned reaches (draw.h: TurnedReachFor), kept from one turned draw
// to the next: a turned view drawn again and again over the same tiles (a
// view that follows the position is drawn at every fix) would work out the
// same three reaches a tile at every draw, each a handful of divisions.
//
// Invalidation: a reach is kept with everything it was worked out from, the
// pass's frame (the turn, the rectangle and the margin, already worked into
// its numbers) and the tile's placement (origin, steps, the turn's centre),
// and is handed out only while every one of them is bitwise the same; when
// one differs it is worked out again and replaces the kept one. The kept
// reaches live in the tile's place index (cache/tile_index.h), so with the
// view's cache entry, and go with it; a view's indexes are its own.
//
// Beside the names reach the tile's street names keep their answers to
// whether they may be placed under it: those follow from the name's bytes
// and chosen run (which do not change while the cache holds the record) and
// from the reach and the placement it is kept with, and are cleared whenever
// the names reach is worked out again. Likewise the tile's shapes keep their
// answers to whether they can reach the surface, beside the plain and the
// decorated reach, cleared whenever either is worked out again.
//
// With the answers go the visits: the indexes, in the tile's order, of the
// features a whole pass found it had to look further at under those reaches
// (those of the index's groups that can reach, less the ones answered
// beyond). They follow from the same reaches and the same bytes as the
// answers, so they are dropped whenever the answers are cleared, and kept
// only from a pass that went over every feature (one stopped part way keeps
// none). Later passes go over the visits alone.
#pragma once

#include <memory>

#include "draw/draw.h"

namespace maplib::draw {

class KeptReaches {
 public:
  enum Kind { kPlain, kDecorated, kNames, kKinds };
  // TurnedReachFor(frame, t), kept as `kind` (one frame a kind at a time):
  // valid until the next asking of the same kind.
  const TurnedReach& For(Kind kind, const TurnedFrame& frame, const view::TileTransform& t);
  // Room for the answer of each of the tile's `labels` labels under the
  // names reach last handed out (0: not asked yet; the caller's own codes
  // otherwise), cleared when that reach was worked out again; null when
  // memory runs short or no names reach was handed out.
  UInt8* NameAnswers(UInt16 labels);
  // The same for the tile's `shapes` shapes under the plain and decorated
  // reaches last handed out.
  UInt8* ShapeAnswers(UInt16 shapes);

  // The visits kept beside the answers of the tile's `labels` labels (or
  // `shapes` shapes): their number in *count, null when none are kept (or
  // the answers are not kept).
  const UInt16* NameVisits(UInt16 labels, UInt16* count);
  const UInt16* ShapeVisits(UInt16 shapes, UInt16* count);
  // Room for a pass's visits, one a label (a shape) at most; null when no
  // answers are kept or memory runs short. The pass that filled it hands
  // over how many it put there with KeepNameVisits (KeepShapeVisits), once
  // it has gone over every label (shape).
  UInt16* NameVisitRoom(UInt16 labels);
  UInt16* ShapeVisitRoom(UInt16 shapes);
  void KeepNameVisits(UInt16 count);
  void KeepShapeVisits(UInt16 count);

 private:
  struct Entry {
    bool valid = false;
    TurnedFrame frame;
    Int32 originX = 0, originY = 0;
    UInt32 xstep = 0, ystep = 0;
    devPoint centre{0, 0};
    TurnedReach reach;
  };
  Entry entries_[kKinds];
  // Answers of one kind: kept while `kept` (the reaches they follow from
  // were not worked out again since they were cleared).
  struct Answers {
    std::unique_ptr<UInt8[]> at;
    UInt16 count = 0;
    bool kept = false;
    // The visits: room for `count`, `visitCount` of them kept while
    // `visitsKept` (cleared with the answers).
    std::unique_ptr<UInt16[]> visits;
    UInt16 visitRoom = 0, visitCount = 0;
    bool visitsKept = false;
    UInt8* For(UInt16 n);
    const UInt16* Visits(UInt16 n, UInt16* visited) const;
    UInt16* VisitRoom(UInt16 n);
    void KeepVisits(UInt16 visited);
  };
  Answers names_, shapes_;
};

namespace for_tests {
// Off, every reach is worked out afresh at every draw.
void KeepReaches(bool on);
// Off, every pass goes over every feature of the index's groups that can
// reach, though it kept its visits.
void KeepVisits(bool on);
}  // namespace for_tests

}  // namespace maplib::draw
