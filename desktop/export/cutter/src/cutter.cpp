/*
 * Cuts an area of the host map into pieces and feeds the primitives picked in each piece to a
 * serializer. Serializers wait in entries_; opening one sets current_ and open_, which a cut
 * without a target needs, while a cut with a target looks its serializer up by name. The public
 * cut calls end in Cut, which prepares the map's sources, lists the tiles and puts the sources
 * back afterwards. CutTile draws each piece, lets PickPasses hand its primitives over, then
 * commits, drops or halves it by the serializer's status.
 */
#include "export/cutter.h"

#include <algorithm>
#include <cstring>
#include <deque>

#include "orbenth/orbenth.h"

namespace {

constexpr char kTag[] = "CDCutter";

// A piece too big for the serializer is halved until it fits; the cutter's
// drawing context is sized for pieces as the host draws them at the cutting
// magnifications (a quarter tile at level 12 is about 180 pixels at 14).
constexpr int kCanvas = 1024;

// Clamping a piece that lies outside the area turns its edges round. With an area of x 100 to 200,
// a piece of 300 to 400 becomes x1 = 300 and x2 = 200, and x1 > xmax catches it.
bool Degenerate(const _subtile_region_info& p, const geoRect& area) {
  return p.x1 == p.x2 || p.y1 == p.y2 || p.x1 > area.xmax || p.y1 > area.ymax || p.x2 < area.xmin ||
         p.y2 < area.ymin;
}

double AreaOf(const _subtile_region_info& p) {
  const geoRect r{p.x1, p.y1, p.x2, p.y2};
  return geoArea(&r, GEO_UNIT_AREA_KM2);
}

}  // namespace

// The screen's context is only a model for the memory context and is released at once. The bitmap
// displaced by the new one is kept for the destructor.
CDCutter::CDCutter(std::int32_t value) : value_(value) {
  screen_ = GetDC(nullptr);
  dc_ = CreateCompatibleDC(screen_);
  ReleaseDC(nullptr, screen_);
  screen_ = nullptr;
  bitmap_ = CreateBitmap(kCanvas, kCanvas, 1, 32, nullptr);
  oldBitmap_ = SelectObject(dc_, bitmap_);
  tiling_.SetKind(5);
  filter_ = FilterCreate(1);
  for (std::uint32_t c : kFilteredClasses) FilterAdd(filter_, c);
}

// The old bitmap has to be selected back before DeleteObject, since GDI does not delete a bitmap
// that is still selected into a context.
CDCutter::~CDCutter() {
  ready_ = false;
  for (Entry& e : entries_) DestroyEntry(e);
  entries_.clear();
  FilterDestroy(filter_);
  SelectObject(dc_, oldBitmap_);
  DeleteObject(bitmap_);
  DeleteDC(dc_);
}

// The serializer is deleted before its library is freed, because a plug-in's destructor code lives
// in that library.
void CDCutter::DestroyEntry(Entry& e) {
  if (e.ownsMap) delete e.map;
  delete e.serializer;
  if (e.module) FreeLibrary(e.module);
}

// Null and empty names match nothing. The pointer leads into entries_, so it holds only until an
// entry is inserted or erased.
CDCutter::Entry* CDCutter::Find(const char* name) {
  if (name == nullptr || *name == '\0') return nullptr;
  for (Entry& e : entries_) {
    const char* n = e.serializer->GetName();
    if (n && std::strcmp(n, name) == 0) return &e;
  }
  return nullptr;
}

// On true the cutter owns the serializer and deletes it with the entry; on false it stays with the
// caller. A null map is accepted, and Cut then uses the default map.
bool CDCutter::AddSerializer(CDSerializer* serializer, HostMapObject* map, bool ownsMap) {
  if (!ready_ || serializer == nullptr || Find(serializer->GetName()) != nullptr) return false;
  entries_.insert(entries_.begin(), Entry{serializer, map, ownsMap, nullptr});
  return true;
}

// Takes the path without its extension. A failure after loading frees the library again and leaves
// a map passed in undeleted, even with ownsMap set.
bool CDCutter::LoadSerializerPlugin(const char* path, HostMapObject* map, bool ownsMap) {
  if (path == nullptr || !ready_) return false;
  // The name and ".sdx" must fit the 4096-byte buffer whole: a longer path
  // would otherwise be cut into the name of another file.
  const std::size_t length = strnlen(path, 4096);
  if (length >= 4091) return false;
  const std::string file = std::string(path, length) + ".sdx";
  HMODULE module = LoadLibraryA(file.c_str());
  if (module == nullptr) return false;
  auto create = reinterpret_cast<CreateSerializerClassFn>(GetProcAddress(module, "createSerializerClass"));
  CDSerializer* serializer = create ? create() : nullptr;
  if (serializer == nullptr) {
    FreeLibrary(module);
    return false;
  }
  if (Find(serializer->GetName()) != nullptr) {
    // Deleted before FreeLibrary, for the same reason as in DestroyEntry.
    delete serializer;
    FreeLibrary(module);
    return false;
  }
  entries_.insert(entries_.begin(), Entry{serializer, map, ownsMap, module});
  return true;
}

