// The window system's drawing helpers the desktop's controls use: 3-D
// edges in the system's colours, frames, images drawn in a state (the
// disabled look embossed), and bitmaps with colours mapped.
#include <algorithm>
#include <vector>

#include "internal.h"

namespace platform::ui {
namespace {

void Line(HDC hdc, int x0, int y0, int x1, int y1, COLORREF c) {
  if (x1 <= x0 || y1 <= y0) return;
  FillBoxColor(hdc, RECT{x0, y0, x1, y1}, c);
}

// One ring of an edge: the top and left in `light`, the bottom and right in
// `dark`, on the sides asked. The bottom and right run the whole side, so
// the corners they share with the top and left are theirs.
void Ring(HDC hdc, const RECT& r, UINT sides, COLORREF light, COLORREF dark) {
  const int right = (sides & BF_RIGHT) ? r.right - 1 : r.right;
  const int bottom = (sides & BF_BOTTOM) ? r.bottom - 1 : r.bottom;
  if (sides & BF_TOP) Line(hdc, r.left, r.top, right, r.top + 1, light);
  if (sides & BF_LEFT) Line(hdc, r.left, r.top, r.left + 1, bottom, light);
  if (sides & BF_RIGHT) Line(hdc, r.right - 1, r.top, r.right, r.bottom, dark);
  if (sides & BF_BOTTOM) Line(hdc, r.left, r.bottom - 1, r.right, r.bottom, dark);
}

RECT Inset(const RECT& r, UINT sides) {
  return {r.left + ((sides & BF_LEFT) ? 1 : 0), r.top + ((sides & BF_TOP) ? 1 : 0),
          r.right - ((sides & BF_RIGHT) ? 1 : 0), r.bottom - ((sides & BF_BOTTOM) ? 1 : 0)};
}

// The disabled look: the image's dark pixels in the highlight colour one
// pixel down and right, then in the shadow colour where they are.
void Emboss(HDC hdc, int x, int y, int w, int h, const std::vector<bool>& mask) {
  const COLORREF colours[2] = {GetSysColor(COLOR_3DHIGHLIGHT), GetSysColor(COLOR_3DSHADOW)};
  for (int pass = 0; pass < 2; ++pass) {
    const int shift = pass == 0 ? 1 : 0;
    for (int j = 0; j < h; ++j)
      for (int i = 0; i < w; ++i)
        if (mask[static_cast<std::size_t>(j) * w + i]) SetPixel(hdc, x + i + shift, y + j + shift, colours[pass]);
  }
}

bool Dark(COLORREF c) { return (GetRValue(c) * 30 + GetGValue(c) * 59 + GetBValue(c) * 11) / 100 < 192; }

}  // namespace
}  // namespace platform::ui

using namespace platform::ui;

BOOL DrawEdge(HDC hdc, RECT* rect, UINT edge, UINT flags) {
  if (!hdc || !rect) return FALSE;
  RECT r = *rect;
  const UINT sides = flags & BF_RECT;
  if (flags & (BF_FLAT | BF_MONO)) {
    // One flat ring in the frame colour (mono) or the shadow (flat).
    const COLORREF c = (flags & BF_MONO) ? GetSysColor(COLOR_WINDOWFRAME) : GetSysColor(COLOR_3DSHADOW);
    if (edge & (BDR_RAISEDOUTER | BDR_SUNKENOUTER)) {
      Ring(hdc, r, sides, c, c);
      r = Inset(r, sides);
    }
  } else {
    // The outer ring, then the inner one, each raised or sunken.
    if (edge & BDR_RAISEDOUTER) {
      Ring(hdc, r, sides, GetSysColor(COLOR_3DLIGHT), GetSysColor(COLOR_3DDKSHADOW));
      r = Inset(r, sides);
    } else if (edge & BDR_SUNKENOUTER) {
      Ring(hdc, r, sides, GetSysColor(COLOR_3DSHADOW), GetSysColor(COLOR_3DHIGHLIGHT));
      r = Inset(r, sides);
    }
    if (edge & BDR_RAISEDINNER) {
      Ring(hdc, r, sides, GetSysColor(COLOR_3DHIGHLIGHT), GetSysColor(COLOR_3DSHADOW));
      r = Inset(r, sides);
    } else if (edge & BDR_SUNKENINNER) {
      Ring(hdc, r, sides, GetSysColor(COLOR_3DDKSHADOW), GetSysColor(COLOR_3DLIGHT));
      r = Inset(r, sides);
    }
  }
  if (flags & BF_MIDDLE) FillBoxColor(hdc, r, GetSysColor(COLOR_3DFACE));
  if (flags & BF_ADJUST) *rect = r;
  return TRUE;
}

