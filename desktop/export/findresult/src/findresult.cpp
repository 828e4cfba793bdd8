/*
 * Keeps one find result as a COM object: numbered texts, numbers, pairs and rectangles, lists of
 * lines and points that grow by appending, and some answers worked out from them. The put_ and
 * get_ methods mostly hand a 1-based field number to a helper, which subtracts one to index the
 * member array and checks output pointers. Lists are read by a zero-based index. The derived
 * answers are computed afresh on each call from the stored fields, so the puts they depend on may
 * come in any order. Text crosses the interface as BSTR and is held as narrow strings.
 */
#include "export/findresult/findresult.h"

#include <cctype>

#include "component/app.h"
#include "export/preview/geometry.h"
#include "orbenth/line.h"
#include "panekit/latlon.h"
#include "platform/variant.h"

using platform::com::BstrFromNarrow;
using platform::com::NarrowFromBstr;

namespace {

// The address-line rule: LF -> CR; a pair of CRs -> one blank, any other
// CR -> a blank; blanks trimmed at both ends.
std::string AddressLine(const std::string& in) {
  // Turning LF into CR before the scan makes a CR LF pair look like two CRs, so "a\r\nb" comes out
  // as "a b" with one blank instead of two.
  std::string text = in;
  for (char& c : text)
    if (c == '\n') c = '\r';
  std::string out;
  out.reserve(text.size());
  // Pairs are taken from the left. Three CRs in a row give two blanks, one for the first pair and
  // one for the CR left over, and "\r\n\r\n" also gives two.
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r') {
      out += text[i];
    } else {
      out += ' ';
      // Skips the second CR of a pair; the loop's own ++i then moves on to the character after it.
      if (i + 1 < text.size() && text[i + 1] == '\r') ++i;
    }
  }
  // The cast is needed because std::isspace is undefined for negative values other than EOF, and a
  // char above 0x7F may be negative. Tabs count as blanks here too.
  auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  // The two indexes close in on the text to keep: for "  x " begin stops at 2 and end at 3, so
  // substr(2, 1) is "x". If there are only blanks, begin reaches end and the result is empty.
  std::size_t begin = 0;
  std::size_t end = out.size();
  while (begin < end && blank(out[begin])) ++begin;
  while (end > begin && blank(out[end - 1])) --end;
  return out.substr(begin, end - begin);
}

}  // namespace

// Fields 6 and 17 start at -1, so for them a stored 0 differs from a field never put. Subscripts
// are written as field number minus one to keep the property's own number visible.
CZtFindResult::CZtFindResult(IUnknown* outer) : ComObject(outer, &CKelvoExportApp::Lock()) {
  n_[6 - 1] = -1;
  n_[17 - 1] = -1;
}

CZtFindResult::~CZtFindResult() = default;

// Has the shape a class factory can call: outer object, interface id, output pointer. The tests
// pass its address to CreateClassFactory.
HRESULT CZtFindResult::Create(IUnknown* outer, REFIID iid, void** out) {
  return platform::com::CreateObject<CZtFindResult>(outer, iid, out);
}

// One pointer answers for the three ids. That works only while IZtFindResult3 keeps the methods of
// the older interfaces first in its vtable and in the same order, so new methods belong at the
// end.
IUnknown* CZtFindResult::Find(REFIID iid) {
  return Lookup(iid, {{IID_IZtFindResult3, static_cast<IZtFindResult3*>(this)},
                      {IID_IZtFindResult2, static_cast<IZtFindResult3*>(this)},
                      {IID_IZtFindResult, static_cast<IZtFindResult3*>(this)}});
}

// --- The field helpers -----------------------------------------------------------

HRESULT CZtFindResult::PutText(int n, BSTR text) {
  // n must be a valid 1-based field number; the callers here pass constants. The text is converted
  // into the field's own string, so the caller still owns the BSTR and has to free it.
  t_[n - 1] = NarrowFromBstr(text);
  return S_OK;
}

// Gives out a new BSTR that the caller must free. A text never put reads as empty with S_OK, so
// the result code does not tell whether it was set.
HRESULT CZtFindResult::GetText(int n, BSTR* out) const {
  if (!out) return E_POINTER;
  *out = BstrFromNarrow(t_[n - 1]);
  return S_OK;
}

