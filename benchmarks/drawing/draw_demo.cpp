// Draws the sample town into PNG files: several magnifications and one
// turned view, with a route as a line mark and a meeting point as a point
// mark. Usage: draw_demo [output folder]; prints each file it writes.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "map/data.h"
#include "map/gfx.h"
#include "map/primitive.h"
#include "map/view.h"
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

  // A route from the park down Broadway and along Main St, and a meeting
  // point near City Hall.
  std::vector<geoPoint> route;
  for (auto [x, y] : std::vector<std::pair<double, double>>{
           {500, 300}, {700, 300}, {800, 300}, {900, 300}, {900, 500}, {900, 700}, {1100, 700}, {1300, 700}}) {
    const auto p = mapbuilder::TownPoint(x, y);
    route.push_back(geoPoint{p.x, p.y});
  }
  dataAddLineMark(map, route.data(), static_cast<Int16>(route.size()), 0x1000001, 5);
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

  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  dataUnload(map);
  mapDestroy(map);
  gfxDeInit();
  return ok ? 0 : 1;
}
