// Global memory blocks: the movable blocks that the desktop code hands
// between functions (bitmap information and bits among them).
//
// A handle names a block allocated by GlobalAlloc; GlobalLock gives its
// bytes (they do not move here), GlobalFree frees it. Handles are checked:
// GlobalLock, GlobalSize and GlobalFree of a handle that is not a live block
// answer null, 0 and the handle itself (failure), never a crash.
#pragma once

#include <cstddef>

#include "platform/wintypes.h"

struct HGLOBAL__;
using HGLOBAL = HGLOBAL__*;
using SIZE_T = std::size_t;

constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;
constexpr UINT GPTR = GMEM_FIXED | GMEM_ZEROINIT;

// A block of `bytes` (zeroed with GMEM_ZEROINIT); null when it cannot be had.
// A block of 0 bytes is a valid block.
HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
// The block's bytes, or null for a handle that is not a live block.
void* GlobalLock(HGLOBAL block);
// TRUE while the block is still locked by another GlobalLock, as the
// platform counts; FALSE otherwise.
BOOL GlobalUnlock(HGLOBAL block);
// The block's size in bytes; 0 for a handle that is not a live block.
SIZE_T GlobalSize(HGLOBAL block);
// Frees the block; null on success, the handle when it is not a live block.
HGLOBAL GlobalFree(HGLOBAL block);
