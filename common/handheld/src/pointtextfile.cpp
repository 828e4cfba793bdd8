// The point text file. Lines end in CR LF on disk; the readers take CR LF
// and lone LF alike, as text-mode reading would.
#include "handheld/pointtextfile.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

#include "platform/classlib/file.h"
#include "platform/files.h"
#include "platform/streams.h"

namespace pointfile {
namespace {

constexpr double kUnitsPerDegree = 8388608.0;  // 2^23
constexpr std::string_view kBegin = "BEGIN SYMBOL";
constexpr std::string_view kEnd = "END";

struct StreamCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using Stream = std::unique_ptr<std::FILE, StreamCloser>;

Stream Open(const std::string& path, const char* mode) {
  return Stream(platform::OpenStream(classlib::DesktopPath(path), mode));
}

// One character as a text-mode read gives it: CR LF becomes LF.
int GetTextChar(std::FILE* file) {
  int c = std::fgetc(file);
  if (c == '\r') {
    const int next = std::fgetc(file);
    if (next == '\n') return '\n';
    if (next != EOF) std::ungetc(next, file);
  }
  return c;
}

// A whole line however long (the line feed not stored); false for an empty
// line and at the end of the file. The point readers use this rather than
// ReadTextLine so that the tail of a long line never reads as a line of
// its own (a point, or an "END").
bool ReadWholeLine(std::FILE* file, std::string& line) {
  line.clear();
  for (int c = GetTextChar(file); c != EOF && c != '\n'; c = GetTextChar(file)) line.push_back(static_cast<char>(c));
  return !line.empty();
}

bool IsEndLine(const std::string& line) { return line == kEnd; }

// Degrees as a decimal number; text that does not parse is 0.
double ParseDegrees(const std::string& text) { return std::atof(text.c_str()); }

void AppendLine(std::string& out, std::string_view text) {
  out.append(text);
  out.append("\r\n");
}

}  // namespace

bool ReadTextLine(std::FILE* file, char* buffer, int size) {
  if (!buffer || size < 1) return false;
  int n = 0;
  while (n < size - 1) {
    const int c = GetTextChar(file);
    if (c == EOF || c == '\n') break;
    buffer[n++] = static_cast<char>(c);
  }
  buffer[n] = '\0';
  return n > 0;
}

bool CreatePointTextFile(const std::string& path) {
  if (Open(path, "r")) return true;
  Stream f = Open(path, "w");
  if (!f) return false;
  std::string text;
  AppendLine(text, kBegin);
  AppendLine(text, kEnd);
  const bool written = std::fwrite(text.data(), 1, text.size(), f.get()) == text.size();
  const bool closed = std::fclose(f.release()) == 0;
  if (written && closed) return true;
  platform::RemoveStreamFile(classlib::DesktopPath(path));
  return false;
}

int AppendPointToTextFile(const std::string& path, const WaypointEntry& point) {
  if (!CreatePointTextFile(path)) return 0;
  std::string kept;  // the file's bytes up to the start of its "END" line
  {
    Stream f = Open(path, "r+");
    if (!f) return 0;
    std::string line;
    bool found = false;
    long start = std::ftell(f.get());
    while (ReadWholeLine(f.get(), line)) {
      if (IsEndLine(line)) {
        found = true;
        break;
      }
      start = std::ftell(f.get());
    }
    if (!found || start < 0) return 0;
    kept.resize(static_cast<std::size_t>(start));
    std::rewind(f.get());
    if (std::fread(kept.data(), 1, kept.size(), f.get()) != kept.size()) return 0;
  }
  // One point, one line: the name ends at its first line break.
  std::string_view name = point.name;
  name = name.substr(0, name.find_first_of("\r\n"));
  char numbers[96];
  std::snprintf(numbers, sizeof numbers, "%3.10f,%3.10f,", 256.0 - point.y / kUnitsPerDegree,
                point.x / kUnitsPerDegree - 256.0);
  std::string text = kept;
  text.append(numbers);
  AppendLine(text, name);
  AppendLine(text, kEnd);

  // A new file renamed over the old one, so a failed write keeps the points.
  const std::string temp = path + ".new";
  Stream out = Open(temp, "w");
  if (!out) return 0;
  const bool written = std::fwrite(text.data(), 1, text.size(), out.get()) == text.size();
  const bool closed = std::fclose(out.release()) == 0;
  const std::u16string wideTemp = classlib::DesktopPath(temp);
  if (!written || !closed ||
      !MoveFileExW(wideTemp.c_str(), classlib::DesktopPath(path).c_str(), MOVEFILE_REPLACE_EXISTING)) {
    platform::RemoveStreamFile(wideTemp);
    return 0;
  }
  return 1;
}

std::list<WaypointEntry> ReadPointTextFile(const std::string& path) {
  std::list<WaypointEntry> points;
  Stream f = Open(path, "r");
  if (!f) return points;
  std::string line;
  while (ReadWholeLine(f.get(), line) && !IsEndLine(line)) {
    const std::size_t first = line.find(',');
    if (first == std::string::npos) continue;
    const std::size_t second = line.find(',', first + 1);
    if (second == std::string::npos) continue;
    const double lat = ParseDegrees(line.substr(0, first));
    const double lon = ParseDegrees(line.substr(first + 1, second - first - 1));
    // Outside these the word conversion would overflow 32 bits.
    if (!std::isfinite(lat) || !std::isfinite(lon) || std::fabs(lat) > 90.0 || std::fabs(lon) > 180.0) continue;
    WaypointEntry point;
    point.y = static_cast<std::uint32_t>(std::floor((256.0 - lat) * kUnitsPerDegree + 0.5));
    point.x = static_cast<std::uint32_t>(std::floor((lon + 256.0) * kUnitsPerDegree + 0.5));
    point.name = line.substr(second + 1);
    points.push_back(std::move(point));
  }
  return points;
}

}  // namespace pointfile
