#include "host/host_map.h"

#include <algorithm>
#include <cmath>

#include "render.h"

namespace host {

HostSource::HostSource(std::shared_ptr<const FeatureStore> store, std::int16_t number)
    : store_(std::move(store)), number_(number) {
  boxes_.reserve(store_->features.size());
  for (const auto& f : store_->features) {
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

HostMap::HostMap() = default;

void HostMap::SetMagnification(int level) { magnification_ = std::clamp(level, 4, 20); }

void HostMap::Reset() {
  center_ = home_;
  magnification_ = 14;
  displayValue_ = 0;
}

void HostMap::AddSource(HostSource* source) {
  if (source && std::find(sources_.begin(), sources_.end(), source) == sources_.end()) {
    sources_.push_back(source);
  }
}

bool HostMap::RemoveSource(HostSource* source) {
  auto it = std::find(sources_.begin(), sources_.end(), source);
  if (it == sources_.end()) return false;
  sources_.erase(it);
  return true;
}

HostSource* HostMap::NextSource(HostSource* previous) const {
  if (previous == nullptr) return sources_.empty() ? nullptr : sources_.front();
  auto it = std::find(sources_.begin(), sources_.end(), previous);
  if (it == sources_.end() || ++it == sources_.end()) return nullptr;
  return *it;
}

void HostMap::SetNamedSetting(const std::string& text, std::int32_t value) {
  settingText_ = text.substr(0, 255);
  settingValue_ = value;
}

std::uint32_t HostMap::UnitsPerPixel() const { return 1u << (24 - magnification_); }

POINT HostMap::GeoToDevice(geoPoint p) const {
  const std::int64_t upp = UnitsPerPixel();
  const std::int64_t mx = (view_.left + view_.right) / 2, my = (view_.top + view_.bottom) / 2;
  const std::int64_t dx = static_cast<std::int64_t>(p.x) - center_.x;
  const std::int64_t dy = static_cast<std::int64_t>(p.y) - center_.y;
  // Round to the nearest pixel, halves away from the centre.
  auto div = [upp](std::int64_t d) { return d >= 0 ? (d + upp / 2) / upp : -((-d + upp / 2) / upp); };
  return POINT{static_cast<LONG>(mx + div(dx)), static_cast<LONG>(my + div(dy))};
}

geoPoint HostMap::DeviceToGeo(POINT p) const {
  const std::int64_t upp = UnitsPerPixel();
  const std::int64_t mx = (view_.left + view_.right) / 2, my = (view_.top + view_.bottom) / 2;
  const std::int64_t x = center_.x + (p.x - mx) * upp, y = center_.y + (p.y - my) * upp;
  return geoPoint{static_cast<std::uint32_t>(std::clamp<std::int64_t>(x, 0, UINT32_MAX)),
                  static_cast<std::uint32_t>(std::clamp<std::int64_t>(y, 0, UINT32_MAX))};
}

geoRect HostMap::GeoOfDevice(const RECT& r) const {
  const geoPoint a = DeviceToGeo(POINT{r.left, r.top});
  const geoPoint b = DeviceToGeo(POINT{r.right, r.bottom});
  return geoRect{a.x, a.y, b.x, b.y};
}

bool HostMap::Draw(HDC dc, const RECT& rect) {
  if (dc == nullptr) return false;
  view_ = rect;
  emitted_.clear();
  Renderer renderer(*this, dc, rect);
  for (HostSource* s : sources_) renderer.Collect(*s);
  renderer.Paint(emitted_);
  return true;
}

}  // namespace host
