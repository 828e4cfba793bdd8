#include "mem/handles.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <unordered_map>
#include <vector>

#include "db/table.h"
#include "db/kept.h"

namespace maplib {
namespace {

std::vector<HandleEntry> g_entries;  // capacity = size(); entry 0 is never used
int g_highest = -1;

// Indexes beside the table, so that finding a record's handle or the handle
// of a data address does not scan the whole table (the router does both for
// every node it touches). They answer exactly as the scans below would:
// - by data address: in-use entries each own a distinct live allocation, so
//   one address names at most one entry;
// - by (owner, index), for records (owner > 0) only: several entries may
//   share a key (chunks waiting at kUnattachedIndex, say), kept in ascending
//   handle order so that the lowest comes first.
// Should an index ever fail to grow, it is dropped for good and the scans
// answer from then on.
std::unordered_map<const void*, MemHandle> g_byData;
std::unordered_map<std::uint64_t, std::vector<MemHandle>> g_byRecord;
bool g_byDataOk = true;
bool g_byRecordOk = true;

std::uint64_t RecordKey(int owner, UInt16 index) {
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(owner)) << 16) | index;
}

void DropDataIndex() {
  g_byDataOk = false;
  g_byData.clear();
}

void DropRecordIndex() {
  g_byRecordOk = false;
  g_byRecord.clear();
}

void IndexData(MemHandle h, const void* data) {
  if (!g_byDataOk || !data) return;
  try {
    g_byData[data] = h;
  } catch (const std::bad_alloc&) {
    DropDataIndex();
  }
}

void UnindexData(const void* data) {
  if (g_byDataOk && data) g_byData.erase(data);
}

void IndexRecord(MemHandle h, int owner, UInt16 index) {
  if (!g_byRecordOk || owner <= 0) return;
  try {
    std::vector<MemHandle>& v = g_byRecord[RecordKey(owner, index)];
    v.insert(std::lower_bound(v.begin(), v.end(), h), h);
  } catch (const std::bad_alloc&) {
    DropRecordIndex();
  }
}

void UnindexRecord(MemHandle h, int owner, UInt16 index) {
  if (!g_byRecordOk || owner <= 0) return;
  const auto it = g_byRecord.find(RecordKey(owner, index));
  if (it == g_byRecord.end()) return;
  std::vector<MemHandle>& v = it->second;
  const auto at = std::lower_bound(v.begin(), v.end(), h);
  if (at != v.end() && *at == h) v.erase(at);
  if (v.empty()) g_byRecord.erase(it);
}

unsigned char* AllocateZeroed(UInt32 size) {
  // A chunk of 0 bytes still gets an address, so that it is a valid handle.
  return static_cast<unsigned char*>(std::calloc(size ? size : 1, 1));
}

bool Grow() {
  std::size_t capacity = g_entries.size();
  if (capacity >= static_cast<std::size_t>(kTableLimit)) return false;
  try {
    g_entries.resize(capacity + kTableStep, HandleEntry{});
  } catch (const std::bad_alloc&) {
    return false;
  }
  if (g_highest < 0) g_highest = 0;
  return true;
}

}  // namespace

int HighestEntry() { return g_highest; }
int TableCapacity() { return static_cast<int>(g_entries.size()); }

HandleEntry* EntryAt(MemHandle h) {
  if (h == 0 || h >= g_entries.size()) return nullptr;
  return &g_entries[h];
}

HandleEntry* ValidEntry(MemHandle h) {
  HandleEntry* e = EntryAt(h);
  if (!e || !e->inUse || !e->data || e->owner == 0) return nullptr;
  if (e->owner == kNoDatabase) return e;
  const DbSlot* slot = SlotAtNumber(e->owner);
  if (!slot || e->index >= slot->numRecords) return nullptr;
  return e;
}

