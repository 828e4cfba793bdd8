/*
 * Reads, checks, writes and loads route files, each a database whose record 0 holds a header,
 * items, vias and shape points in big-endian order. Readers open the file by name, pass the record
 * through CheckRecord and close it again within the call. RouteDbWriteDirect builds such a record
 * from points, and RouteDbSetPointName then replaces names in place. RouteLoad converts the record
 * to native byte order, builds the navigator from that image and keeps it in the one shared
 * LoadedRoute until it is released.
 */
#include "routes/routedb.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "map/dm.h"
#include "map/mem.h"
#include "navigate/navigatemgr.h"
#include "platform/bytes.h"
#include "route/geodesy.h"

namespace routes {

namespace {

constexpr std::size_t kNameBytes = 32;
constexpr std::size_t kDirBytes = 4;

std::int32_t Signed(const std::uint8_t* p) { return static_cast<std::int32_t>(platform::GetBE32(p)); }

}  // namespace

// Accepts a record only when the three stored section offsets equal those computed from the
// counts, so later code may work out positions from the counts alone. With 3 items, 2 vias and 5
// points the vias start at 76 + 180 = 256, the shape at 336, and the size is 376. A record longer
// than that passes, and its extra bytes are ignored.
bool CheckRecord(const std::uint8_t* record, std::size_t recordSize, RecordLayout* layout) {
  if (!record || recordSize < kHeaderBytes) return false;
  if (platform::GetBE32(record) != kImageMagic) return false;
  const std::int64_t items = Signed(record + 56);
  const std::int64_t vias = Signed(record + 64);
  const std::int64_t shape = Signed(record + 72);
  if (items < 0 || vias < 0 || shape < 0) return false;
  // Bounded by the 32-bit counts, so this cannot overflow 64 bits.
  const std::int64_t viasAt = static_cast<std::int64_t>(kHeaderBytes) + items * 60;
  const std::int64_t shapeAt = viasAt + vias * 40;
  const std::int64_t size = shapeAt + shape * 8;
  if (size > static_cast<std::int64_t>(kMaxImageBytes) || size > static_cast<std::int64_t>(recordSize)) return false;
  if (Signed(record + 52) != static_cast<std::int64_t>(kHeaderBytes) || Signed(record + 60) != viasAt ||
      Signed(record + 68) != shapeAt)
    return false;
  if (layout) {
    // Narrowing to 16 bits relies on kMaxImageBytes staying within 65535; each count is smaller
    // than the size it contributes to.
    layout->items = static_cast<UInt16>(items);
    layout->vias = static_cast<UInt16>(vias);
    layout->shape = static_cast<UInt16>(shape);
    layout->size = static_cast<UInt16>(size);
  }
  return true;
}

// Rewrites the record in native byte order with every field at its old offset, so offsets such as
// 56 for the item count hold for both forms. The output is cleared before reading starts, so the
// two buffers must not overlap.
bool ConvertRecord(const std::uint8_t* record, std::size_t recordSize, void* out, std::size_t outSize) {
  RecordLayout l;
  if (!CheckRecord(record, recordSize, &l) || !out || outSize < l.size) return false;
  auto* o = static_cast<std::uint8_t*>(out);
  // Bytes that no step below fills, such as header bytes 36 to 39, come out as zero.
  std::memset(o, 0, l.size);
  auto word = [&](std::size_t at) {
    const std::uint32_t v = platform::GetBE32(record + at);
    std::memcpy(o + at, &v, 4);
  };
  auto text = [&](std::size_t at, std::size_t bytes) {
    // The last byte of the field is not copied but set to zero, so a name that fills its field in
    // the file is still terminated in the image.
    std::memcpy(o + at, record + at, bytes - 1);
    o[at + bytes - 1] = 0;
  };
  word(0);
  text(4, kNameBytes);
  word(40);
  // The double is stored as two big-endian words, high word first, so it cannot go through word(),
  // which would leave the halves in the wrong order on a little-endian machine.
  const std::uint64_t bits = (static_cast<std::uint64_t>(platform::GetBE32(record + 44)) << 32) |
                             platform::GetBE32(record + 48);
  double miles = 0;
  std::memcpy(&miles, &bits, 8);
  std::memcpy(o + 44, &miles, 8);
  for (std::size_t at = 52; at < kHeaderBytes; at += 4) word(at);

  std::size_t at = kHeaderBytes;
  for (UInt16 i = 0; i < l.items; ++i, at += kItemBytes) {
    text(at, kNameBytes);
    text(at + 32, kDirBytes);
    for (std::size_t f = 36; f < kItemBytes; f += 4) word(at + f);
  }
  for (UInt16 i = 0; i < l.vias; ++i, at += kViaBytes) {
    text(at, kNameBytes);
    word(at + 32);
    word(at + 36);
  }
  for (UInt16 i = 0; i < l.shape; ++i, at += kShapeBytes) {
    word(at);
    word(at + 4);
  }
  return true;
}

}  // namespace routes

