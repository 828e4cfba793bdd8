// The receiver object: registry, start and stop, accessors and their units,
// the texts, and the per-object polling-thread state.
#include "gps/gpsapi.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <set>
#include <thread>
#include <vector>

#include "platform/wintypes.h"
#include "receiver.h"
#include "testing/simreceiver.h"

using testing_support::NoRealPorts;
using testing_support::SimReceiver;

namespace {

// Builds start parameters for one serial receiver. The struct is zeroed and strncpy copies at most
// one byte less than the field, so the settings text stays terminated even when it is cut. The
// make, reference position and date given here are the values the start test later looks for in
// the record.
_INITIAL Init(const char* settings = "4800,8,N,1", std::uint32_t port = 1) {
  _INITIAL init{};
  init.make = 2;
  init.comPort = port;
  std::strncpy(init.settings, settings, sizeof init.settings - 1);
  init.refLatitude = 48.1;
  init.refLongitude = 11.5;
  init.day = 25;
  init.month = 12;
  init.year = 2003;
  init.hour = 12;
  init.minute = 35;
  init.second = 19;
  return init;
}

// Fixture with one CGPSapi and one simulated receiver. Members are destroyed in reverse order, so
// api_ goes first, while the simulated line and the port guard still exist; keep api_ declared
// last.
class GpsApi : public ::testing::Test {
 protected:
  NoRealPorts noPorts_;
  SimReceiver gps_;
  CGPSapi api_;
  // Port 1 matches the default comPort of Init. Nothing is attached as port 2 here, and the start
  // test needs that to see an open fail.
  void SetUp() override { gps_.AttachAs(1); }
};

}  // namespace

TEST_F(GpsApi, UnknownReceiversGiveTheirNeutralResults) {
  EXPECT_EQ(api_.IsValidId(7), 0);
  EXPECT_EQ(api_.ChkConnection(7), 0);
  EXPECT_EQ(api_.Start(7, Init()), 0);
  EXPECT_EQ(api_.GetLastError(7), -1);
  EXPECT_EQ(api_.GPSType(7), -1);
  EXPECT_EQ(api_.GPSMake(7), -1);
  EXPECT_EQ(api_.Status(7), -1);
  EXPECT_EQ(api_.LastGSVmsg(7), -1);
  EXPECT_EQ(api_.SatCount(7), -1);
  EXPECT_EQ(api_.ChanCount(7), -1);
  EXPECT_EQ(api_.UsedinSol(7, 0), -1);
  // The result is a char, so -1 is cast to char too: where char is unsigned, a plain -1 would
  // never compare equal.
  EXPECT_EQ(api_.HeadingMode(7), static_cast<char>(-1));
  EXPECT_EQ(api_.Date(7), nullptr);
  EXPECT_EQ(api_.Time(7), nullptr);
  EXPECT_EQ(api_.Packet(7), nullptr);
  EXPECT_EQ(api_.GetNavLock(7), nullptr);
  // The declared pointer type selects the getters that take just an id, so one loop can check that
  // each gives -1.0 for an unknown receiver.
  double (CGPSapi::*doubles[])(std::uint32_t) = {&CGPSapi::Latitude, &CGPSapi::Longitude, &CGPSapi::Elevation,
                                                 &CGPSapi::Speed,    &CGPSapi::MagVar,    &CGPSapi::Pdop,
                                                 &CGPSapi::Hdop,     &CGPSapi::Vdop,      &CGPSapi::Ehpe,
                                                 &CGPSapi::Evpe};
  for (auto getter : doubles) EXPECT_EQ((api_.*getter)(7), -1.0);
  EXPECT_EQ(api_.Heading(7, 'T'), -1.0);

  // Outputs stay untouched.
  _DATE d{1, 2, 3};
  _TIME t{4, 5, 6};
  _SAT_VIEW s{9, 9, 9, 9};
  _CHANNEL c{8, 8};
  api_.Date(7, &d);
  api_.Time(7, &t);
  api_.SatView(7, 0, &s);
  api_.Channel(7, 0, &c);
  EXPECT_EQ(d.year, 3);
  EXPECT_EQ(t.second, 6);
  EXPECT_EQ(s.snr, 9u);
  EXPECT_EQ(c.status, 8u);
  char buf[8] = "keep";
  EXPECT_EQ(api_.RawPacket(7, buf, sizeof buf), -1);
  EXPECT_STREQ(buf, "keep");
  // Methods without a result do nothing.
  api_.Stop(7);
  api_.UpdateRate(7, 1, 1);
  api_.TimeOut(7, 5);
  api_.Pause(7);
  api_.Resume(7);
  api_.Reset(7);
  _LOCATION loc{};
  // The location pointer is valid, so the unknown id alone has to stop the call. The check after
  // it shows that none of these calls registered id 7.
  api_.SetLocation(7, &loc);
  EXPECT_EQ(api_.IsValidId(7), 0);
}

