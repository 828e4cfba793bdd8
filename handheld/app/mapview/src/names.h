// The names text of a pick: names joined by "; ", the repeated segments of
// one street merged into their widest range, within 256 characters.
#pragma once

#include <cstdio>
#include <string>

#include "map/types.h"

namespace qarnhh::mapview_detail {

inline constexpr std::size_t kNamesMax = 256;

// ", low" or ", low-high".
inline std::u16string RangeText(Int32 low, Int32 high) {
  char text[40];
  if (low == high)
    std::snprintf(text, sizeof text, ", %lu", static_cast<unsigned long>(low));
  else
    std::snprintf(text, sizeof text, ", %lu-%lu", static_cast<unsigned long>(low), static_cast<unsigned long>(high));
  std::u16string out;
  for (const char* c = text; *c; ++c) out += static_cast<char16_t>(*c);
  return out;
}

// A name equal to the one before widens its range (positive numbers
// only) or, without a range, is skipped. A name, or a merged range, that
// would not fit leaves the text as it was.
class PickNames {
 public:
  void Add(const std::u16string& name, Int32 low, Int32 high) {
    const bool hasRange = low > 0 && high > 0;
    if (!text_.empty() && name == lastName_) {
      if (!hasRange) return;
      const Int32 newLow = lastLow_ > 0 && lastLow_ < low ? lastLow_ : low;
      const Int32 newHigh = lastHigh_ > high ? lastHigh_ : high;
      const std::u16string merged = text_.substr(0, rangeAt_) + RangeText(newLow, newHigh);
      if (merged.size() > kNamesMax) return;
      text_ = merged;
      lastLow_ = newLow;
      lastHigh_ = newHigh;
      return;
    }
    std::u16string entry = text_.empty() ? name : u"; " + name;
    const std::size_t rangeAt = text_.size() + entry.size();
    if (hasRange) entry += RangeText(low, high);
    if (text_.size() + entry.size() > kNamesMax) return;
    text_ += entry;
    rangeAt_ = rangeAt;
    lastName_ = name;
    lastLow_ = hasRange ? low : -1;
    lastHigh_ = hasRange ? high : -1;
  }
  const std::u16string& text() const { return text_; }

 private:
  std::u16string text_;
  std::u16string lastName_;
  std::size_t rangeAt_ = 0;
  Int32 lastLow_ = -1, lastHigh_ = -1;
};

}  // namespace qarnhh::mapview_detail
