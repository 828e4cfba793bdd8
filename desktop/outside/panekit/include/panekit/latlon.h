// Panekit's latitude/longitude formats, as far as the export calls them.
#pragma once

// The formats of a position in degrees that Panekit knows, by the system's
// own numbering of position formats (UTM, 3, is a grid, not a latitude and
// longitude, and is no code here).
enum PanekitLatLonFormat : int {
  PANEKIT_LATLON_DEGREES = 0,          // decimal degrees
  PANEKIT_LATLON_DEGREES_MINUTES = 1,  // degrees and decimal minutes
  PANEKIT_LATLON_DMS = 2,              // degrees, minutes and decimal seconds
};

// True for the codes above (0, 1 and 2), false for every other value.
bool PanekitUValidLatLonFormat(int format);
