// Software GDI: the drawing calls the system's code makes, in the shape of
// the handheld's GDI, over pixel surfaces in memory.
//
// Model
// - A device context (HDC) draws into one pixel surface: the screen, a
//   window's surface, or the bitmap selected into a memory context. It holds
//   the selected pen, brush, font and bitmap, the text and background
//   colours, the background mode, the current position and a rectangular
//   clip. A new context starts with BLACK_PEN, WHITE_BRUSH, SYSTEM_FONT,
//   OPAQUE background mode, text colour black, background colour white and
//   top-left text alignment (the text's reference point is the top-left
//   corner of its cell).
// - Surfaces are 16 bits per pixel (5-6-5, like the handheld's screen), 32
//   bits per pixel (8-8-8), monochrome, or DIB sections of 1, 4, 8, 16
//   (5-5-5), 24 or 32 bits whose bits are the surface. Colours are COLORREF,
//   red in the low byte; a 16-bit surface keeps the top bits of each channel
//   and GetPixel widens them back by repeating the top bits (0xF8 reads back
//   as 0xFF).
// - All coordinates are int32 and may lie any distance off the surface;
//   lines and shapes are clipped analytically to the surface and the clip,
//   so the cost follows the pixels that can be seen.
//
// Lines (MoveToEx/LineTo, Polyline, the outline of Rectangle)
// - A line from A to B lights the pixels of its Bresenham walk from A up to
//   but not including B. Pixel i of the walk (0 at A) lies i steps along
//   the major axis; its minor coordinate is A's plus round(i * d_minor /
//   d_major), halves rounded away from A.
// - PS_SOLID width 1 lights each pixel of the walk. Wider solid pens (width
//   2 to 5; 0 counts as 1 and wider pens are drawn at width 5) stamp a round
//   dot of the pen's width on every pixel of the walk, so caps and joins are
//   round and the cap at B ends where the walk ends (one pixel short of B).
//   The dots are: width 2 a 2x2 square, width 3 a 3x3 square, width 4 a 4x4
//   square without its corners, width 5 a 5x5 square without its corners;
//   even widths reach one pixel further right and down than left and up.
// - PS_DASH is drawn one pixel wide whatever its width: 6 pixels on, 4 off,
//   counted pixel by pixel along the walk. The count runs on from segment to
//   segment of a Polyline and from one LineTo to the next; MoveToEx and the
//   start of each Polyline restart it. The off pixels take the background
//   colour in OPAQUE mode and are left alone in TRANSPARENT mode.
// - PS_DOT, PS_DASHDOT and PS_DASHDOTDOT are drawn as PS_DASH with their own
//   patterns (see CreatePenIndirect).
// - PS_NULL draws nothing.
//
// Filled shapes (Rectangle, Ellipse) cover the box from (left, top) up to
// but not including (right, bottom); corners given in either order are
// ordered first. The brush fills the box (NULL_BRUSH fills nothing) and the
// pen outlines it: Rectangle draws its outline as the closed line through
// the four corner pixels (left, top), (right-1, top), (right-1, bottom-1),
// (left, bottom-1) with the pen above; Ellipse lights the pixels whose
// centres lie inside the ellipse inscribed in the box, and its outline is
// the ring of those pixels that the ellipse inscribed in the box shrunk by
// the pen's width on every side does not hold (a dashed pen outlines an
// ellipse solid, one pixel wide).
//
// Text: fonts come from LOGFONTW and are drawn with FreeType from the DejaVu
// fonts (a face name containing "Arial" takes Liberation Sans, whose widths
// are Arial's), rendered in monochrome so that results are the same pixel for
// pixel on every run. The family picks the face: FF_ROMAN serif, FF_MODERN
// monospaced, anything else sans serif; a face name containing "Mono" or
// "Courier" picks monospaced, "Serif", "Times" or "Roman" serif. lfWeight
// 600 and above picks bold, 1 to 300 light (the sans face's extra-light cut;
// serif and monospaced stay regular), and lfItalic the oblique faces. A negative lfHeight is the character (em)
// height, a positive one the cell height (ascent + descent), 0 means 13.
// The escapement (tenths of a degree counter-clockwise) turns the text and
// its baseline about the reference point; the orientation is not used
// separately (every glyph turns with the escapement). Turned text is the
// plain rendering turned pixel by pixel: each surface pixel whose centre
// the turned cell covers takes the cell pixel that centre falls in, so
// quarter turns are exact. ExtTextOutW paints the cell's background in
// OPAQUE mode (the turned cell for turned text). Underline and strike-out
// are bars across the text at the face's own positions and thicknesses.
// SetTextAlign moves the reference point (see there).
//
// Threads: one library-wide lock guards the object tables and every call,
// so contexts may be used from any thread.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/winhandle.h"
#include "platform/wintypes.h"

struct HGDIOBJ__;
using HGDIOBJ = HGDIOBJ__*;
using HPEN = HGDIOBJ;
using HBRUSH = HGDIOBJ;
using HFONT = HGDIOBJ;
using HBITMAP = HGDIOBJ;
using HRGN = HGDIOBJ;
using HPALETTE = HGDIOBJ;
struct HDC__;
using HDC = HDC__*;

