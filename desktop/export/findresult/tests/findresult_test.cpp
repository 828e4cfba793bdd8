// The find-result object through its class factory: the positions of its
// methods in the one chain of interfaces, every property's way in and out,
// the lists and the derived answers.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "component/app.h"
#include "export/findresult/findresult.h"
#include "platform/variant.h"

namespace {

// The vtable slot a virtual method occupies (the Itanium C++ ABI's member
// pointer: one plus the slot's byte offset). Slots count IUnknown's three.
template <class F>
std::ptrdiff_t SlotOf(F f) {
  // Mirrors the two words of such a member pointer, the function part and the adjustment to this.
  // Only the first is needed here.
  struct {
    std::uintptr_t ptr;
    std::ptrdiff_t adj;
  } raw;
  // Stops the build where member pointers have another size. It cannot notice an ABI that uses the
  // same size but a different encoding.
  static_assert(sizeof f == sizeof raw);
  // Copies the bytes because the language has no cast from a member pointer to a plain struct.
  std::memcpy(&raw, &f, sizeof raw);
  // With 8-byte pointers, slot 9 is stored as 9 * 8 + 1 = 73, and (73 - 1) / 8 gives 9 again.
  return static_cast<std::ptrdiff_t>((raw.ptr - 1) / sizeof(void*));
}

// Takes over the BSTR: the text is copied out before the string is freed, and the caller must not
// use b afterwards.
std::string Take(BSTR b) {
  std::string s = platform::com::NarrowFromBstr(b);
  SysFreeString(b);
  return s;
}

// Gives each test a fresh object, made through the class factory and used only through its
// interface pointer, as a client would. The teardown then checks that the test kept its reference
// counts balanced.
class FindResult : public ::testing::Test {
 protected:
  void SetUp() override {
    void* factory = nullptr;
    // A failed ASSERT leaves SetUp at once with r still null, which TearDown allows for.
    ASSERT_EQ(platform::com::CreateClassFactory(&CZtFindResult::Create, true, CKelvoExportApp::Lock(),
                                                IID_IClassFactory, &factory),
              S_OK);
    auto* f = static_cast<IClassFactory*>(factory);
    void* p = nullptr;
    ASSERT_EQ(f->CreateInstance(nullptr, IID_IZtFindResult3, &p), S_OK);
    // The factory is no longer needed once the object exists. Letting go of it here leaves r as
    // the one reference the fixture holds.
    f->Release();
    // The void pointer came from a request for IID_IZtFindResult3, so it must be cast back to
    // exactly that interface.
    r = static_cast<IZtFindResult3*>(p);
  }
  void TearDown() override {
    if (r) {
      // Release returns the references that remain. Anything above zero means the test took one,
      // for instance through QueryInterface, and did not give it back.
      EXPECT_EQ(r->Release(), 0u);
    }
    // Comes after the release because the object's own hold on the application lock has to be gone
    // before the count can be zero.
    EXPECT_EQ(CKelvoExportApp::Lock().Count(), 0);
  }
  // Reads a text through any getter with this signature. It uses EXPECT because the ASSERT macros
  // cannot be used in a function that returns a value.
  std::string Text(HRESULT (IZtFindResult3::*get)(BSTR*), HRESULT expected = S_OK) {
    BSTR b = nullptr;
    EXPECT_EQ((r->*get)(&b), expected);
    return Take(b);
  }
  // The string is read even if a failure is expected, since the object hands out an empty BSTR
  // together with E_FAIL. The index is printed on a mismatch.
  std::string Line(HRESULT (IZtFindResult3::*get)(LONG, BSTR*), LONG i, HRESULT expected) {
    BSTR b = nullptr;
    EXPECT_EQ((r->*get)(i, &b), expected) << i;
    return Take(b);
  }
  // Frees the BSTR right after the call, so a later read succeeds only if the object made its own
  // copy.
  void Put(HRESULT (IZtFindResult3::*put)(BSTR), const std::string& text) {
    BSTR b = platform::com::BstrFromNarrow(text);
    EXPECT_EQ((r->*put)(b), S_OK);
    SysFreeString(b);
  }
  // Owns one reference, released in TearDown.
  IZtFindResult3* r = nullptr;
};

// COM requires that a query for IUnknown on the same object always gives the same pointer. Here
// the three interfaces are expected to share that address as well.
TEST_F(FindResult, OneObjectBehindTheThreeInterfaces) {
  for (const IID* iid : {&IID_IZtFindResult, &IID_IZtFindResult2, &IID_IZtFindResult3, &IID_IUnknown}) {
    void* p = nullptr;
    ASSERT_EQ(r->QueryInterface(*iid, &p), S_OK);
    EXPECT_EQ(p, static_cast<void*>(r));
    // Each successful query adds a reference; without this release the count checked in TearDown
    // would not reach zero.
    static_cast<IUnknown*>(p)->Release();
  }
}

using PutText = HRESULT (IZtFindResult3::*)(BSTR);
using GetText = HRESULT (IZtFindResult3::*)(BSTR*);
using PutNumber = HRESULT (IZtFindResult3::*)(LONG);
using GetNumber = HRESULT (IZtFindResult3::*)(LONG*);
using PutPair = HRESULT (IZtFindResult3::*)(LONG, LONG);
using GetPair = HRESULT (IZtFindResult3::*)(LONG*, LONG*);
using PutRect = HRESULT (IZtFindResult3::*)(LONG, LONG, LONG, LONG);
using GetRect = HRESULT (IZtFindResult3::*)(LONG*, LONG*, LONG*, LONG*);
// One row per property: the field number, the expected vtable slots of its put and get, and the
// methods themselves. The rows below fill the members by position, so the order here matters.
struct TextRow {
  int field, putAt, getAt;
  PutText put;
  GetText get;
};
struct NumberRow {
  int field, putAt, getAt;
  // The value expected before anything is put, which is -1 for fields 6 and 17 and 0 for the rest.
  LONG initial;
  PutNumber put;
  GetNumber get;
};
struct PairRow {
  int field, putAt, getAt;
  // Matches the strict argument that the getter passes to GetPair: true means E_FAIL as long as
  // both numbers are zero.
  bool failsWhileZero;
  PutPair put;
  GetPair get;
};
struct RectRow {
  int field, putAt, getAt;
  bool failsWhileZero;
  PutRect put;
  GetRect get;
};

// The slots begin at 9 because IUnknown takes 0 to 2 and the list methods take 3 to 8. The gaps
// between rows belong to the other tables.
const TextRow kTexts[] = {
    {1, 9, 10, &IZtFindResult3::put_Text1, &IZtFindResult3::get_Text1},
    {2, 11, 12, &IZtFindResult3::put_Text2, &IZtFindResult3::get_Text2},
    {3, 13, 14, &IZtFindResult3::put_Text3, &IZtFindResult3::get_Text3},
    {4, 15, 16, &IZtFindResult3::put_Text4, &IZtFindResult3::get_Text4},
    {5, 17, 18, &IZtFindResult3::put_Text5, &IZtFindResult3::get_Text5},
    {6, 62, 63, &IZtFindResult3::put_Text6, &IZtFindResult3::get_Text6},
    {7, 64, 65, &IZtFindResult3::put_Text7, &IZtFindResult3::get_Text7},
    {8, 66, 67, &IZtFindResult3::put_Text8, &IZtFindResult3::get_Text8},
    {9, 78, 79, &IZtFindResult3::put_Text9, &IZtFindResult3::get_Text9},
    {10, 80, 81, &IZtFindResult3::put_Text10, &IZtFindResult3::get_Text10},
    {11, 82, 83, &IZtFindResult3::put_Text11, &IZtFindResult3::get_Text11},
    {12, 84, 85, &IZtFindResult3::put_Text12, &IZtFindResult3::get_Text12},
    {13, 86, 87, &IZtFindResult3::put_Text13, &IZtFindResult3::get_Text13},
    {14, 98, 99, &IZtFindResult3::put_Text14, &IZtFindResult3::get_Text14},
    {15, 100, 101, &IZtFindResult3::put_Text15, &IZtFindResult3::get_Text15},
    {16, 102, 103, &IZtFindResult3::put_Text16, &IZtFindResult3::get_Text16},
    {17, 106, 107, &IZtFindResult3::put_Text17, &IZtFindResult3::get_Text17},
    {18, 108, 109, &IZtFindResult3::put_Text18, &IZtFindResult3::get_Text18},
    {19, 110, 111, &IZtFindResult3::put_Text19, &IZtFindResult3::get_Text19},
    {20, 118, 119, &IZtFindResult3::put_Text20, &IZtFindResult3::get_Text20},
    {21, 120, 121, &IZtFindResult3::put_Text21, &IZtFindResult3::get_Text21},
    {22, 122, 123, &IZtFindResult3::put_Text22, &IZtFindResult3::get_Text22},
    {23, 124, 125, &IZtFindResult3::put_Text23, &IZtFindResult3::get_Text23},
    {24, 126, 127, &IZtFindResult3::put_Text24, &IZtFindResult3::get_Text24},
    {25, 134, 135, &IZtFindResult3::put_Text25, &IZtFindResult3::get_Text25},
    {26, 136, 137, &IZtFindResult3::put_Text26, &IZtFindResult3::get_Text26},
    {27, 138, 139, &IZtFindResult3::put_Text27, &IZtFindResult3::get_Text27},
    {28, 140, 141, &IZtFindResult3::put_Text28, &IZtFindResult3::get_Text28},
    {29, 142, 143, &IZtFindResult3::put_Text29, &IZtFindResult3::get_Text29},
    {30, 144, 145, &IZtFindResult3::put_Text30, &IZtFindResult3::get_Text30},
    {31, 150, 151, &IZtFindResult3::put_Text31, &IZtFindResult3::get_Text31},
    {32, 152, 153, &IZtFindResult3::put_Text32, &IZtFindResult3::get_Text32},
    {33, 154, 155, &IZtFindResult3::put_Text33, &IZtFindResult3::get_Text33},
    {34, 156, 157, &IZtFindResult3::put_Text34, &IZtFindResult3::get_Text34},
};
// For fields 5 and 7 to 12 the getter comes before the setter in the vtable, so a row such as 38,
// 37 is intended. Field 20 is absent because the LatLonFormat methods handle it.
const NumberRow kNumbers[] = {
    {1, 27, 28, 0, &IZtFindResult3::put_Number1, &IZtFindResult3::get_Number1},
    {2, 29, 30, 0, &IZtFindResult3::put_Number2, &IZtFindResult3::get_Number2},
    {3, 31, 32, 0, &IZtFindResult3::put_Number3, &IZtFindResult3::get_Number3},
    {4, 35, 36, 0, &IZtFindResult3::put_Number4, &IZtFindResult3::get_Number4},
    {5, 38, 37, 0, &IZtFindResult3::put_Number5, &IZtFindResult3::get_Number5},
    {6, 39, 40, -1, &IZtFindResult3::put_Number6, &IZtFindResult3::get_Number6},
    {7, 42, 41, 0, &IZtFindResult3::put_Number7, &IZtFindResult3::get_Number7},
    {8, 44, 43, 0, &IZtFindResult3::put_Number8, &IZtFindResult3::get_Number8},
    {9, 54, 53, 0, &IZtFindResult3::put_Number9, &IZtFindResult3::get_Number9},
    {10, 61, 60, 0, &IZtFindResult3::put_Number10, &IZtFindResult3::get_Number10},
    {11, 89, 88, 0, &IZtFindResult3::put_Number11, &IZtFindResult3::get_Number11},
    {12, 91, 90, 0, &IZtFindResult3::put_Number12, &IZtFindResult3::get_Number12},
    {13, 96, 97, 0, &IZtFindResult3::put_Number13, &IZtFindResult3::get_Number13},
    {14, 112, 113, 0, &IZtFindResult3::put_Number14, &IZtFindResult3::get_Number14},
    {15, 114, 115, 0, &IZtFindResult3::put_Number15, &IZtFindResult3::get_Number15},
    {16, 116, 117, 0, &IZtFindResult3::put_Number16, &IZtFindResult3::get_Number16},
    {17, 128, 129, -1, &IZtFindResult3::put_Number17, &IZtFindResult3::get_Number17},
    {18, 130, 131, 0, &IZtFindResult3::put_Number18, &IZtFindResult3::get_Number18},
    {19, 132, 133, 0, &IZtFindResult3::put_Number19, &IZtFindResult3::get_Number19},
    {21, 158, 159, 0, &IZtFindResult3::put_Number21, &IZtFindResult3::get_Number21},
};
// Here the getter comes first for fields 3 to 10 and 12. Swapping two slots in the interface would
// break clients that call by position, and these numbers would show it.
const PairRow kPairs[] = {
    {1, 23, 24, true, &IZtFindResult3::put_Pair1, &IZtFindResult3::get_Pair1},
    {2, 25, 26, false, &IZtFindResult3::put_Pair2, &IZtFindResult3::get_Pair2},
    {3, 57, 56, false, &IZtFindResult3::put_Pair3, &IZtFindResult3::get_Pair3},
    {4, 59, 58, false, &IZtFindResult3::put_Pair4, &IZtFindResult3::get_Pair4},
    {5, 69, 68, false, &IZtFindResult3::put_Pair5, &IZtFindResult3::get_Pair5},
    {6, 71, 70, false, &IZtFindResult3::put_Pair6, &IZtFindResult3::get_Pair6},
    {7, 73, 72, false, &IZtFindResult3::put_Pair7, &IZtFindResult3::get_Pair7},
    {8, 75, 74, false, &IZtFindResult3::put_Pair8, &IZtFindResult3::get_Pair8},
    {9, 77, 76, false, &IZtFindResult3::put_Pair9, &IZtFindResult3::get_Pair9},
    {10, 93, 92, false, &IZtFindResult3::put_Pair10, &IZtFindResult3::get_Pair10},
    {11, 94, 95, true, &IZtFindResult3::put_Pair11, &IZtFindResult3::get_Pair11},
    {12, 105, 104, false, &IZtFindResult3::put_Pair12, &IZtFindResult3::get_Pair12},
};
const RectRow kRects[] = {
    {1, 19, 20, true, &IZtFindResult3::put_Rect1, &IZtFindResult3::get_Rect1},
    {2, 21, 22, true, &IZtFindResult3::put_Rect2, &IZtFindResult3::get_Rect2},
    {3, 33, 34, false, &IZtFindResult3::put_Rect3, &IZtFindResult3::get_Rect3},
};

// Each put and get at its position; each field's initial value; a value of
// its own into every field, then the same value out of each (no two
// methods share a field); a null output refused.
TEST_F(FindResult, EveryPropertyAtItsPositionRoundTrips) {
  // The first pass writes the four tables in full and the second reads them back. Checking each
  // value straight after its put would miss a later put that lands in the same field.
  for (const TextRow& t : kTexts) {
    EXPECT_EQ(SlotOf(t.put), t.putAt) << "T" << t.field;
    EXPECT_EQ(SlotOf(t.get), t.getAt) << "T" << t.field;
    // Must run before the Put below, while the field still has its initial value.
    EXPECT_EQ(Text(t.get), "") << "T" << t.field;
    Put(t.put, "text " + std::to_string(t.field));
    EXPECT_EQ((r->*t.get)(nullptr), E_POINTER);
  }
  for (const NumberRow& n : kNumbers) {
    EXPECT_EQ(SlotOf(n.put), n.putAt) << "N" << n.field;
    EXPECT_EQ(SlotOf(n.get), n.getAt) << "N" << n.field;
    // Starts at a value no field holds, so a getter that returned S_OK without writing would be
    // caught.
    LONG v = 99;
    EXPECT_EQ((r->*n.get)(&v), S_OK);
    EXPECT_EQ(v, n.initial) << "N" << n.field;
    // Gives each field a value of its own that also differs from both initial values: field 6 gets
    // -1006, field 17 gets -1017.
    EXPECT_EQ((r->*n.put)(-1000 - n.field), S_OK);
    EXPECT_EQ((r->*n.get)(nullptr), E_POINTER);
  }
  for (const PairRow& p : kPairs) {
    EXPECT_EQ(SlotOf(p.put), p.putAt) << "P" << p.field;
    EXPECT_EQ(SlotOf(p.get), p.getAt) << "P" << p.field;
    // The nines must be overwritten with zeros even where E_FAIL is expected, because the getter
    // writes its outputs before judging them.
    LONG a = 9, b = 9;
    EXPECT_EQ((r->*p.get)(&a, &b), p.failsWhileZero ? E_FAIL : S_OK) << "P" << p.field;
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 0);
    // Leaves the second number at zero so that the second pass shows a strict pair accepting (101,
    // 0).
    EXPECT_EQ((r->*p.put)(100 + p.field, 0), S_OK);
    EXPECT_EQ((r->*p.get)(&a, nullptr), E_POINTER);
    EXPECT_EQ((r->*p.get)(nullptr, &b), E_POINTER);
  }
  for (const RectRow& q : kRects) {
    EXPECT_EQ(SlotOf(q.put), q.putAt) << "R" << q.field;
    EXPECT_EQ(SlotOf(q.get), q.getAt) << "R" << q.field;
    LONG v[4] = {9, 9, 9, 9};
    EXPECT_EQ((r->*q.get)(&v[0], &v[1], &v[2], &v[3]), q.failsWhileZero ? E_FAIL : S_OK) << "R" << q.field;
    // The OR of the four values is zero only if each of them is zero.
    EXPECT_EQ(v[0] | v[1] | v[2] | v[3], 0);
    // Sets just the last edge, so rectangle 2 holds (0, 0, 0, 2). A strict check that overlooked
    // ymax would still report it as unset.
    EXPECT_EQ((r->*q.put)(0, 0, 0, q.field), S_OK);
    EXPECT_EQ((r->*q.get)(&v[0], &v[1], &v[2], nullptr), E_POINTER);
  }

