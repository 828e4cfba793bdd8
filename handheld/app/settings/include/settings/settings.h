// QarnHH's persistent settings: one process-wide record, filled from
// defaults and the registry once at start (SettingsLoad) and written back by
// section (SettingsSave). Every other part of the program reads and changes
// settings only through the accessors below. Also the description of a
// serial port from the machine's active-driver keys.
//
// Registry layout (current user unless said otherwise; numbers are REG_DWORD,
// texts REG_SZ, lists REG_MULTI_SZ):
//   QarnHH\Data   ActiveItin, ActiveMap, ActiveTrack, MapDirs, NumMapDirs
//   QarnHH\Find   Query
//   QarnHH\GPS    ComPort, Device, LogInterval, State, WarnLowMemory
//   QarnHH\Map    Lat (the centre's geoPoint y word), Lon (its x word), Mag,
//                 Filters, WarnForRouting
//   QarnHH\Nav    ColumnWidths: six decimal texts in column order
//   QarnHH\Prefs  Format, Font, Orientation, Voice
//   machine System\CurrentControlSet\Control\Power  BattPowerOff (read only)
//
// Not thread-safe: the interface thread owns the record.
#pragma once

#include <cstdint>

namespace qarnhh {

inline constexpr int kSettingsPathChars = 260;     // each path and the query, with its zero
inline constexpr int kSettingsMapDirsChars = 520;  // the folder list, with its two zeros
inline constexpr int kSettingsColumns = 6;

// The record. Texts are always terminated; MapDirs holds NumMapDirs folders
// or more, each ended by a zero, MapDirsLength characters in all (their
// zeros included), followed by one more zero.
struct AppSettings {
  char16_t ActiveItin[kSettingsPathChars];
  char16_t ActiveMap[kSettingsPathChars];
  char16_t ActiveTrack[kSettingsPathChars];
  char16_t MapDirs[kSettingsMapDirsChars];
  std::int32_t NumMapDirs;
  std::int32_t MapDirsLength;
  char16_t Query[kSettingsPathChars];
  std::int32_t ComPort;
  std::int32_t Device;
  std::int32_t LogInterval;
  std::int32_t State;
  std::int32_t WarnLowMemory;
  double BattPowerOff;  // seconds
  std::int32_t Mag;
  double Lat;
  double Lon;
  std::uint16_t Filters;
  std::int32_t WarnForRouting;
  std::int32_t ColumnWidths[kSettingsColumns];  // 0 = not stored
  std::int32_t Format;
  std::int32_t Font;
  std::int32_t Orientation;
  std::int32_t Voice;
};

// Sections of SettingsSave.
inline constexpr std::int32_t kSectionAll = 0;
inline constexpr std::int32_t kSectionData = 1;
inline constexpr std::int32_t kSectionGps = 2;
inline constexpr std::int32_t kSectionMap = 3;
inline constexpr std::int32_t kSectionPrefs = 4;
inline constexpr std::int32_t kSectionFind = 5;
inline constexpr std::int32_t kSectionNav = 6;

// Starts from the zero record (as at program start), sets the defaults and
// reads the keys Data, Find, GPS, Map, Nav and Prefs in turn, then the
// power-off time. The first key that does not open stops the reading: every
// later value keeps its default and the power-off time stays 0. Without a
// Data key the active map and route stay empty and the folder list is
// "\My Documents". Returns 0, or the registry code that stopped it (callers
// ignore it).
std::int32_t SettingsLoad();

// Writes one section (kSectionData ... kSectionNav) or all of them in the
// order Data, Find, GPS, Map, Nav, Prefs. Returns the result of the last
// value written, or the code of the first key that could not be created (no
// later section is then written). Any other section writes nothing and
// returns 0.
std::int32_t SettingsSave(std::int32_t section);

// The record, for reading.
const AppSettings& SettingsRecord();

// Texts: the getters return the field; the setters copy a text in (cut to
// 259 characters) or empty the field when given none.
const char16_t* SettingsGetActiveItin();
const char16_t* SettingsGetActiveMap();
const char16_t* SettingsGetActiveTrack();
const char16_t* SettingsGetQuery();
void SettingsSetActiveItin(const char16_t* text);
void SettingsSetActiveMap(const char16_t* text);
void SettingsSetActiveTrack(const char16_t* text);
void SettingsSetQuery(const char16_t* text);

// Copies the map folders into `buffer` of `capacity` characters: as many
// whole folders as NumMapDirs names and the buffer holds, each with its zero,
// and one more zero after them. `count` (set to 0 first) and `length` get the
// folders and the characters copied (their zeros included, the last zero
// not). Returns 0 with no buffer (or no room) or no folders, else 1.
std::int32_t SettingsGetMapDirs(char16_t* buffer, std::int32_t capacity, std::int32_t* count,
                                std::int32_t* length);
// Stores `length` characters of the folder list (each folder ended by a zero)
// and its count. A length of 520 or more is cut to 519; the list is ended by
// two zeros; the count is cut to the folders the stored list holds. With no
// list, or a count or length of 0 or less, the list is emptied.
void SettingsSetMapDirs(const char16_t* list, std::int32_t count, std::int32_t length);

std::int32_t SettingsGetComPort();
std::int32_t SettingsGetDevice();
std::int32_t SettingsGetGpsState();
std::int32_t SettingsGetLogInterval();
std::int32_t SettingsGetWarnLowMemory();
std::int32_t SettingsGetWarnForRouting();
std::int32_t SettingsGetMag();
std::int32_t SettingsGetFormat();
std::int32_t SettingsGetFont();
std::int32_t SettingsGetOrientation();
std::int32_t SettingsGetVoice();
void SettingsSetComPort(std::int32_t value);
void SettingsSetDevice(std::int32_t value);
void SettingsSetGpsState(std::int32_t value);
void SettingsSetLogInterval(std::int32_t value);
void SettingsSetWarnLowMemory(std::int32_t value);
void SettingsSetWarnForRouting(std::int32_t value);
void SettingsSetMag(std::int32_t value);
void SettingsSetFormat(std::int32_t value);
void SettingsSetFont(std::int32_t value);
void SettingsSetOrientation(std::int32_t value);
void SettingsSetVoice(std::int32_t value);

// Map display flags; the setter keeps the low 16 bits.
std::uint16_t SettingsGetFilters();
void SettingsSetFilters(std::uint32_t value);

// The map centre in degrees. It is stored as a geoPoint, so it comes back
// from the registry to 2^-23 degree.
void SettingsGetMapCenter(double* latitude, double* longitude);
void SettingsSetMapCenter(double latitude, double longitude);

// The device's automatic power-off time on battery, in seconds.
double SettingsGetBattPowerOff();

// Width of directions column i (0 to 5); 0 for any other column. The setter
// ignores other columns.
std::int32_t SettingsGetColumnWidth(std::int32_t column);
void SettingsSetColumnWidth(std::int32_t column, std::int32_t width);

// The longest description SerialPortDescribe writes, with its zero.
inline constexpr int kPortDescriptionChars = 40;

// Describes serial port COM<port> from the machine keys "Drivers\Active\00"
// to "31": the first whose "Name" begins with "COM" and the port's number
// (two digits after "COM", one for ports below 10) gives its "Key": the text
// after "Drivers\BuiltIn\" when it holds "BuiltIn" (empty when shorter), else
// "Added device". `text` must hold kPortDescriptionChars characters. Returns
// 1 with the description, 1 with `text` unchanged when no key matches, 0 with
// no output or when the matching key has no "Key".
std::int32_t SerialPortDescribe(std::int32_t port, char16_t* text);

}  // namespace qarnhh
