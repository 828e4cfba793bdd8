/*
 * Runs the registry calls against hive files in temporary folders and checks return codes, file
 * contents and what is left after a reload. The fixture points each machine's root at its own
 * folder and empties the process-wide registry state before and after every test. Tests call
 * RegistryUnload between writing and reading when they need the file, not the cached tree, to give
 * the answer. Failed writes come from SimulateDiskFullAfter, which has to be switched off again
 * before the next normal call. The HiveText tests use the text reader and writer directly, without
 * handles or files.
 */
#include "platform/registry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "hive.h"
#include "platform/files.h"
#include "platform/wtext.h"
#include "testing/tempdir.h"

namespace fs = std::filesystem;

namespace {

constexpr LONG kOk = ERROR_SUCCESS;
constexpr LONG kNotFound = static_cast<LONG>(ERROR_FILE_NOT_FOUND);

// A file that is missing reads as an empty string.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Lays out text as the 16-bit calls store it, low byte first. No terminator is added, so cases
// that want one append it to the text.
std::vector<BYTE> Bytes(std::u16string_view units) {
  std::vector<BYTE> b;
  for (char16_t u : units) {
    b.push_back(static_cast<BYTE>(u & 0xFF));
    b.push_back(static_cast<BYTE>(u >> 8));
  }
  return b;
}

// Shared set-up. The folders are declared before the environment settings that use their paths,
// and members are destroyed in reverse order, so the folders outlast the settings.
class Registry : public ::testing::Test {
 protected:
  testing_support::TempDir handheld;
  testing_support::TempDir desktop;
  testing_support::ScopedEnv env{"QARN_HANDHELD_ROOT", handheld.str()};
  testing_support::ScopedEnv env2{"QARN_DESKTOP_ROOT", desktop.str()};

  // The registry keeps its state in globals, so hives and handles from an earlier test in the same
  // process must go first. The environment is already set here, as members are built before the
  // constructor's body runs.
  Registry() { platform::RegistryUnload(); }
  // Undoes every global switch a test may have left on, also when the test stopped early at a
  // failed ASSERT.
  ~Registry() override {
    platform::SimulateDiskFullAfter(-1);
    platform::SetRegistryMachine(platform::RegistryMachine::Handheld);
    platform::RegistryUnload();
  }

  // Gives null when the call fails, with the failure already recorded; the caller closes the
  // handle.
  static HKEY Create(HKEY root, const char16_t* path) {
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExW(root, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr), kOk);
    return key;
  }
  // The usual two calls: the first with a null buffer to learn the size, the second to fetch the
  // data.
  static std::vector<BYTE> Query(HKEY key, const char16_t* name, DWORD* type = nullptr) {
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExW(key, name, nullptr, type, nullptr, &size), kOk);
    std::vector<BYTE> data(size);
    EXPECT_EQ(RegQueryValueExW(key, name, nullptr, type, data.data(), &size), kOk);
    return data;
  }
  // Writes the hive file behind the registry's back. It takes effect only if the hive is not
  // loaded yet, so seed before the first call or after RegistryUnload.
  void Seed(HKEY root, const std::string& text) {
    std::string path = platform::RegistryHivePath(root);
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }
};