struct POINT {
  LONG x;
  LONG y;
};
struct SIZE {
  LONG cx;
  LONG cy;
};
struct RECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
};

constexpr int LF_FACESIZE = 32;
struct LOGFONTW {
  LONG lfHeight;
  LONG lfWidth;
  LONG lfEscapement;
  LONG lfOrientation;
  LONG lfWeight;
  BYTE lfItalic;
  BYTE lfUnderline;
  BYTE lfStrikeOut;
  BYTE lfCharSet;
  BYTE lfOutPrecision;
  BYTE lfClipPrecision;
  BYTE lfQuality;
  BYTE lfPitchAndFamily;
  WCHAR lfFaceName[LF_FACESIZE];
};

struct TEXTMETRICW {
  LONG tmHeight;
  LONG tmAscent;
  LONG tmDescent;
  LONG tmInternalLeading;
  LONG tmExternalLeading;
  LONG tmAveCharWidth;
  LONG tmMaxCharWidth;
  LONG tmWeight;
  LONG tmOverhang;
  LONG tmDigitizedAspectX;
  LONG tmDigitizedAspectY;
  WCHAR tmFirstChar;
  WCHAR tmLastChar;
  WCHAR tmDefaultChar;
  WCHAR tmBreakChar;
  BYTE tmItalic;
  BYTE tmUnderlined;
  BYTE tmStruckOut;
  BYTE tmPitchAndFamily;
  BYTE tmCharSet;
};

// The 8-bit forms of the desktop's code: the face name's bytes are widened
// one by one.
struct LOGFONTA {
  LONG lfHeight;
  LONG lfWidth;
  LONG lfEscapement;
  LONG lfOrientation;
  LONG lfWeight;
  BYTE lfItalic;
  BYTE lfUnderline;
  BYTE lfStrikeOut;
  BYTE lfCharSet;
  BYTE lfOutPrecision;
  BYTE lfClipPrecision;
  BYTE lfQuality;
  BYTE lfPitchAndFamily;
  char lfFaceName[LF_FACESIZE];
};
struct TEXTMETRICA {
  LONG tmHeight;
  LONG tmAscent;
  LONG tmDescent;
  LONG tmInternalLeading;
  LONG tmExternalLeading;
  LONG tmAveCharWidth;
  LONG tmMaxCharWidth;
  LONG tmWeight;
  LONG tmOverhang;
  LONG tmDigitizedAspectX;
  LONG tmDigitizedAspectY;
  BYTE tmFirstChar;
  BYTE tmLastChar;
  BYTE tmDefaultChar;
  BYTE tmBreakChar;
  BYTE tmItalic;
  BYTE tmUnderlined;
  BYTE tmStruckOut;
  BYTE tmPitchAndFamily;
  BYTE tmCharSet;
};
struct PANOSE {
  BYTE bFamilyType, bSerifStyle, bWeight, bProportion, bContrast, bStrokeVariation, bArmStyle, bLetterform, bMidline,
      bXHeight;
};

