// The export component's string class: one owned 8-bit standard string
// with the few operations the component, the transfer wizard and map
// production call. Texts take no code page: a wide text (a BSTR) narrows to
// the low byte of each unit.
//
// Positions and counts are ints. A position past the end (or negative)
// names nothing: `mid` and `right` give an empty string, `erase` leaves the
// string as it is, `find` answers -1. The virtual destructor is the class's
// only virtual operation.
#pragma once

#include <string>

class CString;

class CtcBasicString {
 public:
  CtcBasicString() = default;
  CtcBasicString(const char* text);            // NOLINT: null gives an empty string
  CtcBasicString(const CString& text);         // NOLINT
  CtcBasicString(const char16_t* bstr);        // NOLINT: a BSTR; null gives an empty string
  CtcBasicString(const std::string& text);     // NOLINT
  CtcBasicString(const CtcBasicString& other) = default;
  virtual ~CtcBasicString();

  CtcBasicString& operator=(const char* text);
  CtcBasicString& operator=(const CString& text);
  CtcBasicString& operator=(const char16_t* bstr);
  CtcBasicString& operator=(const std::string& text);
  CtcBasicString& operator=(const CtcBasicString& other) = default;

  // Compares up to each text's first zero, ignoring the case of ASCII
  // letters: negative, 0 or positive as this text sorts before, with or
  // after the other (bytes compare unsigned). A null text counts as "".
  int compare(const char* other) const;
  int compare(const std::string& other) const { return compare(other.c_str()); }
  int compare(const CtcBasicString& other) const { return compare(other.c_str()); }

  // Bytes up to the first zero.
  int length() const;
  bool isEmpty() const { return length() == 0; }

  // Position of the first occurrence of `text` at or after `start`, or -1
  // (also for a null text).
  int find(const char* text, int start = 0) const;
  // Up to `count` characters from `position`; a negative count takes the
  // rest.
  CtcBasicString mid(int position, int count) const;
  // The characters from `position` to the end.
  CtcBasicString right(int position) const;
  // Appends `c` unless the string already ends with it (one separator at
  // the end of a path); an empty string gets it.
  void appendUnlessLast(char c);
  // Removes `count` characters from `position` (fewer at the end).
  void erase(int position, int count);
  // Replaces every occurrence of `pattern` by `replacement` (null or empty:
  // the occurrences are erased), resuming the search after the inserted
  // text; returns the number replaced. An empty pattern replaces nothing.
  int replaceAll(const char* pattern, const char* replacement);
  // Keeps the first n characters; when that cut anything, appends `suffix`.
  // Returns the number of characters cut (0 when none).
  int truncate(int n, const char* suffix);

  const char* c_str() const { return text_.c_str(); }
  const std::string& str() const { return text_; }

 private:
  std::string text_;
};
