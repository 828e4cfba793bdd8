// CKelvoExport_MapDrawData: the areas chosen for export, in the order they
// were added, with one of them highlighted at most; and CopyMergedAreas,
// which merges adjacent grid cells into as few rectangles as it can.
//
// Positions count from 0; -1 means none. The areas are held by value: a
// pointer or reference to one stays valid until the list next changes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "export/dataobjects/datdata.h"
#include "ztdata/ztdata.h"

class CKelvoExport_MapDrawData {
 public:
  CKelvoExport_MapDrawData();
  virtual ~CKelvoExport_MapDrawData();
  CKelvoExport_MapDrawData(const CKelvoExport_MapDrawData&) = default;
  CKelvoExport_MapDrawData& operator=(const CKelvoExport_MapDrawData&) = default;

  // The record that answers lookups out of range: no points, no texts,
  // index value -1. Built when the library loads.
  static const CKelvoExport_DatData& EmptyArea();

  // Appends an area over `rect` whose index value is the count before it,
  // with text 0 and text 1 where given (not null); returns the stored area.
  CKelvoExport_DatData& AddArea(const geoRect& rect, const char* text0, const char* text1);
  // The same, copying the names of a feature record where one is given.
  CKelvoExport_DatData& AddAreaRect(const geoRect& rect, const ztFeatureRecord* texts);

  // The area at `position`, or EmptyArea() out of range.
  const CKelvoExport_DatData& AreaAt(int position) const;
  // The area at `position` to change in place (its size estimate, say);
  // null out of range.
  CKelvoExport_DatData* EditArea(int position);
  int Count() const { return static_cast<int>(areas_.size()); }
  void Clear();

  // Positions of the first area whose rectangle equals `rect` in all four
  // values / whose index value is `value` / that contains the point (edges
  // included) / whose text 0 equals `name` byte for byte; -1 for none.
  int FindByRect(const geoRect& rect) const;
  int FindByIndexValue(std::int32_t value) const;
  int FindContaining(geoPoint point) const;
  int FindByName(const char* name) const;

  // Remove the area at `position` / the one FindByRect / FindByName gives;
  // false when there is none. The highlight stays on its area, or goes with it.
  bool Remove(int position);
  bool RemoveByRect(const geoRect& rect);
  bool RemoveByName(const char* name);

  // Replaces every area by one over their union (index value 0, no texts);
  // nothing for an empty list.
  void MergeToUnion();
  // The rectangle of the first area (the one after MergeToUnion); false
  // when there is none.
  bool FirstRect(geoRect* rect) const;

  // Gives the highlighted area back the normal class and `position` the
  // highlighted one; a position out of range leaves none highlighted
  // (false).
  bool Highlight(int position);
  void ClearHighlight() { Highlight(-1); }
  // The highlighted area, or null; and its position.
  const CKelvoExport_DatData* Highlighted() const;
  int HighlightedPosition() const { return highlighted_; }

  // The sum of the size estimates.
  std::int64_t TotalSize() const;
  // Appends the name of every named area to `list`, each followed by ", "
  // and its size estimate as byte-count text when `withSizes` is set.
  void NameList(std::vector<std::string>& list, bool withSizes) const;

 private:
  std::vector<CKelvoExport_DatData> areas_;
  std::int32_t highlighted_ = -1;
};

// Merges the source's areas into the target (emptied first), with a
// tolerance of kMergeTolerance units: values are near when their difference
// is below it. First rows: areas whose tops and bottoms are near, and one's
// left near the other's right, are neighbours; chains of neighbours form a
// group, and each group, taken in the order of its first member, becomes one
// area over the members' union. Then columns of those: lefts and rights near,
// and one's top near the other's bottom. So a block of whole cells ends as
// one rectangle, and an L of three cells as the row of two, then the cell.
inline constexpr std::uint32_t kMergeTolerance = 50;
void CopyMergedAreas(const CKelvoExport_MapDrawData& source, CKelvoExport_MapDrawData& target);