TEST_F(Registry, ValuesRoundTripExactlyInMemoryAndThroughTheHiveFile) {
  // The cases cover each way a value can be written: printable text, escaped units including lone
  // surrogates, embedded zeros, odd sizes that fall back to hex, no data at all, the nameless
  // default value and a type number without a name. The multi-string gives its length of 29 units
  // because a plain literal would end at the first zero.
  struct Case {
    const char16_t* name;
    DWORD type;
    std::vector<BYTE> data;
  } cases[] = {
      {u"Ascii", REG_SZ, Bytes(std::u16string(u"\\My Documents\\a \"b\".pdb") + u'\0')},
      {u"Accents", REG_SZ, Bytes(std::u16string(u"Caf\u00e9 \u00fcber \u4e2d\u6587") + u'\0')},
      {u"Surrogates", REG_SZ, Bytes(std::u16string(u"\xD800x\xDFFF") + u'\0')},
      {u"Multi", REG_MULTI_SZ, Bytes(std::u16string(u"\\My Documents\0\\Storage Card\0\0", 29))},
      {u"Unterminated", REG_SZ, Bytes(u"abc")},
      {u"OddSize", REG_SZ, {0x41, 0x00, 0x42}},
      {u"Empty", REG_SZ, {}},
      {u"Number", REG_DWORD, {0x0C, 0x00, 0x00, 0x80}},
      {u"Binary", REG_BINARY, {0x00, 0xFF, 0x0A, 0x0D, 0x22, 0x5C}},
      {u"", REG_SZ, Bytes(std::u16string(u"default value") + u'\0')},
      {u"Name \u00c4\\\"x", 12345, {1}},
  };
  HKEY key = Create(HKEY_CURRENT_USER, u"QarnHH\\Test \u00e9");
  for (const Case& c : cases)
    EXPECT_EQ(RegSetValueExW(key, c.name, 0, c.type, c.data.data(), static_cast<DWORD>(c.data.size())),
              kOk);
  EXPECT_EQ(RegCloseKey(key), kOk);

  // The first round reads the tree that was just changed. The second drops it, so the same values
  // must come out of the file.
  for (bool reload : {false, true}) {
    SCOPED_TRACE(reload ? "after reloading the hive file" : "in memory");
    // Unloading closes all handles too, which is why each round opens the key afresh.
    if (reload) platform::RegistryUnload();
    HKEY open = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"QarnHH\\Test \u00e9", 0, KEY_READ, &open), kOk);
    for (const Case& c : cases) {
      DWORD type = 0;
      // Comparing all bytes also proves that nothing is terminated or padded: the unterminated
      // "abc" must come back as 6 bytes and the odd case as 3.
      EXPECT_EQ(Query(open, c.name, &type), c.data) << platform::ToUtf8(c.name);
      EXPECT_EQ(type, c.type);
    }
    RegCloseKey(open);
  }
}

TEST_F(Registry, MissingKeysAndValuesGiveNotFound) {
  // Starts as a non-null dummy, so the check below shows that a failed open clears the result.
  HKEY key = reinterpret_cast<HKEY>(1);
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"QarnHH\\Data", 0, KEY_READ, &key), kNotFound);
  EXPECT_EQ(key, nullptr);
  key = Create(HKEY_CURRENT_USER, u"QarnHH\\Data");
  DWORD size = 4;
  BYTE data[4] = {};
  EXPECT_EQ(RegQueryValueExW(key, u"ActiveMap", nullptr, nullptr, data, &size), kNotFound);
  EXPECT_EQ(RegDeleteValueW(key, u"ActiveMap"), kNotFound);
  EXPECT_EQ(RegDeleteKeyW(key, u"Nothing"), kNotFound);
  // The first part is missing here already. `key` can be both the start and the result because the
  // handle is passed by value before the result is cleared.
  EXPECT_EQ(RegOpenKeyExW(key, u"Nothing\\Deeper", 0, KEY_READ, &key), kNotFound);
  // The other root is another hive.
  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"QarnHH", 0, KEY_READ, &key), kNotFound);
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"QarnHH", 0, KEY_READ, nullptr),
            static_cast<LONG>(ERROR_INVALID_PARAMETER));
}

// The value has seven units with its terminator, so 14 bytes, and the buffer is one byte short.
TEST_F(Registry, ShortBufferGivesMoreDataAndTheSizeNeeded) {
  HKEY key = Create(HKEY_CURRENT_USER, u"K");
  const std::vector<BYTE> value = Bytes(std::u16string(u"abcdef") + u'\0');
  ASSERT_EQ(RegSetValueExW(key, u"V", 0, REG_SZ, value.data(), 14), kOk);
  std::vector<BYTE> buffer(13, 0xEE);
  DWORD size = 13;
  DWORD type = 0;
  EXPECT_EQ(RegQueryValueExW(key, u"V", nullptr, &type, buffer.data(), &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, 14u);
  EXPECT_EQ(buffer, std::vector<BYTE>(13, 0xEE));  // untouched
  // With more room than needed, the size must be brought down to the 14 bytes really copied.
  size = 100;
  std::vector<BYTE> big(100);
  EXPECT_EQ(RegQueryValueExW(key, u"V", nullptr, &type, big.data(), &size), kOk);
  EXPECT_EQ(size, 14u);
  // A buffer without a size cannot be filled within bounds, so the call is refused.
  EXPECT_EQ(RegQueryValueExW(key, u"V", nullptr, nullptr, big.data(), nullptr),
            static_cast<LONG>(ERROR_INVALID_PARAMETER));
}

TEST_F(Registry, NamesIgnoreLetterCaseAndKeepTheirSpelling) {
  HKEY key = Create(HKEY_CURRENT_USER, u"QarnHH\\Data");
  DWORD one = 1, two = 2;
  ASSERT_EQ(RegSetValueExW(key, u"NumMapDirs", 0, REG_DWORD, reinterpret_cast<BYTE*>(&one), 4), kOk);
  // The same name in other letters replaces the value and its spelling instead of adding a second
  // value.
  ASSERT_EQ(RegSetValueExW(key, u"NUMMAPDIRS", 0, REG_DWORD, reinterpret_cast<BYTE*>(&two), 4), kOk);
  RegCloseKey(key);
  DWORD disposition = 0;
  // Creating with another spelling opens the existing key. An access mask of 0 is enough, as the
  // handheld does not check rights.
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"qarnhh\\DATA", 0, nullptr, 0, 0, nullptr, &key,
                            &disposition),
            kOk);
  EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
  EXPECT_EQ(Query(key, u"nummapdirs"), std::vector<BYTE>({2, 0, 0, 0}));
  RegCloseKey(key);
  const std::string text = Slurp(platform::RegistryHivePath(HKEY_CURRENT_USER));
  // Keys keep the spelling they were created with, values the one they were last set with. In the
  // file the path's backslash is doubled, and each one is escaped again in this literal.
  EXPECT_NE(text.find("key \"QarnHH\\\\Data\""), std::string::npos) << text;
  EXPECT_NE(text.find("value \"NUMMAPDIRS\" 4 hex:02000000"), std::string::npos) << text;
  EXPECT_EQ(text.find("NumMapDirs"), std::string::npos) << text;
}