  for (const TextRow& t : kTexts) EXPECT_EQ(Text(t.get), "text " + std::to_string(t.field));
  for (const NumberRow& n : kNumbers) {
    LONG v = 0;
    EXPECT_EQ((r->*n.get)(&v), S_OK);
    EXPECT_EQ(v, -1000 - n.field);
  }
  for (const PairRow& p : kPairs) {
    // b starts at 9 to show that the stored zero is really written out.
    LONG a = 0, b = 9;
    EXPECT_EQ((r->*p.get)(&a, &b), S_OK) << "P" << p.field;  // one number set is enough
    EXPECT_EQ(a, 100 + p.field);
    EXPECT_EQ(b, 0);
  }
  for (const RectRow& q : kRects) {
    LONG v[4] = {9, 9, 9, 9};
    EXPECT_EQ((r->*q.get)(&v[0], &v[1], &v[2], &v[3]), S_OK) << "R" << q.field;
    EXPECT_EQ(v[3], q.field);
    EXPECT_EQ(v[0] | v[1] | v[2], 0);
  }
}

// Covers the methods outside the four tables. Together with them it accounts for each slot from 3
// to 159 exactly once.
TEST_F(FindResult, TheOtherMethodsAtTheirPositions) {
  struct Row {
    std::ptrdiff_t slot;
    int position;
  } rows[] = {
      {SlotOf(&IZtFindResult3::AddAddressLine), 3},         {SlotOf(&IZtFindResult3::GetAddressLine), 4},
      {SlotOf(&IZtFindResult3::GetAddressLineCount), 5},    {SlotOf(&IZtFindResult3::AddListText), 6},
      {SlotOf(&IZtFindResult3::GetListTextCount), 7},       {SlotOf(&IZtFindResult3::GetListText), 8},
      {SlotOf(&IZtFindResult3::GetSelectedAddressLine), 45}, {SlotOf(&IZtFindResult3::AddPoint1), 46},
      {SlotOf(&IZtFindResult3::GetPoint1Count), 47},        {SlotOf(&IZtFindResult3::GetPoint1), 48},
      {SlotOf(&IZtFindResult3::AddPoint2), 49},             {SlotOf(&IZtFindResult3::GetPoint2Count), 50},
      {SlotOf(&IZtFindResult3::GetPoint2), 51},             {SlotOf(&IZtFindResult3::GetPoint2Bounds), 52},
      {SlotOf(&IZtFindResult3::GetLevelInTens), 55},        {SlotOf(&IZtFindResult3::IsValid), 146},
      {SlotOf(&IZtFindResult3::GetDisplayName), 147},       {SlotOf(&IZtFindResult3::put_LatLonFormat), 148},
      {SlotOf(&IZtFindResult3::get_LatLonFormat), 149},
  };
  for (const Row& row : rows) EXPECT_EQ(row.slot, row.position);
}

