// Objects, device contexts, the screen and window surfaces.
#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_set>

#include "internal.h"
#include "platform/gdi_batch.h"

namespace platform::gdi {

namespace {

// Keeps the tables of live graphics objects and device contexts, and the screen, window, memory
// and printer surfaces that contexts draw on. A handle is the object's own address, so FindObject
// and FindDC check it against the tables before anything behind it is read. The create functions
// register what they make. SelectObject moves use counts from the old object to the new one,
// DeleteObject refuses an object still counted, and FreeDC gives a context's counts back. All of
// it shares one State, and the API functions take GDI_LOCK before touching it.
constexpr int kMaxSide = 8192;

struct State {
  // Membership here is what makes a handle valid; the set holds bare pointers and frees nothing
  // itself.
  std::unordered_set<Object*> objects;
  std::unordered_set<DC*> dcs;
  // The last context and the last few objects found: drawing calls look up
  // the same few handles again and again (a map draw selects a street's pen
  // and puts the one before it back, street after street). An entry is
  // cleared when its object or context is removed, so a handle found here
  // is always live.
  DC* lastDC = nullptr;
  static constexpr unsigned kRecent = 4;
  Object* recent[kRecent] = {};
  // Counts up without reset and is reduced modulo kRecent, so the slots are overwritten in turn.
  unsigned nextRecent = 0;
  // Made on first need by Screen or replaced by ConfigureScreen. It is not in the objects set, so
  // FindObject does not know it.
  std::unique_ptr<Bitmap> screen;
  // Open window contexts that draw on the screen surface. While it is above zero the surface may
  // not be replaced, as those contexts hold its bare address.
  int screenDCs = 0;
  // Bitmaps standing in for windows. The map does not own them, but each entry holds one use,
  // which keeps DeleteObject from freeing a bitmap still attached.
  std::map<HWND, Bitmap*> windows;
  HWND active = nullptr;
  // Filled on first request by Stock; an index with no stock object stays null.
  Object* stock[SYSTEM_FONT + 1] = {};
};

State& S() {
  static State s;
  return s;
}

}  // namespace

// Pixels start at zero, one element each whatever the depth, which is why the pitch equals the
// width. row0 points into px, so px must not be resized afterwards. The casts come before the
// multiplication so that it is done in size_t.
std::unique_ptr<Bitmap> MakeSurface(int w, int h, int bpp) {
  auto b = std::make_unique<Bitmap>();
  b->width = w;
  b->height = h;
  b->bpp = bpp;
  b->format = bpp == 16 ? Format::Rgb565 : bpp == 1 ? Format::Mono : Format::Rgb888;
  b->px.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
  b->row0 = b->px.data();
  b->pitch = w;
  return b;
}

Object* RegisterObject(Object* o) {
  S().objects.insert(o);
  return o;
}

namespace {

Bitmap* Screen() {
  State& s = S();
  // With no earlier ConfigureScreen call, the first use settles on 240 x 320 at 16 bits.
  if (!s.screen) s.screen = MakeSurface(240, 320, 16);
  return s.screen.get();
}

// Must run before the object is deleted. FindObject tries the recent list first, so an entry left
// there would let a dead address pass without a look at the set.
void Forget(Object* o) {
  State& s = S();
  for (Object*& r : s.recent) {
    if (r == o) r = nullptr;
  }
  s.objects.erase(o);
}

Object* Register(Object* o) {
  S().objects.insert(o);
  return o;
}

Object* MakeStock(int index) {
  Object* o = nullptr;
  auto brush = [](bool hollow, COLORREF c) {
    auto* b = new Brush;
    b->hollow = hollow;
    b->color = c;
    return b;
  };
  auto pen = [](int style, COLORREF c) {
    auto* p = new Pen;
    p->style = style;
    p->color = c;
    return p;
  };
  switch (index) {
    case WHITE_BRUSH: o = brush(false, RGB(255, 255, 255)); break;
    case LTGRAY_BRUSH: o = brush(false, RGB(192, 192, 192)); break;
    case GRAY_BRUSH: o = brush(false, RGB(128, 128, 128)); break;
    case DKGRAY_BRUSH: o = brush(false, RGB(64, 64, 64)); break;
    case BLACK_BRUSH: o = brush(false, RGB(0, 0, 0)); break;
    case NULL_BRUSH: o = brush(true, 0); break;
    case WHITE_PEN: o = pen(PS_SOLID, RGB(255, 255, 255)); break;
    case BLACK_PEN: o = pen(PS_SOLID, RGB(0, 0, 0)); break;
    case NULL_PEN: o = pen(PS_NULL, 0); break;
    case SYSTEM_FONT: {
      auto* f = new Font;
      f->lf.lfHeight = 13;
      f->lf.lfWeight = FW_NORMAL;
      f->lf.lfPitchAndFamily = FF_SWISS;
      o = f;
      break;
    }
    default: return nullptr;
  }
  // The mark makes DeleteObject report success without freeing, so the pointers cached in
  // State::stock stay good.
  o->stock = true;
  return Register(o);
}

Object* Stock(int index) {
  if (index < 0 || index > SYSTEM_FONT) return nullptr;
  State& s = S();
  if (!s.stock[index]) s.stock[index] = MakeStock(index);
  return s.stock[index];
}

// The count covers selections into contexts and attachments to windows. Null is accepted and
// ignored.
void Use(Object* o) {
  if (o) ++o->uses;
}
void Unuse(Object* o) {
  if (o) --o->uses;
}

}  // namespace

// Takes a use on the default pen, brush and font but none on the surface; the caller accounts for
// that in its own way. A memory context passes a null surface, and depth then says what it is
// compatible with.
DC* NewDC(Bitmap* surface, int depth) {
  auto* dc = new DC;
  dc->surface = surface;
  dc->depth = depth;
  dc->pen = static_cast<Pen*>(Stock(BLACK_PEN));
  dc->brush = static_cast<Brush*>(Stock(WHITE_BRUSH));
  dc->font = static_cast<Font*>(Stock(SYSTEM_FONT));
  Use(dc->pen);
  Use(dc->brush);
  Use(dc->font);
  S().dcs.insert(dc);
  return dc;
}

void FreeDC(DC* dc) {
  // A printer context owns its page, so the page goes with it.
  if (dc->printer && dc->surface) {
    Unuse(dc->surface);
    Forget(dc->surface);
    delete dc->surface;
    dc->surface = nullptr;
  }
  Unuse(dc->pen);
  Unuse(dc->brush);
  Unuse(dc->font);
  if (dc->bitmap) {
    // Has to come before the default bitmap is deleted below, because dc->bitmap may be that very
    // bitmap.
    dc->bitmap->selected = false;
    Unuse(dc->bitmap);
  }
  // The context's own bitmap is freed whether or not it is the one selected now.
  if (dc->defaultBitmap) {
    Forget(dc->defaultBitmap);
    delete dc->defaultBitmap;
  }
  // Mirrors GetDC: a window context holds either a use on its window's bitmap or a place in
  // screenDCs. The comparison still holds at this point because ConfigureScreen refuses to swap
  // the screen while such a context is open.
  if (dc->window && dc->surface != S().screen.get()) Unuse(dc->surface);
  if (dc->window && dc->surface == S().screen.get()) --S().screenDCs;
  if (S().lastDC == dc) S().lastDC = nullptr;
  S().dcs.erase(dc);
  delete dc;
}

namespace {

}  // namespace

// Recursive because one thread may take it several times over: batches nest, and
// CreateCompatibleDC calls CreateBitmap from inside its own lock.
std::recursive_mutex& Lock() {
  static std::recursive_mutex m;
  return m;
}

// How many levels of the lock this thread holds through DrawingBatch; levels taken in other ways
// are not counted.
thread_local int t_batches = 0;

DrawingBatch::DrawingBatch() {
  Lock().lock();
  ++t_batches;
}

DrawingBatch::~DrawingBatch() {
  --t_batches;
  Lock().unlock();
}

// Gives up all the batch levels of this thread so that others can get in. With two nested batches
// held_ is 2 and the lock is released twice. The count drops to zero, so a pause inside this one
// releases nothing more.
BatchPause::BatchPause() : held_(t_batches) {
  t_batches = 0;
  for (int i = 0; i < held_; ++i) Lock().unlock();
}

BatchPause::~BatchPause() {
  for (int i = 0; i < held_; ++i) Lock().lock();
  // Overwrites the count, so a batch begun during the pause must have ended before this.
  t_batches = held_;
}

// The address is compared but not read until it is known to be live, so a stale or made-up handle
// yields null. The kind is not checked; callers do that before casting.
Object* FindObject(HGDIOBJ h) {
  auto* o = reinterpret_cast<Object*>(h);
  State& s = S();
  if (o == nullptr) return nullptr;
  for (Object* r : s.recent) {
    if (r == o) return o;
  }
  if (!s.objects.count(o)) return nullptr;
  // The fifth different object found replaces the first. A hit in the loop above does not change
  // the order.
  s.recent[s.nextRecent++ % State::kRecent] = o;
  return o;
}

DC* FindDC(HDC h) {
  auto* dc = reinterpret_cast<DC*>(h);
  State& s = S();
  if (dc != nullptr && dc == s.lastDC) return dc;
  // Null is never inserted, so a null handle falls out here as well.
  if (!s.dcs.count(dc)) return nullptr;
  s.lastDC = dc;
  return dc;
}


Target TargetOf(const DC& dc) {
  Target t;
  if (!dc.surface) return t;
  t.bmp = dc.surface;
  t.right = dc.surface->width;
  t.bottom = dc.surface->height;
  if (dc.hasClip) {
    // Limits the clip to the surface while it is still a LONG. On a surface 240 wide, a clip from
    // -10 to 500 becomes 0 to 240. A clip whose sides have crossed, say 50 to 20, keeps left
    // beyond right.
    t.left = std::max(t.left, static_cast<int>(std::clamp<LONG>(dc.clip.left, 0, t.right)));
    t.top = std::max(t.top, static_cast<int>(std::clamp<LONG>(dc.clip.top, 0, t.bottom)));
    t.right = std::min(t.right, static_cast<int>(std::clamp<LONG>(dc.clip.right, 0, t.right)));
    t.bottom = std::min(t.bottom, static_cast<int>(std::clamp<LONG>(dc.clip.bottom, 0, t.bottom)));
  }
  t.mask = MaskOf(dc);
  return t;
}

// A refused call leaves the present screen as it was. An accepted one frees the old surface and
// starts with a zeroed one, so earlier contents are lost.
bool ConfigureScreen(int width, int height, int bitsPerPixel) {
  GDI_LOCK();
  if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) return false;
  if (bitsPerPixel != 16 && bitsPerPixel != 32) return false;
  if (S().screenDCs > 0) return false;
  S().screen = MakeSurface(width, height, bitsPerPixel);
  return true;
}

