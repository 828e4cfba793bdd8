// How the host draws each class at each magnification: the style table. The
// magnification is a level: one pixel is 2^(24 - level) geoPoint units, so
// level 14 shows about 14 m a pixel and level 10 about 220 m.
#pragma once

#include <cstdint>

namespace host {

enum class Layer : std::uint8_t { kArea, kGroup, kLine, kRoad, kPoint, kLabel };

struct Style {
  Layer layer = Layer::kLine;
  int minLevel = 99;            // drawn from this magnification up
  std::uint32_t colour = 0;     // COLORREF: red in the low byte
  std::uint32_t second = 0;     // casing of a road, outline of an area, text of a label
  int width = 1;                // lines: pixels at minLevel, one more every two levels up to maxWidth
  int maxWidth = 1;
  bool dashed = false;
  std::uint32_t priority = 0;   // draw priority: higher draws later
  std::uint32_t areaStyle = 0;  // an area's style value (5: outline only)
};

// The style of a class code; a class the table does not know is not drawn.
const Style* StyleOf(std::uint32_t classCode);

// The line width of a style at a magnification.
int WidthAt(const Style& s, int level);

}  // namespace host