HRESULT CZtFindResult::PutNumber(int n, LONG value) {
  // Takes any LONG. The one number with a restricted range, field 20, does not come through here;
  // put_LatLonFormat checks it and writes the array itself.
  n_[n - 1] = value;
  return S_OK;
}

HRESULT CZtFindResult::GetNumber(int n, LONG* out) const {
  if (!out) return E_POINTER;
  *out = n_[n - 1];
  return S_OK;
}

HRESULT CZtFindResult::PutPair(int n, LONG first, LONG second) {
  p_[n - 1] = {first, second};
  return S_OK;
}

// With strict set, a pair whose two numbers are both zero counts as not set and gives E_FAIL. One
// nonzero number is enough: (101, 0) succeeds and (0, 0) fails. The outputs are written in either
// case.
HRESULT CZtFindResult::GetPair(int n, LONG* first, LONG* second, bool strict) const {
  // Both pointers are checked before either is written, so E_POINTER leaves the caller's variables
  // as they were.
  if (!first || !second) return E_POINTER;
  const auto& p = p_[n - 1];
  *first = p[0];
  *second = p[1];
  return strict && p[0] == 0 && p[1] == 0 ? E_FAIL : S_OK;
}

HRESULT CZtFindResult::PutRect(int n, LONG xmin, LONG ymin, LONG xmax, LONG ymax) {
  // The order xmin, ymin, xmax, ymax is fixed: GetRect and IsValid pick the edges by position. No
  // check is made that a minimum lies below its maximum; for rectangle 1 that question is left to
  // IsValid.
  r_[n - 1] = {xmin, ymin, xmax, ymax};
  return S_OK;
}

HRESULT CZtFindResult::GetRect(int n, LONG* xmin, LONG* ymin, LONG* xmax, LONG* ymax, bool strict) const {
  if (!xmin || !ymin || !xmax || !ymax) return E_POINTER;
  const auto& r = r_[n - 1];
  *xmin = r[0];
  *ymin = r[1];
  *xmax = r[2];
  *ymax = r[3];
  // Same rule as for pairs: strict fails only if the four edges are all zero, so (0, 0, 0, 1) is a
  // set rectangle. The zeros have already been written out by then.
  return strict && r[0] == 0 && r[1] == 0 && r[2] == 0 && r[3] == 0 ? E_FAIL : S_OK;
}

// Serves both text lists. An index outside the list still yields a BSTR, an empty one, along with
// E_FAIL, so the caller frees a string after a miss just as after a hit.
HRESULT CZtFindResult::GetLine(const std::vector<std::string>& list, LONG index, BSTR* out) {
  if (!out) return E_POINTER;
  // The sign is tested before the cast to an unsigned type, so the size comparison sees only
  // non-negative indexes. With two entries, 0 and 1 are inside while -1 and 2 are not.
  const bool inside = index >= 0 && static_cast<std::size_t>(index) < list.size();
  *out = BstrFromNarrow(inside ? list[static_cast<std::size_t>(index)] : std::string());
  return inside ? S_OK : E_FAIL;
}

// The point counterpart of GetLine: a miss writes (0, 0) with E_FAIL. Since (0, 0) may also be
// stored, only the result code tells the two apart.
HRESULT CZtFindResult::GetPoint(const std::vector<Point>& list, LONG index, LONG* x, LONG* y) {
  if (!x || !y) return E_POINTER;
  const bool inside = index >= 0 && static_cast<std::size_t>(index) < list.size();
  *x = inside ? list[static_cast<std::size_t>(index)].x : 0;
  *y = inside ? list[static_cast<std::size_t>(index)].y : 0;
  return inside ? S_OK : E_FAIL;
}

// Takes the size instead of the list so that the string lists and the point lists can share it.
HRESULT CZtFindResult::Count(std::size_t size, LONG* out) {
  if (!out) return E_POINTER;
  *out = static_cast<LONG>(size);
  return S_OK;
}

// --- The lists ---------------------------------------------------------------------

