// Reads a waypoint file's bytes. Whatever the reader accepts must write back
// to a line that reads as the same record: the texts it keeps hold no colon,
// line feed or zero, and the words survive their signed printing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "waypoint/waypoint.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  WaypointRecord r;
  if (!WaypointParseBytes(data, size, &r)) return 0;
  const std::string line = WaypointFormatLine(r);
  if (line.size() > 255 || line.back() != '\n') std::abort();
  WaypointRecord again;
  if (!WaypointParseBytes(reinterpret_cast<const std::uint8_t*>(line.data()), line.size(), &again)) std::abort();
  if (again.y != r.y || again.x != r.x || again.id != r.id || std::u16string(again.name) != r.name ||
      std::u16string(again.closeTo) != r.closeTo || std::u16string(again.comment) != r.comment)
    std::abort();
  return 0;
}