TEST_F(GpsApi, RegistryKeepsBucketsAndListInStep) {
  // 1, 200 and 399 share bucket 3; 598 too, deeper in the same tree.
  for (std::uint32_t id : {1u, 200u, 399u, 598u}) EXPECT_EQ(ztgps::BucketOf(id), 3u);
  // The order of the steps shapes the tree: 200 goes in first, then 1 below it and 399 above it,
  // so its removal meets two children. Ids 0 and 0xFFFFFFFF are the ends of the id range.
  struct Step {
    bool add;
    std::uint32_t id;
  } steps[] = {
      {true, 200}, {true, 1}, {true, 399}, {true, 598}, {true, 0}, {true, 0xFFFFFFFFu}, {true, 300},
      {false, 200},  // a root with two children takes its predecessor
      {false, 598}, {false, 0}, {false, 1},
  };
  // A std::set iterates in ascending order, so it serves both as the membership model and as the
  // expected order of the linked list.
  std::set<std::uint32_t> want;
  for (const auto& s : steps) {
    if (s.add) {
      const std::string name = "rx" + std::to_string(s.id);
      EXPECT_EQ(api_.InitializeGPS(s.id, name.c_str(), 0, 1), 1);
      want.insert(s.id);
    } else {
      api_.Stop(s.id);
      want.erase(s.id);
    }
    // Every registered id reaches its own record; the list is ascending.
    for (std::uint32_t id : {0u, 1u, 200u, 300u, 399u, 598u, 0xFFFFFFFFu}) {
      ASSERT_EQ(api_.IsValidId(id), want.count(id) ? 1 : 0) << id;
      // An absent id has no record to look at. GetNavUnLock is called only after a GetNavLock that
      // returned one.
      if (!want.count(id)) continue;
      _NAVIGATE* rec = api_.GetNavLock(id);
      ASSERT_NE(rec, nullptr);
      EXPECT_EQ(rec->id, id);
      EXPECT_EQ(std::string(rec->name), "rx" + std::to_string(id));
      api_.GetNavUnLock();
    }
    std::vector<std::uint32_t> listed;
    {
      // The walk follows raw node pointers, so the object's lock is held for all of it. The inner
      // scope releases it before the next step adds or removes a node.
      std::lock_guard<std::recursive_mutex> lock(ztgps::ObjectAccess::Lock(api_));
      for (auto* n = ztgps::ObjectAccess::Head(api_); n; n = n->next) listed.push_back(n->id);
    }
    EXPECT_EQ(listed, std::vector<std::uint32_t>(want.begin(), want.end()));
  }
  // Removing the last id of a bucket frees it; the id stays unknown.
  api_.Stop(399);
  EXPECT_EQ(api_.IsValidId(399), 0);
  // After the steps 300, 399 and 0xFFFFFFFF are left; dropping 399 must not disturb 300.
  EXPECT_EQ(api_.IsValidId(300), 1);
}

