/*
 * Turns an ImageSpec into the bytes of a route image and computes points to put in one. The
 * encoder writes a header, then the items, the vias and the shape points, and the header gives
 * each table's offset and count. Finished bytes can be changed in place afterwards. The coordinate
 * helpers share one fixed-point scale.
 */
#include "testing/routeimage.h"

#include <cmath>
#include <cstring>

#include "platform/bytes.h"

namespace testing_route {

namespace {

// Copies the value as it lies in memory, so the argument's type sets the field's width and the
// machine sets its byte order.
template <typename T>
void Native(platform::ByteWriter& w, T v) {
  w.Bytes(&v, sizeof v);
}

// Text of width bytes or more is cut there and gets no closing zero.
void Field(platform::ByteWriter& w, const std::string& text, std::size_t width) {
  std::size_t n = text.size() < width ? text.size() : width;
  w.Bytes(text.data(), n);
  w.Zeros(width - n);
}

}  // namespace

std::vector<std::uint8_t> EncodeRouteImage(const ImageSpec& spec) {
  const std::uint32_t items = static_cast<std::uint32_t>(spec.items.size());
  const std::uint32_t vias = static_cast<std::uint32_t>(spec.vias.size());
  const std::uint32_t shape = static_cast<std::uint32_t>(spec.shape.size());
  platform::ByteWriter w;
  Native(w, spec.magic);
  Field(w, spec.name, 32);
  Native(w, spec.written);
  Native(w, spec.totalTime);
  Native(w, spec.totalMiles);
  Native(w, std::uint32_t{76});
  Native(w, items);
  // The factors 60 and 40 must match what the loops below write per item and via. With 2 items and
  // 1 via, the vias start at 76 + 120 = 196 and the shape at 236.
  Native(w, 76 + 60 * items);
  Native(w, vias);
  Native(w, 76 + 60 * items + 40 * vias);
  Native(w, shape);
  for (const ImageItem& it : spec.items) {
    Field(w, it.name, 32);
    Field(w, it.dir, 4);
    Native(w, it.time);
    Native(w, it.dist);
    Native(w, it.isVia);
    Native(w, it.cfcc);
    Native(w, it.pt.x);
    Native(w, it.pt.y);
  }
  for (const ImageVia& v : spec.vias) {
    Field(w, v.name, 32);
    Native(w, v.pt.x);
    Native(w, v.pt.y);
  }
  for (const geoPoint& p : spec.shape) {
    Native(w, p.x);
    Native(w, p.y);
  }
  return w.bytes();
}

void PatchNative32(std::vector<std::uint8_t>& image, std::size_t at, std::uint32_t value) {
  if (at + 4 <= image.size()) std::memcpy(image.data() + at, &value, 4);
}

// x grows eastward and y southward; 0, 0 degrees gives 256 * 8388608 = 2147483648 for both.
geoPoint GeoFromDegrees(double lat, double lon) {
  return geoPoint{static_cast<std::uint32_t>(std::llround((lon + 256.0) * 8388608.0)),
                  static_cast<std::uint32_t>(std::llround((256.0 - lat) * 8388608.0))};
}

}  // namespace testing_route

namespace testing_route {

// Great-circle step on a sphere, worked in radians. From the equator at bearing 0, 111.222 km
// leads one degree north.
geoPoint PointAtBearing(const geoPoint& from, double bearingDeg, double km) {
  constexpr double kRad = 0.017453292519943295;
  constexpr double kRadius = 6372.56392139949;
  double lat1 = (256.0 - from.y / 8388608.0) * kRad;
  double lon1 = (from.x / 8388608.0 - 256.0) * kRad;
  double b = bearingDeg * kRad;
  double d = km / kRadius;
  double lat2 = std::asin(std::sin(lat1) * std::cos(d) + std::cos(lat1) * std::sin(d) * std::cos(b));
  double lon2 = lon1 + std::atan2(std::sin(b) * std::sin(d) * std::cos(lat1),
                                  std::cos(d) - std::sin(lat1) * std::sin(lat2));
  return GeoFromDegrees(lat2 / kRad, lon2 / kRad);
}

}  // namespace testing_route