MemHandle NewEntry(UInt32 size, int owner, UInt16 index) {
  // Grow when the highest entry is the last one; a table that cannot grow
  // may still have free entries below.
  if (g_highest == TableCapacity() - 1) Grow();
  int found = 0;
  for (int i = 1; i <= g_highest && i < TableCapacity(); ++i) {
    if (!g_entries[static_cast<std::size_t>(i)].inUse) {
      found = i;
      break;
    }
  }
  if (found == 0) {
    if (g_highest + 1 >= TableCapacity()) return 0;
    found = g_highest + 1;
  }
  unsigned char* data = AllocateZeroed(size);
  if (!data) return 0;
  if (found > g_highest) g_highest = found;
  HandleEntry& e = g_entries[static_cast<std::size_t>(found)];
  e = HandleEntry{};
  e.owner = owner;
  e.index = index;
  e.size = size;
  e.capacity = size;
  e.inUse = true;
  e.data = data;
  const MemHandle h = static_cast<MemHandle>(found);
  IndexData(h, data);
  IndexRecord(h, owner, index);
  return h;
}

void ReleaseEntry(MemHandle h) {
  HandleEntry* e = EntryAt(h);
  if (!e) return;
  if (e->inUse) {
    UnindexData(e->data);
    UnindexRecord(h, e->owner, e->index);
  }
  std::free(e->data);
  *e = HandleEntry{};
}

void SetEntryOwner(MemHandle h, int owner, UInt16 index) {
  HandleEntry* e = EntryAt(h);
  if (!e) return;
  if (e->inUse) UnindexRecord(h, e->owner, e->index);
  e->owner = owner;
  e->index = index;
  if (e->inUse) IndexRecord(h, owner, index);
}

Err ResizeEntry(MemHandle h, UInt32 size) {
  HandleEntry* e = EntryAt(h);
  if (size > e->capacity) {
    unsigned char* data = AllocateZeroed(size);
    if (!data) return dmErrMemError;
    std::memcpy(data, e->data, e->size);
    UnindexData(e->data);
    std::free(e->data);
    e->data = data;
    IndexData(h, data);
    e->capacity = size;
  } else if (size > e->size) {
    // Bytes kept from an earlier shrink are cleared: growth gives zeros.
    std::memset(e->data + e->size, 0, size - e->size);
  }
  e->size = size;
  MarkEntryChanged(*e);
  return errNone;
}

MemHandle FindRecordHandle(int owner, UInt16 index) {
  if (g_byRecordOk && owner > 0) {
    const auto it = g_byRecord.find(RecordKey(owner, index));
    return it == g_byRecord.end() ? 0 : it->second.front();
  }
  for (int i = 1; i <= g_highest && i < TableCapacity(); ++i) {
    const HandleEntry& e = g_entries[static_cast<std::size_t>(i)];
    if (e.inUse && e.owner == owner && e.index == index) return static_cast<MemHandle>(i);
  }
  return 0;
}

MemHandle FindHandleByData(const void* p) {
  if (!p) return 0;
  if (g_byDataOk) {
    const auto it = g_byData.find(p);
    return it == g_byData.end() ? 0 : it->second;
  }
  for (int i = 1; i <= g_highest && i < TableCapacity(); ++i) {
    const HandleEntry& e = g_entries[static_cast<std::size_t>(i)];
    if (e.inUse && e.data == p) return static_cast<MemHandle>(i);
  }
  return 0;
}

void MarkEntryChanged(HandleEntry& e) {
  e.changed = true;
  if (e.owner > 0) {
    if (DbSlot* slot = SlotAtNumber(e.owner)) {
      slot->changed = true;
      DropKept(*slot);
    }
  }
}

void DetachDatabaseHandles(int owner) {
  for (int i = 1; i <= g_highest && i < TableCapacity(); ++i) {
    HandleEntry& e = g_entries[static_cast<std::size_t>(i)];
    if (!e.inUse || e.owner != owner) continue;
    if (e.lockCount > 0) {
      SetEntryOwner(static_cast<MemHandle>(i), kNoDatabase, 0);
      e.busy = false;
    } else {
      ReleaseEntry(static_cast<MemHandle>(i));
    }
  }
}

void FreeUnlockedRecords(int owner) {
  for (int i = 1; i <= g_highest && i < TableCapacity(); ++i) {
    HandleEntry& e = g_entries[static_cast<std::size_t>(i)];
    if (e.inUse && e.owner == owner && e.lockCount == 0 && ValidEntry(static_cast<MemHandle>(i)))
      ReleaseEntry(static_cast<MemHandle>(i));
  }
}

}  // namespace maplib
