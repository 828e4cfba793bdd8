/*
 * Checks the handheld export settings object against a file-backed registry that lives in a
 * temporary directory. Helpers write, read and delete raw registry values without going through
 * that object, so each side can be checked against the other. The largest test crosses a table of
 * accessors with device kinds and registry states and works out the expected answer from which
 * keys are open. The smaller tests cover creation, fallbacks, parsing, length limits, writes and
 * key replacement. Registry contents, the read-only flag and the count of open keys are
 * process-wide state, so the order of seeding, flag changes and object construction matters
 * throughout.
 */
#include "handheld/handheldsettings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "testing/tempdir.h"

namespace {

// Used under both HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER. The settings object opens its machine
// keys without being told a path, so this and the next two constants have to match the paths it
// uses itself.
constexpr const char* kMachine = "Software\\Vantrel\\QarnHH";
constexpr const char* kPalm = "Software\\Vantrel\\QarnHH\\PalmOS";
constexpr const char* kWinCE = "Software\\Vantrel\\QarnHH\\WinCE";
// Unlike the three paths above, this one reaches the settings object only through SetComponentKey,
// so a test chooses whether component values can be read.
constexpr const char* kComponent = "Software\\Vantrel\\QarnHH\\KelvoExport";

// Drops the loaded registry and then deletes both hive files, so the next registry call starts
// from empty hives. Tests that loop need this between rounds, because the fixture supplies a new
// directory only once per test. Removing a file that does not exist is no error.
void Forget() {
  platform::RegistryUnload();
  std::filesystem::remove(platform::RegistryHivePath(HKEY_LOCAL_MACHINE));
  std::filesystem::remove(platform::RegistryHivePath(HKEY_CURRENT_USER));
}

// Creates the key, with any missing parents, when it is not there yet. A failed ASSERT leaves only
// this helper: the test is marked as failed, but its body runs on after the call.
void SetRaw(HKEY root, const char* path, const char* name, DWORD type, const void* data, DWORD size) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(root, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr), 0) << path;
  ASSERT_EQ(RegSetValueExA(key, name, 0, type, static_cast<const BYTE*>(data), size), 0) << name;
  RegCloseKey(key);
}
void SetNumber(HKEY root, const char* path, const char* name, std::uint32_t v) {
  // Stores the four bytes as they lie in memory, so the number 7 becomes 07 00 00 00 on a
  // little-endian machine.
  SetRaw(root, path, name, REG_DWORD, &v, 4);
}
void SetText(HKEY root, const char* path, const char* name, const std::string& text) {
  // The extra byte stores the terminating zero, so a text of 255 characters takes 256 bytes in the
  // registry. Length tests below count on this.
  SetRaw(root, path, name, REG_SZ, text.c_str(), static_cast<DWORD>(text.size() + 1));
}
// A missing key or value is fine: tests call this to make sure a value is gone, whether or not an
// earlier round stored it.
void Delete(HKEY root, const char* path, const char* name) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(root, path, 0, KEY_ALL_ACCESS, &key) != 0) return;
  RegDeleteValueA(key, name);
  RegCloseKey(key);
}
// Opens rather than creates, so asking about a key cannot bring it into being. The handle is
// closed at once and does not disturb the open-key counts.
bool HasKey(HKEY root, const char* path) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(root, path, 0, KEY_READ, &key) != 0) return false;
  RegCloseKey(key);
  return true;
}
// The raw bytes and type of a value, or "missing".
std::string Raw(HKEY root, const char* path, const char* name, DWORD* type = nullptr) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(root, path, 0, KEY_READ, &key) != 0) return "missing";
  // The first query passes no buffer and only learns the size; the second fetches the bytes. A
  // stored value of size zero therefore gives an empty string, which differs from "missing".
  DWORD size = 0;
  std::string out = "missing";
  if (RegQueryValueExA(key, name, nullptr, type, nullptr, &size) == 0) {
    out.assign(size, '\0');
    RegQueryValueExA(key, name, nullptr, type, reinterpret_cast<BYTE*>(out.data()), &size);
  }
  RegCloseKey(key);
  return out;
}
// Reads the hive as stored on disk, in binary mode so that no bytes are translated. A file that
// cannot be opened gives an empty string.
std::string HiveText(HKEY root) {
  std::ifstream in(platform::RegistryHivePath(root), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A fresh desktop registry for each test.
class Settings : public ::testing::Test {
 protected:
  // Has to stay declared before env, whose initializer calls root.str(). Members are destroyed in
  // reverse, so the variable's scope ends before the directory's.
  testing_support::TempDir root;
  testing_support::ScopedEnv env{"QARN_DESKTOP_ROOT", root.str()};

  // The registry is unloaded after the switch so that nothing loaded by an earlier test is carried
  // into this test's directory.
  Settings() {
    platform::SetRegistryMachine(platform::RegistryMachine::Desktop);
    platform::RegistryUnload();
  }
  // This body runs before the members are destroyed, so the registry is unloaded while the
  // directory and the environment variable still exist. The Handheld machine is left selected for
  // whatever runs next.
  ~Settings() override {
    platform::RegistryUnload();
    platform::SetRegistryMachine(platform::RegistryMachine::Handheld);
  }
};

// --- The table: accessor x device kind x state ---------------------------------------

enum class Home { Machine, Component, Device, PalmOnly };
enum class Form { Number, Text };

// A value seeded in the hive: in the machine key, the component key, or
// each device key (Palm OS value, Windows CE value).
struct Seed {
  Home home;
  const char* name;
  Form form;
  std::size_t bytes;  // the text buffer the accessors read it into
  std::string palm;   // the value (machine or component: the one value)
  // Used only for Home::Device seeds. An empty text here or in palm means that nothing is stored
  // in that key, as with HotSyncOptions, which only the Palm OS key gets.
  std::string wince;
};

// The two device keys get different values wherever both are seeded, so reading the wrong key
// shows up as a wrong result. Each text is short enough for its buffer; Store builds the oversized
// ones from the bytes field.
const std::vector<Seed>& Seeds() {
  static const std::vector<Seed> seeds = {
      {Home::Machine, "ExportDevice", Form::Number, 0, "1234", ""},
      {Home::Machine, "PDAType", Form::Number, 0, "1235", ""},
      {Home::Component, "productID", Form::Number, 0, "4321", ""},
      {Home::Component, "DebugFlag", Form::Number, 0, "8253", ""},
      {Home::Component, "MajorMode", Form::Number, 0, "4322", ""},
      {Home::Component, "ModeSwitch", Form::Number, 0, "4323", ""},
      {Home::Component, "ExchangeOption", Form::Number, 0, "4324", ""},
      {Home::Component, "lastform", Form::Number, 0, "4325", ""},
      {Home::Component, "NoKelvoMessageDisplay", Form::Number, 0, "4326", ""},
      {Home::Component, "ShowMag12RouteOnlyMsg", Form::Number, 0, "4327", ""},
      {Home::Component, "DisableLargeMapPerformanceWarning", Form::Number, 0, "4328", ""},
      {Home::Component, "SinglePackageSelectionMode", Form::Number, 0, "4329", ""},
      {Home::Component, "UIStyle_ViewSaved", Form::Number, 0, "4330", ""},
      {Home::Component, "GridSize1", Form::Text, 512, "12.25", ""},
      {Home::Component, "GridMaxMag1", Form::Text, 512, "20", ""},
      {Home::Component, "GridMinMag1", Form::Text, 512, "3", ""},
      {Home::Component, "Grid1BoundingRect0", Form::Text, 512, "45,-70,44,-69", ""},
      {Home::Component, "types", Form::Text, 512, "3;A,2,B,8,C,16", ""},
      {Home::Device, "DefaultTileWidth", Form::Number, 0, "321", "654"},
      {Home::Device, "DefaultTileHeight", Form::Number, 0, "322", "655"},
      {Home::Device, "BitDepth", Form::Number, 0, "1", "16"},
      {Home::Device, "RasCompression", Form::Number, 0, "323", "656"},
      {Home::Device, "HotSyncOptions", Form::Number, 0, "324", ""},
      {Home::Device, "SyncOptions", Form::Number, 0, "", "657"},
      {Home::Device, "Version", Form::Number, 0, "2000", "250"},
      {Home::Device, "ColorMagMap", Form::Text, 260, "1,2,3,,", "4,5,6,,"},
      {Home::Device, "BWFeatureTable", Form::Text, 260, "palm-bw", "wince-bw"},
      {Home::Device, "ColorFeatureTable", Form::Text, 260, "palm-colour", "wince-colour"},
      {Home::Device, "DatabasePath", Form::Text, 260, "C:\\Palm", "C:\\CE"},
      {Home::Device, "LastName", Form::Text, 32, "Palm map", "CE map"},
      {Home::Device, "LogFileName", Form::Text, 256, "gps.log", "ce.log"},
      {Home::Device, "MarkFileName", Form::Text, 256, "marks.pdb", "marks.fes"},
      {Home::PalmOnly, "RouteTransferDir", Form::Text, 260, "C:\\Routes", ""},
  };
  return seeds;
}

// The first four states change what is stored. The last two store whole values and instead limit
// what the settings object can open: no write access to the machine hive, or SetComponentKey not
// called.
enum class State { Present, Absent, WrongSize, Unterminated, ReadOnlyMachine, NoComponentKey };
const char* StateName(State s) {
  switch (s) {
    case State::Present: return "present";
    case State::Absent: return "absent";
    case State::WrongSize: return "wrong size";
    case State::Unterminated: return "unterminated";
    case State::ReadOnlyMachine: return "HKLM read-only";
    case State::NoComponentKey: return "no component key";
  }
  return "?";
}

// Stores one value as the state asks: whole; numbers of 2 bytes and texts
// one byte too long for their buffer; numbers of 8 bytes and texts that
// fill their buffer without a zero.
void Store(HKEY root, const char* path, const Seed& seed, const std::string& value, State state) {
  // An empty text marks a value that this key does not have, so nothing is written in any state.
  if (value.empty()) return;
  if (seed.form == Form::Number) {
    const std::uint32_t v = static_cast<std::uint32_t>(std::stoul(value));
    // Low byte first, with the low half repeated after the first four bytes. 1234 is 0x04D2 and
    // gives D2 04 00 00 D2 04 00 00, so a reader that ignored the size could still see 1234 in the
    // 2-byte or 8-byte form and would fail the expected default.
    const BYTE b[8] = {static_cast<BYTE>(v), static_cast<BYTE>(v >> 8), static_cast<BYTE>(v >> 16),
                       static_cast<BYTE>(v >> 24), static_cast<BYTE>(v), static_cast<BYTE>(v >> 8), 0, 0};
    if (state == State::WrongSize) SetRaw(root, path, seed.name, REG_DWORD, b, 2);
    else if (state == State::Unterminated) SetRaw(root, path, seed.name, REG_BINARY, b, 8);
    else SetRaw(root, path, seed.name, REG_DWORD, b, 4);
    return;
  }
  // For a 512-byte buffer the wrong size is 512 letters plus the zero, 513 bytes in all. The
  // unterminated form is exactly 512 letters: the data fits, but no room is left for a zero.
  if (state == State::WrongSize) SetText(root, path, seed.name, std::string(seed.bytes, 'w'));
  else if (state == State::Unterminated)
    SetRaw(root, path, seed.name, REG_SZ, std::string(seed.bytes, 'u').data(), static_cast<DWORD>(seed.bytes));
  else SetText(root, path, seed.name, value);
}

void SeedAll(State state) {
  // Not even the keys are made here. The machine keys that the accessors then read come from
  // constructing the settings object.
  if (state == State::Absent) return;
  for (const Seed& s : Seeds()) {
    switch (s.home) {
      case Home::Machine: Store(HKEY_LOCAL_MACHINE, kMachine, s, s.palm, state); break;
      case Home::Component: Store(HKEY_LOCAL_MACHINE, kComponent, s, s.palm, state); break;
      case Home::PalmOnly: Store(HKEY_LOCAL_MACHINE, kPalm, s, s.palm, state); break;
      case Home::Device:
        // One seed fills both device keys under the same value name; Store skips the side whose
        // text is empty.
        Store(HKEY_LOCAL_MACHINE, kPalm, s, s.palm, state);
        Store(HKEY_LOCAL_MACHINE, kWinCE, s, s.wince, state);
        break;
    }
  }
}

// What an accessor needs open to read its stored value.
enum class Needs { MachineKey, ComponentKey, MachineKeys, ComponentAndDevice, PalmKey };

// One row of the table. get receives the device argument as a caller would pass it, possibly -1,
// while stored and fallback receive the kind it resolves to. All three give text, so numbers,
// flags, paths and rectangles can be compared in the same way.
struct Accessor {
  const char* label;
  Needs needs;
  std::function<std::string(HandheldSettings&, int device)> get;
  std::function<std::string(int kind)> stored;                      // read when the value is there
  std::function<std::string(int kind, bool machineKeys)> fallback;  // read otherwise
};

std::string Num(int v) { return std::to_string(v); }
// Makes a fallback that ignores both the kind and whether the machine keys are open. Same does the
// equivalent for the stored side, which takes only the kind.
auto Fixed(std::string s) {
  return [s](int, bool) { return s; };
}
auto Same(std::string s) {
  return [s](int) { return s; };
}
// Any kind other than 1 gets the Windows CE text. That is enough because the rows using it need an
// open device key, so stored is called only for kinds 1 and 4.
auto PerDevice(std::string palm, std::string wince) {
  return [palm, wince](int kind) { return kind == 1 ? palm : wince; };
}
// The array size is taken from the argument, which bounds the search for the zero. A buffer
// without one is returned whole with a marker appended, so a missing terminator becomes a visible
// mismatch instead of a read past the end.
template <std::size_t N>
std::string Text(const char (&buffer)[N]) {
  return std::string(buffer, ::strnlen(buffer, N)) + (::strnlen(buffer, N) == N ? "<unterminated>" : "");
}

// Builds the rows that EveryAccessorForEveryKindAndState walks. Each row's stored text must agree
// with the value under the matching name in Seeds, so the two tables have to be changed together.
std::vector<Accessor> Accessors() {
  using HS = HandheldSettings;
  auto text = [](void (HS::*get)(char*, int), std::size_t) {
    return [get](HS& s, int d) {
      char buffer[kSettingsPathBytes];
      // The fill leaves no zero anywhere, so the row passes only if the accessor writes a
      // terminated text, for its default as well as for a stored value.
      std::memset(buffer, 'x', sizeof buffer);
      (s.*get)(buffer, d);
      return Text(buffer);
    };
  };
  // For paths that may be left alone. Without a usable folder and name the log path leaves the
  // buffer as it was. The mark path is still joined from empty parts while the machine keys are
  // open, giving a lone backslash, and is left alone only when they are not.
  auto unchangedText = [](void (HS::*get)(char*, int)) {
    return [get](HS& s, int d) {
      char buffer[kSettingsPathBytes] = "unchanged";
      (s.*get)(buffer, d);
      return Text(buffer);
    };
  };
  // The stored text is what the accessor returns, not always what the hive holds: the four flags
  // from ShowMag12RouteOnlyMsg to UIStyleViewSaved are seeded with 4327 to 4330 and expected as 1,
  // since any of these nonzero numbers reads as set.
  auto component = [](const char* label, int (HS::*get)(), const char* stored, const char* fallback = "0") {
    return Accessor{label, Needs::ComponentKey, [get](HS& s, int) { return Num((s.*get)()); }, Same(stored),
                    Fixed(fallback)};
  };
  // One fallback serves both device kinds, an unknown kind and closed machine keys. Accessors
  // whose default depends on these, such as GetRasCompression, have their own rows instead.
  auto device = [](const char* label, int (HS::*get)(int), std::string palm, std::string wince, int fallback) {
    return Accessor{label, Needs::MachineKeys, [get](HS& s, int d) { return Num((s.*get)(d)); },
                    PerDevice(palm, wince), Fixed(Num(fallback))};
  };
  return {
      {"ExportDevice", Needs::MachineKey, [](HS& s, int) { return Num(s.GetExportDevice()); }, Same("1234"),
       Fixed("0")},
      {"PDAType", Needs::MachineKey, [](HS& s, int) { return Num(s.GetPDAType()); }, Same("1235"), Fixed("0")},
      component("ProductID", &HS::GetProductID, "4321"),
      component("DebugFlag", &HS::GetDebugFlag, "8253"),
      component("MajorMode", &HS::GetMajorMode, "4322"),
      component("ModeSwitch", &HS::GetModeSwitch, "4323"),
      component("ExchangeOption", &HS::GetExchangeOption, "4324"),
      component("LastForm", &HS::GetLastForm, "4325"),
      component("NoKelvoMessageDisplay", &HS::GetNoKelvoMessageDisplay, "4326"),
      component("ShowMag12RouteOnlyMsg", &HS::GetShowMag12RouteOnlyMsg, "1"),
      component("DisableLargeMapPerformanceWarning", &HS::GetDisableLargeMapPerformanceWarning, "1"),
      component("SinglePackageSelectionMode", &HS::GetSinglePackageSelectionMode, "1"),
      component("UIStyleViewSaved", &HS::GetUIStyleViewSaved, "1"),
      {"GridSize", Needs::ComponentKey,
       [](HS& s, int) {
         // %g drops trailing zeros, so the expected texts can be written simply as 12.25 and 7.5.
         char t[32];
         std::snprintf(t, sizeof t, "%g", s.GetGridSize(1));
         return std::string(t);
       },
       Same("12.25"), Fixed("7.5")},
      {"GridMaxMag", Needs::ComponentKey, [](HS& s, int) { return Num(s.GetGridMaxMag(1)); }, Same("20"),
       Fixed("16")},
      {"GridMinMag", Needs::ComponentKey, [](HS& s, int) { return Num(s.GetGridMinMag(1)); }, Same("3"),
       Fixed("4")},
      {"GridBoundingRect", Needs::ComponentKey,
       [](HS& s, int) {
         // Starting from zeros shows that a failed call also writes its outputs: the expected
         // fallback is the whole world, 90 -180 -90 180, after a result of 0.
         double n = 0, w = 0, so = 0, e = 0;
         const bool ok = s.GetGridBoundingRect(1, 0, &n, &w, &so, &e);
         char t[96];
         std::snprintf(t, sizeof t, "%d %g %g %g %g", ok, n, w, so, e);
         return std::string(t);
       },
       Same("1 45 -70 44 -69"), Fixed("0 90 -180 -90 180")},
      {"Types", Needs::ComponentKey,
       [](HS& s, int) {
         char t[kSettingsTypesBytes];
         // Filled for the same reason as in the text helper: the default list has to arrive with
         // its own terminator.
         std::memset(t, 'x', sizeof t);
         s.GetTypes(t);
         return Text(t);
       },
       Same("3;A,2,B,8,C,16"), Fixed("2;Map,4,Directions,1")},
      {"TypesMask", Needs::ComponentKey, [](HS& s, int) { return Num(static_cast<int>(s.GetTypesMask())); },
       Same("26"), Fixed("5")},
      device("DefaultTileWidth", &HS::GetDefaultTileWidth, "321", "654", 256),
      device("DefaultTileHeight", &HS::GetDefaultTileHeight, "322", "655", 256),
      device("BitDepth", &HS::GetBitDepth, "1", "16", 8),
      {"RasCompression", Needs::MachineKeys, [](HS& s, int d) { return Num(s.GetRasCompression(d)); },
       PerDevice("323", "656"),
       [](int kind, bool machineKeys) { return !machineKeys ? "0" : kind == 1 ? "8" : kind == 4 ? "7" : "0"; }},
      device("SyncOptions", &HS::GetSyncOptions, "324", "657", 3),
      device("Version", &HS::GetVersion, "2000", "250", 110),
      {"SupportsLongNames", Needs::MachineKeys, [](HS& s, int d) { return Num(s.SupportsLongNames(d)); },
       PerDevice("1", "0"), Fixed("0")},
      {"SupportsColor", Needs::MachineKeys, [](HS& s, int d) { return Num(s.SupportsColor(d)); },
       PerDevice("1", "1"), [](int kind, bool) { return kind == 4 ? "1" : "0"; }},
      {"ColorMagMap", Needs::ComponentAndDevice, text(&HS::GetColorMagMap, 260), PerDevice("1,2,3,,", "4,5,6,,"),
       Fixed("0,31,0,,")},
      {"BWFeatureTable", Needs::ComponentAndDevice, text(&HS::GetBWFeatureTable, 260),
       PerDevice("palm-bw", "wince-bw"), Fixed("5")},
      {"ColorFeatureTable", Needs::ComponentAndDevice, text(&HS::GetColorFeatureTable, 260),
       PerDevice("palm-colour", "wince-colour"), Fixed("1")},
      {"DatabasePath", Needs::MachineKeys, text(&HS::GetDatabasePath, 260), PerDevice("C:\\Palm", "C:\\CE"),
       Fixed("")},
      {"LastName", Needs::ComponentAndDevice,
       [](HS& s, int d) {
         char t[kSettingsLastNameBytes];
         // This buffer is smaller than the path buffers, so the accessor is tested at the size
         // callers are meant to give it.
         std::memset(t, 'x', sizeof t);
         s.GetLastName(t, d);
         return Text(t);
       },
       PerDevice("Palm map", "CE map"), Fixed("Exported Map")},
      {"LogFilePath", Needs::MachineKeys, unchangedText(&HS::GetLogFilePath),
       PerDevice("C:\\Palm\\gps.log", "C:\\CE\\ce.log"), Fixed("unchanged")},
      {"MarkFilePath", Needs::MachineKeys, unchangedText(&HS::GetMarkFilePath),
       PerDevice("C:\\Palm\\marks.pdb", "C:\\CE\\marks.fes"),
       [](int, bool machineKeys) { return machineKeys ? "\\" : "unchanged"; }},
      {"PalmOSText", Needs::PalmKey,
       [](HS& s, int) {
         // A failed read must return false and also leave the caller's text untouched, so the
         // result and the buffer are compared together.
         char t[kSettingsPathBytes] = "unchanged";
         const bool ok = s.GetPalmOSText("RouteTransferDir", t);
         return Num(ok) + " " + Text(t);
       },
       Same("1 C:\\Routes"), Fixed("0 unchanged")},
      {"HasPalmOSVersion", Needs::PalmKey, [](HS& s, int) { return Num(s.HasPalmOSVersion()); }, Same("1"),
       Fixed("0")},
  };
}

// device is the argument handed to the accessors, where -1 asks for the current device.
// currentdevice is what the component key holds at that time.
struct Kind {
  const char* label;
  int device;
  int currentdevice;  // -100: no value
};

// Runs the whole accessor table for 6 states and 7 kinds, with a new settings object for each of
// the 42 pairs. The expected text is derived from a few flags rather than listed for each
// combination.
TEST_F(Settings, EveryAccessorForEveryKindAndState) {
  const Kind kinds[] = {
      {"1", 1, -100},  {"4", 4, -100},   {"-1 (current 1)", -1, 1},      {"-1 (current 4)", -1, 4},
      {"-1 (no current)", -1, -100}, {"2", 2, -100}, {"0", 0, -100},
  };
  const State states[] = {State::Present,      State::Absent,          State::WrongSize,
                          State::Unterminated, State::ReadOnlyMachine, State::NoComponentKey};
  const std::vector<Accessor> accessors = Accessors();
  for (State state : states) {
    // Values from the previous state would otherwise survive, and Absent would find them.
    Forget();
    SeedAll(state);
    for (const Kind& kind : kinds) {
      // Written apart from the seeds and always as a whole number, so resolving -1 works even when
      // every seeded value is absent or malformed.
      if (kind.currentdevice == -100) Delete(HKEY_LOCAL_MACHINE, kComponent, "currentdevice");
      else SetNumber(HKEY_LOCAL_MACHINE, kComponent, "currentdevice", static_cast<std::uint32_t>(kind.currentdevice));
      // The flag has to be set after the write above, which needs access, and before the
      // construction below, which is where the machine keys are opened.
      if (state == State::ReadOnlyMachine) platform::SetRegistryReadOnly(HKEY_LOCAL_MACHINE, true);

      HandheldSettings settings;
      if (state != State::NoComponentKey) settings.SetComponentKey(kComponent);
      const bool machineKeys = state != State::ReadOnlyMachine;
      // Without write access SetComponentKey fails too, so a read-only machine hive closes both
      // kinds of key.
      const bool componentKey = machineKeys && state != State::NoComponentKey;
      ASSERT_EQ(settings.HasMachineKeys(), machineKeys);
      ASSERT_EQ(settings.HasComponentKey(), componentKey);
      // An explicit kind is kept as it is, even 2 or 0. With -1 and a stored current device of 4
      // this gives 4; with no such value, or no component key to read it from, it gives 0, which
      // selects no device key.
      const int resolved =
          kind.device != -1 ? kind.device : (componentKey && kind.currentdevice != -100 ? kind.currentdevice : 0);
      EXPECT_EQ(settings.GetCurrentDevice(), componentKey && kind.currentdevice != -100 ? kind.currentdevice : 0);
      const bool device = resolved == 1 || resolved == 4;
      // In the read-only state the values are stored whole as well, but no key is open to read
      // them, so counting them as not there changes nothing.
      const bool there = state == State::Present || state == State::NoComponentKey;

      for (const Accessor& a : accessors) {
        bool open = false;
        // Device values need a kind of 1 or 4 in addition to open keys. Some of them also need the
        // component key, even when the caller names the device directly.
        switch (a.needs) {
          case Needs::MachineKey:
          case Needs::PalmKey: open = machineKeys; break;
          case Needs::ComponentKey: open = componentKey; break;
          case Needs::MachineKeys: open = machineKeys && device; break;
          case Needs::ComponentAndDevice: open = componentKey && device; break;
        }
        // DefaultTileWidth for -1 with current device 4 expects 654 when present and 256 when its
        // size is wrong. Without the component key -1 resolves to 0 and expects 256, while an
        // explicit 1 still expects 321.
        const std::string expected = there && open ? a.stored(resolved) : a.fallback(resolved, machineKeys);
        EXPECT_EQ(a.get(settings, kind.device), expected)
            << a.label << ", device " << kind.label << ", " << StateName(state);
      }
      // The next round has to write or delete currentdevice before it constructs its own object.
      platform::SetRegistryReadOnly(HKEY_LOCAL_MACHINE, false);
    }
  }
}

// --- The remaining cases ----------------------------------------------------------------

TEST_F(Settings, ConstructionCreatesTheThreeMachineKeysEmpty) {
  {
    HandheldSettings settings;
    EXPECT_TRUE(settings.HasMachineKeys());
    EXPECT_FALSE(settings.HasComponentKey());
    // Reading a default here also sets up the last check of this test: defaults must be returned
    // without being written to the hive.
    EXPECT_EQ(settings.GetBitDepth(1), 8);
    EXPECT_EQ(settings.GetRasCompression(4), 7);
    EXPECT_EQ(settings.GetSyncOptions(1), 3);
    char name[kSettingsLastNameBytes];
    settings.GetLastName(name, 1);
    EXPECT_STREQ(name, "Exported Map");
    // Starts as "x", so the empty result shows that the accessor wrote a terminator.
    char path[kSettingsPathBytes] = "x";
    settings.GetDatabasePath(path, 1);
    EXPECT_STREQ(path, "");
  }
  EXPECT_EQ(platform::RegistryOpenKeyCount(), 0u) << "every key closed with the object";
  // Done after the object is gone and before the hive file is read as text.
  platform::RegistryUnload();
  const std::string hive = HiveText(HKEY_LOCAL_MACHINE);
  // The hive file doubles its backslashes, hence four in the source for each one in a path. The
  // closing quote ends the name, so the entry for PalmOS cannot pass for its parent key.
  for (const char* key : {"Software\\\\Vantrel\\\\QarnHH\"", "QarnHH\\\\PalmOS\"", "QarnHH\\\\WinCE\""})
    EXPECT_NE(hive.find(key), std::string::npos) << key << " in\n" << hive;
  EXPECT_EQ(hive.find("value"), std::string::npos) << "the keys hold no values:\n" << hive;
}

// With no component key -1 resolves to kind 0. Reads then give defaults, and writes have no device
// key to go to; they must not fall through to either one.
TEST_F(Settings, WithoutAComponentKeyTheCurrentDeviceReadsDefaultsAndWritesNothing) {
  HandheldSettings settings;
  EXPECT_EQ(settings.GetDefaultTileWidth(-1), 256);
  settings.SetBitDepth(1, -1);
  settings.SetCurrentDevice(1);
  EXPECT_EQ(Raw(HKEY_LOCAL_MACHINE, kPalm, "BitDepth"), "missing");
  EXPECT_EQ(Raw(HKEY_LOCAL_MACHINE, kWinCE, "BitDepth"), "missing");
  EXPECT_EQ(HiveText(HKEY_LOCAL_MACHINE).find("value"), std::string::npos);
}

TEST_F(Settings, ExportDeviceFallsBackToTheCurrentUser) {
  {
    // A single call covers both steps of the lookup: the machine key has no value, and the key
    // under the current user does not exist yet.
    HandheldSettings settings;
    EXPECT_EQ(settings.GetExportDevice(), 0) << "in neither";
  }
  EXPECT_TRUE(HasKey(HKEY_CURRENT_USER, kMachine)) << "the user's key is made when missing";
  EXPECT_EQ(platform::RegistryOpenKeyCount(), 0u) << "and closed again";

  SetNumber(HKEY_CURRENT_USER, kMachine, "ExportDevice", 4);
  HandheldSettings settings;
  EXPECT_EQ(settings.GetExportDevice(), 4) << "only under the current user";
  // Written while settings is already alive, so the next check also shows that the value is not
  // kept from construction or from the earlier call.
  SetNumber(HKEY_LOCAL_MACHINE, kMachine, "ExportDevice", 5);
  EXPECT_EQ(settings.GetExportDevice(), 5) << "the machine's value comes first, read at the call";
  platform::SetRegistryReadOnly(HKEY_LOCAL_MACHINE, true);
  // A second object is needed because the keys are opened at construction; the first one opened
  // its keys before the hive became read-only.
  HandheldSettings user;
  EXPECT_FALSE(user.HasMachineKeys());
  EXPECT_EQ(user.GetExportDevice(), 4) << "a user without write access still finds the own value";
}

// Four-byte REG_DWORD data is read as a number. Text is read as decimal digits, including
// REG_BINARY data that holds a terminated text, and text that is no number gives 0.
TEST_F(Settings, PDATypeIsANumberOrDecimalText) {
  HandheldSettings settings;
  struct Case {
    DWORD type;
    // Data with zeros inside is built with an explicit length, since a plain literal would be cut
    // at its first zero.
    std::string data;
    int result;
  } cases[] = {
      {REG_DWORD, std::string("\x07\0\0\0", 4), 7},
      {REG_SZ, "42", 42},
      {REG_SZ, "x", 0},
      {REG_BINARY, std::string("12\0", 3), 12},
      {REG_SZ, std::string(255, '9'), 2147483647},  // held to the int range
      {REG_SZ, std::string(256, '9'), 0},           // no room for the zero
      {REG_DWORD, std::string("\x07\0", 2), 0},
  };
  for (const auto& c : cases) {
    // REG_SZ rows also store the zero that c_str() supplies. 255 digits thus take 256 bytes and
    // are accepted, while 256 digits take 257 and are not. The other types store exactly the bytes
    // given.
    const DWORD size = static_cast<DWORD>(c.data.size() + (c.type == REG_SZ ? 1 : 0));
    SetRaw(HKEY_LOCAL_MACHINE, kMachine, "PDAType", c.type, c.data.c_str(), size);
    EXPECT_EQ(settings.GetPDAType(), c.result) << c.type << " " << c.data.size();
  }
}

// The text is a count, a semicolon and then pairs of name and bit value, whose values are
// combined: 4 and 1 give 5. The count limits the pairs, so "1;Map,4" reads one pair and a count of
// zero or below reads none.
TEST_F(Settings, TypesMask) {
  HandheldSettings settings;
  settings.SetComponentKey(kComponent);
  struct Case {
    const char* types;
    std::uint32_t mask;
  } cases[] = {
      {"2;Map,4,Directions,1", 5},
      {"1;Map,4", 4},
      {"3;Map,4", 4},                        // missing pairs count 0
      {"2;Map,,Directions,1", 1},            // an empty bit value counts 0
      {"2;,4,,1", 5},                        // empty names are still names
      {"2147483648;Map,4,Directions,1", 5},  // a huge count stops with the pairs
      {"2", 0},                              // no ';': no pairs
      {"0;Map,4", 0},
      {"-3;Map,4", 0},
      {"", 0},
  };
  for (const auto& c : cases) {
    SetText(HKEY_LOCAL_MACHINE, kComponent, "types", c.types);
    EXPECT_EQ(settings.GetTypesMask(), c.mask) << c.types;
  }
}

// Below 1000 the major version is the hundreds digit, so 999 gives 9; from 1000 on it is the
// thousands, so 1000 gives 1. Long names begin at 1000, while Palm OS colour needs a major version
// of 2. That is why 999 has colour but no long names, and 1000 the reverse.
TEST_F(Settings, VersionsGiveLongNamesAndColour) {
  HandheldSettings settings;
  struct Case {
    std::uint32_t version;
    int major;
    bool longNames, palmColour;
  } cases[] = {
      {110, 1, false, false}, {210, 2, false, true}, {999, 9, false, true},
      {1000, 1, true, false}, {2000, 2, true, true},
  };
  for (const auto& c : cases) {
    SetNumber(HKEY_LOCAL_MACHINE, kPalm, "Version", c.version);
    SetNumber(HKEY_LOCAL_MACHINE, kWinCE, "Version", c.version);
    EXPECT_EQ(HandheldSettings::MajorVersion(static_cast<int>(c.version)), c.major) << c.version;
    EXPECT_EQ(settings.SupportsLongNames(1), c.longNames) << c.version;
    EXPECT_EQ(settings.SupportsColor(1), c.palmColour) << c.version;
    // Windows CE has colour at every version in the table, and kind 2, which has no device key,
    // has none.
    EXPECT_TRUE(settings.SupportsColor(4)) << c.version;
    EXPECT_FALSE(settings.SupportsColor(2)) << c.version;
  }
}

TEST_F(Settings, GridBoundingRectangles) {
  HandheldSettings settings;
  settings.SetComponentKey(kComponent);
  // The value name carries the grid number first and the rectangle index last. The four numbers
  // are north, west, south and east, in the order of the output arguments.
  SetText(HKEY_LOCAL_MACHINE, kComponent, "Grid2BoundingRect0", "45,-70,44,-69");
  SetText(HKEY_LOCAL_MACHINE, kComponent, "Grid2BoundingRect1", "45,-70,44");
  double n = 0, w = 0, s = 0, e = 0;
  EXPECT_TRUE(settings.GetGridBoundingRect(2, 0, &n, &w, &s, &e));
  EXPECT_EQ(n, 45);
  EXPECT_EQ(w, -70);
  EXPECT_EQ(s, 44);
  EXPECT_EQ(e, -69);
  EXPECT_FALSE(settings.GetGridBoundingRect(2, 1, &n, &w, &s, &e)) << "three numbers are none";
  // The outputs still held the first rectangle, so these checks show that a failed read replaces
  // all four with the whole world and does not leave a mixture of old and parsed numbers.
  EXPECT_EQ(n, 90);
  EXPECT_EQ(w, -180);
  EXPECT_EQ(s, -90);
  EXPECT_EQ(e, 180);
  EXPECT_FALSE(settings.GetGridBoundingRect(2, 2, &n, &w, &s, &e));
  // The stored rectangle 0 is readable, as shown above, so the missing output pointer alone makes
  // this call fail.
  EXPECT_FALSE(settings.GetGridBoundingRect(2, 0, &n, nullptr, &s, &e));
}

// The two paths differ when a part is missing: the log path is left alone, while the mark path
// treats the part as empty and keeps the backslash. Both are left alone when the joined text and
// its zero need more than 260 bytes.
TEST_F(Settings, LogPathOnlyWhenBothPartsExistAndFit) {
  HandheldSettings settings;
  struct Case {
    std::string folder, name;  // "-": no value
    std::string log, mark;
  } cases[] = {
      {"C:\\Palm", "gps.log", "C:\\Palm\\gps.log", "C:\\Palm\\gps.log"},
      {"-", "gps.log", "unchanged", "\\gps.log"},
      {"C:\\Palm", "-", "unchanged", "C:\\Palm\\"},
      // 200 + 1 + 58 + 1 = 260 fits; one more does not, for either path.
      {std::string(200, 'f'), std::string(58, 'n'), std::string(200, 'f') + "\\" + std::string(58, 'n'),
       std::string(200, 'f') + "\\" + std::string(58, 'n')},
      {std::string(200, 'f'), std::string(59, 'n'), "unchanged", "unchanged"},
      {std::string(259, 'f'), std::string(255, 'n'), "unchanged", "unchanged"},
  };
  for (const auto& c : cases) {
    // Values from the previous case would otherwise stand in for a part marked "-". One settings
    // object serves all cases because the values are read at each call.
    Delete(HKEY_LOCAL_MACHINE, kPalm, "DatabasePath");
    Delete(HKEY_LOCAL_MACHINE, kPalm, "LogFileName");
    Delete(HKEY_LOCAL_MACHINE, kPalm, "MarkFileName");
    if (c.folder != "-") SetText(HKEY_LOCAL_MACHINE, kPalm, "DatabasePath", c.folder);
    if (c.name != "-") {
      SetText(HKEY_LOCAL_MACHINE, kPalm, "LogFileName", c.name);
      SetText(HKEY_LOCAL_MACHINE, kPalm, "MarkFileName", c.name);
    }
    // Guard bytes after the 260 the paths may use: the mark path once ran past them.
    char buffer[kSettingsPathBytes + 16];
    std::memset(buffer, '#', sizeof buffer);
    std::strcpy(buffer, "unchanged");
    settings.GetLogFilePath(buffer, 1);
    EXPECT_EQ(std::string(buffer), c.log) << c.folder.size() << "+" << c.name.size();
    // The log call may have changed the buffer, so it is reset; otherwise an untouched mark path
    // could not be recognised.
    std::strcpy(buffer, "unchanged");
    settings.GetMarkFilePath(buffer, 1);
    EXPECT_EQ(std::string(buffer), c.mark) << c.folder.size() << "+" << c.name.size();
    // Compared with an explicit length, as the guard bytes have no terminator of their own.
    EXPECT_EQ(std::string(buffer + kSettingsPathBytes, 16), std::string(16, '#'));
  }
}

// Each setter is checked twice: by the raw bytes and type at the expected path, and through the
// matching getter of a new object. The raw check is what catches a setter and getter that agree on
// a wrong key or name.
TEST_F(Settings, WritesLandInTheHiveAndReadBack) {
  struct Setter {
    const char* label;
    const char* path;
    const char* name;
    std::function<void(HandheldSettings&)> set;
    std::function<std::string(HandheldSettings&)> get;
    std::string raw;  // the stored bytes
    std::string read;
    // Only the two text setters override this default.
    DWORD type = REG_DWORD;
  };
  // Gives the four stored bytes of a number, so -7 is compared as F9 FF FF FF and not as decimal
  // text.
  auto dword = [](std::uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
  using HS = HandheldSettings;
  // Several rows write with -1 and read with 4, or the reverse, so both ways of naming the device
  // have to reach the same key. SetShowMag12RouteOnlyMsg(5) is stored as 1, whereas
  // SetNoKelvoMessageDisplay(9) keeps its number.
  const Setter setters[] = {
      {"SetCurrentDevice", kComponent, "currentdevice", [](HS& s) { s.SetCurrentDevice(4); },
       [](HS& s) { return Num(s.GetCurrentDevice()); }, dword(4), "4"},
      {"SetLastForm", kComponent, "lastform", [](HS& s) { s.SetLastForm(-7); },
       [](HS& s) { return Num(s.GetLastForm()); }, dword(static_cast<std::uint32_t>(-7)), "-7"},
      {"SetNoKelvoMessageDisplay", kComponent, "NoKelvoMessageDisplay", [](HS& s) { s.SetNoKelvoMessageDisplay(9); },
       [](HS& s) { return Num(s.GetNoKelvoMessageDisplay()); }, dword(9), "9"},
      {"SetShowMag12RouteOnlyMsg", kComponent, "ShowMag12RouteOnlyMsg", [](HS& s) { s.SetShowMag12RouteOnlyMsg(5); },
       [](HS& s) { return Num(s.GetShowMag12RouteOnlyMsg()); }, dword(1), "1"},
      {"SetDisableLargeMapPerformanceWarning", kComponent, "DisableLargeMapPerformanceWarning",
       [](HS& s) { s.SetDisableLargeMapPerformanceWarning(0); },
       [](HS& s) { return Num(s.GetDisableLargeMapPerformanceWarning()); }, dword(0), "0"},
      {"SetDefaultTileWidth", kWinCE, "DefaultTileWidth", [](HS& s) { s.SetDefaultTileWidth(64, -1); },
       [](HS& s) { return Num(s.GetDefaultTileWidth(4)); }, dword(64), "64"},
      {"SetDefaultTileHeight", kPalm, "DefaultTileHeight", [](HS& s) { s.SetDefaultTileHeight(65, 1); },
       [](HS& s) { return Num(s.GetDefaultTileHeight(1)); }, dword(65), "65"},
      {"SetBitDepth", kWinCE, "BitDepth", [](HS& s) { s.SetBitDepth(1, 4); },
       [](HS& s) { return Num(s.GetBitDepth(-1)); }, dword(1), "1"},
      {"SetSyncOptions Palm OS", kPalm, "HotSyncOptions", [](HS& s) { s.SetSyncOptions(2, 1); },
       [](HS& s) { return Num(s.GetSyncOptions(1)); }, dword(2), "2"},
      {"SetSyncOptions Windows CE", kWinCE, "SyncOptions", [](HS& s) { s.SetSyncOptions(1, -1); },
       [](HS& s) { return Num(s.GetSyncOptions(4)); }, dword(1), "1"},
      {"SetDatabasePath", kPalm, "DatabasePath", [](HS& s) { s.SetDatabasePath("C:\\Maps", 1); },
       [](HS& s) {
         char t[kSettingsPathBytes];
         s.GetDatabasePath(t, 1);
         return std::string(t);
       },
       std::string("C:\\Maps\0", 8), "C:\\Maps", REG_SZ},
      {"SetLastName", kWinCE, "LastName", [](HS& s) { s.SetLastName("Town", -1); },
       [](HS& s) {
         char t[kSettingsLastNameBytes];
         s.GetLastName(t, 4);
         return std::string(t);
       },
       std::string("Town\0", 5), "Town", REG_SZ},
  };
  for (const Setter& c : setters) {
    Forget();
    // Stored before the object exists, so that rows passing -1 resolve to Windows CE.
    SetNumber(HKEY_LOCAL_MACHINE, kComponent, "currentdevice", 4);
    {
      HandheldSettings settings;
      settings.SetComponentKey(kComponent);
      c.set(settings);
    }
    // With the writing object destroyed and the registry unloaded, the reads below cannot be
    // answered from state that object left in memory.
    platform::RegistryUnload();
    DWORD type = 0;
    EXPECT_EQ(Raw(HKEY_LOCAL_MACHINE, c.path, c.name, &type), c.raw) << c.label;
    EXPECT_EQ(type, c.type) << c.label;
    HandheldSettings settings;
    settings.SetComponentKey(kComponent);
    EXPECT_EQ(c.get(settings), c.read) << c.label;
  }
}

// First come writes with no device key or no text to store, then writes without access to the
// hive. In both parts a skipped write must leave no trace.
TEST_F(Settings, WritesThatCannotBeDoneAreSkipped) {
  SetNumber(HKEY_LOCAL_MACHINE, kComponent, "currentdevice", 2);
  {
    HandheldSettings settings;
    settings.SetComponentKey(kComponent);
    // Kind 2, directly and as the current device, selects no key.
    settings.SetBitDepth(1, 2);
    // The same kind reached through the stored currentdevice, so an unusable current device must
    // not be replaced by a default one.
    settings.SetBitDepth(1, -1);
    settings.SetSyncOptions(1, 2);
    settings.SetDatabasePath("C:\\x", 0);
    // Kind 1 is valid here and in the next call, so it is the null text that stops the write.
    settings.SetDatabasePath(nullptr, 1);
    settings.SetLastName(nullptr, 1);
  }
  for (const char* key : {kPalm, kWinCE})
    for (const char* name : {"BitDepth", "HotSyncOptions", "SyncOptions", "DatabasePath", "LastName"})
      EXPECT_EQ(Raw(HKEY_LOCAL_MACHINE, key, name), "missing") << key << " " << name;

  // Set between the two objects, because the second has to be constructed without write access.
  platform::SetRegistryReadOnly(HKEY_LOCAL_MACHINE, true);
  HandheldSettings settings;
  settings.SetComponentKey(kComponent);
  EXPECT_FALSE(settings.HasComponentKey());
  settings.SetBitDepth(1, 1);
  settings.SetCurrentDevice(1);
  settings.SetLastName("x", 1);
  EXPECT_EQ(Raw(HKEY_LOCAL_MACHINE, kPalm, "BitDepth"), "missing");
  // Still the 2 stored at the start, so SetCurrentDevice(1) changed nothing.
  EXPECT_EQ(Raw(HKEY_LOCAL_MACHINE, kComponent, "currentdevice"), std::string("\x02\0\0\0", 4));
}

TEST_F(Settings, ComponentAndPalmOSKeysAreReplaced) {
  SetNumber(HKEY_LOCAL_MACHINE, "Software\\A", "currentdevice", 1);
  SetNumber(HKEY_LOCAL_MACHINE, "Software\\B", "currentdevice", 4);
  SetNumber(HKEY_LOCAL_MACHINE, "Software\\OtherPalm", "Version", 1000);
  HandheldSettings settings;
  // Counted while only the machine keys are open. The later checks compare with this number, so
  // any key that is not closed on replacement shows up.
  const std::size_t machineKeys = platform::RegistryOpenKeyCount();
  settings.SetComponentKey("Software\\A");
  EXPECT_EQ(settings.GetCurrentDevice(), 1);
  settings.SetComponentKey("Software\\B");
  EXPECT_EQ(settings.GetCurrentDevice(), 4);
  EXPECT_STREQ(settings.ComponentKeyPath().c_str(), "Software\\B");
  EXPECT_EQ(platform::RegistryOpenKeyCount(), machineKeys + 1) << "the first component key was closed";
  settings.SetComponentKey("Software\\New\\Key");
  EXPECT_TRUE(HasKey(HKEY_LOCAL_MACHINE, "Software\\New\\Key")) << "created when missing";
  // An empty path names no key (it would otherwise open the hive's root).
  settings.SetComponentKey("");
  EXPECT_FALSE(settings.HasComponentKey());
  settings.SetComponentKey(nullptr);
  // Checked again for null, which names no key just as the empty path does.
  EXPECT_FALSE(settings.HasComponentKey());
  EXPECT_EQ(platform::RegistryOpenKeyCount(), machineKeys);

  EXPECT_FALSE(settings.HasPalmOSVersion());
  settings.ReopenPalmOSKey("Software\\OtherPalm");
  EXPECT_TRUE(settings.HasPalmOSVersion());
  // The version 1000 read here exists only under the new path, so the accessors follow the
  // reopened key.
  EXPECT_TRUE(settings.SupportsLongNames(1));
  settings.ReopenPalmOSKey("");
  EXPECT_FALSE(settings.HasMachineKeys());
  // With the Palm OS key closed the result is 0 and not the default of 8, which is given only
  // while all the machine keys are open.
  EXPECT_EQ(settings.GetRasCompression(1), 0);
  // One below the starting count: reopening with an empty path closes the old key and opens none
  // in its place.
  EXPECT_EQ(platform::RegistryOpenKeyCount(), machineKeys - 1);
}

TEST_F(Settings, BriefcasePathOfTheLastDevice) {
  const char* services = "Software\\Microsoft\\Windows CE Services";
  // The device name stored as "Last Device" forms one part of this path, so the lookup has to read
  // that value before it can open the partner key.
  const char* partner = "Software\\Microsoft\\Windows CE Services\\Partners\\Pocket1\\Services\\Synchronization";
  std::string out = "before";
  EXPECT_FALSE(GetBriefcasePath(out)) << "no key";
  // Each step adds just one more piece of the chain, so each failing call stops one step later
  // than the one before. Writing an unrelated value is how a key is created without the value
  // being looked for.
  SetText(HKEY_CURRENT_USER, services, "Other", "x");
  EXPECT_FALSE(GetBriefcasePath(out)) << "no last device";
  SetText(HKEY_CURRENT_USER, services, "Last Device", "Pocket1");
  EXPECT_FALSE(GetBriefcasePath(out)) << "no partner key";
  SetText(HKEY_CURRENT_USER, partner, "Other", "x");
  EXPECT_FALSE(GetBriefcasePath(out)) << "no briefcase path";
  SetText(HKEY_CURRENT_USER, partner, "Briefcase Path", std::string(256, 'p'));
  EXPECT_FALSE(GetBriefcasePath(out)) << "too long for its 256 bytes";
  // None of the five failed calls touched the output, not even the one that found a path too long
  // to use.
  EXPECT_EQ(out, "before");
  SetText(HKEY_CURRENT_USER, partner, "Briefcase Path", "C:\\My Documents\\Pocket1 My Documents");
  EXPECT_TRUE(GetBriefcasePath(out));
  EXPECT_EQ(out, "C:\\My Documents\\Pocket1 My Documents");
  // Covers the early exits as well: the failing calls had opened one or both keys by the time they
  // gave up.
  EXPECT_EQ(platform::RegistryOpenKeyCount(), 0u);
}

// Needs no registry, so it does without the fixture. Fields count from 0, and an empty text still
// has one empty field.
TEST(SplitField, FieldsOfAText) {
  struct Case {
    const char* text;
    int n;
    char separator;
    // Includes the terminating zero, so a room of 4 holds three characters and a room of 1 only
    // the zero.
    std::size_t room;
    const char* field;
    // The offset just past the field's separator, or -1 when there is no such field. The last
    // field counts as if a separator followed it: "a,b,,c" has 6 characters and ends with 7.
    // Cutting the output does not change it, so "abcdef" cut to "abc" still gives 7.
    int next;
  } cases[] = {
      {"a,b,,c", 0, ',', 16, "a", 2},
      {"a,b,,c", 1, ',', 16, "b", 4},
      {"a,b,,c", 2, ',', 16, "", 5},
      {"a,b,,c", 3, ',', 16, "c", 7},
      {"a,b,,c", 4, ',', 16, "", -1},  // no such field
      {"2;Map,4", 0, ';', 16, "2", 2},
      {"", 0, ',', 16, "", 1},
      {"", 1, ',', 16, "", -1},
      {"abcdef,g", 0, ',', 4, "abc", 7},  // cut to the room given
      {"abcdef,g", 1, ',', 1, "", 9},
      {nullptr, 0, ',', 16, "", -1},
  };
  for (const auto& c : cases) {
    // Larger than the largest room in the table, 16, so the guard byte checked at out[c.room] lies
    // inside the array.
    char out[20];
    std::memset(out, '#', sizeof out);
    EXPECT_EQ(SplitField(c.text, out, c.room, c.n, c.separator), c.next) << (c.text ? c.text : "null") << " " << c.n;
    EXPECT_STREQ(out, c.field) << (c.text ? c.text : "null") << " " << c.n;
    EXPECT_EQ(out[c.room], '#') << "nothing written past the room given";
  }
}

}  // namespace
