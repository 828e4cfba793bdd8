#include "route/routemgr.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "platform/bytes.h"
#include "route/geodesy.h"
#include "routealloc.h"
#include "routetext.h"

using route_internal::CopyAscii;
using route_internal::CopyImageText;
using route_internal::CopyText;
using route_internal::RouteCalloc;
using route_internal::RouteFree;
using route_internal::RouteRealloc;

#if defined(QARN_ROUTE_NARROW_TEXT)
// The 8-bit form keeps its items in the image's own layout.
static_assert(sizeof(RouteItin) == kRouteItemSize);
#endif

namespace {

// Feet are kilometres x 1000 x 3.28, with 3.28 held in single precision.
constexpr double kFeetPerKm = 3279.9999713897705;
constexpr double kKmPerFoot = 0.00030487805143982654;
constexpr double kMilesPerFoot = 0.0001893939393939394;
constexpr std::int32_t kUnknownTime = -1000;

// Converts toward zero into 32 bits, saturating (NaN gives 0). Legs summed
// over vias spread across the globe, or times at a crawling speed, can
// exceed the field.
std::int32_t SatI32(double v) {
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  if (v <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(v);
}

std::int32_t SatI32(std::int64_t v) {
  if (v > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  if (v < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(v);
}

double LegFeet(const geoPoint& a, const geoPoint& b) { return geodesy::GeoDistanceKm(&a, &b) * kFeetPerKm; }

// Compass name of a bearing in degrees, eight sectors of 45 degrees.
const char* CompassText(double b) {
  if (b > 337.5 || b <= 22.5) return "N";
  if (b <= 67.5) return "NE";
  if (b <= 112.5) return "E";
  if (b <= 157.5) return "SE";
  if (b <= 202.5) return "S";
  if (b <= 247.5) return "SW";
  if (b <= 292.5) return "W";
  return "NW";
}

// Numbers of the image are in native order: read them byte for byte
// through the bounded reader, never by casting over the buffer.
bool GetNative(platform::ByteReader& r, std::uint32_t& v) { return r.GetBytes(&v, sizeof v); }
bool GetNative(platform::ByteReader& r, std::int32_t& v) { return r.GetBytes(&v, sizeof v); }
bool GetNative(platform::ByteReader& r, double& v) { return r.GetBytes(&v, sizeof v); }

// A part of the image: where it starts, how many records it holds (already
// cut to its limit) and the record size.
struct Part {
  std::uint32_t offset = 0;
  std::int32_t count = 0;
};

// Reads a part's offset and count and checks that the records to be read
// lie inside the image. A negative count is damage, not an empty part.
bool ReadPart(platform::ByteReader& r, std::int32_t limit, std::size_t recordSize, std::size_t imageSize,
              Part& part) {
  std::int32_t count = 0;
  if (!GetNative(r, part.offset) || !GetNative(r, count)) return false;
  if (count < 0) return false;
  part.count = count > limit ? limit : count;
  std::uint64_t end = std::uint64_t{part.offset} + std::uint64_t(part.count) * recordSize;
  return end <= imageSize;
}

}  // namespace

CRouteMgr::CRouteMgr() : items_(nullptr), shape_(nullptr), vias_(nullptr) { clearRoute(); }

CRouteMgr::~CRouteMgr() { clearRoute(); }

void CRouteMgr::resetEnds() {
#if !defined(QARN_ROUTE_NARROW_TEXT)
  std::memset(&start_, 0, sizeof start_);
  CopyAscii(start_.name, kRouteNameChars, "Start");
  CopyAscii(start_.dir, kRouteDirChars, "N/A");
  std::memset(&finish_, 0, sizeof finish_);
  CopyAscii(finish_.dir, kRouteDirChars, "N/A");
  finish_.cfcc = -1;
#endif
}

void CRouteMgr::destroy() {
  RouteFree(vias_);
  RouteFree(items_);
  RouteFree(shape_);
  vias_ = nullptr;
  items_ = nullptr;
  shape_ = nullptr;
  numVias_ = 0;
  numItems_ = 0;
  numShape_ = 0;
}

void CRouteMgr::clearRoute() {
  totalTime_ = 0;
  totalMiles_ = 0.0;
  destroy();
  std::memset(routeName_, 0, sizeof routeName_);
  lastItemIsVia_ = 0;
  resetEnds();
}

std::int32_t CRouteMgr::create(const void* image, std::size_t size) {
  platform::ByteReader r(image, size);
  if (r.size() < kRouteHeaderSize) return kRouteNotImage;
  std::uint32_t magic = 0;
  GetNative(r, magic);
  if (magic != kRouteImageMagic) return kRouteNotImage;

  const std::uint8_t* nameField = r.here();
  std::int32_t totalTime = 0;
  double totalMiles = 0.0;
  Part itemPart, viaPart, shapePart;
  if (!r.Skip(kRouteNameChars + 4) || !GetNative(r, totalTime) || !GetNative(r, totalMiles) ||
      !ReadPart(r, kRouteMaxItems, kRouteItemSize, size, itemPart) ||
      !ReadPart(r, kRouteMaxVias, kRouteViaSize, size, viaPart) ||
      !ReadPart(r, kRouteMaxShape, kRouteShapeSize, size, shapePart))
    return kRouteNotImage;

  // Everything below reads inside the checked parts. Allocate first so that
  // running out of memory leaves nothing half loaded.
  auto* vias = static_cast<RouteVia*>(RouteCalloc(std::size_t(viaPart.count), sizeof(RouteVia)));
#if defined(QARN_ROUTE_NARROW_TEXT)
  std::size_t itemSlots = std::size_t(itemPart.count);
#else
  // The 16-bit form keeps an item array even for an image without items, so
  // that its start and finish items can be asked for.
  std::size_t itemSlots = itemPart.count > 0 ? std::size_t(itemPart.count) : 1;
#endif
  auto* items = static_cast<RouteItin*>(RouteCalloc(itemSlots, sizeof(RouteItin)));
  auto* shape = static_cast<geoPoint*>(RouteCalloc(std::size_t(shapePart.count), sizeof(geoPoint)));
  if ((viaPart.count > 0 && !vias) || (itemSlots > 0 && !items) || (shapePart.count > 0 && !shape)) {
    RouteFree(vias);
    RouteFree(items);
    RouteFree(shape);
    clearRoute();
    return kRouteNoMemory;
  }

  for (std::int32_t i = 0; i < viaPart.count; ++i) {
    r.Seek(viaPart.offset + std::size_t(i) * kRouteViaSize);
    CopyImageText(vias[i].name, kRouteNameChars, r.here(), kRouteNameChars - 1);
    r.Skip(kRouteNameChars);
    GetNative(r, vias[i].pt.x);
    GetNative(r, vias[i].pt.y);
  }
  for (std::int32_t i = 0; i < itemPart.count; ++i) {
    RouteItin& it = items[i];
    r.Seek(itemPart.offset + std::size_t(i) * kRouteItemSize);
    CopyImageText(it.name, kRouteNameChars, r.here(), kRouteNameChars - 1);
    r.Skip(kRouteNameChars);
    CopyImageText(it.dir, kRouteDirChars, r.here(), kRouteDirChars - 1);
    r.Skip(kRouteDirChars);
    GetNative(r, it.time);
    GetNative(r, it.dist);
    GetNative(r, it.isVia);
    GetNative(r, it.cfcc);
    GetNative(r, it.pt.x);
    GetNative(r, it.pt.y);
  }
  for (std::int32_t i = 0; i < shapePart.count; ++i) {
    r.Seek(shapePart.offset + std::size_t(i) * kRouteShapeSize);
    GetNative(r, shape[i].x);
    GetNative(r, shape[i].y);
  }

  // Replace whatever the object held.
  clearRoute();
  vias_ = vias;
  items_ = items;
  shape_ = shape;
  numVias_ = viaPart.count;
  numItems_ = itemPart.count;
  numShape_ = shapePart.count;
  totalTime_ = totalTime;
  totalMiles_ = totalMiles;
  CopyImageText(routeName_, kRouteNameChars, nameField, kRouteNameChars - 1);

#if defined(QARN_ROUTE_NARROW_TEXT)
  // No start and finish items here: the finish becomes a real item. A full
  // itinerary simply goes without it, as every overflow is dropped silently.
  RouteChar finishName[kRouteNameChars] = {};
  geoPoint finishPt = numShape_ > 0 ? shape_[numShape_ - 1] : geoPoint{0, 0};
  if (numVias_ > 0) {
    CopyText(finishName, kRouteNameChars, vias_[numVias_ - 1].name);
    finishPt = vias_[numVias_ - 1].pt;
  }
  RouteChar na[kRouteDirChars];
  CopyAscii(na, kRouteDirChars, "N/A");
  if (addRouteItin(finishName, na, 0, 0, 0, -1, finishPt.y, finishPt.x) == kRouteNoMemory) {
    clearRoute();
    return kRouteNoMemory;
  }
#else
  // Finish: named after the last via, at the last shape point. Its distance
  // carries on from the last real item to the last via; without items the
  // start item (distance 0, at the first shape point) stands in, and without
  // a via or any point to measure from there is no leg.
  if (numVias_ > 0) CopyText(finish_.name, kRouteNameChars, vias_[numVias_ - 1].name);
  finish_.time = totalTime_;
  finish_.isVia = 0;
  finish_.cfcc = -1;
  if (numShape_ > 0) finish_.pt = shape_[numShape_ - 1];
  std::int64_t finishDist = 0;
  bool havePrev = false;
  geoPoint prevPt{0, 0};
  if (numItems_ > 0) {
    finishDist = items_[numItems_ - 1].dist;
    prevPt = items_[numItems_ - 1].pt;
    havePrev = true;
  } else if (numShape_ > 0) {
    prevPt = shape_[0];
    havePrev = true;
  }
  if (havePrev && numVias_ > 0) finishDist += SatI32(LegFeet(prevPt, vias_[numVias_ - 1].pt));
  finish_.dist = SatI32(finishDist);

  if (numShape_ > 0) start_.pt = shape_[0];
#endif
  return kRouteOk;
}

std::int32_t CRouteMgr::addRouteItin(const RouteChar* name, const RouteChar* dir, std::int32_t time,
                                     std::int32_t dist, std::int32_t isVia, std::int32_t cfcc, std::uint32_t y,
                                     std::uint32_t x) {
  if (numItems_ >= kRouteMaxItems) return kRouteItinFull;
  auto* grown = static_cast<RouteItin*>(RouteRealloc(items_, (std::size_t(numItems_) + 1) * sizeof(RouteItin)));
  if (!grown) return kRouteNoMemory;
  items_ = grown;
  RouteItin& it = items_[numItems_];
  std::memset(&it, 0, sizeof it);
  CopyText(it.name, kRouteNameChars, name);
  CopyText(it.dir, kRouteDirChars, dir);
  it.time = time;
  it.dist = dist;
  it.isVia = isVia;
  it.cfcc = cfcc;
  it.pt = geoPoint{x, y};
  ++numItems_;
  lastItemIsVia_ = 0;
  return kRouteOk;
}

std::int32_t CRouteMgr::addRouteVia(const RouteChar* name, std::uint32_t y, std::uint32_t x) {
  if (numVias_ >= kRouteMaxVias) return kRouteViasFull;
  auto* grown = static_cast<RouteVia*>(RouteRealloc(vias_, (std::size_t(numVias_) + 1) * sizeof(RouteVia)));
  if (!grown) return kRouteNoMemory;
  vias_ = grown;
  RouteVia& v = vias_[numVias_];
  std::memset(&v, 0, sizeof v);
  if (route_internal::TextLen(name) == 0)
    CopyAscii(v.name, kRouteNameChars, "Stop");
  else
    CopyText(v.name, kRouteNameChars, name);
  v.pt = geoPoint{x, y};
  ++numVias_;
  return kRouteOk;
}

std::int32_t CRouteMgr::addShapePoint(std::uint32_t y, std::uint32_t x) {
  if (numShape_ >= kRouteMaxShape) return kRouteShapeFull;
  auto* grown = static_cast<geoPoint*>(RouteRealloc(shape_, (std::size_t(numShape_) + 1) * sizeof(geoPoint)));
  if (!grown) return kRouteNoMemory;
  shape_ = grown;
  shape_[numShape_] = geoPoint{x, y};
  ++numShape_;
  return kRouteOk;
}

std::int32_t CRouteMgr::calculateRoute(double speed) {
  numItems_ = 0;
  numShape_ = 0;
  totalTime_ = 0;
  if (numVias_ < 2 || !vias_) return kRouteNotImage;

  const bool timed = speed > 0.0;
  const std::int32_t endTime = timed ? 0 : kUnknownTime;
  std::int64_t time = 0;
  double running = 0.0;
  RouteChar text[kRouteNameChars];
  RouteChar dir[kRouteDirChars];

  auto legTime = [&](const geoPoint& a, const geoPoint& b) {
    double leg = LegFeet(a, b);
    if (timed)
      time += SatI32(leg / (speed * 5280.0) * 3600.0 + 0.5);
    else
      time = kUnknownTime;
    running += leg;
  };
  auto direction = [&](int from) {
    double b = std::trunc(geodesy::GeoBearing(&vias_[from].pt, &vias_[from + 1].pt, 1));
    CopyAscii(dir, kRouteDirChars, CompassText(b));
  };
  auto fail = [&](std::int32_t code) {
    numItems_ = 0;
    numShape_ = 0;
    totalTime_ = 0;
    return code;
  };

  std::int32_t rc = addShapePoint(vias_[0].pt.y, vias_[0].pt.x);
  if (rc != kRouteOk) return fail(rc);
  direction(0);
  CopyAscii(text, kRouteNameChars, "Leg 1");
  rc = addRouteItin(text, dir, endTime, 0, 1, 6, vias_[0].pt.y, vias_[0].pt.x);
  if (rc != kRouteOk) return fail(rc);

  for (std::int32_t i = 1; i <= numVias_ - 2; ++i) {
    const geoPoint pt = vias_[i].pt;
    rc = addShapePoint(pt.y, pt.x);
    if (rc != kRouteOk) return fail(rc);
    direction(i);
    legTime(vias_[i - 1].pt, pt);
    char leg[16];
    std::snprintf(leg, sizeof leg, "Leg %ld", static_cast<long>(i + 1));
    CopyAscii(text, kRouteNameChars, leg);
    rc = addRouteItin(text, dir, SatI32(time), SatI32(running), 1, 6, pt.y, pt.x);
    if (rc != kRouteOk) return fail(rc);
  }

  const geoPoint last = vias_[numVias_ - 1].pt;
  legTime(vias_[numVias_ - 2].pt, last);
  rc = addShapePoint(last.y, last.x);
  if (rc != kRouteOk) return fail(rc);
  CopyAscii(dir, kRouteDirChars, "N/A");
  rc = addRouteItin(vias_[numVias_ - 1].name, dir, endTime, 0, 0, 6, last.y, last.x);
  if (rc != kRouteOk) return fail(rc);

  lastItemIsVia_ = 1;
  totalTime_ = SatI32(time);
  totalMiles_ = running * kMilesPerFoot;
  if (totalMiles_ == 0.0) totalMiles_ = 1.0;
  if (totalTime_ == 0) totalTime_ = 1;
  return kRouteOk;
}

int CRouteMgr::getNumberOfItin() const {
#if defined(QARN_ROUTE_NARROW_TEXT)
  return numItems_;
#else
  return numItems_ + 1;
#endif
}

int CRouteMgr::getNumberOfShape() const { return numShape_; }
int CRouteMgr::getNumberOfVias() const { return numVias_; }

const RouteItin* CRouteMgr::itemAt(int index) const {
  if (!items_) return nullptr;
  if (index >= 0 && index < numItems_) return &items_[index];
#if !defined(QARN_ROUTE_NARROW_TEXT)
  if (index == -1) return &start_;
  if (index == numItems_) return &finish_;
#endif
  return nullptr;
}

const RouteChar* CRouteMgr::getItinName(int index) const {
  const RouteItin* it = itemAt(index);
  return it ? it->name : nullptr;
}

const RouteChar* CRouteMgr::getItinDir(int index) const {
  const RouteItin* it = itemAt(index);
  return it ? it->dir : nullptr;
}

std::int32_t CRouteMgr::getItinTime(int index) const {
  const RouteItin* it = itemAt(index);
  return it ? it->time : kRouteNoValue;
}

std::int32_t CRouteMgr::getItinDist(int index) const {
  const RouteItin* it = itemAt(index);
  return it ? it->dist : kRouteNoValue;
}

double CRouteMgr::getItinDistKm(int index) const { return getItinDist(index) * kKmPerFoot; }

std::int32_t CRouteMgr::getItinIsVia(int index) const {
  if (!items_) return 0;
#if !defined(QARN_ROUTE_NARROW_TEXT)
  // The first item is where the route leaves from: always a via.
  if (index == 0) return 1;
#endif
  const RouteItin* it = itemAt(index);
  return it ? it->isVia : kRouteNoValue;
}

std::int32_t CRouteMgr::getItinCfcc(int index) const {
  const RouteItin* it = itemAt(index);
  return it ? it->cfcc : kRouteNoValue;
}

void CRouteMgr::getItinGeo(int index, geoPoint* out) const {
  const RouteItin* it = itemAt(index);
  if (it && out) *out = it->pt;
}

void CRouteMgr::getShapeGeo(int index, geoPoint* out) const {
  if (shape_ && out && index >= 0 && index < numShape_) *out = shape_[index];
}

const geoPoint* CRouteMgr::getAllShapeGeo(int n) const {
  if (!shape_) return nullptr;
  return n <= numShape_ ? shape_ : nullptr;
}

void CRouteMgr::getViaGeo(int index, geoPoint* out) const {
  if (vias_ && out && index >= 0 && index < numVias_) *out = vias_[index].pt;
}

const RouteChar* CRouteMgr::getViaName(int index) const {
  if (vias_ && index >= 0 && index < numVias_) return vias_[index].name;
  return nullptr;
}

const RouteChar* CRouteMgr::getRouteName() const { return routeName_; }

void CRouteMgr::setRouteName(const RouteChar* name) { CopyText(routeName_, kRouteNameChars, name); }
