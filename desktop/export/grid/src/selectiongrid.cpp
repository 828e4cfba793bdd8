/*
 * Answers area queries with the lines or cells of a regular coordinate grid, one item per call.
 * BeginQuery checks the query, cuts its area into one or two parts and resets the walk; NextItem
 * then moves NextLine or NextCell one step on, and Write fills the caller's record. The walk's
 * position lives in members, so one object serves one query at a time. The query is held by
 * pointer, so it and its result record must stay alive until EndQuery. Spacing and selected
 * rectangles are read during the walk and should not change while it runs.
 */
#include "export/selectiongrid.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

// The minutes factor is the ten-decimal constant, not 1/60: 7.5 minutes give
// 1048575 units.
constexpr double kMinuteFactor = 0.0166666666;
constexpr double kUnitsPerDegree = 8388608.0;
constexpr std::uint64_t kMaxUnit = 0xFFFFFFFFu;
// The outer edges of a split area lie 0xB3FFFFFF apart, which is 360 degrees of 2^23 units less
// one unit.
constexpr std::uint32_t kWorldWest = 0x26000000;
constexpr std::uint32_t kWorldEast = 0xD9FFFFFF;

constexpr char kDataType[] = "ZTS.DataDriver.DataType";
constexpr char kDataUsage[] = "ZTS.DataDriver.DataUsage";
constexpr char kDataTypeValue[] = "ZTS.DataDriver.DataType.Value";
constexpr char kDataUsageValue[] = "ZTS.DataDriver.DataUsage.Value";

// Case is ignored. Callers test the name for null first, since strcasecmp needs two real strings.
bool Named(const char* name, const char* key) { return strcasecmp(name, key) == 0; }

// Prints the bits as a signed number, so 0xFFFFFFFF gives "-1".
std::string Decimal(std::uint32_t v) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", static_cast<int>(v));
  return text;
}

// The first multiple of s at or after n.
std::uint64_t Ceil(std::uint64_t n, std::uint64_t s) { return n % s == 0 ? n : n - n % s + s; }

geoPoint Point(std::uint64_t x, std::uint64_t y) {
  return geoPoint{static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)};
}

}  // namespace

SelectionGridDataConnection::SelectionGridDataConnection()
    : name_("SelectionGridDataConnection"), step_(UnitsOf(kDefaultSpacing)) {}

SelectionGridDataConnection::~SelectionGridDataConnection() = default;

std::uint32_t SelectionGridDataConnection::UnitsOf(double minutes) {
  const double units = std::trunc(minutes * kMinuteFactor * kUnitsPerDegree);
  // The negated test also turns away NaN, for which every comparison is false. The range must be
  // tested before the cast, because converting a double that does not fit is undefined.
  if (!(units >= 1.0) || units > static_cast<double>(kMaxUnit)) return 0;
  return static_cast<std::uint32_t>(units);
}

bool SelectionGridDataConnection::SetSpacing(double minutes) {
  // A spacing of no units would divide every rounding by zero.
  const std::uint32_t s = UnitsOf(minutes);
  if (s == 0) return false;
  spacing_ = minutes;
  step_ = s;
  return true;
}

// Both ends are included; with lowest above highest, BeginQuery refuses every level.
void SelectionGridDataConnection::SetLevelRange(std::int32_t lowest, std::int32_t highest) {
  lowest_ = lowest;
  highest_ = highest;
}

// Rectangles are stored as given, duplicates too. One whose west edge lies east of its east edge
// is not split as a query area is, and yields no lines or cells.
bool SelectionGridDataConnection::AddRect(const geoRect& rect) {
  if (rects_.size() >= kMaxRects) return false;
  rects_.push_back(rect);
  return true;
}

// --- Parameters, name ------------------------------------------------------------

int SelectionGridDataConnection::GetParameter(ztDataParameter* param) {
  if (param == nullptr || param->name == nullptr) return kBadParameter;
  if (Named(param->name, kDataType)) {
    // The caller gets a pointer into the member string, good only until that text is next set or
    // the object is destroyed.
    param->value = reinterpret_cast<std::uintptr_t>(dataTypeText_.c_str());
  } else if (Named(param->name, kDataUsage)) {
    param->value = reinterpret_cast<std::uintptr_t>(dataUsageText_.c_str());
  } else if (Named(param->name, kDataTypeValue)) {
    param->value = dataType_;
  } else if (Named(param->name, kDataUsageValue)) {
    param->value = dataUsage_;
  } else {
    return kBadParameter;
  }
  return kOk;
}