bool CDCutter::RemoveSerializer(const char* name) {
  if (!ready_) return false;
  Entry* e = Find(name);
  if (e == nullptr) return false;
  // Without this, current_ would point at a deleted serializer. Clearing open_ too lets another
  // one be opened; the removed one gets no Finish call.
  if (e->serializer == current_) {
    current_ = nullptr;
    open_ = false;
  }
  DestroyEntry(*e);
  entries_.erase(entries_.begin() + (e - entries_.data()));
  return true;
}

CDSerializer* CDCutter::GetSerializer(const char* name) const {
  Entry* e = const_cast<CDCutter*>(this)->Find(name);
  return e ? e->serializer : nullptr;
}

bool CDCutter::SetDefaultMapView(HostMapObject* map) {
  if (map == nullptr || !ready_) return false;
  defaultMap_ = map;
  return true;
}

void CDCutter::AddFilter(std::uint32_t classCode) {
  if (classCode != 0) FilterAdd(filter_, classCode);
}

bool CDCutter::OpenSerializer(const char* name, const char* path, CFile* file) {
  if (open_ || name == nullptr || path == nullptr || file == nullptr || !ready_) return false;
  Entry* e = Find(name);
  if (e == nullptr) return false;
  // A serializer that cannot open leaves the cutter closed, so that another
  // open can be tried.
  if (!e->serializer->Open(path, file, kTag)) return false;
  open_ = true;
  current_ = e->serializer;
  return true;
}

// True says only that Finish was called; its outcome is in result. current_ stays set, so open_ is
// what refuses a second Finish.
bool CDCutter::FinishSerializer(std::int32_t* result) {
  if (!open_ || current_ == nullptr) return false;
  const std::int32_t r = current_->Finish();
  if (result) *result = r;
  open_ = false;
  return true;
}

bool CDCutter::CutArea(const geoRect* area, std::int32_t level, const char* notice, CDProgressCallback progress,
                       void* context, std::int32_t magnification) {
  return Cut(area, level, nullptr, nullptr, nullptr, nullptr, notice, progress, context, magnification);
}

bool CDCutter::CutAreaNamed(const geoRect* area, std::int32_t level, const char* name, const char* target,
                            std::int32_t* result, const char* notice, CDProgressCallback progress, void* context,
                            std::int32_t magnification) {
  return Cut(area, level, name, target, nullptr, result, notice, progress, context, magnification);
}

bool CDCutter::CutAreaNamedSecondary(const geoRect* area, std::int32_t level, const char* name,
                                     const char* target, CDProgressCallback progress, void* context,
                                     std::int32_t magnification) {
  return Cut(area, level, name, nullptr, target, nullptr, nullptr, progress, context, magnification);
}

// Runs one whole cut. The refusals at the top come before the map is touched; from PrepareSources
// on, both returns first send message 6 with 0 and call RestoreSources.
bool CDCutter::Cut(const geoRect* area, std::int32_t level, const char* name, const char* target1,
                   const char* target2, std::int32_t* result, const char* notice, CDProgressCallback progress,
                   void* context, std::int32_t magnification) {
  lastError_.clear();
  if (area == nullptr || !ready_ || entries_.empty()) return false;
  if (target1 != nullptr && target2 != nullptr) return false;
  const bool named = target1 != nullptr || target2 != nullptr;
  Entry* entry = nullptr;
  if (named) {
    entry = Find(name);
  } else {
    if (!open_ || current_ == nullptr) return false;
    for (Entry& e : entries_) {
      if (e.serializer == current_) entry = &e;
    }
  }
  if (entry == nullptr) return false;
  HostMapObject* map = entry->map ? entry->map : defaultMap_;
  if (map == nullptr) return false;
  CDSerializer& serializer = *entry->serializer;

  PrepareSources(*map);
  symContext* sym = map->GetMapSymContext();
  std::int32_t one = 1, zero = 0;
  symMessage(sym, 6, &one);
  // A magnification of 0 stands for the level itself. It is set before the notice is placed, since
  // the 200 and 8 pixels are measured at it.
  map->SetMapMagnification(magnification == 0 ? level : magnification);

  std::vector<_tile_region_info> tiles;
  tiling_.TilesOfRectStd(level, *area, tiles, 0);
  std::vector<std::uint32_t> tileWords;
  tileWords.reserve(tiles.size());
  for (const auto& t : tiles) tileWords.push_back(t.reserved2);

  // The notice goes 200 pixels west and 8 north of the area's south-east
  // corner, as the map shows it.
  POINT corner = map->MapGeoToDevice(geoPoint{area->xmax, area->ymax});
  corner.x -= 200;
  corner.y -= 8;
  notice_ = map->MapDeviceToGeo(corner);
  hasNotice_ = notice != nullptr;
  noticeText_ = notice ? notice : "";

  if (target1) serializer.OpenForTiles(tileWords.data(), static_cast<std::int32_t>(tileWords.size()), target1, kTag);
  if (target2) {
    serializer.OpenForTilesSecondary(tileWords.data(), static_cast<std::int32_t>(tileWords.size()), target2, kTag);
  }

  const geoPoint cutCenter = map->GetMapCenter();
  serializer.SetArea(*area, level);
  const double total = geoArea(area, GEO_UNIT_AREA_KM2);
  double done = 0;
  if (progress) progress(0, 100, context);

  for (const auto& tile : tiles) {
    const TileEnd end = CutTile(tile, *area, level, serializer, *map, total, &done, progress, context);
    // Cancelled or not divisible: the serializer gets neither EndCut nor Finish. Only the second
    // sets lastError_.
    if (end != TileEnd::kDone) {
      symMessage(sym, 6, &zero);
      RestoreSources(*map);
      return false;
    }
  }
  if (rasterSnapshot_) {
    map->SetMapCenter(cutCenter);
    RenderRasterSnapshot(area, level, &serializer, map);
  }
  serializer.EndCut();
  const std::int32_t r = named ? serializer.Finish() : -1;
  if (result) *result = r;
  if (progress) progress(100, 100, context);
  symMessage(sym, 6, &zero);
  RestoreSources(*map);
  return true;
}

