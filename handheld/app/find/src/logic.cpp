/*
 * Keeps the bounded, ranked list of a search's matches and does the text and street arithmetic
 * around it. Reset must come before Add, because the limit starts at 0 and would drop every
 * result. Add puts a slot index into order_ at its rank while the records stay in their slots,
 * with towns_ running parallel to records_. A reader takes a copy of order() and then calls Get
 * for each slot under separate locks, so a slot may have been given a newer record in between. The
 * remaining functions share no state: AddressFraction turns a house number into a fraction, and
 * PointAlongLine turns a fraction into a position.
 */
#include "find/logic.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "route/geodesy.h"

namespace qarnhh::find {

void SetResultName(FindResult& r, std::u16string_view text) {
  const std::size_t n = std::min<std::size_t>(text.size(), 255);
  std::copy_n(text.begin(), n, r.name);
  r.name[n] = 0;
}

void FindResults::Reset(int limit, int sort) {
  std::lock_guard lock(mutex_);
  records_.clear();
  records_.reserve(static_cast<std::size_t>(std::max(limit, 0)));
  towns_.clear();
  order_.clear();
  limit_ = std::max(limit, 0);
  sort_ = sort;
  found_ = 0;
}

// The limit, sort and found count survive, so found() still answers afterwards. order_ is emptied
// with the records so that no slot index outlives them.
void FindResults::Free() {
  std::lock_guard lock(mutex_);
  records_.clear();
  records_.shrink_to_fit();
  towns_.clear();
  towns_.shrink_to_fit();
  order_.clear();
}

FindResults::Added FindResults::Add(const FindResult& r, std::u16string_view town) {
  std::lock_guard lock(mutex_);
  Added out;
  for (std::size_t i = 0; i < records_.size(); ++i) {
    const FindResult& have = records_[i];
    if (have.score != r.score || std::u16string_view(have.name) != std::u16string_view(r.name)) continue;
    // An empty town is ruled out first, since two results without a town would otherwise pass as
    // being in the same one.
    const bool sameTown = !town.empty() && have.classCode == r.classCode && towns_[i] == town;
    if (have.id == r.id || sameTown) {
      out.duplicate = true;
      return out;
    }
  }
  // Counted before the limit is checked, so the count includes matches that do not make the list.
  ++found_;
  // Equal keys keep their arrival order: the new item goes after them.
  int place = 0;
  // Lower scores and shorter distances come first. With scores 10, 20, 20 listed, a new 15 gets
  // place 1 and a new 20 gets place 3.
  for (int slot : order_) {
    const FindResult& have = records_[static_cast<std::size_t>(slot)];
    if (sort_ == kSortProximity ? have.distance > r.distance : have.score > r.score) break;
    ++place;
  }
  // This also covers a limit of 0, so order_.back() below is not reached with an empty list.
  if (place >= limit_) return out;
  out.place = place;
  if (static_cast<int>(order_.size()) >= limit_) {
    // The full list pushes its last item out; the new record takes its slot.
    out.slot = order_.back();
    out.pushedOut = true;
    order_.pop_back();
    records_[static_cast<std::size_t>(out.slot)] = r;
    towns_[static_cast<std::size_t>(out.slot)] = town;
  } else {
    out.slot = static_cast<int>(records_.size());
    records_.push_back(r);
    towns_.emplace_back(town);
  }
  // place is below limit_, so it is still within the list, or at its end, after the pop_back
  // above.
  order_.insert(order_.begin() + place, out.slot);
  return out;
}

bool FindResults::Get(int slot, FindResult* out) const {
  std::lock_guard lock(mutex_);
  // On false, *out is left as it was.
  if (slot < 0 || static_cast<std::size_t>(slot) >= records_.size()) return false;
  *out = records_[static_cast<std::size_t>(slot)];
  return true;
}

int FindResults::found() const {
  std::lock_guard lock(mutex_);
  return found_;
}
int FindResults::shown() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(order_.size());
}
int FindResults::limit() const {
  std::lock_guard lock(mutex_);
  return limit_;
}
int FindResults::sort() const {
  std::lock_guard lock(mutex_);
  return sort_;
}
std::vector<int> FindResults::order() const {
  std::lock_guard lock(mutex_);
  return order_;
}
// Clears the count alone; the records stay listed and shown() does not change.
void FindResults::ResetFound() {
  std::lock_guard lock(mutex_);
  found_ = 0;
}

namespace {
std::u16string Num(long long v) {
  const std::string s = std::to_string(v);
  return std::u16string(s.begin(), s.end());
}
}  // namespace

// found can be below shown after ResetFound; the text then goes by shown.
std::u16string CountLineText(int found, int shown) {
  if (found > shown) return Num(found) + u" matches found, top " + Num(shown) + u" shown.";
  if (shown == 0) return u"No matches found yet.";
  if (shown == 1) return u"1 match found.";
  return Num(shown) + u" matches found.";
}

