// The storage manager over builder-made databases in a temporary handheld
// root.
#include "map/storage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>

#include "map/dm.h"
#include "storage/storage_internal.h"
#include "testing/mapbuilder.h"

namespace mb = mapbuilder;
namespace st = maplib::storage;

namespace {

// Runs the storage calls against databases written from builder images, and compares what comes
// back with the image. DStorageMgrInit makes the manager record that many calls depend on; the
// fixture sets it up and removes it around each test, while the plain tests run without it. A
// source reference names a volume, a card and a local id, and the databases used here live on
// volume 1. The tests that try to open, read, describe or change a source on another volume expect
// 0x8500. Opens, locks and searches are paired with their closing calls, as callers are expected
// to do.
constexpr Err kNotSupported = 0x8500;
// Besides a missing manager record, this code also answers a read that starts past a record's end
// and a search call given a null search.
constexpr Err kNoRecord = 259;

// Record 0 is the header and record 1 the single tile; the lock and read tests compare against
// record 1.
mb::MapImage SmallMap(std::size_t headerPad = 0) {
  mb::MapBuilder b;
  b.Name("Small");
  b.AddTile(12, mb::Tile::Spanning({0, 0, 2550, 2550}));
  mb::MapImage m = b.Build();
  m.records[0].resize(m.records[0].size() + headerPad, 0);
  return m;
}

// Each test starts and ends without a manager record.
class StorageMgr : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(DStorageMgrInit(), 0); }
  void TearDown() override { DStorageMgrDeInit(); }
  // As a member it is built before SetUp and destroyed after TearDown, so the folder outlasts the
  // manager record.
  mb::MapFolder folder;
};

// A plain TEST, so no SetUp has made the record. It relies on the fixture's tests removing theirs
// in TearDown.
TEST(StorageMgrRecord, CallsThatNeedTheRecordGive259WithoutIt) {
  DataSourceDBOpenRef open{};
  DataSourceDBRef ref = DataSourceMakeSourceRef(0, 1);
  UInt32 size = 77;
  UInt8 buf[4];
  EXPECT_EQ(DStorageMgrDeInit(), kNoRecord);
  EXPECT_EQ(DStorageMgrAddNotificationHandler(nullptr), kNoRecord);
  EXPECT_EQ(DStorageMgrFileRead(open, 0, buf, &size), kNoRecord);
  EXPECT_EQ(DStorageMgrFileDRead(open, 0, buf, &size), kNoRecord);
  EXPECT_EQ(DStorageMgrFileSize(open, &size), kNoRecord);
  EXPECT_EQ(DStorageMgrGetRecordOffset(open, 0, &size, &size), kNoRecord);
  EXPECT_EQ(DStorageMgrSourceLock(&ref), kNoRecord);
  EXPECT_EQ(DStorageMgrSourceUnlock(ref), kNoRecord);
}

TEST_F(StorageMgr, KeepsEightNotificationHandlersAndRefusesANinth) {
  // Static so that the lambda can count without a capture; a capturing lambda would not convert to
  // a plain function pointer.
  static int calls = 0;
  auto handler = [](void*) { ++calls; };
  // The same handler is added eight times and each copy takes its own place, which is why one
  // NotifyAll below raises the count to 8.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(DStorageMgrAddNotificationHandler(handler), 0) << i;
  EXPECT_EQ(DStorageMgrAddNotificationHandler(handler), kNotSupported);
  EXPECT_EQ(DStorageMgrHandleNotification(nullptr), kNotSupported);
  EXPECT_EQ(calls, 0);  // kept, never called by the exported calls
  st::NotifyAll(nullptr);
  EXPECT_EQ(calls, 8);
}