// Works through a queue that starts with the tile's four quarters. The halves of a piece that is
// too big go to the front, so they are finished before the next quarter. done grows only by
// committed pieces.
CDCutter::TileEnd CDCutter::CutTile(const _tile_region_info& tile, const geoRect& area, std::int32_t level,
                                    CDSerializer& serializer, HostMapObject& map, double total, double* done,
                                    CDProgressCallback progress, void* context) {
  std::deque<_subtile_region_info> queue;
  // Half the difference is added, because x1 + x2 can pass 32 bits: 0xC0000000 and 0xE0000000 give
  // 0xD0000000 this way.
  const std::uint32_t mx = tile.x1 + ((tile.x2 - tile.x1) >> 1);
  const std::uint32_t my = tile.y1 + ((tile.y2 - tile.y1) >> 1);
  for (std::uint32_t j = 0; j < 2; ++j) {
    for (std::uint32_t k = 0; k < 2; ++k) {
      _subtile_region_info p{};
      p.kind = tile.kind;
      p.level = tile.level;
      p.row = tile.row;
      p.column = tile.column;
      p.number = j * 2 + k;
      p.x1 = k == 0 ? tile.x1 : mx;
      p.x2 = k == 0 ? mx : tile.x2;
      p.y1 = j == 0 ? tile.y1 : my;
      p.y2 = j == 0 ? my : tile.y2;
      queue.push_back(p);
    }
  }
  symContext* sym = map.GetMapSymContext();
  std::uint32_t counter = 0;
  while (!queue.empty()) {
    _subtile_region_info p = queue.front();
    queue.pop_front();
    p.x1 = std::max(p.x1, area.xmin);
    p.y1 = std::max(p.y1, area.ymin);
    p.x2 = std::min(p.x2, area.xmax);
    p.y2 = std::min(p.y2, area.ymax);
    // Skipped before the counter moves, so empty pieces leave no gaps in the numbers.
    if (Degenerate(p, area)) continue;

    // Each edge is halved before adding so that the sum stays within 32 bits. Two odd edges lose a
    // unit: 3 and 5 give 1 + 2 = 3.
    map.SetMapCenter(geoPoint{(p.x1 >> 1) + (p.x2 >> 1), (p.y1 >> 1) + (p.y2 >> 1)});
    const POINT a = map.MapGeoToDevice(geoPoint{p.x1, p.y1});
    const POINT b = map.MapGeoToDevice(geoPoint{p.x2, p.y2});
    symSetFullData(sym, true);
    map.DrawMap(dc_, RECT{a.x, a.y, b.x, b.y});

    // The low byte counts the pieces begun in this tile, discarded ones too, and starts again at 0
    // after 255.
    p.number = (p.number & ~0xFFu) | (counter & 0xFFu);
    serializer.BeginPiece(p);
    symPick pick = symCreatePickAll(sym, nullptr);
    const bool noticeInside = hasNotice_ && p.x1 < notice_.x && notice_.x < p.x2 && p.y1 < notice_.y &&
                              notice_.y < p.y2;
    PickPasses(serializer, pick, noticeInside);
    symClosePickAll(pick);

    const std::int32_t status = serializer.GetPieceStatus();
    if (status == 0) {
      *done += AreaOf(p);
      serializer.CommitPiece();
    } else if (status == 1) {
      serializer.DiscardPiece();
      // 8388608 is 2 to the 23rd, and the 256s cancel out, leaving (y2 - y1) / 8388608; the width
      // likewise. The longer side is halved, and a square is split in x.
      const double height = (256.0 - p.y1 / 8388608.0) - (256.0 - p.y2 / 8388608.0);
      const double width = (p.x2 / 8388608.0 - 256.0) - (p.x1 / 8388608.0 - 256.0);
      _subtile_region_info first = p, second = p;
      if (height <= width) {
        const std::uint32_t sx = (p.x1 >> 1) + (p.x2 >> 1);
        first.x2 = sx;
        second.x1 = sx;
      } else {
        const std::uint32_t sy = (p.y1 >> 1) + (p.y2 >> 1);
        first.y2 = sy;
        second.y1 = sy;
      }
      // A piece a unit wide cannot be halved any more: what the serializer
      // cannot fit in it never fits, and halving it again would loop for ever.
      const auto same = [](const _subtile_region_info& x, const _subtile_region_info& y) {
        return x.x1 == y.x1 && x.y1 == y.y1 && x.x2 == y.x2 && x.y2 == y.y2;
      };
      // For x from 6 to 7 the middle is 3 + 3 = 6: first is empty and second equals p.
      if (same(first, p) || same(second, p) || Degenerate(first, area) || Degenerate(second, area)) {
        lastError_ = "a piece at level " + std::to_string(level) + " (" + std::to_string(p.x1) + ", " +
                     std::to_string(p.y1) + ", " + std::to_string(p.x2) + ", " + std::to_string(p.y2) +
                     ") is too big for the serializer and cannot be halved";
        return TileEnd::kUnsplittable;
      }
      queue.push_front(second);
      queue.push_front(first);
    } else {
      // Any other status drops the piece without another try. The cut goes on, and the piece's
      // surface is missing from done.
      serializer.DiscardPiece();
    }
    ++counter;
    if (progress) {
      // The last piece completes the surface, but 100 is said only once the
      // cut has ended.
      const std::int32_t percent =
          total > 0 ? std::min(99, static_cast<std::int32_t>(*done / total * 100.0)) : 0;
      if (!progress(percent, 100, context)) return TileEnd::kCancelled;
    }
  }
  return TileEnd::kDone;
}

