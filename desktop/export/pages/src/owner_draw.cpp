/*
 * Paints owner-drawn buttons and labels from a table of rows, one row per control, whose kind
 * picks the painter and whose flags vary it. OwnerDrawPainter::Draw looks the row up by control id
 * and hands it on with the scheme, which supplies the fonts, brushes and colours. The button
 * painters start with BeginButton, which draws fill, frame and edge and returns the rectangle left
 * for the content; image or text follows and the focus rectangle comes last. The toggle in a row
 * is the state that lasts between paints: SetToggle changes it and asks for a repaint, and the
 * painters read it for the pressed look or the choice of image.
 */
#include "export/pages/owner_draw.h"

#include <string>

namespace {

using namespace owner_draw;

RECT Inset(RECT r, int by) { return {r.left + by, r.top + by, r.right - by, r.bottom - by}; }
RECT Shift(RECT r, int dx, int dy) { return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }

bool Disabled(const DRAWITEMSTRUCT& item) { return (item.itemState & ODS_DISABLED) != 0; }

bool Pressed(const OwnerDrawRow& row, const DRAWITEMSTRUCT& item) {
  // A row with this flag looks pressed for as long as its toggle is 1; the mouse press itself is
  // then ignored.
  if ((row.flags & kPressedFollowsToggle) != 0) return row.toggle == 1;
  return (item.itemState & ODS_SELECTED) != 0;
}

// Kinds 3-7.
HFONT ChooseFont(const OwnerDrawRow& row, bool pressed, bool disabled, const OwnerDrawScheme& scheme) {
  bool second = (row.flags & kAlwaysSecondFont) != 0 || (pressed && (row.flags & kSecondFontPressed) != 0) ||
                (!pressed && (row.flags & kSecondFontReleased) != 0);
  // Being disabled can only switch to the second font, never back from it.
  if (disabled && (row.flags & kDisabledSecondFont) != 0) second = true;
  return second ? scheme.secondFont : scheme.font;
}

std::u16string WindowText(HWND hwnd) {
  if (hwnd == nullptr) return {};
  WCHAR buffer[256] = {};
  // The buffer holds 255 characters and the terminating zero; longer window text is cut there.
  const int n = GetWindowTextW(hwnd, buffer, 256);
  return std::u16string(buffer, n > 0 ? static_cast<std::size_t>(n) : 0);
}

// Fill, one-pixel frame, raised or sunken edge; the content rectangle,
// moved by (1, 1) while pressed.
RECT DrawFrame(HDC dc, const RECT& rect, DWORD flags, bool pressed, bool isDefault, HBRUSH fill,
               const OwnerDrawScheme& scheme) {
  // Without kWholeRect the outermost pixel is left out of the fill. FrameRect paints that pixel in
  // either case.
  const RECT inside = (flags & kWholeRect) != 0 ? rect : Inset(rect, 1);
  FillRect(dc, &inside, fill);
  HBRUSH frame = CreateSolidBrush(isDefault ? RGB(0, 0, 0) : scheme.line);
  FrameRect(dc, &rect, frame);
  DeleteObject(frame);
  RECT edge = Inset(rect, 1);
  DrawEdge(dc, &edge, pressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
  // The frame takes one pixel and the edge two, so the content starts three pixels in. A button of
  // {0, 0, 80, 24} leaves {3, 3, 77, 21}, or {4, 4, 78, 22} while pressed.
  RECT content = Inset(rect, 3);
  return pressed ? Shift(content, 1, 1) : content;
}

// A button painter's start: its pressed and disabled state and the
// content rectangle inside the drawn frame.
struct Framed {
  bool pressed;
  bool disabled;
  RECT content;
};

Framed BeginButton(const OwnerDrawRow& row, const DRAWITEMSTRUCT& item, HBRUSH fill, const OwnerDrawScheme& scheme) {
  const bool pressed = Pressed(row, item);
  // The null check keeps an item without a window from matching a scheme that has no default
  // button.
  const bool isDefault = item.hwndItem != nullptr && item.hwndItem == scheme.defaultButton;
  return {pressed, Disabled(item), DrawFrame(item.hDC, item.rcItem, row.flags, pressed, isDefault, fill, scheme)};
}

// DrawFocusRect inverts pixels, so a second call on the same rectangle would erase the first. The
// painters call this once, after the fill and the content.
void DrawFocus(HDC dc, const DRAWITEMSTRUCT& item, DWORD flags) {
  if ((item.itemState & ODS_FOCUS) == 0 || (flags & kNoFocusRect) != 0) return;
  const RECT focus = Inset(item.rcItem, 3);
  DrawFocusRect(dc, &focus);
}

void DrawLabel(HDC dc, const std::u16string& text, RECT area, UINT format, HFONT font, COLORREF colour) {
  if (text.empty()) return;
  // A null font leaves the one already in the DC, and then there is nothing to put back.
  HGDIOBJ oldFont = font != nullptr ? SelectObject(dc, font) : nullptr;
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, colour);
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &area, format);
  if (oldFont != nullptr) SelectObject(dc, oldFont);
}

