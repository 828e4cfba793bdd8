/*
 * Keeps a tile store in memory as sections of records, and lays it out to or parses it from one
 * file. A store starts with CreateHeader, or with OpenFile, which loads the older kinds; sections
 * come next, then records, whose cells the caller fills through the returned pointer. Write
 * computes each offset first, emits the bytes in the same order, and returns the length laid out,
 * where the owner's tile data begins. Reading goes the other way: a section key, record index, row
 * and column lead to a cell, and the cell to a span in this file or another one. Most calls return
 * 0 for success and a nonzero code for failure.
 */
#include "export/fesotilestore.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>

#include "platform/bytes.h"

namespace raster {
namespace {

// Process-wide, shared by every store; atomic, so stores on different threads can report errors
// without a lock.
std::atomic<bool> g_quietErrors{false};
std::atomic<std::uint64_t> g_errorLines{0};

// The store's own error lines go to standard output and are counted; a
// fuzzer that feeds it damaged files by the thousand keeps them quiet.
void ErrorLine(const char* text) {
  // Counted before the quiet test, so silenced lines still show up in ErrorLineCount.
  g_errorLines.fetch_add(1, std::memory_order_relaxed);
  if (!g_quietErrors.load(std::memory_order_relaxed)) std::printf("%s", text);
}

// Byte sizes of the structures exactly as Write and WriteOlderKind emit them. The layout pass adds
// these up while the output pass writes field by field, so a field added there needs its size
// changed here, or WriteBytes refuses the result.
constexpr std::uint32_t kSectionHeader = 14;
constexpr std::uint32_t kEntry = 28;
constexpr std::uint32_t kSmallEntry = 8;
constexpr std::uint32_t kGridRecord = 26;
constexpr std::uint32_t kValueRecord = 6;
constexpr std::uint32_t kOldSectionHeader = 16;
[[maybe_unused]] constexpr std::uint32_t kIndexMark = 0x80000000u;
constexpr std::uint32_t kLiveAreaVersion = 0x30000;
constexpr std::uint32_t kLiveAreaRect = 16;

// Integer fields in the store's byte order.
class Out {
 public:
  explicit Out(bool big) : big_(big) {}
  void U8(std::uint32_t v) { b_.push_back(static_cast<std::uint8_t>(v)); }
  // Keeps the low 16 bits without a check; the range has to be enforced before the value gets
  // here, as AddRecord does for cell counts and name lengths.
  void U16(std::uint32_t v) {
    std::uint8_t t[2];
    big_ ? platform::PutBE16(t, static_cast<std::uint16_t>(v)) : platform::PutLE16(t, static_cast<std::uint16_t>(v));
    b_.insert(b_.end(), t, t + 2);
  }
  void U32(std::uint32_t v) {
    std::uint8_t t[4];
    big_ ? platform::PutBE32(t, v) : platform::PutLE32(t, v);
    b_.insert(b_.end(), t, t + 4);
  }
  void Bytes(const void* p, std::size_t n) {
    const auto* c = static_cast<const std::uint8_t*>(p);
    b_.insert(b_.end(), c, c + n);
  }
  std::vector<std::uint8_t>& bytes() { return b_; }

