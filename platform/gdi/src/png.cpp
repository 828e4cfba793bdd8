// PNG output of surfaces, for tests and for people.
#include <png.h>

#include <cstdio>
#include <vector>

#include "internal.h"

namespace platform::gdi {
namespace {

// Writes the bitmap as 8-bit RGB, one row at a time from the top. Returns true only if every
// libpng call and the final close succeed.
bool WritePng(const Bitmap& b, const char* path) {
  if (!path) return false;
  std::FILE* fp = std::fopen(path, "wb");
  if (!fp) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    // info is passed only if it was created; a null png is accepted and ignored by libpng.
    png_destroy_write_struct(&png, info ? &info : nullptr);
    std::fclose(fp);
    return false;
  }
  // Allocated before setjmp, so the error path below still destroys it by an ordinary return.
  std::vector<png_byte> row(static_cast<std::size_t>(b.width) * 3);
  // libpng reports failures by longjmp; nothing with a destructor is made
  // between here and the end of the writes.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(fp);
    // Removed only after the close, so a failed write leaves no truncated image behind.
    std::remove(path);
    return false;
  }
  png_init_io(png, fp);
  png_set_IHDR(png, info, static_cast<png_uint_32>(b.width), static_cast<png_uint_32>(b.height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < b.height; ++y) {
    for (int x = 0; x < b.width; ++x) {
      // Going through COLORREF makes the bytes come out in PNG's red, green, blue order whatever
      // the surface's native layout.
      const COLORREF c = FromNative(b, Load(b, x, y));
      row[static_cast<std::size_t>(x) * 3] = GetRValue(c);
      row[static_cast<std::size_t>(x) * 3 + 1] = GetGValue(c);
      row[static_cast<std::size_t>(x) * 3 + 2] = GetBValue(c);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Closing flushes what stdio still buffers, so a full disk may show up only here.
  return std::fclose(fp) == 0;
}

}  // namespace

bool SaveBitmapPng(HBITMAP bitmap, const char* path) {
  GDI_LOCK();
  Object* o = FindObject(bitmap);
  // The cast below is valid only for this kind; other handles are refused before any file is
  // created.
  if (!o || o->kind != Kind::Bitmap) return false;
  return WritePng(*static_cast<Bitmap*>(o), path);
}

bool SaveSurfacePng(HDC hdc, const char* path) {
  GDI_LOCK();
  DC* dc = FindDC(hdc);
  if (!dc || !dc->surface) return false;
  return WritePng(*dc->surface, path);
}

}  // namespace platform::gdi