// Word-wrapped text centred in both directions.
void DrawWrapped(HDC dc, const std::u16string& text, RECT area, UINT align, HFONT font, COLORREF colour) {
  if (text.empty()) return;
  HGDIOBJ oldFont = font != nullptr ? SelectObject(dc, font) : nullptr;
  RECT measure = area;
  // DT_CALCRECT draws nothing and sets `measure` to the wrapped text's size. The font has to be
  // selected by now, or the height would be that of another font.
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &measure, align | DT_WORDBREAK | DT_CALCRECT);
  const int height = measure.bottom - measure.top;
  // DT_VCENTER works only for single lines, so the top is worked out here: text 26 high in an area
  // from 20 to 60 starts at 27.
  const int top = area.top + ((area.bottom - area.top) - height) / 2;
  if (oldFont != nullptr) SelectObject(dc, oldFont);
  DrawLabel(dc, text, RECT{area.left, top, area.right, top + height}, align | DT_WORDBREAK, font, colour);
}

COLORREF TextColour(bool disabled, const OwnerDrawScheme& scheme) {
  return disabled ? GetSysColor(COLOR_GRAYTEXT) : scheme.text;
}

// A missing bitmap counts as 0 by 0, so callers can go on placing the text without a special case.
SIZE BitmapSize(HBITMAP bitmap) {
  BITMAP info = {};
  if (bitmap == nullptr || GetObjectW(bitmap, sizeof info, &info) == 0) return {0, 0};
  return {info.bmWidth, info.bmHeight};
}

void Blit(HDC dc, HBITMAP bitmap, int x, int y) {
  const SIZE size = BitmapSize(bitmap);
  HDC memory = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(dc, x, y, size.cx, size.cy, memory, 0, 0, SRCCOPY);
  // The bitmap must be out of the memory DC before the caller deletes it, since DeleteObject fails
  // on a selected bitmap.
  SelectObject(memory, old);
  DeleteDC(memory);
}

COLORREF TopLeftColour(HDC dc, HBITMAP bitmap) {
  HDC memory = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(memory, bitmap);
  const COLORREF colour = GetPixel(memory, 0, 0);
  SelectObject(memory, old);
  DeleteDC(memory);
  return colour;
}

// Where an image of `size` goes: 6 pixels from the left with text beside
// it, else centred.
POINT ImagePlace(const RECT& content, const RECT& rect, SIZE size, bool withText, bool pressed) {
  const int y = content.top + ((content.bottom - content.top) - size.cy) / 2;
  // The x position comes from the item's own rectangle, which does not move on a press, so the
  // one-pixel shift is added here. The y position and the centred x already have it from
  // `content`.
  if (withText) return {rect.left + 6 + (pressed ? 1 : 0), y};
  return {content.left + ((content.right - content.left) - size.cx) / 2, y};
}

