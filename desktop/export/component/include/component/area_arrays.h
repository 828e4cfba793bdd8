// The growable arrays that the export's area records keep their outline
// points, texts and numbers in, and the export's selection record.
//
// Sizes and indices are ints, as the records hold them; a negative size
// counts as 0 and an index outside the array names nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

// One outline point: a pair of 32-bit map coordinates.
struct AreaPoint {
  std::uint32_t x = 0;
  std::uint32_t y = 0;
};

class AreaPointArray {
 public:
  // n pairs: the first min(old, n) kept, new ones zero.
  void Resize(int n);
  int Count() const { return static_cast<int>(points_.size()); }
  AreaPoint* data() { return points_.data(); }
  const AreaPoint* data() const { return points_.data(); }

 private:
  std::vector<AreaPoint> points_;
};

// Texts, each in a buffer of its own. An entry's capacity is the longest
// text its buffer takes (the buffer is one byte more, for the zero); an
// entry without text has none and capacity 0.
class AreaTextArray {
 public:
  // n entries. With `capacity` c above 0 every entry gets a new empty
  // buffer of c bytes (capacity c - 1), whatever it held; otherwise the
  // first min(old, n) texts are kept and new entries have none.
  void Resize(int n, int capacity);
  // Copies `text` (null: empty) into entry i, growing its buffer first to
  // the text's length + 1 bytes when the capacity does not suffice. False
  // for an index outside the array.
  bool Assign(int i, const char* text);
  // Makes entry i's buffer `length` bytes: length 0 or less frees the text;
  // an entry without text gets an empty buffer of that size; a buffer of
  // that size already is left alone; otherwise a new buffer takes the whole
  // old text when it grows, or its first length - 1 bytes and a zero when
  // it shrinks. The capacity becomes length - 1. False for an index outside
  // the array.
  bool SetCapacity(int i, int length);

  int Count() const { return static_cast<int>(entries_.size()); }
  // Null for an entry without text or an index outside the array.
  const char* Text(int i) const;
  // 0 for an entry without text or an index outside the array.
  int Capacity(int i) const;

 private:
  struct Entry {
    std::unique_ptr<char[]> text;
    int capacity = 0;
  };
  std::vector<Entry> entries_;
};

class AreaNumberArray {
 public:
  // n numbers: the first min(old, n) kept, new ones zero.
  void Resize(int n);
  int Count() const { return static_cast<int>(numbers_.size()); }
  std::int32_t* data() { return numbers_.data(); }
  const std::int32_t* data() const { return numbers_.data(); }

 private:
  std::vector<std::int32_t> numbers_;
};

// The three arrays of one area record.
struct AreaRecordArrays {
  AreaPointArray points;
  AreaTextArray texts;
  AreaNumberArray numbers;

  // Sizes the points, then the texts (with their capacity), then the
  // numbers; each only when its size is above 0.
  void Init(int pointCount, int textCount, int textCapacity, int numberCount);
};

// A selection of the export: valid once set, its kind, a rectangle and 32
// bytes of the caller's.
struct SelectionRecord {
  std::int32_t valid = 0;
  std::int32_t kind = 0;
  std::int32_t rect[4] = {0, 0, 0, 0};
  std::uint8_t block[32] = {};

  // valid = 1; the rectangle and the block copied, zeros for each not given.
  void Set(std::int32_t kindValue, const std::int32_t* rectValues, const void* blockBytes);
};