TEST_F(GpsApi, InitializeRegistersOnceWithTheTypeDefaults) {
  EXPECT_EQ(api_.InitializeGPS(1, "a name of more than twenty-seven characters", 3, 1), 1);
  _NAVIGATE* rec = api_.GetNavLock(1);
  ASSERT_NE(rec, nullptr);
  // The name is cut to its first 27 characters, the hyphen being the 27th.
  EXPECT_EQ(std::string(rec->name), "a name of more than twenty-");
  EXPECT_EQ(rec->type, 3);
  EXPECT_EQ(rec->port.kind, 1);
  EXPECT_EQ(rec->port.number, 1u);
  EXPECT_EQ(rec->port.baud, 9600u);
  EXPECT_EQ(rec->port.parity, 'O');
  EXPECT_EQ(rec->port.dataBits, 8);
  EXPECT_EQ(rec->port.stopBits, 1);
  EXPECT_GT(rec->timeStamp, 0.0);
  EXPECT_EQ(ztgps::ObjectAccess::AutoDetectFlag(api_), 1) << "registering switches auto-detection on";
  // 42 is a marker written straight into the record. It is still there after the second
  // InitializeGPS only if that call leaves the existing record alone.
  rec->make = 42;
  api_.GetNavUnLock();

  // A successful registration sets this flag to 1, so it is cleared first; otherwise a refused
  // call that set it again would go unnoticed.
  api_.AutoDetect(0);
  EXPECT_EQ(api_.InitializeGPS(1, "other", 0, 1), 0);
  EXPECT_EQ(api_.GPSType(1), 3) << "the existing record stays as it was";
  EXPECT_EQ(api_.GPSMake(1), 42);
  EXPECT_EQ(ztgps::ObjectAccess::AutoDetectFlag(api_), 0) << "a refused registration changes nothing";

  struct Case {
    short type, kind;
    std::uint32_t baud, number;
    char parity;
  } cases[] = {
      {0, 1, 4800, 1, 'N'}, {1, 1, 9600, 1, 'N'}, {2, 1, 9600, 1, 'N'}, {5, 1, 9600, 1, 'N'},
      {7, 1, 0, 1, 'N'},    // an unknown type keeps the baud it had
      {0, 2, 0, 0, 0},      // not a serial port: nothing set
  };
  // The ids run from 11 to 16, clear of id 1 registered above. The serial cases still expect port
  // number 1, so the default port does not follow the id.
  std::uint32_t id = 10;
  for (const auto& c : cases) {
    ASSERT_EQ(api_.InitializeGPS(++id, "x", c.type, c.kind), 1);
    rec = api_.GetNavLock(id);
    EXPECT_EQ(rec->port.baud, c.baud) << c.type;
    EXPECT_EQ(rec->port.number, c.number) << c.type;
    EXPECT_EQ(rec->port.parity, c.parity) << c.type;
    api_.GetNavUnLock();
  }
  EXPECT_EQ(api_.InitializeGPS(99, nullptr, 0, 1), 1);
  // GetNavLock keeps the lock after this expression ends, which is why the unlock on the next line
  // is needed even though the pointer is not kept.
  EXPECT_STREQ(api_.GetNavLock(99)->name, "");
  api_.GetNavUnLock();
}

