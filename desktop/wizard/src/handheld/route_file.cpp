// Route files from the handheld: record 0 through the desktop's database
// reader, decoded field by field from big-endian.
#include "wizard/route_file.h"

#include <cstring>

#include "export/palmdatabasereader.h"
#include "platform/classlib/file.h"

namespace wizard {
namespace {

constexpr std::size_t kHeaderSize = 76;
constexpr std::size_t kNameBytes = 32;
constexpr std::size_t kItemSize = 60;
constexpr std::size_t kViaSize = 40;

std::uint32_t U32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

std::string Name(const std::uint8_t* p) {
  const char* text = reinterpret_cast<const char*>(p);
  return std::string(text, strnlen(text, kNameBytes));
}

// Whether `count` entries of `entrySize` bytes from `offset` lie inside a
// record of `size` bytes (and are few enough to be read).
bool TableFits(std::uint32_t offset, std::uint32_t count, std::size_t entrySize, std::size_t size) {
  if (count >= kRouteTableLimit || offset > size) return false;
  return std::uint64_t{count} * entrySize <= size - offset;
}

// Reads a table of points: the name at the start of each entry, x and y at
// `at` and `at` + 4.
std::vector<RouteImagePoint> Table(const std::uint8_t* record, std::uint32_t offset, std::uint32_t count,
                                   std::size_t entrySize, std::size_t at) {
  std::vector<RouteImagePoint> points(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint8_t* e = record + offset + std::size_t{i} * entrySize;
    points[i].name = Name(e);
    points[i].x = U32(e + at);
    points[i].y = U32(e + at + 4);
  }
  return points;
}

}  // namespace

void DecodeRouteRecord(const std::uint8_t* record, std::size_t size, RouteImage& image) {
  image = RouteImage{};
  if (!record || size < kHeaderSize) return;
  image.signature = U32(record);
  image.name = Name(record + 4);
  image.created = U32(record + 36);
  image.totalTime = static_cast<std::int32_t>(U32(record + 40));
  const std::uint64_t bits = (std::uint64_t{U32(record + 44)} << 32) | U32(record + 48);
  std::memcpy(&image.totalDistance, &bits, sizeof bits);
  image.itemOffset = U32(record + 52);
  image.itemCount = U32(record + 56);
  image.viaOffset = U32(record + 60);
  image.viaCount = U32(record + 64);
  image.shapeOffset = U32(record + 68);
  image.shapeCount = U32(record + 72);
  // A table is taken only when it lies inside the record: its offset and
  // count come from the file and may point anywhere.
  if (TableFits(image.itemOffset, image.itemCount, kItemSize, size))
    image.items = Table(record, image.itemOffset, image.itemCount, kItemSize, 52);
  if (TableFits(image.viaOffset, image.viaCount, kViaSize, size))
    image.vias = Table(record, image.viaOffset, image.viaCount, kViaSize, kNameBytes);
  image.valid = true;
}

bool ReadRouteFile(const std::string& path, RouteImage& image) {
  image = RouteImage{};
  try {
    CFile file;
    if (!file.Open(path.c_str(), CFile::modeRead | CFile::shareDenyNone)) return false;
    PalmDatabaseReader reader;
    if (reader.attach(&file)) {
      if (const std::uint8_t* record = reader.loadRecord(0)) {
        DecodeRouteRecord(record, reader.recordSize(0), image);
        reader.releaseRecord(0);
      }
    }
    reader.close();
    file.Close();
  } catch (const CFileException&) {
    return false;
  }
  return true;
}

}  // namespace wizard
