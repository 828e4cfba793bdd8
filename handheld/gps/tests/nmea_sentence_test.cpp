// The sentence layer: framing, class table, fields, coordinates and the
// command sentences, without a receiver record.
#include "nmea_sentence.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace ztgps::nmea {
namespace {

// A framer over its own fields, as a receiver record would hold them.
struct Framer {
  std::uint16_t state = 0, count = 0, digitIndex = 0;
  std::uint8_t checksum = 0;
  std::uint8_t assembly[kAssemblySize] = {};
  char chars[2] = {};
  // The refs alias this object's own fields, so they come after the fields they bind. A copied
  // Framer would keep writing into the one it was copied from.
  FramingRefs refs{state, count, assembly, digitIndex, checksum, chars};

  // Feeds bytes and returns every packet completed on the way.
  std::vector<std::string> Feed(std::string_view bytes) {
    std::vector<std::string> out;
    for (char c : bytes) {
      // A positive result is the length of a packet just completed in assembly. It is copied out
      // at once because the next sentence is built in the same buffer.
      int n = FrameByte(refs, static_cast<std::uint8_t>(c));
      if (n > 0) out.emplace_back(reinterpret_cast<const char*>(assembly), static_cast<std::size_t>(n));
    }
    return out;
  }
};

constexpr std::string_view kGga = "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n";

TEST(NmeaFraming, StoresSentenceWithoutChecksumPart) {
  Framer f;
  auto got = f.Feed(kGga);
  ASSERT_EQ(got.size(), 1u);
  // The `*47` is checked and then left out, while CR LF is kept, so later steps still find the
  // line end directly behind the last field.
  EXPECT_EQ(got[0], "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,\r\n");
  EXPECT_EQ(f.state, kFrameHunting);
}

TEST(NmeaFraming, DropsDamagedSentencesAndKeepsGoing) {
  struct Case {
    const char* name;
    std::string bytes;
    std::size_t packets;
  };
  const std::string good(kGga);
  // A line feed in the body drops the sentence on the spot, unlike a '$'. What follows counts as
  // noise until the next '$', so "$GPGGA,1235\n" costs nothing of the good sentence behind it. A
  // sentence without '*' is accepted unchecked.
  const Case cases[] = {
      {"wrong checksum", "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*48\r\n", 0},
      {"lower-case checksum digits", "$GPGLL,,,,,,V,N*6a\r\n", 0},
      {"line feed in the middle", "$GPGGA,123519,4807.0\n38,N*47\r\n", 0},
      // A '$' inside a sentence is body text, so a cut-off sentence swallows
      // the next one; the checksum then drops both and the third gets through.
      {"cut off, then new sentences", "$GPGGA,1235" + good + good, 1},
      {"cut off by a line feed", "$GPGGA,1235\n" + good, 1},
      {"CR not followed by LF", "$GPRTE,1,1,c,*37\rX\n", 0},
      {"bytes outside sentences", "noise\r\n\xff\x00" + good + "tail", 1},
      {"no checksum at all", "$GPRTE,1,1,c,\r\n", 1},
      {"two in a row", good + good, 2},
  };
  for (const auto& c : cases) {
    // A fresh framer for each case keeps a half-read sentence from swallowing the start of the
    // next one.
    Framer f;
    EXPECT_EQ(f.Feed(c.bytes).size(), c.packets) << c.name;
  }
}

TEST(NmeaFraming, OverLongSentenceIsDropped) {
  Framer f;
  std::string body(594, 'A');  // "$" + 594 + CR LF = 597 bytes: the longest kept
  std::string ok = "$" + body + "\r\n";
  // One framer serves the whole test, so each later step also shows that the step before left it
  // able to start again.
  auto got = f.Feed(ok);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].size(), 597u);

  std::string tooLong = "$" + body + "A\r\n";  // count reaches 596 before CR
  EXPECT_TRUE(f.Feed(tooLong).empty());
  // A very long run of bytes never writes past the buffer and the framer
  // recovers at the next '$'.
  EXPECT_TRUE(f.Feed("$" + std::string(5000, 'B')).empty());
  EXPECT_EQ(f.Feed(kGga).size(), 1u);
}

TEST(NmeaFraming, WakeWordIsSeenOutsideSentences) {
  Framer f;
  // The two leading x bytes must neither block the match nor end up in the packet, which starts at
  // the word itself.
  auto got = f.Feed("xxASTRAL\r\n");
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0], "ASTRAL\r\n");
  // Inside a sentence the word is just text.
  Framer g;
  EXPECT_TRUE(g.Feed("$ASTRAL\r\n").size() == 1 && g.Feed("$ASTRAL\r\n")[0][0] == '$');
}

