// qarn_osmhost: imports an OpenStreetMap extract into the desktop host's
// feature store and reports what came in; optionally writes the routing
// connectivity folder of its roads and draws the host map into a PNG, with
// the data's attribution in its corner.
//
//   qarn_osmhost EXTRACT [--state NAME] [--town NAME] [--connectivity DIR]
//                [--png FILE [--level N] [--size WxH] [--center LON,LAT]]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "host/connectivity.h"
#include "host/host_map.h"
#include "host/import.h"

namespace {

// Draws in layers on a memory bitmap: plain ground first, then the map, then the credit line on
// top, and only then saves the pixels. The result is that of the save.
bool DrawPng(std::shared_ptr<host::FeatureStore> store, const std::string& path, int level, int w,
             int h, const char* center) {
  // Declared before the map, which is given its address, so that it is destroyed after the map.
  host::HostSource source(store, 1);
  host::HostMap map;
  map.AddSource(&source);
  map.SetMagnification(level);
  const geoRect& b = store->bounds;
  // The default centre is the middle of the bounds, each side halved first so that the sum cannot
  // wrap.
  geoPoint c{b.xmin / 2 + b.xmax / 2, b.ymin / 2 + b.ymax / 2};
  double lon = 0, lat = 0;
  // Replaces the default only when both numbers parse; a text such as "8.5" alone keeps the middle
  // of the bounds.
  if (center && std::sscanf(center, "%lf,%lf", &lon, &lat) == 2) c = host::GeoFromDegrees(lon, lat);
  map.SetCenter(c);
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateBitmap(w, h, 1, 32, nullptr);
  // The handles that SelectObject returns are kept, because each object made here has to be
  // selected out of the context before it is deleted.
  HGDIOBJ old = SelectObject(dc, bitmap);
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
  // A COLORREF is 0x00BBGGRR, so this is red F2, green F0, blue E8.
  HBRUSH ground = CreateSolidBrush(0xE8F0F2);
  HGDIOBJ oldBrush = SelectObject(dc, ground);
  // With the null pen, Rectangle fills one pixel less each way: for w = 800 the right edge 801
  // covers columns 0 to 799.
  Rectangle(dc, 0, 0, w + 1, h + 1);
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(ground);
  map.Draw(dc, RECT{0, 0, w, h});
  // The data's licence asks for this line wherever a map made from it is shown.
  const std::u16string credit = u"\u00A9 OpenStreetMap contributors, ODbL";
  LOGFONTW lf{};
  // A negative height asks for a character height of 10 units, not a cell height.
  lf.lfHeight = -10;
  HFONT font = CreateFontIndirectW(&lf);
  HGDIOBJ oldFont = SelectObject(dc, font);
  SIZE size{};
  GetTextExtentPoint32W(dc, credit.c_str(), static_cast<int>(credit.size()), &size);
  // The opaque white background keeps the credit readable over whatever the map drew beneath it.
  SetBkMode(dc, OPAQUE);
  SetBkColor(dc, 0xFFFFFF);
  SetTextColor(dc, 0x404040);
  // Placed from the measured text size, leaving 4 pixels at the right and 2 at the bottom.
  ExtTextOutW(dc, w - size.cx - 4, h - size.cy - 2, 0, nullptr, credit.c_str(),
              static_cast<UINT>(credit.size()), nullptr);
  SelectObject(dc, oldFont);
  DeleteObject(font);
  const bool ok = platform::gdi::SaveBitmapPng(bitmap, path.c_str());
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  std::printf("drew %zu primitives into %s\n", map.LastDraw().size(), path.c_str());
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s EXTRACT [--state NAME] [--town NAME] [--connectivity DIR]\n",
                 argv[0]);
    return 2;
  }
  host::ImportConfig config;
  std::string connectivity, png;
  int level = 14, width = 800, height = 600;
  const char* center = nullptr;
  for (int i = 2; i < argc; ++i) {
    // An option that needs a value but comes last matches no branch and is reported as unknown.
    // The --size branch has an empty body because its condition already stores width and height.
    const bool hasValue = i + 1 < argc;
    if (std::strcmp(argv[i], "--state") == 0 && hasValue) config.stateName = argv[++i];
    else if (std::strcmp(argv[i], "--town") == 0 && hasValue) config.townName = argv[++i];
    else if (std::strcmp(argv[i], "--connectivity") == 0 && hasValue) connectivity = argv[++i];
    else if (std::strcmp(argv[i], "--png") == 0 && hasValue) png = argv[++i];
    else if (std::strcmp(argv[i], "--level") == 0 && hasValue) level = std::atoi(argv[++i]);
    else if (std::strcmp(argv[i], "--center") == 0 && hasValue) center = argv[++i];
    else if (std::strcmp(argv[i], "--size") == 0 && hasValue &&
             std::sscanf(argv[++i], "%dx%d", &width, &height) == 2 && width > 0 && height > 0 &&
             width <= 8192 && height <= 8192) {
    }
    else {
      std::fprintf(stderr, "unknown option %s\n", argv[i]);
      return 2;
    }
  }
  // Held by shared_ptr because DrawPng passes it on to a HostSource; the code below works through
  // the plain reference.
  auto shared = std::make_shared<host::FeatureStore>();
  host::FeatureStore& store = *shared;
  std::string error;
  if (!host::ImportOsm(argv[1], config, store, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  const auto& s = store.stats;
  std::printf("features %zu\nroad ways %zu\nroad pieces %zu\none-ways %zu\ncut ways %zu\n"
              "broken multipolygons %zu\npoints of interest %zu (%zu with a phone)\n",
              store.features.size(), s.roadWays, s.roadPieces, s.oneWays, s.cutWays,
              s.brokenMultipolygons, s.pointsOfInterest, s.pointsWithPhone);
  for (const auto& st : store.states) std::printf("state %s\n", st.name.c_str());
  for (const auto& p : store.postal) {
    std::printf("zip %s %s, %s\n", p.zip.c_str(), p.town.c_str(), p.region.c_str());
  }
  // Runs only when a folder was named. The report is already printed by now, so a failure here
  // changes the exit code but not the counts shown.
  if (!connectivity.empty() && !host::WriteConnectivity(store, connectivity, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  if (!png.empty() && !DrawPng(shared, png, level, width, height, center)) {
    std::fprintf(stderr, "cannot write %s\n", png.c_str());
    return 1;
  }
  return 0;
}
