// CDExtMem: the library's growable byte buffer. The name-list queries fill a
// caller-owned CDExtMem with runs of NUL-terminated names; the handheld
// program keeps three of them for Find's state, town and ZIP lists.
//
// Sizes are 16-bit: a buffer holds at most 65535 bytes. An operation that
// would take the buffer past that returns false and leaves it as it was.
// The block lives on the ordinary heap and is freed only by the destructor,
// so a buffer the library filled is released by destroying the object.
// The object owns its block and cannot be copied.
//
// Thread use: each object belongs to one thread at a time; the calls take the
// library lock only because they are exported entry points.
#pragma once

#include <cstdint>

#include "map/api.h"

class MAP_API CDExtMem {
 public:
  // A non-zero initial size allocates a block of that size at once.
  explicit CDExtMem(std::uint16_t initialSize = 0);
  ~CDExtMem();
  CDExtMem(const CDExtMem&) = delete;
  CDExtMem& operator=(const CDExtMem&) = delete;

  // Replaces the content with the n bytes at data. When n exceeds the
  // capacity the block is replaced by one of exactly n bytes. False when no
  // memory, or when no block exists (n = 0 on a fresh buffer).
  bool SetData(const void* data, std::uint16_t n);
  // The same, taking the address of a pointer to the bytes: the bytes that
  // *data points to are copied.
  bool SetData(const std::uint8_t* const* data, std::uint16_t n);

  // Inserts one byte at pos (a position at or beyond the bytes in use means
  // the end). Appending into a full block grows it to 100 bytes beyond the
  // bytes in use; inserting before the end copies into a fresh block.
  bool Insert(std::uint16_t pos, std::uint8_t byte);
  // Inserts n bytes at pos. Appending into a block too small grows it to
  // exactly the size needed.
  bool Insert(std::uint16_t pos, const void* data, std::uint16_t n);
  // Inserts the bytes of an 8-bit text without its terminator.
  bool Insert(std::uint16_t pos, const char* text);

  // Removes up to n bytes from pos; false when pos is not inside the bytes
  // in use.
  bool Delete(std::uint16_t pos, std::uint16_t n);

  // Forgets the content; the block and its capacity stay.
  void Empty();

  // The capacity (the size of the block), not the bytes in use. Callers
  // that append pass it as the position, which Insert treats as the end.
  std::uint16_t GetLength() const;

  // The block's address, null before the first allocation.
  std::uint8_t* LockBuffer();
  std::uint8_t* GetBuffer();
  // Does nothing; kept so callers can pair it with LockBuffer.
  void UnlockBuffer();

 private:
  friend struct CDExtMemPeek;  // lets tests see the bytes in use
  bool CreateBuffer(std::uint16_t size);
  bool Rebuild(std::uint32_t newCapacity, std::uint16_t pos, const std::uint8_t* data, std::uint16_t n);

  std::uint8_t* buffer_ = nullptr;
  std::uint16_t capacity_ = 0;
  std::uint16_t length_ = 0;
};
