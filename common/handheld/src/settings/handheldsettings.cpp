/*
 * Reads and writes the handheld settings in the registry. Three fixed machine keys are opened on
 * construction, while the component key is chosen later through SetComponentKey. The component key
 * also stores the current device, so calls that ask for the current device depend on it being set
 * first. Device settings resolve the device to a kind, then pick the Palm OS or Windows CE key,
 * subject to a check that the machine keys or the component key are open. Most getters fall back
 * to a built-in default when a value cannot be read.
 */
#include "handheld/handheldsettings.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "registryvalues.h"

using namespace handheld_settings;

namespace {

// Used below the local machine, and by GetExportDevice below the current user as well.
constexpr const char* kMachinePath = "Software\\Vantrel\\QarnHH";
constexpr const char* kPalmOSPath = "Software\\Vantrel\\QarnHH\\PalmOS";
constexpr const char* kWinCEPath = "Software\\Vantrel\\QarnHH\\WinCE";

constexpr std::size_t kFileNameBytes = 256;  // LogFileName, MarkFileName
constexpr std::size_t kPDATypeBytes = 256;

// A count, a ';' and then pairs of name and number. GetTypesMask turns this default into 4 | 1 =
// 5.
constexpr const char* kDefaultTypes = "2;Map,4,Directions,1";

}  // namespace

// --- Keys ----------------------------------------------------------------------

bool HandheldSettings::Key::Open(const char* path) {
  // Releasing the old handle first prevents a leak on reopening. It also means that an empty path
  // or a failed open leaves the key closed rather than still pointing at the previous one.
  Close();
  if (!path || !*path) return false;
  HKEY key = nullptr;
  // Creates the key when it is missing. Write access is requested too, so an account that may only
  // read the key fails here and leaves it unopened.
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE,
                      nullptr, &key, nullptr) != 0)
    return false;
  key_ = key;
  return true;
}

void HandheldSettings::Key::Close() {
  if (key_) RegCloseKey(key_);
  // Cleared so that a second Close does not release the same handle twice.
  key_ = nullptr;
}

HandheldSettings::HandheldSettings() {
  // Failures are not reported here; they show later through HasMachineKeys.
  machine_.Open(kMachinePath);
  palm_.Open(kPalmOSPath);
  wince_.Open(kWinCEPath);
}

HandheldSettings::~HandheldSettings() = default;

void HandheldSettings::SetComponentKey(const char* path) {
  componentPath_ = path;
  componentKey_.Open(path);
}

// All three must be open. One missing key therefore turns off the settings of both device kinds
// that are reached through DeviceKeyWithMachineKeys.
bool HandheldSettings::HasMachineKeys() const { return machine_.get() && palm_.get() && wince_.get(); }

// The handle is lent, not given: the Key still owns it, so callers must not close it. Any other
// kind gives null.
HKEY HandheldSettings::DeviceKey(int kind) const {
  if (kind == kSettingsPalmOS) return palm_.get();
  if (kind == kSettingsWinCE) return wince_.get();
  return nullptr;
}

// Only the "current device" marker is looked up, in the component key; other values pass through
// unchanged. With nothing stored the lookup gives 0.
int HandheldSettings::Resolve(int device) {
  return device == kSettingsCurrentDevice ? GetCurrentDevice() : device;
}

HKEY HandheldSettings::DeviceKeyWithMachineKeys(int device) {
  return HasMachineKeys() ? DeviceKey(Resolve(device)) : nullptr;
}

// The component key is required even when the device is named outright, although the handle
// returned is the device's own.
HKEY HandheldSettings::DeviceKeyWithComponentKey(int device) {
  return HasComponentKey() ? DeviceKey(Resolve(device)) : nullptr;
}

// --- Machine key ---------------------------------------------------------------

