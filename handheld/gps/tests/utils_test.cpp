// Coordinate codes, the octagonal distance, the month clock and the text
// helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "clock.h"
#include "geo.h"
#include "gps/gpsapi.h"
#include "text.h"

using namespace ztgps;

// Codes are 32-bit numbers centred on 2^31 with 2^23 steps to a degree; latitude codes fall going
// north and longitude codes rise going east. For 45 north, 45 * 8388608 = 377487360, and
// 2147483648 - 377487360 = 1769996288.
TEST(GpsCoords, DegreesAndCodesRoundTrip) {
  struct Case {
    double lat, lon;
    std::uint32_t latCode, lonCode;
  } cases[] = {
      {45.0, -93.0, 1769996288u, 1367343104u},
      {0.0, 0.0, 0x80000000u, 0x80000000u},
      {-33.5, 151.25, 2428502016u, 3416260608u},
      {89.9, -179.9, 1393347788u, 638373068u},
  };
  for (const auto& c : cases) {
    // Starting from 1, which no case expects, an output left unwritten shows up as a mismatch.
    std::uint32_t code[2] = {1, 1};
    EXPECT_EQ(DegToGeo(c.lat, c.lon, code), 1);
    EXPECT_EQ(code[0], c.latCode) << c.lat;
    EXPECT_EQ(code[1], c.lonCode) << c.lon;
    double lat = 0, lon = 0;
    EXPECT_EQ(GeoToDeg(code[0], code[1], &lat, &lon), 1);
    // One code step is 1 / 2^23, about 1.2e-7 degrees, so the tolerance is less than two steps.
    EXPECT_NEAR(lat, c.lat, 2e-7);
    EXPECT_NEAR(lon, c.lon, 2e-7);
  }
  // Outside the code range (beyond 256 degrees) the codes are held at the
  // ends instead of wrapping.
  std::uint32_t code[2];
  // Latitude is subtracted from the centre, so far south and far east both end at the top code.
  DegToGeo(-300.0, 300.0, code);
  EXPECT_EQ(code[0], 0xFFFFFFFFu);
  EXPECT_EQ(code[1], 0xFFFFFFFFu);
  // A NaN has no integer value to convert to, so its code is pinned to 0.
  DegToGeo(300.0, NAN, code);
  EXPECT_EQ(code[0], 0u);
  EXPECT_EQ(code[1], 0u);
  EXPECT_EQ(DegToGeo(1, 1, nullptr), 1);
}

