// What the host map emits for every feature it draws: the symbolized
// primitives that map production picks after a draw. A feature's primitives
// come one after another as a run: the first carries run flag 4, the last
// run flag 8, a feature of one primitive carries 0.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "geo/point.h"

namespace host {

enum PrimitiveKind : std::uint32_t {
  kPrimPoint = 1,  // a symbol at a point
  kPrimLine = 3,
  kPrimArea = 4,
  kPrimText = 5,   // a text at a point
};

inline constexpr std::uint32_t kRunOpens = 4;
inline constexpr std::uint32_t kRunCloses = 8;

struct HostPrimitive {
  std::uint32_t kind = 0;
  std::uint32_t runFlags = 0;
  std::uint32_t classCode = 0;
  // The feature: source number in the high 16 bits of id1; (id1, id2) finds
  // it again in its source (and through it the OSM object).
  std::uint32_t id1 = 0, id2 = 0;
  std::uint32_t priority = 0;            // draw priority
  std::vector<std::string> texts;        // the feature's names, 8-bit
  bool hasAddress = false;               // address numbers given (left from/to, right from/to)
  std::uint32_t address[4] = {0, 0, 0, 0};
  geoPoint point{0, 0};                  // points and texts
  std::vector<geoPoint> points;          // lines and areas, unclipped; areas closed, holes
                                         // joined to the outer ring by a there-and-back seam
  std::string text;                      // a text primitive's text
  std::uint32_t colour1 = 0, colour2 = 0, colour3 = 0;  // 24-bit; an area's colour3 is its style
  std::uint32_t width = 0;               // a line's width in pixels
};

}  // namespace host
