/*
 * These tests drive CPalmDatabase from outside and judge it by the file it leaves behind. A
 * typical test makes a database, adds records and writes their bytes into a scratch store held in
 * memory or on disk, then calls Create and reads the output back as raw bytes. The fixture gives
 * each test its own temporary root, a folder C/Out standing for C:\Out, and a frozen clock, so
 * that headers built by hand can be compared exactly. Clock and disk budget live outside the
 * fixture object, which is why its destructor puts them back.
 */
#include "handheld/palmdatabase.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/bytes.h"
#include "platform/classlib/time.h"
#include "platform/files.h"
#include "testing/tempdir.h"

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

namespace {

constexpr std::uint32_t kCMap = platform::FourCC("CMap");
constexpr std::uint32_t kQarn = platform::FourCC("Qarn");
// 2001-09-09 01:46:40 UTC; in the file 1000000000 + 2082844800 = 0xB7C0_7A80.
constexpr std::int64_t kNow = 1000000000;

// The order of the members matters: env is initialised from root.str(), so root has to be declared
// first. Both exist before the constructor body makes the folders, and env is undone before root
// goes away.
class PalmDatabaseTest : public ::testing::Test {
 protected:
  PalmDatabaseTest() {
    fs::create_directories(root.path() / "C" / "Out");
    classlib::SetClockForTests(kNow);
  }
  // Runs even when an ASSERT leaves a test early, so a simulated full disk or the fixed clock
  // can't leak into the next test.
  ~PalmDatabaseTest() override {
    classlib::SetClockForTests(std::nullopt);
    platform::SimulateDiskFullAfter(-1);
  }
  // A file that cannot be opened yields an empty vector, so tests check the size before they index
  // into the result.
  Bytes File(const std::string& rel) const {
    std::ifstream in(root.path() / rel, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }
  void Put(const std::string& rel, const std::string& text) const {
    std::ofstream(root.path() / rel, std::ios::binary) << text;
  }
  bool Exists(const std::string& rel) const { return fs::exists(root.path() / rel); }
  std::vector<std::string> OutFolder() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(root.path() / "C" / "Out")) names.push_back(e.path().filename());
    // Directory iteration has no defined order, so the names are sorted to make comparison with a
    // fixed list possible.
    std::sort(names.begin(), names.end());
    return names;
  }

  testing_support::TempDir root;
  testing_support::ScopedEnv env{"QARN_DESKTOP_ROOT", root.str()};
};

// A nonzero memory keeps the scratch store in memory, 0 puts it in a file on disk. The disk form
// is needed wherever a simulated full disk should hit the scratch writes.
std::unique_ptr<CPalmDatabase> Make(int memory, const char* path = "C:\\Out\\g.pdb", const char* name = "Golden") {
  return std::make_unique<CPalmDatabase>(path, name, kCMap, kQarn, memory);
}

// The header every test database shares up to the record count.
Bytes HeaderUpToCount(const char* name, std::uint16_t count) {
  // The name field starts as 32 zero bytes and takes at most 32 characters, so a short name is
  // padded with zeros and a longer one is cut without a terminator.
  Bytes b(32, 0);
  std::memcpy(b.data(), name, std::min<std::size_t>(std::strlen(name), 32));
  // These 46 bytes follow the 32 of the name, which makes 78 in all and puts the big-endian record
  // count at offset 76.
  const Bytes rest = {0x80, 0x00, 0x00, 0x01,                          // attributes, version
                      0xB7, 0xC0, 0x7A, 0x80, 0xB7, 0xC0, 0x7A, 0x80,  // created, modified
                      0xB7, 0xC0, 0x7A, 0x80, 0x00, 0x00, 0x00, 0x01,  // backed up, mod. number
                      0, 0, 0, 0, 0, 0, 0, 0,                          // app and sort info
                      'C', 'M', 'a', 'p', 'Q', 'a', 'r', 'n',          // type, creator
                      0, 0, 0, 0, 0, 0, 0, 0,                          // seed, next list
                      static_cast<std::uint8_t>(count >> 8), static_cast<std::uint8_t>(count)};
  b.insert(b.end(), rest.begin(), rest.end());
  return b;
}

}  // namespace

