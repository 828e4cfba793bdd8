// Resource modules and the calls that load from them.
#include <png.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>

#include "internal.h"
#include "platform/lasterror.h"
#include "platform/module.h"

namespace platform::ui {
namespace {

// Turns the PNG pictures and strings held by resource modules into bitmap handles, icon handles
// and copied text. A load call finds the module for its instance, fetches the entry by id, decodes
// it to RGBA and copies the pixels into a new bitmap. An icon is such a bitmap plus an entry in
// the alpha table, and it is that entry the drawing, measuring and destroying calls look for. The
// module, alpha and shared-icon tables serve the whole process and are touched under UI_LOCK,
// while decoding and pixel work run outside it.
std::set<ResourceModule*>& Modules() {
  static auto* modules = new std::set<ResourceModule*>;
  return *modules;
}

// Transparency of the icons made by LoadIcon, by handle.
std::map<HICON, std::vector<std::uint8_t>>& IconAlpha() {
  // Created on first use and not deleted, so the table stays usable while other static objects are
  // destroyed at exit.
  static auto* alpha = new std::map<HICON, std::vector<std::uint8_t>>;
  return *alpha;
}

// Icons loaded with LR_SHARED: one handle per picture and size, kept.
struct SharedKey {
  // The address identifies the picture; the bytes are not compared. A match therefore needs the
  // same embedded data at the same final size.
  const std::uint8_t* data;
  int width, height;
  bool operator==(const SharedKey&) const = default;
};
std::map<HICON, SharedKey>& SharedImages() {
  static auto* shared = new std::map<HICON, SharedKey>;
  return *shared;
}

// An integer resource such as MAKEINTRESOURCE(101) gives 101. A name given as a string gives -1,
// which the callers then look up like any other id.
int IdOf(LPCWSTR name) {
  return IS_INTRESOURCE(name) ? static_cast<int>(reinterpret_cast<std::uintptr_t>(name)) : -1;
}

// Copies decoded pixels into a new bitmap of the given depth.
HBITMAP MakeBitmap(int width, int height, int bpp, const std::vector<std::uint8_t>& rgba) {
  HBITMAP bmp = CreateBitmap(width, height, 1, static_cast<UINT>(bpp), nullptr);
  if (!bmp) return nullptr;
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bmp);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Rows are packed without padding: in a picture 10 wide, x = 3, y = 2 is pixel 23 and starts
      // at byte 92. The fourth byte, alpha, is not drawn; a caller that needs it must keep it
      // itself.
      const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
      SetPixel(dc, x, y, RGB(p[0], p[1], p[2]));
    }
  }
  // The bitmap must leave the DC before it is returned, since GDI lets a bitmap be selected into
  // only one DC at a time.
  SelectObject(dc, old);
  DeleteDC(dc);
  return bmp;
}

}  // namespace

// Null or empty data is refused here, so callers can pass on the result of a failed Binary lookup
// unchecked. Width and height are written only on success, but the buffer may already have been
// resized when a later step fails.
bool DecodePngRgba(const std::uint8_t* data, std::size_t size, int* width, int* height, std::vector<std::uint8_t>* rgba) {
  if (!data || size == 0) return false;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, data, size)) return false;
  // Makes libpng convert whatever the file holds to four 8-bit channels. It has to be set before
  // PNG_IMAGE_SIZE, which works from the format.
  image.format = PNG_FORMAT_RGBA;
  // Checked while only the header has been read, so the buffer allocated below is at most 4096 *
  // 4096 * 4 bytes, or 64 MiB.
  if (image.width == 0 || image.height == 0 || image.width > 4096 || image.height > 4096) {
    png_image_free(&image);
    return false;
  }
  rgba->assign(PNG_IMAGE_SIZE(image), 0);
  if (!png_image_finish_read(&image, nullptr, rgba->data(), 0, nullptr)) {
    png_image_free(&image);
    return false;
  }
  *width = static_cast<int>(image.width);
  *height = static_cast<int>(image.height);
  return true;
}


// The result points into the module's own table, as with the menu and string lookups below, so it
// must not outlive the entry.
const DialogTemplate* ResourceModule::Dialog(int id) const {
  auto it = dialogs_.find(id);
  return it == dialogs_.end() ? nullptr : &it->second;
}

