// The area records' arrays.
#include "component/area_arrays.h"

#include <algorithm>
#include <cstring>

namespace {
// A negative count is taken as 0; cast directly it would become a huge size.
std::size_t Size(int n) { return static_cast<std::size_t>(std::max(n, 0)); }
}  // namespace

void AreaPointArray::Resize(int n) { points_.resize(Size(n)); }

void AreaNumberArray::Resize(int n) { numbers_.resize(Size(n)); }

// With a capacity every entry is replaced by an empty text, so the old texts are lost. Without one
// the first n entries keep their texts, and added ones have no buffer until SetCapacity or Assign
// gives them one.
void AreaTextArray::Resize(int n, int capacity) {
  if (capacity > 0) {
    std::vector<Entry> fresh(Size(n));
    for (Entry& e : fresh) {
      e.text = std::make_unique<char[]>(static_cast<std::size_t>(capacity));  // zeroed: an empty text
      // The stored capacity leaves out the ending zero: 256 bytes are kept as 255.
      e.capacity = capacity - 1;
    }
    entries_.swap(fresh);
  } else {
    entries_.resize(Size(n));
  }
}

const char* AreaTextArray::Text(int i) const {
  return i >= 0 && i < Count() ? entries_[static_cast<std::size_t>(i)].text.get() : nullptr;
}

int AreaTextArray::Capacity(int i) const {
  return i >= 0 && i < Count() ? entries_[static_cast<std::size_t>(i)].capacity : 0;
}

// Here `length` counts the ending zero, unlike Capacity(); 0 or less frees the buffer, and Text()
// then gives null.
bool AreaTextArray::SetCapacity(int i, int length) {
  if (i < 0 || i >= Count()) return false;
  Entry& e = entries_[static_cast<std::size_t>(i)];
  if (length <= 0) {
    e.text.reset();
    e.capacity = 0;
    return true;
  }
  if (e.text && length == e.capacity + 1) return true;
  auto buffer = std::make_unique<char[]>(static_cast<std::size_t>(length));
  if (e.text) {
    // The old text ends inside its buffer; a shorter buffer takes what fits.
    const std::size_t keep = std::min(std::strlen(e.text.get()), static_cast<std::size_t>(length - 1));
    std::memcpy(buffer.get(), e.text.get(), keep);
    buffer[keep] = 0;
  }
  e.text = std::move(buffer);
  e.capacity = length - 1;
  return true;
}

bool AreaTextArray::Assign(int i, const char* text) {
  if (i < 0 || i >= Count()) return false;
  if (!text) text = "";
  const std::size_t length = std::strlen(text);
  Entry& e = entries_[static_cast<std::size_t>(i)];
  // The buffer only grows: 10 characters into a capacity of 7 ask for 11 bytes, while a shorter
  // text reuses the larger buffer.
  if (!e.text || length > static_cast<std::size_t>(e.capacity)) SetCapacity(i, static_cast<int>(length + 1));
  std::memcpy(e.text.get(), text, length + 1);
  return true;
}

// A count of 0 or less leaves that array as it was instead of emptying it.
void AreaRecordArrays::Init(int pointCount, int textCount, int textCapacity, int numberCount) {
  if (pointCount > 0) points.Resize(pointCount);
  if (textCount > 0) texts.Resize(textCount, textCapacity);
  if (numberCount > 0) numbers.Resize(numberCount);
}

// A null pointer zeroes its field, so nothing of an earlier selection remains.
void SelectionRecord::Set(std::int32_t kindValue, const std::int32_t* rectValues, const void* blockBytes) {
  valid = 1;
  kind = kindValue;
  if (rectValues)
    std::memcpy(rect, rectValues, sizeof rect);
  else
    std::memset(rect, 0, sizeof rect);
  if (blockBytes)
    std::memcpy(block, blockBytes, sizeof block);
  else
    std::memset(block, 0, sizeof block);
}
