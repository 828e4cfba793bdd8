// Drives the text helpers that read receiver and caller text (the settings
// text of the start parameters, decimal fields) and the bounded writers,
// with arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "geo.h"
#include "gps/gpsapi.h"
#include "port.h"
#include "text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The settings text as a caller may hand it: the whole field, terminated
  // or not.
  _NAVIGATE rec{};
  std::size_t n = size < sizeof rec.start.settings ? size : sizeof rec.start.settings;
  std::memcpy(rec.start.settings, data, n);
  ztgps::PortApplySettingsText(rec);

  char text[128];
  std::size_t t = size < sizeof text - 1 ? size : sizeof text - 1;
  std::memcpy(text, data, t);
  text[t] = 0;
  (void)ztgps::DecimalNumber(text);
  (void)ztgps::DecimalInteger(text);
  (void)ztgps::TextFindChar(text, ',');

  char out[33];
  const std::size_t cap = size ? data[0] % sizeof out : 0;
  ztgps::HexText(data, size, out, cap);
  ztgps::TextCopy(out, cap, text);
  ztgps::TextAppend(out, cap, text);
  ztgps::NarrowFormat(out, cap, "%s", text);

  if (size >= 16) {
    double lat, lon;
    std::uint32_t a[2], b[2];
    std::memcpy(&lat, data, 8);
    std::memcpy(&lon, data + 8, 8);
    DegToGeo(lat, lon, a);
    GeoToDeg(a[0], a[1], &lat, &lon);
    DegToGeo(lon, lat, b);
    (void)ztgps::CodeDistance(a, b);
  }
  return 0;
}
