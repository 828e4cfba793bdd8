// Distance between coordinate codes (see DegToGeo): a fast octagonal
// approximation of the flat distance, with the longitude scaled by a cosine
// picked from a 256-entry table by the mean latitude.
#pragma once

#include <cstdint>

namespace ztgps {

// Entry i = cos(72 - i * 60 / 255 degrees): latitudes from 18 to 78 degrees.
double CosineTableEntry(int i);

// Metres between two code pairs (latitude code first).
std::uint32_t CodeDistance(const std::uint32_t* a, const std::uint32_t* b);

}  // namespace ztgps
