// Internal state of the software GDI: objects behind the handles, device
// contexts, pixel surfaces and the one lock that guards them.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/gdi.h"

namespace platform::gdi {

std::recursive_mutex& Lock();
#define GDI_LOCK() std::lock_guard<std::recursive_mutex> gdi_lock_guard_(::platform::gdi::Lock())

enum class Kind { Pen, Brush, Font, Bitmap, Region };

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
};

struct Brush : Object {
  Brush() : Object(Kind::Brush) {}
  bool hollow = false;
  COLORREF color = 0;
};

struct FontFace;  // FreeType face, text.cpp
struct Font : Object {
  Font();
  ~Font() override;
  LOGFONTW lf{};
  FontFace* face = nullptr;  // from the face cache on first use; null when no font file loads
  bool tried = false;
};

struct Bitmap : Object {
  Bitmap() : Object(Kind::Bitmap) {}
  int width = 0;
  int height = 0;
  int bpp = 16;
  std::vector<std::uint32_t> px;  // native pixel values, row by row
  bool selected = false;          // into a memory context
};

struct Region : Object {
  Region() : Object(Kind::Region) {}
  RECT rect{};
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
};

// Handle validation: null for anything not alive.
Object* FindObject(HGDIOBJ h);
DC* FindDC(HDC h);

inline HGDIOBJ ToHandle(Object* o) { return reinterpret_cast<HGDIOBJ>(o); }

// Native pixel values and back.
// Inline: every pixel a context puts goes through it.
inline std::uint32_t ToNative(int bpp, COLORREF c) {
  std::uint32_t r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
  if (bpp == 16) return ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
  return (r << 16) | (g << 8) | b;
}
COLORREF FromNative(int bpp, std::uint32_t v);

// Where a context's drawing lands: its surface and the visible box
// (surface bounds within the clip), right and bottom excluded.
struct Target {
  Bitmap* bmp = nullptr;
  int left = 0, top = 0, right = 0, bottom = 0;
  bool Empty() const { return bmp == nullptr || left >= right || top >= bottom; }
  void Put(int x, int y, COLORREF c) const {
    if (x < left || x >= right || y < top || y >= bottom) return;
    bmp->px[static_cast<std::size_t>(y) * static_cast<std::size_t>(bmp->width) + static_cast<std::size_t>(x)] =
        ToNative(bmp->bpp, c);
  }
};
Target TargetOf(const DC& dc);

// Font face of a context's font (the stock system font for none); null when
// no font can be loaded.
FontFace* FaceOf(Font* font);

}  // namespace platform::gdi
