#include "export/preview/preview_area.h"

#include <cmath>
#include <cstdio>

#include <algorithm>
#include <cstring>

#include "component/host_lookup.h"
#include "component/host_views.h"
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

int CPreviewArea::Attach(IUnknown* host, SHORT cookie, ComponentDataConnectionClient* owner) {
  if (!host || !owner) return 0;
  host_.Reset(host);
  cookie_ = cookie;
  connection_.SetOwner(owner);
  connection_.Register();
  // The framework itself, or the component of the host that offers it
  // (the map view's).
  void* map = nullptr;
  map_.Adopt(QueryHostInterface(host, IID_IVantrel_Map2D_Get, &map) ? static_cast<IUnknown*>(map) : nullptr);
  return 1;
}

int CPreviewArea::Detach() {
  // The outline item and the edit tool belong to this registration: left
  // in place, a later Attach would set properties on an item the host no
  // longer has.
  if (editTool_.tool()) editTool_.Detach();
  if (outlineItem_.attached()) outlineItem_.Detach();
  connection_.Unregister();
  map_.Reset();
  host_.Reset();
  return 1;
}

void CPreviewArea::ShowOutline(bool commit, bool redraw) {
  // Computed afresh: the rectangle kept from the last time is stale once
  // the centre or the size moved, and would draw the outline where the
  // preview no longer is.
  geoRect rect{};
  if (!Center(&rect)) return;  // unattached: nothing is drawn
  if (!outlineItem_.attached()) outlineItem_.Attach(&connection_);
  if (outlineItem_.attached()) {
    const LONG a = outlineItem_.id1();
    const LONG b = outlineItem_.id2();
    connection_.SetItemProperty(a, b, 38, {1});
    connection_.SetItemProperty(a, b, 42, {0});
    connection_.SetItemProperty(a, b, 37, {1});
    connection_.SetItemProperty(a, b, 41, {0});
    connection_.SetItemProperty(a, b, 72, {kOutlineClassBorder, kOutlineClassFill});
    connection_.SetItemProperty(a, b, 83,
                                {static_cast<LONG>(rect.xmin), static_cast<LONG>(rect.ymin),
                                 static_cast<LONG>(rect.xmax), static_cast<LONG>(rect.ymax)});
    if (commit) {
      if (auto service = HostItemService())
        service->FrameworkItems2_RedrawItem(connection_.hostConnection(), a, b, kRedrawItemInPlace);
    }
  }
  if (redraw) RequestMapRedraw();
}

void CPreviewArea::RefreshOutline() {
  if (!attached()) return;
  if (!outlineItem_.attached()) outlineItem_.Attach(&connection_);
  if (outlineItem_.attached()) {
    const LONG a = outlineItem_.id1();
    const LONG b = outlineItem_.id2();
    auto view = FindNamedView(host_.get(), CLSID_VantrelMapView, kPrimaryViewName);
    connection_.SetItemObject(a, b, 40, view.get());
    connection_.SetItemProperty(a, b, 42, {0});
    if (auto service = HostItemService())
      service->FrameworkItems2_RedrawItem(connection_.hostConnection(), a, b, kRedrawItemInPlace);
  }
  ShowOutline(false, false);
  Refresh();
}