HRESULT CZtFindResult::AddAddressLine(BSTR line) {
  // Cleaning comes before the emptiness test, so a line of nothing but breaks or blanks is
  // dropped, still with S_OK. Indexes therefore count the lines kept, not the calls made.
  std::string text = AddressLine(NarrowFromBstr(line));
  if (!text.empty()) lines_.push_back(std::move(text));
  return S_OK;
}
HRESULT CZtFindResult::GetAddressLine(LONG index, BSTR* line) { return GetLine(lines_, index, line); }
HRESULT CZtFindResult::GetAddressLineCount(LONG* count) { return Count(lines_.size(), count); }
// Unlike address lines, these texts are neither trimmed nor dropped when empty, so the index of a
// text equals the number of calls made before it.
HRESULT CZtFindResult::AddListText(BSTR text) {
  texts_.push_back(NarrowFromBstr(text));
  return S_OK;
}
HRESULT CZtFindResult::GetListTextCount(LONG* count) { return Count(texts_.size(), count); }
HRESULT CZtFindResult::GetListText(LONG index, BSTR* text) { return GetLine(texts_, index, text); }

HRESULT CZtFindResult::GetSelectedAddressLine(BSTR* line) {
  // Must be checked here, because the result of GetLine below is discarded and its E_POINTER would
  // be lost.
  if (!line) return E_POINTER;
  // Number 8 is the index of the selected line and is read at call time, so it may be put before
  // the lines are added. An index outside the list gives an empty text with S_OK, where
  // GetAddressLine would report E_FAIL.
  GetLine(lines_, n_[8 - 1], line);
  return S_OK;
}

// The two point lists are independent and work alike, keeping duplicates and the order of adding.
// Only the second one feeds GetPoint2Bounds.
HRESULT CZtFindResult::AddPoint1(LONG x, LONG y) {
  points1_.push_back({x, y});
  return S_OK;
}
HRESULT CZtFindResult::GetPoint1Count(LONG* count) { return Count(points1_.size(), count); }
HRESULT CZtFindResult::GetPoint1(LONG index, LONG* x, LONG* y) { return GetPoint(points1_, index, x, y); }
HRESULT CZtFindResult::AddPoint2(LONG x, LONG y) {
  points2_.push_back({x, y});
  return S_OK;
}
HRESULT CZtFindResult::GetPoint2Count(LONG* count) { return Count(points2_.size(), count); }
HRESULT CZtFindResult::GetPoint2(LONG index, LONG* x, LONG* y) { return GetPoint(points2_, index, x, y); }

HRESULT CZtFindResult::GetPoint2Bounds(LONG* xmin, LONG* ymin, LONG* xmax, LONG* ymax) {
  if (!xmin || !ymin || !xmax || !ymax) return E_POINTER;
  // The points are copied because the geometry routine takes an array of geoPoint with unsigned
  // coordinates. A LONG holding 0x80000000 is negative, but after the cast it sorts above
  // 0x7F000000 as a map coordinate should.
  std::vector<geoPoint> line;
  line.reserve(points2_.size());
  for (const Point& p : points2_) line.push_back({static_cast<std::uint32_t>(p.x), static_cast<std::uint32_t>(p.y)});
  // Starts at zero so that an empty list writes four zeros to the outputs along with E_FAIL.
  geoRect r{0, 0, 0, 0};
  // The emptiness test short-circuits, so the geometry routine is never called without points.
  const bool ok = !line.empty() &&
                  geoLineSingleMBR(line.data(), static_cast<std::int32_t>(line.size()), GEO_LINE_SHAPE_MAP, &r);
  *xmin = static_cast<LONG>(r.xmin);
  *ymin = static_cast<LONG>(r.ymin);
  *xmax = static_cast<LONG>(r.xmax);
  *ymax = static_cast<LONG>(r.ymax);
  return ok ? S_OK : E_FAIL;
}

// --- The derived answers -------------------------------------------------------------

HRESULT CZtFindResult::GetLevelInTens(LONG* level) {
  if (!level) return E_POINTER;
  // Levels 1 to 7 become 10 to 70. Anything else, such as 0, 8, -1 or a value already in tens like
  // 70, gives 0, and the call still succeeds.
  const LONG n9 = n_[9 - 1];
  *level = n9 >= 1 && n9 <= 7 ? n9 * 10 : 0;
  return S_OK;
}

