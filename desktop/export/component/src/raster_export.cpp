// The raster map export (component/raster_export.h).
#include "component/raster_export.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "component/app.h"
#include "component/component.h"
#include "component/host_lookup.h"
#include "export/colour.h"
#include "export/drivertiles.h"
#include "export/mapareas.h"
#include "export/res/resource.h"
#include "export/run.h"
#include "handheld/exportdriver.h"
#include "platform/comptr.h"
#include "platform/globalmem.h"
#include "platform/ui.h"
#include "platform/variant.h"

using platform::com::ComPtr;

namespace {

// The header of an 8-bit drawing: 40 bytes and 256 entries.
struct BitmapInfo256 {
  // The colours follow the header directly, so the struct can be passed as a BITMAPINFO, which
  // itself declares just one colour entry.
  BITMAPINFOHEADER header;
  RGBQUAD colours[256];
};

template <class I>
ComPtr<I> LookUp(IUnknown* framework, const IID& iid) {
  ComPtr<I> out;
  void* p = nullptr;
  if (QueryHostInterface(framework, iid, &p)) out.Adopt(static_cast<I*>(p));
  return out;
}

std::string ModuleString(UINT id) {
  char text[512] = {};
  LoadStringA(CKelvoExportApp::Instance(), id, text, sizeof text);
  return text;
}

// The host's view while the raster is drawn: saved, centred on the area,
// and put back whatever happens.
class HeldView {
 public:
  // Only looks the interfaces up; the host's view is left alone until Save. A missing interface
  // stays null and shows up as a failure of Read, Save or Center.
  explicit HeldView(CKelvoExport_Component& c)
      : c_(c),
        get_(LookUp<IVantrel_Map2D_Get>(c.framework(), IID_IVantrel_Map2D_Get)),
        set_(LookUp<IVantrel_Map2D_Set>(c.framework(), IID_IVantrel_Map2D_Set)),
        setting_(LookUp<IVantrel_ViewSetting>(c.framework(), IID_IVantrel_ViewSetting)),
        server_(LookUp<IVantrel_DataServer>(c.framework(), IID_IVantrel_DataServer)) {}
  // Covers the early returns of the run after Save has succeeded.
  ~HeldView() { Restore(); }
  HeldView(const HeldView&) = delete;
  HeldView& operator=(const HeldView&) = delete;

  // The zoom level and the two scales; false without the view.
  bool Read(LONG* level, double* scale, double* reference) const {
    return get_ && SUCCEEDED(get_->Map2D_Get_Zoom(level, scale)) &&
           SUCCEEDED(get_->Map2D_Get_ReferenceScale(reference));
  }
  LONG Save() {
    if (!get_ || !set_ || !setting_) return kRunHostInterface;
    // Drawing state is read before it is set to zeros, so that Restore can put the two values
    // back.
    if (server_ && SUCCEEDED(server_->DataServer_GetDrawState(&draw_[0], &draw_[1])))
      server_->DataServer_SetDrawState(0, 0);
    double reference = 0;
    if (FAILED(get_->Map2D_Get_Center(&centre_)) || !Read(&level_, &scale_, &reference) ||
        FAILED(setting_->ViewSetting_Get(&setting0_)))
      return kRunHostInterface;
    // Set last: Restore acts only when centre, zoom and view setting have all been read.
    saved_ = true;
    return 0;
  }
  LONG Center(const geoRect& area, LONG level, double scale) {
    return set_ && SUCCEEDED(set_->Map2D_Set_ViewRect(c_.componentCookie(), &area, level, scale)) ? 0
                                                                                                : kRunHostInterface;
  }
  LONG Restore() {
    if (!saved_) return 0;
    // Cleared first, so an explicit Restore followed by the destructor's puts the view back once.
    saved_ = false;
    if (server_) server_->DataServer_SetDrawState(draw_[0], draw_[1]);
    setting_->ViewSetting_Set(setting0_);
    // A rectangle without extent names just the saved centre; the zoom comes from the saved level
    // and scale passed with it.
    const geoRect at{centre_.x, centre_.y, centre_.x, centre_.y};
    return FAILED(set_->Map2D_Set_ViewRect(c_.componentCookie(), &at, level_, scale_)) ? kRunHostInterface : 0;
  }

