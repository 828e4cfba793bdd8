// The character cells of the Select Location dialog: which text position
// each cell edits, which cells take the focus, how a cell steps, what it
// draws and how the cells read back as a position. Pure functions over the
// working text, so the window code only lays out, paints and routes taps.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qarnhh {

// The working text holds at most this many characters.
inline constexpr std::size_t kCoordsTextMax = 29;

// Forms: 0 decimal degrees, 1 degrees and decimal minutes, 2 degrees,
// minutes and seconds, 3 UTM.
inline constexpr int kCoordsFormUtm = 3;

struct CoordsCell {
  std::int32_t id;
  std::int32_t pos;  // text position the cell shows and edits
};

// The cells of a form in drawing order: 1-12 and 20-31 for forms 0-2,
// 40-55 for UTM.
std::vector<CoordsCell> CoordsCellsOf(int form);

// Start of the longitude in the working text: 15 in forms 0 and 1, 14 in 2.
std::int32_t CoordsLongitudeStart(int form);

// The text position of a cell in a form, -1 for a cell the form lacks.
std::int32_t CoordsCellPos(int form, std::int32_t id);

// False for separators and symbols, which never take the focus.
bool CoordsCellTakesFocus(int form, std::int32_t id);

// The working text of a starting position: FormatPosition at width 12 in
// the form, a one-digit UTM zone padded to two digits so that every cell's
// position holds its character, and cut to kCoordsTextMax characters.
std::u16string CoordsWorkingText(double latitude, double longitude, int form);

// The character a cell draws, 0 for a cell not drawn at all (12 and 31 in
// form 2). A blank, or a position past the end of the text, draws as "0";
// cell 2 draws as a blank.
char16_t CoordsCellGlyph(const std::u16string& text, int form, std::int32_t id);

// Steps a cell up or down in place. Returns true when its character
// changed. A blank digit steps as 0, as it is drawn.
bool CoordsStepCell(std::u16string* text, int form, std::int32_t id, bool up);

// Reads the cells as a position in degrees. Forms 0-2 always give one;
// UTM returns false, outputs untouched, when the grid reference does not
// convert.
bool CoordsReadCells(const std::u16string& text, int form, double* latitude, double* longitude);

}  // namespace qarnhh
