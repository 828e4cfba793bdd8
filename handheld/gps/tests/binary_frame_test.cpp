// The binary frame: checksums, framing out of a damaged byte stream, the wake
// words, and the bounded word reader.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "binary_fixture.h"
#include "binary_frame.h"

namespace binary_test {
namespace {

using ztgps::binary::Checksum;
using ztgps::binary::FrameInto;
using ztgps::binary::Words;

// Frames every byte and returns the packets found, in order.
std::vector<std::vector<std::uint8_t>> FrameAll(_NAVIGATE& rec, const std::vector<std::uint8_t>& stream) {
  std::vector<std::vector<std::uint8_t>> out;
  for (std::uint8_t b : stream) {
    const int n = FrameInto(rec, b);
    if (n > 0) {
      EXPECT_EQ(n, rec.packetLength);
      out.emplace_back(rec.packet, rec.packet + n);
    }
  }
  return out;
}

std::vector<std::uint8_t> Cat(std::initializer_list<std::vector<std::uint8_t>> parts) {
  std::vector<std::uint8_t> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST(BinaryFrame, HeaderChecksum) {
  // Words 0x81FF, 1000, 3, 0x6000 sum to 0xE5EA; the checksum is its negation.
  EXPECT_EQ(Checksum(Hex("ff 81 e8 03 03 00 00 60").data(), 8), 0x1A16);
  EXPECT_EQ(Checksum(nullptr, 0), 0);
  const auto p = Message(1000, 3, 0x6000).U16(7, 1).Bytes();
  EXPECT_EQ(p, Hex("ff 81 e8 03 03 00 00 60 16 1a 00 00 01 00 00 00 ff ff"));
}

TEST(BinaryFrame, StreamsOfGoodAndDamagedPackets) {
  const auto nav = Message(1000, 55).U16(10, 4).Bytes();  // 122 bytes
  const auto chan = Message(1002, 45).U16(16, 7).Bytes();
  ASSERT_EQ(nav.size(), 122u);
  auto badData = nav;
  badData[40] ^= 0x10;
  auto badHeader = nav;
  badHeader[8] ^= 1;
  const auto headerOnly = Hex("ff 81 ef 03 00 00 00 80 12 fa");
  // A header whose count can never fit a packet (1000 words), with a good
  // checksum: it must not swallow the packets after it.
  const auto tooLong = Message(1000, 1000).Bytes();
  const std::vector<std::uint8_t> tooLongHeader(tooLong.begin(), tooLong.begin() + 10);
  const auto astral = Hex("41 53 54 52 41 4c 0d 0a");  // ASTRAL\r\n
  const auto torvex = Hex("54 4f 52 56 45 58 0d 0a");  // TORVEX\r\n

  struct Case {
    const char* name;
    std::vector<std::uint8_t> stream;
    std::vector<std::vector<std::uint8_t>> packets;
  };
  const Case cases[] = {
      {"one whole packet", nav, {nav}},
      {"two in a row", Cat({nav, chan}), {nav, chan}},
      {"noise around them", Cat({Hex("00 ff 13 ff ff 80"), nav, Hex("81 81"), chan}), {nav, chan}},
      {"stray FF just before a packet", Cat({Hex("ff"), nav}), {nav}},
      {"bad data checksum, then good", Cat({badData, chan}), {chan}},
      {"bad header checksum, then good", Cat({badHeader, chan}), {chan}},
      {"header only is dropped", Cat({headerOnly, chan}), {chan}},
      {"count claims too much", Cat({tooLongHeader, chan, nav}), {chan, nav}},
      // The cut packet takes the next one's bytes as its own data and fails
      // its checksum there; framing is back for the packet after.
      {"cut short, then good", Cat({std::vector<std::uint8_t>(nav.begin(), nav.begin() + 50), nav, chan}), {chan}},
      {"TORVEX between packets", Cat({nav, torvex, chan}), {nav, torvex, chan}},
      {"ASTRAL after noise", Cat({Hex("41 53 00"), astral}), {astral}},
      {"wake word split by a packet", Cat({Hex("41 53 54"), nav, Hex("52 41 4c 0d 0a")}), {nav}},
  };
  for (const auto& c : cases) {
    auto rec = Record();
    EXPECT_EQ(FrameAll(*rec, c.stream), c.packets) << c.name;
  }
}

TEST(BinaryFrame, LargestPacketAndBeyond) {
  const auto largest = Message(1000, 294).U16(300, 0xBEEF).Bytes();
  ASSERT_EQ(largest.size(), 600u);
  auto rec = Record();
  EXPECT_EQ(FrameAll(*rec, largest), std::vector<std::vector<std::uint8_t>>{largest});
  // One word more cannot be a packet; the next good one is still found.
  const auto over = Message(1000, 295).Bytes();
  const auto chan = Message(1002, 45).Bytes();
  EXPECT_EQ(FrameAll(*rec, Cat({over, chan})), std::vector<std::vector<std::uint8_t>>{chan});
}

TEST(BinaryFrame, StateLeftByAnotherReaderRestarts) {
  const auto chan = Message(1002, 45).Bytes();
  struct Case {
    std::uint16_t state, count, expected;
  };
  // An NMEA state, a count past the buffer, a data state expecting more than
  // any packet holds.
  for (const Case c : {Case{4, 12, 0}, Case{2, 5000, 0}, Case{3, 20, 60000}}) {
    auto rec = Record();
    rec->frameState = c.state;
    rec->frameCount = c.count;
    rec->expectedLength = c.expected;
    const auto found = FrameAll(*rec, Cat({chan, chan}));
    ASSERT_FALSE(found.empty()) << c.state << " " << c.count;
    EXPECT_EQ(found.back(), chan) << c.state << " " << c.count;
  }
}

TEST(BinaryWords, ReadsWithinThePacketOnly) {
  const auto p = Message(1000, 4).U16(6, 0x1234).S32(7, -2).U16(9, 0x80FF).Bytes();
  const Words w(p.data(), p.size());
  ASSERT_TRUE(w.IsFrame());
  EXPECT_EQ(w.Message(), 1000);
  EXPECT_EQ(w.DataWords(), 4u);
  std::uint16_t u = 0;
  std::int16_t s = 0;
  std::uint32_t u32 = 0;
  std::int32_t s32 = 0;
  std::uint8_t b = 0;
  EXPECT_TRUE(w.U16(6, u));
  EXPECT_EQ(u, 0x1234);
  EXPECT_TRUE(w.S32(7, s32));
  EXPECT_EQ(s32, -2);
  EXPECT_TRUE(w.U32(7, u32));
  EXPECT_EQ(u32, 0xFFFFFFFEu);
  EXPECT_TRUE(w.S16(9, s));
  EXPECT_EQ(s, static_cast<std::int16_t>(0x80FF));
  EXPECT_TRUE(w.Byte(9, 0, b));
  EXPECT_EQ(b, 0xFF);
  EXPECT_TRUE(w.Byte(9, 1, b));
  EXPECT_EQ(b, 0x80);
  // Word 10 is the data checksum, not a data word; a pair across the end
  // and word 0 are outside.
  EXPECT_FALSE(w.U16(10, u));
  EXPECT_FALSE(w.U32(9, u32));
  EXPECT_FALSE(w.U16(0, u));
  EXPECT_FALSE(w.Byte(6, 2, b));
  EXPECT_TRUE(w.Has(2, 8));
  EXPECT_FALSE(w.Has(2, 9));
}

TEST(BinaryWords, CountClaimingMoreThanArrived) {
  // The header claims 55 data words; only three arrived before the end.
  auto p = Message(1000, 55).U16(6, 1).U16(7, 2).U16(8, 3).Bytes();
  p.resize(10 + 6 + 2);
  const Words w(p.data(), p.size());
  EXPECT_EQ(w.DataWords(), 3u);
  std::uint16_t u = 0;
  EXPECT_TRUE(w.U16(8, u));
  EXPECT_EQ(u, 3);
  EXPECT_FALSE(w.U16(9, u));

  const auto wake = Hex("54 4f 52 56 45 58 0d 0a");
  EXPECT_FALSE(Words(wake.data(), wake.size()).IsFrame());
  EXPECT_FALSE(Words(p.data(), 9).IsFrame());
}

}  // namespace
}  // namespace binary_test
