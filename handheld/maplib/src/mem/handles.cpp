#include "mem/handles.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "db/table.h"

namespace maplib {
namespace {

std::vector<HandleEntry> g_entries;  // capacity = size(); entry 0 is never used
int g_highest = -1;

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
  return static_cast<MemHandle>(found);
}

void ReleaseEntry(MemHandle h) {
  HandleEntry* e = EntryAt(h);
  if (!e) return;
  std::free(e->data);
  *e = HandleEntry{};
}

Err ResizeEntry(MemHandle h, UInt32 size) {
  HandleEntry* e = EntryAt(h);
  if (size > e->capacity) {
    unsigned char* data = AllocateZeroed(size);
    if (!data) return dmErrMemError;
    std::memcpy(data, e->data, e->size);
    std::free(e->data);
    e->data = data;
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
  for (int i = 1; i <= g_highest && i < TableCapacity(); ++i) {
    const HandleEntry& e = g_entries[static_cast<std::size_t>(i)];
    if (e.inUse && e.owner == owner && e.index == index) return static_cast<MemHandle>(i);
  }
  return 0;
}

MemHandle FindHandleByData(const void* p) {
  if (!p) return 0;
  for (int i = 1; i <= g_highest && i < TableCapacity(); ++i) {
    const HandleEntry& e = g_entries[static_cast<std::size_t>(i)];
    if (e.inUse && e.data == p) return static_cast<MemHandle>(i);
  }
  return 0;
}

void MarkEntryChanged(HandleEntry& e) {
  e.changed = true;
  if (e.owner > 0) {
    if (DbSlot* slot = SlotAtNumber(e.owner)) slot->changed = true;
  }
}

void DetachDatabaseHandles(int owner) {
  for (int i = 1; i <= g_highest && i < TableCapacity(); ++i) {
    HandleEntry& e = g_entries[static_cast<std::size_t>(i)];
    if (!e.inUse || e.owner != owner) continue;
    if (e.lockCount > 0) {
      e.owner = kNoDatabase;
      e.index = 0;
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
