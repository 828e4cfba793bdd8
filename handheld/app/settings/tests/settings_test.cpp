/*
 * Runs the settings record and the serial port descriptions against a registry held in hive files
 * under a temporary folder. Each test seeds keys through the fixture's static helpers, saves them
 * or writes a hive file itself, then compares the getters, SettingsRecord or the raw stored bytes.
 * The settings record is one global that outlives a test, so the tests that use setters call
 * SettingsLoad first to reset it. Where table rows seed keys, each row first unloads the registry
 * and deletes the hives' folder, so that it does not see the keys of the row before.
 */
#include "settings/settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/registry.h"
#include "testing/tempdir.h"

namespace fs = std::filesystem;
using namespace qarnhh;

namespace {

constexpr LONG kNotFound = static_cast<LONG>(ERROR_FILE_NOT_FOUND);

// Joins stored bytes low byte first, so 0x34, 0x12 gives 0x1234; an odd last byte is dropped.
std::u16string Units(const std::vector<BYTE>& bytes) {
  std::u16string u;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
    u.push_back(static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8)));
  return u;
}

class Settings : public ::testing::Test {
 protected:
  // The order matters: env is initialized from root, and as members are destroyed in reverse it
  // goes before the folder it names.
  testing_support::TempDir root;
  testing_support::ScopedEnv env{"QARN_HANDHELD_ROOT", root.str()};

  // Runs after both members are set up, so registry calls that follow work on this test's folder.
  Settings() { platform::RegistryUnload(); }
  ~Settings() override {
    // Ends a simulated full disk even when a failed ASSERT left the test early, so the next test
    // can write. Both calls run while the folder still exists, since members are destroyed after
    // this body.
    platform::SimulateDiskFullAfter(-1);
    platform::RegistryUnload();
  }

  // With a null name only the key is created, which is enough for the read chain to pass it. A
  // failing ASSERT leaves this helper but not the test that called it.
  static void Set(const char16_t* path, const char16_t* name, DWORD type, const void* data,
                  std::size_t size, HKEY hive = HKEY_CURRENT_USER) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(hive, path, 0, nullptr, 0, 0, nullptr, &key, nullptr), ERROR_SUCCESS);
    if (name) {
      ASSERT_EQ(RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data),
                               static_cast<DWORD>(size)),
                ERROR_SUCCESS);
    }
    RegCloseKey(key);
  }
  static void SetNumber(const char16_t* path, const char16_t* name, std::uint32_t value,
                        HKEY hive = HKEY_CURRENT_USER) {
    Set(path, name, REG_DWORD, &value, 4, hive);
  }
  // A string value of exactly these units (no zero added).
  static void SetUnits(const char16_t* path, const char16_t* name, const std::u16string& units,
                       DWORD type = REG_SZ) {
    Set(path, name, type, units.data(), units.size() * 2);
  }
  static void SetText(const char16_t* path, const char16_t* name, const std::u16string& text) {
    SetUnits(path, name, text + u'\0');
  }
  static std::vector<BYTE> Stored(const char16_t* path, const char16_t* name) {
    HKEY key = nullptr;
    // An empty result stands for a missing key, a missing value and a value of no bytes alike.
    std::vector<BYTE> data;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, 0, &key) != ERROR_SUCCESS) return data;
    DWORD size = 0;
    if (RegQueryValueExW(key, name, nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS) {
      data.resize(size);
      RegQueryValueExW(key, name, nullptr, nullptr, data.data(), &size);
    }
    RegCloseKey(key);
    return data;
  }
  static bool KeyExists(const char16_t* path) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, 0, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
  }
  static std::vector<std::u16string> Folders() {
    char16_t buffer[kSettingsMapDirsChars];
    // Starting values that a right call cannot give: if a successful call left the outputs alone,
    // the loop would not run and the length check below would see -5.
    std::int32_t count = -5, length = -5;
    std::vector<std::u16string> folders;
    if (!SettingsGetMapDirs(buffer, kSettingsMapDirsChars, &count, &length)) return folders;
    const char16_t* p = buffer;
    for (std::int32_t i = 0; i < count; ++i) {
      folders.emplace_back(p);
      p += folders.back().size() + 1;
    }
    // The reported length is the sum of the folders and their zeros, with the list's last zero
    // just behind it.
    EXPECT_EQ(p - buffer, length);
    EXPECT_EQ(*p, 0);
    return folders;
  }
  void SeedMachine(const std::string& text) {
    const std::string path = platform::RegistryHivePath(HKEY_LOCAL_MACHINE);
    fs::create_directories(fs::path(path).parent_path());
    // Replaces the machine hive with this text, bypassing the registry calls. The temporary stream
    // closes at the end of the statement, so the text is written out before the next call can read
    // it.
    std::ofstream(path, std::ios::binary) << text;
  }
};

