// Map files of a folder: the search and the reading of record 0.
#include <algorithm>
#include <utility>
#include <vector>

#include "export/mapareas.h"
#include "export/palmdatabasereader.h"
#include "platform/classlib/file.h"
#include "platform/wtext.h"

namespace {

// Lists the map databases of a folder and reads levels and tile rectangles from their record 0.
// LoadExistingMapAreas runs a search from StartMapSearch through NextMapFile to CloseMapSearch,
// which must free it. Each step reads its file through GetMapFileBounds and ReadFile, and
// ReadMapRecord0 decodes the bytes. Level -1 marks a file that gave no map data, whether it failed
// to read or holds another version.
constexpr std::size_t kLevelByte = 50;
constexpr std::size_t kCountAt = 52;
constexpr std::size_t kEntriesAt = 54;
constexpr std::size_t kEntrySize = 22;

std::uint16_t Be16(const std::uint8_t* p) { return static_cast<std::uint16_t>((p[0] << 8) | p[1]); }
std::uint32_t Be32(const std::uint8_t* p) {
  // Only the top byte needs the cast: shifted by 24 it could overflow a signed int, while the
  // others fit.
  return (static_cast<std::uint32_t>(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}

void Clear(geoRect* rect, std::int32_t* level) {
  if (rect != nullptr) *rect = geoRect{0, 0, 0, 0};
  if (level != nullptr) *level = -1;
}

// Reads the file's record 0; false when the file is no readable handheld
// database. The outputs start and, on failure, end cleared.
bool ReadFile(const char* path, geoRect* rect, std::int32_t* level, std::vector<MapTileEntry>* entries) {
  Clear(rect, level);
  entries->clear();
  if (path == nullptr || path[0] == '\0') return false;
  CFile file;
  if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite)) return false;
  bool ok = false;
  try {
    PalmDatabaseReader reader;
    if (reader.attach(&file)) {
      // A database that attaches counts as read even if it has no record 0 or one under two bytes;
      // the level then stays -1.
      ok = true;
      if (reader.recordCount() > 0 && reader.recordSize(0) >= 2) {
        const std::uint8_t* rec = reader.loadRecord(0);
        if (rec == nullptr) {
          ok = false;  // a record 0 that cannot be read is a file error
        } else {
          // The result is ignored on purpose of the contract: a record of another version leaves
          // the outputs cleared, yet the file itself was readable.
          ReadMapRecord0(rec, reader.recordSize(0), rect, level, entries);
          reader.releaseRecord(0);
        }
      }
    }
  } catch (CFileException&) {
    ok = false;
  }
  // An exception can arrive after the outputs were filled, so they are cleared again.
  if (!ok) {
    Clear(rect, level);
    entries->clear();
  }
  // Abort closes the file without throwing, which matters here outside the try block.
  file.Abort();
  return ok;
}

std::string Title(const char16_t* fileName) {
  std::string name = platform::Narrow(fileName);
  // Only the last extension goes: "a.b.pdb" becomes "a.b".
  const std::size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.erase(dot);
  return name;
}

}  // namespace

DovozaDodoDedUdav::DovozaDodoDedUdav(const DovozaDodoDedUdav& other) { *this = other; }

DovozaDodoDedUdav& DovozaDodoDedUdav::operator=(const DovozaDodoDedUdav& other) {
  // Without this test, assigning an area to itself would empty its tiles before they are copied.
  if (this == &other) return *this;
  rect = other.rect;
  level = other.level;
  name = other.name;
  tiles.RemoveAll();
  for (POSITION pos = other.tiles.GetHeadPosition(); pos != nullptr;) tiles.AddTail(other.tiles.GetNext(pos));
  return *this;
}

