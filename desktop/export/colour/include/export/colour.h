// Palettes and colour matching for the handheld maps: the colour tables of
// the map serializers, palette text files, level lists, the nearest palette
// colour, and mask bits from a drawn bitmap.
//
// Palette entries are RGBQUAD (blue, green, red, reserved); colours are
// COLORREF (red in the low byte, then green, then blue).
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/gdi.h"

class CPalette;

// Reads a palette text file: one entry per line, "red,green,blue[,bit]" in
// decimal; a line beginning with ";" is a comment; a missing field reads 0.
// With a colour list, field 3 is the entry's mask bit value. Lines are read
// up to 1023 characters; the rest of a longer line is skipped. At most
// `capacity` entries are read (256 for the 8-bit palettes); later lines are
// ignored. Returns the entries read; 0 when the file cannot be opened.
// `path` is a desktop path.
int LoadPaletteFromFile(const char* path, RGBQUAD* palette, BYTE* colourList, int capacity = 256);

// The same over the text of a file, for the parser's fuzz target and tests.
int ParsePaletteText(const char* text, std::size_t length, RGBQUAD* palette, BYTE* colourList,
                     int capacity = 256);

// The 6 x 6 x 6 colour cube in entries 0 to 215 (blue fastest, steps of
// 51). Returns 217, one more than written: the callers use it as the number
// of colours, so entry 216 is left as it was.
int BuildColorCube(RGBQUAD* palette);

// The second map serializer's palette: 215 colours from white down, then
// ten greys (0, 25, ..., 229). Returns 225.
int BuildHandheldPalette(RGBQUAD* palette);

// The index of the nearest entry by squared distance in red, green and
// blue; the first of equally near entries. 0 for an empty palette.
BYTE FindNearestColor(const RGBQUAD* palette, int count, COLORREF colour);

// Looks level up in a list of comma-separated groups (from-level, to-level,
// value, text). The first group with from <= level <= to stores its value
// and its text (copied bounded by textSize, always terminated). The scan
// stops after the first group whose to-level is 32 or more, leaving the
// value as it was and the text that group's; it also stops at the list's
// end, leaving both as they were. A level outside 0 to 31, or an empty or
// null list, stores 0 in the value and leaves the text.
void LookupMagMapEntry(const char* list, int level, int* value, char* text, std::size_t textSize);

// Mask bits of the context's pixels, bottom row first, left to right, most
// significant bit first, rows not padded. A pixel takes the colour-list
// value of the first palette entry whose red, green and blue agree with it
// in their top five bits, ORed in at its bit position; a pixel matching no
// entry leaves its bit alone. Writes no byte at or past bitsSize; nothing
// without a buffer.
void BuildColorMaskBits(HDC dc, int width, int height, const RGBQUAD* palette, const BYTE* colourList, int count,
                        BYTE* bits, std::size_t bitsSize);

// The same walk; each pixel takes the colour-list value of the entry that
// the system's nearest-palette lookup picks from a logical palette of the
// first `count` (at most 216) entries.
void BuildColorMaskBitsNearest(HDC dc, int width, int height, const RGBQUAD* palette, const BYTE* colourList,
                               int count, BYTE* bits, std::size_t bitsSize);

// Makes the palette object a logical palette of 256 entries holding the
// cube formula for every index, each component cut to 8 bits (red 306
// becomes 50 for entries 216 to 251, 357 becomes 101 from 252). Returns 217; 0 for a null object or when the palette
// cannot be made.
int CreateCubePalette(CPalette* palette);
