#include "gpsdlg/source.h"

#include "qarnhh/gpslink.h"
#include "shell/gpsapi.h"

namespace qarnhh {

namespace {
CGPSapi* g_api = nullptr;
}

CGPSapi& GpsDialogApi() { return g_api ? *g_api : g_GPSapi; }
void GpsDialogSetApi(CGPSapi* api) { g_api = api; }
std::int32_t GpsDialogHasState() { return g_gpsState != nullptr ? 1 : 0; }
// Without settings (before GpsInit) the choice is the start one and is not
// kept.
bool GpsDialogHideDuplicates() { return !g_gpsSettings || g_gpsSettings->hideDuplicates != 0; }
void GpsDialogSetHideDuplicates(bool hide) {
  if (g_gpsSettings) g_gpsSettings->hideDuplicates = hide ? 1 : 0;
}

}  // namespace qarnhh