TEST_F(StorageMgr, VolumesAndFileVolumeStubs) {
  EXPECT_EQ(DStorageMgrGetVolumeCount(), 0);
  EXPECT_EQ(DStorageMgrGetVolumeID(0), 0xDEAD);
  EXPECT_EQ(DStorageMgrGetVolumeID(7), 0xDEAD);
  EXPECT_FALSE(DStorageMgrVolumeIsWritable(1));
  EXPECT_FALSE(DStorageMgrSourceOnVolume(DataSourceMakeSourceRef(0, 1), 1));

  DataSourceDBRef ref = DataSourceMakeSourceRef(0, 1), out{};
  DataSourceDBOpenRef open{};
  UInt32 n = 5, type = 0;
  UInt16 count = 0;
  UInt8 buf[8];
  // The record exists here, so calls such as DStorageMgrFileRead get as far as 0x8500; without it
  // the same calls give 259, as the first test shows.
  const std::function<Err()> stubs[] = {
      [&] { return DStorageMgrVolumeGetType(1, &type); },
      [&] { return DStorageMgrCopyDbToVolume(ref, 2, &out); },
      [&] { return DStorageMgrFileWrite(open, 0, buf, &n); },
      [&] { return DStorageMgrSerializeDB(ref, buf); },
      [&] { return DStorageMgrFileWriteProc(buf, buf, 1); },
      [&] { return DStorageMgrFileReadProc(buf, buf, 1); },
      [&] { return DStorageMgrSerializedDBRefsSize(&ref, 1, &n); },
      [&] { return DStorageMgrSerializeDBRefs(&ref, 1, buf); },
      [&] { return DStorageMgrDeSerializeDBRefs(buf, &out, &count); },
      [&] { return DStorageMgrHandleNotification(buf); },
      [&] { return DStorageMgrFileRead(open, 0, buf, &n); },
      [&] { return DStorageMgrFileDRead(open, 0, buf, &n); },
      [&] { return DStorageMgrGetRecordOffset(open, 0, &n, &n); },
  };
  for (std::size_t i = 0; i < std::size(stubs); ++i) EXPECT_EQ(stubs[i](), kNotSupported) << "stub " << i;
}

// The size output is never left unset for a caller to act on.
TEST_F(StorageMgr, FileSizeIsNotSupportedAndSaysSo) {
  // A nonzero start value shows that the call writes the zero itself, even though it returns an
  // error.
  UInt32 size = 1234;
  EXPECT_EQ(DStorageMgrFileSize(DataSourceDBOpenRef{}, &size), kNotSupported);
  EXPECT_EQ(size, 0u);
}

