/*
 * Runs example paths through the path helpers and compares the returned value and the text left
 * behind with the expected ones. Helpers that edit in place get a Buffer holding the row's path;
 * canonicalising and joining get one as the destination. Rows that depend on how 0x83 and 0x5C are
 * read name a lead-byte test, while the strip and join tables use the default null. Buffers are
 * local, so no row sees another's text.
 */
#include "export/paths/paths.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using export_paths::IsLeadByteTwoByteCodePage;
using export_paths::kPathMax;
using export_paths::LeadByteTest;

constexpr LeadByteTest kNone = nullptr;
constexpr LeadByteTest kDbcs = IsLeadByteTwoByteCodePage;

// A double-byte character whose trail byte is a backslash.
const std::string kTrail5C = "\x83\x5C";

struct Buffer {
  explicit Buffer(const std::string& text) {
    EXPECT_LT(text.size(), kPathMax);
    std::memcpy(bytes.data(), text.c_str(), text.size() + 1);
  }
  // Filled with 0x7F, not zeros, so a helper that overwrites the old terminator without writing a
  // new one leaves stray bytes that fail the comparison.
  std::vector<char> bytes = std::vector<char>(kPathMax, '\x7F');
  char* data() { return bytes.data(); }
  std::string str() const { return bytes.data(); }
};

