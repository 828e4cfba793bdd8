/*
 * Exercises the reader and its cursors on small databases built in memory. Image lays out the
 * bytes, Stream puts them into a CMemFile, and the tests attach a reader to that and check sizes,
 * loading, use counts and cursor walks. Damage is made by replacing the offsets, patching the
 * count or cutting off the end. The last test takes its files from CPalmDatabase instead and
 * compares byte-by-byte walks with a flat read.
 */
#include "export/palmdatabasereader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "handheld/palmdatabase.h"
#include "platform/bytes.h"

using Bytes = std::vector<std::uint8_t>;

namespace {

// A database file around the records, with the two-byte gap; `offsets`
// replaces the record list when given (to damage it).
Bytes Image(const std::vector<Bytes>& records, std::vector<std::uint32_t> offsets = {}) {
  platform::ByteWriter w;
  w.FixedText("reader test", 32);
  // The 32-byte name and these 44 zeros bring the writer to offset 76, where the count belongs.
  w.Zeros(44);
  w.BE16(static_cast<std::uint16_t>(records.size()));
  // The data follows the 78-byte header, eight bytes per record and the gap of two: it starts at
  // 88 for one record and at 96 for two.
  std::uint32_t at = 80 + 8 * static_cast<std::uint32_t>(records.size());
  for (std::size_t i = 0; i < records.size(); ++i) {
    w.BE32(offsets.empty() ? at : offsets[i]);
    // The second half of an entry is filled with the index; the reader looks only at the first
    // four bytes.
    w.BE32(static_cast<std::uint32_t>(i));
    at += static_cast<std::uint32_t>(records[i].size());
  }
  w.Zeros(2);
  for (const Bytes& r : records) w.Bytes(r.data(), r.size());
  return w.bytes();
}

std::unique_ptr<CMemFile> Stream(const Bytes& bytes) {
  auto f = std::make_unique<CMemFile>();
  // The write leaves the stream at its end, which does no harm because the reader seeks before it
  // reads.
  if (!bytes.empty()) f->Write(bytes.data(), static_cast<UINT>(bytes.size()));
  return f;
}

Bytes Range(std::uint8_t first, std::size_t n) {
  Bytes b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(first + i);
  return b;
}

// Every byte from the data start to the end, walked forward and back, and
// the same bytes read flat.
void ExpectWalksEqualFlatRead(PalmDatabaseReader& r) {
  const std::uint32_t n = r.fileLength() - r.dataStart();
  Bytes flat(n);
  ASSERT_EQ(r.readAt(r.dataStart(), n, flat.data()), n);
  Bytes forward, backward;
  for (PalmDatabaseCursor c = r.begin(); c < r.end(); ++c) forward.push_back(*c);
  // The loop ends with the cursor one byte before the data start, which works because positions
  // are signed. Inserting at the front puts the bytes back into file order.
  for (PalmDatabaseCursor c = r.end() - 1; c >= r.begin(); c--) backward.insert(backward.begin(), *c);
  EXPECT_EQ(forward, flat);
  EXPECT_EQ(backward, flat);
  Bytes between(n);
  EXPECT_EQ(r.readBetween(r.begin(), r.end(), between.data()), n);
  EXPECT_EQ(between, flat);
  // The loop cursors are gone by now, so a count above 0 would mean a use was taken and not
  // returned.
  for (std::uint32_t i = 0; i < r.recordCount(); ++i) EXPECT_EQ(r.useCount(i), 0u) << "cursors gave back " << i;
}

}  // namespace

TEST(PalmDatabaseReader, OneRecordAfterTheHeadStartsAt88) {
  auto f = Stream(Image({Range(1, 10)}));
  PalmDatabaseReader r;
  ASSERT_TRUE(r.attach(f.get()));
  EXPECT_EQ(r.recordCount(), 1u);
  EXPECT_EQ(r.dataStart(), 88u);
  EXPECT_EQ(r.recordStart(0), 88u);
  EXPECT_EQ(r.recordSize(0), 10u);
  EXPECT_EQ(r.filePosition(0, 3), 91u);
  EXPECT_EQ(r.fileLength(), 98u);
  char name[32];
  ASSERT_TRUE(r.readName(name));
  EXPECT_STREQ(name, "reader test");
  const std::uint8_t* data = r.loadRecord(0);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(Bytes(data, data + 10), Range(1, 10));
}

