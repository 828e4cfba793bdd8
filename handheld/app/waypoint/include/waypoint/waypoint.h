// Waypoint files: one named position per file in "\My Documents", ".wpt",
// one line of 8-bit text with eight colon-separated fields.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "map/geo.h"

// The record as the program holds it. The texts end with a zero; the
// dialog takes at most 31, 31 and 79 characters, a file written elsewhere
// may fill 34, 34 and 79.
struct WaypointRecord {
  std::uint32_t y = 0;
  std::uint32_t x = 0;
  std::uint32_t id = 0;
  char16_t name[35] = {};
  char16_t closeTo[35] = {};
  char16_t comment[80] = {};
};

inline constexpr std::int32_t kWaypointType = 1296126539;     // 'MARK'
inline constexpr std::int32_t kWaypointCreator = 1365340782;  // 'Qarn'

// The file's line: "%d:%d:%d:%d:%d:%s:%s:%s\n", the words as signed 32-bit
// numbers, each text character's low byte, a single line feed.
std::string WaypointFormatLine(const WaypointRecord& record);
// Reads a file's bytes: widened up to the first zero byte, split at colons
// and line feeds; false unless fields 1 and 2 are the type and creator.
// Numbers saturate at the 32-bit range; texts are cut to the record's size.
bool WaypointParseBytes(const std::uint8_t* data, std::size_t size, WaypointRecord* out);

// 1 read, 0 not (no file, empty, not a waypoint).
std::int32_t WaypointFileRead(const char16_t* path, WaypointRecord* out);
// Writes the record over the existing file at `path` and adds its map mark.
// The line goes to a new file that then replaces the old one, so a failed
// write leaves the old file whole. 0 when the file cannot be opened for
// writing alone or the write fails.
std::int32_t WaypointFileWrite(const char16_t* path, const WaypointRecord& record);
// A new file "\My Documents\Qarn<n>.wpt" (path out, 260 characters) holding
// the record, added to the waypoint catalogue. 0 when it cannot be created
// or written; a file whose write failed is removed again.
std::int32_t WaypointFileCreate(char16_t* path, const WaypointRecord& record);
// A new waypoint with a new id at `at`: the given name, else the default
// name, else "No Information"; the close-to text; no comment.
std::int32_t WaypointCreate(const char16_t* name, const char16_t* closeTo, geoPoint at);
// "Wpt" plus what follows "Qarn" in the base name a new waypoint file would
// get (at most 35 characters with the zero); 0 when `out` is null, `out`
// untouched when the base does not begin with "Qarn".
std::int32_t WaypointDefaultName(char16_t* out);
// A new id: the tick count plus a random number.
std::uint32_t WaypointNewId();

std::int32_t WaypointFileGetPosition(const char16_t* path, geoPoint* out);
std::int32_t WaypointGetPositionAt(int index, geoPoint* out);
// The name (at most 31 characters) and the close-to text of the waypoint
// with an id (at most 79) come in a buffer of the calling thread, valid
// until that thread's next call of either; null when there is none.
const char16_t* WaypointFileGetName(const char16_t* path);
const char16_t* WaypointFileGetNote(std::uint32_t id);
// 1 with the id; 0 with id 0 when the file cannot be read.
std::int32_t WaypointFileGetId(const char16_t* path, std::uint32_t* id);
// The first catalogued waypoint file with that id.
std::int32_t WaypointFindById(std::uint32_t id, WaypointRecord* out);
std::int32_t WaypointFileExists(std::uint32_t id);
// The map view's older name of WaypointFileExists.
std::int32_t WaypointFileIsValid(std::uint32_t id);
// 1 when the position or the name differ.
std::int32_t WaypointChanged(const WaypointRecord& a, const WaypointRecord& b);

namespace qarnhh::waypoint_test {
// Called with the path before every file read, on the reading thread; lets
// tests hold a reader (Find's worker) at a known point. Empty: nothing.
void SetReadHook(std::function<void(const char16_t* path)> hook);
}  // namespace qarnhh::waypoint_test