// A bitmap with one colour mapped to the scheme's background, drawn at
// `place`; disabled: embossed, without the mapping.
void DrawBitmap(HDC dc, const OwnerDrawScheme& scheme, int id, bool useTopLeft, COLORREF mask, bool disabled,
                POINT place) {
  HBITMAP plain = LoadBitmapW(scheme.module, MAKEINTRESOURCE(id));
  // An id that does not load draws no picture; the button's frame and text are not affected.
  if (plain == nullptr) return;
  const SIZE size = BitmapSize(plain);
  if (disabled) {
    DrawStateW(dc, nullptr, nullptr, reinterpret_cast<LPARAM>(plain), 0, place.x, place.y, size.cx, size.cy,
               DST_BITMAP | DSS_DISABLED);
  } else {
    // The corner is read from the picture's own colours, which the mapping
    // compares with: the loaded bitmap holds them rounded to 5-6-5, and the
    // module's teal mask (0x808000) does not survive that.
    COLORREF from = mask;
    if (useTopLeft) {
      HBITMAP exact = CreateMappedBitmap(scheme.module, id, 0, nullptr, 0);
      from = TopLeftColour(dc, exact != nullptr ? exact : plain);
      if (exact != nullptr) DeleteObject(exact);
    }
    // Pixels of the colour `from` take on the background colour, so the picture's surroundings
    // blend into the button.
    const COLORMAP map{from, scheme.background};
    HBITMAP mapped = CreateMappedBitmap(scheme.module, id, 0, &map, 1);
    if (mapped != nullptr) {
      Blit(dc, mapped, place.x, place.y);
      DeleteObject(mapped);
    }
  }
  // LoadBitmapW makes a new bitmap on each call, so this one is deleted whichever way the picture
  // was drawn.
  DeleteObject(plain);
}

// The icon painters share one icon, loaded again only for another image.
HICON SharedIcon(HINSTANCE module, int id, int width, int height) {
  static HINSTANCE lastModule = nullptr;
  static int lastId = 0;
  static int lastWidth = 0;
  static int lastHeight = 0;
  static HICON icon = nullptr;
  if (icon == nullptr || id != lastId || module != lastModule || width != lastWidth || height != lastHeight) {
    // LR_SHARED leaves the handle with the system, so it is not destroyed when another icon takes
    // the slot.
    icon = static_cast<HICON>(LoadImageW(module, MAKEINTRESOURCE(id), IMAGE_ICON, width, height, LR_SHARED));
    lastModule = module;
    lastId = id;
    lastWidth = width;
    lastHeight = height;
  }
  return icon;
}

// Four one-pixel columns 7, 5, 3 and 1 high, centred on the line one above
// the middle, inverted with a white brush.
void DrawArrow(HDC dc, const RECT& rect, bool right) {
  static constexpr int kHeights[] = {7, 5, 3, 1};
  const int centre = (rect.top + rect.bottom) / 2 - 1;
  HGDIOBJ old = SelectObject(dc, GetStockObject(WHITE_BRUSH));
  for (int i = 0; i < 4; ++i) {
    const int x = right ? rect.right - 10 + i : rect.left + 8 - i;
    // PATINVERT with a white brush flips the pixels below, so the arrow shows on light and dark
    // fills alike.
    PatBlt(dc, x, centre - kHeights[i] / 2, 1, kHeights[i], PATINVERT);
  }
  SelectObject(dc, old);
}

void PaintText(const OwnerDrawRow& row, const DRAWITEMSTRUCT& item, const OwnerDrawScheme& scheme) {
  if (item.CtlType != ODT_BUTTON) return;
  const Framed f = BeginButton(row, item, scheme.brush, scheme);
  DrawLabel(item.hDC, WindowText(item.hwndItem), f.content, DT_CENTER | DT_VCENTER | DT_SINGLELINE, scheme.font,
            TextColour(f.disabled, scheme));
  DrawFocus(item.hDC, item, row.flags);
}