// Every key holds one value that differs from its default, so each row shows
// exactly which keys the chain read before it stopped.
TEST_F(Settings, FirstStartAndEachStoppedChain) {
  // In the order of the read chain, so that a row's first n keys form an unbroken start of it.
  const char16_t* const keys[] = {u"QarnHH\\Data", u"QarnHH\\Find", u"QarnHH\\GPS", u"QarnHH\\Map",
                                  u"QarnHH\\Nav",  u"QarnHH\\Prefs"};
  const std::u16string sample_map = u"\\My Documents\\Sample-Map.pdb";
  const std::u16string sample_route = u"\\My Documents\\Sample-Route.rte";
  // In the first six rows the power value 180 is present and yet gives 0, because the chain stops
  // before it. The last three separate a missing key, a missing value and a good value: the first
  // two return an error and keep 60.
  struct Row {
    int keys_present;      // the first n keys of the chain exist
    int power;             // 0 no power key, 1 key without value, 2 value 180
    std::int32_t result;
    double batt_power_off;
  } rows[] = {
      {0, 2, kNotFound, 0},  // the very first start
      {1, 2, kNotFound, 0},  {2, 2, kNotFound, 0},  {3, 2, kNotFound, 0},
      {4, 2, kNotFound, 0},  {5, 2, kNotFound, 0},  {6, 0, kNotFound, 60},
      {6, 1, kNotFound, 60}, {6, 2, ERROR_SUCCESS, 180},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("keys present: " + std::to_string(row.keys_present) +
                 ", power: " + std::to_string(row.power));
    platform::RegistryUnload();
    fs::remove_all(root.path() / "Windows");
    // The Data key needs no values: opening it is what brings in the sample paths and lets the
    // chain go on.
    if (row.keys_present >= 1) Set(keys[0], nullptr, 0, nullptr, 0);  // an empty Data key
    if (row.keys_present >= 2) SetText(keys[1], u"Query", u"Main St");
    if (row.keys_present >= 3) SetNumber(keys[2], u"ComPort", 5);
    if (row.keys_present >= 4) SetNumber(keys[3], u"Mag", 9);
    // Three units, "33" and its zero, fill the first width; the others keep 0.
    if (row.keys_present >= 5) SetUnits(keys[4], u"ColumnWidths", std::u16string(u"33\0", 3));
    if (row.keys_present >= 6) SetNumber(keys[5], u"Voice", 2);
    if (row.power == 1) Set(u"System\\CurrentControlSet\\Control\\Power", nullptr, 0, nullptr, 0, HKEY_LOCAL_MACHINE);
    if (row.power == 2)
      SetNumber(u"System\\CurrentControlSet\\Control\\Power", u"BattPowerOff", 180, HKEY_LOCAL_MACHINE);

    EXPECT_EQ(SettingsLoad(), row.result);
    // Without the Data key the active map and route are empty instead of the samples, while the
    // folder list has its default in both cases.
    const bool data = row.keys_present >= 1;
    EXPECT_EQ(std::u16string(SettingsGetActiveMap()), data ? sample_map : u"");
    EXPECT_EQ(std::u16string(SettingsGetActiveItin()), data ? sample_route : u"");
    EXPECT_EQ(std::u16string(SettingsGetActiveTrack()), u"");
    EXPECT_EQ(Folders(), std::vector<std::u16string>{u"\\My Documents"});
    EXPECT_EQ(SettingsRecord().NumMapDirs, 1);
    EXPECT_EQ(SettingsRecord().MapDirsLength, 14);
    EXPECT_EQ(std::u16string(SettingsGetQuery()), row.keys_present >= 2 ? u"Main St" : u"");
    EXPECT_EQ(SettingsGetComPort(), row.keys_present >= 3 ? 5 : 1);
    EXPECT_EQ(SettingsGetMag(), row.keys_present >= 4 ? 9 : 12);
    EXPECT_EQ(SettingsGetColumnWidth(0), row.keys_present >= 5 ? 33 : 0);
    EXPECT_EQ(SettingsGetVoice(), row.keys_present >= 6 ? 2 : 0);
    EXPECT_DOUBLE_EQ(SettingsGetBattPowerOff(), row.batt_power_off);
    // Defaults that no row changes.
    double lat = 0, lon = 0;
    SettingsGetMapCenter(&lat, &lon);
    EXPECT_DOUBLE_EQ(lat, 43.808167);
    EXPECT_DOUBLE_EQ(lon, -70.16375);
    EXPECT_EQ(SettingsGetFilters(), 0xFFFF);
    EXPECT_EQ(SettingsGetDevice(), 0);
    EXPECT_EQ(SettingsGetLogInterval(), 0);
    EXPECT_EQ(SettingsGetGpsState(), 0);
    EXPECT_EQ(SettingsGetWarnLowMemory(), 1);
    EXPECT_EQ(SettingsGetWarnForRouting(), 1);
    EXPECT_EQ(SettingsGetFormat(), 1);
    EXPECT_EQ(SettingsGetFont(), 1);
    EXPECT_EQ(SettingsGetOrientation(), 1);
  }
}

