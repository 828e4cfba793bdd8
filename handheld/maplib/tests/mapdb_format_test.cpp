// The section walk and header parsers over builder-made records held in
// memory, with every lock checked to be paired with an unlock.
#include "mapdb/format.h"

#include <gtest/gtest.h>

#include <functional>

#include "testing/mapbuilder.h"

namespace mb = mapbuilder;
using maplib::mapdb::FindSection;
using platform::ByteReader;

namespace {

// No map from ThreeSectionMap holds this tag, so a search for it runs through the whole list and
// any chain. Only the Routing call in the chain test puts it in.
constexpr std::uint16_t kTagCT = platform::TwoCC("CT");

// Serves a built image's records from memory and counts the locks, so that a test can see a walk
// that leaves one behind. It keeps a reference to the image, which must outlive it.
class ImageSource : public maplib::mapdb::RecordSource {
 public:
  explicit ImageSource(const mb::MapImage& m) : m_(m) {}
  std::uint16_t RecordCount(std::uint16_t& n) override {
    n = static_cast<std::uint16_t>(m_.records.size());
    return 0;
  }
  std::uint16_t Lock(std::uint16_t i, const std::uint8_t*& data, std::uint32_t& size) override {
    // A refused lock returns before the counters move, so the walk must not unlock after a
    // failure: that would take locked to -1 and fail the check in Find.
    if (i >= m_.records.size()) return 514;
    ++locked;
    ++locks;
    data = m_.records[i].data();
    size = static_cast<std::uint32_t>(m_.records[i].size());
    return 0;
  }
  void Unlock(std::uint16_t) override { --locked; }
  // Locks held at this moment; the total in locks never goes down, so it tells how many times the
  // walk took a record.
  int locked = 0;
  int locks = 0;