 private:
  CKelvoExport_Component& c_;
  ComPtr<IVantrel_Map2D_Get> get_;
  ComPtr<IVantrel_Map2D_Set> set_;
  ComPtr<IVantrel_ViewSetting> setting_;
  ComPtr<IVantrel_DataServer> server_;
  bool saved_ = false;
  geoPoint centre_{};
  LONG level_ = 0;
  double scale_ = 0;
  LONG setting0_ = 0;
  LONG draw_[2] = {0, 0};
};

// What the run makes, let go in every case.
struct RasterResources {
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ oldBitmap = nullptr;
  HGLOBAL dibInfo = nullptr;
  HGLOBAL dibBits = nullptr;
  ~RasterResources() {
    // The bitmap has to leave the device context first, because GDI does not delete a bitmap that
    // is still selected into one.
    if (dc && oldBitmap) SelectObject(dc, oldBitmap);
    if (bitmap) DeleteObject(bitmap);
    if (dc) DeleteDC(dc);
    if (dibInfo) GlobalFree(dibInfo);
    if (dibBits) GlobalFree(dibBits);
  }
};

// The host's drawing of the area with the feature table: by name when it
// starts with a letter, by number when it starts with a digit, in the
// view's own style otherwise.
LONG DrawArea(IVantrel_MapDrawingTables* drawing, HDC dc, const RECT& area, const std::string& table) {
  // The unsigned char cast keeps isalpha and isdigit defined for bytes above 127. An empty name
  // gives 0, which is neither letter nor digit, and falls through to the view's own style. "roads"
  // is drawn by name, "12" as number 12.
  const auto first = table.empty() ? 0 : static_cast<unsigned char>(table[0]);
  if (std::isalpha(first)) {
    BSTR name = platform::com::BstrFromNarrow(table);
    const HRESULT hr = drawing->MapDrawing_DrawAreaNamed(dc, &area, name);
    SysFreeString(name);
    return FAILED(hr) ? kRunFeatureTable : 0;
  }
  if (std::isdigit(first))
    return FAILED(drawing->MapDrawing_DrawAreaNumbered(dc, &area, std::atoi(table.c_str()))) ? kRunFeatureTable : 0;
  const HRESULT hr = drawing->MapDrawing_DrawArea(dc, &area);
  // Without a table, a failure is returned as the host's own HRESULT, not as one of the kRun
  // codes.
  return FAILED(hr) ? static_cast<LONG>(hr) : 0;
}

}  // namespace

// Bytes 2 to 7 stay zero. A product id of 0x1234 puts 0x34 in byte 0, and version 1000 gives 3 in
// byte 1 where 999 gives 1. A ratio of 1.0, 0x3FF0000000000000 as bits, puts F0 in byte 14 and 3F
// in byte 15.
std::array<std::uint8_t, 16> MakeRasterInfoBlock(HandheldSettings& settings, double ratio) {
  std::array<std::uint8_t, 16> block{};
  block[0] = static_cast<std::uint8_t>(settings.GetProductID() & 0xFF);
  block[1] = settings.GetVersion(kSettingsCurrentDevice) > 999 ? 3 : 1;
  std::uint64_t bits = 0;
  std::memcpy(&bits, &ratio, sizeof bits);
  // Least significant byte first, whatever the machine's order: the
  // handheld reads the block as the desktop wrote it.
  for (int i = 0; i < 8; ++i) block[8 + i] = static_cast<std::uint8_t>(bits >> (8 * i));
  return block;
}

