// Compass abbreviations and turn phrases.
#include <cstdlib>

#include "core/lock.h"
#include "map/text.h"

namespace {

// Non-negative remainder, so that any angle lands in 0..359.
int Mod360(int v) {
  const int r = v % 360;
  return r < 0 ? r + 360 : r;
}

}  // namespace

MAP_API const Char* Azimuth2Abbrev(Int16 azimuth, UInt8 divisions) {
  MAP_LOCK();
  // No divisions would divide by zero; the widest tolerance is the sane
  // reading of "no subdivision".
  const int tolerance = 45 / (divisions ? divisions : 1);
  const int b = Mod360(azimuth + 720);
  auto near = [&](int centre) { return std::abs(b - centre) <= tolerance; };
  if (b <= tolerance || b >= 360 - tolerance) return "N";
  if (near(180)) return "S";
  if (near(90)) return "E";
  if (near(270)) return "W";
  if (near(45)) return "NE";
  if (near(135)) return "SE";
  if (near(225)) return "SW";
  if (near(315)) return "NW";
  return "ERR";
}

MAP_API const Char* DescribeTurn(Int16 angle) {
  MAP_LOCK();
  const int a = Mod360(angle + 900);
  const int d = a - 180;
  if (d >= 0) {
    if (d < 11) return "Continue";
    if (d < 56) return "Bear right";
    if (d < 136) return "Turn right";
    if (d < 176) return "Turn hard right";
    return "Make a U-turn";
  }
  const int e = 180 - a;
  if (e < 11) return "Continue";
  if (e < 56) return "Bear left";
  if (e < 136) return "Turn left";
  if (e < 176) return "Turn hard left";
  return "Make a U-turn";
}