namespace {

using routes::RecordLayout;

// The path's file-name part, each character narrowed to its low byte.
std::string NarrowName(const WChar* path, bool withFolder) {
  std::string out;
  if (!path) return out;
  // Only a backslash separates folders. A null path gives an empty name, which callers test for.
  const WChar* start = path;
  if (!withFolder)
    for (const WChar* p = path; *p; ++p)
      if (*p == u'\\') start = p + 1;
  for (const WChar* p = start; *p; ++p) out.push_back(static_cast<char>(*p & 0xFF));
  return out;
}

// Opens record 0 of the route file and hands its bytes to `read`; the record
// is released unchanged and the database closed whatever `read` answers.
template <class Read>
bool WithRecord(const WChar* path, Read&& read) {
  // Each step that succeeds is undone in reverse order: unlock, release, close. The pointer given
  // to `read` is valid only during that call, so anything needed later must be copied out.
  DmOpenRef db = RouteDbOpen(path);
  if (!db) return false;
  bool ok = false;
  const MemHandle h = DmGetRecord(db, 0);
  if (h) {
    if (const void* p = MemHandleLock(h)) {
      ok = read(static_cast<const std::uint8_t*>(p), static_cast<std::size_t>(MemHandleSize(h)));
      MemHandleUnlock(h);
    }
    DmReleaseRecord(db, 0, 0);
  }
  DmCloseDatabase(db);
  return ok;
}

// As WithRecord, with the layout of a record that passed the checks.
template <class Read>
bool WithCheckedRecord(const WChar* path, Read&& read) {
  return WithRecord(path, [&](const std::uint8_t* rec, std::size_t size) {
    RecordLayout l;
    return routes::CheckRecord(rec, size, &l) && read(rec, size, l);
  });
}

geoPoint PointAt(const std::uint8_t* p) { return geoPoint{platform::GetBE32(p), platform::GetBE32(p + 4)}; }

std::size_t ShapeOffset(const RecordLayout& l) {
  return routes::kHeaderBytes + routes::kItemBytes * l.items + routes::kViaBytes * l.vias;
}

// At most 31 bytes are copied into a cleared 32-byte field, so the name is always terminated. The
// text must not be null.
void PutName(std::uint8_t* field, const char* text) {
  std::memset(field, 0, 32);
  std::memcpy(field, text, std::min<std::size_t>(std::strlen(text), 31));
}

}  // namespace

// The folder part of the path is dropped and the database is found by file name alone. A non-null
// result is open for reading and writing, and the caller must close it.
DmOpenRef RouteDbOpen(const WChar* path) {
  const std::string name = NarrowName(path, false);
  if (name.empty()) return nullptr;
  const LocalID id = DmFindDatabase(0, name.c_str());
  if (!id) return nullptr;
  return DmOpenDatabase(0, id, dmModeReadWrite);
}

// The count pointer is required, the points pointer is optional. On success the caller owns the
// array and frees it with free(); a route without shape points succeeds with a null array. On any
// failure the count is 0 and the array null.
Boolean RouteDbGetShapePoints(const WChar* path, UInt16* count, geoPoint** points) {
  if (!count) return 0;
  *count = 0;
  if (points) *points = nullptr;
  // All points in one pass over the record (opening it once per point gave
  // the same points at a far higher cost).
  const bool ok = WithCheckedRecord(path, [&](const std::uint8_t* rec, std::size_t, const RecordLayout& l) {
    if (points && l.shape > 0) {
      auto* out = static_cast<geoPoint*>(std::calloc(l.shape, sizeof(geoPoint)));
      if (!out) return false;
      const std::uint8_t* p = rec + ShapeOffset(l);
      for (UInt16 i = 0; i < l.shape; ++i, p += routes::kShapeBytes) out[i] = PointAt(p);
      *points = out;
    }
    *count = l.shape;
    return true;
  });
  return ok ? 1 : 0;
}

