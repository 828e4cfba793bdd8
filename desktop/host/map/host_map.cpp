/*
 * Keeps the state of one map view (centre, magnification, hidden class families, attached
 * connections) and draws it. Draw stores the rectangle as the view, lets a Renderer collect and
 * paint the features of the attached HostSource objects, has the other connections drawn on top,
 * and then passes the emitted primitives to the symbolizer context. That context lives as long as
 * the map. The coordinate conversions use the rectangle of the last Draw, so the same point can
 * land on another pixel after the next one. Connections are kept as plain pointers and not deleted
 * here.
 */
#include "host/host_map.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "host/connection_drawing.h"
#include "render.h"

namespace host {
namespace {

// One primitive into the symbolizer's record; the context copies what the
// record points to.
void Emit(symContext* sym, const HostPrimitive& p) {
  pkallData r{};
  r.kind = static_cast<std::int32_t>(p.kind);
  r.runFlags = p.runFlags;
  r.classCode = p.classCode;
  r.id1 = p.id1;
  r.id2 = p.id2;
  r.priority = static_cast<std::int32_t>(p.priority);
  // The strings stand back to back, each ended by a NUL: "A" and "BC" become A, NUL, B, C, NUL
  // with a textCount of 2. The buffer must stay alive until symEmit returns, because r.texts
  // points into it.
  std::string texts;
  for (const auto& t : p.texts) {
    texts += t;
    texts.push_back('\0');
  }
  r.textCount = static_cast<std::int32_t>(p.texts.size());
  r.texts = p.texts.empty() ? nullptr : texts.data();
  r.address = p.hasAddress ? p.address : nullptr;
  if (p.kind == kPrimLine || p.kind == kPrimArea) {
    r.pointCount = static_cast<std::int32_t>(p.points.size());
    r.points = p.points.data();
  } else {
    r.point = p.point;
  }
  r.label = p.kind == kPrimText ? p.text.c_str() : nullptr;
  if (p.kind == kPrimText) {
    r.colour22 = p.colour2;
    r.colour23 = p.colour3;
  } else {
    r.colour21 = p.colour1;
    r.colour22 = p.colour2;
    r.colour23 = p.colour3;
  }
  if (p.kind == kPrimLine) r.lineWord25 = p.width;
  symEmit(sym, &r);
}

}  // namespace

HostMap::HostMap() : sym_(symCreateContext()) {}

HostMap::~HostMap() { symDestroyContext(sym_); }

// The limits keep the shift in UnitsPerPixel between 4 (level 20) and 20 (level 4).
void HostMap::SetMagnification(int level) { magnification_ = std::clamp(level, 4, 20); }

// Sources, hidden classes and the named setting survive a reset.
void HostMap::Reset() {
  center_ = home_;
  magnification_ = 14;
  displayValue_ = 0;
}

bool HostMap::AddDataSource(ztDataConnection* source) {
  if (source == nullptr || std::find(sources_.begin(), sources_.end(), source) != sources_.end()) {
    return false;
  }
  sources_.push_back(source);
  return true;
}

bool HostMap::RemoveDataSource(ztDataConnection* source) {
  auto it = std::find(sources_.begin(), sources_.end(), source);
  if (it == sources_.end()) return false;
  sources_.erase(it);
  return true;
}

// Null starts the walk. A previous connection that has been removed meanwhile ends it, just as the
// last one does.
ztDataConnection* HostMap::NextDataSource(ztDataConnection* previous) const {
  if (previous == nullptr) return sources_.empty() ? nullptr : sources_.front();
  auto it = std::find(sources_.begin(), sources_.end(), previous);
  if (it == sources_.end() || ++it == sources_.end()) return nullptr;
  return *it;
}

HostSource* HostMap::NextSource(HostSource* previous) const {
  for (ztDataConnection* c = NextDataSource(previous); c != nullptr; c = NextDataSource(c)) {
    if (auto* s = dynamic_cast<HostSource*>(c)) return s;
  }
  return nullptr;
}

std::int16_t HostMap::DataSourceNumber(ztDataConnection* source) const {
  // The search comes before the cast, so a pointer that is not attached is never dereferenced. 0
  // stands both for that case and for a connection that is no HostSource.
  if (std::find(sources_.begin(), sources_.end(), source) == sources_.end()) return 0;
  auto* s = dynamic_cast<HostSource*>(source);
  return s ? s->number() : 0;
}

void HostMap::GetNamedSetting(char text[256], std::int32_t* value) const {
  if (text) {
    // std::string::copy writes no terminator, hence the limit of 255 characters and the NUL set by
    // hand.
    const std::size_t n = std::min<std::size_t>(settingText_.size(), 255);
    settingText_.copy(text, n);
    text[n] = '\0';
  }
  if (value) *value = settingValue_;
}

void HostMap::SetNamedSetting(HDC /*dc*/, const char* text, std::int32_t value) {
  SetNamedSetting(std::string(text ? text : ""), value);
}

void HostMap::SetNamedSetting(const std::string& text, std::int32_t value) {
  settingText_ = text.substr(0, 255);
  settingValue_ = value;
}

void HostMap::SetHiddenClasses(std::vector<std::uint32_t> families) {
  hidden_ = std::move(families);
  // Cached here so that ShowsClass need not search again: once a hidden family covers
  // kComponentOutlineClass, every class with a ComponentStyle is hidden too.
  hidesComponentOutlines_ = std::any_of(hidden_.begin(), hidden_.end(), [](std::uint32_t family) {
    return fcInFamily(kComponentOutlineClass, family);
  });
}

bool HostMap::ShowsClass(std::uint32_t classCode) const {
  for (std::uint32_t family : hidden_)
    if (fcInFamily(classCode, family)) return false;
  return !(hidesComponentOutlines_ && ComponentStyle(classCode) != nullptr);
}

std::uint32_t HostMap::UnitsPerPixel() const { return 1u << (24 - magnification_); }

POINT HostMap::GeoToDevice(geoPoint p) const {
  // Signed 64-bit arithmetic, since the difference of two unsigned 32-bit coordinates would wrap
  // left of or above the centre. At level 14 a pixel is 1024 units: an offset of 1535 gives 1
  // pixel, 1536 gives 2 and -1536 gives -2.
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
  // Pixels beyond the coordinate range stick to its edge instead of wrapping round to the other
  // side.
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
  // Must precede the Renderer, whose constructor already converts the rectangle through view_.
  view_ = rect;
  emitted_.clear();
  Renderer renderer(*this, dc, rect);
  for (ztDataConnection* c : sources_) {
    if (auto* s = dynamic_cast<HostSource*>(c)) renderer.Collect(*s, filter_);
  }
  renderer.Paint(emitted_);
  // Other connections (the selection grid, the component's areas) are drawn
  // over the map and emit nothing: a cut never picks them.
  for (ztDataConnection* c : sources_) {
    if (dynamic_cast<HostSource*>(c) == nullptr) DrawConnection(*c, *this, dc, rect);
  }
  symBeginDraw(sym_);
  for (const HostPrimitive& p : emitted_) Emit(sym_, p);
  return true;
}

}  // namespace host