TEST(StorageMgrRefs, MakeGetAndCompare) {
  const DataSourceDBRef r = DataSourceMakeSourceRef(3, 42);
  EXPECT_EQ(r.volume, 1);
  EXPECT_EQ(r.cardNo, 3);
  EXPECT_EQ(r.localID, 42u);
  UInt16 card = 0;
  LocalID id = 0;
  EXPECT_EQ(DataSourceGetDmRef(r, &card, &id), 0);
  EXPECT_EQ(card, 3);
  EXPECT_EQ(id, 42u);
  // The 9 is a marker: a reference on another volume is refused before the card output is touched.
  card = 9;
  EXPECT_EQ(DataSourceGetDmRef(DataSourceDBRef{2, 0, 42}, &card, &id), kNotSupported);
  EXPECT_EQ(card, 9);

  struct Case {
    DataSourceDBRef a, b;
    bool same;
  } cases[] = {
      {{1, 0, 5}, {1, 0, 5}, true},
      {{1, 0, 5}, {1, 0, 6}, false},
      {{1, 0, 5}, {1, 1, 5}, false},
      {{1, 0, 5}, {2, 0, 5}, false},
      // Another volume's third word is compared as a number, never followed
      // as a text address.
      {{2, 0, 0x1234}, {2, 0, 0x1234}, true},
      {{2, 0, 0x1234}, {2, 0, 0x1238}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(static_cast<bool>(DStorageMgrSourcesEquivalent(c.a, c.b)), c.same)
        << c.a.volume << "/" << c.a.localID << " vs " << c.b.volume << "/" << c.b.localID;
    // The two open references may differ in their own volume field. In the fifth case it is 2 on
    // one side and 1 on the other, yet they must be equal, so the result rests on the source and
    // not on that field.
    EXPECT_EQ(static_cast<bool>(DStorageMgrOpenRefsEquivalent({c.a, c.a.volume, nullptr}, {c.b, 1, nullptr})),
              c.same);
  }
}

TEST_F(StorageMgr, OpensLocksAndReadsRecords) {
  mb::MapImage m = SmallMap();
  const DataSourceDBRef ref = folder.Add("Small.pdb", m);
  DataSourceDBOpenRef open{};
  ASSERT_EQ(DStorageMgrOpen(ref, &open), 0);
  EXPECT_TRUE(DStorageMgrSourcesEquivalent(open.source, ref));
  EXPECT_EQ(open.volume, 1);
  const void* p = nullptr;
  UInt32 size = 0;
  ASSERT_EQ(DStorageMgrLockRecord(open, 1, &p, &size), 0);
  EXPECT_EQ(size, m.records[1].size());
  // Compared before the unlock, while the locked pointer may still be used.
  EXPECT_EQ(std::memcmp(p, m.records[1].data(), size), 0);
  EXPECT_EQ(DStorageMgrUnlockRecord(open, 1), 0);
  EXPECT_EQ(DStorageMgrLockRecord(open, 40, &p, &size), 514);
  // The database handle is valid and only the volume is changed to 2, so the refusal comes from
  // the volume check.
  EXPECT_EQ(DStorageMgrLockRecord(DataSourceDBOpenRef{ref, 2, open.dbRef}, 1, &p, &size), kNotSupported);
  EXPECT_EQ(DStorageMgrClose(open), 0);

  DataSourceDBOpenRef other{};
  // The local id exists on volume 1, but the volume is judged first: the answer is 0x8500, not the
  // 518 that an unknown id gets on the next line.
  EXPECT_EQ(DStorageMgrOpen(DataSourceDBRef{2, 0, ref.localID}, &other), kNotSupported);
  EXPECT_EQ(DStorageMgrOpen(DataSourceMakeSourceRef(0, 998), &other), 518);
}

TEST_F(StorageMgr, ReadRecordBytesStopsAtTheRecordsEnd) {
  mb::MapImage m = SmallMap();
  const DataSourceDBRef ref = folder.Add("Small.pdb", m);
  DataSourceDBOpenRef open{};
  ASSERT_EQ(DStorageMgrOpen(ref, &open), 0);
  const UInt32 recSize = static_cast<UInt32>(m.records[1].size());
  // A read that runs over the end is cut short and still succeeds: from recSize - 3, a request for
  // 16 bytes gives 3.
  struct Case {
    UInt32 offset, wanted;
    Err code;
    UInt32 got;
  } cases[] = {
      {2, 16, 0, 16},
      {recSize - 3, 16, 0, 3},
      {recSize, 16, 0, 0},        // at the end: nothing, and success
      {recSize + 1, 16, kNoRecord, 0},  // one further: 259
  };
  for (const auto& c : cases) {
    UInt8 buf[16] = {};
    // Carries the wanted count in and the copied count out, so it must be set again before each
    // call.
    UInt32 n = c.wanted;
    EXPECT_EQ(DStorageMgrReadRecordBytes(open, 1, c.offset, buf, &n), c.code) << c.offset;
    EXPECT_EQ(n, c.got) << c.offset;
    // Skipped when nothing was copied; for the offset recSize + 1 even forming the pointer would
    // go beyond the image's buffer.
    if (c.got) {
      EXPECT_EQ(std::memcmp(buf, m.records[1].data() + c.offset, c.got), 0);
    }
  }
  UInt32 n = 4;
  UInt8 buf[4];
  EXPECT_EQ(DStorageMgrReadRecordBytes(open, 9, 0, buf, &n), 514);
  // A missing record also sets the count to 0, so a caller that ignores the code does not take the
  // 4 it asked for as bytes read.
  EXPECT_EQ(n, 0u);
  n = 4;
  EXPECT_EQ(DStorageMgrReadRecordBytes(DataSourceDBOpenRef{ref, 3, open.dbRef}, 1, 0, buf, &n), kNotSupported);
  EXPECT_EQ(DStorageMgrClose(open), 0);
}

TEST_F(StorageMgr, InfoSizeAndOtherVolumes) {
  mb::MapImage m = SmallMap();
  const DataSourceDBRef ref = folder.Add("Info.pdb", m);
  WChar name[dmDBNameBufferSize];
  UInt32 type = 0, creator = 0;
  UInt16 attributes = 0xFFFF;
  // Outputs the caller does not want may be null. Attributes start at 0xFFFF so that the 0 checked
  // below must have been written.
  ASSERT_EQ(DStorageMgrDbInfo(ref, name, &attributes, nullptr, nullptr, nullptr, nullptr, nullptr, &type, &creator),
            0);
  EXPECT_EQ(std::u16string(name), u"Info.pdb");
  EXPECT_EQ(type, mb::kTypeCMap);
  EXPECT_EQ(creator, mb::kCreatorQarn);
  EXPECT_EQ(attributes, 0);
  UInt32 records = 0, total = 0, data = 0;
  ASSERT_EQ(DStorageMgrDbSize(ref, &records, &total, &data), 0);
  EXPECT_EQ(records, m.records.size());
  EXPECT_GT(total, 78u);
  EXPECT_EQ(DStorageMgrVerifyPDBFormat(ref), 0);

  // Another volume: refused, every output left as it was.
  const DataSourceDBRef vol2{2, 0, ref.localID};
  // Marker values that differ from what the successful calls above left, so any write by the
  // refused calls would show.
  name[0] = u'?';
  type = 7;
  records = 9;
  EXPECT_EQ(DStorageMgrDbInfo(vol2, name, &attributes, nullptr, nullptr, nullptr, nullptr, nullptr, &type, &creator),
            kNotSupported);
  EXPECT_EQ(name[0], u'?');
  EXPECT_EQ(type, 7u);
  EXPECT_EQ(DStorageMgrDbSize(vol2, &records, nullptr, nullptr), kNotSupported);
  EXPECT_EQ(records, 9u);
  EXPECT_EQ(DStorageMgrVerifyPDBFormat(vol2), kNotSupported);
  EXPECT_EQ(DStorageMgrDeleteDb(vol2), kNotSupported);
  EXPECT_EQ(DStorageMgrRenameDb(vol2, u"x.pdb"), kNotSupported);
  // This call answers yes or no and has no error code to give, so a source on another volume
  // simply counts as not writable.
  EXPECT_FALSE(DStorageMgrSourceIsWritable(vol2));
}

TEST_F(StorageMgr, WritabilityFollowsTheReadOnlyAttribute) {
  const DataSourceDBRef ref = folder.Add("Ro.pdb", SmallMap());
  EXPECT_TRUE(DStorageMgrSourceIsWritable(ref));
  EXPECT_TRUE(DStorageMgrCanDeleteDb(ref));
  // Set attribute bit 0x0002 in the file's header (bytes 32-33).
  const std::string path = folder.linuxFolder() + "/Ro.pdb";
  {
    // Opening for both input and output keeps the file's contents, where output alone would empty
    // it. The enclosing block closes the stream, so the byte is on file before the next call
    // looks.
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    // The attribute word is stored high byte first, so the low byte, which holds 0x0002, is at
    // offset 33.
    f.seekp(33);
    f.put(0x02);
  }
  // The same reference answered true before the edit, so the result has to come from the header as
  // it stands now.
  EXPECT_FALSE(DStorageMgrSourceIsWritable(ref));
  EXPECT_FALSE(DStorageMgrCanDeleteDb(ref));
}

TEST_F(StorageMgr, RenamesAndDeletes) {
  const DataSourceDBRef ref = folder.Add("Old.pdb", SmallMap());
  ASSERT_EQ(DStorageMgrRenameDb(ref, u"New.pdb"), 0);
  WChar name[dmDBNameBufferSize];
  // The reference made under the old name still finds the database, since it holds the local id
  // and not the name. The delete below relies on this too.
  ASSERT_EQ(DStorageMgrDbInfo(ref, name, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(std::u16string(name), u"New.pdb");
  EXPECT_TRUE(std::filesystem::exists(folder.linuxFolder() + "/New.pdb"));
  ASSERT_EQ(DStorageMgrDeleteDb(ref), 0);
  EXPECT_FALSE(std::filesystem::exists(folder.linuxFolder() + "/New.pdb"));
}

// Reads a search to its end and checks that it keeps answering 519 afterwards. Ids go into a set
// because the order in which databases are found is not part of the check. The search stays open,
// so the caller still has to call DStorageMgrSearchDeInit.
std::set<LocalID> Drain(DStorageMgrSearchPtr s, int* ends = nullptr) {
  std::set<LocalID> ids;
  DataSourceDBRef r{};
  Err err;
  while ((err = DStorageMgrSearchGetNext(s, &r)) == 0) {
    EXPECT_EQ(r.volume, 1);
    EXPECT_EQ(r.cardNo, 0);
    ids.insert(r.localID);
  }
  EXPECT_EQ(err, 519);
  EXPECT_EQ(DStorageMgrSearchGetNext(s, &r), 519);  // and stays done
  if (ends) ++*ends;
  return ids;
}

TEST_F(StorageMgr, SearchesFindStoreDatabasesThenEndWith519) {
  const DataSourceDBRef a = folder.Add("A.pdb", SmallMap());
  const DataSourceDBRef b = folder.Add("B.pdb", SmallMap());
  // Each of these two fails a different half of the filter: Route has another type, and Other has
  // the right type but another creator.
  folder.Add("Route.rte", SmallMap(), platform::FourCC("RteS"));
  folder.Add("Other.pdb", SmallMap(), mb::kTypeCMap, platform::FourCC("Else"));
  const std::set<LocalID> maps{a.localID, b.localID};

  DStorageMgrSearchPtr s = nullptr;
  ASSERT_EQ(DStorageMgrSearchInitDmOnly(&s, mb::kTypeCMap, mb::kCreatorQarn), 0);
  EXPECT_EQ(Drain(s), maps);
  // Each search is released before the next init stores a new pointer in s, which would otherwise
  // lose the old one.
  EXPECT_EQ(DStorageMgrSearchDeInit(s), 0);

  ASSERT_EQ(DStorageMgrSearchInit(&s, mb::kTypeCMap, mb::kCreatorQarn), 0);
  EXPECT_EQ(Drain(s), maps);  // no volume adds anything
  EXPECT_EQ(DStorageMgrSearchDeInit(s), 0);

  // Zero for type and creator leaves both unfiltered, so all four databases come back.
  ASSERT_EQ(DStorageMgrSearchInit(&s, 0, 0), 0);
  EXPECT_EQ(Drain(s).size(), 4u);
  EXPECT_EQ(DStorageMgrSearchDeInit(s), 0);

  // A single-volume search starts at the volume phase: nothing.
  ASSERT_EQ(DStorageMgrSearchInitSingleVolume(&s, 0, 0, 2), 0);
  EXPECT_TRUE(Drain(s).empty());
  EXPECT_EQ(DStorageMgrSearchDeInit(s), 0);

  EXPECT_EQ(DStorageMgrSearchDeInit(nullptr), kNoRecord);
  DataSourceDBRef r{};
  EXPECT_EQ(DStorageMgrSearchGetNext(nullptr, &r), kNoRecord);
}

// Counts the process's open descriptors through the Linux /proc folder. The iterator's own
// descriptor may be among them, but it is there in both counts and cancels out when they are
// compared.
std::size_t OpenDescriptors() {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

// A search given up half-way closes the directory search it opened.
TEST_F(StorageMgr, SearchDeInitClosesAnUnfinishedDirectorySearch) {
  folder.Add("A.pdb", SmallMap());
  folder.Add("B.pdb", SmallMap());
  const std::size_t before = OpenDescriptors();
  // With two databases, one GetNext leaves the search unfinished. Each round repeats that, so a
  // descriptor left open would raise the count by one per round.
  for (int i = 0; i < 3; ++i) {
    DStorageMgrSearchPtr s = nullptr;
    ASSERT_EQ(DStorageMgrSearchInitDmOnly(&s, 0, 0), 0);
    DataSourceDBRef r{};
    ASSERT_EQ(DStorageMgrSearchGetNext(s, &r), 0);
    ASSERT_EQ(DStorageMgrSearchDeInit(s), 0);
  }
  EXPECT_EQ(OpenDescriptors(), before);
}

TEST_F(StorageMgr, NamePoolAndVolumeNames) {
  const char* a = st::PoolAdd("alpha");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(st::PoolAdd("alpha"), a);  // the kept copy, counted twice
  EXPECT_NE(st::PoolAdd("Alpha"), a);  // case-sensitive
  // Counts different strings, not uses: "alpha" was added twice and "Alpha" once, which makes 2.
  EXPECT_EQ(st::PoolCount(), 2);
  // Each release takes back one add. The first leaves "alpha" in the pool for its other user, and
  // the second removes it.
  st::PoolRelease("alpha");
  EXPECT_EQ(st::PoolCount(), 2);
  st::PoolRelease("alpha");
  EXPECT_EQ(st::PoolCount(), 1);
  for (int i = 0; i < 20; ++i) ASSERT_NE(st::PoolAdd(std::to_string(i).c_str()), nullptr);  // grows past 16
  // The one string left, "Alpha", plus the twenty numbers.
  EXPECT_EQ(st::PoolCount(), 21);

  EXPECT_EQ(st::RegisterVolumeName("CF", 1), 0);
  EXPECT_EQ(st::RegisterVolumeName("SD", 2), 1);
  // A known name keeps its slot and takes the new flag, so slot 0 now reads 5 instead of 1.
  EXPECT_EQ(st::RegisterVolumeName("CF", 5), 0);
  EXPECT_EQ(st::VolumeFlag(0), 5);
  EXPECT_STREQ(st::VolumeName(1), "SD");
  // New names take the next free slot, so these fill slots 2 to 7 and the table holds its eight.
  for (int i = 2; i < 8; ++i) EXPECT_EQ(st::RegisterVolumeName(std::to_string(i).c_str(), 0), i);
  EXPECT_EQ(st::RegisterVolumeName("ninth", 0), -1);
  EXPECT_EQ(st::VolumeNameCount(), 8);
  // DeInit (in TearDown) frees all of it; the sanitizer's leak check sees it.
}

TEST(StorageMgrNames, SafeFileNamesReplaceEveryOtherCharacter) {
  // Colon and space become two underscores, the slash one, and "*?." three. The dot is replaced as
  // well, so an extension does not survive this call.
  EXPECT_EQ(st::SafeFileName("Map: 1/2*?.pdb"), "Map__1_2___pdb");
  EXPECT_EQ(st::SafeFileName("ok$%'-_@~!()^#&+,;=[]"), "ok$%'-_@~!()^#&+,;=[]");
}

}  // namespace
