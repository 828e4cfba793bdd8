// The GPS link's data model: the module variables, the start-area table and
// the small accessors the map view and the dialogs read.
#include <algorithm>

#include "coords/units.h"
#include "linkinternal.h"
#include "qarnhh/gpslink.h"
#include "qarnhh/resource_ids.h"
#include "shell/gpsapi.h"

// Holds the link's shared data and turns it into what the rest of the program shows. GpsConnect
// allocates this state and GpsDisconnect deletes it, so it is null while there is no connection
// and the accessors below check for that. On each connected tick GpsReadFix copies the receiver's
// values into the state and the two tables; status text, icon and position are then derived from
// that copy without asking the receiver again.
GpsFixState* g_gpsState = nullptr;
GpsSettings* g_gpsSettings = nullptr;
_INITIAL g_gpsStartParams{};
// If either coordinate is 0, GpsConnect takes the stored map centre instead of this pair.
double g_gpsChosenLatitude = 0.0;
double g_gpsChosenLongitude = 0.0;
// Indexed by COM number, 1 for a port that exists; filled by SerialPortsProbe.
std::uint8_t g_gpsPortPresent[kGpsPortCount] = {};
// Only the first satelliteCount entries belong to the latest reading; those after them may be left
// from an earlier one. The channel table works the same way with channelCount.
_SAT_VIEW g_gpsSatellites[kGpsTableSize] = {};
_CHANNEL g_gpsChannels[kGpsTableSize] = {};

// Positions are in decimal degrees, west negative. The row order is part of the stored setting, as
// startArea is a row number plus kGpsStartAreaFirstRow: inserting or sorting rows would make saved
// settings point to other areas.
const GpsStartArea GpsStartAreaTable[kGpsStartAreaCount] = {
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

// kGpsStartAreaFirstRow itself gives row 0, "AK". The values below it, the last location and the
// map centre, have no row and give null, as does anything past the end.
const GpsStartArea* GpsStartAreaAt(std::int32_t startArea) {
  const std::int32_t row = startArea - kGpsStartAreaFirstRow;
  if (row < 0 || row >= kGpsStartAreaCount) return nullptr;
  return &GpsStartAreaTable[row];
}

// Only the value 1 counts; the tick also knows a logging value of 2, which reads as not logging
// here.
bool GpsIsLogging() { return g_gpsState && g_gpsState->logging == 1; }

// Statuses 2 and 3 count as a fix; 0, 1 (acquiring) and a missing state do not.
std::int32_t GpsHasFix() { return g_gpsState && g_gpsState->fixStatus > 1 ? 1 : 0; }

void GpsGetPosition(const GpsFixState* state, geoPoint* out) {
  if (!state || !out) return;
  qarnhh::DegreesToGeoPoint(state->latitude, state->longitude, out);
}

// Without a state the outputs keep their old values, so a caller must set them beforehand or check
// GpsHasFix first.
void GpsGetLatLon(const GpsFixState* state, double* latitude, double* longitude) {
  if (!state) return;
  if (latitude) *latitude = state->latitude;
  if (longitude) *longitude = state->longitude;
}

namespace {

// Copies the terminator too and knows no bound. The longest status text, "Gps Status: Acquiring",
// needs 22 characters with its null.
void CopyText(const char16_t* from, char16_t* to) {
  while ((*to++ = *from++) != 0) {
  }
}

// The acquiring images take turns, one step per call.
std::int32_t g_acquiringStep = 0;

}  // namespace

namespace qarnhh::gpslink {
void ResetStatusIcon() { g_acquiringStep = 0; }
}  // namespace qarnhh::gpslink

// Takes either a fix status or a status icon id, so both lead to the same text. Anything else, 0
// included, reads as "No GPS".
char16_t* GpsStatusText(std::int32_t statusOrCommand, char16_t* text) {
  if (!text) return text;
  switch (statusOrCommand) {
    case 1:
    case IDT_STATUS_ACQUIRING_A:
    case IDT_STATUS_ACQUIRING_B:
    case IDT_STATUS_ACQUIRING_C:
      CopyText(u"Gps Status: Acquiring", text);
      break;
    case 2:
    case IDT_STATUS_2D:
      CopyText(u"Gps Status: 2D", text);
      break;
    case 3:
    case IDT_STATUS_3D:
      CopyText(u"Gps Status: 3D", text);
      break;
    default:
      CopyText(u"Gps Status: No GPS", text);
      break;
  }
  return text;
}

// Each call while acquiring moves the animation on: four calls in a row give A, C, B, A. Call it
// once per display update, not just to look up the current icon.
std::int32_t GpsStatusIconId() {
  const std::int32_t status = g_gpsState ? g_gpsState->fixStatus : 0;
  if (status == 1) {
    static constexpr std::int32_t kTurns[3] = {IDT_STATUS_ACQUIRING_A, IDT_STATUS_ACQUIRING_C,
                                               IDT_STATUS_ACQUIRING_B};
    const std::int32_t id = kTurns[g_acquiringStep];
    g_acquiringStep = (g_acquiringStep + 1) % 3;
    return id;
  }
  // Any other status rewinds the animation, so the next acquiring phase starts at image A.
  g_acquiringStep = 0;
  switch (status) {
    case 0:
      return IDT_STATUS_NONE;
    case 2:
      return IDT_STATUS_2D;
    case 3:
      return IDT_STATUS_3D;
    default:
      return IDT_STATUS_ACQUIRING_A;
  }
}

namespace {

// Truncation of a receiver's double that may be anything: a value that is
// not a number or lies beyond the 32-bit range reads as out of range (-1).
std::int32_t Whole(double value) {
  // Written as a negated range test because comparisons with NaN are false, so NaN also ends up at
  // -1. Converting such a value to an integer would be undefined behaviour.
  if (!(value > -2147483648.0 && value < 2147483648.0)) return -1;
  return static_cast<std::int32_t>(value);
}

}  // namespace

// A null api means the global receiver object. Position and elevation are copied whatever the
// status, so readers must check GpsHasFix before relying on them.
void GpsReadFix(GpsFixState* state, CGPSapi* api) {
  if (!state) return;
  CGPSapi& gps = api ? *api : g_GPSapi;
  const std::int32_t speed = Whole(gps.Speed(kGpsReceiver));
  // Tested after truncation: 300.7 becomes 300 and is kept, 301 becomes 0. The -1 from Whole also
  // ends as 0.
  state->speed = speed >= 1 && speed <= 300 ? speed : 0;
  const std::int32_t heading = Whole(gps.Heading(kGpsReceiver, 'T'));
  // 359.9 becomes 359; 360 falls outside the range and becomes 0, the same direction.
  state->heading = heading >= 0 && heading <= 359 ? heading : 0;
  state->fixStatus = gps.Status(kGpsReceiver);
  // The tables hold 64 entries: a receiver that reports more is cut to
  // them, so that nothing reading the counts runs past the tables.
  state->satelliteCount = std::min(gps.SatCount(kGpsReceiver), kGpsTableSize);
  state->channelCount = std::min(gps.ChanCount(kGpsReceiver), kGpsTableSize);
  for (std::int32_t i = 0; i < state->satelliteCount; ++i) gps.SatView(kGpsReceiver, i, &g_gpsSatellites[i]);
  for (std::int32_t i = 0; i < state->channelCount; ++i) gps.Channel(kGpsReceiver, i, &g_gpsChannels[i]);
  state->latitude = gps.Latitude(kGpsReceiver);
  state->longitude = gps.Longitude(kGpsReceiver);
  state->elevation = gps.Elevation(kGpsReceiver);
}
