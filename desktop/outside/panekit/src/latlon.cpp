/*
 * Accepts exactly three latitude and longitude format codes and rejects any other integer.
 */
#include "panekit/latlon.h"

bool PanekitUValidLatLonFormat(int format) {
  return format == PANEKIT_LATLON_DEGREES || format == PANEKIT_LATLON_DEGREES_MINUTES || format == PANEKIT_LATLON_DMS;
}
