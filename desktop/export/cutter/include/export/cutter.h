// CDCutter: cuts a rectangular area of the host's vector map into pieces at a
// level of the tiling (kind 5), draws each piece in the host map and hands the
// primitives picked from it to a serializer; a piece the serializer reports
// too big is halved and both halves are cut next.
//
// A cut leaves the host map as it found it (centre, magnification, display
// value, data sources), also when it is cancelled or fails. Every call runs
// on the caller's thread; the progress callback is the only way out during a
// cut.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "export/serializer.h"
#include "export/tilingformat.h"
#include "hostmap/hostmap.h"
#include "platform/module.h"
#include "ztfc/ztfc.h"

class CFile;

// (done, total, context): total is always 100; false cancels the cut.
using CDProgressCallback = bool (*)(std::int32_t done, std::int32_t total, void* context);

class CDCutter {
 public:
  // Primitives of these classes never reach a serializer.
  static constexpr std::uint32_t kFilteredClasses[] = {0x110F0000, 0x08820000, 0x11850800, 0x11050440,
                                                       0x08850400, 0x11051010, 0x11850410};
  static constexpr std::int32_t kMaxSources = 20;
  static constexpr std::int32_t kDisplayValueDuringCut = 22;
  static constexpr std::uint32_t kNoticeClass = 0x60000217;

  explicit CDCutter(std::int32_t value);
  ~CDCutter();
  CDCutter(const CDCutter&) = delete;
  CDCutter& operator=(const CDCutter&) = delete;

  // Takes the serializer over. Refuses null and a name already registered.
  bool AddSerializer(CDSerializer* serializer, HostMapObject* map, bool ownsMap);
  // Loads "<path>.sdx" and registers the serializer its createSerializerClass
  // makes. A path of 4091 bytes or more is refused.
  bool LoadSerializerPlugin(const char* path, HostMapObject* map, bool ownsMap);
  bool RemoveSerializer(const char* name);
  CDSerializer* GetSerializer(const char* name) const;
  bool SetDefaultMapView(HostMapObject* map);
  void SetName(const char* name) { name_ = name ? name : ""; }
  void AddFilter(std::uint32_t classCode);

  // Opens the named serializer on the output; only while none is open. A
  // serializer whose Open fails leaves the cutter not open.
  bool OpenSerializer(const char* name, const char* path, CFile* file);
  bool CutArea(const geoRect* area, std::int32_t level, const char* notice, CDProgressCallback progress,
               void* context, std::int32_t magnification);
  bool CutAreaNamed(const geoRect* area, std::int32_t level, const char* name, const char* target,
                    std::int32_t* result, const char* notice, CDProgressCallback progress, void* context,
                    std::int32_t magnification);
  bool CutAreaNamedSecondary(const geoRect* area, std::int32_t level, const char* name, const char* target,
                             CDProgressCallback progress, void* context, std::int32_t magnification);
  bool FinishSerializer(std::int32_t* result);

  // The raster snapshot of an area (see the notes): 0, or 0x80004005 /
  // 0x8007000E.
  std::int32_t RenderRasterSnapshot(const geoRect* area, std::int32_t level, CDSerializer* serializer,
                                    HostMapObject* map);
  void SetRasterSnapshot(bool on) { rasterSnapshot_ = on; }

  // Why the last cut failed, or empty.
  const std::string& LastError() const { return lastError_; }
  std::int32_t ExcludedSourceNumber() const { return excluded_; }

 private:
  struct Entry {
    CDSerializer* serializer;
    HostMapObject* map;
    bool ownsMap;
    HMODULE module;
  };

  bool Cut(const geoRect* area, std::int32_t level, const char* name, const char* target1,
           const char* target2, std::int32_t* result, const char* notice, CDProgressCallback progress,
           void* context, std::int32_t magnification);
  enum class TileEnd { kDone, kCancelled, kUnsplittable };
  TileEnd CutTile(const _tile_region_info& tile, const geoRect& area, std::int32_t level,
                  CDSerializer& serializer, HostMapObject& map, double total, double* done,
                  CDProgressCallback progress, void* context);
  void PickPasses(CDSerializer& serializer, symPick pick, bool noticeInside);
  Entry* Find(const char* name);
  void PrepareSources(HostMapObject& map);
  void RestoreSources(HostMapObject& map);
  void DestroyEntry(Entry& e);

  std::int32_t value_;
  bool ready_ = true;
  HostMapObject* defaultMap_ = nullptr;
  geoPoint notice_{0xFFFFFFFFu, 0xFFFFFFFFu};
  std::string noticeText_;
  bool hasNotice_ = false;
  // The host map as it was before the cut.
  geoPoint savedCenter_{0, 0};
  int savedMagnification_ = 0;
  int savedDisplayValue_ = 0;
  std::vector<ztDataConnection*> replaced_;
  std::vector<ztDataConnection*> created_;
  bool rasterSnapshot_ = false;
  std::string name_;
  std::int32_t excluded_ = 0xFFFC;
  HDC screen_ = nullptr;
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ oldBitmap_ = nullptr;
  std::vector<Entry> entries_;  // newest first
  CTilingFormat tiling_;
  bool open_ = false;
  CDSerializer* current_ = nullptr;  // the open serializer
  ztFilter filter_ = 0;
  std::string lastError_;
};
