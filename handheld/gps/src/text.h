// 8-bit text helpers of the library: the NMEA code and the packet texts use
// them. Every helper that writes takes its destination's size and never
// writes past it; results always end in a zero when the size is above 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace ztgps {

std::size_t TextLength(const char* s);  // 0 for null
// Copies / appends as much as fits; returns the length of the result.
std::size_t TextCopy(char* dst, std::size_t size, const char* src);
std::size_t TextAppend(char* dst, std::size_t size, const char* src);
// First occurrence of c in s, or null (also for an empty or null text, and
// for c == 0).
const char* TextFindChar(const char* s, char c);

// printf-style formatting into dst (at most size - 1 characters and a zero);
// returns the length written. The library's formats are short (%d, %02d,
// %03d, %c, %s, %02X).
int NarrowFormat(char* dst, std::size_t size, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// The first min(count, (size - 1) / 2) bytes as upper-case "%02X" pairs and a
// zero; returns the number of characters written.
std::size_t HexText(const std::uint8_t* bytes, std::size_t count, char* dst, std::size_t size);

bool IsSpaceChar(char c);   // ' ' only
bool IsDigitChar(char c);   // '0'-'9'
bool IsLetterChar(char c);  // 'A'-'Z', 'a'-'z'

// Value of the leading decimal digits: no sign, no spaces, stops at the first
// other character; none gives 0. Held at INT32_MAX when it would overflow.
inline std::int32_t DecimalInteger(const char* s);
// Skips leading spaces, takes an optional sign, integer digits, an optional
// '.', fraction digits; anything else ends the number; nothing gives 0.0.
double DecimalNumber(const char* s);
// The same over the characters of a view, which need not end in a zero (a
// field read in place in its packet); its end ends the number as a zero does.
double DecimalNumber(std::string_view s);

namespace text_detail {
// The integer reader behind both DecimalInteger forms. It takes its
// characters through `at(i)`, which gives '\0' at and past the text's end.
// In the header so that the parsers' many short fields are read without a
// call each.
template <typename CharAt>
std::int32_t ReadDecimalInteger(CharAt at) {
  std::int64_t v = 0;
  for (std::size_t i = 0; at(i) >= '0' && at(i) <= '9'; ++i) {
    v = v * 10 + (at(i) - '0');
    if (v > INT32_MAX) v = INT32_MAX;
  }
  return static_cast<std::int32_t>(v);
}
}  // namespace text_detail

inline std::int32_t DecimalInteger(const char* s) {
  return s ? text_detail::ReadDecimalInteger([s](std::size_t i) { return s[i]; }) : 0;
}

inline std::int32_t DecimalInteger(std::string_view s) {
  return text_detail::ReadDecimalInteger([s](std::size_t i) { return i < s.size() ? s[i] : '\0'; });
}

}  // namespace ztgps
