// The NMEA parsers over a receiver record: what each sentence leaves in the
// record. Sentences are framed exactly as the reader frames them; the port
// is not involved (commands that need one are in nmea_port_test.cpp).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "nmea.h"
#include "nmea_sentence.h"

namespace ztgps::nmea {
namespace {

// "$" body "*" checksum CR LF.
std::string Sentence(const std::string& body) {
  // Two hex digits and the terminating NUL. The checksum covers only the body, without '$' and
  // '*'.
  char cs[3];
  std::snprintf(cs, sizeof cs, "%02X", Checksum(body));
  return "$" + body + "*" + cs + "\r\n";
}

// Each test gets its own zeroed record with a reference at 45 N, 10 E, so a position still at 45
// and 10 means that no sentence moved it.
class NmeaParse : public ::testing::Test {
 protected:
  // Also called from inside tests that loop over cases: it replaces the record, so a fix or
  // position left by one case cannot pass for the result of the next.
  void SetUp() override {
    rec = std::make_unique<_NAVIGATE>();
    std::memset(rec.get(), 0, sizeof(_NAVIGATE));
    rec->port.kind = 0;  // no port: every write fails
    Reference(45.0, 10.0);
  }

  // Sets the current and the candidate position along with the reference. With the candidate equal
  // to the reference, a fix that takes an untouched candidate leaves the position where it was.
  void Reference(double lat, double lon) {
    rec->start.refLatitude = lat;
    rec->start.refLongitude = lon;
    rec->loc.latitude = rec->loc.candLatitude = lat;
    rec->loc.longitude = rec->loc.candLongitude = lon;
  }

  // Frames the bytes; every complete packet is parsed. Returns the result of
  // the last parse, or 1 when no packet was complete.
  int Feed(const std::string& bytes) {
    int result = 1;
    for (char c : bytes) {
      // The parse has to come at the byte that completes a packet, since the next packet framed
      // would replace it in the record. FrameInto gives the packet's length there.
      if (FrameInto(*rec, static_cast<std::uint8_t>(c)) > 0) result = ParsePacket(*rec);
    }
    return result;
  }
  int FeedBody(const std::string& body) { return Feed(Sentence(body)); }