TEST(PalmDatabaseReader, FilesThatAreNoDatabaseAreNotAttached) {
  Bytes tooManyRecords = Image({Range(0, 4)});
  platform::PutBE16(&tooManyRecords[76], 0xFFF1);
  Bytes noRecords = Image({});
  Bytes shortList = Image({Range(0, 4), Range(0, 4)});
  platform::PutBE16(&shortList[76], 20);  // 78 + 160 bytes of list needed, 104 there
  struct Case {
    const char* what;
    Bytes bytes;
  } cases[] = {
      {"empty", {}},
      {"shorter than the header", Bytes(77, 0)},
      {"no records", noRecords},
      {"count 65521", tooManyRecords},
      {"record list cut short", shortList},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto f = Stream(c.bytes);
    PalmDatabaseReader r;
    EXPECT_FALSE(r.attach(f.get()));
    EXPECT_EQ(r.recordCount(), 0u);
    EXPECT_EQ(r.loadRecord(0), nullptr);
    // With no records a dereference gives 0 without touching the stream, so even a reader that
    // failed to attach can hand out cursors.
    EXPECT_EQ(*r.begin(), 0);
    char name[32];
    EXPECT_FALSE(r.readName(name));
    Bytes buf(8);
    EXPECT_EQ(r.readAt(0, 8, buf.data()), 0u);
  }
  PalmDatabaseReader r;
  EXPECT_FALSE(r.attach(nullptr));

  // 65520 records is still a database.
  std::vector<Bytes> many(65520);
  auto f = Stream(Image(many));
  EXPECT_TRUE(r.attach(f.get()));
  EXPECT_EQ(r.recordCount(), 65520u);
}

TEST(PalmDatabaseReader, DamagedOffsetsGiveEmptyRecordsThatDoNotLoad) {
  // Record 0's offset lies above record 1's; record 1 runs past the end of
  // the file (to record 2's offset); record 2 starts past the end.
  const Bytes image = Image({Range(0, 4), Range(10, 4), Range(20, 4), Range(30, 4)}, {114, 112, 5000, 112});
  // 80 + 4 * 8 + 4 * 4 = 128, so the true data starts at 112 and the offset 114 points into it.
  ASSERT_EQ(image.size(), 128u);
  auto f = Stream(image);
  PalmDatabaseReader r;
  ASSERT_TRUE(r.attach(f.get()));
  EXPECT_EQ(r.recordSize(0), 0u);
  // Start 112 is neither past the file nor past the next start, 5000, so the record is not marked
  // damaged. loadRecord refuses it instead, since 112 + 4888 lies beyond 128.
  EXPECT_EQ(r.recordSize(1), 5000u - 112u);
  EXPECT_EQ(r.recordSize(2), 0u);
  EXPECT_EQ(r.recordSize(3), 16u);
  for (std::uint32_t i : {0u, 1u, 2u}) {
    EXPECT_EQ(r.loadRecord(i), nullptr) << i;
    EXPECT_EQ(r.useCount(i), 0u);
  }
  // The search leaves record 0, whose size is 0, and stops at record 1, which claims 112 to 5000.
  // It does not go on to record 3, although that one covers position 120 too.
  PalmDatabaseCursor c(&r, 120);
  EXPECT_EQ(*c, 0) << "in record 1, which cannot be loaded";
  c += 5000;
  EXPECT_EQ(*c, 0) << "outside every record";
  const std::uint8_t* last = r.loadRecord(3);
  ASSERT_NE(last, nullptr);
  // Record 3 runs from 112 to the end of the file, so it begins with record 0's bytes 0 to 3,
  // followed by 10 and 11.
  EXPECT_EQ(last[5], 11);

  // A record over 65535 bytes is seen with its size cut to 16 bits.
  auto big = Stream(Image({Bytes(65536 + 3, 7)}));
  ASSERT_TRUE(r.attach(big.get()));
  EXPECT_EQ(r.recordSize(0), 3u);
}