TEST_F(GpsApi, StartOpensThePortWithTheStartParameters) {
  ASSERT_EQ(api_.InitializeGPS(1, "Pathro", 0, 1), 1);
  _NAVIGATE* rec = api_.GetNavLock(1);
  // These four fields get values other than zero so that the checks after Start can tell what it
  // clears (lastError, frameCount) from what it leaves (fixStatus, connected).
  rec->fixStatus = 2;
  rec->connected = 1;
  rec->lastError = -2;
  rec->frameCount = 17;
  api_.GetNavUnLock();
  // TimeOut takes seconds and the record holds milliseconds: 10 becomes 10000, which Start must
  // then replace with 60000.
  api_.TimeOut(1, 10);
  api_.UpdateRate(1, 5, 1);
  EXPECT_EQ(api_.GetNavLock(1)->noDataTimeout, 10000u);
  api_.GetNavUnLock();

  _INITIAL init = Init("57600,8,N,1");
  // Start stores the caller's parameters but zeroes pending and counter in its copy, so both go in
  // with nonzero values.
  init.pending = 5;
  init.counter = 6;
  EXPECT_EQ(api_.Start(1, init), 1);
  rec = api_.GetNavLock(1);
  // The reference position seeds both the position and the candidate position.
  EXPECT_EQ(rec->loc.latitude, 48.1);
  EXPECT_EQ(rec->loc.candLatitude, 48.1);
  EXPECT_EQ(rec->loc.longitude, 11.5);
  EXPECT_EQ(rec->loc.candLongitude, 11.5);
  EXPECT_EQ(rec->make, 2);
  EXPECT_EQ(rec->loc.year, 2003);
  EXPECT_EQ(rec->loc.second, 19);
  EXPECT_EQ(rec->start.pending, 0u);
  EXPECT_EQ(rec->start.counter, 0u);
  EXPECT_EQ(std::string(rec->start.settings), "57600,8,N,1");
  EXPECT_EQ(rec->noDataTimeout, 60000u) << "Start resets the time-out";
  EXPECT_EQ(rec->updateRate, 1);
  EXPECT_EQ(rec->lastError, 0);
  EXPECT_EQ(rec->frameCount, 0);
  EXPECT_EQ(rec->fixStatus, 2) << "fix status untouched";
  EXPECT_EQ(rec->connected, 1u) << "connected flag untouched";
  EXPECT_EQ(rec->port.baud, 57600u);
  EXPECT_NE(rec->port.handle, INVALID_HANDLE_VALUE);
  api_.GetNavUnLock();

  // Start again: the port is reopened (the old handle is not left holding it).
  EXPECT_EQ(api_.Start(1, Init("4800,8,N,1")), 1);
  EXPECT_EQ(api_.GetNavLock(1)->port.baud, 4800u);
  api_.GetNavUnLock();

  // A missing port, a malformed settings text: 0, still registered.
  EXPECT_EQ(api_.Start(1, Init("4800,8,N,1", 2)), 0);
  EXPECT_EQ(api_.IsValidId(1), 1);
  EXPECT_EQ(api_.Start(1, Init("4800;8;N;1")), 0);
  EXPECT_EQ(api_.IsValidId(1), 1);
  EXPECT_EQ(api_.GetNavLock(1)->noDataTimeout, 60000u);
  api_.GetNavUnLock();
  EXPECT_EQ(api_.Start(1, Init()), 1) << "the failed starts left the port free";

  // Stop closes the port: another opener gets it.
  api_.Stop(1);
  CGPSapi other;
  // Id 3 opens port 1 here, because the port comes from comPort in the start parameters and not
  // from the id.
  ASSERT_EQ(other.InitializeGPS(3, "x", 0, 1), 1);
  EXPECT_EQ(other.Start(3, Init()), 1);
}

// The two objects have separate registries, so both may register id 1. The port is what they
// compete for, and it becomes free when the holder stops.
TEST_F(GpsApi, BusyPortMakesStartFail) {
  CGPSapi holder;
  ASSERT_EQ(holder.InitializeGPS(1, "first", 0, 1), 1);
  ASSERT_EQ(holder.Start(1, Init()), 1);
  ASSERT_EQ(api_.InitializeGPS(1, "second", 0, 1), 1);
  EXPECT_EQ(api_.Start(1, Init()), 0);
  holder.Stop(1);
  EXPECT_EQ(api_.Start(1, Init()), 1);
}

TEST_F(GpsApi, UnitsConvertSpeedElevationAndErrors) {
  ASSERT_EQ(api_.InitializeGPS(1, "x", 0, 1), 1);
  _NAVIGATE* rec = api_.GetNavLock(1);
  rec->loc.speed = 100.0;
  rec->loc.altitude = 100.0;
  rec->ehpe = 10.0;
  rec->evpe = 20.0;
  api_.GetNavUnLock();
  EXPECT_EQ(api_.GetGPSUnits(), 1) << "statute from the start";
  // The record holds km/h and metres, which units 0 returns unchanged. Units 1 gives 100 * 0.621 =
  // 62.1 for speed, units 2 gives 100 / 1.852 = 53.9957, and both turn lengths into feet, 100 *
  // 3.28083989502. The value -4 is stored as given and converts like 2.
  struct Case {
    short units;
    double speed, elevation, ehpe, evpe;
  } cases[] = {
      {0, 100.0, 100.0, 10.0, 20.0},
      {1, 62.1, 328.083989502, 32.8083989502, 65.6167979004},
      {2, 53.99568034557235, 328.083989502, 32.8083989502, 65.6167979004},
      {-4, 53.99568034557235, 328.083989502, 32.8083989502, 65.6167979004},
  };
  for (const auto& c : cases) {
    api_.SetGPSUnits(c.units);
    EXPECT_EQ(api_.GetGPSUnits(), c.units);
    EXPECT_DOUBLE_EQ(api_.Speed(1), c.speed) << c.units;
    EXPECT_DOUBLE_EQ(api_.Elevation(1), c.elevation) << c.units;
    EXPECT_DOUBLE_EQ(api_.Ehpe(1), c.ehpe) << c.units;
    EXPECT_DOUBLE_EQ(api_.Evpe(1), c.evpe) << c.units;
  }
}