TEST_F(FindResult, AddressLinesAndTexts) {
  LONG n = -1;
  // With no lines yet, even index 0 is outside the list.
  EXPECT_EQ(Line(&IZtFindResult3::GetAddressLine, 0, E_FAIL), "");
  // The same miss through the selected line is not an error: the text is empty and the result is
  // S_OK.
  EXPECT_EQ(Text(&IZtFindResult3::GetSelectedAddressLine), "");
  // The two line ends become four CRs, which make two pairs and so two blanks between "St" and
  // "Suite". The outer blanks are trimmed.
  Put(&IZtFindResult3::AddAddressLine, "  Main St\r\n\r\nSuite 5 ");
  // Becomes a single blank, which trimming removes, so the line is dropped like the empty one that
  // follows.
  Put(&IZtFindResult3::AddAddressLine, "\r\n");
  Put(&IZtFindResult3::AddAddressLine, "");
  // The LF and the lone CR give one blank each, and the three CRs give two, hence "Box 1 2  3".
  Put(&IZtFindResult3::AddAddressLine, "Box\n1\r2\r\r\r3");
  EXPECT_EQ(r->GetAddressLineCount(&n), S_OK);
  // Four calls were made but only two lines were kept.
  EXPECT_EQ(n, 2);
  EXPECT_EQ(Line(&IZtFindResult3::GetAddressLine, 0, S_OK), "Main St  Suite 5");
  EXPECT_EQ(Line(&IZtFindResult3::GetAddressLine, 1, S_OK), "Box 1 2  3");
  // Index 2 equals the count, so it is the first one past the end.
  EXPECT_EQ(Line(&IZtFindResult3::GetAddressLine, 2, E_FAIL), "");
  EXPECT_EQ(Line(&IZtFindResult3::GetAddressLine, -1, E_FAIL), "");
  // Line N8 through method 45.
  r->put_Number8(1);
  EXPECT_EQ(Text(&IZtFindResult3::GetSelectedAddressLine), "Box 1 2  3");
  // Selects one past the last line, which gives an empty text but no failure.
  r->put_Number8(2);
  EXPECT_EQ(Text(&IZtFindResult3::GetSelectedAddressLine), "");
  EXPECT_EQ(r->GetSelectedAddressLine(nullptr), E_POINTER);

  // List B takes its texts as they are, empty ones too.
  Put(&IZtFindResult3::AddListText, " a\r\n");
  Put(&IZtFindResult3::AddListText, "");
  EXPECT_EQ(r->GetListTextCount(&n), S_OK);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(Line(&IZtFindResult3::GetListText, 0, S_OK), " a\r\n");
  // A stored empty text comes with S_OK, while the missing one after it comes with E_FAIL; the
  // text alone could not tell them apart.
  EXPECT_EQ(Line(&IZtFindResult3::GetListText, 1, S_OK), "");
  EXPECT_EQ(Line(&IZtFindResult3::GetListText, 2, E_FAIL), "");
  EXPECT_EQ(r->GetListText(0, nullptr), E_POINTER);
  EXPECT_EQ(r->GetAddressLineCount(nullptr), E_POINTER);
}