TEST_F(Registry, HiveFilesLieInEachMachinesWindowsFolder) {
  EXPECT_EQ(platform::RegistryHivePath(HKEY_CURRENT_USER), handheld.str() + "/Windows/registry-user.txt");
  EXPECT_EQ(platform::RegistryHivePath(HKEY_LOCAL_MACHINE),
            handheld.str() + "/Windows/registry-machine.txt");
  // Only the machine hive is changed here, so the user hive's file must not appear.
  RegCloseKey(Create(HKEY_LOCAL_MACHINE, u"Drivers\\Active\\00"));
  EXPECT_TRUE(fs::exists(handheld.path() / "Windows/registry-machine.txt"));
  EXPECT_FALSE(fs::exists(handheld.path() / "Windows/registry-user.txt"));  // nothing changed there

  platform::SetRegistryMachine(platform::RegistryMachine::Desktop);
  EXPECT_EQ(platform::RegistryHivePath(HKEY_LOCAL_MACHINE),
            desktop.str() + "/C/Windows/registry-machine.txt");
  // The desktop's machine hive is another file, so the key made on the handheld is not found.
  HKEY key = nullptr;
  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Drivers", 0, 0, &key), kNotFound);
  // A handle that is not a predefined root has no hive file.
  EXPECT_EQ(platform::RegistryHivePath(reinterpret_cast<HKEY>(0x1234)), "");
}

TEST_F(Registry, SeededMachineHiveIsReadAtFirstUse) {
  // Uses CR LF line ends, a comment and a blank line, all of which the reader accepts. The parent
  // keys are not listed, so they must be created on the way.
  Seed(HKEY_LOCAL_MACHINE,
       "qarn-registry 1\r\n"
       "# seeded by the test\r\n"
       "key \"System\\\\CurrentControlSet\\\\Control\\\\Power\"\r\n"
       "value \"BattPowerOff\" 4 hex:b4000000\r\n"
       "\r\n"
       "key \"Drivers\\\\Active\\\\04\"\r\n"
       "value \"Name\" 1 text:\"COM1:\\u0000\"\r\n");
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"System\\CurrentControlSet\\Control\\Power", 0, 0, &key),
            kOk);
  // The hex bytes stand in memory order: b4 is 180 and comes first.
  EXPECT_EQ(Query(key, u"BattPowerOff"), std::vector<BYTE>({180, 0, 0, 0}));
  RegCloseKey(key);
  // A seeded key is found without regard to letter case as well.
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"drivers\\active\\04", 0, 0, &key), kOk);
  EXPECT_EQ(Query(key, u"Name"), Bytes(std::u16string(u"COM1:") + u'\0'));
  RegCloseKey(key);
}

