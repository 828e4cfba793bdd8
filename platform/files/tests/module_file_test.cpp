// The program's own module file: its name, its times read through the file
// calls, a time that cannot be read, and the file-time conversions.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/wtext.h"

namespace {

// Works out the expected write time apart from the code under test. A FILETIME counts steps of 100
// ns from 1601, and the constant is that count at the start of 1970. Seconds are multiplied by
// 10000000 and nanoseconds divided by 100, so 1.5 s after 1970 adds 15000000. The first cast keeps
// the low 32 bits.
FILETIME Expected(const std::string& file) {
  struct stat st{};
  EXPECT_EQ(::stat(file.c_str(), &st), 0);
  const std::uint64_t v = 116444736000000000ull + static_cast<std::uint64_t>(st.st_mtim.tv_sec) * 10000000ull +
                          static_cast<std::uint64_t>(st.st_mtim.tv_nsec) / 100;
  return {static_cast<DWORD>(v), static_cast<DWORD>(v >> 32)};
}

class ModuleFile : public ::testing::Test {
 protected:
  // Runs even when an ASSERT ended the test early, so a program path set by one test does not
  // reach the next.
  ~ModuleFile() override { platform::SetProgramFileForTests(""); }
};

TEST_F(ModuleFile, TheProgramsModuleFileIsTheRunningProgram) {
  HMODULE module = GetModuleHandleW(u"QarnHH.exe");
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(GetModuleHandleW(nullptr), module);
  EXPECT_EQ(GetModuleHandleW(u"ztGps.dll"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
  WCHAR path[MAX_PATH];
  // The result counts characters without the terminating zero: 9 for "\Windows\" and 10 for the
  // file name.
  EXPECT_EQ(GetModuleFileNameW(module, path, MAX_PATH), 19u);
  EXPECT_EQ(std::u16string(path), u"\\Windows\\QarnHH.exe");
  WCHAR small[8];
  // A buffer of 8 holds 7 characters and the zero, so the path is cut and 7 returned.
  EXPECT_EQ(GetModuleFileNameW(module, small, 8), 7u);
  EXPECT_EQ(std::u16string(small), u"\\Window");

  char self[4096];
  // readlink writes no terminating zero, so the string below is built from the returned length.
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof(self) - 1);
  ASSERT_GT(n, 0);
  const FILETIME want = Expected(std::string(self, static_cast<std::size_t>(n)));
  WIN32_FIND_DATAW found{};
  // No such file lies below the handheld root; the mapping leads this name to the running program,
  // whose time must come back.
  HANDLE search = FindFirstFileW(u"\\windows\\qarnhh.EXE", &found);  // letter case ignored
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  FindClose(search);
  EXPECT_EQ(found.ftLastWriteTime.dwLowDateTime, want.dwLowDateTime);
  EXPECT_EQ(found.ftLastWriteTime.dwHighDateTime, want.dwHighDateTime);
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  FILETIME write{};
  EXPECT_TRUE(GetFileTime(file, nullptr, nullptr, &write));
  EXPECT_EQ(write.dwLowDateTime, want.dwLowDateTime);
  CloseHandle(file);
  // The handle was closed just above, so its time can no longer be read.
  EXPECT_FALSE(GetFileTime(file, nullptr, nullptr, &write));
}

TEST_F(ModuleFile, AnUnreadableProgramFileFailsCleanly) {
  GetModuleHandleW(u"QarnHH.exe");
  // The module's path still names the program file, but that file now does not exist, so neither a
  // search nor an open may succeed.
  platform::SetProgramFileForTests("/nonexistent/qarn/QarnHH");
  WIN32_FIND_DATAW found{};
  EXPECT_EQ(FindFirstFileW(u"\\Windows\\QarnHH.exe", &found), INVALID_HANDLE_VALUE);
  EXPECT_EQ(CreateFileW(u"\\Windows\\QarnHH.exe", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr),
            INVALID_HANDLE_VALUE);
}

// Its address lies in the test program itself, which is what the address look-up needs.
int InTheProgram() { return 3; }

TEST_F(ModuleFile, HandlesFromAddressesAndNamesAndTheirFiles) {
  HMODULE program = GetModuleHandleW(u"QarnHH.exe");
  HMODULE found = nullptr;
  ASSERT_TRUE(GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                                 reinterpret_cast<const char*>(&InTheProgram), &found));
  EXPECT_EQ(found, program);
  // An address in a shared library that no LoadLibraryA loaded.
  EXPECT_FALSE(GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                                  reinterpret_cast<const char*>(&platform::WideLen), &found));
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
  // `found` still held the program's handle from the call before, so null here shows that a failed
  // call clears it.
  EXPECT_EQ(found, nullptr);
  EXPECT_FALSE(GetModuleHandleExA(0, nullptr, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  // No name means the running program, as with GetModuleHandleW.
  ASSERT_TRUE(GetModuleHandleExA(0, nullptr, &found));
  EXPECT_EQ(found, program);

  // A loaded module by name: one more load unless the count is to stay.
  platform::RegisterModule("named-test.dll", {});
  // Registering a module does not load it, so there is no handle to find yet.
  EXPECT_FALSE(GetModuleHandleExA(0, "named-test.dll", &found));  // not loaded
  HMODULE loaded = LoadLibraryA("named-test.dll");
  // The name matches in another letter case, and the flag leaves the load count at 1. Without the
  // flag, the call below raises it to 2, which is why FreeLibrary follows twice.
  ASSERT_TRUE(GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT, "NAMED-TEST.DLL", &found));
  EXPECT_EQ(found, loaded);
  EXPECT_EQ(platform::ModuleLoadCount("named-test.dll"), 1);
  ASSERT_TRUE(GetModuleHandleExA(0, "named-test.dll", &found));
  EXPECT_EQ(platform::ModuleLoadCount("named-test.dll"), 2);
  FreeLibrary(found);
  FreeLibrary(loaded);
  platform::RemoveModule("named-test.dll");

  // The program's file in 8-bit text, cut as the wide form is.
  char path[MAX_PATH];
  EXPECT_EQ(GetModuleFileNameA(program, path, MAX_PATH), 19u);
  EXPECT_STREQ(path, "\\Windows\\QarnHH.exe");
  char small[8];
  EXPECT_EQ(GetModuleFileNameA(nullptr, small, 8), 7u);
  EXPECT_STREQ(small, "\\Window");
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
}

TEST(FileTimes, CalendarDatesAndLocalTime) {
  struct Case {
    std::uint64_t ticks;
    WORD year, month, day, dayOfWeek, hour, minute, second, ms;
  };
  // Weekdays count from Sunday as 0, so 1970-01-01, a Thursday, is 4. In the leap day row the
  // extra 7890000 ticks of 100 ns are the 789 ms.
  const Case cases[] = {
      {0, 1601, 1, 1, 1, 0, 0, 0, 0},
      {116444736000000000ull, 1970, 1, 1, 4, 0, 0, 0, 0},
      // 2000-02-29 12:34:56.789, a leap day of a year divisible by 400.
      {116444736000000000ull + 951827696ull * 10000000ull + 7890000ull, 2000, 2, 29, 2, 12, 34, 56, 789},
      // 1900-03-01: 1900 had no leap day.
      {116444736000000000ull - 2203891200ull * 10000000ull, 1900, 3, 1, 4, 0, 0, 0, 0},
      {116444736000000000ull + 1797119999ull * 10000000ull, 2026, 12, 12, 6, 23, 59, 59, 0},
  };
  for (const Case& c : cases) {
    // Adds the tick count to a failure message, as the checks below do not say which row they
    // belong to.
    SCOPED_TRACE(c.ticks);
    const FILETIME ft{static_cast<DWORD>(c.ticks), static_cast<DWORD>(c.ticks >> 32)};
    SYSTEMTIME st{};
    ASSERT_TRUE(FileTimeToSystemTime(&ft, &st));
    EXPECT_EQ(st.wYear, c.year);
    EXPECT_EQ(st.wMonth, c.month);
    EXPECT_EQ(st.wDay, c.day);
    EXPECT_EQ(st.wDayOfWeek, c.dayOfWeek);
    EXPECT_EQ(st.wHour, c.hour);
    EXPECT_EQ(st.wMinute, c.minute);
    EXPECT_EQ(st.wSecond, c.second);
    EXPECT_EQ(st.wMilliseconds, c.ms);
  }
  // The top bit is set, which puts the time outside the range that can be converted.
  const FILETIME tooLate{0, 0x80000000u};
  SYSTEMTIME st{};
  EXPECT_FALSE(FileTimeToSystemTime(&tooLate, &st));
  EXPECT_FALSE(FileTimeToSystemTime(nullptr, &st));

  platform::base::ManualClock clock;
  platform::base::SetClock(&clock);
  // The bias is what is taken from UTC to get local time: 12:00 less 300 minutes is 07:00.
  clock.SetBiasMinutes(300);  // five hours behind UTC
  const FILETIME noon{static_cast<DWORD>(116444736000000000ull + 12 * 3600 * 10000000ull),
                      static_cast<DWORD>((116444736000000000ull + 12 * 3600 * 10000000ull) >> 32)};
  FILETIME local{};
  ASSERT_TRUE(FileTimeToLocalFileTime(&noon, &local));
  ASSERT_TRUE(FileTimeToSystemTime(&local, &st));
  EXPECT_EQ(st.wHour, 7);
  // Tick 0 is the start of 1601; five hours less would fall below zero, which the unsigned count
  // cannot hold.
  const FILETIME start{0, 0};
  EXPECT_FALSE(FileTimeToLocalFileTime(&start, &local));  // before 1601
  platform::base::SetClock(nullptr);
}

}  // namespace