TEST_F(FindResult, PointListsAndTheSecondOnesBounds) {
  LONG v[4] = {9, 9, 9, 9};
  // The second list is still empty, so the call fails and replaces the nines with zeros.
  EXPECT_EQ(r->GetPoint2Bounds(&v[0], &v[1], &v[2], &v[3]), E_FAIL);
  EXPECT_EQ(v[0] | v[1] | v[2] | v[3], 0);
  // Goes into the first list only. If the lists were mixed up, the bounds below would start at 5
  // and 6.
  r->AddPoint1(5, 6);
  // 0x80000000 does not fit a signed LONG, hence the cast; it is stored as a negative number.
  r->AddPoint2(static_cast<LONG>(0x80000000), 0x70000000);
  r->AddPoint2(0x7F000000, 0x71000000);
  // The second point supplies the smallest x and the largest y, this one the largest x and the
  // smallest y, so no single point accounts for the whole result.
  r->AddPoint2(static_cast<LONG>(0x80800000), 0x6F000000);
  LONG count = 0;
  EXPECT_EQ(r->GetPoint1Count(&count), S_OK);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(r->GetPoint2Count(&count), S_OK);
  EXPECT_EQ(count, 3);
  LONG x = 9, y = 9;
  EXPECT_EQ(r->GetPoint1(0, &x, &y), S_OK);
  EXPECT_EQ(x, 5);
  EXPECT_EQ(y, 6);
  EXPECT_EQ(r->GetPoint1(1, &x, &y), E_FAIL);
  // A miss clears both outputs, which still held 5 and 6 from the call before.
  EXPECT_EQ(x | y, 0);
  EXPECT_EQ(r->GetPoint2(2, &x, &y), S_OK);
  EXPECT_EQ(static_cast<std::uint32_t>(x), 0x80800000u);
  EXPECT_EQ(r->GetPoint2(-1, &x, &y), E_FAIL);
  EXPECT_EQ(r->GetPoint2(0, &x, nullptr), E_POINTER);
  // Compared unsigned, as map coordinates.
  EXPECT_EQ(r->GetPoint2Bounds(&v[0], &v[1], &v[2], &v[3]), S_OK);
  // A signed comparison would take 0x80000000, a negative LONG, as the smallest x and give the
  // wrong western edge.
  EXPECT_EQ(static_cast<std::uint32_t>(v[0]), 0x7F000000u);
  EXPECT_EQ(static_cast<std::uint32_t>(v[1]), 0x6F000000u);
  EXPECT_EQ(static_cast<std::uint32_t>(v[2]), 0x80800000u);
  EXPECT_EQ(static_cast<std::uint32_t>(v[3]), 0x71000000u);
  EXPECT_EQ(r->GetPoint2Bounds(&v[0], &v[1], &v[2], nullptr), E_POINTER);
}

