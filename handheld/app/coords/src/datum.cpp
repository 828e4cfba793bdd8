// The multiple-regression datum shift between the base datum and six
// regional datums, and the conversion between datums built on it.
#include <cmath>
#include <mutex>

#include "coords/convert.h"
#include "coords/units.h"

namespace qarnhh {
namespace {

// Metres per arc-second of latitude, for the 500 m plausibility cut.
constexpr double kMetresPerArcSecond = 30.895061728395063;
// Divided by the metres per arc-second this puts the cut near 16.18 arc-seconds, and the same
// factor serves latitude and longitude.
constexpr double kMaxShiftMetres = 500.0;

// One term value * U^i * V^j of a regression polynomial.
struct Term {
  // Power of U, and first index into the coefficient table. Load stores through i and j without a
  // range test, so both must stay within 0 to 9, below kTerms.
  int i;
  int j;
  double value;
};

// Region 1 latitude.
constexpr Term kRegion1Lat[] = {
    {0, 0, 0.16984}, {0, 1, 0.09585}, {0, 3, 0.49831}, {0, 4, 0.1145}, {0, 5, -0.37548},
    {0, 6, -0.14197}, {0, 7, 0.07439}, {0, 8, 0.03385}, {1, 0, -0.76173}, {1, 3, 0.12415},
    {2, 0, 1.09919}, {2, 1, -1.13239}, {2, 3, 0.73357}, {3, 0, -4.57801}, {3, 1, -0.98399},
    {3, 9, -0.07653}, {4, 1, 2.03449}, {4, 9, 0.08646}, {5, 0, 27.05396}, {6, 3, -1.30575},
    {7, 0, -59.96555}, {8, 0, -4.76082}, {9, 0, 49.0432},
};
// Region 1 longitude.
constexpr Term kRegion1Lon[] = {
    {0, 0, -0.88437}, {0, 1, 2.05061}, {0, 2, 0.13374}, {0, 4, -0.06004}, {0, 6, -0.05183},
    {0, 9, -0.01444}, {1, 1, -0.76804}, {1, 2, -1.05853}, {1, 3, 2.17204}, {1, 4, 1.88585},
    {1, 5, -0.81162}, {1, 6, -0.96723}, {1, 8, 0.18882}, {1, 9, 0.04794}, {2, 0, 0.26361},
    {2, 1, -0.52162}, {2, 2, -0.49211}, {3, 0, -1.31974}, {3, 5, -0.12948}, {4, 1, 0.30139},
    {8, 1, -0.44507}, {9, 0, 3.41827}, {9, 3, -0.59013},
};
// Region 2 latitude.
constexpr Term kRegion2Lat[] = {
    {0, 0, -2.08611}, {0, 1, 0.52967}, {0, 3, 0.27573}, {0, 4, 0.04891}, {0, 5, -0.17032},
    {0, 7, 0.02097}, {0, 8, -0.00384}, {1, 0, 0.59833}, {1, 1, 0.23563}, {1, 2, 0.28672},
    {1, 4, -0.1886}, {1, 5, -0.05741}, {2, 0, 0.23473}, {2, 2, -0.21241}, {2, 5, -0.04292},
    {2, 6, -0.01487}, {3, 1, -0.15184}, {3, 7, -0.00188}, {4, 0, 0.19561}, {9, 0, -0.18402},
};
// Region 2 longitude.
constexpr Term kRegion2Lon[] = {
    {0, 0, -8.19369}, {0, 1, 0.73861}, {0, 2, -0.06926}, {0, 3, -0.32398}, {0, 5, 0.11365},
    {1, 0, -1.56665}, {1, 1, -0.35323}, {1, 2, -0.68114}, {1, 3, 0.14065}, {1, 6, 0.09847},
    {2, 0, -3.10809}, {2, 2, 4.24388}, {2, 3, -0.3099}, {2, 4, -1.96501}, {2, 6, 0.49313},
    {2, 8, -0.02809}, {3, 1, 0.432}, {4, 0, 0.74679}, {4, 2, -1.48566}, {5, 2, -0.48255},
    {5, 9, 0.00054}, {6, 1, 2.04229}, {8, 1, -1.00218},
};
// Region 3 latitude.
constexpr Term kRegion3Lat[] = {
    {0, 0, 0.79395}, {0, 1, 0.27589}, {0, 2, 0.08421}, {0, 3, -0.20307}, {0, 4, -0.45916},
    {0, 5, 0.44999}, {0, 6, 0.15181}, {0, 7, -0.18177}, {0, 8, -0.01473}, {0, 9, 0.02067},
    {1, 0, 2.29199}, {1, 1, 0.47743}, {1, 2, -1.81118}, {1, 3, -1.31086}, {1, 4, 1.75323},
    {1, 5, 1.47331}, {1, 6, -0.8092}, {1, 7, -0.48837}, {1, 8, 0.11259}, {1, 9, 0.04828},
    {2, 0, -1.76644}, {2, 1, -3.55747}, {2, 2, 3.58363}, {2, 3, 1.35742}, {2, 4, -1.01631},
    {2, 5, 0.41614}, {2, 7, -0.46457}, {2, 9, 0.09113}, {3, 0, -6.03894}, {3, 1, -3.1017},
    {3, 8, 0.08456}, {4, 0, 7.75815}, {4, 1, 3.28815}, {4, 2, -19.02041}, {4, 4, 5.19854},
    {4, 7, 0.06991}, {5, 0, 14.27239}, {5, 8, 0.095775}, {7, 5, 5.93797}, {7, 6, -2.36261},
    {8, 2, 47.64961}, {9, 0, -2.26448}, {9, 2, 36.38963},
};
// Region 3 longitude.
constexpr Term kRegion3Lon[] = {
    {0, 0, -1.36099}, {0, 1, 3.61796}, {0, 2, -1.15866}, {0, 3, -0.50303}, {0, 4, 0.847},
    {0, 6, -0.21565}, {0, 7, 0.046}, {0, 8, 0.0148}, {0, 9, -0.00834}, {1, 1, 3.09705},
    {1, 2, 0.68405}, {1, 3, -1.49513}, {1, 4, 0.6564}, {1, 6, -0.30085}, {2, 0, -3.97703},
    {2, 1, -3.15795}, {2, 2, -2.17587}, {2, 5, 2.74517}, {2, 7, -1.42398}, {2, 9, 0.14465},
    {3, 0, -13.28954}, {3, 1, -8.812}, {3, 2, -14.67474}, {3, 4, 1.78687}, {3, 5, 9.59444},
    {3, 7, -3.18129}, {3, 9, 0.29701}, {4, 2, 6.87058}, {4, 5, 10.51228}, {4, 7, -2.29333},
    {4, 9, 0.17655}, {5, 0, 31.42448}, {5, 2, 62.18139}, {5, 3, 7.83682}, {6, 0, 17.55842},
    {6, 2, 63.52702}, {7, 3, 5.23485}, {9, 2, 8.45704},
};
// Region 4 latitude.
constexpr Term kRegion4Lat[] = {
    {0, 0, 0.67775}, {0, 1, -18.72391}, {0, 2, -32.47686}, {0, 3, -16.82734}, {0, 6, -1.23778},
    {0, 8, 0.14848}, {1, 0, 10.02259}, {1, 2, -13.86527}, {1, 5, -2.89651}, {1, 9, 0.10405},
    {2, 0, 12.66341}, {2, 3, 7.23362}, {2, 6, 0.84596}, {3, 0, -52.70768}, {3, 1, -59.54646},
    {3, 6, -3.83786}, {3, 9, -0.58747}, {4, 9, 0.7485}, {5, 0, 120.64887}, {5, 1, 95.89131},
    {6, 6, 12.93585}, {6, 9, -0.12736}, {8, 0, 70.19213}, {8, 3, 30.09795}, {8, 7, 6.32462},
    {9, 9, -0.59993},
};
// Region 4 longitude.
constexpr Term kRegion4Lon[] = {
    {0, 0, -0.33643}, {0, 1, -3.11777}, {0, 2, -3.17318}, {0, 3, -0.5818}, {0, 9, -0.00138},
    {1, 2, 0.97215}, {1, 6, -0.09789}, {2, 0, -5.16881}, {3, 0, -34.59331}, {3, 5, -0.60122},
    {4, 5, -6.97538}, {5, 0, 223.78114}, {5, 6, -12.01575}, {6, 1, -87.99549}, {6, 2, -729.91514},
    {6, 3, -375.38863}, {6, 9, -0.4314}, {7, 0, 270.68064}, {7, 1, 636.41982}, {8, 2, 50.19955},
    {9, 1, -363.45977}, {9, 9, 0.43907},
};
// Region 5 latitude.
constexpr Term kRegion5Lat[] = {
    {0, 0, 2.18504}, {0, 1, -0.43566}, {0, 3, 0.95009}, {0, 4, -0.41847}, {0, 6, 0.00881},
    {1, 0, -2.43432}, {1, 1, -0.27046}, {1, 2, 1.67846}, {1, 7, -0.05853}, {2, 0, -5.51944},
    {2, 1, -2.88156}, {2, 2, -6.90489}, {2, 3, 6.14556}, {2, 4, 7.40175}, {2, 5, -4.43185},
    {3, 0, 12.61954}, {3, 1, -13.72449}, {3, 7, 0.09311}, {4, 0, 31.9897}, {4, 9, 0.06618},
    {5, 0, -47.35821}, {5, 1, 74.2343}, {6, 0, -43.90069}, {7, 0, 42.60766}, {7, 1, -77.96877},
    {8, 0, 18.21904}, {8, 2, 9.22708}, {9, 2, 20.01825},
};
// Region 5 longitude.
constexpr Term kRegion5Lon[] = {
    {0, 0, 0.94649}, {0, 1, 0.62356}, {0, 3, 0.86816}, {0, 5, -2.03251}, {0, 6, 1.69755},
    {0, 8, -0.41475}, {0, 9, 0.10863}, {1, 0, 0.14781}, {1, 1, -0.64115}, {2, 0, 0.07604},
    {2, 1, -0.67051}, {3, 1, 0.46311}, {4, 1, 0.59579},
};
// Region 6 latitude.
constexpr Term kRegion6Lat[] = {
    {0, 0, -11.3772}, {0, 1, -0.14634}, {0, 2, -0.12247}, {1, 2, -0.73184}, {1, 3, -1.01133},
    {2, 2, 1.11437}, {3, 5, 4.16524}, {5, 7, -3.15868}, {8, 9, -0.93803},
};
// Region 6 longitude.
constexpr Term kRegion6Lon[] = {
    {0, 0, 9.86069}, {0, 1, -0.06272}, {0, 2, 0.68017}, {0, 4, -0.90367}, {0, 5, 0.43038},
    {1, 1, -0.19525}, {2, 1, -0.26472}, {3, 0, 0.00368}, {9, 6, -0.05705},
};

// One region's polynomials in sparse form, with the origin and scale that turn degrees into the
// small U and V they are written in.
struct RegionEquations {
  double phi0;
  double lambda0;  // degrees east, 0 to 360
  // Scale per degree: U = k * (latitude - phi0) and V = k * (longitude - lambda0). In region 1,
  // three degrees north of the origin gives U of about 0.157.
  double k;
  const Term* lat;
  std::size_t lat_count;
  const Term* lon;
  std::size_t lon_count;
};

// Takes the tables by array reference so that their lengths are deduced; adding or removing a term
// needs no count to be edited.
template <std::size_t NA, std::size_t NB>
constexpr RegionEquations Equations(double phi0, double lambda0, double k, const Term (&lat)[NA],
                                    const Term (&lon)[NB]) {
  return {phi0, lambda0, k, lat, NA, lon, NB};
}

// Regions 1 to 6; index 0 unused.
constexpr RegionEquations kRegions[7] = {
    {0, 0, 0, nullptr, 0, nullptr, 0},
    Equations(37, 265, 0.05235988, kRegion1Lat, kRegion1Lon),
    Equations(62, 208, 0.10471975, kRegion2Lat, kRegion2Lon),
    Equations(60, 260, 0.05235988, kRegion3Lat, kRegion3Lon),
    Equations(20, 290, 0.05235988, kRegion4Lat, kRegion4Lon),
    Equations(20, 283, 0.10471975, kRegion5Lat, kRegion5Lon),
    Equations(21, 202, 0.41887902, kRegion6Lat, kRegion6Lon),
};

// Maps the datum aliases onto regions: 54 is the base datum, 55 the region
// of the position.
std::int32_t ResolveDatum(std::int32_t datum, double latitude, double longitude) {
  if (datum == kDatumBaseAlias) return kDatumBase;
  // Outside all six regions this yields 0, which callers treat as the base datum, so such a
  // position passes through unshifted instead of failing.
  if (datum == kDatumByPosition) return DatumShiftRegion(latitude, longitude);
  // Numbers without equations, 7 to 53, are passed on as they are; Load is where they get refused.
  return datum;
}

// A shift component beyond 500 m cannot come from these equations inside
// their region; it is dropped rather than applied.
double Plausible(double arc_seconds) {
  // 16.1 arc-seconds is about 497 m and is kept; 16.2 is about 500.5 m and becomes 0.
  return std::fabs(arc_seconds) * kMetresPerArcSecond > kMaxShiftMetres ? 0.0 : arc_seconds;
}

}  // namespace

bool DatumIndexValid(std::int32_t index) { return index >= 0 && index <= 55; }

// The boxes overlap, so the order of the tests decides and the first match wins. Latitude 20,
// longitude -80 fits the tests for regions 5, 4 and 1 and gives 5; at longitude -100 it gives 4.
// Bounds are strict: latitude 49 exactly, at longitude -100, falls past regions 2 and 3 to region
// 1.
std::int32_t DatumShiftRegion(double latitude, double longitude) {
  const double phi = latitude;
  const double lambda = longitude;
  // The two longitude tests are joined by "or" because this box spans the 180 degree meridian.
  if (phi > 49 && phi < 70 && (lambda < -130 || lambda > 165)) return 2;
  // Takes what region 2 left over, including its longitudes from latitude 70 upward: latitude 75,
  // longitude -150 gives 3.
  if (phi > 49 && lambda < -45) return 3;
  if (phi > 0 && phi < 24.5 && lambda > -85 && lambda < 0) return 5;
  // This box contains the whole of region 5's, so it has to be tested after it.
  if (phi > 0 && phi < 24.5 && lambda > -120 && lambda < 0) return 4;
  // There is no latitude test here. North of 49 these longitudes have already gone to region 2 or
  // 3, but southern latitudes do reach this line and give 1.
  if (lambda > -135 && lambda < -60) return 1;
  if (lambda < -150 && phi > 10 && phi < 30) return 6;
  return 0;
}

// Loading a region at once makes the tables agree with loaded_ before the first shift is asked
// for.
DatumShifter::DatumShifter() { Load(1); }

bool DatumShifter::Load(std::int32_t region) {
  // 55 stands for the region of the position; loaded on its own it means
  // the continental region.
  const std::int32_t r = region == kDatumByPosition ? 1 : region;
  // Refusing before anything is cleared keeps the previous region's tables and loaded_ consistent,
  // so a failed request does not spoil the cache.
  if (r < 1 || r > 6) return false;
  // The term lists name just the non-zero coefficients, so leftovers of the previous region would
  // otherwise stay in the sums.
  for (auto& row : a_) {
    for (double& v : row) v = 0.0;
  }
  for (auto& row : b_) {
    for (double& v : row) v = 0.0;
  }
  // Stores the number asked for, not r, because RegionShift compares its own argument with it.
  // After loading 55, a request for 1 loads the same tables again.
  loaded_ = region;
  const RegionEquations& eq = kRegions[r];
  phi0_ = eq.phi0;
  lambda0_ = eq.lambda0;
  k_ = eq.k;
  // Spreads the sparse list into the dense table, indexed by the powers of U and V.
  for (std::size_t n = 0; n < eq.lat_count; ++n) a_[eq.lat[n].i][eq.lat[n].j] = eq.lat[n].value;
  for (std::size_t n = 0; n < eq.lon_count; ++n) b_[eq.lon[n].i][eq.lon[n].j] = eq.lon[n].value;
  return true;
}

// Evaluates both polynomials at one position, reloading the tables first if another region was
// used last. It changes the object even on a cache hit, since the power arrays are members, so
// concurrent calls need a lock.
int DatumShifter::RegionShift(std::int32_t region, double latitude, double longitude,
                              double* dlat_sec, double* dlon_sec) {
  // Answered before the cache test, so a base datum request leaves the loaded region in place.
  if (region == kDatumBase) {
    *dlat_sec = 0.0;
    *dlon_sec = 0.0;
    return 0;
  }
  if (region != loaded_ && !Load(region)) return 1;

  // The origins are given as 0 to 360 degrees east, so western longitudes are moved to that range.
  // Longitude -95 becomes 265, the origin of region 1. It also keeps V continuous across the 180
  // degree meridian in region 2.
  const double lambda = longitude < 0 ? longitude + 360.0 : longitude;
  const double u = k_ * (latitude - phi0_);
  const double v = k_ * (lambda - lambda0_);
  // The powers are built by repeated multiplication from power 0. At a region's origin U and V are
  // 0 and just the constant terms remain: latitude 37, longitude -95 in region 1 gives 0.16984 and
  // -0.88437 arc-seconds.
  u_pow_[0] = 1.0;
  v_pow_[0] = 1.0;
  for (int n = 1; n < kTerms; ++n) {
    u_pow_[n] = u_pow_[n - 1] * u;
    v_pow_[n] = v_pow_[n - 1] * v;
  }
  double dlat = 0.0;
  double dlon = 0.0;
  for (int i = 0; i < kTerms; ++i) {
    for (int j = 0; j < kTerms; ++j) {
      const double uv = u_pow_[i] * v_pow_[j];
      // Most products have no coefficient in a given table; the test skips those additions.
      if (a_[i][j] != 0.0) dlat += a_[i][j] * uv;
      if (b_[i][j] != 0.0) dlon += b_[i][j] * uv;
    }
  }
  *dlat_sec = dlat;
  *dlon_sec = dlon;
  return 0;
}

// Both shifts are evaluated at the input position, not one after the other. Going between two
// different regional datums therefore loads the tables for each in turn. The outputs are written
// after both have succeeded, which is what leaves them untouched on failure.
int DatumShift(DatumShifter& object, std::int32_t from, std::int32_t to, double latitude,
               double longitude, double* out_latitude, double* out_longitude) {
  const std::int32_t from_region = ResolveDatum(from, latitude, longitude);
  const std::int32_t to_region = ResolveDatum(to, latitude, longitude);

  double from_lat = 0.0, from_lon = 0.0;
  if (from_region != kDatumBase) {
    if (object.RegionShift(from_region, latitude, longitude, &from_lat, &from_lon) != 0) return 1;
  }
  double to_lat = 0.0, to_lon = 0.0;
  if (to_region != kDatumBase) {
    if (object.RegionShift(to_region, latitude, longitude, &to_lat, &to_lon) != 0) return 1;
    // The equations give the shift from the regional datum to the base datum, so going the other
    // way takes the opposite sign.
    to_lat = -to_lat;
    to_lon = -to_lon;
  }
  // The cut applies to each shift and component separately, before they are added, so dropping one
  // leaves the others in force. The sums are arc-seconds, hence the division by 3600: 0.16984
  // becomes about 0.000047 degrees.
  const double dlat = Plausible(from_lat) + Plausible(to_lat);
  const double dlon = Plausible(from_lon) + Plausible(to_lon);
  *out_latitude = latitude + dlat / 3600.0;
  *out_longitude = longitude + dlon / 3600.0;
  return 0;
}

namespace {

// The one shift object of the program. Its tables are a cache of the last
// region used, so every use holds the lock: conversions run on the
// interface thread, the Find workers and the GPS tick alike.
struct SharedShifter {
  std::mutex lock;
  DatumShifter shifter;
};

// A local static is built on the first call, and the language guarantees that threads arriving
// together build it once.
SharedShifter& Shared() {
  static SharedShifter shared;
  return shared;
}

}  // namespace

// Checks the arguments, presets the outputs to the input, shifts under the lock, then brings the
// result back into range.
int DatumConvert(double latitude, double longitude, std::int32_t from, std::int32_t to,
                 double* out_latitude, double* out_longitude) {
  if (out_latitude == nullptr || out_longitude == nullptr) return 1;
  if (!DatumIndexValid(from) || !DatumIndexValid(to)) return 1;
  if (!CoordsValid(latitude, longitude)) return 1;

  *out_latitude = latitude;
  *out_longitude = longitude;
  // Returns without taking the lock. It compares the raw numbers, so 0 and 54 still go through
  // DatumShift, where both resolve to the base datum and the shift is zero.
  if (from == to) return 0;

  int result;
  {
    SharedShifter& shared = Shared();
    std::lock_guard<std::mutex> hold(shared.lock);
    // If this fails, the outputs still hold the input copied into them above.
    result = DatumShift(shared.shifter, from, to, latitude, longitude, out_latitude, out_longitude);
  }
  // Latitude stops at the pole, whereas longitude wraps around: 180.0001 becomes -179.9999.
  if (*out_latitude > 90.0) *out_latitude = 90.0;
  if (*out_latitude < -90.0) *out_latitude = -90.0;
  if (*out_longitude < -180.0) *out_longitude += 360.0;
  if (*out_longitude > 180.0) *out_longitude -= 360.0;

  if (!CoordsValid(*out_latitude, *out_longitude)) return 1;
  // A datum without equations is reported here, after the range handling, which leaves the already
  // valid input unchanged.
  return result;
}

}  // namespace qarnhh
