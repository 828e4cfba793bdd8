/*
 * Keeps the list of areas and the position of the highlighted one, and merges neighbouring
 * rectangles. Lookups scan from the front and give the first match, and removal by rectangle or
 * name is such a lookup followed by Remove. Whatever changes the list must keep highlighted_ on
 * the same area or set it to -1, since the position is all that links the two. Merging works on
 * plain rectangles in two passes, rows and then columns, and writes new areas without texts.
 */
#include "export/dataobjects/mapdrawdata.h"

#include <algorithm>
#include <cstring>
#include <numeric>

#include "export/util/strings.h"

namespace {

// Built when the library loads, gone when it unloads.
const CKelvoExport_DatData g_emptyArea(-1);

bool Valid(int position, int count) { return position >= 0 && position < count; }

bool Near(std::uint32_t a, std::uint32_t b) { return WithinTolerance(a, b, kMergeTolerance); }

// Side by side in one row.
bool RowNeighbours(const geoRect& a, const geoRect& b) {
  // Both edges across the row must match, so cells of different height stay apart even when they
  // touch.
  return Near(a.ymin, b.ymin) && Near(a.ymax, b.ymax) && (Near(a.xmin, b.xmax) || Near(a.xmax, b.xmin));
}

// One above the other in one column.
bool ColumnNeighbours(const geoRect& a, const geoRect& b) {
  return Near(a.xmin, b.xmin) && Near(a.xmax, b.xmax) && (Near(a.ymin, b.ymax) || Near(a.ymax, b.ymin));
}

// The rectangles joined by chains of neighbours, each group as one union,
// in the order of each group's first member.
template <class Neighbours>
std::vector<geoRect> MergeGroups(const std::vector<geoRect>& rects, Neighbours neighbours) {
  const std::size_t n = rects.size();
  std::vector<std::size_t> group(n);
  // Each rectangle starts as its own group; group[i] leads towards the group's root, and a root
  // points to itself.
  std::iota(group.begin(), group.end(), std::size_t{0});
  // Each step also points the entry at its grandparent, which shortens later walks. With group {0,
  // 0, 1}, root(2) sets group[2] to 0 and answers 0.
  auto root = [&](std::size_t i) {
    while (group[i] != i) i = group[i] = group[group[i]];
    return i;
  };
  for (std::size_t i = 0; i < n; ++i) {
    // Each pair is tested once, which relies on the neighbour test giving the same answer both
    // ways round. The work grows with the square of the count.
    for (std::size_t j = i + 1; j < n; ++j) {
      if (!neighbours(rects[i], rects[j])) continue;
      // The smaller index stays the root: a group is known by its first member.
      const std::size_t a = root(i), b = root(j);
      if (a != b) group[std::max(a, b)] = std::min(a, b);
    }
  }
  std::vector<geoRect> out;
  // Maps a root to its place in the output; SIZE_MAX means the group has no rectangle there yet.
  std::vector<std::size_t> slot(n, SIZE_MAX);
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t r = root(i);
    if (slot[r] == SIZE_MAX) {
      slot[r] = out.size();
      // The first member met opens the group's rectangle and the later ones widen it, which gives
      // the output its order.
      out.push_back(rects[i]);
      continue;
    }
    geoRect& u = out[slot[r]];
    u.xmin = std::min(u.xmin, rects[i].xmin);
    u.ymin = std::min(u.ymin, rects[i].ymin);
    u.xmax = std::max(u.xmax, rects[i].xmax);
    u.ymax = std::max(u.ymax, rects[i].ymax);
  }
  return out;
}

}  // namespace

CKelvoExport_MapDrawData::CKelvoExport_MapDrawData() = default;
CKelvoExport_MapDrawData::~CKelvoExport_MapDrawData() = default;

const CKelvoExport_DatData& CKelvoExport_MapDrawData::EmptyArea() { return g_emptyArea; }

CKelvoExport_DatData& CKelvoExport_MapDrawData::AddArea(const geoRect& rect, const char* text0, const char* text1) {
  // The index value is fixed when the area is made. Remove does not renumber the others, so it
  // must not be taken for a position.
  CKelvoExport_DatData area(Count());
  area.SetRect(rect);
  if (text0 != nullptr) area.SetText(0, text0);
  if (text1 != nullptr) area.SetText(1, text1);
  areas_.push_back(std::move(area));
  return areas_.back();
}

CKelvoExport_DatData& CKelvoExport_MapDrawData::AddAreaRect(const geoRect& rect, const ztFeatureRecord* texts) {
  CKelvoExport_DatData area(Count());
  area.SetRect(rect);
  if (texts != nullptr) {
    // The count comes from the caller's record, so it is held to the size of the names array
    // before it is used as a bound.
    const int n = std::clamp(texts->nameCount, 0, kZtMaxFeatureNames);
    for (int i = 0; i < n; ++i)
      if (texts->names[i] != nullptr) area.SetText(i, texts->names[i]);
  }
  areas_.push_back(std::move(area));
  return areas_.back();
}

CKelvoExport_DatData* CKelvoExport_MapDrawData::EditArea(int position) {
  if (position < 0 || position >= Count()) return nullptr;
  return &areas_[static_cast<std::size_t>(position)];
}

