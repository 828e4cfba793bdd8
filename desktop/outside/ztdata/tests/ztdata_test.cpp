// Drivers by name, the connection base, and a small driver that goes
// through the whole contract the way the cutter and the road writer do.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ztdata/ztdata.h"

namespace {

// The connection base declines every slot; a connection implements what it
// offers.
struct Bare : ztDataConnection {};

TEST(DataConnection, EverySlotOfTheBaseDeclines) {
  Bare c;
  // Calling through a base reference sends each call through the virtual slots, as a host holding
  // only a ztDataConnection would.
  ztDataConnection& b = c;
  ztDataParameter p{"ZTS.DataDriver.DataUsage.Value", 0};
  ztQuery q{};
  std::uint8_t flag = 0;
  char name[8];
  const int answers[] = {
      b.GetParameter(&p), b.SetParameter(&p), b.BeginQuery(&q, 0, nullptr), b.NextItem(0), b.Slot6(),
      b.EndQuery(0), b.Slot8(), b.Slot9(), b.Slot10(), b.Slot11(), b.Slot12(), b.Slot13(),
      b.GetName(name, 8), b.SetName("x"), b.SetEnabled(1), b.GetEnabled(&flag), b.SetFlag2(1),
      b.GetFlag2(&flag), b.SetFlag3(1), b.GetFlag3(&flag), b.SetFlag4(1), b.GetFlag4(&flag),
      b.SetFlag5(1), b.GetFlag5(&flag), b.SetFlag6(1), b.GetFlag6(&flag), b.Slot28(), b.Slot29(),
      b.Slot30()};
  // Slots 2 to 30 make 29 answers. The array is written by hand, so a new slot must be added to it
  // and to this count.
  EXPECT_EQ(std::size(answers), 29u);  // the destructor is the thirtieth slot
  for (int a : answers) EXPECT_EQ(a, kZtDataNotSupported);
}

// A source that keeps the data usage value, as the cutter reads and sets it.
class ToySource : public ztDataConnection {
 public:
  // A null record, a null name and an unknown name all answer -6, distinct from the base's -1, and
  // leave the value untouched.
  int GetParameter(ztDataParameter* p) override {
    if (p == nullptr || p->name == nullptr) return -6;
    if (std::strcmp(p->name, "ZTS.DataDriver.DataUsage.Value") == 0) {
      p->value = usage_;
      return 0;
    }
    return -6;
  }
  int SetParameter(ztDataParameter* p) override {
    if (p == nullptr || p->name == nullptr || std::strcmp(p->name, "ZTS.DataDriver.DataUsage.Value") != 0) {
      return -6;
    }
    usage_ = p->value;
    return 0;
  }
 private:
  // Starts at 0, so a read before any write succeeds and gives 0. The word is stored and returned
  // without being interpreted.
  std::uintptr_t usage_ = 0;
};

class ToyDriver : public ztDataDriver {
 public:
  int GetParameter(ztDataParameter* p) override {
    if (p == nullptr || p->name == nullptr || std::strcmp(p->name, kZtParameterDefinitions) != 0) return -6;
    // The value is the address of a member, so a reader may use the list only while this driver
    // exists.
    p->value = reinterpret_cast<std::uintptr_t>(&list_);
    return 0;
  }
  int CreateDataSource(ztDataConnection** out, ParameterSet* params, std::int32_t, std::int32_t) override {
    // Any non-zero answer from paramGet for the index file refuses the source. The return comes
    // before *out is written, which keeps the caller's pointer as it was.
    if (out == nullptr || paramGet(params, "ZTS.DataDriver.Vect.IndexFile", nullptr) != 0) return -1;
    *out = new ToySource;
    return 0;
  }