// Judges pair 1 as a position and rectangle 1 as an area, the values that put_Pair1 and put_Rect1
// store. Nothing is checked when they are put, so this is where bad coordinates come to light.
HRESULT CZtFindResult::IsValid() {
  const geoPoint position{static_cast<std::uint32_t>(p_[0][0]), static_cast<std::uint32_t>(p_[0][1])};
  const auto& r = r_[0];
  const geoRect rect{static_cast<std::uint32_t>(r[0]), static_cast<std::uint32_t>(r[1]), static_cast<std::uint32_t>(r[2]),
                     static_cast<std::uint32_t>(r[3])};
  // Both conditions must hold, and the caller is not told which one failed. A new object gives
  // E_FAIL, since a position of (0, 0) is refused.
  return OnGlobe(position) && IsValidGeoRect(rect) ? S_OK : E_FAIL;
}

HRESULT CZtFindResult::GetDisplayName(BSTR* name) {
  if (!name) return E_POINTER;
  const std::string& t9 = t_[9 - 1];
  const std::string& t10 = t_[10 - 1];
  // Starting from text 9 already covers three cases: both texts equal, text 10 empty, and both
  // empty.
  std::string shown = t9;
  // The comparison keeps a repeated name from showing as "Portland (Portland)", while "Portland"
  // and "Maine" give "Portland (Maine)". It is exact, so texts that differ only in case are both
  // shown.
  if (!t9.empty() && !t10.empty() && t9 != t10)
    shown = t9 + " (" + t10 + ")";
  else if (t9.empty() && t10 != t9)
    shown = t10;
  *name = BstrFromNarrow(shown);
  return S_OK;
}

HRESULT CZtFindResult::put_LatLonFormat(LONG format) {
  // The check comes before the store, so a refused code leaves the earlier format in place.
  if (!PanekitUValidLatLonFormat(static_cast<int>(format))) return E_FAIL;
  n_[20 - 1] = format;
  return S_OK;
}
// Reads number 20, which has no plain property of its own; put_LatLonFormat is its one way in
// after construction.
HRESULT CZtFindResult::get_LatLonFormat(LONG* format) { return GetNumber(20, format); }

// --- The plain properties ------------------------------------------------------------

