// The items of a vector map piece record ('VT') as the serializer collects
// them: lines (kinds 3 and 10), areas (4), texts (128 point labels, 130
// names, 131 road shields) and shape-point stretches (65). Each item knows
// its size and appends its own bytes; offsets between items are filled in
// when the piece is laid out (cmapwriter.h).
//
// Everything is big-endian except the shield offset after a line's points,
// which the map library reads little-endian.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "geo/point.h"
#include "ztsym/ztsym.h"

namespace cmap {

using Bytes = std::vector<std::uint8_t>;

// Item kinds.
inline constexpr std::uint8_t kKindLine = 3;
inline constexpr std::uint8_t kKindArea = 4;
inline constexpr std::uint8_t kKindJoined = 10;
inline constexpr std::uint8_t kKindShapePoints = 65;
inline constexpr std::uint8_t kKindLabel = 128;
inline constexpr std::uint8_t kKindName = 130;
inline constexpr std::uint8_t kKindShield = 131;

// Line flags (byte 3).
inline constexpr std::uint8_t kLineCasing = 0x01;
inline constexpr std::uint8_t kLineLink = 0x08;
inline constexpr std::uint8_t kLineRanges = 0x10;
inline constexpr std::uint8_t kLineRanges32 = 0x20;
inline constexpr std::uint8_t kLineShield = 0x80;
// Area flags.
inline constexpr std::uint8_t kAreaDrawn = 0x01;
inline constexpr std::uint8_t kAreaOutline = 0x02;
inline constexpr std::uint8_t kAreaPoint = 0x04;

inline constexpr int kMaxRanges = 64;
inline constexpr int kMaxReferrers = 31;
inline constexpr std::size_t kMaxLineLength = 255;
inline constexpr std::size_t kMaxTextLines = 255;

// The host-dependent rules an item needs when it is made from a picked
// feature: the palette index of a 24-bit colour and the line-flag setting.
struct FeatureRules {
  std::function<std::uint8_t(std::uint32_t rgb)> colour;
  std::int32_t lineFlagSetting = 1;
  std::uint8_t Colour(std::uint32_t rgb) const { return colour ? colour(rgb) : 0; }
};

// Line flags 0x02 and 0x04 of a class under the line-flag setting.
std::uint8_t LineFlagBits(std::uint32_t classCode, std::int32_t setting);
// A road's shield style (1 to 3), 0 when its class has none.
std::uint8_t ShieldStyle(std::uint32_t classCode);
// The rank of a point label (1, 2 or 4) and its text class bits.
int LabelRank(std::uint32_t classCode);
std::uint8_t LabelClassBits(int rank);

// A piece's grid: 0..255 across the piece rectangle, y 0 at the north.
struct PieceGrid {
  geoRect box{};
  // round((v - min) x 255 / (max - min)), half up, clamped to 0..255; a
  // piece of zero width or height gives 0.
  std::uint8_t X(std::uint32_t x) const;
  std::uint8_t Y(std::uint32_t y) const;
};

class CollectedTextInfo2;

// The base of every collected item: the four leading bytes and the fields
// the serializer sorts and lays out by.
class CollectedVectorInfo2 {
 public:
  enum WriteMode : std::int32_t { kModeNone = 0, kModeLine = 1, kModeArea = 2, kModeText = 3, kModeShapePoints = 4 };
  // The class an item was made as. The layout writes lines, areas and texts
  // from its loops without a virtual call, by this tag (the four derived
  // classes are final, so the tag names the whole type).
  enum class Class : std::uint8_t { kOther, kLine, kArea, kText, kShapePoints };

  CollectedVectorInfo2() = default;
  CollectedVectorInfo2(const CollectedVectorInfo2&) = delete;
  CollectedVectorInfo2& operator=(const CollectedVectorInfo2&) = delete;
  virtual ~CollectedVectorInfo2() = default;

  // Label set-up from a picked feature (texts only).
  virtual void Init(const pkallData& /*record*/, const FeatureRules& /*rules*/) {}
  // A further primitive of the same feature. A line may hand back a new
  // shield text through `made`.
  virtual void TakeSecondary(const pkallData& /*record*/, const FeatureRules& /*rules*/,
                             std::unique_ptr<CollectedTextInfo2>* /*made*/) {}
  // Appends the item; returns the bytes written.
  virtual std::size_t Write(Bytes& out);
  virtual std::size_t Size();
  // Writes the item's Size() bytes at `p`, where the caller has made room
  // for them (the piece layout sizes the whole record first and writes
  // every item in place); returns the end.
  virtual std::uint8_t* WriteAt(std::uint8_t* p);
  virtual void SetNext(CollectedVectorInfo2* /*next*/) {}
  virtual void SetEnd() {}
  virtual bool IsLine() const { return false; }
  virtual bool IsArea() const { return false; }
  virtual bool IsText() const { return false; }
  Class ItemClass() const { return class_; }

  std::uint8_t kind = 0;
  std::uint8_t colour = 0;
  std::uint8_t colour2 = 0;
  std::uint8_t flags = 0;  // texts: the style
  std::uint16_t word = 0;  // shape points: the point count
  std::uint32_t classCode = 0;
  std::uint8_t box[4] = {0, 0, 0, 0};  // texts: anchor x, y in the first two
  std::uint16_t pointCount = 0;
  std::int32_t sortKey = 0;  // draw priority, or text rank
  std::uint8_t open = 0;
  std::int32_t writeMode = kModeNone;
  std::uint16_t offset = 0;  // in the piece record, once laid out

 protected:
  explicit CollectedVectorInfo2(Class c) : class_(c) {}

