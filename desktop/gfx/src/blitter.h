// The raster blitters: objects made for one raster item, prepared, drawn
// once and deleted.
#pragma once

#include <cstdint>

#include "raster.h"

// A memory DC and the bitmap it holds.
struct gfxBlitLayer {
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ displaced = nullptr;
};

// The geometry of a turned raster: PlgBlt's three points (upper left, upper
// right, lower left) of the part drawn, its size in pixels, and the source
// rectangle (rows from the top) of whole pixels that covers it.
struct gfxRasterTurn {
  POINT points[3];
  std::int32_t srcX, srcY, srcWidth, srcHeight;
  std::int32_t width, height;
  // where that source rectangle lands in an image of width x height
  std::int32_t destX, destY, destWidth, destHeight;
};

// Clips the turned raster to the bounds and gives what of it to draw;
// false when nothing shows or the geometry cannot be used.
bool gfxRasterRotatedGeometry(gfxContext* context, symDataRaster* item, projRasterInfo* info,
                              const gfxRasterSource& source, gfxRasterTurn* out);

// What the keyed image blitter builds for a mode: the image, the image with
// its key pixels black or white, the mask (key pixels 1; 0 when inverted).
struct gfxKeyedNeeds {
  bool image, keyed, white, mask, inverted;
};
gfxKeyedNeeds gfxKeyedNeedsFor(std::uint16_t mode, bool rotated, bool transparentBlt);

class gfxKeyedBlitter {
 public:
  gfxKeyedBlitter(gfxContext* context, symDataRaster* item, projRasterInfo* info);
  virtual ~gfxKeyedBlitter();
  gfxKeyedBlitter(const gfxKeyedBlitter&) = delete;
  gfxKeyedBlitter& operator=(const gfxKeyedBlitter&) = delete;
  // The geometry, then the build: true when ready to draw.
  virtual bool Prepare();
  virtual void Draw();
  virtual int LoadSource(gfxRasterSource* source);
  virtual void ReleaseSource(gfxRasterSource* source);
  virtual bool Build();

 protected:
  gfxContext* context;
  symDataRaster* item;
  projRasterInfo* info;
  std::int32_t prepared = 0, rotated = 0;
  gfxRasterPiece pieces[2]{};
  int pieceCount = 0;
  gfxRasterTurn turn{};
  gfxRasterSource source{};
  std::uint8_t useTransparentBlt = 0;
  bool needImage = false, needKeyedImage = false, keyWhite = false, needMask = false, invertMask = false;
  gfxBlitLayer masks[2], images[2];
  COLORREF keyColour = 0;
};

class gfxKeyedBitmapBlitter : public gfxKeyedBlitter {
 public:
  using gfxKeyedBlitter::gfxKeyedBlitter;
  int LoadSource(gfxRasterSource* source) override;
};
class gfxKeyedBufferBlitter : public gfxKeyedBlitter {
 public:
  using gfxKeyedBlitter::gfxKeyedBlitter;
  int LoadSource(gfxRasterSource* source) override;
};
class gfxKeyedTableBlitter : public gfxKeyedBlitter {
 public:
  using gfxKeyedBlitter::gfxKeyedBlitter;
  int LoadSource(gfxRasterSource* source) override;
};

// The keyed image blitter for a source kind (0 item bitmap, 1 buffer, 2
// table); null when it cannot be made.
gfxKeyedBlitter* gfxNewKeyedBlitter(gfxContext* context, symDataRaster* item, projRasterInfo* info,
                                    std::int32_t kind);

class gfxStretchBlitter {
 public:
  gfxStretchBlitter(gfxContext* context, symDataRaster* item, projRasterInfo* info);
  virtual ~gfxStretchBlitter();
  gfxStretchBlitter(const gfxStretchBlitter&) = delete;
  gfxStretchBlitter& operator=(const gfxStretchBlitter&) = delete;
  virtual bool Prepare();
  // The band walk.
  virtual void Draw();
  virtual void DrawBand(int x, int y, int width, int height, int row, DWORD rop);

 protected:
  gfxContext* context;
  symDataRaster* item;
  projRasterInfo* info;
  std::int32_t prepared = 0;
  gfxRasterSource source{};
  devRect dest{};
  std::int32_t sourceWidth = 0, sourceHeight = 0;
  std::int32_t monochrome = 0;
};

class gfxKeyedStretchBlitter : public gfxStretchBlitter {
 public:
  using gfxStretchBlitter::gfxStretchBlitter;
  ~gfxKeyedStretchBlitter() override;
  bool Prepare() override;
  void Draw() override;
  // Stretches the band's source row into the band DC; bands that follow
  // one another are drawn together, as one run.
  void DrawBand(int x, int y, int width, int height, int row, DWORD rop) override;

 protected:
  virtual bool NeedsMask() const = 0;
  // Draws the rows [top, top + height) of the band DC.
  virtual void DrawRun(int top, int height) = 0;
  void Flush();
  int runTop = 0, runHeight = 0;
  void StretchIntoBand(int x, int y, int width, int height, int row);
  gfxBlitLayer band, mask;
  int bandX = 0, bandY = 0, bandWidth = 0, bandHeight = 0;
  COLORREF keyColour = 0;
};

class gfxTransparentStretchBlitter : public gfxKeyedStretchBlitter {
 public:
  using gfxKeyedStretchBlitter::gfxKeyedStretchBlitter;

 protected:
  bool NeedsMask() const override { return false; }
  void DrawRun(int top, int height) override;
};

class gfxMaskedStretchBlitter : public gfxKeyedStretchBlitter {
 public:
  using gfxKeyedStretchBlitter::gfxKeyedStretchBlitter;

 protected:
  bool NeedsMask() const override { return true; }
  void DrawRun(int top, int height) override;
};

// The stretch blitter by key and transparency method: null for a keyed
// source with method 4 (nothing is drawn) or when it cannot be made.
gfxStretchBlitter* gfxNewStretchBlitter(gfxContext* context, symDataRaster* item, projRasterInfo* info, bool keyed);