// A lower score is a better match: 37 gives 100 - 7 = 93%, and kNoMatch is taken as 495 and gives
// 1%.
std::u16string MatchText(std::uint16_t score) {
  const int s = score > 500 ? 495 : score;
  return Num(100 - s / 5) + u"%";
}

HouseNumber ReadHouseNumber(std::u16string_view text) {
  HouseNumber out;
  std::size_t i = 0;
  std::uint64_t n = 0;
  bool tooLong = false;
  while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') {
    n = n * 10 + static_cast<std::uint64_t>(text[i] - u'0');
    if (n >= kNoHouseNumber) tooLong = true;  // also keeps n from overflowing
    if (tooLong) n = kNoHouseNumber;
    ++i;
  }
  // "123 Main" gives 123 with the name from index 4. "123" alone has no blank after it and is
  // searched as a name.
  if (i >= text.size() || text[i] != u' ' || tooLong) return out;
  while (i < text.size() && text[i] == u' ') ++i;
  out.number = static_cast<std::uint32_t>(n);
  out.nameStart = i;
  return out;
}

// The text before the first comma is not a part: "Main St, Augusta,, ME" gives "Augusta" and "ME".
std::vector<std::u16string> QualifierParts(std::u16string_view text) {
  std::vector<std::u16string> parts;
  std::size_t comma = text.find(u',');
  while (comma != std::u16string_view::npos) {
    std::size_t i = comma + 1;
    while (i < text.size() && text[i] == u' ') ++i;
    const std::size_t end = std::min(text.find(u',', i), text.size());
    std::u16string part(text.substr(i, std::min<std::size_t>(end - i, 63)));
    if (!part.empty()) parts.push_back(std::move(part));
    comma = end < text.size() ? end : std::u16string_view::npos;
  }
  return parts;
}

namespace {
geoPoint Lerp(const geoPoint& a, const geoPoint& b, double t) {
  // Converted to double before subtracting, as the unsigned coordinates would wrap when b is
  // smaller: from 100 to 40 at 0.5 gives 70.
  const double x = static_cast<double>(a.x) + (static_cast<double>(b.x) - static_cast<double>(a.x)) * t;
  const double y = static_cast<double>(a.y) + (static_cast<double>(b.y) - static_cast<double>(a.y)) * t;
  return {static_cast<std::uint32_t>(std::trunc(x)), static_cast<std::uint32_t>(std::trunc(y))};
}
}  // namespace

geoPoint PointAlongLine(const geoPoint* points, int count, double fraction) {
  if (!points || count < 1) return {0, 0};
  if (count == 1) return points[0];
  const double f = std::clamp(fraction, 0.0, 1.0);
  if (count == 2) return Lerp(points[0], points[1], f);
  std::vector<double> lengths(static_cast<std::size_t>(count - 1));
  double total = 0;
  for (int i = 0; i + 1 < count; ++i) {
    lengths[static_cast<std::size_t>(i)] = geodesy::GeoDistanceKm(&points[i], &points[i + 1]);
    total += lengths[static_cast<std::size_t>(i)];
  }
  // All points coincide, and the shares below would divide by zero.
  if (total <= 0) return points[0];
  double before = 0;
  for (int i = 0; i + 1 < count; ++i) {
    const double share = lengths[static_cast<std::size_t>(i)] / total;
    const double after = before + share;
    const bool last = i + 2 == count;
    // The last segment takes whatever is left, so a fraction of 1 or a rounding gap in the sums
    // still lands on it. With lengths 1 and 3, fraction 0.5 falls a third of the way along the
    // second segment.
    if ((f >= before && f < after) || last) {
      const double t = share > 0 ? std::clamp((f - before) / share, 0.0, 1.0) : 0.0;
      return Lerp(points[i], points[i + 1], t);
    }
    before = after;
  }
  return points[count - 1];
}

bool AddressFraction(std::uint32_t number, const std::uint32_t range[4], double* fraction) {
  if (number == kNoHouseNumber) return false;
  for (int side = 0; side < 2; ++side) {
    const std::uint32_t first = range[side * 2], last = range[side * 2 + 1];
    // Two zeros mean that this side has no range.
    if (first == 0 && last == 0) continue;
    if (number < std::min(first, last) || number > std::max(first, last)) continue;
    if ((number & 1u) != (first & 1u)) continue;
    // With 101 to 199, number 125 gives 24/98, about 0.245; with 199 to 101 it gives about 0.755.
    // A range of one number is handled apart to avoid dividing by zero.
    if (first == last)
      *fraction = 0.5;
    else if (first < last)
      *fraction = static_cast<double>(number - first) / static_cast<double>(last - first);
    else
      *fraction = 1.0 - static_cast<double>(number - last) / static_cast<double>(first - last);
    return true;
  }
  return false;
}

}  // namespace qarnhh::find
