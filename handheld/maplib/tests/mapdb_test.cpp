// Map database readers over builder-made databases.
#include "mapdb/mapdb.h"

#include <gtest/gtest.h>

#include "map/dm.h"
#include "map/mem.h"
#include "testing/mapbuilder.h"

namespace mb = mapbuilder;

namespace {

// What the readers return for a short or damaged record and for a layer or section that is not
// there. An unsupported version has its own code, 0x8506, and open or index errors keep the
// database's codes.
constexpr Err kBad = 0x8500;

// The tests rely on this layout: record 0 is the header, records 1 and 2 are the level 12 tiles
// under directory entry 0, and record 3 is the level 9 tile under entry 1. The two level 12 tiles
// meet at x 0x3D900000. Changing the order or number of tiles moves the record numbers expected
// below.
mb::MapBuilder Seattle() {
  mb::MapBuilder b;
  b.Name("Seattle").Center(0x3D8A0000, 0x5A000000).Mag(9).Flags(0x11);
  mb::Tile t1 = mb::Tile::Spanning({0x3D800000, 0x59F00000, 0x3D900000, 0x5A000000});
  t1.AddShape({.kind = 3, .classCode = 0x11040000, .points = {{0, 0}, {255, 255}}});
  mb::Tile t2 = mb::Tile::Spanning({0x3D900000, 0x59F00000, 0x3DA00000, 0x5A000000});
  b.AddTiles(12, {t1, t2});
  b.AddTile(9, mb::Tile::Spanning({0x3D000000, 0x59000000, 0x3E000000, 0x5B000000}));
  b.Places({{"WA", "Seattle", "98101"}, {"WA", "Tacoma", "98401"}});
  return b;
}

// Opens a source for one test and checks it closes.
class MapDb : public ::testing::Test {
 protected:
  // A failed open is reported but does not stop the test, which then goes on with a zeroed
  // reference. The caller closes what it gets.
  DataSourceDBOpenRef Open(DataSourceDBRef ref) {
    DataSourceDBOpenRef open{};
    EXPECT_EQ(DStorageMgrOpen(ref, &open), 0);
    return open;
  }
  // Opened once more here, the database must close fully with one close:
  // a second close finds it not open (515) unless a reader left it open.
  void ExpectClosed(DataSourceDBRef ref) {
    DmOpenRef db = DmOpenDatabase(0, ref.localID, dmModeReadOnly);
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(DmCloseDatabase(db), 0);
    EXPECT_EQ(DmCloseDatabase(db), dmErrInvalidParam) << "the reader left the source open";
  }
  mb::MapFolder folder;
};

TEST_F(MapDb, StartingMagnificationAndCentre) {
  const DataSourceDBRef ref = folder.Add("Seattle.pdb", Seattle().Build());
  Int8 mag = 0;
  geoPoint c{0, 0};
  ASSERT_EQ(MapGetStartingMagCenter(ref, &mag, &c), 0);
  EXPECT_EQ(mag, 9);
  EXPECT_EQ(c.x, 0x3D8A0000u);
  EXPECT_EQ(c.y, 0x5A000000u);
}

// The 52 bytes take in byte 51, so a header of 51 is one short. A failed read must leave both
// outputs as they were, which the odd starting values 77 and {1, 2} show.
TEST_F(MapDb, StartingCentreNeedsFiftyTwoBytes) {
  mb::MapImage cut = Seattle().Build();
  cut.ShortenHeader(51);
  mb::MapImage enough = Seattle().Build();
  enough.ShortenHeader(52);
  Int8 mag = 77;
  geoPoint c{1, 2};
  EXPECT_EQ(MapGetStartingMagCenter(folder.Add("Cut.pdb", cut), &mag, &c), kBad);
  EXPECT_EQ(mag, 77);
  EXPECT_EQ(c.x, 1u);
  EXPECT_EQ(c.y, 2u);
  EXPECT_EQ(MapGetStartingMagCenter(folder.Add("Enough.pdb", enough), &mag, &c), 0);
  EXPECT_EQ(mag, 9);
  // Open failures pass through.
  EXPECT_EQ(MapGetStartingMagCenter(DataSourceMakeSourceRef(0, 997), &mag, &c), dmErrCantOpen);
  // A reference whose first field is 2 is turned down with kBad, not with the open error that an
  // unknown database gives.
  EXPECT_EQ(MapGetStartingMagCenter(DataSourceDBRef{2, 0, 1}, &mag, &c), kBad);
}

TEST_F(MapDb, AcceptsVersions351And352Only) {
  const struct {
    UInt16 version;
    Err code;
  } cases[] = {{350, 0x8506}, {351, 0}, {352, 0}, {353, 0x8506}, {0, 0x8506}};
  // Numbers the names V0.pdb to V4.pdb, so that each version gets a database of its own.
  int n = 0;
  for (const auto& c : cases) {
    const std::string name = "V" + std::to_string(n++) + ".pdb";
    const DataSourceDBRef ref = folder.Add(name.c_str(), Seattle().Version(c.version).Build());
    DataSourceDBOpenRef open = Open(ref);
    EXPECT_EQ(MapCheckVersion(open, 0), c.code) << c.version;
    EXPECT_EQ(DStorageMgrClose(open), 0);
  }
  mb::MapImage tiny = Seattle().Build();
  // One byte cannot hold the 16-bit version, so this is a damaged record and not a wrong version.
  // A record index that does not exist gives the database's own error instead.
  tiny.ShortenHeader(1);
  DataSourceDBOpenRef open = Open(folder.Add("Tiny.pdb", tiny));
  EXPECT_EQ(MapCheckVersion(open, 0), kBad);
  EXPECT_EQ(MapCheckVersion(open, 99), dmErrIndexOutOfRange);
  DStorageMgrClose(open);
}

TEST_F(MapDb, DirectoryLayerCountAndEntries) {
  const DataSourceDBRef ref = folder.Add("Seattle.pdb", Seattle().Build());
  DataSourceDBOpenRef open = Open(ref);
  // The outputs start at 9 so that a zero can only have been written by the reader. On failure the
  // type, count, first, last and level are set to 0, unlike the outputs of MapGetFlags and
  // MapGetStartingMagCenter, which stay untouched.
  UInt16 layers = 9, count = 9, first = 9, last = 9;
  UInt32 type = 9;
  Int8 level = 9;
  geoRect box{};
  EXPECT_EQ(MapHasDirectory(open, 0, &layers), 0);
  // Both directory entries belong to one layer, kMapLayerCVec. Layer index 1, or a request for
  // kMapLayerFVec, is refused.
  EXPECT_EQ(layers, 1);
  EXPECT_EQ(MapGetLayerType(open, 0, 0, &type), 0);
  EXPECT_EQ(type, kMapLayerCVec);
  EXPECT_EQ(MapGetLayerType(open, 0, 1, &type), kBad);
  EXPECT_EQ(type, 0u);
  EXPECT_EQ(MapGetDirectoryCount(open, 0, kMapLayerCVec, &count), 0);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(MapGetDirectoryCount(open, 0, kMapLayerFVec, &count), kBad);
  EXPECT_EQ(count, 0);
  ASSERT_EQ(MapGetDirectoryEntry(open, 0, kMapLayerCVec, 0, &box, &first, &last, &level), 0);
  EXPECT_EQ(box.xmin, 0x3D800000u);
  // Entry 0 covers both level 12 tiles: xmin comes from record 1 and xmax from record 2.
  EXPECT_EQ(box.xmax, 0x3DA00000u);
  EXPECT_EQ(box.ymax, 0x5A000000u);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(last, 2);
  EXPECT_EQ(level, 12);
  // An output that is not wanted may be null; here the box and the last record are left out.
  ASSERT_EQ(MapGetDirectoryEntry(open, 0, kMapLayerCVec, 1, nullptr, &first, nullptr, &level), 0);
  EXPECT_EQ(first, 3);
  EXPECT_EQ(level, 9);
  EXPECT_EQ(MapGetDirectoryEntry(open, 0, kMapLayerCVec, 2, &box, &first, &last, &level), kBad);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(last, 0);
  EXPECT_EQ(level, 0);
  EXPECT_EQ(MapGetDirectoryEntry(open, 0, kMapLayerFVec, 0, &box, &first, &last, &level), kBad);
  UInt8 flags = 0;
  EXPECT_EQ(MapGetFlags(open, &flags), 0);
  EXPECT_EQ(flags, 0x11);
  EXPECT_EQ(DStorageMgrClose(open), 0);
}

TEST_F(MapDb, EmptyAndShortDirectories) {
  mb::MapBuilder empty;
  empty.Name("Empty");
  mb::MapImage cut = Seattle().Build();
  cut.ShortenHeader(54 + 22 + 21);  // entry 1 lacks its last byte
  mb::MapImage claims = Seattle().Build();
  claims.ClaimDirectoryCount(400);
  mb::MapImage tiny = Seattle().Build();
  tiny.ShortenHeader(53);

  DataSourceDBOpenRef e = Open(folder.Add("Empty.pdb", empty.Build()));
  UInt16 layers = 9, count = 9;
  UInt32 type = 9;
  // A map without entries is sound: it reports success with 0 layers. Asking for a layer's type or
  // count is what fails, as there is no layer to describe.
  EXPECT_EQ(MapHasDirectory(e, 0, &layers), 0);
  EXPECT_EQ(layers, 0);
  EXPECT_EQ(MapGetLayerType(e, 0, 0, &type), kBad);
  EXPECT_EQ(MapGetDirectoryCount(e, 0, kMapLayerCVec, &count), kBad);
  DStorageMgrClose(e);

  DataSourceDBOpenRef c = Open(folder.Add("Cut.pdb", cut));
  geoRect box{7, 7, 7, 7};
  EXPECT_EQ(MapGetDirectoryEntry(c, 0, kMapLayerCVec, 0, &box, nullptr, nullptr, nullptr), 0);
  // Filled again because the good read of entry 0 has just overwritten it. The 7 that survives
  // shows that a failed entry read leaves the box alone, although it clears the numbers.
  box = {7, 7, 7, 7};
  EXPECT_EQ(MapGetDirectoryEntry(c, 0, kMapLayerCVec, 1, &box, nullptr, nullptr, nullptr), kBad);
  EXPECT_EQ(box.xmin, 7u);
  DStorageMgrClose(c);

  DataSourceDBOpenRef k = Open(folder.Add("Claims.pdb", claims));
  EXPECT_EQ(MapGetDirectoryCount(k, 0, kMapLayerCVec, &count), 0);
  EXPECT_EQ(count, 400);  // the count itself is what the record says
  // Each entry is checked against the real record size: number 399 would end at byte 54 + 22 * 400
  // = 8854, far past the header.
  EXPECT_EQ(MapGetDirectoryEntry(k, 0, kMapLayerCVec, 399, &box, nullptr, nullptr, nullptr), kBad);
  DStorageMgrClose(k);

  DataSourceDBOpenRef t = Open(folder.Add("Tiny.pdb", tiny));
  EXPECT_EQ(MapHasDirectory(t, 0, &layers), kBad);
  EXPECT_EQ(MapGetDirectoryCount(t, 0, kMapLayerCVec, &count), kBad);
  DStorageMgrClose(t);
}

// A record is in when some directory entry's range holds it and the bit for that entry's level is
// set in the 16-bit mask. The level is the low byte read as signed, so it has to be checked
// against 0 to 15 before it is used as a shift: shifting by -1 or -128 is undefined.
TEST_F(MapDb, RecordInLevelsFollowsTheMaskAndRanges) {
  mb::MapBuilder b = Seattle();
  b.AddDirectoryEntry({{}, 0x00FF, 4, 4});  // level -1: damaged
  b.AddDirectoryEntry({{}, 0x0014, 5, 5});  // level 20: beyond the mask
  b.AddDirectoryEntry({{}, 0x7F80, 6, 6});  // low byte 0x80: level -128
  const DataSourceDBRef ref = folder.Add("Levels.pdb", b.Build());
  struct Case {
    UInt16 record, mask;
    bool in;
  } cases[] = {
      {1, 1u << 12, true},  {2, 1u << 12, true},  {3, 1u << 12, false}, {3, 1u << 9, true},
      {1, 0, false},        {3, 0xFFFF, true},    {0, 0xFFFF, false},    {7, 0xFFFF, false},
      {4, 0xFFFF, false},   {5, 0xFFFF, false},   {6, 0xFFFF, false},
  };
  // Record 3 sits at level 9, so it fails the level 12 mask and passes its own. Record 0 is the
  // header and record 7 is in no entry, so even a full mask leaves them out.
  for (const auto& c : cases)
    EXPECT_EQ(static_cast<bool>(MapRecordInLevels(ref, c.record, c.mask)), c.in) << c.record << " " << c.mask;
  // The answer is yes or no with no room for an error, so a source that cannot be opened counts as
  // no.
  EXPECT_FALSE(MapRecordInLevels(DataSourceMakeSourceRef(0, 996), 1, 0xFFFF));
  ExpectClosed(ref);
}

TEST_F(MapDb, TileBoundsComeFromTheTileRecord) {
  mb::MapImage m = Seattle().Build();
  // The box is four 32-bit values after the 2-byte tag, so a tile needs 18 bytes. The directory
  // still covers record 2 after the cut, so the failure below shows that the tile itself is read.
  m.Truncate(2, 17);  // one byte short of the box
  const DataSourceDBRef ref = folder.Add("Tiles.pdb", m);
  DataSourceDBOpenRef open = Open(ref);
  geoRect box{};
  ASSERT_EQ(MapGetTileBounds(open, kMapLayerCVec, 1, &box), 0);
  EXPECT_EQ(box.xmin, 0x3D800000u);
  EXPECT_EQ(box.ymin, 0x59F00000u);
  // This is the tile's own edge; the directory entry it belongs to reaches on to 0x3DA00000.
  EXPECT_EQ(box.xmax, 0x3D900000u);
  EXPECT_EQ(box.ymax, 0x5A000000u);
  EXPECT_EQ(MapGetTileBounds(open, kMapLayerCVec, 2, &box), kBad);
  EXPECT_EQ(MapGetTileBounds(open, kMapLayerFVec, 1, &box), kBad);
  EXPECT_EQ(MapGetTileBounds(open, kMapLayerCVec, 50, &box), dmErrIndexOutOfRange);
  EXPECT_EQ(DStorageMgrClose(open), 0);
  // This form opens the source from the reference and has to close it again, which ExpectClosed
  // tests.
  ASSERT_EQ(MapGetTileBoundsByRef(ref, kMapLayerCVec, 3, &box), 0);
  EXPECT_EQ(box.xmax, 0x3E000000u);
  ExpectClosed(ref);
}

// The flags are the byte at offset 51, so a 51-byte header, offsets 0 to 50, ends just before
// them. The caller's value stays as it was.
TEST_F(MapDb, FlagsNeedByte51) {
  mb::MapImage m = Seattle().Build();
  m.ShortenHeader(51);
  DataSourceDBOpenRef open = Open(folder.Add("Short.pdb", m));
  UInt8 flags = 3;
  EXPECT_EQ(MapGetFlags(open, &flags), kBad);
  EXPECT_EQ(flags, 3);
  DStorageMgrClose(open);
}

TEST_F(MapDb, FindsSectionsAcrossAnXcChain) {
  mb::MapBuilder b = Seattle();
  b.ContinueSectionsInNewRecord();
  mb::RoutingRecord rr;
  rr.tileRecord = 1;
  b.Routing({rr, rr}, {{{0, 0, 1, 1}, 12, 0, 1}});
  mb::MapImage m = b.Build();
  const DataSourceDBRef ref = folder.Add("Chain.pdb", m);
  DataSourceDBOpenRef open = Open(ref);
  UInt16 rec = 0, off = 0, len = 0;
  ASSERT_EQ(MapFindSection(open, kMapTagCT, &rec, &off, &len), 0);
  EXPECT_EQ(rec, m.continuationRecords[0]);
  EXPECT_EQ(off, 6);
  // Eight fixed bytes and one 22-byte directory entry. The two routing records do not add to the
  // section's length.
  EXPECT_EQ(len, 8 + 22);
  ASSERT_EQ(MapFindSection(open, kMapTagGS, &rec, nullptr, nullptr), 0);
  EXPECT_EQ(rec, 0);
  // An absent tag is reported only after the walk has gone through record 0 and its continuation.
  EXPECT_EQ(MapFindSection(open, 0x4141, &rec, &off, &len), kBad);
  EXPECT_EQ(DStorageMgrClose(open), 0);
}

// The same damage as in the section walk tests, now through a real database, where an early return
// could also leave a record locked. In each case the record output must stay untouched, even for
// the zero count, which returns success.
TEST_F(MapDb, DamagedSectionListsThroughTheDatabase) {
  mb::MapBuilder b = Seattle();
  b.ContinueSectionsInNewRecord();
  b.Routing({mb::RoutingRecord{}}, {});
  mb::MapImage back = b.Build();
  back.PointContinuationAt(0, 0);
  mb::MapImage out = b.Build();
  out.PointContinuationAt(0, static_cast<UInt16>(out.records.size()));
  mb::MapBuilder odd = Seattle();
  odd.AddSection({platform::TwoCC("ZZ"), {1, 2, 3}, std::nullopt});
  mb::MapBuilder zero = Seattle();
  zero.SectionCount(0, 0);
  const struct {
    const char* name;
    mb::MapImage image;
    Err code;
  } cases[] = {{"Back.pdb", back, kBad}, {"Out.pdb", out, kBad}, {"Odd.pdb", odd.Build(), kBad},
               {"Zero.pdb", zero.Build(), 0}};
  for (const auto& c : cases) {
    DataSourceDBOpenRef open = Open(folder.Add(c.name, c.image));
    UInt16 rec = 0xAAAA;
    EXPECT_EQ(MapFindSection(open, kMapTagCT, &rec, nullptr, nullptr), c.code) << c.name;
    EXPECT_EQ(rec, 0xAAAA) << c.name;
    EXPECT_EQ(DStorageMgrClose(open), 0) << c.name;  // nothing left locked or open
  }
}

// A successful call leaves the record locked and the source open. The caller has to keep the open
// reference and the location's record number, since MapUnlockNamePool needs both to undo the lock
// and close the source.
TEST_F(MapDb, NamePoolLocksTheGsSection) {
  mb::MapBuilder b = Seattle();
  mb::MapImage m = b.Build();
  const DataSourceDBRef ref = folder.Add("Pool.pdb", m);
  DataSourceDBOpenRef open{};
  MapSectionLocation loc{};
  const UInt8* gs = MapLockNamePool(ref, &loc, &open);
  ASSERT_NE(gs, nullptr);
  EXPECT_EQ(loc.record, 0);
  EXPECT_EQ(platform::GetBE16(gs), 1);      // one state
  EXPECT_EQ(platform::GetBE16(gs + 6), 2);  // two places
  // The places start at byte 8 and take 6 bytes each, with the name's offset 2 bytes in, so the
  // second place's offset is read at 8 + 6 + 2 = 16. It counts from the start of the section and
  // leads to a length byte followed by the characters.
  const UInt16 town = platform::GetBE16(gs + 8 + 6 + 2);
  ASSERT_LT(town, loc.length);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(gs + town + 1), gs[town]), "Tacoma");
  EXPECT_EQ(MapUnlockNamePool(open, loc.record), 0);
  ExpectClosed(ref);

  // No place list, or none reachable: no pointer, and the source is closed.
  mb::MapBuilder none;
  none.AddTile(12, mb::Tile::Spanning({0, 0, 255, 255}));
  mb::MapBuilder zero = Seattle();
  // With a zero count the section search returns success without a location, so testing its code
  // alone would lock a record that was never found.
  zero.SectionCount(0, 0);
  for (const auto& [name, image] : {std::pair{"NoGs.pdb", none.Build()}, std::pair{"ZeroGs.pdb", zero.Build()}}) {
    const DataSourceDBRef r = folder.Add(name, image);
    EXPECT_EQ(MapLockNamePool(r, &loc, &open), nullptr) << name;
    ExpectClosed(r);
  }
}

