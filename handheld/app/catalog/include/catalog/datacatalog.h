// One catalogue of the user's data (maps, routes, waypoints or GPS logs):
// items in the order they were added, their names in one pool, and an index
// in name order built on demand.
//
// 'MARK' (waypoint) and 'TRAK' (GPS log) items are plain files named by
// their full path; every other type is a handheld database named by its
// database name. Operations on databases refuse the two file types, and the
// file operations accept only those.
//
// Item indexes count in the order of adding; positions count in name order
// (caseless). A DataCatalog is not locked: the catalogue manager
// (catalog.h) guards the program's four.
#pragma once

#include <cstdint>

#include "map/storage.h"

namespace qarnhh {

inline constexpr std::uint32_t kTypeCMap = 0x434D6170;  // 'CMap' map database
inline constexpr std::uint32_t kTypeRteP = 0x52746550;  // 'RteP' direct route
inline constexpr std::uint32_t kTypeRteS = 0x52746553;  // 'RteS' road route
inline constexpr std::uint32_t kTypeMARK = 0x4D41524B;  // 'MARK' waypoint file (.wpt)
inline constexpr std::uint32_t kTypeTRAK = 0x5452414B;  // 'TRAK' GPS log file (.gpl)

inline constexpr int kCatalogNameChars = 260;     // a name with its zero, and the pool's step
inline constexpr int kCatalogPoolLimit = 65535;   // the pool never passes this many characters

// Map item flags set by the map view when it loads a map.
inline constexpr std::uint8_t kCatalogFlagLoaded = 1;
inline constexpr std::uint8_t kCatalogFlagStreet = 2;
inline constexpr std::uint8_t kCatalogFlagTopo = 4;

struct CatalogItem {
  std::uint16_t nameOffset;  // characters from the start of the pool
  std::uint32_t crDate;      // seconds since 1904; 0 for files
  std::uint32_t size;        // bytes
  std::uint32_t type;
  std::uint32_t creator;
  DataSourceDBRef ref;       // files: volume 1, the rest zero
  std::uint8_t flags;
};

// The copy of one item handed out.
struct CatalogItemInfo {
  char16_t name[kCatalogNameChars];
  std::uint32_t crDate;
  std::uint32_t size;
  std::uint32_t type;
  std::uint32_t creator;
  DataSourceDBRef ref;
  std::uint8_t flags;
};

class DataCatalog {
 public:
  DataCatalog() = default;
  ~DataCatalog() { Clear(); }
  DataCatalog(const DataCatalog&) = delete;
  DataCatalog& operator=(const DataCatalog&) = delete;

  // Appends an item and locks its source. False, the catalogue unchanged,
  // for a name of 260 characters or more, a pool that would pass 65535
  // characters, or no memory.
  bool Add(const char16_t* name, DataSourceDBRef ref, std::uint32_t crDate, std::uint32_t size,
           std::uint32_t type, std::uint32_t creator);
  // A database: its name, date, type and creator from the storage manager,
  // its total size, then Add.
  bool AddDb(std::uint32_t type, DataSourceDBRef ref);
  // A 'MARK' or 'TRAK' file that exists, named by its path.
  bool AddFile(std::uint32_t type, std::uint32_t creator, const char16_t* path);
  // Every database of the type and creator in the active folder. A failed
  // add ends the scan with false; items added before stay.
  bool ScanByTypeCreator(std::uint32_t type, std::uint32_t creator);
  // Every "*.wpt" ('MARK') or "*.gpl" ('TRAK') file of the folder. A path
  // of 260 characters or more ends the scan with false.
  bool ScanFolder(std::uint32_t type, std::uint32_t creator, const char16_t* folder);
  // Removes the first item with an equivalent reference. With `erase` the
  // database is deleted first (a failed delete leaves the item listed and
  // gives false) and its source released.
  bool RemoveDb(std::uint32_t type, DataSourceDBRef ref, bool erase);
  // Removes the first item of the same type, creator and name (exact). With
  // `erase` the file is deleted too.
  bool RemoveFile(const CatalogItemInfo& item, bool erase);
  // The database of the path's file name in the active folder, on `card`.
  bool FindDbByFileName(std::uint32_t type, const char16_t* path, std::uint16_t card, DataSourceDBRef* out) const;
  // Replaces an item after a rename: the old item goes, the new path is
  // looked up and added. Any failing step gives false.
  bool Refresh(std::uint32_t type, const CatalogItemInfo& old, const char16_t* newPath);
  // Releases every source and empties the catalogue.
  void Clear();
  // Builds the name-order index unless it is current. When the index
  // cannot be allocated the catalogue counts as sorted in adding order.
  void Sort();

  int Count() const { return count_; }
  bool ItemInfo(int index, CatalogItemInfo* out) const;
  // The item's name within the pool (valid until the next change), or null.
  const char16_t* NameAt(int index) const;
  // The item at a name-order position; past the end the last one; 0 when
  // empty.
  int IndexAtPosition(std::uint16_t position);
  // The first item whose name equals `name` exactly, or -1.
  int FindByName(const char16_t* name) const;
  std::uint8_t GetFlags(int index) const;
  void SetFlags(int index, std::uint8_t flags);
  bool IsSorted() const { return sorted_ != 0; }

 private:
  bool RemoveAt(int index);
  static std::int16_t Compare(void* a, void* b, void* catalog);

  std::int16_t count_ = 0;
  std::uint16_t poolCapacity_ = 0;
  std::uint16_t poolUse_ = 0;
  char16_t* pool_ = nullptr;
  CatalogItem* items_ = nullptr;
  std::uint8_t sorted_ = 0;
  std::int16_t* index_ = nullptr;
};

// Caseless comparison of two names: negative, 0 or positive, never a
// narrowed difference.
int CatalogCompareNames(const char16_t* a, const char16_t* b);

namespace catalog_test {
// Makes the catalogue's allocations fail after `n` more succeed (-1: never).
void FailAllocationsAfter(int n);
}  // namespace catalog_test

}  // namespace qarnhh
