// Draw modes to GDI raster-operation codes.
#include "internal.h"

namespace {

// Row m: draw mode m. The modes are truth tables (bit 0 pen 1 on
// destination 1, bit 1 pen 1 on 0, bit 2 pen 0 on 1, bit 3 pen 0 on 0); the
// columns give the same table as a ROP2 code, as a source ROP and applied to
// the pattern where a monochrome source is 1 (destination kept where 0).
constexpr gfxRopEntry kRops[16] = {
    {1, 0x00000042, 0x00220326},  {9, 0x008800C6, 0x00A20E09},  {5, 0x00440328, 0x00620786},
    {13, 0x00CC0020, 0x00E20746}, {3, 0x00220326, 0x002A0CC9},  {11, 0x00AA0029, 0x00AA0029},
    {7, 0x00660046, 0x006A01E9},  {15, 0x00EE0086, 0x00EA02E9}, {2, 0x001100A6, 0x002606C8},
    {10, 0x00990066, 0x00A60706}, {6, 0x00550009, 0x00660046},  {14, 0x00DD0228, 0x00E61CE8},
    {4, 0x00330008, 0x002E064A},  {12, 0x00BB0226, 0x00AE0B06}, {8, 0x007700E6, 0x006E1E28},
    {16, 0x00FF0062, 0x00EE0086},
};

}  // namespace

const gfxRopEntry& gfxRopOf(std::uint16_t mode) { return kRops[mode < 16 ? mode : 3]; }
void gfxSetRop2(HDC dc, std::uint16_t mode) { SetROP2(dc, gfxRopOf(mode).rop2); }
DWORD gfxSourceRop(std::uint16_t mode) { return gfxRopOf(mode).sourceRop; }
DWORD gfxPatternThroughSourceRop(std::uint16_t mode) { return gfxRopOf(mode).patternThroughSource; }