void PaintFlat(const OwnerDrawRow& row, const DRAWITEMSTRUCT& item, const OwnerDrawScheme& scheme) {
  // The pressed state is needed before BeginButton because it decides which fill is handed over.
  const bool pressed = Pressed(row, item);
  const bool highlight = (pressed && (row.flags & kHighlightPressed) != 0) ||
                         (!pressed && (row.flags & kHighlightReleased) != 0);
  HBRUSH solid = nullptr;
  HBRUSH fill = highlight ? scheme.highlightBrush : scheme.brush;
  // A solid background wins over the highlight. `solid` remembers the brush made here, since the
  // scheme's brushes must not be deleted with it.
  if ((row.flags & kSolidBackground) != 0) fill = solid = CreateSolidBrush(scheme.templateBackground);
  const Framed f = BeginButton(row, item, fill, scheme);
  // The fill is finished once BeginButton returns, so the brush can go before the text is drawn.
  if (solid != nullptr) DeleteObject(solid);
  const HFONT font = ChooseFont(row, f.pressed, f.disabled, scheme);
  const std::u16string text = WindowText(item.hwndItem);
  if ((row.flags & kWrapCentred) != 0)
    DrawWrapped(item.hDC, text, f.content, DT_CENTER, font, TextColour(f.disabled, scheme));
  else
    DrawLabel(item.hDC, text, f.content, DT_CENTER | DT_VCENTER | DT_SINGLELINE, font, TextColour(f.disabled, scheme));
  if ((row.flags & kArrowRight) != 0) DrawArrow(item.hDC, item.rcItem, true);
  if ((row.flags & kArrowLeft) != 0) DrawArrow(item.hDC, item.rcItem, false);
  DrawFocus(item.hDC, item, row.flags);
}

// The window text right of an image whose right edge is `imageRight`.
void DrawTextBesideImage(const OwnerDrawRow& row, const DRAWITEMSTRUCT& item, const OwnerDrawScheme& scheme,
                         const Framed& f, int imageRight) {
  // The text starts 4 pixels after the image: in a button at x 0, a 16-pixel image sits at 6, ends
  // at 22, and the text begins at 26.
  const RECT area{imageRight + 4, f.content.top, f.content.right, f.content.bottom};
  DrawLabel(item.hDC, WindowText(item.hwndItem), area, DT_LEFT | DT_VCENTER | DT_SINGLELINE,
            ChooseFont(row, f.pressed, f.disabled, scheme), TextColour(f.disabled, scheme));
}

// Kinds 2, 4 and 7: a bitmap, with the window text beside it for 4 and 7.
void PaintBitmap(const OwnerDrawRow& row, const DRAWITEMSTRUCT& item, const OwnerDrawScheme& scheme) {
  const Framed f = BeginButton(row, item, scheme.brush, scheme);
  int id = row.image1;
  // Kind 7 has three pictures; the disabled one is taken whatever the toggle says.
  if (row.kind == 7) id = f.disabled ? row.image3 : row.toggle == 1 ? row.image2 : row.image1;
  // The bitmap is loaded here just for its size, which the place depends on; DrawBitmap loads the
  // id again to draw it.
  HBITMAP probe = LoadBitmapW(scheme.module, MAKEINTRESOURCE(id));
  const SIZE size = BitmapSize(probe);
  if (probe != nullptr) DeleteObject(probe);
  const bool withText = row.kind != 2 && (row.flags & kDrawText) != 0;
  const POINT place = ImagePlace(f.content, item.rcItem, size, withText, f.pressed);
  // Kind 2 takes the colour to replace from the picture's corner, the other kinds from the row's
  // mask.
  DrawBitmap(item.hDC, scheme, id, row.kind == 2, row.mask, f.disabled, place);
  if (withText) DrawTextBesideImage(row, item, scheme, f, place.x + size.cx);
  DrawFocus(item.hDC, item, row.flags);
}

// Kinds 5 and 6: an icon of the row's size.
void PaintIcon(const OwnerDrawRow& row, const DRAWITEMSTRUCT& item, const OwnerDrawScheme& scheme) {
  const Framed f = BeginButton(row, item, scheme.brush, scheme);
  // Only kind 6 switches pictures with its toggle; kind 5 keeps image1.
  const int id = row.kind == 6 && row.toggle == 1 ? row.image2 : row.image1;
  const bool withText = (row.flags & kDrawText) != 0;
  const POINT place = ImagePlace(f.content, item.rcItem, SIZE{row.width, row.height}, withText, f.pressed);
  // The size in the row is used to load, place and draw the icon, so text beside it keeps its
  // position even when the icon fails to load.
  if (HICON icon = SharedIcon(scheme.module, id, row.width, row.height))
    DrawStateW(item.hDC, nullptr, nullptr, reinterpret_cast<LPARAM>(icon), 0, place.x, place.y, row.width, row.height,
               DST_ICON | (f.disabled ? DSS_DISABLED : 0));
  if (withText) DrawTextBesideImage(row, item, scheme, f, place.x + row.width);
  DrawFocus(item.hDC, item, row.flags);
}

