/*
 * Keeps single-byte text in one std::string, text_, which the constructors and assignments fill
 * from char, CString, UTF-16 or std::string input. A null pointer there gives empty text. The
 * other methods search, cut or edit text_; find, mid and erase first pass their position through
 * At, so one outside the text finds, returns or changes nothing.
 */
#include "handheld/ctcbasicstring.h"

#include <cstring>

#include "platform/classlib/cstring.h"

namespace {

// Keeps the low byte of each 16-bit unit: units up to 0xFF pass unchanged, while 0x0142 becomes
// 0x42.
std::string Narrow(const char16_t* wide) {
  std::string out;
  if (wide)
    for (; *wide; ++wide) out.push_back(static_cast<char>(*wide & 0xFF));
  return out;
}

unsigned char Fold(unsigned char c) { return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c; }

// A position inside the text (0 to size), or npos for one past it.
std::size_t At(const std::string& text, int position) {
  // The position just behind the last character is still valid, so mid there gives an empty
  // string.
  if (position < 0 || static_cast<std::size_t>(position) > text.size()) return std::string::npos;
  return static_cast<std::size_t>(position);
}

}  // namespace

CtcBasicString::CtcBasicString(const char* text) : text_(text ? text : "") {}
CtcBasicString::CtcBasicString(const CString& text) : text_(static_cast<const char*>(text)) {}
CtcBasicString::CtcBasicString(const char16_t* bstr) : text_(Narrow(bstr)) {}
CtcBasicString::CtcBasicString(const std::string& text) : text_(text) {}
CtcBasicString::~CtcBasicString() = default;

CtcBasicString& CtcBasicString::operator=(const char* text) {
  text_ = text ? text : "";
  return *this;
}

CtcBasicString& CtcBasicString::operator=(const CString& text) {
  text_ = static_cast<const char*>(text);
  return *this;
}

CtcBasicString& CtcBasicString::operator=(const char16_t* bstr) {
  text_ = Narrow(bstr);
  return *this;
}

CtcBasicString& CtcBasicString::operator=(const std::string& text) {
  text_ = text;
  return *this;
}

// Ignores the case of ASCII letters only and returns the difference of the first unequal bytes:
// "a" against "B" gives 97 - 98 = -1. A text that is the start of the other meets its zero byte
// first and sorts lower.
int CtcBasicString::compare(const char* other) const {
  const auto* a = reinterpret_cast<const unsigned char*>(text_.c_str());
  const auto* b = reinterpret_cast<const unsigned char*>(other ? other : "");
  for (;; ++a, ++b) {
    const int d = Fold(*a) - Fold(*b);
    if (d != 0 || *a == 0) return d;
  }
}

int CtcBasicString::length() const { return static_cast<int>(std::strlen(text_.c_str())); }

int CtcBasicString::find(const char* text, int start) const {
  const std::size_t from = At(text_, start);
  if (!text || from == std::string::npos) return -1;
  const std::size_t at = text_.find(text, from);
  return at == std::string::npos ? -1 : static_cast<int>(at);
}

// A negative count takes everything to the end, which is how right works.
CtcBasicString CtcBasicString::mid(int position, int count) const {
  const std::size_t from = At(text_, position);
  if (from == std::string::npos) return {};
  return CtcBasicString(text_.substr(from, count < 0 ? std::string::npos : static_cast<std::size_t>(count)));
}

CtcBasicString CtcBasicString::right(int position) const { return mid(position, -1); }

void CtcBasicString::appendUnlessLast(char c) {
  if (text_.empty() || text_.back() != c) text_.push_back(c);
}

void CtcBasicString::erase(int position, int count) {
  const std::size_t from = At(text_, position);
  if (from == std::string::npos || count <= 0) return;
  text_.erase(from, static_cast<std::size_t>(count));
}

// The search goes on behind the inserted text, so a replacement that contains the pattern cannot
// loop: "a" to "aa" turns "aa" into "aaaa" and returns 2.
int CtcBasicString::replaceAll(const char* pattern, const char* replacement) {
  if (!pattern || !*pattern) return 0;
  const std::size_t patternLength = std::strlen(pattern);
  const std::string with = replacement ? replacement : "";
  int count = 0;
  for (std::size_t at = text_.find(pattern); at != std::string::npos;
       at = text_.find(pattern, at + with.size())) {
    text_.replace(at, patternLength, with);
    ++count;
  }
  return count;
}

// Returns the number of characters cut. The suffix comes on top of n: "abcdef" with n = 4 and ".."
// becomes "abcd.." and returns 2.
int CtcBasicString::truncate(int n, const char* suffix) {
  const std::size_t keep = n < 0 ? 0 : static_cast<std::size_t>(n);
  if (text_.size() <= keep) return 0;
  const int cut = static_cast<int>(text_.size() - keep);
  text_.resize(keep);
  if (suffix) text_ += suffix;
  return cut;
}
