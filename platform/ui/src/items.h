// The entries of a list box and of a combo box's list: one text and one data
// word each, and the selection that follows them as entries come and go.
// Both controls answer the same item messages through these.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "platform/ui.h"

namespace platform::ui {

struct ListItem {
  std::u16string text;
  LPARAM data = 0;
};

// Inserts at `at` (a negative index appends); the entry's position, or -1
// when `at` lies past the end or there is no text.
inline LRESULT InsertItem(std::vector<ListItem>& items, int& sel, int at, LPARAM text) {
  if (!text) return -1;
  const int n = static_cast<int>(items.size());
  if (at < 0) at = n;
  if (at > n) return -1;
  items.insert(items.begin() + at, ListItem{reinterpret_cast<const char16_t*>(text), 0});
  if (sel >= at) ++sel;
  return at;
}

// Where a sorted list takes a new text: after every entry that compares
// lower or equal, letters in any case.
inline int SortedPlace(const std::vector<ListItem>& items, const std::u16string& text) {
  auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; };
  auto less = [&](const std::u16string& a, const std::u16string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [&](char16_t x, char16_t y) { return lower(x) < lower(y); });
  };
  int at = 0;
  while (at < static_cast<int>(items.size()) && !less(text, items[static_cast<std::size_t>(at)].text)) ++at;
  return at;
}

// The first entry after `start` (wrapping round to it; -1 or out of range
// searches from the top) whose text begins with `prefix`, letters in any
// case; -1 when none does.
inline int FindPrefix(const std::vector<ListItem>& items, int start, const std::u16string& prefix) {
  auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; };
  const int n = static_cast<int>(items.size());
  if (start < -1 || start >= n) start = -1;
  for (int k = 1; k <= n; ++k) {
    const int i = (start + k) % n;
    const std::u16string& t = items[static_cast<std::size_t>(i)].text;
    if (t.size() < prefix.size()) continue;
    bool match = true;
    for (std::size_t c = 0; c < prefix.size() && match; ++c) match = lower(t[c]) == lower(prefix[c]);
    if (match) return i;
  }
  return -1;
}

// Removes entry `at`; the count left, or -1 for no such entry. The selected
// entry removed leaves no selection.
inline LRESULT EraseItem(std::vector<ListItem>& items, int& sel, int at) {
  if (at < 0 || at >= static_cast<int>(items.size())) return -1;
  items.erase(items.begin() + at);
  if (sel == at) sel = -1;
  else if (sel > at) --sel;
  return static_cast<LRESULT>(items.size());
}

// The length of entry `at`'s text, copied with its terminator into `out`
// when `copy`; -1 for no such entry (or no buffer to copy into).
inline LRESULT ItemText(const std::vector<ListItem>& items, int at, LPARAM out, bool copy) {
  if (at < 0 || at >= static_cast<int>(items.size())) return -1;
  const std::u16string& t = items[static_cast<std::size_t>(at)].text;
  if (copy) {
    if (!out) return -1;
    auto* o = reinterpret_cast<char16_t*>(out);
    std::copy(t.begin(), t.end(), o);
    o[t.size()] = 0;
  }
  return static_cast<LRESULT>(t.size());
}

// Entry `at`'s data word, or sets it (answering 0); -1 for no such entry.
inline LRESULT ItemData(std::vector<ListItem>& items, int at, LPARAM value, bool set) {
  if (at < 0 || at >= static_cast<int>(items.size())) return -1;
  if (!set) return items[static_cast<std::size_t>(at)].data;
  items[static_cast<std::size_t>(at)].data = value;
  return 0;
}

}  // namespace platform::ui
