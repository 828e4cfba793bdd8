// CRouteMgr: the in-memory owner of a route: itinerary items (at most 800),
// vias (at most 100) and shape points (at most 8000), loaded from a route
// image (`create`) or built item by item.
//
// One source, two text widths. The handheld program builds it with 16-bit
// texts (RouteChar = char16_t, library qarn_route_w); the desktop export and
// the transfer wizard with 8-bit texts (QARN_ROUTE_NARROW_TEXT, RouteChar =
// char, library qarn_route_a). The two forms differ where noted below; a
// program links one of them, never both.
//
// Results are 0 or the codes below. Accessors never fail: a bad index gives
// null, kRouteNoValue (1000) or leaves the output alone. Not thread-safe: one
// thread uses an object at a time.
#pragma once

#include <cstddef>
#include <cstdint>

#include "route/geopoint.h"

#if defined(QARN_ROUTE_NARROW_TEXT)
using RouteChar = char;
#else
using RouteChar = char16_t;
#endif

#define ROUTE_API __attribute__((visibility("default")))

// Result codes.
inline constexpr std::int32_t kRouteOk = 0;
inline constexpr std::int32_t kRouteShapeFull = 1000;  // addShapePoint
inline constexpr std::int32_t kRouteNoValue = 1000;    // numeric accessors, bad index
inline constexpr std::int32_t kRouteNoMemory = 1001;   // every operation; also vias full
inline constexpr std::int32_t kRouteViasFull = 1001;
inline constexpr std::int32_t kRouteItinFull = 1002;
inline constexpr std::int32_t kRouteNotImage = 1003;   // bad magic, short or damaged image

// Limits. `create` drops what lies beyond them without notice.
inline constexpr std::int32_t kRouteMaxItems = 800;
inline constexpr std::int32_t kRouteMaxVias = 100;
inline constexpr std::int32_t kRouteMaxShape = 8000;

// The route image's layout (every count and offset a 32-bit number).
inline constexpr std::uint32_t kRouteImageMagic = 0x49544E32;  // "ITN2"
inline constexpr std::size_t kRouteHeaderSize = 76;
inline constexpr std::size_t kRouteItemSize = 60;
inline constexpr std::size_t kRouteViaSize = 40;
inline constexpr std::size_t kRouteShapeSize = 8;

// Text fields: 32 characters for names (at most 31 used), 4 for directions.
inline constexpr std::size_t kRouteNameChars = 32;
inline constexpr std::size_t kRouteDirChars = 4;

// A native itinerary item. In the 8-bit form this is exactly the image's
// 60-byte item layout.
struct RouteItin {
  RouteChar name[kRouteNameChars];
  RouteChar dir[kRouteDirChars];
  std::int32_t time;   // seconds from the start, cumulative; -1000 unknown
  std::int32_t dist;   // feet from the start, cumulative
  std::int32_t isVia;  // non-zero for a via
  std::int32_t cfcc;   // class code of the road or leg starting here
  geoPoint pt;
};

struct RouteVia {
  RouteChar name[kRouteNameChars];
  geoPoint pt;
};

class ROUTE_API CRouteMgr {
 public:
  // Empty route.
  CRouteMgr();
  ~CRouteMgr();
  CRouteMgr(const CRouteMgr&) = delete;
  CRouteMgr& operator=(const CRouteMgr&) = delete;

  // Loads a route image whose numbers are already in native byte order (the
  // route databases convert a stored big-endian image first). `size` is the
  // number of bytes at `image`; every count and offset is checked against it.
  // Returns 0; 1003 for a bad magic or an image that is short or whose parts
  // do not lie inside it (the object is then unchanged); 1001 when memory runs
  // out (the object is left empty). Meant for an empty object; a route held
  // before is replaced.
  std::int32_t create(const void* image, std::size_t size);

  // Frees the via, item and shape arrays and forgets them (pointers and
  // counts zeroed), so a later clearRoute or the destructor frees nothing twice.
  void destroy();
  // Empties the route: totals, counts and name zeroed, arrays freed, the
  // last-item-is-via flag cleared, start and finish items reset.
  void clearRoute();

  // Appends a real item. Name cut to 31 characters, direction to 3; null
  // texts are empty. Returns 0, 1001 (no memory) or 1002 (800 items held).
  std::int32_t addRouteItin(const RouteChar* name, const RouteChar* dir, std::int32_t time, std::int32_t dist,
                            std::int32_t isVia, std::int32_t cfcc, std::uint32_t y, std::uint32_t x);
  // Appends a via; an empty or null name is stored as "Stop". Returns 0 or
  // 1001 (no memory, or 100 vias held).
  std::int32_t addRouteVia(const RouteChar* name, std::uint32_t y, std::uint32_t x);
  // Appends a shape point. Returns 0, 1000 (8000 held) or 1001 (no memory).
  std::int32_t addShapePoint(std::uint32_t y, std::uint32_t x);

  // Rebuilds items and shape as a direct route through the vias at `speed`
  // miles per hour (0 or less: times unknown). Returns 0; 1003 with fewer
  // than two vias (items and shape are then emptied); the code of a failed
  // add (items and shape emptied too).
  std::int32_t calculateRoute(double speed);

  // Number of items to walk: 16-bit form count + 1 (0 .. count, the finish
  // included); 8-bit form count (its finish is a real item).
  int getNumberOfItin() const;
  int getNumberOfShape() const;
  int getNumberOfVias() const;

  // Item accessors. 16-bit form: 0 .. count - 1 real items, -1 the start item,
  // count the finish item. 8-bit form: 0 .. count - 1 only. Any other index,
  // or no item array: null / 1000 / output untouched.
  const RouteChar* getItinName(int index) const;
  const RouteChar* getItinDir(int index) const;
  std::int32_t getItinTime(int index) const;
  std::int32_t getItinDist(int index) const;
  // getItinDist x 1/3280 (1000 for a bad index gives 0.3048...).
  double getItinDistKm(int index) const;
  // The via flag. 0 without an item array, 1000 for a bad index. The 16-bit
  // form answers 1 for index 0 whatever is stored.
  std::int32_t getItinIsVia(int index) const;
  std::int32_t getItinCfcc(int index) const;
  void getItinGeo(int index, geoPoint* out) const;

  void getShapeGeo(int index, geoPoint* out) const;
  // The shape array when n <= the shape count, else null; null without one.
  const geoPoint* getAllShapeGeo(int n) const;
  void getViaGeo(int index, geoPoint* out) const;
  const RouteChar* getViaName(int index) const;

  const RouteChar* getRouteName() const;
  // Replaces the route name, cut to 31 characters; null empties it.
  void setRouteName(const RouteChar* name);

 protected:
  // Fields in the order the route class has always kept them; derived
  // classes (guidance, the export driver) read and set them directly.
  RouteItin* items_;
  geoPoint* shape_;
  RouteVia* vias_;
  std::int32_t numItems_;
  std::int32_t numShape_;
  std::int32_t numVias_;
  RouteChar routeName_[kRouteNameChars];
  std::int32_t lastItemIsVia_;
#if !defined(QARN_ROUTE_NARROW_TEXT)
  RouteItin start_;
  RouteItin finish_;
#endif
  std::int32_t totalTime_;  // seconds; -1000 unknown
  double totalMiles_;

  // The item for an index under the accessor rule, or null.
  const RouteItin* itemAt(int index) const;

 private:
  void resetEnds();
};