TEST(PathPredicates, RootRelativeAndUnc) {
  struct Case {
    std::string path;
    LeadByteTest lead;
    bool root, relative, unc;
  };
  // A UNC path is a root while at most one backslash follows the leading two: \\server\share has
  // one, \\server\share\folder has two. "C:" is neither root nor relative, as a drive root also
  // needs its backslash.
  const Case cases[] = {
      {"", kNone, false, true, false},
      {"\\", kNone, true, false, false},
      {"C:\\", kNone, true, false, false},
      {"C:", kNone, false, false, false},
      {"C:\\maps", kNone, false, false, false},
      {"maps\\x", kNone, false, true, false},
      {"\\\\server", kNone, true, false, true},
      {"\\\\server\\share", kNone, true, false, true},
      {"\\\\server\\share\\folder", kNone, false, false, true},
      {"\\maps", kNone, false, false, false},
      // A lead byte before ':' is half a character, not a drive letter.
      {"\x83:\\", kDbcs, false, true, false},
      {"\x83:\\", kNone, true, false, false},
      // The trail 0x5C inside a server name is no separator.
      {"\\\\srv" + kTrail5C + "x\\share", kDbcs, true, false, true},
      {"\\\\srv" + kTrail5C + "x\\share", kNone, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(PathIsRootDbcs(c.path.c_str(), c.lead), c.root);
    EXPECT_EQ(PathIsRelativeDbcs(c.path.c_str(), c.lead), c.relative);
    EXPECT_EQ(PathIsUNCDbcs(c.path.c_str()), c.unc);
  }
}

TEST(PathAddBackslash, AppendsOnceAndStopsAt258) {
  struct Case {
    std::string path;
    LeadByteTest lead;
    std::string result;
  };
  // The longest path accepted has 258 bytes: with the backslash and the zero it fills all 260.
  const Case cases[] = {
      {"", kNone, ""},
      {"C:\\maps", kNone, "C:\\maps\\"},
      {"C:\\maps\\", kNone, "C:\\maps\\"},
      {"a" + kTrail5C, kDbcs, "a" + kTrail5C + "\\"},
      {"a" + kTrail5C, kNone, "a" + kTrail5C},
      {std::string(258, 'a'), kNone, std::string(258, 'a') + "\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    Buffer b(c.path);
    char* end = PathAddBackslashDbcs(b.data(), c.lead);
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(b.str(), c.result);
    // The end pointer must be at the zero whether or not a backslash was added, because
    // PathCombineDbcs copies a rooted file there.
    EXPECT_EQ(end, b.data() + c.result.size());
  }
  // The length is checked before any write, so a refused path stays unchanged.
  Buffer tooLong(std::string(259, 'a'));
  EXPECT_EQ(PathAddBackslashDbcs(tooLong.data()), nullptr);
  EXPECT_EQ(tooLong.str(), std::string(259, 'a'));
}

TEST(PathRemoveFileSpec, CutsTheLastComponent) {
  struct Case {
    std::string path;
    LeadByteTest lead;
    bool cut;
    std::string result;
  };
  // The cut in "C:\maps" falls at index 3, after the drive's backslash; "C:\" has nothing beyond
  // that index, hence false. A bare name is cut to nothing and still gives true.
  const Case cases[] = {
      {"C:\\maps\\x.dll", kNone, true, "C:\\maps"},
      {"C:\\maps", kNone, true, "C:\\"},
      {"C:\\", kNone, false, "C:\\"},
      {"C:x", kNone, true, "C:"},
      {"\\x", kNone, true, "\\"},
      {"\\", kNone, false, "\\"},
      {"name", kNone, true, ""},
      {"", kNone, false, ""},
      {"C:\\a" + kTrail5C + "b", kDbcs, true, "C:\\"},
      {"C:\\a" + kTrail5C + "b", kNone, true, "C:\\a\x83"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    Buffer b(c.path);
    EXPECT_EQ(PathRemoveFileSpecDbcs(b.data(), c.lead), c.cut);
    EXPECT_EQ(b.str(), c.result);
  }
}

TEST(PathStripToRoot, EndsAtARootOrFails) {
  struct Case {
    std::string path;
    bool root;
    std::string result;
  };
  // Components go one at a time until a root is left. "maps\sub" becomes "maps", then empty, where
  // nothing more can be cut, so failure leaves an empty buffer.
  const Case cases[] = {
      {"C:\\maps\\sub\\x", true, "C:\\"},
      {"\\\\server\\share\\a\\b", true, "\\\\server\\share"},
      {"\\a\\b", true, "\\"},
      {"maps\\sub", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    Buffer b(c.path);
    EXPECT_EQ(PathStripToRootDbcs(b.data()), c.root);
    EXPECT_EQ(b.str(), c.result);
  }
}

TEST(PathCanonicalize, ResolvesDotsStepByStep) {
  struct Case {
    std::string source;
    LeadByteTest lead;
    std::string result;
  };
  // In "C:\a\b\..\.." the first ".." shortens "C:\a\b\" to "C:\a"; the next backslash is copied
  // and the second ".." leaves "C:", which gets its backslash back at the end. Directly after a
  // root, ".." is dropped together with the backslash behind it.
  const Case cases[] = {
      {"C:\\a\\..\\b", kNone, "C:\\b"},
      {"C:\\..\\b", kNone, "C:\\b"},
      {"C:\\a\\.", kNone, "C:\\a"},
      {"C:\\a\\.\\b", kNone, "C:\\a\\b"},
      {"C:\\a\\b\\..\\..", kNone, "C:\\"},
      {"C:\\.", kNone, "C:\\"},
      {"", kNone, "\\"},
      {".", kNone, "\\"},
      {"\\\\", kNone, "\\\\"},
      {"\\\\server\\share\\..\\x", kNone, "\\\\server\\x"},
      // With lead bytes the 0x5C inside "a?\" is no separator, so ".."
      // removes the whole component; without, it is two components.
      {"C:\\a" + kTrail5C + "\\..\\b", kDbcs, "C:\\b"},
      {"C:\\a" + kTrail5C + "\\..\\b", kNone, "C:\\a\x83\\b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    Buffer dest("");
    EXPECT_TRUE(PathCanonicalizeDbcs(dest.data(), c.source.c_str(), c.lead));
    EXPECT_EQ(dest.str(), c.result);
  }
}

TEST(PathCombine, JoinsFolderAndFile) {
  struct Case {
    const char* folder;
    const char* file;
    std::string result;
  };
  // A file starting with a single backslash keeps only the folder's root, and one with a drive or
  // UNC start replaces the folder. An empty folder is not a null one: with no file it is
  // canonicalised to "\", while null gives the empty path.
  const Case cases[] = {
      {"C:\\maps", "Swapkit.dll", "C:\\maps\\Swapkit.dll"},
      {"C:\\maps\\", "Swapkit.dll", "C:\\maps\\Swapkit.dll"},
      {"C:\\maps\\sub", "\\x.dll", "C:\\x.dll"},
      {"\\\\server\\share\\sub", "\\x.dll", "\\\\server\\share\\x.dll"},
      {"C:\\maps", "D:\\x.dll", "D:\\x.dll"},
      {"C:\\maps", "\\\\server\\share\\x", "\\\\server\\share\\x"},
      {"C:\\maps", "..\\x.dll", "C:\\x.dll"},
      {"C:\\maps\\.", nullptr, "C:\\maps"},
      {"C:\\maps", "", "C:\\maps"},
      {nullptr, "x.dll", "x.dll"},
      {"", "x.dll", "x.dll"},
      {nullptr, "", ""},
      {nullptr, nullptr, ""},
      {"", "", "\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.folder ? c.folder : "(null)") + " + " + (c.file ? c.file : "(null)"));
    // Old text in the destination shows that the empty result is really written.
    Buffer dest("garbage");
    ASSERT_EQ(PathCombineDbcs(dest.data(), c.folder, c.file), dest.data());
    EXPECT_EQ(dest.str(), c.result);
  }
}

TEST(PathCombine, NullWhenTheJoinDoesNotFit) {
  const std::string folder259(259, 'f');
  const std::string folder258(258, 'f');
  struct Case {
    std::string folder, file;
    bool fits;
  };
  // The fit is judged before dots are resolved: 200 + 1 + 58 = 259 leaves room for the zero, 200 +
  // 1 + 59 = 260 does not.
  const Case cases[] = {
      {folder259, "x", false},
      {folder259, "", true},  // no file: the folder alone
      {folder258, "", true},
      // With the added backslash 258 + 1 + 0 fits, 258 + 1 + 1 does not.
      {folder258, "x", false},
      {std::string(200, 'f'), std::string(59, 'x'), false},
      {std::string(200, 'f'), std::string(58, 'x'), true},
      {std::string(200, 'f') + "\\", std::string(58, 'x'), true},
      {std::string(200, 'f') + "\\", std::string(59, 'x'), false},
      // A rooted file after a long folder: the folder is cut to its root.
      {"C:\\" + std::string(250, 'f'), "\\x", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.folder.size()) + " + " + std::to_string(c.file.size()));
    Buffer dest("");
    char* result = PathCombineDbcs(dest.data(), c.folder.c_str(), c.file.c_str());
    EXPECT_EQ(result != nullptr, c.fits);
    if (result != nullptr) {
      EXPECT_LT(std::strlen(result), kPathMax);
    }
  }
}

TEST(PathCombine, TrailByteIsNoSeparator) {
  // The folder ends in a double-byte character whose trail is 0x5C: with
  // lead bytes a backslash is still needed; without, it already ends in one.
  const std::string folder = "C:\\" + kTrail5C;
  // The last character starts at 0x83, two bytes before the end, so the final 0x5C is not taken
  // for a separator.
  Buffer withLead("");
  ASSERT_NE(PathCombineDbcs(withLead.data(), folder.c_str(), "x.dll", kDbcs), nullptr);
  EXPECT_EQ(withLead.str(), folder + "\\x.dll");
  Buffer without("");
  ASSERT_NE(PathCombineDbcs(without.data(), folder.c_str(), "x.dll", kNone), nullptr);
  EXPECT_EQ(without.str(), folder + "x.dll");
}

TEST(LeadBytes, TwoByteCodePageRanges) {
  // An int counter can reach 256 and end the loop; an unsigned char would wrap to 0 after 255.
  for (int c = 0; c < 256; ++c) {
    const bool expected = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
    EXPECT_EQ(IsLeadByteTwoByteCodePage(static_cast<unsigned char>(c)), expected) << c;
  }
}

}  // namespace
