#include "export/preview/preview_drag.h"

#include <gtest/gtest.h>

namespace {

TEST(PreviewDrag, PartToHandle) {
  // Edges keep their number, the first four corners too; the host's second
  // numbering of the corners maps back onto them.
  const LONG handles[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 8, 6, 7, 5, 0};
  for (LONG part = 0; part <= 13; ++part) EXPECT_EQ(PreviewHandleForPart(part), handles[part]) << part;
  EXPECT_EQ(PreviewHandleForPart(-1), 0);
}

TEST(PreviewDrag, HitRecordsTheHandleUnlessCtrl) {
  CPreviewArea preview;
  EXPECT_TRUE(HitPreviewPart(preview, false, 11, 4, -3));
  EXPECT_EQ(preview.dragHandle(), 7);
  EXPECT_EQ(preview.grabX(), 4);
  EXPECT_EQ(preview.grabY(), -3);
  // A miss keeps the drag in hand; Ctrl resets it and hits nothing.
  EXPECT_FALSE(HitPreviewPart(preview, false, 0, 9, 9));
  EXPECT_EQ(preview.dragHandle(), 7);
  EXPECT_FALSE(HitPreviewPart(preview, true, 2, 9, 9));
  EXPECT_EQ(preview.dragHandle(), 0);
  EXPECT_EQ(preview.grabX(), 0);
}

// Screen pixels to map: 0x1000 units a pixel from a fixed origin; refuses
// points left of the window.
struct FakeWindow : IVantrel_Map2DView_Window {
  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT Map2DView_Window_SetCursor(HGDIOBJ) override { return S_OK; }
  HRESULT Map2DView_Window_MapToScreen(geoPoint, POINT*) override { return E_NOTIMPL; }
  HRESULT Map2DView_Window_ScreenToMap(POINT screen, geoPoint* map) override {
    asked = screen;
    if (screen.x < 0) return E_FAIL;
    map->x = 0x70000000u + static_cast<std::uint32_t>(screen.x) * 0x1000u;
    map->y = 0x70000000u + static_cast<std::uint32_t>(screen.y) * 0x1000u;
    return S_OK;
  }
  POINT asked{-99, -99};
};

TEST(PreviewDrag, MoveCentresOnTheShiftedRectangle) {
  CPreviewArea preview;
  preview.SetCentre(1, 2);
  FakeWindow window;
  // The item's rectangle 100-300 x 50-150, moved by (40, -10): centre (160, 110).
  ASSERT_TRUE(MovePreviewByScreenRect(preview, RECT{100, 50, 300, 150}, POINT{40, -10}, &window));
  EXPECT_EQ(window.asked.x, 160);
  EXPECT_EQ(window.asked.y, 110);
  std::uint32_t x = 0, y = 0;
  preview.GetCentre(&x, &y);
  EXPECT_EQ(x, 0x70000000u + 160 * 0x1000u);
  EXPECT_EQ(y, 0x70000000u + 110 * 0x1000u);

  // A point the window cannot convert, or no window, leaves the centre.
  EXPECT_FALSE(MovePreviewByScreenRect(preview, RECT{-300, 0, -100, 10}, POINT{0, 0}, &window));
  EXPECT_FALSE(MovePreviewByScreenRect(preview, RECT{0, 0, 10, 10}, POINT{0, 0}, nullptr));
  // Far ends of the range do not wrap while the centre is taken.
  EXPECT_TRUE(MovePreviewByScreenRect(preview, RECT{0x7FFFFFF0, 0, 0x7FFFFFFE, 2}, POINT{-1, 0}, &window));
  EXPECT_EQ(window.asked.x, 0x7FFFFFF8);
}

}  // namespace
