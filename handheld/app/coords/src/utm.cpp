// Reference ellipsoids and the UTM projection (the transverse Mercator
// series of the USGS, scale factor 0.9996) with its zone and band rules.
#include <cmath>
#include <cstdio>

#include "coords/convert.h"
#include "coords/units.h"
#include "platform/wtext.h"

namespace qarnhh {
namespace {

constexpr Ellipsoid kEllipsoids[kEllipsoidCount] = {
    {-1, u"Placeholder", 0.0, 0.0},
    {1, u"Airy", 6377563.0, 0.00667054},
    {2, u"Australian National", 6378160.0, 0.006694542},
    {3, u"Bessel 1841", 6377397.0, 0.006674372},
    {4, u"Bessel 1841 (Nambia) ", 6377484.0, 0.006674372},
    {5, u"Clarke 1866", 6378206.0, 0.006768658},
    {6, u"Clarke 1880", 6378249.0, 0.006803511},
    {7, u"Everest", 6377276.0, 0.006637847},
    {8, u"Fischer 1960 (Mercury) ", 6378166.0, 0.006693422},
    {9, u"Fischer 1968", 6378150.0, 0.006693422},
    {10, u"GRS 1967", 6378160.0, 0.006694605},
    {11, u"GRS 1980", 6378137.0, 0.00669438},
    {12, u"Helmert 1906", 6378200.0, 0.006693422},
    {13, u"Hough", 6378270.0, 0.00672267},
    {14, u"International", 6378388.0, 0.00672267},
    {15, u"Krassovsky", 6378245.0, 0.006693422},
    {16, u"Modified Airy", 6377340.0, 0.00667054},
    {17, u"Modified Everest", 6377304.0, 0.006637847},
    {18, u"Modified Fischer 1960", 6378155.0, 0.006693422},
    {19, u"South American 1969", 6378160.0, 0.006694542},
    {20, u"WGS 60", 6378165.0, 0.006693422},
    {21, u"WGS 66", 6378145.0, 0.006694542},
    {22, u"WGS-72", 6378135.0, 0.006694318},
    {23, u"WGS-84", 6378137.0, 0.00669438},
};

constexpr double kScale = 0.9996;            // k0 of every UTM zone
constexpr double kFalseEasting = 500000.0;
constexpr double kFalseNorthing = 10000000.0;  // southern hemisphere

// Longitude brought into -180..180 (180 itself becomes -180). Within the
// valid range this is exactly shifted - 360 * trunc(shifted / 360) - 180;
// fmod keeps it exact for any finite longitude, and longitudes below -180
// gain a turn instead of giving zone 0 or below.
double WrapLongitude(double longitude) {
  double wrapped = std::fmod(longitude + 180.0, 360.0) - 180.0;
  if (wrapped < -180.0) wrapped += 360.0;
  return wrapped;
}

double CentralMeridian(std::int32_t zone) { return 6.0 * zone - 183.0; }

// The UTM ellipsoid's semi-major axis and the powers of its eccentricity
// that both series use.
struct UtmTerms {
  double a = kEllipsoids[kUtmEllipsoid].a;
  double e2 = kEllipsoids[kUtmEllipsoid].e2;
  double e4 = e2 * e2;
  double e6 = e4 * e2;
  double ep2 = e2 / (1.0 - e2);
};

// What both series need at a latitude (radians): its sine, cosine and
// tangent, the radius of curvature in the prime vertical (n), tan^2 (t) and
// ep2 cos^2 (c).
struct LatitudeTerms {
  double sin, cos, tan, n, t, c;
  LatitudeTerms(const UtmTerms& u, double phi)
      : sin(std::sin(phi)),
        cos(std::cos(phi)),
        tan(std::tan(phi)),
        n(u.a / std::sqrt(1.0 - u.e2 * sin * sin)),
        t(tan * tan),
        c(u.ep2 * cos * cos) {}
};

}  // namespace

const Ellipsoid* EllipsoidTable() { return kEllipsoids; }

char16_t UtmBandLetter(double latitude) {
  static constexpr char16_t kBands[] = u"CDEFGHJKLMNPQRSTUVW";
  if (latitude >= 72.0 && latitude <= 84.0) return u'X';
  if (latitude >= -80.0 && latitude < 72.0) {
    const int index = static_cast<int>((latitude + 80.0) / 8.0);
    return kBands[index];
  }
  return u'Z';
}

std::int32_t UtmZone(double latitude, double longitude) {
  const double lambda = WrapLongitude(longitude);
  if (std::isnan(lambda)) return 1;  // not a longitude at all
  std::int32_t zone = static_cast<std::int32_t>((lambda + 180.0) / 6.0) + 1;
  if (zone > 60) zone = 60;  // only for a longitude a rounding step short of 180
  const double phi = latitude;
  if (phi >= 56.0 && phi < 64.0 && lambda >= 3.0 && lambda < 12.0) zone = 32;
  if (phi >= 72.0 && phi < 84.0) {
    if (lambda >= 0.0 && lambda < 9.0) {
      zone = 31;
    } else if (lambda >= 9.0 && lambda < 21.0) {
      zone = 33;
    } else if (lambda >= 21.0 && lambda < 33.0) {
      zone = 35;
    } else if (lambda >= 33.0 && lambda < 42.0) {
      zone = 37;
    }
  }
  return zone;
}

void TransverseMercatorForward(double latitude, double longitude, std::int32_t zone,
                               double* northing, double* easting) {
  const UtmTerms u;
  const double a = u.a, e2 = u.e2, e4 = u.e4, e6 = u.e6, ep2 = u.ep2;

  const double phi = latitude * kDegToRad;
  const double lambda = WrapLongitude(longitude);
  const double lambda0 = CentralMeridian(zone);

  const LatitudeTerms at(u, phi);
  const double cos_phi = at.cos, tan_phi = at.tan, n = at.n, t = at.t, c = at.c;
  const double aa = cos_phi * (lambda - lambda0) * kDegToRad;
  const double m =
      a * ((1.0 - e2 / 4.0 - 3.0 * e4 / 64.0 - 5.0 * e6 / 256.0) * phi -
           (3.0 * e2 / 8.0 + 3.0 * e4 / 32.0 + 45.0 * e6 / 1024.0) * std::sin(2.0 * phi) +
           (15.0 * e4 / 256.0 + 45.0 * e6 / 1024.0) * std::sin(4.0 * phi) -
           (35.0 * e6 / 3072.0) * std::sin(6.0 * phi));

  const double a2 = aa * aa;
  const double a3 = a2 * aa;
  const double a4 = a3 * aa;
  const double a5 = a4 * aa;
  const double a6 = a5 * aa;

  *easting = kScale * n *
                 (aa + (1.0 - t + c) * a3 / 6.0 +
                  (5.0 - 18.0 * t + t * t + 72.0 * c - 58.0 * ep2) * a5 / 120.0) +
             kFalseEasting;
  *northing = kScale * (m + n * tan_phi *
                                (a2 / 2.0 + (5.0 - t + 9.0 * c + 4.0 * c * c) * a4 / 24.0 +
                                 (61.0 - 58.0 * t + t * t + 600.0 * c - 330.0 * ep2) * a6 / 720.0));
  if (latitude < 0.0) *northing += kFalseNorthing;
}

void TransverseMercatorInverse(double northing, double easting, std::int32_t zone, bool south,
                               double* latitude, double* longitude) {
  const UtmTerms u;
  const double a = u.a, e2 = u.e2, e4 = u.e4, e6 = u.e6, ep2 = u.ep2;

  const double x = easting - kFalseEasting;
  const double y = south ? northing - kFalseNorthing : northing;

  const double root = std::sqrt(1.0 - e2);
  const double e1 = (1.0 - root) / (1.0 + root);
  const double m = y / kScale;
  const double mu = m / (a * (1.0 - e2 / 4.0 - 3.0 * e4 / 64.0 - 5.0 * e6 / 256.0));
  const double phi1 = mu + (3.0 * e1 / 2.0 - 27.0 * e1 * e1 * e1 / 32.0) * std::sin(2.0 * mu) +
                      (21.0 * e1 * e1 / 16.0 - 55.0 * e1 * e1 * e1 * e1 / 32.0) * std::sin(4.0 * mu) +
                      (151.0 * e1 * e1 * e1 / 96.0) * std::sin(6.0 * mu);

  const LatitudeTerms at(u, phi1);
  const double sin_phi1 = at.sin, cos_phi1 = at.cos, tan_phi1 = at.tan, n1 = at.n, t1 = at.t, c1 = at.c;
  const double r1 = a * (1.0 - e2) / std::pow(1.0 - e2 * sin_phi1 * sin_phi1, 1.5);
  const double d = x / (n1 * kScale);
  const double d2 = d * d;
  const double d3 = d2 * d;
  const double d4 = d3 * d;
  const double d5 = d4 * d;
  const double d6 = d5 * d;

  const double phi =
      phi1 - (n1 * tan_phi1 / r1) *
                 (d2 / 2.0 - (5.0 + 3.0 * t1 + 10.0 * c1 - 4.0 * c1 * c1 - 9.0 * ep2) * d4 / 24.0 +
                  (61.0 + 90.0 * t1 + 298.0 * c1 + 45.0 * t1 * t1 - 252.0 * ep2 - 3.0 * c1 * c1) *
                      d6 / 720.0);
  // The series gives the longitude difference in radians; it is turned
  // into degrees before it joins the central meridian.
  const double dlambda = (d - (1.0 + 2.0 * t1 + c1) * d3 / 6.0 +
                          (5.0 - 2.0 * c1 + 28.0 * t1 - 3.0 * c1 * c1 + 8.0 * ep2 + 24.0 * t1 * t1) *
                              d5 / 120.0) /
                         cos_phi1;
  *latitude = phi * kRadToDeg;
  *longitude = CentralMeridian(zone) + dlambda * kRadToDeg;
}

int GeoToUtm(double latitude, double longitude, double* northing, double* easting,
             std::u16string* zone_text) {
  if (northing == nullptr || easting == nullptr || zone_text == nullptr) return 0;
  if (!CoordsValid(latitude, longitude)) return 0;

  // Into the regional datum of the position; outside every region, or
  // should the shift fail, the position goes on as it stands.
  double phi = latitude;
  double lambda = longitude;
  DatumConvert(latitude, longitude, kDatumBase, kDatumByPosition, &phi, &lambda);

  const std::int32_t zone = UtmZone(phi, lambda);
  char text[16];
  std::snprintf(text, sizeof text, "%d%c", static_cast<int>(zone),
                static_cast<char>(UtmBandLetter(phi)));
  *zone_text = platform::Widen(text);
  TransverseMercatorForward(phi, lambda, zone, northing, easting);
  return 1;
}

void UtmToGeo(double northing, double easting, std::int32_t zone, char16_t band, double* latitude,
              double* longitude) {
  double phi = 0.0;
  double lambda = 0.0;
  // Bands C to M lie south of the equator. 'Z' names both polar areas;
  // the southern one's northings carry the false northing and stay far
  // below half of it, the northern one's start above 9,000 km.
  const bool south = band < u'N' || (band == u'Z' && northing < kFalseNorthing / 2.0);
  TransverseMercatorInverse(northing, easting, zone, south, &phi, &lambda);
  // Back from the regional datum of the region the position lies in; a
  // position the shift cannot take stays as computed.
  double out_phi = phi;
  double out_lambda = lambda;
  DatumConvert(phi, lambda, kDatumByPosition, kDatumBase, &out_phi, &out_lambda);
  if (latitude != nullptr) *latitude = out_phi;
  if (longitude != nullptr) *longitude = out_lambda;
}

int GeoPointToUtm(geoPoint point, double* northing, double* easting, std::u16string* zone_text) {
  double latitude = 0.0;
  double longitude = 0.0;
  GeoPointToDegrees(point, &latitude, &longitude);
  return GeoToUtm(latitude, longitude, northing, easting, zone_text);
}

int UtmToGeoPoint(std::int32_t zone, char16_t band, double easting, double northing,
                  geoPoint* out) {
  if (out == nullptr) return 0;
  double latitude = 0.0;
  double longitude = 0.0;
  UtmToGeo(northing, easting, zone, band, &latitude, &longitude);
  const double y = std::floor((256.0 - latitude) * 8388608.0 + 0.5);
  const double x = std::floor((longitude + 256.0) * 8388608.0 + 0.5);
  // A grid reference far outside its zone can land beyond what 32 bits
  // hold; that is a failure, not a wrapped position.
  if (!(y >= 0.0 && y <= 4294967295.0 && x >= 0.0 && x <= 4294967295.0)) return 0;
  out->y = static_cast<std::uint32_t>(y);
  out->x = static_cast<std::uint32_t>(x);
  return 1;
}

}  // namespace qarnhh
