// The receiver models and the start-area table (qarnhh/gpschoices.h).
#include "qarnhh/gpschoices.h"

namespace qarnhh {

// Supplies the fixed lists of receiver models and start areas, and turns a "State:" index into a
// table row or into an index that is sure to lie in the list. Two entries without a row precede
// the table in that list, so index and row differ by kStartFirstRow, and both functions keep to
// the same bounds, 0 to 67. Settings hold positions rather than names, so reordering or inserting
// entries changes what an existing setting selects.
const char16_t* const kGpsReceiverNames[kGpsReceiverCount] = {
    u"Vantrel Glinder",
    u"Vantrel GpsPathro",
    u"Korlin Wayhand",
    u"NMEA 0183",
    u"NMEA 0183 (57600)",
};

// The states of the United States and DC, then provinces and states of
// Canada and Mexico by their first three letters.
const GpsStartArea GpsStartAreaTable[kGpsStartAreaRows] = {
    {"AK", 64.87, -152.75, 4},
    {"AL", 32.77, -86.85, 1},
    {"AR", 35.01, -92.53, 1},
    {"AZ", 34.53, -111.82, 2},
    {"CA", 36.91, -120.21, 3},
    {"CO", 39.07, -105.65, 2},
    {"CT", 41.63, -72.71, 0},
    {"DC", 38.91, -77.01, 0},
    {"DE", 38.83, -75.45, 0},
    {"FL", 28.33, -81.75, 0},
    {"GA", 32.81, -83.6, 0},
    {"HI", 21.46, -157.99, 5},
    {"IA", 42.17, -93.65, 1},
    {"ID", 44.17, -114.92, 2},
    {"IL", 40.27, -89.4, 1},
    {"IN", 40.27, -86.22, 0},
    {"KS", 38.57, -98.51, 1},
    {"KY", 37.73, -85.01, 0},
    {"LA", 31.33, -92.62, 1},
    {"MA", 42.41, -71.94, 0},
    {"MD", 39.31, -76.62, 0},
    {"ME", 45.22, -69.13, 0},
    {"MI", 44.01, -85.07, 0},
    {"MN", 46.43, -94.38, 1},
    {"MO", 38.51, -92.41, 1},
    {"MS", 32.83, -89.93, 1},
    {"MT", 47.01, -109.77, 2},
    {"NC", 35.67, -79.15, 0},
    {"ND", 47.37, -100.48, 1},
    {"NE", 41.53, -99.57, 1},
    {"NH", 43.51, -71.71, 0},
    {"NJ", 40.13, -74.47, 0},
    {"NM", 34.47, -106.02, 2},
    {"NV", 39.43, -116.95, 3},
    {"NY", 43.01, -75.68, 0},
    {"OH", 40.37, -82.82, 0},
    {"OK", 35.57, -97.43, 1},
    {"OR", 43.93, -120.83, 3},
    {"PA", 40.91, -77.93, 0},
    {"RI", 41.71, -71.51, 0},
    {"SC", 33.97, -80.92, 0},
    {"SD", 44.44, -100.27, 1},
    {"TN", 35.91, -86.37, 1},
    {"TX", 31.45, -99.25, 1},
    {"UT", 39.17, -111.63, 2},
    {"VA", 37.71, -78.33, 0},
    {"VT", 44.11, -72.82, 0},
    {"WA", 47.43, -120.43, 3},
    {"WI", 44.63, -89.93, 1},
    {"WV", 38.57, -80.91, 0},
    {"WY", 43.01, -107.61, 2},
    {"ALB", 54.61, -114.62, 2},
    {"BAJ", 30.27, -115.13, 3},
    {"BRI", 54.01, -124.62, 3},
    {"CHI", 28.93, -106.31, 1},
    {"COA", 27.53, -102.22, 1},
    {"DUR", 25.13, -104.87, 1},
    {"MAN", 55.61, -97.18, 1},
    {"NEW", 46.71, -66.15, 6},
    {"NUE", 25.63, -99.82, 1},
    {"ONT", 50.93, -86.31, 0},
    {"QUE", 52.27, -72.38, 0},
    {"SAS", 55.01, -105.67, 1},
    {"SON", 29.81, -110.72, 2},
    {"TAM", 24.21, -98.47, 1},
    {"ZAC", 23.71, -102.98, 1},
};

// Index 2 gives row 0 (AK), 67 gives row 65 (ZAC), and 68 or -1 gives null. The result points into
// the constant table, so it stays valid for the whole run and must not be freed.
const GpsStartArea* GpsStartAreaAt(std::int32_t index) {
  if (index < kStartFirstRow || index >= kStartAreaListCount) return nullptr;
  return &GpsStartAreaTable[index - kStartFirstRow];
}

// Unlike GpsStartAreaAt, this accepts 0 and 1 as they are, since both are real list entries. Only
// indexes off either end change: -1 and 68 both become 1.
std::int32_t GpsStartAreaIndex(std::int32_t index) {
  return index >= 0 && index < kStartAreaListCount ? index : kStartMapCenter;
}

}  // namespace qarnhh