// This is the size worked out from the counts, not that of the stored record, which may be longer.
// RouteLoad sizes its buffer with it.
Boolean RouteDbGetImageSize(const WChar* path, UInt16* size) {
  return WithCheckedRecord(path, [&](const std::uint8_t*, std::size_t, const RecordLayout& l) {
    if (size) *size = l.size;
    return true;
  });
}

Boolean RouteDbGetItemCount(const WChar* path, UInt16* count) {
  return WithCheckedRecord(path, [&](const std::uint8_t*, std::size_t, const RecordLayout& l) {
    if (count) *count = l.items;
    return true;
  });
}

Boolean RouteDbGetShapeCount(const WChar* path, UInt16* count) {
  return WithCheckedRecord(path, [&](const std::uint8_t*, std::size_t, const RecordLayout& l) {
    if (count) *count = l.shape;
    return true;
  });
}

// The index counts items only, without the start and finish vias. The value at offset 40 is, in
// files written by RouteDbWriteDirect, the distance in feet from the start. Outputs are left
// untouched on failure.
Boolean RouteDbGetItemPoint(const WChar* path, UInt16 index, geoPoint* point, Int32* feet) {
  return WithCheckedRecord(path, [&](const std::uint8_t* rec, std::size_t, const RecordLayout& l) {
    if (index >= l.items) return false;
    const std::uint8_t* item = rec + routes::kHeaderBytes + routes::kItemBytes * index;
    if (point) *point = PointAt(item + 52);
    if (feet) *feet = static_cast<Int32>(platform::GetBE32(item + 40));
    return true;
  });
}

Boolean RouteDbGetShapePoint(const WChar* path, UInt16 index, geoPoint* point) {
  return WithCheckedRecord(path, [&](const std::uint8_t* rec, std::size_t, const RecordLayout& l) {
    if (index >= l.shape) return false;
    if (point) *point = PointAt(rec + ShapeOffset(l) + routes::kShapeBytes * index);
    return true;
  });
}

// Uses the unchecked reader because ConvertRecord makes the same checks itself, and also refuses a
// buffer smaller than the image.
Boolean RouteDbReadImage(const WChar* path, void* image, std::size_t size) {
  return WithRecord(path, [&](const std::uint8_t* rec, std::size_t recSize) {
    return routes::ConvertRecord(rec, recSize, image, size);
  });
}

