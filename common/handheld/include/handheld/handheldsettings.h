// The desktop's handheld-export settings in the registry, the one reader
// and writer of that format for the export component, its control and the
// transfer wizard. Nothing is cached: every accessor asks the registry when
// it is called. No accessor reports an error: a missing key or value gives
// the default, a write that cannot be done is skipped.
//
// Keys (all below HKEY_LOCAL_MACHINE, opened for reading and writing and
// created when missing):
//   machine key    "Software\Vantrel\QarnHH"
//   Palm OS key    "Software\Vantrel\QarnHH\PalmOS"   device kind 1
//   Windows CE key "Software\Vantrel\QarnHH\WinCE"    device kind 4
//   component key  the path given to SetComponentKey (absent until then)
// A key that cannot be opened (a user without write access to the machine
// hive: all of them) stays absent.
//
// Device arguments: 1 Palm OS, 4 Windows CE, -1 the current device (the
// component key's "currentdevice", 0 without it). Any other kind, 0
// included, selects no device key: reads give the defaults, writes do
// nothing.
//
// Values are read as the registry holds them, whatever their stored type:
// a number must be exactly 4 bytes; a text must fit its buffer with its
// terminating zero (a text that fills the buffer without one counts as
// missing; a shorter one without a zero is taken whole). Numbers are
// written as REG_DWORD, texts as REG_SZ with their zero.
//
// Which keys each group needs:
// - per-device numbers, DatabasePath, the joined file paths, and the
//   writes of DatabasePath and LastName: all three machine keys;
// - ColorMagMap, BWFeatureTable, ColorFeatureTable, LastName (reads): the
//   component key and the device's key;
// - ExportDevice, PDAType: the machine key (ExportDevice falls back to the
//   current user's "Software\Vantrel\QarnHH");
// - the rest: the component key.
//
// Used on one thread (the host's user-interface thread).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "handheld/ctcbasicstring.h"
#include "platform/registry.h"

// Device kinds of the settings.
constexpr int kSettingsPalmOS = 1;
constexpr int kSettingsWinCE = 4;
constexpr int kSettingsCurrentDevice = -1;

// Buffer sizes, in bytes with the terminating zero, that the text
// accessors fill.
constexpr std::size_t kSettingsPathBytes = 260;      // paths and the per-device texts
constexpr std::size_t kSettingsLastNameBytes = 32;   // LastName
constexpr std::size_t kSettingsTypesBytes = 512;     // types

class HandheldSettings {
 public:
  // Opens (creating when missing) the three machine keys.
  HandheldSettings();
  // Closes every key.
  ~HandheldSettings();
  HandheldSettings(const HandheldSettings&) = delete;
  HandheldSettings& operator=(const HandheldSettings&) = delete;

  // Keeps `path` and opens HKEY_LOCAL_MACHINE\path as the component key
  // (created when missing), closing the one open before. A null or empty
  // path, or one that cannot be opened, leaves no component key.
  void SetComponentKey(const char* path);
  const CtcBasicString& ComponentKeyPath() const { return componentPath_; }

  // Which keys are open (for the callers' own checks and for tests).
  bool HasMachineKeys() const;
  bool HasComponentKey() const { return componentKey_.get() != nullptr; }

  // --- Machine key ---------------------------------------------------------
  // Bit values of the device kinds offered for export (1 Palm OS, 4
  // Windows CE); 0 when neither the machine key nor the user's key has it.
  int GetExportDevice();
  // A number when stored as REG_DWORD, otherwise decimal text of at most
  // 256 bytes; 0 when missing.
  int GetPDAType();

  // --- Component key -------------------------------------------------------
  int GetCurrentDevice();
  void SetCurrentDevice(int kind);
  int GetProductID();
  int GetDebugFlag();
  int GetMajorMode();
  int GetModeSwitch();
  int GetExchangeOption();
  int GetLastForm();
  void SetLastForm(int n);
  int GetNoKelvoMessageDisplay();
  void SetNoKelvoMessageDisplay(int n);
  // Flags: 1 when the stored value is not 0; the setters store 1 or 0.
  int GetShowMag12RouteOnlyMsg();
  void SetShowMag12RouteOnlyMsg(int flag);
  int GetDisableLargeMapPerformanceWarning();
  void SetDisableLargeMapPerformanceWarning(int flag);
  int GetSinglePackageSelectionMode();
  int GetUIStyleViewSaved();

  // Selection grid g: "GridSize<g>" in minutes of arc (7.5), "GridMaxMag<g>"
  // (16) and "GridMinMag<g>" (4), each stored as decimal text.
  double GetGridSize(int g);
  int GetGridMaxMag(int g);
  int GetGridMinMag(int g);
  // Rectangle i of grid g ("Grid<g>BoundingRect<i>": "north,west,south,east"
  // in degrees). True when the value exists and holds four numbers; the
  // outputs are then those numbers, otherwise 90, -180, -90, 180.
  bool GetGridBoundingRect(int g, int i, double* north, double* west, double* south, double* east);

