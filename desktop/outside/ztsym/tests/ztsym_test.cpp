// The pick loop: order and runs kept, restarts, and records that outlive a
// new draw until the pick is closed.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ztsym/ztsym.h"

namespace {

struct Ctx {
  symContext* c = symCreateContext();
  ~Ctx() { symDestroyContext(c); }
};

// Draws one feature of three primitives (an area with its outline and its
// label) and a single line, from temporary buffers.
void DrawFeatures(symContext* c, std::uint32_t base) {
  symBeginDraw(c);
  {
    std::vector<geoPoint> ring{{base, base}, {base + 10, base}, {base + 10, base + 10}};
    std::string names("Lake\0Blue\0", 10);
    std::uint32_t addr[4] = {1, 2, 3, 4};
    pkallData r{};
    r.kind = kSymArea;
    r.runFlags = kSymRunOpen;
    r.classCode = 0x118A0840;
    r.id1 = 0xFFFC0001;
    r.pointCount = 3;
    r.points = ring.data();
    r.textCount = 2;
    r.texts = names.data();
    r.address = addr;
    r.colour21 = 0x0000FF;
    symEmit(c, &r);
    r.kind = kSymLine;
    r.runFlags = 0;
    symEmit(c, &r);
    pkallData t{};
    std::string label = "Lake";
    t.kind = kSymText;
    t.runFlags = kSymRunClose;
    t.point = {base + 5, base + 5};
    t.label = label.c_str();
    symEmit(c, &t);
    // Scribble over the drawer's buffers: the context holds copies.
    ring.assign(3, geoPoint{0, 0});
    std::memset(names.data(), 'x', names.size());
    addr[0] = 99;
    label = "XXXX";
  }
  pkallData line{};
  line.kind = kSymLine;
  line.classCode = 0x11070C40;
  geoPoint pts[2] = {{base, base}, {base + 1, base + 1}};
  line.pointCount = 2;
  line.points = pts;
  symEmit(c, &line);
}

std::vector<pkallData> Walk(symPick pick) {
  std::vector<pkallData> out;
  pkallData r{};
  for (int rc = symPickFirst(pick, &r); rc == 0; rc = symPickNext(pick, &r)) out.push_back(r);
  return out;
}

TEST(SymPick, OrderRunsAndCopies) {
  Ctx ctx;
  DrawFeatures(ctx.c, 1000);
  ASSERT_EQ(symPrimitiveCount(ctx.c), 4u);
  symPick pick = symCreatePickAll(ctx.c, nullptr);
  const auto recs = Walk(pick);
  ASSERT_EQ(recs.size(), 4u);
  const std::int32_t kinds[] = {kSymArea, kSymLine, kSymText, kSymLine};
  const std::uint32_t runs[] = {kSymRunOpen, 0, kSymRunClose, 0};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(recs[i].kind, kinds[i]);
    EXPECT_EQ(recs[i].runFlags, runs[i]);
  }
  EXPECT_EQ(recs[0].classCode, 0x118A0840u);
  EXPECT_EQ(static_cast<std::int16_t>(recs[0].id1 >> 16), -4);
  ASSERT_EQ(recs[0].pointCount, 3);
  EXPECT_EQ(recs[0].points[2], (geoPoint{1010, 1010}));
  ASSERT_EQ(recs[0].textCount, 2);
  EXPECT_STREQ(recs[0].texts, "Lake");
  EXPECT_STREQ(recs[0].texts + 5, "Blue");
  ASSERT_NE(recs[0].address, nullptr);
  EXPECT_EQ(recs[0].address[0], 1u);
  EXPECT_STREQ(recs[2].label, "Lake");
  EXPECT_EQ(recs[2].point, (geoPoint{1005, 1005}));
  EXPECT_EQ(recs[3].address, nullptr);
  EXPECT_EQ(recs[3].textCount, 0);

  // Each pass starts again at the first primitive.
  const auto again = Walk(pick);
  ASSERT_EQ(again.size(), 4u);
  EXPECT_EQ(again[0].points, recs[0].points);
  pkallData r{};
  EXPECT_NE(symPickNext(pick, &r), 0);  // stays at the end
  symClosePickAll(pick);
}

TEST(SymPick, RecordsOutliveANewDrawUntilClosed) {
  Ctx ctx;
  DrawFeatures(ctx.c, 1000);
  symPick old = symCreatePickAll(ctx.c, nullptr);
  pkallData first{};
  ASSERT_EQ(symPickFirst(old, &first), 0);

  DrawFeatures(ctx.c, 5000);  // a new draw replaces the context's primitives
  // The old pick and its delivered record still see the old draw.
  EXPECT_EQ(first.points[0], (geoPoint{1000, 1000}));
  EXPECT_STREQ(first.texts, "Lake");
  EXPECT_EQ(Walk(old).size(), 4u);

  symPick fresh = symCreatePickAll(ctx.c, nullptr);
  pkallData r{};
  ASSERT_EQ(symPickFirst(fresh, &r), 0);
  EXPECT_EQ(r.points[0], (geoPoint{5000, 5000}));
  symClosePickAll(old);
  symClosePickAll(fresh);

  symBeginDraw(ctx.c);
  symPick empty = symCreatePickAll(ctx.c, nullptr);
  EXPECT_NE(symPickFirst(empty, &r), 0);
  symClosePickAll(empty);
}

TEST(SymPick, NullsAndRecordedCalls) {
  pkallData r{};
  EXPECT_EQ(symCreatePickAll(nullptr, nullptr), nullptr);
  EXPECT_NE(symPickFirst(nullptr, &r), 0);
  EXPECT_NE(symPickNext(nullptr, &r), 0);
  symClosePickAll(nullptr);

  Ctx ctx;
  std::int32_t one = 1, zero = 0;
  symMessage(ctx.c, 6, &one);
  symSetFullData(ctx.c, true);
  symMessage(ctx.c, 6, &zero);
  symMessage(ctx.c, 7, nullptr);
  const auto& m = symMessages(ctx.c);
  ASSERT_EQ(m.size(), 3u);
  EXPECT_EQ(m[0].code, 6);
  EXPECT_EQ(m[0].value, 1);
  EXPECT_EQ(m[1].value, 0);
  EXPECT_FALSE(m[2].hasValue);
  EXPECT_EQ(symFullDataCalls(ctx.c), std::vector<bool>{true});
}

// The display list's bytes, worked by hand: the area and its outline each
// 124 + 10 (two texts) + 16 (address) + 3 x 8 = 174, the label 124 + 5 =
// 129, the single line 124 + 2 x 8 = 140.
TEST(SymDisplayList, CountsRecordsAndWhatTheyHold) {
  EXPECT_EQ(symGetDListMem(nullptr), 0);
  Ctx ctx;
  EXPECT_EQ(symGetDListMem(ctx.c), 0) << "nothing drawn";
  DrawFeatures(ctx.c, 0x80000000u);
  EXPECT_EQ(symGetDListMem(ctx.c), 174 + 174 + 129 + 140);
  // A new draw counts alone.
  symBeginDraw(ctx.c);
  EXPECT_EQ(symGetDListMem(ctx.c), 0);
}

}  // namespace