TEST_F(FindResult, DisplayName) {
  // The rows cover equal texts, two different texts, only the first, only the second, and neither.
  struct Case {
    const char *t9, *t10, *name;
  } cases[] = {{"Portland", "Portland", "Portland"},
               {"Portland", "Maine", "Portland (Maine)"},
               {"Portland", "", "Portland"},
               {"", "Maine", "Maine"},
               {"", "", ""}};
  for (const Case& c : cases) {
    // Both texts are put in each round, so nothing carries over from the previous case on the
    // shared object.
    Put(&IZtFindResult3::put_Text9, c.t9);
    Put(&IZtFindResult3::put_Text10, c.t10);
    EXPECT_EQ(Text(&IZtFindResult3::GetDisplayName), c.name) << c.t9 << "/" << c.t10;
  }
  EXPECT_EQ(r->GetDisplayName(nullptr), E_POINTER);
}

TEST_F(FindResult, LevelInTens) {
  // Each row is a stored level and the expected answer. 1 and 7 are the ends of the accepted
  // range, 0 and 8 lie just outside, and 70 shows that a value already in tens is not passed
  // through.
  const LONG cases[][2] = {{0, 0}, {1, 10}, {4, 40}, {7, 70}, {8, 0}, {-1, 0}, {70, 0}};
  for (const auto& c : cases) {
    r->put_Number9(c[0]);
    LONG level = 99;
    EXPECT_EQ(r->GetLevelInTens(&level), S_OK);
    EXPECT_EQ(level, c[1]) << c[0];
  }
  EXPECT_EQ(r->GetLevelInTens(nullptr), E_POINTER);
}

