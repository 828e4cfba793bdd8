#include "cache/tile_index.h"

#include "draw/kept_reach.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace maplib::view {
namespace {

// Whether the draw's tests treat a box (x low, y low, x high, y high) as a
// range: not when it is upside down.
bool Upright(const UInt8* box) { return box[0] <= box[2] && box[1] <= box[3]; }

// An upright box's group key: the cells of its four edges (each edge's top
// two bits), at most 100 keys of 256 as first <= last on both axes.
static_assert(TilePlaceIndex::kCellShift == 6, "the key is made of the edges' top two bits");
UInt8 KeyOf(const UInt8* box) {
  return static_cast<UInt8>((box[0] & 0xC0) | ((box[2] >> 2) & 0x30) | ((box[1] >> 4) & 0x0C) | (box[3] >> 6));
}

// A line a street name can be placed on, judged as the draw judges it: a
// shape with its fixed part and points in the record.
bool IsLineWithHeader(tiles::Feature f) {
  if (!f || f.kind() >= tiles::kKindLabelPoint || f.kind() == tiles::kKindLink65 || f.size < 16) return false;
  const std::size_t points = std::size_t{f.data[14]} << 8 | f.data[15];
  return f.size - 16 >= 2 * points;
}

// The box a street name's lines span, when every line holds an upright box
// the draw reads; false sends the name to group 0.
bool NameBox(tiles::TileRecord tile, tiles::Feature label, UInt8* box) {
  if (!label || label.kind() != tiles::kKindLabelStreet || label.size < 12) return false;
  const UInt8 refs = static_cast<UInt8>(label.data[8] & 0x1F);
  if (refs == 0 || label.size - 12 < 2 * std::size_t{refs}) return false;
  UInt8 u[4] = {255, 255, 0, 0};
  for (UInt8 i = 0; i < refs; ++i) {
    const UInt8* ref = label.data + 12 + 2 * std::size_t{i};
    const tiles::Feature line = tiles::TilePointer(tile, static_cast<UInt16>((ref[0] << 8) | ref[1]));
    if (!IsLineWithHeader(line)) return false;
    const UInt8* b = line.data + 10;
    if (!Upright(b)) return false;
    u[0] = std::min(u[0], b[0]), u[1] = std::min(u[1], b[1]);
    u[2] = std::max(u[2], b[2]), u[3] = std::max(u[3], b[3]);
  }
  std::memcpy(box, u, 4);
  return true;
}

// Groups `count` features whose boxes `boxOf` gives (false, or a box upside
// down: group 0) into `of` and `boxes` (room for kMaxGroups); returns the
// number of groups.
template <typename BoxOf>
UInt16 Group(UInt16 count, BoxOf boxOf, UInt8* of, UInt8* boxes, bool* anyInGroupZero) {
  UInt8 dense[256];
  std::memset(dense, 0, sizeof dense);
  static constexpr UInt8 kWhole[4] = {0, 0, 255, 255};
  std::memcpy(boxes, kWhole, 4);
  UInt16 groups = 1;
  bool zero = false;
  for (UInt16 i = 0; i < count; ++i) {
    UInt8 box[4];
    if (!boxOf(i, box) || !Upright(box)) {
      of[i] = 0;
      zero = true;
      continue;
    }
    UInt8& id = dense[KeyOf(box)];
    UInt8* g = boxes + 4 * std::size_t{id};
    if (id == 0) {
      id = static_cast<UInt8>(groups++);
      g = boxes + 4 * std::size_t{id};
      std::memcpy(g, box, 4);
    } else {
      g[0] = std::min(g[0], box[0]), g[1] = std::min(g[1], box[1]);
      g[2] = std::max(g[2], box[2]), g[3] = std::max(g[3], box[3]);
    }
    of[i] = id;
  }
  *anyInGroupZero = zero;
  return groups;
}

}  // namespace

