// The host map object: the drawing engine that map production centres,
// zooms and draws, then picks the primitives of. It shows the features of
// its data sources in the style table's colours through platform/gdi, and
// keeps what the last draw emitted.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/primitive.h"
#include "hostmap/hostmap.h"
#include "host/store.h"
#include "platform/gdi.h"
#include "ztdata/ztdata.h"
#include "ztfc/ztfc.h"
#include "ztsym/ztsym.h"

namespace host {

// A data source of the host map: one imported store, a signed 16-bit source
// number and named parameters. As a data connection it answers the
// parameters map production reads and sets, and the road query.
//
// Parameters: "ZTS.DataDriver.DataUsage.Value" is a number (0x10000000 the
// source may be replaced for a cut, 0x200 its primitives are left out, 4 it
// holds roads); every other parameter is a text, and its value word is a
// pointer to the text that the source keeps.
class HostSource : public ztDataConnection {
 public:
  static constexpr std::uint32_t kUsageReplaceable = 0x10000000;
  static constexpr std::uint32_t kUsageExcluded = 0x200;
  static constexpr std::uint32_t kUsageRoads = 4;
  static constexpr int kMaxItemPoints = 8192;

  HostSource(std::shared_ptr<const FeatureStore> store, std::int16_t number,
             std::uint32_t usage = kUsageReplaceable | kUsageRoads);
  ~HostSource() override;

  const FeatureStore& store() const { return *store_; }
  std::shared_ptr<const FeatureStore> shared() const { return store_; }
  std::int16_t number() const { return number_; }
  // The bounding box of feature i.
  const geoRect& BoxOf(std::size_t i) const { return boxes_[i]; }

  // Text parameters by name; Get answers false when absent.
  bool Get(const std::string& name, std::string* value) const;
  void Set(const std::string& name, const std::string& value);
  std::uint32_t usage() const { return usage_; }

  // The feature named by a primitive's id pair, or null.
  const Feature* Find(std::uint32_t id1, std::uint32_t id2) const;
  // The id pair of feature i.
  void IdsOf(std::size_t i, std::uint32_t* id1, std::uint32_t* id2) const;

  // ztDataConnection.
  int GetParameter(ztDataParameter* param) override;
  int SetParameter(ztDataParameter* param) override;
  // The road query: every line of a class the filter matches (every line
  // for filter 0) whose box meets the query's rectangle, one item each, in
  // pieces of at most kMaxItemPoints points (or the result's capacity when
  // smaller) that share their joining point. Names keep a one-way's "!".
  int BeginQuery(ztQuery* query, ztFilter filter, ParameterSet* params) override;
  int NextItem(std::int32_t reserved) override;
  int EndQuery(std::int32_t reserved) override;

 private:
  std::shared_ptr<const FeatureStore> store_;
  std::int16_t number_;
  std::uint32_t usage_;
  std::vector<geoRect> boxes_;
  std::vector<std::pair<std::string, std::string>> params_;
  // The query under way.
  ztQuery* query_ = nullptr;
  ztFilter filter_ = 0;
  std::size_t next_ = 0;       // feature to look at next
  std::size_t pieceStart_ = 0; // first point of the next piece of the current feature
  std::size_t current_ = SIZE_MAX;
  std::string name_;           // the delivered name, kept until the next item
};

class HostMap final : public HostMapObject {
 public:
  HostMap();
  ~HostMap();
  HostMap(const HostMap&) = delete;
  HostMap& operator=(const HostMap&) = delete;

  geoPoint GetCenter() const { return center_; }
  void SetCenter(geoPoint c) { center_ = c; }
  // The second centring call: centres the view as SetCenter does and also
  // makes that centre the one Reset returns to.
  void SetCenterSecond(geoPoint c) { center_ = c; home_ = c; }
  int GetMagnification() const { return magnification_; }
  void SetMagnification(int level);
  int GetDisplayValue() const { return displayValue_; }
  void SetDisplayValue(int v) { displayValue_ = v; }
  // Back to the home centre, magnification 14 and display value 0.
  void Reset();

  // Data sources, in drawing order. The map does not own them; it draws the
  // host's own sources (HostSource), and any other connection over them
  // through DrawConnection (host/connection_drawing.h).
  void AddSource(HostSource* source) { AddDataSource(source); }
  bool RemoveSource(HostSource* source) { return RemoveDataSource(source); }
  // The host source after `previous` (the first for null), null at the end.
  HostSource* NextSource(HostSource* previous) const;

