// Bitmaps as device-independent bitmaps, corner text and frames.
#include <cstring>

#include "export/mapareas.h"
#include "platform/wtext.h"

// Turns a bitmap into global memory blocks and draws corner text and frames on a device context.
// GetBitmapDIBData calls GetDIBits twice: without a buffer it fills in the header, whose sizes
// decide the allocations, and with one it delivers the colour table and pixels. Both outputs are
// null until everything has succeeded, and then the caller owns the two blocks. The drawing
// helpers put back the context settings they change.
bool GetBitmapDIBData(HDC dc, HBITMAP bitmap, HGLOBAL* info, HGLOBAL* bits) {
  if (info == nullptr || bits == nullptr) return false;
  *info = nullptr;
  *bits = nullptr;
  // Ask for the bitmap's own header first.
  BITMAPINFO probe{};
  probe.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  if (GetDIBits(dc, bitmap, 0, 0, nullptr, &probe, DIB_RGB_COLORS) == 0) return false;
  const BITMAPINFOHEADER header = probe.bmiHeader;
  // 2^bits colours only up to 8 bits per pixel: at 32 bits the count would
  // not even fit the size computation.
  const std::size_t colours = header.biBitCount <= 8 ? std::size_t{1} << header.biBitCount : 0;
  const std::size_t infoSize = sizeof(BITMAPINFOHEADER) + colours * sizeof(RGBQUAD);
  HGLOBAL infoBlock = GlobalAlloc(GHND, infoSize);
  if (infoBlock == nullptr) return false;
  auto* bmi = static_cast<BITMAPINFO*>(GlobalLock(infoBlock));
  std::memcpy(&bmi->bmiHeader, &header, sizeof header);
  HGLOBAL bitsBlock = GlobalAlloc(GHND, header.biSizeImage);
  void* pixels = bitsBlock != nullptr ? GlobalLock(bitsBlock) : nullptr;
  const LONG rows = header.biHeight < 0 ? -header.biHeight : header.biHeight;
  const bool ok = pixels != nullptr && header.biSizeImage > 0 &&
                  GetDIBits(dc, bitmap, 0, static_cast<UINT>(rows), pixels, bmi, DIB_RGB_COLORS) != 0;
  if (bitsBlock != nullptr) GlobalUnlock(bitsBlock);
  GlobalUnlock(infoBlock);
  if (!ok) {
    if (bitsBlock != nullptr) GlobalFree(bitsBlock);
    GlobalFree(infoBlock);
    return false;
  }
  *info = infoBlock;
  *bits = bitsBlock;
  return true;
}

void DrawCornerText(HDC dc, const char* text, int length, int left, int top, int right, int bottom) {
  if (text == nullptr) return;
  // A negative length means the text ends at its null, so -1 with "L12" gives 3.
  if (length < 0) length = static_cast<int>(std::strlen(text));
  const std::u16string wide = platform::Widen(std::string_view(text, static_cast<std::size_t>(length)));
  HGDIOBJ oldFont = SelectObject(dc, GetStockObject(SYSTEM_FONT));
  const int oldMode = SetBkMode(dc, OPAQUE);
  const COLORREF oldText = SetTextColor(dc, RGB(0, 0, 0));
  const COLORREF oldBack = SetBkColor(dc, RGB(255, 255, 255));
  RECT r{left, top, right, bottom};
  // DT_BOTTOM takes effect only together with DT_SINGLELINE.
  DrawTextW(dc, wide.c_str(), static_cast<int>(wide.size()), &r, DT_SINGLELINE | DT_BOTTOM | DT_RIGHT);
  SetBkColor(dc, oldBack);
  SetTextColor(dc, oldText);
  SetBkMode(dc, oldMode);
  if (oldFont != nullptr) SelectObject(dc, oldFont);
}

void DrawRectOutline(HDC dc, int left, int top, int right, int bottom, int penWidth) {
  HPEN pen = CreatePen(PS_SOLID, penWidth, RGB(0, 0, 0));
  HGDIOBJ oldPen = SelectObject(dc, pen);
  const int oldRop = SetROP2(dc, R2_COPYPEN);
  // Right and bottom are exclusive: (2, 2, 30, 20) has its far corner at (29, 19). The fifth point
  // repeats the first, because Polyline does not close the figure.
  const POINT frame[5] = {{left, top}, {right - 1, top}, {right - 1, bottom - 1}, {left, bottom - 1}, {left, top}};
  Polyline(dc, frame, 5);
  SetROP2(dc, oldRop);
  // The pen has to leave the context before it is deleted.
  SelectObject(dc, oldPen);
  DeleteObject(pen);
}
