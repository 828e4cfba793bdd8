/*
 * Checks C stdio streams opened on drive-letter paths by comparing what they do with the host
 * files beneath. The fixture points the desktop root at a temporary directory, so C:\Out\f.bin is
 * C/Out/f.bin there. One test takes a single file through write, append, read and removal, each
 * stage relying on the bytes left before; the other caps the disk space.
 */
#include "platform/streams.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/files.h"
#include "testing/tempdir.h"

namespace fs = std::filesystem;

namespace {

class Streams : public ::testing::Test {
 protected:
  Streams() { fs::create_directories(desk.path() / "C" / "Out"); }
  // Lifts the simulated limit even when a failed ASSERT leaves a test early.
  ~Streams() override { platform::SimulateDiskFullAfter(-1); }
  std::string Get(const char* rel) const {
    std::ifstream in(desk.path() / rel, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Must precede env, whose initialiser calls desk.str().
  testing_support::TempDir desk;
  testing_support::ScopedEnv env{"QARN_DESKTOP_ROOT", desk.str()};
};

}  // namespace

TEST_F(Streams, ModesReadWriteSeekAndAppendOverDesktopPaths) {
  std::FILE* w = platform::OpenStream(u"C:\\Out\\f.bin", "wb");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(std::fwrite("hello world", 1, 11, w), 11u);
  EXPECT_EQ(std::ftell(w), 11);
  EXPECT_EQ(std::fseek(w, 0, SEEK_SET), 0);
  std::fputc('J', w);
  EXPECT_EQ(std::fclose(w), 0);
  EXPECT_EQ(Get("C/Out/f.bin"), "Jello world");

  std::FILE* a = platform::OpenStream(u"C:\\Out\\f.bin", "a+b");
  ASSERT_NE(a, nullptr);
  std::fseek(a, 0, SEEK_SET);
  std::fputs("!", a);  // appends whatever the position
  std::fflush(a);
  // C requires a flush or reposition between writing and reading an update stream.
  std::fseek(a, 0, SEEK_SET);
  char buf[32] = {};
  EXPECT_EQ(std::fread(buf, 1, sizeof buf, a), 12u);
  EXPECT_EQ(std::string(buf, 12), "Jello world!");
  std::fclose(a);

  std::FILE* r = platform::OpenStream(u"C:\\Out\\f.bin", "rb");
  ASSERT_NE(r, nullptr);
  // Six back from the end of 12 bytes is offset 6, the "w".
  EXPECT_EQ(std::fseek(r, -6, SEEK_END), 0);
  EXPECT_EQ(std::fread(buf, 1, 3, r), 3u);
  EXPECT_EQ(std::string(buf, 3), "wor");
  EXPECT_EQ(std::fwrite("x", 1, 1, r), 0u) << "read only";
  std::fclose(r);

  EXPECT_EQ(platform::OpenStream(u"C:\\Out\\none.bin", "rb"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(platform::OpenStream(u"C:\\Out\\f.bin", "q"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_TRUE(platform::RemoveStreamFile(u"C:\\Out\\f.bin"));
  EXPECT_FALSE(platform::RemoveStreamFile(u"C:\\Out\\f.bin"));
  EXPECT_EQ(platform::OpenHandleCount(), 0u);
}

TEST_F(Streams, ADiskFullWriteFailsTheStream) {
  std::FILE* w = platform::OpenStream(u"C:\\Out\\g.bin", "wb");
  ASSERT_NE(w, nullptr);
  platform::SimulateDiskFullAfter(4);
  std::fwrite("0123456789", 1, 10, w);
  // The ten bytes may sit in the stream's buffer until here, so fwrite's result is not checked.
  EXPECT_NE(std::fflush(w), 0);
  EXPECT_TRUE(std::ferror(w));
  std::fclose(w);
  platform::SimulateDiskFullAfter(-1);
  EXPECT_EQ(Get("C/Out/g.bin"), "0123");
}