TEST_F(GpsApi, DateTimeHeadingAndReset) {
  ASSERT_EQ(api_.InitializeGPS(1, "x", 0, 1), 1);
  // The text is month/day/year, with day and month padded to two digits and the year reduced to
  // its last two without padding: 2003 and 3 both give "3", 1999 gives "99".
  struct Case {
    std::uint16_t day, month, year;
    const char* text;
  } dates[] = {{25, 12, 2003, "12/25/3"}, {25, 12, 3, "12/25/3"}, {1, 2, 1999, "02/01/99"}, {0, 0, 0, "00/00/0"}};
  for (const auto& c : dates) {
    _NAVIGATE* rec = api_.GetNavLock(1);
    rec->loc.day = c.day;
    rec->loc.month = c.month;
    rec->loc.year = c.year;
    api_.GetNavUnLock();
    EXPECT_STREQ(api_.Date(1), c.text);
    _DATE d{};
    api_.Date(1, &d);
    EXPECT_EQ(d.day, c.day);
    EXPECT_EQ(d.month, c.month);
    EXPECT_EQ(d.year, c.year);
  }
  _NAVIGATE* rec = api_.GetNavLock(1);
  rec->loc.hour = 2;
  rec->loc.minute = 5;
  rec->loc.second = 9;
  rec->loc.course = 123.5;
  rec->loc.magVar = 2.5;
  rec->loc.headingMode = 'M';
  // Position and candidate differ on purpose, so the checks after Reset can show that each kept
  // its own value.
  rec->loc.latitude = 48.1;
  rec->loc.candLatitude = 48.2;
  rec->loc.speed = 10;
  rec->loc.altitude = 500;
  rec->fixStatus = 3;
  rec->lastGsv = 1;
  rec->lastError = -2;
  rec->newFix = 1;
  rec->reserved[1] = 77;
  api_.GetNavUnLock();
  EXPECT_STREQ(api_.Time(1), "02:05:09");
  _TIME t{};
  api_.Time(1, &t);
  EXPECT_EQ(t.minute, 5);

  EXPECT_EQ(api_.Heading(1, 'M'), 0.0) << "only true headings";
  EXPECT_EQ(api_.HeadingMode(1), 'M');
  // Asking for the true heading also changes state: the stored mode goes from 'M' to 'T'. The
  // check for 'M' therefore has to come before this call.
  EXPECT_EQ(api_.Heading(1, 'T'), 123.5);
  EXPECT_EQ(api_.HeadingMode(1), 'T');
  EXPECT_EQ(api_.MagVar(1), 2.5);

  api_.Reset(1);
  rec = api_.GetNavLock(1);
  EXPECT_EQ(rec->loc.course, 0.0);
  EXPECT_EQ(rec->loc.magVar, 0.0);
  EXPECT_EQ(rec->loc.speed, 0.0);
  EXPECT_EQ(rec->loc.altitude, 0.0);
  EXPECT_EQ(rec->loc.hour, 0);
  EXPECT_EQ(rec->loc.year, 0);
  EXPECT_EQ(rec->fixStatus, 0);
  EXPECT_EQ(rec->lastGsv, 0u);
  EXPECT_EQ(rec->lastError, 0);
  EXPECT_EQ(rec->reserved[1], 0u);
  EXPECT_EQ(rec->loc.headingMode, 'T');
  EXPECT_EQ(rec->loc.latitude, 48.1) << "position, candidate and new-fix flag stay";
  EXPECT_EQ(rec->loc.candLatitude, 48.2);
  EXPECT_EQ(rec->newFix, 1u);
  api_.GetNavUnLock();

  _LOCATION loc{};
  loc.latitude = -33.0;
  loc.headingMode = 'M';
  loc.reserved[15] = 5;
  // The mode travels with the position, so SetLocation takes over more than the coordinates. A
  // null pointer, tried below, leaves the location as it was.
  api_.SetLocation(1, &loc);
  EXPECT_EQ(api_.Latitude(1), -33.0);
  EXPECT_EQ(api_.HeadingMode(1), 'M');
  api_.SetLocation(1, nullptr);
  EXPECT_EQ(api_.Latitude(1), -33.0);
}