TEST(NmeaClassify, TableOfWords) {
  struct Case {
    const char* packet;
    int cls;
  };
  // For talker sentences the two letters after '$' are free (GP, GN, II, LC) and the next three
  // choose the class, whereas the $P... words are matched as a whole. The shortest packets end
  // before a full word and must come out as unknown.
  const Case cases[] = {
      {"$GPGGA,1\r\n", kGGA},        {"$GNGLL,\r\n", kGLL},      {"$IIGSA,\r\n", kGSA},
      {"$GPGSV,\r\n", kGSV},         {"$GPRMB,\r\n", kRMB},      {"$LCRMC,\r\n", kRMC},
      {"$GPWPL,\r\n", kWPL},         {"$GPRTE,\r\n", kRTE},      {"$GPR00,\r\n", kR00},
      {"$PGRMI,\r\n", kPGRMI},       {"$PGRMZ,48,f\r\n", kPGRMZ}, {"$PRWIZCH,19,A\r\n", kPRWIZCH},
      {"$PTNLA,\r\n", kPTNLA},       {"ASTRAL\r\n", kAstralPrompt}, {"$GPVTG,\r\n", kUnknown},
      {"$PGRME,\r\n", kUnknown},     {"$GPBOD,\r\n", kUnknown},  {"$\r\n", kUnknown},
      {"$GP\r\n", kUnknown},         {"$PGRM\r\n", kUnknown},    {"XASTRAL\r\n", kUnknown},
  };
  for (const auto& c : cases) {
    auto* p = reinterpret_cast<const std::uint8_t*>(c.packet);
    EXPECT_EQ(Classify(p, std::strlen(c.packet)), c.cls) << c.packet;
  }
}

// Talker words are looked up through a hash: no other word of their letters
// (nor of NUL bytes) may pass for one of them.
TEST(NmeaClassify, OnlyTheTableWordsAreTalkerSentences) {
  const struct {
    const char* word;
    int cls;
  } table[] = {{"GGA", kGGA}, {"GLL", kGLL}, {"GSA", kGSA}, {"GSV", kGSV}, {"RMB", kRMB},
               {"RMC", kRMC}, {"WPL", kWPL}, {"RTE", kRTE}, {"R00", kR00}};
  // The array holds 14 letters, the written NUL and the literal's own terminator: 16 values, so
  // the three loops try 16 * 16 * 16 = 4096 words.
  const char letters[] = "GALSVRMBCWPTE0\0";
  for (char a : letters) {
    for (char b : letters) {
      for (char c : letters) {
        const std::uint8_t packet[] = {'$', 'G', 'P', static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(b),
                                       static_cast<std::uint8_t>(c), ',', '\r', '\n'};
        int want = kUnknown;
        for (const auto& e : table) {
          if (e.word[0] == a && e.word[1] == b && e.word[2] == c) want = e.cls;
        }
        // The length comes from sizeof because a word may contain NUL, where strlen would stop
        // early.
        EXPECT_EQ(Classify(packet, sizeof packet), want) << a << b << c;
      }
    }
  }
}

TEST(NmeaField, NumberedFromTheAddress) {
  const std::string s = "$GPGGA,123519,,N\r\n";
  auto* p = reinterpret_cast<const std::uint8_t*>(s.data());
  char out[kFieldSize];
  Field(p, s.size(), 0, out);
  EXPECT_STREQ(out, "$GPGGA");
  Field(p, s.size(), 1, out);
  EXPECT_STREQ(out, "123519");
  // An empty field and a missing one both return length 0, so a caller cannot tell them apart by
  // the result.
  EXPECT_EQ(Field(p, s.size(), 2, out), 0u);
  Field(p, s.size(), 3, out);
  EXPECT_STREQ(out, "N");
  EXPECT_EQ(Field(p, s.size(), 9, out), 0u);  // fewer commas: empty

  // The 200 digits are cut to kFieldSize - 1 characters, which leaves room for the terminator.
  const std::string longField = "$X," + std::string(200, '7') + "\r\n";
  EXPECT_EQ(Field(reinterpret_cast<const std::uint8_t*>(longField.data()), longField.size(), 1, out),
            kFieldSize - 1);
}

TEST(NmeaCoordinates, DegreesMinutesAndHemisphere) {
  double v = 0;
  // Latitude has two degree digits and the rest is minutes: 48 + 7.038 / 60 = 48.1173. Longitude
  // has three, so "01131.000" is 11 + 31 / 60.
  ASSERT_TRUE(ParseLatitude("4807.038", "N", v));
  EXPECT_NEAR(v, 48.1173, 1e-9);
  ASSERT_TRUE(ParseLongitude("01131.000", "E", v));
  EXPECT_NEAR(v, 11.516666666666667, 1e-12);
  ASSERT_TRUE(ParseLatitude("4527.458", "S", v));
  EXPECT_NEAR(v, -45.457633333, 1e-8);
  ASSERT_TRUE(ParseLongitude("12118.8608", "W", v));
  EXPECT_NEAR(v, -121.31434667, 1e-8);
  ASSERT_TRUE(ParseLatitude("4807.038", "", v));  // empty hemisphere negates
  EXPECT_LT(v, 0);
  // Degrees alone are enough; missing minutes count as zero.
  ASSERT_TRUE(ParseLatitude("48", "N", v));
  EXPECT_DOUBLE_EQ(v, 48.0);
  // Fields shorter than their degree digits carry no position.
  v = 7;
  EXPECT_FALSE(ParseLatitude("", "N", v));
  EXPECT_FALSE(ParseLatitude("4", "N", v));
  EXPECT_FALSE(ParseLongitude("01", "E", v));
  // A failed parse leaves the output as it was, so the caller keeps its previous value.
  EXPECT_EQ(v, 7);
}

