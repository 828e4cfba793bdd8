// SelectionGridDataConnection: the data connection that shows a latitude /
// longitude grid on the host map, over which the user picks the areas to
// export, and that turns the picked rectangles into grid cells.
//
// Queried for an area, it yields the grid's lines (kind 10, two points each)
// one per NextItem; with selected rectangles only the lines within them. In
// rectangle mode (the query's parameter set holds
// "ZTS.DataDriver.SelectionGridDataConnection.Mode.Rect") it yields the grid
// cells covering the area instead (kind 12, five points, closed), only
// those strictly inside a selected rectangle when any are held. Every item
// has the feature class kGridClass.
//
// The spacing s in geoPoint units is trunc(minutes x 0.0166666666 x 2^23):
// 7.5 minutes give 1048575 units, not 1048576. Rounding a coordinate down
// gives n - (n mod s), up n - (n mod s) + s (also for a multiple of s).
// Positions are walked in 64 bits, and cells are made as they are asked
// for, so every query ends and none holds more than one cell.
//
// A query area whose west x lies east of its east x crosses the 180th
// meridian and is answered in two parts: (0x26000000, y1, x2, y2) first,
// then (x1, y1, 0xD9FFFFFF, y2); the turn to the second part answers 0
// without an item (the result's point count is 0).
//
// Answers: 0, or -1 (not supported, no room for the points, a null output, a
// level outside the range), -6 (an unknown or null parameter name), -8 (no
// query or result record), -9 (no more items), -10 (query kinds 2 and 3),
// -14 (the connection is disabled).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "geo/point.h"
#include "ztdata/ztdata.h"

class SelectionGridDataConnection : public ztDataConnection {
 public:
  static constexpr std::uint32_t kGridClass = 0x11101431;
  static constexpr std::int32_t kLineKind = 10;
  static constexpr std::int32_t kAreaKind = 12;
  static constexpr std::size_t kMaxName = 511;
  // The data type and usage texts: at most 255 bytes and their zero.
  static constexpr std::size_t kMaxText = 255;
  static constexpr std::size_t kMaxRects = 20;
  static constexpr double kDefaultSpacing = 7.5;  // minutes
  static constexpr char kModeRect[] = "ZTS.DataDriver.SelectionGridDataConnection.Mode.Rect";
  static constexpr char kInflateMbr[] = "ZTS.DataDriver.SelectionGridDataConnection.Mode.Rect.InflateMBR";

  enum : int {
    kOk = 0,
    kNotSupported = -1,
    kNoConnection = -4,
    kBadParameter = -6,
    kNoQuery = -8,
    kNoMore = -9,
    kKindNotAnswered = -10,
    kDisabled = -14,
  };

  SelectionGridDataConnection();
  ~SelectionGridDataConnection() override;

  // The spacing's units for a spacing in minutes; 0 when it has none (zero,
  // negative, not a number, or more than 32 bits of units).
  static std::uint32_t UnitsOf(double minutes);
  static std::uint64_t RoundDown(std::uint64_t n, std::uint64_t s) { return n - n % s; }
  static std::uint64_t RoundUp(std::uint64_t n, std::uint64_t s) { return n - n % s + s; }

  // Sets the spacing in minutes; refuses (false, the spacing unchanged) one
  // whose units would be 0.
  bool SetSpacing(double minutes);
  double Spacing() const { return spacing_; }
  std::uint32_t Step() const { return step_; }
  // The levels queries are answered at (0 to 30 after construction).
  void SetLevelRange(std::int32_t lowest, std::int32_t highest);
  // Adds a selected rectangle (x1 west, y1 north, x2 east, y2 south); false
  // when 20 are held.
  bool AddRect(const geoRect& rect);
  void RemoveAllRects() { rects_.clear(); }
  const std::vector<geoRect>& Rects() const { return rects_; }

  // ztDataConnection, in slot order.
  int GetParameter(ztDataParameter* param) override;                       // 2
  int SetParameter(ztDataParameter* param) override;                       // 3
  int BeginQuery(ztQuery* query, ztFilter filter, ParameterSet* params) override;  // 4
  int NextItem(std::int32_t reserved) override;                            // 5
  int EndQuery(std::int32_t reserved) override;                            // 7
  int GetName(char* buffer, std::int32_t length) override;                 // 14
  int SetName(const char* name) override;                                  // 15
  int SetEnabled(std::uint8_t flag) override { return Set(0, flag); }      // 16
  int GetEnabled(std::uint8_t* flag) override { return Get(0, flag); }     // 17
  int SetFlag2(std::uint8_t flag) override { return Set(1, flag); }
  int GetFlag2(std::uint8_t* flag) override { return Get(1, flag); }
  int SetFlag3(std::uint8_t flag) override { return Set(2, flag); }
  int GetFlag3(std::uint8_t* flag) override { return Get(2, flag); }
  int SetFlag4(std::uint8_t flag) override { return Set(3, flag); }
  int GetFlag4(std::uint8_t* flag) override { return Get(3, flag); }
  int SetFlag5(std::uint8_t flag) override { return Set(4, flag); }
  int GetFlag5(std::uint8_t* flag) override { return Get(4, flag); }
  int SetFlag6(std::uint8_t flag) override { return Set(5, flag); }
  int GetFlag6(std::uint8_t* flag) override { return Get(5, flag); }     // 27
  int Slot30() override { return kOk; }                                    // 30

 private:
  // One part of the query area, in 64 bits.
  struct Part {
    std::uint64_t x1, y1, x2, y2;
  };
  int Set(int which, std::uint8_t flag) {
    flags_[which] = flag;
    return kOk;
  }
  int Get(int which, std::uint8_t* flag) const {
    if (flag == nullptr) return kNotSupported;
    *flag = flags_[which];
    return kOk;
  }
  void ResetLines();
  // The next line of the current part into (a, b); false when the part is
  // finished.
  bool NextLine(geoPoint* a, geoPoint* b);
  // The next cell's north-west corner; false after the last.
  bool NextCell(std::uint64_t* x, std::uint64_t* y);
  void StartCells();
  bool CellInRect(std::uint64_t x, std::uint64_t y, const geoRect& r) const;
  bool Write(std::int32_t kind, std::uint32_t item, const geoPoint* points, std::int32_t count);

  std::string name_;
  std::uint8_t flags_[6] = {1, 0, 0, 0, 0, 0};
  std::uint32_t dataType_ = 0, dataUsage_ = 0;
  std::string dataTypeText_, dataUsageText_;
  std::int32_t lowest_ = 0, highest_ = 30;
  double spacing_ = kDefaultSpacing;
  std::uint32_t step_ = 0;
  std::vector<geoRect> rects_;

  // The query under way.
  ztQuery* query_ = nullptr;
  std::vector<Part> parts_;
  std::size_t part_ = 0;
  bool rectMode_ = false;
  // Grid mode: the current selected rectangle, and where the lines are.
  std::size_t rect_ = 0;
  enum class Phase { kVertical, kHorizontal } phase_ = Phase::kVertical;
  bool started_ = false;  // a position of the current phase has been taken
  std::uint64_t at_ = 0;
  std::uint32_t counter_ = 0;
  // Rectangle mode: the next cell to look at, and the last cell of the part.
  std::uint64_t cellX_ = 0, cellY_ = 0, lastX_ = 0, firstY_ = 0, lastY_ = 0;
};
