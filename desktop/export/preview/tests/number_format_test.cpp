/*
 * Checks number formatting at two levels: FormatNumberForLocale, which works from a decimal string
 * under the user's default locale, and direct calls to GetNumberFormatA and GetLocaleInfoA. The
 * default locale is shared state. Tests that change it rely on the fixture's TearDown to restore
 * US English, and the buffer-size expectations assume US English without setting it.
 */
#include "export/preview/number_format.h"

#include <gtest/gtest.h>

#include <string>

#include "export/preview/geometry.h"

namespace {

using namespace exportlocale;

// Puts the user-default locale back for the next test.
class LocaleNumbers : public ::testing::Test {
 protected:
  void TearDown() override { SetUserDefaultLocale(kLocaleEnglishUs); }
};

TEST_F(LocaleNumbers, FormatsUnderTheUserLocale) {
  struct Case {
    LCID locale;
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {kLocaleEnglishUs, "1234567", "1,234,567"},
      {kLocaleEnglishUs, "1234.5", "1,234.50"},  // the locale's two decimals
      {kLocaleEnglishUs, "-1234.5", "-1,234.50"},
      {kLocaleEnglishUs, "999.996", "1,000.00"},  // rounding carries into the whole part
      {kLocaleEnglishUs, "0.004", "0.00"},
      {kLocaleEnglishUs, ".5", "0.50"},
      {kLocaleEnglishUs, "-0.001", "0.00"},  // rounds to zero: no sign
      {kLocaleEnglishUs, "123", "123"},
      {kLocaleEnglishUs, "0001000", "1,000"},
      {kLocaleGerman, "1234567", "1.234.567"},
      {kLocaleGerman, "1234.5", "1.234,50"},
  };
  for (const Case& c : cases) {
    SetUserDefaultLocale(c.locale);
    // The old text shows that the result replaces what the string held and is not appended to it.
    std::string out = "stale";
    EXPECT_TRUE(FormatNumberForLocale(c.in, &out)) << c.in;
    EXPECT_EQ(out, c.out) << c.in;
  }
}

TEST_F(LocaleNumbers, FailureLeavesTheInputCopied) {
  // The result must fit 99 characters with its zero: 74 digits grouped take
  // 98, 75 take 99.
  const std::string fits(74, '9');
  // Both lengths take 24 separators, so 74 digits need 98 + 1 bytes and 75 need 99 + 1, one over
  // the limit.
  const std::string tooLong(75, '9');
  std::string out;
  EXPECT_TRUE(FormatNumberForLocale(fits, &out));
  EXPECT_EQ(out.size(), 98u);

  for (const std::string& in : {tooLong, std::string("12a"), std::string(""), std::string("-"), std::string("1.2.3")}) {
    // Reset on every round, so that finding the input in it proves the failing call wrote it; for
    // the empty input the string must end up cleared.
    out = "stale";
    EXPECT_FALSE(FormatNumberForLocale(in, &out)) << in;
    EXPECT_EQ(out, in);
  }

  SetUserDefaultLocale(0x0411);  // a locale without data: its queries fail
  out = "stale";
  EXPECT_FALSE(FormatNumberForLocale("1234", &out));
  EXPECT_EQ(out, "1234");
  EXPECT_FALSE(FormatNumberForLocale("1234", nullptr));
}

TEST_F(LocaleNumbers, NumberFormatLayouts) {
  struct Case {
    // The last row groups by four, and a grouping of 0 inserts no separators. With no decimals the
    // lone zero stays even when leadingZero is 0.
    unsigned digits, leadingZero, grouping, negativeOrder;
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {2, 1, 3, 0, "-1234.5", "(1,234.50)"}, {2, 1, 3, 2, "-1234.5", "- 1,234.50"},
      {2, 1, 3, 3, "-1234.5", "1,234.50-"},  {2, 1, 3, 4, "-1234.5", "1,234.50 -"},
      {2, 0, 3, 1, "0.25", ".25"},           {0, 0, 3, 1, "0.25", "0"},
      {1, 1, 0, 1, "1234567.25", "1234567.3"}, {0, 1, 4, 1, "1234567", "123,4567"},
  };
  for (const Case& c : cases) {
    const NUMBERFMTA format{c.digits, c.leadingZero, c.grouping, ".", ",", c.negativeOrder};
    char out[32];
    const int n = GetNumberFormatA(LOCALE_USER_DEFAULT, 0, c.in, &format, out, sizeof out);
    // The count returned includes the terminating zero: "(1,234.50)" has 10 characters and gives
    // 11.
    EXPECT_EQ(n, static_cast<int>(std::string(c.out).size()) + 1) << c.in;
    EXPECT_STREQ(out, c.out) << c.in;
  }
}

TEST_F(LocaleNumbers, BufferSizes) {
  char out[9];
  // Size 0 asks for the size; one short of it fails.
  EXPECT_EQ(GetNumberFormatA(LOCALE_USER_DEFAULT, 0, "1234567", nullptr, nullptr, 0), 13);  // "1,234,567.00"
  // Nine bytes cannot hold the thirteen needed, and the call reports 0, not a shortened length.
  EXPECT_EQ(GetNumberFormatA(LOCALE_USER_DEFAULT, 0, "1234567", nullptr, out, sizeof out), 0);
  // US English grouping reads "3;0", three characters and the terminating zero, so the size of 3
  // below is one short.
  EXPECT_EQ(GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SGROUPING, nullptr, 0), 4);
  EXPECT_EQ(GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SGROUPING, out, 3), 0);
  EXPECT_EQ(GetLocaleInfoA(LOCALE_USER_DEFAULT, 0x9999, out, sizeof out), 0);
}

}  // namespace
