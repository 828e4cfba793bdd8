// The raster snapshot of a cut area: the host map drawn once over the whole
// area into a bitmap of the serializer's raster format, handed to its
// PutRaster. Nothing in the system turns it on yet; serializers that store
// a raster image of their area would.
#include <cstring>
#include <vector>

#include "export/colour.h"
#include "export/cutter.h"
#include "export/mapareas.h"
#include "platform/classlib/file.h"
#include "platform/globalmem.h"

namespace {

constexpr std::int32_t kFail = static_cast<std::int32_t>(0x80004005u);
constexpr std::int32_t kOutOfMemory = static_cast<std::int32_t>(0x8007000Eu);

// Existence here means that the file can be opened for reading.
bool FileExists(const char* desktopPath) {
  CFile f;
  if (!f.Open(desktopPath, CFile::modeRead)) return false;
  f.Abort();
  return true;
}

}  // namespace

// Returns 0, kFail or kOutOfMemory. Draws at the map's present centre and magnification, so the
// caller sets those first. The image takes one of three forms: a one-bit bitmap, a one-bit mask
// made from a colour drawing, or an 8-bit image with a palette.
std::int32_t CDCutter::RenderRasterSnapshot(const geoRect* area, std::int32_t level, CDSerializer* serializer,
                                            HostMapObject* map) {
  if (serializer == nullptr || map == nullptr || area == nullptr) return kFail;
  const char* paletteText = nullptr;
  std::int32_t bits = 0;
  if (!serializer->GetRasterFormat(&paletteText, &bits) || paletteText == nullptr) return kFail;
  if (bits != 1 && bits != 8) return kFail;

  const POINT a = map->MapGeoToDevice(geoPoint{area->xmin, area->ymin});
  const POINT b = map->MapGeoToDevice(geoPoint{area->xmax, area->ymax});
  const int width = b.x - a.x, height = b.y - a.y;
  if (width <= 0 || height <= 0) return kFail;

  std::int32_t mode = 0;
  char file[260] = "";
  LookupMagMapEntry(paletteText, level, &mode, file, sizeof(file));
  // A file named for a one-bit image must exist; for 8 bits the name goes straight to
  // LoadPaletteFromFile.
  if (bits == 1 && file[0] != '\0' && !FileExists(file)) return kFail;
  const bool mask = bits == 1 && mode == 1;

  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = nullptr;
  void* dibBits = nullptr;
  std::vector<BYTE> colourList;
  std::vector<BYTE> infoBlock;
  int colours = 0;
  if (bits == 1 && !mask) {
    bitmap = CreateBitmap(width, height, 1, 1, nullptr);
  } else {
    colourList.assign(256, 0);
    // Room for the header and 256 colours of 4 bytes, the most an 8-bit image can use.
    infoBlock.assign(sizeof(BITMAPINFOHEADER) + 4 * 256, 0);
    auto* info = reinterpret_cast<BITMAPINFO*>(infoBlock.data());
    if (!serializer->GetRasterHeader(info)) {
      info->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
      info->bmiHeader.biWidth = width;
      info->bmiHeader.biHeight = height;
      info->bmiHeader.biPlanes = 1;
      info->bmiHeader.biBitCount = 8;
      info->bmiHeader.biCompression = BI_RGB;
      colours = file[0] != '\0' ? LoadPaletteFromFile(file, info->bmiColors, colourList.data())
                                : BuildColorCube(info->bmiColors);
      info->bmiHeader.biClrUsed = static_cast<DWORD>(colours);
    } else {
      // In a bitmap header a colour count of 0 means the full palette, 256 entries at 8 bits.
      colours = static_cast<int>(info->bmiHeader.biClrUsed ? info->bmiHeader.biClrUsed : 256);
    }
    // dibBits points into the bitmap's own memory and goes with it, so PutRaster has to come
    // before DeleteObject.
    bitmap = CreateDIBSection(dc, info, DIB_RGB_COLORS, &dibBits, nullptr, 0);
  }
  if (bitmap == nullptr) {
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return kOutOfMemory;
  }
  HGDIOBJ old = SelectObject(dc, bitmap);
  // White ground, then the map with nothing filtered out and the cutter's
  // name as the drawing setting.
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(WHITE_BRUSH));
  // With a null pen Rectangle leaves out the last column and row, hence one pixel more each way.
  Rectangle(dc, 0, 0, width + 1, height + 1);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  // The map's own filter and named setting are read first so that they can be put back after the
  // draw.
  const ztFilter kept = map->GetMapFilter();
  const ztFilter empty = FilterCreate(1);
  map->SetMapFilter(empty);
  char keptText[256] = "";
  std::int32_t keptValue = 0;
  if (!name_.empty()) {
    map->GetNamedSetting(keptText, &keptValue);
    map->SetNamedSetting(dc, name_.c_str(), 1);
  }
  map->DrawMap(dc, RECT{0, 0, width, height});
  if (!name_.empty()) map->SetNamedSetting(screen, keptText, keptValue);
  FilterDestroy(empty);
  map->SetMapFilter(kept);

  std::int32_t result = 0;
  if (bits == 1 && !mask) {
    HGLOBAL info = nullptr, data = nullptr;
    if (GetBitmapDIBData(dc, bitmap, &info, &data)) {
      // Both blocks are freed right after this call, so the serializer cannot keep the pointers.
      serializer->PutRaster(static_cast<const BITMAPINFO*>(GlobalLock(info)), GlobalLock(data), *area);
      GlobalUnlock(info);
      GlobalUnlock(data);
      GlobalFree(info);
      GlobalFree(data);
    } else {
      result = kOutOfMemory;
    }
  } else if (mask) {
    auto* info = reinterpret_cast<BITMAPINFO*>(infoBlock.data());
    // Rows are padded to 32 bits: a width of 33 gives (33 + 31) / 32 = 2 words, or 8 bytes.
    std::vector<BYTE> maskBits(static_cast<std::size_t>((width + 31) / 32) * 4 * static_cast<std::size_t>(height), 0);
    BuildColorMaskBits(dc, width, height, info->bmiColors, colourList.data(), colours, maskBits.data(),
                       maskBits.size());
    // The header described the 8-bit drawing; what is handed over now has one bit and two colours.
    info->bmiHeader.biBitCount = 1;
    info->bmiHeader.biClrUsed = 2;
    serializer->PutRaster(info, maskBits.data(), *area);
  } else {
    serializer->PutRaster(reinterpret_cast<const BITMAPINFO*>(infoBlock.data()), dibBits, *area);
  }
  // The bitmap is taken out of the context first, since GDI does not delete a selected one.
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  return result;
}
