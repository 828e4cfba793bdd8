/*
 * Bounded copies into fixed-width route text fields. Each copy stops at a zero or after cap - 1
 * characters and then zeroes the remainder, so a written field is terminated and keeps nothing of
 * its former text.
 */
#include "routetext.h"

namespace route_internal {

std::size_t TextLen(const RouteChar* s) {
  if (!s) return 0;
  std::size_t n = 0;
  while (s[n]) ++n;
  return n;
}

void CopyText(RouteChar* out, std::size_t cap, const RouteChar* src) {
  if (!out || cap == 0) return;
  std::size_t i = 0;
  if (src) {
    for (; i + 1 < cap && src[i]; ++i) out[i] = src[i];
  }
  for (; i < cap; ++i) out[i] = 0;
}

void CopyAscii(RouteChar* out, std::size_t cap, const char* src) {
  if (!out || cap == 0) return;
  std::size_t i = 0;
  if (src) {
    for (; i + 1 < cap && src[i]; ++i) out[i] = static_cast<RouteChar>(static_cast<unsigned char>(src[i]));
  }
  for (; i < cap; ++i) out[i] = 0;
}

void CopyImageText(RouteChar* out, std::size_t cap, const std::uint8_t* field, std::size_t maxChars) {
  if (!out || cap == 0) return;
  std::size_t i = 0;
  // Both limits are tested before field[i], so a full field with no terminator is not read past
  // maxChars.
  for (; i < maxChars && i + 1 < cap && field[i]; ++i) out[i] = static_cast<RouteChar>(field[i]);
  for (; i < cap; ++i) out[i] = 0;
}

}  // namespace route_internal
