/*
 * Checks the block encoders against exact bytes, their size limits, zlib itself and the decoders
 * in decoders.h. Encode calls one encoder directly, so a result over the limit shows up as no
 * data. Dispatch goes through CompressBlock, which may answer with another type: 0 for a raw copy
 * or 4 for a block of one repeated byte.
 */
#include "export/blockcompress.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "decoders.h"

using raster_test::Bytes;

namespace {

// Owns the buffer an encoder returns. Null data means the encoder gave nothing, which bytes()
// alone cannot tell from an empty result, so tests ask some() first. The type stays -1 unless
// Dispatch fills it.
struct Out {
  std::unique_ptr<std::uint8_t[]> data;
  std::uint32_t length = 0;
  int type = -1;
  bool some() const { return data != nullptr; }
  Bytes bytes() const { return data ? Bytes(data.get(), data.get() + length) : Bytes{}; }
};

// One encoder by type number, as the raster path calls them.
Out Encode(int type, const Bytes& in, std::uint32_t limit, std::uint32_t rowLength = 0) {
  Out o;
  const std::uint8_t* p = in.empty() ? nullptr : in.data();
  const auto n = static_cast<std::uint32_t>(in.size());
  std::uint8_t* r = nullptr;
  switch (type) {
    case 1: r = raster::EncodeByteRuns(p, n, &o.length, limit); break;
    case 2: r = raster::EncodeWordRuns(p, n, &o.length, limit); break;
    case 3: r = raster::EncodeLongRuns(p, n, &o.length, limit); break;
    case 6: r = raster::EncodePackedRuns(p, n, &o.length, limit); break;
    case 7: r = raster::EncodeZlib(p, n, &o.length, limit); break;
    // The row count is worked out here; a row length of 0 gives 0 rows instead of a division by
    // zero.
    case 8: r = raster::EncodeScanLines(p, rowLength, rowLength ? n / rowLength : 0, &o.length, limit); break;
  }
  o.data.reset(r);
  return o;
}

// The type goes in as the one asked for and comes back as the one used, so a caller must decode by
// the returned type.
Out Dispatch(int type, const Bytes& in, std::uint32_t limit) {
  Out o;
  o.type = type;
  o.data.reset(raster::CompressBlock(in.empty() ? nullptr : in.data(), type, static_cast<std::uint32_t>(in.size()),
                                     &o.length, limit, &o.type));
  return o;
}

// With two different values no byte repeats its neighbour, the worst input for the run encoders.
Bytes Alternating(std::size_t n, std::uint8_t a, std::uint8_t b) {
  Bytes v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = i % 2 ? b : a;
  return v;
}

}  // namespace

TEST(BlockCompression, GoldenEncodings) {
  const Bytes same300(300, 0x42);
  // A count byte holds at most 255, so 300 is split into 255 + 45.
  EXPECT_EQ(Encode(1, same300, 1000).bytes(), (Bytes{255, 0x42, 45, 0x42}));
  const Out uniform = Dispatch(1, same300, 299);
  EXPECT_EQ(uniform.type, 4);
  EXPECT_EQ(uniform.bytes(), Bytes{0x42});

  const Bytes same70000(70000, 7);
  // Counts are two bytes, high byte first: 70000 = 65535 + 4465, and 4465 is 0x1171.
  EXPECT_EQ(Encode(2, same70000, 69999).bytes(), (Bytes{0xFF, 0xFF, 7, 0x11, 0x71, 7}));
  EXPECT_EQ(Dispatch(2, same70000, 69999).type, 2) << "two triples are not uniform";
  // A 24-bit count holds the whole run in one record: the value first, then 70000 = 0x011170 with
  // its low byte first.
  EXPECT_EQ(Encode(3, same70000, 69999).bytes(), (Bytes{7, 0x70, 0x11, 0x01}));
  EXPECT_EQ(Dispatch(3, same70000, 69999).type, 4);

  const Bytes aabbbbc = {'A', 'A', 'B', 'B', 'B', 'B', 'C'};
  // 0x82 announces two literal bytes, so the pair of A's is not coded as a run, while the four B's
  // are. The single C left at the end becomes a run of one.
  EXPECT_EQ(Encode(6, aabbbbc, 100).bytes(), (Bytes{0x82, 'A', 'A', 4, 'B', 1, 'C'}));
  const Bytes alt = Alternating(128, 1, 2);
  Bytes expected = {0xFF};
  expected.insert(expected.end(), alt.begin(), alt.begin() + 127);
  expected.insert(expected.end(), {1, 2});
  // Literals stop at 127 bytes (0xFF is 0x80 + 127), so the 128th byte, a 2, follows as a run of
  // one.
  EXPECT_EQ(Encode(6, alt, 1000).bytes(), expected);
  // Runs of 127 and one more.
  EXPECT_EQ(Encode(6, Bytes(255, 9), 1000).bytes(), (Bytes{127, 9, 127, 9, 1, 9}));

  const Bytes twoRows = {1, 2, 3, 4, 5, 6, 7, 8, 1, 2, 3, 4, 5, 6, 7, 8};
  // Each flag bit marks a byte that differs from the one above. The first row has nothing above it
  // and is given in full; the second is identical and costs one zero flag byte.
  EXPECT_EQ(Encode(8, twoRows, 100, 8).bytes(), (Bytes{0xFF, 1, 2, 3, 4, 5, 6, 7, 8, 0x00}));
  const Bytes shortGroup = {1, 2, 3, 1, 9, 3};  // rows of 3: one short group each
  // Flags fill from the top bit: 0xE0 marks three bytes, and 0x40 marks only the middle one, which
  // changed to 9.
  EXPECT_EQ(Encode(8, shortGroup, 100, 3).bytes(), (Bytes{0xE0, 1, 2, 3, 0x40, 9}));
}

