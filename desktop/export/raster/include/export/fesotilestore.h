// FesoTileStore: builds a FESO raster tile file. Records are collected in
// memory and laid out and written in one pass by Write; the owner appends
// the tile data blocks after the written bytes, in record order.
//
// File layout: a 60-byte header (header length, version, magic 0x4F534546,
// section count, 10 section offsets, header data length) and its header
// data; per section a 14-byte section header (key, level mask, entry count,
// sorted flag, entry kind), its 28-byte directory entries (sorted by top y,
// then left x) and its records in the order added (26-byte tile grid records
// and 6-byte value records, each with its file names); then the cell arrays
// of every grid record; then (appended by the owner) the tile data blocks.
// With the big-endian flag every integer field is written most significant
// byte first, else least significant first; header data and names as given.
//
// Result codes: 0 success; 1 refused argument; -1 not found; -3 bad state
// or missing item; -4 a data file could not be opened; -5 a record could
// not be read; -6 a file error while
// writing (or a size mismatch); -7 out of memory.
//
// Files are opened through the class library's CFile (mode 1 read, 2 write,
// 3 read and append). Loading (modes 1 and 3) takes only the older kinds
// of the container family (a kind of 1 to 5 in the magic word, versions
// 0x10000, 0x20000, 0x20001, 0x30000), so a FESO file is not loaded.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "geo/point.h"
#include "platform/classlib/file.h"

namespace raster {

// One record of a section: a tile grid (type 3), a value record (type 2), or
// a file-list record of the older kinds (types 1 and 4, loaded only).
struct FesoRecord {
  std::uint8_t type = 3;
  std::int32_t level = 0;
  std::int32_t detail = 0;
  std::uint16_t tag = 0;
  std::uint8_t storage = 3;
  std::uint8_t nameCount = 0;
  std::string names;  // the file names, each with its terminating zero
  geoRect rect{};
  std::uint32_t value = 0;
  std::uint32_t firstRow = 0, lastRow = 0, firstColumn = 0, lastColumn = 0;
  std::uint32_t cellCount = 0;
  std::uint8_t cellType = 6;
  std::uint8_t cellSize = 4;
  std::uint8_t flag = 1;
  std::uint32_t cellArrayOffset = 0;
  std::uint32_t dataOffset = 0;
  std::uint32_t dataLength = 0;
  std::string extra;  // older type 4 records: the extra data after the names
  // Cell array in memory order (32-bit words as the machine holds them);
  // a cell of type 6 is one 32-bit offset into the record's tile data.
  std::vector<std::uint32_t> cells;
  // Version 0x30000 file-list records: the live-area rectangles of each
  // cell (one list per cell, in cell order), at most 100 per cell.
  std::vector<std::vector<geoRect>> liveAreas;

  // The record's bytes in the file without its names.
  std::uint32_t FixedSize() const;
  void SetCell(std::uint32_t index, std::uint32_t v) {
    if (index < cells.size()) cells[index] = v;
  }
  // Adds a live-area rectangle to cell `index`; 1 outside the cells, in a
  // record without live areas, or past 100 rectangles.
  int AddLiveArea(std::uint32_t index, const geoRect& area);
};

// One tile entry of the live-area index: a cell of a file-list record with
// its rectangles. `offset` is the cell's first word; `tileSize` the bytes
// up to the next cell of the same data file (0 for the last one, whose end
// only its data file knows); `fileInfo` the index of the record's file name
// that holds the tile (a cell's second word, 0 for one-word cells).
struct LiveAreaEntry {
  int row = 0, col = 0, mag = 0;
  std::uint32_t tileSize = 0, offset = 0, fileInfo = 0;
  std::vector<geoRect> rects;
};

// The live-area index of version 0x30000 files: entries by row, column and
// magnification (level).
class CIndexEntryUtil {
 public:
  static constexpr std::uint32_t kMaxRects = 100;
  // Adds an entry; an entry of the same row, column and magnification is
  // kept, and the console gets the error line (false).
  bool SetEntry(const LiveAreaEntry& entry);
  const LiveAreaEntry* GetEntry(int row, int col, int mag) const;
  std::size_t Count() const { return m_LiveAreaRectsMap.size(); }
  void Clear() { m_LiveAreaRectsMap.clear(); }
  // One line per entry to the console.
  void Dump() const;
  // The same lines into "C:\temp\map_<number>.txt"; 0, or -6 when the file
  // can't be written.
  int DumpToFile(int number) const;
  // The dump's lines.
  std::string DumpText() const;