TEST_F(Settings, EveryFieldRoundTripsThroughTheHiveFile) {
  SettingsLoad();
  SettingsSetActiveItin(u"\\My Documents\\Routes\\Caf\u00e9.rte");
  SettingsSetActiveMap(u"\\Storage Card\\\u5730\u56f3.pdb");
  SettingsSetActiveTrack(u"\\My Documents\\Track.gpl");
  SettingsSetQuery(u"Main St \u00c4");
  // The length is given because the text has zeros inside. 14 characters for the first folder and
  // 19 for the second, each with its zero, make 33.
  const std::u16string dirs(u"\\My Documents\0\\Storage Card\\Maps\0", 33);
  SettingsSetMapDirs(dirs.data(), 2, static_cast<std::int32_t>(dirs.size()));
  SettingsSetComPort(3);
  SettingsSetDevice(2);
  SettingsSetLogInterval(1);
  SettingsSetGpsState(7);
  SettingsSetWarnLowMemory(0);
  SettingsSetMag(9);
  SettingsSetMapCenter(45.5, -122.25);  // whole units of 2^-23 degree
  SettingsSetFilters(0x1234);
  SettingsSetWarnForRouting(0);
  const std::int32_t widths[] = {5, 40, 120, 0, 7, 300};
  for (int i = 0; i < 6; ++i) SettingsSetColumnWidth(i, widths[i]);
  SettingsSetFormat(3);
  SettingsSetFont(0);
  SettingsSetOrientation(0);
  SettingsSetVoice(1);
  // The four bytes are low byte first: 0x12c is 300. No section saves this value, so it must be
  // seeded for the load to reach its end without an error.
  SeedMachine("qarn-registry 1\nkey \"System\\\\CurrentControlSet\\\\Control\\\\Power\"\n"
              "value \"BattPowerOff\" 4 hex:2c010000\n");
  ASSERT_EQ(SettingsSave(kSectionAll), ERROR_SUCCESS);

  // Three loads and saves: nothing drifts (the folder list's length once grew
  // by one character at every round).
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    platform::RegistryUnload();
    ASSERT_EQ(SettingsLoad(), ERROR_SUCCESS);
    EXPECT_EQ(std::u16string(SettingsGetActiveItin()), u"\\My Documents\\Routes\\Caf\u00e9.rte");
    EXPECT_EQ(std::u16string(SettingsGetActiveMap()), u"\\Storage Card\\\u5730\u56f3.pdb");
    EXPECT_EQ(std::u16string(SettingsGetActiveTrack()), u"\\My Documents\\Track.gpl");
    EXPECT_EQ(std::u16string(SettingsGetQuery()), u"Main St \u00c4");
    EXPECT_EQ(Folders(), (std::vector<std::u16string>{u"\\My Documents", u"\\Storage Card\\Maps"}));
    EXPECT_EQ(SettingsRecord().MapDirsLength, 33);
    EXPECT_EQ(SettingsGetComPort(), 3);
    EXPECT_EQ(SettingsGetDevice(), 2);
    EXPECT_EQ(SettingsGetLogInterval(), 1);
    EXPECT_EQ(SettingsGetGpsState(), 7);
    EXPECT_EQ(SettingsGetWarnLowMemory(), 0);
    EXPECT_EQ(SettingsGetMag(), 9);
    double lat = 0, lon = 0;
    SettingsGetMapCenter(&lat, &lon);
    // Exact comparison holds because both degrees are whole numbers of the stored unit, so the
    // conversion loses nothing.
    EXPECT_EQ(lat, 45.5);
    EXPECT_EQ(lon, -122.25);
    EXPECT_EQ(SettingsGetFilters(), 0x1234);
    EXPECT_EQ(SettingsGetWarnForRouting(), 0);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(SettingsGetColumnWidth(i), widths[i]) << i;
    EXPECT_EQ(SettingsGetFormat(), 3);
    EXPECT_EQ(SettingsGetFont(), 0);
    EXPECT_EQ(SettingsGetOrientation(), 0);
    EXPECT_EQ(SettingsGetVoice(), 1);
    EXPECT_EQ(SettingsGetBattPowerOff(), 300.0);
    ASSERT_EQ(SettingsSave(kSectionAll), ERROR_SUCCESS);
  }
  // The stored forms.
  EXPECT_EQ(Units(Stored(u"QarnHH\\Data", u"MapDirs")), dirs + u'\0');
  // The text is in pieces because a digit straight after \0 would join the escape: \040 is one
  // character. The entries take 17 units and the list's zero is the 18th.
  EXPECT_EQ(Units(Stored(u"QarnHH\\Nav", u"ColumnWidths")),
            std::u16string(u"5\0" u"40\0" u"120\0" u"0\0" u"7\0" u"300\0\0", 18));
  // 210.5 * 2^23 is 0x69400000, stored low byte first.
  EXPECT_EQ(Stored(u"QarnHH\\Map", u"Lat"),
            std::vector<BYTE>({0x00, 0x00, 0x40, 0x69}));  // (256 - 45.5) * 2^23
  EXPECT_EQ(Stored(u"QarnHH\\Map", u"Filters"), std::vector<BYTE>({0x34, 0x12, 0, 0}));
  EXPECT_EQ(Units(Stored(u"QarnHH\\Find", u"Query")), std::u16string(u"Main St \u00c4") + u'\0');
}