TEST(PalmDatabaseReader, ARecordRunningPastTheEndIsRefusedBeforeItIsRead) {
  // Record 0 runs on to record 1's offset, 60 KB past the end of a 108-byte
  // file. A cursor walking it asks for it at every byte: no ask may read (or
  // set aside) its claimed size.
  struct CountingFile : CMemFile {
    UINT largest = 0;
    UINT Read(void* buffer, UINT count) override {
      // The size asked for is noted before the read, so a request counts even if the file returns
      // fewer bytes.
      largest = std::max(largest, count);
      return CMemFile::Read(buffer, count);
    }
  };
  CountingFile f;
  const Bytes image = Image({Range(0, 4), Range(10, 4)}, {96, 60000});
  f.Write(image.data(), static_cast<UINT>(image.size()));
  PalmDatabaseReader r;
  ASSERT_TRUE(r.attach(&f));
  // Attaching has read the count and the record list, so the mark is reset to see only what the
  // loads below ask for.
  f.largest = 0;
  EXPECT_EQ(r.recordSize(0), 60000u - 96u) << "the size stays as the offsets give it";
  EXPECT_EQ(r.loadRecord(0), nullptr);
  for (PalmDatabaseCursor c = r.recordBegin(0); c < r.end(); ++c) EXPECT_EQ(*c, 0);
  EXPECT_EQ(r.useCount(0), 0u);
  EXPECT_EQ(f.largest, 0u) << "asked the file for a record it does not hold";
}

TEST(PalmDatabaseReader, UsesAreCountedAndCheckedByIndex) {
  auto f = Stream(Image({Range(0, 4), Range(10, 4)}));
  PalmDatabaseReader r;
  ASSERT_TRUE(r.attach(f.get()));
  const std::uint8_t* a = r.loadRecord(1);
  EXPECT_EQ(r.loadRecord(1), a) << "loaded once, used twice";
  EXPECT_EQ(r.useCount(1), 2u);
  r.releaseRecord(1);
  r.releaseRecord(1);
  EXPECT_EQ(r.useCount(1), 0u);
  r.releaseRecord(1);  // nothing at 0
  EXPECT_EQ(r.useCount(1), 0u);
  // One index just past the end and the largest there is: lookups give null or 0, and a release
  // must leave the real records alone.
  for (std::uint32_t bad : {2u, 0xFFFFFFFFu}) {
    EXPECT_EQ(r.loadRecord(bad), nullptr);
    r.releaseRecord(bad);
    EXPECT_EQ(r.recordSize(bad), 0u);
    EXPECT_EQ(r.recordStart(bad), 0u);
    EXPECT_EQ(r.filePosition(bad, 1), 0u);
  }
  // A short file: the record list is whole, the data is not.
  Bytes cut = Image({Range(0, 4), Range(10, 4)});
  // The file shrinks from 104 to 102 bytes while record 1 still starts at 100, which leaves it two
  // bytes.
  cut.erase(cut.end() - 2, cut.end());
  auto g = Stream(cut);
  ASSERT_TRUE(r.attach(g.get()));
  EXPECT_EQ(r.recordSize(1), 2u) << "the last record runs to the end of the file";
}

TEST(PalmDatabaseCursor, StepsAcrossRecordsHoldingOneUse) {
  auto f = Stream(Image({Range(0, 4), Range(10, 4)}));
  PalmDatabaseReader r;
  ASSERT_TRUE(r.attach(f.get()));
  // Making a cursor takes no use; the first dereference does.
  PalmDatabaseCursor c = r.recordBegin(1);
  EXPECT_EQ(*c, 10);
  EXPECT_EQ(r.useCount(1), 1u);
  // Only the position changes here, from 100 to 99. Record 1 is given back at the next
  // dereference, when the search arrives at record 0.
  --c;
  EXPECT_EQ(*c, 3) << "the last byte of record 0";
  EXPECT_EQ(r.useCount(0), 1u);
  EXPECT_EQ(r.useCount(1), 0u) << "record 1 given back";
  {
    PalmDatabaseCursor copy(c);
    EXPECT_EQ(r.useCount(0), 1u) << "a copy holds nothing";
    EXPECT_EQ(*copy, 3);
    EXPECT_EQ(r.useCount(0), 2u);
  }
  EXPECT_EQ(r.useCount(0), 1u);
  // The assignment releases record 0 at once, and the temporary it copies from has no use to pass
  // on.
  c = r.end();
  EXPECT_EQ(r.useCount(0), 0u) << "assigned over";
  EXPECT_EQ(*c, 0) << "the end is outside every record";

  PalmDatabaseCursor d = r.recordBegin(0) + 2;
  // From offset 2 on, the two records hold 02 03 0A 0B 0C 0D, so the four-byte read begins in
  // record 1 after the two-byte one has finished record 0.
  EXPECT_EQ(d.readU16(), 0x0203);
  EXPECT_EQ(d.readU32(), 0x0A0B0C0Du) << "big-endian across the boundary";
  // Back at the 02, a point needs eight bytes but six are left. The last two read as 0, which
  // gives y the value 0x0C0D0000.
  d -= 6;
  EXPECT_EQ(d.readGeoPoint(), (geoPoint{0x02030A0B, 0x0C0D0000}));
  d = r.recordBegin(0);
  std::uint8_t buf[6];
  EXPECT_EQ(d.read(buf, 6), 6u);
  EXPECT_EQ(Bytes(buf, buf + 6), (Bytes{0, 1, 2, 3, 10, 11}));
  EXPECT_EQ(d, r.recordBegin(1) + 2);
  EXPECT_EQ(r.readBetween(r.recordEnd(1), r.recordBegin(1), buf), 0u) << "to before from";

  r.close();
  EXPECT_EQ(*d, 0) << "a closed reader reads nothing";
}

