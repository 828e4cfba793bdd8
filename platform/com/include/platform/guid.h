// Globally unique identifiers: the record, its text form and the parser that
// reads that form both while compiling and while running.
//
// The text form is "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}": 38 characters,
// braces included, hexadecimal digits in either case. The first three groups
// are the numbers Data1, Data2 and Data3; the last two groups are the eight
// bytes of Data4 in order. Nothing else is accepted: no missing braces, no
// blanks, no other lengths.
//
// Identifiers written in the code are parsed by the compiler:
//   inline constexpr IID IID_X = platform::com::Guid("{7EE9EA88-7D3A-11D2-A56A-00105A21C7E5}");
// A malformed literal stops the build, since Guid is evaluated only while
// compiling and gives up on bad text.
#pragma once

#include <cstdint>
#include <string_view>

struct GUID {
  std::uint32_t Data1;
  std::uint16_t Data2;
  std::uint16_t Data3;
  std::uint8_t Data4[8];
};
using IID = GUID;
using CLSID = GUID;
using REFGUID = const GUID&;
using REFIID = const IID&;
using REFCLSID = const CLSID&;

constexpr bool operator==(const GUID& a, const GUID& b) {
  if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
  for (int i = 0; i < 8; ++i)
    if (a.Data4[i] != b.Data4[i]) return false;
  return true;
}

inline constexpr GUID GUID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};

namespace platform::com {

// Length of the text form, without a terminating zero.
inline constexpr std::size_t kGuidTextLength = 38;

namespace detail {
template <class Char>
constexpr int HexDigit(Char c) {
  if (c >= Char('0') && c <= Char('9')) return static_cast<int>(c - Char('0'));
  if (c >= Char('a') && c <= Char('f')) return static_cast<int>(c - Char('a')) + 10;
  if (c >= Char('A') && c <= Char('F')) return static_cast<int>(c - Char('A')) + 10;
  return -1;
}
}  // namespace detail

// Reads the text form (8-bit or 16-bit characters). False, leaving `out`
// untouched, for any other text.
template <class Char>
constexpr bool ParseGuid(std::basic_string_view<Char> text, GUID* out) {
  if (text.size() != kGuidTextLength || text[0] != Char('{') || text[37] != Char('}')) return false;
  for (std::size_t dash : {9u, 14u, 19u, 24u})
    if (text[dash] != Char('-')) return false;
  // The 32 digits, read left to right, skipping the dashes and braces.
  std::uint8_t bytes[16] = {};
  std::size_t digit = 0;
  for (std::size_t i = 1; i < 37; ++i) {
    if (i == 9 || i == 14 || i == 19 || i == 24) continue;
    const int v = detail::HexDigit(text[i]);
    if (v < 0) return false;
    bytes[digit / 2] = static_cast<std::uint8_t>(bytes[digit / 2] << 4 | v);
    ++digit;
  }
  GUID g{};
  g.Data1 = static_cast<std::uint32_t>(bytes[0]) << 24 | static_cast<std::uint32_t>(bytes[1]) << 16 |
            static_cast<std::uint32_t>(bytes[2]) << 8 | bytes[3];
  g.Data2 = static_cast<std::uint16_t>(bytes[4] << 8 | bytes[5]);
  g.Data3 = static_cast<std::uint16_t>(bytes[6] << 8 | bytes[7]);
  for (int i = 0; i < 8; ++i) g.Data4[i] = bytes[8 + i];
  *out = g;
  return true;
}

constexpr bool ParseGuid(std::string_view text, GUID* out) { return ParseGuid<char>(text, out); }
constexpr bool ParseGuid(std::u16string_view text, GUID* out) { return ParseGuid<char16_t>(text, out); }

// An identifier written in the code. Only a literal of exactly 38 characters
// binds, and a malformed one is not a constant: the build stops there.
consteval GUID Guid(const char (&text)[kGuidTextLength + 1]) {
  GUID g{};
  if (!ParseGuid(std::string_view(text, kGuidTextLength), &g)) throw "malformed identifier text";
  return g;
}

// The text form with upper-case digits, braces included.
constexpr void FormatGuid(const GUID& g, char16_t (&out)[kGuidTextLength + 1]) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  std::uint8_t bytes[16] = {static_cast<std::uint8_t>(g.Data1 >> 24), static_cast<std::uint8_t>(g.Data1 >> 16),
                            static_cast<std::uint8_t>(g.Data1 >> 8),  static_cast<std::uint8_t>(g.Data1),
                            static_cast<std::uint8_t>(g.Data2 >> 8),  static_cast<std::uint8_t>(g.Data2),
                            static_cast<std::uint8_t>(g.Data3 >> 8),  static_cast<std::uint8_t>(g.Data3)};
  for (int i = 0; i < 8; ++i) bytes[8 + i] = g.Data4[i];
  std::size_t at = 0;
  out[at++] = u'{';
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) out[at++] = u'-';
    out[at++] = static_cast<char16_t>(kDigits[bytes[i] >> 4]);
    out[at++] = static_cast<char16_t>(kDigits[bytes[i] & 0xF]);
  }
  out[at++] = u'}';
  out[at] = 0;
}

}  // namespace platform::com