  // The export types text into a buffer of kSettingsTypesBytes (default
  // "2;Map,4,Directions,1"), and the OR of its bit values: "<count>;" then
  // count pairs "name,bit" separated by commas; a missing or empty bit
  // value counts 0, and the pairs end early at the first missing name.
  void GetTypes(char* buffer);
  std::uint32_t GetTypesMask();

  // --- Per device (1, 4 or -1) ----------------------------------------------
  int GetDefaultTileWidth(int device);   // 256
  int GetDefaultTileHeight(int device);  // 256
  int GetBitDepth(int device);           // 8
  // 8 for Palm OS, 7 for Windows CE; 0 for another kind or without the
  // machine keys.
  int GetRasCompression(int device);
  // "HotSyncOptions" of the Palm OS key, "SyncOptions" of the Windows CE
  // key; 3.
  int GetSyncOptions(int device);
  int GetVersion(int device);            // 110
  void SetDefaultTileWidth(int value, int device);
  void SetDefaultTileHeight(int value, int device);
  void SetBitDepth(int value, int device);
  void SetSyncOptions(int value, int device);

  // The major version of a handheld program version: below 1000 the
  // hundreds, from 1000 the thousands (110 is 1, 210 is 2, 2000 is 2).
  static int MajorVersion(int version);
  // Version above 999.
  bool SupportsLongNames(int device);
  // Windows CE always; Palm OS from major version 2; no other kind.
  bool SupportsColor(int device);

  // Per-device texts into the caller's buffer of kSettingsPathBytes
  // (kSettingsLastNameBytes for the last name). A null buffer does nothing.
  void GetColorMagMap(char* buffer, int device);      // "0,31,0,,"
  void GetBWFeatureTable(char* buffer, int device);   // "5"
  void GetColorFeatureTable(char* buffer, int device);  // "1"
  void GetDatabasePath(char* buffer, int device);     // ""
  void GetLastName(char* buffer, int device);         // "Exported Map"
  // DatabasePath + "\" + LogFileName, written only when both values exist
  // and the whole fits the buffer with its zero; otherwise the buffer is
  // left as it was.
  void GetLogFilePath(char* buffer, int device);
  // DatabasePath + "\" + MarkFileName, a missing value counting as empty;
  // left as it was when the whole does not fit or the machine keys are not
  // open.
  void GetMarkFilePath(char* buffer, int device);
  // A null text does nothing.
  void SetDatabasePath(const char* text, int device);
  void SetLastName(const char* text, int device);

  // --- Palm OS key -----------------------------------------------------------
  // Any text value of the Palm OS key into a buffer of kSettingsPathBytes;
  // false (buffer as it was) without the machine and Palm OS keys or the
  // value.
  bool GetPalmOSText(const char* name, char* buffer);
  // Whether the Palm OS key holds a "Version" number (4 bytes, as
  // GetVersion reads it).
  bool HasPalmOSVersion();
  // Closes the Palm OS key and opens HKEY_LOCAL_MACHINE\path in its place
  // (absent when that fails).
  void ReopenPalmOSKey(const char* path);

 private:
  // An open key, closed when replaced or destroyed.
  class Key {
   public:
    Key() = default;
    ~Key() { Close(); }
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;
    // Opens HKEY_LOCAL_MACHINE\path for reading and writing, creating it
    // when missing; false (and closed) when that fails.
    bool Open(const char* path);
    void Close();
    HKEY get() const { return key_; }

   private:
    HKEY key_ = nullptr;
  };

  HKEY DeviceKey(int kind) const;
  // The kind `device` stands for (-1: the current device).
  int Resolve(int device);
  // The device's key when all three machine keys are open, else null.
  HKEY DeviceKeyWithMachineKeys(int device);
  // The device's key when the component key is open too, else null.
  HKEY DeviceKeyWithComponentKey(int device);
  int DeviceNumber(int device, const char* name, int fallback);
  void SetDeviceNumber(int device, const char* name, int value);
  int ComponentNumber(const char* name, int fallback);
  void SetComponentNumber(const char* name, int value);
  int ComponentFlag(const char* name);
  void DeviceText(HKEY key, const char* name, char* buffer, std::size_t size, const char* fallback);
  void GetJoinedPath(char* buffer, int device, const char* nameValue, bool needBoth);

  Key machine_;
  Key palm_;
  Key wince_;
  Key componentKey_;
  CtcBasicString componentPath_;
};

// ActiveSync's folder for files synchronised with the Pocket PC: the
// current user's "Software\Microsoft\Windows CE Services" value "Last
// Device", then "Briefcase Path" of
// "Software\Microsoft\Windows CE Services\Partners\<last device>\Services\Synchronization"
// (each at most 256 bytes). True with the folder in `out`; false with `out`
// as it was when a key or value is missing.
bool GetBriefcasePath(std::string& out);

// Copies field n (from 0) of `text`, whose fields are divided by
// `separator`, into `out` of `outSize` bytes (a longer field is cut and
// terminated inside it). Returns the index just past the field's end plus
// one: the start of the next field when a separator follows, one past the
// text's end otherwise. When the text has fewer than n separators, `out`
// is empty and the result is -1.
int SplitField(const char* text, char* out, std::size_t outSize, int n, char separator);
