// The draw modes' raster-operation table against the modes themselves: a
// mode is a truth table (bit 0 pen 1 on destination 1, bit 1 pen 1 on 0,
// bit 2 pen 0 on 1, bit 3 pen 0 on 0); each column must be that table.
#include "fixtures.h"

namespace {

int ModeResult(int mode, int pen, int dst) { return (mode >> ((1 - pen) * 2 + (1 - dst))) & 1; }

TEST(RopTable, EveryColumnIsTheModesTruthTable) {
  for (int mode = 0; mode < 16; ++mode) {
    const gfxRopEntry& e = gfxRopOf(static_cast<std::uint16_t>(mode));
    for (int p = 0; p < 2; ++p)
      for (int d = 0; d < 2; ++d) {
        // ROP2: code - 1 holds the result for (P, D) at bit P * 2 + D
        EXPECT_EQ(((e.rop2 - 1) >> (p * 2 + d)) & 1, ModeResult(mode, p, d)) << "rop2 of mode " << mode;
        const int sourceByte = static_cast<int>((e.sourceRop >> 16) & 0xFF);
        const int patternByte = static_cast<int>((e.patternThroughSource >> 16) & 0xFF);
        for (int pat = 0; pat < 2; ++pat) {
          // the source takes the pen's place, whatever the pattern
          EXPECT_EQ((sourceByte >> (pat * 4 + p * 2 + d)) & 1, ModeResult(mode, p, d)) << "source rop of mode " << mode;
          // through a source mask: the mode on pattern and destination
          // where the source is 1, the destination where it is 0
          const int s = p;
          const int expect = s ? ModeResult(mode, pat, d) : d;
          EXPECT_EQ((patternByte >> (pat * 4 + s * 2 + d)) & 1, expect) << "pattern rop of mode " << mode;
        }
      }
  }
}

TEST(RopTable, ModesFrom16AreCopyAndSetRop2SelectsTheCode) {
  for (std::uint16_t mode : {std::uint16_t{16}, std::uint16_t{255}, std::uint16_t{0x7FFF}}) {
    EXPECT_EQ(gfxRopOf(mode).rop2, R2_COPYPEN);
    EXPECT_EQ(gfxSourceRop(mode), SRCCOPY);
    EXPECT_EQ(gfxPatternThroughSourceRop(mode), 0x00E20746u);
  }
  HDC dc = CreateCompatibleDC(nullptr);
  gfxSetRop2(dc, 6);
  EXPECT_EQ(GetROP2(dc), R2_XORPEN);
  gfxSetRop2(dc, 99);
  EXPECT_EQ(GetROP2(dc), R2_COPYPEN);
  DeleteDC(dc);
}

TEST(Rotate, PointsTurnScaleAndMove) {
  const devPoint in[] = {{10, 0}, {0, 10}};
  devPoint out[2];
  gfxRotatePoints(in, 2, 0.0, 5, 6, out);
  EXPECT_EQ(out[0].x, 15);
  EXPECT_EQ(out[0].y, 6);
  // a quarter turn: s = sin(-angle)
  gfxRotatePoints(in, 2, 3.14159265358979 / 2, 0, 0, out);
  EXPECT_EQ(out[0].x, 0);
  EXPECT_EQ(out[0].y, -10);
  EXPECT_EQ(out[1].x, 10);
  EXPECT_EQ(out[1].y, 0);
  gfxRotatePointsTranslated(in, 1, 0.0, 2.0, 1, 1, 3, 4, out);
  EXPECT_EQ(out[0].x, 27);  // (10 + 3) x 2 + 1
  EXPECT_EQ(out[0].y, 9);   // (0 + 4) x 2 + 1
  const gfxPointD d[] = {{1.25, 2.5}};
  gfxRotatePointsScaled(d, 1, 0.0, 2.0, 3.0, 10, 20, 0.0, 0.0, out);
  EXPECT_EQ(out[0].x, 13);  // floor(2.5 + 0.5) + 10
  EXPECT_EQ(out[0].y, 28);  // floor(7.5 + 0.5) + 20
}

}  // namespace