 private:
  const mb::MapImage& m_;
};

struct Found {
  // The fills are values no search here should produce, so 0xAAAA left in a field shows that
  // FindSection did not write it.
  std::uint16_t code = 0xFFFF, record = 0xAAAA, offset = 0xAAAA, length = 0xAAAA;
};

// Runs one search over a fresh source and checks the lock balance whether it succeeds or fails, so
// each damaged list searched through here also tests the unlock on its error path.
Found Find(const mb::MapImage& m, std::uint16_t tag, int* locks = nullptr) {
  ImageSource src(m);
  Found f;
  f.code = FindSection(src, tag, &f.record, &f.offset, &f.length);
  EXPECT_EQ(src.locked, 0) << "a record stayed locked";
  if (locks) *locks = src.locks;
  return f;
}

// Record 0 holds the header and the section list and record 1 the tile, so a first continuation
// becomes record 2. ZZ stands ahead of GS, so finding GS means stepping over a section with
// another tag.
mb::MapBuilder ThreeSectionMap() {
  mb::MapBuilder b;
  b.AddTile(12, mb::Tile::Spanning({0, 0, 2550, 2550}));
  b.AddSection({platform::TwoCC("ZZ"), {1, 2, 3, 4}, std::nullopt});
  b.Places({{"WA", "Seattle", "98101"}});
  return b;
}

TEST(MapDbSections, FindsATagInRecordZero) {
  mb::MapImage m = ThreeSectionMap().Build();
  Found f = Find(m, mb::kTagGS);
  EXPECT_EQ(f.code, 0);
  EXPECT_EQ(f.record, 0);
  // Past the 2-byte count come ZZ's 4 bytes of tag and length, its 4 data bytes and GS's own 4
  // bytes of tag and length. The offset given is that of the data, not of the tag.
  EXPECT_EQ(f.offset, m.sectionListOffset + 2 + 4 + 4 + 4);
  EXPECT_EQ(f.length, m.records[0].size() - f.offset);
}

TEST(MapDbSections, FollowsAnXcChainAcrossRecords) {
  mb::MapBuilder b = ThreeSectionMap();
  b.ContinueSectionsInNewRecord();
  b.AddSection({platform::TwoCC("YY"), {9, 9}, std::nullopt});
  b.ContinueSectionsInNewRecord();
  b.Routing({mb::RoutingRecord{}}, {});
  mb::MapImage m = b.Build();
  ASSERT_EQ(m.continuationRecords.size(), 2u);
  int locks = 0;
  Found f = Find(m, kTagCT, &locks);
  EXPECT_EQ(f.code, 0);
  EXPECT_EQ(f.record, m.continuationRecords[1]);
  EXPECT_EQ(f.offset, 6);
  EXPECT_EQ(f.length, 8);
  // Record 0 and the two continuations are locked once each; the tile record between them is
  // passed over.
  EXPECT_EQ(locks, 3);
}

// Code 0 does not prove that the tag was found: with a zero count the outputs keep what they held.
// A caller has to preset them to tell the two apart.
TEST(MapDbSections, AZeroCountEndsWithSuccessAndNoOutputs) {
  mb::MapBuilder b = ThreeSectionMap();
  b.SectionCount(0, 0);
  Found f = Find(b.Build(), mb::kTagGS);
  EXPECT_EQ(f.code, 0);
  EXPECT_EQ(f.record, 0xAAAA);
  EXPECT_EQ(f.offset, 0xAAAA);
  EXPECT_EQ(f.length, 0xAAAA);
  // The same after a continuation into a record whose list is empty.
  mb::MapBuilder c = ThreeSectionMap();
  c.ContinueSectionsInNewRecord();
  Found g = Find(c.Build(), kTagCT);
  EXPECT_EQ(g.code, 0);
  EXPECT_EQ(g.record, 0xAAAA);
}

// The count only says whether there are sections: the walk runs to the end
// of the record whatever it claims.
TEST(MapDbSections, TheCountIsOnlyTestedForZero) {
  mb::MapBuilder b = ThreeSectionMap();
  // GS is the second section, yet a count of 1 does not hide it. With 500 claimed, the search for
  // an absent tag still stops at the record's end.
  b.SectionCount(0, 1);
  EXPECT_EQ(Find(b.Build(), mb::kTagGS).code, 0);
  b.SectionCount(0, 500);
  EXPECT_EQ(Find(b.Build(), kTagCT).code, maplib::mapdb::kBadData);
}

TEST(MapDbSections, MissingTagsAndDamagedListsGiveBadData) {
  // build adds to the builder before the image is made; damage alters the finished image, for
  // faults the builder would not write.
  struct Case {
    const char* what;
    std::function<void(mb::MapBuilder&)> build;
    std::function<void(mb::MapImage&)> damage;
  };
  const auto chained = [](mb::MapBuilder& b) {
    b.ContinueSectionsInNewRecord();
    b.AddSection({platform::TwoCC("YY"), {9, 9}, std::nullopt});
  };
  // Several sizes sit just past a limit. A 53-byte header is one short of the 54 ahead of the
  // directory, 40 entries of 22 bytes would need 54 + 880 = 934 bytes, and sectionListOffset + 1
  // leaves one byte of the 2-byte count. The record count is the first index that does not exist.
  const Case cases[] = {
      {"tag absent", [](mb::MapBuilder&) {}, [](mb::MapImage&) {}},
      {"header shorter than the directory", [](mb::MapBuilder&) {}, [](mb::MapImage& m) { m.ShortenHeader(53); }},
      {"directory past the record", [](mb::MapBuilder&) {}, [](mb::MapImage& m) { m.ClaimDirectoryCount(40); }},
      {"no room for the section count", [](mb::MapBuilder&) {},
       [](mb::MapImage& m) { m.ShortenHeader(m.sectionListOffset + 1); }},
      {"odd section length",
       [](mb::MapBuilder& b) { b.AddSection({platform::TwoCC("ZY"), {1, 2, 3}, std::nullopt}); },
       [](mb::MapImage&) {}},
      {"section longer than its record",
       [](mb::MapBuilder& b) { b.AddSection({platform::TwoCC("ZY"), {1, 2}, std::uint16_t{4000}}); },
       [](mb::MapImage&) {}},
      {"XC to its own record", chained, [](mb::MapImage& m) { m.PointContinuationAt(0, 0); }},
      {"XC to the record count", chained,
       [](mb::MapImage& m) { m.PointContinuationAt(0, static_cast<std::uint16_t>(m.records.size())); }},
      {"XC far out", chained, [](mb::MapImage& m) { m.PointContinuationAt(0, 0xFFFF); }},
      {"XC too short", [](mb::MapBuilder& b) { b.AddSection({mb::kTagXC, {}, std::nullopt}); },
       [](mb::MapImage&) {}},
      {"continuation record shorter than 2 bytes", chained, [](mb::MapImage& m) { m.Truncate(2, 1); }},
  };
  for (const auto& c : cases) {
    mb::MapBuilder b = ThreeSectionMap();
    c.build(b);
    mb::MapImage m = b.Build();
    c.damage(m);
    EXPECT_EQ(Find(m, kTagCT).code, maplib::mapdb::kBadData) << c.what;
  }
}

TEST(MapDbSections, AnXcThatGoesBackAfterGoingForwardIsRefused) {
  mb::MapBuilder b = ThreeSectionMap();
  b.ContinueSectionsInNewRecord();
  b.AddSection({platform::TwoCC("YY"), {9, 9}, std::nullopt});
  b.ContinueSectionsInNewRecord();
  mb::MapImage m = b.Build();
  ASSERT_EQ(m.xcData.size(), 2u);
  // Record 1 exists, so a range check alone would let this through. A walk that may go back can
  // circle for ever; one that only moves to higher records has to end.
  m.PointContinuationAt(1, 1);  // record 2 points back to record 1
  EXPECT_EQ(Find(m, kTagCT).code, maplib::mapdb::kBadData);
}

// Two tiles added together share entry 0, which covers records 1 to 2 and the union of their
// boxes, hence xmax 510 from the second tile. Entry 1 takes bytes 76 to 97, so 98 bytes are the
// least that hold it.
TEST(MapDbHeader, DirectoryEntriesNeedTheirWholeBytes) {
  mb::MapBuilder b;
  b.AddTiles(12, {mb::Tile::Spanning({0, 0, 255, 255}), mb::Tile::Spanning({255, 0, 510, 255})});
  b.AddDirectoryEntry({{1, 2, 3, 4}, 0xFF05, 9, 10});
  mb::MapImage m = b.Build();
  ByteReader h(m.records[0].data(), m.records[0].size());
  maplib::mapdb::DirectoryEntry e;
  ASSERT_TRUE(maplib::mapdb::ReadDirectoryEntry(h, 0, e));
  EXPECT_EQ(e.level, 12);
  EXPECT_EQ(e.first, 1);
  EXPECT_EQ(e.last, 2);
  EXPECT_EQ(e.xmax, 510u);
  ASSERT_TRUE(maplib::mapdb::ReadDirectoryEntry(h, 1, e));
  EXPECT_EQ(e.level, 5);  // the low byte only
  EXPECT_FALSE(maplib::mapdb::ReadDirectoryEntry(h, 2, e));
  // 54 + 22 * 2 bytes hold entry 1; one byte fewer does not.
  ByteReader cut(m.records[0].data(), 54 + 44);
  EXPECT_TRUE(maplib::mapdb::ReadDirectoryEntry(cut, 1, e));
  ByteReader shorter(m.records[0].data(), 54 + 43);
  EXPECT_FALSE(maplib::mapdb::ReadDirectoryEntry(shorter, 1, e));
}

}  // namespace