TEST_F(PalmDatabaseTest, ThreeRecordsGoldenBytesWithEitherScratchStore) {
  Bytes expected = HeaderUpToCount("Golden", 3);
  // Each entry is a 4-byte offset, then an attribute byte and a 3-byte id equal to the index. Data
  // starts at 78 + 3 * 8 + 2 = 104. Record 0 has 10 bytes, so record 1 starts at 114, and because
  // record 1 is empty, record 2 starts at 114 as well.
  const Bytes list = {0, 0, 0, 104, 0, 0, 0, 0,  //
                      0, 0, 0, 114, 0, 0, 0, 1,  //
                      0, 0, 0, 114, 0, 0, 0, 2,  //
                      0, 0};
  expected.insert(expected.end(), list.begin(), list.end());
  for (const char* data : {"0123456789", "abcdefg"}) expected.insert(expected.end(), data, data + std::strlen(data));
  ASSERT_EQ(expected.size(), 121u);

  // The choice of scratch store must not show in the output, so both runs are held to the same
  // bytes.
  for (int memory : {1, 0}) {
    SCOPED_TRACE(memory ? "memory scratch" : "disk scratch");
    auto db = Make(memory);
    ASSERT_TRUE(db->IsOpen());
    EXPECT_EQ(db->AddRecord(), 0);
    db->Write("0123456789", 10);
    EXPECT_EQ(db->AddRecord(), 1);
    EXPECT_EQ(db->AddRecord(), 2);
    db->Write("abcdefg", 7);
    std::uint32_t length = 0;
    // Without a target file, Create writes to the path given to the constructor and reports the
    // total length.
    ASSERT_EQ(db->Create(nullptr, &length), 1);
    EXPECT_EQ(length, 121u);
    EXPECT_FALSE(db->IsOpen());
    EXPECT_EQ(File("C/Out/g.pdb"), expected);
    // The scratch file goes away with the object, so the object has to be destroyed before the
    // folder is listed.
    db.reset();
    EXPECT_EQ(OutFolder(), std::vector<std::string>{"g.pdb"}) << "scratch and temporary files are gone";
  }
}

// Writing without any AddRecord selects the split form, in which Create cuts the store itself. For
// 64001 bytes there are two records, so data starts at 80 + 2 * 8 = 96 and the second record, a
// single byte, at 96 + 64000 = 64096.
TEST_F(PalmDatabaseTest, SplitFormCutsTheStoreInto64000ByteRecords) {
  struct Case {
    std::uint32_t bytes;
    std::vector<std::uint32_t> offsets;
  } cases[] = {{1, {88}}, {64000, {88}}, {64001, {96, 64096}}, {128001, {104, 64104, 128104}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    auto db = Make(1);
    Bytes data(c.bytes);
    // As 7 and 256 share no factor, 256 neighbouring bytes are all different, and data shifted by
    // a few bytes would not compare equal.
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 7);
    db->Write(data.data(), c.bytes);
    ASSERT_EQ(db->Create(), 1);
    const Bytes file = File("C/Out/g.pdb");
    const auto n = static_cast<std::uint16_t>(c.offsets.size());
    // The 80 is the 78-byte header plus the two zero bytes that follow the record list.
    ASSERT_EQ(file.size(), 80u + 8u * n + c.bytes);
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 78), HeaderUpToCount("Golden", n));
    for (std::uint16_t i = 0; i < n; ++i) {
      EXPECT_EQ(platform::GetBE32(&file[78 + 8 * i]), c.offsets[i]);
      // This reads the attribute byte and the 3-byte id as one number, so it also requires the
      // attributes to be zero.
      EXPECT_EQ(platform::GetBE32(&file[82 + 8 * i]), i);
    }
    EXPECT_EQ(Bytes(file.end() - c.bytes, file.end()), data);
  }
}