bool ReadMapRecord0(const std::uint8_t* record, std::size_t size, geoRect* rect, std::int32_t* level,
                    std::vector<MapTileEntry>* entries) {
  Clear(rect, level);
  if (entries != nullptr) entries->clear();
  if (record == nullptr || size < 2 || Be16(record) != kMapVersion) return false;
  // A record too short for the level byte and the count is damaged: the
  // outputs stay cleared.
  if (size < kEntriesAt) return false;
  const std::uint16_t count = Be16(record + kCountAt);
  // Only the entries that lie wholly inside the record: a count that runs
  // past its end would otherwise read the bytes of whatever follows.
  const std::size_t inside = std::min<std::size_t>(count, (size - kEntriesAt) / kEntrySize);
  // Starting values that the first entry replaces under min and max; without entries they are the
  // result.
  geoRect bounds{0xFFFFFFFFu, 0xFFFFFFFFu, 0, 0};
  for (std::size_t i = 0; i < inside; ++i) {
    const std::uint8_t* e = record + kEntriesAt + i * kEntrySize;
    const geoRect r{Be32(e), Be32(e + 4), Be32(e + 8), Be32(e + 12)};
    bounds.xmin = std::min(bounds.xmin, r.xmin);
    bounds.ymin = std::min(bounds.ymin, r.ymin);
    bounds.xmax = std::max(bounds.xmax, r.xmax);
    bounds.ymax = std::max(bounds.ymax, r.ymax);
    // The level is at bytes 16-17 of the entry; its last four bytes are not read.
    if (entries != nullptr) entries->push_back(MapTileEntry{Be16(e + 16), r});
  }
  if (rect != nullptr) *rect = bounds;
  // One byte gives 0 to 255, so a level that was read never equals -1.
  if (level != nullptr) *level = record[kLevelByte];
  return true;
}

bool GetMapFileTiles(const char* path, geoRect* rect, std::int32_t* level,
                     std::multimap<std::uint16_t, geoRect>* tiles) {
  std::vector<MapTileEntry> entries;
  const bool ok = ReadFile(path, rect, level, &entries);
  if (tiles != nullptr) {
    tiles->clear();
    // A multimap keeps every tile, since several can share a level.
    for (const MapTileEntry& e : entries) tiles->emplace(e.level, e.rect);
  }
  return ok;
}

bool GetMapFileBounds(const char* path, geoRect* rect, std::int32_t* level, CList<geoRect>* tiles) {
  std::vector<MapTileEntry> entries;
  const bool ok = ReadFile(path, rect, level, &entries);
  if (tiles != nullptr) {
    tiles->RemoveAll();
    // After a failed read the entries are empty, so the list ends up empty too.
    for (const MapTileEntry& e : entries) tiles->AddTail(e.rect);
  }
  return ok;
}

bool StartMapSearch(const char* folder, MapSearch** handle) {
  if (handle == nullptr) return false;
  *handle = nullptr;
  if (folder == nullptr || folder[0] == '\0') return false;
  auto* s = new MapSearch;
  s->folder = folder;
  if (s->folder.back() != '\\') s->folder += '\\';
  s->pattern = s->folder + "*.pdb";
  s->find = FindFirstFileW(platform::Widen(s->pattern).c_str(), &s->data);
  if (s->find == INVALID_HANDLE_VALUE) {
    delete s;
    return false;
  }
  // FindFirstFileW has already put the first match in data, so a file is waiting before any step.
  s->waiting = true;
  *handle = s;
  return true;
}

bool NextMapFile(MapSearch* handle, std::string* name, geoRect* rect, std::int32_t* level, CList<geoRect>* tiles,
                 std::string* fileNameOut) {
  if (tiles != nullptr) tiles->RemoveAll();
  if (fileNameOut != nullptr) fileNameOut->clear();
  Clear(rect, level);
  if (handle == nullptr || !handle->waiting) return false;
  // The name must be taken from data before FindNextFileW below overwrites it with the next
  // file's.
  const std::string fileName = platform::Narrow(handle->data.cFileName);
  if (fileNameOut != nullptr) *fileNameOut = fileName;
  std::string title = Title(handle->data.cFileName);
  handle->waiting = FindNextFileW(handle->find, &handle->data) != FALSE;
  // An unreadable file loses only its title; the step still returns true, so the caller's loop
  // goes on to the files after it.
  if (!GetMapFileBounds((handle->folder + fileName).c_str(), rect, level, tiles)) title.clear();
  if (name != nullptr) *name = title;
  return true;
}

bool CloseMapSearch(MapSearch* handle) {
  if (handle == nullptr) return false;
  if (handle->find != INVALID_HANDLE_VALUE) FindClose(handle->find);
  delete handle;
  return true;
}

bool LoadExistingMapAreas(const char* folder, CList<DovozaDodoDedUdav>* areas) {
  if (areas != nullptr) areas->RemoveAll();
  MapSearch* search = nullptr;
  // A folder without maps is a normal case: the list is empty and the result true.
  if (!StartMapSearch(folder, &search)) return true;
  DovozaDodoDedUdav area;
  // One area serves all steps, as NextMapFile resets its fields and AddTail stores a copy.
  while (NextMapFile(search, &area.name, &area.rect, &area.level, &area.tiles)) {
    if (area.level != -1 && areas != nullptr) areas->AddTail(area);
  }
  CloseMapSearch(search);
  return true;
}
