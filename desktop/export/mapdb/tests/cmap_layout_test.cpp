// The piece layout against a plain one written straight from the format
// (items appended one by one, tables by std::stable_sort over the keys),
// over many random pieces; and the order of equal keys in the tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "export/cmapwriter.h"
#include "platform/bytes.h"

namespace {

using cmap::Bytes;
using Items = std::vector<std::unique_ptr<cmap::CollectedShapePointInfo2>>;

void BE16(Bytes& b, std::uint32_t v) {
  b.push_back(static_cast<std::uint8_t>(v >> 8));
  b.push_back(static_cast<std::uint8_t>(v));
}
void BE32(Bytes& b, std::uint32_t v) {
  BE16(b, v >> 16);
  BE16(b, v & 0xFFFF);
}

// Folds ASCII letters only, so "Main" and "mAiN" become the same key and their added order decides
// between them.
std::string Folded(const cmap::CollectedTextInfo2& t) {
  std::string s = t.FirstLine();
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// The plain layout: sizes from the format, offsets summed, every item
// appended field by field, tables by stable sorts.
class PlainLayout {
 public:
  // Works in two passes, because items hold the offsets of texts and other items that may come
  // later. The first gives out the offsets, the second writes the bytes, and both must go through
  // items, texts and shape points in the same order. Use a fresh PlainLayout for a piece, as
  // offset_ and summary_ keep what an earlier call put in.
  Bytes Body(std::vector<cmap::PieceGroup>& groups, Items& shapePoints, bool storeShapePoints) {
    std::size_t n1 = 0, n2 = 0;
    for (const auto& g : groups) n1 += g.items.size(), n2 += g.texts.size();
    // Offsets count from the start of the record, 32 header bytes before this body. Then come 18
    // bytes of counts, a table of n1 offsets and two of n2. Three items and five texts put the
    // groups at 50 + 2 * 13 = 76, and two groups of 12 bytes put the first item at 100.
    const std::size_t groupAt = 50 + 2 * (n1 + 2 * n2);
    std::size_t at = groupAt + 12 * groups.size();
    // Item runs here before the offsets are complete. An unknown offset comes out as 0 but takes
    // the same two bytes, so the size is already right.
    for (auto& g : groups)
      for (auto& i : g.items) offset_[i.get()] = at, at += Item(*i).size();
    for (auto& g : groups)
      for (auto& t : g.texts) offset_[t.get()] = at, at += Item(*t).size();
    if (storeShapePoints)
      for (auto& s : shapePoints) offset_[s.get()] = at, at += Item(*s).size();

    struct Entry {
      std::int32_t key;
      std::uint32_t offset;
      bool area;
      std::string line;
    };
    std::vector<Entry> t1, t2;
    for (auto& g : groups) {
      for (auto& i : g.items) t1.push_back({i->sortKey, Offset(i.get()), i->IsArea(), {}});
      for (auto& t : g.texts) t2.push_back({t->sortKey, Offset(t.get()), false, Folded(*t)});
    }
    // Copied before t2 is sorted, so that equal lines keep the order in which the texts were added
    // and not their order by key.
    std::vector<Entry> t3 = t2;
    auto byKey = [](const Entry& a, const Entry& b) { return a.key < b.key; };
    std::stable_sort(t1.begin(), t1.end(), byKey);
    std::stable_sort(t2.begin(), t2.end(), byKey);
    std::stable_sort(t3.begin(), t3.end(), [](const Entry& a, const Entry& b) { return a.line < b.line; });

    Bytes b;
    BE16(b, static_cast<std::uint32_t>(n1));
    BE16(b, static_cast<std::uint32_t>(n2));
    BE16(b, static_cast<std::uint32_t>(n2));
    BE16(b, static_cast<std::uint32_t>(groups.size()));
    BE16(b, static_cast<std::uint32_t>(groupAt));
    // Position of the last area in the sorted table; 0 stands both for an area in first place and
    // for no area.
    std::uint32_t lastArea = 0;
    for (std::size_t i = 0; i < t1.size(); ++i)
      if (t1[i].area) lastArea = static_cast<std::uint32_t>(i);
    BE16(b, lastArea);
    // Three positions in the label table: the first key above 0, above 1 and above 3. Sorted keys
    // 0, 1, 2, 5 give 1, 2 and 3. Where no key is high enough, the first two fall back to 0 and
    // the third to n2.
    for (auto [rank, none] : {std::pair{0, 0u}, {1, 0u}, {3, static_cast<std::uint32_t>(n2)}}) {
      std::uint32_t first = none;
      for (std::size_t i = 0; i < t2.size(); ++i)
        if (t2[i].key > rank) {
          first = static_cast<std::uint32_t>(i);
          break;
        }
      BE16(b, first);
    }
    for (const auto* t : {&t1, &t2, &t3})
      for (const Entry& e : *t) BE16(b, e.offset);
    for (auto& g : groups) {
      const int triple = summary_.AddNames(g.names[0].c_str(), g.names[1].c_str(), g.names[2].c_str());
      BE16(b, 10);
      BE16(b, triple < 0 ? 0xFFFF : static_cast<std::uint32_t>(triple));
      // First and last item, then first and last text. A last offset is filled only from two
      // entries up, so a group of one has its offset in the first field and 0 in the second.
      BE16(b, g.items.empty() ? 0 : Offset(g.items.front().get()));
      BE16(b, g.items.size() < 2 ? 0 : Offset(g.items.back().get()));
      BE16(b, g.texts.empty() ? 0 : Offset(g.texts.front().get()));
      BE16(b, g.texts.size() < 2 ? 0 : Offset(g.texts.back().get()));
    }
    for (auto& g : groups)
      for (auto& i : g.items) Append(b, Item(*i));
    for (auto& g : groups)
      for (auto& t : g.texts) Append(b, Item(*t));
    if (storeShapePoints)
      for (auto& s : shapePoints) Append(b, Item(*s));
    return b;
  }

 private:
  // Gives 0 for null and for an item that got no place, such as a shape-point stretch that isn't
  // stored. The map is keyed by bare address, so the pointer an item is registered by and the one
  // it is looked up by must hold the same address, whatever their types.
  std::uint32_t Offset(const void* item) const {
    auto it = offset_.find(item);
    return it == offset_.end() ? 0 : static_cast<std::uint32_t>(it->second);
  }
  static void Append(Bytes& b, const Bytes& item) { b.insert(b.end(), item.begin(), item.end()); }

  // Sixteen bytes of header, then two bytes a point, so the size is even. Without points the box
  // stays at its starting values 255, 255, 0, 0; areas in the random pieces can have none.
  Bytes Shape(const cmap::CollectedVectorInfo2& item, const cmap::CollectedTextInfo2* name,
              const std::vector<std::uint8_t>& xy) const {
    Bytes b = {item.kind, item.colour, item.colour2, item.flags};
    BE16(b, Offset(name));
    BE32(b, item.classCode);
    std::uint8_t x0 = 255, y0 = 255, x1 = 0, y1 = 0;
    for (std::size_t i = 0; i + 1 < xy.size(); i += 2) {
      x0 = std::min(x0, xy[i]), x1 = std::max(x1, xy[i]);
      y0 = std::min(y0, xy[i + 1]), y1 = std::max(y1, xy[i + 1]);
    }
    b.insert(b.end(), {x0, y0, x1, y1});
    BE16(b, static_cast<std::uint32_t>(xy.size() / 2));
    b.insert(b.end(), xy.begin(), xy.end());
    return b;
  }

  Bytes Item(cmap::CollectedVectorInfo2& item) const {
    if (auto* l = dynamic_cast<cmap::CollectedLineInfo2*>(&item)) {
      Bytes b = Shape(*l, l->name, l->points);
      if (l->flags & cmap::kLineShield) {
        // The shield offset is stored low byte first, unlike the other offsets: 0x0140 goes out as
        // 40 01.
        const std::uint32_t at = Offset(l->shield);
        b.insert(b.end(), {static_cast<std::uint8_t>(at), static_cast<std::uint8_t>(at >> 8)});
      }
      if (l->flags & cmap::kLineRanges) {
        auto value = [&](std::int32_t v) {
          if (l->flags & cmap::kLineRanges32) BE32(b, static_cast<std::uint32_t>(v));
          else BE16(b, static_cast<std::uint16_t>(v));
        };
        // A joined line stores a count and, for each range, four values and the point where it
        // starts; a plain one stores its four values alone. Two 16-bit ranges take 2 + 2 * (8 + 2)
        // = 22 bytes, a plain 16-bit one takes 8.
        if (l->kind == cmap::kKindJoined) {
          BE16(b, l->rangeCount);
          for (std::size_t i = 0; i < l->rangeCount; ++i) {
            for (int k = 0; k < 4; ++k) value(l->Range(i).values[k]);
            BE16(b, l->Range(i).start);
          }
        } else {
          for (int k = 0; k < 4; ++k) value(l->firstRange.values[k]);
        }
      }
      // Items have even sizes and start at even offsets, which leaves bit 0 free for the end mark:
      // a last link to offset 100 is stored as 101.
      if (l->flags & cmap::kLineLink) BE16(b, (Offset(l->next) + (l->endMark ? 1 : 0)) & 0xFFFF);
      return b;
    }
    if (auto* a = dynamic_cast<cmap::CollectedPolyInfo2*>(&item)) return Shape(*a, a->name, a->points);
    if (auto* t = dynamic_cast<cmap::CollectedTextInfo2*>(&item)) {
      Bytes b = {t->kind, t->colour, t->colour2, t->flags};
      BE32(b, t->classCode);
      std::uint8_t classByte = t->classByte;
      // The low five bits count the referrer offsets that follow. When they are 0 the number of
      // referrers is filled in, so 0x40 with two referrers becomes 0x42. A count set beforehand is
      // kept, and missing referrers are written as 0.
      if ((classByte & 0x1F) == 0) classByte = static_cast<std::uint8_t>(classByte | (t->referrers.size() & 0x1F));
      // The line count and a line's length take one byte in the record, so both are cut at 255.
      const std::size_t lines = std::min<std::size_t>(t->lines.size(), 255);
      b.insert(b.end(), {classByte, static_cast<std::uint8_t>(lines), t->box[0], t->box[1]});
      for (std::size_t i = 0; i < (classByte & 0x1Fu); ++i)
        BE16(b, i < t->referrers.size() ? Offset(t->referrers[i]) : 0);
      for (std::size_t i = 0; i < lines; ++i) {
        const std::string s = t->lines[i].substr(0, 255);
        b.push_back(static_cast<std::uint8_t>(s.size()));
        b.insert(b.end(), s.begin(), s.end());
      }
      // Keeps the next offset even, which the end mark in a link depends on.
      if (b.size() & 1) b.push_back(0);
      return b;
    }
    // What is left must be a shape-point item; the reference cast throws std::bad_cast for another
    // type. Its points are full 32-bit coordinates and not grid bytes, so they can lie outside the
    // piece.
    auto& s = dynamic_cast<cmap::CollectedShapePointInfo2&>(item);
    Bytes b = {s.kind, s.colour};
    BE16(b, s.next ? (Offset(s.next) + (s.endMark ? 1 : 0)) & 0xFFFF : 0);
    BE16(b, static_cast<std::uint32_t>(s.points.size()));
    for (const geoPoint& p : s.points) BE32(b, p.x), BE32(b, p.y);
    return b;
  }

  std::map<const void*, std::size_t> offset_;
  cmap::GroupSummary summary_;
};

// A random piece: lines (some joined, with ranges of both widths, shields
// and shared names), areas, labels of a few lines, shape-point stretches,
// all chained; keys from a narrow range (many equal) or the whole of int32;
// first lines that often agree in their first sixteen bytes, differ in case
// only, end in zero bytes or run past sixteen.
struct Rng {
  std::mt19937 engine;
  std::uint32_t operator()() { return static_cast<std::uint32_t>(engine()); }
};

struct RandomPiece {
  std::vector<cmap::PieceGroup> groups;
  Items shapePoints;

  explicit RandomPiece(Rng& rng) {
    auto below = [&](std::uint32_t n) { return static_cast<std::uint32_t>(rng() % n); };
    const bool wideKeys = below(4) == 0;
    // Narrow keys run from -2 to 6, so many are equal and they fall on both sides of the limits 0,
    // 1 and 3 that Body looks for.
    auto key = [&] {
      return wideKeys ? static_cast<std::int32_t>(rng()) : static_cast<std::int32_t>(below(9)) - 2;
    };
    auto text = [&] {
      static const char* const stems[] = {"Main", "MAIN", "main", "Mainstreet Avenue", "mainstreet avenue north",
                                          "Ab",   "ab",   "",     "Zeta Road",         "zeta road east"};
      std::string s = stems[below(10)];
      if (below(3) == 0) s += std::to_string(below(30));
      if (below(8) == 0) s += std::string(1 + below(2), '\0');
      return s;
    };
    auto points = [&](std::size_t n) {
      std::vector<std::uint8_t> xy(2 * n);
      for (auto& v : xy) v = static_cast<std::uint8_t>(rng());
      return xy;
    };
    std::vector<cmap::CollectedVectorInfo2*> chain;
    groups.resize(1 + below(4));
    for (auto& g : groups) g.names[0] = "G" + std::to_string(below(3));
    const std::uint32_t count = below(120);
    for (std::uint32_t n = 0; n < count; ++n) {
      cmap::PieceGroup& g = groups[below(static_cast<std::uint32_t>(groups.size()))];
      const std::uint32_t what = below(4);
      if (what < 2) {
        auto line = std::make_unique<cmap::CollectedLineInfo2>();
        line->kind = cmap::kKindLine;
        line->colour = static_cast<std::uint8_t>(rng());
        line->flags = static_cast<std::uint8_t>(below(8));
        line->classCode = rng();
        line->sortKey = key();
        for (int k = 0; k < 4; ++k) line->firstRange.values[k] = static_cast<std::int32_t>(rng() >> below(32));
        if (below(2)) {
          line->flags |= cmap::kLineRanges;
          // One value above 0xFFFF is enough to widen the whole line; the unsigned compare counts
          // negative values as large.
          for (int k = 0; k < 4; ++k)
            if (static_cast<std::uint32_t>(line->firstRange.values[k]) > 0xFFFF) line->flags |= cmap::kLineRanges32;
        }
        // At least one point, since a join below reads the line's last one.
        std::vector<std::uint8_t> xy = points(1 + below(40));
        line->SetPoints(xy.data(), xy.size() / 2);
        for (std::uint32_t j = below(4); j > 0; --j) {
          std::vector<std::uint8_t> more = points(2 + below(20));
          // The added stretch starts on the line's last point, as the joined line of the small map
          // does.
          more[0] = line->points[line->points.size() - 2];
          more[1] = line->points.back();
          const std::int32_t v[4] = {static_cast<std::int32_t>(below(3)), static_cast<std::int32_t>(rng() >> below(32)),
                                     0, 1};
          line->Join(more.data(), more.size() / 2, v);
        }
        if (what == 1) {
          auto name = std::make_unique<cmap::CollectedTextInfo2>();
          name->kind = cmap::kKindName;
          name->classByte = 0x40;
          name->sortKey = key();
          name->AddLine(text());
          // The line is added before sharing, so that a text kept as new already has it. When
          // ShareText returns an older text, the check below adds the line unless it is already
          // the last referrer.
          name->AddReferrer(line.get());
          line->name = cmap::ShareText(g.texts, std::move(name));
          if (line->name->referrers.empty() || line->name->referrers.back() != line.get())
            line->name->AddReferrer(line.get());
          if (below(2)) {
            auto shield = std::make_unique<cmap::CollectedTextInfo2>();
            shield->kind = cmap::kKindShield;
            shield->flags = static_cast<std::uint8_t>(1 + below(3));
            shield->classByte = 0xC0;
            shield->AddLine(text());
            shield->AddReferrer(line.get());
            line->shield = shield.get();
            line->flags |= cmap::kLineShield;
            g.texts.push_back(std::move(shield));
          }
        }
        chain.push_back(line.get());
        g.items.push_back(std::move(line));
      } else if (what == 2) {
        auto area = std::make_unique<cmap::CollectedPolyInfo2>();
        area->kind = cmap::kKindArea;
        area->colour2 = static_cast<std::uint8_t>(rng());
        area->sortKey = key();
        std::vector<std::uint8_t> xy = points(below(70));
        area->SetPoints(xy.data(), xy.size() / 2);
        g.items.push_back(std::move(area));
      } else {
        auto label = std::make_unique<cmap::CollectedTextInfo2>();
        label->kind = cmap::kKindLabel;
        label->classByte = static_cast<std::uint8_t>(below(4) << 6);
        label->sortKey = key();
        label->SetAnchor(static_cast<std::uint8_t>(rng()), static_cast<std::uint8_t>(rng()));
        for (std::uint32_t k = below(4); k > 0; --k) label->AddLine(text());
        g.texts.push_back(std::move(label));
      }
      if (below(6) == 0) {
        auto s = std::make_unique<cmap::CollectedShapePointInfo2>();
        std::vector<geoPoint> pts(below(6));
        for (auto& p : pts) p = geoPoint{rng(), rng()};
        s->SetPoints(pts.data(), pts.size());
        chain.push_back(s.get());
        shapePoints.push_back(std::move(s));
      }
    }
    // Closes the chain of lines and stretches into one ring, across groups, with the end mark on
    // its last member. A chain of one links to itself, and an empty one is left alone.
    for (std::size_t i = 0; i < chain.size(); ++i) {
      chain[i]->SetNext(chain[(i + 1) % chain.size()]);
      if (i + 1 == chain.size()) chain[i]->SetEnd();
    }
  }
};

TEST(CMapLayOut, SameBytesAsThePlainLayoutOverRandomPieces) {
  Rng rng{std::mt19937(20261212)};
  for (int round = 0; round < 400; ++round) {
    // Writer and plain layout work on the same objects. Even rounds store the shape points, odd
    // ones leave them out, and links to them then carry no offset.
    RandomPiece piece(rng);
    const bool store = round % 2 == 0;
    cmap::GroupSummary summary;
    Bytes body;
    std::size_t items = 0;
    ASSERT_TRUE(cmap::LayOutPiece(piece.groups, piece.shapePoints, store, summary, body, &items)) << round;
    const Bytes plain = PlainLayout().Body(piece.groups, piece.shapePoints, store);
    ASSERT_EQ(body, plain) << "piece " << round;
  }
}

// The tables are sorted by counting when every key lies near the first one
// and by a general sort otherwise; keys at the ends of the 32-bit range and
// just inside or outside the counted window, with areas among them (the
// last area's position), come out as the plain layout has them.
TEST(CMapLayOut, KeysNearTheEndsOfTheRangeAndOfTheCountedWindow) {
  // What counts is the distance from the first key: 255 and -256 stand against 256 and -257. From
  // INT_MAX to INT_MIN + 100 the distance doesn't fit in 32 bits, so a plain subtraction of keys
  // would overflow.
  const std::vector<std::vector<std::int32_t>> cases = {
      {INT_MAX, INT_MAX - 1, INT_MAX - 300, INT_MAX, INT_MAX - 511},
      {INT_MAX, INT_MAX - 1, INT_MAX - 200, INT_MIN + 100, INT_MAX, INT_MAX - 255},
      {INT_MIN, INT_MIN + 511, INT_MIN + 3, INT_MIN, INT_MIN + 200},
      {0, 255, -256, 3, -256, 255},
      {0, 256, -1, 0},
      {0, -257, 1, 0},
      {7, -300, 900, 7, 7},
  };
  for (const auto& keys : cases) {
    std::vector<cmap::PieceGroup> groups(2);
    // Entries alternate between the two groups, with an area at 1, 4 and so on. Labels take the
    // keys from the back, so 0, 256, -1, 0 reaches them as 0, -1, 256, 0, and their three texts
    // repeat to give equal names.
    for (std::size_t i = 0; i < keys.size(); ++i) {
      cmap::PieceGroup& g = groups[i % 2];
      const std::uint8_t xy[] = {1, 2, 3, 4};
      if (i % 3 == 1) {
        auto area = std::make_unique<cmap::CollectedPolyInfo2>();
        area->kind = cmap::kKindArea;
        area->sortKey = keys[i];
        area->SetPoints(xy, 2);
        g.items.push_back(std::move(area));
      } else {
        auto line = std::make_unique<cmap::CollectedLineInfo2>();
        line->kind = cmap::kKindLine;
        line->sortKey = keys[i];
        line->SetPoints(xy, 2);
        g.items.push_back(std::move(line));
      }
      auto label = std::make_unique<cmap::CollectedTextInfo2>();
      label->kind = cmap::kKindLabel;
      label->sortKey = keys[keys.size() - 1 - i];
      label->AddLine("L" + std::to_string(i % 3));
      g.texts.push_back(std::move(label));
    }
    Items none;
    cmap::GroupSummary summary;
    Bytes body;
    ASSERT_TRUE(cmap::LayOutPiece(groups, none, false, summary, body, nullptr));
    EXPECT_EQ(body, PlainLayout().Body(groups, none, false)) << "keys from " << keys[0];
  }
}

// The format leaves the order of equal keys open; the writer keeps the
// order in which items were added, in tables of any length (a comparison
// sort would keep it only for short ones).
TEST(CMapLayOut, EqualKeysKeepTheirAddedOrder) {
  const std::int32_t keys[] = {5, INT_MIN, 5, -1, INT_MAX, 5, 0, -1};
  const char* const lines[] = {"Main", "MAIN", "elm", "main", "Elm", "mAiN"};
  std::vector<cmap::PieceGroup> groups(3);
  for (int i = 0; i < 60; ++i) {
    // Splits the 60 entries into runs of 20, so the added order goes on from one group to the next
    // in step with i. The label lines fold to two names, 40 times "main" and 20 times "elm", and
    // key 5 comes up 23 times.
    cmap::PieceGroup& g = groups[static_cast<std::size_t>(i * 3 / 60)];
    auto line = std::make_unique<cmap::CollectedLineInfo2>();
    line->kind = cmap::kKindLine;
    line->sortKey = keys[i % 8];
    const std::uint8_t xy[] = {1, 2, 3, 4};
    line->SetPoints(xy, 2);
    g.items.push_back(std::move(line));
    auto label = std::make_unique<cmap::CollectedTextInfo2>();
    label->kind = cmap::kKindLabel;
    label->sortKey = keys[i % 8];
    label->AddLine(lines[i % 6]);
    g.texts.push_back(std::move(label));
  }
  Items none;
  cmap::GroupSummary summary;
  Bytes body;
  ASSERT_TRUE(cmap::LayOutPiece(groups, none, false, summary, body, nullptr));

  // The expected tables: offsets in added order, stably sorted by key.
  std::vector<const cmap::CollectedVectorInfo2*> added1, added2;
  for (const auto& g : groups) {
    for (const auto& i : g.items) added1.push_back(i.get());
    for (const auto& t : g.texts) added2.push_back(t.get());
  }
  std::vector<const cmap::CollectedVectorInfo2*> want1 = added1, want2 = added2, want3 = added2;
  auto byKey = [](auto* a, auto* b) { return a->sortKey < b->sortKey; };
  std::stable_sort(want1.begin(), want1.end(), byKey);
  std::stable_sort(want2.begin(), want2.end(), byKey);
  std::stable_sort(want3.begin(), want3.end(), [](auto* a, auto* b) {
    return Folded(*static_cast<const cmap::CollectedTextInfo2*>(a)) <
           Folded(*static_cast<const cmap::CollectedTextInfo2*>(b));
  });
  // In added order, offsets rise: equal keys keep rising offsets.
  std::size_t at = 50 - 32;
  // The body lacks the 32 header bytes that offsets count, so the tables start at 18 and hold 180
  // entries of two bytes. The expected values are the offsets found in the items after
  // LayOutPiece, not ones worked out again here.
  for (const auto* want : {&want1, &want2, &want3})
    for (const auto* item : *want) {
      EXPECT_EQ(platform::GetBE16(body.data() + at), item->offset) << "table entry at " << at;
      at += 2;
    }
}

}  // namespace