TEST_F(GpsApi, SatellitesChannelsAndIndexesOutOfRange) {
  ASSERT_EQ(api_.InitializeGPS(1, "x", 0, 1), 1);
  _NAVIGATE* rec = api_.GetNavLock(1);
  // The count is 2 while slot 31 is filled and read back: indexes are checked against the array
  // bounds, not against the number of satellites reported.
  rec->satCount = 2;
  rec->sats[31] = {31, 45, 270, 40};
  rec->chanCount = 12;
  rec->channels[31].prn = 19;
  rec->channels[31].status = 10;
  rec->usedInSol[11] = 23;
  rec->lastGsv = 1;
  api_.GetNavUnLock();
  EXPECT_EQ(api_.SatCount(1), 2);
  EXPECT_EQ(api_.ChanCount(1), 12);
  EXPECT_EQ(api_.LastGSVmsg(1), 1);
  EXPECT_EQ(api_.UsedinSol(1, 11), 23);
  // An index out of range gives 0 for a registered receiver; -1 is kept for an unknown id.
  for (int i : {-1, 12, 13, 100}) EXPECT_EQ(api_.UsedinSol(1, i), 0) << i;

  _SAT_VIEW s{};
  api_.SatView(1, 31, &s);
  EXPECT_EQ(s.azimuth, 270u);
  _CHANNEL c{};
  api_.Channel(1, 31, &c);
  EXPECT_EQ(c.prn, 19u);
  EXPECT_EQ(c.status, 10u);
  for (int i : {-1, 32, 1000}) {
    _SAT_VIEW keepS{1, 2, 3, 4};
    _CHANNEL keepC{5, 6};
    api_.SatView(1, i, &keepS);
    api_.Channel(1, i, &keepC);
    EXPECT_EQ(keepS.snr, 4u) << i;
    EXPECT_EQ(keepC.status, 6u) << i;
  }
  // Id and index are both valid here, so only the null output pointer can keep these calls from
  // writing.
  api_.SatView(1, 0, nullptr);
  api_.Channel(1, 0, nullptr);
}