const MenuTemplate* ResourceModule::Menu(int id) const {
  auto it = menus_.find(id);
  return it == menus_.end() ? nullptr : &it->second;
}

const MenuBarTemplate* ResourceModule::MenuBar(int id) const {
  auto it = menuBars_.find(id);
  return it == menuBars_.end() ? nullptr : &it->second;
}

const std::u16string* ResourceModule::String(int id) const {
  auto it = strings_.find(id);
  return it == strings_.end() ? nullptr : &it->second;
}

std::pair<const std::uint8_t*, std::size_t> ResourceModule::Binary(BinaryType type, int id) const {
  auto it = binaries_.find({type, id});
  return it == binaries_.end() ? std::pair<const std::uint8_t*, std::size_t>{nullptr, 0} : it->second;
}

// The handle is only compared with the registered addresses and not dereferenced, so a library's
// handle can be passed in too.
ResourceModule* ModuleOf(HINSTANCE instance) {
  UI_LOCK();
  auto* m = reinterpret_cast<ResourceModule*>(instance);
  return Modules().count(m) ? m : nullptr;
}

void RegisterModule(ResourceModule* module) {
  UI_LOCK();
  Modules().insert(module);
}

ResourceModule* ResourcesOf(HINSTANCE instance) {
  if (instance == nullptr) return nullptr;
  if (ResourceModule* m = ModuleOf(instance)) return m;
  // A library's handle: ask its entry point. GetProcAddress fails for a
  // handle whose library is gone, so a freed library's table is never read.
  const DWORD error = GetLastError();
  auto entry = reinterpret_cast<ModuleResourcesFn>(GetProcAddress(instance, kModuleResourcesEntry));
  // Puts back the caller's error code, so a failed probe for the entry point does not show up as
  // the reason a load failed.
  SetLastError(error);
  return entry != nullptr ? entry() : nullptr;
}

// Alpha is optional and receives one byte per pixel, row by row. It is left alone if decoding
// fails.
HBITMAP BitmapFromPng(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>* alpha) {
  int w = 0, h = 0;
  std::vector<std::uint8_t> rgba;
  if (!DecodePngRgba(data, size, &w, &h, &rgba)) return nullptr;
  if (alpha) {
    alpha->resize(static_cast<std::size_t>(w) * h);
    for (std::size_t i = 0; i < alpha->size(); ++i) (*alpha)[i] = rgba[i * 4 + 3];
  }
  return MakeBitmap(w, h, 32, rgba);
}

}  // namespace platform::ui

using namespace platform::ui;

namespace {

// Both forms of LoadString: the string copied, each character through
// `convert`, cut to count - 1 characters and ended with a zero.
template <class Char, class Convert>
int CopyString(HINSTANCE instance, UINT id, Char* buffer, int count, Convert convert) {
  if (!buffer || count <= 0) return 0;
  // Emptied before the lookup, so a missing string still leaves a terminated buffer.
  buffer[0] = 0;
  ResourceModule* m = ResourcesOf(instance);
  const std::u16string* s = m ? m->String(static_cast<int>(id)) : nullptr;
  if (!s) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return 0;
  }
  // With count 5 and a string of 9 characters, n is 4 and the zero takes the fifth place. The
  // returned length leaves out that zero.
  int n = std::min<int>(count - 1, static_cast<int>(s->size()));
  std::transform(s->begin(), s->begin() + n, buffer, convert);
  buffer[n] = 0;
  return n;
}

}  // namespace

int LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int count) {
  return CopyString(instance, id, buffer, count, [](char16_t c) { return c; });
}

int LoadStringA(HINSTANCE instance, UINT id, char* buffer, int count) {
  // One byte per UTF-16 unit, so count and the returned length mean the same as in the wide form;
  // U+00E9 becomes byte 0xE9.
  return CopyString(instance, id, buffer, count, [](char16_t c) { return static_cast<char>(c & 0xFF); });
}