 private:
  // One entry is carried and one is not, so the test can tell whether the carry flag is honoured.
  static constexpr ztParameterDefinition defs_[2] = {{"ZTS.DataDriver.Vect.IndexFile", 1},
                                                     {"ZTS.DataDriver.Vect.ReturnAddresses", 0}};
  // The count is written by hand and must match the size of defs_, since readers loop up to it.
  const ztParameterDefinitionList list_{defs_, 2};
};

// The driver table is shared by the whole process, so the test removes its own name at the end and
// uses that removal to check the failure paths.
TEST(DataDriver, CreatedByRegisteredName) {
  ASSERT_EQ(dataRegisterDriver("Vector98Blocks", [] { return new ToyDriver; }), 0);
  ztDataDriver* driver = nullptr;
  EXPECT_EQ(dataCreateDriver(&driver, "Vector98Blocks", "Vector98Blocks", nullptr), 0);
  ASSERT_NE(driver, nullptr);
  // Takes ownership of the new driver, which outlives the unregistration below because the table
  // holds only factories.
  std::unique_ptr<ztDataDriver> own(driver);

  ztDataDriver* none = nullptr;
  EXPECT_NE(dataCreateDriver(&none, "vector98", "vector98", nullptr), 0);
  EXPECT_EQ(none, nullptr);
  // Here the library name matches the registration and only the case of the driver name differs,
  // so the failure shows that the driver name alone decides.
  EXPECT_NE(dataCreateDriver(&none, "vector98blocks", "Vector98Blocks", nullptr), 0);  // exact
  EXPECT_EQ(none, nullptr);
  EXPECT_NE(dataCreateDriver(&none, nullptr, nullptr, nullptr), 0);
  EXPECT_NE(dataRegisterDriver("empty", ztDriverFactory{}), 0);

  EXPECT_EQ(dataUnregisterDriver("Vector98Blocks"), 0);
  // The first call removed the entry, so repeating it must report a failure.
  EXPECT_NE(dataUnregisterDriver("Vector98Blocks"), 0);
  EXPECT_NE(dataCreateDriver(&none, "Vector98Blocks", "Vector98Blocks", nullptr), 0);
  EXPECT_EQ(none, nullptr);
}

TEST(DataDriver, ParameterDefinitionsAndSources) {
  ToyDriver driver;
  ztDataParameter p{kZtParameterDefinitions, 0};
  ASSERT_EQ(driver.GetParameter(&p), 0);
  // The value word carries a pointer, so it is cast back to the list type that the driver stored.
  // The driver is a local of this test and outlives each use of the list.
  const auto* list = reinterpret_cast<const ztParameterDefinitionList*>(p.value);
  // A fatal check, because the loop below indexes the array by this count.
  ASSERT_EQ(list->count, 2);
  std::vector<std::string> carried;
  for (int i = 0; i < list->count; ++i) {
    if (list->first[i].carry) carried.emplace_back(list->first[i].name);
  }
  // Only the entry with a non-zero carry survives the loop; the second definition has carry 0 and
  // is left out.
  EXPECT_EQ(carried, std::vector<std::string>{"ZTS.DataDriver.Vect.IndexFile"});

  // A source the driver cannot create leaves the out pointer alone.
  ParameterSet empty;
  ztDataConnection* source = nullptr;
  EXPECT_NE(driver.CreateDataSource(&source, &empty, 0, 0), 0);
  EXPECT_EQ(source, nullptr);

  std::string index = "roads.idx";
  ParameterSet set;
  set.AddParameter("ZTS.DataDriver.Vect.IndexFile", &index);
  // The same source pointer is reused after the refusal above. A fatal check stops the test here
  // on failure, before the pointer is owned and dereferenced.
  ASSERT_EQ(driver.CreateDataSource(&source, &set, 0, 0), 0);
  std::unique_ptr<ztDataConnection> own(source);

  ztDataParameter usage{"ZTS.DataDriver.DataUsage.Value", 0x10000409};
  EXPECT_EQ(source->SetParameter(&usage), 0);
  // Clearing the word first ensures the final comparison sees what GetParameter wrote, not what
  // was left over from the set call.
  usage.value = 0;
  ASSERT_EQ(source->GetParameter(&usage), 0);
  EXPECT_EQ(usage.value, 0x10000409u);
}

}  // namespace
