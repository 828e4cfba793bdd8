// The size estimate of the selected areas (component/size_estimate.h).
#include "component/size_estimate.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>

#include "component/component.h"
#include "component/host_lookup.h"
#include "hostmap/hostmap.h"
#include "platform/comptr.h"
#include "platform/gdi.h"
#include "platform/variant.h"
#include "ztsym/ztsym.h"

using platform::com::ComPtr;

namespace {

// Each area is drawn at this one level and scale, so the estimates don't depend on the zoom the
// user has chosen.
constexpr LONG kEstimateLevel = 12;
constexpr double kEstimateScale = 1.0;
// The data sets no handheld map carries, which would only swell the draw.
constexpr const char* kLeftOut[] = {"Shaded Relief", "Quad Border Polygons"};
// The memory bitmap's largest side: the display list, not the pixels, is
// what is weighed, so a larger area is drawn clipped.
constexpr int kMaxSide = 4096;

template <class I>
ComPtr<I> HostInterface(IUnknown* framework, const IID& iid) {
  ComPtr<I> out;
  void* p = nullptr;
  if (QueryHostInterface(framework, iid, &p)) out.Adopt(static_cast<I*>(p));
  return out;
}

// The host's view as one estimate step finds it, put back when it ends.
class SavedView {
 public:
  // Reads the draw state, the view and the setting separately and notes for each whether it could
  // be read, so that the destructor puts back no value that was never fetched.
  SavedView(IVantrel_Map2D_Get& get, IVantrel_Map2D_Set& set, IVantrel_ViewSetting& setting,
            IVantrel_DataServer& server, SHORT cookie)
      : set_(set), setting_(setting), server_(server), cookie_(cookie) {
    drawSaved_ = SUCCEEDED(server.DataServer_GetDrawState(&draw_[0], &draw_[1]));
    if (drawSaved_) server.DataServer_SetDrawState(0, 0);
    // Centre and zoom count as one: with the centre alone, the restore would pass the initial
    // level 0 and scale 0.0.
    viewSaved_ = SUCCEEDED(get.Map2D_Get_Center(&centre_)) && SUCCEEDED(get.Map2D_Get_Zoom(&level_, &scale_));
    settingSaved_ = SUCCEEDED(setting.ViewSetting_Get(&setting_value_));
  }
  // The draw state goes back first and the view last, so the view is set with the host's own draw
  // state and setting in place again.
  ~SavedView() {
    if (drawSaved_) server_.DataServer_SetDrawState(draw_[0], draw_[1]);
    if (settingSaved_) setting_.ViewSetting_Set(setting_value_);
    if (viewSaved_) {
      // The view is set by rectangle, so the centre is given as one without extent: a centre of
      // (10, 50) becomes 10, 50, 10, 50. Level and scale are passed beside it.
      const geoRect at{centre_.x, centre_.y, centre_.x, centre_.y};
      set_.Map2D_Set_ViewRect(cookie_, &at, level_, scale_);
    }
  }
  // A copy would put the view back a second time.
  SavedView(const SavedView&) = delete;
  SavedView& operator=(const SavedView&) = delete;

 private:
  IVantrel_Map2D_Set& set_;
  IVantrel_ViewSetting& setting_;
  IVantrel_DataServer& server_;
  SHORT cookie_;
  LONG draw_[2] = {0, 0};
  geoPoint centre_{};
  LONG level_ = 0;
  double scale_ = 0.0;
  LONG setting_value_ = 0;
  bool drawSaved_ = false, viewSaved_ = false, settingSaved_ = false;
};

// Switches the data sets named with any of kLeftOut off, and back on when
// it goes.
class LeftOutSets {
 public:
  explicit LeftOutSets(IVantrel_DataServer& server) : server_(server) { Set(false); }
  ~LeftOutSets() { Set(true); }
  LeftOutSets(const LeftOutSets&) = delete;
  LeftOutSets& operator=(const LeftOutSets&) = delete;