// With neither records nor bytes Create returns 0. It must leave an existing file alone, and must
// not create one where there was none.
TEST_F(PalmDatabaseTest, AnEmptySplitStoreWritesNothingAndKeepsTheOldFile) {
  Put("C/Out/g.pdb", "old database");
  auto db = Make(1);
  EXPECT_EQ(db->Create(), 0);
  const Bytes file = File("C/Out/g.pdb");
  EXPECT_EQ(std::string(file.begin(), file.end()), "old database");
  db = Make(1, "C:\\Out\\new.pdb");
  EXPECT_EQ(db->Create(), 0);
  EXPECT_FALSE(Exists("C/Out/new.pdb"));
  EXPECT_EQ(OutFolder(), std::vector<std::string>{"g.pdb"});
}

TEST_F(PalmDatabaseTest, LongNamesFillTheFieldWithoutTerminator) {
  auto db = Make(1, "C:\\Out\\g.pdb", "A name of thirty-two characters!+and more");
  db->AddRecord();
  ASSERT_EQ(db->Create(), 1);
  const Bytes file = File("C/Out/g.pdb");
  EXPECT_EQ(std::string(file.begin(), file.begin() + 32), "A name of thirty-two characters!");
  // The attributes begin right after the 32nd character, so this shows that the rest of the name
  // did not spill over into them.
  EXPECT_EQ(platform::GetBE16(&file[32]), 0x8000);
}

TEST_F(PalmDatabaseTest, RecordsArePatchedReadBackAndDropped) {
  auto db = Make(1);
  db->AddRecord();
  db->Write("first", 5);
  db->AddRecord();
  // Record 1 starts at store position 5, after "first". The word takes positions 5 and 6 and the
  // double word 7 to 10, so the store ends at 11.
  db->WriteWord(0);
  db->WriteDWord(0x01020304);
  // Patch the placeholder of record 1, then carry on at the end.
  db->SeekRecord(1, 0);
  db->WriteWord(0xBEEF);
  // The patch leaves the position at 7. Without this move the "!" would overwrite a byte of the
  // double word instead of extending the record to 12.
  db->SetTempFilePosition(0, CFile::end);
  db->Write("!", 1);
  std::uint32_t size = 0;
  // The caller owns the returned array, so it goes straight into a unique_ptr that frees it with
  // delete[].
  std::unique_ptr<std::uint8_t[]> last(db->GetRecord(1, &size));
  ASSERT_TRUE(last);
  EXPECT_EQ(Bytes(last.get(), last.get() + size), (Bytes{0xBE, 0xEF, 1, 2, 3, 4, '!'}));
  EXPECT_EQ(db->GetTempFilePosition(), 12u) << "reading a record keeps the position";
  std::uint32_t start = 0;
  std::uint16_t size16 = 0;
  db->GetRecordInfo(1, &start, &size16);
  EXPECT_EQ(start, 5u);
  EXPECT_EQ(size16, 7u);

  // Discarding a piece: cut the store back to where it began, drop the record.
  EXPECT_TRUE(db->SetTempFileLength(start));
  // RemoveLast answers the index of the record that is now last, here 0, and -1 once none is left.
  EXPECT_EQ(db->RemoveLast(), 0);
  EXPECT_EQ(db->AddRecord(), 1);
  db->Write("second", 6);
  // Dropped without the cut, the bytes stay in the store but in no record:
  // the next record starts after them, the record before keeps its own.
  EXPECT_EQ(db->RemoveLast(), 0);
  EXPECT_EQ(db->AddRecord(), 1);
  db->Write("third", 5);
  db->GetRecordInfo(1, &start, &size16);
  // The store holds "first" (5 bytes) and the dropped "second" (6 bytes), so the new record starts
  // at 11.
  EXPECT_EQ(start, 11u);
  EXPECT_EQ(size16, 5u);
  ASSERT_EQ(db->Create(), 1);
  const Bytes file = File("C/Out/g.pdb");
  ASSERT_EQ(file.size(), 96u + 10u);
  // Offset 86 holds the second list entry. In the file the record starts at 96 + 5, not 96 + 11,
  // because Create copies records only and leaves the orphaned bytes out.
  EXPECT_EQ(platform::GetBE32(&file[86]), 96u + 5u);
  EXPECT_EQ(std::string(file.begin() + 96, file.end()), "firstthird");
}

