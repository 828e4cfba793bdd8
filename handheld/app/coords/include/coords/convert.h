// Conversions between positions in the program's base datum (the datum of
// every geoPoint), the six regional datums of the multiple-regression
// shift, and UTM grid references on the Clarke 1866 ellipsoid.
//
// All latitudes and longitudes are degrees, north and east positive.
// Every function here may be called from any thread: the one shared datum
// shift object is guarded by a lock.
#pragma once

#include <cstdint>
#include <string>

#include "coords/geopoint.h"
#include "map/units.h"

namespace qarnhh {

// Degrees to radians and back.
using units::kDegToRad;
using units::kRadToDeg;

// --- Datums ---------------------------------------------------------------
//
// Datum index: 0 is the base datum and shifts nothing; 54 is the same as 0;
// 1 to 6 are the six regional datums of the shift; 55 is the regional datum
// of the region the position lies in (0 outside all six). 7 to 53 pass the
// index test but have no shift, and conversions to or from them fail.
inline constexpr std::int32_t kDatumBase = 0;
inline constexpr std::int32_t kDatumBaseAlias = 54;
inline constexpr std::int32_t kDatumByPosition = 55;

// True for 0 to 55.
bool DatumIndexValid(std::int32_t index);

// The shift region (1 to 6) a base-datum position lies in, 0 outside all.
std::int32_t DatumShiftRegion(double latitude, double longitude);

// The datum shift object: the coefficient tables of the region loaded
// last, kept so that consecutive shifts in one region do not reload them.
// An object is not safe to share between threads by itself; DatumConvert
// uses one process-wide object under a lock, and code that needs its own
// may build one.
class DatumShifter {
 public:
  static constexpr int kTerms = 10;

  DatumShifter();  // loads region 1

  // The shift of region r at (latitude, longitude), in arc-seconds.
  // Region 0 gives no shift. Returns 0, or 1 for a region without
  // equations (the outputs are then untouched).
  int RegionShift(std::int32_t region, double latitude, double longitude, double* dlat_sec,
                  double* dlon_sec);

  std::int32_t loaded_region() const { return loaded_; }

 private:
  bool Load(std::int32_t region);

  std::int32_t loaded_ = -1;
  double phi0_ = 0, lambda0_ = 0, k_ = 0;
  double a_[kTerms][kTerms] = {};  // latitude:  a_[i][j] * U^i * V^j
  double b_[kTerms][kTerms] = {};  // longitude: b_[i][j] * U^i * V^j
  double u_pow_[kTerms] = {};      // U^0..U^9 of the last position
  double v_pow_[kTerms] = {};      // V^0..V^9 of the last position
};

// Shifts (latitude, longitude) from datum `from` to datum `to` with the
// given object: the shift out of a regional datum is added, the shift into
// one subtracted, each component dropped when it exceeds 500 m. Returns 0,
// or 1 when a datum has no shift equations (7 to 53); the outputs are then
// untouched.
int DatumShift(DatumShifter& object, std::int32_t from, std::int32_t to, double latitude,
               double longitude, double* out_latitude, double* out_longitude);

// Converts a position between datums with the process-wide shift object.
// Returns 0 on success and 1 on failure: a missing output, an invalid datum
// index or an invalid input position leave the outputs untouched; a datum
// without equations or a result outside the valid range leaves them
// holding the input (clamped into range where the shift pushed it out).
int DatumConvert(double latitude, double longitude, std::int32_t from, std::int32_t to,
                 double* out_latitude, double* out_longitude);

// --- Ellipsoids -----------------------------------------------------------

struct Ellipsoid {
  std::int32_t id;
  const char16_t* name;  // some names keep a trailing blank
  double a;              // semi-major axis, metres
  double e2;             // first eccentricity squared
};

inline constexpr int kEllipsoidCount = 24;
inline constexpr int kUtmEllipsoid = 5;  // "Clarke 1866"

// The table of 24 reference ellipsoids; record 0 is a placeholder.
const Ellipsoid* EllipsoidTable();

// --- UTM ------------------------------------------------------------------

// The latitude band letter: 'C' to 'X' from -80 to 84 degrees (each band
// includes its lower bound, 'X' also its upper), 'Z' outside.
char16_t UtmBandLetter(double latitude);

// The UTM zone (1 to 60) of a position, with the exceptions of southern
// Norway (32V) and Svalbard (31X, 33X, 35X, 37X). The longitude may lie
// outside -180..180; it is brought into range first.
std::int32_t UtmZone(double latitude, double longitude);

// Projects a base-datum position: shifts it into the regional datum of its
// region, then applies the transverse Mercator projection of its zone. The
// zone text is the zone and band letter ("18T"). Returns 1; returns 0 and
// leaves the outputs untouched for a position that is not valid
// (CoordsValid) or a missing output.
int GeoToUtm(double latitude, double longitude, double* northing, double* easting,
             std::u16string* zone_text);

// The inverse: a grid reference of the given zone back to a base-datum
// position. A band letter below 'N' marks the southern hemisphere (its
// northings carry the false northing of 10000000 m). The result is shifted
// from the regional datum of the region it lies in. Missing outputs are
// ignored.
void UtmToGeo(double northing, double easting, std::int32_t zone, char16_t band,
              double* latitude, double* longitude);

// GeoToUtm of a geoPoint; same result.
int GeoPointToUtm(geoPoint point, double* northing, double* easting, std::u16string* zone_text);

// UtmToGeo into a geoPoint, rounded to the nearest unit. Returns 1, or 0
// with the output untouched when the result does not fit a geoPoint (or is
// not a number) or the output is missing.
int UtmToGeoPoint(std::int32_t zone, char16_t band, double easting, double northing,
                  geoPoint* out);

// The bare transverse Mercator projection of a zone on the UTM ellipsoid,
// without any datum shift; southern latitudes get the false northing of
// 10000000 m, and `south` takes it off again. Exposed so that the
// projection can be checked apart from the shift.
void TransverseMercatorForward(double latitude, double longitude, std::int32_t zone,
                               double* northing, double* easting);
void TransverseMercatorInverse(double northing, double easting, std::int32_t zone, bool south,
                               double* latitude, double* longitude);

}  // namespace qarnhh