// Walks the same pick once for each pass the serializer asks for. The first pass hands on areas
// only; later ones hand on all kinds that are not skipped, areas included, and the notice.
void CDCutter::PickPasses(CDSerializer& serializer, symPick pick, bool noticeInside) {
  pkallData notice{};
  notice.kind = kSymText;
  notice.runFlags = kSymRunOpen;
  notice.classCode = kNoticeClass;
  notice.priority = 255;
  notice.point = notice_;
  notice.label = noticeText_.c_str();
  notice.colour23 = 0xFFFFFF;
  notice.word24 = 3;

  bool first = true;
  while (serializer.MorePasses()) {
    serializer.BeginPass();
    int mode = 0;
    pkallData r{};
    for (int more = symPickFirst(pick, &r); more == 0; more = symPickNext(pick, &r)) {
      serializer.GetDiagnosticValue();
      // The upper half of id1 is the source's number: 0x00090005 comes from source 9.
      const std::int16_t source = static_cast<std::int16_t>(r.id1 >> 16);
      if (source == static_cast<std::int16_t>(excluded_ & 0xFFFF) || FilterCompare(filter_, r.classCode)) {
        continue;
      }
      // mode is 0 for a single primitive and 1, 2 or 3 for the first, a middle or the last of a
      // run: open, none, none, close, none give 1, 2, 2, 3, 0. It is set before the tests on kind,
      // so a record not handed on still moves the run along.
      if (r.runFlags & kSymRunOpen) mode = 1;
      else if (r.runFlags & kSymRunClose) mode = 3;
      else mode = (mode == 1 || mode == 2) ? 2 : 0;
      if (first && r.kind != kSymArea) continue;
      if (r.kind != kSymNone && r.kind != kSymSkipped6 && r.kind != kSymSkipped7) {
        switch (mode) {
          case 0: serializer.AddFeature(&r, 1); break;
          case 1: serializer.AddFeature(&r, 0); break;
          case 2: serializer.AddFeatureNext(&r); break;
          default: serializer.AddFeatureLast(&r); break;
        }
      }
      // EndPass still closes the pass, and CutTile reads the same status again to halve the piece.
      if (serializer.GetPieceStatus() == 1) {
        serializer.EndPass();
        return;
      }
    }
    if (!first && noticeInside) serializer.AddFeature(&notice, 1);
    serializer.EndPass();
    first = false;
  }
}