// The old attachment is dropped first, whatever the new handle is, so a null or unknown bitmap
// simply detaches the window.
void SetWindowSurface(HWND hwnd, HBITMAP surface) {
  GDI_LOCK();
  State& s = S();
  auto it = s.windows.find(hwnd);
  if (it != s.windows.end()) {
    Unuse(it->second);
    s.windows.erase(it);
  }
  Object* o = FindObject(surface);
  // Stock bitmaps are refused: a memory context's own bitmap carries that mark, and FreeDC deletes
  // it without looking at its use count.
  if (hwnd && o && o->kind == Kind::Bitmap && !o->stock) {
    Use(o);
    s.windows[hwnd] = static_cast<Bitmap*>(o);
  }
}

void SetActiveWindow(HWND hwnd) {
  GDI_LOCK();
  S().active = hwnd;
}

bool GetBitmapSize(HBITMAP bitmap, int* width, int* height) {
  GDI_LOCK();
  Object* o = FindObject(bitmap);
  if (!o || o->kind != Kind::Bitmap) return false;
  auto* b = static_cast<Bitmap*>(o);
  if (width) *width = b->width;
  if (height) *height = b->height;
  return true;
}

}  // namespace platform::gdi

using namespace platform::gdi;

HDC GetDC(HWND hwnd) {
  GDI_LOCK();
  auto& windows = S().windows;
  auto it = hwnd ? windows.find(hwnd) : windows.end();
  // A window with no bitmap attached draws on the whole screen, just like a null window.
  Bitmap* surface = it != windows.end() ? it->second : Screen();
  DC* dc = NewDC(surface, surface->bpp);
  dc->window = true;
  dc->hwnd = hwnd;
  if (surface == S().screen.get()) {
    ++S().screenDCs;
  } else {
    // The context's own use keeps the bitmap alive even if SetWindowSurface gives the window
    // another one before the release.
    Use(surface);
  }
  return reinterpret_cast<HDC>(dc);
}