// A button painted as plain text: no frame, no focus rectangle, and the same look whether pressed,
// disabled or not.
void PaintSchemeText(const DRAWITEMSTRUCT& item, const OwnerDrawScheme& scheme) {
  if (item.CtlType != ODT_BUTTON) return;
  FillRect(item.hDC, &item.rcItem, scheme.highlightBrush);
  SetBkColor(item.hDC, scheme.background);
  DrawWrapped(item.hDC, WindowText(item.hwndItem), item.rcItem, DT_LEFT, scheme.font, scheme.text);
}

void PaintEllipsisLabel(const OwnerDrawRow& row, const DRAWITEMSTRUCT& item, const OwnerDrawScheme& scheme) {
  if (item.CtlType != ODT_STATIC || !IsWindowVisible(item.hwndItem)) return;
  FillRect(item.hDC, &item.rcItem, scheme.highlightBrush);
  // Text too wide for the label is cut and ends in an ellipsis.
  DrawLabel(item.hDC, WindowText(item.hwndItem), item.rcItem, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_WORD_ELLIPSIS,
            (row.flags & kLabelSecondFont) != 0 ? scheme.secondFont : scheme.font, scheme.text);
}

}  // namespace

// Rows with a kind outside 1 to 9 count as absent, so the search goes past them to a later row
// with the same id. The pointer leads into the table itself, which lets SetToggle write through
// it.
OwnerDrawRow* OwnerDrawPainter::Find(int controlId) const {
  for (std::size_t i = 0; i < count_; ++i)
    if (rows_[i].controlId == controlId && rows_[i].kind >= 1 && rows_[i].kind <= 9) return &rows_[i];
  return nullptr;
}

// True means that a row exists for the control, not that something was drawn: the painters for
// kinds 1, 8 and 9 return without drawing when the control type does not fit.
bool OwnerDrawPainter::Draw(const DRAWITEMSTRUCT& item, const OwnerDrawScheme& scheme) const {
  const OwnerDrawRow* row = Find(static_cast<int>(item.CtlID));
  if (row == nullptr) return false;
  switch (row->kind) {
    case 1: PaintText(*row, item, scheme); break;
    case 2:
    case 4:
    case 7: PaintBitmap(*row, item, scheme); break;
    case 3: PaintFlat(*row, item, scheme); break;
    case 5:
    case 6: PaintIcon(*row, item, scheme); break;
    case 8: PaintSchemeText(item, scheme); break;
    case 9: PaintEllipsisLabel(*row, item, scheme); break;
    default: return false;
  }
  return true;
}

bool OwnerDrawPainter::Toggle(int controlId) const {
  const OwnerDrawRow* row = Find(controlId);
  return row != nullptr && row->toggle == 1;
}

void OwnerDrawPainter::SetToggle(HWND dialog, int controlId, bool on) {
  OwnerDrawRow* row = Find(controlId);
  if (row == nullptr) return;
  // The row changes even if the dialog has no such control. With one, the new look appears at its
  // next paint, which InvalidateRect asks for.
  row->toggle = on ? 1 : 0;
  if (HWND control = GetDlgItem(dialog, controlId)) InvalidateRect(control, nullptr, TRUE);
}

// Draws a kind 1 button that needs no row in the table; a temporary row carries the id and leaves
// the other fields at their defaults.
void OwnerDrawPainter::DrawTextButton(const DRAWITEMSTRUCT& item, const OwnerDrawScheme& scheme) {
  PaintText(OwnerDrawRow{1, static_cast<int>(item.CtlID)}, item, scheme);
}
