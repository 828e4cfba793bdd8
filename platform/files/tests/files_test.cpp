/*
 * Runs the Win32-style file calls and the path mapping behind them against real temporary folders.
 * The fixture points the handheld root at a new folder, and tests that need drive letters set a
 * desktop root as well. Put and Get reach the same files through the standard library, so what a
 * call did is checked without relying on another of the calls. Error codes are read right after
 * the call that failed, before another can change them. The simulated disk limit is not part of
 * the fixture: a test that sets it turns it off again with -1.
 */
#include "platform/files.h"

#include <gtest/gtest.h>
#include <sys/statvfs.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/wtext.h"
#include "testing/tempdir.h"

namespace fs = std::filesystem;

namespace {

class HandheldFiles : public ::testing::Test {
 protected:
  testing_support::TempDir root;
  // Declared after `root` because members are built in order and this one needs the folder's path.
  // It is also destroyed first, before the folder goes.
  testing_support::ScopedEnv env{"QARN_HANDHELD_ROOT", root.str()};

  // Writes past the file calls, so the entry gets exactly this spelling, and makes the folders
  // above it.
  void Put(const std::string& rel, const std::string& content) {
    fs::create_directories((root.path() / rel).parent_path());
    std::ofstream(root.path() / rel, std::ios::binary) << content;
  }
  std::string Get(const std::string& rel) {
    std::ifstream in(root.path() / rel, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Collects the names in the order the search gives them. A search that finds nothing gives an
  // empty list whatever the error was; one that starts must end with ERROR_NO_MORE_FILES and close
  // properly.
  std::vector<std::u16string> List(const char16_t* pattern) {
    std::vector<std::u16string> names;
    WIN32_FIND_DATAW d;
    HANDLE h = FindFirstFileW(pattern, &d);
    if (h == INVALID_HANDLE_VALUE) return names;
    // FindFirstFileW has already filled in the first entry, so it is stored before the next is
    // asked for.
    do names.push_back(d.cFileName);
    while (FindNextFileW(h, &d));
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
    EXPECT_TRUE(FindClose(h));
    return names;
  }
};

// Covers the ways through the mapping: the whole path found as written, parts matched one by one,
// and missing parts kept as written. For a.TxT the folder holds both a.txt and A.TXT, so the count
// of matches is 2 and the given spelling stays. A.TXT exists as written, so no comparison takes
// place.
TEST_F(HandheldFiles, PathsMapUnderTheRootWithCaseFoldingAndCollapsedSeparators) {
  Put("My Documents/Maps/Area.PDB", "x");
  Put("My Documents/both/a.txt", "1");
  Put("My Documents/both/A.TXT", "2");
  const std::string docs = root.str() + "/My Documents";
  struct Case {
    const char16_t* path;
    std::string expected;
  } cases[] = {
      {u"\\My Documents\\Maps\\Area.PDB", docs + "/Maps/Area.PDB"},
      {u"\\my documents\\MAPS\\area.pdb", docs + "/Maps/Area.PDB"},      // one match per part
      {u"\\My Documents\\\\Maps\\\\Area.PDB", docs + "/Maps/Area.PDB"},  // doubled separators
      {u"/My Documents/Maps/Area.PDB", docs + "/Maps/Area.PDB"},
      {u"\\My Documents\\Maps\\new.pdb", docs + "/Maps/new.pdb"},        // missing: as written
      {u"\\My Documents\\Maps\\area.pdb", docs + "/Maps/Area.PDB"},      // folder as written, leaf by case
      {u"\\my documents\\maps\\new.pdb", docs + "/Maps/new.pdb"},        // folder by case, leaf missing
      {u"\\Nowhere\\Maps\\Area.PDB", root.str() + "/Nowhere/Maps/Area.PDB"},  // folder missing
      {u"\\My Documents\\both\\a.TxT", docs + "/both/a.TxT"},            // two matches: as written
      {u"\\My Documents\\both\\A.TXT", docs + "/both/A.TXT"},            // exact wins
      {u"\\..\\..\\etc\\passwd", root.str() + "/etc/passwd"},            // never above the root
  };
  for (const Case& c : cases) EXPECT_EQ(platform::MapPath(c.path), c.expected) << platform::ToUtf8(c.path);
}

TEST_F(HandheldFiles, DesktopPathsMapUnderTheDesktopRoot) {
  testing_support::TempDir desk;
  testing_support::ScopedEnv denv{"QARN_DESKTOP_ROOT", desk.str()};
  // The lower-case drive letter becomes the folder "C" below the desktop root. Nothing exists
  // there, so the other parts keep their spelling.
  EXPECT_EQ(platform::MapPath(u"c:\\Data\\x.pdb"), desk.str() + "/C/Data/x.pdb");
}

// "README" fails against "*.*" at first and matches on the second try as "README.". With "x*y*z"
// and "xaaybbz" the first star grows over "aa" until the y fits, then the second takes "bb". The
// empty name matches "*" because stars left at the end of a pattern are skipped.
TEST(Wildcards, MatchIgnoringCaseAndStarDotStarTakesNamesWithoutDot) {
  struct Case {
    const char16_t* pattern;
    const char16_t* name;
    bool match;
  } cases[] = {
      {u"*.*", u"a.pdb", true},   {u"*.*", u"README", true},   {u"*.pdb", u"X.PDB", true},
      {u"*.pdb", u"x.pdbx", false}, {u"a?c", u"abc", true},    {u"a?c", u"ac", false},
      {u"*.wpt", u"home", false}, {u"*", u"", true},           {u"x*y*z", u"xaaybbz", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(platform::WildcardMatch(c.pattern, c.name), c.match)
        << platform::ToUtf8(c.pattern) << " " << platform::ToUtf8(c.name);
}

// Follows one file through its life under differing letter case; each stage relies on the content
// and the closed handles that the one before it left.
TEST_F(HandheldFiles, ReadWriteSeekSizeAndReplace) {
  fs::create_directories(root.path() / "My Documents");
  HANDLE w = CreateFileW(u"\\My Documents\\f.bin", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(w, INVALID_HANDLE_VALUE);
  DWORD done = 0;
  ASSERT_TRUE(WriteFile(w, "hello world", 11, &done, nullptr));
  EXPECT_EQ(done, 11u);
  EXPECT_EQ(GetFileSize(w, nullptr), 11u);
  // Not shared: a reader is refused while the writer is open.
  EXPECT_EQ(CreateFileW(u"\\My Documents\\F.BIN", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
  // The end moves to the position: cut, then grown with zeros.
  SetFilePointer(w, 5, nullptr, FILE_BEGIN);
  ASSERT_TRUE(SetEndOfFile(w));
  EXPECT_EQ(GetFileSize(w, nullptr), 5u);
  // The size goes from 5 to 8 with the position beyond the end. Writing 6 bytes at position 5 then
  // covers the three zeros and makes the file 11 bytes long, "hello world" again.
  SetFilePointer(w, 8, nullptr, FILE_BEGIN);
  ASSERT_TRUE(SetEndOfFile(w));
  EXPECT_EQ(GetFileSize(w, nullptr), 8u);
  SetFilePointer(w, 5, nullptr, FILE_BEGIN);
  ASSERT_TRUE(WriteFile(w, " world", 6, &done, nullptr));
  ASSERT_TRUE(CloseHandle(w));
  // The value of a closed handle must be refused, not closed twice.
  EXPECT_FALSE(CloseHandle(w));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);

  HANDLE r1 = CreateFileW(u"\\My Documents\\F.BIN", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  // Both readers allow shared reading, so the second open succeeds beside the first.
  HANDLE r2 = CreateFileW(u"\\My Documents\\f.bin", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(r1, INVALID_HANDLE_VALUE);
  ASSERT_NE(r2, INVALID_HANDLE_VALUE);
  // Position 6 of 11 leaves 5 bytes, fewer than the 16 asked for.
  EXPECT_EQ(SetFilePointer(r1, 6, nullptr, FILE_BEGIN), 6u);
  char buf[16] = {};
  ASSERT_TRUE(ReadFile(r1, buf, sizeof buf, &done, nullptr));
  EXPECT_EQ(done, 5u);  // short at the end of the file, not an error
  EXPECT_EQ(std::string(buf, done), "world");
  EXPECT_FALSE(DeleteFileW(u"\\My Documents\\f.bin"));  // open files stay
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
  CloseHandle(r1);
  CloseHandle(r2);

  // A missing file in an existing folder and a missing folder give different errors.
  EXPECT_EQ(CreateFileW(u"\\My Documents\\none", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(CreateFileW(u"\\Nowhere\\x", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(CreateFileW(u"\\My Documents", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr),
            INVALID_HANDLE_VALUE);  // a folder is no file

  // CREATE_ALWAYS replaces the content of the file found without regard to case.
  w = CreateFileW(u"\\MY DOCUMENTS\\F.Bin", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(w, INVALID_HANDLE_VALUE);
  WriteFile(w, "new", 3, &done, nullptr);
  CloseHandle(w);
  // Reading by the old spelling shows that the existing file was replaced and no second one named
  // F.Bin was made.
  EXPECT_EQ(Get("My Documents/f.bin"), "new");
  EXPECT_TRUE(DeleteFileW(u"\\my documents\\F.BIN"));
  EXPECT_FALSE(fs::exists(root.path() / "My Documents/f.bin"));
  EXPECT_FALSE(DeleteFileW(u"\\my documents\\F.BIN"));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(HandheldFiles, SimulatedDiskFullCutsAWriteShort) {
  fs::create_directories(root.path() / "My Documents");
  HANDLE w = CreateFileW(u"\\My Documents\\f.bin", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  // Only 4 of the 8 bytes fit. The call fails, yet it reports those 4 and they stay in the file,
  // so a caller has to look at `done` as well as the result.
  platform::SimulateDiskFullAfter(4);
  DWORD done = 0;
  EXPECT_FALSE(WriteFile(w, "abcdefgh", 8, &done, nullptr));
  platform::SimulateDiskFullAfter(-1);
  EXPECT_EQ(done, 4u);
  EXPECT_EQ(GetLastError(), ERROR_DISK_FULL);
  CloseHandle(w);
  EXPECT_EQ(Get("My Documents/f.bin"), "abcd");
}

TEST_F(HandheldFiles, MoveReplacesInOneStepAndKeepsTheGivenSpelling) {
  Put("My Documents/a.tmp", "new");
  Put("My Documents/target.pdb", "old");
  // The target exists under another letter case, which counts as existing, so a plain move is
  // refused and a.tmp stays for the next call.
  EXPECT_FALSE(MoveFileW(u"\\My Documents\\a.tmp", u"\\My Documents\\TARGET.pdb"));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  ASSERT_TRUE(MoveFileExW(u"\\My Documents\\a.tmp", u"\\My Documents\\TARGET.pdb", MOVEFILE_REPLACE_EXISTING));
  // One entry in the new spelling: neither a.tmp nor the old target.pdb may remain beside it.
  EXPECT_EQ(List(u"\\My Documents\\*.*"), std::vector<std::u16string>{u"TARGET.pdb"});
  EXPECT_EQ(Get("My Documents/TARGET.pdb"), "new");
  // A change of letter case alone is a rename of the same file.
  ASSERT_TRUE(MoveFileW(u"\\My Documents\\TARGET.pdb", u"\\My Documents\\target.pdb"));
  EXPECT_EQ(List(u"\\My Documents\\*.*"), std::vector<std::u16string>{u"target.pdb"});
}

TEST_F(HandheldFiles, CopyReplacesOrRefusesAndLeavesNothingWhenTheStoreFills) {
  Put("My Documents/a.tmp", std::string(100000, 'x'));
  Put("My Documents/b.gpl", "old");
  // TRUE means fail if the target exists; its old content must survive the refusal.
  EXPECT_FALSE(CopyFileW(u"\\My Documents\\a.tmp", u"\\My Documents\\b.gpl", TRUE));
  EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
  EXPECT_EQ(Get("My Documents/b.gpl"), "old");
  // Unlike a move, a copy over an existing file keeps that file's spelling, so the content is read
  // back as b.gpl.
  ASSERT_TRUE(CopyFileW(u"\\My Documents\\a.tmp", u"\\My Documents\\B.GPL", FALSE));
  EXPECT_EQ(Get("My Documents/b.gpl"), std::string(100000, 'x'));
  // Onto itself: refused, the file stays whole.
  EXPECT_FALSE(CopyFileW(u"\\My Documents\\a.tmp", u"\\my documents\\A.TMP", FALSE));
  EXPECT_EQ(Get("My Documents/a.tmp").size(), 100000u);
  EXPECT_FALSE(CopyFileW(u"\\My Documents\\none", u"\\My Documents\\c.gpl", FALSE));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  // The limit lies below the 100000 bytes of the source, so the copy fails after it has begun to
  // write, and the partial target must be gone afterwards.
  platform::SimulateDiskFullAfter(70000);
  EXPECT_FALSE(CopyFileW(u"\\My Documents\\a.tmp", u"\\My Documents\\c.gpl", FALSE));
  EXPECT_EQ(GetLastError(), ERROR_DISK_FULL);
  platform::SimulateDiskFullAfter(-1);
  EXPECT_FALSE(fs::exists(root.path() / "My Documents/c.gpl"));
  // Neither the finished copies nor the failed ones may leave a handle open.
  EXPECT_EQ(platform::OpenHandleCount(), 0u);
}

TEST_F(HandheldFiles, DirectorySearchFiltersSortsAndEnds) {
  Put("My Documents/b.PDB", "1");
  Put("My Documents/a.rte", "22");
  Put("My Documents/notes", "333");
  fs::create_directories(root.path() / "My Documents/Sub");
  // The order fits a comparison of character codes: 'S' is 0x53 and comes before 'a', 0x61.
  // "notes" is listed although it has no dot.
  EXPECT_EQ(List(u"\\My Documents\\*.*"),
            (std::vector<std::u16string>{u"Sub", u"a.rte", u"b.PDB", u"notes"}));
  EXPECT_EQ(List(u"\\my documents\\*.pdb"), std::vector<std::u16string>{u"b.PDB"});
  WIN32_FIND_DATAW d;
  // Without wildcards the search finds the folder itself, not what is in it.
  HANDLE h = FindFirstFileW(u"\\My Documents\\Sub", &d);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_FALSE(CloseHandle(h));  // a search is closed with FindClose
  EXPECT_TRUE(FindClose(h));
  h = FindFirstFileW(u"\\My Documents\\notes", &d);
  EXPECT_EQ(d.nFileSizeLow, 3u);
  FindClose(h);

  // The entries "." and ".." are not reported, so an empty folder has no first entry to return.
  EXPECT_EQ(FindFirstFileW(u"\\My Documents\\Sub\\*.*", &d), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);  // an empty folder
  EXPECT_EQ(FindFirstFileW(u"\\Missing\\*.*", &d), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

// Each of the four threads creates, writes, closes and deletes its own file 50 times. The files
// are opened unshared, so a handle mixed up between threads and left open would make a later
// create or delete fail.
TEST_F(HandheldFiles, HandlesFromSeveralThreadsStayApart) {
  fs::create_directories(root.path() / "My Documents");
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t] {
      std::u16string name = u"\\My Documents\\t" + std::u16string(1, char16_t(u'0' + t));
      for (int i = 0; i < 50; ++i) {
        HANDLE w = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        // Inside the lambda a failed ASSERT ends only this thread's work; the others go on.
        ASSERT_NE(w, INVALID_HANDLE_VALUE);
        DWORD done = 0;
        WriteFile(w, "abc", 3, &done, nullptr);
        CloseHandle(w);
        ASSERT_TRUE(DeleteFileW(name.c_str()));
      }
    });
  }
  // The threads must end before the vector is destroyed, since destroying a joinable thread
  // terminates the program, and before the fixture removes the folder.
  for (auto& th : threads) th.join();
}

}  // namespace

#include "platform/threads.h"

// Has a suite name of its own because GoogleTest does not allow TEST and TEST_F in one suite.
TEST(HandheldFilesCloseHandle, ClosesThreadAndEventHandlesToo) {
  HANDLE t = CreateThread(nullptr, 0, [](void*) -> DWORD { return 3; }, nullptr, 0, nullptr);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(WaitForSingleObject(t, INFINITE), WAIT_OBJECT_0);
  EXPECT_TRUE(CloseHandle(t));
  EXPECT_FALSE(CloseHandle(t));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  HANDLE e = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  EXPECT_TRUE(CloseHandle(e));
}

TEST_F(HandheldFiles, StoreInformationMeasuresTheRootAndTakesAnOverride) {
  STORE_INFORMATION info{};
  EXPECT_FALSE(GetStoreInformation(nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  ASSERT_TRUE(GetStoreInformation(&info));
  EXPECT_GT(info.dwStoreSize, 0u);
  EXPECT_LE(info.dwFreeSize, info.dwStoreSize);
  // The free share is the file system's own, however large it is.
  struct statvfs fs {};
  // The path "\" has no parts, so it maps to the root folder itself, the place whose file system
  // is measured.
  ASSERT_EQ(statvfs(platform::MapPath(u"\\").c_str(), &fs), 0);
  const double share = static_cast<double>(fs.f_bavail) / static_cast<double>(fs.f_blocks);
  // Shares are compared because 32-bit sizes cannot express a large file system. The tolerance
  // leaves room for rounding and for other programs writing between the two calls.
  EXPECT_NEAR(static_cast<double>(info.dwFreeSize) / info.dwStoreSize, share, 0.01);
  {
    // The override replaces only the free size, and the block limits how long it is set.
    testing_support::ScopedEnv small{"QARN_HANDHELD_FREE_STORE", "4096"};
    ASSERT_TRUE(GetStoreInformation(&info));
    EXPECT_EQ(info.dwFreeSize, 4096u);
  }
  // With the root folder missing there is nothing to measure, so the call must fail.
  testing_support::ScopedEnv gone{"QARN_HANDHELD_ROOT", (root.path() / "missing").string()};
  EXPECT_FALSE(GetStoreInformation(&info));
}

TEST_F(HandheldFiles, DesktopFoldersAreMadeOneLevelAndEightBitCopiesWork) {
  testing_support::TempDir desk;
  testing_support::ScopedEnv denv{"QARN_DESKTOP_ROOT", desk.str()};
  // The drive's own folder has to be there first, since CreateDirectoryA makes only the last level
  // of a path.
  fs::create_directories(desk.path() / "C");
  EXPECT_TRUE(CreateDirectoryA("C:\\Maps", nullptr));
  EXPECT_TRUE(fs::is_directory(desk.path() / "C" / "Maps"));
  // The lower-case drive letter, the other case and the trailing separator all lead to the folder
  // just made.
  EXPECT_FALSE(CreateDirectoryA("c:\\maps\\", nullptr));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_FALSE(CreateDirectoryA("C:\\No\\Deeper", nullptr));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  EXPECT_FALSE(CreateDirectoryA("", nullptr));
  std::ofstream(desk.path() / "C" / "Maps" / "a.gpl") << "log";
  EXPECT_TRUE(CopyFileA("C:\\Maps\\a.gpl", "C:\\b.gpl", TRUE));
  // The same call as before now fails, because the first one created the target.
  EXPECT_FALSE(CopyFileA("C:\\Maps\\a.gpl", "C:\\b.gpl", TRUE));
  EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
}