const CKelvoExport_DatData& CKelvoExport_MapDrawData::AreaAt(int position) const {
  return Valid(position, Count()) ? areas_[static_cast<std::size_t>(position)] : g_emptyArea;
}

void CKelvoExport_MapDrawData::Clear() {
  areas_.clear();
  highlighted_ = -1;
}

int CKelvoExport_MapDrawData::FindByRect(const geoRect& rect) const {
  for (int i = 0; i < Count(); ++i)
    if (AreaAt(i).EqualsRect(rect)) return i;
  return -1;
}

int CKelvoExport_MapDrawData::FindByIndexValue(std::int32_t value) const {
  for (int i = 0; i < Count(); ++i)
    if (AreaAt(i).IndexValue() == value) return i;
  return -1;
}

int CKelvoExport_MapDrawData::FindContaining(geoPoint point) const {
  for (int i = 0; i < Count(); ++i)
    if (AreaAt(i).Contains(point)) return i;
  return -1;
}

int CKelvoExport_MapDrawData::FindByName(const char* name) const {
  if (name == nullptr) return -1;
  for (int i = 0; i < Count(); ++i) {
    const char* text = AreaAt(i).Text(0);
    if (text != nullptr && std::strcmp(text, name) == 0) return i;
  }
  return -1;
}

bool CKelvoExport_MapDrawData::Remove(int position) {
  if (!Valid(position, Count())) return false;
  areas_.erase(areas_.begin() + position);
  // Areas after the removed one move down by one: with 3 highlighted, removing 1 leaves the
  // highlight at 2.
  if (highlighted_ == position)
    highlighted_ = -1;
  else if (highlighted_ > position)
    --highlighted_;
  return true;
}

// A failed lookup gives -1, which Remove turns down, so no separate check is needed.
bool CKelvoExport_MapDrawData::RemoveByRect(const geoRect& rect) { return Remove(FindByRect(rect)); }

bool CKelvoExport_MapDrawData::RemoveByName(const char* name) { return Remove(FindByName(name)); }

void CKelvoExport_MapDrawData::MergeToUnion() {
  if (areas_.empty()) return;
  geoRect u = areas_.front().GetRect();
  for (const CKelvoExport_DatData& a : areas_) {
    const geoRect r = a.GetRect();
    u.xmin = std::min(u.xmin, r.xmin);
    u.ymin = std::min(u.ymin, r.ymin);
    u.xmax = std::max(u.xmax, r.xmax);
    u.ymax = std::max(u.ymax, r.ymax);
  }
  // The union is complete before the list is emptied. Clearing first also makes the new area's
  // index value 0 and drops the highlight.
  Clear();
  AddArea(u, nullptr, nullptr);
}

bool CKelvoExport_MapDrawData::FirstRect(geoRect* rect) const {
  if (areas_.empty() || rect == nullptr) return false;
  *rect = areas_.front().GetRect();
  return true;
}

bool CKelvoExport_MapDrawData::Highlight(int position) {
  // The old highlight goes before the new position is checked, so at most one area has the
  // highlighted class. Highlighting the same position again simply sets it back.
  if (Valid(highlighted_, Count())) areas_[static_cast<std::size_t>(highlighted_)].SetHighlight(false);
  highlighted_ = -1;
  if (!Valid(position, Count())) return false;
  areas_[static_cast<std::size_t>(position)].SetHighlight(true);
  highlighted_ = position;
  return true;
}

const CKelvoExport_DatData* CKelvoExport_MapDrawData::Highlighted() const {
  return Valid(highlighted_, Count()) ? &areas_[static_cast<std::size_t>(highlighted_)] : nullptr;
}

std::int64_t CKelvoExport_MapDrawData::TotalSize() const {
  // Summed in 64 bits, so many large estimates do not overflow a 32-bit total.
  std::int64_t total = 0;
  for (const CKelvoExport_DatData& a : areas_) total += a.SizeEstimate();
  return total;
}

void CKelvoExport_MapDrawData::NameList(std::vector<std::string>& list, bool withSizes) const {
  for (const CKelvoExport_DatData& a : areas_) {
    std::string name;
    // Areas without text 0 are left out, so an entry's place in the list need not be the area's
    // position.
    if (!a.Name(&name)) continue;
    if (withSizes) {
      name += ", ";
      AppendByteCount(name, static_cast<std::uint32_t>(a.SizeEstimate()));
    }
    list.push_back(std::move(name));
  }
}

void CopyMergedAreas(const CKelvoExport_MapDrawData& source, CKelvoExport_MapDrawData& target) {
  std::vector<geoRect> rects;
  rects.reserve(static_cast<std::size_t>(source.Count()));
  for (int i = 0; i < source.Count(); ++i) rects.push_back(source.AreaAt(i).GetRect());
  // Cells 0,0-100,100 and 100,0-200,100 join into 0,0-200,100. A cell 0,100-100,200 below the
  // first stays apart in the column pass, as its right edge 100 is not near 200; with a fourth
  // cell beside it, both rows would join into 0,0-200,200.
  const std::vector<geoRect> rows = MergeGroups(rects, RowNeighbours);
  const std::vector<geoRect> blocks = MergeGroups(rows, ColumnNeighbours);
  // Emptied only now, when the rectangles have been copied out, so source and target may be the
  // same object.
  target.Clear();
  for (const geoRect& r : blocks) target.AddArea(r, nullptr, nullptr);
}