TEST(NmeaCoordinates, PositionFilter) {
  struct Case {
    double lat, lon, refLat, refLon;
    bool kept;
  };
  // With a nonzero reference, a position whose sign differs from it is rejected: latitude -48.1
  // fails against 45. A reference of 0, 0 turns that test off, but a coordinate of exactly 0 is
  // still refused. The limits themselves are outside the range: 90.0 and -180.0 fail, 89.99 and
  // 179.99 pass.
  const Case cases[] = {
      {48.1, 11.5, 45, 10, true},     {-48.1, 11.5, 45, 10, false}, {48.1, -11.5, 45, 10, false},
      {-48.1, 11.5, 0, 0, true},      {48.1, -11.5, 0, 0, true},    {0.0, 11.5, 0, 0, false},
      {48.1, 0.0, 0, 0, false},       {90.0, 11.5, 45, 10, false},  {89.99, 179.99, 45, 10, true},
      {45, -180.0, 45, -93, false},   {-45.4, 167.1, -45, 167, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PassesPositionFilter(c.lat, c.lon, c.refLat, c.refLon), c.kept)
        << c.lat << "," << c.lon << " ref " << c.refLat << "," << c.refLon;
  }
}

TEST(NmeaPairs, TimeAndDate) {
  // Only the first three digit pairs are read, so the fraction ".76" is dropped and not rounded.
  Triple t = ParsePairs("120824.76");
  EXPECT_EQ(t.a, 12);
  EXPECT_EQ(t.b, 8);
  EXPECT_EQ(t.c, 24);
  t = ParsePairs("060601");
  EXPECT_EQ(t.a, 6);
  EXPECT_EQ(t.b, 6);
  EXPECT_EQ(t.c, 1);
}

TEST(NmeaCommands, WakeWordAnswerCarriesItsChecksum) {
  // '$', the 12 characters of "IIGPQ,ASTRAL", "*73" and CR LF add up to 18. The checksum covers
  // just the text between '$' and '*'.
  EXPECT_EQ(kAstralAnswer.size(), 18u);
  EXPECT_EQ(Checksum("IIGPQ,ASTRAL"), 0x73);
}

TEST(NmeaCommands, InitSentence) {
  InitFields in;
  in.refLat = 45.5;
  in.refLon = -93.25;
  in.hour = 14;
  in.minute = 5;
  in.second = 9;
  in.day = 25;
  in.month = 12;
  in.year = 2003;  // the handheld program keeps four-digit years
  const std::string s = InitSentence(in);
  // 45.5 becomes 45 degrees 30.000 minutes and -93.25 becomes 093 degrees 15.000 minutes, with the
  // sign moved into the W. The date runs day, month, two-digit year, so 2003 is written as 03.
  const std::string body = "PRWIINIT,V,,,4530.000,N,09315.000,W,100.0,0.0,M,0.0,T,140509,251203";
  char cs[3];
  // Checksum is called here as well, so this checks where the digits stand and how they are
  // written; the test above pins the value it computes.
  std::snprintf(cs, sizeof cs, "%02X", Checksum(body));
  EXPECT_EQ(s, "$" + body + "*" + cs + "\r\n");

  in.refLat = -33.75;
  in.refLon = 151.125;
  // A year already cut to two digits must give the same date text as 2003, zero-padded to 03.
  in.year = 3;
  const std::string south = InitSentence(in);
  EXPECT_NE(south.find(",3345.000,S,15107.500,E,"), std::string::npos) << south;
  EXPECT_NE(south.find(",251203*"), std::string::npos) << south;
}

TEST(NmeaCommands, RateCommandHasNoChecksum) {
  // The word and the number are inserted as given, and a rate of 0 is still written out. The line
  // ends in CR LF with no '*' part.
  EXPECT_EQ(RateCommand("GSA", 4), "$PRWIILOG,GSA,A,T,4,0\r\n");
  EXPECT_EQ(RateCommand("ZCH", 0), "$PRWIILOG,ZCH,A,T,0,0\r\n");
}

}  // namespace
}  // namespace ztgps::nmea