TEST_F(Registry, AFailedWriteReturnsItsErrorAndKeepsTheOldHive) {
  HKEY key = Create(HKEY_CURRENT_USER, u"QarnHH\\GPS");
  DWORD port = 1;
  ASSERT_EQ(RegSetValueExW(key, u"ComPort", 0, REG_DWORD, reinterpret_cast<BYTE*>(&port), 4), kOk);
  const std::string path = platform::RegistryHivePath(HKEY_CURRENT_USER);
  // The reference that the file must match byte for byte after every failure.
  const std::string before = Slurp(path);

  // One step for each kind of change, since each undoes its work in its own way. They run in a row
  // on the same state, so a step that left a trace would spoil the ones after it.
  struct Step {
    const char* what;
    std::function<LONG()> call;
  } steps[] = {
      {"replace a value",
       [&] {
         DWORD p = 7;
         return RegSetValueExW(key, u"ComPort", 0, REG_DWORD, reinterpret_cast<BYTE*>(&p), 4);
       }},
      {"add a value",
       [&] {
         DWORD p = 7;
         return RegSetValueExW(key, u"Device", 0, REG_DWORD, reinterpret_cast<BYTE*>(&p), 4);
       }},
      {"delete a value", [&] { return RegDeleteValueW(key, u"ComPort"); }},
      {"create keys",
       [&] {
         HKEY made = nullptr;
         // Two keys would be new here, and both have to vanish when the single save fails.
         LONG r = RegCreateKeyExW(HKEY_CURRENT_USER, u"QarnHH\\Map\\Deep", 0, nullptr, 0, 0, nullptr,
                                  &made, nullptr);
         // The failed call must not hand out a handle to a key that was taken back.
         EXPECT_EQ(made, nullptr);
         return r;
       }},
      {"delete a key", [&] { return RegDeleteKeyW(HKEY_CURRENT_USER, u"QarnHH\\GPS"); }},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    for (std::int64_t after : {0, 20}) {  // nothing written, or cut part-way
      platform::SimulateDiskFullAfter(after);
      EXPECT_EQ(s.call(), static_cast<LONG>(ERROR_DISK_FULL));
      // Switched off before the checks, so that the limit applies to the tried call alone.
      platform::SimulateDiskFullAfter(-1);
      EXPECT_EQ(Slurp(path), before);
      // The half-written temporary file has to be removed as well.
      EXPECT_FALSE(fs::exists(path + ".new"));
      // Memory agrees with the file that was kept.
      EXPECT_EQ(Query(key, u"ComPort"), std::vector<BYTE>({1, 0, 0, 0}));
      // With neither buffer nor size the call only tells whether the value exists.
      EXPECT_EQ(RegQueryValueExW(key, u"Device", nullptr, nullptr, nullptr, nullptr), kNotFound);
      HKEY map = nullptr;
      EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"QarnHH\\Map", 0, 0, &map), kNotFound);
    }
  }
  // Everything so far was answered from memory; the reload shows that the kept file says the same.
  platform::RegistryUnload();
  HKEY again = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"QarnHH\\GPS", 0, 0, &again), kOk);
  EXPECT_EQ(Query(again, u"ComPort"), std::vector<BYTE>({1, 0, 0, 0}));
}

TEST_F(Registry, DamagedHiveIsKeptAsideAndTheHiveStartsEmpty) {
  const std::string path = platform::RegistryHivePath(HKEY_CURRENT_USER);
  // The first text fails at the header, the second only at its last line, where "hex:0" is half a
  // byte. The second must not leave key "A" behind, although that line was read without trouble.
  const std::string damaged[] = {"garbage\n", "qarn-registry 1\nkey \"A\"\nvalue \"x\" 4 hex:0\n"};
  for (int round = 0; round < 2; ++round) {
    // Without this the second round would use the cached hive and never read the new file.
    platform::RegistryUnload();
    Seed(HKEY_CURRENT_USER, damaged[round]);
    HKEY key = nullptr;
    testing::internal::CaptureStderr();
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"A", 0, 0, &key), kNotFound);
    const std::string report = testing::internal::GetCapturedStderr();
    // The name ".damaged" is taken by the first round's file, which must not be overwritten.
    const std::string aside = path + (round == 0 ? ".damaged" : ".damaged.1");
    EXPECT_NE(report.find(aside), std::string::npos) << report;
    EXPECT_EQ(Slurp(aside), damaged[round]);
    // Loading moves the damaged file away but writes nothing in its place.
    EXPECT_FALSE(fs::exists(path));
    // The empty hive works and is written afresh.
    RegCloseKey(Create(HKEY_CURRENT_USER, u"B"));
    // Shows the smallest form of the file: the header, the root's own line and the new key.
    EXPECT_EQ(Slurp(path), "qarn-registry 1\nkey \"\"\nkey \"B\"\n");
    fs::remove(path);
  }
}

