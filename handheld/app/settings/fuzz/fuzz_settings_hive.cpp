// Loads the settings and describes serial ports from hives read from the
// input: the bytes before the first zero byte are the current user's hive
// file, the rest the machine's. Whatever was loaded must survive a save and
// a load unchanged once it has been saved a first time.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "platform/registry.h"
#include "settings/settings.h"
#include "testing/tempdir.h"

using namespace qarnhh;

namespace {

// Each run turns the input into hive files under a temporary root, loads the settings from them
// and aborts when a rule is broken. The registry is unloaded before each load, so that the values
// come from the files and not from hives still in memory. Two rounds of save and load then give
// the two records that are compared.
void Put(const std::string& path, std::string_view text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(text.data(),
                                                               static_cast<std::streamsize>(text.size()));
}

// Compares field by field, since padding bytes may differ; a new setting must be added here to be
// checked. Texts are compared over their whole buffers, including what follows the terminator.
bool Same(const AppSettings& a, const AppSettings& b) {
  auto texts = [](const char16_t* x, const char16_t* y, std::size_t n) {
    return std::memcmp(x, y, n * sizeof(char16_t)) == 0;
  };
  bool same = texts(a.ActiveItin, b.ActiveItin, kSettingsPathChars) &&
              texts(a.ActiveMap, b.ActiveMap, kSettingsPathChars) &&
              texts(a.ActiveTrack, b.ActiveTrack, kSettingsPathChars) &&
              texts(a.MapDirs, b.MapDirs, kSettingsMapDirsChars) &&
              texts(a.Query, b.Query, kSettingsPathChars) && a.NumMapDirs == b.NumMapDirs &&
              a.MapDirsLength == b.MapDirsLength && a.ComPort == b.ComPort && a.Device == b.Device &&
              a.LogInterval == b.LogInterval && a.State == b.State &&
              a.WarnLowMemory == b.WarnLowMemory && a.BattPowerOff == b.BattPowerOff &&
              a.Mag == b.Mag && a.Lat == b.Lat && a.Lon == b.Lon && a.Filters == b.Filters &&
              a.WarnForRouting == b.WarnForRouting && a.Format == b.Format && a.Font == b.Font &&
              a.Orientation == b.Orientation && a.Voice == b.Voice;
  for (int i = 0; i < kSettingsColumns; ++i) same = same && a.ColumnWidths[i] == b.ColumnWidths[i];
  return same;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Made once and kept for all inputs; root comes first because env takes its path.
  static testing_support::TempDir root;
  static testing_support::ScopedEnv env("QARN_HANDHELD_ROOT", root.str());
  std::string_view input(reinterpret_cast<const char*>(data), size);
  // With no zero byte the whole input is the user's hive and no machine hive is written.
  const std::size_t cut = input.find('\0');
  // Removes the previous input's files, or an old machine hive could affect an input that has
  // none.
  std::filesystem::remove_all(root.path() / "Windows");
  platform::RegistryUnload();
  Put(platform::RegistryHivePath(HKEY_CURRENT_USER), input.substr(0, cut));
  if (cut != std::string_view::npos)
    Put(platform::RegistryHivePath(HKEY_LOCAL_MACHINE), input.substr(cut + 1));

  SettingsLoad();
  // Starts zeroed because a port without a matching key returns 1 and leaves the text unchanged.
  char16_t text[kPortDescriptionChars] = {};
  for (std::int32_t port : {-1, 0, 1, 2, 9, 10, 12, 99, 100})
    if (SerialPortDescribe(port, text) == 1 && text[kPortDescriptionChars - 1] != 0) std::abort();
  // Smaller than the 520 characters of the stored list, so long lists must be cut. The length
  // leaves out the final zero, so it may reach 249 at most.
  char16_t dirs[250];
  std::int32_t count = 0, length = 0;
  if (SettingsGetMapDirs(dirs, 250, &count, &length) && (length >= 250 || dirs[length] != 0))
    std::abort();

  SettingsSave(kSectionAll);
  platform::RegistryUnload();
  SettingsLoad();
  // A copy, because SettingsRecord returns a reference to the one record that the next load
  // overwrites; a reference would be compared with itself.
  const AppSettings first = SettingsRecord();
  SettingsSave(kSectionAll);
  platform::RegistryUnload();
  SettingsLoad();
  if (!Same(first, SettingsRecord())) std::abort();
  // Every key opened above must be closed again, also on the paths where a value is missing or
  // does not match.
  if (platform::RegistryOpenKeyCount() != 0) std::abort();
  return 0;
}
