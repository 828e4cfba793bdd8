// ztData: data drivers and data connections (data sources).
//
// A host registers the drivers it offers by name (dataRegisterDriver);
// dataCreateDriver makes one. A driver creates data connections; the host
// map and the export code use a connection through the operations below, in
// the order of their virtual slots. Answers are 0 for success; the base
// class answers kZtDataNotSupported from every slot, so a connection
// implements only what it offers.
//
// Query record and result record: the caller owns both. The caller sets the
// query's kind, level, rectangle, state and key and points `result` at a
// result record with room for `pointCapacity` points; each successful
// NextItem fills the result record with one feature. Pointers that a
// connection writes into the result record (names) stay valid until the
// next NextItem or EndQuery.
#pragma once

#include <cstdint>
#include <functional>

#include "geo/point.h"
#include "ztfc/ztfc.h"
#include "ztparam/ztparam.h"

inline constexpr int kZtDataNotSupported = -1;

// A parameter record of the get and set operations: the name and a value
// word. Get writes the value and answers 0 when the parameter exists; what
// the word holds (a number, or a pointer that the answering object keeps)
// depends on the parameter.
struct ztDataParameter {
  const char* name;      // word 0
  std::uintptr_t value;  // word 1
};

// "ZTS.DataDriver.ParameterDefinitions" of a driver: the value is a pointer
// to a ztParameterDefinitionList that the driver keeps.
inline constexpr char kZtParameterDefinitions[] = "ZTS.DataDriver.ParameterDefinitions";

struct ztParameterDefinition {
  const char* name;
  std::uint8_t carry;  // non-zero: carry the parameter over to a recreated source
};

struct ztParameterDefinitionList {
  const ztParameterDefinition* first;
  std::int32_t count;
};

inline constexpr int kZtMaxFeatureNames = 10;

// One feature as a connection delivers it.
struct ztFeatureRecord {
  std::int32_t kind;        // 10 line, 12 area, ...
  std::uint32_t classCode;  // feature class code
  std::uint32_t item;       // an item counter, where the connection keeps one
  std::uint32_t flags;
  std::uint32_t id[2];      // the identifier pair
  std::int32_t nameCount;   // names[0 .. nameCount) are valid
  const char* names[kZtMaxFeatureNames];
  geoPoint* points;           // the caller's array
  std::int32_t pointCapacity; // its room, in points
  std::int32_t pointCount;    // points written
};

struct ztQuery {
  std::int32_t kind;
  std::int32_t level;  // -1 in an empty record
  geoRect rect;
  std::int32_t state;
  char key[32];
  ztFeatureRecord* result;
};

class ztDataConnection {
 public:
  virtual ~ztDataConnection();                                             // 1
  virtual int GetParameter(ztDataParameter* param);                        // 2
  virtual int SetParameter(ztDataParameter* param);                        // 3
  virtual int BeginQuery(ztQuery* query, ztFilter filter, ParameterSet* params);  // 4
  virtual int NextItem(std::int32_t reserved);                             // 5
  virtual int Slot6();                                                     // 6
  virtual int EndQuery(std::int32_t reserved);                             // 7
  virtual int Slot8();                                                     // 8
  virtual int Slot9();                                                     // 9
  virtual int Slot10();                                                    // 10
  virtual int Slot11();                                                    // 11
  virtual int Slot12();                                                    // 12
  virtual int Slot13();                                                    // 13
  virtual int GetName(char* buffer, std::int32_t length);                  // 14
  virtual int SetName(const char* name);                                   // 15
  virtual int SetEnabled(std::uint8_t flag);                               // 16
  virtual int GetEnabled(std::uint8_t* flag);                              // 17
  virtual int SetFlag2(std::uint8_t flag);                                 // 18
  virtual int GetFlag2(std::uint8_t* flag);                                // 19
  virtual int SetFlag3(std::uint8_t flag);                                 // 20
  virtual int GetFlag3(std::uint8_t* flag);                                // 21
  virtual int SetFlag4(std::uint8_t flag);                                 // 22
  virtual int GetFlag4(std::uint8_t* flag);                                // 23
  virtual int SetFlag5(std::uint8_t flag);                                 // 24
  virtual int GetFlag5(std::uint8_t* flag);                                // 25
  virtual int SetFlag6(std::uint8_t flag);                                 // 26
  virtual int GetFlag6(std::uint8_t* flag);                                // 27
  virtual int Slot28();                                                    // 28
  virtual int Slot29();                                                    // 29
  virtual int Slot30();                                                    // 30

 protected:
  ztDataConnection() = default;
};

class ztDataDriver {
 public:
  virtual ~ztDataDriver();
  // Answers 0 and writes the value when the driver has the parameter.
  virtual int GetParameter(ztDataParameter* param) = 0;
  // Makes a data source from the parameter set (the two further arguments
  // are 0); 0 with the new source in *out (the caller deletes it), or a
  // failure with *out untouched.
  virtual int CreateDataSource(ztDataConnection** out, ParameterSet* params, std::int32_t reserved1,
                               std::int32_t reserved2) = 0;

 protected:
  ztDataDriver() = default;
};

using ztDriverFactory = std::function<ztDataDriver*()>;

// Registers (or replaces) the factory of a driver name; -1 for a null name
// or an empty factory.
int dataRegisterDriver(const char* name, ztDriverFactory factory);

// Forgets a driver name; -1 when it was not registered.
int dataUnregisterDriver(const char* name);

// Makes the driver registered under name (exact match; libraryName is the
// module a host would load it from and is not consulted). 0 with the new
// driver in *out (the caller deletes it); otherwise -1 and *out is null.
int dataCreateDriver(ztDataDriver** out, const char* name, const char* libraryName, void* reserved);