// A chain of `levels` keys "k\\k\\...".
std::u16string Chain(std::size_t levels) {
  // Chain(3) is "k\k\k". Each part lies below the one before, so the equal names do not clash.
  std::u16string path;
  for (std::size_t i = 0; i < levels; ++i) path += i ? u"\\k" : u"k";
  return path;
}

TEST_F(Registry, KeysTooDeepOrWithTooLongANameAreRefusedWithoutATrace) {
  // The deepest path still allowed; the cases below go one level further.
  const std::u16string deepest = Chain(platform::registry::kMaxKeyDepth);
  HKEY key = Create(HKEY_CURRENT_USER, deepest.c_str());
  ASSERT_NE(key, nullptr);
  HKEY below = nullptr;
  // The path has only one part, so it is refused only if the levels above the starting key are
  // counted too.
  EXPECT_EQ(RegCreateKeyExW(key, u"k", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &below, nullptr),
            static_cast<LONG>(ERROR_INVALID_PARAMETER))
      << "one level below the deepest, counted from the hive's root";
  EXPECT_EQ(below, nullptr);
  RegCloseKey(key);
  const std::string written = Slurp(platform::RegistryHivePath(HKEY_CURRENT_USER));
  // Makes the reader apply its own limit to the file the writer has just made; the two must agree,
  // or a valid hive would be set aside as damaged.
  platform::RegistryUnload();
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, deepest.c_str(), 0, 0, &key), kOk) << "the hive read back";
  RegCloseKey(key);

  // One character over the limit of 255.
  const std::u16string long_name(256, u'n');
  // In the second path "New" is fine by itself, so it would be left behind if names were checked
  // only while the keys are being added.
  const std::u16string refused[] = {Chain(platform::registry::kMaxKeyDepth + 1), u"New\\" + long_name};
  for (const std::u16string& path : refused) {
    HKEY made = nullptr;
    EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &made,
                              nullptr),
              static_cast<LONG>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(made, nullptr);
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"New", 0, 0, &made), kNotFound) << "no parent left behind";
    // A refused call does not save, so a leftover key would not show in the file yet. Adding and
    // deleting a key writes the whole tree twice and brings it to light.
    RegCloseKey(Create(HKEY_CURRENT_USER, u"Other"));  // the next change writes what memory holds
    EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u"Other"), kOk);
    EXPECT_TRUE(Slurp(platform::RegistryHivePath(HKEY_CURRENT_USER)) == written)
        << "the hive file changed";  // (not printed: it is long)
  }
}

TEST_F(Registry, ClosedAndDeletedKeysAreRefused) {
  HKEY parent = Create(HKEY_CURRENT_USER, u"P");
  HKEY child = Create(parent, u"C\\D");
  // Two handles, although three keys were created: "C" was made on the way to "D" and has no
  // handle.
  EXPECT_EQ(platform::RegistryOpenKeyCount(), 2u);
  // Deletes the parent of the open key, so the mark has to reach the keys below the deleted one.
  EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u"P\\C"), kOk);
  DWORD v = 1;
  EXPECT_EQ(RegSetValueExW(child, u"x", 0, REG_DWORD, reinterpret_cast<BYTE*>(&v), 4), ERROR_KEY_DELETED);
  EXPECT_EQ(RegQueryValueExW(child, u"x", nullptr, nullptr, nullptr, nullptr), ERROR_KEY_DELETED);
  // Closing works on a deleted key, and only once.
  EXPECT_EQ(RegCloseKey(child), kOk);
  EXPECT_EQ(RegCloseKey(child), static_cast<LONG>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(RegCloseKey(parent), kOk);
  // A closed handle gives a different error from a deleted key, as it is no longer known at all.
  EXPECT_EQ(RegSetValueExW(parent, u"x", 0, REG_DWORD, reinterpret_cast<BYTE*>(&v), 4),
            static_cast<LONG>(ERROR_INVALID_HANDLE));
  // Closing a root succeeds but changes nothing, and the count below stays at zero.
  EXPECT_EQ(RegCloseKey(HKEY_CURRENT_USER), kOk);
  EXPECT_EQ(platform::RegistryOpenKeyCount(), 0u);
  HKEY gone = nullptr;
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"P\\C", 0, 0, &gone), kNotFound);
}

