// The class library's 8-bit string, as far as the export code uses it:
// built from a text, read as a text with its length, and filled through a
// buffer that a loader writes into and that is then released.
//
//   CString s;
//   char* p = s.GetBuffer(256);   // room for 256 characters and a zero
//   ... write a zero-terminated text into p ...
//   s.ReleaseBuffer();            // the length is now that of the text
//
// Between GetBuffer and ReleaseBuffer only the buffer may be used.
#pragma once

#include <algorithm>
#include <string>

class CString {
 public:
  CString() = default;
  // A null text gives an empty string.
  CString(const char* text) : text_(text ? text : "") {}  // NOLINT: converts as the library's does

  int GetLength() const { return static_cast<int>(text_.size()); }
  bool IsEmpty() const { return text_.empty(); }
  operator const char*() const { return text_.c_str(); }  // NOLINT: as the library's

  // A writable buffer of at least `minLength` characters plus a zero,
  // holding the current text (a negative length counts as 0).
  char* GetBuffer(int minLength) {
    if (minLength > 0 && static_cast<std::size_t>(minLength) > text_.size())
      text_.resize(static_cast<std::size_t>(minLength), '\0');
    return text_.data();
  }
  // Ends the use of the buffer. With -1 the text runs to the buffer's first
  // zero; otherwise it keeps `newLength` characters (at most the buffer).
  void ReleaseBuffer(int newLength = -1) {
    const std::size_t n =
        newLength < 0 ? static_cast<std::size_t>(std::find(text_.begin(), text_.end(), '\0') - text_.begin())
                      : std::min(static_cast<std::size_t>(newLength), text_.size());
    text_.resize(n);
  }

 private:
  std::string text_;
};
