// A catalogue: items in adding order, names in one pool that grows in steps
// of 260 characters, and an index in caseless name order built on demand.
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>

#include "alloc.h"
#include "catalog/datacatalog.h"
#include "map/dm.h"
#include "map/str.h"
#include "platform/files.h"

namespace qarnhh {

namespace {

// Stores a catalogue as an array of items whose names lie end to end in one character pool, each
// item holding its name's offset. Adding appends to both arrays; removing closes the gap in both
// and corrects the offsets behind it. Either change clears sorted_, and the next look-up by
// position rebuilds an array of item indexes in name order. Each item's source is locked when it
// is added, and Clear unlocks those still listed before it frees the arrays. Every allocation
// passes through a counter that tests can set to run out.
std::atomic<int> g_allocationsLeft{-1};

}  // namespace

// A negative counter allows everything. From 2 it allows two calls, reaches 0 and refuses from
// then on. A failed exchange reloads the value, so threads that race never spend the same step
// twice.
bool catalog_detail::AllocationAllowed() {
  int left = g_allocationsLeft.load();
  while (left >= 0) {
    if (left == 0) return false;
    if (g_allocationsLeft.compare_exchange_weak(left, left - 1)) return true;
  }
  return true;
}

namespace {

using catalog_detail::AllocationAllowed;

// On null the old block is untouched and still owned by the caller, so the result must be tested
// before it replaces the old pointer.
void* Grow(void* old, std::size_t bytes) { return AllocationAllowed() ? std::realloc(old, bytes) : nullptr; }

std::size_t Length(const char16_t* text) { return text ? std::char_traits<char16_t>::length(text) : 0; }

// Exact, with case, and neither text may be null.
bool Equal(const char16_t* a, const char16_t* b) {
  for (; *a == *b; ++a, ++b)
    if (!*a) return true;
  return false;
}

bool IsFileType(std::uint32_t type) { return type == kTypeMARK || type == kTypeTRAK; }

// Lowers A to Z and the Latin-1 capitals, so 0xC9 becomes 0xE9. 0xD7 is the multiplication sign
// and has no lower case; adding 32 would turn it into the division sign.
char16_t Fold(char16_t c) {
  if (c >= u'A' && c <= u'Z') return static_cast<char16_t>(c + 32);
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<char16_t>(c + 32);
  return c;
}

}  // namespace

namespace catalog_test {
void FailAllocationsAfter(int n) { g_allocationsLeft.store(n); }
}  // namespace catalog_test

int CatalogCompareNames(const char16_t* a, const char16_t* b) {
  for (;; ++a, ++b) {
    const char16_t x = Fold(*a), y = Fold(*b);
    // The sign of the first difference, never the difference itself: two
    // characters more than 32767 apart would flip it in a 16-bit result.
    if (x != y) return x < y ? -1 : 1;
    // Both names ended together. A shorter name sorts first, because its zero is below any other
    // character: "Ab" against "abc" gives -1.
    if (!x) return 0;
  }
}

bool DataCatalog::Add(const char16_t* name, DataSourceDBRef ref, std::uint32_t crDate, std::uint32_t size,
                      std::uint32_t type, std::uint32_t creator) {
  if (!name) return false;
  // The name must not point into this catalogue's own pool, as growing the pool may move it before
  // the name is copied.
  const std::size_t n = Length(name);
  if (n + 1 > kCatalogNameChars) return false;

  std::uint16_t capacity = poolCapacity_;
  char16_t* pool = pool_;
  if (!pool || poolUse_ + n + 1 > capacity) {
    // One step is always enough, as a name with its zero has at most 260 characters. The last size
    // reached is 252 steps, 65520 characters; the next, 65780, would pass the limit and would not
    // fit the 16-bit offsets.
    const std::size_t grown = std::size_t(capacity) + kCatalogNameChars;
    if (grown > kCatalogPoolLimit) return false;
    pool = static_cast<char16_t*>(Grow(pool_, grown * sizeof(char16_t)));
    if (!pool) return false;
    // Stored at once, since realloc has already given up the old block. If the items cannot grow
    // after this, the pool just stays larger, with its use unchanged.
    pool_ = pool;
    capacity = static_cast<std::uint16_t>(grown);
    poolCapacity_ = capacity;
  }
  auto* items = static_cast<CatalogItem*>(Grow(items_, (std::size_t(count_) + 1) * sizeof(CatalogItem)));
  if (!items) return false;
  items_ = items;

  std::memcpy(pool_ + poolUse_, name, (n + 1) * sizeof(char16_t));
  // Locked only after the last step that can fail, so a refused item leaves no lock behind. The
  // call gets the address of ref, which is stored afterwards.
  DStorageMgrSourceLock(&ref);
  CatalogItem& item = items_[count_];
  item.nameOffset = poolUse_;
  item.crDate = crDate;
  item.size = size;
  item.type = type;
  item.creator = creator;
  item.ref = ref;
  item.flags = 0;
  ++count_;
  poolUse_ = static_cast<std::uint16_t>(poolUse_ + n + 1);
  sorted_ = 0;
  return true;
}

// The type given only keeps file types out. The item is stored with the type and creator read from
// the database.
bool DataCatalog::AddDb(std::uint32_t type, DataSourceDBRef ref) {
  if (IsFileType(type)) return false;
  WChar name[dmDBNameBufferSize] = {};
  UInt32 crDate = 0, dbType = 0, creator = 0, total = 0;
  if (DStorageMgrDbInfo(ref, name, nullptr, nullptr, &crDate, nullptr, nullptr, nullptr, &dbType, &creator) != 0)
    return false;
  DStorageMgrDbSize(ref, nullptr, &total, nullptr);
  return Add(name, ref, crDate, total, dbType, creator);
}

bool DataCatalog::AddFile(std::uint32_t type, std::uint32_t creator, const char16_t* path) {
  if (!IsFileType(type) || !path) return false;
  WIN32_FIND_DATAW found{};
  // Shows that the file exists and gives its size, of which the low 32 bits are kept.
  HANDLE search = FindFirstFileW(path, &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  FindClose(search);
  DataSourceDBRef ref{kDStorageMgrDmVolume, 0, 0};
  return Add(path, ref, 0, found.nFileSizeLow, type, creator);
}

bool DataCatalog::ScanByTypeCreator(std::uint32_t type, std::uint32_t creator) {
  DStorageMgrSearchPtr search = nullptr;
  if (DStorageMgrSearchInitDmOnly(&search, type, creator) != 0) return false;
  bool ok = true;
  // The caller chooses the folder by making it active beforehand. Items already listed are not
  // recognised, so scanning a folder twice lists its databases twice.
  sorted_ = 0;
  DataSourceDBRef ref{};
  while (ok && DStorageMgrSearchGetNext(search, &ref) == 0) {
    WChar name[dmDBNameBufferSize] = {};
    UInt32 crDate = 0, total = 0;
    DStorageMgrDbInfo(ref, name, nullptr, nullptr, &crDate, nullptr, nullptr, nullptr, nullptr, nullptr);
    DStorageMgrDbSize(ref, nullptr, &total, nullptr);
    ok = Add(name, ref, crDate, total, type, creator);
  }
  // Reached after a failed add too, so the search is closed either way.
  DStorageMgrSearchDeInit(search);
  return ok;
}

bool DataCatalog::ScanFolder(std::uint32_t type, std::uint32_t creator, const char16_t* folder) {
  if (!IsFileType(type) || !folder) return false;
  sorted_ = 0;
  std::u16string pattern(folder);
  pattern += type == kTypeMARK ? u"\\*.wpt" : u"\\*.gpl";
  WIN32_FIND_DATAW found{};
  HANDLE search = FindFirstFileW(pattern.c_str(), &found);
  // No matching file is not an error: the scan succeeds and adds nothing.
  if (search == INVALID_HANDLE_VALUE) return true;
  const std::size_t folderLength = Length(folder);
  bool ok = true;
  do {
    const std::size_t nameLength = Length(found.cFileName);
    // The 2 is for the backslash and the zero. With a folder of 200 characters a name of 58 just
    // fits in 260, and one of 59 ends the scan.
    if (nameLength + folderLength + 2 > kCatalogNameChars) {
      ok = false;
      break;
    }
    std::u16string path(folder);
    path += u'\\';
    path += found.cFileName;
    DataSourceDBRef ref{kDStorageMgrDmVolume, 0, 0};
    ok = Add(path.c_str(), ref, 0, found.nFileSizeLow, type, creator);
  } while (ok && FindNextFileW(search, &found));
  FindClose(search);
  return ok;
}

bool DataCatalog::RemoveAt(int index) {
  if (index < 0 || index >= count_) return false;
  const std::uint16_t offset = items_[index].nameOffset;
  // Counts the zero, so the whole entry leaves the pool.
  const std::size_t n = Length(pool_ + offset) + 1;
  std::memmove(items_ + index, items_ + index + 1, (std::size_t(count_) - index - 1) * sizeof(CatalogItem));
  --count_;
  // With "ab", "c" and "de" at 0, 3 and 5, removing "c" moves three characters from 5 to 3. The
  // use falls from 8 to 6, and the loop below sets the offset of "de" to 3.
  std::memmove(pool_ + offset, pool_ + offset + n, (poolUse_ - offset - n) * sizeof(char16_t));
  poolUse_ = static_cast<std::uint16_t>(poolUse_ - n);
  for (int i = 0; i < count_; ++i)
    if (items_[i].nameOffset > offset) items_[i].nameOffset = static_cast<std::uint16_t>(items_[i].nameOffset - n);
  sorted_ = 0;
  return true;
}

bool DataCatalog::RemoveDb(std::uint32_t type, DataSourceDBRef ref, bool erase) {
  if (IsFileType(type)) return false;
  for (int i = 0; i < count_; ++i) {
    if (!DStorageMgrSourcesEquivalent(items_[i].ref, ref)) continue;
    if (erase) {
      // A database that cannot be deleted stays listed: it is still there.
      if (DStorageMgrDeleteDb(items_[i].ref) != 0) return false;
      // Must come before RemoveAt, which overwrites the item and its reference.
      DStorageMgrSourceUnlock(items_[i].ref);
    }
    // Returns at once, since the items behind have moved down and the loop's index no longer fits.
    return RemoveAt(i);
  }
  return false;
}

bool DataCatalog::RemoveFile(const CatalogItemInfo& item, bool erase) {
  if (!IsFileType(item.type)) return false;
  for (int i = 0; i < count_; ++i) {
    const CatalogItem& it = items_[i];
    if (it.type != item.type || it.creator != item.creator) continue;
    if (!Equal(pool_ + it.nameOffset, item.name)) continue;
    if (erase) DeleteFileW(item.name);
    return RemoveAt(i);
  }
  return false;
}

bool DataCatalog::FindDbByFileName(std::uint32_t type, const char16_t* path, std::uint16_t card,
                                   DataSourceDBRef* out) const {
  if (IsFileType(type) || !path || !out) return false;
  // Starting at the path itself means that a bare name without a backslash is used whole.
  const char16_t* slash = path;
  for (const char16_t* p = path; *p; ++p)
    if (*p == u'\\') slash = p + 1;
  std::string name;
  for (const char16_t* p = slash; *p; ++p) name += static_cast<char>(*p & 0xFF);
  const LocalID id = DmFindDatabase(card, name.c_str());
  // An id of 0 means not found, and the output is left as it was.
  if (!id) return false;
  *out = DataSourceMakeSourceRef(card, id);
  return true;
}

bool DataCatalog::Refresh(std::uint32_t type, const CatalogItemInfo& old, const char16_t* newPath) {
  if (IsFileType(type)) {
    // The old item goes first, so a failure in a later step leaves it out of the list. On success
    // the new item stands at the end with a new index and its flags cleared.
    if (!RemoveFile(old, false)) return false;
    return AddFile(type, kCreatorQarn, newPath);
  }
  if (!RemoveDb(type, old.ref, false)) return false;
  // The rename moved the file behind the database table's back. Looking the
  // old name up lets the table free the slot that still names it, so the
  // old name neither finds a file that is gone nor stands in the way of a
  // database made under it later; and a file that kept its name in another
  // folder is then found where it went.
  DmFindDatabase(0, old.name);
  DataSourceDBRef ref{};
  if (!FindDbByFileName(type, newPath, 0, &ref)) return false;
  return AddDb(type, ref);
}

void DataCatalog::Clear() {
  // The references are in items_, so the sources are unlocked before it is freed. The members are
  // reset so that the object can be filled again, and a second call does nothing.
  for (int i = 0; i < count_; ++i) DStorageMgrSourceUnlock(items_[i].ref);
  std::free(pool_);
  std::free(items_);
  std::free(index_);
  pool_ = nullptr;
  items_ = nullptr;
  index_ = nullptr;
  count_ = 0;
  poolCapacity_ = 0;
  poolUse_ = 0;
  sorted_ = 0;
}

// SysQSort passes pointers to two entries of index_, which are item indexes, and the catalogue as
// the third argument. An index without a name sorts last.
std::int16_t DataCatalog::Compare(void* a, void* b, void* catalog) {
  const auto* self = static_cast<const DataCatalog*>(catalog);
  const char16_t* left = self->NameAt(*static_cast<std::int16_t*>(a));
  const char16_t* right = self->NameAt(*static_cast<std::int16_t*>(b));
  if (!left) return 1;
  if (!right) return -1;
  return static_cast<std::int16_t>(CatalogCompareNames(left, right));
}

void DataCatalog::Sort() {
  if (sorted_) return;
  std::free(index_);
  index_ = nullptr;
  if (count_ > 0) {
    index_ = static_cast<std::int16_t*>(Grow(nullptr, std::size_t(count_) * sizeof(std::int16_t)));
    if (index_) {
      // Starts in adding order; the sort then moves only these numbers, so item indexes held
      // elsewhere stay valid. "b", "A", "c" gives 1, 0, 2.
      for (std::int16_t i = 0; i < count_; ++i) index_[i] = i;
      SysQSort(index_, count_, sizeof(std::int16_t), &DataCatalog::Compare, this);
    }
  }
  // Set even without an index, so a failed allocation is not tried again until the catalogue
  // changes.
  sorted_ = 1;
}

bool DataCatalog::ItemInfo(int index, CatalogItemInfo* out) const {
  if (!out || index < 0 || index >= count_) return false;
  const CatalogItem& it = items_[index];
  const char16_t* name = NameAt(index);
  std::size_t n = name ? Length(name) : 0;
  if (n > kCatalogNameChars - 1) n = kCatalogNameChars - 1;
  // Copies the text instead of pointing at it, so the result stays good after later changes.
  if (n) std::memcpy(out->name, name, n * sizeof(char16_t));
  out->name[n] = 0;
  out->crDate = it.crDate;
  out->size = it.size;
  out->type = it.type;
  out->creator = it.creator;
  out->ref = it.ref;
  out->flags = it.flags;
  return true;
}

const char16_t* DataCatalog::NameAt(int index) const {
  if (index < 0 || index >= count_ || items_[index].nameOffset >= poolUse_) return nullptr;
  return pool_ + items_[index].nameOffset;
}

int DataCatalog::IndexAtPosition(std::uint16_t position) {
  Sort();
  if (count_ == 0) return 0;
  // With three items, position 9 becomes 2, the last. An empty catalogue gave 0 above, which is no
  // item, so callers still have to test what they read there.
  const int at = position >= count_ ? count_ - 1 : position;
  return index_ ? index_[at] : at;
}

int DataCatalog::FindByName(const char16_t* name) const {
  if (!name) return -1;
  // Goes through the items in adding order without the index, as that is sorted without case and
  // this match is exact.
  for (int i = 0; i < count_; ++i) {
    const char16_t* own = NameAt(i);
    if (own && Equal(own, name)) return i;
  }
  return -1;
}

std::uint8_t DataCatalog::GetFlags(int index) const {
  return index >= 0 && index < count_ ? items_[index].flags : 0;
}

void DataCatalog::SetFlags(int index, std::uint8_t flags) {
  // An index out of range is ignored. The order by name does not depend on the flags, so sorted_
  // stays as it is.
  if (index >= 0 && index < count_) items_[index].flags = flags;
}

}  // namespace qarnhh
