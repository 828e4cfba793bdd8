// The symbolizer's records as the graphics library sees them.
//
// The symbolizer owns these records; the graphics library reads the fields
// marked R, writes those marked W, and owns the private records it hangs on
// them (freed by its matching release call). Fields the graphics library
// does not use are left to the symbolizer and are not represented here
// beyond a reserved word where their place matters for orientation.
//
// Our feature table also carries the counts of its arrays and the sizes of
// its pools, so that every index and offset taken from a record is checked
// against them before use: the records describe outside data.
#pragma once

#include <cstdint>

struct gfxContext;  // the graphics library's drawing context
struct symData;
struct symPrimitive;

// Integer geometry of the graphics library's interface. Rectangles are
// inclusive: right and bottom belong to them.
struct devPoint {
  std::int32_t x;
  std::int32_t y;
};
struct devRect {
  std::int32_t left;
  std::int32_t top;
  std::int32_t right;
  std::int32_t bottom;
};
// The same geometry for data items (the symbolizer's side).
struct datPoint {
  std::int32_t x;
  std::int32_t y;
};
struct datRect {
  std::int32_t left;
  std::int32_t top;
  std::int32_t right;
  std::int32_t bottom;
};

// An object identifier, passed by value.
struct OBJID {
  std::uint32_t low;
  std::uint32_t high;
};

// Primitive types.
constexpr std::int16_t symTypeSymbol = 1;
constexpr std::int16_t symTypeLine = 2;
constexpr std::int16_t symTypePolygon = 4;
constexpr std::int16_t symTypeText = 8;
constexpr std::int16_t symTypeRaster = 32;

// Primitive flags.
constexpr std::uint16_t symFlagHidden = 0x0001;
constexpr std::uint16_t symFlagSecondTable = 0x0002;
constexpr std::uint16_t symFlagPolySetUp = 0x0008;  // written by the polygon set-up
constexpr std::uint16_t symFlagThirdTable = 0x0010;

// A primitive's draw function: called with the context and one data item
// whose first field is the primitive.
using symDrawFn = void (*)(gfxContext* context, symData* item);
// A span writer: `count` runs, run i starting at runs[i] and lengths[i]
// pixels long to the right.
using symSpanFn = void (*)(gfxContext* context, symPrimitive* primitive, std::int32_t count,
                           const devPoint* runs, const std::int32_t* lengths);

// Kind fields of a line primitive.
struct symLineFields {
  float width;
  std::int32_t colour;      // COLORREF, negative for none
  std::int32_t background;  // COLORREF, negative for none
  std::int32_t penStyle;
  std::uint32_t dashOffset;   // into the feature table's dash-string pool
  std::int32_t patternBitmap;  // bitmap index, negative for none
};

// Kind fields of a polygon primitive.
struct symPolygonFields {
  std::int32_t colour;
  std::int32_t background;
  std::int32_t bitmap;
  std::uint16_t symbolId;
  std::uint16_t fillFlags;
  std::uint16_t symbolParam[3];
  std::uint16_t spacingX;
  std::uint16_t spacingY;
};

// Kind fields of a symbol primitive (a point symbol: a built-in shape, a
// pixel, a bitmap or a vector symbol of the feature table).
struct symSymbolFields {
  std::int16_t id;            // 1 circle, 2..16 shapes, 100 and above vector symbol id - 100
  std::int16_t width;         // symbol units, scaled by the symbol ratio
  std::int16_t height;
  std::int16_t outlineWidth;  // above 0 line units; 0 or below -w pixels
  std::int32_t fillColour;    // COLORREF, negative for none
  std::int32_t outlineColour; // COLORREF, negative: the fill colour, and a transparent bitmap background
  std::int32_t bitmap;        // bitmap index, negative for none
  std::uint8_t rotateAtDraw;  // each item's rotation is applied while drawing
  std::int16_t rotation;      // tenths of a degree, counter-clockwise
  std::int16_t offsetX;       // hundredths of the width
  std::int16_t offsetY;       // hundredths of the height
};

// Kind fields of a text primitive.
struct symTextFields {
  std::int16_t margin;        // text units, with the boxed-text word
  std::int32_t font;          // index into the feature table's fonts, negative for none
  std::int32_t colour;        // COLORREF, negative for none
  std::int32_t background;    // COLORREF, negative: white
  std::uint32_t layout;       // bit 2 descent kept below the rectangle, bit 3 no top gap
  std::int16_t lineSpacing;   // pixels, boxed text
  std::uint8_t boxed;         // boxed multi-line text
};

// Kind fields of a raster primitive.
struct symRasterFields {
  std::int32_t colour;
  std::int32_t secondColour;
  std::int32_t bitmap;
};

struct symPrimitive {
  std::int16_t type = 0;    // R: 1 symbol, 2 line, 4 polygon, 8 text, 32 raster; 64, 128, 256 accepted
  std::uint16_t flags = 0;  // R (bit 3 W by the polygon set-up)
  std::uint32_t word = 0;   // R: 0x04120015 marks a text drawn boxed with its own margin
  std::uint16_t mode = 3;   // R/W: draw mode
  std::uint16_t reserved1 = 0;
  symDrawFn draw = nullptr;        // W
  symSpanFn spanWriter = nullptr;  // W
  void* priv = nullptr;            // R/W, owned by the graphics library
  // The fields of the kind; only the primitive's own kind is meaningful.
  symLineFields line{};
  symPolygonFields polygon{};
  symRasterFields raster{};
  symSymbolFields symbol{};
  symTextFields text{};
};