// Polygon fill modes.
constexpr int ALTERNATE = 1;
constexpr int WINDING = 2;
// Pen styles (bits 0-3), end caps (bits 8-11), joins (bits 12-15) and the
// pen type (bit 16).
constexpr int PS_SOLID = 0;
constexpr int PS_DASH = 1;
constexpr int PS_DOT = 2;
constexpr int PS_DASHDOT = 3;
constexpr int PS_DASHDOTDOT = 4;
constexpr int PS_NULL = 5;
constexpr int PS_INSIDEFRAME = 6;
constexpr int PS_STYLE_MASK = 0x0000000F;
constexpr int PS_ENDCAP_ROUND = 0x00000000;
constexpr int PS_ENDCAP_SQUARE = 0x00000100;
constexpr int PS_ENDCAP_FLAT = 0x00000200;
constexpr int PS_ENDCAP_MASK = 0x00000F00;
constexpr int PS_JOIN_ROUND = 0x00000000;
constexpr int PS_JOIN_BEVEL = 0x00001000;
constexpr int PS_JOIN_MITER = 0x00002000;
constexpr int PS_JOIN_MASK = 0x0000F000;
constexpr int PS_COSMETIC = 0x00000000;
constexpr int PS_GEOMETRIC = 0x00010000;
constexpr int PS_TYPE_MASK = 0x000F0000;
constexpr UINT BS_SOLID = 0;
struct LOGPEN {
  UINT lopnStyle;
  POINT lopnWidth;  // x is the width
  COLORREF lopnColor;
};
struct LOGBRUSH {
  UINT lbStyle;
  COLORREF lbColor;
  std::uintptr_t lbHatch;
};
// Brush styles, for LOGBRUSH-free creation through CreateSolidBrush only.
// Stock objects.
constexpr int WHITE_BRUSH = 0;
constexpr int LTGRAY_BRUSH = 1;
constexpr int GRAY_BRUSH = 2;
constexpr int DKGRAY_BRUSH = 3;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
constexpr int HOLLOW_BRUSH = NULL_BRUSH;
constexpr int WHITE_PEN = 6;
constexpr int BLACK_PEN = 7;
constexpr int NULL_PEN = 8;
constexpr int SYSTEM_FONT = 13;
// Background modes.
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;
// ExtTextOut options.
constexpr UINT ETO_OPAQUE = 0x0002;
constexpr UINT ETO_CLIPPED = 0x0004;
// Font families and weights.
constexpr BYTE FF_DONTCARE = 0x00;
constexpr BYTE FF_ROMAN = 0x10;
constexpr BYTE FF_SWISS = 0x20;
constexpr BYTE FF_MODERN = 0x30;
constexpr LONG FW_NORMAL = 400;
constexpr LONG FW_BOLD = 700;
// Raster operations of blits (ROP3): the high word's low byte is the truth
// table, the result for pattern P, source S, destination D at bit
// P * 4 + S * 2 + D. Every one of the 256 is taken, bitwise on pixel values.
constexpr DWORD SRCCOPY = 0x00CC0020;
constexpr DWORD SRCPAINT = 0x00EE0086;
constexpr DWORD SRCAND = 0x008800C6;
constexpr DWORD SRCINVERT = 0x00660046;
constexpr DWORD SRCERASE = 0x00440328;
constexpr DWORD NOTSRCCOPY = 0x00330008;
constexpr DWORD NOTSRCERASE = 0x001100A6;
constexpr DWORD MERGECOPY = 0x00C000CA;
constexpr DWORD MERGEPAINT = 0x00BB0226;
constexpr DWORD PATCOPY = 0x00F00021;
constexpr DWORD PATPAINT = 0x00FB0A09;
constexpr DWORD PATINVERT = 0x005A0049;
constexpr DWORD DSTINVERT = 0x00550009;
constexpr DWORD BLACKNESS = 0x00000042;
constexpr DWORD WHITENESS = 0x00FF0062;
// ROP2 codes of pen and brush output: code - 1 is the truth table, the
// result for pen P over destination D at bit P * 2 + D.
constexpr int R2_BLACK = 1;
constexpr int R2_NOTMERGEPEN = 2;
constexpr int R2_MASKNOTPEN = 3;
constexpr int R2_NOTCOPYPEN = 4;
constexpr int R2_MASKPENNOT = 5;
constexpr int R2_NOT = 6;
constexpr int R2_XORPEN = 7;
constexpr int R2_NOTMASKPEN = 8;
constexpr int R2_MASKPEN = 9;
constexpr int R2_NOTXORPEN = 10;
constexpr int R2_NOP = 11;
constexpr int R2_MERGENOTPEN = 12;
constexpr int R2_COPYPEN = 13;
constexpr int R2_MERGEPENNOT = 14;
constexpr int R2_MERGEPEN = 15;
constexpr int R2_WHITE = 16;
// Stretching modes.
constexpr int BLACKONWHITE = 1;
constexpr int WHITEONBLACK = 2;
constexpr int COLORONCOLOR = 3;
constexpr int HALFTONE = 4;
// Device capabilities and system metrics.
constexpr int TECHNOLOGY = 2;
constexpr int HORZSIZE = 4;
constexpr int VERTSIZE = 6;
constexpr int HORZRES = 8;
constexpr int VERTRES = 10;
constexpr int BITSPIXEL = 12;
constexpr int PLANES = 14;
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;
constexpr int DT_PLOTTER = 0;
constexpr int DT_RASDISPLAY = 1;
constexpr int DT_RASPRINTER = 2;
constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
// Region kinds returned by the clip calls.
constexpr int ERROR = 0;
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;
constexpr int COMPLEXREGION = 3;

constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

// Outline metrics (212 bytes, as the desktop's code keeps them). The four
// string fields are offsets from the start of the record; the stand-in
// appends no strings and leaves them 0. otmDescent is negative (below the
// baseline).
struct OUTLINETEXTMETRICA {
  UINT otmSize;
  TEXTMETRICA otmTextMetrics;
  BYTE otmFiller;
  PANOSE otmPanoseNumber;
  UINT otmfsSelection;
  UINT otmfsType;
  int otmsCharSlopeRise;
  int otmsCharSlopeRun;
  int otmItalicAngle;
  UINT otmEMSquare;
  int otmAscent;
  int otmDescent;
  UINT otmLineGap;
  UINT otmsCapEmHeight;
  UINT otmsXHeight;
  RECT otmrcFontBox;
  int otmMacAscent;
  int otmMacDescent;
  UINT otmMacLineGap;
  UINT otmusMinimumPPEM;
  POINT otmptSubscriptSize;
  POINT otmptSubscriptOffset;
  POINT otmptSuperscriptSize;
  POINT otmptSuperscriptOffset;
  UINT otmsStrikeoutSize;
  int otmsStrikeoutPosition;
  int otmsUnderscoreSize;
  int otmsUnderscorePosition;
  std::uint32_t otmpFamilyName;
  std::uint32_t otmpFaceName;
  std::uint32_t otmpStyleName;
  std::uint32_t otmpFullName;
};
static_assert(sizeof(OUTLINETEXTMETRICA) == 212);
// Pitch and family bits of the metrics (the low nibble).
constexpr BYTE TMPF_FIXED_PITCH = 0x01;  // set for variable pitch, as the system has it
constexpr BYTE TMPF_VECTOR = 0x02;
constexpr BYTE TMPF_TRUETYPE = 0x04;
constexpr BYTE TMPF_DEVICE = 0x08;
constexpr DWORD TRUETYPE_FONTTYPE = 0x0004;
// Called once per family found: its logical font (face name in the
// family's own spelling), metrics and type; 0 stops the enumeration.
using FONTENUMPROCA = int (*)(const LOGFONTA* font, const TEXTMETRICA* metrics, DWORD type, std::intptr_t user);
// Text alignment: the reference point's place in the text cell.
constexpr UINT TA_NOUPDATECP = 0;
constexpr UINT TA_LEFT = 0;
constexpr UINT TA_RIGHT = 2;
constexpr UINT TA_CENTER = 6;
constexpr UINT TA_TOP = 0;
constexpr UINT TA_BOTTOM = 8;
constexpr UINT TA_BASELINE = 24;
constexpr UINT GDI_ERROR = 0xFFFFFFFF;