TEST(BlockCompression, OneByteOverTheLimitGivesNothingAndTheDispatcherStoresRaw) {
  const Bytes aabbbbc = {'A', 'A', 'B', 'B', 'B', 'B', 'C'};  // type 6: 7 bytes
  const Bytes same300(300, 0x42);                              // type 1: 4 bytes
  const Bytes twoRows(16, 3);                                  // type 8: 10 bytes
  EXPECT_FALSE(Encode(6, aabbbbc, 6).some());
  EXPECT_TRUE(Encode(6, aabbbbc, 7).some());
  EXPECT_FALSE(Encode(1, same300, 3).some()) << "the last record is checked too";
  EXPECT_TRUE(Encode(1, same300, 4).some());
  EXPECT_FALSE(Encode(8, twoRows, 9, 8).some());
  EXPECT_TRUE(Encode(8, twoRows, 10, 8).some());
  const Out raw = Dispatch(6, aabbbbc, 6);
  // The raw fallback returns all 7 bytes although the limit was 6: for a type with an encoder, the
  // limit binds the encoded form and not this copy.
  EXPECT_EQ(raw.type, 0);
  EXPECT_EQ(raw.bytes(), aabbbbc);
  // Types without an encoder: a raw copy within the limit, else nothing.
  Out copy;
  std::uint32_t length = 0;
  copy.data.reset(raster::CompressBlock(aabbbbc.data(), 5, 7, &length, 7));
  copy.length = length;
  EXPECT_EQ(copy.bytes(), aabbbbc);
  copy.data.reset(raster::CompressBlock(aabbbbc.data(), 5, 7, &length, 6));
  EXPECT_FALSE(copy.some());
  EXPECT_EQ(length, 0u);
  // Types 2 and 3 round the limit down to whole records; 0 means twice the length.
  EXPECT_FALSE(Encode(2, Bytes{1, 2}, 5).some());
  // Two different bytes need two 3-byte records. A limit of 5 rounds down to 3 and is too small,
  // while 6 is just enough.
  EXPECT_TRUE(Encode(2, Bytes{1, 2}, 6).some());
  EXPECT_TRUE(Encode(2, Bytes{1, 1}, 0).some()) << "3 bytes within 4, rounded to 3";
  EXPECT_FALSE(Encode(2, Bytes{1, 2}, 0).some());
  EXPECT_FALSE(Encode(3, Bytes{1, 2}, 7).some());
  EXPECT_TRUE(Encode(3, Bytes{1, 1}, 0).some());
  EXPECT_FALSE(Encode(3, Bytes{1, 2, 3}, 0).some()) << "12 bytes over a limit of 6";
  // No input gives no result for the run types. Zlib is left out because it makes a stream even of
  // nothing, as the next test shows.
  for (int type : {1, 2, 3, 6}) EXPECT_FALSE(Encode(type, Bytes{}, 100).some()) << type;
}