// Writes a route of straight legs. The first and last points become the two vias, the points
// between them become items, and all of them become shape points. A failure after the database is
// created deletes it again, so no half-written route stays behind.
Boolean RouteDbWriteDirect(const WChar* path, UInt32 creator, UInt32 type, UInt16 count, const geoPoint* points,
                           DataSourceDBRef* ref) {
  // The header's 76 bytes, 60 for each of count - 2 items, 80 for two vias and 8 per shape point
  // add up to 68 * count + 36. Three points give 76 + 60 + 80 + 24 = 240.
  const std::size_t recordSize = 68u * count + 36u;
  if (!path || !points || count < 2 || recordSize > routes::kMaxImageBytes) return 0;
  // Created by its full path, so it lands in the route's own folder (by name
  // alone it would land in whichever folder a map scan left active).
  const std::string fullName = NarrowName(path, true);
  const std::string name = NarrowName(path, false);
  if (name.empty() || DmCreateDatabase(0, fullName.c_str(), creator, type, 0) != 0) return 0;
  const LocalID id = DmFindDatabase(0, name.c_str());
  DmOpenRef db = id ? DmOpenDatabase(0, id, dmModeReadWrite) : nullptr;
  if (!db) {
    if (id) DmDeleteDatabase(0, id);
    return 0;
  }
  UInt16 at = 0;
  const MemHandle h = DmNewRecord(db, &at, static_cast<UInt32>(recordSize));
  void* rec = h ? MemHandleLock(h) : nullptr;
  // From here on a failed write only clears ok; the remaining writes are skipped and the common
  // cleanup at the end still unlocks, releases and closes.
  bool ok = rec != nullptr;

  std::uint8_t buf[routes::kItemBytes];
  std::int64_t feet = 0;
  auto addLeg = [&](const geoPoint& a, const geoPoint& b) {
    // Each leg is cut to whole feet before it is added, so the total can fall short by up to a
    // foot per leg.
    feet += static_cast<std::int64_t>(geodesy::GeoDistanceKm(&a, &b) * 3280.839895);
  };
  const auto d32 = [&] { return static_cast<std::uint32_t>(static_cast<std::int32_t>(feet)); };
  // Items stand for inner points only: point 1 is written at 76, point 2 at 136. With two points
  // the loop does not run.
  for (UInt16 i = 1; ok && i + 1 < count; ++i) {
    addLeg(points[i - 1], points[i]);
    std::memset(buf, 0, sizeof buf);
    char text[32];
    std::snprintf(text, sizeof text, "point %ld", static_cast<long>(i));
    PutName(buf, text);
    platform::PutBE32(buf + 36, d32() / 4);
    platform::PutBE32(buf + 40, d32());
    platform::PutBE32(buf + 48, 6);
    platform::PutBE32(buf + 52, points[i].x);
    platform::PutBE32(buf + 56, points[i].y);
    ok = DmWrite(rec, static_cast<UInt32>(76 + 60 * (i - 1)), buf, 60) == 0;
  }
  if (ok) {
    // The leg to the finish has no item of its own and counts only in the header totals.
    addLeg(points[count - 2], points[count - 1]);
    std::uint8_t hdr[routes::kHeaderBytes] = {};
    platform::PutBE32(hdr, routes::kImageMagic);
    std::string base = name;
    if (const auto dot = base.rfind('.'); dot != std::string::npos) base.resize(dot);
    PutName(hdr + 4, base.c_str());
    // RouteLoad reads this word back as totalTime, so a direct route of 10560 feet gets 2640 there
    // and 2.0 miles in the field after it.
    platform::PutBE32(hdr + 40, d32() / 4);
    const double miles = static_cast<double>(static_cast<std::int32_t>(feet)) * 0.00018939356275901343;
    std::uint64_t bits = 0;
    std::memcpy(&bits, &miles, 8);
    platform::PutBE32(hdr + 44, static_cast<std::uint32_t>(bits >> 32));
    platform::PutBE32(hdr + 48, static_cast<std::uint32_t>(bits));
    const std::uint32_t n = count;
    // CheckRecord refuses the file unless these offsets match its own sums. For n = 3 they are 76,
    // 136 and 216, with counts 1, 2 and 3.
    platform::PutBE32(hdr + 52, 76);
    platform::PutBE32(hdr + 56, n - 2);
    platform::PutBE32(hdr + 60, 60 * n - 44);
    platform::PutBE32(hdr + 64, 2);
    platform::PutBE32(hdr + 68, 60 * n + 36);
    platform::PutBE32(hdr + 72, n);
    ok = DmWrite(rec, 0, hdr, sizeof hdr) == 0;

    const char* viaNames[2] = {"Start", "Finish"};
    const geoPoint viaPoints[2] = {points[0], points[count - 1]};
    for (int v = 0; ok && v < 2; ++v) {
      std::uint8_t via[routes::kViaBytes];
      PutName(via, viaNames[v]);
      platform::PutBE32(via + 32, viaPoints[v].x);
      platform::PutBE32(via + 36, viaPoints[v].y);
      ok = DmWrite(rec, 60 * n - 44 + 40 * v, via, sizeof via) == 0;
    }
    for (UInt16 i = 0; ok && i < count; ++i) {
      std::uint8_t pt[8];
      platform::PutBE32(pt, points[i].x);
      platform::PutBE32(pt + 4, points[i].y);
      ok = DmWrite(rec, 60 * n + 36 + 8u * i, pt, 8) == 0;
    }
  }
  if (rec) MemHandleUnlock(h);
  if (h) DmReleaseRecord(db, at, 1);
  // A failed close counts as a failed write. The database must be closed before it can be deleted
  // below.
  const bool closed = DmCloseDatabase(db) == 0;
  if (!ok || !closed) {
    DmDeleteDatabase(0, id);
    return 0;
  }
  if (ref) *ref = DataSourceMakeSourceRef(0, id);
  return 1;
}

