// Draws the sample town into PNG files: several magnifications and one
// turned view, with a computed route as a line mark and a meeting point as
// a point mark. The route is found by RouteBetweenGeopoints over the town's
// routing records ("Shortest", and "Quickest" in its own picture when it
// differs); its items are printed. Usage: draw_demo [output folder]; prints
// each file it writes.
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "map/data.h"
#include "map/dm.h"
#include "map/gfx.h"
#include "map/mem.h"
#include "map/primitive.h"
#include "map/route.h"
#include "map/view.h"
#include "platform/bytes.h"
#include "platform/gdi.h"
#include "testing/mapbuilder.h"
#include "testing/sampletown.h"

namespace {

constexpr int kWidth = 240, kHeight = 320;

bool DrawTo(MapHandle map, HDC dc, HBITMAP bitmap, const std::string& path) {
  UInt16 total = 0, lines = 0, points = 0;
  if (dataQuery(map, dc, nullptr, &total, mapbuilder::kTownQueryFlags, &lines, &points) != 0) return false;
  if (mapDraw(map, dc, 0, 65535) != 0) return false;
  if (!platform::gdi::SaveBitmapPng(bitmap, path.c_str())) return false;
  std::printf("%s\n", path.c_str());
  return true;
}

struct Route {
  std::vector<geoPoint> shape;
  std::vector<std::string> lines;  // one per item, for printing
  double miles = 0;
  std::uint32_t seconds = 0;
};

std::string Field(platform::ByteReader& r, std::size_t n) {
  std::string s(n, '\0');
  r.GetBytes(s.data(), n);
  return s.substr(0, s.find('\0'));
}

// Reads the route image (record 0 of the route database `name`): totals,
// items and shape points, all big-endian. False when it cannot.
bool ReadRoute(const char* name, Route* route) {
  const LocalID id = DmFindDatabase(0, name);
  DmOpenRef db = id ? DmOpenDatabase(0, id, dmModeReadOnly) : nullptr;
  if (!db) return false;
  bool ok = false;
  if (const MemHandle h = DmQueryRecord(db, 0)) {
    platform::ByteReader r(static_cast<const UInt8*>(MemHandleLock(h)), MemHandleSize(h));
    std::uint32_t magic = 0, zero = 0, hi = 0, lo = 0, itemsAt = 0, items = 0, stopsAt = 0, stops = 0, pointsAt = 0,
                  points = 0;
    r.GetBE32(magic);
    r.Skip(32);
    r.GetBE32(zero);
    r.GetBE32(route->seconds);
    r.GetBE32(hi);
    r.GetBE32(lo);
    const std::uint64_t bits = (std::uint64_t(hi) << 32) | lo;
    std::memcpy(&route->miles, &bits, 8);
    r.GetBE32(itemsAt);
    r.GetBE32(items);
    r.GetBE32(stopsAt);
    r.GetBE32(stops);
    r.GetBE32(pointsAt);
    ok = r.GetBE32(points) && magic == 0x49544E32 && itemsAt == 76;
    for (std::uint32_t i = 0; ok && i < items; ++i) {
      const std::string item = Field(r, 32), dir = Field(r, 4);
      std::uint32_t time = 0, feet = 0, via = 0, code = 0, x = 0, y = 0;
      r.GetBE32(time);
      r.GetBE32(feet);
      r.GetBE32(via);
      r.GetBE32(code);
      r.GetBE32(x);
      ok = r.GetBE32(y);
      char line[128];
      std::snprintf(line, sizeof line, "  %-7s %-24s %8.2f %5" PRIu32 ":%02" PRIu32, dir.c_str(), item.c_str(),
                    feet / 5280.0, time / 60, time % 60);
      route->lines.push_back(line);
    }
    ok = ok && r.Seek(pointsAt);
    for (std::uint32_t i = 0; ok && i < points; ++i) {
      geoPoint p{};
      r.GetBE32(p.x);
      ok = r.GetBE32(p.y);
      route->shape.push_back(p);
    }
    MemHandleUnlock(h);
  }
  DmCloseDatabase(db);
  return ok;
}

// Routes between two stops under `preference` into a route database,
// reads it back and deletes it. False when there is no route.
bool FindRoute(const DataSourceDBRef& town, geoPoint from, geoPoint to, const char* fromName, const char* toName,
               RoutePreference preference, Route* route) {
  const char* name = "Demo.rte";
  if (LocalID old = DmFindDatabase(0, name)) DmDeleteDatabase(0, old);
  const geoPoint stops[] = {from, to};
  const UInt16 err = RouteBetweenGeopoints(1, &town, 2, stops, name, fromName, toName, preference, nullptr, nullptr,
                                           nullptr, nullptr);
  bool ok = err == 0 && ReadRoute(name, route);
  if (err != 0) std::fprintf(stderr, "draw_demo: no route (error 0x%X)\n", err);
  if (LocalID id = DmFindDatabase(0, name)) DmDeleteDatabase(0, id);
  return ok && route->shape.size() >= 2;
}

void PrintRoute(const char* title, const Route& route) {
  std::printf("%s: %.2f mi, %" PRIu32 ":%02" PRIu32 "\n", title, route.miles, route.seconds / 60,
              route.seconds % 60);
  // The heading is the compass direction of travel on arriving at the
  // item's street; miles and time run from the start.
  std::printf("  %-7s %-24s %8s %8s\n", "Heading", "Street", "Miles", "Time");
  for (const std::string& line : route.lines) std::printf("%s\n", line.c_str());
  std::printf("  (Heading: the compass direction on arrival; miles and minutes:seconds are totals from the start)\n");
}

}  // namespace

