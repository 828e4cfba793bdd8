/*
 * Checks the class library's files, searches, lists, clock and archives. The disk tests work in a
 * temporary folder that stands in for the desktop drives: the fixture creates C/Maps there and
 * names the folder in QARN_DESKTOP_ROOT, so "C:\Maps\a.bin" is C/Maps/a.bin below it. Results are
 * checked through the classes and also directly in the host's file system.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "platform/classlib/archive.h"
#include "platform/classlib/file.h"
#include "platform/classlib/filefind.h"
#include "platform/classlib/list.h"
#include "platform/classlib/time.h"
#include "platform/files.h"
#include "testing/tempdir.h"

namespace fs = std::filesystem;

namespace {

class DesktopFiles : public ::testing::Test {
 protected:
  DesktopFiles() { fs::create_directories(root.path() / "C" / "Maps"); }
  // Lifts the simulated disk limit that a test may have set, so that it does not carry over into
  // the next test.
  ~DesktopFiles() override { platform::SimulateDiskFullAfter(-1); }
  // Reads past CFile, through the host's own stream, and so shows only bytes that have really left
  // the write buffer.
  std::string Contents(const std::string& rel) {
    std::ifstream in(root.path() / rel, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Must be declared before env, which takes its path from it; members are built in this order and
  // destroyed in reverse.
  testing_support::TempDir root;
  testing_support::ScopedEnv env{"QARN_DESKTOP_ROOT", root.str()};
};

// The same sequence of calls on a disk file and on a memory file.
struct FileKind {
  const char* name;
  std::function<std::unique_ptr<CFile>()> make;
};

// Leaves the position at the end of the file, which the steps after each call build on.
std::string ReadAll(CFile& f) {
  f.SeekToBegin();
  std::string out(static_cast<std::size_t>(f.GetLength()), '\0');
  const UINT n = f.Read(out.data(), static_cast<UINT>(out.size()));
  out.resize(n);
  return out;
}

}  // namespace

TEST(DesktopPaths, DrivelessPathsLieOnTheCurrentDrive) {
  EXPECT_EQ(classlib::DesktopPath("D:\\x\\y.pdb"), u"D:\\x\\y.pdb");
  EXPECT_EQ(classlib::DesktopPath("\\Maps\\y.pdb"), u"C:\\Maps\\y.pdb");
  EXPECT_EQ(classlib::DesktopPath("/Maps/y.pdb"), u"C:/Maps/y.pdb");
  EXPECT_EQ(classlib::DesktopPath("ZTS_PDB.tmp"), u"C:\\ZTS_PDB.tmp");
}

TEST_F(DesktopFiles, BufferedWritesReadSeekAndLengthAsIfWrittenAtOnce) {
  const FileKind kinds[] = {
      {"disk",
       [] { return std::make_unique<CFile>("C:\\Maps\\a.bin", CFile::modeCreate | CFile::modeReadWrite); }},
      {"memory", [] { return std::make_unique<CMemFile>(); }},
  };
  // Both kinds go through the same calls and must give the same answers; the trace names the kind
  // that failed.
  for (const FileKind& k : kinds) {
    SCOPED_TRACE(k.name);
    std::unique_ptr<CFile> f = k.make();
    f->Write("hello", 5);
    EXPECT_EQ(f->GetPosition(), 5u);
    // The five bytes of the disk file are still in the buffer here, yet position and length must
    // already count them.
    EXPECT_EQ(f->GetLength(), 5u);
    f->Write(" world", 6);
    // Patch an earlier field, then go on appending at the end.
    EXPECT_EQ(f->Seek(0, CFile::begin), 0u);
    // Does not continue the buffered run, so the disk file has to write out its 11 bytes before it
    // takes this one.
    f->Write("J", 1);
    // The length is 11, so two before the end is 9.
    EXPECT_EQ(f->Seek(-2, CFile::end), 9u);
    char two[2];
    EXPECT_EQ(f->Read(two, 2), 2u);
    EXPECT_EQ(std::string(two, 2), "ld");
    EXPECT_EQ(f->Read(two, 2), 0u);  // the end is no error
    f->SeekToEnd();
    f->Write("!", 1);
    EXPECT_EQ(ReadAll(*f), "Jello world!");
    // A write past the end leaves zeros between.
    f->Seek(14, CFile::begin);
    // The text has 12 bytes, so writing at 14 leaves bytes 12 and 13 as zeros and makes the length
    // 15. The expected string needs its length given because it contains zeros.
    f->Write("x", 1);
    EXPECT_EQ(ReadAll(*f), std::string("Jello world!\0\0x", 15));
    // SetLength cuts and extends with zeros, and moves to the new end.
    f->SetLength(5);
    EXPECT_EQ(f->GetPosition(), 5u);
    // The bytes cut off just before must not come back: positions 5 and 6 have to read as zeros.
    f->SetLength(7);
    EXPECT_EQ(ReadAll(*f), std::string("Jello\0\0", 7));
    EXPECT_THROW(f->Seek(-1, CFile::begin), CFileException);
    // The refused seek left the position at 7, so this gives 10. That lies past the end, which is
    // allowed, and the file must stay 7 bytes long.
    EXPECT_EQ(f->Seek(3, CFile::current), 10u);
  }
  // Each file was closed when its turn of the loop ended, so everything is on disk by now.
  EXPECT_EQ(Contents("C/Maps/a.bin"), std::string("Jello\0\0", 7));
}

TEST_F(DesktopFiles, OpenFlagsCreateEmptiesAndMissingFilesThrow) {
  {
    CFile f("\\Maps\\b.bin", CFile::modeCreate | CFile::modeWrite);  // drive-less: C:
    f.Write("0123456789", 10);
    f.Close();
  }
  EXPECT_EQ(Contents("C/Maps/b.bin"), "0123456789");
  {
    CFile f("C:\\Maps\\b.bin", CFile::modeRead | CFile::shareDenyWrite);
    EXPECT_EQ(f.GetLength(), 10u);
    // Opened for reading only, the file must refuse the write at the call itself and not when the
    // buffer is written out.
    EXPECT_THROW(f.Write("x", 1), CFileException);
  }
  {
    // With modeNoTruncate the ten bytes survive modeCreate; the next block leaves it out and finds
    // the file emptied.
    CFile f("C:\\Maps\\b.bin", CFile::modeCreate | CFile::modeNoTruncate | CFile::modeReadWrite);
    EXPECT_EQ(f.GetLength(), 10u);
  }
  {
    CFile f("C:\\Maps\\b.bin", CFile::modeCreate | CFile::modeReadWrite);
    EXPECT_EQ(f.GetLength(), 0u);
  }
  CFile missing;
  CFileException error;
  EXPECT_FALSE(missing.Open("C:\\Maps\\none.bin", CFile::modeRead, &error));
  EXPECT_EQ(error.m_cause, CFileException::fileNotFound);
  // A missing folder must be told apart from a missing file in an existing folder.
  EXPECT_FALSE(missing.Open("C:\\Nowhere\\none.bin", CFile::modeRead, &error));
  EXPECT_EQ(error.m_cause, CFileException::badPath);
  EXPECT_THROW(CFile("C:\\Maps\\none.bin", CFile::modeRead), CFileException);

  CFile::Rename("C:\\Maps\\b.bin", "C:\\Maps\\c.bin");
  EXPECT_TRUE(fs::exists(root.path() / "C/Maps/c.bin"));
  CFile::Remove("C:\\Maps\\c.bin");
  EXPECT_FALSE(fs::exists(root.path() / "C/Maps/c.bin"));
  try {
    CFile::Remove("C:\\Maps\\c.bin");
    ADD_FAILURE() << "removing a missing file succeeded";
  } catch (const CFileException& e) {
    EXPECT_EQ(e.m_cause, CFileException::fileNotFound);
  }
}

TEST_F(DesktopFiles, ADiskFullWriteThrowsAtTheLatestOnClose) {
  CFile f("C:\\Maps\\d.bin", CFile::modeCreate | CFile::modeWrite);
  // Room for three bytes only. The ten bytes written next fit into the buffer, so the shortage
  // first shows when Close writes them out.
  platform::SimulateDiskFullAfter(3);
  f.Write("0123456789", 10);  // buffered
  try {
    f.Close();
    ADD_FAILURE() << "a short write was not reported";
  } catch (const CFileException& e) {
    EXPECT_EQ(e.m_cause, CFileException::diskFull);
  }
  EXPECT_FALSE(f.IsOpen());
  // The handle must be given back even though Close threw.
  EXPECT_EQ(platform::OpenHandleCount(), 0u);

  // A large write goes straight through and throws at once.
  platform::SimulateDiskFullAfter(100);
  CFile g("C:\\Maps\\e.bin", CFile::modeCreate | CFile::modeWrite);
  // More than the 64 KB write buffer, so that Write goes directly to the file.
  std::string big(200000, 'x');
  EXPECT_THROW(g.Write(big.data(), static_cast<UINT>(big.size())), CFileException);
}

TEST(MemFiles, GrowInStepsAndCloseEmpties) {
  CMemFile m(4096);
  m.Write("a", 1);
  EXPECT_EQ(m.GetBufferSize(), 4096u);
  std::string block(5000, 'b');
  // Makes 5001 bytes in all, one step of 4096 too few, so the storage must grow to two.
  m.Write(block.data(), static_cast<UINT>(block.size()));
  EXPECT_EQ(m.GetBufferSize(), 8192u);
  EXPECT_EQ(m.GetLength(), 5001u);
  m.Close();
  EXPECT_EQ(m.GetLength(), 0u);
  CMemFile def;
  def.Write("a", 1);
  EXPECT_EQ(def.GetBufferSize(), 1024u);
  EXPECT_FALSE(def.Open("C:\\x", CFile::modeRead));
}

TEST(Lists, AddWalkBothWaysAndRemove) {
  CList<int> list;
  EXPECT_TRUE(list.IsEmpty());
  EXPECT_EQ(list.GetHeadPosition(), nullptr);
  for (int i = 1; i <= 4; ++i) list.AddTail(i);
  list.AddHead(0);
  EXPECT_EQ(list.GetCount(), 5);
  std::string forward, backward;
  // GetNext itself moves p on, and sets it to null after the tail, so the loop has no step of its
  // own.
  for (POSITION p = list.GetHeadPosition(); p;) forward += std::to_string(list.GetNext(p));
  for (POSITION p = list.GetTailPosition(); p;) backward += std::to_string(list.GetPrev(p));
  EXPECT_EQ(forward, "01234");
  EXPECT_EQ(backward, "43210");
  POSITION second = list.GetHeadPosition();
  // Called only to move the position on to the element 1. Removing that, then 0 from the head and
  // 4 from the tail, leaves 2 and 3.
  list.GetNext(second);
  list.RemoveAt(second);
  EXPECT_EQ(list.RemoveHead(), 0);
  EXPECT_EQ(list.RemoveTail(), 4);
  EXPECT_EQ(list.GetHead(), 2);
  EXPECT_EQ(list.GetTail(), 3);
  list.RemoveAll();
  EXPECT_TRUE(list.IsEmpty());
  EXPECT_EQ(list.GetTailPosition(), nullptr);
}

TEST(Clock, TestsFixTheTime) {
  classlib::SetClockForTests(1000000000);
  EXPECT_EQ(CTime::GetCurrentTime().GetTime(), 1000000000);
  // Goes back to the system clock, also for the sake of tests that run later in the same process.
  classlib::SetClockForTests(std::nullopt);
  EXPECT_GT(CTime::GetCurrentTime().GetTime(), 1600000000);
}


TEST(Archives, StoreAndLoadLittleEndianValuesThroughABuffer) {
  CMemFile f;
  {
    CArchive ar(&f, CArchive::store, 16);  // a small buffer: values cross its edge
    for (std::int32_t i = -3; i < 20; ++i) ar << i;
    // The 23 integers take 92 bytes and the two small values 3 more, so the double starts at byte
    // 95 and is split by the buffer edge at 96.
    ar << std::uint16_t{0xBEEF} << std::uint8_t{7} << 1.5 << 2.5f << std::int64_t{-2};
    EXPECT_THROW(std::int32_t v = 0; ar >> v, CArchiveException);
  }
  // Leaving the block destroyed the archive, which wrote out its last bytes; only now is the
  // length complete, 115 in all.
  EXPECT_EQ(f.GetLength(), 23u * 4 + 2 + 1 + 8 + 4 + 8);
  f.SeekToBegin();
  std::uint8_t first[4];
  f.Read(first, 4);
  EXPECT_EQ(first[0], 0xFD) << "little-endian -3";
  EXPECT_EQ(first[3], 0xFF);
  // The archive loads from the file's current position, which the check of the first bytes has
  // moved.
  f.SeekToBegin();
  CArchive ar(&f, CArchive::load, 16);
  for (std::int32_t i = -3; i < 20; ++i) {
    std::int32_t v = 0;
    ar >> v;
    ASSERT_EQ(v, i);
  }
  std::uint16_t w = 0;
  std::uint8_t b = 0;
  double d = 0;
  float fl = 0;
  std::int64_t q = 0;
  ar >> w >> b >> d >> fl >> q;
  EXPECT_EQ(w, 0xBEEF);
  EXPECT_EQ(b, 7);
  EXPECT_EQ(d, 1.5);
  EXPECT_EQ(fl, 2.5f);
  EXPECT_EQ(q, -2);
  std::int32_t past = 0;
  try {
    // All 115 bytes have been used up, so even the first byte of another integer is missing.
    ar >> past;
    ADD_FAILURE() << "read past the end";
  } catch (const CArchiveException& e) {
    EXPECT_EQ(e.m_cause, CArchiveException::endOfFile);
  }
}

TEST_F(DesktopFiles, FileFindListsMatchesInNameOrder) {
  // Names in mixed case show that "*.pdb" also matches "A.PDB"; c.txt must be left out.
  for (const char* name : {"b.pdb", "A.PDB", "c.txt"}) {
    CFile f((std::string("C:\\Maps\\") + name).c_str(), CFile::modeCreate | CFile::modeWrite);
    f.Write("12345", 5);

  }
  // A folder whose name fits the pattern is listed like a file and is told apart only by
  // IsDirectory.
  fs::create_directories(root.path() / "C" / "Maps" / "sub.pdb");
  CFileFind find;
  std::vector<std::string> names, paths;
  bool more = find.FindFile("C:\\Maps\\*.pdb");
  EXPECT_TRUE(more);
  while (more) {
    // Stepping comes before use: the result tells whether to go round again, while the getters
    // already answer for the current entry.
    more = find.FindNextFile();
    names.push_back(find.GetFileName() + (find.IsDirectory() ? "/" : ""));
    paths.push_back(find.GetFilePath());
    if (find.GetFileName() == "b.pdb") {
      EXPECT_EQ(find.GetLength(), 5u);
      EXPECT_EQ(find.GetFileTitle(), "b");
    }
  }
  EXPECT_EQ(names, (std::vector<std::string>{"A.PDB", "b.pdb", "sub.pdb/"}));
  EXPECT_EQ(paths[0], "C:\\Maps\\A.PDB");
  EXPECT_FALSE(find.FindNextFile());
  EXPECT_FALSE(find.FindFile("C:\\Maps\\*.wpt"));
  // A missing folder is answered like a search without matches, not with an exception.
  EXPECT_FALSE(find.FindFile("C:\\Nowhere\\*.*"));
}
