// Identifier text: the compiler's parse and the run-time parse agree, bad
// text is refused by both, and the text form round-trips.
#include <gtest/gtest.h>

#include <string>

#include "platform/com.h"

namespace {

using platform::com::Guid;
using platform::com::ParseGuid;

constexpr GUID kSample = Guid("{7ee9ea88-7D3A-11d2-A56A-00105A21C7E5}");
static_assert(kSample.Data1 == 0x7EE9EA88 && kSample.Data2 == 0x7D3A && kSample.Data3 == 0x11D2);
static_assert(kSample.Data4[0] == 0xA5 && kSample.Data4[1] == 0x6A && kSample.Data4[7] == 0xE5);
// What the compiler refuses in a literal, its parser refuses everywhere.
constexpr bool Refused(std::string_view text) {
  GUID g{};
  return !ParseGuid(text, &g);
}
static_assert(Refused("7EE9EA88-7D3A-11D2-A56A-00105A21C7E5"));
static_assert(Refused("{7EE9EA88-7D3A-11D2-A56A-00105A21C7EG}"));

TEST(Guid, MalformedTextsAreRefused) {
  const char16_t* bad[] = {
      u"",
      u"{}",
      u"7EE9EA88-7D3A-11D2-A56A-00105A21C7E5",      // no braces
      u"{7EE9EA88-7D3A-11D2-A56A-00105A21C7E5",     // no closing brace
      u"{7EE9EA88-7D3A-11D2-A56A-00105A21C7E5}x",   // trailing text
      u"{7EE9EA88-7D3A-11D2-A56A00105A21C7E5-}",    // dash misplaced
      u"{7EE9EA8-87D3A-11D2-A56A-00105A21C7E5}",    // group lengths
      u"{7EE9EA88-7D3A-11D2-A56A-00105A21C7EZ}",    // not a digit
      u"{7EE9EA88 7D3A-11D2-A56A-00105A21C7E5}",    // blank for a dash
      u"{+EE9EA88-7D3A-11D2-A56A-00105A21C7E5}",
      u"{7EE9EA88-7D3A-11D2-A56A-00105A21C7\u00E5}",
  };
  for (const char16_t* t : bad) {
    GUID g = kSample;
    EXPECT_EQ(CLSIDFromString(t, &g), CO_E_CLASSSTRING) << std::u16string(t).size();
    EXPECT_EQ(g, kSample);
    EXPECT_EQ(IIDFromString(t, &g), E_INVALIDARG);
  }
  GUID g{};
  EXPECT_EQ(CLSIDFromString(nullptr, &g), CO_E_CLASSSTRING);
  EXPECT_EQ(CLSIDFromString(u"{7EE9EA88-7D3A-11D2-A56A-00105A21C7E5}", nullptr), E_POINTER);
}

TEST(Guid, RunTimeParseMatchesTheCompilersAndRoundTrips) {
  GUID g{};
  ASSERT_EQ(CLSIDFromString(u"{7ee9ea88-7d3a-11d2-a56a-00105a21c7e5}", &g), S_OK);
  EXPECT_EQ(g, kSample);
  char16_t text[39];
  ASSERT_EQ(StringFromGUID2(g, text, 39), 39);
  EXPECT_EQ(std::u16string(text), u"{7EE9EA88-7D3A-11D2-A56A-00105A21C7E5}");
  GUID back{};
  ASSERT_EQ(CLSIDFromString(text, &back), S_OK);
  EXPECT_EQ(back, g);
  // Every bit in its place: all ones but one digit of each group.
  constexpr GUID odd = Guid("{1FFFFFFF-2FFF-3FFF-4FFF-5FFFFFFFFFF6}");
  ASSERT_EQ(StringFromGUID2(odd, text, 39), 39);
  EXPECT_EQ(std::u16string(text), u"{1FFFFFFF-2FFF-3FFF-4FFF-5FFFFFFFFFF6}");
  ASSERT_EQ(StringFromGUID2(GUID_NULL, text, 39), 39);
  EXPECT_EQ(std::u16string(text), u"{00000000-0000-0000-0000-000000000000}");
  // Too small a buffer is left alone.
  char16_t small[38] = {u'x'};
  EXPECT_EQ(StringFromGUID2(g, small, 38), 0);
  EXPECT_EQ(small[0], u'x');
}

}  // namespace