int HandheldSettings::GetExportDevice() {
  std::uint32_t value = 0;
  // The machine's value wins; the user's is consulted only when this one cannot be read, and 0 is
  // the answer when neither can.
  if (ReadNumber(machine_.get(), "ExportDevice", &value)) return static_cast<int>(value);
  // Read access is all this needs; the key is still made when missing.
  HKEY user = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, kMachinePath, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ, nullptr,
                      &user, nullptr) != 0)
    return 0;
  const bool found = ReadNumber(user, "ExportDevice", &value);
  RegCloseKey(user);
  return found ? static_cast<int>(value) : 0;
}

int HandheldSettings::GetPDAType() {
  HKEY key = machine_.get();
  DWORD type = REG_NONE;
  // Asks for the type alone, with no data, because the value may be stored either as a number or
  // as text. A missing value gives 0.
  if (!key || RegQueryValueExA(key, "PDAType", nullptr, &type, nullptr, nullptr) != 0) return 0;
  if (type == REG_DWORD) {
    std::uint32_t value = 0;
    return ReadNumber(key, "PDAType", &value) ? static_cast<int>(value) : 0;
  }
  char text[kPDATypeBytes];
  return ReadText(key, "PDAType", text, sizeof text) ? ParseInt(text) : 0;
}

// --- Component key -------------------------------------------------------------

int HandheldSettings::ComponentNumber(const char* name, int fallback) {
  std::uint32_t value = 0;
  return ReadNumber(componentKey_.get(), name, &value) ? static_cast<int>(value) : fallback;
}

void HandheldSettings::SetComponentNumber(const char* name, int value) {
  // Numbers are stored as 32 unsigned bits, so -1 is written as 0xFFFFFFFF and ComponentNumber
  // casts it back to -1.
  WriteNumber(componentKey_.get(), name, static_cast<std::uint32_t>(value));
}

// Any stored number other than 0 reads as 1, and a missing value reads as 0.
int HandheldSettings::ComponentFlag(const char* name) { return ComponentNumber(name, 0) != 0 ? 1 : 0; }

int HandheldSettings::GetCurrentDevice() { return ComponentNumber("currentdevice", 0); }
void HandheldSettings::SetCurrentDevice(int kind) { SetComponentNumber("currentdevice", kind); }
int HandheldSettings::GetProductID() { return ComponentNumber("productID", 0); }
int HandheldSettings::GetDebugFlag() { return ComponentNumber("DebugFlag", 0); }
int HandheldSettings::GetMajorMode() { return ComponentNumber("MajorMode", 0); }
int HandheldSettings::GetModeSwitch() { return ComponentNumber("ModeSwitch", 0); }
int HandheldSettings::GetExchangeOption() { return ComponentNumber("ExchangeOption", 0); }
int HandheldSettings::GetLastForm() { return ComponentNumber("lastform", 0); }
void HandheldSettings::SetLastForm(int n) { SetComponentNumber("lastform", n); }
int HandheldSettings::GetNoKelvoMessageDisplay() { return ComponentNumber("NoKelvoMessageDisplay", 0); }
void HandheldSettings::SetNoKelvoMessageDisplay(int n) { SetComponentNumber("NoKelvoMessageDisplay", n); }

int HandheldSettings::GetShowMag12RouteOnlyMsg() { return ComponentFlag("ShowMag12RouteOnlyMsg"); }
void HandheldSettings::SetShowMag12RouteOnlyMsg(int flag) {
  // Reduced to 0 or 1 before storing, matching what ComponentFlag gives back.
  SetComponentNumber("ShowMag12RouteOnlyMsg", flag != 0 ? 1 : 0);
}
int HandheldSettings::GetDisableLargeMapPerformanceWarning() {
  return ComponentFlag("DisableLargeMapPerformanceWarning");
}
void HandheldSettings::SetDisableLargeMapPerformanceWarning(int flag) {
  SetComponentNumber("DisableLargeMapPerformanceWarning", flag != 0 ? 1 : 0);
}
int HandheldSettings::GetSinglePackageSelectionMode() { return ComponentFlag("SinglePackageSelectionMode"); }
int HandheldSettings::GetUIStyleViewSaved() { return ComponentFlag("UIStyle_ViewSaved"); }