// Device-independent bitmaps.
struct BITMAP {
  LONG bmType;
  LONG bmWidth;
  LONG bmHeight;
  LONG bmWidthBytes;
  WORD bmPlanes;
  WORD bmBitsPixel;
  void* bmBits;
};
struct BITMAPINFOHEADER {
  DWORD biSize;
  LONG biWidth;
  LONG biHeight;  // positive: rows bottom-up; negative: top-down
  WORD biPlanes;
  WORD biBitCount;
  DWORD biCompression;
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  DWORD biClrUsed;
  DWORD biClrImportant;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);
struct RGBQUAD {
  BYTE rgbBlue;
  BYTE rgbGreen;
  BYTE rgbRed;
  BYTE rgbReserved;
};
struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];
};
struct DIBSECTION {
  BITMAP dsBm;
  BITMAPINFOHEADER dsBmih;
  DWORD dsBitfields[3];
  HANDLE dshSection;
  DWORD dsOffset;
};
constexpr DWORD BI_RGB = 0;
constexpr DWORD BI_BITFIELDS = 3;
constexpr UINT DIB_RGB_COLORS = 0;
constexpr DWORD CBM_INIT = 4;
// Logical palettes.
struct PALETTEENTRY {
  BYTE peRed;
  BYTE peGreen;
  BYTE peBlue;
  BYTE peFlags;
};
// palNumEntries entries follow the header, palPalEntry being the first.
struct LOGPALETTE {
  WORD palVersion;
  WORD palNumEntries;
  PALETTEENTRY palPalEntry[1];
};
// Object kinds of GetCurrentObject.
constexpr UINT OBJ_PEN = 1;
constexpr UINT OBJ_BRUSH = 2;
constexpr UINT OBJ_FONT = 6;
constexpr UINT OBJ_BITMAP = 7;

// AlphaBlend's blend: AC_SRC_OVER with a constant source alpha.
struct BLENDFUNCTION {
  BYTE BlendOp;
  BYTE BlendFlags;
  BYTE SourceConstantAlpha;
  BYTE AlphaFormat;
};
constexpr BYTE AC_SRC_OVER = 0x00;
constexpr BYTE AC_SRC_ALPHA = 0x01;

// --- Contexts and surfaces ---------------------------------------------------
// A context over the window's surface (the screen for a null or unknown
// window); give it back with ReleaseDC.
HDC GetDC(HWND hwnd);
int ReleaseDC(HWND hwnd, HDC hdc);
HWND GetActiveWindow();
// A memory context for the device of `hdc` (the screen for null). It holds
// a 1 x 1 monochrome bitmap of its own and draws into nothing until another
// bitmap is selected into it.
HDC CreateCompatibleDC(HDC hdc);
BOOL DeleteDC(HDC hdc);
// A bitmap in the format of the surface `hdc` draws into, cleared to black:
// a window or the screen gives their format, a memory context the format of
// the bitmap it holds (monochrome for its own 1 x 1 bitmap; 5-6-5 for a
// 16-bit DIB section, 32 bits for 4, 8, 24 and 32-bit ones). Null for a size
// below 1 or above 8192 on a side.
HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height);
// A bitmap of 1, 16 or 32 bits per pixel (planes must be 1). `bits` may give
// the rows of a 1-bit bitmap (each padded to 16 bits, 1 white); it must be
// null for the others. Cleared to black.
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
// A DIB section: 1, 4, 8 (with colour table), 16 (5-5-5), 24 or 32 bits,
// BI_RGB, bottom-up or top-down, rows padded to 4 bytes, blue-green-red. The
// bits (*bits) are the surface: writes into them and GDI drawing see each
// other at once. `section` must be null. Null for other formats or sizes.
HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD offset);
// Nothing is queued: drawing is done when a call returns.
BOOL GdiFlush();
// BITMAP (bmBits set for DIB sections) or, with room for it, the DIBSECTION
// of a section (biSizeImage filled). Bytes written, 0 for an unknown handle
// or another kind of object.
int GetObjectA(HGDIOBJ object, int size, void* out);
// GetObjectA, and for a font its LOGFONTW. A null `out` asks for the size.
int GetObjectW(HGDIOBJ object, int size, void* out);
inline int GetObject(HGDIOBJ object, int size, void* out) { return GetObjectW(object, size, out); }
// The pen, brush, font or bitmap selected (the bitmap only of a memory
// context); null otherwise.
HGDIOBJ GetCurrentObject(HDC hdc, UINT kind);
// A bitmap compatible with `hdc`, of the header's size, filled from the DIB
// `bits` when `init` is CBM_INIT.
HBITMAP CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER* header, DWORD init, const void* bits, const BITMAPINFO* info,
                       UINT usage);
