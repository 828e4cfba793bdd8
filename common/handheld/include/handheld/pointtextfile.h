// The point text file: named points carried between the desktop and the
// handheld as plain text with CR LF line ends:
//
//   BEGIN SYMBOL
//   43.5000000000,-70.2500000000,Dock, north
//   END
//
// Latitude and longitude ("%3.10f", north and east positive), then the name
// to the line's end (commas allowed). Reading accepts LF line ends too.
// Points convert from and to geoPoint words at 2^23 units per degree:
// latitude = 256 - y / 2^23, longitude = x / 2^23 - 256.
#pragma once

#include <cstdint>
#include <cstdio>
#include <list>
#include <string>

// A point as the waypoint readers give it back.
struct WaypointEntry {
  std::uint32_t y = 0;
  std::uint32_t x = 0;
  std::int32_t id = 0;
  std::string name;
  std::string note;
  std::string text;
};

namespace pointfile {

// Reads characters up to a line feed (not stored) or the end of the file,
// stopping also when size - 1 characters are stored; the buffer is always
// zero-terminated (size must be at least 1). The rest of a longer line is
// the next call's line. False for an empty line and at the end of the file.
bool ReadTextLine(std::FILE* file, char* buffer, int size);

// Creates the file with "BEGIN SYMBOL" and "END" when it does not exist.
// True when it exists or was created. `path` is a desktop path.
bool CreatePointTextFile(const std::string& path);

// Adds one point before the "END" line, creating the file first when it is
// missing. 1 when written; 0 when the file cannot be made or opened, has no
// "END" line before an empty line or its end, or cannot be rewritten. Only
// the name's text up to its first line break is written. What follows the
// "END" line is cut. The file is rewritten through "<path>.new", so a
// failure leaves it as it was.
int AppendPointToTextFile(const std::string& path, const WaypointEntry& point);

// The points of the file in file order, up to its "END" line, an empty line
// or its end; empty when the file cannot be opened. A line with fewer than
// two commas adds nothing; a number that does not parse reads as 0 degrees;
// a position outside the ranges above adds nothing.
std::list<WaypointEntry> ReadPointTextFile(const std::string& path);

}  // namespace pointfile
