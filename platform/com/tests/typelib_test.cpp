// Built-in type libraries found through their files, record information
// over a record type, and arrays of records that own their strings.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/comptr.h"
#include "platform/typelib.h"
#include "testing/tempdir.h"

namespace {

using platform::com::ComPtr;

// SetUp registers this one, with a string field followed by a 32-bit integer, the same order as
// Pair's members.
constexpr GUID kType = platform::com::Guid("{0B7E1C55-3A2D-4E61-9F10-6C2B8D4A7E01}");
// This differs from kType only in its last digit and is not registered, so looking it up has to
// fail.
constexpr GUID kOtherType = platform::com::Guid("{0B7E1C55-3A2D-4E61-9F10-6C2B8D4A7E02}");

// A record of the test type: as the layout rule lays it out.
struct Pair {
  // The record owns this string. RecordClear and the array calls free it, so a test that stores a
  // SysAllocString result here must not free it as well.
  BSTR name;
  LONG number;
};

class TypeLibTest : public ::testing::Test {
 protected:
  // A load needs both halves set up here: the registration under file name and index 2, and a real
  // file at the mapped place. The cases with index 3 and with the folder Other each lack one of
  // them.
  void SetUp() override {
    platform::com::RegisterTypeLibrary("Parts.ztc", 2, {{kType, {VT_BSTR, VT_I4}}});
    // The folder C stands for the drive letter, so C:\App\Parts.ztc reaches this file once root_
    // points the desktop root at dir_.
    std::filesystem::create_directories(dir_.path() / "C" / "App");
    std::ofstream(dir_.path() / "C" / "App" / "Parts.ztc") << "parts";
  }
  void TearDown() override {
    platform::com::UnregisterTypeLibrary("Parts.ztc", 2);
    // The ComPtr locals of a test body are gone by now, so a count above zero means that a test or
    // a call under test kept a reference.
    EXPECT_EQ(platform::com::LiveObjects(), 0);
  }
  // Goes from path to library to type to record information, and gives an empty pointer when the
  // library does not load. Callers therefore assert on the result before they use it.
  ComPtr<IRecordInfo> Info() {
    ComPtr<IRecordInfo> held;
    ITypeLib* library = nullptr;
    ITypeInfo* type = nullptr;
    IRecordInfo* info = nullptr;
    EXPECT_EQ(LoadTypeLib(u"C:\\App\\Parts.ztc\\2", &library), S_OK);
    if (!library) return held;
    EXPECT_EQ(library->GetTypeInfoOfGuid(kType, &type), S_OK);
    EXPECT_EQ(GetRecordInfoFromTypeInfo(type, &info), S_OK);
    type->Release();
    library->Release();
    // The reference from GetRecordInfoFromTypeInfo is not released here but handed to held, which
    // gives it up when the caller's pointer goes.
    held.Adopt(info);
    return held;
  }