// The bitmap's pixels as a DIB: scan lines start .. start + lines - 1
// (counted from the bottom of a bottom-up DIB) into `bits` in the format of
// info's header (1, 4, 8, 16, 24 or 32 bits, BI_RGB, the bitmap's width and
// height), biSizeImage filled in. Indexed formats get a colour table after
// the header: an indexed section's own table at its own depth (its indices
// copied as they are), black and white at 1 bit (a monochrome bitmap's
// pixels copied as they are), the 16 VGA colours at 4 bits, the 6 x 6 x 6
// colour cube at 8 bits (other pixels take their nearest entry). With a
// header whose biBitCount is 0 it first describes the bitmap's own format
// (bottom-up, no colour table). With null `bits` only the header (and
// table) is filled: 1. Otherwise the scan lines copied; 0 on failure.
int GetDIBits(HDC hdc, HBITMAP bitmap, UINT start, UINT lines, void* bits, BITMAPINFO* info, UINT usage);
// A logical palette of the entries; null for none.
HPALETTE CreatePalette(const LOGPALETTE* palette);
// The index of the entry nearest the colour (squared distance in red, green
// and blue; the first of equally near ones); CLR_INVALID for a handle that
// is not a palette. GetObject of a palette gives its entry count as a WORD.
UINT GetNearestPaletteIndex(HPALETTE palette, COLORREF colour);
// Copies up to `count` entries from `start`; with null `entries` answers the
// number of entries. Entries copied, 0 on failure.
UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries);
// TECHNOLOGY (DT_RASDISPLAY, DT_RASPRINTER for the test printer context),
// HORZSIZE and VERTSIZE (millimetres at 96 dots per inch for the screen),
// HORZRES, VERTRES, BITSPIXEL, PLANES, LOGPIXELSX/Y.
int GetDeviceCaps(HDC hdc, int index);
int GetSystemMetrics(int index);

// --- Objects -----------------------------------------------------------------
HPEN CreatePen(int style, int width, COLORREF color);
// A cosmetic pen: the style's bits 0-3 as CreatePen takes them, PS_DOT,
// PS_DASHDOT and PS_DASHDOTDOT one pixel wide like PS_DASH, PS_INSIDEFRAME
// as PS_SOLID. Cap and join bits are ignored.
HPEN CreatePenIndirect(const LOGPEN* pen);
// A pen from a solid LOGBRUSH; user styles are refused. Cosmetic pens take
// width 1 only and draw as CreatePenIndirect's. Geometric pens take any
// width (0 draws as 1) and are drawn as the outline of their stroke: each
// point of a line stands for its pixel's centre, the line's body reaches
// width / 2 on either side, and the pixels whose centres lie inside the
// union of bodies, joins and caps are written once, by the edge rule of
// Polygon.
// - End caps: PS_ENDCAP_ROUND a half disc, PS_ENDCAP_SQUARE half the width
//   beyond the end, PS_ENDCAP_FLAT nothing; a line of no length is a disc,
//   a square or nothing.
// - Joins: PS_JOIN_ROUND a disc, PS_JOIN_BEVEL the triangle across the
//   outer corner, PS_JOIN_MITER the outer corner itself while the miter
//   length stays within 10 widths (the miter limit), bevelled beyond.
// - Styles, in widths along the line, each dash with its own caps: PS_DASH
//   3 on 1 off, PS_DOT 1 on 1 off, PS_DASHDOT 3 1 1 1, PS_DASHDOTDOT
//   3 1 1 1 1 1. The pattern runs on across the segments of a polyline and
//   from one LineTo to the next; MoveToEx restarts it.
// - PS_INSIDEFRAME draws as PS_SOLID, except that Rectangle keeps its
//   outline inside the box (the box's right and bottom left out).
HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD styleCount, const DWORD* styles);
HBRUSH CreateSolidBrush(COLORREF color);
// A brush that tiles a copy of the bitmap from the context's brush origin; a
// monochrome bitmap's 0 takes the text colour and 1 the background colour of
// the context drawn into.
HBRUSH CreatePatternBrush(HBITMAP bitmap);
HFONT CreateFontIndirectW(const LOGFONTW* lf);
HGDIOBJ GetStockObject(int index);
// Selects a pen, brush, font or bitmap (a bitmap only into a memory context,
// and only into one context at a time) and returns the object it replaces;
// null for an unknown handle or a bitmap that cannot be selected.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ obj);
// Frees an object. Stock objects stay (TRUE). An object still selected
// into a context is not freed (FALSE), so no context is left pointing at
// freed memory.
BOOL DeleteObject(HGDIOBJ obj);

