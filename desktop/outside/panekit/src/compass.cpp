/*
 * Turns a sector number, counted clockwise from north in steps of 22.5 degrees, into its compass
 * abbreviation: 4 gives "E", and a number outside 0 to 15 gives an empty string.
 */
#include "panekit/compass.h"

std::string PanekitFormatCompassDirection(int sector) {
  static const char* const kPoints[16] = {"N", "NNE", "NE", "ENE", "E", "ESE", "SE", "SSE",
                                          "S", "SSW", "SW", "WSW", "W", "WNW", "NW", "NNW"};
  if (sector < 0 || sector > 15) return {};
  return kPoints[sector];
}
