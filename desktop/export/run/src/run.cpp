#include "export/run.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <filesystem>
#include <memory>

#include "export/cutter.h"
#include "export/harness.h"
#include "export/hotsync/hotsync.h"
#include "export/palmserializer2.h"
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

host::HostProgress* ProgressOf(host::HostObject* host) {
  return host ? static_cast<host::HostProgress*>(host->QueryService(host::kIidProgress)) : nullptr;
}

void Show(RunProgress& p, std::int32_t position) {
  p.positions.push_back(position);
  if (p.show)
    p.show(position);
  else if (host::HostProgress* shown = ProgressOf(p.host))
    shown->Refresh(position);
}

}  // namespace

bool ExportFileExists(const std::string& path) {
  return std::filesystem::exists(platform::MapPath(std::u16string(path.begin(), path.end())));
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

void BeginProgress(RunProgress& p, host::HostObject* host, std::int32_t areas) {
  p.host = host;
  p.areas = std::max<std::int32_t>(areas, 1);
  p.total = 100 * p.areas;
  p.offset = 0;
  p.last = 0;
  p.lastPercent = 0;
  p.positions.clear();
  Show(p, 0);
}

void StartArea(RunProgress& p) { p.last = 0; }

void StepProgress(RunProgress& p, std::int32_t a) {
  a = std::max(a, p.last);
  const std::int32_t remaining = std::max(p.total - (a + p.offset), 0);
  std::int32_t percent = 100 - remaining / p.areas;
  // A smaller value than before means the next area began at 0 again.
  if (percent < p.lastPercent) {
    p.offset += 100;
    percent = p.lastPercent;
  }
  Show(p, percent);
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

bool CutProgressCallback(std::int32_t done, std::int32_t total, void* progress) {
  auto* p = static_cast<RunProgress*>(progress);
  if (p == nullptr || p->cancel) return false;
  const double levels = p->levels > 0 ? p->levels : 1;
  const double share = total != 0 ? static_cast<double>(done) / total : 0.0;
  StepProgress(*p, static_cast<std::int32_t>((p->levelIndex + share) / levels * 100.0));
  if (host::HostProgress* host = ProgressOf(p->host); host && host->CancelRequested()) {
    p->cancel = true;
    if (p->onCancel) p->onCancel();
    return false;
  }
  return true;
}

std::int32_t RunMapExport(host::HostObject* host, HandheldSettings& settings, const MapRun& run,
                          RunProgress& progress, std::int32_t* size) {
  if (size) *size = 0;
  if (run.name.empty()) return kRunNoName;
  if (host == nullptr) return kRunNoHost;
  if (run.areas.empty()) return kRunNoArea;
  const std::string path = MakeExportPath(settings, run.name);
  if (ExportFileExists(path)) {
    const int answer = run.askOverwrite ? run.askOverwrite(path) : 0;
    if (answer == 1) {
      progress.cancel = true;
      if (progress.onCancel) progress.onCancel();
      return kRunOverwriteRefused;
    }
    if (answer == 2) RemoveExportFile(path);
  }

  const ExportAreaInfo info = FillExportAreaInfo(settings, run.level, run.scaleRatio);
  cmapser::PalmSerializer2* serializer = MakeStreetMapSerializer(*host, info);
  if (serializer == nullptr) return kRunOutOfMemory;
  SetUpRoads(*host, *serializer);

  // The descriptor: the scale ratio's bits, the first area's centre and the
  // level the handheld opens the map at.
  const geoRect& first = run.areas.front();
  const geoPoint centre{first.xmin + (first.xmax - first.xmin) / 2, first.ymin + (first.ymax - first.ymin) / 2};
  const std::uint32_t kind = settings.GetVersion(kSettingsCurrentDevice) > 999 ? 3 : 1;
  const MapDescriptor descriptor =
      MakeMapDescriptor(static_cast<std::uint32_t>(settings.GetProductID()), kind,
                        std::bit_cast<std::uint64_t>(run.scaleRatio), centre, static_cast<std::uint8_t>(run.level));
  serializer->SetDescriptor(descriptor.data(), static_cast<std::int32_t>(descriptor.size()));
  serializer->SetColourDepth(settings.GetBitDepth(kSettingsPalmOS));
  const std::string serializerName = serializer->GetName() ? serializer->GetName() : "";

  CDCutter cutter(0);
  if (!cutter.AddSerializer(serializer, GetHostMapObject(host), false)) {
    delete serializer;
    return kRunBadSerializer;
  }
  char table[kSettingsPathBytes] = {};
  if (settings.GetBitDepth(kSettingsCurrentDevice) == 1)
    settings.GetBWFeatureTable(table, kSettingsCurrentDevice);
  else
    settings.GetColorFeatureTable(table, kSettingsCurrentDevice);
  cutter.SetName(table);

  CFile file;
  if (!file.Open(path.c_str(), CFile::modeCreate | CFile::modeReadWrite)) return kRunFileNotCreated;
  BeginProgress(progress, host, run.grid ? static_cast<std::int32_t>(run.areas.size()) : 1);
  std::int32_t result = 0;
  if (!cutter.OpenSerializer(serializerName.c_str(), path.c_str(), &file)) {
    progress.cancel = true;
    result = kRunBadSerializer;
  }
  const std::vector<std::int32_t> levels = CutLevelsFor(run.level);
  progress.levels = static_cast<std::int32_t>(levels.size());
  for (std::size_t a = 0; a < run.areas.size() && result == 0 && !progress.cancel; ++a) {
    StartArea(progress);
    for (std::size_t i = 0; i < levels.size() && !progress.cancel; ++i) {
      progress.levelIndex = static_cast<std::int32_t>(i);
      if (!cutter.CutArea(&run.areas[a], levels[i], run.notice.c_str(), CutProgressCallback, &progress,
                          CutOptionFor(run.grid, levels[i])) &&
          !progress.cancel)
        result = kRunBadSerializer;
    }
  }
  std::int32_t finished = 0;
  if (result == 0 || progress.cancel) cutter.FinishSerializer(&finished);
  // A serializer whose Finish answers 0 wrote no map.
  if (result == 0 && !progress.cancel && finished == 0) result = kRunFileNotCreated;
  std::int32_t written = 0;
  try {
    written = static_cast<std::int32_t>(file.GetLength());
    file.Close();
  } catch (const CFileException&) {
    if (result == 0) result = kRunFileNotCreated;
  }
  EndProgress(progress);
  if (progress.cancel || result != 0) {
    RemoveExportFile(path);
    return result != 0 ? result : 0;
  }
  if (size) *size = written;
  if (run.queue && run.hotsync) run.hotsync->QueueForHotSync(path.c_str());
  return 0;
}
