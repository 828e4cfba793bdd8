// The GPS log record and the track reader (qarnhh/gpslog.h).
#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "coords/units.h"
#include "platform/files.h"
#include "qarnhh/gpslog.h"

namespace qarnhh {

namespace {

// Converts GPS log records to and from their file bytes and keeps one loaded log in a single
// shared Reader. A load reads the file into memory, keeps the raw bytes and derives one map point
// per whole record; later lookups return those points or decode a record on demand.
// GpsLogReaderSetName has to run before GpsLogReaderLoad, because a new name clears the reader and
// a load does not set the name. GpsLogEnsureLoaded makes the two calls in that order.
void PutU32(std::uint8_t* at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
std::uint32_t GetU32(const std::uint8_t* at) {
  std::uint32_t v = 0;
  // Each byte is widened to unsigned before the shift; as a plain int, a top byte of 0x80 or more
  // would be shifted into the sign bit.
  for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(at[i]) << (8 * i);
  return v;
}
void PutF64(std::uint8_t* at, double d) {
  std::uint64_t v;
  // Copies the bit pattern, not the value, so the shifts below fix the byte order whatever the
  // processor's own order is.
  std::memcpy(&v, &d, 8);
  for (int i = 0; i < 8; ++i) at[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
double GetF64(const std::uint8_t* at) {
  std::uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v |= static_cast<std::uint64_t>(at[i]) << (8 * i);
  double d;
  std::memcpy(&d, &v, 8);
  return d;
}

// ---- reader state ----
struct Reader {
  std::vector<geoPoint> points;
  // Whole records held; equals points.size(). The cap in GpsLogReaderLoad keeps it within 16 bits.
  std::int16_t count = 0;
  std::u16string name;
  // The file's bytes as read, possibly with a partial record at the end that count leaves out.
  std::vector<std::uint8_t> records;
};
Reader& TheReader() {
  static Reader reader;
  return reader;
}

}  // namespace

void GpsLogRecordEncode(const GpsLogRecord& r, std::uint8_t out[kGpsLogRecordSize]) {
  // The fields cover the buffer without gaps: 4 + 4 + 5 * 8 + 4 + 4 = 56. A change to an offset
  // here needs the same change in GpsLogRecordDecode.
  std::memset(out, 0, kGpsLogRecordSize);
  PutU32(out + 0, static_cast<std::uint32_t>(r.status));
  PutU32(out + 4, r.zero1);
  PutF64(out + 8, r.latitude);
  PutF64(out + 16, r.longitude);
  PutF64(out + 24, r.elevation);
  PutF64(out + 32, r.heading);
  PutF64(out + 40, r.speed);
  PutU32(out + 48, r.sequence);
  PutU32(out + 52, r.zero2);
}

GpsLogRecord GpsLogRecordDecode(const std::uint8_t* b) {
  GpsLogRecord r{};
  r.status = static_cast<std::int32_t>(GetU32(b + 0));
  r.zero1 = GetU32(b + 4);
  r.latitude = GetF64(b + 8);
  r.longitude = GetF64(b + 16);
  r.elevation = GetF64(b + 24);
  r.heading = GetF64(b + 32);
  r.speed = GetF64(b + 40);
  r.sequence = GetU32(b + 48);
  r.zero2 = GetU32(b + 52);
  return r;
}

// ---- Track reader --------------------------------------------------------

void GpsLogReaderClear() {
  Reader& r = TheReader();
  r.count = 0;
  r.name.clear();
  // Swapping with an empty vector releases the memory; clear() alone would keep the capacity of a
  // long log.
  std::vector<geoPoint>().swap(r.points);
  std::vector<std::uint8_t>().swap(r.records);
}

void GpsLogReaderSetName(const char16_t* path) {
  const std::u16string p = path ? path : u"";
  // Returning here keeps the loaded points when the same name is set again.
  if (p == TheReader().name) return;
  GpsLogReaderClear();
  TheReader().name = p.substr(0, MAX_PATH - 1);
}

std::int32_t GpsLogReaderLoad(const char16_t* path) {
  HANDLE file = CreateFileW(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 0;
  Reader& r = TheReader();
  DWORD high = 0;
  const DWORD low = GetFileSize(file, &high);
  // A failed size query counts as an empty file, which takes the clearing path below.
  std::uint64_t size = low == INVALID_FILE_SIZE ? 0 : (static_cast<std::uint64_t>(high) << 32 | low);
  // Past the records the count can hold nothing is read.
  const std::uint64_t most = static_cast<std::uint64_t>(kGpsLogReaderMaxRecords) * kGpsLogRecordSize;
  // The cap is 32767 * 56 = 1834952 bytes, so the size also fits the DWORD that ReadFile takes.
  if (size > most) size = most;
  std::vector<std::uint8_t> bytes;
  DWORD got = 0;
  bool ok = size > 0;
  if (ok) {
    try {
      bytes.resize(static_cast<std::size_t>(size));
    } catch (const std::bad_alloc&) {
      ok = false;
    }
  }
  if (ok) ok = ReadFile(file, bytes.data(), static_cast<DWORD>(size), &got, nullptr) && got > 0;
  CloseHandle(file);
  if (!ok) {
    GpsLogReaderClear();
    return 0;
  }
  bytes.resize(got);
  // Division drops a partial tail: 200 bytes give 3 records with 32 bytes left over. A file of 1
  // to 55 bytes still loads, with a count of 0.
  const std::size_t count = got / kGpsLogRecordSize;
  std::vector<geoPoint> points;
  try {
    points.resize(count);
  } catch (const std::bad_alloc&) {
    GpsLogReaderClear();
    return 0;
  }
  geoPoint last{};
  // Seeds the point that damaged records at the start of the log receive, before any good position
  // has been seen.
  DegreesToGeoPoint(0.0, 0.0, &last);
  for (std::size_t i = 0; i < count; ++i) {
    const GpsLogRecord rec = GpsLogRecordDecode(bytes.data() + i * kGpsLogRecordSize);
    // Damaged positions never reach the conversion: the track stays where it was.
    if (std::isfinite(rec.latitude) && std::isfinite(rec.longitude) && rec.latitude >= -90.0 &&
        rec.latitude <= 90.0 && rec.longitude >= -180.0 && rec.longitude <= 180.0)
      DegreesToGeoPoint(rec.latitude, rec.longitude, &last);
    points[i] = last;
  }
  // Bytes, points and count change together, after the last allocation that can fail, so an index
  // below count is valid in both vectors.
  r.records = std::move(bytes);
  r.points = std::move(points);
  r.count = static_cast<std::int16_t>(count);
  return 1;
}

const char16_t* GpsLogReaderName() { return TheReader().name.c_str(); }

const geoPoint* GpsLogReaderPoints() {
  // The pointer lasts only until the next clear or successful load replaces the vector.
  const Reader& r = TheReader();
  return r.points.empty() ? nullptr : r.points.data();
}

std::int32_t GpsLogReaderCount() { return TheReader().count; }

void GpsLogReaderPointAt(std::int32_t index, geoPoint* out) {
  const Reader& r = TheReader();
  if (!out || index < 0 || index >= r.count) return;
  *out = r.points[static_cast<std::size_t>(index)];
}

std::int32_t GpsLogReaderRecordAt(std::int32_t index, GpsLogRecord* out) {
  const Reader& r = TheReader();
  if (index < 0 || index >= r.count) return 0;
  // A null output is allowed and turns the call into a plain range check.
  if (out) *out = GpsLogRecordDecode(r.records.data() + static_cast<std::size_t>(index) * kGpsLogRecordSize);
  return 1;
}

std::int32_t GpsLogEnsureLoaded(const char16_t* path) {
  if (!path) return 0;
  // A matching name skips the file, so a log rewritten under the held name is read again only
  // after GpsLogReaderClear.
  if (TheReader().name == path) return 1;
  GpsLogReaderSetName(path);
  if (GpsLogReaderLoad(path)) return 1;
  const std::u16string text = u"Error reading track " + std::u16string(path);
  MessageBoxW(nullptr, text.c_str(), u"File I/O Error", MB_OK | MB_ICONSTOP);
  return 0;
}

const geoPoint* GpsLogPoints(const char16_t* path, std::int32_t* count) {
  // A null path loads nothing and returns the points already held.
  if (path && TheReader().name != path) GpsLogEnsureLoaded(path);
  const geoPoint* points = GpsLogReaderPoints();
  if (count) *count = points ? GpsLogReaderCount() : 0;
  return points;
}

void GpsLogFirstPoint(const char16_t* path, geoPoint* out) {
  if (path && TheReader().name != path) GpsLogEnsureLoaded(path);
  GpsLogReaderPointAt(0, out);
}

}  // namespace qarnhh
