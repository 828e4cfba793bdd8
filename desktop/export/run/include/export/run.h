// The export run's operations over plain values: the paths, the device's
// checks, the levels and options a map is cut at, the export area record,
// the map's descriptor and the progress of a run over several areas and
// levels. The run itself, over the host's services, is the component's
// (component/export_run.h); the route run is export/route_run.h.
//
// Used on the host's user-interface thread, inside one command.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "export/harness.h"
#include "geo/point.h"
#include "handheld/exportareainfo.h"
#include "handheld/handheldsettings.h"

// The run's codes besides 0; the export driver's codes (1000 and above)
// pass through unchanged.
inline constexpr std::int32_t kRunNoActiveRoute = -10001;
inline constexpr std::int32_t kRunNoName = -10002;
inline constexpr std::int32_t kRunFeatureTable = -10003;
inline constexpr std::int32_t kRunRouteNotAllowed = -10008;
inline constexpr std::int32_t kRunRouteLineMissing = -10009;
inline constexpr std::int32_t kRunHostInterface = -10010;
inline constexpr std::int32_t kRunNoArea = -10012;
inline constexpr std::int32_t kRunDeviceRefused = -10013;
inline constexpr std::int32_t kRunFileNotCreated = -10014;
inline constexpr std::int32_t kRunBadSerializer = -10015;
inline constexpr std::int32_t kRunOverwriteRefused = -10016;
inline constexpr std::int32_t kRunNoHost = static_cast<std::int32_t>(0x80004005u);
inline constexpr std::int32_t kRunOutOfMemory = static_cast<std::int32_t>(0x8007000Eu);

// Bits of the export types mask.
inline constexpr std::uint32_t kTypeRoutes = 1;
inline constexpr std::uint32_t kTypeWinCEMaps = 2;
inline constexpr std::uint32_t kTypePalmMaps = 4;

// The current device's DatabasePath, a backslash only when that is not
// empty and does not end in one, the name, and ".PDB" (Palm OS), ".FES"
// (Windows CE) or nothing (any other device).
std::string MakeExportPath(HandheldSettings& settings, const std::string& name);
// Whether the device (1, 4, or -1 the current one) takes maps under the
// types mask.
bool CanExportMap(HandheldSettings& settings, int device);
// The levels a map of `level` is cut at: 10 below 12, else 10 and 12.
std::vector<std::int32_t> CutLevelsFor(std::int32_t level);
// The cutter's final option: 0 in grid mode; in preview mode 0 up to
// level 11 and 14 (the magnification streets are shown at) from 12.
std::int32_t CutOptionFor(bool grid, std::int32_t level);

// The export's progress bar over n areas, each cut 0-100 over its levels.
struct RunProgress {
  std::int32_t areas = 1;            // N
  std::int32_t total = 100;          // 100 N
  std::int32_t offset = 0;
  std::int32_t last = 0;             // the largest step value of this area
  std::int32_t lastPercent = 0;
  std::int32_t levelIndex = 0;
  std::int32_t levels = 1;
  std::vector<std::int32_t> positions;  // every position the bar was set to
  // Where the positions go (the dialog and the page); unset, they are only
  // recorded.
  std::function<void(std::int32_t)> show;
};
void BeginProgress(RunProgress& p, std::int32_t areas);
// Each area's step values start again from 0.
void StartArea(RunProgress& p);
void StepProgress(RunProgress& p, std::int32_t a);
// One report of the cutter on the current level: `done` of `total` pieces,
// as the share of the area over all its levels.
void StepCutProgress(RunProgress& p, std::int32_t done, std::int32_t total);
void EndProgress(RunProgress& p);

// The record handed to the serializers and the export driver, zeroed, then:
// device kind 1, device 1's tile size, raster compression and folder, the
// view's zoom level, the sub-level of the scale ratio (S1 / S0) in
// sixteenths, device 1's bit depth and colour magnification map.
ExportAreaInfo FillExportAreaInfo(HandheldSettings& settings, std::int32_t zoomLevel, double ratio);

// The desktop path's file: whether it exists; removed (quietly, when it
// cannot be).
bool ExportFileExists(const std::string& path);
void RemoveExportFile(const std::string& path);

// The map's descriptor: the product id, the kind the handheld program
// takes (3 from version 1000, else 1), the scale ratio (S1 / S0) and the
// first area's centre, with the level the handheld opens the map at.
MapDescriptor MakeRunDescriptor(HandheldSettings& settings, double ratio, const geoRect& first, std::int32_t level);
