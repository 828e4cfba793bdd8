// Coordinate codes and the fast distance between them.
#include <cmath>
#include <cstdint>

#include "geo.h"
#include "gps/gpsapi.h"

namespace {

constexpr double kUnitsPerDegree = 8388608.0;          // 2^23
constexpr double kDegreesPerUnit = 1.1920928955078125e-7;  // 2^-23
constexpr double kMetresPerUnit = 0.013270316953010801;

// Truncates toward zero into 0..2^32-1; codes outside that range (latitudes
// beyond 256 degrees) have no value, so they are held at the ends.
std::uint32_t ToCode(double v) {
  if (!(v > 0.0)) return 0;  // also NaN
  if (v >= 4294967295.0) return 0xFFFFFFFFu;
  return static_cast<std::uint32_t>(v);
}

struct CosineTable {
  double entry[256];
  CosineTable() {
    const double pi = std::acos(-1.0);
    for (int i = 0; i < 256; ++i) entry[i] = std::cos((72.0 - i * 60.0 / 255.0) * pi / 180.0);
  }
};

const CosineTable& Table() {
  static const CosineTable table;
  return table;
}

}  // namespace

int DegToGeo(double latitude, double longitude, std::uint32_t* code) {
  if (code) {
    code[0] = ToCode((256.0 - latitude) * kUnitsPerDegree);
    code[1] = ToCode((longitude + 256.0) * kUnitsPerDegree);
  }
  return 1;
}

int GeoToDeg(std::uint32_t latCode, std::uint32_t lonCode, double* latitude, double* longitude) {
  if (latitude) *latitude = 256.0 - latCode * kDegreesPerUnit;
  if (longitude) *longitude = lonCode * kDegreesPerUnit - 256.0;
  return 1;
}

int ValidLatLon(double latitude, double longitude) {
  return (latitude > -90.0 && latitude < 90.0 && longitude > -180.0 && longitude < 180.0) ? 1 : 0;
}

namespace ztgps {

double CosineTableEntry(int i) {
  if (i < 0) i = 0;
  if (i > 255) i = 255;
  return Table().entry[i];
}

std::uint32_t CodeDistance(const std::uint32_t* a, const std::uint32_t* b) {
  const std::uint32_t dLat = a[0] > b[0] ? a[0] - b[0] : b[0] - a[0];
  const std::uint32_t dLon = a[1] > b[1] ? a[1] - b[1] : b[1] - a[1];
  const std::uint32_t mean = a[0] / 2 + b[0] / 2;
  std::int64_t index = static_cast<std::int64_t>(mean >> 21) - 720;
  if (index < 0) index = 0;
  if (index > 255) index = 255;
  const double c = Table().entry[index];
  const std::uint32_t x = static_cast<std::uint32_t>(c * dLon);  // c < 1: stays in range
  const std::uint32_t big = dLat > x ? dLat : x;
  const std::uint32_t small = dLat > x ? x : dLat;
  // big + small / 3 fits 64 bits even when both are near 2^32.
  const std::uint64_t octagon = std::uint64_t{big} + small / 3;
  return static_cast<std::uint32_t>(static_cast<double>(octagon) * kMetresPerUnit);
}

}  // namespace ztgps
