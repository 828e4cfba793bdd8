// The GPS link's start and end: the settings of the running program and
// the test that the GPS library loads.
#include <new>

#include "gpsdlg/satellites.h"
#include "linkinternal.h"
#include "gpsdlg/sunmoon.h"
#include "platform/module.h"
#include "qarnhh/gpslink.h"
#include "qarnhh/gpslog.h"
#include "settings/settings.h"

using qarnhh::SettingsGetComPort;
using qarnhh::SettingsGetDevice;
using qarnhh::SettingsGetGpsState;
using qarnhh::SettingsGetLogInterval;
using qarnhh::SettingsGetMapCenter;
using qarnhh::SettingsGetWarnLowMemory;

namespace {

// The GPS library as the platform's loader knows it: its exported
// functions, so that "ztGps.dll" names the library this program is built
// with.
const bool kGpsModuleRegistered = [] {
  platform::RegisterModule("ztGps.dll", {{"DegToGeo", platform::ToProc(&DegToGeo)},
                                         {"GeoToDeg", platform::ToProc(&GeoToDeg)},
                                         {"ValidLatLon", platform::ToProc(&ValidLatLon)}});
  return true;
}();

HMODULE g_gpsModule = nullptr;
bool g_loadFailureShown = false;
HWND g_mainWindow = nullptr;

const std::int32_t* SettingsZone() { return g_gpsSettings ? &g_gpsSettings->zone : nullptr; }

}  // namespace

std::int32_t GpsInit(HWND mainWindow) {
  (void)kGpsModuleRegistered;
  g_mainWindow = mainWindow;
  auto* settings = new (std::nothrow) GpsSettings{};
  if (!settings) return 0;
  settings->hideDuplicates = 1;
  settings->logAtConnect = 0;

  // A second start (the main window made again) keeps one load.
  if (!g_gpsModule) g_gpsModule = LoadLibraryA("ztGps.dll");
  if (!g_gpsModule && !g_loadFailureShown) {
    MessageBoxW(mainWindow, u"Can not load GPS library", nullptr, MB_OK | MB_ICONSTOP);
    g_loadFailureShown = true;
  }

  settings->comPort = static_cast<std::uint16_t>(SettingsGetComPort());
  settings->device = static_cast<std::uint16_t>(SettingsGetDevice());
  settings->startArea = static_cast<std::int16_t>(SettingsGetGpsState());
  switch (SettingsGetLogInterval()) {
    case 0:
      settings->logInterval = 2;
      break;
    case 1:
      settings->logInterval = 4;
      break;
    default:
      settings->logInterval = 8;
      break;
  }
  settings->warnLowMemory = SettingsGetWarnLowMemory() != 0 ? 1 : 0;

  // A stored start area past the table would read beyond it: it counts as
  // "Map Center", and the settings say so from here on.
  const GpsStartArea* area = GpsStartAreaAt(settings->startArea);
  if (!area && settings->startArea >= kGpsStartAreaFirstRow) settings->startArea = kGpsStartAreaMapCenter;
  if (settings->startArea < 0) settings->startArea = kGpsStartAreaMapCenter;
  if (area) {
    settings->zone = area->zone;
    settings->startLatitude = area->latitude;
    settings->startLongitude = area->longitude;
  } else {
    settings->zone = 0;
    SettingsGetMapCenter(&settings->startLatitude, &settings->startLongitude);
  }

  delete g_gpsSettings;
  g_gpsSettings = settings;
  qarnhh::SunMoonSetSettingsZone(&SettingsZone);
  return 1;
}

namespace qarnhh::gpslink {
HWND MainWindow() { return g_mainWindow; }
void ResetForTests() {
  ResetTick();
  ResetStatusIcon();
  g_loadFailureShown = false;
}
}  // namespace qarnhh::gpslink

void GpsShutdown() {
  GpsDisconnect();
  delete g_gpsSettings;
  g_gpsSettings = nullptr;
  qarnhh::SkyViewRelease();
  qarnhh::SunMoonRelease();
  qarnhh::GpsLogReaderClear();
  if (g_gpsModule) {
    FreeLibrary(g_gpsModule);
    g_gpsModule = nullptr;
  }
  g_mainWindow = nullptr;
}