HBITMAP LoadBitmapW(HINSTANCE instance, LPCWSTR name) {
  ResourceModule* m = ResourcesOf(instance);
  if (!m) return nullptr;
  auto [data, size] = m->Binary(BinaryType::Bitmap, IdOf(name));
  int w = 0, h = 0;
  std::vector<std::uint8_t> rgba;
  if (!DecodePngRgba(data, size, &w, &h, &rgba)) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  // Made at 16 bits per pixel, unlike the icons and mapped bitmaps, which use 32; alpha is
  // dropped.
  return MakeBitmap(w, h, 16, rgba);
}

// Keeps the picture's own size and makes a new handle on each call. DestroyIcon releases both the
// bitmap and its alpha entry.
HICON LoadIconW(HINSTANCE instance, LPCWSTR name) {
  ResourceModule* m = ResourcesOf(instance);
  if (!m) return nullptr;
  auto [data, size] = m->Binary(BinaryType::Icon, IdOf(name));
  std::vector<std::uint8_t> alpha;
  HBITMAP bmp = BitmapFromPng(data, size, &alpha);
  if (!bmp) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  UI_LOCK();
  IconAlpha()[bmp] = std::move(alpha);
  return bmp;
}

BOOL DrawIcon(HDC hdc, int x, int y, HICON icon) { return DrawIconEx(hdc, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL); }

BOOL DrawIconEx(HDC hdc, int x, int y, HICON icon, int width, int height, UINT, HBRUSH, UINT flags) {
  std::vector<std::uint8_t> alpha;
  {
    UI_LOCK();
    auto it = IconAlpha().find(icon);
    if (it == IconAlpha().end()) return FALSE;
    // Copied so that the slow pixel loop can run without holding the lock.
    alpha = it->second;
  }
  int w = 0, h = 0;
  if (!platform::gdi::GetBitmapSize(icon, &w, &h)) return FALSE;
  if (width <= 0) width = w;
  if (height <= 0) height = h;
  // DI_NORMAL includes DI_MASK. With DI_IMAGE alone, transparent pixels are painted as well.
  const bool keepTransparent = (flags & DI_MASK) != 0;
  HDC src = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(src, icon);
  // Nearest pixel of the icon for each pixel drawn.
  for (int j = 0; j < height; ++j) {
    // A 16-pixel-high icon drawn 32 high takes row 5 from 5 * 16 / 32 = 2, and the last row, 31,
    // from 15, so the index stays inside the picture.
    const int sy = j * h / height;
    for (int i = 0; i < width; ++i) {
      const int sx = i * w / width;
      // There is no blending: a pixel with alpha 128 or more is copied whole, and one below that
      // leaves the target as it was.
      if (!keepTransparent || alpha[static_cast<std::size_t>(sy) * w + sx] >= 128)
        SetPixel(hdc, x + i, y + j, GetPixel(src, sx, sy));
    }
  }
  SelectObject(src, old);
  DeleteDC(src);
  return TRUE;
}

namespace platform::ui {
// Passing null for alpha just asks whether the handle is an icon.
bool IconAlphaOf(HICON icon, std::vector<std::uint8_t>* alpha) {
  UI_LOCK();
  auto it = IconAlpha().find(icon);
  if (it == IconAlpha().end()) return false;
  if (alpha) *alpha = it->second;
  return true;
}
}  // namespace platform::ui

HBITMAP CreateMappedBitmap(HINSTANCE instance, INT_PTR bitmapId, UINT, const COLORMAP* maps, int count) {
  ResourceModule* m = ResourcesOf(instance);
  if (!m) return nullptr;
  auto [data, size] = m->Binary(BinaryType::Bitmap, static_cast<int>(bitmapId));
  int w = 0, h = 0;
  std::vector<std::uint8_t> rgba;
  if (!DecodePngRgba(data, size, &w, &h, &rgba)) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  // Each pixel compared with the picture's own colour, before any surface
  // could round it.
  for (std::size_t i = 0; i < rgba.size(); i += 4) {
    // The comparison leaves out alpha, and the replacement keeps the pixel's alpha byte.
    const COLORREF c = RGB(rgba[i], rgba[i + 1], rgba[i + 2]);
    for (int k = 0; maps && k < count; ++k) {
      if (maps[k].from != c) continue;
      rgba[i] = GetRValue(maps[k].to);
      rgba[i + 1] = GetGValue(maps[k].to);
      rgba[i + 2] = GetBValue(maps[k].to);
      // The first matching entry wins and its result is not mapped again: with red to blue and
      // blue to green, a red pixel ends up blue.
      break;
    }
  }
  return MakeBitmap(w, h, 32, rgba);
}

