// Display glue: the small layer between the library's drawing and query
// code and the device. It keeps the device context of the current draw,
// the draw target, the fill pattern and the label-font setting, measures
// text, does rectangle arithmetic and colour-index conversion, and offers
// the singly linked list used for marks and pick results.
//
// Drawing and measuring go to the device context of the current draw (set
// by the graphics layer for the length of a map draw), never to whatever
// window happens to be active, and text is measured in the font it will be
// drawn with.
#pragma once

#include <cstdint>

#include "map/types.h"
#include "map/view.h"
#include "platform/gdi.h"

namespace maplib::display {

// --- The current draw -------------------------------------------------------
// The device context the current map draw paints into; null outside a draw.
// Returns the previous one.
HDC SetDrawDC(HDC dc);
HDC DrawDC();

// The 32-bit draw target the graphics layer sets and reads back (0 at
// start); returns the previous one.
UInt32 DrawTargetSet(UInt32 target);
UInt32 DrawTargetGet();

// --- Screen -----------------------------------------------------------------
// {0, 0, screen width, screen height}.
void DisplayExtent(RectangleType* rect);
inline constexpr UInt8 kScreenDepth = 8;
UInt8 ScreenDepthGet();
// The system version the drawing code tests to choose its colour handling;
// values from 0x03100000 below 0x03500000 take the older path, this does not.
inline constexpr UInt32 kSystemVersion = 0x04000000;

// Fills (left, top, width, height) white on the current draw's context
// (white pen and brush, the context's own restored afterwards). Nothing
// outside a draw.
void EraseRect(const RectangleType* rect);

// --- Text -------------------------------------------------------------------
// The library's text fonts, sized by the label-font setting (mapSetFont):
// plain and label text 15 (large) or 13 (small) pixels, text turned along a
// street 14 or 12; default weight, sans serif, no face name.
enum class TextFont { Plain, Label, Turned };
UInt8 FontSettingGet();
void FontSettingSet(UInt8 setting);
LONG TextFontHeight(TextFont font);
// A new font of that kind, turned by `escapement` tenths of a degree
// counter-clockwise; the caller deletes it.
HFONT CreateTextFont(TextFont font, LONG escapement);
// Height of "Tg" and width of the first n characters of an 8-bit text
// (widened byte by byte; a NUL ends it sooner) in that font, on the current draw's context (or a
// memory context outside a draw); -1 when the measurement fails.
Int16 FontLineHeight(TextFont font);
Int16 TextWidth(const char* text, Int16 n, TextFont font);

// --- Fill pattern -----------------------------------------------------------
// 8 rows, bit 7 the leftmost pixel; all 0xFF (solid) at start. Null
// pointers are ignored.
void PatternGet(UInt8* out);
void PatternSet(const UInt8* in);

// --- Rectangles (16-bit arithmetic) -----------------------------------------
void RectSet(RectangleType* rect, Int16 left, Int16 top, Int16 width, Int16 height);
void RectCopy(const RectangleType* src, RectangleType* dst);
// Left and top grow by n; width and height shrink by 2n.
void RectInset(RectangleType* rect, Int16 n);
void RectOffset(RectangleType* rect, Int16 dx, Int16 dy);
// left <= x < left + width and top <= y < top + height.
bool RectContainsPoint(Int16 x, Int16 y, const RectangleType* rect);
// The larger left and top; width and height reach the smaller right and
// bottom edge, at least 0.
void RectIntersection(const RectangleType* a, const RectangleType* b, RectangleType* out);
// A device rectangle as corner and extent.
RectangleType RectangleTypeFrom(const devRect& r);

// --- Colours ----------------------------------------------------------------
struct RGBColorType {
  UInt8 index;
  UInt8 r;
  UInt8 g;
  UInt8 b;
};
void IndexToRGB(RGBColorType* out, UInt8 index);
UInt8 RGBToIndex(UInt8 r, UInt8 g, UInt8 b);
// The default colour indices the graphics layer installs (gfxInit).
struct DefaultColors {
  UInt8 foreground = 0;
  UInt8 background = 0;
  UInt8 markLine1 = 0;
  UInt8 markLine2 = 0;
};
DefaultColors& Colors();
void SetDefaultColors();  // foreground 215, background 0, line marks 125 and 120

// --- Lists ------------------------------------------------------------------
// A node holds one word (a number, or the address of an item the list's
// owner keeps) and the next node. A list is the address of its first node.
struct ListNode {
  std::uintptr_t value = 0;
  ListNode* next = nullptr;
};
ListNode* ListNodeNew();  // null when no memory
UInt16 ListCount(const ListNode* list);
ListNode* ListLast(ListNode* list);
// The node n places after the first (n <= 0: the first); null when shorter.
ListNode* ListNodeAt(ListNode* list, Int32 n);
// pos 0: the node becomes the first; otherwise it goes after node pos - 1,
// and nothing happens when the list is shorter (the node stays the caller's).
// True when the node was linked.
bool ListInsertAt(ListNode** listP, ListNode* node, Int32 pos);
// Frees every node (not what their values point to).
void ListFree(ListNode* list);

}  // namespace maplib::display
