/*
 * Feeds vCard texts held in memory to ParseVCards and checks the cards that come back. A
 * parameterized test covers the name line in its various encodings, and separate tests cover the
 * choice of addresses, damaged input, the length limit and quoted-printable at the end of the
 * input. Each test checks the number of cards before it indexes into them, because a card that
 * does not parse is left out rather than reported as an error.
 */
#include "platform/vcard.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::com::ParseVCards;

// One input text holding a single card, with the name parts expected from it. The expected parts
// are listed first, middle, last, while the N line itself puts the last name first.
struct NameCase {
  // Printed with each failed check, because the generated test names carry only an index.
  const char* what;
  const char* file;
  const char16_t* first;
  const char16_t* middle;
  const char16_t* last;
};

class VCardNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(VCardNames, NamePartsAreDecoded) {
  const NameCase& c = GetParam();
  const auto cards = ParseVCards(c.file);
  // This has to be an assertion that stops the test: with no card, cards[0] below would read past
  // the end.
  ASSERT_EQ(cards.size(), 1u) << c.what;
  EXPECT_EQ(cards[0].first, c.first) << c.what;
  EXPECT_EQ(cards[0].middle, c.middle) << c.what;
  EXPECT_EQ(cards[0].last, c.last) << c.what;
}

// Some cases worked through: the fold drops the line break and one blank, so "Ver" and "y" give
// "Very". The soft break joins "J=" to the next line, and =C3=BC decodes to one U+00FC. The lone
// byte 0xE9 is not valid UTF-8 and is taken as Latin-1, while a four-byte character becomes a
// single U+FFFD. Tests are named by index because gtest allows only letters, digits and
// underscores there.
INSTANTIATE_TEST_SUITE_P(
    Versions, VCardNames,
    ::testing::Values(
        NameCase{"3.0, CRLF", "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Doe;John;Quincy;Mr.;\r\nEND:VCARD\r\n", u"John",
                 u"Quincy", u"Doe"},
        NameCase{"4.0, LF, lower case", "begin:vcard\nversion:4.0\nn:Smith;Ann;;;\nend:vcard\n", u"Ann", u"", u"Smith"},
        NameCase{"folded line", "BEGIN:VCARD\r\nN:Ver\r\n y;Long;;;\r\nEND:VCARD\r\n", u"Long", u"", u"Very"},
        NameCase{"2.1 quoted-printable UTF-8 with soft break",
                 "BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:M=C3=BCller;J=\r\n=C3=BCrgen\r\n"
                 "END:VCARD\r\n",
                 u"J\u00fcrgen", u"", u"M\u00fcller"},
        NameCase{"2.1 bare QUOTED-PRINTABLE", "BEGIN:VCARD\nN;QUOTED-PRINTABLE:A=3Db;C;;;\nEND:VCARD\n", u"C", u"",
                 u"A=b"},
        NameCase{"escapes", "BEGIN:VCARD\nN:O\\;Neil\\, Jr;Pat\\\\;;;\nEND:VCARD\n", u"Pat\\", u"", u"O;Neil, Jr"},
        NameCase{"raw UTF-8 and a stray Latin-1 byte", "BEGIN:VCARD\nN:\xC3\xA9t\xE9;\xE2\x82\xAC;;;\nEND:VCARD\n",
                 u"\u20ac", u"", u"\u00e9t\u00e9"},
        NameCase{"beyond the basic plane", "BEGIN:VCARD\nN:\xF0\x9F\x98\x80;x;;;\nEND:VCARD\n", u"x", u"",
                 u"\xFFFD"},
        NameCase{"group prefix and missing parts", "BEGIN:VCARD\nitem2.N:Solo\nEND:VCARD\n", u"", u"", u"Solo"}),
    [](const ::testing::TestParamInfo<NameCase>& p) { return "Case" + std::to_string(p.index); });