TEST_F(Registry, EightBitCallsWidenNamesAndStrings) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Vantrel\\QarnHH", 0, nullptr, 0,
                            KEY_READ | KEY_WRITE, nullptr, &key, nullptr),
            kOk);
  // Ten characters and the terminator, so sizeof is 11 and the stored value takes 22 bytes.
  const char name[] = "Exported \xE9";  // one byte per character, no code page
  ASSERT_EQ(RegSetValueExA(key, "LastName", 0, REG_SZ, reinterpret_cast<const BYTE*>(name), sizeof name),
            kOk);
  DWORD seven = 7;
  ASSERT_EQ(RegSetValueExA(key, "BitDepth", 0, REG_DWORD, reinterpret_cast<BYTE*>(&seven), 4), kOk);
  // The 16-bit side sees the widened text.
  EXPECT_EQ(Query(key, u"lastname"), Bytes(std::u16string(u"Exported \u00e9") + u'\0'));
  char back[32] = {};
  // Too small on purpose. The size reported back must be the 11 bytes of the 8-bit text, not the
  // 22 that are stored.
  DWORD size = 5;
  EXPECT_EQ(RegQueryValueExA(key, "LASTNAME", nullptr, nullptr, reinterpret_cast<BYTE*>(back), &size),
            ERROR_MORE_DATA);
  EXPECT_EQ(size, sizeof name);
  size = sizeof back;
  DWORD type = 0;
  EXPECT_EQ(RegQueryValueExA(key, "LastName", nullptr, &type, reinterpret_cast<BYTE*>(back), &size), kOk);
  EXPECT_EQ(std::string(back), name);
  EXPECT_EQ(type, REG_SZ);
  // A number is neither widened nor narrowed, so its four bytes must pass both ways unchanged.
  DWORD number = 0;
  size = 4;
  EXPECT_EQ(RegQueryValueExA(key, "BitDepth", nullptr, nullptr, reinterpret_cast<BYTE*>(&number), &size),
            kOk);
  EXPECT_EQ(number, 7u);
  EXPECT_EQ(RegDeleteValueA(key, "BitDepth"), kOk);
  RegCloseKey(key);
  // Deleting the top key takes the keys below it along, so they need not be deleted one by one.
  EXPECT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, "Software"), kOk);
}

// Each thread works on its own key, but all keys lie in one hive, so every change writes the file
// that the others write too.
TEST_F(Registry, ThreadsSetAndReadTheSameHive) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    // `t` is captured by copy, because the loop goes on changing it while the threads run.
    threads.emplace_back([t] {
      std::u16string path = u"T\\" + std::u16string(1, static_cast<char16_t>(u'a' + t));
      HKEY key = nullptr;
      // An ASSERT here leaves only the thread's function, so the joins below still take place.
      ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, 0, nullptr, &key,
                                nullptr),
                kOk);
      for (DWORD i = 0; i < 20; ++i) {
        ASSERT_EQ(RegSetValueExW(key, u"n", 0, REG_DWORD, reinterpret_cast<BYTE*>(&i), 4), kOk);
        DWORD back = 99, size = 4;
        ASSERT_EQ(RegQueryValueExW(key, u"N", nullptr, nullptr, reinterpret_cast<BYTE*>(&back), &size),
                  kOk);
        // No other thread touches this key, so the number read must be the one just set.
        EXPECT_EQ(back, i);
      }
      RegCloseKey(key);
    });
  }
  for (auto& th : threads) th.join();
  // The threads saved over one another's files. The last save must hold everyone's work, so each
  // key reads back 19, the last number of its loop.
  platform::RegistryUnload();
  for (char16_t c : {u'a', u'b', u'c', u'd'}) {
    std::u16string path = u"T\\" + std::u16string(1, c);
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, 0, &key), kOk);
    EXPECT_EQ(Query(key, u"n"), std::vector<BYTE>({19, 0, 0, 0}));
    RegCloseKey(key);
  }
}

