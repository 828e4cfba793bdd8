/*
 * Turns a fixed-layout line of text into editable character cells and back into degrees.
 * CoordsCellsOf is the one table linking cell ids to text positions; CoordsCellPos searches it,
 * and focus, drawing, stepping and reading all go through that lookup. Nothing is kept between
 * calls: the caller's string carries the whole state, from CoordsWorkingText through
 * CoordsStepCell to CoordsReadCells. Positions are fixed per form, so a text whose characters
 * slide by one would be misread from there on.
 */
#include "coordsdlg/cells.h"

#include <algorithm>
#include <cctype>

#include "coords/convert.h"
#include "coords/text.h"
#include "coords/units.h"

namespace qarnhh {
namespace {

constexpr char16_t kBands[] = u"CDEFGHJKLMNPQRSTUVWX";
constexpr int kBandCount = 20;

bool IsLatLon(int form) { return form >= 0 && form <= 2; }

// The character at a position; past the end counts as a blank.
char16_t At(const std::u16string& text, std::int32_t pos) {
  if (pos < 0 || static_cast<std::size_t>(pos) >= text.size()) return u' ';
  return text[static_cast<std::size_t>(pos)];
}

// A digit's value; a blank (a degree or minute under 10) is 0, as drawn.
int DigitAt(const std::u16string& text, std::int32_t pos) {
  const char16_t c = At(text, pos);
  return (c >= u'0' && c <= u'9') ? c - u'0' : 0;
}

int CellDigit(const std::u16string& text, int form, std::int32_t id) {
  return DigitAt(text, CoordsCellPos(form, id));
}

// The largest digit a cell steps to, -1 for a fixed or special cell.
int DigitMax(const std::u16string& text, int form, std::int32_t id) {
  if (form == kCoordsFormUtm) {
    // Zone tens reach 6 only over units of 0, which keeps 60 the highest zone: 50 steps up to 60,
    // but 51 wraps to 01.
    if (id == 40) return CellDigit(text, form, 41) == 0 ? 6 : 5;
    if (id >= 43 && id <= 55) return 9;
    return -1;
  }
  if (!CoordsCellTakesFocus(form, id)) return -1;
  const std::int32_t base = id >= 20 ? id - 19 : id;  // 25-30 as 6-11
  if (id == 3) return 8;
  if (id == 22) return CellDigit(text, form, 21) == 1 ? 7 : 9;
  if (id == 23) return 9;
  // Cell 6 is the first decimal in form 0 but the tens of minutes in forms 1 and 2, hence at most
  // 5; cell 9 is the tens of seconds in form 2.
  if (base == 6) return form == 0 ? 9 : 5;
  if (base == 9) return form == 2 ? 5 : 9;
  if (base == 4 || base == 7 || base == 8 || base == 10 || base == 11) return 9;
  return -1;
}

}  // namespace

std::int32_t CoordsLongitudeStart(int form) { return form == 2 ? 14 : 15; }

std::vector<CoordsCell> CoordsCellsOf(int form) {
  std::vector<CoordsCell> cells;
  if (form == kCoordsFormUtm) {
    cells.push_back({40, 0});
    cells.push_back({41, 1});
    cells.push_back({42, 2});
    // The blanks at positions 3 and 10 get no cell: "30U 699316 5710164" has its easting at 4-9
    // and its northing at 11-17.
    for (std::int32_t i = 0; i < 6; ++i) cells.push_back({43 + i, 4 + i});
    for (std::int32_t i = 0; i < 7; ++i) cells.push_back({49 + i, 11 + i});
    return cells;
  }
  if (!IsLatLon(form)) return cells;
  for (std::int32_t i = 0; i < 12; ++i) cells.push_back({1 + i, i});
  const std::int32_t l = CoordsLongitudeStart(form);
  for (std::int32_t i = 0; i < 12; ++i) cells.push_back({20 + i, l + i});
  return cells;
}

std::int32_t CoordsCellPos(int form, std::int32_t id) {
  for (const CoordsCell& c : CoordsCellsOf(form)) {
    if (c.id == id) return c.pos;
  }
  return -1;
}

bool CoordsCellTakesFocus(int form, std::int32_t id) {
  if (CoordsCellPos(form, id) < 0) return false;
  if (form == kCoordsFormUtm) return true;
  switch (id) {
    case 2: case 5: case 12: case 24: case 31: return false;
    // Cell 8 is a decimal digit in form 0, the decimal point in form 1 and the separator after the
    // minutes in form 2.
    case 8: case 27: return form == 0;
    case 11: case 30: return form != 2;
    default: return true;
  }
}

std::u16string CoordsWorkingText(double latitude, double longitude, int form) {
  geoPoint point{};
  DegreesToGeoPoint(latitude, longitude, &point);
  std::u16string text;
  FormatPosition(point, &text, 12, form);
  if (form == kCoordsFormUtm && text.size() > 1 && !(text[1] >= u'0' && text[1] <= u'9')) {
    text.insert(text.begin(), u'0');
  }
  if (text.size() > kCoordsTextMax) text.resize(kCoordsTextMax);
  return text;
}

char16_t CoordsCellGlyph(const std::u16string& text, int form, std::int32_t id) {
  const std::int32_t pos = CoordsCellPos(form, id);
  if (pos < 0) return 0;
  if (id == 2) return u' ';
  if ((id == 12 || id == 31) && form == 2) return 0;
  const char16_t c = At(text, pos);
  return c == u' ' ? u'0' : c;
}

bool CoordsStepCell(std::u16string* text, int form, std::int32_t id, bool up) {
  if (text == nullptr) return false;
  const std::int32_t pos = CoordsCellPos(form, id);
  if (pos < 0) return false;
  const char16_t old = At(*text, pos);
  char16_t next = old;
  if (form != kCoordsFormUtm && (id == 1 || id == 20)) {
    const char16_t a = id == 1 ? u'N' : u'E';
    const char16_t b = id == 1 ? u'S' : u'W';
    next = old == a ? b : a;
  } else if (form != kCoordsFormUtm && id == 21) {
    // The direction is ignored: 079 becomes 179 and 179 becomes 079, while 080 stays, so this step
    // cannot produce 180 or more. DigitMax holds the tens to 7 under hundreds of 1 for the same
    // reason.
    next = (DigitAt(*text, pos) == 0 && CellDigit(*text, form, 22) < 8) ? u'1' : u'0';
  } else if (form == kCoordsFormUtm && id == 41) {
    const int tens = CellDigit(*text, form, 40);
    int v = DigitAt(*text, pos);
    if (tens == 6) {
      v = 0;
    } else {
      v = up ? (v >= 9 ? 0 : v + 1) : (v == 0 ? 9 : v - 1);
      // Zone 00 is skipped: 09 up gives 01, and 01 down gives 01 again, which reports no change.
      if (v == 0 && tens == 0) v = 1;
    }
    next = static_cast<char16_t>(u'0' + v);
  } else if (form == kCoordsFormUtm && id == 42) {
    // Adding 19 modulo 20 steps back without a negative index: C at 0 goes to X at 19. A letter
    // outside the table leaves next as it was.
    for (int i = 0; i < kBandCount; ++i) {
      if (kBands[i] == old) {
        next = kBands[(i + (up ? 1 : kBandCount - 1)) % kBandCount];
        break;
      }
    }
  } else {
    const int max = DigitMax(*text, form, id);
    if (max < 0) return false;
    const int v = DigitAt(*text, pos);
    const int n = up ? (v >= max ? 0 : v + 1) : (v == 0 ? max : std::min(v - 1, max));
    next = static_cast<char16_t>(u'0' + n);
  }
  if (next == old) return false;
  // A cell past the end of a short text: blanks fill up to it.
  if (static_cast<std::size_t>(pos) >= text->size()) text->resize(static_cast<std::size_t>(pos) + 1, u' ');
  (*text)[static_cast<std::size_t>(pos)] = next;
  return true;
}

bool CoordsReadCells(const std::u16string& text, int form, double* latitude, double* longitude) {
  auto d = [&](std::int32_t id) { return static_cast<double>(CellDigit(text, form, id)); };
  if (form == kCoordsFormUtm) {
    const std::int32_t zone = static_cast<std::int32_t>(10 * d(40) + d(41));
    const char16_t band = At(text, 2);
    double easting = 0;
    double northing = 0;
    for (std::int32_t id = 43; id <= 48; ++id) easting = easting * 10 + d(id);
    for (std::int32_t id = 49; id <= 55; ++id) northing = northing * 10 + d(id);
    geoPoint point{};
    if (UtmToGeoPoint(zone, band, easting, northing, &point) == 0) return false;
    GeoPointToDegrees(point, latitude, longitude);
    return true;
  }
  if (!IsLatLon(form)) return false;
  // first: the first degree cell; digits: the degree cells; then the rest
  // relative to the hemisphere cell (h + 5 .. h + 10 are cells 6-11).
  auto angle = [&](std::int32_t h, std::int32_t first) {
    double deg = 0;
    for (std::int32_t id = first; id <= h + 3; ++id) deg = deg * 10 + d(id);
    if (form == 0) {
      double frac = 0;
      double scale = 0.1;
      for (std::int32_t id = h + 5; id <= h + 10; ++id, scale /= 10) frac += d(id) * scale;
      return deg + frac;
    }
    if (form == 1) {
      // Cell h + 7 is the decimal point and is passed over. For 43 degrees 30.500 minutes the sum
      // is 30.5 and the result 43.508333.
      const double minutes = d(h + 5) * 10 + d(h + 6) + d(h + 8) / 10 + d(h + 9) / 100 + d(h + 10) / 1000;
      return deg + minutes / 60;
    }
    return deg + (d(h + 5) * 10 + d(h + 6)) / 60 + (d(h + 8) * 10 + d(h + 9)) / 3600;
  };
  double lat = angle(1, 3);
  double lon = angle(20, 21);
  // The sign comes last, over the whole angle, so degrees of 0 keep their hemisphere: S 00.750000
  // gives -0.75. Anything but S or W counts as north or east.
  if (At(text, CoordsCellPos(form, 1)) == u'S') lat = -lat;
  if (At(text, CoordsCellPos(form, 20)) == u'W') lon = -lon;
  if (latitude != nullptr) *latitude = lat;
  if (longitude != nullptr) *longitude = lon;
  return true;
}

}  // namespace qarnhh