// Takes contexts from GetDC and leaves the rest to DeleteDC, which in turn refuses window
// contexts. The window argument is not consulted.
int ReleaseDC(HWND, HDC hdc) {
  GDI_LOCK();
  DC* dc = FindDC(hdc);
  if (!dc || !dc->window) return 0;
  FreeDC(dc);
  return 1;
}

HWND GetActiveWindow() {
  GDI_LOCK();
  return S().active;
}

HDC CreateCompatibleDC(HDC hdc) {
  GDI_LOCK();
  int depth = Screen()->bpp;
  if (hdc) {
    DC* other = FindDC(hdc);
    if (!other) return nullptr;
    depth = other->depth;
  }
  // A memory context starts with a 1 x 1 bitmap of its own, as on the real
  // device, so that the first SelectObject of a bitmap hands something back
  // to select again before the context is deleted. It draws nothing.
  HBITMAP own = CreateBitmap(1, 1, 1, 1, nullptr);
  if (!own) return nullptr;
  DC* dc = NewDC(nullptr, depth);
  dc->memory = true;
  dc->defaultBitmap = static_cast<Bitmap*>(FindObject(own));
  // The mark stops DeleteObject from freeing the bitmap under the context and SelectObject from
  // putting it into another one.
  dc->defaultBitmap->stock = true;
  dc->defaultBitmap->selected = true;
  dc->bitmap = dc->defaultBitmap;
  Use(dc->bitmap);
  return reinterpret_cast<HDC>(dc);
}

