// Arbitrary bytes as a tile record through the index of its features by
// place: the groups and each feature's group, the room for the answers to
// what is shown, and each street name's run and what its points say. Any
// read outside the input is a finding, and so is a feature whose group's box
// does not hold its own box (the draw would pass over a feature that shows).
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "cache/tile_index.h"
#include "tiles/street_name.h"
#include "tiles/tile.h"

using namespace maplib;

namespace {

bool Holds(const UInt8* outer, const UInt8* inner) {
  return outer[0] <= inner[0] && outer[1] <= inner[1] && outer[2] >= inner[2] && outer[3] >= inner[3];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const tiles::TileRecord tile{data, static_cast<UInt32>(size)};
  const auto index = view::TilePlaceIndex::Make(tile);
  tiles::TileHeader h;
  if (!index || !tiles::TileReadHeader(tile, &h)) return 0;
  const view::TilePlaceIndex::Groups& s = index->shapes();
  const view::TilePlaceIndex::Groups& l = index->labels();
  if (s.features != h.shapes || l.features != h.labels) __builtin_trap();
  for (UInt16 i = 0; i < s.features; ++i) {
    const UInt8 g = s.of[i];
    if (g >= s.groups) __builtin_trap();
    if (g == 0) continue;
    const tiles::Feature f = tiles::TileFeatureAt(tile, h, i);
    if (!f || f.size < 14 || !Holds(s.boxes + 4 * std::size_t{g}, f.data + 10)) __builtin_trap();
  }
  for (UInt16 j = 0; j < l.features; ++j) {
    const UInt8 g = l.of[j];
    if (g >= l.groups) __builtin_trap();
    const tiles::Feature label = tiles::TileLabelAt(tile, h, j);
    if (g != 0) {
      // Every line of the name lies in its group's box.
      const UInt8 refs = static_cast<UInt8>(label.data[8] & 0x1F);
      for (UInt8 r = 0; r < refs; ++r) {
        const tiles::Feature line = tiles::TilePointer(tile, tiles::LabelGetShapeRef(label, r));
        if (!line || line.size < 14 || !Holds(l.boxes + 4 * std::size_t{g}, line.data + 10)) __builtin_trap();
      }
    }
    if (label && label.kind() == tiles::kKindLabelStreet) {
      const tiles::NameRun* run = index->NameRunOf(j, tile, label);
      if (run) {
        UInt8 units[4];
        tiles::NameRunMayReach(*run, 1u << 16, 3u << 14, devPoint{0, 0}, nullptr, 10, units);
      }
    }
  }
  UInt8* answers = index->ShownAnswers(0x1B7, 13);
  std::memset(answers, 1, std::size_t{h.shapes} + h.labels);
  index->ShownAnswers(0x1B7, 14);
  return 0;
}
