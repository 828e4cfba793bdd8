// The coverage tree: its shapes after subtracting, its counts, and random
// subtractions checked point by point against a plain list of rectangles.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "tiles/cover.h"

namespace {

using namespace maplib::view;

struct Tree {
  CoverNode* root = nullptr;
  explicit Tree(geoRect r) : root(CoverNodeCreate(r)) {}
  ~Tree() { CoverTreeFree(&root); }
  bool Subtract(geoRect r) { return CoverTreeSubtract(&root, r, kCoverDepth); }
};

std::vector<geoRect> Leaves(CoverNode* const* root) {
  std::vector<geoRect> out;
  CoverTreeVisit(root, [](const geoRect& r, void* c) { static_cast<std::vector<geoRect>*>(c)->push_back(r); }, &out);
  return out;
}

bool Same(const geoRect& a, const geoRect& b) {
  return a.xmin == b.xmin && a.ymin == b.ymin && a.xmax == b.xmax && a.ymax == b.ymax;
}

TEST(CoverTree, SubtractShapes) {
  {
    Tree t({100, 100, 199, 199});
    t.Subtract({50, 50, 300, 300});  // covers the whole root
    EXPECT_EQ(t.root, nullptr);
  }
  {
    Tree t({100, 100, 199, 199});
    CoverNode* before = t.root;
    t.Subtract({150, 0, 300, 300});  // cuts the right part off
    ASSERT_EQ(t.root, before);      // trimmed in place
    EXPECT_TRUE(Same(t.root->rect, {100, 100, 149, 199}));
    EXPECT_EQ(Leaves(&t.root).size(), 1u);
  }
  {
    Tree t({100, 100, 199, 199});
    t.Subtract({120, 130, 140, 150});  // strictly inside: four children
    const std::vector<geoRect> leaves = Leaves(&t.root);
    ASSERT_EQ(leaves.size(), 4u);
    EXPECT_TRUE(Same(leaves[0], {100, 100, 199, 129}));  // above
    EXPECT_TRUE(Same(leaves[1], {100, 151, 199, 199}));  // below
    EXPECT_TRUE(Same(leaves[2], {100, 130, 119, 150}));  // left
    EXPECT_TRUE(Same(leaves[3], {141, 130, 199, 150}));  // right
  }
  {
    Tree t({100, 100, 199, 199});
    t.Subtract({0, 0, 300, 99});  // touches nothing
    EXPECT_TRUE(Same(t.root->rect, {100, 100, 199, 199}));
    t.Subtract({0, 0, 149, 149});  // a corner: two leaves
    EXPECT_EQ(Leaves(&t.root).size(), 2u);
  }
}

// Trimming an inner node must drop children that lie wholly in the part
// cut away rather than leave them with inverted bounds.
TEST(CoverTree, TrimmingDropsChildrenInTheCutPart) {
  Tree t({0, 0, 99, 99});
  t.Subtract({40, 40, 59, 59});  // four children: above, below, left, right
  t.Subtract({0, 0, 99, 45});    // cuts the top off: the "above" leaf (y 0-39) goes
  for (const geoRect& r : Leaves(&t.root)) {
    EXPECT_LE(r.xmin, r.xmax);
    EXPECT_LE(r.ymin, r.ymax);
    EXPECT_GE(r.ymin, 46u);
  }
  t.Subtract({0, 55, 99, 99});  // and the bottom: the "below" leaf (y 60-99) goes
  EXPECT_EQ(Leaves(&t.root).size(), 2u);
  for (const geoRect& r : Leaves(&t.root)) {
    EXPECT_LE(r.ymin, r.ymax);
    EXPECT_LE(r.ymax, 54u);
  }
  EXPECT_FALSE(CoverTreeIntersects(&t.root, {45, 45, 55, 55}));
  EXPECT_TRUE(CoverTreeIntersects(&t.root, {39, 50, 39, 50}));
}

TEST(CoverTree, Counts) {
  Tree t({0, 0, 1000, 500});  // 1000 wide, 500 high
  EXPECT_EQ(CoverTreeCount(&t.root, 10, 10), 5000u);
  // Each axis with its own divisor: x by the first, y by the second.
  EXPECT_EQ(CoverTreeCount(&t.root, 100, 10), 10u * 50u);
  EXPECT_EQ(CoverTreeCount(&t.root, 10, 100), 100u * 5u);
  EXPECT_EQ(CoverTreeCount(&t.root, 0, 10), 0u);
  EXPECT_EQ(CoverTreeCountIn(&t.root, {0, 0, 100, 100}, 10, 10), 100u);
  EXPECT_EQ(CoverTreeCountIn(&t.root, {2000, 0, 3000, 100}, 10, 10), 0u);
  CoverNode* none = nullptr;
  EXPECT_EQ(CoverTreeCount(&none, 1, 1), 0u);
  EXPECT_EQ(CoverTreeCount(nullptr, 1, 1), 0u);
  t.Subtract({0, 0, 499, 500});  // leaves 501..1000
  EXPECT_EQ(CoverTreeCount(&t.root, 1, 1), 500u * 500u);
}

TEST(CoverTree, RectsIntersectIsInclusive) {
  EXPECT_TRUE(RectsIntersect({0, 0, 10, 10}, {10, 10, 20, 20}));
  EXPECT_FALSE(RectsIntersect({0, 0, 10, 10}, {11, 0, 20, 10}));
  EXPECT_FALSE(RectsIntersect({0, 0, 10, 10}, {0, 11, 10, 20}));
}

// Random subtractions: a point is still uncovered exactly when it lies in
// the root and in none of the subtracted rectangles.
TEST(CoverTree, MatchesBruteForceAfterRandomSubtractions) {
  std::mt19937 rng(20261212);
  auto coord = [&](std::uint32_t lo, std::uint32_t hi) { return std::uniform_int_distribution<std::uint32_t>(lo, hi)(rng); };
  for (int round = 0; round < 200; ++round) {
    const geoRect root{coord(0, 40), coord(0, 40), coord(60, 120), coord(60, 120)};
    Tree t(root);
    std::vector<geoRect> cuts;
    const int n = static_cast<int>(coord(1, 40));
    for (int i = 0; i < n; ++i) {
      const std::uint32_t x0 = coord(0, 130), y0 = coord(0, 130);
      const geoRect r{x0, y0, x0 + coord(0, 50), y0 + coord(0, 50)};
      cuts.push_back(r);
      ASSERT_TRUE(t.Subtract(r));
    }
    for (const geoRect& leaf : Leaves(&t.root)) {
      ASSERT_LE(leaf.xmin, leaf.xmax);
      ASSERT_LE(leaf.ymin, leaf.ymax);
    }
    for (int k = 0; k < 300; ++k) {
      const std::uint32_t x = coord(0, 130), y = coord(0, 130);
      const geoRect p{x, y, x, y};
      bool want = RectsIntersect(root, p);
      for (const geoRect& c : cuts)
        if (RectsIntersect(c, p)) want = false;
      ASSERT_EQ(CoverTreeIntersects(&t.root, p), want) << "round " << round << " point " << x << "," << y;
    }
  }
}

// Nesting far deeper than the depth budget stays exact.
TEST(CoverTree, DeepNestingStaysExact) {
  Tree t({0, 0, 1000, 1000});
  for (std::uint32_t i = 0; i < 40; ++i) t.Subtract({10 + 20 * i, 10 + 20 * i, 19 + 20 * i, 19 + 20 * i});
  for (std::uint32_t i = 0; i < 40; ++i) {
    EXPECT_FALSE(CoverTreeIntersects(&t.root, {15 + 20 * i, 15 + 20 * i, 15 + 20 * i, 15 + 20 * i}));
    EXPECT_TRUE(CoverTreeIntersects(&t.root, {25 + 20 * i, 15 + 20 * i, 25 + 20 * i, 15 + 20 * i}));
  }
}

}  // namespace