TEST_F(GpsApi, RawPacketAndPacket) {
  ASSERT_EQ(api_.InitializeGPS(1, "nmea", 0, 1), 1);
  ASSERT_EQ(api_.InitializeGPS(2, "binary", 2, 1), 1);
  const char sentence[] = "$GPGGA,1\r\n";
  for (std::uint32_t id : {1u, 2u}) {
    _NAVIGATE* rec = api_.GetNavLock(id);
    // Just the ten sentence bytes are copied, without the terminator. The 0xAB in byte 599 marks
    // the very end of the packet area for the 1200-digit case.
    std::memcpy(rec->packet, sentence, 10);
    rec->packetLength = 10;
    rec->packet[599] = 0xAB;
    api_.GetNavUnLock();
  }

  // Binary receivers give two digits a byte and (size / 2) - 1 bytes at most: size 10 gives 4
  // bytes and 8 digits, size 3 gives none. Size 1300 would allow 649 bytes, but the area ends at
  // 600, hence 1200 digits. An empty text skips the comparison of contents.
  struct Case {
    std::uint32_t id;
    short size;
    short result;
    std::string text;
  } cases[] = {
      {1, 64, 10, sentence},       // text receivers: the packet bytes
      {1, 5, 4, "$GPG"},           // at most size - 1 of them
      {1, 1, 0, ""},
      {2, 10, 8, "24475047"},      // (10 / 2) - 1 bytes as hexadecimal
      {2, 3, 0, ""},
      // The whole 600-byte area whatever the packet length, and no more.
      {2, 1300, 1200, ""},
  };
  for (const auto& c : cases) {
    // The buffer is longer than the largest size passed, so the byte at index size exists and
    // shows any write beyond the limit.
    std::string buf(2000, 'Z');
    EXPECT_EQ(api_.RawPacket(c.id, buf.data(), c.size), c.result) << c.id << "/" << c.size;
    EXPECT_EQ(buf[static_cast<std::size_t>(c.result)], '\0');
    EXPECT_EQ(buf[static_cast<std::size_t>(c.size)], 'Z') << "nothing past the buffer";
    if (!c.text.empty()) {
      EXPECT_EQ(buf.substr(0, c.text.size()), c.text);
    }
    if (c.result == 1200) {
      EXPECT_EQ(buf.substr(0, 20), "2447504747412C310D0A");
      EXPECT_EQ(buf.substr(20, 4), "0000");
      // Digits 1196 to 1199 are bytes 598 and 599: a zero, then the marker.
      EXPECT_EQ(buf.substr(1196, 4), "00AB");
    }
  }
  // A stored length above the area never reads past it.
  api_.GetNavLock(1)->packetLength = 9999;
  api_.GetNavUnLock();
  std::string big(700, 'Z');
  // Size 700 would allow 699 characters and the stored length claims 9999; the 600-byte area is
  // the smallest limit and wins.
  EXPECT_EQ(api_.RawPacket(1, big.data(), 700), 600);
  EXPECT_EQ(api_.RawPacket(1, nullptr, 10), 0);
  char one[1] = {'Z'};
  // With size 0 there is no room even for the terminator, so the byte must stay as it was.
  EXPECT_EQ(api_.RawPacket(1, one, 0), 0);
  EXPECT_EQ(one[0], 'Z');

  const char* packet = api_.Packet(2);
  ASSERT_NE(packet, nullptr);
  // Packet returns the raw bytes even for a binary receiver, unlike RawPacket with its hexadecimal
  // text, so the comparison is by memory and not as a string.
  EXPECT_EQ(std::memcmp(packet, sentence, 10), 0);
  EXPECT_EQ(static_cast<unsigned char>(packet[599]), 0xAB);
}

TEST(GpsValidDistance, RejectsImpossibleSpeedsAndKeepsTheStamp) {
  CGPSapi api;
  // Start the stamp ten seconds ago; 0.01 degrees of latitude is 1113 m:
  // 400.7 km/h over ten seconds.
  double stamp = 0.0;
  // The call leaves the current time in the stamp, which is how the test learns "now" on the clock
  // that ValidDistance uses.
  api.elapsed_time_ms(&stamp);
  const double now = stamp;
  stamp = now - 10000.0;
  // The speed is worked out from real elapsed time, so a delay before this call lowers it. The
  // limits of 300 and 500 lie well to either side of 400.7; it would take over three seconds of
  // delay to drop below 300.
  EXPECT_EQ(api.ValidDistance(&stamp, 300.0, 45.0, -93.0, 45.01, -93.0), 0u);
  EXPECT_EQ(stamp, now - 10000.0) << "a rejected distance leaves the stamp";
  EXPECT_EQ(api.ValidDistance(&stamp, 500.0, 45.0, -93.0, 45.01, -93.0), 1113u);
  EXPECT_GE(stamp, now) << "an accepted one moves it to now";

  // No time at all since the stamp: any movement is rejected, none is 0 m,
  // and nothing divides by zero.
  double future = stamp + 1e9;
  EXPECT_EQ(api.ValidDistance(&future, 1e12, 45.0, -93.0, 45.01, -93.0), 0u);
  EXPECT_EQ(future, stamp + 1e9);
  double same = future;
  EXPECT_EQ(api.ValidDistance(&same, 300.0, 45.0, -93.0, 45.0, -93.0), 0u);
  // The result is 0 both for a rejected movement and for none at all. Only the stamp tells them
  // apart: it moves back to the present when the call is accepted.
  EXPECT_LT(same, future) << "no movement counts as accepted";
  // Without a stamp there is no elapsed time to judge by, so the distance comes back although the
  // limit is still 300.
  EXPECT_EQ(api.ValidDistance(nullptr, 300.0, 45.0, -93.0, 45.01, -93.0), 1113u);
}

