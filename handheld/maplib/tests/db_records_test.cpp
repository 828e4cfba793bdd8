// Record calls of the database API.
#include <cstring>

#include "db_fixture.h"

namespace dbtest {
namespace {

using DbRecords = DbFixture;

TEST_F(DbRecords, NewRecordsGoToTheEndWhateverPositionIsAsked) {
  LocalID id = Create("end.pdb", {"0", "1", "2"});
  DmOpenRef db = DmOpenDatabase(0, id, dmModeReadWrite);
  UInt16 at = 0;
  MemHandle h = DmNewRecord(db, &at, 4);
  ASSERT_NE(h, 0);
  EXPECT_EQ(at, 3);
  EXPECT_EQ(DmNumRecords(db), 4);
  const char zeros[4] = {};
  EXPECT_EQ(std::memcmp(MemHandleLock(h), zeros, 4), 0);  // zero-filled
  MemHandleUnlock(h);
  // Released as unchanged, the new record must still reach the file, as the four zero bytes in the
  // last check show.
  DmReleaseRecord(db, at, 0);

  // DmAttachRecord too ignores the position, and takes a free-standing chunk.
  MemHandle chunk = MemHandleNew(1);
  at = 1;
  EXPECT_EQ(DmAttachRecord(db, &at, chunk, nullptr), 0);
  EXPECT_EQ(at, 4);
  // A handle that already is a record cannot be attached again.
  EXPECT_EQ(DmAttachRecord(db, &at, chunk, nullptr), dmErrInvalidParam);
  EXPECT_EQ(DmAttachRecord(db, &at, 0, nullptr), dmErrInvalidParam);
  EXPECT_EQ(DmNumRecords(db), 5);
  MemHandle made = DmNewHandle(db, 2);
  EXPECT_EQ(MemHandleLock(made), nullptr);  // not a record yet: index 0xDEAD
  EXPECT_EQ(DmAttachRecord(db, &at, made, nullptr), 0);
  EXPECT_EQ(at, 5);
  EXPECT_NE(MemHandleLock(made), nullptr);
  MemHandleUnlock(made);
  ASSERT_EQ(DmCloseDatabase(db), 0);
  EXPECT_EQ(Records("end.pdb"), (std::vector<std::string>{"0", "1", "2", std::string(4, '\0'),
                                                          std::string(1, '\0'), std::string(2, '\0')}));
}

TEST_F(DbRecords, WriteMarksTheRecordChangedEvenWhenReleasedClean) {
  // The file is made byte by byte, so its record starts out unchanged and only the write below can
  // mark it.
  Write("w.pdb", MakePdb("w.pdb", kTypeMap, kCreatorQarn, {B("abcd")}));
  DmOpenRef db = DmOpenDatabase(0, DmFindDatabase(0, "w.pdb"), dmModeReadWrite);
  MemHandle h = DmGetRecord(db, 0);
  char* p = static_cast<char*>(MemHandleLock(h));
  EXPECT_EQ(DmWrite(p, 1, "XY", 2), 0);
  MemHandleUnlock(h);
  EXPECT_EQ(DmReleaseRecord(db, 0, 0), 0);
  ASSERT_EQ(DmCloseDatabase(db), 0);
  EXPECT_EQ(Records("w.pdb"), std::vector<std::string>{"aXYd"});
}

TEST_F(DbRecords, WritesOutsideTheRecordAreRefusedAndChangeNothing) {
  LocalID id = Create("bounds.pdb", {"12345678"});
  DmOpenRef db = DmOpenDatabase(0, id, dmModeReadWrite);
  MemHandle h = DmGetRecord(db, 0);
  char* p = static_cast<char*>(MemHandleLock(h));
  // Each range is offset plus bytes against a size of 8. It may end at 8, so 8 + 0 passes, while 7
  // + 2 = 9 and 9 + 0 do not, the latter even with nothing to write. 0xFFFFFFFF + 2 wraps to 1 in
  // 32 bits, so a check on the plain sum would let it through.
  struct Case {
    UInt32 offset, bytes;
    Err expected;
  } cases[] = {{0, 8, 0}, {7, 1, 0}, {8, 0, 0}, {7, 2, dmErrInvalidParam}, {9, 0, dmErrInvalidParam},
               {0xFFFFFFFF, 2, dmErrInvalidParam}};
  const char src[8] = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'};
  for (const Case& c : cases) {
    // Accepted cases overwrite the record, so it is put back each time; otherwise a later refused
    // case would fail its comparison.
    std::memcpy(p, "12345678", 8);
    EXPECT_EQ(DmWrite(p, c.offset, src, c.bytes), c.expected) << c.offset << "+" << c.bytes;
    EXPECT_EQ(DmSet(p, c.offset, c.bytes, 'z'), c.expected) << c.offset << "+" << c.bytes;
    if (c.expected) {
      EXPECT_EQ(std::string(p, 8), "12345678");
    }
  }
  // Seven characters and the terminator fill the 8 bytes exactly.
  EXPECT_EQ(DmStrCopy(p, 0, "1234567"), 0);
  EXPECT_EQ(DmStrCopy(p, 1, "1234567"), dmErrInvalidParam);  // the terminator would not fit
  EXPECT_EQ(DmWrite(p + 1, 0, "x", 1), dmErrInvalidParam);   // not the start of a record
  int stack = 0;
  EXPECT_EQ(DmWrite(&stack, 0, "x", 1), dmErrInvalidParam);
  EXPECT_EQ(DmGetLastErr(), dmErrInvalidParam);
  MemHandleUnlock(h);
  DmReleaseRecord(db, 0, 0);
  DmCloseDatabase(db);
}

TEST_F(DbRecords, RecordInfoAndIndexChecks) {
  LocalID id = Create("info.pdb", {"a"});
  DmOpenRef db = DmOpenDatabase(0, id, dmModeReadOnly);
  UInt16 attr = 0;
  UInt32 unique = 0;
  LocalID chunk = 0;
  EXPECT_EQ(DmRecordInfo(db, 0, &attr, &unique, &chunk), 0);
  // Create leaves zeros in the file for the attribute byte and unique id, as the golden layout
  // shows, so 0x40 and 1 come from the library.
  EXPECT_EQ(attr, 0x40);
  EXPECT_EQ(unique, 1u);
  EXPECT_EQ(chunk, 1u);
  EXPECT_EQ(DmRecordInfo(db, 0, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(DmRecordInfo(db, 1, &attr, nullptr, nullptr), dmErrIndexOutOfRange);
  // Calls that return a handle have only 0 to signal failure, so the reason must be read from
  // DmGetLastErr.
  EXPECT_EQ(DmQueryRecord(db, 1), 0);
  EXPECT_EQ(DmGetLastErr(), dmErrIndexOutOfRange);
  EXPECT_EQ(DmReleaseRecord(db, 1, 1), dmErrIndexOutOfRange);
  EXPECT_EQ(DmRemoveRecord(db, 1), dmErrIndexOutOfRange);
  EXPECT_EQ(DmResizeRecord(db, 1, 4), 0);
  EXPECT_EQ(DmGetLastErr(), dmErrIndexOutOfRange);
  DmCloseDatabase(db);
  // Index 0 was valid before the close. The error now names a bad parameter and not the index,
  // which tells a closed database from a short one.
  EXPECT_EQ(DmQueryRecord(db, 0), 0);
  EXPECT_EQ(DmGetLastErr(), dmErrInvalidParam);
  EXPECT_EQ(DmNewRecord(db, nullptr, 1), 0);
  EXPECT_EQ(DmGetLastErr(), dmErrInvalidParam);
}

TEST_F(DbRecords, RemovingTheLastRecordInvalidatesItsHandle) {
  LocalID id = Create("rm.pdb", {"a", "b"});
  DmOpenRef db = DmOpenDatabase(0, id, dmModeReadWrite);
  MemHandle h = DmQueryRecord(db, 1);
  ASSERT_EQ(DmRemoveRecord(db, 1), 0);
  EXPECT_EQ(MemHandleLock(h), nullptr);
  EXPECT_EQ(MemHandleSize(h), 0u);
  ASSERT_EQ(DmCloseDatabase(db), 0);
  EXPECT_EQ(Records("rm.pdb"), std::vector<std::string>{"a"});
}

TEST_F(DbRecords, ARecordRemovedWhileLockedNeverComesBack) {
  LocalID id = Create("locked.pdb", {"a", "old"});
  DmOpenRef db = DmOpenDatabase(0, id, dmModeReadWrite);
  MemHandle h = DmQueryRecord(db, 1);
  const char* held = static_cast<const char*>(MemHandleLock(h));
  // The lock decides what removal does to the chunk: unlocked, as in the test above, its handle
  // goes dead at once; locked, it leaves the database but stays with its holder.
  ASSERT_EQ(DmRemoveRecord(db, 1), 0);
  EXPECT_EQ(std::string(held, 3), "old");  // the holder's memory stays good
  AddRecord(db, "new");
  EXPECT_EQ(RecordText(db, 1), "new");
  // The holder unlocks and frees its chunk as usual.
  EXPECT_EQ(MemHandleUnlock(h), 0);
  // The chunk no longer belongs to the database, so freeing it is up to the holder and must not
  // touch "new", which now has index 1.
  EXPECT_EQ(MemHandleFree(h), 0);
  ASSERT_EQ(DmCloseDatabase(db), 0);
  EXPECT_EQ(Records("locked.pdb"), (std::vector<std::string>{"a", "new"}));
}

TEST_F(DbRecords, RemovingFromTheMiddleMovesLaterRecordsDown) {
  Write("mid.pdb", MakePdb("mid.pdb", kTypeMap, kCreatorQarn, {B("r0"), B("r1"), B("r2"), B("r3")}));
  DmOpenRef db = DmOpenDatabase(0, DmFindDatabase(0, "mid.pdb"), dmModeReadWrite);
  EXPECT_EQ(RecordText(db, 3), "r3");  // one later record in memory, the others still in the file
  // Removal has to shift the record held in memory and those not yet read alike; moving only one
  // kind would leave an index showing the wrong text.
  ASSERT_EQ(DmRemoveRecord(db, 1), 0);
  EXPECT_EQ(DmNumRecords(db), 3);
  EXPECT_EQ(RecordText(db, 1), "r2");
  EXPECT_EQ(RecordText(db, 2), "r3");
  ASSERT_EQ(DmCloseDatabase(db), 0);
  EXPECT_EQ(Records("mid.pdb"), (std::vector<std::string>{"r0", "r2", "r3"}));
  Bytes b = Read("mid.pdb");
  // Entry 1 starts at 86 and its id field at 90. MakePdb numbers records from 1, so r2 carries 3.
  EXPECT_EQ(platform::GetBE32(&b[78 + 8 + 4]), 0x40000003u);  // the unique id moved with its record
}

TEST_F(DbRecords, ResizeKeepsTheContentsAndZeroesNewBytes) {
  LocalID id = Create("size.pdb", {"abcdef"});
  DmOpenRef db = DmOpenDatabase(0, id, dmModeReadWrite);
  MemHandle h = DmResizeRecord(db, 0, 3);
  ASSERT_NE(h, 0);
  EXPECT_EQ(RecordText(db, 0), "abc");
  // The shrink may leave "def" behind in the memory. Growing back to 5 must clear the two bytes
  // taken in, or the text would read "abcde".
  ASSERT_EQ(DmResizeRecord(db, 0, 5), h);  // regrown within the old memory
  EXPECT_EQ(RecordText(db, 0), std::string("abc\0\0", 5));
  // Growing from 5 to 4000 bytes must give back the same handle, so one kept by a caller stays
  // good.
  ASSERT_EQ(DmResizeRecord(db, 0, 4000), h);
  std::string grown = RecordText(db, 0);
  EXPECT_EQ(grown.substr(0, 3), "abc");
  EXPECT_EQ(grown.find_first_not_of('\0', 3), std::string::npos);
  ASSERT_EQ(DmCloseDatabase(db), 0);  // resizing marks the database changed
  EXPECT_EQ(Records("size.pdb")[0].size(), 4000u);
}

TEST_F(DbRecords, LastCloseFreesUnlockedRecordsAndKeepsLockedOnes) {
  LocalID id = Create("free.pdb", {"a", "b"});
  DmOpenRef db = DmOpenDatabase(0, id, dmModeReadOnly);
  MemHandle loose = DmQueryRecord(db, 0);
  MemHandle held = DmQueryRecord(db, 1);
  const char* p = static_cast<const char*>(MemHandleLock(held));
  ASSERT_EQ(DmCloseDatabase(db), 0);
  // Nobody had this one locked, so the last close freed it, and a size of 0 shows the handle is
  // dead.
  EXPECT_EQ(MemHandleSize(loose), 0u);
  EXPECT_EQ(*p, 'b');
  // The locked chunk outlives the open database, and its holder has to unlock and free it.
  EXPECT_EQ(MemHandleUnlock(held), 0);
  EXPECT_EQ(MemHandleFree(held), 0);
}

}  // namespace
}  // namespace dbtest
