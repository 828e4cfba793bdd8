// Waypoint files: the line format, reading, writing, creating and the
// look-ups by path and by id.
#include <algorithm>
#include <cstdio>
#include <limits>
#include <mutex>
#include <random>
#include <vector>

#include "catalog/catalog.h"
#include "helpers/paths.h"
#include "mapview/marks.h"
#include "platform/files.h"
#include "platform/ticks.h"
#include "waypoint/waypoint.h"

using qarnhh::CatalogAddFile;
using qarnhh::CatalogCount;
using qarnhh::CatalogItemName;
using qarnhh::kKindWaypoints;

namespace {

constexpr const char16_t* kFolder = u"\\My Documents";

std::mutex g_hookLock;
std::function<void(const char16_t*)> g_readHook;

// The signed 32-bit conversion of the handheld's long: leading blanks, a
// sign, digits; no digits give 0, and a number past the range stays at its
// end.
std::int32_t ToLong(const std::u16string& text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || (text[i] >= u'\t' && text[i] <= u'\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  std::int64_t value = 0;
  // The value is held at 2^31 after each digit, so ten times it plus nine never leaves 64 bits.
  // The limit is one past the largest positive number because the negative range reaches that far:
  // "-99999999999" gives -2147483648, the same digits without the minus 2147483647.
  constexpr std::int64_t kLimit = std::int64_t{1} << 31;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
    value = std::min<std::int64_t>(value * 10 + (text[i] - u'0'), kLimit);
  if (negative) return static_cast<std::int32_t>(-value);
  return static_cast<std::int32_t>(std::min<std::int64_t>(value, kLimit - 1));
}

template <std::size_t N>
void CopyText(char16_t (&to)[N], const std::u16string& from) {
  const std::size_t n = std::min(from.size(), N - 1);
  std::copy_n(from.begin(), n, to);
  to[n] = 0;
}

// The 8-bit text of a field: each character's low byte, up to the first
// character whose low byte is zero.
std::string Narrow(const char16_t* text, std::size_t limit) {
  std::string out;
  for (std::size_t i = 0; i < limit && text[i]; ++i) {
    const char c = static_cast<char>(text[i] & 0xFF);
    if (c == 0) break;
    out += c;
  }
  return out;
}

bool ReadBytes(const char16_t* path, std::vector<std::uint8_t>* bytes) {
  std::function<void(const char16_t*)> hook;
  {
    // The hook is copied under the lock and called after its release, so a hook that blocks holds
    // up only its own reader, and SetReadHook can still be called meanwhile.
    std::lock_guard hold(g_hookLock);
    hook = g_readHook;
  }
  if (hook) hook(path);
  if (!path) return false;
  // Sharing for reading only: several readers may overlap, but while this handle is open
  // WaypointFileWrite cannot open the file for writing and returns 0.
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  std::uint8_t chunk[4096];
  DWORD done = 0;
  bool ok = true;
  // A successful read of zero bytes is the end of the file. A failed read leaves ok false, and the
  // caller then drops whatever chunks came before it.
  while ((ok = ReadFile(file, chunk, sizeof chunk, &done, nullptr) != 0) && done > 0) {
    bytes->insert(bytes->end(), chunk, chunk + done);
    // Only the text before the first zero counts; nothing past it is needed.
    if (std::find(chunk, chunk + done, 0) != chunk + done) break;
  }
  CloseHandle(file);
  return ok;
}

thread_local char16_t t_text[80];

}  // namespace

std::string WaypointFormatLine(const WaypointRecord& r) {
  // The longest line fits: 20 characters of type and creator, three numbers of at most 11 with the
  // sign, 8 separators and 35 + 35 + 80 of text make 211, plus the zero.
  char line[256];
  std::snprintf(line, sizeof line, "%d:%d:%d:%d:%d:%s:%s:%s\n", kWaypointType, kWaypointCreator,
                static_cast<std::int32_t>(r.y), static_cast<std::int32_t>(r.x), static_cast<std::int32_t>(r.id),
                Narrow(r.name, 35).c_str(), Narrow(r.closeTo, 35).c_str(), Narrow(r.comment, 80).c_str());
  return line;
}

bool WaypointParseBytes(const std::uint8_t* data, std::size_t size, WaypointRecord* out) {
  if (!out) return false;
  std::u16string fields[8];
  std::size_t field = 0;
  // Stopping after eight fields keeps the index inside the array and ignores anything behind the
  // line feed that ends the comment. Fields that never came stay empty and read as 0 or as an
  // empty text.
  for (std::size_t i = 0; i < size && data[i] != 0 && field < 8; ++i) {
    if (data[i] == ':' || data[i] == '\n') {
      ++field;
      continue;
    }
    // Nothing the record can hold lies past 80 characters of a field.
    if (fields[field].size() < 80) fields[field] += static_cast<char16_t>(data[i]);
  }
  // Both numbers are checked before anything is stored, so a rejected file leaves *out as it was.
  if (ToLong(fields[0]) != kWaypointType || ToLong(fields[1]) != kWaypointCreator) return false;
  WaypointRecord r;
  r.y = static_cast<std::uint32_t>(ToLong(fields[2]));
  r.x = static_cast<std::uint32_t>(ToLong(fields[3]));
  r.id = static_cast<std::uint32_t>(ToLong(fields[4]));
  CopyText(r.name, fields[5]);
  CopyText(r.closeTo, fields[6]);
  CopyText(r.comment, fields[7]);
  *out = r;
  return true;
}

std::int32_t WaypointFileRead(const char16_t* path, WaypointRecord* out) {
  std::vector<std::uint8_t> bytes;
  if (!out || !ReadBytes(path, &bytes) || bytes.empty()) return 0;
  return WaypointParseBytes(bytes.data(), bytes.size(), out) ? 1 : 0;
}

std::int32_t WaypointFileWrite(const char16_t* path, const WaypointRecord& record) {
  if (!path) return 0;
  // The file must exist and be free for a writer of its own.
  HANDLE old = CreateFileW(path, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (old == INVALID_HANDLE_VALUE) return 0;
  // Closed before the move below, since this handle shares nothing and would stand in the way of
  // replacing the file.
  CloseHandle(old);
  // The new file lies beside the old one, so the move stays within one folder.
  const std::u16string fresh = std::u16string(path) + u".new";
  HANDLE file = CreateFileW(fresh.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 0;
  const std::string line = WaypointFormatLine(record);
  DWORD done = 0;
  const bool wrote = WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &done, nullptr) != 0;
  CloseHandle(file);
  if (!wrote || !MoveFileExW(fresh.c_str(), path, MOVEFILE_REPLACE_EXISTING)) {
    DeleteFileW(fresh.c_str());
    return 0;
  }
  // Comes last, so the map gets the mark only once the file holds the position. Earlier marks of
  // the same id are not removed here; the dialog does that with MapDeleteMarkById before it calls.
  MapAddWaypointMark(geoPoint{record.x, record.y}, record.name, record.id, 0);
  return 1;
}

std::int32_t WaypointFileCreate(char16_t* path, const WaypointRecord& record) {
  if (!path) return 0;
  qarnhh::MakeUniqueFileName(path, kFolder, u"Qarn", u".wpt");
  // WaypointFileWrite insists on an existing file, so an empty one is made first and closed again,
  // because the write opens it without sharing.
  HANDLE file = CreateFileW(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 0;
  CloseHandle(file);
  if (!WaypointFileWrite(path, record)) {
    DeleteFileW(path);
    return 0;
  }
  // Catalogued after the write has succeeded, so a look-up by id does not meet the still empty
  // file.
  CatalogAddFile(kKindWaypoints, path, DataSourceDBRef{});
  return 1;
}

std::int32_t WaypointDefaultName(char16_t* out) {
  if (!out) return 0;
  char16_t path[260];
  char16_t base[260];
  // No file is made here, so the name is a forecast: it fits the next created file as long as none
  // of that name appears in between.
  qarnhh::MakeUniqueFileName(path, kFolder, u"Qarn", u".wpt");
  qarnhh::PathGetBaseName(path, base);
  const std::u16string b = base;
  auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; };
  if (b.size() < 4 || !std::equal(b.begin(), b.begin() + 4, u"qarn", [&](char16_t a, char16_t c) {
        return lower(a) == c;
      }))
    return 1;
  // Three letters plus at most 31 make 34, which with the zero fills a 35 character buffer. A base
  // of "Qarn2" gives "Wpt2", a bare "Qarn" gives "Wpt".
  const std::u16string name = u"Wpt" + b.substr(4, 31);
  std::copy(name.begin(), name.end(), out);
  out[name.size()] = 0;
  return 1;
}

std::uint32_t WaypointNewId() {
  thread_local std::mt19937 random{std::random_device{}()};
  return GetTickCount() + static_cast<std::uint32_t>(random());
}

std::int32_t WaypointCreate(const char16_t* name, const char16_t* closeTo, geoPoint at) {
  WaypointRecord r;
  r.y = at.y;
  r.x = at.x;
  r.id = WaypointNewId();
  if (name) {
    CopyText(r.name, std::u16string(name).substr(0, 34));
  } else {
    // Set first because WaypointDefaultName can leave the buffer alone. An empty name that is not
    // null does not come here and stays empty.
    CopyText(r.name, u"No Information");
    WaypointDefaultName(r.name);
  }
  if (closeTo) CopyText(r.closeTo, std::u16string(closeTo).substr(0, 34));
  char16_t path[260];
  return WaypointFileCreate(path, r);
}

std::int32_t WaypointFileGetPosition(const char16_t* path, geoPoint* out) {
  WaypointRecord r;
  if (!out || !WaypointFileRead(path, &r)) return 0;
  *out = geoPoint{r.x, r.y};
  return 1;
}

std::int32_t WaypointGetPositionAt(int index, geoPoint* out) {
  const std::u16string path = CatalogItemName(kKindWaypoints, index);
  return path.empty() ? 0 : WaypointFileGetPosition(path.c_str(), out);
}

const char16_t* WaypointFileGetName(const char16_t* path) {
  WaypointRecord r;
  if (!WaypointFileRead(path, &r)) return nullptr;
  CopyText(t_text, std::u16string(r.name).substr(0, 31));
  return t_text;
}

const char16_t* WaypointFileGetNote(std::uint32_t id) {
  WaypointRecord r;
  if (!WaypointFindById(id, &r)) return nullptr;
  CopyText(t_text, std::u16string(r.closeTo).substr(0, 79));
  return t_text;
}

std::int32_t WaypointFileGetId(const char16_t* path, std::uint32_t* id) {
  WaypointRecord r;
  const std::int32_t read = WaypointFileRead(path, &r);
  if (id) *id = read ? r.id : 0;
  return read;
}

std::int32_t WaypointFindById(std::uint32_t id, WaypointRecord* out) {
  // A linear search that opens files in catalogue order until one matches, so an id that is
  // nowhere costs a pass over the whole catalogue.
  const int count = CatalogCount(kKindWaypoints);
  for (int i = 0; i < count; ++i) {
    const std::u16string path = CatalogItemName(kKindWaypoints, i);
    WaypointRecord r;
    // An entry without a path or with an unreadable file is passed over, not taken as the end.
    if (path.empty() || !WaypointFileRead(path.c_str(), &r) || r.id != id) continue;
    if (out) *out = r;
    return 1;
  }
  return 0;
}

std::int32_t WaypointFileExists(std::uint32_t id) { return WaypointFindById(id, nullptr); }
std::int32_t WaypointFileIsValid(std::uint32_t id) { return WaypointFileExists(id); }

std::int32_t WaypointChanged(const WaypointRecord& a, const WaypointRecord& b) {
  // Comparing as strings stops at the first zero, so leftovers behind it do not count.
  return a.y != b.y || a.x != b.x || std::u16string(a.name) != std::u16string(b.name) ? 1 : 0;
}

namespace qarnhh::waypoint_test {
void SetReadHook(std::function<void(const char16_t*)> hook) {
  std::lock_guard hold(g_hookLock);
  g_readHook = std::move(hook);
}
}  // namespace qarnhh::waypoint_test
