// Resources of a library loaded from disk, found by the handle LoadLibraryA
// gave it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>

#include "platform/lasterror.h"
#include "platform/module.h"
#include "platform/resources.h"
#include "platform/ui.h"
#include "testing/tempdir.h"

namespace {

// Checks string, cursor and icon lookups through the module handle they are given, using a
// strings.dll copied into a temporary desktop root. The fixture puts the copy in place before a
// test body loads it. The last test covers handles with no library table behind them, and
// RestoreModules runs after each test.
class LibraryResources : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(dir_.path() / "C" / "Modules");
    std::filesystem::copy_file(QARN_UI_STRINGS_MODULE, dir_.path() / "C" / "Modules" / "strings.dll");
  }
  void TearDown() override { platform::RestoreModules(); }
  testing_support::TempDir dir_;
  // Declared after dir_ because its initializer reads dir_.str(); it is also destroyed first,
  // while the directory still exists.
  testing_support::ScopedEnv root_{"QARN_DESKTOP_ROOT", dir_.str()};
};

TEST_F(LibraryResources, StringsComeFromTheLoadedLibraryWhileItIsLoaded) {
  HMODULE library = LoadLibraryA("C:\\Modules\\strings.dll");
  ASSERT_NE(library, nullptr) << platform::LastLoadError();

  struct Case {
    UINT id;
    int count;
    // Characters without the terminator: string 17 has 15, so a count of 9 leaves room for 8.
    int copied;
    std::string text;
  };
  const Case cases[] = {
      {17, 64, 15, "Handheld Export"},
      {17, 9, 8, "Handheld"},  // cut to count - 1 and ended
      {17, 1, 0, ""},
      {18, 64, 9, "Caf\xe9 \x41\xf3\x64\x7a"},  // low bytes of U+0141 and U+017A
      {19, 64, 0, ""},                          // no such string
  };
  for (const Case& c : cases) {
    char buffer[64];
    // With no zero in the buffer beforehand, the terminator compared below must come from the
    // call, even when it copies nothing.
    std::fill(std::begin(buffer), std::end(buffer), 'x');
    // Cleared so that the error checked below cannot be left over from an earlier call.
    SetLastError(0);
    EXPECT_EQ(LoadStringA(library, c.id, buffer, c.count), c.copied) << c.id << " " << c.count;
    EXPECT_EQ(std::string(buffer), c.text) << c.id << " " << c.count;
    // String 17 with count 1 also returns 0, but it exists and only its terminator fits, so that
    // case is left out.
    if (c.copied == 0 && c.count > 1) {
      EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
    }
  }
  char16_t wide[64];
  EXPECT_EQ(LoadStringW(library, 18, wide, 64), 9);
  EXPECT_EQ(std::u16string(wide), u"Caf\u00e9 \u0141\u00f3d\u017a");

  // Loaded twice, one handle; the table stays until the last load goes.
  HMODULE again = LoadLibraryA("c:\\modules\\STRINGS.DLL");
  EXPECT_EQ(again, library);
  // Gives back one of the two loads, so the lookup below still finds all 15 characters.
  EXPECT_TRUE(FreeLibrary(again));
  char buffer[64];
  EXPECT_EQ(LoadStringA(library, 17, buffer, 64), 15);
  EXPECT_TRUE(FreeLibrary(library));
  EXPECT_EQ(LoadStringA(library, 17, buffer, 64), 0);
  // The buffer held string 17 until now, so the failed lookup must have emptied it.
  EXPECT_EQ(buffer[0], 0);
}

TEST_F(LibraryResources, IconsAndCursorsComeFromTheLibraryByItsHandle) {
  HMODULE library = LoadLibraryA("C:\\Modules\\strings.dll");
  ASSERT_NE(library, nullptr) << platform::LastLoadError();
  HCURSOR pin = LoadCursorA(library, MAKEINTRESOURCEA(9));
  ASSERT_NE(pin, nullptr);
  platform::ui::CursorShape shape;
  ASSERT_TRUE(platform::ui::CursorShapeOf(pin, &shape));
  EXPECT_EQ(std::pair(shape.hotX, shape.hotY), std::pair(2, 3));
  // An icon at a size of its own choosing, shared by module, id and size.
  HICON big = static_cast<HICON>(LoadImageA(library, MAKEINTRESOURCEA(9), IMAGE_ICON, 24, 24, LR_SHARED));
  ASSERT_NE(big, nullptr);
  EXPECT_EQ(LoadImageA(library, MAKEINTRESOURCEA(9), IMAGE_ICON, 24, 24, LR_SHARED), big);
  int w = 0, h = 0;
  ASSERT_TRUE(GetIconSize(big, &w, &h));
  EXPECT_EQ(std::pair(w, h), std::pair(24, 24));
  EXPECT_FALSE(DestroyIcon(big)) << "a shared icon lives on";
  HICON own = LoadIconA(library, MAKEINTRESOURCEA(9));
  ASSERT_NE(own, nullptr);
  // Unlike the LR_SHARED icon above, this one belongs to the caller and can be destroyed.
  EXPECT_TRUE(DestroyIcon(own));
  EXPECT_EQ(LoadIconA(library, MAKEINTRESOURCEA(10)), nullptr);
  EXPECT_TRUE(FreeLibrary(library));
}

TEST_F(LibraryResources, HandlesWithoutATableFindNothing) {
  // Static because RegisterModule receives its address, which must not dangle once the test body
  // returns.
  static platform::ui::ResourceModule module("registered");
  module.AddString(3, u"Layers");
  platform::ui::RegisterModule(&module);
  platform::RegisterModule("no-resources.dll", {});
  HMODULE bare = LoadLibraryA("no-resources.dll");
  ASSERT_NE(bare, nullptr);

  char buffer[16] = "x";
  EXPECT_EQ(LoadStringA(module.instance(), 3, buffer, 16), 6);  // a registered module
  EXPECT_EQ(std::string(buffer), "Layers");
  EXPECT_EQ(LoadStringA(bare, 3, buffer, 16), 0);  // a library that exports no table
  EXPECT_EQ(buffer[0], 0);
  // Id 3 exists in the registered module, but a null handle does not search there.
  EXPECT_EQ(LoadStringA(nullptr, 3, buffer, 16), 0);
  EXPECT_EQ(LoadStringA(module.instance(), 3, nullptr, 16), 0);
  EXPECT_EQ(LoadStringA(module.instance(), 3, buffer, 0), 0);
  FreeLibrary(bare);
}

}  // namespace
