#include "gpsdlg/source.h"

#include "qarnhh/services.h"
#include "shell/gpsapi.h"

namespace qarnhh {

namespace {
CGPSapi* g_api = nullptr;
}

CGPSapi& GpsDialogApi() { return g_api ? *g_api : g_GPSapi; }
void GpsDialogSetApi(CGPSapi* api) { g_api = api; }
std::int32_t GpsDialogHasState() { return g_gpsState != nullptr ? 1 : 0; }

}  // namespace qarnhh
