#include "style.h"

#include <algorithm>

#include "ztfc/ztfc.h"

namespace host {
namespace {

constexpr std::uint32_t Rgb(std::uint32_t r, std::uint32_t g, std::uint32_t b) { return r | g << 8 | b << 16; }

struct Entry {
  std::uint32_t classCode;
  Style style;
};

// Roads widen with the magnification; their casing is drawn two pixels wider
// beneath them. Groups (postal and state areas) are emitted for map
// production at every level but not painted.
const Entry kTable[] = {
    // Areas.
    {0x11841020, {Layer::kArea, 6, Rgb(153, 204, 255), Rgb(80, 140, 220), 1, 1, false, 10, 0}},
    {0x11841080, {Layer::kArea, 6, Rgb(153, 204, 255), Rgb(80, 140, 220), 1, 1, false, 10, 0}},
    {0x118A0840, {Layer::kArea, 9, Rgb(173, 209, 158), Rgb(140, 180, 120), 1, 1, false, 6, 0}},
    {0x118608F0, {Layer::kArea, 11, Rgb(200, 250, 204), Rgb(140, 200, 140), 1, 1, false, 8, 0}},
    {0x118D0430, {Layer::kArea, 10, Rgb(240, 240, 240), Rgb(170, 130, 170), 1, 1, false, 2, 5}},
    {0x118B0840, {Layer::kGroup, 0, 0, 0, 1, 1, false, 1, 5}},
    {0x118C0410, {Layer::kGroup, 0, 0, 0, 1, 1, false, 1, 5}},
    // Water and railway lines.
    {0x11040830, {Layer::kLine, 10, Rgb(80, 140, 220), 0, 2, 4, false, 20, 0}},
    {0x11040820, {Layer::kLine, 13, Rgb(80, 140, 220), 0, 1, 2, false, 20, 0}},
    {0x11040870, {Layer::kLine, 13, Rgb(80, 140, 220), 0, 1, 2, false, 20, 0}},
    {0x11080420, {Layer::kLine, 12, Rgb(90, 90, 90), 0, 1, 2, false, 30, 0}},
    // Paths: drawn, never roads.
    {0x11071C30, {Layer::kLine, 15, Rgb(160, 100, 60), 0, 1, 1, true, 35, 0}},
    {0x11071C40, {Layer::kLine, 15, Rgb(160, 100, 60), 0, 1, 1, true, 35, 0}},
    {0x11071860, {Layer::kLine, 14, Rgb(150, 120, 60), 0, 1, 1, true, 35, 0}},
    // Roads, from the least to the most important.
    {0x11071C80, {Layer::kLine, 10, Rgb(60, 90, 200), 0, 1, 1, true, 40, 0}},
    {0x11071830, {Layer::kRoad, 14, Rgb(255, 255, 255), Rgb(150, 150, 150), 1, 3, false, 50, 0}},
    {0x11071010, {Layer::kRoad, 13, Rgb(255, 255, 255), Rgb(150, 150, 150), 1, 5, false, 52, 0}},
    {0x11071410, {Layer::kRoad, 13, Rgb(255, 255, 255), Rgb(150, 150, 150), 1, 5, false, 52, 0}},
    {0x11071880, {Layer::kRoad, 13, Rgb(255, 255, 255), Rgb(150, 150, 150), 1, 5, false, 52, 0}},
    {0x11071810, {Layer::kRoad, 12, Rgb(255, 230, 150), Rgb(170, 140, 60), 1, 4, false, 54, 0}},
    {0x11070CB0, {Layer::kRoad, 11, Rgb(255, 200, 120), Rgb(180, 110, 40), 1, 4, false, 56, 0}},
    {0x11070C30, {Layer::kRoad, 12, Rgb(255, 250, 180), Rgb(170, 150, 80), 2, 6, false, 58, 0}},
    {0x11070C20, {Layer::kRoad, 11, Rgb(255, 240, 150), Rgb(170, 140, 60), 2, 6, false, 60, 0}},
    {0x11070810, {Layer::kRoad, 9, Rgb(255, 215, 110), Rgb(180, 120, 30), 2, 7, false, 62, 0}},
    {0x11070840, {Layer::kRoad, 9, Rgb(255, 215, 110), Rgb(180, 120, 30), 2, 7, false, 62, 0}},
    {0x11070870, {Layer::kRoad, 9, Rgb(255, 215, 110), Rgb(180, 120, 30), 2, 7, false, 62, 0}},
    {0x11070410, {Layer::kRoad, 7, Rgb(240, 140, 80), Rgb(160, 70, 30), 2, 8, false, 64, 0}},
    {0x11070420, {Layer::kRoad, 7, Rgb(240, 140, 80), Rgb(160, 70, 30), 2, 8, false, 64, 0}},
    {0x11070430, {Layer::kRoad, 7, Rgb(240, 140, 80), Rgb(160, 70, 30), 2, 8, false, 64, 0}},
    {0x11070440, {Layer::kRoad, 7, Rgb(240, 140, 80), Rgb(160, 70, 30), 2, 8, false, 64, 0}},
    {0x11070460, {Layer::kRoad, 7, Rgb(240, 140, 80), Rgb(160, 70, 30), 2, 8, false, 64, 0}},
    {0x11070470, {Layer::kRoad, 7, Rgb(240, 140, 80), Rgb(160, 70, 30), 2, 8, false, 64, 0}},
    {0x11070480, {Layer::kRoad, 7, Rgb(240, 140, 80), Rgb(160, 70, 30), 2, 8, false, 64, 0}},
    {0x11070490, {Layer::kRoad, 7, Rgb(240, 140, 80), Rgb(160, 70, 30), 2, 8, false, 64, 0}},
    // Place labels and points of interest.
    {0x08815020, {Layer::kLabel, 8, Rgb(0, 0, 0), 0, 1, 1, false, 90, 0}},
    {0x08815070, {Layer::kLabel, 10, Rgb(0, 0, 0), 0, 1, 1, false, 88, 0}},
    {0x08815090, {Layer::kLabel, 12, Rgb(40, 40, 40), 0, 1, 1, false, 86, 0}},
    {0x08815080, {Layer::kLabel, 13, Rgb(80, 80, 80), 0, 1, 1, false, 84, 0}},
    {0x08812410, {Layer::kLabel, 13, Rgb(30, 110, 30), 0, 1, 1, false, 80, 0}},
    // The selection grid (a data connection of the export), at every level.
    {0x11101431, {Layer::kLine, 0, Rgb(150, 40, 170), Rgb(150, 40, 170), 1, 1, false, 95, 5}},
};

// Points of interest share one style.
const Style kPointOfInterest{Layer::kPoint, 15, Rgb(200, 40, 40), Rgb(60, 20, 20), 1, 1, false, 70, 0};

// Quadrangle borders (a data set of map sheets' outlines, any class of the
// family): outlined, never filled, once a sheet is a few pixels wide.
constexpr std::uint32_t kQuadrangleBorderFamily = 0x18840000;
const Style kQuadrangleBorder{Layer::kArea, 8, Rgb(200, 110, 30), Rgb(200, 110, 30), 1, 1, false, 92, 5};

}  // namespace

const Style* StyleOf(std::uint32_t classCode) {
  for (const auto& e : kTable) {
    if (e.classCode == classCode) return &e.style;
  }
  if ((classCode >> 16) == 0x0881 && (classCode & 0xF000) != 0x5000) return &kPointOfInterest;
  if (fcInFamily(classCode, kQuadrangleBorderFamily)) return &kQuadrangleBorder;
  return nullptr;
}

int WidthAt(const Style& s, int level) {
  return std::clamp(s.width + (level - s.minLevel) / 2, s.width, s.maxWidth);
}

}  // namespace host