TEST(PalmDatabaseCursor, CursorsOfDifferentReadersCompareOnlyUnequal) {
  auto f = Stream(Image({Range(0, 4)}));
  PalmDatabaseReader r1, r2;
  ASSERT_TRUE(r1.attach(f.get()));
  // Both readers can use one stream because every readAt seeks first. Their begin positions are
  // equal, so only the reader tells the cursors apart.
  ASSERT_TRUE(r2.attach(f.get()));
  const PalmDatabaseCursor a = r1.begin(), b = r2.begin();
  EXPECT_FALSE(a == b);
  EXPECT_TRUE(a != b);
  EXPECT_FALSE(a < b);
  EXPECT_FALSE(a > b);
  EXPECT_FALSE(a <= b);
  EXPECT_FALSE(a >= b);
  EXPECT_EQ(r1.readBetween(a, r2.end(), nullptr), 0u);
  const PalmDatabaseCursor a2 = r1.begin() + 1;
  EXPECT_TRUE(a < a2 && a2 > a && a <= a && a >= a && a != a2);
}

TEST(PalmDatabaseCursor, AUseTakenBeforeAReattachIsNotGivenBackToTheNewFile) {
  auto f = Stream(Image({Range(0, 4)}));
  PalmDatabaseReader r;
  ASSERT_TRUE(r.attach(f.get()));
  // The cursor lives on the heap so that it can be destroyed after the reattach, while a new use
  // is held.
  auto held = std::make_unique<PalmDatabaseCursor>(r.begin());
  EXPECT_EQ(**held, 0);
  ASSERT_TRUE(r.attach(f.get()));
  const std::uint8_t* data = r.loadRecord(0);
  ASSERT_NE(data, nullptr);
  // If the old cursor released record 0 here, the count would fall to 0 and the block behind
  // `data` would be freed.
  held.reset();
  EXPECT_EQ(r.useCount(0), 1u);
  EXPECT_EQ(data[3], 3) << "still loaded for its user";
}

TEST(PalmDatabaseCursor, WalksEqualAFlatReadOverWriterFiles) {
  struct Case {
    const char* what;
    std::vector<Bytes> records;  // empty: split form of `split` bytes
    std::uint32_t split;
  } cases[] = {
      {"records", {Range(0, 10), {}, Range(50, 7), Bytes(1000, 9), Range(1, 1)}, 0},
      {"split form", {}, 64000 * 2 + 17},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CPalmDatabase db("C:\\x.pdb", "walk", platform::FourCC("CMap"), platform::FourCC("Qarn"), 1);
    Bytes all;
    for (const Bytes& rec : c.records) {
      db.AddRecord();
      db.Write(rec.data(), static_cast<std::uint32_t>(rec.size()));
    }
    if (c.records.empty()) {
      all = Bytes(c.split);
      // 251 does not divide 64000, so the second piece starts with 246 and the third with 241;
      // pieces in the wrong order would show.
      for (std::size_t i = 0; i < all.size(); ++i) all[i] = static_cast<std::uint8_t>(i % 251);
      db.Write(all.data(), c.split);
    }
    CMemFile out;
    ASSERT_EQ(db.Create(&out), 1);
    PalmDatabaseReader r;
    ASSERT_TRUE(r.attach(&out));
    ExpectWalksEqualFlatRead(r);
    if (!c.records.empty()) {
      ASSERT_EQ(r.recordCount(), c.records.size());
      for (std::uint32_t i = 0; i < r.recordCount(); ++i) {
        ASSERT_EQ(r.recordSize(i), c.records[i].size());
        const std::uint8_t* p = r.loadRecord(i);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(Bytes(p, p + r.recordSize(i)), c.records[i]);
        r.releaseRecord(i);
      }
    } else {
      // 128017 bytes are cut into 64000, 64000 and 17.
      EXPECT_EQ(r.recordCount(), 3u);
      EXPECT_EQ(r.recordSize(2), 17u);
    }
  }
}
