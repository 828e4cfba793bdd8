// Collected items of a piece record and the class tables they use.
#include "export/cmapitems.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "cmapitemwrite.h"
#include "platform/bytes.h"
#include "ztfc/ztfc.h"

namespace cmap {
namespace {

bool IsOneOf(std::uint32_t code, std::initializer_list<std::uint32_t> codes) {
  return std::find(codes.begin(), codes.end(), code) != codes.end();
}

bool InAny(std::uint32_t code, std::initializer_list<std::uint32_t> families) {
  for (std::uint32_t f : families)
    if (fcInFamily(code, f)) return true;
  return false;
}

// Room for n more bytes at the end; where they start.
std::uint8_t* Grow(Bytes& out, std::size_t n) {
  // The pointer returned holds only until `out` grows again, since resizing may move the bytes.
  const std::size_t at = out.size();
  out.resize(at + n);
  return out.data() + at;
}

void PutBE32(Bytes& out, std::uint32_t v) { platform::PutBE32(Grow(out, 4), v); }

// Appends an item through its in-place writer: room for Size() bytes, then
// the bytes.
std::size_t Append(CollectedVectorInfo2& item, Bytes& out) {
  // Size() must come before WriteAt: for a text it also settles the referrer count that the bytes
  // depend on.
  const std::size_t size = item.Size();
  const std::size_t at = out.size();
  out.resize(at + size);
  item.WriteAt(out.data() + at);
  return size;
}

// The feature's texts, one after another, each zero-terminated.
std::vector<std::string> FeatureTexts(const pkallData& r) {
  std::vector<std::string> texts;
  // The texts lie back to back, so each one's length plus its zero byte leads to the next. A null
  // pointer gives no texts whatever the count says.
  const char* p = r.texts;
  for (std::int32_t i = 0; p && i < r.textCount; ++i) {
    texts.emplace_back(p);
    p += texts.back().size() + 1;
  }
  return texts;
}

bool HasText(const pkallData& r) { return r.textCount > 0 && r.texts; }

// Makes the name text of a line or area, with the owner as its first referrer. The owner's colour
// and class are copied here, so they must be set before the call. The low five bits of classBits
// stay zero, as the referrer count goes there later.
std::unique_ptr<CollectedTextInfo2> MakeName(const pkallData& r, CollectedVectorInfo2* owner, std::int32_t rank,
                                             std::uint8_t classBits) {
  auto t = std::make_unique<CollectedTextInfo2>();
  t->kind = kKindName;
  t->colour2 = owner->colour;
  t->classCode = owner->classCode;
  t->classByte = classBits;
  t->sortKey = rank;
  t->CopyLines(r);
  t->AddReferrer(owner);
  return t;
}

std::uint8_t GridValue(std::uint32_t v, std::uint32_t lo, std::uint32_t hi) {
  if (hi <= lo) return 0;  // a piece of no extent, or upside down
  // Rounds to the nearest of 256 steps: with lo 1000 and hi 2000, 1500 gives 127.5 + 0.5, so 128.
  // The subtraction is done in double, so a value below lo turns negative and is clamped to 0
  // instead of wrapping round.
  const double g = std::floor((static_cast<double>(v) - lo) * 255.0 / (static_cast<double>(hi) - lo) + 0.5);
  return static_cast<std::uint8_t>(std::clamp(g, 0.0, 255.0));
}

}  // namespace

// --- Tables ----------------------------------------------------------------

std::uint8_t LineFlagBits(std::uint32_t code, std::int32_t setting) {
  // Two independent bits: 0x02 for a listed class, 0x04 when the setting is zero. A listed class
  // with setting 0 gets both, 0x06.
  const bool listed = IsOneOf(code, {0x11070CA0, 0x11071030, 0x11071860, 0x11071870, 0x11071C80, 0x11080460}) ||
                      fcInFamily(code, 0x11071C00);
  if (listed) return setting ? 0x02 : 0x06;
  return setting ? 0x00 : 0x04;
}

// 0 means that the class has no shield; CollectedLineInfo2::TakeSecondary then makes no text.
std::uint8_t ShieldStyle(std::uint32_t code) {
  if (IsOneOf(code, {0x11070430, 0x11070440, 0x11070450, 0x11070820})) return 3;
  if (IsOneOf(code, {0x11070460, 0x11070470, 0x11070840, 0x11070850, 0x11070860})) return 1;
  if (IsOneOf(code, {0x11070480, 0x11070490, 0x11070870, 0x11070880})) return 2;
  return 0;
}

// The first match wins, so the order of the tests matters: 0x08812410 is tested by itself ahead of
// the family 0x08812400, which would give 1 instead of 2. The ranks are 1, 2 and 4, and unlisted
// classes get 4.
int LabelRank(std::uint32_t code) {
  if (fcInFamily(code, 0x08813800)) return 1;
  if (fcInFamily(code, 0x08813C00)) return 4;
  if (InAny(code, {0x08814000, 0x08814800})) return 2;
  if (fcInFamily(code, 0x40000000)) return 1;
  if (InAny(code, {0x08812C00, 0x08814C00})) return 4;
  if (InAny(code, {0x08810400, 0x08810800, 0x08814400}) || code == 0x08812410) return 2;
  if (InAny(code, {0x08813400, 0x08812800})) return 1;
  if (InAny(code, {0x08812400, 0x08815000}) || code == 0x60000217) return 1;
  return 4;
}

// The rank goes in the top two bits. The low five must stay zero, because FixReferrerCount fills
// in the count only when it finds them empty.
std::uint8_t LabelClassBits(int rank) { return rank == 1 ? 0xC0 : rank == 2 ? 0x80 : 0x40; }

std::uint8_t PieceGrid::X(std::uint32_t x) const { return GridValue(x, box.xmin, box.xmax); }
std::uint8_t PieceGrid::Y(std::uint32_t y) const { return GridValue(y, box.ymin, box.ymax); }

// --- Base ------------------------------------------------------------------

std::size_t CollectedVectorInfo2::Write(Bytes& out) {
  // Writes only the leading bytes that the mode calls for. Lines, areas, texts and shape points
  // replace this with their complete form.
  switch (writeMode) {
    case kModeLine:
    case kModeArea:
      out.insert(out.end(), {kind, colour, colour2, flags});
      return 4;
    case kModeText:
      out.insert(out.end(), {kind, colour, colour2, flags});
      PutBE32(out, classCode);
      return 8;
    case kModeShapePoints:
      out.insert(out.end(), {kind, colour});
      return 2;
    default:
      return 0;
  }
}

std::size_t CollectedVectorInfo2::Size() {
  return (writeMode == kModeLine || writeMode == kModeArea) ? 16 + 2 * std::size_t{pointCount} : 0;
}

std::uint8_t* CollectedVectorInfo2::WriteAt(std::uint8_t* p) {
  // The leading bytes, then zeros up to the size: a bare item has no more.
  Bytes lead;
  const std::size_t n = Write(lead);
  const std::size_t size = Size();
  // The copy is bounded by Size(), which is 0 for the text and shape point modes, so nothing is
  // stored for them here. A bare line of 3 points takes 22 bytes: 4 leading ones and 18 zeros.
  std::memcpy(p, lead.data(), std::min(n, size));
  if (size > n) std::memset(p + n, 0, size - n);
  return p + size;
}

// --- Lines -----------------------------------------------------------------

void CollectedLineInfo2::InitFromFeature(const pkallData& r, const FeatureRules& rules,
                                         std::unique_ptr<CollectedTextInfo2>* nameOut) {
  kind = kKindLine;
  colour = rules.Colour(r.colour21);
  // Assigned before the address loop, which only adds range bits to it.
  flags = LineFlagBits(r.classCode, rules.lineFlagSetting);
  if (r.address) {
    for (int i = 0; i < 4; ++i) {
      firstRange.values[i] = static_cast<std::int32_t>(r.address[i]);
      if (r.address[i] != 0) flags |= kLineRanges;
      // One value above 0xFFFF widens all four: {1, 99, 2, 70000} takes 16 bytes in place of 8.
      if (r.address[i] > 0xFFFF) flags |= kLineRanges32;
    }
  }
  // firstRange counts as a range even when its values are all zero, so that the first range added
  // by Join becomes number 1.
  rangeCount = 1;
  firstRange.start = 0;
  joinedRanges.clear();
  classCode = featureClass = r.classCode;
  sortKey = r.priority;
  width = r.lineWord25;
  if (nameOut) {
    nameOut->reset();
    if (HasText(r)) {
      *nameOut = MakeName(r, this, 3, 0x40);
      // `name` only points at the text. The caller owns it through nameOut and must keep it alive
      // as long as the line uses it.
      name = nameOut->get();
    }
  }
}

void CollectedLineInfo2::SetPoints(const std::uint8_t* xy, std::size_t count) {
  points.assign(xy, xy + 2 * count);
  pointCount = static_cast<std::uint16_t>(count);
}

bool CollectedLineInfo2::SameName(const pkallData& r) const {
  const std::vector<std::string> texts = FeatureTexts(r);
  // A missing name compares as empty, so two unnamed lines of the same class count as having the
  // same name.
  const std::string first = texts.empty() ? std::string() : texts.front();
  const std::string have = name ? name->FirstLine() : std::string();
  return first == have && r.classCode == classCode;
}

// Extends the line with another run whose first point must be this line's last one; that is not
// checked here. On false the line is unchanged.
bool CollectedLineInfo2::Join(const std::uint8_t* xy, std::size_t count, const std::int32_t values[4]) {
  const std::size_t old = points.size() / 2;
  // The shared point is stored once, so a sum of at most 256 leaves at most 255 points.
  if (rangeCount >= kMaxRanges || count < 2 || old == 0 || old + count >= 257) return false;
  // Skips the first pair, the shared point: 10 points joined with 5 give 14.
  points.insert(points.end(), xy + 2, xy + 2 * count);
  pointCount = static_cast<std::uint16_t>(points.size() / 2);
  const bool anyValue = std::any_of(values, values + 4, [](std::int32_t v) { return v != 0; });
  // Once either side has address values, each further join adds a range, zeros included, so that
  // values stay with their stretch of the line. Joins without any values add none.
  if ((flags & (kLineRanges | kLineRanges32)) || anyValue) {
    AddressRange added;
    for (int i = 0; i < 4; ++i) {
      added.values[i] = values[i];
      // The unsigned comparison makes a negative value count as wide too.
      if (static_cast<std::uint32_t>(values[i]) > 0xFFFF) flags |= kLineRanges32;
    }
    // The index of the shared point, where the new stretch begins: 9 after a line of 10 points.
    added.start = static_cast<std::uint16_t>(old - 1);
    // Range i lives at joinedRanges[i - 1]; ranges counted but never stored
    // (a count set by hand) read as zeros.
    if (rangeCount == 0) {
      firstRange = added;
    } else {
      joinedRanges.resize(rangeCount - 1);
      joinedRanges.push_back(added);
    }
    ++rangeCount;
    flags |= kLineRanges;
  }
  kind = kKindJoined;
  return true;
}

void CollectedLineInfo2::TakeSecondary(const pkallData& r, const FeatureRules& rules,
                                       std::unique_ptr<CollectedTextInfo2>* made) {
  if (made) made->reset();
  if (r.kind == kSymLine) {
    const std::uint8_t c = rules.Colour(r.colour21);
    // The wider symbol's colour goes first and the narrower one's second. If the line has width 3
    // and the second symbol 5, the line's own colour moves to colour2.
    if (r.lineWord25 > width) {
      colour2 = colour;
      colour = c;
    } else {
      colour2 = c;
    }
    flags |= kLineCasing;
    return;
  }
  // A line takes one shield at most, and only when the caller passes `made` to own the new text;
  // the line itself keeps a bare pointer.
  if (r.kind == kSymText && r.label && !shield && made) {
    const std::uint8_t style = ShieldStyle(featureClass);
    if (!style) return;
    auto t = std::make_unique<CollectedTextInfo2>();
    t->kind = kKindShield;
    t->flags = style;
    t->classByte = 0xC0;
    t->classCode = featureClass;
    t->colour2 = colour;
    t->sortKey = 0;
    t->AddLine(r.label);
    t->AddReferrer(this);
    shield = t.get();
    flags |= kLineShield;
    *made = std::move(t);
  }
}

void CollectedLineInfo2::SetNext(CollectedVectorInfo2* n) {
  next = n;
  // The flag must agree with `next`: the size and the writing of the link field both go by the
  // flag, not by the pointer.
  if (n) flags |= kLineLink;
  else flags &= static_cast<std::uint8_t>(~kLineLink);
}

std::size_t CollectedLineInfo2::Size() { return detail::LineSize(*this); }

CollectedLineInfo2::AddressRange CollectedLineInfo2::Range(std::size_t i) const {
  if (i == 0) return firstRange;
  return i - 1 < joinedRanges.size() ? joinedRanges[i - 1] : AddressRange{};
}

std::size_t CollectedLineInfo2::Write(Bytes& out) { return Append(*this, out); }

// StoreOffset reads the offsets of the name, shield and next item at once, so these must be placed
// before the call. `p` needs room for Size() bytes.
std::uint8_t* CollectedLineInfo2::WriteAt(std::uint8_t* p) { return detail::WriteLine(*this, p, detail::StoreOffset{}); }

// --- Areas -----------------------------------------------------------------

void CollectedPolyInfo2::InitFromFeature(const pkallData& r, const FeatureRules& rules,
                                         std::unique_ptr<CollectedTextInfo2>* nameOut) {
  kind = kKindArea;
  colour = rules.Colour(r.colour21);
  colour2 = rules.Colour(r.colour22);
  const bool point = fcInFamily(r.classCode, 0x40000000);
  flags = point ? (kAreaDrawn | kAreaPoint) : kAreaDrawn;
  // A colour23 of 5 clears the drawn bit, except in family 0x118A0000; the point bit is kept.
  if (r.colour23 == 5 && !fcInFamily(r.classCode, 0x118A0000)) flags &= static_cast<std::uint8_t>(~kAreaDrawn);
  classCode = r.classCode;
  sortKey = r.priority;
  if (nameOut) {
    nameOut->reset();
    if (HasText(r)) {
      *nameOut = MakeName(r, this, r.priority, 0x80);
      name = nameOut->get();
    }
  }
}

void CollectedPolyInfo2::SetPoints(const std::uint8_t* xy, std::size_t count) {
  points.assign(xy, xy + 2 * count);
  pointCount = static_cast<std::uint16_t>(count);
}

void CollectedPolyInfo2::TakeSecondary(const pkallData& r, const FeatureRules& rules,
                                       std::unique_ptr<CollectedTextInfo2>* made) {
  if (made) made->reset();
  if (r.kind != kSymArea) return;
  // A second symbol of this family replaces the first colour. Any other area symbol sets the
  // second colour and the outline flag.
  if (fcInFamily(r.classCode, 0x11840000)) {
    colour = rules.Colour(r.colour21);
  } else {
    colour2 = rules.Colour(r.colour21);
    flags |= kAreaOutline;
  }
}

std::size_t CollectedPolyInfo2::Write(Bytes& out) { return Append(*this, out); }

std::size_t CollectedPolyInfo2::Size() { return detail::AreaSize(*this); }

std::uint8_t* CollectedPolyInfo2::WriteAt(std::uint8_t* p) { return detail::WriteArea(*this, p, detail::StoreOffset{}); }

// --- Texts -----------------------------------------------------------------

void CollectedTextInfo2::Init(const pkallData& r, const FeatureRules& rules) {
  // The rank comes from the feature's own class, before family 0x40000000 is stored under the code
  // 0x08870400.
  const int rank = LabelRank(r.classCode);
  classByte = LabelClassBits(rank);
  classCode = fcInFamily(r.classCode, 0x40000000) ? 0x08870400 : r.classCode;
  kind = kKindLabel;
  colour = rules.Colour(r.kind == kSymText ? r.colour22 : r.colour21);
  colour2 = 0;
  flags = 0;
  sortKey = rank;
  CopyLines(r);
}

void CollectedTextInfo2::TakeSecondary(const pkallData& r, const FeatureRules&, std::unique_ptr<CollectedTextInfo2>* made) {
  if (made) made->reset();
  // A label is only a fallback for a feature without texts of its own; it is cut at the first line
  // break.
  if (r.kind == kSymText && r.label && lines.empty()) {
    std::string s(r.label);
    AddLine(s.substr(0, s.find_first_of("\r\n")));
  }
}

void CollectedTextInfo2::CopyLines(const pkallData& r) {
  for (const std::string& s : FeatureTexts(r)) {
    if (lines.size() >= kMaxTextLines) break;
    // Without a line break the search gives npos, the largest value, so the length limit decides.
    // An empty text is kept as an empty line here, whereas AddLine drops it.
    lines.push_back(s.substr(0, std::min(s.find_first_of("\r\n"), kMaxLineLength)));
  }
}

void CollectedTextInfo2::AddLine(const std::string& line) {
  if (line.empty() || lines.size() >= kMaxTextLines) return;
  lines.push_back(line.substr(0, kMaxLineLength));
}

void CollectedTextInfo2::AddReferrer(CollectedVectorInfo2* item) {
  // Referrers past the limit are dropped without notice.
  if (referrers.size() < kMaxReferrers) referrers.push_back(item);
}

const std::string& CollectedTextInfo2::FirstLine() const {
  static const std::string kEmpty;
  return lines.empty() ? kEmpty : lines.front();
}

bool CollectedTextInfo2::Matches(const CollectedTextInfo2& o) const {
  const std::string& a = FirstLine();
  const std::string& b = o.FirstLine();
  // A cheap test on the first line's length and first character, ahead of the comparison of all
  // lines.
  if (a.size() != b.size() || (!a.empty() && a[0] != b[0])) return false;
  // The count has five bits, so at most 31 fit; 30 or fewer leaves room for the referrer that
  // sharing would add.
  return classCode == o.classCode && sortKey == o.sortKey && colour2 == o.colour2 && flags == o.flags &&
         lines == o.lines && referrers.size() <= 30;
}

// Call it when all referrers are in: the first call puts their count in the class byte, and a
// count that isn't zero is not renewed. With 3 referrers 0x40 becomes 0x43, and with the single
// line "Elm" the size is 12 + 6 + 4 = 22.
std::size_t CollectedTextInfo2::Size() { return detail::TextSize(*this); }

std::size_t CollectedTextInfo2::Write(Bytes& out) { return Append(*this, out); }

std::uint8_t* CollectedTextInfo2::WriteAt(std::uint8_t* p) { return detail::WriteText(*this, p, detail::StoreOffset{}); }

CollectedTextInfo2* ShareText(std::vector<std::unique_ptr<CollectedTextInfo2>>& texts,
                              std::unique_ptr<CollectedTextInfo2> text) {
  // On a match the text passed in is destroyed on return and its referrers are not carried over.
  // The caller must point its items at the text returned and add them there.
  for (auto& t : texts)
    if (t->Matches(*text)) return t.get();
  texts.push_back(std::move(text));
  return texts.back().get();
}

// --- Shape points ----------------------------------------------------------

void CollectedShapePointInfo2::SetPoints(const geoPoint* p, std::size_t count) {
  points.assign(p, p + count);
  word = pointCount = static_cast<std::uint16_t>(count);
}

std::size_t CollectedShapePointInfo2::Write(Bytes& out) { return Append(*this, out); }

std::uint8_t* CollectedShapePointInfo2::WriteAt(std::uint8_t* p) {
  p[0] = kind;
  p[1] = colour;
  // The next item's offset must be set by now. The end mark is added to it as 1, and without a
  // next item the field is 0 whatever the mark.
  platform::PutBE16(p + 2, next ? static_cast<std::uint16_t>(next->offset + (endMark ? 1 : 0)) : 0);
  platform::PutBE16(p + 4, static_cast<std::uint16_t>(points.size()));
  p += 6;
  // Points keep their full 32-bit coordinates, not grid bytes, so the item takes 6 bytes plus 8
  // per point: 30 for three points.
  for (const geoPoint& pt : points) {
    platform::PutBE32(p, pt.x);
    platform::PutBE32(p + 4, pt.y);
    p += 8;
  }
  return p;
}

}  // namespace cmap