TEST_F(Settings, StoredValuesThatNeedCare) {
  // Plain function pointers suffice, as these lambdas capture nothing; the fixture's helpers are
  // static, so they can be called without an object.
  struct Row {
    const char* what;
    void (*seed)();
    void (*check)();
  } rows[] = {
      {"an empty ActiveMap gives the sample map",
       [] { SetText(u"QarnHH\\Data", u"ActiveMap", u""); },
       [] { EXPECT_EQ(std::u16string(SettingsGetActiveMap()), u"\\My Documents\\Sample-Map.pdb"); }},
      {"only Lat keeps the default centre",
       [] {
         // 0x69400000 is a latitude of 45.5. Without Lon it is not used, but the reads after it go
         // on, as Mag shows.
         SetNumber(u"QarnHH\\Map", u"Lat", 0x69400000);
         SetNumber(u"QarnHH\\Map", u"Mag", 10);
       },
       [] {
         double lat = 0, lon = 0;
         SettingsGetMapCenter(&lat, &lon);
         EXPECT_DOUBLE_EQ(lat, 43.808167);
         EXPECT_DOUBLE_EQ(lon, -70.16375);
         EXPECT_EQ(SettingsGetMag(), 10);
       }},
      {"Filters keeps its low 16 bits",
       [] { SetNumber(u"QarnHH\\Map", u"Filters", 0x12345); },
       [] { EXPECT_EQ(SettingsGetFilters(), 0x2345); }},
      {"NumMapDirs reads back as its low 16 bits",
       [] {
         // Three folders of three characters with their zeros and the list's zero make 10 units.
         // The low half of 0x00010002 is 2, so the third folder is not given out.
         SetUnits(u"QarnHH\\Data", u"MapDirs", std::u16string(u"\\A\0\\B\0\\C\0\0", 10), REG_MULTI_SZ);
         SetNumber(u"QarnHH\\Data", u"NumMapDirs", 0x00010002);
       },
       [] { EXPECT_EQ(Folders(), (std::vector<std::u16string>{u"\\A", u"\\B"})); }},
      {"NumMapDirs 0xFFFF reads back as -1",
       [] {
         SetUnits(u"QarnHH\\Data", u"MapDirs", std::u16string(u"\\A\0\0", 4), REG_MULTI_SZ);
         SetNumber(u"QarnHH\\Data", u"NumMapDirs", 0xFFFF);
       },
       [] {
         // The signed 16-bit reading gives -1, which the cut to the folders present does not
         // raise.
         EXPECT_EQ(SettingsRecord().NumMapDirs, -1);
         EXPECT_TRUE(Folders().empty());
       }},
      {"MapDirs without NumMapDirs keeps the count 0",
       [] { SetUnits(u"QarnHH\\Data", u"MapDirs", std::u16string(u"\\A\0\0", 4), REG_MULTI_SZ); },
       [] {
         EXPECT_EQ(SettingsRecord().NumMapDirs, 0);
         EXPECT_EQ(SettingsRecord().MapDirsLength, 3);
       }},
      {"a number of another size keeps the default",
       [] {
         std::uint16_t two = 2;
         Set(u"QarnHH\\GPS", u"ComPort", REG_DWORD, &two, 2);
       },
       [] { EXPECT_EQ(SettingsGetComPort(), 1); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    platform::RegistryUnload();
    fs::remove_all(root.path() / "Windows");
    // The keys up to Map must exist for the rows that seed it. The load then stops at the missing
    // Nav key, so its result is not compared.
    for (const char16_t* key : {u"QarnHH\\Data", u"QarnHH\\Find", u"QarnHH\\GPS", u"QarnHH\\Map"})
      Set(key, nullptr, 0, nullptr, 0);
    row.seed();
    SettingsLoad();
    row.check();
  }
}

// Faults of the stored form that the program once tripped over: each row
// fails without its mend.
TEST_F(Settings, DamagedOrOversizedValuesStayInsideTheirFields) {
  const std::u16string long_path = u"\\" + std::u16string(300, u'x');
  std::u16string many_dirs;  // 30 folders of 19 characters and their zeros: 600 characters
  for (int i = 0; i < 30; ++i) many_dirs += u"\\Storage Card\\d" + std::u16string(1, u'A' + i) + u"xxx" + u'\0';
  many_dirs += u'\0';
  struct Row {
    const char* what;
    std::function<void()> seed;
    std::function<void()> check;
  } rows[] = {
      {"a path longer than its field is cut",
       [&] { SetText(u"QarnHH\\Data", u"ActiveMap", long_path); },
       [&] { EXPECT_EQ(std::u16string(SettingsGetActiveMap()), long_path.substr(0, 259)); }},
      {"an unterminated text is terminated",
       [] {
         // Stored without a zero: the end comes from the value's size, and CopyText adds the zero.
         SetUnits(u"QarnHH\\Data", u"ActiveTrack", u"\\T.gpl");
         SetUnits(u"QarnHH\\Find", u"Query", std::u16string(u"abc"));
       },
       [] {
         EXPECT_EQ(std::u16string(SettingsGetActiveTrack()), u"\\T.gpl");
         EXPECT_EQ(std::u16string(SettingsGetQuery()), u"abc");
       }},
      {"a folder list longer than 520 keeps the whole folders that fit",
       [&] {
         // The 601 units are more than the 519 that are looked at; the 26th folder's zero falls on
         // index 519, just outside, so that folder is not whole.
         SetUnits(u"QarnHH\\Data", u"MapDirs", many_dirs, REG_MULTI_SZ);
         SetNumber(u"QarnHH\\Data", u"NumMapDirs", 30);
       },
       [] {
         const AppSettings& s = SettingsRecord();
         EXPECT_EQ(s.NumMapDirs, 25);  // 25 * 20 = 500 characters, a 26th would pass 519
         EXPECT_EQ(s.MapDirsLength, 500);
         EXPECT_EQ(s.MapDirs[500], 0);
         EXPECT_EQ(Folders().size(), 25u);
       }},
      {"a folder list without its zeros ends in two zeros",
       [] {
         // The value ends in the middle of the second folder; only the first has its zero, so 3
         // characters are kept.
         SetUnits(u"QarnHH\\Data", u"MapDirs", std::u16string(u"\\A\0\\Bcut", 8), REG_MULTI_SZ);
         SetNumber(u"QarnHH\\Data", u"NumMapDirs", 2);
       },
       [] {
         EXPECT_EQ(Folders(), std::vector<std::u16string>{u"\\A"});
         EXPECT_EQ(SettingsRecord().MapDirsLength, 3);
       }},
      {"a count above the folders present is cut to them",
       [] {
         SetUnits(u"QarnHH\\Data", u"MapDirs", std::u16string(u"\\A\0\\B\0\0", 7), REG_MULTI_SZ);
         SetNumber(u"QarnHH\\Data", u"NumMapDirs", 9);
       },
       [] {
         EXPECT_EQ(SettingsRecord().NumMapDirs, 2);
         EXPECT_EQ(Folders(), (std::vector<std::u16string>{u"\\A", u"\\B"}));
       }},
      {"six widths of three digits are read",
       [] {
         SetUnits(u"QarnHH\\Nav", u"ColumnWidths",
                  std::u16string(u"100\0" u"200\0" u"300\0" u"400\0" u"500\0" u"600\0\0", 25),
                  REG_MULTI_SZ);
       },
       [] {
         for (int i = 0; i < 6; ++i) EXPECT_EQ(SettingsGetColumnWidth(i), 100 * (i + 1)) << i;
       }},
      {"widths stop at the value's end",
       [] { SetUnits(u"QarnHH\\Nav", u"ColumnWidths", std::u16string(u"5\0" u"40", 4), REG_MULTI_SZ); },
       [] {
         EXPECT_EQ(SettingsGetColumnWidth(0), 5);
         EXPECT_EQ(SettingsGetColumnWidth(1), 40);
         for (int i = 2; i < 6; ++i) EXPECT_EQ(SettingsGetColumnWidth(i), 0) << i;
       }},
      {"widths longer than any the program writes are not read",
       [] {
         // 82 units are over the limit of 73, so the value is dropped whole; if it were parsed,
         // the first width would be clamped to 2147483647.
         SetUnits(u"QarnHH\\Nav", u"ColumnWidths", u"1" + std::u16string(80, u'0') + u'\0', REG_MULTI_SZ);
       },
       [] { EXPECT_EQ(SettingsGetColumnWidth(0), 0); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    platform::RegistryUnload();
    fs::remove_all(root.path() / "Windows");
    // Nav is created too, since the width rows need the chain to get that far.
    for (const char16_t* key : {u"QarnHH\\Data", u"QarnHH\\Find", u"QarnHH\\GPS", u"QarnHH\\Map", u"QarnHH\\Nav"})
      Set(key, nullptr, 0, nullptr, 0);
    row.seed();
    SettingsLoad();
    row.check();
  }
}

TEST_F(Settings, MapDirsAccessorsKeepTheListWhole) {
  SettingsLoad();
  // The catalogue's buffer of 250 characters takes the whole folders that fit.
  std::u16string list;
  for (int i = 0; i < 20; ++i) list += u"\\Folder number " + std::u16string(1, u'A' + i) + u'\0';  // 17 each
  SettingsSetMapDirs(list.data(), 20, static_cast<std::int32_t>(list.size()));
  EXPECT_EQ(SettingsRecord().NumMapDirs, 20);
  // Ten characters longer than the capacity passed below, and filled with a mark, so that a write
  // past the list can be seen.
  std::vector<char16_t> buffer(260, u'#');
  std::int32_t count = 0, length = 0;
  ASSERT_EQ(SettingsGetMapDirs(buffer.data(), 250, &count, &length), 1);
  EXPECT_EQ(count, 14);  // 14 * 17 + 1 = 239; 15 folders would need 256
  EXPECT_EQ(length, 238);
  EXPECT_EQ(buffer[238], 0);
  EXPECT_EQ(buffer[239], u'#');  // nothing written past the list
  EXPECT_EQ(std::u16string(buffer.data(), 238), list.substr(0, 238));

  // The 600-character text has no zero at all: it is cut to 519, its last character becomes the
  // folder's zero, and one folder of 518 remains.
  struct Row {
    const char* what;
    std::u16string list;
    std::int32_t count, length;
    std::int32_t stored_count, stored_length;
  } rows[] = {
      {"a count above the folders given", std::u16string(u"\\A\0\\B\0", 6), 5, 6, 2, 6},
      {"a length of 520 or more is cut to 519", std::u16string(600, u'y'), 1, 600, 1, 519},
      {"no count", std::u16string(u"\\A\0", 3), 0, 3, 0, 0},
      {"a negative length", std::u16string(u"\\A\0", 3), 1, -3, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    SettingsSetMapDirs(row.list.data(), row.count, row.length);
    EXPECT_EQ(SettingsRecord().NumMapDirs, row.stored_count);
    EXPECT_EQ(SettingsRecord().MapDirsLength, row.stored_length);
    if (row.stored_length) {
      EXPECT_EQ(SettingsRecord().MapDirs[row.stored_length - 1], 0);
      EXPECT_EQ(SettingsRecord().MapDirs[row.stored_length], 0);
    }
  }
  // A null list empties the record. The count still holds 14 from the call above, so the 0 shows
  // that the getter resets it.
  SettingsSetMapDirs(nullptr, 1, 1);
  EXPECT_EQ(SettingsGetMapDirs(buffer.data(), 250, &count, &length), 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(SettingsGetMapDirs(nullptr, 250, &count, &length), 0);
}

TEST_F(Settings, TextAndColumnSettersStayInsideTheirFields) {
  SettingsLoad();
  const std::u16string long_text(400, u'q');
  SettingsSetQuery(long_text.c_str());
  EXPECT_EQ(std::u16string(SettingsGetQuery()), long_text.substr(0, 259));
  SettingsSetQuery(nullptr);
  EXPECT_EQ(std::u16string(SettingsGetQuery()), u"");
  // The indexes just outside 0 to 5; the loop below shows that no neighbour was changed.
  SettingsSetColumnWidth(-1, 99);
  SettingsSetColumnWidth(6, 99);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(SettingsGetColumnWidth(i), 0);
  EXPECT_EQ(SettingsGetColumnWidth(-1), 0);
  EXPECT_EQ(SettingsGetColumnWidth(6), 0);
}

TEST_F(Settings, SectionsWriteTheirOwnKeyOnly) {
  SettingsLoad();
  // An unknown section returns 0 and creates no key, so not even the hive file appears.
  EXPECT_EQ(SettingsSave(7), 0);
  EXPECT_EQ(SettingsSave(-1), 0);
  EXPECT_FALSE(fs::exists(platform::RegistryHivePath(HKEY_CURRENT_USER)));
  // In the order of the section numbers 1 to 6, which differs from the order of the read chain;
  // the comparison with section - 1 depends on it.
  const char16_t* const keys[] = {u"QarnHH\\Data", u"QarnHH\\GPS", u"QarnHH\\Map",
                                  u"QarnHH\\Prefs", u"QarnHH\\Find", u"QarnHH\\Nav"};
  for (std::int32_t section = 1; section <= 6; ++section) {
    SCOPED_TRACE(section);
    platform::RegistryUnload();
    fs::remove_all(root.path() / "Windows");
    EXPECT_EQ(SettingsSave(section), ERROR_SUCCESS);
    for (int k = 0; k < 6; ++k) EXPECT_EQ(KeyExists(keys[k]), k == section - 1) << k;
  }
}

TEST_F(Settings, AKeyThatCannotBeCreatedGivesItsError) {
  SettingsLoad();
  SettingsSetQuery(u"before");
  // Stores the port as 1, the default, for the last check to compare with.
  ASSERT_EQ(SettingsSave(kSectionAll), ERROR_SUCCESS);
  SettingsSetQuery(u"after");
  SettingsSetComPort(4);
  // With Find gone, the second save has to create it, while Data is still there to be opened.
  ASSERT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u"QarnHH\\Find"), ERROR_SUCCESS);
  platform::SimulateDiskFullAfter(0);
  EXPECT_EQ(SettingsSave(kSectionAll), static_cast<LONG>(ERROR_DISK_FULL));
  platform::SimulateDiskFullAfter(-1);
  EXPECT_FALSE(KeyExists(u"QarnHH\\Find"));
  // The save stopped at Find, so GPS was not reached and still holds 1 instead of 4.
  EXPECT_EQ(Stored(u"QarnHH\\GPS", u"ComPort"), std::vector<BYTE>({1, 0, 0, 0}));
}

TEST_F(Settings, SerialPortDescriptions) {
  SeedMachine(
      "qarn-registry 1\n"
      "key \"Drivers\\\\Active\\\\01\"\n"
      "value \"Name\" 1 text:\"DSK1:\\u0000\"\n"
      "value \"Key\" 1 text:\"Drivers\\\\BuiltIn\\\\Disk\\u0000\"\n"
      "key \"Drivers\\\\Active\\\\03\"\n"
      "value \"Name\" 1 text:\"COM1:\\u0000\"\n"
      "value \"Key\" 1 text:\"Drivers\\\\BuiltIn\\\\Serial\\u0000\"\n"
      "key \"Drivers\\\\Active\\\\04\"\n"
      "value \"Name\" 1 text:\"COM12:\\u0000\"\n"
      "value \"Key\" 1 text:\"Drivers\\\\PCMCIA\\\\Card\\u0000\"\n"
      "key \"Drivers\\\\Active\\\\07\"\n"
      "value \"Name\" 1 text:\"COM3:\\u0000\"\n"
      "value \"Key\" 1 text:\"BuiltIn\\\\Short\\u0000\"\n"
      "key \"Drivers\\\\Active\\\\09\"\n"
      "value \"Name\" 1 text:\"COM4:\\u0000\"\n"
      "key \"Drivers\\\\Active\\\\10\"\n"
      "value \"Name\" 1 text:\"COM5:\\u0000\"\n"
      "value \"Key\" 1 text:\"Drivers\\\\BuiltIn\\\\A very long driver name that goes on\\u0000\"\n"
      "key \"Drivers\\\\Active\\\\31\"\n"
      "value \"Name\" 1 text:\"COM6:\\u0000\"\n"
      "value \"Key\" 1 text:\"Drivers\\\\BuiltIn\\\\IrDA\\u0000\"\n"
      "key \"Drivers\\\\Active\\\\32\"\n"
      "value \"Name\" 1 text:\"COM7:\\u0000\"\n"
      "value \"Key\" 1 text:\"Drivers\\\\BuiltIn\\\\Beyond\\u0000\"\n");
  // The expected texts for built-in drivers are what follows the 16 characters of
  // "Drivers\BuiltIn\" in the path. "BuiltIn\Short" has only 13, so it gives an empty text, and 40
  // characters with the zero leave 39 - 16 = 23 for the long name.
  struct Row {
    std::int32_t port;
    std::int32_t result;
    std::u16string text;
  } rows[] = {
      {1, 1, u"Serial"},                   // "COM1:" compares one digit
      {12, 1, u"Added device"},            // two digits after "COM"
      {3, 1, u""},                         // a "Key" under 16 characters
      {4, 0, u"unchanged"},                // no "Key"
      {5, 1, u"A very long driver name"},  // "Key" read up to 40 characters
      {6, 1, u"IrDA"},                     // the last key, "31"
      {7, 1, u"unchanged"},                // "32" is not looked at
      {8, 1, u"unchanged"},                // no driver at all
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.port);
    // The preset text shows whether the call wrote anything: port 4 fails, and ports 7 and 8
    // return 1, all without touching it.
    char16_t text[kPortDescriptionChars] = u"unchanged";
    EXPECT_EQ(SerialPortDescribe(row.port, text), row.result);
    EXPECT_EQ(std::u16string(text), row.text);
  }
  EXPECT_EQ(SerialPortDescribe(1, nullptr), 0);
  // The calls that found nothing or failed must have closed their keys too.
  EXPECT_EQ(platform::RegistryOpenKeyCount(), 0u);
}

}  // namespace