// Each text breaks one rule, and the result must be null rather than the part that could be read.
TEST(HiveText, MalformedTextsAreRefusedWhole) {
  const char* bad[] = {
      "",                                              // no header
      "qarn-registry 2\n",                             // another format
      "qarn-registry 1\nvalue \"x\" 4 hex:00\n",       // value before any key
      "qarn-registry 1\nkey \"A\\\\\\\\B\"\n",         // empty path part
      "qarn-registry 1\nkey \"A\"\nvalue \"x\" 4 hex:0\n",       // half a byte
      "qarn-registry 1\nkey \"A\"\nvalue \"x\" 4 hex:zz\n",      // not hex
      "qarn-registry 1\nkey \"A\"\nvalue \"x\" 4294967296 hex:\n",  // type beyond 32 bits
      "qarn-registry 1\nkey \"A\"\nvalue \"x\" 1 text:\"\\u12\"\n",  // short escape
      "qarn-registry 1\nkey \"A\"\nvalue \"x\" 1 text:\"\\n\"\n",    // unknown escape
      "qarn-registry 1\nkey \"A\"\nvalue \"x\" 1 text:\"open\n",     // unclosed quote
      "qarn-registry 1\nkey \"A\xC3\xA9\"\n",                        // raw 8-bit byte
      "qarn-registry 1\nkey \"A\" trailing\n",
      "qarn-registry 1\nkey \"A\"\nvalue \"x\" 4 hex:00\nvalue \"X\" 4 hex:01\n",  // same name twice
      "qarn-registry 1\nkeys \"A\"\n",
  };
  for (const char* text : bad) EXPECT_EQ(platform::registry::ReadHive(text), nullptr) << text;

  // One key line as deep as a key may lie reads; one level more does not.
  auto deep = [](std::size_t levels) {
    // The first level is already in the literal, so the loop adds `levels` - 1 more. In the text a
    // separator is two backslashes, as the path is quoted.
    std::string text = "qarn-registry 1\nkey \"k";
    for (std::size_t i = 1; i < levels; ++i) text += "\\\\k";
    return text + "\"\n";
  };
  // Both sides of the limit are tried, so a count that is off by one fails in either direction.
  EXPECT_NE(platform::registry::ReadHive(deep(platform::registry::kMaxKeyDepth)), nullptr);
  EXPECT_EQ(platform::registry::ReadHive(deep(platform::registry::kMaxKeyDepth + 1)), nullptr);
}

// The sample is already in the writer's own form: the root's line first, parents before children,
// lower-case hex digits and escapes only where needed. Any other valid form would be read but
// written back differently.
TEST(HiveText, WrittenTextReadsBackToTheSameText) {
  const std::string text =
      "qarn-registry 1\n"
      "key \"\"\n"
      "value \"\" 1 text:\"root default\\u0000\"\n"
      "key \"A\"\n"
      "key \"A\\\\B \\u00e9\"\n"
      "value \"q\\\"uote\\\\\" 7 text:\"x\\u0000\\u0000\"\n"
      "value \"odd\" 1 hex:414243\n"
      "key \"C\"\n";
  auto root = platform::registry::ReadHive(text);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(platform::registry::WriteHive(*root), text);
  // Keys missing from the text are made for their children.
  auto implied = platform::registry::ReadHive("qarn-registry 1\nkey \"X\\\\Y\"\n");
  ASSERT_NE(implied, nullptr);
  // The root and "X" come out with lines of their own, although the text named only the child.
  EXPECT_EQ(platform::registry::WriteHive(*implied), "qarn-registry 1\nkey \"\"\nkey \"X\"\nkey \"X\\\\Y\"\n");
}

}  // namespace

namespace {

// The same fixture on the desktop machine. The base constructor has emptied the state before the
// switch, and the base destructor sets the machine back to the handheld.
class DesktopRegistry : public Registry {
 protected:
  DesktopRegistry() { platform::SetRegistryMachine(platform::RegistryMachine::Desktop); }
};

TEST_F(DesktopRegistry, AccessRightsAreEnforced) {
  HKEY key = nullptr;
  // The start is a predefined root, which carries all rights, so the keys can be created. The
  // handle gets only the mask asked for.
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Vantrel\\QarnHH", 0, nullptr, 0,
                            KEY_READ | KEY_WRITE, nullptr, &key, nullptr),
            kOk);
  DWORD one = 1;
  EXPECT_EQ(RegSetValueExA(key, "Version", 0, REG_DWORD, reinterpret_cast<BYTE*>(&one), 4), kOk);
  RegCloseKey(key);

  const LONG denied = static_cast<LONG>(ERROR_ACCESS_DENIED);
  // Opened for reading only; each change through this handle must fail, although the hive itself
  // can be written.
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Vantrel\\QarnHH", 0, KEY_READ, &key), kOk);
  EXPECT_EQ(RegSetValueExA(key, "Version", 0, REG_DWORD, reinterpret_cast<BYTE*>(&one), 4), denied);
  EXPECT_EQ(RegDeleteValueA(key, "Version"), denied);
  HKEY sub = nullptr;
  // Asking for full access to the new key does not help: the right to create is taken from the
  // handle passed in.
  EXPECT_EQ(RegCreateKeyExA(key, "PalmOS", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr), denied);
  RegCloseKey(key);

  // A user without write access to the machine hive reads it and nothing more.
  platform::SetRegistryReadOnly(HKEY_LOCAL_MACHINE, true);
  // The key exists and nothing would be created; the write rights in the mask alone cause the
  // refusal.
  EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Vantrel\\QarnHH", 0, nullptr, 0,
                            KEY_READ | KEY_WRITE, nullptr, &key, nullptr),
            denied);
  EXPECT_EQ(key, nullptr);
  // Here the mask is harmless, but the last key is missing and would have to be created.
  EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Vantrel\\QarnHH\\WinCE", 0, nullptr, 0,
                            KEY_READ, nullptr, &key, nullptr),
            denied);
  // An existing key with a read mask is the one combination that works on a read-only hive.
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Vantrel\\QarnHH", 0, nullptr, 0, KEY_READ,
                            nullptr, &key, nullptr),
            kOk);
  DWORD version = 0, size = 4;
  EXPECT_EQ(RegQueryValueExA(key, "Version", nullptr, nullptr, reinterpret_cast<BYTE*>(&version), &size),
            kOk);
  EXPECT_EQ(version, 1u);
  RegCloseKey(key);
  // A root has every right on its handle, so it is the hive's flag that stops the change.
  EXPECT_EQ(RegSetValueExA(HKEY_LOCAL_MACHINE, "x", 0, REG_DWORD, reinterpret_cast<BYTE*>(&one), 4), denied);
  // The user's own hive stays writable.
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Vantrel\\QarnHH", 0, nullptr, 0,
                            KEY_READ | KEY_WRITE, nullptr, &key, nullptr),
            kOk);
  RegCloseKey(key);
}

