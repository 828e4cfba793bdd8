// The settings record, its read chain and its sections.
#include "settings/settings.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "coords/units.h"
#include "platform/registry.h"
#include "platform/wtext.h"
#include "values.h"

namespace qarnhh {
namespace {

// The one record that the load fills, the setters change and the save writes. Getters hand out
// pointers and a reference into it, so a later load or set changes what their holders see.
AppSettings g_settings{};

constexpr const char16_t* kDefaultFolder = u"\\My Documents";
constexpr const char16_t* kKeyData = u"QarnHH\\Data";
constexpr const char16_t* kKeyFind = u"QarnHH\\Find";
constexpr const char16_t* kKeyGps = u"QarnHH\\GPS";
constexpr const char16_t* kKeyMap = u"QarnHH\\Map";
constexpr const char16_t* kKeyNav = u"QarnHH\\Nav";
constexpr const char16_t* kKeyPrefs = u"QarnHH\\Prefs";
constexpr const char16_t* kKeyPower = u"System\\CurrentControlSet\\Control\\Power";

// The longest "ColumnWidths" the save writes: six "-2147483648" with their
// zeros and the list's zero. Longer values are not the program's and are not
// read.
constexpr std::size_t kColumnWidthsMaxChars = kSettingsColumns * 12 + 1;

// Reads a string value whole and copies it into a field of `cap` characters,
// cut at its first zero or at cap - 1 characters and terminated. False when
// the value cannot be read.
bool ReadString(HKEY key, const char16_t* name, char16_t* field, std::size_t cap) {
  std::vector<char16_t> units;
  if (!ReadUnits(key, name, &units)) return false;
  CopyText(field, cap, std::u16string_view(units.data(), units.size()));
  return true;
}

// A 32-bit number; a value of another size is not taken.
bool ReadNumber(HKEY key, const char16_t* name, std::uint32_t* out) {
  // The value lands in a local first, so *out keeps its old content on failure. A stored value
  // longer than four bytes fails in the query itself; a shorter one succeeds and is turned away by
  // the size check.
  std::uint32_t value = 0;
  DWORD size = sizeof value;
  if (RegQueryValueEx(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size) !=
          ERROR_SUCCESS ||
      size != sizeof value)
    return false;
  *out = value;
  return true;
}

// Overload for the signed fields: a value that cannot be read leaves the field at the default
// SettingsLoad gave it. The bits are kept, so 0xFFFFFFFF is read as -1.
void ReadNumber(HKEY key, const char16_t* name, std::int32_t* field) {
  std::uint32_t value = 0;
  if (ReadNumber(key, name, &value)) *field = static_cast<std::int32_t>(value);
}

LONG WriteNumber(HKEY key, const char16_t* name, std::uint32_t value) {
  return RegSetValueEx(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

LONG WriteString(HKEY key, const char16_t* name, const char16_t* text) {
  const std::size_t chars = platform::WideLen(text) + 1;
  return RegSetValueEx(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                        static_cast<DWORD>(chars * sizeof(char16_t)));
}

// The number of folders in the first `length` characters of a list, and the
// characters those folders take with their zeros.
std::int32_t CountFolders(const char16_t* list, std::int32_t length, std::int32_t* used) {
  // With "\A", a zero and "\Bcut" in 8 characters, the first folder moves pos to 3 and the second
  // runs to the end without a zero, so the count is 1 and *used is 3. An empty folder ends the
  // list.
  std::int32_t count = 0, pos = 0;
  while (pos < length && list[pos] != 0) {
    std::int32_t end = pos;
    while (end < length && list[end] != 0) ++end;
    if (end >= length) break;  // a folder without its zero is not whole
    ++count;
    pos = end + 1;
  }
  if (used) *used = pos;
  return count;
}

void SetDefaultFolders() {
  std::fill(std::begin(g_settings.MapDirs), std::end(g_settings.MapDirs), u'\0');
  CopyText(g_settings.MapDirs, kSettingsMapDirsChars, kDefaultFolder);
  g_settings.NumMapDirs = 1;
  // 13 characters and the folder's zero make 14; the list's last zero is not counted in
  // MapDirsLength.
  g_settings.MapDirsLength = static_cast<std::int32_t>(platform::WideLen(kDefaultFolder)) + 1;
}

// "MapDirs" as stored: whole folders that leave room for the list's last
// zero, then "NumMapDirs" (its low 16 bits, sign-extended), never more than
// the folders kept.
void ReadMapDirs(HKEY key) {
  std::vector<char16_t> units;
  if (!ReadUnits(key, u"MapDirs", &units)) {
    // Without a list a stored NumMapDirs is not looked at; the default folder comes with its own
    // count of 1.
    SetDefaultFolders();
    return;
  }
  std::fill(std::begin(g_settings.MapDirs), std::end(g_settings.MapDirs), u'\0');
  // One character is held back, so a list that fills the field still has a zero after it from the
  // fill above.
  const auto limit =
      static_cast<std::int32_t>(std::min<std::size_t>(units.size(), kSettingsMapDirsChars - 1));
  std::int32_t used = 0;
  const std::int32_t present = CountFolders(units.data(), limit, &used);
  std::copy(units.begin(), units.begin() + used, g_settings.MapDirs);
  g_settings.MapDirsLength = used;
  std::uint32_t count = 0;
  if (ReadNumber(key, u"NumMapDirs", &count))
    g_settings.NumMapDirs = static_cast<std::int16_t>(count & 0xFFFF);
  // The cut works on the upper side only: a stored 0xFFFF becomes -1 and stays -1, which
  // SettingsGetMapDirs treats as no folders.
  g_settings.NumMapDirs = std::min(g_settings.NumMapDirs, present);
}

void ReadColumnWidths(HKEY key) {
  std::vector<char16_t> units;
  if (!ReadUnits(key, u"ColumnWidths", &units) || units.size() > kColumnWidthsMaxChars) return;
  std::size_t pos = 0;
  // Both limits are needed: kSettingsColumns entries fill the array, and a short value ends
  // earlier. For "5", a zero and "40", pos goes 0, 2, 5 and stops past the 4 units, leaving the
  // other widths alone.
  for (int i = 0; i < kSettingsColumns && pos < units.size(); ++i) {
    std::size_t end = pos;
    while (end < units.size() && units[end] != 0) ++end;
    g_settings.ColumnWidths[i] =
        WideToInt(std::u16string_view(units.data() + pos, end - pos));
    // Steps over the entry's zero. An empty entry reads as 0, and so does the list's last zero
    // when fewer widths are stored.
    pos = end + 1;
  }
}

LONG Open(HKEY root, const char16_t* path, HKEY* key) {
  return RegOpenKeyEx(root, path, 0, KEY_ALL_ACCESS, key);
}

// Each section creates its key, writes its values and closes the key. The
// result is the last write's, or the creation's failure, which `created`
// tells apart.
template <typename Write>
LONG SaveKey(const char16_t* path, bool* created, Write write) {
  HKEY key = nullptr;
  *created = false;
  // An existing key is opened and keeps its other values. On failure there is no handle to close,
  // and *created is still false for SettingsSave to stop on.
  if (LONG r = RegCreateKeyEx(HKEY_CURRENT_USER, path, 0, nullptr, REG_OPTION_NON_VOLATILE,
                               KEY_ALL_ACCESS, nullptr, &key, nullptr))
    return r;
  *created = true;
  LONG r = write(key);
  RegCloseKey(key);
  return r;
}

LONG SaveSection(std::int32_t section, bool* created) {
  switch (section) {
    case kSectionData:
      return SaveKey(kKeyData, created, [](HKEY key) {
        WriteString(key, u"ActiveItin", g_settings.ActiveItin);
        WriteString(key, u"ActiveMap", g_settings.ActiveMap);
        WriteString(key, u"ActiveTrack", g_settings.ActiveTrack);
        // One more than MapDirsLength takes in the list's last zero: 33 characters are stored as
        // 34, or 68 bytes. The field holds it because ReadMapDirs and SettingsSetMapDirs keep the
        // list below kSettingsMapDirsChars.
        RegSetValueEx(key, u"MapDirs", 0, REG_MULTI_SZ,
                       reinterpret_cast<const BYTE*>(g_settings.MapDirs),
                       static_cast<DWORD>((g_settings.MapDirsLength + 1) * sizeof(char16_t)));
        // A count of -1 is written as 0xFFFFFFFF; ReadMapDirs takes its low 16 bits and gets -1
        // again.
        return WriteNumber(key, u"NumMapDirs", static_cast<std::uint32_t>(g_settings.NumMapDirs));
      });
    case kSectionFind:
      return SaveKey(kKeyFind, created,
                     [](HKEY key) { return WriteString(key, u"Query", g_settings.Query); });
    case kSectionGps:
      return SaveKey(kKeyGps, created, [](HKEY key) {
        WriteNumber(key, u"ComPort", static_cast<std::uint32_t>(g_settings.ComPort));
        WriteNumber(key, u"Device", static_cast<std::uint32_t>(g_settings.Device));
        WriteNumber(key, u"LogInterval", static_cast<std::uint32_t>(g_settings.LogInterval));
        WriteNumber(key, u"State", static_cast<std::uint32_t>(g_settings.State));
        return WriteNumber(key, u"WarnLowMemory",
                           static_cast<std::uint32_t>(g_settings.WarnLowMemory));
      });
    case kSectionMap:
      return SaveKey(kKeyMap, created, [](HKEY key) {
        // The record holds degrees and the registry geoPoint units, with latitude in y and
        // longitude in x. A latitude of 45.5 is stored as 0x69400000.
        geoPoint centre{};
        DegreesToGeoPoint(g_settings.Lat, g_settings.Lon, &centre);
        WriteNumber(key, u"Lat", centre.y);
        WriteNumber(key, u"Lon", centre.x);
        WriteNumber(key, u"Mag", static_cast<std::uint32_t>(g_settings.Mag));
        WriteNumber(key, u"Filters", g_settings.Filters);
        return WriteNumber(key, u"WarnForRouting",
                           static_cast<std::uint32_t>(g_settings.WarnForRouting));
      });
    case kSectionNav:
      return SaveKey(kKeyNav, created, [](HKEY key) {
        // Built in a string because the value has zeros inside it. The widths 5, 40, 120, 0, 7 and
        // 300 take 17 characters with their zeros, and the list's zero makes 18.
        std::u16string list;
        for (std::int32_t width : g_settings.ColumnWidths) {
          list += platform::Widen(std::to_string(width));
          list.push_back(u'\0');
        }
        list.push_back(u'\0');
        return RegSetValueEx(key, u"ColumnWidths", 0, REG_MULTI_SZ,
                              reinterpret_cast<const BYTE*>(list.data()),
                              static_cast<DWORD>(list.size() * sizeof(char16_t)));
      });
    case kSectionPrefs:
      return SaveKey(kKeyPrefs, created, [](HKEY key) {
        WriteNumber(key, u"Format", static_cast<std::uint32_t>(g_settings.Format));
        WriteNumber(key, u"Font", static_cast<std::uint32_t>(g_settings.Font));
        WriteNumber(key, u"Orientation", static_cast<std::uint32_t>(g_settings.Orientation));
        return WriteNumber(key, u"Voice", static_cast<std::uint32_t>(g_settings.Voice));
      });
    // An unknown section writes nothing and still counts as created, so *created does not report a
    // failed creation.
    default:
      *created = true;
      return 0;
  }
}

// The read chain after the Data key; each step's key must open for the next
// to be read. Returns the code of the key that did not open, or 0.
LONG ReadFromFind() {
  HKEY key = nullptr;
  if (LONG r = Open(HKEY_CURRENT_USER, kKeyFind, &key)) return r;
  if (!ReadString(key, u"Query", g_settings.Query, kSettingsPathChars)) g_settings.Query[0] = 0;
  RegCloseKey(key);

  if (LONG r = Open(HKEY_CURRENT_USER, kKeyGps, &key)) return r;
  ReadNumber(key, u"ComPort", &g_settings.ComPort);
  ReadNumber(key, u"Device", &g_settings.Device);
  ReadNumber(key, u"LogInterval", &g_settings.LogInterval);
  ReadNumber(key, u"State", &g_settings.State);
  ReadNumber(key, u"WarnLowMemory", &g_settings.WarnLowMemory);
  RegCloseKey(key);

  if (LONG r = Open(HKEY_CURRENT_USER, kKeyMap, &key)) return r;
  std::uint32_t lat = 0, lon = 0;
  // Lat is read ahead of the condition so that the pair is converted only when both are there; one
  // alone keeps the default centre.
  const bool has_lat = ReadNumber(key, u"Lat", &lat);
  if (ReadNumber(key, u"Lon", &lon) && has_lat)
    GeoPointToDegrees(geoPoint{lon, lat}, &g_settings.Lat, &g_settings.Lon);
  ReadNumber(key, u"Mag", &g_settings.Mag);
  std::uint32_t filters = 0;
  if (ReadNumber(key, u"Filters", &filters)) g_settings.Filters = static_cast<std::uint16_t>(filters);
  ReadNumber(key, u"WarnForRouting", &g_settings.WarnForRouting);
  RegCloseKey(key);

  if (LONG r = Open(HKEY_CURRENT_USER, kKeyNav, &key)) return r;
  ReadColumnWidths(key);
  RegCloseKey(key);

  if (LONG r = Open(HKEY_CURRENT_USER, kKeyPrefs, &key)) return r;
  ReadNumber(key, u"Format", &g_settings.Format);
  ReadNumber(key, u"Font", &g_settings.Font);
  ReadNumber(key, u"Orientation", &g_settings.Orientation);
  ReadNumber(key, u"Voice", &g_settings.Voice);
  RegCloseKey(key);

  // Set only here, after the Prefs key has opened: a chain that stops earlier leaves 0, while a
  // missing power key or value leaves 60.
  g_settings.BattPowerOff = 60;
  if (LONG r = Open(HKEY_LOCAL_MACHINE, kKeyPower, &key)) return r;
  std::uint32_t seconds = 0;
  DWORD size = sizeof seconds;
  // ReadNumber would lose the error code, which here is the result of the load: a missing value
  // gives an error although its key opened. A value shorter than four bytes would succeed, so it
  // is turned into ERROR_INVALID_PARAMETER.
  LONG r = RegQueryValueEx(key, u"BattPowerOff", nullptr, nullptr, reinterpret_cast<BYTE*>(&seconds),
                            &size);
  if (r == ERROR_SUCCESS && size == sizeof seconds)
    g_settings.BattPowerOff = static_cast<double>(seconds);
  else if (r == ERROR_SUCCESS)
    r = static_cast<LONG>(ERROR_INVALID_PARAMETER);
  RegCloseKey(key);
  return r;
}

// A null text clears the field. The cut is at kSettingsPathChars, so this must be given only
// fields of that size.
void SetText(char16_t* field, const char16_t* text) {
  if (text)
    CopyText(field, kSettingsPathChars, text);
  else
    field[0] = 0;
}

}  // namespace

std::int32_t SettingsLoad() {
  // The reset and the defaults must come before the reads, since a reader that fails leaves its
  // field alone and the chain may stop at a missing key. Unsaved changes in the record are lost.
  g_settings = AppSettings{};
  g_settings.ComPort = 1;
  g_settings.WarnLowMemory = 1;
  g_settings.Mag = 12;
  g_settings.Lat = 43.808167;
  g_settings.Lon = -70.16375;
  g_settings.Filters = 0xFFFF;
  g_settings.WarnForRouting = 1;
  g_settings.Format = 1;
  g_settings.Font = 1;
  g_settings.Orientation = 1;
  const std::u16string sample_map = std::u16string(kDefaultFolder) + u"\\Sample-Map" + u".pdb";
  const std::u16string sample_route = std::u16string(kDefaultFolder) + u"\\Sample-Route" + u".rte";

  HKEY key = nullptr;
  // Without the Data key, as on a first start, the active map and route stay empty; the sample
  // paths are given only when the key opens. The folder list needs its default here because
  // ReadMapDirs is not reached.
  if (LONG r = Open(HKEY_CURRENT_USER, kKeyData, &key)) {
    SetDefaultFolders();
    return r;
  }
  // An empty stored path counts as missing for the map and the route, but the track below may stay
  // empty.
  if (!ReadString(key, u"ActiveMap", g_settings.ActiveMap, kSettingsPathChars) ||
      g_settings.ActiveMap[0] == 0)
    CopyText(g_settings.ActiveMap, kSettingsPathChars, sample_map.c_str());
  if (!ReadString(key, u"ActiveItin", g_settings.ActiveItin, kSettingsPathChars) ||
      g_settings.ActiveItin[0] == 0)
    CopyText(g_settings.ActiveItin, kSettingsPathChars, sample_route.c_str());
  if (!ReadString(key, u"ActiveTrack", g_settings.ActiveTrack, kSettingsPathChars))
    g_settings.ActiveTrack[0] = 0;
  ReadMapDirs(key);
  RegCloseKey(key);
  return ReadFromFind();
}

std::int32_t SettingsSave(std::int32_t section) {
  bool created = false;
  if (section != kSectionAll) return SaveSection(section, &created);
  LONG r = 0;
  // The order is that of the read chain. When a key cannot be created the loop ends there, so the
  // sections before it have had their writes and those after it keep their stored values.
  for (std::int32_t each : {kSectionData, kSectionFind, kSectionGps, kSectionMap, kSectionNav,
                            kSectionPrefs}) {
    r = SaveSection(each, &created);
    if (!created) return r;
  }
  return r;
}

const AppSettings& SettingsRecord() { return g_settings; }

const char16_t* SettingsGetActiveItin() { return g_settings.ActiveItin; }
const char16_t* SettingsGetActiveMap() { return g_settings.ActiveMap; }
const char16_t* SettingsGetActiveTrack() { return g_settings.ActiveTrack; }
const char16_t* SettingsGetQuery() { return g_settings.Query; }
void SettingsSetActiveItin(const char16_t* text) { SetText(g_settings.ActiveItin, text); }
void SettingsSetActiveMap(const char16_t* text) { SetText(g_settings.ActiveMap, text); }
void SettingsSetActiveTrack(const char16_t* text) { SetText(g_settings.ActiveTrack, text); }
void SettingsSetQuery(const char16_t* text) { SetText(g_settings.Query, text); }

std::int32_t SettingsGetMapDirs(char16_t* buffer, std::int32_t capacity, std::int32_t* count,
                                std::int32_t* length) {
  // Zeroed ahead of the checks so that a return of 0 leaves defined results; either pointer may be
  // null.
  if (count) *count = 0;
  if (length) *length = 0;
  if (!buffer || capacity < 1 || g_settings.MapDirsLength <= 0 || g_settings.MapDirs[0] == 0)
    return 0;
  std::int32_t copied = 0, folders = 0, pos = 0;
  // Stops at the count, the used length or the list's last zero, whichever comes first. A loaded
  // list with a count of 0 or -1 copies nothing, yet the call returns 1 with an empty list.
  while (folders < g_settings.NumMapDirs && pos < g_settings.MapDirsLength &&
         g_settings.MapDirs[pos] != 0) {
    const auto chars = static_cast<std::int32_t>(platform::WideLen(g_settings.MapDirs + pos)) + 1;
    // With room for 250 and folders of 17 characters, 14 take 238; a 15th would need 238 + 17 + 1
    // = 256, so it is left out whole.
    if (copied + chars + 1 > capacity) break;  // room for the folder, its zero and the last zero
    std::copy(g_settings.MapDirs + pos, g_settings.MapDirs + pos + chars, buffer + copied);
    copied += chars;
    pos += chars;
    ++folders;
  }
  buffer[copied] = 0;
  if (count) *count = folders;
  if (length) *length = copied;
  return 1;
}

void SettingsSetMapDirs(const char16_t* list, std::int32_t count, std::int32_t length) {
  // The list given must not point into the record's own MapDirs, which is cleared before the copy.
  std::fill(std::begin(g_settings.MapDirs), std::end(g_settings.MapDirs), u'\0');
  if (!list || count <= 0 || length <= 0) {
    g_settings.NumMapDirs = 0;
    g_settings.MapDirsLength = 0;
    return;
  }
  // The length must take in the last folder's zero, because the character at length - 1 is
  // overwritten with one. A list of 600 without zeros is cut to 519 and becomes one folder of 518
  // characters.
  length = std::min(length, kSettingsMapDirsChars - 1);
  std::copy(list, list + length, g_settings.MapDirs);
  g_settings.MapDirs[length - 1] = 0;
  g_settings.MapDirs[length] = 0;
  g_settings.MapDirsLength = length;
  g_settings.NumMapDirs = std::min(count, CountFolders(g_settings.MapDirs, length + 1, nullptr));
}

std::int32_t SettingsGetComPort() { return g_settings.ComPort; }
std::int32_t SettingsGetDevice() { return g_settings.Device; }
std::int32_t SettingsGetGpsState() { return g_settings.State; }
std::int32_t SettingsGetLogInterval() { return g_settings.LogInterval; }
std::int32_t SettingsGetWarnLowMemory() { return g_settings.WarnLowMemory; }
std::int32_t SettingsGetWarnForRouting() { return g_settings.WarnForRouting; }
std::int32_t SettingsGetMag() { return g_settings.Mag; }
std::int32_t SettingsGetFormat() { return g_settings.Format; }
std::int32_t SettingsGetFont() { return g_settings.Font; }
std::int32_t SettingsGetOrientation() { return g_settings.Orientation; }
std::int32_t SettingsGetVoice() { return g_settings.Voice; }
void SettingsSetComPort(std::int32_t value) { g_settings.ComPort = value; }
void SettingsSetDevice(std::int32_t value) { g_settings.Device = value; }
void SettingsSetGpsState(std::int32_t value) { g_settings.State = value; }
void SettingsSetLogInterval(std::int32_t value) { g_settings.LogInterval = value; }
void SettingsSetWarnLowMemory(std::int32_t value) { g_settings.WarnLowMemory = value; }
void SettingsSetWarnForRouting(std::int32_t value) { g_settings.WarnForRouting = value; }
void SettingsSetMag(std::int32_t value) { g_settings.Mag = value; }
void SettingsSetFormat(std::int32_t value) { g_settings.Format = value; }
void SettingsSetFont(std::int32_t value) { g_settings.Font = value; }
void SettingsSetOrientation(std::int32_t value) { g_settings.Orientation = value; }
void SettingsSetVoice(std::int32_t value) { g_settings.Voice = value; }

std::uint16_t SettingsGetFilters() { return g_settings.Filters; }
void SettingsSetFilters(std::uint32_t value) { g_settings.Filters = static_cast<std::uint16_t>(value); }

void SettingsGetMapCenter(double* latitude, double* longitude) {
  if (latitude) *latitude = g_settings.Lat;
  if (longitude) *longitude = g_settings.Lon;
}

void SettingsSetMapCenter(double latitude, double longitude) {
  g_settings.Lat = latitude;
  g_settings.Lon = longitude;
}

// There is no setter: the value comes from the machine's power key at load and no section saves
// it.
double SettingsGetBattPowerOff() { return g_settings.BattPowerOff; }

std::int32_t SettingsGetColumnWidth(std::int32_t column) {
  return column >= 0 && column < kSettingsColumns ? g_settings.ColumnWidths[column] : 0;
}

void SettingsSetColumnWidth(std::int32_t column, std::int32_t width) {
  if (column >= 0 && column < kSettingsColumns) g_settings.ColumnWidths[column] = width;
}

}  // namespace qarnhh