HDC platform::gdi::CreateTestPrinterDC(int width, int height, int dpi) {
  GDI_LOCK();
  if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide || dpi < 1) return nullptr;
  Bitmap* page = MakeSurface(width, height, 32).release();
  std::fill(page->px.begin(), page->px.end(), 0xFFFFFFu);
  RegisterObject(page);
  // Held for the life of the context, so DeleteObject cannot take the page away; FreeDC releases
  // and deletes it.
  ++page->uses;
  DC* dc = NewDC(page, 32);
  dc->printer = true;
  dc->pageWidth = width;
  dc->pageHeight = height;
  // Whole millimetres, at least 1 because GetDeviceCaps divides by this. A width of 850 at 100 dpi
  // gives 215.9, stored as 216.
  dc->pageMmX = std::max(1, static_cast<int>(std::lround(width * 25.4 / dpi)));
  dc->pageMmY = std::max(1, static_cast<int>(std::lround(height * 25.4 / dpi)));
  return reinterpret_cast<HDC>(dc);
}

BOOL DeleteDC(HDC hdc) {
  GDI_LOCK();
  DC* dc = FindDC(hdc);
  if (!dc || dc->window) return FALSE;
  FreeDC(dc);
  return TRUE;
}

// Initial bits are taken for monochrome bitmaps alone; other depths must pass null and start
// zeroed.
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
  GDI_LOCK();
  if (planes != 1 || (bitsPerPixel != 1 && bitsPerPixel != 16 && bitsPerPixel != 32)) return nullptr;
  if (bits != nullptr && bitsPerPixel != 1) return nullptr;
  if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) return nullptr;
  auto b = MakeSurface(width, height, static_cast<int>(bitsPerPixel));
  if (bits != nullptr) {
    const auto* in = static_cast<const std::uint8_t*>(bits);
    // Source rows are padded to whole 16-bit words: width 16 takes 2 bytes, width 17 takes 4. The
    // caller's buffer must hold stride times height bytes.
    const int stride = (width + 15) / 16 * 2;
    // The leftmost pixel is the highest bit of its byte. Pixel 10 is in byte 1, shifted down by 5.
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        b->Row(y)[x] = (in[static_cast<std::size_t>(y) * stride + x / 8] >> (7 - x % 8)) & 1;
  }
  return ToHandle(Register(b.release()));
}

HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height) {
  GDI_LOCK();
  int depth = Screen()->bpp;
  if (hdc) {
    DC* dc = FindDC(hdc);
    if (!dc) return nullptr;
    // a memory context's own bitmap is monochrome; a DIB section's format
    // maps to the nearest device format
    const Bitmap* held = dc->memory ? dc->bitmap : dc->surface;
    if (held) {
      switch (held->format) {
        case Format::Mono: depth = 1; break;
        case Format::Rgb565:
        case Format::Dib555: depth = 16; break;
        // An indexed section with more than 1 bit a pixel becomes a 32-bit bitmap.
        case Format::DibIndexed: depth = held->bpp == 1 ? 1 : 32; break;
        default: depth = 32; break;
      }
    }
  }
  // Size limits are left to CreateBitmap, which returns null for a bad width or height.
  return CreateBitmap(width, height, 1, static_cast<UINT>(depth), nullptr);
}

int GetDeviceCaps(HDC hdc, int index) {
  GDI_LOCK();
  DC* dc = FindDC(hdc);
  Bitmap* screen = Screen();
  const bool printer = dc && dc->printer;
  // An unknown or null context is answered as the display. A window context reports the screen's
  // size even when it draws on a window's own bitmap.
  const int w = printer ? dc->pageWidth : screen->width, h = printer ? dc->pageHeight : screen->height;
  switch (index) {
    case TECHNOLOGY: return printer ? DT_RASPRINTER : DT_RASDISPLAY;
    // The display counts as 96 dots an inch: a height of 320 gives 84.67, reported as 85.
    case HORZSIZE: return printer ? dc->pageMmX : static_cast<int>(std::lround(w * 25.4 / 96));
    case VERTSIZE: return printer ? dc->pageMmY : static_cast<int>(std::lround(h * 25.4 / 96));
    case HORZRES: return w;
    case VERTRES: return h;
    // A memory context with nothing but its own bitmap has no surface, so it answers with the
    // depth it was created for.
    case BITSPIXEL: return dc ? (dc->surface ? dc->surface->bpp : dc->depth) : screen->bpp;
    case PLANES: return 1;
    case LOGPIXELSX:
    // Worked back from the rounded millimetres, for both axes from the width: 850 pixels over 216
    // mm gives 99.95, reported as 100.
    case LOGPIXELSY: return printer ? static_cast<int>(std::lround(w * 25.4 / dc->pageMmX)) : 96;
    default: return 0;
  }
}

int GetSystemMetrics(int index) {
  GDI_LOCK();
  if (index == SM_CXSCREEN) return Screen()->width;
  if (index == SM_CYSCREEN) return Screen()->height;
  return 0;
}

HPEN CreatePen(int style, int width, COLORREF color) {
  GDI_LOCK();
  if (style != PS_SOLID && style != PS_DASH && style != PS_NULL) return nullptr;
  auto* p = new Pen;
  p->style = style;
  // Widths outside 1 to 5 are brought into range, not refused, so 0 gives a 1 pixel pen.
  p->width = std::clamp(width, 1, 5);
  p->color = color & 0xFFFFFF;
  return ToHandle(Register(p));
}

// Accepts the dotted styles that CreatePen turns down, and draws an inside-frame pen as a solid
// one. The y part of the width is ignored.
HPEN CreatePenIndirect(const LOGPEN* pen) {
  if (pen == nullptr) return nullptr;
  const int style = static_cast<int>(pen->lopnStyle) & PS_STYLE_MASK;
  if (style > PS_INSIDEFRAME) return nullptr;
  GDI_LOCK();
  auto* p = new Pen;
  p->style = style == PS_INSIDEFRAME ? PS_SOLID : style;
  p->width = std::clamp(static_cast<int>(pen->lopnWidth.x), 1, 5);
  p->color = pen->lopnColor & 0xFFFFFF;
  return ToHandle(Register(p));
}

HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD styleCount, const DWORD* styles) {
  if (brush == nullptr || brush->lbStyle != BS_SOLID || styleCount != 0 || styles != nullptr) return nullptr;
  const bool geometric = (style & PS_TYPE_MASK) == PS_GEOMETRIC;
  if (!geometric && width != 1) return nullptr;
  if (!geometric) {
    // A pen that is not geometric must have width 1 and is built by CreatePenIndirect, which takes
    // the lock itself.
    const LOGPEN pen{style & PS_STYLE_MASK, POINT{1, 0}, brush->lbColor};
    return CreatePenIndirect(&pen);
  }
  const int kind = static_cast<int>(style & PS_STYLE_MASK);
  const int cap = static_cast<int>(style & PS_ENDCAP_MASK), join = static_cast<int>(style & PS_JOIN_MASK);
  if (kind > PS_INSIDEFRAME || cap > PS_ENDCAP_FLAT || join > PS_JOIN_MITER) return nullptr;
  GDI_LOCK();
  auto* p = new Pen;
  p->geometric = true;
  p->style = kind == PS_INSIDEFRAME ? PS_SOLID : kind;
  // The style becomes solid here, so this flag is what still tells an inside-frame pen apart.
  p->insideFrame = kind == PS_INSIDEFRAME;
  // 0 draws as 1; beyond 2^24 pixels a pen covers any surface anyway.
  p->width = static_cast<int>(std::clamp<DWORD>(width, 1, 1u << 24));
  p->cap = cap;
  p->join = join;
  p->color = brush->lbColor & 0xFFFFFF;
  return ToHandle(Register(p));
}

HBRUSH CreateSolidBrush(COLORREF color) {
  GDI_LOCK();
  auto* b = new Brush;
  b->color = color & 0xFFFFFF;
  return ToHandle(Register(b));
}

HFONT CreateFontIndirectW(const LOGFONTW* lf) {
  GDI_LOCK();
  if (!lf) return nullptr;
  auto* f = new Font;
  f->lf = *lf;
  // The caller's name may fill the whole array; the last place is forced to zero so that it ends.
  f->lf.lfFaceName[LF_FACESIZE - 1] = 0;
  // Tested before registration, so on failure a plain delete is enough and no table has to be
  // cleaned.
  if (!FaceOf(f)) {
    delete f;
    return nullptr;
  }
  return ToHandle(Register(f));
}

HGDIOBJ GetStockObject(int index) {
  GDI_LOCK();
  return ToHandle(Stock(index));
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h) {
  GDI_LOCK();
  DC* dc = FindDC(hdc);
  Object* o = FindObject(h);
  if (!dc || !o) return nullptr;
  // Puts the object into the slot its kind belongs to and returns the one before. Selecting the
  // same object again adds a use and takes one away, leaving the count unchanged.
  auto swap = [&](auto*& slot) -> HGDIOBJ {
    using T = std::remove_reference_t<decltype(*slot)>;
    Object* old = slot;
    slot = static_cast<T*>(o);
    Use(o);
    Unuse(old);
    return ToHandle(old);
  };
  switch (o->kind) {
    case Kind::Pen: return swap(dc->pen);
    case Kind::Brush: return swap(dc->brush);
    case Kind::Font: return swap(dc->font);
    case Kind::Bitmap: {
      auto* b = static_cast<Bitmap*>(o);
      // Other contexts have a fixed surface, so a bitmap can be selected into a memory context
      // alone.
      if (!dc->memory) return nullptr;
      if (b == dc->bitmap) return h;
      // A context's own 1 x 1 bitmap goes back only into that context.
      if (b->selected || (b->stock && b != dc->defaultBitmap)) return nullptr;
      Bitmap* old = dc->bitmap;
      old->selected = false;
      Unuse(old);
      b->selected = true;
      Use(b);
      dc->bitmap = b;
      // With its own 1 x 1 bitmap back in place the context has no surface, and TargetOf gives
      // drawing no bitmap.
      dc->surface = b == dc->defaultBitmap ? nullptr : b;
      return ToHandle(old);
    }
    // Regions go in through SelectClipRgn instead.
    case Kind::Region: return nullptr;
    case Kind::Palette: return nullptr;  // palettes are not selected this way
  }
  return nullptr;
}

BOOL DeleteObject(HGDIOBJ h) {
  GDI_LOCK();
  Object* o = FindObject(h);
  if (!o) return FALSE;
  if (o->stock) return TRUE;
  // An object still selected or attached stays alive; the caller must select another in its place
  // first.
  if (o->uses > 0) return FALSE;
  Forget(o);
  delete o;
  return TRUE;
}

COLORREF SetTextColor(HDC hdc, COLORREF color) {
  GDI_LOCK();
  DC* dc = FindDC(hdc);
  if (!dc) return CLR_INVALID;
  COLORREF old = dc->textColor;
  // Dropping the top byte keeps a stored colour from ever equalling CLR_INVALID, the failure
  // result.
  dc->textColor = color & 0xFFFFFF;
  return old;
}