// Adds, removals and appends against a model: a list of records, each the
// bytes appended since its AddRecord. Bytes appended after a removal and
// before the next AddRecord belong to no record.
TEST_F(PalmDatabaseTest, AddRemoveSequencesKeepEachRecordsOwnBytes) {
  const struct {
    const char* name;
    const char* steps;  // a: AddRecord, r: RemoveLast, a letter run in quotes: append it
  } cases[] = {
      {"remove the only record", "a'xy'r a'z'"},
      {"remove between two", "a'one'a'two'r a'three'"},
      {"remove twice", "a'1'a'22'a'333'r r a'4444'"},
      {"remove, append, add", "a'ab'a'cd'r'ef'a'gh'"},
      {"remove all and start again", "a'p'a'q'r r a's'a't'"},
      {"remove the last for good", "a'k'a'l'a'm'r"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto db = Make(1);
    std::vector<std::string> model;
    bool inRecord = false;
    for (const char* p = c.steps; *p; ++p) {
      if (*p == 'a') {
        db->AddRecord();
        model.emplace_back();
        inRecord = true;
      } else if (*p == 'r') {
        db->RemoveLast();
        if (!model.empty()) model.pop_back();
        // After a removal the store still accepts bytes, but the model must not credit them to the
        // record before. In "remove, append, add" the "ef" is therefore missing from both "ab" and
        // "gh".
        inRecord = false;
      } else if (*p == '\'') {
        const char* end = std::strchr(p + 1, '\'');
        const std::string text(p + 1, end);
        db->Write(text.data(), static_cast<std::uint32_t>(text.size()));
        if (inRecord) model.back() += text;
        // Jumps to the closing quote, so that an a or r inside the text, as in 'three', is not
        // taken for a step.
        p = end;
      }
    }
    ASSERT_EQ(db->GetRecordCount(), model.size());
    for (std::size_t i = 0; i < model.size(); ++i) {
      std::uint32_t size = 0;
      std::unique_ptr<std::uint8_t[]> r(db->GetRecord(static_cast<int>(i), &size));
      ASSERT_TRUE(r);
      EXPECT_EQ(std::string(r.get(), r.get() + size), model[i]) << "record " << i;
    }
    if (model.empty()) continue;
    ASSERT_EQ(db->Create(), 1);
    const Bytes file = File("C/Out/g.pdb");
    std::string all;
    for (const std::string& m : model) all += m;
    // For the two records "ab" and "gh" this gives 80 + 16 = 96 and a file of 100 bytes; orphaned
    // bytes would make it longer.
    const std::size_t data = 80 + 8 * model.size();
    ASSERT_EQ(file.size(), data + all.size());
    EXPECT_EQ(std::string(file.begin() + static_cast<std::ptrdiff_t>(data), file.end()), all);
  }
}

TEST_F(PalmDatabaseTest, IndexesOutsideTheRecordsTouchNothing) {
  auto db = Make(1);
  db->AddRecord();
  db->Write("abc", 3);
  // One below the range, one just past the only record, and one too large for 16 bits.
  for (int bad : {-1, 1, 70000}) {
    SCOPED_TRACE(bad);
    // Starting from 99 shows that the calls really set the outputs to 0 and don't just leave them
    // untouched.
    std::uint32_t size = 99, start = 99;
    std::uint16_t size16 = 99;
    EXPECT_EQ(db->GetRecord(bad, &size), nullptr);
    EXPECT_EQ(size, 0u);
    db->GetRecordInfo(bad, &start, &size16);
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(size16, 0u);
    db->SeekRecord(bad, 1);
    // The refused seek leaves the position behind "abc", where the next write would go.
    EXPECT_EQ(db->GetTempFilePosition(), 3u);
    EXPECT_EQ(db->SetRecordSize(bad, 1), 0);
  }
  EXPECT_EQ(db->RemoveLast(), -1);
  EXPECT_EQ(db->RemoveLast(), -1) << "the count does not go below 0";
}

// Each write returns the position at which it began, so each expected value is the one before plus
// the size just written: 0, then 1, 3, 7, 11, 19 and 22.
TEST_F(PalmDatabaseTest, StoresAreBigEndianAndAnswerThePositionBefore) {
  auto db = Make(1);
  db->AddRecord();
  EXPECT_EQ(db->WriteByte(0xAB), 0u);
  EXPECT_EQ(db->WriteWord(0x1234), 1u);
  EXPECT_EQ(db->WriteDWord(0x89ABCDEF), 3u);
  EXPECT_EQ(db->WriteFloat(1.0f), 7u);
  EXPECT_EQ(db->WriteDouble(-2.0), 11u);
  EXPECT_EQ(db->WriteChars("hi"), 19u);
  // A null string is stored as a lone terminator, so it takes one byte; "hi" took three with its
  // own.
  EXPECT_EQ(db->WriteChars(nullptr), 22u);
  EXPECT_EQ(db->GetTempFileLength(), 23u);
  std::uint32_t size = 0;
  std::unique_ptr<std::uint8_t[]> r(db->GetRecord(0, &size));
  // In IEEE 754 form 1.0f is 3F800000, and -2.0 is C0 followed by seven zero bytes.
  const Bytes expected = {0xAB, 0x12, 0x34, 0x89, 0xAB, 0xCD, 0xEF, 0x3F, 0x80, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0,
                          'h', 'i', 0, 0};
  EXPECT_EQ(Bytes(r.get(), r.get() + size), expected);

  std::uint8_t q[8];
  // The low half is passed first, yet the high half comes first in the bytes.
  pdb::StoreQWord(q, 0x05060708, 0x01020304);
  EXPECT_EQ(Bytes(q, q + 8), (Bytes{1, 2, 3, 4, 5, 6, 7, 8}));

  db->SetTempFilePosition(1, CFile::begin);
  std::uint16_t w = 0;
  std::uint32_t d = 0;
  std::uint8_t b = 0;
  EXPECT_EQ(db->ReadWord(&w), 1u);
  EXPECT_EQ(db->ReadDWord(&d), 3u);
  EXPECT_EQ(w, 0x1234);
  EXPECT_EQ(d, 0x89ABCDEFu);
  // The position becomes 22, the last byte. Reading it moves to 23, the end, where the next read
  // finds nothing and must overwrite the old value of d with 0.
  db->SetTempFilePosition(-1, CFile::end);
  EXPECT_EQ(db->ReadByte(&b), 22u);
  EXPECT_EQ(db->ReadDWord(&d), 23u);
  EXPECT_EQ(d, 0u) << "bytes past the end read as zero";

  // Cutting the store back drops what a discarded piece wrote.
  EXPECT_TRUE(db->SetTempFileLength(3));
  EXPECT_EQ(db->GetTempFileLength(), 3u);
}

TEST_F(PalmDatabaseTest, IntoATargetFileAtItsPositionOffsetsCountFromTheDatabase) {
  CFile target("C:\\Out\\bundle.bin", CFile::modeCreate | CFile::modeReadWrite);
  target.Write("PREFIX", 6);
  auto db = Make(1);
  db->AddRecord();
  db->Write("xyz", 3);
  std::uint32_t length = 0;
  ASSERT_EQ(db->Create(&target, &length), 1);
  EXPECT_TRUE(target.IsOpen()) << "a target file stays open";
  // The length is the end position in the target, so it includes the 6 bytes of the prefix, while
  // the record offset checked below counts from the database's own start and stays 88.
  EXPECT_EQ(length, 6u + 88u + 3u);
  // Create leaves the target positioned behind the database, so a caller can go on writing there.
  target.Write("END", 3);
  target.Close();
  const Bytes file = File("C/Out/bundle.bin");
  ASSERT_EQ(file.size(), 6u + 88u + 3u + 3u);
  EXPECT_EQ(platform::GetBE32(&file[6 + 78]), 88u);
  EXPECT_EQ(std::string(file.begin() + 6 + 88, file.end()), "xyzEND");
  EXPECT_FALSE(Exists("C/Out/g.pdb"));
}

TEST_F(PalmDatabaseTest, ScratchFilesLieBesideTheOutputOrWhereNamed) {
  fs::create_directories(root.path() / "C" / "Work");
  struct Case {
    const char* output;
    const char* scratch;  // null: the default name
    const char* expected;
  } cases[] = {
      {"C:\\Out\\a.pdb", nullptr, "C/Out/ZTS_PDB.tmp"},
      {"C:/Out/a.pdb", nullptr, "C/Out/ZTS_PDB.tmp"},
      {"a.pdb", nullptr, "C/ZTS_PDB.tmp"},  // no folder: the root of the current drive
      {"C:\\Out\\a.pdb", "roads.tmp", "C/Out/roads.tmp"},
      {"C:\\Out\\a.pdb", "C:\\Work\\roads.tmp", "C/Work/roads.tmp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    {
      // make_unique passes the 0 on as an int, so it selects the constructor with the memory flag
      // and not the one taking a scratch name.
      auto db = c.scratch ? std::make_unique<CPalmDatabase>(c.output, "n", kCMap, kQarn, c.scratch)
                          : std::make_unique<CPalmDatabase>(c.output, "n", kCMap, kQarn, 0);
      ASSERT_TRUE(db->IsOpen());
      db->Write("data", 4);
      db->GetTempFileLength();
      EXPECT_TRUE(Exists(c.expected));
    }
    EXPECT_FALSE(Exists(c.expected)) << "removed with the object";
  }
  // The scratch file cannot be made in a folder that does not exist. The object stays usable in
  // that state: the calls below do nothing and answer 0 or false.
  CPalmDatabase nowhere("C:\\Missing\\a.pdb", "n", kCMap, kQarn, 0);
  EXPECT_FALSE(nowhere.IsOpen());
  EXPECT_EQ(nowhere.AddRecord(), 0);
  EXPECT_EQ(nowhere.Write("x", 1), 0u);
  EXPECT_EQ(nowhere.GetTempFileLength(), 0u);
  EXPECT_FALSE(nowhere.SetTempFileLength(0));
  EXPECT_EQ(nowhere.Create(), 0);
}

// Two limits differ by one: the object takes up to 65536 records, but the 16-bit count in the file
// ends at 65535, so only Create refuses the 65536th.
TEST_F(PalmDatabaseTest, RecordCountsAndSizesTheFileCannotHoldAreRefused) {
  {
    auto db = Make(1);
    for (int i = 0; i < 65535; ++i) db->AddRecord();
    ASSERT_EQ(db->Create(), 1) << "65535 records fit the count field";
    const Bytes file = File("C/Out/g.pdb");
    EXPECT_EQ(platform::GetBE16(&file[76]), 0xFFFF);
    EXPECT_EQ(platform::GetBE32(&file[82 + 8 * 65534]), 65534u) << "u24 unique ids";
    EXPECT_EQ(file.size(), 80u + 8u * 65535u);
  }
  fs::remove(root.path() / "C/Out/g.pdb");
  {
    auto db = Make(1);
    for (int i = 0; i < 65536; ++i) db->AddRecord();
    EXPECT_FALSE(db->Failed());
    // The answer is the index of the last record, the same as for the successful call before it.
    // Only Failed tells the two apart.
    EXPECT_EQ(db->AddRecord(), 65535) << "full: nothing added";
    EXPECT_EQ(db->GetRecordCount(), 65536u);
    EXPECT_TRUE(db->Failed()) << "the refused record is remembered";
    EXPECT_EQ(db->Create(), 0);
  }
  {
    auto db = Make(1);
    db->AddRecord();
    Bytes big(65536, 1);
    db->Write(big.data(), 65536);
    EXPECT_EQ(db->Create(), 0) << "a record over 65535 bytes";
  }
  {
    auto db = Make(1);
    db->AddRecord();
    db->Write("abc", 3);
    db->AddRecord();
    db->Write("def", 3);
    // Record 0 is cut to "ab", but record 1 still starts at store position 3. Being the last one,
    // it is copied up to the end of the store whatever its size says, which gives "abdef".
    db->SetRecordSize(0, 2);
    db->SetRecordSize(1, 2);
    ASSERT_EQ(db->Create(), 1) << "sizes may be set; bytes are copied as the sizes say";
    const Bytes file = File("C/Out/g.pdb");
    EXPECT_EQ(std::string(file.begin() + 96, file.end()), "abdef") << "the last record runs to the end";
  }
  {
    auto db = Make(1, "C:\\Out\\short.pdb");
    db->AddRecord();
    db->Write("abc", 3);
    db->AddRecord();
    db->SetRecordSize(0, 10);  // but the store ends after 3 bytes
    db->SetTempFileLength(3);
    EXPECT_EQ(db->Create(), 0) << "a record that cannot be read whole";
  }
  EXPECT_FALSE(Exists("C/Out/short.pdb"));
}

// The five records make 150000 bytes. A scratch budget of 1000 runs out among them, 5000 lets the
// 120 bytes before the data through and fails in the records, and 10 fails inside the 78-byte
// header.
TEST_F(PalmDatabaseTest, DiskFullInScratchWritesOrInCreateLeavesTheOldFile) {
  const std::string old = "an older database";
  struct Case {
    const char* what;
    std::int64_t scratchBudget;  // -1: the scratch writes succeed
    std::int64_t createBudget;
  } cases[] = {
      {"scratch writes", 1000, -1},
      {"the database file", -1, 5000},
      {"the header", -1, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Put("C/Out/g.pdb", old);
    {
      auto db = Make(0);
      platform::SimulateDiskFullAfter(c.scratchBudget);
      Bytes record(30000, 0x5A);
      for (int i = 0; i < 5; ++i) {
        db->AddRecord();
        db->Write(record.data(), static_cast<std::uint32_t>(record.size()));
      }
      db->GetRecordCount();
      platform::SimulateDiskFullAfter(c.createBudget);
      EXPECT_EQ(db->Create(), 0);
      platform::SimulateDiskFullAfter(-1);
    }
    const Bytes file = File("C/Out/g.pdb");
    EXPECT_EQ(std::string(file.begin(), file.end()), old);
    // Checked after the block above has ended, since the scratch file lives as long as db does.
    EXPECT_EQ(OutFolder(), std::vector<std::string>{"g.pdb"}) << "no partial or temporary file";
  }
}

TEST_F(PalmDatabaseTest, AFailedScratchOperationIsRememberedUntilCreate) {
  // Lost bytes that later writes paper over would otherwise come out as a
  // well-formed but short database.
  {
    auto db = Make(0);
    db->AddRecord();
    db->Write("0123456789", 10);
    // With a budget of 0 the next byte that goes to disk fails.
    platform::SimulateDiskFullAfter(0);
    db->SeekRecord(0, 0);
    EXPECT_EQ(db->WriteWord(0xFFFF), 0u);  // the buffered record goes out first, and fails
    platform::SimulateDiskFullAfter(-1);
    db->SetTempFilePosition(0, CFile::end);
    db->AddRecord();
    db->Write("abc", 3);
    EXPECT_EQ(db->Create(), 0);
  }
  {
    auto db = Make(1);
    db->AddRecord();
    db->Write("0123456789", 10);
    // The position is 10, so going back 20 would lead before the start of the store.
    db->SetTempFilePosition(-20, CFile::current);  // refused: the patch would land elsewhere
    db->WriteWord(0xFFFF);
    EXPECT_EQ(db->Create(), 0);
  }
  EXPECT_FALSE(Exists("C/Out/g.pdb"));
}

TEST_F(PalmDatabaseTest, CreateReplacesAnOlderDatabaseAndStampsEqualTimes) {
  Put("C/Out/g.pdb", "an older database");
  // Goes back to the running clock, so that separate clock readings for the three time fields
  // could differ.
  classlib::SetClockForTests(std::nullopt);
  auto db = Make(0);
  db->AddRecord();
  db->Write("new", 3);
  ASSERT_EQ(db->Create(), 1);
  const Bytes file = File("C/Out/g.pdb");
  ASSERT_EQ(file.size(), 91u);
  // Offsets 36, 40 and 44 hold the created, modified and backed-up times.
  EXPECT_EQ(platform::GetBE32(&file[36]), platform::GetBE32(&file[40]));
  EXPECT_EQ(platform::GetBE32(&file[36]), platform::GetBE32(&file[44]));
  EXPECT_GT(platform::GetBE32(&file[36]), 3600000000u);  // after 2018
}
