// The look-ups of the handle table (by data address, by owner and record
// index) answer from indexes kept beside the table. Random allocations,
// resizes, frees, attaches, removals (locked and not) and database deletions
// must leave them answering exactly as a scan of the table does.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "db/table.h"
#include "db_fixture.h"
#include "map/dm.h"
#include "map/mem.h"
#include "mem/handles.h"

namespace {

using maplib::EntryAt;
using maplib::HandleEntry;

MemHandle ScanRecord(int owner, UInt16 index) {
  for (int i = 1; i <= maplib::HighestEntry(); ++i) {
    const HandleEntry* e = EntryAt(static_cast<MemHandle>(i));
    if (e && e->inUse && e->owner == owner && e->index == index) return static_cast<MemHandle>(i);
  }
  return 0;
}

MemHandle ScanData(const void* p) {
  for (int i = 1; i <= maplib::HighestEntry(); ++i) {
    const HandleEntry* e = EntryAt(static_cast<MemHandle>(i));
    if (e && e->inUse && e->data == p) return static_cast<MemHandle>(i);
  }
  return 0;
}

// Every in-use entry is found by its data and its (owner, index) as the
// scan finds it, and a few keys that name nothing are not found.
void ExpectIndexesMatchScan(const std::vector<int>& owners) {
  for (int i = 1; i <= maplib::HighestEntry(); ++i) {
    const HandleEntry* e = EntryAt(static_cast<MemHandle>(i));
    if (!e || !e->inUse) continue;
    ASSERT_EQ(maplib::FindHandleByData(e->data), ScanData(e->data)) << "entry " << i;
    ASSERT_EQ(maplib::FindRecordHandle(e->owner, e->index), ScanRecord(e->owner, e->index)) << "entry " << i;
  }
  for (int owner : owners) {
    for (UInt16 index : {UInt16{0}, UInt16{1}, UInt16{7}, UInt16{40}, maplib::kUnattachedIndex}) {
      ASSERT_EQ(maplib::FindRecordHandle(owner, index), ScanRecord(owner, index))
          << "owner " << owner << " index " << index;
    }
  }
}

class HandleIndex : public dbtest::DbFixture {};

TEST_F(HandleIndex, LookUpsMatchAScanThroughRandomOperations) {
  std::mt19937 rng(5);
  auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
  std::vector<DmOpenRef> dbs;
  std::vector<int> owners;
  for (const char* name : {"IndexA", "IndexB"}) {
    ASSERT_EQ(DmCreateDatabase(0, name, kCreatorQarn, kTypeScratch, false), 0);
    DmOpenRef db = DmOpenDatabase(0, DmFindDatabase(0, name), dmModeReadWrite);
    ASSERT_NE(db, nullptr);
    dbs.push_back(db);
    owners.push_back(maplib::SlotNumber(maplib::SlotFromRef(db)));
  }
  std::vector<MemHandle> chunks;                   // free-standing
  std::vector<std::pair<MemHandle, DmOpenRef>> waiting;  // DmNewHandle, not attached
  std::vector<MemHandle> locked;                   // handles this test holds locked
  for (int step = 0; step < 3000; ++step) {
    DmOpenRef db = dbs[pick(dbs.size())];
    const UInt16 count = DmNumRecords(db);
    switch (rng() % 9) {
      case 0:
        if (MemHandle h = MemHandleNew(static_cast<UInt32>(rng() % 64))) chunks.push_back(h);
        break;
      case 1:
        if (!chunks.empty()) {
          const std::size_t i = pick(chunks.size());
          MemHandleFree(chunks[i]);
          chunks.erase(chunks.begin() + static_cast<std::ptrdiff_t>(i));
        }
        break;
      case 2:  // growing past the capacity moves the data
        if (!chunks.empty()) MemHandleResize(chunks[pick(chunks.size())], static_cast<UInt32>(rng() % 200));
        break;
      case 3: {
        UInt16 at = 0;
        if (DmNewRecord(db, &at, static_cast<UInt32>(rng() % 32))) DmReleaseRecord(db, at, true);
        break;
      }
      case 4:
        if (MemHandle h = DmNewHandle(db, 8)) waiting.push_back({h, db});
        break;
      case 5:  // attach a waiting chunk or a free-standing one
        if (!waiting.empty() && rng() % 2) {
          const std::size_t i = pick(waiting.size());
          UInt16 at = 0;
          DmAttachRecord(waiting[i].second, &at, waiting[i].first, nullptr);
          waiting.erase(waiting.begin() + static_cast<std::ptrdiff_t>(i));
        } else if (!chunks.empty()) {
          const std::size_t i = pick(chunks.size());
          UInt16 at = 0;
          if (DmAttachRecord(db, &at, chunks[i], nullptr) == errNone)
            chunks.erase(chunks.begin() + static_cast<std::ptrdiff_t>(i));
        }
        break;
      case 6:  // removal: later records move down; a locked one becomes a chunk
        if (count) DmRemoveRecord(db, static_cast<UInt16>(pick(count)));
        break;
      case 7:
        if (count) {
          const MemHandle h = DmQueryRecord(db, static_cast<UInt16>(pick(count)));
          if (h && MemHandleLock(h)) locked.push_back(h);
        }
        break;
      case 8:
        if (count) DmResizeRecord(db, static_cast<UInt16>(pick(count)), static_cast<UInt32>(rng() % 300));
        break;
    }
    ExpectIndexesMatchScan(owners);
    if (::testing::Test::HasFatalFailure()) return;
  }
  // Closing and deleting: locked records stay as chunks of their holders.
  for (DmOpenRef db : dbs) {
    LocalID id = 0;
    DmOpenDatabaseInfo(db, &id, nullptr, nullptr, nullptr, nullptr);
    DmCloseDatabase(db);
    DmDeleteDatabase(0, id);
    ExpectIndexesMatchScan(owners);
  }
  for (MemHandle h : locked) {
    MemHandleUnlock(h);
    MemHandleFree(h);
  }
  for (MemHandle h : chunks) MemHandleFree(h);
  for (const auto& w : waiting) MemHandleFree(w.first);
  ExpectIndexesMatchScan(owners);
}

}  // namespace