// A colour: three components, of which only the low bytes count.
struct symColor {
  std::uint16_t component[3] = {0, 0, 0};  // R
  std::uint16_t reserved = 0;
  void* priv = nullptr;  // R/W: one 32-bit colour value (see gfxInitColorPriv)
};

// A bitmap of the feature table: a bitmap file image in the table's data
// block.
struct symBitmap {
  std::uint32_t reserved0 = 0;
  std::int32_t transparentPixel = -1;  // R: index row by row from the top left; -1 none
  std::uint32_t imageOffset = 0;       // R: of the file image in the data block
  std::int16_t hotSpotX = -1;          // R: bitmap symbols; negative: the middle
  std::int16_t hotSpotY = -1;
  void* priv = nullptr;  // R/W: the graphics library's bitmap record
};

// Style bits of a font record.
constexpr std::uint32_t symFontShadow = 0x02;
constexpr std::uint32_t symFontHalo = 0x04;
constexpr std::uint32_t symFontOpaque = 0x08;
constexpr std::uint32_t symFontItalic = 0x10;
constexpr std::uint32_t symFontBold = 0x20;
constexpr std::uint32_t symFontLight = 0x40;
constexpr std::uint32_t symFontUnderline = 0x80;
constexpr std::uint32_t symFontStrikeOut = 0x100;
constexpr std::uint32_t symFontRoman = 0x200;

// A font record of the feature table.
struct symFont {
  std::int32_t faceList = -1;  // R: offset in the string pool of ';'-separated face names; negative none
  std::int32_t size = 0;       // R: text units; below 1 means 10
  std::uint32_t style = 0;     // R: the symFont* bits
  char faceName[32] = {};      // W: the face name last tried
  void* priv = nullptr;        // R/W
};

struct symFeatTable {
  std::uint32_t reserved0 = 0;
  symBitmap* bitmaps = nullptr;  // R
  std::int32_t bitmapCount = 0;  // entries of `bitmaps`
  const char* dashPool = nullptr;  // R: the string pool: dash strings and face lists
  std::uint32_t dashPoolSize = 0;  // bytes of `dashPool`
  const std::uint8_t* dataBlock = nullptr;  // R: bitmap file images
  std::uint32_t dataBlockSize = 0;          // bytes of `dataBlock`
  symFont* fonts = nullptr;                 // R: font records
  std::int32_t fontCount = 0;
  const std::int32_t* vectorSymbols = nullptr;  // R: offset in the vector pool of each vector symbol
  std::int32_t vectorSymbolCount = 0;
  const std::uint8_t* vectorPool = nullptr;     // R: vector-symbol records
  std::uint32_t vectorPoolSize = 0;
};

// A data item: one feature drawn with one primitive.
struct symData {
  symPrimitive* primitive = nullptr;  // R
};

struct symDataRaster : symData {
  devPoint corner[4] = {};  // R: device corners; [0] upper left, [1] lower right of an unrotated raster
  std::uint32_t reserved0 = 0;
  OBJID id{};  // R
  std::uint32_t reserved1 = 0;
  std::int32_t isGdiBitmap = 0;  // R: not 0 when the image is a GDI bitmap
  void* gdiBitmap = nullptr;     // R: that bitmap's handle (an HBITMAP)
};

// A polyline or polygon: `count` device points (a polygon closes from its
// last point back to the first).
struct symDataLine : symData {
  std::int32_t count = 0;        // R
  devPoint* points = nullptr;    // R
};
struct symDataPolygon : symData {
  std::int32_t count = 0;        // R
  devPoint* points = nullptr;    // R
};
// A point symbol at a device position, turned by `rotation` (tenths of a
// degree) when its primitive turns each item.
struct symDataSymbol : symData {
  std::int32_t x = 0;         // R
  std::int32_t y = 0;         // R
  std::int16_t rotation = 0;  // R
};
// A label: (x, y) is the middle of its baseline, or the box origin of boxed
// text; the corners are written by the rectangle functions.
struct symDataText : symData {
  std::int32_t x = 0;          // R
  std::int32_t y = 0;          // R
  std::int32_t rotation = 0;   // R: tenths of a degree
  datPoint corner[4] = {};     // W
  const char* text = nullptr;  // R: NUL-terminated; boxed text may hold CR and LF
};
// What a pick learns of one element of a vector symbol.
struct pickDataVectorSymbol {
  std::int32_t kind;     // 1 polyline, 2 polygon, 3 ellipse, 4 arc, 5 dot, 0 other
  std::int32_t word;     // the element's second word
  std::int32_t count;    // its points
  std::int32_t left, top, right, bottom;
  std::int32_t elementCount;
  std::int32_t element;
};

// The image and projection that the data callback gives for a raster.
struct projObject;  // the projection library's object
struct rasterImage;
struct projRasterInfo {
  std::uint32_t reserved0 = 0;
  projObject* projection = nullptr;  // R
  std::uint32_t reserved1[4] = {};
  rasterImage* image = nullptr;  // R
};
