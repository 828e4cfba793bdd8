// The areas' data connection: parameters, the query over the areas, names
// and flags.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "export/dataobjects/dataconnection.h"
#include "service_fake.h"

namespace {

// Drives the data connection the way a host would: parameters are set and read by name, a query is
// begun and stepped through item by item, and names and flags are stored and read back. Calls
// answer 0 or a negative code, and the codes are part of what is checked. During a query the
// connection writes each area into a record and a point array that the caller owns, so the fixture
// keeps both alive and fills the points with a pattern that shows stray writes. The connection
// works on a list of areas it is given by pointer.
constexpr geoRect kA{100, 200, 300, 400};
constexpr geoRect kB{5000, 6000, 7000, 8000};

std::string Lower(std::string s) {
  // The character goes through unsigned char because tolower is undefined for negative values
  // other than EOF.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}
std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

int Get(CKelvoExport_DataConnection& c, const std::string& name, std::uintptr_t* value) {
  // The odd start value lets a test see whether a failing call left the parameter alone; it is
  // handed back whatever the result.
  ztDataParameter p{name.c_str(), 0xDEAD};
  const int r = c.GetParameter(&p);
  *value = p.value;
  return r;
}
int Set(CKelvoExport_DataConnection& c, const std::string& name, std::uintptr_t value) {
  ztDataParameter p{name.c_str(), value};
  return c.SetParameter(&p);
}
// For the text parameters the value carries a pointer to characters. They are copied into a string
// at once, so later calls on the connection cannot change what the test compares.
std::string GetText(CKelvoExport_DataConnection& c, const std::string& name) {
  std::uintptr_t v = 0;
  EXPECT_EQ(Get(c, name, &v), 0) << name;
  return reinterpret_cast<const char*>(v);
}

TEST(DataConnection, ParametersByNameInEitherCase) {
  CKelvoExport_MapDrawData areas;
  CKelvoExport_DataConnection c(&areas);
  // The plus turns each lambda into a plain function pointer; without it the three would have
  // different types and could not share one list.
  for (auto cased : {+[](std::string s) { return s; }, +[](std::string s) { return Lower(s); },
                     +[](std::string s) { return Upper(s); }}) {
    SCOPED_TRACE(cased("Case"));
    std::uintptr_t v = 0;
    // Both values are set before either is read, so a store shared by the two would show.
    EXPECT_EQ(Set(c, cased("ZTS.DataDriver.DataType.Value"), 12), 0);
    EXPECT_EQ(Set(c, cased("ZTS.DataDriver.DataUsage.Value"), 0x10000409), 0);
    ASSERT_EQ(Get(c, cased("ZTS.DataDriver.DataType.Value"), &v), 0);
    EXPECT_EQ(v, 12u);
    ASSERT_EQ(Get(c, cased("ZTS.DataDriver.DataUsage.Value"), &v), 0);
    EXPECT_EQ(v, 0x10000409u);
    // The text follows the number set through the other name: 0x10000409 is 268435456 + 1033 =
    // 268436489.
    EXPECT_EQ(GetText(c, cased("ZTS.DataDriver.DataType")), "12");
    EXPECT_EQ(GetText(c, cased("ZTS.DataDriver.DataUsage")), "268436489");
    const char usage[] = "77";
    // It works the other way too: a text set for the usage is parsed, and the number reads back as
    // 77.
    EXPECT_EQ(Set(c, cased("ZTS.DataDriver.DataUsage"), reinterpret_cast<std::uintptr_t>(usage)), 0);
    ASSERT_EQ(Get(c, cased("ZTS.DataDriver.DataUsage.Value"), &v), 0);
    EXPECT_EQ(v, 77u);
    // The type takes no text.
    EXPECT_EQ(Set(c, cased("ZTS.DataDriver.DataType"), reinterpret_cast<std::uintptr_t>(usage)), -6);
    // The refused call must not have changed anything, so the text is still that of the 12 set
    // above.
    EXPECT_EQ(GetText(c, cased("ZTS.DataDriver.DataType")), "12");
  }
  // Negative numbers keep their sign in the text.
  EXPECT_EQ(Set(c, "ZTS.DataDriver.DataType.Value", static_cast<std::uint32_t>(-5)), 0);
  // The value went in as the unsigned 4294967291; its low 32 bits are read as a signed number for
  // the text.
  EXPECT_EQ(GetText(c, "ZTS.DataDriver.DataType"), "-5");

  // Near misses of real names: one letter short, a trailing space, a bare prefix. Names have to
  // match in full, apart from case.
  const char* unknown[] = {"ZTS.DataDriver.DataType.Valu", "ZTS.DataDriver.DataUsage.Value ", "ZTS.DataDriver",
                           "", "ZTS.DataDriver.Vect.IndexFile"};
  for (const char* name : unknown) {
    std::uintptr_t v = 0;
    EXPECT_EQ(Get(c, name, &v), -6) << name;
    // A failing read leaves the caller's value as it was.
    EXPECT_EQ(v, 0xDEADu) << name;
    EXPECT_EQ(Set(c, name, 1), -6) << name;
  }
  ztDataParameter none{nullptr, 0};
  EXPECT_EQ(c.GetParameter(&none), -6);
  EXPECT_EQ(c.SetParameter(&none), -6);
  EXPECT_EQ(c.GetParameter(nullptr), -6);
  EXPECT_EQ(c.SetParameter(nullptr), -6);
}

TEST(DataConnection, UsageTextsAndTheirValues) {
  CKelvoExport_MapDrawData areas;
  CKelvoExport_DataConnection c(&areas);
  // The change from 8 to 9 after 256 characters shows where a longer text is cut.
  const std::string long256(256, '7'), long300 = std::string(256, '8') + std::string(44, '9');
  struct Case {
    const char* text;  // null: no text
    std::string kept;
    std::int32_t value;
  };
  // The text is kept as given, up to 256 characters, and the number is taken from its start:
  // blanks are skipped, "42abc" stops at the a, no digits give 0, and a number too large stops at
  // the 32-bit limit. The lowest value is written as a subtraction because 2147483648 does not fit
  // an int.
  const Case cases[] = {
      {"268436489", "268436489", 0x10000409},
      {"  42abc", "  42abc", 42},
      {"-7", "-7", -7},
      {"abc", "abc", 0},
      {"", "", 0},
      {nullptr, "", 0},
      {"99999999999", "99999999999", 2147483647},
      {"-99999999999", "-99999999999", -2147483647 - 1},
      {long256.c_str(), long256, 2147483647},
      {long300.c_str(), std::string(256, '8'), 2147483647},
  };
  for (const Case& k : cases) {
    ASSERT_EQ(Set(c, "ZTS.DataDriver.DataUsage", reinterpret_cast<std::uintptr_t>(k.text)), 0);
    EXPECT_EQ(GetText(c, "ZTS.DataDriver.DataUsage"), k.kept);
    std::uintptr_t v = 0;
    ASSERT_EQ(Get(c, "ZTS.DataDriver.DataUsage.Value", &v), 0);
    // The value is unsigned, so it is cut back to 32 signed bits before comparing; otherwise -7
    // could not match.
    EXPECT_EQ(static_cast<std::int32_t>(v), k.value) << (k.text ? k.text : "(null)");
  }
}

// Two areas, the second without texts and highlighted, and a caller's record with room for eight
// points. The record differs between the two items in texts, class and points, so anything left
// over from the first would show in the second.
class Query : public ::testing::Test {
 protected:
  void SetUp() override {
    ForgetAreaClasses();
    SetAreaClassService(&service_);
    areas_.AddArea(kA, "north", "N");
    areas_.AddArea(kB, nullptr, nullptr);
    areas_.Highlight(1);
    // The record only points at the vector's storage, so the vector must not grow while a query
    // uses it.
    result_.points = points_.data();
    result_.pointCapacity = static_cast<std::int32_t>(points_.size());
    query_.result = &result_;
  }
  void TearDown() override {
    SetAreaClassService(nullptr);
    ForgetAreaClasses();
  }
  StyleServiceFake service_;
  CKelvoExport_MapDrawData areas_;
  // Eight places are more than the five of a rectangle; the pattern marks places nothing was
  // written to.
  std::vector<geoPoint> points_ = std::vector<geoPoint>(8, geoPoint{0xEEEEEEEE, 0xEEEEEEEE});
  ztFeatureRecord result_{};
  ztQuery query_{};
  ParameterSet params_;
};

TEST_F(Query, EveryAreaOnceThenNoMoreUntilTheNextBegin) {
  CKelvoExport_DataConnection c(&areas_);
  EXPECT_EQ(c.NextItem(0), -14);  // no query
  ASSERT_EQ(c.BeginQuery(&query_, 0, &params_), 0);
  ASSERT_EQ(c.NextItem(0), 0);
  EXPECT_EQ(result_.kind, 10);
  EXPECT_EQ(result_.classCode, StyleServiceFake::Class(0));
  // The second half of the id carries the area's index value; the first half is 0 for both areas.
  EXPECT_EQ(result_.id[0], 0u);
  EXPECT_EQ(result_.id[1], 0u);
  ASSERT_EQ(result_.nameCount, 2);
  EXPECT_STREQ(result_.names[0], "north");
  EXPECT_STREQ(result_.names[1], "N");
  ASSERT_EQ(result_.pointCount, 5);
  const geoPoint ring[5] = {{100, 200}, {300, 200}, {300, 400}, {100, 400}, {100, 200}};
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(points_[static_cast<std::size_t>(i)] == ring[i]) << i;

  ASSERT_EQ(c.NextItem(0), 0);
  EXPECT_EQ(result_.classCode, StyleServiceFake::Class(1));  // highlighted
  EXPECT_EQ(result_.id[1], 1u);
  // The count falls from 2 to 0, so it has to be written anew for each item.
  EXPECT_EQ(result_.nameCount, 0);
  // The third point is the corner (xmax, ymax) of kB and has replaced the first area's (300, 400).
  EXPECT_TRUE(points_[2] == (geoPoint{7000, 8000}));
  EXPECT_EQ(c.NextItem(0), -9);
  // Asking again after the end repeats -9; the query does not wrap round to the first area.
  EXPECT_EQ(c.NextItem(0), -9);

  // A new query starts from the first area again.
  ASSERT_EQ(c.BeginQuery(&query_, 0, &params_), 0);
  ASSERT_EQ(c.NextItem(0), 0);
  EXPECT_EQ(result_.id[1], 0u);
  EXPECT_EQ(c.EndQuery(0), 0);
  // After the end of the query the answer is -14, no query, and no longer -9, no more areas.
  EXPECT_EQ(c.NextItem(0), -14);

  // A query without a result record gets nothing written anywhere.
  ztQuery bare{};
  ASSERT_EQ(c.BeginQuery(&bare, 0, &params_), 0);
  EXPECT_EQ(c.NextItem(0), -8);
  // Nor does an empty list.
  CKelvoExport_MapDrawData none;
  CKelvoExport_DataConnection empty(&none);
  ASSERT_EQ(empty.BeginQuery(&query_, 0, &params_), 0);
  EXPECT_EQ(empty.NextItem(0), -9);
}

TEST_F(Query, AClosedConnectionAnswersMinus14) {
  CKelvoExport_DataConnection c(&areas_);
  ASSERT_EQ(c.BeginQuery(&query_, 0, &params_), 0);
  // The first flag doubles as the open state: 0 closes the connection.
  ASSERT_EQ(c.SetEnabled(0), 0);
  EXPECT_EQ(c.NextItem(0), -14);
  EXPECT_EQ(c.BeginQuery(&query_, 0, &params_), -14);
  // Neither the refused begin nor the refused end touches the query already begun, which is why
  // the item after reopening succeeds.
  EXPECT_EQ(c.EndQuery(0), -14);
  ASSERT_EQ(c.SetEnabled(1), 0);
  // The query begun while open still runs.
  EXPECT_EQ(c.NextItem(0), 0);
}

// The copy writes no more points than the caller has room for: a rectangle
// is five points, the room here three, and the points after it stay as they
// were.
TEST_F(Query, PointsStopAtTheCallersRoom) {
  CKelvoExport_DataConnection c(&areas_);
  result_.pointCapacity = 3;
  // The smaller room was set in the record before the query begins.
  ASSERT_EQ(c.BeginQuery(&query_, 0, &params_), 0);
  ASSERT_EQ(c.NextItem(0), 0);
  EXPECT_EQ(result_.pointCount, 3);
  EXPECT_TRUE(points_[2] == (geoPoint{300, 400}));
  for (std::size_t i = 3; i < points_.size(); ++i) EXPECT_TRUE(points_[i] == (geoPoint{0xEEEEEEEE, 0xEEEEEEEE})) << i;
  // No array at all: no points.
  result_.points = nullptr;
  // A room of five with no array behind it: the null pointer decides, not the number. The change
  // comes between two items of one query, so it must be looked at for each item.
  result_.pointCapacity = 5;
  ASSERT_EQ(c.NextItem(0), 0);
  EXPECT_EQ(result_.pointCount, 0);
}

TEST(DataConnection, NamesUpTo511Characters) {
  CKelvoExport_MapDrawData areas;
  CKelvoExport_DataConnection c(&areas);
  std::vector<char> buffer(600, 'x');
  ASSERT_EQ(c.GetName(buffer.data(), 600), 0);
  EXPECT_STREQ(buffer.data(), "KelvoExportDataConnection");

  struct Case {
    std::size_t length;
    std::size_t kept;
  };
  // One below the limit, at it and one above: the 512th character is dropped and the call still
  // answers 0.
  for (const Case& k : {Case{510, 510}, Case{511, 511}, Case{512, 511}}) {
    const std::string name(k.length, 'n');
    ASSERT_EQ(c.SetName(name.c_str()), 0);
    ASSERT_EQ(c.GetName(buffer.data(), 600), 0);
    EXPECT_EQ(std::string(buffer.data()), name.substr(0, k.kept)) << k.length;
  }
  // Buffers of 1 and 2 characters hold the terminator and one character.
  ASSERT_EQ(c.SetName("Areas"), 0);
  buffer.assign(600, 'x');
  ASSERT_EQ(c.GetName(buffer.data(), 1), 0);
  EXPECT_EQ(buffer[0], '\0');
  // The x behind the terminator shows that nothing was written past the size given.
  EXPECT_EQ(buffer[1], 'x');
  ASSERT_EQ(c.GetName(buffer.data(), 2), 0);
  EXPECT_STREQ(buffer.data(), "A");
  EXPECT_EQ(buffer[2], 'x');
  EXPECT_EQ(c.GetName(nullptr, 10), -1);
  // A size of 0 leaves no room even for the terminator, so it is refused like a null buffer.
  EXPECT_EQ(c.GetName(buffer.data(), 0), -1);
  // A null name is accepted and stored as an empty one.
  ASSERT_EQ(c.SetName(nullptr), 0);
  ASSERT_EQ(c.GetName(buffer.data(), 600), 0);
  EXPECT_STREQ(buffer.data(), "");
}

TEST(DataConnection, SixFlagsTheFirstOpenAndTheUnsupportedSlots) {
  CKelvoExport_MapDrawData areas;
  CKelvoExport_DataConnection c(&areas);
  // The flags are called through pointers to members of the interface, so the calls go by way of
  // its virtual methods.
  ztDataConnection& base = c;
  using SetFn = int (ztDataConnection::*)(std::uint8_t);
  using GetFn = int (ztDataConnection::*)(std::uint8_t*);
  const std::pair<SetFn, GetFn> flags[] = {
      {&ztDataConnection::SetEnabled, &ztDataConnection::GetEnabled}, {&ztDataConnection::SetFlag2, &ztDataConnection::GetFlag2},
      {&ztDataConnection::SetFlag3, &ztDataConnection::GetFlag3},     {&ztDataConnection::SetFlag4, &ztDataConnection::GetFlag4},
      {&ztDataConnection::SetFlag5, &ztDataConnection::GetFlag5},     {&ztDataConnection::SetFlag6, &ztDataConnection::GetFlag6},
  };
  for (std::size_t i = 0; i < 6; ++i) {
    std::uint8_t v = 0xAA;
    ASSERT_EQ((base.*flags[i].second)(&v), 0);
    // A new connection starts with the first flag at 1, so it is open at once; the other five
    // start at 0.
    EXPECT_EQ(v, i == 0 ? 1 : 0) << "flag " << i + 1;
    EXPECT_EQ((base.*flags[i].second)(nullptr), -1);
  }
  // Each flag is its own.
  for (std::size_t i = 0; i < 6; ++i) ASSERT_EQ((base.*flags[i].first)(static_cast<std::uint8_t>(10 + i)), 0);
  // Read in a second loop, after all six were written; a setter that hit a neighbour's flag would
  // leave a wrong number here.
  for (std::size_t i = 0; i < 6; ++i) {
    std::uint8_t v = 0;
    (base.*flags[i].second)(&v);
    EXPECT_EQ(v, 10 + i);
  }
  for (auto slot : {&ztDataConnection::Slot6, &ztDataConnection::Slot8, &ztDataConnection::Slot9,
                    &ztDataConnection::Slot10, &ztDataConnection::Slot11, &ztDataConnection::Slot12,
                    &ztDataConnection::Slot13, &ztDataConnection::Slot28, &ztDataConnection::Slot29})
    EXPECT_EQ((base.*slot)(), -1);
  // Unlike the slots above, this one reports success.
  EXPECT_EQ(base.Slot30(), 0);
}

}  // namespace
