// Database files: layout, table, folder rules, information and errors.
#include <algorithm>

#include "db_fixture.h"

namespace dbtest {
namespace {

using DbFiles = DbFixture;

// The layout written for a database made through the API: 78-byte header,
// 8 bytes per record, the records back to back, everything big-endian.
TEST_F(DbFiles, WrittenDatabaseMatchesTheGoldenLayoutAndReadsBack) {
  Create("Golden.pdb", {"ABC", "hello"});
  const Bytes golden = {
      'G', 'o', 'l', 'd', 'e', 'n', '.', 'p', 'd', 'b', 0, 0, 0, 0, 0, 0,  // name, NUL-padded to 32
      0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
      0, 0,                    // attributes
      0, 0,                    // version
      0, 0, 0, 0,              // creation date (1904-based, left 0)
      0, 0, 0, 0,              // modification date
      0, 0, 0, 0,              // backup date
      0, 0, 0, 0,              // modification number
      0, 0, 0, 0,              // app info offset
      0, 0, 0, 0,              // sort info offset
      'R', 't', 'e', 'P',      // type
      'Q', 'a', 'r', 'n',      // creator
      0, 0, 0, 0,              // unique id seed
      0, 0, 0, 0,              // next record list id
      0, 2,                    // record count
      0, 0, 0, 94, 0, 0, 0, 0, // record 0 at 78 + 16
      0, 0, 0, 97, 0, 0, 0, 0, // record 1 after the 3 bytes of record 0
      'A', 'B', 'C', 'h', 'e', 'l', 'l', 'o'};
  // The whole file is compared, 78 + 16 + 8 = 102 bytes, so one stray or padding byte anywhere
  // fails.
  EXPECT_EQ(Read("Golden.pdb"), golden);
  EXPECT_EQ(Records("Golden.pdb"), (std::vector<std::string>{"ABC", "hello"}));
  EXPECT_EQ(Files(), std::vector<std::string>{"Golden.pdb"});  // no temporary file left
}

TEST_F(DbFiles, LongNamesAreCutInTheHeaderButNotOnDisk) {
  // The name has 43 characters, 12 more than the 31 that fit in the 32-byte field with its closing
  // zero.
  const char* name = "A name of thirty-two characters or more.pdb";
  Create(name, {"x"});
  Bytes b = Read(name);
  ASSERT_GE(b.size(), 32u);
  // The bytes are taken as a C string, which ends at the first zero, so they equal "A name of
  // thirty-two characters" only when the cut falls after 31 characters.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(b.data())), std::string(name).substr(0, 31));
  EXPECT_EQ(b[31], 0);
}

TEST_F(DbFiles, PaddingBeforeTheDataIsReadAndDroppedOnRewrite) {
  // With a gap of 2 the records start at 78 + 16 + 2 = 96 and at 99. The reader must follow these
  // offsets; taking the data to start right after the record list would find it two bytes early.
  Write("pad.pdb", MakePdb("pad.pdb", kTypeMap, kCreatorQarn, {B("one"), B("three")}, 2));
  DmOpenRef db = DmOpenDatabase(0, DmFindDatabase(0, "pad.pdb"), dmModeReadWrite);
  ASSERT_NE(db, nullptr);
  EXPECT_EQ(RecordText(db, 0), "one");
  EXPECT_EQ(RecordText(db, 1), "three");
  AddRecord(db, "!");
  ASSERT_EQ(DmCloseDatabase(db), 0);
  Bytes b = Read("pad.pdb");
  // Header, three list entries of 8 bytes, then 3 + 5 + 1 bytes of records: the two padding bytes
  // have no place in this sum.
  EXPECT_EQ(b.size(), 78u + 24 + 9);
  EXPECT_EQ(platform::GetBE32(&b[78]), 102u);
  // Attribute bytes and unique ids stay with the records read from the file;
  // the added record gets zeros.
  EXPECT_EQ(platform::GetBE32(&b[82]), 0x40000001u);
  // List entries are 8 bytes apart, each with its offset first: entry 1 is at 86 with its
  // attribute byte and id at 90, entry 2 at 94 with its own at 98.
  EXPECT_EQ(platform::GetBE32(&b[90]), 0x40000002u);
  EXPECT_EQ(platform::GetBE32(&b[98]), 0u);
  EXPECT_EQ(Records("pad.pdb"), (std::vector<std::string>{"one", "three", "!"}));
}

TEST_F(DbFiles, AFolderInTheNameBecomesTheActiveFolderAndTheNameAloneIdentifies) {
  fs::create_directories(docs / "Maps");
  Write("Maps/area.pdb", MakePdb("area.pdb", kTypeMap, kCreatorQarn, {B("r")}));
  // This look-up has a lasting side effect: the active folder, which SetUp left at "\My
  // Documents", becomes the folder given in the name.
  LocalID id = DmFindDatabase(0, "\\My Documents\\Maps\\area.pdb");
  ASSERT_NE(id, 0u);
  EXPECT_EQ(std::u16string(DmSuppGetActivePath()), u"\\My Documents\\Maps");
  EXPECT_EQ(std::u16string(DmSuppGetFullFilename(0, id)), u"\\My Documents\\Maps\\area.pdb");
  EXPECT_EQ(std::u16string(DmSuppGetPath(0, id)), u"\\My Documents\\Maps");
  DmSuppSetActivePath(u"\\Elsewhere");
  // The active folder now points elsewhere, yet the same id comes back, because a database already
  // in the table is matched by its bare name.
  EXPECT_EQ(DmFindDatabase(0, "area.pdb"), id);
  // Wide names go through 8-bit text: a character above 255 keeps its low byte.
  EXPECT_EQ(DmFindDatabase(0, u"\u0161rea.pdb"), id);  // 0x161 keeps its low byte, 'a'
}

TEST_F(DbFiles, FindRegistersOnlyExistingFiles) {
  // An empty name gives id 0 without an error, so 0 alone does not tell a caller that a file is
  // missing.
  EXPECT_EQ(DmFindDatabase(0, ""), 0u);
  EXPECT_EQ(DmGetLastErr(), 0);
  EXPECT_EQ(DmFindDatabase(0, "missing.pdb"), 0u);
  EXPECT_EQ(DmGetLastErr(), dmErrCantFind);
  EXPECT_EQ(maplib::HighestSlot(), 0);  // the slot taken for the look-up is free again
  Write("there.pdb", MakePdb("there.pdb", kTypeMap, kCreatorQarn, {}));
  // Slots are handed out from 1, so the ids 1 and 2 show that the second spelling took a slot of
  // its own, though both name one file.
  EXPECT_EQ(DmFindDatabase(0, "THERE.PDB"), 1u);  // the file system ignores case
  EXPECT_EQ(DmFindDatabase(0, "there.pdb"), 2u);  // the table does not
}

TEST_F(DbFiles, FindLetsGoOfADatabaseWhoseFileWasMovedAway) {
  Write("area.pdb", MakePdb("area.pdb", kTypeMap, kCreatorQarn, {B("r")}));
  const LocalID id = DmFindDatabase(0, "area.pdb");
  ASSERT_NE(id, 0u);
  // Open, the database stays what it was whatever happens to its file.
  DmOpenRef db = DmOpenDatabase(0, id, dmModeReadOnly);
  ASSERT_NE(db, nullptr);
  // The rename goes straight to the file system, not through the API, so the table can learn of it
  // only at a later look-up.
  fs::rename(docs / "area.pdb", docs / "renamed.pdb");
  EXPECT_EQ(DmFindDatabase(0, "area.pdb"), id);
  ASSERT_EQ(DmCloseDatabase(db), 0);

  // Closed, the name no longer finds it, and its slot is free.
  EXPECT_EQ(DmFindDatabase(0, "area.pdb"), 0u);
  EXPECT_EQ(DmGetLastErr(), dmErrCantFind);
  // The failed look-up freed the slot, so the old id is refused as a bad parameter, not reported
  // as a file that cannot be opened.
  EXPECT_EQ(DmDatabaseInfo(0, id, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                           nullptr, nullptr),
            dmErrInvalidParam);
  // Moved into another folder under the same name, the database is found
  // where it went.
  Write("moving.pdb", MakePdb("moving.pdb", kTypeMap, kCreatorQarn, {B("moved")}));
  // This look-up puts the name in the table with its old folder. Without it the next one would be
  // a plain first registration and prove nothing about the move.
  ASSERT_NE(DmFindDatabase(0, "moving.pdb"), 0u);
  fs::create_directories(docs / "Maps");
  fs::rename(docs / "moving.pdb", docs / "Maps" / "moving.pdb");
  const LocalID moved = DmFindDatabase(0, "\\My Documents\\Maps\\moving.pdb");
  ASSERT_NE(moved, 0u);
  EXPECT_EQ(std::u16string(DmSuppGetFullFilename(0, moved)), u"\\My Documents\\Maps\\moving.pdb");
  EXPECT_EQ(Records("moving.pdb"), std::vector<std::string>{"moved"});
}

TEST_F(DbFiles, CreateRefusesKnownNamesAndResourceDatabases) {
  EXPECT_EQ(DmCreateDatabase(0, "r.pdb", kCreatorQarn, kTypeMap, 1), dmErrNotSupported);
  Create("known.pdb", {"a"});
  // Removing the file directly leaves the name in the table, and creation goes by the table, so
  // the name stays taken with nothing on disk. A DmFindDatabase call in between would let go of
  // the entry.
  ASSERT_TRUE(fs::remove(docs / "known.pdb"));
  EXPECT_EQ(DmCreateDatabase(0, "known.pdb", kCreatorQarn, kTypeMap, 0), dmErrAlreadyExists);
  EXPECT_EQ(DmGetLastErr(), dmErrAlreadyExists);
  EXPECT_EQ(DmCreateDatabase(0, "", kCreatorQarn, kTypeMap, 0), dmErrInvalidParam);
  // 260 characters is one too many; NameOutputIsBounded has 259 accepted.
  EXPECT_EQ(DmCreateDatabase(0, std::string(260, 'x').c_str(), kCreatorQarn, kTypeMap, 0), dmErrInvalidParam);
}

TEST_F(DbFiles, OpenCountsAndCloseOfAClosedDatabase) {
  LocalID id = Create("count.pdb", {"a"});
  DmOpenRef a = DmOpenDatabase(0, id, dmModeReadOnly);
  DmOpenRef b = DmOpenDatabase(0, id, dmModeReadOnly);
  // Both opens share one reference and raise its open count, so each open needs a close of its
  // own.
  ASSERT_EQ(a, b);
  EXPECT_EQ(DmCloseDatabase(a), 0);
  EXPECT_EQ(DmNumRecords(a), 1);  // still open
  EXPECT_EQ(DmCloseDatabase(a), 0);
  EXPECT_EQ(DmCloseDatabase(a), dmErrInvalidParam);
  EXPECT_EQ(DmNumRecords(a), dmErrInvalidParam);
  EXPECT_EQ(DmGetLastErr(), dmErrInvalidParam);
  // An address that did not come from DmOpenDatabase is refused as well, so a reference has to be
  // checked before it is used.
  int not_a_slot = 0;
  EXPECT_EQ(DmCloseDatabase(&not_a_slot), dmErrInvalidParam);
}

TEST_F(DbFiles, TheTableIsFullWhenSlot999IsInUse) {
  // Creating registers a name without writing a file, so filling all the slots is cheap.
  for (int i = 1; i <= 999; ++i)
    ASSERT_EQ(DmCreateDatabase(0, ("db" + std::to_string(i) + ".pdb").c_str(), kCreatorQarn, kTypeScratch, 0), 0);
  EXPECT_EQ(DmCreateDatabase(0, "one-more.pdb", kCreatorQarn, kTypeScratch, 0), mapErrTableFull);
  Write("f.pdb", MakePdb("f.pdb", kTypeMap, kCreatorQarn, {}));
  // A file not yet in the table needs a slot to be found, so the look-up fails too, and only the
  // last error tells this apart from a missing file.
  EXPECT_EQ(DmFindDatabase(0, "f.pdb"), 0u);
  EXPECT_EQ(DmGetLastErr(), mapErrTableFull);
  // A lower slot freed does not help while slot 999 is in use.
  maplib::FreeSlot(5);
  EXPECT_EQ(DmCreateDatabase(0, "again.pdb", kCreatorQarn, kTypeScratch, 0), mapErrTableFull);
  // Freeing the highest slot lowers the counter to 998, which lets creation go on. The new entry
  // then takes slot 5, freed above, and not 999.
  maplib::FreeSlot(999);
  EXPECT_EQ(DmCreateDatabase(0, "again.pdb", kCreatorQarn, kTypeScratch, 0), 0);
  EXPECT_EQ(DmFindDatabase(0, "again.pdb"), 5u);  // the lowest free slot
}

TEST_F(DbFiles, StaleAndOutOfRangeIdsGiveErrorsAndNeverOpenTheFolder) {
  LocalID id = Create("gone.pdb", {"a"});
  ASSERT_EQ(DmDeleteDatabase(0, id), 0);
  EXPECT_FALSE(Exists("gone.pdb"));
  // These are id 0, the slot just freed, the last slot while empty, the first number past the
  // table, and a value that would be -1 if read as signed.
  for (LocalID bad : {LocalID{0}, id, LocalID{999}, LocalID{1000}, LocalID{0xFFFFFFFF}}) {
    EXPECT_EQ(DmOpenDatabase(0, bad, dmModeReadOnly), nullptr);
    EXPECT_EQ(DmGetLastErr(), dmErrCantOpen);
    EXPECT_EQ(DmDeleteDatabase(0, bad), dmErrInvalidParam);
    // 7 is a marker: a refused call must leave the caller's variable alone.
    UInt32 count = 7;
    EXPECT_EQ(DmDatabaseSize(0, bad, &count, nullptr, nullptr), dmErrInvalidParam);
    EXPECT_EQ(count, 7u);
    EXPECT_EQ(DmDatabaseInfo(0, bad, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                             nullptr, nullptr, nullptr),
              dmErrInvalidParam);
    EXPECT_EQ(DmSetDatabaseInfo(0, bad, "x.pdb", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                nullptr, nullptr, nullptr),
              dmErrInvalidParam);
    EXPECT_EQ(std::u16string(DmSuppGetFullFilename(0, bad)), u"");
    EXPECT_EQ(DmGetLastErr(), dmErrInvalidParam);
  }
  // An id without a name could turn into a path of just the folder, so the refused deletes are
  // checked to have left it in place.
  EXPECT_TRUE(fs::is_directory(docs));
}

TEST_F(DbFiles, DeleteRefusesOpenAndUnwrittenDatabases) {
  LocalID id = Create("del.pdb", {"a"});
  DmOpenRef db = DmOpenDatabase(0, id, dmModeReadOnly);
  EXPECT_EQ(DmDeleteDatabase(0, id), dmErrDatabaseOpen);
  DmCloseDatabase(db);
  ASSERT_EQ(DmCreateDatabase(0, "new.pdb", kCreatorQarn, kTypeScratch, 0), 0);
  // A created database gets its file only when it has been opened and closed, so there is nothing
  // to delete here and the error differs from the one for an open database.
  EXPECT_EQ(DmDeleteDatabase(0, DmFindDatabase(0, "new.pdb")), dmErrMemError);  // no file yet
  EXPECT_EQ(DmDeleteDatabase(0, id), 0);
  EXPECT_EQ(Files(), std::vector<std::string>{});
}

TEST_F(DbFiles, InformationComesFromTheFileAndDamageIsReported) {
  Bytes file = MakePdb("info.pdb", kTypeMap, kCreatorQarn, {B("abc")});
  // The offsets are those of the golden layout: attributes at 32, version at 34, creation date at
  // 36, modification number at 48.
  platform::PutBE16(&file[32], dmHdrAttrReadOnly);
  platform::PutBE16(&file[34], 3);
  platform::PutBE32(&file[36], 0x11111111);
  platform::PutBE32(&file[48], 42);
  Write("info.pdb", file);
  LocalID id = DmFindDatabase(0, "info.pdb");
  char name[dmDBNameBufferSize];
  UInt16 attr = 0, version = 0;
  UInt32 created = 0, modnum = 0, type = 0, creator = 0;
  ASSERT_EQ(DmDatabaseInfo(0, id, name, &attr, &version, &created, nullptr, nullptr, &modnum, nullptr, nullptr,
                           &type, &creator),
            0);
  EXPECT_STREQ(name, "info.pdb");
  EXPECT_EQ(attr, dmHdrAttrReadOnly);
  EXPECT_EQ(version, 3);
  EXPECT_EQ(created, 0x11111111u);
  EXPECT_EQ(modnum, 42u);
  EXPECT_EQ(type, kTypeMap);
  EXPECT_EQ(creator, kCreatorQarn);
  UInt32 count = 0, total = 0, data = 0;
  ASSERT_EQ(DmDatabaseSize(0, id, &count, &total, &data), 0);
  EXPECT_EQ(count, 1u);
  // This is 78 + 8 + 3 = 89 bytes. The data size below is the same, with header and record list
  // counted in.
  EXPECT_EQ(total, file.size());
  EXPECT_EQ(data, file.size());

  // A file cut short: fields beyond its end are errors, not stale outputs.
  Write("info.pdb", Bytes(file.begin(), file.begin() + 62));
  // The 62 bytes left hold the attributes at 32 but end inside the type at 60. A call is judged by
  // the fields it asks for, so this one succeeds, while the creator at 64 and the record count at
  // 76 are out of reach below.
  EXPECT_EQ(DmDatabaseInfo(0, id, nullptr, &attr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                           nullptr, nullptr),
            0);
  EXPECT_EQ(DmDatabaseInfo(0, id, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                           nullptr, &creator),
            dmErrInvalidParam);
  EXPECT_EQ(DmDatabaseSize(0, id, &count, nullptr, nullptr), dmErrInvalidParam);
  // A file gone: 518.
  fs::remove(docs / "info.pdb");
  // The id is still in the table, so the error is about opening the file and not a bad parameter
  // as for a freed id.
  EXPECT_EQ(DmDatabaseInfo(0, id, nullptr, &attr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                           nullptr, nullptr),
            dmErrCantOpen);
  EXPECT_EQ(DmDatabaseSize(0, id, &count, &total, &data), dmErrCantOpen);

  // A database not written yet gives zeros with its type and creator.
  ASSERT_EQ(DmCreateDatabase(0, "fresh.pdb", kCreatorQarn, kTypeRoadRoute, 0), 0);
  LocalID fresh = DmFindDatabase(0, "fresh.pdb");
  // The 9 makes sure that the zero expected below was written by the call.
  attr = 9;
  ASSERT_EQ(DmDatabaseInfo(0, fresh, name, &attr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                           &type, &creator),
            0);
  EXPECT_STREQ(name, "fresh.pdb");
  EXPECT_EQ(attr, 0);
  EXPECT_EQ(type, kTypeRoadRoute);
}

TEST_F(DbFiles, NameOutputIsBounded) {
  std::string long_name(259, 'n');
  ASSERT_EQ(DmCreateDatabase(0, long_name.c_str(), kCreatorQarn, kTypeScratch, 0), 0);
  // Eight marker bytes follow the space a caller must provide, so a write that runs past it
  // changes the one at index dmDBNameBufferSize.
  std::vector<char> out(dmDBNameBufferSize + 8, '#');
  ASSERT_EQ(DmDatabaseInfo(0, DmFindDatabase(0, long_name.c_str()), out.data(), nullptr, nullptr, nullptr, nullptr,
                           nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
            0);
  EXPECT_EQ(std::string(out.data()), long_name);
  EXPECT_EQ(out[dmDBNameBufferSize], '#');
}

TEST_F(DbFiles, OpenDatabaseInfoOnlyForOpenDatabasesWithoutAFile) {
  ASSERT_EQ(DmCreateDatabase(0, "scratch.pdb", kCreatorQarn, kTypeScratch, 0), 0);
  LocalID id = DmFindDatabase(0, "scratch.pdb");
  DmOpenRef db = DmOpenDatabase(0, id, dmModeReadWrite);
  LocalID got = 0;
  UInt16 count = 0, card = 9, mode = 0;
  Boolean res = 0;
  // The outputs asked for decide the result: id, open count and card are answered, while asking
  // for the mode or the resource flag fails for this same database.
  EXPECT_EQ(DmOpenDatabaseInfo(db, &got, &count, nullptr, &card, nullptr), 0);
  EXPECT_EQ(got, id);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(card, 0);
  EXPECT_EQ(DmOpenDatabaseInfo(db, &got, nullptr, &mode, nullptr, nullptr), dmErrNotSupported);
  EXPECT_EQ(DmOpenDatabaseInfo(db, &got, nullptr, nullptr, nullptr, &res), dmErrNotSupported);
  // The close writes the file, and that alone changes the answer for this id after the next open.
  ASSERT_EQ(DmCloseDatabase(db), 0);
  EXPECT_EQ(DmOpenDatabaseInfo(db, &got, nullptr, nullptr, nullptr, nullptr), dmErrInvalidParam);
  db = DmOpenDatabase(0, id, dmModeReadWrite);  // now it has a file
  EXPECT_EQ(DmOpenDatabaseInfo(db, &got, nullptr, nullptr, nullptr, nullptr), dmErrNotSupported);
  DmCloseDatabase(db);
}

TEST_F(DbFiles, SearchByTypeAndCreatorTakesBothExtensionsInAnyCase) {
  Write("a.pdb", MakePdb("a.pdb", kTypeMap, kCreatorQarn, {}));
  Write("B.PDB", MakePdb("B.PDB", kTypeMap, kCreatorQarn, {}));
  Write("c.RTE", MakePdb("c.RTE", kTypeMap, kCreatorQarn, {}));
  Write("d.rte", MakePdb("d.rte", kTypeRoadRoute, kCreatorQarn, {}));      // other type
  Write("e.pdb", MakePdb("e.pdb", kTypeMap, MapFourCC("Othr"), {}));     // other creator
  Write("f.txt", MakePdb("f.txt", kTypeMap, kCreatorQarn, {}));           // other extension
  Write("g.pdb", Bytes(40, 0));                                          // too short for its codes
  fs::create_directories(docs / "h.pdb");                                // a folder
  Write("pdb", MakePdb("pdb", kTypeMap, kCreatorQarn, {}));              // name too short

  DmSearchStateType state{};
  std::vector<std::string> found;
  UInt16 card = 9;
  LocalID id = 0;
  // The first pass starts a search; later passes hand in 0 to go on from the place kept in the
  // state.
  for (Boolean fresh = 1; DmGetNextDatabaseByTypeCreator(fresh, &state, kTypeMap, kCreatorQarn, 0, &card, &id) == 0;
       fresh = 0) {
    EXPECT_EQ(card, 0);
    char name[dmDBNameBufferSize];
    DmDatabaseInfo(0, id, name, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                   nullptr);
    found.push_back(name);
  }
  EXPECT_EQ(DmGetLastErr(), dmErrCantFind);
  EXPECT_EQ(found, (std::vector<std::string>{"B.PDB", "a.pdb", "c.RTE"}));
  EXPECT_EQ(state.search, nullptr);  // the directory search is closed at the end
  EXPECT_EQ(DmGetNextDatabaseByTypeCreator(0, &state, kTypeMap, kCreatorQarn, 0, &card, &id), dmErrCantFind);

  // Zero matches any type; a new search closes the one left in the state.
  ASSERT_EQ(DmGetNextDatabaseByTypeCreator(1, &state, 0, kCreatorQarn, 0, &card, &id), 0);
  ASSERT_NE(state.search, nullptr);
  // One search is open at this point. Starting another over the same state must close it first, or
  // the count would rise by one.
  const std::size_t open = platform::OpenHandleCount();
  ASSERT_EQ(DmGetNextDatabaseByTypeCreator(1, &state, 0, 0, 0, &card, &id), 0);
  EXPECT_EQ(platform::OpenHandleCount(), open);
  // This search was left before its end, where it would have closed itself, so the caller has to
  // close the handle.
  FindClose(state.search);
  EXPECT_EQ(platform::OpenHandleCount(), 0u);
}

}  // namespace
}  // namespace dbtest