TEST(BlockCompression, ZlibMatchesTheOneCallCompressionAndInflates) {
  std::mt19937 rng(7);
  for (std::size_t n : {0u, 1u, 100u, 4096u, 65536u}) {
    Bytes in(n);
    for (auto& b : in) b = static_cast<std::uint8_t>(rng() % 7);
    // A limit far above any result, so that it plays no part until the last check, which allows
    // one byte less than the stream needs.
    const Out z = Encode(7, in, 1u << 30);
    ASSERT_TRUE(z.some()) << n;
    Bytes reference(compressBound(static_cast<uLong>(n)));
    uLongf size = static_cast<uLongf>(reference.size());
    // Gives compress a real address for the empty block, where the vector's data pointer may be
    // null.
    static const std::uint8_t none = 0;
    ASSERT_EQ(compress(reference.data(), &size, n ? in.data() : &none, static_cast<uLong>(n)), Z_OK);
    reference.resize(size);
    EXPECT_EQ(z.bytes(), reference) << n;
    Bytes back;
    EXPECT_TRUE(raster_test::DecodeZlib(z.bytes(), n, back));
    EXPECT_EQ(back, in);
    EXPECT_FALSE(Encode(7, in, static_cast<std::uint32_t>(size) - 1).some());
  }
}

TEST(BlockCompression, EveryTypeRoundTripsWithinItsLimit) {
  std::mt19937 rng(11);
  // Lengths on both sides of the longest runs the formats can count: 127, 255 and 65535.
  std::vector<std::pair<std::string, Bytes>> blocks = {
      {"empty", {}},
      {"one byte", {5}},
      {"run 127", Bytes(127, 1)},
      {"run 128", Bytes(128, 2)},
      {"run 255", Bytes(255, 3)},
      {"run 256", Bytes(256, 4)},
      {"run 65535", Bytes(65535, 5)},
      {"run 65536", Bytes(65536, 6)},
      {"alternating", Alternating(1000, 0, 255)},
  };
  Bytes random(5000);
  for (auto& b : random) b = static_cast<std::uint8_t>(rng());
  blocks.emplace_back("random", random);
  Bytes mixed;
  while (mixed.size() < 4000) mixed.insert(mixed.end(), 1 + rng() % 300, static_cast<std::uint8_t>(rng() % 4));
  mixed.resize(4000);
  blocks.emplace_back("mixed runs", mixed);

  for (const auto& [name, in] : blocks) {
    const auto n = static_cast<std::uint32_t>(in.size());
    // One byte less than the input, the same size, and 0, which types 2 and 3 read as twice the
    // length.
    for (std::uint32_t limit : {n ? n - 1 : 0u, n, 0u}) {
      for (int type : {0, 1, 2, 3, 6, 7, 8}) {
        SCOPED_TRACE(name + " type " + std::to_string(type) + " limit " + std::to_string(limit));
        // Type 8 needs whole rows: 40 bytes where that divides the block, otherwise the block as a
        // single row.
        const std::uint32_t row = type == 8 ? (n % 40 == 0 && n ? 40 : n) : 0;
        const Out e = type == 8 ? Encode(8, in, limit, row) : Encode(type, in, limit);
        if (e.some()) {
          const std::uint32_t effective = (type == 2 || type == 3) && limit == 0 ? 2 * n : limit;
          EXPECT_LE(e.length, effective);
          Bytes back;
          EXPECT_TRUE(raster_test::Decode(type, e.bytes(), n, row, back));
          EXPECT_EQ(back, in);
        }
        const Out d = Dispatch(type, in, limit);
        ASSERT_TRUE(d.some());
        EXPECT_TRUE(d.type == type || d.type == 0 || d.type == 4);
        // A block that stayed type 8 is not decoded here, since Dispatch passes no row length to
        // decode it by.
        if (d.type == 0 || d.type == 4 || type != 8) {
          Bytes back;
          EXPECT_TRUE(raster_test::Decode(d.type, d.bytes(), n, row, back));
          EXPECT_EQ(back, in);
        }
      }
    }
  }
}
