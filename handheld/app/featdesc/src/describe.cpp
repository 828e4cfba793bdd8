// A feature's text, a line's address range and a place's text.
//
// Every piece is built in the caller's buffer or on the stack: Find's search
// worker describes features while the user-interface thread does too.
#include <algorithm>
#include <iterator>

#include "featdesc/featdesc.h"
#include "map/search.h"
#include "map/str.h"

namespace qarnhh {

namespace {

bool IsLine(const Primitive* f) { return f && (f->kind == kFeatureLine || f->kind == kFeatureLine2); }

const PrimShapeRecord* LineRecord(const Primitive* f) {
  return IsLine(f) ? static_cast<const PrimShapeRecord*>(f->record) : nullptr;
}

// The name cut to kFeatureNameMax characters, so that each decorated form
// below fits kFeatureTextSize whatever the map holds.
void CutName(const Char* name, Char (&out)[kFeatureNameMax + 1]) {
  SafeStrNCopy(out, name ? name : "", kFeatureNameMax + 1);
}

Int16 DescribePoint(const Primitive* f, Char* text) {
  const auto* r = static_cast<const PrimPointRecord*>(f->record);
  if (!r || !r->text || !r->text[0]) {
    StrCopy(text, FeatureClassText(f->classCode));
    return 1;
  }
  Char name[kFeatureNameMax + 1];
  CutName(r->text, name);
  // Exits are named by their number alone; the class says what it numbers.
  if ((f->classCode & ~UInt32{0x3FF}) == 0x08812800)
    StrPrintF(text, "Exit %s", name);
  else
    StrCopy(text, name);
  return 1;
}

Int16 DescribeLine(const Primitive* f, Char* text, Boolean withAddresses) {
  if (f->word0 == kRouteLayer) {
    StrCopy(text, "Route");
    return 1;
  }
  if (f->word0 == kTrackLayer) {
    StrCopy(text, "Track");
    return 1;
  }
  const PrimShapeRecord* r = LineRecord(f);
  if (!r || !r->hasName || !r->name) {
    StrCopy(text, FeatureClassText(f->classCode));
    return text[0] ? 1 : 0;
  }
  Char name[kFeatureNameMax + 1];
  // Contour lines are named by their elevation.
  if (r->flags & kFlagContourFeet) {
    CutName(r->name, name);
    StrPrintF(text, "Contour line: %s ft", name);
    return 1;
  }
  if (r->flags & kFlagContourMetres) {
    CutName(r->name, name);
    StrPrintF(text, "Contour line: %s m", name);
    return 1;
  }
  if (r->flags & kFlagRailroad) {
    CutName(r->name, name);
    StrPrintF(text, "%s Railroad", name);
    return 1;
  }
  // A leading "!" marks a one-way street; it is said in words at the end.
  const bool oneWay = r->name[0] == '!';
  CutName(oneWay ? r->name + 1 : r->name, name);
  const Int32 low = withAddresses ? FeatureAddressLow(f) : -1;
  const Int32 high = withAddresses ? FeatureAddressHigh(f) : -1;
  if (low >= 0 && high >= 0) {
    if (low != high)
      StrPrintF(text, "%lu-%lu %s", static_cast<unsigned long>(low), static_cast<unsigned long>(high), name);
    else
      StrPrintF(text, "%lu %s", static_cast<unsigned long>(low), name);
  } else {
    StrCopy(text, name);
  }
  if (oneWay) StrCat(text, " (one-way)");
  return 1;
}

// n in [from, to] or [to, from], with from's parity: house numbers run odd
// on one side of a street and even on the other. Both ends 0 is no range.
bool InRange(UInt32 n, UInt32 from, UInt32 to) {
  if (from == 0 && to == 0) return false;
  return n >= std::min(from, to) && n <= std::max(from, to) && (n & 1) == (from & 1);
}

}  // namespace

Int16 FeatureDescribe(const Primitive* feature, Char* text, Boolean withAddresses) {
  if (!text) return 0;
  text[0] = 0;
  if (!feature) return 0;
  if (feature->kind == kFeaturePoint) return DescribePoint(feature, text);
  if (IsLine(feature)) return DescribeLine(feature, text, withAddresses);
  return 0;
}

Int16 FeatureDescribeW(const Primitive* feature, WChar* text, Boolean withAddresses) {
  if (!text) return 0;
  Char narrow[kFeatureTextSize];
  const Int16 made = FeatureDescribe(feature, narrow, withAddresses);
  CopyCharsToWChars(narrow, text);
  return made;
}

Int32 FeatureAddressLow(const Primitive* feature) {
  if (!IsLine(feature)) return -2;
  const PrimShapeRecord* r = LineRecord(feature);
  if (!r) return -1;
  // 0 is no number: the smallest of the others.
  UInt32 low = 0;
  for (const UInt32 n : r->range)
    if (n != 0 && (low == 0 || n < low)) low = n;
  return low == 0 ? -1 : static_cast<Int32>(low);
}

Int32 FeatureAddressHigh(const Primitive* feature) {
  if (!IsLine(feature)) return -2;
  const PrimShapeRecord* r = LineRecord(feature);
  if (!r) return -1;
  const UInt32 high = *std::max_element(std::begin(r->range), std::end(r->range));
  return high == 0 ? -1 : static_cast<Int32>(high);
}

Boolean FeatureAddressInRange(UInt32 number, const PrimShapeRecord* record) {
  if (!record || number == 0xFFFFFFFF) return 0;
  if (InRange(number, record->range[0], record->range[1])) return 1;
  return InRange(number, record->range[2], record->range[3]) ? 1 : 0;
}

Int16 PlaceText(MapHandle map, UInt32 placeKey, Char* text) {
  if (!text) return 0;
  text[0] = 0;
  WChar state[256], town[256], zip[256];
  if (dataGetPrimInfo(map, placeKey, state, town, zip) != 0 || !state[0] || !town[0] || !zip[0]) return 0;
  Char s[256], t[256], z[256];
  CopyWCharsToChars(state, s);
  CopyWCharsToChars(town, t);
  CopyWCharsToChars(zip, z);
  Char whole[3 * 256 + 4];
  StrPrintF(whole, "%s, %s %s", t, s, z);
  SafeStrNCopy(text, whole, kPlaceTextSize);
  return 1;
}

Int16 PlaceTextW(MapHandle map, UInt32 placeKey, WChar* text) {
  if (!text) return 0;
  Char narrow[kPlaceTextSize];
  const Int16 made = PlaceText(map, placeKey, narrow);
  CopyCharsToWChars(narrow, text);
  return made;
}

}  // namespace qarnhh