  testing_support::TempDir dir_;
  // This must stay below dir_: members are built in the order declared, and the initializer reads
  // dir_. Both exist before SetUp runs, so the variable is already set when the library is loaded.
  testing_support::ScopedEnv root_{"QARN_DESKTOP_ROOT", dir_.str()};
};

TEST_F(TypeLibTest, FoundByFileAndIndexWhileTheFileIsThere) {
  struct Case {
    const char16_t* path;
    HRESULT result;
  } cases[] = {
      {u"C:\\App\\Parts.ztc\\2", S_OK},
      {u"c:\\app\\PARTS.ZTC\\2", S_OK},                      // letter case does not matter
      {u"C:\\App\\Parts.ztc\\3", TYPE_E_CANTLOADLIBRARY},   // no such library in it
      {u"C:\\App\\Parts.ztc", TYPE_E_CANTLOADLIBRARY},      // the first library, not registered
      {u"C:\\Other\\Parts.ztc\\2", TYPE_E_CANTLOADLIBRARY}, // no file there
  };
  for (const Case& c : cases) {
    // Starts as a non-null junk value, so the check below proves that a failing load writes null
    // and does not merely leave the pointer alone.
    ITypeLib* library = reinterpret_cast<ITypeLib*>(1);
    EXPECT_EQ(LoadTypeLib(c.path, &library), c.result);
    EXPECT_EQ(library != nullptr, c.result == S_OK);
    if (library) library->Release();
  }
  ITypeLib* library = nullptr;
  ASSERT_EQ(LoadTypeLib(u"C:\\App\\Parts.ztc\\2", &library), S_OK);
  EXPECT_EQ(library->GetTypeInfoCount(), 1u);
  // The same junk start as above: a failed lookup has to null the pointer.
  ITypeInfo* type = reinterpret_cast<ITypeInfo*>(1);
  EXPECT_EQ(library->GetTypeInfoOfGuid(kOtherType, &type), TYPE_E_ELEMENTNOTFOUND);
  EXPECT_EQ(type, nullptr);
  library->Release();
}

TEST_F(TypeLibTest, RecordsCopyAndClearTheirStrings) {
  ComPtr<IRecordInfo> info = Info();
  ASSERT_TRUE(info);
  ULONG size = 0;
  EXPECT_EQ(info->GetSize(&size), S_OK);
  EXPECT_EQ(size, sizeof(Pair));
  Pair a{SysAllocString(u"alpha"), 4}, b{SysAllocString(u"old"), 9};
  EXPECT_EQ(info->RecordCopy(&a, &b), S_OK);  // the old string is freed
  // Different pointers show that the text was duplicated. With a shared one, the two RecordClear
  // calls below would free it twice.
  EXPECT_NE(b.name, a.name);
  EXPECT_EQ(std::u16string(b.name), u"alpha");
  EXPECT_EQ(b.number, 4);
  info->RecordClear(&a);
  info->RecordClear(&b);
  EXPECT_EQ(a.name, nullptr);
  EXPECT_EQ(b.number, 0);
}

// Growing zeroes the new records; shrinking and destroying clear the
// dropped ones; a locked array is neither resized nor destroyed.
TEST_F(TypeLibTest, ArraysOfRecords) {
  ComPtr<IRecordInfo> info = Info();
  ASSERT_TRUE(info);
  // Two records, with indexes starting at 0.
  SAFEARRAYBOUND bound{2, 0};
  // Record information goes only with VT_RECORD, and record arrays have one dimension. Both wrong
  // calls give null and leave no array to destroy.
  EXPECT_EQ(SafeArrayCreateEx(VT_I4, 1, &bound, info.get()), nullptr);
  EXPECT_EQ(SafeArrayCreateEx(VT_RECORD, 2, &bound, info.get()), nullptr);
  SAFEARRAY* array = SafeArrayCreateEx(VT_RECORD, 1, &bound, info.get());
  ASSERT_NE(array, nullptr);
  void* data = nullptr;
  // Locks the array until SafeArrayUnaccessData, which is what makes the resize and the destroy
  // below fail.
  ASSERT_EQ(SafeArrayAccessData(array, &data), S_OK);
  auto* pairs = static_cast<Pair*>(data);
  EXPECT_EQ(pairs[1].name, nullptr);
  // The slots are still zero, so plain assignment loses no earlier string. From here on the array
  // owns both texts.
  pairs[0] = {SysAllocString(u"one"), 1};
  pairs[1] = {SysAllocString(u"two"), 2};
  SAFEARRAYBOUND one{1, 0};
  EXPECT_EQ(SafeArrayRedim(array, &one), DISP_E_ARRAYISLOCKED);
  EXPECT_EQ(SafeArrayDestroy(array), DISP_E_ARRAYISLOCKED);
  EXPECT_EQ(SafeArrayUnaccessData(array), S_OK);
  EXPECT_EQ(SafeArrayRedim(array, &one), S_OK);  // "two" freed
  // Three records from index 5, so the upper bound is 5 + 3 - 1 = 7.
  SAFEARRAYBOUND three{3, 5};
  EXPECT_EQ(SafeArrayRedim(array, &three), S_OK);
  LONG low = 0, high = 0;
  EXPECT_EQ(SafeArrayGetLBound(array, 1, &low), S_OK);
  EXPECT_EQ(SafeArrayGetUBound(array, 1, &high), S_OK);
  EXPECT_EQ(low, 5);
  EXPECT_EQ(high, 7);
  // Dimensions count from 1, so 2 is past the end of this one-dimensional array.
  EXPECT_EQ(SafeArrayGetUBound(array, 2, &high), DISP_E_BADINDEX);
  ASSERT_EQ(SafeArrayAccessData(array, &data), S_OK);
  // The pointer is fetched again because a resize may move the records; the old value of pairs
  // must not be used after SafeArrayRedim.
  pairs = static_cast<Pair*>(data);
  EXPECT_EQ(std::u16string(pairs[0].name), u"one");
  EXPECT_EQ(pairs[2].name, nullptr);
  EXPECT_EQ(pairs[2].number, 0);
  SafeArrayUnaccessData(array);
  EXPECT_EQ(SafeArrayDestroy(array), S_OK);  // "one" freed, the information released
  EXPECT_EQ(SafeArrayDestroy(nullptr), S_OK);
}

}  // namespace
