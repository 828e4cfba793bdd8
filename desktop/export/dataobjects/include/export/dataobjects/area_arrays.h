// The growable arrays an area record keeps its points, texts and numbers
// in: points as pairs of 32-bit map coordinates, texts as entries that hold
// a text or none, numbers as 32-bit values. Resizing keeps the first
// min(old, n) entries; new text entries hold no text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "geo/point.h"

namespace dataobjects {

class AreaPoints {
 public:
  // False when the room cannot be had (nothing changed then).
  bool Resize(int n) {
    if (n < 0) return false;
    try {
      points_.resize(static_cast<std::size_t>(n));
    } catch (const std::bad_alloc&) {
      return false;
    }
    return true;
  }
  int Size() const { return static_cast<int>(points_.size()); }
  geoPoint& operator[](int i) { return points_[static_cast<std::size_t>(i)]; }
  const geoPoint& operator[](int i) const { return points_[static_cast<std::size_t>(i)]; }

 private:
  std::vector<geoPoint> points_;
};

class AreaTexts {
 public:
  bool Resize(int n) {
    if (n < 0) return false;
    try {
      texts_.resize(static_cast<std::size_t>(n));
    } catch (const std::bad_alloc&) {
      return false;
    }
    return true;
  }
  int Size() const { return static_cast<int>(texts_.size()); }
  // The text of entry i, or null when it holds none.
  const char* Text(int i) const {
    const auto& t = texts_[static_cast<std::size_t>(i)];
    return t ? t->c_str() : nullptr;
  }
  void Assign(int i, const char* text) { texts_[static_cast<std::size_t>(i)] = std::string(text ? text : ""); }

 private:
  std::vector<std::optional<std::string>> texts_;
};

class AreaNumbers {
 public:
  int Size() const { return static_cast<int>(numbers_.size()); }

 private:
  std::vector<std::int32_t> numbers_;
};

}  // namespace dataobjects