  // The feature-class filter: classes it matches are not drawn. 0 (no
  // filter) draws everything. The map does not own the filter.
  void SetFilter(ztFilter filter) { filter_ = filter; }
  ztFilter GetFilter() const { return filter_; }

  // The display classes the view hides: a feature or item whose class is
  // in the family (fcInFamily) of one of them is neither drawn nor emitted,
  // whether it comes from the map's own sources or from another connection.
  // Kept per map, so each view shows its own; empty (the start) hides
  // nothing. Unlike the filter, which map production sets for a cut, these
  // are what the user chose to see. The classes components were given for
  // their style records (RegisterComponentStyle) are drawn by components
  // only to outline their selection: they show as kComponentOutlineClass.
  // A class is shown when neither it nor what it shows as is hidden.
  void SetHiddenClasses(std::vector<std::uint32_t> families);
  bool ShowsClass(std::uint32_t classCode) const;

  // The symbolizer context every draw emits into.
  symContext* GetSymContext() const { return sym_; }

  // The named drawing setting: a text (at most 255 bytes kept) and a value.
  void SetNamedSetting(const std::string& text, std::int32_t value);
  const std::string& NamedSettingText() const { return settingText_; }
  std::int32_t NamedSettingValue() const { return settingValue_; }

  // Device positions for the view rectangle of the last draw (640 x 480
  // before any): the centre lies at the rectangle's middle.
  POINT GeoToDevice(geoPoint p) const;
  geoPoint DeviceToGeo(POINT p) const;
  // geoPoint units per pixel at the current magnification (levels 4 to 20).
  std::uint32_t UnitsPerPixel() const;
  // The geographic rectangle a device rectangle shows.
  geoRect GeoOfDevice(const RECT& r) const;
  // The view rectangle of the last draw.
  const RECT& ViewRect() const { return view_; }
  // Puts back the view rectangle after a draw of another rectangle (an
  // area drawn off screen), so positions follow the window's view again.
  void RestoreViewRect(const RECT& r) { view_ = r; }

  // Draws every visible feature into `dc` over `rect`, emits its primitives
  // into the symbolizer context and keeps them. Returns false for a null DC.
  bool Draw(HDC dc, const RECT& rect);
  const std::vector<HostPrimitive>& LastDraw() const { return emitted_; }

  // The drawing engine's interface for map production.
  geoPoint GetMapCenter() const override { return GetCenter(); }
  void SetMapCenter(geoPoint c) override { SetCenter(c); }
  void SetMapCenterSecond(geoPoint c) override { SetCenterSecond(c); }
  int GetMapMagnification() const override { return GetMagnification(); }
  void SetMapMagnification(int level) override { SetMagnification(level); }
  int GetMapDisplayValue() const override { return GetDisplayValue(); }
  void SetMapDisplayValue(int v) override { SetDisplayValue(v); }
  void ResetMap() override { Reset(); }
  ztDataConnection* NextDataSource(ztDataConnection* previous) const override;
  bool AddDataSource(ztDataConnection* source) override;
  bool RemoveDataSource(ztDataConnection* source) override;
  std::int16_t DataSourceNumber(ztDataConnection* source) const override;
  POINT MapGeoToDevice(geoPoint p) const override { return GeoToDevice(p); }
  geoPoint MapDeviceToGeo(POINT p) const override { return DeviceToGeo(p); }
  bool DrawMap(HDC dc, const RECT& rect) override { return Draw(dc, rect); }
  symContext* GetMapSymContext() const override { return GetSymContext(); }
  ztFilter GetMapFilter() const override { return GetFilter(); }
  void SetMapFilter(ztFilter filter) override { SetFilter(filter); }
  void GetNamedSetting(char text[256], std::int32_t* value) const override;
  void SetNamedSetting(HDC dc, const char* text, std::int32_t value) override;

 private:
  geoPoint center_{0x80000000u, 0x80000000u};
  geoPoint home_{0x80000000u, 0x80000000u};
  int magnification_ = 14;
  int displayValue_ = 0;
  RECT view_{0, 0, 640, 480};
  std::vector<ztDataConnection*> sources_;
  ztFilter filter_ = 0;
  std::vector<std::uint32_t> hidden_;
  bool hidesComponentOutlines_ = false;  // a hidden family holds kComponentOutlineClass
  symContext* sym_;
  std::string settingText_;
  std::int32_t settingValue_ = 0;
  std::vector<HostPrimitive> emitted_;
};

}  // namespace host