 private:
  bool big_;
  std::vector<std::uint8_t> b_;
};

// The mask has 32 bits, so levels 32 apart share one: level 1 and level 33 both give bit 1. The
// unsigned cast keeps a negative level in range, with -1 giving bit 31. A set bit therefore means
// that the level may be present.
std::uint32_t LevelBit(std::int32_t level) { return 1u << (static_cast<std::uint32_t>(level) % 32); }

// The file's header, the same in every kind: its length, the version and
// kind, the sections' count and places (0 for each unused one) and the
// header data.
void PutHeader(Out& o, std::uint32_t version, std::uint32_t kind, const std::vector<std::uint64_t>& sectionAt,
               const std::vector<std::uint8_t>& headerData) {
  // The stored length covers the fixed part and the header data together; Load refuses a file
  // where this length less kHeaderSize differs from the data length written further down.
  o.U32(static_cast<std::uint32_t>(FesoTileStore::kHeaderSize + headerData.size()));
  o.U32(version);
  o.U32(kind);
  o.U32(static_cast<std::uint32_t>(sectionAt.size()));
  for (std::size_t i = 0; i < FesoTileStore::kMaxSections; ++i)
    o.U32(i < sectionAt.size() ? static_cast<std::uint32_t>(sectionAt[i]) : 0);
  o.U32(static_cast<std::uint32_t>(headerData.size()));
  o.Bytes(headerData.data(), headerData.size());
}

}  // namespace

// Bytes per cell for each cell type, and 0 for a type outside the table, which callers use as the
// test for an unknown type. Every size is a multiple of 4 because cells are held as 32-bit words:
// type 0 takes 20 bytes, or 5 words, and type 6 a single word.
std::uint8_t FesoCellSize(int cellType) {
  static const std::uint8_t kSizes[] = {20, 28, 24, 32, 24, 28, 4, 36};
  return cellType >= 0 && cellType < 8 ? kSizes[cellType] : 0;
}

// The bytes of a record before its names. Type 1 is 13 words of 4 bytes, 52 in all; type 4 adds
// one word for the length of the extra text, making 56.
std::uint32_t FesoRecord::FixedSize() const {
  switch (type) {
    case 3: return kGridRecord;
    case 2: return kValueRecord;
    case 1: return 52;
    case 4: return 56;
    default: return 0;
  }
}

// The index is the cell's place in the grid, counted row by row. The lists exist just for records
// made or loaded under version 0x30000, so for others each index is out of range and the call
// returns 1. The cap matches the one WriteOlderKind and LoadLiveAreas enforce.
int FesoRecord::AddLiveArea(std::uint32_t index, const geoRect& area) {
  if (index >= liveAreas.size() || liveAreas[index].size() >= CIndexEntryUtil::kMaxRects) return 1;
  liveAreas[index].push_back(area);
  return 0;
}

// ------------------------------------------------------ live-area index --

bool CIndexEntryUtil::SetEntry(const LiveAreaEntry& entry) {
  // insert doesn't replace, so the first entry for a row, column and mag stays, and a second one
  // is reported and dropped.
  if (!m_LiveAreaRectsMap.insert({{entry.row, entry.col, entry.mag}, entry}).second) {
    ErrorLine("ERROR:CIndexEntryUtil::SetEntry: m_LiveAreaRectsMap.insert failed.\n");
    return false;
  }
  return true;
}

const LiveAreaEntry* CIndexEntryUtil::GetEntry(int row, int col, int mag) const {
  const auto it = m_LiveAreaRectsMap.find({row, col, mag});
  return it == m_LiveAreaRectsMap.end() ? nullptr : &it->second;
}

std::string CIndexEntryUtil::DumpText() const {
  std::string text;
  char line[160];
  for (const auto& [key, e] : m_LiveAreaRectsMap) {
    std::snprintf(line, sizeof line, "\trow(%d), col(%d), mag(%d), tileSize(%d), offset(%d), fileInfo(%d)\n", e.row,
                  e.col, e.mag, static_cast<int>(e.tileSize), static_cast<int>(e.offset),
                  static_cast<int>(e.fileInfo));
    text += line;
  }
  return text;
}

void CIndexEntryUtil::Dump() const { std::fputs(DumpText().c_str(), stdout); }

// The folder has to exist already, since opening with modeCreate makes a file but no folder.
// Failure to open, write or close gives -6.
int CIndexEntryUtil::DumpToFile(int number) const {
  char path[64];
  std::snprintf(path, sizeof path, "C:\\temp\\map_%d.txt", number);
  const std::string text = DumpText();
  CFile file;
  if (!file.Open(path, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary)) return -6;
  try {
    file.Write(text.data(), static_cast<UINT>(text.size()));
    file.Close();
  } catch (const CFileException&) {
    // Abort closes the file without throwing, so nothing can escape from this handler.
    file.Abort();
    return -6;
  }
  return 0;
}

// ----------------------------------------------------------------- state --

int FesoTileStore::CreateHeader(std::uint32_t kindOrMagic, std::uint32_t version) {
  // Starts an empty store: sections, their records and the header data go, and so does the
  // validity of each FesoRecord pointer handed out earlier. An open file stays open, so this can
  // follow OpenFile and come before Write.
  hasHeader_ = true;
  kind_ = kindOrMagic;
  version_ = version;
  headerData_.clear();
  sections_.clear();
  return 0;
}

// Mode 1 reads, mode 2 makes an empty file, and mode 3 reads and writes, creating the file if
// needed but keeping its contents. Modes 1 and 3 parse what is there. When parsing fails the code
// is returned but the file stays open: a new file in mode 3 is empty, gives -5 from Load, and can
// still take CreateHeader and Write.
int FesoTileStore::OpenFile(const char* path, int mode, int) {
  CloseFile();
  if (mode < 1 || mode > 3) return 1;
  UINT flags = CFile::typeBinary;
  switch (mode) {
    case 1: flags |= CFile::modeRead | CFile::shareDenyWrite; break;
    case 2: flags |= CFile::modeCreate | CFile::modeWrite; break;
    default: flags |= CFile::modeCreate | CFile::modeNoTruncate | CFile::modeReadWrite; break;
  }
  auto file = std::make_unique<CFile>();
  if (!path || !file->Open(path, flags)) return -3;
  // Members change once the open has succeeded; after a failed open the store is simply closed, as
  // CloseFile left it.
  file_ = std::move(file);
  path_ = path;
  mode_ = mode;
  if (mode == 2) return 0;
  int result = 0;
  try {
    result = Load();
  } catch (const CFileException&) {
    result = -5;
  }
  if (mode == 3 && result == 0) {
    try {
      // Parsing leaves the position wherever the last read ended, so it is moved to the end for an
      // owner that appends.
      file_->SeekToEnd();
    } catch (const CFileException&) {
      result = -5;
    }
  }
  return result;
}

// Writes nothing by itself, so Write has to come first. Sections and records stay in memory and
// can still be queried; reads of tiles held in this file then return -4.
int FesoTileStore::CloseFile() {
  if (file_) {
    try {
      file_->Close();
    } catch (const CFileException&) {
      // The caller learnt of write errors from Write.
    }
    file_.reset();
  }
  mode_ = 0;
  return 0;
}

// The pointer goes into the sections_ vector, so it must not be kept across AddSection,
// RemoveSection or a reload, which can move or destroy the elements.
FesoSection* FesoTileStore::Find(std::uint32_t key) {
  for (FesoSection& s : sections_)
    if (s.key == key) return &s;
  return nullptr;
}

const FesoSection* FesoTileStore::Find(std::uint32_t key) const {
  for (const FesoSection& s : sections_)
    if (s.key == key) return &s;
  return nullptr;
}

// For a key that exists already, this just adds the levels to its mask; sorted and entryKind keep
// the values of the first call. Adding a section may move the others, but records sit behind
// unique_ptr, so FesoRecord pointers stay good.
int FesoTileStore::AddSection(std::uint32_t key, const int* levels, int levelCount, int sorted, int entryKind) {
  FesoSection* s = Find(key);
  if (!s) {
    // The header has room for ten section offsets.
    if (sections_.size() >= kMaxSections) return 1;
    sections_.push_back(FesoSection{});
    s = &sections_.back();
    s->key = key;
    s->sorted = static_cast<std::uint8_t>(sorted);
    s->entryKind = static_cast<std::uint8_t>(entryKind);
  }
  for (int i = 0; levels && i < levelCount; ++i) s->levelMask |= LevelBit(levels[i]);
  return 0;
}

// Adds a grid record (type 3) or a value record (type 2); types 1 and 4 come from
// AddFileListRecord. The section must exist, or the result is -3. The store owns the record, and
// the pointer in out lasts until its section is removed or the store is recreated or reloaded. The
// caller uses it to fill the zeroed cells before Write.
int FesoTileStore::AddRecord(std::uint32_t key, int recordType, int level, int detail, std::uint16_t tag, int storage,
                             int nameCount, const std::string& names, const geoRect& rect, std::uint32_t value,
                             int firstRow, int lastRow, int firstColumn, int lastColumn, int cellType, int flag,
                             std::uint32_t dataLength, FesoRecord** out) {
  if (out) *out = nullptr;
  if (recordType == 1 || recordType == 4) return 1;
  if (recordType != 2 && recordType != 3) return 1;
  FesoSection* s = Find(key);
  if (!s) return -3;
  // A directory entry holds the whole record length in 16 bits, so names may take at most 65535 -
  // 26 = 65509 bytes, and the name count has to fit a single byte.
  if (names.size() > 0xFFFF - kGridRecord || nameCount < 0 || nameCount > 255) return 1;
  auto r = std::make_unique<FesoRecord>();
  r->type = static_cast<std::uint8_t>(recordType);
  r->level = level;
  r->detail = detail;
  r->tag = tag;
  r->storage = static_cast<std::uint8_t>(storage);
  r->nameCount = static_cast<std::uint8_t>(nameCount);
  r->names = names;
  r->rect = rect;
  r->value = value;
  if (recordType == 3) {
    // Rows and columns are single bytes in the record.
    const auto byte = [](int v) { return v >= 0 && v <= 255; };
    if (!byte(firstRow) || !byte(lastRow) || !byte(firstColumn) || !byte(lastColumn) || lastRow < firstRow ||
        lastColumn < firstColumn)
      return 1;
    const std::uint32_t count =
        static_cast<std::uint32_t>(lastRow - firstRow + 1) * static_cast<std::uint32_t>(lastColumn - firstColumn + 1);
    // Single-byte bounds alone don't ensure this: rows 0 to 255 by columns 0 to 255 make 65536
    // cells, one too many, while 255 rows by 256 columns make 65280 and pass.
    if (count > 0xFFFF) return 1;  // the cell count is 16 bits
    r->firstRow = static_cast<std::uint32_t>(firstRow);
    r->lastRow = static_cast<std::uint32_t>(lastRow);
    r->firstColumn = static_cast<std::uint32_t>(firstColumn);
    r->lastColumn = static_cast<std::uint32_t>(lastColumn);
    r->cellCount = count;
    r->cellType = static_cast<std::uint8_t>(cellType);
    r->cellSize = FesoCellSize(cellType);
    r->flag = static_cast<std::uint8_t>(flag);
    r->dataLength = dataLength;
    try {
      // One 32-bit word for every 4 bytes of cell: 6 cells of 20 bytes give 30 words. An unknown
      // cell type has size 0 and leaves the array empty, and LocateTile then refuses the record.
      r->cells.assign(std::size_t{count} * (r->cellSize / 4), 0);
    } catch (const std::bad_alloc&) {
      return -7;
    }
  }
  // The section changes after the last check that can return an error, so a refused record leaves
  // no stray level bit.
  s->levelMask |= LevelBit(level);
  s->records.push_back(std::move(r));
  if (out) *out = s->records.back().get();
  return 0;
}

// The counterpart of AddRecord for the older kinds. CreateHeader must have set the kind and
// version first, because the version decides the record type and whether cells carry live areas.
// Rows and columns take 32 bits each in these records, so they may go above 255.
int FesoTileStore::AddFileListRecord(std::uint32_t key, int level, int firstRow, int lastRow, int firstColumn,
                                     int lastColumn, int cellType, std::uint32_t value, int storage, int nameCount,
                                     const std::string& names, const std::string& extra, FesoRecord** out) {
  if (out) *out = nullptr;
  if (!hasHeader_ || !OlderKind()) return 1;
  FesoSection* s = Find(key);
  if (!s) return -3;
  if (firstRow < 0 || lastRow < firstRow || firstColumn < 0 || lastColumn < firstColumn || FesoCellSize(cellType) == 0)
    return 1;
  const std::uint64_t count = std::uint64_t(lastRow - firstRow + 1) * std::uint64_t(lastColumn - firstColumn + 1);
  if (count > 0xFFFFFF) return 1;
  auto r = std::make_unique<FesoRecord>();
  r->type = version_ > 0x20000 ? 4 : 1;
  r->level = level;
  r->firstRow = static_cast<std::uint32_t>(firstRow);
  r->lastRow = static_cast<std::uint32_t>(lastRow);
  r->firstColumn = static_cast<std::uint32_t>(firstColumn);
  r->lastColumn = static_cast<std::uint32_t>(lastColumn);
  r->cellCount = static_cast<std::uint32_t>(count);
  r->cellType = static_cast<std::uint8_t>(cellType);
  r->cellSize = FesoCellSize(cellType);
  r->value = value;
  r->storage = static_cast<std::uint8_t>(storage);
  r->nameCount = static_cast<std::uint8_t>(nameCount);
  r->names = names;
  // A type 1 record has no field for the length of this text, so the text is dropped for it
  // instead of being written where Load couldn't find it.
  if (r->type == 4) r->extra = extra;
  try {
    r->cells.assign(static_cast<std::size_t>(count) * (r->cellSize / 4), 0);
    // One empty list per cell, which AddLiveArea needs in order to accept an index and
    // WriteOlderKind checks against the cell count.
    if (version_ == kLiveAreaVersion) r->liveAreas.resize(static_cast<std::size_t>(count));
  } catch (const std::bad_alloc&) {
    return -7;
  }
  s->levelMask |= LevelBit(level);
  s->records.push_back(std::move(r));
  if (out) *out = s->records.back().get();
  return 0;
}

// Replaces the header data, while AppendHeaderData extends it. Empty input is refused with 1, so
// this can't be used to clear the data; CreateHeader does that. The length goes into each offset
// Write computes, so set it before Write.
int FesoTileStore::SetHeaderData(const void* bytes, std::uint32_t length) {
  if (!bytes || length == 0) return 1;
  if (!hasHeader_) return -3;
  const auto* b = static_cast<const std::uint8_t*>(bytes);
  headerData_.assign(b, b + length);
  return 0;
}

int FesoTileStore::AppendHeaderData(const void* bytes, std::uint32_t length) {
  if (!bytes || length == 0) return 1;
  if (!hasHeader_) return -3;
  const auto* b = static_cast<const std::uint8_t*>(bytes);
  headerData_.insert(headerData_.end(), b, b + length);
  return 0;
}

int FesoTileStore::GetSection(std::uint32_t index, std::uint32_t* key, std::uint32_t* levelMask) const {
  if (index >= sections_.size()) return -1;
  if (key) *key = sections_[index].key;
  if (levelMask) *levelMask = sections_[index].levelMask;
  return 0;
}

// Destroys the section's records too, so pointers to them end here, and the indexes GetSection
// takes move down by one for the sections after it.
int FesoTileStore::RemoveSection(std::uint32_t key) {
  for (auto it = sections_.begin(); it != sections_.end(); ++it) {
    if (it->key == key) {
      sections_.erase(it);
      return 0;
    }
  }
  return -1;
}

std::uint32_t FesoTileStore::GetLevelMask(std::uint32_t key) const {
  const FesoSection* s = Find(key);
  return s ? s->levelMask : 0;
}

std::uint32_t FesoTileStore::GetRecordCount(std::uint32_t key) const {
  const FesoSection* s = Find(key);
  return s ? static_cast<std::uint32_t>(s->records.size()) : 0;
}

namespace {

// The x ranges of a rectangle: one, or two across the meridian.
int XRanges(const geoRect& r, std::uint32_t (&lo)[2], std::uint32_t (&hi)[2]) {
  if (r.xmax >= r.xmin) {
    lo[0] = r.xmin;
    hi[0] = r.xmax;
    return 1;
  }
  lo[0] = r.xmin;
  hi[0] = 0xD9FFFFFF;
  lo[1] = 0x26000000;
  hi[1] = r.xmax;
  return 2;
}

// Bounds are inclusive, so rectangles that share just an edge or a corner overlap. Y never wraps
// and is tested first; then one shared x range among at most four pairs is enough.
bool Overlaps(const geoRect& a, const geoRect& b) {
  if (a.ymin > b.ymax || a.ymax < b.ymin) return false;
  std::uint32_t alo[2], ahi[2], blo[2], bhi[2];
  const int na = XRanges(a, alo, ahi), nb = XRanges(b, blo, bhi);
  for (int i = 0; i < na; ++i)
    for (int j = 0; j < nb; ++j)
      if (alo[i] <= bhi[j] && blo[j] <= ahi[i]) return true;
  return false;
}

}  // namespace

// Appends to out without clearing it, so results of several queries can be gathered. A negative
// level matches every level. The values are places in the record list, as GetEntryInfo and
// ReadTile take them, not places in the sorted directory Write puts in the file.
int FesoTileStore::QueryEntries(std::uint32_t key, const geoRect& query, int level,
                                std::vector<std::uint32_t>& out) const {
  const FesoSection* s = Find(key);
  if (!s) return -3;
  for (std::size_t i = 0; i < s->records.size(); ++i) {
    const FesoRecord& r = *s->records[i];
    if (level >= 0 && r.level != level) continue;
    if (Overlaps(r.rect, query)) out.push_back(static_cast<std::uint32_t>(i));
  }
  return 0;
}

int FesoTileStore::GetEntryInfo(std::uint32_t key, std::uint32_t index, geoRect* rect, std::uint16_t* tag,
                                int* level, int* detail) const {
  const FesoSection* s = Find(key);
  if (!s) return -3;
  if (index >= s->records.size()) return -1;
  const FesoRecord& r = *s->records[index];
  if (rect) *rect = r.rect;
  if (tag) *tag = r.tag;
  if (level) *level = r.level;
  if (detail) *detail = r.detail;
  return 0;
}

// A byte offset from the start of the record's cell array, not from the start of the file. With
// columns 2 to 4, first row 1 and 20-byte cells, row 2 and column 3 give (1 * 3 + 1) * 20 = 80.
// Records with a storage other than 3 give -1, as does a cell outside the grid.
std::int64_t FesoTileStore::CellOffset(const FesoRecord& r, std::uint32_t row, std::uint32_t column) {
  if (r.storage != 3 || row < r.firstRow || row > r.lastRow || column < r.firstColumn || column > r.lastColumn)
    return -1;
  return (std::int64_t{row - r.firstRow} * (r.lastColumn - r.firstColumn + 1) + column - r.firstColumn) * r.cellSize;
}

// ---------------------------------------------------------- tile reading --

void FesoTileStore::SetSearchPath(const char* folders) {
  searchPath_.clear();
  if (!folders) return;
  std::string all(folders);
  std::size_t from = 0;
  while (from <= all.size()) {
    // With no further semicolon, find returns npos and min turns that into the length; from then
    // becomes one more than the length, which ends the loop.
    const std::size_t to = std::min(all.find(';', from), all.size());
    if (to > from) searchPath_.push_back(all.substr(from, to - from));
    from = to + 1;
  }
}

// The span must not end before it begins, which LocateTile and OpenData ensure. An empty span
// succeeds with an empty buffer. A short read counts as failure, and out may then hold partial
// bytes.
int FesoTileStore::ReadSpan(CFile& file, const Span& span, std::vector<std::uint8_t>& out) {
  const std::uint64_t n = span.end - span.begin;
  try {
    out.resize(static_cast<std::size_t>(n));
    file.Seek(static_cast<LONGLONG>(span.begin), CFile::begin);
    if (n && file.Read(out.data(), static_cast<UINT>(n)) != n) return -5;
  } catch (const CFileException&) {
    return -5;
  } catch (const std::bad_alloc&) {
    return -7;
  }
  return 0;
}

// Finds the bytes a record's cells point into. With storage 3 they lie in this file: own is set,
// file stays unopened, and the caller must read through file_. With storage 1 or 2 a separate file
// is opened into file and block covers all of it. Unopenable data gives -4, an unsupported storage
// -3.
int FesoTileStore::OpenData(const FesoRecord& r, std::uint32_t fileIndex, CFile& file, bool& own, Span& block) {
  own = false;
  std::string name;
  if (r.storage == 3 && r.type == 3) {
    // In this file, when it was opened for reading.
    if (!file_ || mode_ == 2) return -4;
    own = true;
    // dataOffset is set by Write, and the owner adds the bytes afterwards, so until that is done
    // the length check below gives -5.
    block = {r.dataOffset, std::uint64_t{r.dataOffset} + r.dataLength};
    return block.end <= file_->GetLength() ? 0 : -5;
  } else if (r.storage == 1) {
    // The name the cell gives, among the record's zero-terminated names.
    if (fileIndex >= r.nameCount) return -5;
    // Steps over fileIndex names. In "a.bmp", zero, "b.bmp", zero, index 1 moves from to 6 and
    // finds the next zero at 11, giving "b.bmp". A name without its closing zero is refused.
    std::size_t from = 0;
    for (std::uint32_t k = 0; k < fileIndex; ++k) {
      const std::size_t zero = r.names.find('\0', from);
      if (zero == std::string::npos) return -5;
      from = zero + 1;
    }
    const std::size_t zero = r.names.find('\0', from);
    if (zero == std::string::npos) return -5;
    name = r.names.substr(from, zero - from);
  } else if (r.storage == 2 && r.type == 3) {
    char made[48];
    // Level 3, detail 1, xmin 0x26000000 and ymin 0x10 give "03_01_26000000_00000010.bmp". Even
    // with two eleven-character numbers the name has 45 characters, so it fits the buffer.
    std::snprintf(made, sizeof made, "%02d_%02d_%08X_%08X%s", r.level, r.detail, r.rect.xmin, r.rect.ymin, ".bmp");
    name = made;
  } else {
    return -3;
  }
  // Names come without a folder: one that names a folder (or climbs out of
  // the search path) is refused.
  if (name.empty() || name.find_first_of("\\/:") != std::string::npos || name == "." || name == "..") return -5;
  // Search folders are tried in order, then the folder of the store's own file, and the first file
  // that opens wins. A store path without a backslash adds an empty folder, which leaves the bare
  // name to the current directory.
  std::vector<std::string> folders = searchPath_;
  const std::size_t slash = path_.find_last_of('\\');
  folders.push_back(slash == std::string::npos ? std::string() : path_.substr(0, slash));
  for (const std::string& folder : folders) {
    std::string path = folder;
    if (!path.empty() && path.back() != '\\') path += '\\';
    path += name;
    if (file.Open(path.c_str(), CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary)) {
      block = {0, file.GetLength()};
      return 0;
    }
  }
  return -4;
}

// The step GetTileSize and ReadTile share: checks the cell, opens its data and returns the tile's
// place as absolute offsets in that file. When own comes back true, the span refers to file_ and
// not to file.
int FesoTileStore::LocateTile(std::uint32_t key, std::uint32_t index, std::uint32_t row, std::uint32_t column,
                              CFile& file, bool& own, Span& span) {
  const FesoSection* s = Find(key);
  if (!s) return -3;
  if (index >= s->records.size()) return -1;
  const FesoRecord& r = *s->records[index];
  if (r.type == 2 || r.cellSize < 4) return -3;
  if (row < r.firstRow || row > r.lastRow || column < r.firstColumn || column > r.lastColumn) return -1;
  // Every cell of the grid must be in the cell array.
  const std::uint64_t columns = std::uint64_t{r.lastColumn} - r.firstColumn + 1;
  const std::uint64_t cell = (std::uint64_t{row} - r.firstRow) * columns + (column - r.firstColumn);
  const std::uint64_t words = r.cellSize / 4;
  if (cell >= r.cellCount || (cell + 1) * words > r.cells.size()) return -5;
  // Word 0 of a cell is the tile's offset within its data. Cells longer than one word hold the
  // data file's index in word 1; single-word cells use file 0.
  const std::uint32_t offset = r.cells[cell * words];
  const std::uint32_t fileIndex = words > 1 ? r.cells[cell * words + 1] : 0;
  Span block;
  const int opened = OpenData(r, fileIndex, file, own, block);
  if (opened != 0) return opened;
  // The tile runs to the next cell of the same data, the last one to the end.
  std::uint64_t end = block.end - block.begin;
  if (cell + 1 < r.cellCount && (words == 1 || r.cells[(cell + 1) * words + 1] == fileIndex))
    end = r.cells[(cell + 1) * words];
  // Refuses offsets that fall back or pass the data's end; without this the subtraction in
  // ReadSpan could wrap to a huge size.
  if (offset > end || block.begin + end > block.end) return -5;
  span = {block.begin + offset, block.begin + end};
  return 0;
}

// Opens the data file but reads none of the tile. The size is that of the stored bytes, so it can
// differ from what ReadTile returns once readHook_ has changed the buffer.
int FesoTileStore::GetTileSize(std::uint32_t key, std::uint32_t index, std::uint32_t row, std::uint32_t column,
                               std::uint32_t* size) {
  CFile data;
  bool own = false;
  Span span;
  const int result = LocateTile(key, index, row, column, data, own, span);
  if (result == 0 && size) *size = static_cast<std::uint32_t>(span.end - span.begin);
  return result;
}

int FesoTileStore::ReadTile(std::uint32_t key, std::uint32_t index, std::uint32_t row, std::uint32_t column,
                            std::vector<std::uint8_t>& out) {
  out.clear();
  CFile data;
  bool own = false;
  Span span;
  int result = LocateTile(key, index, row, column, data, own, span);
  if (result == 0) result = ReadSpan(own ? *file_ : data, span, out);
  // The hook gets the stored bytes to change in place, and its result becomes the result of the
  // whole call.
  if (result == 0 && readHook_) result = readHook_(out);
  return result;
}

// Returns the whole data block behind a grid instead of one tile, and passes it to readFileHook_
// rather than to readHook_.
int FesoTileStore::ReadGridData(std::uint32_t key, std::uint32_t index, std::vector<std::uint8_t>& out) {
  out.clear();
  const FesoSection* s = Find(key);
  if (!s) return -3;
  if (index >= s->records.size()) return -1;
  const FesoRecord& r = *s->records[index];
  if (r.type == 2) return -3;
  const std::uint32_t words = r.cellSize / 4;
  CFile data;
  bool own = false;
  Span block;
  // Just one file is read, the one the first cell names; other files a grid may use aren't
  // visited.
  int result = OpenData(r, words > 1 && !r.cells.empty() ? r.cells[1] : 0, data, own, block);
  if (result == 0) result = ReadSpan(own ? *file_ : data, block, out);
  if (result == 0 && readFileHook_) result = readFileHook_(out);
  return result;
}

// ------------------------------------------------------------------ Write --

std::int64_t FesoTileStore::WriteBytes(const std::vector<std::uint8_t>& bytes, std::uint64_t laidOut) {
  if (bytes.size() != laidOut) return -6;
  try {
    file_->SetLength(0);
    file_->SeekToBegin();
    file_->Write(bytes.data(), static_cast<UINT>(bytes.size()));
    file_->Flush();
  } catch (const CFileException&) {
    return -6;
  }
  return static_cast<std::int64_t>(laidOut);
}

// Writes the older kinds in two passes over the same order: header, sections with their records,
// all cell arrays, then live areas for version 0x30000. The first pass fixes the offsets the
// second one stores, so a change to one needs the same change in the other.
std::int64_t FesoTileStore::WriteOlderKind() {
  const auto recordLength = [](const FesoRecord& r) {
    return std::uint64_t{r.FixedSize()} + r.names.size() + r.extra.size();
  };
  std::uint64_t pos = kHeaderSize + headerData_.size();
  std::vector<std::uint64_t> sectionAt;
  std::vector<std::uint64_t> recordsLength;
  for (const FesoSection& s : sections_) {
    sectionAt.push_back(pos);
    std::uint64_t total = 0;
    for (const auto& r : s.records) {
      if (r->type != 1 && r->type != 4) return -3;  // grid and value records belong to FESO stores
      total += recordLength(*r);
    }
    recordsLength.push_back(total);
    // A section at 100 with one type 1 record and 10 bytes of names takes 16 + 52 + 10 = 78 bytes,
    // so what follows starts at 178.
    pos += kOldSectionHeader + total;
  }
  for (FesoSection& s : sections_) {
    for (auto& r : s.records) {
      r->cellArrayOffset = static_cast<std::uint32_t>(pos);
      pos += std::uint64_t{r->cellCount} * r->cellSize;
    }
  }
  // Version 0x30000: then per record, per cell, a count and its rectangles.
  const bool live = version_ == kLiveAreaVersion;
  if (live) {
    for (const FesoSection& s : sections_) {
      for (const auto& r : s.records) {
        // Catches records that were made under another version or whose cell count was changed
        // afterwards; the lists have no record marks, so a missing one would shift all that
        // follow.
        if (r->liveAreas.size() != r->cellCount) return -3;
        for (const auto& rects : r->liveAreas) {
          if (rects.size() > CIndexEntryUtil::kMaxRects) return -3;
          pos += 4 + std::uint64_t{kLiveAreaRect} * rects.size();
        }
      }
    }
  }
  // The offsets above were already narrowed to 32 bits, but pos is 64 bits wide and only grows, so
  // this single test catches any that didn't fit before a byte is written.
  if (pos > std::numeric_limits<std::uint32_t>::max()) return -6;
  // Little-endian whatever SetBigEndian chose, because Load reads these kinds in that order alone.
  Out o(false);
  PutHeader(o, version_, kind_, sectionAt, headerData_);
  for (std::size_t si = 0; si < sections_.size(); ++si) {
    const FesoSection& s = sections_[si];
    o.U32(s.key);
    o.U32(s.levelMask);
    o.U32(static_cast<std::uint32_t>(s.records.size()));
    o.U32(static_cast<std::uint32_t>(recordsLength[si]));
    for (const auto& rp : s.records) {
      const FesoRecord& r = *rp;
      // Thirteen words in the order Load reads them back as f[0] to f[12]; type 4 adds the length
      // of extra as f[13].
      const std::uint32_t fields[] = {static_cast<std::uint32_t>(r.level), r.firstRow, r.lastRow, r.firstColumn,
                                      r.lastColumn, r.cellCount, r.cellType, r.cellSize, r.value, r.cellArrayOffset,
                                      r.nameCount, r.storage, static_cast<std::uint32_t>(r.names.size())};
      for (std::uint32_t f : fields) o.U32(f);
      if (r.type == 4) o.U32(static_cast<std::uint32_t>(r.extra.size()));
      o.Bytes(r.names.data(), r.names.size());
      o.Bytes(r.extra.data(), r.extra.size());
    }
  }
  for (const FesoSection& s : sections_)
    for (const auto& r : s.records)
      for (std::uint32_t c : r->cells) o.U32(c);
  if (live) {
    for (const FesoSection& s : sections_) {
      for (const auto& r : s.records) {
        for (const auto& rects : r->liveAreas) {
          o.U32(static_cast<std::uint32_t>(rects.size()));
          for (const geoRect& g : rects) {
            o.U32(g.xmin);
            o.U32(g.ymin);
            o.U32(g.xmax);
            o.U32(g.ymax);
          }
        }
      }
    }
  }
  return WriteBytes(o.bytes(), pos);
}

// Lays out and writes all but the tile data, and returns a negative code or the position where
// that data must start. The owner then appends the data of the storage 3 records, in section and
// record order, each exactly dataLength bytes long.
std::int64_t FesoTileStore::Write() {
  if (!hasHeader_) return -3;
  if (!file_) return -6;
  if (OlderKind()) return WriteOlderKind();
  for (const FesoSection& s : sections_)
    if (s.entryKind == 1 && bigEndian_) return -3;  // 8-byte entries exist only little-endian

  const auto recordLength = [](const FesoRecord& r) {
    return r.FixedSize() + static_cast<std::uint32_t>(r.names.size());
  };
  const auto entrySize = [](const FesoSection& s) { return s.entryKind == 1 ? kSmallEntry : kEntry; };

  // Lay out: sections, then the cell arrays, then (by the owner) the data.
  const std::uint64_t headerLength = kHeaderSize + headerData_.size();
  std::uint64_t pos = headerLength;
  std::vector<std::uint64_t> sectionAt;
  for (const FesoSection& s : sections_) {
    sectionAt.push_back(pos);
    // The directory of entries comes straight after the section header, and the records follow it.
    pos += kSectionHeader + std::uint64_t{entrySize(s)} * s.records.size();
    for (const auto& r : s.records) pos += recordLength(*r);
  }
  for (FesoSection& s : sections_) {
    for (auto& r : s.records) {
      if (r->type != 3) continue;
      r->cellArrayOffset = static_cast<std::uint32_t>(pos);
      pos += std::uint64_t{r->cellCount} * r->cellSize;
    }
  }
  // Taken before the data is counted, because the buffer ends here. If it is 1000 and two storage
  // 3 records have lengths 300 and 50, their data offsets are 1000 and 1300, and the owner writes
  // from 1000 on.
  const std::uint64_t laidOut = pos;
  for (FesoSection& s : sections_) {
    for (auto& r : s.records) {
      if (r->type != 3 || r->storage != 3) continue;
      r->dataOffset = static_cast<std::uint32_t>(pos);
      pos += r->dataLength;
    }
  }
  if (pos > std::numeric_limits<std::uint32_t>::max()) return -6;

  Out o(bigEndian_);
  PutHeader(o, version_, kind_, sectionAt, headerData_);

  for (std::size_t si = 0; si < sections_.size(); ++si) {
    const FesoSection& s = sections_[si];
    o.U32(s.key);
    o.U32(s.levelMask);
    o.U32(static_cast<std::uint32_t>(s.records.size()));
    o.U8(s.sorted);
    o.U8(s.entryKind);
    // Each entry points at its own record, whatever the directory order.
    const std::uint64_t recordsAt = sectionAt[si] + kSectionHeader + std::uint64_t{entrySize(s)} * s.records.size();
    std::vector<std::uint32_t> offsets;
    std::uint64_t at = recordsAt;
    for (const auto& r : s.records) {
      offsets.push_back(static_cast<std::uint32_t>(at));
      at += recordLength(*r);
    }
    std::vector<std::size_t> order(s.records.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Sorts indexes by ymin, then xmin, and leaves the records themselves in the order they were
    // added, so the offsets computed above stay right. Equal corners keep that order too. Small
    // entries hold no rectangle to search by and are left unsorted.
    if (s.sorted == 1 && s.entryKind != 1) {
      std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const geoRect& ra = s.records[a]->rect;
        const geoRect& rb = s.records[b]->rect;
        return ra.ymin != rb.ymin ? ra.ymin < rb.ymin : ra.xmin < rb.xmin;
      });
    }
    for (std::size_t i : order) {
      const FesoRecord& r = *s.records[i];
      o.U32(offsets[i]);
      o.U16(recordLength(r));
      o.U8(r.type);
      o.U8(0);
      // A small entry ends here after 8 bytes: offset, length, type and a zero byte. The
      // rectangle, tag, level and detail below belong to the 28-byte form.
      if (s.entryKind == 1) continue;
      o.U32(r.rect.xmin);
      o.U32(r.rect.ymin);
      o.U32(r.rect.xmax);
      o.U32(r.rect.ymax);
      o.U16(r.tag);
      o.U8(static_cast<std::uint32_t>(r.level));
      o.U8(static_cast<std::uint32_t>(r.detail));
    }
    for (const auto& rp : s.records) {
      const FesoRecord& r = *rp;
      // These fields add up to the 26 bytes of kGridRecord, and the value form in the other branch
      // to the 6 of kValueRecord; the names follow either one.
      if (r.type == 3) {
        o.U8(r.firstRow);
        o.U8(r.lastRow);
        o.U8(r.firstColumn);
        o.U8(r.lastColumn);
        o.U16(r.cellCount);
        o.U8(r.cellType);
        o.U8(r.cellSize);
        o.U8(1);
        o.U8(0);
        o.U32(r.cellArrayOffset);
        o.U32(r.dataOffset);
        o.U32(r.dataLength);
        o.U8(r.nameCount);
        o.U8(r.storage);
        o.U16(static_cast<std::uint32_t>(r.names.size()));
      } else {
        o.U32(r.value);
        o.U16(static_cast<std::uint32_t>(r.names.size()));
      }
      o.Bytes(r.names.data(), r.names.size());
    }
  }
  for (const FesoSection& s : sections_) {
    for (const auto& r : s.records) {
      // The same filter and order as in the layout loop, or cellArrayOffset would point at another
      // record's cells.
      if (r->type != 3) continue;
      for (std::uint32_t c : r->cells) o.U32(c);
    }
  }
  return WriteBytes(o.bytes(), laidOut);
}

