/*
 * Turns a host's route into a database file for a Palm OS handheld. RunRouteExport checks the
 * name, settles the question about an existing file, and only then looks at the route.
 * FillRouteDriver copies the route into a driver, which must be filled before it is asked for its
 * size and told to write.
 */
#include "export/route_run.h"

#include <cmath>

#include "export/hotsync/hotsync.h"
#include "export/run.h"

std::int32_t HandheldTurn(std::int32_t hostTurn) {
  static constexpr std::int32_t kTurns[] = {0, 2, 3, 5, 1, 6, 7, 4, 8};
  // Anything outside 1 to 9 is read as 9, which keeps the index within the nine entries: host 5
  // gives 1, while 0 and 12 both give 8.
  if (hostTurn < 1 || hostTurn > 9) hostTurn = 9;
  return kTurns[hostTurn - 1];
}

std::string RouteExportPath(HandheldSettings& settings, const std::string& name) {
  char folder[kSettingsPathBytes] = {};
  settings.GetDatabasePath(folder, kSettingsPalmOS);
  std::string path = folder;
  if (!path.empty() && path.back() != '\\' && path.back() != '/') path += '\\';
  // The name is cut to 32 characters before the extension is added, so a long name cannot push the
  // extension off.
  return path + SafeFileName(name.substr(0, 32)) + ".PDB";
}

void FillRouteDriver(const RouteLine& line, CExportDriver& driver) {
  driver.SetTotalTime(line.totalSeconds < 1 ? -1000 : line.totalSeconds);
  driver.SetTotalMiles(line.km * kMilesPerKm);
  std::int32_t running = 0;
  std::int32_t feet = 0;
  for (std::size_t i = 0; i < line.items.size(); ++i) {
    const RouteLineItem& item = line.items[i];
    const std::string name = item.name.empty() ? "Leg" + std::to_string(i + 1) : item.name;
    const std::string text = item.text.empty() ? "N/A" : item.text;
    // One item of unknown time makes the running time unknown.
    running = item.seconds < 1 ? -1000 : running + item.seconds;
    // Each leg is cut to whole feet before it is added: legs of 1 km and 2 km give 3280, then 3280
    // + 6561 = 9841.
    feet += static_cast<std::int32_t>(std::trunc(item.km * kMilesPerKm * 5280.0));
    driver.addRouteItin(name.c_str(), text.c_str(), running, feet, item.roadClass, HandheldTurn(item.turn),
                        item.at.y, item.at.x);
  }
  for (std::size_t i = 0; i < line.vias.size(); ++i) {
    const RouteLineVia& via = line.vias[i];
    const std::string name = via.name.empty() ? "Stop" + std::to_string(i + 1) : via.name;
    driver.addRouteVia(name.c_str(), via.at.y, via.at.x);
  }
  for (const geoPoint& p : line.shape) driver.addShapePoint(p.y, p.x);
}

std::int32_t RunRouteExport(const RouteLine* line, HandheldSettings& settings, const RouteRun& run,
                            std::int32_t* size) {
  // Set first, so that every refusal below leaves the caller with size 0.
  if (size) *size = 0;
  if (run.name.empty()) return kRunNoName;
  const std::string path = RouteExportPath(settings, run.name);
  if (ExportFileExists(path) && run.askOverwrite && run.askOverwrite(path) == 1)
    return kRunOverwriteRefused;
  if (line == nullptr) return kRunRouteLineMissing;
  if (!line->active || !line->hasData) return kRunNoActiveRoute;

  CExportDriver driver;
  if (run.waitCursor) run.waitCursor();
  driver.SetTarget(FillExportAreaInfo(settings, 0, 0.0));
  FillRouteDriver(*line, driver);
  int imageSize = 0;
  int unused = 0;
  driver.GetRouteSize(&imageSize, &unused);
  if (size) *size = imageSize;
  const std::int32_t result = driver.WriteRoute(run.name.c_str(), false);
  if (run.hotsync) run.hotsync->QueueForHotSync(path.c_str());
  return result;
}
