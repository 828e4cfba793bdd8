// Drives ParseDouble with arbitrary wide text, then hands whatever number
// comes out (infinities, NaN, huge and tiny values included) to the
// routines that turn typed numbers into positions and texts.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "coords/convert.h"
#include "coords/text.h"
#include "coords/units.h"

using namespace qarnhh;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::uint8_t width = data[0];
  const std::uint8_t format = data[1];
  data += 2;
  size -= 2;
  std::vector<char16_t> text;
  for (std::size_t i = 0; i + 1 < size; i += 2) {
    text.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
  }
  text.push_back(u'\0');

  const double value = ParseDouble(text.data());

  std::u16string out;
  DecimalText(value, &out, static_cast<std::int16_t>(width % 40));
  CoordField(value, u'N', &out, static_cast<std::int16_t>(width % 40), format % 5);
  FormatDistance(&out, value);
  std::int16_t deg = 0, min = 0;
  double rest = 0;
  DegMinSec(value, &deg, &min, &rest);
  DoubleToTenths(value);
  DoubleToHundredths(value);

  geoPoint point{};
  DegreesToGeoPoint(value, value / 2, &point);
  FormatPosition(point, &out, 12, format % 5);
  UtmToGeoPoint(format % 62, static_cast<char16_t>(u'C' + width % 24), value, value, &point);
  double lat = 0, lon = 0;
  DatumConvert(value, value, format % 57, width % 57, &lat, &lon);
  devPoint pixel{};
  GeoPointAtBearing(width, value, 100, 100, &pixel);
  return 0;
}
