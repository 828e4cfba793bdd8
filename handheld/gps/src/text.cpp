#include "text.h"

#include <climits>
#include <cstdarg>
#include <cstdio>

namespace ztgps {

std::size_t TextLength(const char* s) {
  std::size_t n = 0;
  if (s) while (s[n]) ++n;
  return n;
}

std::size_t TextCopy(char* dst, std::size_t size, const char* src) {
  if (!dst || size == 0) return 0;
  std::size_t n = 0;
  if (src) {
    while (src[n] && n + 1 < size) {
      dst[n] = src[n];
      ++n;
    }
  }
  dst[n] = 0;
  return n;
}

std::size_t TextAppend(char* dst, std::size_t size, const char* src) {
  if (!dst || size == 0) return 0;
  std::size_t n = 0;
  while (n < size && dst[n]) ++n;
  if (n == size) {  // not terminated within its size: end it at the last byte
    dst[size - 1] = 0;
    return size - 1;
  }
  return n + TextCopy(dst + n, size - n, src);
}

const char* TextFindChar(const char* s, char c) {
  if (!s || c == 0) return nullptr;
  for (; *s; ++s) {
    if (*s == c) return s;
  }
  return nullptr;
}

int NarrowFormat(char* dst, std::size_t size, const char* format, ...) {
  if (!dst || size == 0) return 0;
  if (!format) {
    dst[0] = 0;
    return 0;
  }
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(dst, size, format, args);
  va_end(args);
  if (n < 0) {
    dst[0] = 0;
    return 0;
  }
  return static_cast<std::size_t>(n) < size ? n : static_cast<int>(size - 1);
}

std::size_t HexText(const std::uint8_t* bytes, std::size_t count, char* dst, std::size_t size) {
  static const char kDigits[] = "0123456789ABCDEF";
  if (!dst || size == 0) return 0;
  std::size_t n = (size - 1) / 2;
  if (count < n) n = count;
  if (!bytes) n = 0;
  for (std::size_t i = 0; i < n; ++i) {
    dst[2 * i] = kDigits[bytes[i] >> 4];
    dst[2 * i + 1] = kDigits[bytes[i] & 0x0F];
  }
  dst[2 * n] = 0;
  return 2 * n;
}

bool IsSpaceChar(char c) { return c == ' '; }
bool IsDigitChar(char c) { return c >= '0' && c <= '9'; }
bool IsLetterChar(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

namespace {

// The number reader takes its characters through `at(i)`, which gives '\0'
// at and past the text's end, so that a zero-terminated text and a view
// share one reading (as the integer reader in the header does).
template <typename CharAt>
double ReadDecimalNumber(CharAt at) {
  std::size_t i = 0;
  while (IsSpaceChar(at(i))) ++i;
  bool negative = false;
  if (at(i) == '+' || at(i) == '-') negative = at(i++) == '-';
  // The digits gather into one integer that is scaled once at the end, so
  // "4807.038" gives the double nearest 4807.038.
  std::uint64_t mantissa = 0;
  int scale = 0;  // power of ten applied to the mantissa
  for (; IsDigitChar(at(i)); ++i) {
    if (mantissa < 100000000000000000ull) mantissa = mantissa * 10 + static_cast<unsigned>(at(i) - '0');
    else ++scale;
  }
  if (at(i) == '.') {
    for (++i; IsDigitChar(at(i)); ++i) {
      if (mantissa < 100000000000000000ull) {
        mantissa = mantissa * 10 + static_cast<unsigned>(at(i) - '0');
        --scale;
      }
    }
  }
  double v = static_cast<double>(mantissa);
  // Powers of ten up to 1e22 are exact doubles.
  static const double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                  1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  while (scale < 0) {
    int step = -scale > 22 ? 22 : -scale;
    v /= kPow10[step];
    scale += step;
  }
  while (scale > 0) {
    int step = scale > 22 ? 22 : scale;
    v *= kPow10[step];
    scale -= step;
  }
  return negative ? -v : v;
}

}  // namespace

double DecimalNumber(const char* s) {
  return s ? ReadDecimalNumber([s](std::size_t i) { return s[i]; }) : 0.0;
}

double DecimalNumber(std::string_view s) {
  return ReadDecimalNumber([s](std::size_t i) { return i < s.size() ? s[i] : '\0'; });
}

}  // namespace ztgps