 private:
  std::map<std::tuple<int, int, int>, LiveAreaEntry> m_LiveAreaRectsMap;
};

// Transforms tile data in place on reading or writing; a non-zero answer is
// returned to the caller as the operation's result.
using FesoDataHook = std::function<int(std::vector<std::uint8_t>& bytes)>;

struct FesoSection {
  std::uint32_t key = 0;
  std::uint32_t levelMask = 0;
  std::uint8_t sorted = 1;
  std::uint8_t entryKind = 2;  // 2: 28-byte entries; 1: 8-byte entries
  std::vector<std::unique_ptr<FesoRecord>> records;
};

// Bytes of one cell by cell type (0 for an unknown type).
std::uint8_t FesoCellSize(int cellType);

class FesoTileStore {
 public:
  static constexpr std::uint32_t kMagic = 0x4F534546;  // "FESO" little-endian
  static constexpr std::uint32_t kVersion = 0x00020001;
  static constexpr std::size_t kMaxSections = 10;
  static constexpr std::uint32_t kHeaderSize = 60;

  FesoTileStore() = default;
  FesoTileStore(const FesoTileStore&) = delete;
  FesoTileStore& operator=(const FesoTileStore&) = delete;
  ~FesoTileStore() { CloseFile(); }

  // A fresh header of that kind (or magic) and version, no header data, and
  // no sections.
  int CreateHeader(std::uint32_t kindOrMagic, std::uint32_t version);
  // 1 read, 2 write (created anew), 3 read and append; closes an open file
  // first; modes 1 and 3 load the header and sections.
  int OpenFile(const char* path, int mode, int keepData = 0);
  int CloseFile();
  void SetByteOrder(int bigEndian) { bigEndian_ = bigEndian == 1; }
  bool BigEndian() const { return bigEndian_; }

  // Adds a section with the key unless one exists (at most 10: the
  // eleventh is refused with 1) and sets the bits of the levels given.
  int AddSection(std::uint32_t key, const int* levels, int levelCount, int sorted, int entryKind);
  // Appends a record to the section of `key`. Grid records get a zeroed
  // cell array of (rows x columns) cells. 1 for record types 1 and 4 (and
  // rows or columns that do not fit their bytes), -3 without that section.
  int AddRecord(std::uint32_t key, int recordType, int level, int detail, std::uint16_t tag, int storage,
                int nameCount, const std::string& names, const geoRect& rect, std::uint32_t value, int firstRow,
                int lastRow, int firstColumn, int lastColumn, int cellType, int flag, std::uint32_t dataLength,
                FesoRecord** out);
  // A file-list record of the older kinds (a store whose kind is 1 to 5):
  // 52 bytes (type 1), or 56 with the extra data's length (type 4) in
  // versions above 0x20000; its cell array of (rows x columns) zeroed cells.
  // 1 in a FESO store or for a bad grid, -3 without the section.
  int AddFileListRecord(std::uint32_t key, int level, int firstRow, int lastRow, int firstColumn, int lastColumn,
                        int cellType, std::uint32_t value, int storage, int nameCount, const std::string& names,
                        const std::string& extra, FesoRecord** out);
  int SetHeaderData(const void* bytes, std::uint32_t length);
  int AppendHeaderData(const void* bytes, std::uint32_t length);
  // Lays out and writes the whole store (not the tile data). The bytes
  // written, or -3 (no header, or 8-byte entries in a big-endian file) or
  // -6 (no file, a write error, a size mismatch). A store of an older kind
  // is written in its own layout (16-byte section headers, file-list
  // records, cell arrays), always little-endian.
  std::int64_t Write();

