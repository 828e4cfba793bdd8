// CKelvoExport_DataConnection: the data connection through which the host
// draws the selected export areas. Queried, it yields every area of the
// CKelvoExport_MapDrawData it serves, one per NextItem, as a feature record:
// kind 10, the area's class, names 0 and 1 (nameCount: the area's texts, at
// most kZtMaxFeatureNames; a text an area does not hold is ""), the five
// points of its rectangle, and the index value in the second word of the
// identifier pair (id[0] 0, item and flags 0). It ignores the query's area,
// level, filter and parameter set.
//
// Slots (ztDataConnection's order): 4 BeginQuery, 5 NextItem, 7 EndQuery,
// 14 GetName, 15 SetName, 16-27 the six flags as set/get pairs (flag 1 is
// the open flag), 30 answers 0; 6, 8-13, 28 and 29 answer -1 (the base's).
//
// Answers: 0; -1 (a null buffer or flag out); -6 (an unknown or null
// parameter name); -8 (a query without a result record); -9 (no area left);
// -14 (not open, or no query running).
#pragma once

#include <cstdint>
#include <string>

#include "export/dataobjects/mapdrawdata.h"
#include "ztdata/ztdata.h"

class CKelvoExport_DataConnection : public ztDataConnection {
 public:
  static constexpr char kDefaultName[] = "KelvoExportDataConnection";
  static constexpr std::size_t kMaxName = 511;
  static constexpr std::size_t kMaxUsageText = 256;
  enum : int {
    kOk = 0,
    kNotSupported = -1,
    kBadParameter = -6,
    kNoResult = -8,
    kNoMore = -9,
    kNotOpen = -14,
  };

  // Serves `areas` (not owned; it must outlive the connection).
  explicit CKelvoExport_DataConnection(const CKelvoExport_MapDrawData* areas);
  ~CKelvoExport_DataConnection() override;

  // Get: "ZTS.DataDriver.DataType" and "ZTS.DataDriver.DataUsage" give a
  // pointer to the decimal text the connection keeps, the ".Value" forms
  // the numbers; names compared without regard to case.
  int GetParameter(ztDataParameter* param) override;
  // Set: the two ".Value" forms take the number (and its "%d" text);
  // "ZTS.DataDriver.DataUsage" takes a pointer to a text (null: empty), kept
  // to 256 characters, whose decimal value (clamped to 32 bits) becomes the
  // number. Anything else, "ZTS.DataDriver.DataType" too, -6.
  int SetParameter(ztDataParameter* param) override;
  // Starts at the first area; keeps the query (its result record receives
  // the areas). -14 when not open.
  int BeginQuery(ztQuery* query, ztFilter filter, ParameterSet* params) override;
  // The next area into the query's result record: at most the record's
  // pointCapacity points, pointCount the number written. -9 past the last
  // area, until the next BeginQuery.
  int NextItem(std::int32_t reserved) override;
  // Forgets the query. -14 when not open.
  int EndQuery(std::int32_t reserved) override;
  // At most length - 1 characters (and at most 511), terminated.
  int GetName(char* buffer, std::int32_t length) override;
  // At most 511 characters; null empties the name.
  int SetName(const char* name) override;
  int SetEnabled(std::uint8_t flag) override { return Set(0, flag); }
  int GetEnabled(std::uint8_t* flag) override { return Get(0, flag); }
  int SetFlag2(std::uint8_t flag) override { return Set(1, flag); }
  int GetFlag2(std::uint8_t* flag) override { return Get(1, flag); }
  int SetFlag3(std::uint8_t flag) override { return Set(2, flag); }
  int GetFlag3(std::uint8_t* flag) override { return Get(2, flag); }
  int SetFlag4(std::uint8_t flag) override { return Set(3, flag); }
  int GetFlag4(std::uint8_t* flag) override { return Get(3, flag); }
  int SetFlag5(std::uint8_t flag) override { return Set(4, flag); }
  int GetFlag5(std::uint8_t* flag) override { return Get(4, flag); }
  int SetFlag6(std::uint8_t flag) override { return Set(5, flag); }
  int GetFlag6(std::uint8_t* flag) override { return Get(5, flag); }
  int Slot30() override { return kOk; }

  const CKelvoExport_MapDrawData* Areas() const { return areas_; }

 private:
  int Set(int which, std::uint8_t flag) {
    flags_[which] = flag;
    return kOk;
  }
  int Get(int which, std::uint8_t* flag) const {
    if (flag == nullptr) return kNotSupported;
    *flag = flags_[which];
    return kOk;
  }
  bool Open() const { return flags_[0] != 0; }

  const CKelvoExport_MapDrawData* areas_;
  std::string name_ = kDefaultName;
  std::uint8_t flags_[6] = {1, 0, 0, 0, 0, 0};
  std::int32_t cursor_ = 0;
  ztQuery* query_ = nullptr;
  std::int32_t dataType_ = 0, dataUsage_ = 0;
  std::string dataTypeText_ = "0", dataUsageText_ = "0";
};