TEST_F(Registry, TheHandheldIgnoresAccessMasks) {
  HKEY key = Create(HKEY_CURRENT_USER, u"QarnHH\\GPS");
  RegCloseKey(key);
  // The same mask that stops RegSetValueExA on the desktop; here the value is set all the same.
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"QarnHH\\GPS", 0, KEY_READ, &key), kOk);
  DWORD one = 1;
  EXPECT_EQ(RegSetValueExW(key, u"ComPort", 0, REG_DWORD, reinterpret_cast<BYTE*>(&one), 4), kOk);
  RegCloseKey(key);
}

}  // namespace

namespace {

TEST_F(DesktopRegistry, ClassesRootIsTheMachinesSoftwareClasses) {
  EXPECT_EQ(platform::RegistryHivePath(HKEY_CLASSES_ROOT), platform::RegistryHivePath(HKEY_LOCAL_MACHINE));
  HKEY key = nullptr;
  // The classes key itself is not there yet. It is made in memory on the way, so the call fails
  // for the missing child and not for its parents.
  EXPECT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, "Qarn.Thing", 0, KEY_READ, &key), kNotFound);
  ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, "Qarn.Thing\\CLSID", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                            nullptr),
            kOk);
  // A null name sets the key's default value. The size of 4 counts the three characters and the
  // terminator.
  EXPECT_EQ(RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>("{X}"), 4), kOk);
  RegCloseKey(key);
  // Read through the machine root, and from the hive file after a reload.
  platform::RegistryUnload();
  // The other root, with its path in lower case, must lead to the key that was made through the
  // classes root.
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "software\\classes\\Qarn.Thing\\CLSID", 0, KEY_READ, &key), kOk);
  char text[8] = {};
  DWORD size = sizeof text;
  EXPECT_EQ(RegQueryValueExA(key, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size), kOk);
  EXPECT_STREQ(text, "{X}");
  RegCloseKey(key);
  // In the file the key stands under its full path in the machine hive; nothing in it tells which
  // root was used.
  EXPECT_NE(Slurp(platform::RegistryHivePath(HKEY_LOCAL_MACHINE)).find("key \"Software\\\\Classes\\\\Qarn.Thing\\\\CLSID\""),
            std::string::npos);
  EXPECT_EQ(RegDeleteKeyA(HKEY_CLASSES_ROOT, "Qarn.Thing"), kOk);
  // Deleting through one root is seen at once through the other, since both use the same tree in
  // memory.
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Classes\\Qarn.Thing", 0, KEY_READ, &key), kNotFound);
  EXPECT_EQ(RegCloseKey(HKEY_CLASSES_ROOT), kOk);
  // It shares the machine hive's rights.
  platform::SetRegistryReadOnly(HKEY_LOCAL_MACHINE, true);
  EXPECT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, "Qarn.Other", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            static_cast<LONG>(ERROR_ACCESS_DENIED));
}

}  // namespace