  // Reading side.
  bool HasHeader() const { return hasHeader_; }
  std::uint32_t GetKind() const { return kind_; }
  std::uint32_t GetVersion() const { return version_; }
  std::uint32_t GetSectionCount() const { return static_cast<std::uint32_t>(sections_.size()); }
  // Section i's key and level mask; -1 outside.
  int GetSection(std::uint32_t index, std::uint32_t* key, std::uint32_t* levelMask) const;
  bool HasSection(std::uint32_t key) const { return Find(key) != nullptr; }
  int RemoveSection(std::uint32_t key);
  std::uint32_t GetLevelMask(std::uint32_t key) const;
  std::uint32_t GetRecordCount(std::uint32_t key) const;
  const std::vector<std::uint8_t>& GetHeaderData() const { return headerData_; }
  const FesoSection* Section(std::uint32_t key) const { return Find(key); }
  // The records of section `key` (by index, in record order) whose
  // rectangle overlaps `query` (edges touching count); a rectangle whose
  // right x is below its left x crosses the 180th meridian and is tested as
  // its two parts. A level of -1 takes every level. -3 without the section.
  int QueryEntries(std::uint32_t key, const geoRect& query, int level, std::vector<std::uint32_t>& out) const;
  // An entry's rectangle, tag, level and detail; -1 outside, -3 no section.
  int GetEntryInfo(std::uint32_t key, std::uint32_t index, geoRect* rect, std::uint16_t* tag, int* level,
                   int* detail) const;
  // The byte offset of cell (row, column) in a record's cell array; -1
  // outside the grid or when the data lies elsewhere (storage other than 3).
  static std::int64_t CellOffset(const FesoRecord& r, std::uint32_t row, std::uint32_t column);

  // Folders, separated by ";", in which the data files named by records
  // are looked for (before the folder of the store's own file).
  void SetSearchPath(const char* folders);
  // The read hook transforms each tile read by ReadTile; the read-file hook
  // each whole block read by ReadGridData; the write hook is kept for the
  // caller that writes separate data files (the store writes no tile data).
  void SetReadHook(FesoDataHook hook) { readHook_ = std::move(hook); }
  void SetReadFileHook(FesoDataHook hook) { readFileHook_ = std::move(hook); }
  void SetWriteHook(FesoDataHook hook) { writeHook_ = std::move(hook); }
  const FesoDataHook& WriteHook() const { return writeHook_; }
  // Record `index` of section `key`, tile (row, column): its size, and its
  // bytes (from its cell's offset to the next cell's, the last to the end
  // of the data). The data lies in this file (grid records of storage 3,
  // at their data offset), in the file of the record's name given by the
  // cell (storage 1), or in the file named from level, detail, left x and
  // top y (storage 2). -1 no such record or tile; -3 no section, or a
  // record without tiles; -4 the data file can't be opened; -5 the cell or
  // the data does not fit the data file (or a name with a folder).
  int GetTileSize(std::uint32_t key, std::uint32_t index, std::uint32_t row, std::uint32_t column,
                  std::uint32_t* size);
  int ReadTile(std::uint32_t key, std::uint32_t index, std::uint32_t row, std::uint32_t column,
               std::vector<std::uint8_t>& out);
  // A record's whole tile data (of its first data file).
  int ReadGridData(std::uint32_t key, std::uint32_t index, std::vector<std::uint8_t>& out);
  // The live-area index of a loaded version 0x30000 file.
  const CIndexEntryUtil& LiveAreaIndex() const { return liveIndex_; }

 private:
  struct Span {
    std::uint64_t begin = 0, end = 0;
  };
  // The record and the span of tile (row, column) in its data file, which
  // is opened into `file` (or is the store's own file: `own`).
  int LocateTile(std::uint32_t key, std::uint32_t index, std::uint32_t row, std::uint32_t column, CFile& file,
                 bool& own, Span& span);
  int OpenData(const FesoRecord& r, std::uint32_t fileIndex, CFile& file, bool& own, Span& block);
  int ReadSpan(CFile& file, const Span& span, std::vector<std::uint8_t>& out);
  int LoadLiveAreas(std::uint64_t at, std::uint64_t length);
  FesoSection* Find(std::uint32_t key);
  const FesoSection* Find(std::uint32_t key) const;
  int Load();
  bool OlderKind() const { return kind_ >= 1 && kind_ <= 5; }
  std::int64_t WriteOlderKind();
  std::int64_t WriteBytes(const std::vector<std::uint8_t>& bytes, std::uint64_t laidOut);

  bool hasHeader_ = false;
  std::uint32_t kind_ = 0;
  std::uint32_t version_ = 0;
  std::vector<std::uint8_t> headerData_;
  bool bigEndian_ = false;
  std::vector<FesoSection> sections_;
  std::unique_ptr<CFile> file_;
  std::string path_;
  int mode_ = 0;
  std::vector<std::string> searchPath_;
  FesoDataHook readHook_, readFileHook_, writeHook_;
  CIndexEntryUtil liveIndex_;
};

// The store's error lines ("ERROR: ...") go to standard output unless made
// quiet; either way they are counted.
void SetErrorLinesQuiet(bool quiet);
std::uint64_t ErrorLineCount();

}  // namespace raster
