// Runs every read accessor of the handheld-export settings over hives read
// from the input: the bytes before the first zero byte are the current
// user's hive file, the rest the machine's. Every text must end within its
// buffer, flags must be 0 or 1, and no key may stay open afterwards.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "handheld/handheldsettings.h"
#include "platform/registry.h"
#include "testing/tempdir.h"

namespace {

// Creates the parent folders on each call, because the fuzz entry removes the whole root tree
// before it writes the hives for an input.
void Put(const std::string& path, std::string_view text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(text.data(), static_cast<std::streamsize>(text.size()));
}

// A buffer with guard bytes behind it, filled with a marker first.
template <std::size_t N>
struct Guarded {
  // The 8 bytes past N keep their '#' unless an accessor writes too far: one byte too many changes
  // text[N]. As the marker is not zero, a buffer that was never filled also fails Check.
  char text[N + 8];
  Guarded() { std::memset(text, '#', sizeof text); }
  void Check() const {
    if (!std::memchr(text, '\0', N)) std::abort();
    for (std::size_t i = N; i < N + 8; ++i)
      if (text[i] != '#') std::abort();
  }
};

void Flag(int v) {
  if (v != 0 && v != 1) std::abort();
}

void ReadAll(HandheldSettings& s) {
  s.GetExportDevice();
  s.GetPDAType();
  s.GetCurrentDevice();
  s.GetProductID();
  s.GetDebugFlag();
  s.GetMajorMode();
  s.GetModeSwitch();
  s.GetExchangeOption();
  s.GetLastForm();
  s.GetNoKelvoMessageDisplay();
  Flag(s.GetShowMag12RouteOnlyMsg());
  Flag(s.GetDisableLargeMapPerformanceWarning());
  Flag(s.GetSinglePackageSelectionMode());
  Flag(s.GetUIStyleViewSaved());
  for (int g = 0; g < 3; ++g) {
    s.GetGridSize(g);
    s.GetGridMaxMag(g);
    s.GetGridMinMag(g);
    for (int i = 0; i < 3; ++i) {
      // Left uninitialised on purpose: the accessor sets all four, to the stored numbers or to 90,
      // -180, -90, 180.
      double n, w, so, e;
      s.GetGridBoundingRect(g, i, &n, &w, &so, &e);
    }
  }
  Guarded<kSettingsTypesBytes> types;
  s.GetTypes(types.text);
  types.Check();
  s.GetTypesMask();
  // 1 and 4 name the two device keys, -1 goes through the stored current device, and 2 and 0
  // select no key, so they exercise the defaults.
  for (int device : {1, 4, -1, 2, 0}) {
    s.GetDefaultTileWidth(device);
    s.GetDefaultTileHeight(device);
    s.GetBitDepth(device);
    s.GetRasCompression(device);
    s.GetSyncOptions(device);
    s.GetVersion(device);
    s.SupportsLongNames(device);
    s.SupportsColor(device);
    using Getter = void (HandheldSettings::*)(char*, int);
    for (Getter get : {&HandheldSettings::GetColorMagMap, &HandheldSettings::GetBWFeatureTable,
                       &HandheldSettings::GetColorFeatureTable, &HandheldSettings::GetDatabasePath}) {
      Guarded<kSettingsPathBytes> text;
      (s.*get)(text.text, device);
      text.Check();
    }
    Guarded<kSettingsLastNameBytes> name;
    s.GetLastName(name.text, device);
    name.Check();
    for (Getter get : {&HandheldSettings::GetLogFilePath, &HandheldSettings::GetMarkFilePath}) {
      Guarded<kSettingsPathBytes> path;
      // These two accessors may leave the buffer as it was. Without this zero, Check would find
      // only '#' and abort on a correct refusal.
      path.text[0] = '\0';
      (s.*get)(path.text, device);
      path.Check();
    }
  }
  for (const char* name : {"RouteTransferDir", "WaypointTransferDir", "GPSTransferDir"}) {
    Guarded<kSettingsPathBytes> text;
    text.text[0] = '\0';
    s.GetPalmOSText(name, text.text);
    text.Check();
  }
  s.HasPalmOSVersion();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static testing_support::TempDir root;
  static testing_support::ScopedEnv env("QARN_DESKTOP_ROOT", root.str());
  platform::SetRegistryMachine(platform::RegistryMachine::Desktop);
  std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t cut = input.find('\0');
  // Comes before the old hive files are deleted and replaced, so that the settings below start
  // from this input and not from the previous one.
  platform::RegistryUnload();
  std::filesystem::remove_all(root.path());
  // Without a zero byte, cut is npos: the whole input becomes the user's hive and no machine hive
  // is written. For "AB", zero, "CD" the user gets "AB" and the machine "CD"; later zeros stay in
  // the machine part.
  Put(platform::RegistryHivePath(HKEY_CURRENT_USER), input.substr(0, cut));
  if (cut != std::string_view::npos) Put(platform::RegistryHivePath(HKEY_LOCAL_MACHINE), input.substr(cut + 1));

  {
    // The inner block destroys the settings, which closes their keys, before the open-key count is
    // tested below.
    HandheldSettings settings;
    ReadAll(settings);
    // The first pass ran without a component key, so its component reads took the defaults; the
    // second reads them through an opened key.
    settings.SetComponentKey("Software\\Vantrel\\QarnHH\\KelvoExport");
    ReadAll(settings);
  }
  std::string folder = "unchanged";
  GetBriefcasePath(folder);
  if (folder.size() > 255) std::abort();
  if (platform::RegistryOpenKeyCount() != 0) std::abort();
  return 0;
}
