/*
 * Tests the module table, the reported system version and the captured debug output. These are
 * process-wide settings, so a test that changes one puts it back: the fixture restores the modules
 * after each of its tests, and the version test restores the version itself. The last test loads a
 * real library from disk and then looks up, by name, the module which that library registered
 * while loading.
 */
#include "platform/lasterror.h"
#include "platform/module.h"
#include "platform/sysinfo.h"

#include <gtest/gtest.h>

namespace {

int Seven() { return 7; }
// Returns a different number from Seven, so calling an entry tells which function is bound to it.
int Eight() { return 8; }

class Modules : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::RegisterModule("test-one.dll", {{"Seven", platform::ToProc(&Seven)}});
  }
  // Undoes swapped entries and removed modules, so that one test's changes do not reach the next.
  void TearDown() override { platform::RestoreModules(); }
};

TEST_F(Modules, LoadsByNameInAnyCaseAndCountsLoads) {
  HMODULE a = LoadLibraryA("TEST-One.DLL");
  ASSERT_NE(a, nullptr);
  HMODULE b = LoadLibraryA("test-one.dll");
  EXPECT_EQ(a, b);
  // Both spellings reached the same module, so it counts two loads. Two frees therefore succeed,
  // and the third finds the handle no longer valid.
  EXPECT_EQ(platform::ModuleLoadCount("test-one.dll"), 2);
  auto f = reinterpret_cast<int (*)()>(GetProcAddress(a, "Seven"));
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f(), 7);
  EXPECT_TRUE(FreeLibrary(a));
  EXPECT_TRUE(FreeLibrary(b));
  EXPECT_FALSE(FreeLibrary(a));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_EQ(GetProcAddress(a, "Seven"), nullptr);
}

TEST_F(Modules, MissingModuleOrEntryFails) {
  EXPECT_EQ(LoadLibraryA("nothing.dll"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
  EXPECT_EQ(LoadLibraryA(nullptr), nullptr);
  HMODULE m = LoadLibraryA("test-one.dll");
  EXPECT_EQ(GetProcAddress(m, "seven"), nullptr);  // entry names are exact
  EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
  EXPECT_EQ(GetProcAddress(m, nullptr), nullptr);
  EXPECT_EQ(GetProcAddress(nullptr, "Seven"), nullptr);
  FreeLibrary(m);
}

TEST_F(Modules, TestsRemoveOrSwapEntriesAndRestoreThem) {
  platform::SetModuleEntry("test-one.dll", "Seven", platform::ToProc(&Eight));
  HMODULE m = LoadLibraryA("test-one.dll");
  EXPECT_EQ(reinterpret_cast<int (*)()>(GetProcAddress(m, "Seven"))(), 8);
  // A null function takes the entry away, and the handle that is already open sees the change at
  // once.
  platform::SetModuleEntry("test-one.dll", "Seven", nullptr);
  EXPECT_EQ(GetProcAddress(m, "Seven"), nullptr);
  FreeLibrary(m);
  platform::RemoveModule("test-one.dll");
  EXPECT_EQ(LoadLibraryA("test-one.dll"), nullptr);
  platform::RestoreModules();
  m = LoadLibraryA("test-one.dll");
  ASSERT_NE(m, nullptr);
  // The result is 7 again: restoring brought back both the removed module and its first entry, not
  // the swapped one.
  EXPECT_EQ(reinterpret_cast<int (*)()>(GetProcAddress(m, "Seven"))(), 7);
  FreeLibrary(m);
}

TEST(SystemVersion, ReportsNtUntilATestSetsAnother) {
  OSVERSIONINFOA v{};
  EXPECT_FALSE(GetVersionExA(&v));  // the size field must be set
  v.dwOSVersionInfoSize = sizeof v;
  ASSERT_TRUE(GetVersionExA(&v));
  EXPECT_EQ(v.dwPlatformId, VER_PLATFORM_WIN32_NT);
  EXPECT_EQ(v.dwMajorVersion, 5u);
  platform::SetSystemVersion(VER_PLATFORM_WIN32_WINDOWS, 4, 10, 0x040A0B00);
  ASSERT_TRUE(GetVersionExA(&v));
  EXPECT_EQ(v.dwPlatformId, VER_PLATFORM_WIN32_WINDOWS);
  // The build number comes back whole, with its high bits kept.
  EXPECT_EQ(v.dwBuildNumber, 0x040A0B00u);
  // With the last argument true the query itself fails, even though the size field is set, until
  // the version is restored.
  platform::SetSystemVersion(VER_PLATFORM_WIN32_NT, 5, 0, 2195, true);
  EXPECT_FALSE(GetVersionExA(&v));
  platform::RestoreSystemVersion();
  EXPECT_TRUE(GetVersionExA(&v));
}

TEST(DebugOutput, IsCapturedForTests) {
  // Taking the output also empties it, so this drops whatever earlier tests wrote.
  platform::TakeDebugOutput();
  OutputDebugStringA("one\n");
  // A null text is accepted and adds nothing.
  OutputDebugStringA(nullptr);
  OutputDebugStringA("two\n");
  EXPECT_EQ(platform::TakeDebugOutput(), "one\ntwo\n");
  EXPECT_EQ(platform::TakeDebugOutput(), "");
}

}  // namespace

namespace {

// A library whose static initialiser registers a module loads (it used to
// wait for the lock its own load held), and what it registered is there.
TEST(ModulesOnDisk, ALibraryThatRegistersAModuleWhileLoadingLoads) {
  // The load must come first, since it runs the initialiser that makes the next name known.
  HMODULE library = LoadLibraryA(QARN_BASE_TEST_REGISTERING);
  ASSERT_NE(library, nullptr) << platform::LastLoadError();
  HMODULE registered = LoadLibraryA("registered-by-library.dll");
  ASSERT_NE(registered, nullptr);
  auto fortyTwo = reinterpret_cast<int (*)()>(GetProcAddress(registered, "FortyTwo"));
  ASSERT_NE(fortyTwo, nullptr);
  EXPECT_EQ(fortyTwo(), 42);
  EXPECT_TRUE(FreeLibrary(registered));
  // The library stays loaded: the module it registered points into it.
}

}  // namespace