 private:
  Class class_ = Class::kOther;
};

class CollectedLineInfo2 final : public CollectedVectorInfo2 {
 public:
  CollectedLineInfo2() : CollectedVectorInfo2(Class::kLine) { writeMode = kModeLine; }

  // Kind 3 from a line primitive; with text, `name` receives its name text.
  void InitFromFeature(const pkallData& record, const FeatureRules& rules, std::unique_ptr<CollectedTextInfo2>* name);
  void SetPoints(const std::uint8_t* xy, std::size_t count);
  // The feature's first text equals the name's first line, and the classes agree.
  bool SameName(const pkallData& record) const;
  // Appends a piece whose first point is this line's last; false when refused.
  bool Join(const std::uint8_t* xy, std::size_t count, const std::int32_t values[4]);

  void TakeSecondary(const pkallData& record, const FeatureRules& rules,
                     std::unique_ptr<CollectedTextInfo2>* made) override;
  std::size_t Write(Bytes& out) override;
  std::size_t Size() override;
  std::uint8_t* WriteAt(std::uint8_t* p) override;
  void SetNext(CollectedVectorInfo2* next) override;
  void SetEnd() override { endMark = 1; }
  bool IsLine() const override { return true; }

  // An address range: four values and the point at which it begins.
  struct AddressRange {
    std::int32_t values[4] = {0, 0, 0, 0};
    std::uint16_t start = 0;
  };
  // Range i (0 the feature's own); a range counted but never stored reads
  // as zeros.
  AddressRange Range(std::size_t i) const;

  // The fields the layout reads come first, so that a line is a few cache
  // lines that a piece of hundreds of them walks quickly: its first range is
  // kept here and only the ranges that joins add live apart.
  std::vector<std::uint8_t> points;  // x, y pairs on the piece grid
  CollectedTextInfo2* name = nullptr;
  CollectedTextInfo2* shield = nullptr;
  CollectedVectorInfo2* next = nullptr;
  std::uint16_t rangeCount = 1;
  std::uint8_t endMark = 0;
  AddressRange firstRange;                  // range 0, the feature's own values
  std::vector<AddressRange> joinedRanges;   // ranges 1 .. rangeCount - 1
  std::uint32_t featureClass = 0;
  std::uint32_t width = 0;
  geoPoint firstPoint{}, lastPoint{};
};

class CollectedPolyInfo2 final : public CollectedVectorInfo2 {
 public:
  CollectedPolyInfo2() : CollectedVectorInfo2(Class::kArea) { writeMode = kModeArea; }

  void InitFromFeature(const pkallData& record, const FeatureRules& rules, std::unique_ptr<CollectedTextInfo2>* name);
  void SetPoints(const std::uint8_t* xy, std::size_t count);

  void TakeSecondary(const pkallData& record, const FeatureRules& rules,
                     std::unique_ptr<CollectedTextInfo2>* made) override;
  std::size_t Write(Bytes& out) override;
  std::size_t Size() override;
  std::uint8_t* WriteAt(std::uint8_t* p) override;
  bool IsArea() const override { return true; }

  std::vector<std::uint8_t> points;
  CollectedTextInfo2* name = nullptr;
};

class CollectedTextInfo2 final : public CollectedVectorInfo2 {
 public:
  CollectedTextInfo2() : CollectedVectorInfo2(Class::kText) { writeMode = kModeText; }

  // Point label set-up: kind 128, class bits by rank, colour, lines.
  void Init(const pkallData& record, const FeatureRules& rules) override;
  void TakeSecondary(const pkallData& record, const FeatureRules& rules,
                     std::unique_ptr<CollectedTextInfo2>* made) override;
  std::size_t Write(Bytes& out) override;
  std::size_t Size() override;
  std::uint8_t* WriteAt(std::uint8_t* p) override;
  bool IsText() const override { return true; }

  // Each zero-separated text of the feature up to its first CR or LF, cut at 255.
  void CopyLines(const pkallData& record);
  // A non-empty string, cut at 255, as one more line.
  void AddLine(const std::string& line);
  void SetAnchor(std::uint8_t x, std::uint8_t y) {
    box[0] = x;
    box[1] = y;
  }
  void AddReferrer(CollectedVectorInfo2* item);
  // The same text for sharing within a group.
  bool Matches(const CollectedTextInfo2& other) const;
  const std::string& FirstLine() const;

  std::uint8_t classByte = 0;  // bits 6-7 text class, 0-4 the referrer count
  std::vector<std::string> lines;
  std::vector<CollectedVectorInfo2*> referrers;
};

class CollectedShapePointInfo2 final : public CollectedVectorInfo2 {
 public:
  CollectedShapePointInfo2() : CollectedVectorInfo2(Class::kShapePoints) {
    writeMode = kModeShapePoints;
    kind = kKindShapePoints;
  }
  void SetPoints(const geoPoint* p, std::size_t count);

  std::size_t Write(Bytes& out) override;
  std::size_t Size() override { return 6 + 8 * points.size(); }
  std::uint8_t* WriteAt(std::uint8_t* p) override;
  void SetNext(CollectedVectorInfo2* n) override { next = n; }
  void SetEnd() override { endMark = 1; }

  std::vector<geoPoint> points;
  CollectedVectorInfo2* next = nullptr;
  std::uint8_t endMark = 0;
};

// Text sharing within a group: the text of `texts` that `text` matches, or
// `text` itself appended to the list. A matched new text is dropped.
CollectedTextInfo2* ShareText(std::vector<std::unique_ptr<CollectedTextInfo2>>& texts,
                              std::unique_ptr<CollectedTextInfo2> text);

}  // namespace cmap
