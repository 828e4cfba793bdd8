/*
 * Converts text between 16-bit and 8-bit forms in two separate ways. The Widen and Narrow families
 * map one unit to one byte, while ToUtf8 and FromUtf8 go through code points and put U+FFFD where
 * the input is malformed. The functions share no state, and the bounded copies end their output
 * with a zero whenever there is room for one.
 */
#include "platform/wtext.h"

namespace platform {

std::size_t WideLen(const char16_t* s) {
  if (!s) return 0;
  std::size_t n = 0;
  while (s[n]) ++n;
  return n;
}

std::u16string Widen(std::string_view narrow) {
  // The step through unsigned char stops sign extension: where char is signed, 0xE9 would
  // otherwise become 0xFFE9 instead of 0x00E9.
  std::u16string out;
  out.reserve(narrow.size());
  for (char c : narrow) out.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
  return out;
}

std::string Narrow(std::u16string_view wide) {
  std::string out;
  out.reserve(wide.size());
  // Only the low byte survives, so U+0141 comes out as 0x41, the letter A.
  for (char16_t c : wide) out.push_back(static_cast<char>(c & 0xFF));
  return out;
}

std::size_t WidenInto(char16_t* out, std::size_t cap, std::string_view narrow) {
  if (!out || cap == 0) return 0;
  // One unit is kept back for the zero: six characters into a cap of 4 copy 3. A cap of 0 has
  // returned already, as cap - 1 would wrap to a huge value.
  std::size_t n = narrow.size() < cap - 1 ? narrow.size() : cap - 1;
  for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<char16_t>(static_cast<unsigned char>(narrow[i]));
  out[n] = 0;
  return n;
}

std::size_t NarrowInto(char* out, std::size_t cap, std::u16string_view wide) {
  if (!out || cap == 0) return 0;
  std::size_t n = wide.size() < cap - 1 ? wide.size() : cap - 1;
  for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<char>(wide[i] & 0xFF);
  out[n] = 0;
  return n;
}

namespace {
template <typename C>
C FoldAscii(C c) {
  // Folds A to Z only; accented letters compare equal only when identical.
  return (c >= 'A' && c <= 'Z') ? static_cast<C>(c - 'A' + 'a') : c;
}
}  // namespace

bool WideEqualsNoCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  return true;
}

bool NarrowEqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  return true;
}

std::string ToUtf8(std::u16string_view wide) {
  std::string out;
  out.reserve(wide.size());
  for (std::size_t i = 0; i < wide.size(); ++i) {
    char32_t c = wide[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 && wide[i + 1] <= 0xDFFF) {
      // Joins a surrogate pair: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The low half
      // is then skipped so that it is not taken for a lone one.
      c = 0x10000 + ((c - 0xD800) << 10) + (wide[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      // For example, U+6771 becomes E6 9D B1.
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

std::u16string FromUtf8(std::string_view s) {
  std::u16string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    unsigned char b = static_cast<unsigned char>(s[i]);
    char32_t c;
    std::size_t len;
    if (b < 0x80) { c = b; len = 1; }
    else if ((b & 0xE0) == 0xC0) { c = b & 0x1F; len = 2; }
    else if ((b & 0xF0) == 0xE0) { c = b & 0x0F; len = 3; }
    else if ((b & 0xF8) == 0xF0) { c = b & 0x07; len = 4; }
    else { out.push_back(0xFFFD); ++i; continue; }
    // Tested before any continuation byte is read; a sequence cut off by the end gives one U+FFFD
    // and ends the conversion.
    if (i + len > s.size()) { out.push_back(0xFFFD); break; }
    bool ok = true;
    for (std::size_t k = 1; k < len; ++k) {
      unsigned char cb = static_cast<unsigned char>(s[i + k]);
      if ((cb & 0xC0) != 0x80) { ok = false; break; }
      c = (c << 6) | (cb & 0x3F);
    }
    // Moves on by one byte only, so the byte that broke the sequence is looked at afresh: C3 41
    // gives U+FFFD and then A.
    if (!ok) { out.push_back(0xFFFD); ++i; continue; }
    i += len;
    if (c >= 0x10000) {
      c -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(c));
    }
  }
  return out;
}

}  // namespace platform
