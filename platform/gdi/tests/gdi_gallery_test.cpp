// Renders a small gallery of everything the handheld draws and compares it
// with the reference picture in data/gallery.png, pixel for pixel. After a
// deliberate change of the drawing, run with QARN_UPDATE_IMAGES=1, look at
// the new picture and commit it.
#include <gtest/gtest.h>

#include <string>

#include "platform/gdi.h"
#include "testing/image.h"
#include "testing/tempdir.h"

namespace {

// Sets the start itself, so the result does not depend on where an earlier call left the current
// position.
void Line(HDC dc, int x0, int y0, int x1, int y1) {
  MoveToEx(dc, x0, y0, nullptr);
  LineTo(dc, x1, y1);
}

// Angles are in tenths of a degree, 300 being 30 degrees. Orientation follows escapement, so the
// letters turn together with their baseline. The caller deletes the font.
HFONT Font(LONG height, LONG escapement, LONG weight = FW_NORMAL) {
  LOGFONTW lf{};
  lf.lfHeight = height;
  lf.lfEscapement = escapement;
  lf.lfOrientation = escapement;
  lf.lfWeight = weight;
  lf.lfPitchAndFamily = FF_SWISS;
  return CreateFontIndirectW(&lf);
}

// Makes and deletes a font for one string. The text colour stays set in the context afterwards,
// and the background mode and colour are the caller's to choose beforehand.
void Text(HDC dc, int x, int y, LONG height, LONG escapement, const char16_t* text, COLORREF color,
          LONG weight = FW_NORMAL) {
  HFONT f = Font(height, escapement, weight);
  HGDIOBJ old = SelectObject(dc, f);
  SetTextColor(dc, color);
  ExtTextOutW(dc, x, y, ETO_OPAQUE, nullptr, text, static_cast<UINT>(std::char_traits<char16_t>::length(text)),
              nullptr);
  // The font has to leave the context before DeleteObject, as GDI does not delete a selected
  // object.
  SelectObject(dc, old);
  DeleteObject(f);
}

// Later steps draw over earlier ones and inherit the colours and modes they leave, so moving a
// step can change the picture and call for a new reference.
void DrawGallery(HDC dc) {
  // Background and a frame.
  SelectObject(dc, GetStockObject(WHITE_BRUSH));
  // Right and bottom edges are exclusive, so the frame lies on columns 0 and 239 and rows 0 and
  // 199, the border of the bitmap.
  Rectangle(dc, 0, 0, 240, 200);

  // Solid lines of widths 1 to 5, fanning out.
  for (int w = 1; w <= 5; ++w) {
    HPEN pen = CreatePen(PS_SOLID, w, RGB(0, 0, 0xC0));
    HGDIOBJ old = SelectObject(dc, pen);
    // Width 1 runs from (10,18) to (70,16) and width 5 from (10,50) to (70,64), so the lines
    // spread apart to the right.
    Line(dc, 10, 10 + 8 * w, 70, 4 + 12 * w);
    SelectObject(dc, old);
    DeleteObject(pen);
  }
  // A wide road-like polyline with a dashed centre line over it.
  {
    const POINT road[] = {{85, 70}, {110, 20}, {150, 45}, {180, 12}};
    HPEN wide = CreatePen(PS_SOLID, 5, RGB(0x99, 0x66, 0x33));
    HGDIOBJ old = SelectObject(dc, wide);
    Polyline(dc, road, 4);
    HPEN dash = CreatePen(PS_DASH, 1, RGB(0xFF, 0xFF, 0));
    // The return value, the wide pen, is not kept: old still holds the pen from before both, and
    // selecting it below frees both for deletion.
    SelectObject(dc, dash);
    // The gaps are filled in the road's own brown, so they blend into the wide line beneath.
    SetBkColor(dc, RGB(0x99, 0x66, 0x33));
    SetBkMode(dc, OPAQUE);
    Polyline(dc, road, 4);
    SelectObject(dc, old);
    DeleteObject(wide);
    DeleteObject(dash);
  }
  // Dashed lines: opaque gaps in red, transparent gaps.
  {
    HPEN dash = CreatePen(PS_DASH, 1, RGB(0, 0, 0));
    HGDIOBJ old = SelectObject(dc, dash);
    SetBkColor(dc, RGB(255, 0, 0));
    SetBkMode(dc, OPAQUE);
    Line(dc, 190, 10, 235, 10);
    Line(dc, 190, 14, 235, 60);
    SetBkMode(dc, TRANSPARENT);
    Line(dc, 190, 20, 235, 20);
    SelectObject(dc, old);
    DeleteObject(dash);
  }
  // Filled rectangles and ellipses.
  {
    HBRUSH green = CreateSolidBrush(RGB(0x33, 0x99, 0x33));
    HPEN outline = CreatePen(PS_SOLID, 1, RGB(0, 0x33, 0));
    HGDIOBJ oldBrush = SelectObject(dc, green);
    HGDIOBJ oldPen = SelectObject(dc, outline);
    Rectangle(dc, 10, 80, 50, 110);
    Ellipse(dc, 60, 80, 100, 110);
    // Without a pen the small ellipse is the green fill alone; the outline pen is merely
    // deselected and is deleted at the end of the block.
    SelectObject(dc, GetStockObject(NULL_PEN));
    Ellipse(dc, 105, 85, 115, 95);
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    SelectObject(dc, GetStockObject(BLACK_PEN));
    Rectangle(dc, 120, 80, 160, 110);
    HPEN thick = CreatePen(PS_SOLID, 3, RGB(0x80, 0, 0x80));
    SelectObject(dc, thick);
    Ellipse(dc, 165, 75, 230, 115);
    // oldBrush and oldPen were saved before the first change here, so restoring them releases the
    // three objects made in this block.
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(green);
    DeleteObject(outline);
    DeleteObject(thick);
  }
  // Plain and turned text, and an inverted band.
  SetBkMode(dc, TRANSPARENT);
  Text(dc, 10, 120, 15, 0, u"Main Street 15", RGB(0, 0, 0));
  Text(dc, 10, 138, 13, 0, u"Oak Avenue 13", RGB(0x55, 0x55, 0x55));
  Text(dc, 10, 155, 13, 0, u"Bold 13", RGB(0, 0, 0), FW_BOLD);
  SetBkMode(dc, OPAQUE);
  SetBkColor(dc, RGB(0xEE, 0xEE, 0xEE));
  Text(dc, 10, 175, 12, 0, u"opaque 12", RGB(0, 0, 0x80));
  SetBkMode(dc, TRANSPARENT);
  Text(dc, 130, 180, 14, 300, u"Turned 30", RGB(0, 0, 0));
  Text(dc, 225, 190, 14, 900, u"Up 90", RGB(0x80, 0, 0));
  Text(dc, 200, 135, 12, 1800, u"Down 180", RGB(0, 0x66, 0));
  Text(dc, 120, 125, 12, 3150, u"Dip", RGB(0, 0, 0xFF));
  HBRUSH band = CreateSolidBrush(RGB(0xFF, 0xFF, 0xFF));
  HGDIOBJ old = SelectObject(dc, band);
  // PATINVERT XORs the white brush with the picture: white ground turns black, and what was drawn
  // in columns 10 to 109 of rows 190 to 195 is inverted.
  PatBlt(dc, 10, 190, 100, 6, PATINVERT);
  SelectObject(dc, old);
  DeleteObject(band);
}

TEST(GdiGallery, MatchesTheReferencePicture) {
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  // Made from the screen context, not from dc: a new memory context holds a monochrome bitmap, and
  // a bitmap compatible with it would be monochrome too.
  HBITMAP bmp = CreateCompatibleBitmap(screen, 240, 200);  // 16-bit, like the handheld's screen
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(dc, bmp);
  DrawGallery(dc);
  testing_support::TempDir dir;
  const std::string actual = (dir.path() / "gallery.png").string();
  // Stops here on failure, since without a file there is nothing to compare.
  ASSERT_TRUE(platform::gdi::SaveSurfacePng(dc, actual.c_str()));
  // An empty string means that the pictures agree; other text is shown in the failure message.
  EXPECT_EQ(testing_image::CompareWithReference(actual, QARN_GDI_TEST_DATA "/gallery.png"), "");
  SelectObject(dc, old);
  DeleteObject(bmp);
  DeleteDC(dc);
}

TEST(GdiGallery, SavingFailsCleanly) {
  HBITMAP bmp = CreateBitmap(2, 2, 1, 32, nullptr);
  testing_support::TempDir dir;
  // The directories in this path were never made, so the file cannot be opened.
  EXPECT_FALSE(platform::gdi::SaveBitmapPng(bmp, (dir.path() / "no" / "such" / "x.png").string().c_str()));
  EXPECT_FALSE(platform::gdi::SaveBitmapPng(nullptr, (dir.path() / "x.png").string().c_str()));
  // The same bitmap saves to a good path, which shows that the first failure came from the path
  // and not from the bitmap.
  ASSERT_TRUE(platform::gdi::SaveBitmapPng(bmp, (dir.path() / "x.png").string().c_str()));
  testing_image::Image img;
  ASSERT_TRUE(testing_image::ReadPng((dir.path() / "x.png").string(), &img));
  EXPECT_EQ(img.width, 2);
  // The bitmap was created without pixel data and is expected to start out black.
  EXPECT_EQ(img.rgb[0], 0u);
  DeleteObject(bmp);
}

}  // namespace