// ---------------------------------------------------------------- loading --

int FesoTileStore::Load() {
  const ULONGLONG length = file_->GetLength();
  const auto readAt = [&](std::uint64_t at, void* buffer, std::uint32_t n) {
    // The position is 64 bits wide, so adding a 32-bit length to an offset from the file can't
    // wrap past the test.
    if (at + n > length) return false;
    file_->Seek(static_cast<LONGLONG>(at), CFile::begin);
    return file_->Read(buffer, n) == n;
  };
  std::uint8_t head[kHeaderSize];
  if (!readAt(0, head, kHeaderSize)) return -5;
  platform::ByteReader h(head, sizeof head);
  std::uint32_t headerLength = 0, version = 0, kind = 0, count = 0, dataLength = 0;
  std::uint32_t offsets[kMaxSections];
  h.GetLE32(headerLength);
  h.GetLE32(version);
  h.GetLE32(kind);
  h.GetLE32(count);
  for (std::uint32_t& off : offsets) h.GetLE32(off);
  h.GetLE32(dataLength);
  if (version != 0x10000 && version != 0x20000 && version != 0x20001 && version != 0x30000) return -3;
  if (kind < 1 || kind > 5) return -3;
  if (headerLength < kHeaderSize || headerLength > length || headerLength - kHeaderSize != dataLength ||
      count > kMaxSections)
    return -5;
  std::vector<std::uint8_t> data(dataLength);
  if (dataLength && !readAt(kHeaderSize, data.data(), dataLength)) return -5;

  std::vector<FesoSection> sections;
  std::uint64_t end = headerLength;  // the end of the sections and cell arrays
  std::uint64_t allCellBytes = 0;
  const std::uint32_t recordSize = version > 0x20000 ? 56 : 52;
  for (std::uint32_t si = 0; si < count; ++si) {
    std::uint8_t sh[kOldSectionHeader];
    if (!readAt(offsets[si], sh, kOldSectionHeader)) return -5;
    FesoSection s;
    s.key = platform::GetLE32(sh);
    s.levelMask = platform::GetLE32(sh + 4);
    const std::uint32_t records = platform::GetLE32(sh + 8);
    const std::uint32_t total = platform::GetLE32(sh + 12);
    const std::uint64_t start = std::uint64_t{offsets[si]} + kOldSectionHeader;
    // Tested before the body is allocated, so a false count or length can't ask for more memory
    // than the file has bytes. Ten 52-byte records, for instance, need a total of at least 520.
    if (start + total > length || std::uint64_t{records} * recordSize > total) return -5;
    std::vector<std::uint8_t> body(total);
    if (total && !readAt(start, body.data(), total)) return -5;
    platform::ByteReader b(body.data(), body.size());
    for (std::uint32_t ri = 0; ri < records; ++ri) {
      std::uint32_t f[14] = {};
      // Reads 13 or 14 words; in a 52-byte record f[13] stays zero.
      for (std::uint32_t k = 0; k < recordSize / 4; ++k)
        if (!b.GetLE32(f[k])) return -5;
      auto r = std::make_unique<FesoRecord>();
      r->type = recordSize == 56 ? 4 : 1;
      r->level = static_cast<std::int32_t>(f[0]);
      r->firstRow = f[1];
      r->lastRow = f[2];
      r->firstColumn = f[3];
      r->lastColumn = f[4];
      r->cellCount = f[5];
      r->cellType = static_cast<std::uint8_t>(f[6]);
      r->cellSize = static_cast<std::uint8_t>(f[7]);
      r->value = f[8];
      r->cellArrayOffset = f[9];
      r->nameCount = static_cast<std::uint8_t>(f[10]);
      r->storage = static_cast<std::uint8_t>(f[11]);
      const std::uint32_t nameBytes = f[12];
      const std::uint32_t extraBytes = recordSize == 56 ? f[13] : 0;
      if (nameBytes > b.remaining()) return -5;
      r->names.assign(reinterpret_cast<const char*>(b.here()), nameBytes);
      b.Skip(nameBytes);
      if (extraBytes > b.remaining()) return -5;
      r->extra.assign(reinterpret_cast<const char*>(b.here()), extraBytes);
      b.Skip(extraBytes);
      // The grid must be the cell count's rows and columns, and the cell
      // array must lie wholly in this file.
      if (f[7] != FesoCellSize(f[6]) || f[7] == 0) return -5;
      if (r->lastRow < r->firstRow || r->lastColumn < r->firstColumn ||
          std::uint64_t{r->lastRow - r->firstRow + 1} * (r->lastColumn - r->firstColumn + 1) != r->cellCount)
        return -5;
      const std::uint64_t cellBytes = std::uint64_t{r->cellCount} * r->cellSize;
      // Cell arrays are separate bytes of the file: together they fit it too.
      allCellBytes += cellBytes;
      if (std::uint64_t{r->cellArrayOffset} + cellBytes > length || allCellBytes > length) return -5;
      std::vector<std::uint8_t> raw(static_cast<std::size_t>(cellBytes));
      if (cellBytes && !readAt(r->cellArrayOffset, raw.data(), static_cast<std::uint32_t>(cellBytes))) return -5;
      r->cells.resize(raw.size() / 4);
      for (std::size_t k = 0; k < r->cells.size(); ++k) r->cells[k] = platform::GetLE32(&raw[4 * k]);
      // The header holds no offset for the live areas, so their start is taken as the furthest end
      // of any section or cell array, in whatever order the file has them.
      end = std::max(end, std::uint64_t{r->cellArrayOffset} + cellBytes);
      s.records.push_back(std::move(r));
    }
    end = std::max(end, start + total);
    sections.push_back(std::move(s));
  }
  hasHeader_ = true;
  kind_ = kind;
  version_ = version;
  headerData_ = std::move(data);
  sections_ = std::move(sections);
  liveIndex_.Clear();
  if (version == kLiveAreaVersion) {
    const int result = LoadLiveAreas(end, length);
    if (result != 0) {
      // The sections were installed already and may hold half-filled lists, so they are dropped
      // together with the index. The header fields stay as read.
      sections_.clear();
      liveIndex_.Clear();
      return result;
    }
  }
  return 0;
}

