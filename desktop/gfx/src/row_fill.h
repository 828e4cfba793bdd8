// Solid runs of one colour written straight into the rows of a DIB section.
//
// A pixel's bytes are blue, green, red; a 32-bit pixel's fourth byte is not
// the writer's and stays as it was. A 24-bit run is a plain pattern fill. A
// 32-bit run reads every pixel back to keep its fourth byte and merges, as
// wide as the processor allows: a store to a line not in the cache reads the
// line anyway, so the merge runs within a few per cent of a plain fill of the
// same bytes, and a long run that asks for its lines ahead runs faster than
// one (stores under a byte mask, which read nothing, measured slower). The
// choice is made once, from the processor the program runs on; every way
// writes the same bytes.
#pragma once

#include <cstdint>

// Red, green and blue (as packed in a 32-bit pixel: blue lowest) into the
// low three bytes of n pixels from q, their fourth bytes kept. q is 4-byte
// aligned, as the rows of a 32-bit section are.
void gfxFillRow32(std::uint32_t* q, std::int32_t n, std::uint32_t rgb);
// The function gfxFillRow32 calls, for a caller that fills many runs.
using gfxRowFill32 = void (*)(std::uint32_t* q, std::int32_t n, std::uint32_t rgb);
gfxRowFill32 gfxChosenRowFill32();

// n 24-bit pixels from p: blue, green, red each.
void gfxFillRow24(std::uint8_t* p, std::int32_t n, std::uint8_t blue, std::uint8_t green, std::uint8_t red);

namespace gfxtesting {
// The ways gfxFillRow32 can write, for tests that compare them: the plain
// merge and the widest merge this build has; false when the processor lacks
// what a way needs.
enum class RowFill { kPlain, kWideMerge };
bool FillRow32With(RowFill way, std::uint32_t* q, std::int32_t n, std::uint32_t rgb);
}  // namespace gfxtesting
