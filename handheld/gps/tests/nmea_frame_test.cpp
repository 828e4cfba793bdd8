// Framing a block of bytes at a time against the byte-at-a-time state
// machine: the same packets after the same bytes, the same framing fields
// after every call, and the record's values the same whether a sentence's
// fields are read where it arrived or from the record's packet.
#include "nmea_frame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "gps/gpsapi.h"
#include "nmea.h"
#include "nmea_sentence.h"
#include "testing/simreceiver.h"

namespace ztgps::nmea {
namespace {

struct Fields {
  std::uint16_t state = 0, count = 0, digitIndex = 0;
  std::uint8_t checksum = 0;
  std::uint8_t assembly[kAssemblySize] = {};
  char chars[2] = {};
  FramingRefs refs{state, count, assembly, digitIndex, checksum, chars};
};

// Streams that reach every corner of the framing: good sentences, wrong and
// lower-case checksums, text after a checksum, several checksums, stray CR
// and LF, over-long bodies, '$' inside sentences, bytes between sentences and
// the wake word, whole and cut.
std::string Stream(std::mt19937& rng) {
  static const char* const kPieces[] = {
      "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n",
      "$GPGSV,3,1,11,03,03,111,00,04,15,270,00,06,01,010,00,13,06,292,00*74\r\n",
      "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\r\n",
      "$GPRTE,1,1,c,\r\n", "$GPGLL,,,,,,V,N*6a\r\n", "$GPRTE,1,1,c,*37tail\r\n", "$A*41*41\r\n",
      "ASTRAL\r\n", "xASTRAL\r\n", "ASTR", "AL\r\n", "$ASTRAL\r\n", "$ABCDEF\r\n", "$ASTRAL\n",
      "$GPGGA,1235", "\r", "\n", "*", "$", "**", "*4", "\rX\n", "noise", "\xff\x00", "$*00\r\n", "$\r\n",
  };
  std::string s;
  const int pieces = 20 + static_cast<int>(rng() % 60);
  for (int k = 0; k < pieces; ++k) {
    const unsigned pick = rng() % 40;
    if (pick < sizeof kPieces / sizeof kPieces[0]) {
      s += kPieces[pick];
    } else if (pick < 36) {
      // A sentence with its right checksum and a random body.
      std::string body = "GP";
      const int len = static_cast<int>(rng() % 40);
      for (int i = 0; i < len; ++i) body += "ABC,0123456789.NSEW-"[rng() % 20];
      char tail[8];
      std::snprintf(tail, sizeof tail, "*%02X\r\n", Checksum(body));
      s += "$" + body + tail;
    } else if (pick < 38) {
      s += "$" + std::string(590 + rng() % 10, 'Q') + "\r\n";  // at and past the longest body
    } else {
      for (int i = 0; i < 10; ++i) s += "$*\r\nASTRL,0A"[rng() % 12];
    }
  }
  return s;
}

TEST(NmeaFrameBlock, FramesAsTheByteMachineWhateverTheBlocks) {
  std::mt19937 rng(7);
  for (int round = 0; round < 120; ++round) {
    const std::string s = Stream(rng);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(s.data());
    Fields byByte, byBlock;
    // A record that did not start zero-filled: stale bytes in the window.
    for (std::size_t i = 0; i < kAssemblySize; ++i) byByte.assembly[i] = byBlock.assembly[i] = static_cast<std::uint8_t>(rng());
    std::size_t at = 0;
    while (at < s.size()) {
      const std::size_t block = 1 + rng() % (round % 3 == 0 ? 3 : 200);
      const std::size_t n = block < s.size() - at ? block : s.size() - at;
      const FramedPacket got = FrameBlock(byBlock.refs, bytes + at, n);
      ASSERT_GE(got.used, 1u);
      ASSERT_LE(got.used, n);
      // The byte machine over the same bytes.
      int expected = -1;
      std::size_t used = 0;
      while (used < got.used && expected < 0) expected = FrameByte(byByte.refs, bytes[at + used++]);
      auto where = [&]() { return ::testing::Message() << "round " << round << " at " << at << " block " << n; };
      ASSERT_EQ(used, got.used) << where();
      ASSERT_EQ(got.length, expected) << where();
      if (expected > 0) {
        std::vector<std::uint8_t> packet(static_cast<std::size_t>(expected));
        if (got.raw != nullptr) {
          ASSERT_EQ(StoredForm(got.raw, got.rawLength, packet.data(), packet.size()), packet.size()) << where();
          if (got.plain) {
            ASSERT_EQ(std::memcmp(packet.data(), got.raw, got.fields), 0) << where();
            ASSERT_EQ(got.fields + 2, packet.size()) << where();
          }
        } else {
          std::memcpy(packet.data(), byBlock.assembly, packet.size());
        }
        ASSERT_EQ(std::memcmp(packet.data(), byByte.assembly, packet.size()), 0) << where();
      }
      const bool same = byBlock.state == byByte.state && byBlock.count == byByte.count &&
                        byBlock.checksum == byByte.checksum && byBlock.digitIndex == byByte.digitIndex &&
                        std::memcmp(byBlock.chars, byByte.chars, 2) == 0 &&
                        std::memcmp(byBlock.assembly, byByte.assembly, 8) == 0;  // the wake word's window
      ASSERT_TRUE(same) << where();
      // An unfinished sentence is in the buffer, to be finished from there
      // (looked at where a longer block ended inside one).
      if (n >= 16 && (byByte.state == kFrameBody || byByte.state == kFrameChecksum || byByte.state == kFrameAfterCr)) {
        ASSERT_EQ(std::memcmp(byBlock.assembly, byByte.assembly, byByte.count), 0) << where();
      }
      at += got.used;
    }
  }
}

// Everything of the record but the assembly buffer's scratch beyond the
// window, byte for byte.
bool SameRecord(const _NAVIGATE& a, const _NAVIGATE& b) {
  const auto* pa = reinterpret_cast<const std::uint8_t*>(&a);
  const auto* pb = reinterpret_cast<const std::uint8_t*>(&b);
  const std::size_t scratch = offsetof(_NAVIGATE, assembly) + 8;
  const std::size_t after = offsetof(_NAVIGATE, assembly) + sizeof a.assembly;
  return std::memcmp(pa, pb, scratch) == 0 && std::memcmp(pa + after, pb + after, sizeof a - after) == 0;
}

// The byte machine on the record's fields, and a finished packet copied into
// the record's packet: the reader as the framing defines it.
int FrameByByteMachine(_NAVIGATE& rec, std::uint8_t byte) {
  const FramingRefs f{rec.frameState, rec.frameCount, rec.assembly, rec.checksumIndex, rec.checksum, rec.checksumChars};
  const int n = FrameByte(f, byte);
  if (n > 0) {
    std::memcpy(rec.packet, rec.assembly, static_cast<std::size_t>(n));
    rec.packetLength = static_cast<std::uint16_t>(n);
    if (n < GPS_PACKET_SIZE) rec.packet[n] = 0;
  }
  return n;
}

// The captures and the odd streams through the record three ways: the byte
// machine with every packet read from the record's packet; the reader the
// polling pass feeds one byte at a time; and blocks framed in place with
// each sentence read where it lies. After every sentence the three records
// hold the same values.
TEST(NmeaFrameBlock, RecordValuesAsTheByteMachineGivesThem) {
  std::vector<std::string> streams;
  for (const char* name : {"garmin48.log", "GPSmap-76S.log", "garmin-geko201.log", "foretrex-201.log",
                           "magellan315.log", "holux-gm-210.log", "haicom-305N.log", "tr737A+.log"}) {
    std::string s;
    for (std::string line : testing_support::SimReceiver::CaptureLines(name)) {
      while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
      s += line + "\r\n";
    }
    ASSERT_FALSE(s.empty()) << name;
    streams.push_back(s);
  }
  std::mt19937 rng(11);
  for (int i = 0; i < 40; ++i) streams.push_back(Stream(rng));
  for (const std::string& s : streams) {
    auto machine = std::make_unique<_NAVIGATE>();
    std::memset(machine.get(), 0, sizeof(_NAVIGATE));
    machine->start.refLatitude = 1;  // a reference on the equator's north: fixes south are filtered
    machine->make = 5;
    auto byByte = std::make_unique<_NAVIGATE>(*machine);
    auto byBlock = std::make_unique<_NAVIGATE>(*machine);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(s.data());
    std::size_t at = 0, b = 0;
    while (at < s.size()) {
      const std::size_t n = std::min<std::size_t>(1 + rng() % 700, s.size() - at);
      std::size_t used = 0;
      Sentence sentence;
      const int got = FrameBlockInto(*byBlock, bytes + at, n, &used, &sentence);
      if (got > 0) ParseSentence(*byBlock, sentence);
      int expected = -1;
      for (; b < at + used && expected < 0; ++b) {
        expected = FrameByByteMachine(*machine, bytes[b]);
        ASSERT_EQ(FrameInto(*byByte, bytes[b]), expected);
      }
      if (expected > 0) {
        ParsePacket(*machine);
        ParsePacket(*byByte);
      }
      ASSERT_EQ(got, expected);
      ASSERT_EQ(b, at + used);
      ASSERT_TRUE(SameRecord(*byBlock, *machine)) << "after byte " << b;
      ASSERT_TRUE(SameRecord(*byByte, *machine)) << "after byte " << b;
      at += used;
    }
  }
}

}  // namespace
}  // namespace ztgps::nmea
