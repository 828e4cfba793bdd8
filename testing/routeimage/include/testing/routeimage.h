// A small route image encoder for tests. It writes the image in the
// machine's native byte order with the canonical layout (header, items,
// vias, shape points back to back), which is what CRouteMgr::create takes.
// Texts are raw 8-bit bytes, so tests can store any byte value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "route/geopoint.h"

namespace testing_route {

struct ImageItem {
  std::string name;
  std::string dir;
  std::int32_t time = 0;
  std::int32_t dist = 0;
  std::int32_t isVia = 0;
  std::int32_t cfcc = 0;
  geoPoint pt{0, 0};
};

struct ImageVia {
  std::string name;
  geoPoint pt{0, 0};
};

struct ImageSpec {
  std::uint32_t magic = 0x49544E32;  // "ITN2"
  std::string name;
  std::uint32_t written = 0;
  std::int32_t totalTime = 0;
  double totalMiles = 0.0;
  std::vector<ImageItem> items;
  std::vector<ImageVia> vias;
  std::vector<geoPoint> shape;
};

// Header fields, for tests that damage an image.
inline constexpr std::size_t kHdrTotalTime = 40;
inline constexpr std::size_t kHdrTotalMiles = 44;
inline constexpr std::size_t kHdrItemsOffset = 52;
inline constexpr std::size_t kHdrItemCount = 56;
inline constexpr std::size_t kHdrViasOffset = 60;
inline constexpr std::size_t kHdrViaCount = 64;
inline constexpr std::size_t kHdrShapeOffset = 68;
inline constexpr std::size_t kHdrShapeCount = 72;

// Texts go into their fields byte for byte: up to the field's full width
// (32 for names, 4 for directions; a longer text is cut), zero-padded.
std::vector<std::uint8_t> EncodeRouteImage(const ImageSpec& spec);

// Overwrites a native 32-bit field of an encoded image.
void PatchNative32(std::vector<std::uint8_t>& image, std::size_t at, std::uint32_t value);

// The geoPoint of a latitude and longitude in degrees (rounded to units).
geoPoint GeoFromDegrees(double lat, double lon);

}  // namespace testing_route

namespace testing_route {

// The point `km` kilometres from `from` along the initial great-circle
// bearing `bearingDeg` (on the same 40040 km sphere as the geodesy).
geoPoint PointAtBearing(const geoPoint& from, double bearingDeg, double km);

}  // namespace testing_route
