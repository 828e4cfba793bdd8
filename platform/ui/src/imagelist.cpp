// Image lists: images of one size cut from bitmaps, each with the pixels a
// mask colour leaves transparent. The views draw rows of small icons from
// them.
#include <algorithm>
#include <memory>
#include <set>
#include <vector>

#include "internal.h"
#include "platform/views.h"

// An HIMAGELIST is a plain pointer to this struct, entered in a set that Alive searches before a
// handle is used. ImageList_AddMasked copies the pixels out of a bitmap strip and marks which are
// opaque, so the bitmap is not needed afterwards. ImageList_Draw copies one image under UI_LOCK
// and sets its opaque pixels one by one after letting go.
struct IMAGELIST__ {
  int cx = 0;
  int cy = 0;
  struct Image {
    std::vector<COLORREF> pixels;  // row by row
    std::vector<bool> opaque;
  };
  std::vector<Image> images;
};

namespace platform::ui {
namespace {

std::set<HIMAGELIST>& Lists() {
  // Made with new and not deleted, so the set still exists while other static objects are
  // destroyed at exit.
  static auto* lists = new std::set<HIMAGELIST>;
  return *lists;
}

bool Alive(HIMAGELIST list) {
  // Callers such as ImageList_GetImageCount already hold UI_LOCK here, so the lock must allow
  // nesting on one thread.
  UI_LOCK();
  return list && Lists().count(list) != 0;
}

// Colours compared as a 16-bit surface keeps them, so that a mask colour
// matches the pixels of a bitmap decoded to 16 bits.
std::uint16_t As565(COLORREF c) {
  // RGB(255, 0, 255) and RGB(250, 3, 248) both give 0xF81F and so count as the same colour.
  return static_cast<std::uint16_t>(((GetRValue(c) >> 3) << 11) | ((GetGValue(c) >> 2) << 5) | (GetBValue(c) >> 3));
}

}  // namespace
}  // namespace platform::ui

using namespace platform::ui;

HIMAGELIST ImageList_Create(int cx, int cy, UINT, int, int) {
  if (cx <= 0 || cy <= 0) return nullptr;
  auto* list = new IMAGELIST__;
  list->cx = cx;
  list->cy = cy;
  UI_LOCK();
  Lists().insert(list);
  return list;
}

BOOL ImageList_Destroy(HIMAGELIST list) {
  {
    UI_LOCK();
    // Leaving the set decides who deletes: a second call with the same handle finds nothing and
    // returns FALSE.
    if (!list || !Lists().erase(list)) return FALSE;
  }
  delete list;
  return TRUE;
}

int ImageList_GetImageCount(HIMAGELIST list) {
  UI_LOCK();
  return Alive(list) ? static_cast<int>(list->images.size()) : 0;
}

BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy) {
  UI_LOCK();
  if (!Alive(list)) return FALSE;
  if (cx) *cx = list->cx;
  if (cy) *cy = list->cy;
  return TRUE;
}

int ImageList_AddMasked(HIMAGELIST list, HBITMAP bitmap, COLORREF mask) {
  int width = 0, height = 0;
  if (!Alive(list) || !platform::gdi::GetBitmapSize(bitmap, &width, &height)) return -1;
  int cx = 0, cy = 0;
  ImageList_GetIconSize(list, &cx, &cy);
  // Only whole images count: a strip 50 wide cut at 16 gives 3, and the last 2 columns are
  // dropped.
  const int count = width / cx;
  if (count <= 0) return -1;
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bitmap);
  std::vector<IMAGELIST__::Image> cut(static_cast<std::size_t>(count));
  const bool masked = mask != CLR_NONE;
  const std::uint16_t key = As565(mask);
  for (int k = 0; k < count; ++k) {
    IMAGELIST__::Image& image = cut[static_cast<std::size_t>(k)];
    image.pixels.assign(static_cast<std::size_t>(cx * cy), RGB(0, 0, 0));
    // All transparent at first, so rows below a bitmap lower than cy stay that way.
    image.opaque.assign(static_cast<std::size_t>(cx * cy), false);
    for (int y = 0; y < std::min(cy, height); ++y) {
      for (int x = 0; x < cx; ++x) {
        const COLORREF c = GetPixel(dc, k * cx + x, y);
        const std::size_t at = static_cast<std::size_t>(y * cx + x);
        image.pixels[at] = c;
        image.opaque[at] = !masked || As565(c) != key;
      }
    }
  }
  SelectObject(dc, old);
  DeleteDC(dc);
  UI_LOCK();
  // The pixels were read without the lock, so the list may have been destroyed meanwhile.
  if (!Lists().count(list)) return -1;
  const int first = static_cast<int>(list->images.size());
  for (auto& image : cut) list->images.push_back(std::move(image));
  return first;
}

HIMAGELIST ImageList_LoadBitmap(HINSTANCE instance, LPCWSTR name, int cx, int grow, COLORREF mask) {
  HBITMAP bitmap = LoadBitmapW(instance, name);
  if (!bitmap) return nullptr;
  int width = 0, height = 0;
  platform::gdi::GetBitmapSize(bitmap, &width, &height);
  // The divisor is worked out before ImageList_Create can refuse a cx of 0, hence the max.
  HIMAGELIST list = width >= cx ? ImageList_Create(cx, height, ILC_MASK, width / std::max(cx, 1), grow) : nullptr;
  if (list && ImageList_AddMasked(list, bitmap, mask) < 0) {
    ImageList_Destroy(list);
    list = nullptr;
  }
  DeleteObject(bitmap);
  return list;
}

BOOL ImageList_Draw(HIMAGELIST list, int index, HDC hdc, int x, int y, UINT) {
  IMAGELIST__::Image image;
  int cx = 0, cy = 0;
  {
    UI_LOCK();
    if (!Alive(list) || index < 0 || index >= static_cast<int>(list->images.size())) return FALSE;
    // A copy, so the slow drawing below needs neither the lock nor the list.
    image = list->images[static_cast<std::size_t>(index)];
    cx = list->cx;
    cy = list->cy;
  }
  for (int j = 0; j < cy; ++j) {
    for (int i = 0; i < cx; ++i) {
      const std::size_t at = static_cast<std::size_t>(j * cx + i);
      if (image.opaque[at]) SetPixelV(hdc, x + i, y + j, image.pixels[at]);
    }
  }
  return TRUE;
}
