/*
 * Holds what handheld export runs have in common: where a file goes, whether a device can take
 * maps, which levels are cut, and how progress is shown. The functions that take HandheldSettings
 * read it on each call and keep nothing. The progress functions share one RunProgress:
 * BeginProgress sets it up, StartArea precedes each area, StepProgress or StepCutProgress reports
 * within it, and EndProgress resets the counters.
 */
#include "export/run.h"

#include <algorithm>
#include <bit>
#include <filesystem>
#include <system_error>

#include "export/preview/geometry.h"
#include "platform/classlib/file.h"
#include "platform/files.h"

std::string MakeExportPath(HandheldSettings& settings, const std::string& name) {
  char folder[kSettingsPathBytes] = {};
  settings.GetDatabasePath(folder, kSettingsCurrentDevice);
  std::string path = folder;
  if (!path.empty() && path.back() != '\\') path += '\\';
  path += name;
  switch (settings.GetCurrentDevice()) {
    case kSettingsPalmOS:
      return path + ".PDB";
    case kSettingsWinCE:
      return path + ".FES";
    default:
      return path;
  }
}

bool CanExportMap(HandheldSettings& settings, int device) {
  if (device == kSettingsCurrentDevice) device = settings.GetCurrentDevice();
  const std::uint32_t mask = settings.GetTypesMask();
  // The WinCE map bit is enough by itself, whatever the Palm OS version; with only the Palm map
  // bit, the major version must be above 1.
  if (device == kSettingsPalmOS)
    return (HandheldSettings::MajorVersion(settings.GetVersion(kSettingsPalmOS)) > 1 || (mask & kTypeWinCEMaps)) &&
           (mask & (kTypeWinCEMaps | kTypePalmMaps));
  if (device == kSettingsWinCE) return (mask & kTypeWinCEMaps) != 0;
  return false;
}

std::vector<std::int32_t> CutLevelsFor(std::int32_t level) {
  if (level < 12) return {10};
  return {10, 12};
}

std::int32_t CutOptionFor(bool grid, std::int32_t level) { return grid || level <= 11 ? 0 : 14; }

namespace {

void Show(RunProgress& p, std::int32_t position) {
  p.positions.push_back(position);
  if (p.show) p.show(position);
}

}  // namespace

bool ExportFileExists(const std::string& path) {
  // The name comes from the host's command or a saved area: one the file
  // system cannot hold (too long, a part past its limit) is a file that is
  // not there, never an exception out through a COM method.
  std::error_code error;
  return std::filesystem::exists(platform::MapPath(std::u16string(path.begin(), path.end())), error);
}

void RemoveExportFile(const std::string& path) {
  try {
    CFile::Remove(path.c_str());
  } catch (const CFileException&) {
  }
}

ExportAreaInfo FillExportAreaInfo(HandheldSettings& settings, std::int32_t zoomLevel, double ratio) {
  ExportAreaInfo info{};
  info.deviceKind = kSettingsPalmOS;
  info.tileWidth = settings.GetDefaultTileWidth(kSettingsPalmOS);
  info.tileHeight = settings.GetDefaultTileHeight(kSettingsPalmOS);
  info.compression = settings.GetRasCompression(kSettingsPalmOS);
  settings.GetDatabasePath(info.folder, kSettingsPalmOS);
  info.level = zoomLevel;
  info.detail = ScaleToSubLevelRounded(ratio);
  info.tag = 0;
  info.bitDepth = static_cast<std::uint32_t>(settings.GetBitDepth(kSettingsPalmOS));
  settings.GetColorMagMap(info.levelList, kSettingsPalmOS);
  return info;
}

void BeginProgress(RunProgress& p, std::int32_t areas) {
  // At least 1, because StepProgress divides by it.
  p.areas = std::max<std::int32_t>(areas, 1);
  p.total = 100 * p.areas;
  p.offset = 0;
  p.last = 0;
  p.lastPercent = 0;
  p.positions.clear();
  Show(p, 0);
}

// Without this, StepProgress would hold the new area's 0 at the old area's 100 and miss the drop
// that marks a new area.
void StartArea(RunProgress& p) { p.last = 0; }

void StepProgress(RunProgress& p, std::int32_t a) {
  a = std::max(a, p.last);
  const std::int32_t remaining = std::max(p.total - (a + p.offset), 0);
  // With three areas the total is 300: step 50 of the first leaves 250, 250 / 3 = 83, so 17 is
  // shown, and step 100 shows 34. The second area's 0 would show 0, so the offset becomes 100 and
  // the bar stays at 34.
  std::int32_t percent = 100 - remaining / p.areas;
  // A smaller value than before means the next area began at 0 again.
  if (percent < p.lastPercent) {
    p.offset += 100;
    percent = p.lastPercent;
  }
  Show(p, percent);
  // After 100 the mark goes back to 0, so that a later, lower value is not taken for another area.
  p.lastPercent = percent == 100 ? 0 : percent;
  p.last = a;
}

void EndProgress(RunProgress& p) {
  p.areas = 1;
  p.total = 100;
  p.offset = 0;
  p.last = 0;
  p.lastPercent = 0;
}

void StepCutProgress(RunProgress& p, std::int32_t done, std::int32_t total) {
  const double levels = p.levels > 0 ? p.levels : 1;
  const double share = total != 0 ? static_cast<double>(done) / total : 0.0;
  StepProgress(p, static_cast<std::int32_t>((p.levelIndex + share) / levels * 100.0));
}

MapDescriptor MakeRunDescriptor(HandheldSettings& settings, double ratio, const geoRect& first, std::int32_t level) {
  const geoPoint centre{Midpoint(first.xmin, first.xmax), Midpoint(first.ymin, first.ymax)};
  const std::uint32_t kind = settings.GetVersion(kSettingsCurrentDevice) > 999 ? 3 : 1;
  // The ratio goes in as the raw bits of the double, not as a converted number, and only the low
  // byte of the level is kept.
  return MakeMapDescriptor(static_cast<std::uint32_t>(settings.GetProductID()), kind, std::bit_cast<std::uint64_t>(ratio),
                           centre, static_cast<std::uint8_t>(level));
}