void CPreviewArea::HideOutline() {
  // A tool never attached is not detached: that would hand the map back to
  // the host's own tool, or clear whatever tool the user chose.
  if (editTool_.tool()) editTool_.Detach();
  if (outlineItem_.attached()) outlineItem_.Detach();
  RequestMapRedraw();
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

namespace {

template <class I>
platform::com::ComPtr<I> HostPart(IUnknown* host, REFIID iid) {
  platform::com::ComPtr<I> found;
  void* p = nullptr;
  if (QueryHostInterface(host, iid, &p)) found.Adopt(static_cast<I*>(p));
  return found;
}

// The largest side rendered, in pixels: a view is never larger.
constexpr LONG kLargestSide = 16384;

}  // namespace

HGLOBAL CPreviewArea::RenderPreview(std::int32_t* width, std::int32_t* height) {
  if (width) *width = 0;
  if (height) *height = 0;
  geoRect rect{};
  if (!Center(&rect)) return nullptr;
  auto set = HostPart<IVantrel_Map2D_Set>(host_.get(), IID_IVantrel_Map2D_Set);
  auto window = HostPart<IVantrel_Map2DView_Window>(host_.get(), IID_IVantrel_Map2DView_Window);
  auto drawing = HostPart<IVantrel_MapDrawing>(host_.get(), IID_IVantrel_MapDrawing);
  auto get = static_cast<IVantrel_Map2D_Get*>(map_.get());
  LONG level = 0;
  double scale = 1.0;
  geoPoint centre{0, 0};
  if (!set || !window || !drawing || FAILED(get->Map2D_Get_Zoom(&level, &scale)) ||
      FAILED(get->Map2D_Get_Center(&centre)))
    return nullptr;

  set->Map2D_Set_ViewRect(cookie_, &rect, level, SubLevelScale(magnification_));
  HGLOBAL out = nullptr;
  POINT a{}, b{};
  if (SUCCEEDED(window->Map2DView_Window_MapToScreen(geoPoint{rect.xmin, rect.ymin}, &a)) &&
      SUCCEEDED(window->Map2DView_Window_MapToScreen(geoPoint{rect.xmax, rect.ymax}, &b))) {
    const LONG left = std::min(a.x, b.x), right = std::max(a.x, b.x);
    const LONG top = std::min(a.y, b.y), bottom = std::max(a.y, b.y);
    const LONG w = right - left, h = bottom - top;
    if (w > 0 && h > 0 && left >= 0 && top >= 0 && right <= kLargestSide && bottom <= kLargestSide) {
      // The memory bitmap holds the view from its top left to the
      // rectangle's bottom right, top row first; the host draws in view
      // pixels.
      BITMAPINFO info{};
      info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
      info.bmiHeader.biWidth = right;
      info.bmiHeader.biHeight = -bottom;
      info.bmiHeader.biPlanes = 1;
      info.bmiHeader.biBitCount = 24;
      info.bmiHeader.biCompression = BI_RGB;
      void* bits = nullptr;
      HDC dc = CreateCompatibleDC(nullptr);
      HBITMAP bitmap = dc ? CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
      if (bitmap && bits) {
        HGDIOBJ before = SelectObject(dc, bitmap);
        const RECT clip{left, top, right, bottom};
        if (SUCCEEDED(drawing->MapDrawing_Draw(dc, &clip))) {
          GdiFlush();
          void* pixels = nullptr;
          out = AllocPackedDib(w, h, 24, &pixels, true);
          if (out) {
            const std::size_t from = (static_cast<std::size_t>(right) * 24 + 31) / 32 * 4;
            const std::size_t to = (static_cast<std::size_t>(w) * 24 + 31) / 32 * 4;
            const auto* src = static_cast<const unsigned char*>(bits);
            auto* dst = static_cast<unsigned char*>(pixels);
            // The packed bitmap's rows go bottom first.
            for (LONG row = 0; row < h; ++row)
              std::memcpy(dst + to * static_cast<std::size_t>(h - 1 - row),
                          src + from * static_cast<std::size_t>(top + row) + static_cast<std::size_t>(left) * 3,
                          static_cast<std::size_t>(w) * 3);
            if (width) *width = w;
            if (height) *height = h;
          }
        }
        SelectObject(dc, before);
      }
      if (bitmap) DeleteObject(bitmap);
      if (dc) DeleteDC(dc);
    }
  }
  const geoRect back{centre.x, centre.y, centre.x, centre.y};
  set->Map2D_Set_ViewRect(cookie_, &back, level, scale);
  return out;
}