  std::unique_ptr<_NAVIGATE> rec;
};

constexpr const char* kStandardGga = "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n";

TEST_F(NmeaParse, StandardGga) {
  EXPECT_EQ(Feed(kStandardGga), 0);
  EXPECT_EQ(rec->msgClass, kGGA);
  // Two degree digits, then minutes: 48 + 7.038 / 60 = 48.1173. Longitude has three degree digits:
  // 11 + 31 / 60.
  EXPECT_NEAR(rec->loc.latitude, 48.1173, 1e-9);
  EXPECT_NEAR(rec->loc.longitude, 11.516666666666667, 1e-12);
  EXPECT_DOUBLE_EQ(rec->loc.altitude, 545.4);
  EXPECT_DOUBLE_EQ(rec->hdop, 0.9);
  EXPECT_EQ(rec->loc.hour, 12);
  EXPECT_EQ(rec->loc.minute, 35);
  EXPECT_EQ(rec->loc.second, 19);
  EXPECT_EQ(rec->fixStatus, 3);
  EXPECT_EQ(rec->newFix, 1u);
  // The stored packet keeps its CR LF; just the three checksum characters are dropped.
  EXPECT_EQ(rec->packetLength, std::strlen(kStandardGga) - 3);  // without "*47"
}

TEST_F(NmeaParse, WrongChecksumChangesNothing) {
  std::string bad = kStandardGga;
  // Counting back over LF and CR, this is the second checksum digit: "*47" becomes "*48" while the
  // body still sums to 47.
  bad[bad.size() - 3] = '8';
  auto before = std::make_unique<_NAVIGATE>(*rec);
  Feed(bad);
  EXPECT_EQ(rec->loc.latitude, before->loc.latitude);
  EXPECT_EQ(rec->fixStatus, 0);
  EXPECT_EQ(rec->newFix, 0u);
  EXPECT_EQ(rec->packetLength, 0);
}

TEST_F(NmeaParse, OtherHemisphereKeepsCandidateButSetsStatus) {
  // The reference latitude is positive, so a southern latitude is refused as a candidate, yet
  // quality 1 still counts as a fix.
  FeedBody("GPGGA,123519,4807.038,S,01131.000,E,1,08,0.9,545.4,M,46.9,M,,");
  EXPECT_EQ(rec->loc.candLatitude, 45.0);
  EXPECT_EQ(rec->loc.latitude, 45.0);  // the candidate (the reference) was taken
  EXPECT_EQ(rec->fixStatus, 3);
}

TEST_F(NmeaParse, GgaQualityMapping) {
  struct Case {
    int before;
    const char* quality;
    int after;
    bool fix;
  };
  // Qualities 1, 2 and 3 are a fix and raise the status to 3, except that a 2 already there is
  // kept under quality 1. Quality 6 leaves the status alone and is a fix from 2 but not from 1.
  // Quality 0 and an empty field both drop it to 1.
  const Case cases[] = {
      {3, "0", 1, false}, {0, "1", 3, true}, {2, "1", 2, true}, {1, "2", 3, true},
      {1, "3", 3, true},  {2, "6", 2, true}, {1, "6", 1, false}, {3, "", 1, false},
  };
  for (const auto& c : cases) {
    SetUp();
    rec->fixStatus = c.before;
    FeedBody(std::string("GPGGA,123519,4807.038,N,01131.000,E,") + c.quality + ",08,0.9,545.4,M,46.9,M,,");
    EXPECT_EQ(rec->fixStatus, c.after) << c.before << " + " << c.quality;
    EXPECT_EQ(rec->newFix, c.fix ? 1u : 0u) << c.before << " + " << c.quality;
    // A fix copies the candidate, 48.1173, to the position; otherwise the position is still the
    // reference.
    EXPECT_EQ(rec->loc.latitude == 45.0, !c.fix);
  }
}

TEST_F(NmeaParse, GgaWithEmptyFields) {
  // Values other than zero tell a field that is left alone from one that is cleared: the empty
  // time keeps the hour, while the empty altitude is read as 0 and stored.
  rec->loc.hour = 7;
  rec->loc.altitude = 99;
  FeedBody("GPGGA,,,,,,0,00,,,M,,M,,");
  EXPECT_EQ(rec->loc.hour, 7);  // short time: left
  EXPECT_EQ(rec->loc.altitude, 0.0);
  EXPECT_EQ(rec->hdop, 0.0);
  EXPECT_EQ(rec->fixStatus, 1);
  EXPECT_EQ(rec->loc.candLatitude, 45.0);
}

// Latitude needs its two degree digits and longitude its three, so "4" and "01" both fail. One bad
// coordinate refuses the pair: in the first two bodies the other one is well formed, and its
// candidate stays put too.
TEST_F(NmeaParse, CoordinateShorterThanDegreesIsNoPosition) {
  for (const char* body : {"GPGGA,123519,4,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,",
                           "GPGGA,123519,4807.038,N,01,E,1,08,0.9,545.4,M,46.9,M,,",
                           "GPRMC,123519,A,,N,,E,0,0,010203,,"}) {
    SetUp();
    FeedBody(body);
    EXPECT_EQ(rec->loc.candLatitude, 45.0) << body;
    EXPECT_EQ(rec->loc.candLongitude, 10.0) << body;
  }
}

TEST_F(NmeaParse, GllComparesTruncatedAndSetsNoNewFix) {
  FeedBody("GPGLL,4807.038,N,01131.000,E,225309,A");
  EXPECT_NEAR(rec->loc.latitude, 48.1173, 1e-9);
  EXPECT_EQ(rec->fixStatus, 3);
  EXPECT_EQ(rec->newFix, 0u);
  EXPECT_EQ(rec->loc.hour, 22);
  EXPECT_EQ(rec->loc.second, 9);

  // Within the same hundredth of a degree: the position stays as it was.
  rec->fixStatus = 1;
  // 48.1173 and 48.11731667 both truncate to 48.11, and 11.516667 and 11.516683 to 11.51. The
  // status was lowered to 1 first, so a GLL that wrongly counted as a move would show as 3.
  FeedBody("GPGLL,4807.039,N,01131.001,E,225310,A");
  EXPECT_NEAR(rec->loc.latitude, 48.1173, 1e-9);
  EXPECT_NEAR(rec->loc.candLatitude, 48.11731667, 1e-8);
  EXPECT_EQ(rec->fixStatus, 1);

  // Status V: candidate and time are taken, nothing more.
  FeedBody("GPGLL,4907.000,N,01131.000,E,225311,V");
  // 49 + 7 / 60 is far more than a hundredth away from 48.1173, so it is status V alone that holds
  // the position back.
  EXPECT_NEAR(rec->loc.candLatitude, 49.116666667, 1e-8);
  EXPECT_NEAR(rec->loc.latitude, 48.1173, 1e-9);
  EXPECT_EQ(rec->loc.second, 11);
}

TEST_F(NmeaParse, GsaModeDopsAndUsedSatellites) {
  // GSA carries no position. A candidate that differs from the current latitude shows that mode 3
  // moves the candidate into place.
  rec->loc.candLatitude = 46.0;
  FeedBody("GPGSA,A,3,01,,,,13,20,22,,,,28,,3.1,2.1,2.0");
  EXPECT_EQ(rec->fixStatus, 3);
  EXPECT_EQ(rec->newFix, 1u);
  EXPECT_EQ(rec->loc.latitude, 46.0);
  EXPECT_DOUBLE_EQ(rec->pdop, 3.1);
  EXPECT_DOUBLE_EQ(rec->hdop, 2.1);
  EXPECT_DOUBLE_EQ(rec->vdop, 2.0);
  // Empty slots are stored as 0 in their own place, not closed up.
  const std::uint32_t used[12] = {1, 0, 0, 0, 13, 20, 22, 0, 0, 0, 28, 0};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(rec->usedInSol[i], used[i]) << i;

  FeedBody("GPGSA,A,2,,,,,,,,,,,,,,,");
  EXPECT_EQ(rec->fixStatus, 2);
  FeedBody("GPGSA,A,1,,,,,,,,,,,,,,,");
  EXPECT_EQ(rec->fixStatus, 1);
}

TEST_F(NmeaParse, GsvGroupsAndCount) {
  FeedBody("GPGSV,2,1,07,01,78,221,47,,09,042,00,04,05,242,00,06,04,149,");
  // The count comes from the groups stored, not from the "07" in the sentence. Later groups move
  // up over the skipped one, so PRN 6, fourth in the sentence, lands in entry 2.
  EXPECT_EQ(rec->satCount, 3);  // the group with an empty PRN is skipped
  EXPECT_EQ(rec->sats[0].prn, 1u);
  EXPECT_EQ(rec->sats[0].elevation, 78u);
  EXPECT_EQ(rec->sats[0].azimuth, 221u);
  EXPECT_EQ(rec->sats[0].snr, 47u);
  EXPECT_EQ(rec->sats[2].prn, 6u);
  EXPECT_EQ(rec->sats[2].snr, 0u);
  EXPECT_EQ(rec->lastGsv, 0u);
  FeedBody("GPGSV,2,2,07,13,37,235,48,20,41,333,46,22,65,081,46,24,02,205,00");
  // Sentence 2 of 2 adds its four to the three already there, and being the last of its group it
  // sets lastGsv.
  EXPECT_EQ(rec->satCount, 7);
  EXPECT_EQ(rec->lastGsv, 1u);
  // A new group starts the table again.
  FeedBody("GPGSV,1,1,01,05,10,100,30");
  EXPECT_EQ(rec->satCount, 1);
  EXPECT_EQ(rec->sats[0].prn, 5u);
}

TEST_F(NmeaParse, GsvCountWrapsAtTheEndOfTheTable) {
  // Sentence numbers other than 1 never reset, so a long run fills the
  // table; the group that finds it full starts it again.
  FeedBody("GPGSV,9,1,36,01,1,1,1,02,2,2,2,03,3,3,3,04,4,4,4");
  // Sentence 1 stores four and these seven store 28 more, which makes the 32 the table holds.
  for (int n = 2; n <= 8; ++n) FeedBody("GPGSV,9," + std::to_string(n) + ",36,11,1,1,1,12,2,2,2,13,3,3,3,14,4,4,4");
  EXPECT_EQ(rec->satCount, 32);
  FeedBody("GPGSV,9,9,36,21,1,1,1,22,2,2,2,23,3,3,3,24,4,4,4");
  // PRN 21 finds the table full and just sets the count back to 0, without being stored itself;
  // 22, 23 and 24 then take entries 0 to 2.
  EXPECT_EQ(rec->satCount, 3);
  EXPECT_EQ(rec->sats[0].prn, 22u);
  // A count that a caller left out of range is treated the same way.
  rec->satCount = -5;
  FeedBody("GPGSV,9,9,36,21,1,1,1,22,2,2,2,,,,,,,,");
  EXPECT_EQ(rec->satCount, 1);
}

TEST_F(NmeaParse, RmcSpeedCourseDateAndTime) {
  FeedBody("GPRMC,225308,A,4527.458,N,01709.165,E,010.0,094.5,060601,024.1,E");
  // Knots to km/h: 10 * 1.852.
  EXPECT_NEAR(rec->loc.speed, 18.52, 1e-12);
  EXPECT_DOUBLE_EQ(rec->loc.course, 94.5);
  // The date is day, month, year, and the year stays as its two digits: 01 gives 1.
  EXPECT_EQ(rec->loc.day, 6);
  EXPECT_EQ(rec->loc.month, 6);
  EXPECT_EQ(rec->loc.year, 1);
  EXPECT_EQ(rec->loc.hour, 22);
  EXPECT_NEAR(rec->loc.candLatitude, 45.4576333333, 1e-9);
  EXPECT_EQ(rec->loc.latitude, 45.0);  // RMC alone is no fix (make is not 5)
  EXPECT_EQ(rec->fixStatus, 0);
  EXPECT_EQ(rec->newFix, 0u);
}

TEST_F(NmeaParse, RmcShortTimeAndDateClearThem) {
  rec->loc.gpsWeek = 1200;
  rec->loc.timeOfWeek = 3600;
  rec->loc.clock2 = 1;
  // Fills time and date first, so that the zeros below come from the short fields of the second
  // sentence. GGA differs here: it leaves the time alone when the field is short.
  FeedBody("GPRMC,225308,A,4527.458,N,01709.165,E,0,0,060601,,");
  FeedBody("GPRMC,,V,,,,,,,26081,1.0,E,N");
  EXPECT_EQ(rec->loc.hour, 0);
  EXPECT_EQ(rec->loc.second, 0);
  EXPECT_EQ(rec->loc.gpsWeek, 0.0);
  EXPECT_EQ(rec->loc.timeOfWeek, 0.0);
  EXPECT_EQ(rec->loc.clock2, 0.0);
  EXPECT_EQ(rec->loc.day, 0);  // five characters: cleared
  EXPECT_EQ(rec->loc.year, 0);
  EXPECT_EQ(rec->loc.speed, 0.0);
}

TEST_F(NmeaParse, RmcOfMakeFiveIsAFix) {
  rec->make = 5;
  // Status V is deliberate: for make 5 the sentence is a fix even so.
  FeedBody("GPRMC,225308,V,4527.458,N,01709.165,E,0,0,060601,,");
  EXPECT_EQ(rec->fixStatus, 3);
  EXPECT_EQ(rec->newFix, 1u);
  EXPECT_NEAR(rec->loc.latitude, 45.4576333333, 1e-9);
}

TEST_F(NmeaParse, AltitudeInFeet) {
  FeedBody("PGRMZ,1000,f,3");
  EXPECT_EQ(rec->msgClass, kPGRMZ);
  // The factor is 0.30478512648582745 metres to the foot; the usual 0.3048 would give 304.8 and
  // fail here.
  EXPECT_DOUBLE_EQ(rec->loc.altitude, 304.78512648582745);
}

TEST_F(NmeaParse, ChannelReport) {
  // Twelve pairs of PRN and one status character. Digits give their value and other characters
  // their code less 55, so 'A' is 10, 'F' is 15 and 'x' is 65. The empty third pair keeps its
  // channel with zeros and still counts, unlike an empty group in GSV.
  FeedBody("PRWIZCH,19,A,03,7,,,22,F,05,x,06,0,07,1,08,2,09,3,10,4,11,5,12,9");
  EXPECT_EQ(rec->chanCount, 12);
  EXPECT_EQ(rec->channels[0].prn, 19u);
  EXPECT_EQ(rec->channels[0].status, 10u);
  EXPECT_EQ(rec->channels[1].status, 7u);
  EXPECT_EQ(rec->channels[2].prn, 0u);
  EXPECT_EQ(rec->channels[2].status, 0u);
  EXPECT_EQ(rec->channels[3].status, 15u);
  EXPECT_EQ(rec->channels[4].status, static_cast<std::uint32_t>('x' - 55));
  EXPECT_EQ(rec->channels[11].prn, 12u);
  EXPECT_EQ(rec->channels[11].status, 9u);
}

TEST_F(NmeaParse, UnknownAndIgnoredSentences) {
  // A sentence of no known class returns its own code, whereas the kinds below are recognized and
  // return 0 without touching the fix.
  EXPECT_EQ(FeedBody("GPVTG,,T,,M,0.0,N,0.0,K"), kUnrecognized);
  EXPECT_EQ(rec->msgClass, kUnknown);
  for (const char* body : {"GPRMB,A,,,,,,,,,,,,V", "GPRTE,1,1,c,0", "GPWPL,1", "GPR00,A", "PGRMI,1", "PTNLA,1"}) {
    EXPECT_EQ(FeedBody(body), 0) << body;
  }
  EXPECT_EQ(rec->fixStatus, 0);
}

TEST_F(NmeaParse, WakeWordAnswerThatCannotBeWrittenChangesNothing) {
  // Once the answer is written, make becomes 0 and the start step is pending. With no port the
  // write fails first, so both must keep their old values.
  rec->make = 2;
  EXPECT_EQ(Feed("ASTRAL\r\n"), kAnswerNotSent);
  EXPECT_EQ(rec->msgClass, kAstralPrompt);
  EXPECT_EQ(rec->make, 2);
  EXPECT_EQ(rec->start.pending, 0u);
}

TEST_F(NmeaParse, PendingStepCountsRecognizedSentencesOnly) {
  rec->start.pending = 1;
  rec->start.counter = 0;
  for (int i = 0; i < 10; ++i) FeedBody("GPVTG,,T");  // class -1 does not count
  EXPECT_EQ(rec->start.counter, 0u);
  for (int i = 0; i < 10; ++i) FeedBody("GPRTE,1,1,c,0");
  EXPECT_EQ(rec->start.counter, 10u);
  // The eleventh recognized sentence triggers the send. Pending and counter are cleared even
  // though the write failed, so the step is not tried again.
  EXPECT_EQ(FeedBody("GPRTE,1,1,c,0"), kInitNotSent);  // no port to write to
  EXPECT_EQ(rec->start.pending, 0u);
  EXPECT_EQ(rec->start.counter, 0u);
}

TEST_F(NmeaParse, RateCommandsNeedMakeZero) {
  rec->make = 2;
  // The make is checked before anything is written: with the same missing port, make 2 gives the
  // refusal and make 0 the failed write.
  EXPECT_EQ(SendRateCommands(*rec, 1), kRateRefused);
  rec->make = 0;
  EXPECT_EQ(SendRateCommands(*rec, 1), kRateNotSent);  // no port
}

}  // namespace
}  // namespace ztgps::nmea