// Grid values are text under a numbered name: grid 3 reads "GridSize3". The 7.5 applies only when
// the value cannot be read; text that is there but holds no number gives 0.
double HandheldSettings::GetGridSize(int g) {
  char name[32];
  std::snprintf(name, sizeof name, "GridSize%d", g);
  char text[kSettingsTypesBytes];
  return ReadText(componentKey_.get(), name, text, sizeof text) ? std::strtod(text, nullptr) : 7.5;
}

int HandheldSettings::GetGridMaxMag(int g) {
  char name[32];
  std::snprintf(name, sizeof name, "GridMaxMag%d", g);
  char text[kSettingsTypesBytes];
  return ReadText(componentKey_.get(), name, text, sizeof text) ? ParseInt(text) : 16;
}

int HandheldSettings::GetGridMinMag(int g) {
  char name[32];
  std::snprintf(name, sizeof name, "GridMinMag%d", g);
  char text[kSettingsTypesBytes];
  return ReadText(componentKey_.get(), name, text, sizeof text) ? ParseInt(text) : 4;
}

// Looks up a name built from both indices, such as "Grid2BoundingRect0" for g = 2 and i = 0. Once
// the pointers pass the null check, the outputs hold a usable rectangle even when the result is
// false.
bool HandheldSettings::GetGridBoundingRect(int g, int i, double* north, double* west, double* south,
                                           double* east) {
  if (!north || !west || !south || !east) return false;
  *north = 90;
  *west = -180;
  *south = -90;
  *east = 180;
  char name[48];
  std::snprintf(name, sizeof name, "Grid%dBoundingRect%d", g, i);
  char text[kSettingsTypesBytes];
  if (!ReadText(componentKey_.get(), name, text, sizeof text)) return false;
  // Parsed aside, so that a value with fewer than four numbers leaves the
  // whole-world rectangle rather than a mixture.
  double n = 0, w = 0, s = 0, e = 0;
  // The order is north, west, south, east, as in "45,-120,40,-110".
  if (std::sscanf(text, "%lf,%lf,%lf,%lf", &n, &w, &s, &e) != 4) return false;
  *north = n;
  *west = w;
  *south = s;
  *east = e;
  return true;
}

// No size is passed, so the buffer must hold at least kSettingsTypesBytes.
void HandheldSettings::GetTypes(char* buffer) {
  if (!buffer) return;
  if (!ReadText(componentKey_.get(), "types", buffer, kSettingsTypesBytes))
    CopyText(buffer, kSettingsTypesBytes, kDefaultTypes);
}

// Combines the numbers of the listed types with OR. For "2;Map,4,Directions,1" the count is 2, the
// rest is "Map,4,Directions,1", fields 1 and 3 give 4 and 1, and the mask is 5. The names play no
// part in it.
std::uint32_t HandheldSettings::GetTypesMask() {
  char types[kSettingsTypesBytes];
  GetTypes(types);
  char field[kSettingsTypesBytes];
  const int afterCount = SplitField(types, field, sizeof field, 0, ';');
  const int count = ParseInt(field);
  // Without a ';' the count's field runs to the end and no pairs follow.
  const std::size_t length = std::strlen(types);
  // Limited to the text's length, so that `rest` never points beyond the terminator.
  const char* rest = types + std::min(static_cast<std::size_t>(afterCount), length);
  std::uint32_t mask = 0;
  // The text holds at most a few hundred fields, so the pairs run out long
  // before a large count does.
  for (int i = 0; i < count; ++i) {
    // Pair i has its name in field 2 * i and its number in the next one. The name is fetched only
    // to learn whether the pair exists; a negative result means the text ended before the count
    // did.
    if (SplitField(rest, field, sizeof field, 2 * i, ',') < 0) break;
    SplitField(rest, field, sizeof field, 2 * i + 1, ',');
    mask |= static_cast<std::uint32_t>(ParseInt(field));
  }
  return mask;
}

// --- Per device ------------------------------------------------------------------