// The limits themselves are refused: neither pole and neither side of the 180 degree meridian is
// valid, and NaN fails as well.
TEST(GpsCoords, ValidLatLonIsStrict) {
  struct Case {
    double lat, lon;
    int valid;
  } cases[] = {
      {90.0, 0.0, 0},    {89.9, -179.9, 1}, {-90.0, 10.0, 0}, {0.0, 180.0, 0},
      {0.0, -180.0, 0},  {0.0, 0.0, 1},     {-89.99, 179.99, 1}, {NAN, 0.0, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(ValidLatLon(c.lat, c.lon), c.valid) << c.lat << "," << c.lon;
}

TEST(GpsDistance, OctagonalTable) {
  EXPECT_NEAR(CosineTableEntry(0), 0.309016994374949, 1e-14);
  EXPECT_NEAR(CosineTableEntry(255), 0.978147600733806, 1e-14);

  struct Case {
    double lat1, lon1, lat2, lon2;
    std::uint32_t metres;
  } cases[] = {
      {45.0, -93.0, 45.01, -93.0, 1113},  // latitude: no cosine
      {45.0, -93.0, 45.0, -92.99, 816},   // longitude at 45 degrees: table index 124
      {45.0, -93.0, 45.0, -93.0, 0},
      // Far south the index clamps at 255 (cos 12), far north at 0 (cos 72).
      {-10.0, 20.0, -10.0, 20.01, static_cast<std::uint32_t>(
                                       static_cast<std::uint32_t>(0.978147600733806 * 83886) * 0.013270316953010801)},
  };
  for (const auto& c : cases) {
    std::uint32_t a[2], b[2];
    DegToGeo(c.lat1, c.lon1, a);
    DegToGeo(c.lat2, c.lon2, b);
    // 0.01 degree is 83886 codes, and at 0.0132703 metres a code that is 1113 metres. A longitude
    // leg is first scaled by the table's cosine. One metre of slack absorbs the truncation to
    // whole codes and metres.
    EXPECT_NEAR(CodeDistance(a, b), c.metres, 1) << c.lat1 << "," << c.lon1;
    EXPECT_EQ(CodeDistance(a, b), CodeDistance(b, a));
  }
  // Both directions at once: the longer leg plus a third of the shorter.
  std::uint32_t a[2] = {1000000000u, 2000000000u};
  std::uint32_t b[2] = {1000300000u, 2000300000u};
  // The latitude code here lies beyond the pole, so the table index is 0. The longitude leg
  // becomes 92705 codes, a third of it is 30901, and 330901 codes come to 4391 metres. Each step
  // truncates, and the exact comparison depends on that order.
  const std::uint32_t x = static_cast<std::uint32_t>(CosineTableEntry(0) * 300000);
  EXPECT_EQ(CodeDistance(a, b), static_cast<std::uint32_t>((300000 + x / 3) * 0.013270316953010801));
  // The extremes of the code range do not overflow.
  std::uint32_t lo[2] = {0, 0};
  std::uint32_t hi[2] = {0xFFFFFFFFu, 0xFFFFFFFFu};
  // The latitude leg alone is about 57 million metres. Adding the longitude part in 32 bits would
  // wrap to under 20 million, which this bound would catch.
  EXPECT_GT(CodeDistance(lo, hi), 50000000u);
}

TEST(GpsClock, MonthMillisecondsAcrossTheMonth) {
  SYSTEMTIME t{};
  // The day counts in full, not from zero: 24 * 86400000 = 2073600000, and the 20:31:23.648 below
  // adds 73883648, giving exactly 2^31.
  t.wDay = 24;
  t.wHour = 20;
  t.wMinute = 31;
  t.wSecond = 23;
  t.wMilliseconds = 648;
  // Past 2^31 ms: a 32-bit count would turn negative here.
  EXPECT_EQ(MonthMilliseconds(t), 2147483648.0);
  t = SYSTEMTIME{};
  t.wDay = 31;
  t.wHour = 23;
  t.wMinute = 59;
  t.wSecond = 59;
  t.wMilliseconds = 999;
  const double endOfMonth = MonthMilliseconds(t);
  // Day 31 contributes 31 whole days and the time of day nearly one more, so results stay below 32
  // days.
  EXPECT_EQ(endOfMonth, 32.0 * 86400000.0 - 1.0);

  double stamp = endOfMonth - 1500.0;
  // ElapsedSince returns the gap and also moves the stamp to the time passed in, so the next call
  // measures from there.
  EXPECT_EQ(ElapsedSince(&stamp, endOfMonth), 1500.0);
  EXPECT_EQ(stamp, endOfMonth);
  // The first of the next month starts again from day 1: no negative time.
  t = SYSTEMTIME{};
  t.wDay = 1;
  const double nextMonth = MonthMilliseconds(t);
  // The raw difference would be about -2678400000 ms; it is reported as 0, and the stamp still
  // moves so that later gaps count from the new month.
  EXPECT_EQ(ElapsedSince(&stamp, nextMonth), 0.0);
  EXPECT_EQ(stamp, nextMonth);
  EXPECT_EQ(ElapsedSince(nullptr, nextMonth), 0.0);

  // The live clock moves forward with the platform's time.
  const double a = NowMonthMilliseconds();
  // The smallest possible value is midnight on day 1, which is already one full day.
  EXPECT_GE(a, 86400000.0);
  EXPECT_LT(a, 32.0 * 86400000.0);
}

TEST(GpsText, DecimalIntegerAndNumber) {
  struct IntCase {
    const char* text;
    std::int32_t value;
  } ints[] = {{"08", 8}, {"-3", 0}, {"", 0}, {"4800,8", 4800}, {" 5", 0}, {"99999999999", INT32_MAX}};
  for (const auto& c : ints) {
    // Reading is always decimal, so a leading zero does not mean octal. A sign or a space in front
    // gives 0, reading stops at the first non-digit, and too large a number is held at INT32_MAX.
    EXPECT_EQ(DecimalInteger(c.text), c.value) << c.text;
    EXPECT_EQ(DecimalInteger(std::string_view(c.text)), c.value) << c.text;
  }
  EXPECT_EQ(DecimalInteger(nullptr), 0);

  struct NumCase {
    const char* text;
    double value;
  } nums[] = {
      {" -12.50", -12.5}, {"4807.038", 4807.038}, {"", 0.0},       {"+0.9", 0.9},     {"545.4,M", 545.4},
      {"01131.000", 1131.0}, {".5", 0.5},      {"-", 0.0},      {"12.", 12.0},     {"1e5", 1.0},
      {"  7", 7.0},          {"0.30478512648582745", 0.30478512648582745},
  };
  for (const auto& c : nums) {
    // Unlike DecimalInteger, this accepts leading spaces and a sign. Exponents are not read, so
    // "1e5" stops at the e and gives 1. The comparison is exact, so the result must be the same
    // double the compiler makes from the literal.
    EXPECT_EQ(DecimalNumber(c.text), c.value) << c.text;
    EXPECT_EQ(DecimalNumber(std::string_view(c.text)), c.value) << c.text;
  }
  EXPECT_EQ(DecimalNumber(nullptr), 0.0);
  // A view ends its number where it ends, though digits follow in memory.
  const char* digits = "4807.0389";
  EXPECT_EQ(DecimalInteger(std::string_view(digits, 3)), 480);
  EXPECT_EQ(DecimalNumber(std::string_view(digits, 8)), 4807.038);
  EXPECT_EQ(DecimalNumber(std::string_view(digits, 5)), 4807.0);
  EXPECT_EQ(DecimalNumber(std::string_view(digits, 0)), 0.0);
  EXPECT_EQ(DecimalNumber(std::string_view("-", 1)), 0.0);
  // Far more digits than a double holds still give a finite, close value.
  EXPECT_NEAR(DecimalNumber("123456789012345678901234567890"), 1.2345678901234568e29, 1e15);
}

TEST(GpsText, BoundedCopiesAndFormats) {
  char buf[8];
  // The result is the length stored, not the length of the source: eight bytes hold seven
  // characters and the terminator.
  EXPECT_EQ(TextCopy(buf, sizeof buf, "GPSmap-76S"), 7u);
  EXPECT_STREQ(buf, "GPSmap-");
  EXPECT_EQ(TextCopy(buf, sizeof buf, nullptr), 0u);
  EXPECT_STREQ(buf, "");
  TextCopy(buf, sizeof buf, "abc");
  // The size is that of the whole buffer, not the room left, and the result is the total length
  // after appending.
  EXPECT_EQ(TextAppend(buf, sizeof buf, "defgh"), 7u);
  EXPECT_STREQ(buf, "abcdefg");
  EXPECT_EQ(TextLength(buf), 7u);
  EXPECT_EQ(TextLength(nullptr), 0u);

  const char* s = "$GPGGA,1";
  EXPECT_EQ(TextFindChar(s, ','), s + 6);
  EXPECT_EQ(TextFindChar(s, '*'), nullptr);
  EXPECT_EQ(TextFindChar("", ','), nullptr);
  EXPECT_EQ(TextFindChar(nullptr, ','), nullptr);

  char small[10];
  std::memset(small, 'Z', sizeof small);
  // The full text would be eight characters. The result is the five that fit before the
  // terminator, where snprintf would return 8.
  EXPECT_EQ(NarrowFormat(small, 6, "%02d:%02d:%02d", 12, 35, 19), 5);
  EXPECT_STREQ(small, "12:35");
  EXPECT_EQ(small[6], 'Z') << "nothing written past the size";
  char line[64];
  NarrowFormat(line, sizeof line, "$PRWIILOG,%s,A,T,%d,0\r\n", "GSA", 4);
  EXPECT_STREQ(line, "$PRWIILOG,GSA,A,T,4,0\r\n");

  EXPECT_TRUE(IsSpaceChar(' '));
  EXPECT_FALSE(IsSpaceChar('\t'));
  EXPECT_TRUE(IsDigitChar('0'));
  EXPECT_FALSE(IsDigitChar('a'));
  EXPECT_TRUE(IsLetterChar('z'));
  // '@' and '[' stand directly before 'A' and after 'Z' in ASCII, so they test both ends of the
  // range.
  EXPECT_FALSE(IsLetterChar('@'));
  EXPECT_FALSE(IsLetterChar('['));
}

// Only whole byte pairs are written, and the terminator needs its own place. With size 8, four
// pairs would need 9 characters, so three pairs are kept and the length is 6.
TEST(GpsText, HexTextStaysInsideItsBuffer) {
  const std::uint8_t bytes[] = {0x0A, 0xFF, 0x81, 0x00};
  struct Case {
    std::size_t count, size;
    const char* text;
  } cases[] = {
      {2, 10, "0AFF"}, {4, 9, "0AFF8100"}, {4, 8, "0AFF81"}, {4, 1, ""}, {0, 10, ""},
  };
  for (const auto& c : cases) {
    char buf[16];
    std::memset(buf, 'Z', sizeof buf);
    EXPECT_EQ(HexText(bytes, c.count, buf, c.size), std::strlen(c.text));
    EXPECT_STREQ(buf, c.text);
    // The largest size is 10 in a 16-byte buffer, so this guard byte is always inside the array.
    EXPECT_EQ(buf[c.size], 'Z') << "size " << c.size;
  }
  EXPECT_EQ(HexText(bytes, 4, nullptr, 10), 0u);
}