// The lock opens the source for itself and hands the open reference back through holder. The
// unlock takes the same holder, closes the source and sets it to null, so the caller neither opens
// nor closes anything.
TEST_F(MapDb, SourceRecordsLockAndUnlockWithTheirOwnOpenReference) {
  mb::MapImage m = Seattle().Build();
  const DataSourceDBRef ref = folder.Add("Rec.pdb", m);
  DataSourceDBOpenRef* holder = nullptr;
  const void* p = nullptr;
  UInt32 size = 0;
  ASSERT_EQ(MapLockSourceRecord(ref, 2, &p, &size, &holder), 0);
  ASSERT_NE(holder, nullptr);
  EXPECT_EQ(size, m.records[2].size());
  EXPECT_EQ(platform::GetBE16(static_cast<const UInt8*>(p)), mb::kTagVT);
  EXPECT_EQ(MapUnlockSourceRecord(2, &holder), 0);
  EXPECT_EQ(holder, nullptr);
  ExpectClosed(ref);
  // When the lock fails after the source was opened, the reader has to close it itself: holder
  // stays null, so the caller has nothing to release it with.
  EXPECT_EQ(MapLockSourceRecord(ref, 99, &p, &size, &holder), dmErrIndexOutOfRange);
  EXPECT_EQ(holder, nullptr);
  ExpectClosed(ref);
  EXPECT_EQ(MapLockSourceRecord(DataSourceMakeSourceRef(0, 995), 0, &p, &size, &holder), dmErrCantOpen);
}