int HandheldSettings::DeviceNumber(int device, const char* name, int fallback) {
  std::uint32_t value = 0;
  // The fallback serves for a missing value as well as for an unknown device or unopened machine
  // keys.
  return ReadNumber(DeviceKeyWithMachineKeys(device), name, &value) ? static_cast<int>(value) : fallback;
}

void HandheldSettings::SetDeviceNumber(int device, const char* name, int value) {
  WriteNumber(DeviceKeyWithMachineKeys(device), name, static_cast<std::uint32_t>(value));
}

int HandheldSettings::GetDefaultTileWidth(int device) { return DeviceNumber(device, "DefaultTileWidth", 256); }
int HandheldSettings::GetDefaultTileHeight(int device) { return DeviceNumber(device, "DefaultTileHeight", 256); }
int HandheldSettings::GetBitDepth(int device) { return DeviceNumber(device, "BitDepth", 8); }
// The default of 110 counts as major version 1, so a Palm OS device with no stored version gets
// neither long names nor color.
int HandheldSettings::GetVersion(int device) { return DeviceNumber(device, "Version", 110); }

// The fallback depends on the kind, 8 for Palm OS and 7 for Windows CE. The kind is resolved once
// and passed on, so the current device is not looked up again.
int HandheldSettings::GetRasCompression(int device) {
  if (!HasMachineKeys()) return 0;
  const int kind = Resolve(device);
  if (kind == kSettingsPalmOS) return DeviceNumber(kind, "RasCompression", 8);
  if (kind == kSettingsWinCE) return DeviceNumber(kind, "RasCompression", 7);
  return 0;
}

// The same setting has a different value name under each device's key; SetSyncOptions must use the
// same pair of names. An unknown device gives 3, like a missing value.
int HandheldSettings::GetSyncOptions(int device) {
  const int kind = Resolve(device);
  if (kind == kSettingsPalmOS) return DeviceNumber(kind, "HotSyncOptions", 3);
  if (kind == kSettingsWinCE) return DeviceNumber(kind, "SyncOptions", 3);
  return 3;
}

void HandheldSettings::SetDefaultTileWidth(int value, int device) {
  SetDeviceNumber(device, "DefaultTileWidth", value);
}
void HandheldSettings::SetDefaultTileHeight(int value, int device) {
  SetDeviceNumber(device, "DefaultTileHeight", value);
}
void HandheldSettings::SetBitDepth(int value, int device) { SetDeviceNumber(device, "BitDepth", value); }

void HandheldSettings::SetSyncOptions(int value, int device) {
  // A device that resolves to neither kind matches neither test, and nothing is written.
  const int kind = Resolve(device);
  if (kind == kSettingsPalmOS) SetDeviceNumber(kind, "HotSyncOptions", value);
  if (kind == kSettingsWinCE) SetDeviceNumber(kind, "SyncOptions", value);
}

// Versions come in two scales, hundredths below 1000 and thousandths from there on: 350 and 3500
// both give 3, and 1000 gives 1.
int HandheldSettings::MajorVersion(int version) { return version < 1000 ? version / 100 : version / 1000; }

// True exactly for versions on the four-digit scale: 350 fails, 1000 passes.
bool HandheldSettings::SupportsLongNames(int device) { return GetVersion(device) > 999; }

bool HandheldSettings::SupportsColor(int device) {
  const int kind = Resolve(device);
  if (kind == kSettingsWinCE) return true;
  // Palm OS needs major version 2 or later: 110 gives 1 and fails, 200 gives 2 and passes.
  if (kind == kSettingsPalmOS) return MajorVersion(GetVersion(kind)) > 1;
  return false;
}

// `size` has to match what the caller's buffer really holds. The public getters take no size, so
// each one's constant is the minimum its callers must provide.
void HandheldSettings::DeviceText(HKEY key, const char* name, char* buffer, std::size_t size,
                                  const char* fallback) {
  if (!buffer) return;
  if (!ReadText(key, name, buffer, size)) CopyText(buffer, size, fallback);
}

