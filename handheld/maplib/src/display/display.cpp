/*
 * Holds the state of the current draw in one static object and measures text, erases areas, and
 * handles rectangles, palette colours and linked lists for the drawing code. A draw installs its
 * device context with SetDrawDC, and EraseRect and the text functions then work on that context.
 * Both measuring functions go through WithFont, which takes its font from the cache by the height
 * that the font setting selects. A changed setting therefore takes effect at the next measurement.
 * The rectangle and list helpers use none of this state.
 */
#include "display/display.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "display/font_cache.h"
#include "platform/wtext.h"

namespace maplib::display {
namespace {

struct State {
  HDC drawDC = nullptr;
  UInt32 target = 0;
  UInt8 pattern[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  UInt8 fontSetting = mapFontSmall;
  DefaultColors colors;
};

// Per-process state, guarded by the library lock that every exported entry
// point holds.
State& S() {
  static State s;
  return s;
}

// Selects `font` into the current draw's context (or a memory context
// outside a draw), calls f(dc), and undoes everything.
template <class F>
bool WithFont(TextFont font, F f) {
  HDC dc = S().drawDC;
  HDC own = nullptr;
  if (!dc) {
    own = CreateCompatibleDC(nullptr);
    dc = own;
  }
  // The cached font of this kind; a new one only when the cache has no room.
  HFONT cached = CachedFont(TextFontHeight(font), 0);
  HFONT hf = cached ? cached : CreateTextFont(font, 0);
  bool ok = false;
  if (dc && hf) {
    HGDIOBJ old = SelectObject(dc, hf);
    // SelectObject gives null on failure; f is then skipped and the caller sees a failed
    // measurement.
    ok = old != nullptr && f(dc);
    // The old font goes back before any deletion below, because GDI objects must not be deleted
    // while selected into a context.
    if (old) SelectObject(dc, old);
  }
  // Only a font made for this call is deleted. A cached one stays in the cache, where later calls
  // find the same handle.
  if (hf && !cached) DeleteObject(hf);
  if (own) DeleteDC(own);
  return ok;
}

}  // namespace

// The context is only borrowed: nothing here releases it, and the returned value lets the caller
// restore the outer context.
HDC SetDrawDC(HDC dc) {
  HDC old = S().drawDC;
  S().drawDC = dc;
  return old;
}
HDC DrawDC() { return S().drawDC; }

UInt32 DrawTargetSet(UInt32 target) {
  UInt32 old = S().target;
  S().target = target;
  return old;
}
UInt32 DrawTargetGet() { return S().target; }

void DisplayExtent(RectangleType* rect) {
  RectSet(rect, 0, 0, static_cast<Int16>(GetSystemMetrics(SM_CXSCREEN)),
          static_cast<Int16>(GetSystemMetrics(SM_CYSCREEN)));
}

UInt8 ScreenDepthGet() { return kScreenDepth; }

void EraseRect(const RectangleType* rect) {
  HDC dc = S().drawDC;
  if (!dc || !rect) return;
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
  HBRUSH brush = CreateSolidBrush(RGB(255, 255, 255));
  HGDIOBJ oldPen = SelectObject(dc, pen);
  HGDIOBJ oldBrush = SelectObject(dc, brush);
  // In GDI's default graphics mode the right and bottom edges are excluded and the border lies
  // inside: left 10 and width 5 paint columns 10 to 14. The white pen is needed so that this
  // border is erased too.
  Rectangle(dc, rect->left, rect->top, rect->left + rect->width, rect->top + rect->height);
  if (oldPen) SelectObject(dc, oldPen);
  if (oldBrush) SelectObject(dc, oldBrush);
  DeleteObject(pen);
  DeleteObject(brush);
}

UInt8 FontSettingGet() { return S().fontSetting; }
void FontSettingSet(UInt8 setting) { S().fontSetting = setting; }

LONG TextFontHeight(TextFont font) {
  const bool large = S().fontSetting == mapFontLarge;
  if (font == TextFont::Turned) return large ? 14 : 12;
  return large ? 15 : 13;
}

HFONT CreateTextFont(TextFont font, LONG escapement) {
  LOGFONTW lf{};
  // A positive height asks GDI for the height of the character cell, not of the glyphs alone.
  lf.lfHeight = TextFontHeight(font);
  lf.lfEscapement = escapement;
  // GDI's default graphics mode expects both angles to be equal.
  lf.lfOrientation = escapement;
  lf.lfPitchAndFamily = FF_SWISS;
  return CreateFontIndirectW(&lf);
}

Int16 FontLineHeight(TextFont font) {
  auto measure = [&] {
    SIZE size{};
    if (!WithFont(font, [&](HDC dc) { return GetTextExtentPoint32W(dc, u"Tg", 2, &size) != FALSE; })) return Int16{-1};
    return static_cast<Int16>(size.cy);
  };
  // Each labels pass and every street name placed asks it of the same font:
  // measured once and kept with the cached font.
  const LONG height = TextFontHeight(font);
  // CachedFont must run first, since it creates the entry that CachedLineHeight looks up. With a
  // full cache or keeping switched off, the height is measured on every call. Heights are kept per
  // pixel height, so switching from small (13) to large (15) needs no reset.
  Int16* kept = for_tests::LineHeightsKept() && CachedFont(height, 0) ? CachedLineHeight(height, 0) : nullptr;
  if (!kept) return measure();
  // A failed measurement stores -1, the same mark as not measured, so the next call tries again.
  if (*kept < 0) *kept = measure();
  return *kept;
}

Int16 TextWidth(const char* text, Int16 n, TextFont font) {
  // A negative n must be refused here, as the cast to size_t below would turn it into a huge
  // limit.
  if (!text || n < 0) return -1;
  // Up to n characters, never past the text's terminator. Labels are short:
  // widened on the stack, and only a longer text takes a string.
  const std::string_view narrow(text, ::strnlen(text, static_cast<std::size_t>(n)));
  char16_t shortText[128];
  std::u16string longText;
  const char16_t* wide = shortText;
  // Up to 127 characters fit with one element to spare; 128 or more take the string.
  if (narrow.size() < sizeof shortText / sizeof shortText[0]) {
    platform::WidenInto(shortText, sizeof shortText / sizeof shortText[0], narrow);
  } else {
    longText = platform::Widen(narrow);
    wide = longText.data();
  }
  SIZE size{};
  if (!WithFont(font, [&](HDC dc) {
        return GetTextExtentPoint32W(dc, wide, static_cast<int>(narrow.size()), &size) != FALSE;
      })) {
    return -1;
  }
  return static_cast<Int16>(size.cx);
}

void PatternGet(UInt8* out) {
  if (out) std::memcpy(out, S().pattern, 8);
}
void PatternSet(const UInt8* in) {
  if (in) std::memcpy(S().pattern, in, 8);
}

void RectSet(RectangleType* rect, Int16 left, Int16 top, Int16 width, Int16 height) {
  if (!rect) return;
  *rect = RectangleType{left, top, width, height};
}

void RectCopy(const RectangleType* src, RectangleType* dst) {
  if (src && dst) *dst = *src;
}

// A negative n enlarges the rectangle. The size is not clamped: width 4 inset by 3 becomes -2, and
// RectContainsPoint then finds no point inside.
void RectInset(RectangleType* rect, Int16 n) {
  if (!rect) return;
  rect->left = static_cast<Int16>(rect->left + n);
  rect->top = static_cast<Int16>(rect->top + n);
  rect->width = static_cast<Int16>(rect->width - 2 * n);
  rect->height = static_cast<Int16>(rect->height - 2 * n);
}

void RectOffset(RectangleType* rect, Int16 dx, Int16 dy) {
  if (!rect) return;
  rect->left = static_cast<Int16>(rect->left + dx);
  rect->top = static_cast<Int16>(rect->top + dy);
}

bool RectContainsPoint(Int16 x, Int16 y, const RectangleType* rect) {
  if (!rect) return false;
  // The sums are computed as int, so left 32000 plus width 1000 compares as 33000 instead of
  // wrapping at 16 bits.
  return rect->left <= x && x < rect->left + rect->width && rect->top <= y && y < rect->top + rect->height;
}

// {0, 0, 10, 10} and {6, 4, 10, 10} give {6, 4, 4, 6}. Both inputs are read before the result is
// stored, so out may be a or b.
void RectIntersection(const RectangleType* a, const RectangleType* b, RectangleType* out) {
  if (!a || !b || !out) return;
  const int left = std::max(a->left, b->left), top = std::max(a->top, b->top);
  const int right = std::min(a->left + a->width, b->left + b->width);
  const int bottom = std::min(a->top + a->height, b->top + b->height);
  *out = RectangleType{static_cast<Int16>(left), static_cast<Int16>(top), static_cast<Int16>(std::max(0, right - left)),
                       static_cast<Int16>(std::max(0, bottom - top))};
}

// The extents are subtracted in 64 bits and narrowed afterwards; left 10 and right 30 give width
// 20.
RectangleType RectangleTypeFrom(const devRect& r) {
  return RectangleType{static_cast<Int16>(r.left), static_cast<Int16>(r.top),
                       static_cast<Int16>(std::int64_t{r.right} - r.left),
                       static_cast<Int16>(std::int64_t{r.bottom} - r.top)};
}

void IndexToRGB(RGBColorType* out, UInt8 index) {
  if (!out) return;
  out->index = index;
  PaletteRGBFromIndex(index, &out->r, &out->g, &out->b);
}

UInt8 RGBToIndex(UInt8 r, UInt8 g, UInt8 b) { return PaletteIndexFromRGB(r, g, b); }

DefaultColors& Colors() { return S().colors; }

// Until this runs, all four indices are 0.
void SetDefaultColors() {
  DefaultColors& c = S().colors;
  c.foreground = 215;
  c.background = 0;
  c.markLine1 = 125;
  c.markLine2 = 120;
}

ListNode* ListNodeNew() { return new (std::nothrow) ListNode; }

UInt16 ListCount(const ListNode* list) {
  UInt16 n = 0;
  for (; list; list = list->next) ++n;
  return n;
}

ListNode* ListLast(ListNode* list) {
  if (!list) return nullptr;
  while (list->next) list = list->next;
  return list;
}

ListNode* ListNodeAt(ListNode* list, Int32 n) {
  for (Int32 i = 0; list && i < n; ++i) list = list->next;
  return list;
}

bool ListInsertAt(ListNode** listP, ListNode* node, Int32 pos) {
  if (!listP || !node) return false;
  if (pos <= 0) {
    node->next = *listP;
    *listP = node;
    return true;
  }
  // With two nodes, pos 2 finds the second and appends, while pos 3 finds none and fails. An empty
  // list accepts only pos 0 or less.
  ListNode* before = ListNodeAt(*listP, pos - 1);
  if (!before) return false;
  // The rest of the list is attached to the node first; relinking before->next earlier would lose
  // it.
  node->next = before->next;
  before->next = node;
  return true;
}

void ListFree(ListNode* list) {
  while (list) {
    // The link is read before its node is deleted. Nodes must come from new, as in ListNodeNew,
    // and the caller's list pointer is invalid afterwards.
    ListNode* next = list->next;
    delete list;
    list = next;
  }
}

}  // namespace maplib::display