int SelectionGridDataConnection::SetParameter(ztDataParameter* param) {
  if (param == nullptr || param->name == nullptr) return kBadParameter;
  if (Named(param->name, kDataTypeValue)) {
    dataType_ = static_cast<std::uint32_t>(param->value);
    dataTypeText_ = Decimal(dataType_);
  } else if (Named(param->name, kDataUsageValue)) {
    dataUsage_ = static_cast<std::uint32_t>(param->value);
    dataUsageText_ = Decimal(dataUsage_);
  } else if (Named(param->name, kDataUsage)) {
    // 8-bit text has no code page: the text is cut at its byte limit.
    const auto* text = reinterpret_cast<const char*>(param->value);
    dataUsageText_.assign(text ? text : "", text ? strnlen(text, kMaxText) : 0);
    // Takes the leading number and keeps its low 32 bits: "12abc" gives 12, "-1" gives 0xFFFFFFFF,
    // and text without a number gives 0.
    dataUsage_ = static_cast<std::uint32_t>(std::strtoll(dataUsageText_.c_str(), nullptr, 10));
  } else {
    return kBadParameter;
  }
  return kOk;
}

int SelectionGridDataConnection::GetName(char* buffer, std::int32_t length) {
  if (buffer == nullptr || length < 1) return kNotSupported;
  // A long name is cut without an error: length 5 copies at most 4 bytes and the zero. The test
  // for length < 1 comes first because length - 1 would otherwise wrap to a huge size.
  const std::size_t n = std::min({name_.size(), static_cast<std::size_t>(length - 1), kMaxName});
  std::memcpy(buffer, name_.data(), n);
  buffer[n] = '\0';
  return kOk;
}

int SelectionGridDataConnection::SetName(const char* name) {
  name_.assign(name ? name : "", name ? strnlen(name, kMaxName) : 0);
  return kOk;
}

// --- Queries ------------------------------------------------------------------------

int SelectionGridDataConnection::BeginQuery(ztQuery* query, ztFilter, ParameterSet* params) {
  if (flags_[0] == 0) return kDisabled;
  // Cleared before the checks, so a refused BeginQuery also drops the previous query and NextItem
  // then answers kNoQuery.
  query_ = nullptr;
  parts_.clear();
  part_ = 0;
  counter_ = 0;
  ResetLines();
  if (query == nullptr || query->result == nullptr) return kNoQuery;
  if (query->kind == 2 || query->kind == 3) return kKindNotAnswered;
  if (query->level < lowest_ || query->level > highest_) return kNotSupported;
  const geoRect& r = query->rect;
  // For example, west 0xD0000000 and east 0x30000000 give the parts 0x26000000 to 0x30000000 and
  // 0xD0000000 to 0xD9FFFFFF.
  if (r.xmin > r.xmax) {
    parts_.push_back(Part{kWorldWest, r.ymin, r.xmax, r.ymax});
    parts_.push_back(Part{r.xmin, r.ymin, kWorldEast, r.ymax});
  } else {
    parts_.push_back(Part{r.xmin, r.ymin, r.xmax, r.ymax});
  }
  query_ = query;
  rectMode_ = paramGet(params, kModeRect, nullptr) == 0;
  if (rectMode_) {
    // Looked up as the host expects; the edges are rounded down either way.
    paramGet(params, kInflateMbr, nullptr);
    StartCells();
  }
  return kOk;
}

int SelectionGridDataConnection::EndQuery(std::int32_t) {
  if (flags_[0] == 0) return kDisabled;
  query_ = nullptr;
  parts_.clear();
  part_ = 0;
  return kOk;
}

// Does not check the room for points; NextItem has done so before calling. A count of 0 copies
// nothing, so points may then be null.
bool SelectionGridDataConnection::Write(std::int32_t kind, std::uint32_t item, const geoPoint* points,
                                        std::int32_t count) {
  ztFeatureRecord& out = *query_->result;
  out.kind = kind;
  out.classCode = kGridClass;
  out.item = item;
  out.flags = 0;
  out.id[0] = out.id[1] = 0;
  out.nameCount = 0;
  std::copy(points, points + count, out.points);
  out.pointCount = count;
  return true;
}

