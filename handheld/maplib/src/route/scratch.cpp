// Temporary databases, records as byte arrays, and the open queue's heap.
#include "route/scratch.h"

#include <cstring>
#include <new>

#include "db/lifecycle.h"
#include "mapdb/mapdb.h"
#include "map/mem.h"
#include "map/str.h"

namespace maplib::route {

MemHandle PresentRecord(DmOpenRef db, UInt16 record) {
  if (record >= DmNumRecords(db)) return 0;
  LocalID chunk = 0;
  if (DmRecordInfo(db, record, nullptr, nullptr, &chunk) != errNone || chunk == 0) return 0;
  return DmQueryRecord(db, record);
}

namespace {

constexpr UInt32 kHeapBlockEntries = 512;
constexpr UInt32 kHeapBlockBytes = kHeapBlockEntries * 8;

}  // namespace

int TempDbCreate(DmOpenRef* db, FolderNames* names) {
  if (!db) return 0;
  *db = nullptr;
  Char name[40];
  for (UInt32 n = 0;; ++n) {
    StrPrintF(name, "QarnTEMP-%lu", static_cast<unsigned long>(n));
    if ((names ? FindDatabaseListed(name, *names) : DmFindDatabase(0, name)) == 0) break;
    if (n == 0xFFFFFFFFu) return 0;
  }
  if (DmCreateDatabase(0, name, kCreatorQarn, kTypeScratch, false) != errNone) return 0;
  const LocalID id = DmFindDatabase(0, name);
  if (!id) return 0;
  *db = DmOpenDatabase(0, id, dmModeReadWrite);
  if (!*db) {
    DmDeleteDatabase(0, id);
    return 0;
  }
  return 1;
}

void TempDbDelete(DmOpenRef* db) {
  if (!db || !*db) return;
  LocalID id = 0;
  // A scratch database made in this run has no file: it goes without one
  // being written.
  if (DmOpenDatabaseInfo(*db, &id, nullptr, nullptr, nullptr, nullptr) == errNone) {
    CloseAndDeleteDatabase(*db);
  } else {
    DmCloseDatabase(*db);
  }
  *db = nullptr;
}

void TempDbDeleteStale() {
  DmSearchStateType state{};
  bool fresh = true;
  UInt16 card = 0;
  LocalID id = 0;
  while (DmGetNextDatabaseByTypeCreator(fresh, &state, kTypeScratch, kCreatorQarn, false, &card, &id) ==
         errNone) {
    // After a deletion the folder changed: start over. When it fails, go on
    // after this database so the sweep cannot loop on it.
    fresh = DmDeleteDatabase(card, id) == errNone;
  }
}

int EnsureRecordCount(DmOpenRef db, UInt32 n) {
  if (n > 0xFFFF) return 0;
  while (DmNumRecords(db) < n) {
    if (DmGetLastErr() != errNone) return 0;
    const MemHandle h = MemHandleNew(0);
    if (!h) return 0;
    UInt16 at = DmNumRecords(db);
    if (DmAttachRecord(db, &at, h, nullptr) != errNone) {
      MemHandleFree(h);
      return 0;
    }
  }
  return 1;
}

int RecordRead(DmOpenRef db, UInt16 record, UInt32 offset, UInt32 length, void* out) {
  std::memset(out, 0, length);
  const MemHandle h = PresentRecord(db, record);
  if (!h) return 1;
  const UInt32 size = MemHandleSize(h);
  if (offset >= size) return 1;
  const auto* p = static_cast<const UInt8*>(MemHandleLock(h));
  if (!p) return 1;
  const UInt32 n = size - offset < length ? size - offset : length;
  std::memcpy(out, p + offset, n);
  MemHandleUnlock(h);
  return 1;
}

int RecordWrite(DmOpenRef db, UInt16 record, UInt32 offset, UInt32 length, const void* data) {
  // One byte of slack beyond the write; a record cannot pass 65,535 bytes.
  if (offset > kMaxRecordBytes || length > kMaxRecordBytes - offset) return 0;
  const UInt32 want = offset + length + 1;
  MemHandle h = PresentRecord(db, record);
  if (!h) {
    UInt16 at = record;
    h = DmNewRecord(db, &at, want > kMaxRecordBytes ? kMaxRecordBytes : want);
    if (!h) return 0;
    DmReleaseRecord(db, at, true);
    if (at != record) {
      DmRemoveRecord(db, at);
      return 0;
    }
  } else if (MemHandleSize(h) <= offset + length) {
    const UInt32 old = MemHandleSize(h);
    h = DmResizeRecord(db, record, want > kMaxRecordBytes ? kMaxRecordBytes : want);
    if (!h) return 0;
    void* p = MemHandleLock(h);
    if (!p) return 0;
    DmSet(p, old, MemHandleSize(h) - old, 0);
    MemHandleUnlock(h);
  }
  if (MemHandleSize(h) < offset + length) return 0;
  void* p = MemHandleLock(h);
  if (!p) return 0;
  const Err err = length ? DmWrite(p, offset, data, length) : errNone;
  MemHandleUnlock(h);
  return err == errNone;
}

UInt16 RecordSize(DmOpenRef db, UInt16 record) {
  const MemHandle h = PresentRecord(db, record);
  if (!h) return 0;
  const UInt32 size = MemHandleSize(h);
  return size > 0xFFFF ? 0xFFFF : static_cast<UInt16>(size);
}

// ------------------------------------------------------------------ heap --

int Heap::Create(FolderNames* names) {
  Destroy();
  block_ = MemHandleNew(kHeapBlockBytes);
  if (!block_) return 0;
  if (!TempDbCreate(&db_, names)) {
    MemHandleFree(block_);
    block_ = 0;
    return 0;
  }
  KeepLocked(block_);
  count_ = 0;
  places_.Clear();
  return 1;
}

void Heap::KeepLocked(MemHandle h) {
  // Only while every earlier block is held: a block's number is its place.
  if (blocks_.size() != held_.size()) return;
  auto* p = static_cast<UInt8*>(MemHandleLock(h));
  if (!p) return;
  try {
    held_.push_back(h);
    // The memory block is no record: it is written directly from the start.
    marked_.push_back(blocks_.empty() ? 1 : 0);
    blocks_.push_back(p);
    if (blocks_.size() == 1) markedPrefix_ = 1;
  } catch (const std::bad_alloc&) {
    // Not kept: that block and the later ones take the record calls.
    if (held_.size() > blocks_.size()) held_.pop_back();
    if (marked_.size() > blocks_.size()) marked_.pop_back();
    MemHandleUnlock(h);
  }
}

void Heap::Destroy() {
  for (const MemHandle h : held_) MemHandleUnlock(h);
  held_.clear();
  blocks_.clear();
  marked_.clear();
  markedPrefix_ = 0;
  if (block_) MemHandleFree(block_);
  block_ = 0;
  TempDbDelete(&db_);
  count_ = 0;
  places_.Clear();
}

HeapEntry Heap::ReadUnheld(UInt32 index) const {
  HeapEntry e;
  UInt8 b[8] = {};
  const UInt32 block = index / kHeapBlockEntries;
  const UInt32 offset = (index % kHeapBlockEntries) * 8;
  if (block == 0) {
    const auto* p = static_cast<const UInt8*>(MemHandleLock(block_));
    if (!p) return e;
    std::memcpy(b, p + offset, 8);
    MemHandleUnlock(block_);
  } else if (block - 1 <= 0xFFFF) {
    RecordRead(db_, static_cast<UInt16>(block - 1), offset, 8, b);
  }
  std::memcpy(&e.value, b, 4);
  std::memcpy(&e.key, b + 4, 4);
  return e;
}

void Heap::PutSlow(UInt32 index, HeapEntry e) {
  UInt8 b[8];
  std::memcpy(b, &e.value, 4);
  std::memcpy(b + 4, &e.key, 4);
  const UInt32 block = index / kHeapBlockEntries;
  const UInt32 offset = (index % kHeapBlockEntries) * 8;
  if (UInt8* held = Block(block)) {
    // A record goes through DmWrite, as any record write does.
    if (block == 0 || marked_[block]) {
      std::memcpy(held + offset, b, 8);
    } else if (DmWrite(held, offset, b, 8) == errNone) {
      marked_[block] = 1;
      while (markedPrefix_ < marked_.size() && marked_[markedPrefix_]) ++markedPrefix_;
    }
    places_.Note(e.value, index);
    return;
  }
  if (block == 0) {
    auto* p = static_cast<UInt8*>(MemHandleLock(block_));
    if (!p) return places_.TurnOff();
    std::memcpy(p + offset, b, 8);
    MemHandleUnlock(block_);
    places_.Note(e.value, index);
    return;
  }
  const UInt16 rec = static_cast<UInt16>(block - 1);
  const MemHandle h = PresentRecord(db_, rec);
  if (!h) return places_.TurnOff();
  void* p = MemHandleLock(h);
  if (!p) return places_.TurnOff();
  DmWrite(p, offset, b, 8);
  MemHandleUnlock(h);
  places_.Note(e.value, index);
}

void Heap::Write(UInt32 index, HeapEntry e) {
  Entering(e.value, index);
  Put(index, e);
}

UInt32 Heap::Holds(UInt32 value) const {
  const UInt32 i = places_.Place(value);
  return i >= 1 && i <= count_ && Read(i).value == value ? i : 0;
}

void Heap::Entering(UInt32 value, UInt32 index) {
  if (!places_.on()) return;
  const UInt32 at = Holds(value);
  if (at != 0 && at != index) places_.TurnOff();
}


int Heap::Push(UInt32 value, UInt32 key) {
  if (!valid()) return 0;
  const UInt32 next = count_ + 1;
  // Block r of the database holds entries 512(r + 1) ..; grow it by whole
  // 4096-byte records.
  const UInt32 blocksNeeded = next / kHeapBlockEntries;
  if (blocksNeeded > 0xFFFF) return 0;
  while (DmNumRecords(db_) < blocksNeeded) {
    UInt16 at = 0;
    const MemHandle h = DmNewRecord(db_, &at, kHeapBlockBytes);
    if (!h) return 0;
    DmReleaseRecord(db_, at, true);
    if (UInt32(at) + 1 == blocks_.size()) KeepLocked(h);
  }
  Entering(value, next);
  count_ = next;
  SiftUp(next, HeapEntry{value, key});
  return 1;
}

void Heap::Pop() {
  if (count_ == 0) return;
  const HeapEntry last = Read(count_);
  --count_;
  if (count_ > 0) SiftDown(1, last);
}

HeapEntry Heap::Top() const { return count_ ? Read(1) : HeapEntry{}; }

void Heap::ReplaceTop(UInt32 value, UInt32 key) {
  if (count_ == 0) {
    Push(value, key);
    return;
  }
  Entering(value, 1);
  SiftDown(1, HeapEntry{value, key});
}

void Heap::SiftUp(UInt32 index, HeapEntry e) {
  while (index >= 2) {
    const HeapEntry parent = Read(index / 2);
    if (parent.key <= e.key) break;
    Put(index, parent);
    index /= 2;
  }
  Put(index, e);
}

void Heap::SiftDown(UInt32 index, HeapEntry e) {
  // While every block up to the last entry is held and written directly
  // (the usual case), entries are reached by their addresses alone.
  const UInt32 lastBlock = count_ / kBlockEntries;
  if (lastBlock < blocks_.size() && lastBlock < markedPrefix_) {
    auto load = [](const UInt8* p) {
      HeapEntry h;
      std::memcpy(&h.value, p, 4);
      std::memcpy(&h.key, p + 4, 4);
      return h;
    };
    const UInt32 half = count_ / 2;
    auto sink = [&](auto at) {
      auto store = [&](UInt32 i, HeapEntry h) {
        UInt8* p = at(i);
        std::memcpy(p, &h.value, 4);
        std::memcpy(p + 4, &h.key, 4);
        places_.Note(h.value, i);
      };
      while (index <= half) {
        UInt32 child = index * 2;
        HeapEntry c = load(at(child));
        if (child + 1 <= count_) {
          // The right child only when its key is lower. Chosen by
          // arithmetic rather than a branch: which child is lower is a coin
          // toss that a branch would mispredict half the time.
          child += static_cast<UInt32>(load(at(child + 1)).key < c.key);
          c = load(at(child));
        }
        if (c.key > e.key) break;
        store(index, c);
        index = child;
      }
      store(index, e);
    };
    UInt8* const* blocks = blocks_.data();
    if (lastBlock == 0) {
      // A queue of fewer than 512 entries (most searches) lies in the first
      // block: an entry's address needs no look-up of its block.
      UInt8* const first = blocks[0];
      sink([first](UInt32 i) { return first + i * 8; });
    } else {
      sink([blocks](UInt32 i) { return blocks[i / kBlockEntries] + (i % kBlockEntries) * 8; });
    }
    return;
  }
  while (index <= count_ / 2) {
    UInt32 child = index * 2;
    HeapEntry c = Read(child);
    if (child + 1 <= count_) {
      const HeapEntry right = Read(child + 1);
      if (right.key < c.key) {
        child += 1;
        c = right;
      }
    }
    if (c.key > e.key) break;
    Put(index, c);
    index = child;
  }
  Put(index, e);
}

UInt32 Heap::Find(UInt32 value, UInt32 key) const {
  if (places_.on()) {
    const UInt32 at = Holds(value);
    return at != 0 && Read(at).key == key ? at : 0;
  }
  UInt32 i = 1;
  while (i >= 1 && i <= count_) {
    const HeapEntry e = Read(i);
    if (e.value == value && e.key == key) return i;
    if (e.key <= key && 2 * i <= count_) {
      i *= 2;
      continue;
    }
    // Next: the right sibling of the nearest left child on the way up.
    while (i > 1 && (i % 2 == 1 || i + 1 > count_)) i /= 2;
    if (i <= 1) return 0;
    ++i;
  }
  return 0;
}

UInt32 Heap::FindByValue(UInt32 value) const {
  if (places_.on()) return Holds(value);
  for (UInt32 i = 1; i <= count_; ++i) {
    if (Read(i).value == value) return i;
  }
  return 0;
}

void Heap::ChangeKey(UInt32 index, UInt32 key) {
  if (index < 1 || index > count_) return;
  HeapEntry e = Read(index);
  if (key == e.key) return;
  const bool up = key < e.key;
  e.key = key;
  if (up) {
    SiftUp(index, e);
  } else {
    SiftDown(index, e);
  }
}

void Heap::Rebuild() {
  for (UInt32 i = 2; i <= count_; ++i) SiftUp(i, Read(i));
}

}  // namespace maplib::route