// Gives each test an empty, writable database and deletes it afterwards, so a test's first record
// is always index 0. Bits are packed from the top of each byte down.
class BitRecords : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(DmCreateDatabase(0, "bits.pdb", mb::kCreatorQarn, platform::FourCC("TEMP"), false), 0);
    id_ = DmFindDatabase(0, "bits.pdb");
    db_ = DmOpenDatabase(0, id_, dmModeReadWrite);
    ASSERT_NE(db_, nullptr);
  }
  void TearDown() override {
    DmCloseDatabase(db_);
    DmDeleteDatabase(0, id_);
  }
  UInt32 Size(UInt16 i) { return MemHandleSize(DmQueryRecord(db_, i)); }
  mb::MapFolder folder;
  LocalID id_ = 0;
  DmOpenRef db_ = nullptr;
};

TEST_F(BitRecords, SetTestAndGrow) {
  // A missing record reads as all zero bits, so these tests need neither an error check nor a
  // record made beforehand.
  EXPECT_EQ(RecordIfPresent(db_, 0), 0);
  EXPECT_EQ(BitRecordTest(db_, 0, 3), 0);
  EXPECT_EQ(BitRecordSet(db_, 0, 3, false), 0);  // a clear beyond: nothing
  EXPECT_EQ(DmNumRecords(db_), 0);
  ASSERT_EQ(BitRecordSet(db_, 0, 9, true), 0);  // grows to 10 bits: 2 bytes
  EXPECT_EQ(Size(0), 2u);
  EXPECT_EQ(BitRecordTest(db_, 0, 9), 1);
  EXPECT_EQ(BitRecordTest(db_, 0, 8), 0);
  const auto* p = static_cast<const UInt8*>(MemHandleLock(DmQueryRecord(db_, 0)));
  EXPECT_EQ(p[1], 0x40);  // bit 9 is the second from the top of byte 1
  // The pointer is good only while the record is locked, and the sets below grow the record, so it
  // is given up first.
  MemHandleUnlock(DmQueryRecord(db_, 0));
  ASSERT_EQ(BitRecordSet(db_, 0, 0, true), 0);
  ASSERT_EQ(BitRecordSet(db_, 0, 40, true), 0);
  // Bit 40 is in byte 5, so the record grows to 6 bytes. Bit 48 would be the first of byte 6 and
  // reads as 0, like any bit past the end.
  EXPECT_EQ(Size(0), 6u);
  EXPECT_EQ(BitRecordTest(db_, 0, 0), 1);
  EXPECT_EQ(BitRecordTest(db_, 0, 20), 0);  // grown bytes are zero
  ASSERT_EQ(BitRecordSet(db_, 0, 9, false), 0);
  EXPECT_EQ(BitRecordTest(db_, 0, 9), 0);
  EXPECT_EQ(BitRecordTest(db_, 0, 48), 0);
}

