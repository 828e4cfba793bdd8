// Assembles the records of a map database and damages them on purpose.
#include <algorithm>
#include <cassert>

#include "testing/mapbuilder.h"

namespace mapbuilder {

using platform::ByteWriter;

// The returned index counts the tiles of earlier calls and skips record 0: after calls with 3
// tiles and 1 tile, the next call returns 5. Assemble numbers tiles from 1 in the same order, so
// both must change together.
std::uint16_t MapBuilder::AddTiles(std::int8_t level, std::vector<Tile> tiles) {
  std::size_t before = 0;
  for (const auto& p : tiles_) before += p.tiles.size();
  tiles_.push_back({level, std::move(tiles)});
  return static_cast<std::uint16_t>(1 + before);
}

MapBuilder& MapBuilder::Places(std::vector<Place> places) {
  return AddSection({kTagGS, EncodePlaceList(places), std::nullopt});
}

// Only reserves the section's place in the current list. Its data needs record indices, which are
// settled once the number of tiles and lists is final, so Assemble encodes it.
MapBuilder& MapBuilder::Routing(std::vector<RoutingRecord> records, std::vector<DirEntry> directory) {
  routing_ = std::move(records);
  ct_.directory = std::move(directory);
  ctList_ = lists_.size() - 1;
  ctSection_ = lists_.back().size();
  lists_.back().push_back({kTagCT, {}, std::nullopt});  // filled in by Build
  return *this;
}

MapBuilder& MapBuilder::AddSection(Section s) {
  lists_.back().push_back(std::move(s));
  return *this;
}

// lists_ and counts_ grow together because Assemble looks up counts_[k] for every list k.
MapBuilder& MapBuilder::ContinueSectionsInNewRecord() {
  lists_.emplace_back();
  counts_.emplace_back();
  return *this;
}

// The list must exist already, since at() throws for an index that ContinueSectionsInNewRecord has
// not yet created.
MapBuilder& MapBuilder::SectionCount(std::size_t list, std::uint16_t count) {
  counts_.at(list) = count;
  return *this;
}

MapImage MapBuilder::Build() const& { return Assemble(nullptr, nullptr); }

// The pointers give the const Assemble write access to this builder's own vectors. Afterwards they
// hold blank tiles and routing records, so the builder is used up.
MapImage MapBuilder::Build() && { return Assemble(&tiles_, &routing_); }

// `releaseTiles` and `releaseRouting`, when given, are this builder's own
// tiles_ and routing_, whose tiles and records are emptied one by one once
// encoded.
MapImage MapBuilder::Assemble(std::vector<PendingTiles>* releaseTiles,
                              std::vector<RoutingRecord>* releaseRouting) const {
  MapImage img;
  std::size_t tileCount = 0;
  for (const auto& p : tiles_) tileCount += p.tiles.size();
  // Record 0 carries the first list, so only the further lists take records. With 3 tiles and 2
  // lists, the continuation is record 4 and routing starts at record 5.
  const std::size_t firstContinuation = 1 + tileCount;
  const std::size_t firstRouting = firstContinuation + (lists_.size() - 1);
  assert(firstRouting + routing_.size() + 1 <= 0xFFFF);

  // Tiles and their directory entries.
  Header h = header;
  std::vector<Bytes> tileRecords;
  std::uint16_t rec = 1;
  for (std::size_t k = 0; k < tiles_.size(); ++k) {
    const PendingTiles& p = tiles_[k];
    // An empty batch has no front() tile to start the box from, and its last index would fall
    // below its first.
    if (p.tiles.empty()) continue;
    DirEntry e;
    // The step through uint8_t keeps the sign out of the high byte: level -1 is stored as 0x00FF,
    // not 0xFFFF.
    e.level = static_cast<std::uint16_t>(static_cast<std::uint8_t>(p.level));
    e.first = rec;
    e.box = p.tiles.front().box;
    for (std::size_t i = 0; i < p.tiles.size(); ++i) {
      const Tile& t = p.tiles[i];
      e.box.xmin = std::min(e.box.xmin, t.box.xmin);
      e.box.ymin = std::min(e.box.ymin, t.box.ymin);
      e.box.xmax = std::max(e.box.xmax, t.box.xmax);
      e.box.ymax = std::max(e.box.ymax, t.box.ymax);
      std::vector<std::uint16_t> offsets;
      tileRecords.push_back(t.Encode(&offsets));
      img.tileOffsets.push_back(std::move(offsets));
      img.tileRecords.push_back(rec++);
      // t refers to this same tile, so its box and bytes must be taken before this point. The
      // element is blanked, not erased, which keeps the loop's indices and sizes valid.
      if (releaseTiles) (*releaseTiles)[k].tiles[i] = Tile{};
    }
    e.last = static_cast<std::uint16_t>(rec - 1);
    h.directory.push_back(e);
  }
  h.directory.insert(h.directory.end(), extraDirectory_.begin(), extraDirectory_.end());

  // The section lists, with the 'CT' data and the 'XC' links filled in.
  std::vector<std::vector<Section>> lists = lists_;
  if (ctSection_) {
    RoutingSection ct = ct_;
    ct.first = static_cast<std::uint16_t>(firstRouting);
    ct.last = static_cast<std::uint16_t>(firstRouting + routing_.size() - 1);
    // Callers count routing records from 0; with firstRouting 5, an entry 0..1 becomes 5..6. The
    // shift is made on a copy, so building again does not add it twice.
    for (auto& e : ct.directory) {
      e.first = static_cast<std::uint16_t>(e.first + firstRouting);
      e.last = static_cast<std::uint16_t>(e.last + firstRouting);
    }
    lists[ctList_][*ctSection_].data = EncodeRoutingSection(ct);
  }
  // Every list but the last ends in a link to its successor: list 0 names firstContinuation, list
  // 1 the record after it. This runs before encoding so that the default section counts include
  // the link.
  for (std::size_t k = 0; k + 1 < lists.size(); ++k) {
    ByteWriter target;
    target.BE16(static_cast<std::uint16_t>(firstContinuation + k));
    lists[k].push_back({kTagXC, target.bytes(), std::nullopt});
  }

  auto encodeList = [&](std::size_t k, ByteWriter& w, std::uint16_t record) {
    std::optional<std::uint16_t> count = counts_[k];
    w.BE16(count ? *count : static_cast<std::uint16_t>(lists[k].size()));
    for (const auto& s : lists[k]) {
      // Comparing addresses singles out the link appended above, so an 'XC' section added by the
      // caller is not noted. The 4 skips the section's tag and length.
      if (s.tag == kTagXC && k + 1 < lists.size() && &s == &lists[k].back())
        img.xcData.emplace_back(record, w.size() + 4);
      if (s.tag == kTagGS && !img.placeList) img.placeList.emplace(record, w.size() + 4);
      EncodeSection(w, s);
    }
  };

  ByteWriter head;
  // The length is spelled out because the encoded bytes are a temporary that lives only for this
  // statement; it has to match what EncodeHeaderFields writes.
  head.Bytes(EncodeHeaderFields(h).data(), 54 + 22 * h.directory.size());
  img.sectionListOffset = head.size();
  encodeList(0, head, 0);
  img.records.push_back(std::move(head.bytes()));
  for (auto& t : tileRecords) img.records.push_back(std::move(t));
  for (std::size_t k = 1; k < lists.size(); ++k) {
    ByteWriter w;
    const auto r = static_cast<std::uint16_t>(img.records.size());
    encodeList(k, w, r);
    img.continuationRecords.push_back(r);
    img.records.push_back(std::move(w.bytes()));
  }
  // Routing records are pushed right after the continuations, so the first one lands on
  // firstRouting, the index already written into the 'CT' section.
  for (std::size_t i = 0; i < routing_.size(); ++i) {
    img.routingRecords.push_back(static_cast<std::uint16_t>(img.records.size()));
    img.records.push_back(EncodeRoutingRecord(routing_[i]));
    if (releaseRouting) (*releaseRouting)[i] = RoutingRecord{};
  }
  if (endRecord_) {
    ByteWriter w;
    w.BE16(kTagNR);
    img.records.push_back(std::move(w.bytes()));
  }
  return img;
}

// ------------------------------------------------------------------ damage --

MapImage& MapImage::PatchU8(std::uint16_t record, std::size_t offset, std::uint8_t v) {
  assert(offset + 1 <= records.at(record).size());
  records[record][offset] = v;
  return *this;
}

MapImage& MapImage::PatchBE16(std::uint16_t record, std::size_t offset, std::uint16_t v) {
  assert(offset + 2 <= records.at(record).size());
  platform::PutBE16(records[record].data() + offset, v);
  return *this;
}

MapImage& MapImage::PatchBE32(std::uint16_t record, std::size_t offset, std::uint32_t v) {
  assert(offset + 4 <= records.at(record).size());
  platform::PutBE32(records[record].data() + offset, v);
  return *this;
}

// Only cuts; a size beyond the record leaves it alone. The recorded offsets are not adjusted, so a
// later patch past the cut trips its assert.
MapImage& MapImage::Truncate(std::uint16_t record, std::size_t size) {
  if (records.at(record).size() > size) records[record].resize(size);
  return *this;
}

MapImage& MapImage::PointContinuationAt(std::size_t i, std::uint16_t record) {
  const auto& [rec, off] = xcData.at(i);
  return PatchBE16(rec, off, record);
}

MapImage& MapImage::ClaimFeatureCounts(std::size_t tile, std::uint16_t shapes, std::uint16_t labels,
                                       std::uint16_t searchable) {
  const std::uint16_t r = tileRecords.at(tile);
  // The searchable count sits between the other two in the record, hence 32, 36, 34. The offset
  // tables themselves stay as they were.
  PatchBE16(r, 32, shapes);
  PatchBE16(r, 36, labels);
  return PatchBE16(r, 34, searchable);
}

MapImage& MapImage::ClaimPlaceCount(std::uint16_t entries) {
  assert(placeList);
  // The entry count follows the u16 state count and four zero bytes, which puts it 6 bytes into
  // the section data.
  return PatchBE16(placeList->first, placeList->second + 6, entries);
}

MapImage& MapImage::ClaimNodeCount(std::size_t routing, std::uint16_t nodes) {
  // Byte 20 follows the tag, the tile record and the 16-byte box.
  return PatchBE16(routingRecords.at(routing), 20, nodes);
}

}  // namespace mapbuilder
