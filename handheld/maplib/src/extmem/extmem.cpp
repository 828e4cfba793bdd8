/*
 * Keeps a growable run of bytes in one malloc block: capacity_ is the bytes allocated, length_ the
 * bytes in use, both held to 16 bits. SetData replaces the content through CreateBuffer, while
 * Insert appends in place when there is room and otherwise goes through Rebuild. Some overloads
 * take the lock and call others that take it again, so MAP_LOCK has to allow nesting on one
 * thread.
 */
#include "map/extmem.h"

#include <cstdlib>
#include <cstring>

#include "core/lock.h"

namespace {
constexpr std::uint32_t kMaxSize = 0xFFFF;
}

CDExtMem::CDExtMem(std::uint16_t initialSize) {
  MAP_LOCK();
  if (initialSize != 0) CreateBuffer(initialSize);
}

CDExtMem::~CDExtMem() {
  MAP_LOCK();
  capacity_ = 0;
  length_ = 0;
  std::free(buffer_);
  buffer_ = nullptr;
}

// Makes sure the block holds at least size bytes. A new block does not keep
// the old content: its callers set the content next.
bool CDExtMem::CreateBuffer(std::uint16_t size) {
  if (buffer_ && capacity_ >= size) return true;
  // malloc(0) may return null, which would look like a failed allocation, so at least one byte is
  // requested.
  auto* fresh = static_cast<std::uint8_t*>(std::malloc(size ? size : 1));
  if (!fresh) return false;
  std::free(buffer_);
  buffer_ = fresh;
  capacity_ = size;
  return true;
}

bool CDExtMem::SetData(const void* data, std::uint16_t n) {
  MAP_LOCK();
  if (n > capacity_ && !CreateBuffer(n)) return false;
  // Zero bytes on an object without a block fail here; with a block they just set length_ to 0.
  if (!buffer_) return false;
  if (n) {
    if (!data) return false;
    std::memmove(buffer_, data, n);
  }
  length_ = n;
  return true;
}

bool CDExtMem::SetData(const std::uint8_t* const* data, std::uint16_t n) {
  MAP_LOCK();
  if (!data) return false;
  return SetData(static_cast<const void*>(*data), n);
}

// Copies the content into a fresh block of newCapacity bytes with the n
// bytes of data placed at min(pos, length). The object is untouched on
// failure.
bool CDExtMem::Rebuild(std::uint32_t newCapacity, std::uint16_t pos, const std::uint8_t* data, std::uint16_t n) {
  // With length 5, pos 2 and n 3, the new run takes bytes 2-4 and old bytes 2-4 land at 5-7. The
  // caller must pass a newCapacity from length_ + n to kMaxSize, as nothing is checked here.
  const std::uint16_t at = pos < length_ ? pos : length_;
  auto* fresh = static_cast<std::uint8_t*>(std::malloc(newCapacity ? newCapacity : 1));
  if (!fresh) return false;
  if (at) std::memcpy(fresh, buffer_, at);
  if (n) std::memcpy(fresh + at, data, n);
  if (length_ > at) std::memcpy(fresh + at + n, buffer_ + at, length_ - at);
  std::free(buffer_);
  buffer_ = fresh;
  capacity_ = static_cast<std::uint16_t>(newCapacity);
  length_ = static_cast<std::uint16_t>(length_ + n);
  return true;
}

bool CDExtMem::Insert(std::uint16_t pos, std::uint8_t byte) {
  MAP_LOCK();
  const std::uint32_t need = std::uint32_t{length_} + 1;
  if (need > kMaxSize) return false;
  // The test is strict: at length 98 of 100 the byte is appended, at 99 the block is rebuilt with
  // 199 bytes.
  if (buffer_ && need < capacity_ && pos >= length_) {
    buffer_[length_++] = byte;
    return true;
  }
  std::uint32_t grown = std::uint32_t{length_} + 100;
  if (grown < capacity_) grown = capacity_;
  if (grown > kMaxSize) grown = kMaxSize;  // still room for the byte: need <= kMaxSize
  return Rebuild(grown, pos, &byte, 1);
}

bool CDExtMem::Insert(std::uint16_t pos, const void* data, std::uint16_t n) {
  MAP_LOCK();
  const std::uint32_t need = std::uint32_t{length_} + n;
  if (need > kMaxSize) return false;
  if (n && !data) return false;
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  if (buffer_ && capacity_ > need && pos >= length_) {
    if (n) std::memmove(buffer_ + length_, bytes, n);
    length_ = static_cast<std::uint16_t>(need);
    return true;
  }
  if (n == 0) return true;
  // The run may lie inside our own block; copy it out before the block goes.
  if (n && buffer_ && bytes >= buffer_ && bytes < buffer_ + capacity_) {
    std::uint8_t* copy = static_cast<std::uint8_t*>(std::malloc(n));
    if (!copy) return false;
    std::memcpy(copy, bytes, n);
    const bool ok = Rebuild(capacity_ > need ? capacity_ : need, pos, copy, n);
    std::free(copy);
    return ok;
  }
  return Rebuild(capacity_ > need ? capacity_ : need, pos, bytes, n);
}

bool CDExtMem::Insert(std::uint16_t pos, const char* text) {
  MAP_LOCK();
  if (!text) return false;
  const std::size_t len = std::strlen(text);
  // Checked before the cast, which would cut a longer length to its low 16 bits.
  if (len > kMaxSize) return false;
  return Insert(pos, static_cast<const void*>(text), static_cast<std::uint16_t>(len));
}

bool CDExtMem::Delete(std::uint16_t pos, std::uint16_t n) {
  MAP_LOCK();
  if (pos >= length_) return false;
  // Length 10, pos 7, n 5: n becomes 3, nothing is left to move and the length drops to 7.
  if (n > length_ - pos) n = static_cast<std::uint16_t>(length_ - pos);
  std::memmove(buffer_ + pos, buffer_ + pos + n, length_ - pos - n);
  length_ = static_cast<std::uint16_t>(length_ - n);
  return true;
}

void CDExtMem::Empty() {
  MAP_LOCK();
  length_ = 0;
}

// Reports capacity_, so Empty and Delete do not change the result.
std::uint16_t CDExtMem::GetLength() const {
  MAP_LOCK();
  return capacity_;
}

// The pointer holds only until SetData or Insert replaces the block, or the object is destroyed.
std::uint8_t* CDExtMem::LockBuffer() {
  MAP_LOCK();
  return buffer_;
}

std::uint8_t* CDExtMem::GetBuffer() {
  MAP_LOCK();
  return buffer_;
}

void CDExtMem::UnlockBuffer() { MAP_LOCK(); }
