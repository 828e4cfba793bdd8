// Memory handles: the handle table that stands in for the handheld's memory
// manager. A handle is a 16-bit entry number (0 = none). The table grows by
// 1000 entries up to 32000. A handle is valid while its entry is in use and,
// for a record, while its index is below its database's record count; every
// call that takes a handle checks that first. Memory of a locked handle keeps
// its address until MemHandleResize must move it to grow.
//
// Every call takes the library lock; the handle calls set the last error
// (DmGetLastErr) to 0 on entry and to their code on failure.
#pragma once

#include "map/types.h"

// A free-standing zero-filled chunk. 0 with 258 when the table is full or no
// memory is left.
MAP_API MemHandle MemHandleNew(UInt32 size);
// Adds one to the lock count and returns the data; null for an invalid handle.
MAP_API MemPtr MemHandleLock(MemHandle h);
// Subtracts one from the lock count. 259 for an invalid handle or one that is
// not locked (the count never goes below 0).
MAP_API Err MemHandleUnlock(MemHandle h);
// Frees the chunk. 259 invalid, 257 locked (the data is kept).
MAP_API Err MemHandleFree(MemHandle h);
// The chunk's size; 0 for an invalid handle.
MAP_API UInt32 MemHandleSize(MemHandle h);
// Resizes a chunk; new bytes are zero. Growing may move the data; 513 when no
// memory (the old data stays). Marks a record and its database changed.
// 259 invalid.
MAP_API Err MemHandleResize(MemHandle h, UInt32 newSize);
// Zero-filled memory outside the handle table; null when none is left.
MAP_API MemPtr MemPtrNew(UInt32 size);
// Frees memory from MemPtrNew. 259 for any other address (nothing freed);
// null is accepted.
MAP_API Err MemChunkFree(MemPtr p);
// The lowest handle in use whose data begins at `p`; 0 when none.
MAP_API MemHandle MemPtrRecoverHandle(MemPtr p);
// Copy (overlap allowed) and fill; a count of 0 or below does nothing.
MAP_API Err MemMove(void* dst, const void* src, Int32 count);
MAP_API Err MemSet(void* dst, Int32 count, UInt8 value);
// The number of memory cards: 1.
MAP_API UInt16 MemNumCards();