COLORREF SetBkColor(HDC hdc, COLORREF color) {
  GDI_LOCK();
  DC* dc = FindDC(hdc);
  if (!dc) return CLR_INVALID;
  COLORREF old = dc->bkColor;
  dc->bkColor = color & 0xFFFFFF;
  return old;
}

int SetBkMode(HDC hdc, int mode) {
  GDI_LOCK();
  DC* dc = FindDC(hdc);
  if (!dc || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
  int old = dc->bkMode;
  dc->bkMode = mode;
  return old;
}

COLORREF GetTextColor(HDC hdc) {
  GDI_LOCK();
  DC* dc = FindDC(hdc);
  return dc ? dc->textColor : CLR_INVALID;
}

COLORREF GetBkColor(HDC hdc) {
  GDI_LOCK();
  DC* dc = FindDC(hdc);
  return dc ? dc->bkColor : CLR_INVALID;
}

int GetBkMode(HDC hdc) {
  GDI_LOCK();
  DC* dc = FindDC(hdc);
  return dc ? dc->bkMode : 0;
}

namespace {
int ClipKind(const DC& dc) {
  Target t = TargetOf(dc);
  // Without a surface there are no bounds to cut the clip to, so the rectangle is judged by
  // itself, and no clip at all counts as empty.
  if (!dc.surface) return dc.hasClip && dc.clip.left < dc.clip.right && dc.clip.top < dc.clip.bottom
                              ? SIMPLEREGION
                              : NULLREGION;
  if (t.Empty()) return NULLREGION;
  return dc.clipShape ? COMPLEXREGION : SIMPLEREGION;
}
}  // namespace

int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom) {
  GDI_LOCK();
  DC* dc = FindDC(hdc);
  if (!dc) return ERROR;
  if (!dc->hasClip) {
    dc->hasClip = true;
    dc->clip = {left, top, right, bottom};
  } else {
    // A clip of 10 to 100 met by 50 to 200 leaves 50 to 100. clipShape stays, so a context clipped
    // by a shaped region still reports COMPLEXREGION unless nothing is left.
    dc->clip.left = std::max<LONG>(dc->clip.left, left);
    dc->clip.top = std::max<LONG>(dc->clip.top, top);
    dc->clip.right = std::min<LONG>(dc->clip.right, right);
    dc->clip.bottom = std::min<LONG>(dc->clip.bottom, bottom);
  }
  return ClipKind(*dc);
}

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
  GDI_LOCK();
  auto* r = new Region;
  // Corners may come in either order: 30, 40, 10, 20 is stored as 10, 20, 30, 40.
  r->rect = {std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
  return ToHandle(Register(r));
}

int SelectClipRgn(HDC hdc, HRGN rgn) {
  GDI_LOCK();
  DC* dc = FindDC(hdc);
  if (!dc) return ERROR;
  // A null region lifts the clip altogether, whereas an unknown handle below returns ERROR and
  // leaves the present clip alone.
  if (!rgn) {
    dc->hasClip = false;
    dc->clipShape = nullptr;
    dc->clipMask = nullptr;
    return ClipKind(*dc);
  }
  Object* o = FindObject(rgn);
  if (!o || o->kind != Kind::Region) return ERROR;
  // The context keeps its own copy: the region may be changed or deleted.
  const auto* r = static_cast<Region*>(o);
  dc->hasClip = true;
  dc->clip = r->rect;
  dc->clipShape = r->shape;
  // The mask went with the previous clip and must not be applied to the new shape.
  dc->clipMask = nullptr;
  return ClipKind(*dc);
}

int GetClipBox(HDC hdc, RECT* rect) {
  GDI_LOCK();
  DC* dc = FindDC(hdc);
  if (!dc || !rect) return ERROR;
  // The box is the clip already cut to the surface, so it can be smaller than the rectangle that
  // was set.
  Target t = TargetOf(*dc);
  if (t.Empty()) {
    *rect = {0, 0, 0, 0};
    return NULLREGION;
  }
  *rect = {t.left, t.top, t.right, t.bottom};
  return dc->clipShape ? COMPLEXREGION : SIMPLEREGION;
}