int SelectionGridDataConnection::NextItem(std::int32_t) {
  if (flags_[0] == 0) return kDisabled;
  if (query_ == nullptr || query_->result == nullptr) return kNoQuery;
  const ztFeatureRecord& out = *query_->result;
  if (rectMode_) {
    // Tested before NextCell moves on, so a refused call loses no cell.
    if (out.points == nullptr || out.pointCapacity <= 4) return kNotSupported;
    std::uint64_t x, y;
    if (!NextCell(&x, &y)) return kNoMore;
    const std::uint64_t s = step_;
    const geoPoint cell[5] = {Point(x, y), Point(x + s, y), Point(x + s, y + s), Point(x, y + s), Point(x, y)};
    Write(kAreaKind, 0, cell, 5);
    return kOk;
  }
  if (out.points == nullptr || out.pointCapacity <= 3) return kNotSupported;
  // Counts calls, not lines: after three lines in the first part, the turn takes number 4 and the
  // second part's first line gets 5.
  ++counter_;
  if (part_ >= parts_.size()) return kNoMore;
  geoPoint line[2];
  if (NextLine(&line[0], &line[1])) {
    Write(kLineKind, counter_, line, 2);
    return kOk;
  }
  if (part_ + 1 < parts_.size()) {
    // On to the second part: this call delivers no line.
    ++part_;
    ResetLines();
    Write(kLineKind, counter_, nullptr, 0);
    return kOk;
  }
  // Marks the walk as finished. Without this, the next call would enter NextLine again and could
  // repeat the horizontal lines.
  part_ = parts_.size();
  return kNoMore;
}

// --- Lines ----------------------------------------------------------------------------

void SelectionGridDataConnection::ResetLines() {
  rect_ = 0;
  phase_ = Phase::kVertical;
  started_ = false;
  at_ = 0;
}

// Gives the vertical lines from west to east, then the horizontal ones from north to south, once
// per selected rectangle or once for the whole part. With a step of 10 and a part of x 0 to 35, y
// 5 to 25, it gives x = 10, 20, 30 and then y = 10, 20.
bool SelectionGridDataConnection::NextLine(geoPoint* a, geoPoint* b) {
  const Part& p = parts_[part_];
  const std::uint64_t s = step_;
  const bool selected = !rects_.empty();
  for (;;) {
    if (selected && rect_ >= rects_.size()) return false;
    const bool vertical = phase_ == Phase::kVertical;
    // Lines stand on the positions strictly inside the part: x for the
    // vertical ones, y for the horizontal ones.
    const std::uint64_t from = vertical ? p.x1 : p.y1, to = vertical ? p.x2 : p.y2;
    at_ = started_ ? at_ + s : RoundUp(from, s);
    started_ = true;
    bool done = at_ >= to;
    std::uint64_t lo = vertical ? p.y1 : p.x1, hi = vertical ? p.y2 : p.x2;
    if (!done && selected) {
      // Within the rectangle's range only (its edges included), running
      // between its edges rounded up, the far one less a step, clipped.
      const geoRect& r = rects_[rect_];
      const std::uint64_t rFrom = vertical ? r.xmin : r.ymin, rTo = vertical ? r.xmax : r.ymax;
      const std::uint64_t across1 = vertical ? r.ymin : r.xmin, across2 = vertical ? r.ymax : r.xmax;
      // No position before the range can give a line: go straight to it.
      if (at_ < rFrom) at_ = Ceil(rFrom, s);
      // With a step of 10, edges 12 and 47 give a line from 20 to 40, and so do edges 10 and 40.
      lo = std::max(RoundUp(across1, s), lo);
      hi = std::min(RoundUp(across2, s) - s, hi);
      // lo and hi do not depend on at_, so an empty run ends the whole direction and not just this
      // line.
      done = at_ >= to || at_ > rTo || lo >= hi;
    }
    if (!done) {
      *a = vertical ? Point(at_, lo) : Point(lo, at_);
      *b = vertical ? Point(at_, hi) : Point(hi, at_);
      return true;
    }
    // This direction is used up: horizontal lines follow the vertical ones,
    // then the next selected rectangle starts again.
    started_ = false;
    if (vertical) {
      phase_ = Phase::kHorizontal;
    } else if (selected) {
      // Each rectangle is walked by itself, so overlapping ones can give the same line more than
      // once.
      phase_ = Phase::kVertical;
      ++rect_;
    } else {
      return false;
    }
  }
}

