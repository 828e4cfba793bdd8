/*
 * Serves a feature store's lines through a query interface, along with named parameters and ids
 * that lead back to a feature. A query runs as BeginQuery, then NextItem until it returns 1, then
 * EndQuery; its state lives in the source itself, so one query is open at a time. Each NextItem
 * fills the record the caller supplied, and a line too long for it is spread over several items.
 */
#include <algorithm>
#include <cstring>

#include "host/host_map.h"
#include "render.h"

namespace host {
namespace {

constexpr char kUsage[] = "ZTS.DataDriver.DataUsage.Value";

}  // namespace

HostSource::HostSource(std::shared_ptr<const FeatureStore> store, std::int16_t number,
                       std::uint32_t usage)
    : store_(std::move(store)), number_(number), usage_(usage) {
  boxes_.reserve(store_->features.size());
  for (const auto& f : store_->features) {
    // Starts inside out so that the first point sets all four sides. Boxes are pushed for every
    // feature, even an empty one, because boxes_ and features share their index.
    geoRect b{UINT32_MAX, UINT32_MAX, 0, 0};
    for (const auto& p : f.points) {
      b.xmin = std::min(b.xmin, p.x);
      b.ymin = std::min(b.ymin, p.y);
      b.xmax = std::max(b.xmax, p.x);
      b.ymax = std::max(b.ymax, p.y);
    }
    boxes_.push_back(b);
  }
}

bool HostSource::Get(const std::string& name, std::string* value) const {
  for (const auto& [n, v] : params_) {
    if (n == name) {
      if (value) *value = v;
      return true;
    }
  }
  return false;
}

void HostSource::Set(const std::string& name, const std::string& value) {
  for (auto& [n, v] : params_) {
    if (n == name) {
      v = value;
      return;
    }
  }
  params_.emplace_back(name, value);
}

void HostSource::IdsOf(std::size_t i, std::uint32_t* id1, std::uint32_t* id2) const {
  // Source number 3 and index 5 give id1 0x00030000 and id2 5; Find takes the same bits apart, so
  // the two must change together.
  const std::uint64_t index = i;
  *id1 = static_cast<std::uint32_t>(static_cast<std::uint16_t>(number_)) << 16 |
         static_cast<std::uint32_t>((index >> 32) & 0xFFFF);
  *id2 = static_cast<std::uint32_t>(index);
}

const Feature* HostSource::Find(std::uint32_t id1, std::uint32_t id2) const {
  if (static_cast<std::int16_t>(id1 >> 16) != number_) return nullptr;
  const std::uint64_t index = static_cast<std::uint64_t>(id1 & 0xFFFF) << 32 | id2;
  return index < store_->features.size() ? &store_->features[index] : nullptr;
}

HostSource::~HostSource() = default;

// The usage parameter is returned as a number, the others as a pointer to the stored text. That
// pointer stays good only until the parameter is set again or the source is gone.
int HostSource::GetParameter(ztDataParameter* param) {
  if (param == nullptr || param->name == nullptr) return -1;
  if (std::strcmp(param->name, kUsage) == 0) {
    param->value = usage_;
    return 0;
  }
  for (const auto& [n, v] : params_) {
    if (n == param->name) {
      param->value = reinterpret_cast<std::uintptr_t>(v.c_str());
      return 0;
    }
  }
  return -1;
}

int HostSource::SetParameter(ztDataParameter* param) {
  if (param == nullptr || param->name == nullptr) return -1;
  if (std::strcmp(param->name, kUsage) == 0) {
    usage_ = static_cast<std::uint32_t>(param->value);
    return 0;
  }
  const char* text = reinterpret_cast<const char*>(param->value);
  Set(param->name, text ? text : "");
  return 0;
}

int HostSource::BeginQuery(ztQuery* query, ztFilter filter, ParameterSet* /*params*/) {
  // Two points are the least that works: successive pieces share a point, so with room for one a
  // long line would never advance. The query is kept by pointer and must outlive the calls to
  // NextItem.
  if (query == nullptr || query->result == nullptr || query->result->points == nullptr ||
      query->result->pointCapacity < 2) {
    return -1;
  }
  query_ = query;
  filter_ = filter;
  next_ = 0;
  pieceStart_ = 0;
  current_ = SIZE_MAX;
  return 0;
}

int HostSource::NextItem(std::int32_t /*reserved*/) {
  if (query_ == nullptr) return -1;
  const auto& features = store_->features;
  const geoRect& r = query_->rect;
  // Move on to the next matching line once the current one is delivered.
  while (current_ == SIZE_MAX) {
    if (next_ >= features.size()) return 1;
    const std::size_t i = next_++;
    const Feature& f = features[i];
    if (f.geometry != Geometry::kLine || f.points.size() < 2) continue;
    if (filter_ != 0 && FilterCompare(filter_, f.classCode) == 0) continue;
    const geoRect& b = boxes_[i];
    // Only the boxes are compared, and touching counts as overlap, so a line may be delivered
    // although it doesn't cross the rectangle.
    if (b.xmax < r.xmin || r.xmax < b.xmin || b.ymax < r.ymin || r.ymax < b.ymin) continue;
    current_ = i;
    pieceStart_ = 0;
  }
  const Feature& f = features[current_];
  ztFeatureRecord& out = *query_->result;
  // With room for 4, a line of 10 points goes out as points 0 to 3, 3 to 6 and 6 to 9, all under
  // the same id. The shared point leaves no gap when the pieces are drawn.
  const std::size_t room = static_cast<std::size_t>(std::min(out.pointCapacity, kMaxItemPoints));
  const std::size_t count = std::min(room, f.points.size() - pieceStart_);
  std::copy_n(f.points.begin() + static_cast<long>(pieceStart_), count, out.points);
  out.kind = 10;
  out.classCode = f.classCode;
  out.item = static_cast<std::uint32_t>(current_);
  out.flags = f.flags;
  IdsOf(current_, &out.id[0], &out.id[1]);
  // The name as the picks give it (8-bit text): map production matches the
  // two when it refers road edges to the drawn lines.
  name_ = Narrow8(f.name);
  out.nameCount = f.name.empty() ? 0 : 1;
  // Points into name_, so the text holds only until the next item replaces it.
  out.names[0] = name_.c_str();
  out.pointCount = static_cast<std::int32_t>(count);
  // A longer line goes on in the next item from the point this one ended at.
  if (pieceStart_ + count < f.points.size()) {
    pieceStart_ += count - 1;
  } else {
    current_ = SIZE_MAX;
  }
  return 0;
}

int HostSource::EndQuery(std::int32_t /*reserved*/) {
  query_ = nullptr;
  current_ = SIZE_MAX;
  return 0;
}

}  // namespace host