HRESULT CZtFindResult::put_Text1(BSTR text) { return PutText(1, text); }
// In these wrappers the number in the name must equal the constant passed on. A wrong constant
// still compiles and makes two properties share a field.
HRESULT CZtFindResult::get_Text1(BSTR* text) { return GetText(1, text); }
HRESULT CZtFindResult::put_Text2(BSTR text) { return PutText(2, text); }
HRESULT CZtFindResult::get_Text2(BSTR* text) { return GetText(2, text); }
HRESULT CZtFindResult::put_Text3(BSTR text) { return PutText(3, text); }
HRESULT CZtFindResult::get_Text3(BSTR* text) { return GetText(3, text); }
HRESULT CZtFindResult::put_Text4(BSTR text) { return PutText(4, text); }
HRESULT CZtFindResult::get_Text4(BSTR* text) { return GetText(4, text); }
HRESULT CZtFindResult::put_Text5(BSTR text) { return PutText(5, text); }
HRESULT CZtFindResult::get_Text5(BSTR* text) { return GetText(5, text); }
HRESULT CZtFindResult::put_Text6(BSTR text) { return PutText(6, text); }
HRESULT CZtFindResult::get_Text6(BSTR* text) { return GetText(6, text); }
HRESULT CZtFindResult::put_Text7(BSTR text) { return PutText(7, text); }
HRESULT CZtFindResult::get_Text7(BSTR* text) { return GetText(7, text); }
HRESULT CZtFindResult::put_Text8(BSTR text) { return PutText(8, text); }
HRESULT CZtFindResult::get_Text8(BSTR* text) { return GetText(8, text); }
// Texts 9 and 10 are the two parts that GetDisplayName joins.
HRESULT CZtFindResult::put_Text9(BSTR text) { return PutText(9, text); }
HRESULT CZtFindResult::get_Text9(BSTR* text) { return GetText(9, text); }
HRESULT CZtFindResult::put_Text10(BSTR text) { return PutText(10, text); }
HRESULT CZtFindResult::get_Text10(BSTR* text) { return GetText(10, text); }
HRESULT CZtFindResult::put_Text11(BSTR text) { return PutText(11, text); }
HRESULT CZtFindResult::get_Text11(BSTR* text) { return GetText(11, text); }
HRESULT CZtFindResult::put_Text12(BSTR text) { return PutText(12, text); }
HRESULT CZtFindResult::get_Text12(BSTR* text) { return GetText(12, text); }
HRESULT CZtFindResult::put_Text13(BSTR text) { return PutText(13, text); }
HRESULT CZtFindResult::get_Text13(BSTR* text) { return GetText(13, text); }
HRESULT CZtFindResult::put_Text14(BSTR text) { return PutText(14, text); }
HRESULT CZtFindResult::get_Text14(BSTR* text) { return GetText(14, text); }
HRESULT CZtFindResult::put_Text15(BSTR text) { return PutText(15, text); }
HRESULT CZtFindResult::get_Text15(BSTR* text) { return GetText(15, text); }
HRESULT CZtFindResult::put_Text16(BSTR text) { return PutText(16, text); }
HRESULT CZtFindResult::get_Text16(BSTR* text) { return GetText(16, text); }
HRESULT CZtFindResult::put_Text17(BSTR text) { return PutText(17, text); }
HRESULT CZtFindResult::get_Text17(BSTR* text) { return GetText(17, text); }
HRESULT CZtFindResult::put_Text18(BSTR text) { return PutText(18, text); }
HRESULT CZtFindResult::get_Text18(BSTR* text) { return GetText(18, text); }
HRESULT CZtFindResult::put_Text19(BSTR text) { return PutText(19, text); }
HRESULT CZtFindResult::get_Text19(BSTR* text) { return GetText(19, text); }
HRESULT CZtFindResult::put_Text20(BSTR text) { return PutText(20, text); }
HRESULT CZtFindResult::get_Text20(BSTR* text) { return GetText(20, text); }
HRESULT CZtFindResult::put_Text21(BSTR text) { return PutText(21, text); }
HRESULT CZtFindResult::get_Text21(BSTR* text) { return GetText(21, text); }
HRESULT CZtFindResult::put_Text22(BSTR text) { return PutText(22, text); }
HRESULT CZtFindResult::get_Text22(BSTR* text) { return GetText(22, text); }
HRESULT CZtFindResult::put_Text23(BSTR text) { return PutText(23, text); }
HRESULT CZtFindResult::get_Text23(BSTR* text) { return GetText(23, text); }
HRESULT CZtFindResult::put_Text24(BSTR text) { return PutText(24, text); }
HRESULT CZtFindResult::get_Text24(BSTR* text) { return GetText(24, text); }
HRESULT CZtFindResult::put_Text25(BSTR text) { return PutText(25, text); }
HRESULT CZtFindResult::get_Text25(BSTR* text) { return GetText(25, text); }
HRESULT CZtFindResult::put_Text26(BSTR text) { return PutText(26, text); }
HRESULT CZtFindResult::get_Text26(BSTR* text) { return GetText(26, text); }
HRESULT CZtFindResult::put_Text27(BSTR text) { return PutText(27, text); }
HRESULT CZtFindResult::get_Text27(BSTR* text) { return GetText(27, text); }
HRESULT CZtFindResult::put_Text28(BSTR text) { return PutText(28, text); }
HRESULT CZtFindResult::get_Text28(BSTR* text) { return GetText(28, text); }
HRESULT CZtFindResult::put_Text29(BSTR text) { return PutText(29, text); }
HRESULT CZtFindResult::get_Text29(BSTR* text) { return GetText(29, text); }
HRESULT CZtFindResult::put_Text30(BSTR text) { return PutText(30, text); }
HRESULT CZtFindResult::get_Text30(BSTR* text) { return GetText(30, text); }
HRESULT CZtFindResult::put_Text31(BSTR text) { return PutText(31, text); }
HRESULT CZtFindResult::get_Text31(BSTR* text) { return GetText(31, text); }
HRESULT CZtFindResult::put_Text32(BSTR text) { return PutText(32, text); }
HRESULT CZtFindResult::get_Text32(BSTR* text) { return GetText(32, text); }
HRESULT CZtFindResult::put_Text33(BSTR text) { return PutText(33, text); }
HRESULT CZtFindResult::get_Text33(BSTR* text) { return GetText(33, text); }
HRESULT CZtFindResult::put_Text34(BSTR text) { return PutText(34, text); }
HRESULT CZtFindResult::get_Text34(BSTR* text) { return GetText(34, text); }
HRESULT CZtFindResult::put_Number1(LONG value) { return PutNumber(1, value); }
HRESULT CZtFindResult::get_Number1(LONG* value) { return GetNumber(1, value); }
HRESULT CZtFindResult::put_Number2(LONG value) { return PutNumber(2, value); }
HRESULT CZtFindResult::get_Number2(LONG* value) { return GetNumber(2, value); }
HRESULT CZtFindResult::put_Number3(LONG value) { return PutNumber(3, value); }
HRESULT CZtFindResult::get_Number3(LONG* value) { return GetNumber(3, value); }
HRESULT CZtFindResult::put_Number4(LONG value) { return PutNumber(4, value); }
HRESULT CZtFindResult::get_Number4(LONG* value) { return GetNumber(4, value); }
HRESULT CZtFindResult::put_Number5(LONG value) { return PutNumber(5, value); }
HRESULT CZtFindResult::get_Number5(LONG* value) { return GetNumber(5, value); }
// Starts at -1, set in the constructor.
HRESULT CZtFindResult::put_Number6(LONG value) { return PutNumber(6, value); }
HRESULT CZtFindResult::get_Number6(LONG* value) { return GetNumber(6, value); }
HRESULT CZtFindResult::put_Number7(LONG value) { return PutNumber(7, value); }
HRESULT CZtFindResult::get_Number7(LONG* value) { return GetNumber(7, value); }
// Doubles as the index that GetSelectedAddressLine uses. It is not checked against the list here.
HRESULT CZtFindResult::put_Number8(LONG value) { return PutNumber(8, value); }
HRESULT CZtFindResult::get_Number8(LONG* value) { return GetNumber(8, value); }
// Holds the level that GetLevelInTens multiplies by ten; a value outside 1 to 7 is stored and
// reads back unchanged here.
HRESULT CZtFindResult::put_Number9(LONG value) { return PutNumber(9, value); }
HRESULT CZtFindResult::get_Number9(LONG* value) { return GetNumber(9, value); }
HRESULT CZtFindResult::put_Number10(LONG value) { return PutNumber(10, value); }
HRESULT CZtFindResult::get_Number10(LONG* value) { return GetNumber(10, value); }
HRESULT CZtFindResult::put_Number11(LONG value) { return PutNumber(11, value); }
HRESULT CZtFindResult::get_Number11(LONG* value) { return GetNumber(11, value); }
HRESULT CZtFindResult::put_Number12(LONG value) { return PutNumber(12, value); }
HRESULT CZtFindResult::get_Number12(LONG* value) { return GetNumber(12, value); }
HRESULT CZtFindResult::put_Number13(LONG value) { return PutNumber(13, value); }
HRESULT CZtFindResult::get_Number13(LONG* value) { return GetNumber(13, value); }
HRESULT CZtFindResult::put_Number14(LONG value) { return PutNumber(14, value); }
HRESULT CZtFindResult::get_Number14(LONG* value) { return GetNumber(14, value); }
HRESULT CZtFindResult::put_Number15(LONG value) { return PutNumber(15, value); }
HRESULT CZtFindResult::get_Number15(LONG* value) { return GetNumber(15, value); }
HRESULT CZtFindResult::put_Number16(LONG value) { return PutNumber(16, value); }
HRESULT CZtFindResult::get_Number16(LONG* value) { return GetNumber(16, value); }
// The other number that starts at -1.
HRESULT CZtFindResult::put_Number17(LONG value) { return PutNumber(17, value); }
HRESULT CZtFindResult::get_Number17(LONG* value) { return GetNumber(17, value); }
HRESULT CZtFindResult::put_Number18(LONG value) { return PutNumber(18, value); }
HRESULT CZtFindResult::get_Number18(LONG* value) { return GetNumber(18, value); }
HRESULT CZtFindResult::put_Number19(LONG value) { return PutNumber(19, value); }
HRESULT CZtFindResult::get_Number19(LONG* value) { return GetNumber(19, value); }
// The numbering goes from 19 to 21 because number 20 is reached through the LatLonFormat methods,
// which check its value.
HRESULT CZtFindResult::put_Number21(LONG value) { return PutNumber(21, value); }
HRESULT CZtFindResult::get_Number21(LONG* value) { return GetNumber(21, value); }
HRESULT CZtFindResult::put_Pair1(LONG first, LONG second) { return PutPair(1, first, second); }
// Strict: fails until a nonzero number is put. IsValid reads the same pair directly from the
// array.
HRESULT CZtFindResult::get_Pair1(LONG* first, LONG* second) { return GetPair(1, first, second, true); }
HRESULT CZtFindResult::put_Pair2(LONG first, LONG second) { return PutPair(2, first, second); }
// Not strict, so a pair never put reads as (0, 0) with S_OK.
HRESULT CZtFindResult::get_Pair2(LONG* first, LONG* second) { return GetPair(2, first, second, false); }
HRESULT CZtFindResult::put_Pair3(LONG first, LONG second) { return PutPair(3, first, second); }
HRESULT CZtFindResult::get_Pair3(LONG* first, LONG* second) { return GetPair(3, first, second, false); }
HRESULT CZtFindResult::put_Pair4(LONG first, LONG second) { return PutPair(4, first, second); }
HRESULT CZtFindResult::get_Pair4(LONG* first, LONG* second) { return GetPair(4, first, second, false); }
HRESULT CZtFindResult::put_Pair5(LONG first, LONG second) { return PutPair(5, first, second); }
HRESULT CZtFindResult::get_Pair5(LONG* first, LONG* second) { return GetPair(5, first, second, false); }
HRESULT CZtFindResult::put_Pair6(LONG first, LONG second) { return PutPair(6, first, second); }
HRESULT CZtFindResult::get_Pair6(LONG* first, LONG* second) { return GetPair(6, first, second, false); }
HRESULT CZtFindResult::put_Pair7(LONG first, LONG second) { return PutPair(7, first, second); }
HRESULT CZtFindResult::get_Pair7(LONG* first, LONG* second) { return GetPair(7, first, second, false); }
HRESULT CZtFindResult::put_Pair8(LONG first, LONG second) { return PutPair(8, first, second); }
HRESULT CZtFindResult::get_Pair8(LONG* first, LONG* second) { return GetPair(8, first, second, false); }
HRESULT CZtFindResult::put_Pair9(LONG first, LONG second) { return PutPair(9, first, second); }
HRESULT CZtFindResult::get_Pair9(LONG* first, LONG* second) { return GetPair(9, first, second, false); }
HRESULT CZtFindResult::put_Pair10(LONG first, LONG second) { return PutPair(10, first, second); }
HRESULT CZtFindResult::get_Pair10(LONG* first, LONG* second) { return GetPair(10, first, second, false); }
HRESULT CZtFindResult::put_Pair11(LONG first, LONG second) { return PutPair(11, first, second); }
// The only strict pair besides pair 1.
HRESULT CZtFindResult::get_Pair11(LONG* first, LONG* second) { return GetPair(11, first, second, true); }
HRESULT CZtFindResult::put_Pair12(LONG first, LONG second) { return PutPair(12, first, second); }
HRESULT CZtFindResult::get_Pair12(LONG* first, LONG* second) { return GetPair(12, first, second, false); }
HRESULT CZtFindResult::put_Rect1(LONG xmin, LONG ymin, LONG xmax, LONG ymax) {
  return PutRect(1, xmin, ymin, xmax, ymax);
}
HRESULT CZtFindResult::get_Rect1(LONG* xmin, LONG* ymin, LONG* xmax, LONG* ymax) {
  // Strict, as is rectangle 2: four zeros mean that no rectangle has been put.
  return GetRect(1, xmin, ymin, xmax, ymax, true);
}
HRESULT CZtFindResult::put_Rect2(LONG xmin, LONG ymin, LONG xmax, LONG ymax) {
  return PutRect(2, xmin, ymin, xmax, ymax);
}
HRESULT CZtFindResult::get_Rect2(LONG* xmin, LONG* ymin, LONG* xmax, LONG* ymax) {
  return GetRect(2, xmin, ymin, xmax, ymax, true);
}
HRESULT CZtFindResult::put_Rect3(LONG xmin, LONG ymin, LONG xmax, LONG ymax) {
  return PutRect(3, xmin, ymin, xmax, ymax);
}
HRESULT CZtFindResult::get_Rect3(LONG* xmin, LONG* ymin, LONG* xmax, LONG* ymax) {
  // Not strict, unlike the other two rectangles: four zeros are returned as a normal answer.
  return GetRect(3, xmin, ymin, xmax, ymax, false);
}
