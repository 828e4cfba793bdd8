// Global memory blocks over a table of live blocks, so that a stale or
// foreign handle is refused rather than followed.
#include "platform/globalmem.h"

#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_map>

namespace {

struct Block {
  unsigned char* bytes;
  SIZE_T size;
  UINT locks;
};

struct Table {
  std::mutex lock;
  std::unordered_map<HGLOBAL, Block> blocks;
  std::uintptr_t next = 0x1000;
};

Table& Blocks() {
  static Table table;
  return table;
}

}  // namespace

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes) {
  auto* bytesPtr = new (std::nothrow) unsigned char[bytes == 0 ? 1 : bytes];
  if (bytesPtr == nullptr) return nullptr;
  if (flags & GMEM_ZEROINIT) std::memset(bytesPtr, 0, bytes == 0 ? 1 : bytes);
  Table& t = Blocks();
  std::lock_guard<std::mutex> hold(t.lock);
  // Handles are numbers of their own, never the block's address, and are
  // not reused.
  t.next += 0x10;
  HGLOBAL h = reinterpret_cast<HGLOBAL>(t.next);
  t.blocks[h] = Block{bytesPtr, bytes, 0};
  return h;
}

void* GlobalLock(HGLOBAL block) {
  Table& t = Blocks();
  std::lock_guard<std::mutex> hold(t.lock);
  auto it = t.blocks.find(block);
  if (it == t.blocks.end()) return nullptr;
  ++it->second.locks;
  return it->second.bytes;
}

BOOL GlobalUnlock(HGLOBAL block) {
  Table& t = Blocks();
  std::lock_guard<std::mutex> hold(t.lock);
  auto it = t.blocks.find(block);
  if (it == t.blocks.end() || it->second.locks == 0) return FALSE;
  return --it->second.locks > 0 ? TRUE : FALSE;
}

SIZE_T GlobalSize(HGLOBAL block) {
  Table& t = Blocks();
  std::lock_guard<std::mutex> hold(t.lock);
  auto it = t.blocks.find(block);
  return it == t.blocks.end() ? 0 : it->second.size;
}

HGLOBAL GlobalFree(HGLOBAL block) {
  Table& t = Blocks();
  std::lock_guard<std::mutex> hold(t.lock);
  auto it = t.blocks.find(block);
  if (it == t.blocks.end()) return block;
  delete[] it->second.bytes;
  t.blocks.erase(it);
  return nullptr;
}
