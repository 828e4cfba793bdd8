// The writer's databases read back through the map library's database calls
// and through the desktop reader, and compared with the same records written
// by the map library itself.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "export/palmdatabasereader.h"
#include "handheld/palmdatabase.h"
#include "map/dm.h"
#include "map/mem.h"
#include "platform/bytes.h"
#include "platform/classlib/time.h"
#include "testing/mapbuilder.h"
#include "testing/sampletown.h"
#include "testing/tempdir.h"

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

namespace {

constexpr std::uint32_t kCMap = platform::FourCC("CMap");
constexpr std::uint32_t kQarn = platform::FourCC("Qarn");

// The handheld's "\My Documents\" folder is the desktop's "C:\My Documents\":
// the desktop root's "C" is a link to the handheld root.
class SharedFolder : public ::testing::Test {
 protected:
  SharedFolder() {
    fs::create_directory_symlink(fs::path(folder.linuxFolder()).parent_path(), desk.path() / "C");
    // With a fixed clock the creation time in the header can be compared with an exact value.
    classlib::SetClockForTests(1234567890);
  }
  ~SharedFolder() override { classlib::SetClockForTests(std::nullopt); }

  Bytes FileBytes(const std::string& name) const {
    // The file is read from the handheld's side of the link, whichever side wrote it.
    std::ifstream in(fs::path(folder.linuxFolder()) / name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }

  // Writes the records with CPalmDatabase as "C:\My Documents\<name>".
  void WriteWithWriter(const std::string& name, const std::vector<Bytes>& records, std::uint32_t type = kCMap) {
    CPalmDatabase db(("C:\\My Documents\\" + name).c_str(), "written", type, kQarn, 0);
    // A failed ASSERT leaves only this helper; the calling test carries on and fails in its own
    // comparisons.
    ASSERT_TRUE(db.IsOpen());
    for (const Bytes& r : records) {
      // Called for empty records as well, so that they get an entry in the list and keep their
      // place in the comparison.
      db.AddRecord();
      db.Write(r.data(), static_cast<std::uint32_t>(r.size()));
    }
    ASSERT_EQ(db.Create(), 1);
  }

  // The records through the map library's calls (and its header fields).
  std::vector<Bytes> ReadWithLibrary(const std::string& name, UInt32* type = nullptr, UInt16* attributes = nullptr,
                                     UInt32* created = nullptr, UInt32* modified = nullptr) {
    std::vector<Bytes> out;
    const LocalID id = DmFindDatabase(0, name.c_str());
    EXPECT_NE(id, 0u);
    if (!id) return out;
    EXPECT_EQ(DmDatabaseInfo(0, id, nullptr, attributes, nullptr, created, modified, nullptr, nullptr, nullptr,
                             nullptr, type, nullptr),
              0);
    DmOpenRef db = DmOpenDatabase(0, id, dmModeReadOnly);
    EXPECT_NE(db, nullptr);
    if (!db) return out;
    for (UInt16 i = 0; i < DmNumRecords(db); ++i) {
      // DmQueryRecord does not mark the record busy, so the handle is only unlocked afterwards and
      // needs no DmReleaseRecord.
      MemHandle h = DmQueryRecord(db, i);
      EXPECT_NE(h, 0) << "record " << i;
      if (!h) break;
      const auto* p = static_cast<const std::uint8_t*>(MemHandleLock(h));
      // The bytes are copied while the handle is locked, since the pointer holds good only until
      // the unlock.
      out.emplace_back(p, p + MemHandleSize(h));
      MemHandleUnlock(h);
    }
    EXPECT_EQ(DmCloseDatabase(db), 0);
    // Deleting the file frees the process-wide table's slot for the name.
    EXPECT_EQ(DmDeleteDatabase(0, id), 0);
    return out;
  }

  std::vector<Bytes> ReadWithReader(const std::string& name) {
    std::vector<Bytes> out;
    // Declared before the reader, so the file is still open when the reader is destroyed.
    CFile f(("C:\\My Documents\\" + name).c_str(), CFile::modeRead | CFile::shareDenyWrite);
    PalmDatabaseReader r;
    EXPECT_TRUE(r.attach(&f));
    for (std::uint32_t i = 0; i < r.recordCount(); ++i) {
      const std::uint8_t* p = r.loadRecord(i);
      // A null pointer is accepted for size 0 only; the line below then adds an empty record
      // rather than skipping it, which keeps the indices in step.
      EXPECT_TRUE(p || r.recordSize(i) == 0) << "record " << i;
      out.emplace_back(p, p + (p ? r.recordSize(i) : 0));
      r.releaseRecord(i);
    }
    return out;
  }

  mapbuilder::MapFolder folder;
  testing_support::TempDir desk;
  // Members are built in the order declared, so `desk` exists when its path is taken here, and
  // this setting ends before the directory does.
  testing_support::ScopedEnv env{"QARN_DESKTOP_ROOT", desk.str()};
};

}  // namespace

TEST_F(SharedFolder, WriterDatabasesOpenThroughBothReaders) {
  // A single record, an empty one between two others, and a set with 65535 bytes, the largest size
  // the reader's 16-bit field can hold.
  const std::vector<std::vector<Bytes>> sets = {
      {Bytes{1, 2, 3}},
      {Bytes(10, 1), {}, Bytes(7, 2)},
      {Bytes(65535, 3), {}, Bytes(64000, 4), Bytes(1, 5)},
  };
  for (const auto& records : sets) {
    SCOPED_TRACE(records.size());
    // A type other than the default shows that the writer puts the one it is given into the
    // header.
    WriteWithWriter("w.pdb", records, platform::FourCC("RteS"));
    UInt32 type = 0, created = 0, modified = 0;
    UInt16 attributes = 0;
    EXPECT_EQ(ReadWithLibrary("w.pdb", &type, &attributes, &created, &modified), records);
    EXPECT_EQ(type, platform::FourCC("RteS"));
    EXPECT_EQ(attributes, 0x8000);
    EXPECT_EQ(created, 1234567890u + 2082844800u);
    EXPECT_EQ(modified, created);
    // ReadWithLibrary has deleted the file, so it is written again for the desktop reader.
    WriteWithWriter("w.pdb", records);
    EXPECT_EQ(ReadWithReader("w.pdb"), records);
  }

  // The split form: records of 64000 bytes.
  Bytes stream(150000);
  for (std::size_t i = 0; i < stream.size(); ++i) stream[i] = static_cast<std::uint8_t>(i * 13);
  {
    // The inner block destroys the writer before either reader opens the file.
    CPalmDatabase db("C:\\My Documents\\s.pdb", "split", platform::FourCC("RMap"), kQarn, 1);
    // There is no AddRecord here: the bytes go in as one run, and the 150000 come out as records
    // of 64000, 64000 and 22000.
    db.Write(stream.data(), static_cast<std::uint32_t>(stream.size()));
    ASSERT_EQ(db.Create(), 1);
  }
  const std::vector<Bytes> pieces = {Bytes(stream.begin(), stream.begin() + 64000),
                                     Bytes(stream.begin() + 64000, stream.begin() + 128000),
                                     Bytes(stream.begin() + 128000, stream.end())};
  // The desktop reader goes first because the library's pass deletes the file.
  EXPECT_EQ(ReadWithReader("s.pdb"), pieces);
  EXPECT_EQ(ReadWithLibrary("s.pdb"), pieces);
}

TEST_F(SharedFolder, TheLibrarysWriteBackAndTheWriterDifferOnlyInTheHeader) {
  const mapbuilder::MapImage town = mapbuilder::BuildTown();
  ASSERT_GT(town.records.size(), 3u);
  folder.Add("library.pdb", town);
  WriteWithWriter("writer.pdb", town.records);

  EXPECT_EQ(ReadWithReader("library.pdb"), town.records);
  EXPECT_EQ(ReadWithReader("writer.pdb"), town.records);
  // Both files are taken into memory now, as the next statement removes writer.pdb.
  const Bytes a = FileBytes("library.pdb"), b = FileBytes("writer.pdb");
  EXPECT_EQ(ReadWithLibrary("writer.pdb"), town.records);  // and deletes it

  const std::size_t n = town.records.size();
  // The writer puts two zero bytes between the record list and the data and the library puts none;
  // the record bytes themselves add no difference.
  ASSERT_EQ(b.size(), a.size() + 2) << "the gap";
  EXPECT_EQ(Bytes(a.begin() + 52, a.begin() + 78), Bytes(b.begin() + 52, b.begin() + 78))
      << "info offsets, type, creator, seed, next list and count agree";
  // Name, attributes, version, the three times and the modification number
  // are the writer's own.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data())), "written");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(a.data())), "library.pdb");
  EXPECT_EQ(platform::GetBE16(&a[32]), 0);
  EXPECT_EQ(platform::GetBE16(&b[32]), 0x8000);
  EXPECT_EQ(platform::GetBE16(&a[34]), 0);
  EXPECT_EQ(platform::GetBE16(&b[34]), 1);
  EXPECT_EQ(platform::GetBE32(&a[48]), 0u);
  EXPECT_EQ(platform::GetBE32(&b[48]), 1u);
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint8_t* ea = &a[78 + 8 * i];
    const std::uint8_t* eb = &b[78 + 8 * i];
    // The gap pushes every record two bytes further on in the writer's file. With n records the
    // data starts at 78 + 8 * n in one file and 80 + 8 * n in the other.
    EXPECT_EQ(platform::GetBE32(eb), platform::GetBE32(ea) + 2) << "entry " << i;
    EXPECT_EQ(platform::GetBE32(ea + 4), 0u) << "entry " << i;
    EXPECT_EQ(platform::GetBE32(eb + 4), i) << "unique id = index";
  }
  EXPECT_EQ(platform::GetBE16(&b[78 + 8 * n]), 0) << "the gap is zero";
  // Each side starts at its own first data byte, past the gap in the writer's file, and from there
  // the two must match to the end.
  EXPECT_EQ(Bytes(a.begin() + 78 + 8 * n, a.end()), Bytes(b.begin() + 80 + 8 * n, b.end()));
}