int FrameRect(HDC hdc, const RECT* rect, HBRUSH brush) {
  if (!hdc || !rect || !brush) return 0;
  const RECT& r = *rect;
  if (r.right <= r.left || r.bottom <= r.top) return 1;
  const RECT sides[4] = {{r.left, r.top, r.right, r.top + 1},
                         {r.left, r.bottom - 1, r.right, r.bottom},
                         {r.left, r.top, r.left + 1, r.bottom},
                         {r.right - 1, r.top, r.right, r.bottom}};
  for (const RECT& s : sides) FillRect(hdc, &s, brush);
  return 1;
}

BOOL DrawStateW(HDC hdc, HBRUSH, DRAWSTATEPROC proc, LPARAM data, WPARAM wData, int x, int y, int cx, int cy,
                UINT flags) {
  if (!hdc) return FALSE;
  const UINT kind = flags & 0xF;
  const bool disabled = (flags & DSS_DISABLED) != 0;
  if (kind == DST_COMPLEX) return proc ? proc(hdc, data, wData, cx, cy) : FALSE;
  if (kind == DST_TEXT || kind == DST_PREFIXTEXT) {
    const auto* text = reinterpret_cast<const char16_t*>(data);
    if (!text) return FALSE;
    const int n = wData ? static_cast<int>(wData) : static_cast<int>(std::char_traits<char16_t>::length(text));
    const int mode = SetBkMode(hdc, TRANSPARENT);
    const COLORREF old = GetTextColor(hdc);
    if (disabled) {
      SetTextColor(hdc, GetSysColor(COLOR_3DHIGHLIGHT));
      TextOutW(hdc, x + 1, y + 1, text, n);
      SetTextColor(hdc, GetSysColor(COLOR_3DSHADOW));
    }
    TextOutW(hdc, x, y, text, n);
    SetTextColor(hdc, old);
    SetBkMode(hdc, mode);
    return TRUE;
  }
  if (kind != DST_ICON && kind != DST_BITMAP) return FALSE;
  auto image = reinterpret_cast<HGDIOBJ>(data);
  int w = 0, h = 0;
  if (kind == DST_ICON ? !GetIconSize(image, &w, &h) : !platform::gdi::GetBitmapSize(image, &w, &h)) return FALSE;
  if (cx <= 0) cx = w;
  if (cy <= 0) cy = h;
  if (!disabled) {
    if (kind == DST_ICON) return DrawIconEx(hdc, x, y, image, cx, cy, 0, nullptr, DI_NORMAL);
    HDC src = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(src, image);
    StretchBlt(hdc, x, y, cx, cy, src, 0, 0, w, h, SRCCOPY);
    SelectObject(src, old);
    DeleteDC(src);
    return TRUE;
  }
  // The dark pixels of the picture (an icon's opaque ones only), at the size asked.
  std::vector<std::uint8_t> alpha;
  const bool icon = kind == DST_ICON && IconAlphaOf(image, &alpha);
  HDC src = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(src, image);
  std::vector<bool> mask(static_cast<std::size_t>(cx) * cy);
  for (int j = 0; j < cy; ++j)
    for (int i = 0; i < cx; ++i) {
      const int sx = i * w / cx, sy = j * h / cy;
      const bool opaque = !icon || alpha[static_cast<std::size_t>(sy) * w + sx] >= 128;
      mask[static_cast<std::size_t>(j) * cx + i] = opaque && Dark(GetPixel(src, sx, sy));
    }
  SelectObject(src, old);
  DeleteDC(src);
  Emboss(hdc, x, y, cx, cy, mask);
  return TRUE;
}

BOOL DrawStateA(HDC hdc, HBRUSH brush, DRAWSTATEPROC proc, LPARAM data, WPARAM wData, int x, int y, int cx, int cy,
                UINT flags) {
  const UINT kind = flags & 0xF;
  if (kind != DST_TEXT && kind != DST_PREFIXTEXT)
    return DrawStateW(hdc, brush, proc, data, wData, x, y, cx, cy, flags);
  const auto* text = reinterpret_cast<const char*>(data);
  if (!text) return FALSE;
  const std::size_t n = wData ? static_cast<std::size_t>(wData) : std::char_traits<char>::length(text);
  std::u16string wide(n, u'\0');
  for (std::size_t i = 0; i < n; ++i) wide[i] = static_cast<unsigned char>(text[i]);
  return DrawStateW(hdc, brush, proc, reinterpret_cast<LPARAM>(wide.c_str()), n, x, y, cx, cy, flags);
}