// --- Cells ------------------------------------------------------------------------------

void SelectionGridDataConnection::StartCells() {
  if (part_ >= parts_.size()) return;
  const Part& p = parts_[part_];
  const std::uint64_t s = step_;
  // Rounding down takes in the cells that hold the edges: with a step of 10, x from 12 to 35 gives
  // columns 10, 20 and 30.
  cellX_ = RoundDown(p.x1, s);
  lastX_ = RoundDown(p.x2, s);
  firstY_ = RoundDown(p.y1, s);
  lastY_ = RoundDown(p.y2, s);
  cellY_ = firstY_;
}

bool SelectionGridDataConnection::CellInRect(std::uint64_t x, std::uint64_t y, const geoRect& r) const {
  const std::uint64_t s = step_;
  // A cell may touch the west and north edges but not the east and south ones: with a step of 10
  // and x from 10 to 30, column 10 fits and column 20 does not.
  return r.xmin <= x && x < r.xmax && r.ymin <= y && y < r.ymax && x + s < r.xmax && y + s < r.ymax;
}

// Walks each column from north to south, then moves east. It changes parts itself, so rectangle
// mode has no empty item at the turn.
bool SelectionGridDataConnection::NextCell(std::uint64_t* x, std::uint64_t* y) {
  const std::uint64_t s = step_;
  while (part_ < parts_.size()) {
    // The second test keeps the far edge within 32 bits. The first ends the part when cellX_ holds
    // the "no column" maximum, before the sum could wrap.
    while (cellX_ <= lastX_ && cellX_ + s <= kMaxUnit) {
      if (rects_.empty()) {
        if (cellY_ <= lastY_ && cellY_ + s <= kMaxUnit) {
          *x = cellX_;
          *y = cellY_;
          cellY_ += s;
          return true;
        }
        // Every column has the same rows: a part without one has no cell.
        if (cellY_ == firstY_) break;
      } else {
        // The first cell at or below cellY_ in this column that lies inside
        // a selected rectangle.
        std::uint64_t best = std::numeric_limits<std::uint64_t>::max();
        for (const geoRect& r : rects_) {
          // One row per rectangle is enough: if its first row from cellY_ on does not fit, no
          // later row will.
          const std::uint64_t y0 = std::max(cellY_, Ceil(r.ymin, s));
          if (y0 <= lastY_ && CellInRect(cellX_, y0, r)) best = std::min(best, y0);
        }
        if (best != std::numeric_limits<std::uint64_t>::max()) {
          *x = cellX_;
          *y = best;
          // Taking the smallest row and stepping past it gives a cell shared by overlapping
          // rectangles once. With a step of 10, y ranges 0 to 25 and 10 to 45 give rows 0, 10, 20
          // and 30.
          cellY_ = best + s;
          return true;
        }
      }
      // The next column; with selected rectangles the next one that has a
      // cell inside one of them, without walking the columns between.
      std::uint64_t next = cellX_ + s;
      if (!rects_.empty()) {
        next = std::numeric_limits<std::uint64_t>::max();
        for (const geoRect& r : rects_) {
          const std::uint64_t x0 = std::max(cellX_ + s, Ceil(r.xmin, s));
          const std::uint64_t y0 = std::max(firstY_, Ceil(r.ymin, s));
          // Testing the rectangle's topmost row settles the whole column, as lower rows fit only
          // if that one does.
          if (x0 <= lastX_ && y0 <= lastY_ && CellInRect(x0, y0, r)) next = std::min(next, x0);
        }
      }
      cellX_ = next;
      cellY_ = firstY_;
    }
    ++part_;
    // After the last part this returns at once and the outer loop ends; later calls then return
    // false too.
    StartCells();
  }
  return false;
}