 private:
  // Finds the sets by name on each call, so no indexes are kept between switching off and on. A
  // set whose name can't be read is passed over.
  void Set(bool on) {
    LONG count = 0;
    if (FAILED(server_.DataServer_GetDataSetCount(&count))) return;
    for (LONG i = 0; i < count; ++i) {
      BSTR name = nullptr;
      if (FAILED(server_.DataServer_GetDataSetName(i, &name))) continue;
      // A part matches anywhere in the name, with case counting, so a name such as "Shaded Relief
      // 2" matches too. Text beyond kDataSetNameChars is not searched.
      const std::string text = platform::com::NarrowFromBstr(name).substr(0, kDataSetNameChars);
      SysFreeString(name);
      for (const char* part : kLeftOut)
        if (text.find(part) != std::string::npos) {
          server_.DataServer_SetDataSetEnabled(i, on ? VARIANT_TRUE : VARIANT_FALSE);
          break;
        }
    }
  }
  IVantrel_DataServer& server_;
};

// The display-list bytes of the engine's draw of `area` into memory.
std::int64_t DrawnBytes(HostMapObject& engine, const geoRect& area) {
  // The centre is set before the corners are converted, so that both conversions and the draw use
  // the same one. For x from -100 to -90 it lies at -95.
  engine.SetMapCenter(geoPoint{area.xmin + (area.xmax - area.xmin) / 2, area.ymin + (area.ymax - area.ymin) / 2});
  const POINT a = engine.MapGeoToDevice(geoPoint{area.xmin, area.ymin});
  const POINT b = engine.MapGeoToDevice(geoPoint{area.xmax, area.ymax});
  // Device y may run against map y, so the corners are sorted: (0, 600) and (800, 0) give the
  // rectangle 0, 0, 800, 600.
  const RECT screen{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
  symContext* sym = engine.GetMapSymContext();
  symSetFullData(sym, true);
  HDC dc = CreateCompatibleDC(nullptr);
  if (!dc) return 0;
  // An area that shrinks to a point still gets a side of 1, and a side of 10000 is cut to 4096.
  // DrawMap below is given the uncut rectangle.
  const int width = std::clamp<int>(screen.right - screen.left, 1, kMaxSide);
  const int height = std::clamp<int>(screen.bottom - screen.top, 1, kMaxSide);
  // A new memory DC starts with a monochrome bitmap, so a bitmap compatible with it has one bit
  // per pixel: the largest, 4096 by 4096, takes 2 MB.
  HBITMAP bitmap = CreateCompatibleBitmap(dc, width, height);
  HGDIOBJ old = bitmap ? SelectObject(dc, bitmap) : nullptr;
  std::int64_t bytes = 0;
  // Read after the draw, whose display list is being measured. Without a bitmap or after a failed
  // draw the result stays 0.
  if (bitmap && engine.DrawMap(dc, screen)) bytes = symGetDListMem(sym);
  // GDI does not delete a bitmap that is still selected into a DC, so the old one is selected back
  // first.
  if (old) SelectObject(dc, old);
  if (bitmap) DeleteObject(bitmap);
  DeleteDC(dc);
  return bytes;
}

}  // namespace

// Stores an estimate in each area and returns their sum. If there are no areas, or a host
// interface or the engine can't be had, it returns 0 and leaves the areas' estimates untouched.
LONG EstimateSelectedSizes(CKelvoExport_Component& c) {
  CKelvoExport_MapDrawData& areas = c.areas();
  if (areas.Count() == 0) return 0;
  IUnknown* framework = c.framework();
  auto get = HostInterface<IVantrel_Map2D_Get>(framework, IID_IVantrel_Map2D_Get);
  auto set = HostInterface<IVantrel_Map2D_Set>(framework, IID_IVantrel_Map2D_Set);
  auto setting = HostInterface<IVantrel_ViewSetting>(framework, IID_IVantrel_ViewSetting);
  auto server = HostInterface<IVantrel_DataServer>(framework, IID_IVantrel_DataServer);
  if (!get || !set || !setting || !server) return 0;
  HostMapObject* engine = nullptr;
  if (FAILED(server->DataServer_GetDrawingEngine(&engine)) || engine == nullptr) return 0;
  std::int64_t total = 0;
  for (int i = 0; i < areas.Count(); ++i) {
    CKelvoExport_DatData* area = areas.EditArea(i);
    const geoRect rect = area->GetRect();
    // Made anew for each area, so the host's view is put back between areas as well as after the
    // last one.
    SavedView view(*get.get(), *set.get(), *setting.get(), *server.get(), c.componentCookie());
    set->Map2D_Set_ViewRect(c.componentCookie(), &rect, kEstimateLevel, kEstimateScale);
    // Declared after view and so destroyed before it: the sets are on again by the time the view
    // is restored.
    LeftOutSets sets(*server.get());
    const std::int64_t d = DrawnBytes(*engine, rect);
    // Divided first, as the estimate always was.
    const std::int64_t estimate = std::min<std::int64_t>(d / 4 * 3, INT32_MAX);
    // The cap makes the value fit 32 bits. The integer division drops the remainder: 1003 bytes
    // give 250 * 3 = 750, where multiplying first would give 752.
    area->SetSizeEstimate(static_cast<std::int32_t>(estimate));
    total += estimate;
  }
  // Summed in 64 bits because two capped areas already make 4294967294, which is returned as
  // LONG_MAX.
  return static_cast<LONG>(std::min<std::int64_t>(total, LONG_MAX));
}
