// CPalette: owns its palette and deletes it with itself.
#include <gtest/gtest.h>

#include <vector>

#include "platform/classlib/gdiobj.h"

namespace {

TEST(CPalette, MakesAsksAndFrees) {
  // LOGPALETTE already contains one PALETTEENTRY, so room for two more makes the three that
  // palNumEntries announces.
  std::vector<BYTE> store(sizeof(LOGPALETTE) + 2 * sizeof(PALETTEENTRY));
  auto* lp = reinterpret_cast<LOGPALETTE*>(store.data());
  lp->palVersion = 0x300;
  lp->palNumEntries = 3;
  PALETTEENTRY* e = lp->palPalEntry;
  e[0] = {0, 0, 0, 0};
  e[1] = {255, 255, 255, 0};
  e[2] = {255, 0, 0, 0};
  // Declared outside the block so the raw handle value outlives pal and can be queried after its
  // destructor has run.
  HPALETTE held = nullptr;
  {
    CPalette pal;
    EXPECT_EQ(pal.GetNearestPaletteIndex(RGB(1, 2, 3)), CLR_INVALID);  // none yet
    EXPECT_EQ(pal.GetEntryCount(), 0);
    ASSERT_TRUE(pal.CreatePalette(lp));
    EXPECT_FALSE(pal.CreatePalette(lp));  // holds one already
    held = pal;
    EXPECT_EQ(pal.GetEntryCount(), 3);
    // Entry 2 (255, 0, 0) differs by 55, 10 and 10; black differs by 200, 10 and 10, and white is
    // further off still.
    EXPECT_EQ(pal.GetNearestPaletteIndex(RGB(200, 10, 10)), 2u);
    PALETTEENTRY out{};
    EXPECT_EQ(pal.GetPaletteEntries(1, 1, &out), 1u);
    EXPECT_EQ(out.peGreen, 255);
  }
  // Gone with its object.
  EXPECT_EQ(GetNearestPaletteIndex(held, RGB(0, 0, 0)), CLR_INVALID);

  CPalette a;
  ASSERT_TRUE(a.CreatePalette(lp));
  // Detach leaves a empty, so only b, which takes the handle over below, has it to delete.
  HGDIOBJ h = a.Detach();
  EXPECT_EQ(a.GetSafeHandle(), nullptr);
  CPalette b;
  EXPECT_TRUE(b.Attach(h));
  EXPECT_EQ(b.GetEntryCount(), 3);
  EXPECT_TRUE(b.DeleteObject());
  EXPECT_FALSE(b.DeleteObject());
}

}  // namespace
