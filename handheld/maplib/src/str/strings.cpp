// The handheld string calls on 8-bit text, and the small text helpers.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/lock.h"
#include "map/str.h"

namespace {

// The size counts the terminator, so Left returns at most 255 characters.
constexpr std::size_t kLeftBuffer = 256;
constexpr std::size_t kFormatBuffer = 136;

// Left and StrFormatF return pointers into these per-thread buffers: the caller must not free
// them, and the next call of the same function on that thread overwrites the text.
thread_local char t_left[kLeftBuffer];
thread_local char t_format[kFormatBuffer];

// Only ASCII A to Z change; bytes from 128 up are compared as they stand, whatever the locale.
unsigned char Fold(unsigned char c) { return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a') : c; }

// Byte-wise comparison of at most n bytes (n < 0: no limit); the result is
// the difference of the first differing bytes, so it always fits 16 bits.
Int16 Compare(const Char* a, const Char* b, Int32 n, bool fold) {
  // A null sorts before any string, even an empty one, and two nulls are equal: null against ""
  // gives 0 - 1 = -1.
  if (!a || !b) return static_cast<Int16>((a ? 1 : 0) - (b ? 1 : 0));
  for (Int32 i = 0; n < 0 || i < n; ++i) {
    // Taken as unsigned, bytes from 128 up sort after the ASCII letters even where char is signed.
    unsigned char ca = static_cast<unsigned char>(a[i]);
    unsigned char cb = static_cast<unsigned char>(b[i]);
    if (fold) {
      ca = Fold(ca);
      cb = Fold(cb);
    }
    if (ca != cb) return static_cast<Int16>(int{ca} - int{cb});
    // The bytes are equal here, so a zero ends both strings at once. A shorter string already
    // differs at its terminator: "ab" against "abc" gives 0 - 99 = -99.
    if (ca == 0) break;
  }
  return 0;
}

}  // namespace

MAP_API Int16 StrLen(const Char* s) {
  MAP_LOCK();
  return s ? static_cast<Int16>(std::strlen(s)) : 0;
}

MAP_API Char* StrCopy(Char* dst, const Char* src) {
  MAP_LOCK();
  // The extra byte carries the terminator, and memmove lets the two strings overlap. If either
  // pointer is null, dst stays as it was.
  if (dst && src) std::memmove(dst, src, std::strlen(src) + 1);
  return dst;
}

MAP_API Char* StrNCopy(Char* dst, const Char* src, Int16 n) {
  MAP_LOCK();
  if (!dst || !src || n <= 0) return dst;
  // Exactly n bytes are written: with n = 4, "ab" is padded with two zeros, while "abcd" fills all
  // four and gets no terminator. SafeStrNCopy is the variant that terminates.
  std::strncpy(dst, src, static_cast<std::size_t>(n));
  return dst;
}

MAP_API Char* StrCat(Char* dst, const Char* src) {
  MAP_LOCK();
  if (dst && src) std::strcat(dst, src);
  return dst;
}

MAP_API Int16 StrCompare(const Char* a, const Char* b) {
  MAP_LOCK();
  return Compare(a, b, -1, false);
}

MAP_API Int16 StrNCompare(const Char* a, const Char* b, Int32 n) {
  MAP_LOCK();
  // A count of zero or less must stop here, because Compare takes a negative n to mean no limit.
  return n <= 0 ? 0 : Compare(a, b, n, false);
}

MAP_API Int16 StrCaselessCompare(const Char* a, const Char* b) {
  MAP_LOCK();
  return Compare(a, b, -1, true);
}

MAP_API Int16 StrNCaselessCompare(const Char* a, const Char* b, Int32 n) {
  MAP_LOCK();
  return n <= 0 ? 0 : Compare(a, b, n, true);
}

MAP_API Char* StrChr(const Char* s, int c) {
  MAP_LOCK();
  return s ? const_cast<Char*>(std::strchr(s, static_cast<char>(c))) : nullptr;
}

MAP_API Char* StrStr(const Char* s, const Char* t) {
  MAP_LOCK();
  return (s && t) ? const_cast<Char*>(std::strstr(s, t)) : nullptr;
}

MAP_API Int16 StrPrintF(Char* dst, const Char* format, ...) {
  MAP_LOCK();
  if (!dst || !format) return 0;
  va_list args;
  va_start(args, format);
  int n = std::vsprintf(dst, format, args);
  va_end(args);
  return static_cast<Int16>(n < 0 ? 0 : n);
}

MAP_API Char* StrFormatF(const Char* format, ...) {
  MAP_LOCK();
  // Emptied first, so that a null format yields an empty string and not the text of the previous
  // call.
  t_format[0] = 0;
  if (!format) return t_format;
  va_list args;
  va_start(args, format);
  std::vsnprintf(t_format, kFormatBuffer, format, args);
  va_end(args);
  return t_format;
}

MAP_API Char* SafeStrNCopy(Char* dst, const Char* src, Int16 n) {
  MAP_LOCK();
  if (!dst || n <= 0) return nullptr;
  if (!src) {
    dst[0] = 0;
    return nullptr;
  }
  std::strncpy(dst, src, static_cast<std::size_t>(n));
  // The last byte is given up to the terminator: with n = 4, "abcdef" becomes "abc".
  dst[n - 1] = 0;
  return nullptr;
}

MAP_API Boolean StringIsEmpty(const Char* s) {
  MAP_LOCK();
  if (!s) return 1;
  for (; *s; ++s) {
    switch (*s) {
      case ' ': case '\t': case '\n': case '\v': case '\f': case '\r':
        // This continues the for loop, not the switch; text made of whitespace alone therefore
        // reaches the end and counts as empty.
        continue;
      default:
        return 0;
    }
  }
  return 1;
}

MAP_API Char* Left(const Char* s, Int16 n) {
  MAP_LOCK();
  std::size_t i = 0;
  if (s && n > 0) {
    std::size_t limit = static_cast<std::size_t>(n) < kLeftBuffer - 1 ? static_cast<std::size_t>(n) : kLeftBuffer - 1;
    for (; i < limit && s[i]; ++i) t_left[i] = s[i];
  }
  // Here i is the number of characters copied, 0 for a null s or an n of zero or less. With n =
  // 300 and a long s it is 255, the last index of the buffer.
  t_left[i] = 0;
  return t_left;
}
