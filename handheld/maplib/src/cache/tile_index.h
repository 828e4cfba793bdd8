// An index of one cached tile's features by place, so that a draw looks only
// at the features whose boxes can reach what it shows.
//
// The tile's 256 x 256 units are cut into 4 x 4 cells of 64. Features whose
// boxes span the same cells (the same first and last cell across, and the
// same down) form a group, and the group keeps the bounding box of its
// members' boxes. A draw tests each group's box once with the test it makes
// of each member's box: every such test (the window, the turned view's reach)
// passes for a box that holds one that passes, so a group whose box fails has
// no member that would pass, and the draw passes over the whole group. The
// members of the groups that pass are looked at in the tile's own order, as
// before, so that the same features are drawn and the same names tried, in
// the same order.
//
// Shapes are grouped by their stored box, street names (kind 130) by the
// bounding box of their lines' boxes. Group 0 holds what a box cannot speak
// for and is always looked at: a shape without a box, or whose box is upside
// down, a label of another kind, a name whose header or one of whose lines'
// does not hold.
//
// Beside the groups the index keeps room for each feature's answer to the
// draw's rule of what is shown, which a turned draw asks of each feature it
// looks at and which changes only with the query flags and magnification,
// and each street name's run and what its points say, which the placing of
// the name reads before anything else and which never changes; and the
// turned draw's reaches of the tile, each kept with the frame and placement
// it was worked out from and used only while they are the same
// (draw/kept_reach.h).
//
// Lifetime (when the index is dropped): an index is made from the bytes of
// one locked tile record, the first time a draw asks for it after the view's
// tile cache took the tile, and is kept in that cache entry. It is freed
// with the entry when the cache lets the record go: when the tile's source
// is dropped from the view (a map unloaded or replaced), when the view's
// cache is flushed or destroyed, and at a query that does not take the tile
// again. A query keeps the last query's tiles locked until it has taken its
// own, so a tile it takes again is the same locked record and keeps its
// index. A tile record does not change while a cache holds it locked (the
// library never writes a map's tiles; a new map comes as a new database,
// whose source is loaded afresh), and a draw uses an index only with the
// very record (its address and size) it was made from. Each view has its
// own cache and so its own indexes, made and read under the library lock
// that the draw and the query hold: nothing is shared between views or
// threads.
#pragma once

#include <cstddef>
#include <memory>

#include "map/types.h"
#include "tiles/street_name.h"
#include "tiles/tile.h"

namespace maplib::draw {
class KeptReaches;
}  // namespace maplib::draw

namespace maplib::view {

class TilePlaceIndex {
 public:
  // Group ids are bytes: 10 x 10 spans of cells and group 0.
  static constexpr int kCellShift = 6;
  static constexpr std::size_t kMaxGroups = 101;

  // The features of one kind (the tile's shapes, or its labels): the group
  // of each in the tile's order, and each group's box (x low, y low, x high,
  // y high in tile units; group 0's is the whole tile).
  struct Groups {
    UInt16 features = 0;
    UInt16 groups = 0;
    bool anyInGroupZero = false;
    const UInt8* of = nullptr;     // [features]
    const UInt8* boxes = nullptr;  // [groups][4]
  };

  // The index of a tile record; null when its header cannot be read or
  // memory runs short (the draw then looks at every feature).
  static std::unique_ptr<TilePlaceIndex> Make(tiles::TileRecord tile);

  // Whether the index was made from this very record.
  bool Describes(tiles::TileRecord tile) const { return tile.data == data_ && tile.size == size_; }
  const Groups& shapes() const { return shapes_; }
  const Groups& labels() const { return labels_; }
  // The labels of kinds 128 and 129 (the point labels, whose dots the
  // shapes pass draws), in the tile's order: `count` of them at `at`.
  struct Points {
    UInt16 count = 0;
    const UInt16* at = nullptr;
  };
  const Points& points() const { return points_; }
  // The bytes the index holds beyond its own fixed size.
  std::size_t HeapBytes() const { return bytes_; }

  // Room for what the draw's rule of what is shown answered for each
  // feature, shapes first, then labels (0: not asked yet, else the draw's
  // own code), under the given query flags and magnification: cleared when
  // they differ from the last draw's. The rule reads only those and the
  // record's bytes, which stay as they are while the cache holds the record.
  UInt8* ShownAnswers(UInt16 flags, Int8 mag);

  // The run of the street name at label `j` and what its points say
  // (tiles::LabelNameRun of `label`, the tile's label j), read at the first
  // asking and kept; null when memory runs short.
  // Inline where it was read already: the turned labels pass asks it of
  // every street name it looks at, at every draw.
  const tiles::NameRun* NameRunOf(UInt16 j, tiles::TileRecord tile, tiles::Feature label) {
    if (names_ && j < labels_.features && namesRead_[j]) return &names_[j];
    return ReadNameRun(j, tile, label);
  }
  // The turned reaches the draw worked out for the tile, kept with what they
  // were worked out from (draw/kept_reach.h); made at the first asking, null
  // when memory runs short.
  draw::KeptReaches* Reaches();

  ~TilePlaceIndex();

 private:
  TilePlaceIndex() = default;

  const UInt8* data_ = nullptr;
  UInt32 size_ = 0;
  std::unique_ptr<UInt8[]> buffer_;  // each feature's group, then its answer
  std::unique_ptr<UInt8[]> boxes_;   // the groups' boxes: the shapes', then the labels'
  std::size_t bytes_ = 0;
  Groups shapes_, labels_;
  Points points_;
  std::unique_ptr<UInt16[]> pointsAt_;
  UInt8* answers_ = nullptr;  // [shapes + labels], in buffer_
  UInt16 answersFlags_ = 0;
  Int8 answersMag_ = 0;
  bool answersKept_ = false;
  std::unique_ptr<tiles::NameRun[]> names_;  // [labels], made at the first asking
  std::unique_ptr<UInt8[]> namesRead_;       // [labels]: 1 when read
  std::unique_ptr<draw::KeptReaches> reaches_;
  const tiles::NameRun* ReadNameRun(UInt16 j, tiles::TileRecord tile, tiles::Feature label);
};

}  // namespace maplib::view
