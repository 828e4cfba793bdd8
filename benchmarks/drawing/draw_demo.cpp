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
#include "navigate/navigatemgr.h"
#include "platform/gdi.h"
#include "testing/mapbuilder.h"
#include "routes/routedb.h"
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

std::string Narrow(const RouteChar* text) {
  std::string s;
  for (; text && *text; ++text) s += static_cast<char>(*text);
  return s;
}

// Reads the route database `name` as the program does: its image
// (RouteDbReadImage) into the route class, then the totals, the items and
// the shape points. False when it cannot.
bool ReadRoute(const char16_t* name, Route* route) {
  UInt16 size = 0;
  if (!RouteDbGetImageSize(name, &size)) return false;
  std::vector<std::uint8_t> image(size);
  if (!RouteDbReadImage(name, image.data(), image.size())) return false;
  CNavigateMgr nav;
  if (nav.create(image.data(), image.size()) != 0) return false;
  // The native image's totals: seconds at 40, miles (a double) at 44.
  std::int32_t seconds = 0;
  std::memcpy(&seconds, image.data() + 40, 4);
  std::memcpy(&route->miles, image.data() + 44, 8);
  route->seconds = static_cast<std::uint32_t>(seconds);
  const int items = nav.getNumberOfItin() - 1;  // the last index is the finish
  for (int i = 0; i < items; ++i) {
    const std::int32_t time = nav.getItinTime(i), feet = nav.getItinDist(i);
    char line[128];
    std::snprintf(line, sizeof line, "  %-7s %-24s %8.2f %5" PRId32 ":%02" PRId32, Narrow(nav.getItinDir(i)).c_str(),
                  Narrow(nav.getItinName(i)).c_str(), feet / 5280.0, time / 60, time % 60);
    route->lines.push_back(line);
  }
  for (int i = 0; i < nav.getNumberOfShape(); ++i) {
    geoPoint p{};
    nav.getShapeGeo(i, &p);
    route->shape.push_back(p);
  }
  return true;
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
  bool ok = err == 0 && ReadRoute(u"Demo.rte", route);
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
  // An option is not a folder: "--help" would otherwise be made one.
  if (argc > 2 || (argc == 2 && argv[1][0] == '-')) {
    const bool asked = argc == 2 && (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h"));
    std::fprintf(asked ? stdout : stderr,
                 "Usage: draw_demo [output folder]\nDraws the sample town into PNG files in the folder "
                 "(default \"demo-out\") and prints each file it writes.\n");
    return asked ? 0 : 2;
  }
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