int main(int argc, char** argv) {
  const std::filesystem::path out = argc > 1 ? argv[1] : "demo-out";
  std::error_code ec;
  std::filesystem::create_directories(out, ec);
  mapbuilder::MapFolder folder;
  const DataSourceDBRef town = folder.Add("HarborFalls.pdb", mapbuilder::BuildTown());
  if (town.localID == 0) {
    std::fprintf(stderr, "draw_demo: the sample map could not be written\n");
    return 1;
  }
  gfxInit();
  MapHandle map = nullptr;
  if (mapCreate(&map, devRect{0, 0, kWidth, kHeight}) != 0 || dataLoad(map, town, nullptr) != 0) {
    std::fprintf(stderr, "draw_demo: the map view could not be made\n");
    return 1;
  }
  const mapbuilder::TownGeoPoint c = mapbuilder::TownPoint(850, 650);
  mapSetCenter(map, geoPoint{c.x, c.y});

  // A route from the street in front of Memorial Hospital to the one in
  // front of Harbor Falls High School, and a meeting point near City Hall.
  const auto from = mapbuilder::TownPoint(550, 1000), to = mapbuilder::TownPoint(1250, 400);
  Route shortest, quickest;
  if (!FindRoute(town, geoPoint{from.x, from.y}, geoPoint{to.x, to.y}, "Memorial Hospital",
                 "Harbor Falls High School", 0, &shortest) ||
      !FindRoute(town, geoPoint{from.x, from.y}, geoPoint{to.x, to.y}, "Memorial Hospital",
                 "Harbor Falls High School", 2, &quickest)) {
    std::fprintf(stderr, "draw_demo: the route could not be computed\n");
    return 1;
  }
  const bool differ = shortest.lines != quickest.lines;
  PrintRoute("Shortest, Memorial Hospital to Harbor Falls High School", shortest);
  if (differ) PrintRoute("Quickest", quickest);
  else std::printf("Quickest: the same route\n");
  dataAddLineMark(map, shortest.shape.data(), static_cast<Int16>(shortest.shape.size()), 0x1000001, 5);
  const auto meet = mapbuilder::TownPoint(950, 550);
  dataAddMark(map, geoPoint{meet.x, meet.y}, u"Meet here", 0x1000003, 3);

  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, kWidth, kHeight);
  HGDIOBJ old = SelectObject(dc, bitmap);
  bool ok = true;
  for (Int8 mag : {11, 12, 13, 14}) {
    mapSetMag(map, mag);
    ok = DrawTo(map, dc, bitmap, (out / ("town-mag" + std::to_string(mag) + ".png")).string()) && ok;
  }
  mapSetMag(map, 13);
  mapSetRotation(map, 30, 90, 0, nullptr);
  ok = DrawTo(map, dc, bitmap, (out / "town-mag13-turned30.png").string()) && ok;
  if (differ) {
    mapSetRotation(map, 0, 90, 0, nullptr);
    dataAddLineMark(map, quickest.shape.data(), static_cast<Int16>(quickest.shape.size()), 0x1000001, 5);
    ok = DrawTo(map, dc, bitmap, (out / "town-mag13-quickest.png").string()) && ok;
  }

  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  dataUnload(map);
  mapDestroy(map);
  gfxDeInit();
  return ok ? 0 : 1;
}