// --- Attributes ----------------------------------------------------------------
COLORREF SetTextColor(HDC hdc, COLORREF color);
COLORREF SetBkColor(HDC hdc, COLORREF color);
int SetBkMode(HDC hdc, int mode);
COLORREF GetTextColor(HDC hdc);
COLORREF GetBkColor(HDC hdc);
int GetBkMode(HDC hdc);
// Pen and brush output (lines, outlines, shape fills) combines with the
// destination by the ROP2 code; SetPixel, text, FillRect and blits do not.
int SetROP2(HDC hdc, int rop2);
int GetROP2(HDC hdc);
// COLORONCOLOR (and BLACKONWHITE, WHITEONBLACK) pick the source pixel under
// each destination pixel's centre: source x = x0 + (2 i + 1) * sw / (2 * dw).
// HALFTONE averages, per channel and rounded, the source area each
// destination pixel covers, every source pixel weighted by the part of it
// covered. Monochrome destinations always pick.
int SetStretchBltMode(HDC hdc, int mode);
int GetStretchBltMode(HDC hdc);
BOOL SetBrushOrgEx(HDC hdc, int x, int y, POINT* previous);

// --- Clip ----------------------------------------------------------------------
// SelectClipRgn sets a copy of the region as the clip (null clears it);
// IntersectClipRect narrows it. A polygon region clips every kind of
// output to its pixels: lines, fills, blits, text and SetPixel (GetPixel
// outside it gives CLR_INVALID). GetClipBox gives the box and
// COMPLEXREGION for a polygon region.
int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom);
HRGN CreateRectRgn(int left, int top, int right, int bottom);
// A region of the pixels Polygon would fill with the mode (ALTERNATE or
// WINDING); fewer than 3 points give an empty region. Null for another
// mode.
HRGN CreatePolygonRgn(const POINT* points, int count, int mode);
int SelectClipRgn(HDC hdc, HRGN rgn);
int GetClipBox(HDC hdc, RECT* rect);

// --- Drawing -------------------------------------------------------------------
BOOL MoveToEx(HDC hdc, int x, int y, POINT* previous);
BOOL LineTo(HDC hdc, int x, int y);
BOOL Polyline(HDC hdc, const POINT* points, int count);
BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom);
// Paths. BeginPath opens a path (dropping any earlier one): until EndPath,
// MoveToEx, LineTo, Polyline (open figures) and Polygon (closed ones) add
// to it instead of drawing. WidenPath turns the closed path into the
// outline of its stroke by the selected pen (geometric, or wider than one
// pixel: width, caps, joins and dashes as the pen draws them); FALSE for a
// one-pixel cosmetic pen. FillPath fills the path with the brush (under
// the ROP2 code) and drops it: figures by the fill mode, vertices on pixel
// corners as Polygon takes them; a widened path non-zero, so the pen's
// pieces fill as their union. AbortPath drops the path.
BOOL BeginPath(HDC hdc);
BOOL EndPath(HDC hdc);
BOOL AbortPath(HDC hdc);
BOOL WidenPath(HDC hdc);
BOOL FillPath(HDC hdc);
// Fills the closed polygon with the brush by the context's fill mode
// (ALTERNATE: even-odd; WINDING: non-zero), then outlines it with the pen
// (the closed polyline back to the first point). A pixel is filled when its
// centre lies inside; a centre on a left or top edge is inside, on a right
// or bottom edge outside, so an axis-aligned polygon fills as Rectangle's
// box does. Only the visible rows are computed.
BOOL Polygon(HDC hdc, const POINT* points, int count);
// ALTERNATE or WINDING; the previous mode, 0 for another value.
int SetPolyFillMode(HDC hdc, int mode);
int GetPolyFillMode(HDC hdc);
BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom);
// The part of Ellipse's outline (same box, same pen) from the start radial
// counter-clockwise to the end radial, the radials drawn from the box's
// centre through (xs, ys) and (xe, ye); both the same: the whole outline.
// Nothing is filled.
BOOL Arc(HDC hdc, int left, int top, int right, int bottom, int xs, int ys, int xe, int ye);
// A rectangle whose corners are quarters of a width x height ellipse, filled
// and outlined as Ellipse is (the box's right and bottom left out).
BOOL RoundRect(HDC hdc, int left, int top, int right, int bottom, int width, int height);
// Returns the colour stored (after 5-6-5 narrowing), CLR_INVALID off the
// surface or outside the clip.
COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color);
BOOL SetPixelV(HDC hdc, int x, int y, COLORREF color);
COLORREF GetPixel(HDC hdc, int x, int y);
// Blits take any ROP3, bitwise on the destination's pixel values; the
// pattern is the context's brush (a null brush counts as black). Sources of
// another format are converted first: to a monochrome destination a source
// pixel of the source context's background colour becomes 1 and any other
// 0; a monochrome source's 0 takes the destination context's text colour
// and 1 its background colour; DIB sources use their colour table. Source
// pixels outside the source surface leave the destination alone. A ROP
// without a source needs no source context.
BOOL BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, DWORD rop);
BOOL StretchBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, int srcWidth,
                int srcHeight, DWORD rop);
BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop);
// Draws part of a DIB given as bits and header (1 to 32 bits, BI_RGB); srcY
// counts from the bottom row of a bottom-up DIB. Scan lines drawn, 0 on
// failure.
int StretchDIBits(HDC hdc, int x, int y, int width, int height, int srcX, int srcY, int srcWidth, int srcHeight,
                  const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop);
// Copies the source rectangle onto the parallelogram whose upper-left,
// upper-right and lower-left corners are points[0..2] (SRCCOPY). Each
// destination pixel whose centre lies inside takes the source pixel under
// that centre mapped back into the source rectangle, the rule COLORONCOLOR
// stretching follows (an axis-aligned parallelogram gives StretchBlt's
// pixels). With a mask (a monochrome bitmap read from maskX, maskY on, in
// step with the source) only pixels whose mask bit is 1 are drawn. Source or
// mask pixels outside their bitmaps leave the destination alone. FALSE for
// an unknown context or a mask that is not a bitmap.
BOOL PlgBlt(HDC dst, const POINT* points, HDC src, int srcX, int srcY, int srcWidth, int srcHeight, HBITMAP mask,
            int maskX, int maskY);
// Copies part of a whole DIB (startScan 0, lines its height) unstretched to
// (x, y); srcY counts from the bottom row of a bottom-up DIB, as in
// StretchDIBits. Lines given, 0 on failure or for a partial DIB.
int SetDIBitsToDevice(HDC hdc, int x, int y, DWORD width, DWORD height, int srcX, int srcY, UINT startScan, UINT lines,
                      const void* bits, const BITMAPINFO* info, UINT usage);
// The colour table of the indexed DIB section selected into the memory
// context: entries start .. start + count - 1 copied, their number returned
// (0 for another bitmap).
UINT GetDIBColorTable(HDC hdc, UINT start, UINT count, RGBQUAD* colours);
// Fills the rectangle (right and bottom left out) with the brush, whatever
// the ROP2 code.
int FillRect(HDC hdc, const RECT* rect, HBRUSH brush);
// Text in the rectangle: DT_LEFT, DT_CENTER or DT_RIGHT across each line.
// Without DT_WORDBREAK the text is one line (line breaks are dropped); with
// it (and not DT_SINGLELINE) line breaks start lines and words wrap so that
// each line fits the rectangle's width (a word wider than that keeps a line
// of its own). DT_END_ELLIPSIS or DT_WORD_ELLIPSIS end a line that does not
// fit with "...". With DT_SINGLELINE, DT_VCENTER or DT_BOTTOM place the line
// down, else lines start at the top. Clipped to the rectangle unless
// DT_NOCLIP. "&&" draws "&" and a lone "&" is dropped unless DT_NOPREFIX.
// DT_CALCRECT draws nothing and sets the rectangle's bottom below the last
// line and its right to the text's width (wrapped text: the rectangle's
// width, wider only for a word that does not fit). Returns the height of the
// text, 0 on failure. DrawTextA widens the bytes one to one.
int DrawTextW(HDC hdc, const WCHAR* text, int count, RECT* rect, UINT format);
int DrawTextA(HDC hdc, const char* text, int count, RECT* rect, UINT format);
inline int DrawText(HDC hdc, const WCHAR* text, int count, RECT* rect, UINT format) {
  return DrawTextW(hdc, text, count, rect, format);
}
constexpr UINT DT_LEFT = 0x0;
constexpr UINT DT_CENTER = 0x1;
constexpr UINT DT_RIGHT = 0x2;
constexpr UINT DT_VCENTER = 0x4;
constexpr UINT DT_BOTTOM = 0x8;
constexpr UINT DT_WORDBREAK = 0x10;
constexpr UINT DT_SINGLELINE = 0x20;
constexpr UINT DT_NOCLIP = 0x100;
constexpr UINT DT_CALCRECT = 0x400;
constexpr UINT DT_NOPREFIX = 0x800;
constexpr UINT DT_END_ELLIPSIS = 0x8000;
constexpr UINT DT_WORD_ELLIPSIS = 0x40000;

// --- Text ----------------------------------------------------------------------
// `dx` (per-character advances) is not supported: pass null.
BOOL ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT* rect, const WCHAR* text, UINT count,
                 const int* dx);
BOOL TextOutW(HDC hdc, int x, int y, const WCHAR* text, int count);
BOOL GetTextExtentPoint32W(HDC hdc, const WCHAR* text, int count, SIZE* size);
BOOL GetTextMetricsW(HDC hdc, TEXTMETRICW* metrics);