TEST_F(BitRecords, ResizeCreatesOnlyAtTheEndAndClearsCutBits) {
  // A new record is added at the end, which is index 0 while the database is empty, so a request
  // for index 2 has to fail without leaving a record behind.
  EXPECT_NE(BitRecordResize(db_, 2, 16), 0);  // would not land at index 2
  EXPECT_EQ(DmNumRecords(db_), 0);
  EXPECT_EQ(BitRecordResize(db_, 2, 0), 0);  // 0 bits: success anyway
  ASSERT_EQ(BitRecordResize(db_, 0, 16), 0);
  EXPECT_EQ(Size(0), 2u);
  for (UInt32 bit = 0; bit < 16; ++bit) ASSERT_EQ(BitRecordSet(db_, 0, bit, true), 0);
  // 11 bits still need 2 bytes, so the size cannot show the cut. Bits 11 to 15 have to be cleared
  // in place, or they would be set again once the record grew back.
  ASSERT_EQ(BitRecordResize(db_, 0, 11), 0);
  EXPECT_EQ(Size(0), 2u);
  EXPECT_EQ(BitRecordTest(db_, 0, 10), 1);
  EXPECT_EQ(BitRecordTest(db_, 0, 11), 0);
  EXPECT_EQ(BitRecordTest(db_, 0, 15), 0);
  // 4 bits fit in one byte: the second byte goes, and the lower half of the first is cleared.
  ASSERT_EQ(BitRecordResize(db_, 0, 4), 0);
  EXPECT_EQ(Size(0), 1u);
  EXPECT_EQ(BitRecordTest(db_, 0, 3), 1);
  EXPECT_EQ(BitRecordTest(db_, 0, 4), 0);
  ASSERT_EQ(BitRecordResize(db_, 1, 8), 0);  // the next record, at the end
  EXPECT_EQ(DmNumRecords(db_), 2);
}

}  // namespace
