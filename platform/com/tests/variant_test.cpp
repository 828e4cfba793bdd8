// BSTR and VARIANT: the text's count and zeros, the 8-bit forms, the one
// conversion table, and the checked wrapper.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "com_fixture.h"
#include "platform/variant.h"

namespace {

using comtest::Take;
using platform::com::ComError;
using platform::com::Variant;

TEST(Bstr, KeepsItsCountAndEmbeddedZeros) {
  // Four characters with a zero in the second place. The last one, U+0141, has the low byte 0x41,
  // which is why the narrow form below ends in the letter A.
  const char16_t text[] = {u'a', 0, u'b', u'\u0141'};
  BSTR s = SysAllocStringLen(text, 4);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(SysStringLen(s), 4u);
  // The byte count is twice the character count, 4 * 2 = 8, and leaves out the terminating zero.
  EXPECT_EQ(SysStringByteLen(s), 8u);
  EXPECT_EQ(s[4], 0);  // also reads as a terminated text
  EXPECT_EQ(platform::com::BstrView(s), std::u16string_view(text, 4));
  // 8-bit forms: the low byte of each character, zeros kept.
  EXPECT_EQ(platform::com::NarrowFromBstr(s), std::string("a\0bA", 4));
  SysFreeString(s);

  // A null source with a length gives a string of that many characters; this build fills them with
  // zeros, and they count as text.
  BSTR zeros = SysAllocStringLen(nullptr, 3);
  EXPECT_EQ(SysStringLen(zeros), 3u);
  EXPECT_EQ(platform::com::BstrView(zeros), std::u16string(3, u'\0'));
  SysFreeString(zeros);
  // Each byte becomes the character of the same value, so 0xE9 gives U+00E9 and no UTF-8 decoding
  // takes place. The explicit length of 5 keeps the embedded zero, where a plain literal would
  // stop after three bytes.
  BSTR wide = platform::com::BstrFromNarrow(std::string("\xE9t\xE9\0!", 5));
  EXPECT_EQ(platform::com::BstrView(wide), std::u16string(u"\u00E9t\u00E9\0!", 5));
  EXPECT_EQ(platform::com::NarrowFromBstr(wide), std::string("\xE9t\xE9\0!", 5));
  SysFreeString(wide);

  // Null is a valid BSTR throughout: it comes back from a null source, has length 0 and may be
  // freed.
  EXPECT_EQ(SysAllocString(nullptr), nullptr);
  EXPECT_EQ(SysStringLen(nullptr), 0u);
  SysFreeString(nullptr);
  BSTR copy = SysAllocString(u"plain");
  EXPECT_EQ(SysStringLen(copy), 5u);
  EXPECT_EQ(Take(copy), u"plain");
}

// A VT_BSTR whose pointer is null. The table uses it to check that a null text fails to convert to
// a number just as an empty one does.
Variant NullText() {
  Variant v;
  v.vt = VT_BSTR;
  v.bstrVal = nullptr;
  return v;
}
Variant Text(std::u16string_view t) { return Variant::Text(t); }
// Stores the raw value unchanged, so the table can pass a true that is not -1. BoolOf(5) must
// still convert to the integer -1.
Variant BoolOf(VARIANT_BOOL raw) {
  Variant v;
  v.vt = VT_BOOL;
  v.boolVal = raw;
  return v;
}
// Sets only the type tag. The table uses it for a source type that the conversion does not know.
Variant OfType(VARTYPE vt) {
  Variant v;
  v.vt = vt;
  return v;
}

// Compares the tags first, then only the member that the tag selects. A type without a case
// compares as different, so a new type in the table needs a case here or its rows fail.
bool Same(const VARIANT& a, const VARIANT& b) {
  if (a.vt != b.vt) return false;
  switch (a.vt) {
    case VT_EMPTY:
      return true;
    case VT_I4:
      return a.lVal == b.lVal;
    case VT_R8:
      // The == operator treats 0.0 and -0.0 as equal, so the sign is compared separately. A NaN
      // would not match even itself.
      return a.dblVal == b.dblVal && std::signbit(a.dblVal) == std::signbit(b.dblVal);
    case VT_BSTR:
      // Views carry the count, so texts with embedded zeros are compared to their full length.
      return platform::com::BstrView(a.bstrVal) == platform::com::BstrView(b.bstrVal);
    case VT_BOOL:
      return a.boolVal == b.boolVal;
    case VT_UI1:
      return a.bVal == b.bVal;
    case VT_ERROR:
      return a.scode == b.scode;
    default:
      return false;
  }
}

// Text for failure messages only. It loses detail: strings show just the low byte of each
// character, and std::to_string prints doubles with six decimals, so 2.4999 shows as 2.499900.
std::string Show(const VARIANT& v) {
  switch (v.vt) {
    case VT_I4:
      return "I4 " + std::to_string(v.lVal);
    case VT_R8:
      return "R8 " + std::to_string(v.dblVal);
    case VT_BSTR:
      return "BSTR \"" + platform::com::NarrowFromBstr(v.bstrVal) + "\"";
    case VT_BOOL:
      return "BOOL " + std::to_string(v.boolVal);
    case VT_UI1:
      // The byte is promoted to int, so it prints as a number and not as a character.
      return "UI1 " + std::to_string(v.bVal);
    case VT_ERROR:
      return "ERROR " + std::to_string(v.scode);
    default:
      return "vt " + std::to_string(v.vt);
  }
}

// One conversion: the source, the wanted type, the expected result code and, on success, the
// expected value.
struct Row {
  Variant from;
  VARTYPE to;
  HRESULT hr;
  Variant want;  // when hr is S_OK
};

// Checks the conversion table row by row. Rounding comes before the range check: 2147483647.5 is a
// tie that goes to the even 2147483648 and overflows, while -2147483648.5 goes to -2147483648 and
// fits. For a byte, 254.5 gives 254, 255.5 gives 256 and overflows, and -0.4 gives 0. Text follows
// the same rounding, so "2.5" becomes 2.
TEST(VariantTable, EveryPairEveryFailure) {
  // Mismatch means that the source has no meaning in the wanted type, such as "abc" as a number.
  // Overflow means that it is a number the type cannot hold, such as 256 in a byte or "1e999" in a
  // double.
  constexpr HRESULT kMismatch = DISP_E_TYPEMISMATCH;
  constexpr HRESULT kOverflow = DISP_E_OVERFLOW;
  // NaN and the infinities give overflow, not mismatch, both for integers and for text. The words
  // "nan" and "inf" as source text are a mismatch instead, as they are not decimal numbers.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Fills the last column of the failing rows, where the value is not compared.
  const Variant none;
  // A text too small for a double gives 0 with success, while one too large fails. The exponent
  // alone does not decide this: "0e99999999999999999999" is 0, because its digits are all zero.
  const Row rows[] = {
      // From EMPTY.
      {Variant(), VT_EMPTY, S_OK, Variant()},
      {Variant(), VT_I4, S_OK, Variant::I4(0)},
      {Variant(), VT_R8, S_OK, Variant::R8(0)},
      {Variant(), VT_BSTR, S_OK, Text(u"")},
      {Variant(), VT_BOOL, S_OK, Variant::Bool(false)},
      {Variant(), VT_UI1, S_OK, Variant::UI1(0)},
      {Variant(), VT_ERROR, kMismatch, none},
      // From I4.
      {Variant::I4(7), VT_EMPTY, kMismatch, none},
      {Variant::I4(7), VT_I4, S_OK, Variant::I4(7)},
      {Variant::I4(-7), VT_R8, S_OK, Variant::R8(-7)},
      {Variant::I4(-2147483647 - 1), VT_BSTR, S_OK, Text(u"-2147483648")},
      {Variant::I4(3), VT_BOOL, S_OK, Variant::Bool(true)},
      {Variant::I4(0), VT_BOOL, S_OK, Variant::Bool(false)},
      {Variant::I4(255), VT_UI1, S_OK, Variant::UI1(255)},
      {Variant::I4(256), VT_UI1, kOverflow, none},
      {Variant::I4(-1), VT_UI1, kOverflow, none},
      {Variant::I4(7), VT_ERROR, kMismatch, none},
      // From R8: half to even, ranges, what has no decimal form.
      {Variant::R8(1), VT_EMPTY, kMismatch, none},
      {Variant::R8(2.5), VT_I4, S_OK, Variant::I4(2)},
      {Variant::R8(3.5), VT_I4, S_OK, Variant::I4(4)},
      {Variant::R8(-2.5), VT_I4, S_OK, Variant::I4(-2)},
      {Variant::R8(-3.5), VT_I4, S_OK, Variant::I4(-4)},
      {Variant::R8(2.4999), VT_I4, S_OK, Variant::I4(2)},
      {Variant::R8(-2.5001), VT_I4, S_OK, Variant::I4(-3)},
      {Variant::R8(2147483647.4), VT_I4, S_OK, Variant::I4(2147483647)},
      {Variant::R8(2147483647.5), VT_I4, kOverflow, none},
      {Variant::R8(-2147483648.5), VT_I4, S_OK, Variant::I4(-2147483647 - 1)},
      {Variant::R8(-2147483649.0), VT_I4, kOverflow, none},
      {Variant::R8(nan), VT_I4, kOverflow, none},
      {Variant::R8(-inf), VT_I4, kOverflow, none},
      {Variant::R8(0.1), VT_R8, S_OK, Variant::R8(0.1)},
      {Variant::R8(0.1), VT_BSTR, S_OK, Text(u"0.1")},
      {Variant::R8(1e20), VT_BSTR, S_OK, Text(u"1e+20")},
      {Variant::R8(-0.0), VT_BSTR, S_OK, Text(u"-0")},
      {Variant::R8(inf), VT_BSTR, kOverflow, none},
      {Variant::R8(nan), VT_BSTR, kOverflow, none},
      {Variant::R8(0.0), VT_BOOL, S_OK, Variant::Bool(false)},
      {Variant::R8(0.25), VT_BOOL, S_OK, Variant::Bool(true)},
      {Variant::R8(254.5), VT_UI1, S_OK, Variant::UI1(254)},
      {Variant::R8(255.5), VT_UI1, kOverflow, none},
      {Variant::R8(-0.4), VT_UI1, S_OK, Variant::UI1(0)},
      {Variant::R8(-0.6), VT_UI1, kOverflow, none},
      {Variant::R8(1), VT_ERROR, kMismatch, none},
      // From BSTR: one decimal number, nothing else.
      {Text(u"1"), VT_EMPTY, kMismatch, none},
      {Text(u" \t42 "), VT_I4, S_OK, Variant::I4(42)},
      {Text(u"+7"), VT_I4, S_OK, Variant::I4(7)},
      {Text(u"2.5"), VT_I4, S_OK, Variant::I4(2)},
      {Text(u"1e3"), VT_I4, S_OK, Variant::I4(1000)},
      {Text(u"3000000000"), VT_I4, kOverflow, none},
      {Text(u""), VT_I4, kMismatch, none},
      {NullText(), VT_I4, kMismatch, none},
      {Text(u"abc"), VT_I4, kMismatch, none},
      {Text(u"12abc"), VT_I4, kMismatch, none},
      {Text(u"1 2"), VT_I4, kMismatch, none},
      {Text(std::u16string(u"4\0" u"2", 3)), VT_I4, kMismatch, none},
      {Text(u"inf"), VT_R8, kMismatch, none},
      {Text(u"nan"), VT_R8, kMismatch, none},
      {Text(u"0x10"), VT_R8, kMismatch, none},
      {Text(u"1e"), VT_R8, kMismatch, none},
      {Text(u"."), VT_R8, kMismatch, none},
      {Text(u"\u0661"), VT_R8, kMismatch, none},  // a digit, but not an ASCII one
      {Text(u"-.5"), VT_R8, S_OK, Variant::R8(-0.5)},
      {Text(u"5."), VT_R8, S_OK, Variant::R8(5)},
      {Text(u"1e999"), VT_R8, kOverflow, none},
      {Text(u"-1e999"), VT_R8, kOverflow, none},
      {Text(u"1e-999"), VT_R8, S_OK, Variant::R8(0)},
      {Text(u"0.000001e-999"), VT_R8, S_OK, Variant::R8(0)},
      {Text(u"123456789012345678901234567890e-999"), VT_R8, S_OK, Variant::R8(0)},
      {Text(u"0e99999999999999999999"), VT_R8, S_OK, Variant::R8(0)},
      {Text(std::u16string(u"a\0b", 3)), VT_BSTR, S_OK, Text(std::u16string(u"a\0b", 3))},
      {Text(u"0"), VT_BOOL, S_OK, Variant::Bool(false)},
      {Text(u"-3"), VT_BOOL, S_OK, Variant::Bool(true)},
      {Text(u"yes"), VT_BOOL, kMismatch, none},
      {Text(u"200"), VT_UI1, S_OK, Variant::UI1(200)},
      {Text(u"300"), VT_UI1, kOverflow, none},
      {Text(u"1"), VT_ERROR, kMismatch, none},
      // From BOOL: true is -1.
      {Variant::Bool(true), VT_EMPTY, kMismatch, none},
      {Variant::Bool(true), VT_I4, S_OK, Variant::I4(-1)},
      {BoolOf(5), VT_I4, S_OK, Variant::I4(-1)},
      {Variant::Bool(true), VT_R8, S_OK, Variant::R8(-1)},
      {Variant::Bool(true), VT_BSTR, S_OK, Text(u"-1")},
      {Variant::Bool(false), VT_BSTR, S_OK, Text(u"0")},
      {Variant::Bool(true), VT_BOOL, S_OK, Variant::Bool(true)},
      {Variant::Bool(true), VT_UI1, kOverflow, none},
      {Variant::Bool(false), VT_UI1, S_OK, Variant::UI1(0)},
      {Variant::Bool(false), VT_ERROR, kMismatch, none},
      // From UI1.
      {Variant::UI1(200), VT_EMPTY, kMismatch, none},
      {Variant::UI1(200), VT_I4, S_OK, Variant::I4(200)},
      {Variant::UI1(200), VT_R8, S_OK, Variant::R8(200)},
      {Variant::UI1(200), VT_BSTR, S_OK, Text(u"200")},
      {Variant::UI1(200), VT_BOOL, S_OK, Variant::Bool(true)},
      {Variant::UI1(200), VT_UI1, S_OK, Variant::UI1(200)},
      {Variant::UI1(200), VT_ERROR, kMismatch, none},
      // From ERROR: to nothing but ERROR.
      {Variant::Error(-10010), VT_EMPTY, kMismatch, none},
      {Variant::Error(-10010), VT_I4, kMismatch, none},
      {Variant::Error(-10010), VT_R8, kMismatch, none},
      {Variant::Error(-10010), VT_BSTR, kMismatch, none},
      {Variant::Error(-10010), VT_BOOL, kMismatch, none},
      {Variant::Error(-10010), VT_UI1, kMismatch, none},
      {Variant::Error(-10010), VT_ERROR, S_OK, Variant::Error(-10010)},
      // Types outside the list, either side.
      {OfType(9), VT_I4, DISP_E_BADVARTYPE, none},
      {Variant::I4(1), 20, DISP_E_BADVARTYPE, none},
  };
  for (const Row& r : rows) {
    VARIANT out;
    VariantInit(&out);
    // A known value that needs no freeing, so a failing conversion that writes to its output shows
    // up below.
    out.vt = VT_I4;
    out.lVal = 99;  // a failure leaves it as it was
    const HRESULT hr = VariantChangeType(&out, &r.from, 0, r.to);
    // The row's source and target type go into the message, since all rows share this one
    // assertion.
    EXPECT_EQ(hr, r.hr) << Show(r.from) << " to " << r.to;
    if (r.hr == S_OK)
      EXPECT_TRUE(Same(out, r.want)) << Show(r.from) << " to " << r.to << " gave " << Show(out);
    else
      EXPECT_TRUE(out.vt == VT_I4 && out.lVal == 99) << Show(r.from) << " to " << r.to;
    // Frees the text that a conversion to VT_BSTR made; without this each such row would leak one
    // string.
    VariantClear(&out);
  }
}

// Follows one string through copy, clear and conversion in place, then checks the refusals for
// null pointers and for an unknown type.
TEST(VariantCalls, ClearCopyAndChangeInPlace) {
  VARIANT a;
  VariantInit(&a);
  a.vt = VT_BSTR;
  a.bstrVal = SysAllocString(u"12.5");
  VARIANT b;
  VariantInit(&b);
  ASSERT_EQ(VariantCopy(&b, &a), S_OK);
  EXPECT_NE(b.bstrVal, a.bstrVal);  // a copy of its own
  ASSERT_EQ(VariantClear(&a), S_OK);  // frees: ASan reports a leak otherwise
  EXPECT_EQ(a.vt, VT_EMPTY);
  EXPECT_EQ(platform::com::BstrView(b.bstrVal), u"12.5");
  // Source and destination are the same variant, so the text must be read before it is freed.
  // "12.5" is a tie and rounds to the even 12.
  ASSERT_EQ(VariantChangeType(&b, &b, 0, VT_I4), S_OK);  // in place: the text is freed
  EXPECT_EQ(b.vt, VT_I4);
  EXPECT_EQ(b.lVal, 12);
  // Copying a variant onto itself must succeed. b holds an integer by now, so this does not
  // exercise a string.
  EXPECT_EQ(VariantCopy(&b, &b), S_OK);
  EXPECT_EQ(VariantClear(nullptr), E_INVALIDARG);
  EXPECT_EQ(VariantChangeType(nullptr, &b, 0, VT_I4), E_INVALIDARG);
  VARIANT odd;
  VariantInit(&odd);
  // A type tag outside the supported list. Clear and copy both refuse it, and since the variant
  // owns nothing, nothing is left to free.
  odd.vt = 9;
  EXPECT_EQ(VariantClear(&odd), DISP_E_BADVARTYPE);
  EXPECT_EQ(VariantCopy(&b, &odd), DISP_E_BADVARTYPE);
}

// The wrapper reports failures by throwing ComError with the HRESULT that the plain call would
// return. The second half checks who owns the text after a move, a copy and a detach.
TEST(VariantCalls, TheCheckedFormThrowsTheCode) {
  Variant v = Variant::NarrowText("41");
  EXPECT_EQ(v.ToI4(), 41);
  EXPECT_EQ(v.vt, VT_BSTR);  // the reading forms leave it as it was
  // Unlike the To forms, this converts the variant itself, so the text is replaced by the double
  // 41.0.
  v.ChangeType(VT_R8);
  EXPECT_EQ(v.dblVal, 41.0);
  // A whole number in a double prints without a decimal point, hence "41" and not "41.0".
  EXPECT_EQ(v.ToNarrow(), "41");
  EXPECT_TRUE(v.ToBool());
  try {
    Variant::NarrowText("forty").ToI4();
    // Reached only when the line above did not throw. Without it, a missing exception would let
    // the test pass.
    ADD_FAILURE() << "no throw";
  } catch (const ComError& e) {
    EXPECT_EQ(e.hr(), DISP_E_TYPEMISMATCH);
  }
  try {
    // 300 is above 255, the largest value of a byte, so the code is overflow and not mismatch.
    Variant::I4(300).ToUI1();
    ADD_FAILURE() << "no throw";
  } catch (const ComError& e) {
    EXPECT_EQ(e.hr(), DISP_E_OVERFLOW);
  }
  Variant copy = Variant::Text(u"kept");
  Variant moved = std::move(copy);
  // The source is read after the move on purpose: it must be VT_EMPTY, or both variants would own
  // and free the same text.
  EXPECT_EQ(copy.vt, VT_EMPTY);
  Variant second = moved;
  EXPECT_EQ(second.ToText(), u"kept");
  // Detach hands the text to a plain VARIANT, which has no destructor. That is why moved must be
  // empty and the VariantClear at the end is needed.
  VARIANT out = moved.Detach();
  EXPECT_EQ(moved.vt, VT_EMPTY);
  EXPECT_EQ(platform::com::BstrView(out.bstrVal), u"kept");
  VariantClear(&out);
}

}  // namespace
