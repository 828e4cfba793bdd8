// Conversions at the edge between 8-bit and wide text.
#include <cstddef>

#include "core/lock.h"
#include "map/str.h"

namespace {

// Converts between 8-bit and wide text one unit at a time, with no code page. The
// pointer-returning calls write into per-thread rings, so the caller frees nothing, but a result
// lasts only until the same thread's twentieth further call in that direction. The copying calls
// write to the caller's buffer instead.
constexpr int kRingSlots = 20;
// Longer text is cut to 255 characters plus the terminating zero.
constexpr std::size_t kSlotChars = 256;

// Per thread, so that one thread's conversions never overwrite another's.
thread_local WChar t_wide_ring[kRingSlots][kSlotChars];
thread_local char t_narrow_ring[kRingSlots][kSlotChars];
// Starting at the last slot makes the first call step to slot 0.
thread_local int t_wide_index = kRingSlots - 1;
thread_local int t_narrow_index = kRingSlots - 1;

template <typename C>
WChar* WidenIntoRing(const C* s) {
  if (!s) return nullptr;
  t_wide_index = (t_wide_index + 1) % kRingSlots;
  WChar* out = t_wide_ring[t_wide_index];
  std::size_t i = 0;
  // Without the unsigned char step a negative char would sign-extend: 0xE9 must give 0x00E9, not
  // 0xFFE9.
  for (; i + 1 < kSlotChars && s[i]; ++i) out[i] = static_cast<WChar>(static_cast<unsigned char>(s[i]));
  out[i] = 0;
  return out;
}

// No length limit here: out must have room for the whole text and its zero.
template <typename C>
void WidenCopy(const C* s, WChar* out) {
  if (!s || !out) return;
  std::size_t i = 0;
  for (; s[i]; ++i) out[i] = static_cast<WChar>(static_cast<unsigned char>(s[i]));
  out[i] = 0;
}

template <typename C>
void NarrowCopy(const WChar* s, C* out) {
  if (!s || !out) return;
  std::size_t i = 0;
  for (; s[i]; ++i) out[i] = static_cast<C>(s[i] & 0xFF);
  out[i] = 0;
}

}  // namespace

MAP_API WChar* CharPtr2TCharPtr(const char* s) {
  MAP_LOCK();
  return WidenIntoRing(s);
}

MAP_API WChar* CharPtr2TCharPtr(const unsigned char* s) {
  MAP_LOCK();
  return WidenIntoRing(s);
}

MAP_API char* TCharPtr2CharPtr(const WChar* s) {
  MAP_LOCK();
  if (!s) return nullptr;
  t_narrow_index = (t_narrow_index + 1) % kRingSlots;
  char* out = t_narrow_ring[t_narrow_index];
  std::size_t i = 0;
  for (; i + 1 < kSlotChars && s[i]; ++i) out[i] = static_cast<char>(s[i] & 0xFF);
  out[i] = 0;
  return out;
}

MAP_API void CopyCharsToWChars(const char* s, WChar* out) {
  MAP_LOCK();
  WidenCopy(s, out);
}

MAP_API void CopyCharsToWChars(const unsigned char* s, WChar* out) {
  MAP_LOCK();
  WidenCopy(s, out);
}

MAP_API void CopyWCharsToChars(const WChar* s, char* out) {
  MAP_LOCK();
  NarrowCopy(s, out);
}

MAP_API void CopyWCharsToChars(const WChar* s, unsigned char* out) {
  MAP_LOCK();
  NarrowCopy(s, out);
}