void HandheldSettings::GetColorMagMap(char* buffer, int device) {
  DeviceText(DeviceKeyWithComponentKey(device), "ColorMagMap", buffer, kSettingsPathBytes, "0,31,0,,");
}
void HandheldSettings::GetBWFeatureTable(char* buffer, int device) {
  DeviceText(DeviceKeyWithComponentKey(device), "BWFeatureTable", buffer, kSettingsPathBytes, "5");
}
void HandheldSettings::GetColorFeatureTable(char* buffer, int device) {
  DeviceText(DeviceKeyWithComponentKey(device), "ColorFeatureTable", buffer, kSettingsPathBytes, "1");
}
void HandheldSettings::GetDatabasePath(char* buffer, int device) {
  DeviceText(DeviceKeyWithMachineKeys(device), "DatabasePath", buffer, kSettingsPathBytes, "");
}
void HandheldSettings::GetLastName(char* buffer, int device) {
  DeviceText(DeviceKeyWithComponentKey(device), "LastName", buffer, kSettingsLastNameBytes, "Exported Map");
}

// Joins the database folder and a file name with a backslash. Each early return leaves the buffer
// untouched, so callers should initialize it. Without needBoth a missing part counts as empty: no
// folder gives "\name".
void HandheldSettings::GetJoinedPath(char* buffer, int device, const char* nameValue, bool needBoth) {
  if (!buffer || !HasMachineKeys()) return;
  HKEY key = DeviceKeyWithMachineKeys(device);
  char folder[kSettingsPathBytes] = "";
  char name[kFileNameBytes] = "";
  const bool hasFolder = ReadText(key, "DatabasePath", folder, sizeof folder);
  const bool hasName = ReadText(key, nameValue, name, sizeof name);
  if (needBoth && !(hasFolder && hasName)) return;
  const std::size_t folderLength = std::strlen(folder);
  const std::size_t nameLength = std::strlen(name);
  // Counts the separator and the terminator: a folder of 6 characters and a name of 7 need 6 + 1 +
  // 7 + 1 = 15 bytes. A path that does not fit is dropped whole rather than cut short.
  if (folderLength + 1 + nameLength + 1 > kSettingsPathBytes) return;
  std::memcpy(buffer, folder, folderLength);
  buffer[folderLength] = '\\';
  // The extra byte brings the name's terminator along.
  std::memcpy(buffer + folderLength + 1, name, nameLength + 1);
}

void HandheldSettings::GetLogFilePath(char* buffer, int device) {
  GetJoinedPath(buffer, device, "LogFileName", true);
}

void HandheldSettings::GetMarkFilePath(char* buffer, int device) {
  GetJoinedPath(buffer, device, "MarkFileName", false);
}

void HandheldSettings::SetDatabasePath(const char* text, int device) {
  WriteText(DeviceKeyWithMachineKeys(device), "DatabasePath", text);
}

void HandheldSettings::SetLastName(const char* text, int device) {
  WriteText(DeviceKeyWithMachineKeys(device), "LastName", text);
}

// --- Palm OS key -------------------------------------------------------------------

bool HandheldSettings::GetPalmOSText(const char* name, char* buffer) {
  // Requires the machine key as well as the Palm OS key it reads. No default is supplied, so the
  // caller must check the result; the buffer must hold kSettingsPathBytes.
  if (!name || !machine_.get()) return false;
  return ReadText(palm_.get(), name, buffer, kSettingsPathBytes);
}

// Needed because GetVersion answers 110 when nothing is stored, which cannot be told apart from a
// stored 110.
bool HandheldSettings::HasPalmOSVersion() {
  // A value GetVersion could not read is no version either.
  std::uint32_t version = 0;
  return ReadNumber(palm_.get(), "Version", &version);
}

// Redirects all later Palm OS lookups of this object. If the open fails the key stays closed,
// HasMachineKeys turns false, and Windows CE settings fall back to their defaults too.
void HandheldSettings::ReopenPalmOSKey(const char* path) { palm_.Open(path); }