// The map needs 256 entries, since a pixel value indexes it directly, and the output must hold the
// padded row size times the height. Row order is kept.
void ReduceToMonochrome(const std::uint8_t* drawing, int width, int height, const std::uint8_t* colourMap,
                        std::uint8_t* bits) {
  // Both formats pad rows to four bytes. For a width of 33, an 8-bit row takes 36 bytes and a
  // 1-bit row 8.
  const std::size_t in = (static_cast<std::size_t>(width) + 3) / 4 * 4;
  const std::size_t out = (static_cast<std::size_t>(width) + 31) / 32 * 4;
  std::memset(bits, 0, out * static_cast<std::size_t>(height));
  for (int row = 0; row < height; ++row) {
    const std::uint8_t* src = drawing + in * static_cast<std::size_t>(row);
    std::uint8_t* dst = bits + out * static_cast<std::size_t>(row);
    // The leftmost pixel is the highest bit: x = 10 lands in byte 1 under the mask 0x80 >> 2 =
    // 0x20.
    for (int x = 0; x < width; ++x)
      if (colourMap[src[x]] != 0) dst[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
  }
}

// Draws the area through the host into a memory bitmap, cuts that into tiles and has the driver
// write the map file. Zero is success. The host's view is moved for the drawing and put back
// before the tiles are made.
LONG RunRasterExport(CKelvoExport_Component& c, const geoRect& area, const std::string& name, LONG* size) {
  if (name.empty()) return kRunNoName;
  IUnknown* framework = c.framework();
  auto window = LookUp<IVantrel_Map2DView_Window>(framework, IID_IVantrel_Map2DView_Window);
  POINT topLeft{}, bottomRight{};
  if (!window || FAILED(window->Map2DView_Window_MapToScreen(geoPoint{area.xmin, area.ymin}, &topLeft)) ||
      FAILED(window->Map2DView_Window_MapToScreen(geoPoint{area.xmax, area.ymax}, &bottomRight)))
    return kRunHostInterface;
  const int width = bottomRight.x - topLeft.x;
  const int height = bottomRight.y - topLeft.y;
  // An area with no extent on the screen (or turned round) has nothing to
  // draw; a negative size would also size the buffers from a negative count.
  if (width <= 0 || height <= 0) return kRunNoHost;
  // Declared before the held view, so on an early return the view is put back first and the
  // drawing objects go afterwards.
  RasterResources r;
  r.dc = CreateCompatibleDC(nullptr);
  if (r.dc == nullptr) return kRunOutOfMemory;

  HeldView view(c);
  LONG level = 0;
  double scale = 0, reference = 0;
  // The current zoom is read before anything changes: it describes the target to the driver and is
  // kept when the view is centred on the area.
  if (!view.Read(&level, &scale, &reference)) return kRunHostInterface;
  // A reference scale of zero gives ratio 0 instead of a division by zero.
  const double ratio = reference != 0.0 ? scale / reference : 0.0;
  HandheldSettings& settings = c.settings();
  const ExportAreaInfo info = FillExportAreaInfo(settings, level, ratio);
  std::unique_ptr<CExportDriver> driver(new (std::nothrow) CExportDriver());
  if (!driver) return kRunOutOfMemory;
  driver->SetTarget(info);
  driver->SetRasterTiles(raster::DriverRasterTiles());
  // From here on, a return puts the view back through the destructor if it has not been done
  // already.
  if (const LONG error = view.Save()) return error;
  if (const LONG error = view.Center(area, level, scale)) return error;

  const int bitDepth = settings.GetBitDepth(info.deviceKind);
  char magMap[kSettingsPathBytes] = {};
  settings.GetColorMagMap(magMap, kSettingsCurrentDevice);
  int mode = 0;
  char palette[kSettingsPathBytes] = {};
  LookupMagMapEntry(magMap, level, &mode, palette, sizeof palette);
  const bool named = palette[0] != '\0';

  char tableText[kSettingsPathBytes] = {};
  // There are three ways to draw. A device of another depth than 1 bit gets an 8-bit drawing; a
  // 1-bit device in mode 1 gets an 8-bit drawing that is reduced afterwards; a 1-bit device in
  // another mode is drawn straight into a 1-bit bitmap.
  bool eightBit = true;
  std::unique_ptr<std::uint8_t[]> colourMap;
  if (bitDepth == 1) {
    if (named && !FileExists(palette)) {
      view.Restore();
      return kRunPaletteMissing;
    }
    if (mode == 1) {
      colourMap.reset(new (std::nothrow) std::uint8_t[256]);
      if (!colourMap) return kRunOutOfMemory;
      // Entries the palette load leaves untouched count as a 0 bit.
      std::memset(colourMap.get(), 0, 256);
    } else {
      eightBit = false;
      r.bitmap = CreateBitmap(width, height, 1, 1, nullptr);
      if (r.bitmap == nullptr) return kRunOutOfMemory;
      r.oldBitmap = SelectObject(r.dc, r.bitmap);
    }
    settings.GetBWFeatureTable(tableText, kSettingsCurrentDevice);
  } else {
    settings.GetColorFeatureTable(tableText, kSettingsCurrentDevice);
  }

  BitmapInfo256 header{};
  std::uint8_t* drawing = nullptr;
  if (eightBit) {
    header.header.biSize = sizeof(BITMAPINFOHEADER);
    header.header.biWidth = width;
    // A positive height makes the bitmap bottom-up: its first row in memory is the lowest on the
    // screen.
    header.header.biHeight = height;
    header.header.biPlanes = 1;
    header.header.biBitCount = 8;
    header.header.biCompression = BI_RGB;
    std::uint8_t scratch[256] = {};
    // The loader is always given somewhere to put the bit values; when no reduction follows they
    // go to the scratch array and are dropped.
    const int colours = named ? LoadPaletteFromFile(palette, header.colours, colourMap ? colourMap.get() : scratch)
                              : BuildColorCube(header.colours);
    header.header.biClrUsed = static_cast<DWORD>(colours);
    void* bits = nullptr;
    // The colour table must be filled before this call, which takes it from the header. The pixels
    // belong to the bitmap, so the drawing pointer is good only while the bitmap exists.
    r.bitmap = CreateDIBSection(r.dc, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS, &bits, nullptr, 0);
    if (r.bitmap == nullptr || bits == nullptr) return kRunOutOfMemory;
    drawing = static_cast<std::uint8_t*>(bits);
    r.oldBitmap = SelectObject(r.dc, r.bitmap);
  }

  auto drawingService = LookUp<IVantrel_MapDrawingTables>(framework, IID_IVantrel_MapDrawingTables);
  // Stays as the answer when the host has no drawing service.
  LONG result = kRunHostInterface;
  if (drawingService) {
    const RECT onScreen{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
    result = DrawArea(drawingService.get(), r.dc, onScreen, tableText);
  }
  // The user's view comes back as soon as the host has drawn, ahead of the slower tile work. A
  // drawing error takes precedence over a failed restore.
  const LONG restored = view.Restore();
  if (result == 0) result = restored;

  const std::string notice = ModuleString(IDS_MAP_NOTICE);
  DrawCornerText(r.dc, notice.c_str(), static_cast<int>(notice.size()), 0, 0, width, height);
  DrawRectOutline(r.dc, 0, 0, width, height, 1);
  // GDI may still hold drawing calls in a batch, and the pixels are read directly from memory
  // below.
  GdiFlush();
  if (result != 0) return result;

  // The tiles: the 1-bit bitmap as it was drawn, the colour drawing reduced
  // to 1 bit through the palette's bit values, or the 8-bit drawing.
  const BITMAPINFO* tilesInfo = reinterpret_cast<const BITMAPINFO*>(&header);
  std::uint8_t* tilesBits = drawing;
  std::vector<std::uint8_t> reduced;
  if (!eightBit) {
    // The bitmap is deselected before its bits are fetched, as GDI requires for GetDIBits.
    // Clearing the old handle keeps the destructor from selecting it again.
    SelectObject(r.dc, r.oldBitmap);
    r.oldBitmap = nullptr;
    if (!GetBitmapDIBData(r.dc, r.bitmap, &r.dibInfo, &r.dibBits)) return kRunOutOfMemory;
    tilesInfo = static_cast<const BITMAPINFO*>(GlobalLock(r.dibInfo));
    tilesBits = static_cast<std::uint8_t*>(GlobalLock(r.dibBits));
  } else if (colourMap) {
    // The size must match the row padding in ReduceToMonochrome: width 33 and height 10 need 2 * 4
    // * 10 = 80 bytes.
    reduced.resize(static_cast<std::size_t>((width + 31) / 32) * 4 * static_cast<std::size_t>(height));
    ReduceToMonochrome(drawing, width, height, colourMap.get(), reduced.data());
    tilesBits = reduced.data();
    // The header now has to describe the reduced bits instead of the drawing: one bit per pixel,
    // with 0 black and 1 white.
    header.header.biBitCount = 1;
    header.header.biClrUsed = 2;
    header.header.biSizeImage = static_cast<DWORD>(reduced.size());
    header.colours[0] = RGBQUAD{0, 0, 0, 0};
    header.colours[1] = RGBQUAD{255, 255, 255, 0};
  }
  const bool debug = settings.GetDebugFlag() == kRasterDebugFlag;
  result = driver->WriteRasterTiles(tilesInfo, tilesBits, area, static_cast<std::uint16_t>(info.level),
                                    static_cast<std::uint16_t>(info.detail), 0, debug);
  if (result != 0) return result;
  // The size is asked for once the tiles are in the driver, and the caller receives it even if
  // writing the file then fails.
  if (size) {
    int withMargin = 0, estimate = 0;
    driver->GetMapSize(&withMargin, &estimate);
    *size = withMargin;
  }
  // The driver keeps the block's address until the map is written.
  const std::array<std::uint8_t, 16> block = MakeRasterInfoBlock(settings, ratio);
  driver->SetInfoBlock(block.data(), static_cast<std::uint32_t>(block.size()));
  return driver->WriteMap(name.c_str(), true);
}