TEST(GpsThread, RunningAndStopRequestedBelongToEachObject) {
  CGPSapi a;
  CGPSapi b;
  using ztgps::ObjectAccess;
  a.EndGPSThread();  // none runs: returns at once
  a.RunGPSThread();
  a.RunGPSThread();  // one thread, not two
  EXPECT_EQ(ObjectAccess::ThreadRunning(a).load(), 1);
  EXPECT_EQ(ObjectAccess::ThreadRunning(b).load(), 0);
  CGPSapi c;  // a new object does not clear another's running word
  EXPECT_EQ(ObjectAccess::ThreadRunning(a).load(), 1);
  b.EndGPSThread();
  EXPECT_EQ(ObjectAccess::StopRequested(a).load(), 0) << "b cannot stop a's thread";
  EXPECT_EQ(ObjectAccess::ThreadRunning(a).load(), 1);

  // Stop pauses the thread around its work and resumes it.
  ASSERT_EQ(a.InitializeGPS(1, "x", 0, 1), 1);
  a.Stop(1);
  EXPECT_EQ(a.IsValidId(1), 0);
  EXPECT_EQ(ObjectAccess::ThreadRunning(a).load(), 1);
  a.EndGPSThread();
  // There is no wait before this check, so EndGPSThread must not return until the running word is
  // cleared.
  EXPECT_EQ(ObjectAccess::ThreadRunning(a).load(), 0);
  ASSERT_EQ(a.InitializeGPS(2, "x", 0, 1), 1);
  a.Stop(2);
  EXPECT_EQ(ObjectAccess::ThreadRunning(a).load(), 0) << "a stopped thread stays stopped";
}

TEST_F(GpsApi, NavLockHoldsTheLockAgainstOtherThreads) {
  ASSERT_EQ(api_.InitializeGPS(1, "x", 0, 1), 1);
  _NAVIGATE* rec = api_.GetNavLock(1);
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(api_.Latitude(1), 0.0) << "the same thread may still call the getters";
  std::atomic<bool> read{false};
  std::thread reader([&] {
    api_.Latitude(1);
    read = true;
  });
  // The pause gives the reader time to reach the getter and block there. A slow start of that
  // thread cannot fail the check below, since read is then still false.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(read.load()) << "another thread waits for the lock";
  rec->loc.latitude = 1.5;
  api_.GetNavUnLock();
  // The join has to follow the unlock: the reader is waiting for the lock this thread holds, and
  // joining earlier would hang both.
  reader.join();
  EXPECT_TRUE(read.load());
  EXPECT_EQ(api_.Latitude(1), 1.5);
}

TEST(GpsDestructor, StopsEveryReceiverAndReleasesItsPort) {
  // The port guard and the simulated receiver are declared outside the inner scope, so they
  // outlive the first object and can still serve the second.
  NoRealPorts noPorts;
  SimReceiver gps;
  gps.AttachAs(2);
  {
    CGPSapi api;
    for (std::uint32_t id : {5u, 1u, 9u}) ASSERT_EQ(api.InitializeGPS(id, "x", 0, 1), 1);
    // Only id 9 opens the port; the other two are registered but never started. The destructor at
    // the end of this scope thus meets both kinds, with the polling thread running.
    ASSERT_EQ(api.Start(9, Init("4800,8,N,1", 2)), 1);
    api.RunGPSThread();
  }
  CGPSapi next;
  ASSERT_EQ(next.InitializeGPS(1, "x", 0, 1), 1);
  EXPECT_EQ(next.Start(1, Init("4800,8,N,1", 2)), 1) << "the destructor closed the port";
}