// The first matching address wins for each of the two kinds. In the first card the untyped line
// takes the home place, so "3 Home" is passed over, and "4 Second Work" comes too late for
// business.
TEST(VCard, FirstWorkAddressIsBusinessFirstHomeOrUntypedIsHome) {
  const auto cards = ParseVCards(
      "BEGIN:VCARD\nVERSION:3.0\nN:A;B;;;\n"
      "ADR;TYPE=pref:;;1 Untyped;Utown;UT;11111\n"
      "ADR;TYPE=work,pref:;;2 Work;Wtown;WA;22222\n"
      "ADR;TYPE=home:;;3 Home;Htown;HI;33333\n"
      "ADR;TYPE=work:;;4 Second Work;X;X;X\n"
      "END:VCARD\n"
      "BEGIN:VCARD\nVERSION:2.1\nN:C;D;;;\nADR;HOME;WORK:;;9 Both;Btown;ME;04101-1234\nEND:VCARD\n"
      "BEGIN:VCARD\nVERSION:4.0\nN:E;F;;;\nADR;TYPE=\"home,work\":;;7 Quoted;Q;NY;10001\nEND:VCARD\n"
      "BEGIN:VCARD\nN:G;H;;;\nEND:VCARD\n");
  ASSERT_EQ(cards.size(), 4u);
  EXPECT_TRUE(cards[0].hasBusiness);
  EXPECT_EQ(cards[0].business.street, u"2 Work");
  EXPECT_EQ(cards[0].business.city, u"Wtown");
  EXPECT_EQ(cards[0].business.state, u"WA");
  EXPECT_EQ(cards[0].business.postalCode, u"22222");
  EXPECT_TRUE(cards[0].hasHome);
  EXPECT_EQ(cards[0].home.street, u"1 Untyped");
  // An address marked both home and work fills both places, whether the types stand as bare words,
  // as here, or in one quoted list, as in the third card.
  EXPECT_EQ(cards[1].business.street, u"9 Both");
  EXPECT_EQ(cards[1].home.street, u"9 Both");
  // Postal codes stay text, so the leading zero and the hyphen survive.
  EXPECT_EQ(cards[1].home.postalCode, u"04101-1234");
  EXPECT_EQ(cards[2].business.city, u"Q");
  EXPECT_EQ(cards[2].home.city, u"Q");
  EXPECT_FALSE(cards[3].hasBusiness);
  EXPECT_FALSE(cards[3].hasHome);
}

TEST(VCard, DamagedFileGivesTheCardsThatParse) {
  const auto cards = ParseVCards(
      "garbage line\nN:Outside;Card;;;\n"
      "BEGIN:VCARD\nN:Broken;Never;;;\n"          // no END: dropped at the next BEGIN
      "BEGIN:VCARD\nN:Good;One;;;\nno colon here\n=\n;;;\nEND:VCARD\n"
      "END:VCARD\n"                               // END without BEGIN
      "BEGIN:VCARD\nN:Cut;Off");                  // ends inside a card
  // Only the card with both BEGIN and END counts. The junk lines inside it are skipped without
  // losing its name.
  ASSERT_EQ(cards.size(), 1u);
  EXPECT_EQ(cards[0].last, u"Good");
  EXPECT_TRUE(ParseVCards("").empty());
  // The length is given because the text starts with zeros and would otherwise be empty. The 14
  // bytes are two zeros, the 11 of BEGIN:VCARD and one more zero.
  EXPECT_TRUE(ParseVCards(std::string("\0\0BEGIN:VCARD\0", 14)).empty());
}

TEST(VCard, TextsAreCutTo255Characters) {
  const std::string longName(1000, 'x');
  // Each of these bytes becomes one character, so the result is 600 characters before the cut.
  const std::string twoByte(600, '\xC3');  // a lead byte without continuation: Latin-1
  const auto cards = ParseVCards("BEGIN:VCARD\nN:" + longName + ";" + twoByte + ";;;\nADR:;;" + longName +
                                 "=;c;s;z\nEND:VCARD\n");
  ASSERT_EQ(cards.size(), 1u);
  EXPECT_EQ(cards[0].last.size(), 255u);
  EXPECT_EQ(cards[0].first.size(), 255u);
  EXPECT_EQ(cards[0].home.street.size(), 255u);
}

TEST(VCard, QuotedPrintableAtTheEndOfTheFileStaysInside) {
  // A soft break on the last line and an '=' too close to the end to be
  // followed by two digits.
  const auto cards = ParseVCards("BEGIN:VCARD\nN;ENCODING=QUOTED-PRINTABLE:Ab=4;C=\nEND:VCARD=\n");
  EXPECT_TRUE(cards.empty());
  // Neither "=4;" nor the "=3" at the end of the line has two hex digits, so both stay in the text
  // as written.
  const auto one = ParseVCards("BEGIN:VCARD\nN;ENCODING=QUOTED-PRINTABLE:Ab=4;C=3\nEND:VCARD\n");
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].last, u"Ab=4");
  EXPECT_EQ(one[0].first, u"C=3");
}

}  // namespace
