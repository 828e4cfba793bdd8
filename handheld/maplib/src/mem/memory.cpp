// The exported memory calls over the handle table.
#include <cstdlib>
#include <cstring>
#include <unordered_set>

#include "core/dmerror.h"
#include "core/lock.h"
#include "map/mem.h"
#include "mem/handles.h"

namespace {
// Blocks from MemPtrNew, so that MemChunkFree frees nothing else.
std::unordered_set<void*> g_pointers;
}  // namespace

using maplib::SetDmLastErr;

// A null result and memErrNotEnoughSpace go together, so a caller may test either one.
MAP_API MemHandle MemHandleNew(UInt32 size) {
  MAP_LOCK();
  SetDmLastErr(errNone);
  MemHandle h = maplib::NewEntry(size, maplib::kNoDatabase, 0);
  if (!h) SetDmLastErr(memErrNotEnoughSpace);
  return h;
}

MAP_API MemPtr MemHandleLock(MemHandle h) {
  MAP_LOCK();
  SetDmLastErr(errNone);
  maplib::HandleEntry* e = maplib::ValidEntry(h);
  // A count of 65535 is refused like a bad handle, so one more lock can never push it past 0xFFFF.
  // Each lock that succeeds needs its own MemHandleUnlock before MemHandleFree will accept the
  // handle.
  if (!e || e->lockCount == 0xFFFF) {
    SetDmLastErr(memErrInvalidParam);
    return nullptr;
  }
  ++e->lockCount;
  return e->data;
}

MAP_API Err MemHandleUnlock(MemHandle h) {
  MAP_LOCK();
  SetDmLastErr(errNone);
  maplib::HandleEntry* e = maplib::ValidEntry(h);
  // An unlock without a lock is refused rather than wrapping the count.
  if (!e || e->lockCount == 0) {
    SetDmLastErr(memErrInvalidParam);
    return memErrInvalidParam;
  }
  --e->lockCount;
  return errNone;
}

MAP_API Err MemHandleFree(MemHandle h) {
  MAP_LOCK();
  SetDmLastErr(errNone);
  maplib::HandleEntry* e = maplib::ValidEntry(h);
  // The entry is tested before its count is read. A block locked twice gives memErrChunkLocked and
  // stays as it is until both locks are undone.
  Err err = !e ? memErrInvalidParam : e->lockCount ? memErrChunkLocked : errNone;
  if (err) {
    SetDmLastErr(err);
    return err;
  }
  maplib::ReleaseEntry(h);
  return errNone;
}

MAP_API UInt32 MemHandleSize(MemHandle h) {
  MAP_LOCK();
  // The last error is left as it was, so a result of 0 may mean an invalid handle or an empty
  // block.
  maplib::HandleEntry* e = maplib::ValidEntry(h);
  return e ? e->size : 0;
}

MAP_API Err MemHandleResize(MemHandle h, UInt32 newSize) {
  MAP_LOCK();
  SetDmLastErr(errNone);
  Err err = maplib::ValidEntry(h) ? maplib::ResizeEntry(h, newSize) : memErrInvalidParam;
  SetDmLastErr(err);
  return err;
}

MAP_API MemPtr MemPtrNew(UInt32 size) {
  MAP_LOCK();
  // Size 0 still takes one byte, so null means only that memory is short. The block starts zeroed.
  void* p = std::calloc(size ? size : 1, 1);
  if (p) g_pointers.insert(p);
  return p;
}

MAP_API Err MemChunkFree(MemPtr p) {
  MAP_LOCK();
  if (!p) return errNone;
  // Erasing before freeing means a second free of the same pointer finds no entry and gets
  // memErrInvalidParam.
  if (!g_pointers.erase(p)) return memErrInvalidParam;
  std::free(p);
  return errNone;
}

MAP_API MemHandle MemPtrRecoverHandle(MemPtr p) {
  MAP_LOCK();
  return maplib::FindHandleByData(p);
}

MAP_API Err MemMove(void* dst, const void* src, Int32 count) {
  MAP_LOCK();
  // The areas may overlap. A null pointer or a count of zero or less moves nothing and still
  // returns errNone.
  if (dst && src && count > 0) std::memmove(dst, src, static_cast<std::size_t>(count));
  return errNone;
}

MAP_API Err MemSet(void* dst, Int32 count, UInt8 value) {
  MAP_LOCK();
  if (dst && count > 0) std::memset(dst, value, static_cast<std::size_t>(count));
  return errNone;
}

MAP_API UInt16 MemNumCards() {
  MAP_LOCK();
  return 1;
}