// The reference point of TextOut and ExtTextOut: TA_LEFT, TA_CENTER or
// TA_RIGHT across, with TA_TOP, TA_BASELINE or TA_BOTTOM down (TA_LEFT |
// TA_TOP, the cell's top-left corner, by default); turned text turns about
// it. The previous alignment; GDI_ERROR for an unknown context.
UINT SetTextAlign(HDC hdc, UINT align);
UINT GetTextAlign(HDC hdc);

// The desktop's 8-bit calls: each byte is the character of that number.
HFONT CreateFontIndirectA(const LOGFONTA* lf);
BOOL TextOutA(HDC hdc, int x, int y, const char* text, int count);
BOOL GetTextExtentPoint32A(HDC hdc, const char* text, int count, SIZE* size);
// tmPitchAndFamily holds the family and TMPF_TRUETYPE | TMPF_VECTOR (every
// face is an outline face), TMPF_FIXED_PITCH unless monospaced.
BOOL GetTextMetricsA(HDC hdc, TEXTMETRICA* metrics);
// The size of the record (212) for a null `metrics`; 0 when `size` is
// smaller or the context has no usable font.
UINT GetOutlineTextMetricsA(HDC hdc, UINT size, OUTLINETEXTMETRICA* metrics);
// Calls `proc` for each family of that name (case is ignored) that the
// stand-in loads: "DejaVu Sans", "DejaVu Serif", "DejaVu Sans Mono", and
// "Arial", "Times New Roman" and "Courier New", which load Liberation Sans,
// DejaVu Serif and DejaVu Sans Mono; every family for a null name. Any
// other name finds nothing. The last value `proc` returned, 1 when it was
// not called, 0 for an unknown context.
int EnumFontFamiliesA(HDC hdc, const char* family, FONTENUMPROCA proc, std::intptr_t user);

// The handheld is a wide-text build: the plain names are the wide calls.
inline BOOL ExtTextOut(HDC hdc, int x, int y, UINT options, const RECT* rect, const WCHAR* text, UINT count,
                       const int* dx) {
  return ExtTextOutW(hdc, x, y, options, rect, text, count, dx);
}
inline BOOL TextOut(HDC hdc, int x, int y, const WCHAR* text, int count) { return TextOutW(hdc, x, y, text, count); }
inline BOOL GetTextExtentPoint32(HDC hdc, const WCHAR* text, int count, SIZE* size) {
  return GetTextExtentPoint32W(hdc, text, count, size);
}
inline BOOL GetTextMetrics(HDC hdc, TEXTMETRICW* metrics) { return GetTextMetricsW(hdc, metrics); }
inline HFONT CreateFontIndirect(const LOGFONTW* lf) { return CreateFontIndirectW(lf); }
using LOGFONT = LOGFONTW;
using TEXTMETRIC = TEXTMETRICW;

// --- Set-up for tests, the window stand-in and people -------------------------
namespace platform::gdi {

// Sets the screen's size and depth (16 or 32) and clears it to black. The
// default screen is 240 x 320 at 16 bits per pixel. Contexts over the old
// screen must be released first.
bool ConfigureScreen(int width, int height, int bitsPerPixel);
// The surface that GetDC(hwnd) draws into; null detaches the window.
void SetWindowSurface(HWND hwnd, HBITMAP surface);
// The window that GetActiveWindow reports.
void SetActiveWindow(HWND hwnd);
// Writes the bitmap, or the surface a context draws into, as an 8-bit RGB
// PNG file. False when the handle is unknown or the file cannot be written.
bool SaveBitmapPng(HBITMAP bitmap, const char* path);
bool SaveSurfacePng(HDC hdc, const char* path);
// Size of a bitmap, false for an unknown handle.
bool GetBitmapSize(HBITMAP bitmap, int* width, int* height);
// A printer-like context for tests: its own white page of the size given at
// `dpi` dots per inch, 32 bits, TECHNOLOGY DT_RASPRINTER. Free it with
// DeleteDC.
HDC CreateTestPrinterDC(int width, int height, int dpi);

}  // namespace platform::gdi

// --- Blit trace (tests only) ------------------------------------------------
// While on, every BitBlt, StretchBlt, PatBlt, StretchDIBits,
// SetDIBitsToDevice, PlgBlt and TransparentBlt call is recorded, so that
// tests can tell which way something was drawn.
namespace platform::gdi::trace {
struct BlitCall {
  const char* call;           // the call's name
  int x, y, width, height;    // destination rectangle (PlgBlt: zero)
  int srcX, srcY, srcWidth, srcHeight;
  POINT points[3];            // PlgBlt's corners
  DWORD rop;                  // raster operation (PlgBlt: SRCCOPY; TransparentBlt: the key)
  int stretchMode;            // the destination context's stretch mode
  bool masked;                // PlgBlt with a mask
};
void Start();
std::vector<BlitCall> Stop();
void Record(const BlitCall& call);
}  // namespace platform::gdi::trace

// Tests only: on, the blit engine and PlgBlt take their general pixel-list
// paths, against which the row-wise paths are compared.
namespace platform::gdi::testing {
void UseGeneralBlitPaths(bool on);
}  // namespace platform::gdi::testing

