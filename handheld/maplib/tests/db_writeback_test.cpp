// Write-back, renaming and damaged files.
#include <chrono>
#include <thread>

#include "db_fixture.h"
#include "map/str.h"
#include "platform/wtext.h"

namespace dbtest {
namespace {

using DbWriteBack = DbFixture;

// Writes fail after `bytes` more bytes for the life of the object.
struct DiskFull {
  // From here on the platform layer lets `bytes` more bytes through and then fails writes, so each
  // test picks where in the file the failure falls.
  explicit DiskFull(std::int64_t bytes) { platform::SimulateDiskFullAfter(bytes); }
  // -1 lifts the limit. Doing it in the destructor means that leaving the scope early cannot carry
  // the limit into later tests.
  ~DiskFull() { platform::SimulateDiskFullAfter(-1); }
};

// A failed close still invalidates the open reference, but the database keeps its unsaved records
// in memory under the same id. That is why the test goes on with `id` and opens it again instead
// of reusing `db`.
TEST_F(DbWriteBack, AFailedWriteKeepsTheOldFileAndTheRecordsForTheNextClose) {
  LocalID id = Create("keep.pdb", {"old"});
  const Bytes before = Read("keep.pdb");
  DmOpenRef db = DmOpenDatabase(0, id, dmModeReadWrite);
  AddRecord(db, "new record");
  {
    // The two-record file needs 78 bytes of header and 2 * 8 of record list, 94 in all, before any
    // record data. A limit of 90 therefore stops the write inside the list.
    DiskFull full(90);  // the header goes out, the records do not
    EXPECT_EQ(DmCloseDatabase(db), dmErrCantCreate);
    EXPECT_EQ(DmGetLastErr(), dmErrCantCreate);
  }
  EXPECT_EQ(Read("keep.pdb"), before);
  EXPECT_EQ(Files(), std::vector<std::string>{"keep.pdb"});  // the temporary file is gone
  EXPECT_EQ(platform::OpenHandleCount(), 0u);
  EXPECT_EQ(DmNumRecords(db), dmErrInvalidParam);  // closed

  // Reopened, the records in memory are the database; the next close writes them.
  db = DmOpenDatabase(0, id, dmModeReadWrite);
  ASSERT_NE(db, nullptr);
  // Two records, not one: a reload from the untouched file would have lost "new record".
  EXPECT_EQ(DmNumRecords(db), 2);
  EXPECT_EQ(RecordText(db, 1), "new record");
  ASSERT_EQ(DmCloseDatabase(db), 0);
  EXPECT_EQ(Records("keep.pdb"), (std::vector<std::string>{"old", "new record"}));
}

// Only a database changed since it was last written is written again at its
// last close; one opened and read, or changed and then written, is left as
// its file stands.
TEST_F(DbWriteBack, OnlyAChangedDatabaseIsWrittenAgain) {
  LocalID id = Create("once.pdb", {"a"});
  const fs::path file = docs / "once.pdb";
  // Moving the file time back an hour makes a rewrite show as a different time, however coarse the
  // file system's clock is.
  const auto old = fs::last_write_time(file) - std::chrono::hours(1);
  const auto reset = [&] { fs::last_write_time(file, old); };
  // The order of the cases matters: the last one reopens the database that the "changed" case has
  // just written, to show that the write cleared the mark of change.
  const struct {
    const char* name;
    UInt16 mode;
    bool change;
  } cases[] = {
      {"read only", dmModeReadOnly, false},
      {"read-write, untouched", dmModeReadWrite, false},
      {"changed", dmModeReadWrite, true},
      {"untouched after the change was written", dmModeReadWrite, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The "changed" case gives the file a new time, so it is set back before each round; otherwise
    // the case after it would compare against the wrong time.
    reset();
    DmOpenRef db = DmOpenDatabase(0, id, c.mode);
    ASSERT_NE(db, nullptr);
    // Reading a record loads it, which must not count as a change in the three cases that expect
    // the file time to stay.
    EXPECT_EQ(RecordText(db, 0), "a");
    if (c.change) AddRecord(db, "b");
    ASSERT_EQ(DmCloseDatabase(db), 0);
    EXPECT_EQ(fs::last_write_time(file) != old, c.change);
  }
  EXPECT_EQ(Records("once.pdb"), (std::vector<std::string>{"a", "b"}));
}

// A created database exists in the table before it has a file, so a failed first write leaves
// nothing on disk to fall back on. The records have to survive in memory until a later close
// succeeds.
TEST_F(DbWriteBack, ANewDatabaseThatCannotBeWrittenStaysInMemory) {
  ASSERT_EQ(DmCreateDatabase(0, "new.pdb", kCreatorQarn, kTypeScratch, 0), 0);
  LocalID id = DmFindDatabase(0, "new.pdb");
  DmOpenRef db = DmOpenDatabase(0, id, dmModeReadWrite);
  AddRecord(db, "data");
  {
    // With 0 bytes allowed even the first byte of the header fails.
    DiskFull full(0);
    EXPECT_EQ(DmCloseDatabase(db), dmErrCantCreate);
  }
  EXPECT_EQ(Files(), std::vector<std::string>{});
  // Reopening hands out the same reference value as before, which is why `db` can be used again
  // below without being assigned.
  ASSERT_EQ(DmOpenDatabase(0, id, dmModeReadWrite), db);
  EXPECT_EQ(RecordText(db, 0), "data");
  EXPECT_EQ(DmCloseDatabase(db), 0);
  EXPECT_EQ(Records("new.pdb"), std::vector<std::string>{"data"});
}

TEST_F(DbWriteBack, ARecordThatCannotBeLoadedFailsTheWriteBack) {
  // Record 1's offset lies past the end of the file.
  Bytes file = MakePdb("bad.pdb", kTypeMap, kCreatorQarn, {B("good"), B("lost")});
  // Byte 86 is the start of record 1's list entry: 78 bytes of header plus 8 for record 0's entry.
  // The whole file is 78 + 16 + 8 = 102 bytes, so offset 5000 lies far outside it.
  platform::PutBE32(&file[86], 5000);
  Write("bad.pdb", file);
  DmOpenRef db = DmOpenDatabase(0, DmFindDatabase(0, "bad.pdb"), dmModeReadWrite);
  ASSERT_NE(db, nullptr);
  // Without a change the close would have nothing to write and would never need the record that
  // cannot be loaded.
  AddRecord(db, "more");
  // The code comes from loading the record, unlike the dmErrCantCreate of a write that fails. The
  // file must then stay byte for byte as it was, damage included.
  EXPECT_EQ(DmCloseDatabase(db), dmErrInvalidParam);
  EXPECT_EQ(Read("bad.pdb"), file);
  EXPECT_EQ(Files(), std::vector<std::string>{"bad.pdb"});
}

TEST_F(DbWriteBack, OnlyAChangeSinceTheLastWriteIsWrittenBack) {
  LocalID id = Create("flag.pdb", {"a"});
  // Spoil the name field on disk: a rewrite would put it back.
  Bytes b = Read("flag.pdb");
  // The name is the first field of the header, so byte 0 is its first letter, 'f' until now.
  b[0] = 'X';
  Write("flag.pdb", b);
  DmOpenRef db = DmOpenDatabase(0, id, dmModeReadOnly);
  ASSERT_EQ(DmCloseDatabase(db), 0);
  EXPECT_EQ(Read("flag.pdb")[0], 'X') << "written at its creation and unchanged since: not rewritten";

  // A database found, never changed, is not rewritten.
  Write("plain.pdb", MakePdb("spoilt", kTypeMap, kCreatorQarn, {B("r")}));
  // The name inside this file differs from its file name, so a rewrite would show in the header as
  // well as in the record.
  db = DmOpenDatabase(0, DmFindDatabase(0, "plain.pdb"), dmModeReadOnly);
  MemHandle h = DmQueryRecord(db, 0);
  // This alters the loaded record from "r" to "Z" in memory, yet the close below must leave "r" on
  // disk.
  DmSet(MemHandleLock(h), 0, 1, 'Z');  // DmSet marks nothing
  MemHandleUnlock(h);
  ASSERT_EQ(DmCloseDatabase(db), 0);
  EXPECT_EQ(Read("plain.pdb"), MakePdb("spoilt", kTypeMap, kCreatorQarn, {B("r")}));
}

TEST_F(DbWriteBack, RenameWritesTheNewNameAndRemovesTheOldFile) {
  LocalID id = Create("first.pdb", {"payload"});
  // The null arguments leave the other properties alone. The database is closed here, so the file
  // is renamed during the call and not at some later close.
  ASSERT_EQ(DmSetDatabaseInfo(0, id, "second.pdb", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                              nullptr, nullptr, nullptr),
            0);
  EXPECT_EQ(Files(), std::vector<std::string>{"second.pdb"});
  // Two renames in one run leave no file of the middle name behind.
  ASSERT_EQ(DmSetDatabaseInfo(0, id, "third.pdb", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                              nullptr, nullptr, nullptr),
            0);
  EXPECT_EQ(Files(), std::vector<std::string>{"third.pdb"});
  // The name field is padded with zeros, so the string ends at the first one. The buffer returned
  // by Read lives until the end of the full expression, long enough for the copy.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(Read("third.pdb").data())), "third.pdb");
  EXPECT_EQ(Records("third.pdb"), std::vector<std::string>{"payload"});
  EXPECT_EQ(DmFindDatabase(0, "third.pdb"), id);

  // A change of letter case alone keeps the one file under the new spelling.
  ASSERT_EQ(DmSetDatabaseInfo(0, id, "THIRD.pdb", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                              nullptr, nullptr, nullptr),
            0);
  EXPECT_EQ(Files(), std::vector<std::string>{"THIRD.pdb"});
  EXPECT_EQ(Records("THIRD.pdb"), std::vector<std::string>{"payload"});

  // An open database takes the new name at its last close.
  DmOpenRef db = DmOpenDatabase(0, id, dmModeReadWrite);
  ASSERT_EQ(DmSetDatabaseInfo(0, id, "fourth.pdb", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                              nullptr, nullptr, nullptr),
            0);
  // While the database is open the file keeps its former name, although the call has already
  // succeeded.
  EXPECT_EQ(Files(), std::vector<std::string>{"THIRD.pdb"});
  EXPECT_EQ(RecordText(db, 0), "payload");
  // No record was changed, so the new name alone is what makes this close write.
  ASSERT_EQ(DmCloseDatabase(db), 0);
  EXPECT_EQ(Files(), std::vector<std::string>{"fourth.pdb"});
}

TEST_F(DbWriteBack, RenameOntoATakenNameIsRefused) {
  LocalID a = Create("a.pdb", {"A"});
  Create("b.pdb", {"B"});
  Write("c.pdb", MakePdb("c.pdb", kTypeMap, kCreatorQarn, {B("C")}));  // on disk, not in the table
  const Bytes b_file = Read("b.pdb"), c_file = Read("c.pdb");
  // Names are compared without regard to letter case, and both the table of known databases and
  // the directory count: b.pdb is in the table, c.pdb is merely a file.
  for (const char* taken : {"b.pdb", "B.PDB", "c.pdb", "C.pdb"}) {
    EXPECT_EQ(DmSetDatabaseInfo(0, a, taken, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                nullptr, nullptr),
              dmErrAlreadyExists)
        << taken;
  }
  // An empty name and one with a path separator are refused as invalid before any file is touched.
  for (const char* bad : {"", "sub\\x.pdb"}) {
    EXPECT_EQ(DmSetDatabaseInfo(0, a, bad, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                nullptr, nullptr),
              dmErrInvalidParam)
        << bad;
  }
  EXPECT_EQ(Read("b.pdb"), b_file);
  EXPECT_EQ(Read("c.pdb"), c_file);
  EXPECT_EQ(Records("a.pdb"), std::vector<std::string>{"A"});
}

TEST_F(DbWriteBack, ARenameThatCannotBeWrittenKeepsTheOldName) {
  LocalID id = Create("stay.pdb", {"x"});
  {
    DiskFull full(0);
    EXPECT_EQ(DmSetDatabaseInfo(0, id, "moved.pdb", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                nullptr, nullptr, nullptr),
              dmErrCantCreate);
  }
  EXPECT_EQ(Files(), std::vector<std::string>{"stay.pdb"});
  // Unescaped, the expected path has two backslashes before the file name. It must still show the
  // old name, so the table entry was not renamed ahead of the failed write.
  EXPECT_EQ(std::u16string(DmSuppGetFullFilename(0, id)), u"\\My Documents\\\\stay.pdb");
  EXPECT_EQ(Records("stay.pdb"), std::vector<std::string>{"x"});
}

// Damaged files give codes, never a read outside the file.
TEST_F(DbWriteBack, DamagedRecordListsGiveErrorsOnLoad) {
  // The list ends at 78 + 3 * 8 = 102, so the records start at 102, 106 and 110 and the file ends
  // at 112. Each record runs up to the next one's offset, the last up to the end of the file.
  const Bytes good = MakePdb("d.pdb", kTypeMap, kCreatorQarn, {B("aaaa"), B("bbbb"), B("cc")});
  struct Case {
    const char* what;
    Bytes file;
    std::vector<std::string> records;
  };
  Bytes decreasing = good;
  // Record 0 now runs from 102 to 111 and swallows "bbbb" and one "c". Record 1 would run from 111
  // back to 110 and fails, while record 2 is unaffected.
  platform::PutBE32(&decreasing[78 + 8], 111);  // record 2 starts before record 1
  Bytes past_end = good;
  // Record 2's offset is also record 1's end, so one bad entry spoils both.
  platform::PutBE32(&past_end[78 + 16], 0x7FFFFFFF);
  // Ninety bytes keep the count of 3 but cut the list inside entry 1. Even record 0 fails, since
  // its offset of 102 is past the new end.
  Bytes cut_list = Bytes(good.begin(), good.begin() + 78 + 12);
  Bytes many = good;
  platform::PutBE16(&many[76], 0xFFFF);  // count far beyond the list
  const Case cases[] = {
      {"good", good, {"aaaa", "bbbb", "cc"}},
      {"decreasing", decreasing, {"aaaabbbbc", "<err 515>", "cc"}},
      {"past end", past_end, {"aaaa", "<err 515>", "<err 515>"}},
      {"list cut short", cut_list, {"<err 515>", "<err 515>", "<err 515>"}},
      {"no count", Bytes(good.begin(), good.begin() + 77), {}},
      {"empty", Bytes{}, {}},
  };
  for (const Case& c : cases) {
    Write("d.pdb", c.file);
    std::vector<std::string> got = Records("d.pdb");
    EXPECT_EQ(got, c.records) << c.what;
  }
  Write("d.pdb", many);
  DmOpenRef db = DmOpenDatabase(0, DmFindDatabase(0, "d.pdb"), dmModeReadOnly);
  // The count is reported as the header gives it; the damage shows when a record is asked for.
  EXPECT_EQ(DmNumRecords(db), 0xFFFF);
  EXPECT_EQ(RecordText(db, 2), "<err 515>");
  // Entry 40000 would start at 78 + 320000, far past the end of the 112-byte file.
  EXPECT_EQ(RecordText(db, 40000), "<err 515>");
  DmCloseDatabase(db);
}

}  // namespace
}  // namespace dbtest

namespace dbtest {
namespace {

TEST_F(DbWriteBack, AFileTooShortForItsHeaderOpensEmptyAndCanBeWritten) {
  Write("short.pdb", B("short"));
  DmOpenRef db = DmOpenDatabase(0, DmFindDatabase(0, "short.pdb"), dmModeReadWrite);
  ASSERT_NE(db, nullptr);
  EXPECT_EQ(DmNumRecords(db), 0);
  AddRecord(db, "rec");
  ASSERT_EQ(DmCloseDatabase(db), 0);
  Bytes b = Read("short.pdb");
  // Header, one list entry and the three bytes of "rec": 89 bytes.
  ASSERT_EQ(b.size(), 78u + 8 + 3);
  // Bytes 32 to 75 lie between the 32-byte name and the record count at 76.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[32]), 44), std::string(44, 0));  // zeros past what was read
  EXPECT_EQ(Records("short.pdb"), std::vector<std::string>{"rec"});
}

// Several threads use the library at once, each on its own database, and all
// read one shared database.
TEST_F(DbWriteBack, ThreadsUseTheLibraryTogether) {
  Create("shared.pdb", {"common"});
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    // `t` is captured by value, because the loop goes on changing its own copy while the threads
    // run.
    threads.emplace_back([t] {
      std::string name = "thread" + std::to_string(t) + ".pdb";
      for (int round = 0; round < 10; ++round) {
        if (round == 0) {
          // A failed ASSERT here returns from the lambda, ending this thread's work but not the
          // test.
          ASSERT_EQ(DmCreateDatabase(0, name.c_str(), kCreatorQarn, kTypeScratch, 0), 0);
        }
        LocalID id = DmFindDatabase(0, name.c_str());
        ASSERT_NE(id, 0u);
        DmOpenRef db = DmOpenDatabase(0, id, dmModeReadWrite);
        ASSERT_NE(db, nullptr);
        std::string text = name + ":" + std::to_string(round);
        AddRecord(db, text);
        // One record is added per round, so the newest one's index equals the round number.
        EXPECT_EQ(RecordText(db, static_cast<UInt16>(round)), text);
        ASSERT_EQ(DmCloseDatabase(db), 0);
        DmOpenRef shared = DmOpenDatabase(0, DmFindDatabase(0, "shared.pdb"), dmModeReadOnly);
        ASSERT_NE(shared, nullptr);
        EXPECT_EQ(RecordText(shared, 0), "common");
        DmCloseDatabase(shared);
        // A conversion result shared between threads could show another thread's name here.
        EXPECT_EQ(std::u16string(CharPtr2TCharPtr(name.c_str())), platform::Widen(name));
      }
    });
  }
  // Joining comes before the files are counted, and destroying a thread that is still joinable
  // would end the process.
  for (auto& th : threads) th.join();
  for (int t = 0; t < 4; ++t) EXPECT_EQ(Records(("thread" + std::to_string(t) + ".pdb").c_str()).size(), 10u);
}

}  // namespace
}  // namespace dbtest
