// Reads the input as a GPS log through the track reader: the count must be
// the whole records it holds (at most the largest count), every point must
// be a position on the globe, and nothing may be read past the records.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "qarnhh/gpslog.h"
#include "testing/tempdir.h"

using namespace qarnhh;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static testing_support::TempDir root;
  static testing_support::ScopedEnv env("QARN_HANDHELD_ROOT", root.str());
  static const bool made = std::filesystem::create_directories(root.path() / "My Documents");
  (void)made;
  std::ofstream(root.path() / "My Documents" / "f.gpl", std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  GpsLogReaderClear();
  const std::int32_t loaded = GpsLogReaderLoad(u"\\My Documents\\f.gpl");
  const std::size_t whole = size / kGpsLogRecordSize;
  const std::int32_t expected =
      static_cast<std::int32_t>(whole > static_cast<std::size_t>(kGpsLogReaderMaxRecords) ? kGpsLogReaderMaxRecords : whole);
  if (loaded != (size > 0 ? 1 : 0)) std::abort();
  if (GpsLogReaderCount() != (loaded ? expected : 0)) std::abort();
  const geoPoint* points = GpsLogReaderPoints();
  for (std::int32_t i = 0; i < GpsLogReaderCount(); ++i) {
    // 90 S .. 90 N and 180 W .. 180 E in geoPoint units.
    const std::uint32_t x = static_cast<std::uint32_t>(points[i].x), y = static_cast<std::uint32_t>(points[i].y);
    if (x < (76u << 23) || x > (436u << 23) || y < (166u << 23) || y > (346u << 23)) std::abort();
    GpsLogRecord r{};
    if (!GpsLogReaderRecordAt(i, &r)) std::abort();
  }
  geoPoint p{1, 2};
  GpsLogReaderPointAt(GpsLogReaderCount(), &p);
  if (p.x != 1 || p.y != 2) std::abort();
  return 0;
}
