// Internal state of the software GDI: objects behind the handles, device
// contexts, pixel surfaces and the one lock that guards them.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/gdi.h"

namespace platform::gdi {

// The one lock of the tables and every call. A thread inside a DrawingBatch
// (gdi_batch.h) holds it already: its calls do not take it again, which is
// one thread-local read instead of a lock and an unlock (the library is
// loaded with the program, so its thread-locals live in the static block).
std::recursive_mutex& Lock();
extern thread_local int t_batches __attribute__((tls_model("initial-exec")));
class CallLock {
 public:
  CallLock() : taken_(t_batches == 0) {
    if (taken_) Lock().lock();
  }
  ~CallLock() {
    if (taken_) Lock().unlock();
  }
  CallLock(const CallLock&) = delete;
  CallLock& operator=(const CallLock&) = delete;

 private:
  const bool taken_;
};
#define GDI_LOCK() ::platform::gdi::CallLock gdi_lock_guard_

enum class Kind { Pen, Brush, Font, Bitmap, Region, Palette };

struct Object {
  explicit Object(Kind k) : kind(k) {}
  virtual ~Object() = default;
  Kind kind;
  bool stock = false;
  int uses = 0;  // contexts or windows holding it; such an object is not freed
};

struct Pen : Object {
  Pen() : Object(Kind::Pen) {}
  int style = PS_SOLID;
  int width = 1;
  COLORREF color = 0;
  // ExtCreatePen's geometric pens are drawn as outlines (outline.h): any
  // width, their own end cap and join, dashes in proportion to the width,
  // PS_INSIDEFRAME keeping a closed shape's outline inside its box.
  bool geometric = false;
  int cap = PS_ENDCAP_ROUND;
  int join = PS_JOIN_ROUND;
  bool insideFrame = false;
};

struct Bitmap;
struct Brush : Object {
  Brush() : Object(Kind::Brush) {}
  ~Brush() override;
  bool hollow = false;
  COLORREF color = 0;
  Bitmap* pattern = nullptr;  // a copy of the pattern brush's bitmap, owned
};

struct FontFace;  // FreeType face, text.cpp
struct Font : Object {
  Font();
  ~Font() override;
  LOGFONTW lf{};
  FontFace* face = nullptr;  // from the face cache on first use; null when no font file loads
  bool tried = false;
};

// How a surface keeps its pixels. The first three are "direct": one 32-bit
// native value per pixel, pixel (x, y) at row0[y * pitch + x], which the hot
// drawing paths write without further tests. A 32-bit DIB section is direct
// too (its bytes blue, green, red, unused are the native 0x00RRGGBB), with a
// negative pitch when it is bottom-up. The DIB formats after them are read
// and written pixel by pixel through Load and Store.
enum class Format {
  Rgb565,     // 16 bits, the handheld's screen: native 5-6-5
  Rgb888,     // 32 bits: native 0x00RRGGBB
  Mono,       // 1 bit, device-dependent: native 0 black, 1 white
  Dib555,     // 16-bit DIB section: native 0RRRRRGGGGGBBBBB
  Dib24,      // 24-bit DIB section: native 0x00RRGGBB, three bytes blue, green, red
  DibIndexed  // 1, 4 or 8-bit DIB section: native palette index
};

struct Bitmap : Object {
  Bitmap() : Object(Kind::Bitmap) {}
  int width = 0;
  int height = 0;
  int bpp = 16;  // bits per pixel as reported: 1, 4, 8, 16, 24 or 32
  Format format = Format::Rgb565;
  bool direct = true;
  std::vector<std::uint32_t> px;  // pixels of direct bitmaps that are not DIB sections
  std::uint32_t* row0 = nullptr;  // direct formats: row 0
  std::ptrdiff_t pitch = 0;       // direct formats: values from one row to the next
  bool selected = false;          // into a memory context
  // DIB sections: the bits are the surface, shared with the caller.
  bool dib = false;
  std::uint8_t* bits = nullptr;
  std::unique_ptr<std::uint8_t[]> bitsStore;
  int stride = 0;  // bytes per row
  bool topDown = false;
  std::vector<RGBQUAD> colours;  // colour table of an indexed section
  std::uint32_t* Row(int y) const { return row0 + static_cast<std::ptrdiff_t>(y) * pitch; }
  std::uint8_t* DibRow(int y) const {
    return bits + static_cast<std::ptrdiff_t>(topDown ? y : height - 1 - y) * stride;
  }
};

// A polygon region: the pixels whose centres lie inside the polygon by its
// fill mode, as Polygon fills them.
struct RegionShape {
  std::vector<POINT> points;
  int mode = WINDING;
};

struct Region : Object {
  Region() : Object(Kind::Region) {}
  RECT rect{};  // the region's box: all of it for a rectangle region
  std::shared_ptr<const RegionShape> shape;  // null for a rectangle region
};

// The runs [x0, x1) of each row of a surface that a clip region leaves
// visible, made from the region when something first draws through it.
struct ClipMask {
  const void* surface = nullptr;  // the surface it was made for, and its size
  int width = 0, height = 0;
  std::vector<std::uint32_t> start;  // runs of row y: [start[y], start[y + 1])
  std::vector<std::pair<int, int>> runs;
  bool In(int x, int y) const {
    for (std::uint32_t i = start[static_cast<std::size_t>(y)]; i < start[static_cast<std::size_t>(y) + 1]; ++i) {
      if (x < runs[i].first) return false;
      if (x < runs[i].second) return true;
    }
    return false;
  }
  template <class F>
  void ForRuns(int y, int x0, int x1, F f) const {
    for (std::uint32_t i = start[static_cast<std::size_t>(y)]; i < start[static_cast<std::size_t>(y) + 1]; ++i) {
      const int a = std::max(x0, runs[i].first), b = std::min(x1, runs[i].second);
      if (a < b) f(a, b);
    }
  }
};

// A path being recorded (BeginPath .. EndPath) or ready for WidenPath and
// FillPath: figures of points, open or closed; once widened, the outline
// of the pen's stroke instead.
struct PathFigure {
  std::vector<POINT> points;
  bool closed = false;
};
// An edge of an outline, in 1/256 pixel (outline.h).
struct FEdge {
  std::int64_t x0, y0, x1, y1;
};
// Convex polygons in 1/256 pixel: the pieces of a stroke (outline.h).
// Piece i has the vertices [ends[i - 1], ends[i]) (from 0 for the first).
struct PieceSet {
  std::vector<std::int64_t> xs, ys;
  std::vector<std::uint32_t> ends;
};
struct Path {
  std::vector<PathFigure> figures;
  bool lineOpen = false;  // the last figure goes on with the next LineTo
  bool widened = false;
  PieceSet outline;  // once widened
};

struct Palette : Object {
  Palette() : Object(Kind::Palette) {}
  std::vector<PALETTEENTRY> entries;
};

struct DC {
  bool memory = false;
  bool window = false;    // from GetDC
  HWND hwnd = nullptr;
  int depth = 16;         // bits per pixel of compatible bitmaps
  Bitmap* surface = nullptr;
  Bitmap* bitmap = nullptr;  // the bitmap selected into a memory context (owned by its handle)
  Bitmap* defaultBitmap = nullptr;
  Pen* pen = nullptr;
  Brush* brush = nullptr;
  Font* font = nullptr;
  COLORREF textColor = RGB(0, 0, 0);
  COLORREF bkColor = RGB(255, 255, 255);
  int bkMode = OPAQUE;
  POINT pos{0, 0};
  int dashPhase = 0;
  bool hasClip = false;
  RECT clip{};
  // A clip region that is not a rectangle; clip is then its box.
  std::shared_ptr<const RegionShape> clipShape;
  mutable std::shared_ptr<ClipMask> clipMask;  // for the current surface
  // Paths: 0 none, 1 recording, 2 closed (ready).
  int pathState = 0;
  Path path;
  double geoPhase = 0;  // how far into a geometric pen's dashes LineTo is
  int rop2 = R2_COPYPEN;
  int polyFillMode = ALTERNATE;
  UINT textAlign = TA_LEFT | TA_TOP;
  int stretchMode = BLACKONWHITE;
  POINT brushOrg{0, 0};
  bool printer = false;  // a printer-like context for tests (TECHNOLOGY DT_RASPRINTER)
  int pageWidth = 0, pageHeight = 0, pageMmX = 0, pageMmY = 0;
};

bool FontIsMonospaced(Font* font);
// The outline metrics a face gives beyond the text metrics (text.cpp).
void FaceOutlineMetrics(const FontFace& face, OUTLINETEXTMETRICA* otm);

// Objects and contexts made by the other parts of the library.
std::unique_ptr<Bitmap> MakeSurface(int w, int h, int bpp);
Object* RegisterObject(Object* o);
DC* NewDC(Bitmap* surface, int depth);

// Handle validation: null for anything not alive.
Object* FindObject(HGDIOBJ h);
DC* FindDC(HDC h);

inline HGDIOBJ ToHandle(Object* o) { return reinterpret_cast<HGDIOBJ>(o); }

// Native pixel values and back. 5-6-5 and 5-5-5 keep the top bits of each
// channel and widen them back by repeating the top bits, so 16 bits to 24
// and back is lossless. A colour on a monochrome surface is white (1) when
// its channels sum to 384 or more; on an indexed one it is the nearest
// colour of the table. 0x02BBGGRR colours count as their RGB.
std::uint32_t ToNativeSlow(const Bitmap& b, COLORREF c);
inline std::uint32_t ToNative(const Bitmap& b, COLORREF c) {
  std::uint32_t r = GetRValue(c), g = GetGValue(c), bl = GetBValue(c);
  if (b.format == Format::Rgb565) return ((r >> 3) << 11) | ((g >> 2) << 5) | (bl >> 3);
  if (b.format == Format::Rgb888 || b.format == Format::Dib24) return (r << 16) | (g << 8) | bl;
  return ToNativeSlow(b, c);
}
COLORREF FromNative(const Bitmap& b, std::uint32_t v);
// Bits a native value of the format holds (the rest are 0).
std::uint32_t NativeMask(const Bitmap& b);
std::uint32_t LoadSlow(const Bitmap& b, int x, int y);
void StoreSlow(const Bitmap& b, int x, int y, std::uint32_t v);
inline std::uint32_t Load(const Bitmap& b, int x, int y) { return b.direct ? b.Row(y)[x] : LoadSlow(b, x, y); }
inline void Store(const Bitmap& b, int x, int y, std::uint32_t v) {
  if (b.direct) {
    b.Row(y)[x] = v;
  } else {
    StoreSlow(b, x, y, v);
  }
}
// The value a ROP2 code gives for pen value p over destination d.
inline std::uint32_t ApplyRop2(int rop2, std::uint32_t p, std::uint32_t d, std::uint32_t mask) {
  const unsigned t = static_cast<unsigned>(rop2 - 1) & 15;  // result for (P, D) is bit P * 2 + D
  std::uint32_t out = 0;
  if (t & 1) out |= ~p & ~d;
  if (t & 2) out |= ~p & d;
  if (t & 4) out |= p & ~d;
  if (t & 8) out |= p & d;
  return out & mask;
}

// Where a context's drawing lands: its surface and the visible box
// (surface bounds within the clip), right and bottom excluded.
struct Target {
  Bitmap* bmp = nullptr;
  int left = 0, top = 0, right = 0, bottom = 0;
  const ClipMask* mask = nullptr;  // a clip region's pixels, within the box
  bool Empty() const { return bmp == nullptr || left >= right || top >= bottom; }
  bool Visible(int x, int y) const {
    return x >= left && x < right && y >= top && y < bottom && (mask == nullptr || mask->In(x, y));
  }
  void Put(int x, int y, COLORREF c) const {
    if (!Visible(x, y)) return;
    Store(*bmp, x, y, ToNative(*bmp, c));
  }
};
Target TargetOf(const DC& dc);

// Pixels of pen and brush output: a direct surface under R2_COPYPEN is
// written straight; any other surface or ROP2 code goes pixel by pixel.
// Values [0, n) of a row take v. Most runs of a map's strokes are a few
// pixels long, of lengths that vary from row to row: they are stored four at
// a time, the last four overlapping the ones before (two for runs of two or
// three), so that no loop over the last few pixels has to guess its length.
// A long run (a background's rows) goes sixteen pixels a turn, or where the
// processor has AVX2 (gWideFills) to FillValuesWide, thirty-two a turn in
// four stores of eight.
extern bool gWideFills;
void FillValuesWide(std::uint32_t* r, int n, std::uint32_t v);  // n >= 8
inline void FillValues(std::uint32_t* r, int n, std::uint32_t v) {
  if (n >= 4) {
    if (n >= 32 && gWideFills) {
      FillValuesWide(r, n, v);
      return;
    }
    const std::uint32_t four[4] = {v, v, v, v};
    int i = 0;
    for (; i + 16 <= n; i += 16) {
      std::memcpy(r + i, four, sizeof four);
      std::memcpy(r + i + 4, four, sizeof four);
      std::memcpy(r + i + 8, four, sizeof four);
      std::memcpy(r + i + 12, four, sizeof four);
    }
    for (; i + 4 <= n; i += 4) std::memcpy(r + i, four, sizeof four);
    if (i < n) std::memcpy(r + n - 4, four, sizeof four);
  } else if (n >= 2) {
    const std::uint32_t two[2] = {v, v};
    std::memcpy(r, two, sizeof two);
    std::memcpy(r + n - 2, two, sizeof two);
  } else if (n == 1) {
    r[0] = v;
  }
}
struct DirectPix {
  const Bitmap& b;
  void Put(int x, int y, std::uint32_t v) const { b.Row(y)[x] = v; }
  void Fill(int y, int x0, int x1, std::uint32_t v) const { FillValues(b.Row(y) + x0, x1 - x0, v); }
};
struct RopPix {
  const Bitmap& b;
  int rop2;
  std::uint32_t mask;
  void Put(int x, int y, std::uint32_t v) const {
    Store(b, x, y, rop2 == R2_COPYPEN ? v : ApplyRop2(rop2, v, Load(b, x, y), mask));
  }
  void Fill(int y, int x0, int x1, std::uint32_t v) const {
    for (int x = x0; x < x1; ++x) Put(x, y, v);
  }
};
// Pixels behind a clip region: only those the region leaves visible.
template <class P>
struct MaskedPix {
  P pix;
  const ClipMask& m;
  void Put(int x, int y, std::uint32_t v) const {
    if (m.In(x, y)) pix.Put(x, y, v);
  }
  void Fill(int y, int x0, int x1, std::uint32_t v) const {
    m.ForRuns(y, x0, x1, [&](int a, int b) { pix.Fill(y, a, b, v); });
  }
};
// The mask of the context's clip region on its surface; null without one.
const ClipMask* MaskOf(const DC& dc);
template <class F>
void WithPix(const DC& dc, const Bitmap& b, F f) {
  const ClipMask* m = MaskOf(dc);
  if (m != nullptr) {
    f(MaskedPix<RopPix>{RopPix{b, dc.rop2, NativeMask(b)}, *m});
  } else if (b.direct && dc.rop2 == R2_COPYPEN) {
    f(DirectPix{b});
  } else {
    f(RopPix{b, dc.rop2, NativeMask(b)});
  }
}
// The brush's native value at (x, y): solid, or its pattern tiled from the
// context's brush origin.
std::uint32_t BrushValue(const DC& dc, const Bitmap& target, int x, int y);
bool BrushIsSolid(const DC& dc);

// Font face of a context's font (the stock system font for none); null when
// no font can be loaded.
FontFace* FaceOf(Font* font);

}  // namespace platform::gdi