std::unique_ptr<TilePlaceIndex> TilePlaceIndex::Make(tiles::TileRecord tile) {
  tiles::TileHeader h;
  if (!tiles::TileReadHeader(tile, &h)) return nullptr;
  std::unique_ptr<TilePlaceIndex> index(new (std::nothrow) TilePlaceIndex);
  if (!index) return nullptr;
  // Each feature's group and room for its answer; the groups' boxes, at
  // most kMaxGroups of each kind, are gathered here and kept as many as
  // there are.
  const std::size_t features = std::size_t{h.shapes} + h.labels;
  index->buffer_.reset(new (std::nothrow) UInt8[2 * features]);
  if (!index->buffer_) return nullptr;
  UInt8* p = index->buffer_.get();
  index->data_ = tile.data;
  index->size_ = tile.size;
  UInt8 shapeBoxes[4 * kMaxGroups], labelBoxes[4 * kMaxGroups];

  Groups& s = index->shapes_;
  s.features = h.shapes;
  s.of = p;
  s.groups = Group(
      h.shapes,
      [&](UInt16 i, UInt8* box) {
        const tiles::Feature f = tiles::TileFeatureAt(tile, h, i);
        if (!f || f.kind() >= tiles::kKindLabelPoint || f.size < 14) return false;
        std::memcpy(box, f.data + 10, 4);
        return true;
      },
      p, shapeBoxes, &s.anyInGroupZero);

  Groups& l = index->labels_;
  l.features = h.labels;
  l.of = p + h.shapes;
  l.groups = Group(
      h.labels, [&](UInt16 j, UInt8* box) { return NameBox(tile, tiles::TileLabelAt(tile, h, j), box); },
      p + h.shapes, labelBoxes, &l.anyInGroupZero);
  index->answers_ = p + features;

  // The point labels are among group 0's labels.
  UInt16 points = 0;
  auto isPoint = [&](UInt16 j) {
    const tiles::Feature f = tiles::TileLabelAt(tile, h, j);
    return f && (f.kind() == tiles::kKindLabelPoint || f.kind() == tiles::kKindLabelPoint2);
  };
  for (UInt16 j = 0; j < h.labels; ++j) points += l.of[j] == 0 && isPoint(j);
  if (points > 0) {
    index->pointsAt_.reset(new (std::nothrow) UInt16[points]);
    if (!index->pointsAt_) return nullptr;
    UInt16 k = 0;
    for (UInt16 j = 0; j < h.labels && k < points; ++j)
      if (l.of[j] == 0 && isPoint(j)) index->pointsAt_[k++] = j;
    index->points_ = Points{points, index->pointsAt_.get()};
  }

  const std::size_t boxBytes = 4 * (std::size_t{s.groups} + l.groups);
  index->boxes_.reset(new (std::nothrow) UInt8[boxBytes]);
  if (!index->boxes_) return nullptr;
  std::memcpy(index->boxes_.get(), shapeBoxes, 4 * std::size_t{s.groups});
  std::memcpy(index->boxes_.get() + 4 * std::size_t{s.groups}, labelBoxes, 4 * std::size_t{l.groups});
  s.boxes = index->boxes_.get();
  l.boxes = index->boxes_.get() + 4 * std::size_t{s.groups};
  index->bytes_ = 2 * features + boxBytes + 2 * std::size_t{points};
  return index;
}

UInt8* TilePlaceIndex::ShownAnswers(UInt16 flags, Int8 mag) {
  if (!answersKept_ || flags != answersFlags_ || mag != answersMag_) {
    std::memset(answers_, 0, std::size_t{shapes_.features} + labels_.features);
    answersFlags_ = flags;
    answersMag_ = mag;
    answersKept_ = true;
  }
  return answers_;
}

const tiles::NameRun* TilePlaceIndex::ReadNameRun(UInt16 j, tiles::TileRecord tile, tiles::Feature label) {
  if (j >= labels_.features) return nullptr;
  if (!names_) {
    names_.reset(new (std::nothrow) tiles::NameRun[labels_.features]);
    namesRead_.reset(new (std::nothrow) UInt8[labels_.features]());
    if (!names_ || !namesRead_) {
      names_.reset();
      namesRead_.reset();
      return nullptr;
    }
    bytes_ += std::size_t{labels_.features} * (sizeof(tiles::NameRun) + 1);
  }
  if (!namesRead_[j]) {
    names_[j] = tiles::LabelNameRun(tile, label);
    namesRead_[j] = 1;
  }
  return &names_[j];
}

draw::KeptReaches* TilePlaceIndex::Reaches() {
  if (!reaches_) {
    reaches_.reset(new (std::nothrow) draw::KeptReaches);
    if (reaches_) bytes_ += sizeof(draw::KeptReaches);
  }
  return reaches_.get();
}

TilePlaceIndex::~TilePlaceIndex() = default;

}  // namespace maplib::view
