#include "export/preview/preview_area.h"

#include <cmath>
#include <cstdio>

#include "export/preview/geometry.h"
#include "hostcom/hostcom.h"
#include "platform/sysinfo.h"

namespace {

// c - half and c + half with the half taken exactly, truncated, in the
// coordinates' own 32-bit arithmetic.
void CentredEdges(std::uint32_t c, std::int32_t extent, std::uint32_t* low, std::uint32_t* high) {
  const double half = extent / 2.0;
  *low = static_cast<std::uint32_t>(static_cast<std::int64_t>(std::trunc(c - half)));
  *high = static_cast<std::uint32_t>(static_cast<std::int64_t>(std::trunc(c + half)));
}

}  // namespace

int CPreviewArea::Attach(IUnknown* host, SHORT cookie) {
  if (!host) return 0;
  host_.Reset(host);
  cookie_ = cookie;
  void* map = nullptr;
  map_.Adopt(SUCCEEDED(host->QueryInterface(IID_IVantrel_Map2D_Get, &map)) ? static_cast<IUnknown*>(map) : nullptr);
  return 1;
}

int CPreviewArea::Detach() {
  map_.Reset();
  host_.Reset();
  return 1;
}

void CPreviewArea::GetCentre(std::uint32_t* x, std::uint32_t* y) const {
  if (x) *x = centreX_;
  if (y) *y = centreY_;
}

void CPreviewArea::SetOutlineRect(const geoRect& rect) {
  outline_ = rect;
  geoPoint centre{0, 0};
  RectCentre(rect, &centre, false);  // leaves 0, 0 for an invalid rectangle
  SetCentre(centre.x, centre.y);
}

bool CPreviewArea::Anchored(geoRect* out) const {
  if (!attached() || height_ <= 0 || width_ <= 0) return false;
  if (!OnGlobeY(anchorA_) && !OnGlobeX(anchorA_)) return false;
  const std::uint32_t a = anchorA_;
  const std::uint32_t b = anchorB_;
  const std::uint32_t h = static_cast<std::uint32_t>(height_);
  const std::uint32_t w = static_cast<std::uint32_t>(width_);
  geoRect r{};
  switch (anchorMode_) {
    case 1:
    case 2:
      if (!OnGlobeY(a)) return false;
      r.ymin = anchorMode_ == 1 ? a : a - h;
      r.ymax = anchorMode_ == 1 ? a + h : a;
      CentredEdges(centreX_, width_, &r.xmin, &r.xmax);
      break;
    case 3:
    case 4:
      if (!OnGlobeX(a)) return false;
      r.xmin = anchorMode_ == 3 ? a - w : a;
      r.xmax = anchorMode_ == 3 ? a : a + w;
      CentredEdges(centreY_, height_, &r.ymin, &r.ymax);
      break;
    case 5:
    case 6:
    case 7:
    case 8: {
      if (!OnGlobeX(a) || !OnGlobeY(b)) return false;
      const bool north = anchorMode_ == 5 || anchorMode_ == 7;  // B is the north edge
      const bool west = anchorMode_ == 5 || anchorMode_ == 6;   // A is the west edge
      r.ymin = north ? b : b - h;
      r.ymax = north ? b + h : b;
      r.xmin = west ? a : a - w;
      r.xmax = west ? a + w : a;
      break;
    }
    default:
      return false;
  }
  *out = r;
  return true;
}

geoRect CPreviewArea::Centred() const {
  const std::uint32_t halfH = static_cast<std::uint32_t>(height_ / 2);
  const std::uint32_t halfW = static_cast<std::uint32_t>(width_ / 2);
  return geoRect{centreX_ - halfW, centreY_ - halfH, centreX_ + halfW, centreY_ + halfH};
}

int CPreviewArea::Center(geoRect* out) {
  if (!attached() || !out) return 0;
  geoRect r{};
  if (!Anchored(&r)) {
    r = Centred();
    char line[64];
    std::snprintf(line, sizeof line, "CPreviewArea::Center (%d,%d)\n", static_cast<int>(centreX_),
                  static_cast<int>(centreY_));
    OutputDebugStringA(line);
  }
  computed_ = r;
  *out = r;
  return 1;
}

int CPreviewArea::GetExportRect(geoRect* out) {
  if (!out) return 0;
  if (IsValidGeoRect(computed_)) {
    *out = computed_;
    return 1;
  }
  return Center(out);
}