// The live-area lists follow the last cell array: per record, per cell, a
// count and that many 16-byte rectangles.
int FesoTileStore::LoadLiveAreas(std::uint64_t at, std::uint64_t length) {
  for (FesoSection& s : sections_) {
    for (auto& rp : s.records) {
      FesoRecord& r = *rp;
      r.liveAreas.assign(r.cellCount, {});
      for (std::uint32_t c = 0; c < r.cellCount; ++c) {
        std::uint8_t word[4];
        if (at + 4 > length) return -5;
        file_->Seek(static_cast<LONGLONG>(at), CFile::begin);
        if (file_->Read(word, 4) != 4) return -5;
        at += 4;
        const std::uint32_t count = platform::GetLE32(word);
        // Has to come before the size is computed: it bounds both the multiplication and the read
        // into the fixed buffer below.
        if (count > CIndexEntryUtil::kMaxRects) {
          ErrorLine("ERROR: rediculus number of Live Area Rectangles.\n");
          return -5;
        }
        const std::uint32_t bytes = count * kLiveAreaRect;
        if (at + bytes > length) return -5;
        std::uint8_t rects[CIndexEntryUtil::kMaxRects * kLiveAreaRect];
        // No seek is needed, since the file position is just past the count read above.
        if (bytes && file_->Read(rects, bytes) != bytes) return -5;
        at += bytes;
        for (std::uint32_t k = 0; k < count; ++k) {
          const std::uint8_t* p = rects + k * kLiveAreaRect;
          r.liveAreas[c].push_back(
              {platform::GetLE32(p), platform::GetLE32(p + 4), platform::GetLE32(p + 8), platform::GetLE32(p + 12)});
        }
      }
      // One index entry per cell.
      const std::uint32_t words = r.cellSize / 4;
      const std::uint32_t columns = r.lastColumn - r.firstColumn + 1;
      for (std::uint32_t c = 0; c < r.cellCount; ++c) {
        LiveAreaEntry e;
        // Turns the cell number back into a place in the grid. With 3 columns, first row 1 and
        // first column 2, cell 4 is row 1 + 1 = 2 and column 2 + 1 = 3.
        e.row = static_cast<int>(r.firstRow + c / columns);
        e.col = static_cast<int>(r.firstColumn + c % columns);
        e.mag = r.level;
        e.offset = r.cells[std::size_t{c} * words];
        e.fileInfo = words > 1 ? r.cells[std::size_t{c} * words + 1] : 0;
        // The size comes from the next cell, as in LocateTile, but no data file is opened here. A
        // cell that is the last of its file therefore keeps the entry's default size, as does one
        // whose successor has a smaller offset.
        if (c + 1 < r.cellCount) {
          const std::uint32_t next = r.cells[std::size_t{c + 1} * words];
          const std::uint32_t nextFile = words > 1 ? r.cells[std::size_t{c + 1} * words + 1] : 0;
          if (nextFile == e.fileInfo && next >= e.offset) e.tileSize = next - e.offset;
        }
        e.rects = r.liveAreas[c];
        // The result isn't used: if two records cover the same row, column and level, the first
        // keeps its entry, the error line is counted, and loading goes on.
        liveIndex_.SetEntry(e);
      }
    }
  }
  return 0;
}

// Applies to all stores in the process from the next error line on, and doesn't reset the count.
void SetErrorLinesQuiet(bool quiet) { g_quietErrors.store(quiet); }
std::uint64_t ErrorLineCount() { return g_errorLines.load(); }

}  // namespace raster