// The index follows the order of the route's points, while the names lie in two sections. With 3
// items and 2 vias, index 0 is the first via at 256, index 4 the second via at 296, and index 2
// the second item at 136. Any other index changes nothing and returns 0.
Boolean RouteDbSetPointName(const WChar* path, Int32 index, const WChar* name) {
  DmOpenRef db = RouteDbOpen(path);
  if (!db) return 0;
  bool ok = false;
  const MemHandle h = DmGetRecord(db, 0);
  if (h) {
    if (void* p = MemHandleLock(h)) {
      RecordLayout l;
      if (routes::CheckRecord(static_cast<const std::uint8_t*>(p), MemHandleSize(h), &l)) {
        const Int32 last = static_cast<Int32>(l.vias) + l.items - 1;
        // Offset 0 belongs to the header and is never a point's name, so it serves as "no such
        // point".
        std::size_t at = 0;
        if (index == 0 && l.vias > 0)
          at = routes::kHeaderBytes + routes::kItemBytes * l.items;
        else if (index == last && l.vias > 1)
          at = routes::kHeaderBytes + routes::kItemBytes * l.items + routes::kViaBytes;
        else if (index > 0 && index - 1 < static_cast<Int32>(l.items))
          at = routes::kHeaderBytes + routes::kItemBytes * static_cast<std::size_t>(index - 1);
        if (at) {
          std::uint8_t field[32] = {};
          // Keeps the low byte of at most 31 characters; a null name blanks the field.
          for (int i = 0; name && i < 31 && name[i]; ++i) field[i] = static_cast<std::uint8_t>(name[i] & 0xFF);
          ok = DmWrite(p, static_cast<UInt32>(at), field, sizeof field) == 0;
        }
      }
      MemHandleUnlock(h);
    }
    // The record is marked changed only when the name was really written.
    DmReleaseRecord(db, 0, ok ? 1 : 0);
  }
  DmCloseDatabase(db);
  return ok ? 1 : 0;
}

// --- The loaded route. ---

namespace {

// The one route the program has loaded, made on first use and shared by all the functions below.
struct LoadedRoute {
  RouteState state{0, 0, 0, 0, -1, 0, 0, 0.0};
  std::unique_ptr<CNavigateMgr> navigator;
  std::u16string fileName;
};

LoadedRoute& Loaded() {
  static LoadedRoute loaded;
  return loaded;
}

std::u16string FileNamePart(const WChar* path) {
  std::u16string s = path ? path : u"";
  const auto slash = s.rfind(u'\\');
  return slash == std::u16string::npos ? s : s.substr(slash + 1);
}

}  // namespace

RouteState& RouteStateGet() { return Loaded().state; }
CNavigateMgr* RouteNavigator() { return Loaded().navigator.get(); }
const WChar* RouteActiveFileName() { return Loaded().fileName.c_str(); }

void RouteStateCreate() {
  RouteState& s = Loaded().state;
  s.itemCount = s.viaCount = s.shapeCount = 0;
  s.loaded = 0;
  s.selectedRow = -1;
  s.totalTime = 0;
  s.totalMiles = 0;
}

// Pointers obtained earlier from RouteNavigator or RouteActiveFileName must not be used after
// this.
void RouteStateReleaseRoute() {
  Loaded().navigator.reset();
  Loaded().fileName.clear();
}

std::int32_t RouteStateRelease() {
  RouteStateReleaseRoute();
  RouteStateCreate();
  return 0;
}

// Returns at once when the state is already marked loaded, without looking at the path, so another
// route needs a release first. The counts go to the given state, while the navigator and file name
// always go to the shared LoadedRoute.
Boolean RouteLoad(RouteState* state, const WChar* path) {
  if (!state) return 0;
  if (state->loaded) return 1;
  UInt16 size = 0;
  if (!RouteDbGetImageSize(path, &size)) return 0;
  std::vector<std::uint8_t> image;
  try {
    image.assign(size, 0);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  if (!RouteDbReadImage(path, image.data(), image.size())) return 0;
  auto nav = std::make_unique<CNavigateMgr>();
  if (nav->create(image.data(), image.size()) != 0) return 0;
  // The image is already in native order, so a plain copy is enough; the offsets are those of the
  // record header.
  auto count = [&](std::size_t at) {
    Int32 v = 0;
    std::memcpy(&v, image.data() + at, 4);
    return v;
  };
  // Nothing is stored before the navigator has accepted the image, so a failed load leaves the
  // state and any earlier navigator as they were.
  state->itemCount = count(56);
  state->viaCount = count(64);
  state->shapeCount = count(72);
  state->totalTime = count(40);
  std::memcpy(&state->totalMiles, image.data() + 44, 8);
  Loaded().navigator = std::move(nav);
  Loaded().fileName = FileNamePart(path);
  return 1;
}