BOOL GetIconSize(HICON icon, int* width, int* height) {
  {
    UI_LOCK();
    if (!IconAlpha().count(icon)) return FALSE;
  }
  return platform::gdi::GetBitmapSize(icon, width, height) ? TRUE : FALSE;
}

BOOL DestroyIcon(HICON icon) {
  {
    UI_LOCK();
    if (SharedImages().count(icon)) return FALSE;  // shared: it lives as long as the process
    // Erasing doubles as the test that this is a live icon, so a second call on the same handle
    // returns FALSE before reaching DeleteObject.
    if (!IconAlpha().erase(icon)) return FALSE;
  }
  return DeleteObject(icon);
}

HANDLE LoadImageW(HINSTANCE instance, LPCWSTR name, UINT type, int width, int height, UINT flags) {
  // Bitmaps ignore the requested size and the flags.
  if (type == IMAGE_BITMAP) return LoadBitmapW(instance, name);
  if (type == IMAGE_CURSOR && (width <= 0 || height <= 0) && !(flags & LR_DEFAULTSIZE))
    return LoadCursorW(instance, name);
  if (type != IMAGE_ICON && type != IMAGE_CURSOR) return nullptr;
  ResourceModule* m = ResourcesOf(instance);
  if (!m) return nullptr;
  auto [data, size] = m->Binary(type == IMAGE_ICON ? BinaryType::Icon : BinaryType::Cursor, IdOf(name));
  int w = 0, h = 0;
  std::vector<std::uint8_t> rgba;
  if (!DecodePngRgba(data, size, &w, &h, &rgba)) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  // Each missing side is filled in separately: width 16 and height 0 give 16 by 32 with
  // LR_DEFAULTSIZE, and otherwise 16 by the picture's own height.
  if (flags & LR_DEFAULTSIZE) {
    if (width <= 0) width = 32;
    if (height <= 0) height = 32;
  }
  if (width <= 0) width = w;
  if (height <= 0) height = h;
  // Built once the size is settled, so a default-size request and an explicit 32 by 32 one find
  // the same shared handle.
  const SharedKey key{data, width, height};
  if (flags & LR_SHARED) {
    UI_LOCK();
    for (const auto& [handle, k] : SharedImages())
      if (k == key) return handle;
  }
  // Scaled to the size asked, each pixel from the nearest of the picture.
  std::vector<std::uint8_t> scaled(static_cast<std::size_t>(width) * height * 4);
  for (int j = 0; j < height; ++j)
    for (int i = 0; i < width; ++i)
      std::copy_n(&rgba[(static_cast<std::size_t>(j * h / height) * w + static_cast<std::size_t>(i * w / width)) * 4],
                  4, &scaled[(static_cast<std::size_t>(j) * width + i) * 4]);
  HBITMAP bmp = MakeBitmap(width, height, 32, scaled);
  if (!bmp) return nullptr;
  // Taken from the scaled pixels because DrawIconEx indexes alpha by the bitmap's size, not by the
  // original picture's.
  std::vector<std::uint8_t> alpha(static_cast<std::size_t>(width) * height);
  for (std::size_t i = 0; i < alpha.size(); ++i) alpha[i] = scaled[i * 4 + 3];
  UI_LOCK();
  IconAlpha()[bmp] = std::move(alpha);
  // This entry makes later shared loads return the handle and DestroyIcon refuse it.
  if (flags & LR_SHARED) SharedImages()[bmp] = key;
  return bmp;
}

HACCEL LoadAcceleratorsW(HINSTANCE instance, LPCWSTR name) {
  ResourceModule* m = ResourcesOf(instance);
  int id = IdOf(name);
  if (!m || !m->HasAccelerators(id)) return nullptr;
  // The table is empty; the handle only has to be recognisable.
  return reinterpret_cast<HACCEL>(static_cast<std::uintptr_t>(0xACC0000 + id));
}

// Zero tells a message loop that nothing was translated, so it goes on to dispatch the message as
// usual.
int TranslateAcceleratorW(HWND, HACCEL, MSG*) { return 0; }