// Method 146: P1 on the globe and R1 a valid rectangle.
TEST_F(FindResult, Validity) {
  const LONG x = static_cast<LONG>(0x80000000), y = 0x70000000;
  // The position goes into pair 1 and the rectangle, as xmin, ymin, xmax, ymax, into rectangle 1.
  // The first two rows succeed, and each later row spoils just one of the two inputs.
  struct Case {
    LONG px, py;
    LONG rect[4];
    HRESULT expected;
  } cases[] = {
      {x, y, {0x7F000000, 0x6F000000, static_cast<LONG>(0x81000000), 0x71000000}, S_OK},
      {x, y, {0x7F000000, 0x6F000000, 0x7F000000, 0x6F000000}, S_OK},  // a point
      {0, 0, {0x7F000000, 0x6F000000, static_cast<LONG>(0x81000000), 0x71000000}, E_FAIL},
      {0x25FFFFFF, y, {0x7F000000, 0x6F000000, static_cast<LONG>(0x81000000), 0x71000000}, E_FAIL},
      {x, y, {0, 0, 0, 0}, E_FAIL},
      {x, y, {0x7F000000, 0x71000000, static_cast<LONG>(0x81000000), 0x6F000000}, E_FAIL},  // south above north
      {x, y, {static_cast<LONG>(0x81000000), 0x6F000000, 0x7F000000, 0x71000000}, E_FAIL},  // east west of west
      {x, y, {0x7F000000, 0x6F000000, static_cast<LONG>(0xDA000000), 0x71000000}, E_FAIL},  // off the globe
  };
  for (const Case& c : cases) {
    // Pair and rectangle are both replaced in each round, so every verdict rests on its own row.
    r->put_Pair1(c.px, c.py);
    r->put_Rect1(c.rect[0], c.rect[1], c.rect[2], c.rect[3]);
    EXPECT_EQ(r->IsValid(), c.expected) << std::hex << c.px << " " << c.rect[0] << " " << c.rect[2];
  }
}

TEST_F(FindResult, LatLonFormatTakesOnlyKnownCodes) {
  LONG f = 9;
  EXPECT_EQ(r->get_LatLonFormat(&f), S_OK);
  // The format reads as 0 before any code is put.
  EXPECT_EQ(f, 0);
  EXPECT_EQ(r->put_LatLonFormat(2), S_OK);
  // These codes must be refused without touching the field, which the read below confirms by still
  // finding 2.
  for (LONG refused : {3, -1, 100}) EXPECT_EQ(r->put_LatLonFormat(refused), E_FAIL) << refused;
  EXPECT_EQ(r->get_LatLonFormat(&f), S_OK);
  EXPECT_EQ(f, 2);
  EXPECT_EQ(r->get_LatLonFormat(nullptr), E_POINTER);
}

}  // namespace
