// Lays out a piece record from arbitrary item values and strings, then reads
// every item back through the map library's tile accessors: every value the
// writer stored must come back as it was given.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "export/cmapwriter.h"
#include "tiles/tile.h"

namespace {

using namespace maplib::tiles;

// Reads the input front to back; zeros once it runs out.
class Input {
 public:
  // Borrows the fuzzer's bytes without copying them, so it must not outlive the call that supplied
  // them.
  Input(const std::uint8_t* data, std::size_t size) : p_(data), end_(data + size) {}
  std::uint8_t U8() { return p_ < end_ ? *p_++ : 0; }
  std::uint16_t U16() { return static_cast<std::uint16_t>(U8() << 8 | U8()); }
  std::uint32_t U32() { return static_cast<std::uint32_t>(U16()) << 16 | U16(); }
  // The first byte gives a length of 0 to 39, well under the 255 at which a text line is cut. The
  // text ends early with the input, and it may hold zero bytes.
  std::string Text() {
    const std::size_t n = U8() % 40;
    std::string s;
    for (std::size_t i = 0; i < n && p_ < end_; ++i) s += static_cast<char>(U8());
    return s;
  }
  bool empty() const { return p_ >= end_; }

 private:
  const std::uint8_t* p_;
  const std::uint8_t* end_;
};

// Aborting makes a mismatch a crash that the fuzzer records, and unlike assert it still works when
// NDEBUG is defined.
void Check(bool ok) {
  if (!ok) std::abort();
}

// Appends `count` x, y pairs behind whatever `xy` already holds, which lets a joined piece start
// with a point put there beforehand.
void FillPoints(Input& in, std::vector<std::uint8_t>* xy, std::size_t count) {
  for (std::size_t i = 0; i < 2 * count; ++i) xy->push_back(in.U8());
}

// Covers what lines and areas have in common: a 16-byte header, then the points as x, y bytes. A
// label offset of 0 stands for no name.
void CheckShape(TileRecord t, const cmap::CollectedVectorInfo2& item, const std::vector<std::uint8_t>& xy,
                const cmap::CollectedTextInfo2* name) {
  const Feature f = TilePointer(t, item.offset);
  ShapeHeader h;
  Check(ShapeReadHeader(f, &h));
  Check(h.kind == item.kind && h.colour1 == item.colour && h.colour2 == item.colour2 && h.flags == item.flags);
  Check(h.classCode == item.classCode && h.points == xy.size() / 2);
  Check(h.label == (name ? name->offset : 0));
  for (std::size_t i = 0; i < xy.size(); ++i) Check(f.data[16 + i] == xy[i]);
}

// Works from the item's flags and offsets as they stand after the layout. The fuzzer never sets
// kLineLink itself, so both outcomes of the link test depend on what the writer did.
void CheckLine(TileRecord t, const cmap::CollectedLineInfo2& line) {
  CheckShape(t, line, line.points, line.name);
  const Feature f = TilePointer(t, line.offset);
  // Comparing addresses proves that the stored shield offset leads to the very text the line
  // points at.
  if (line.flags & cmap::kLineShield) Check(LineGetName(t, f).data == t.data + line.shield->offset);
  if (line.flags & cmap::kLineRanges) {
    // Narrow entries keep only the low 16 bits, so 0x12345 would be expected back as 0x2345; wide
    // ones return the whole value. A line that was never joined has one entry and no start point.
    const bool wide = line.flags & cmap::kLineRanges32;
    const UInt16 n = line.kind == cmap::kKindJoined ? line.rangeCount : 1;
    for (UInt16 e = 0; e < n; ++e) {
      UInt32 v[4];
      Check(LineGetRangeEntry(f, e, &v[0], &v[1], &v[2], &v[3]));
      for (int k = 0; k < 4; ++k) {
        const auto want = static_cast<std::uint32_t>(line.Range(e).values[k]);
        Check(v[k] == (wide ? want : (want & 0xFFFF)));
      }
      UInt16 start = 0;
      if (line.kind == cmap::kKindJoined) Check(LineGetRangeStart(f, e, &start) && start == line.Range(e).start);
    }
  }
  UInt16 link = 0;
  if (line.flags & cmap::kLineLink) {
    Check(ShapeGetLink(f, &link));
    // The end of the chain is marked by adding 1 to the offset: a next item at 200 is stored as
    // 200, or as 201 on the last line.
    Check(link == ((line.next ? line.next->offset : 0) + (line.endMark ? 1 : 0)));
  } else {
    Check(!ShapeGetLink(f, &link));
  }
}

// The class byte packs two values: 0xC1 gives class 3 in the top two bits and one referrer in the
// low five, which is why a text can have at most 31.
void CheckText(TileRecord t, const cmap::CollectedTextInfo2& text) {
  const Feature f = TilePointer(t, text.offset);
  LabelHeader h;
  Check(LabelReadHeader(f, &h));
  Check(h.kind == text.kind && h.badge == text.flags && h.classCode == text.classCode);
  Check(h.levelClass == text.classByte >> 6 && h.refs == (text.classByte & 0x1F));
  Check(h.x == text.box[0] && h.y == text.box[1]);
  Check(h.parts == text.lines.size());
  for (UInt8 i = 0; i < h.refs; ++i) Check(LabelGetShapeRef(f, i) == text.referrers[i]->offset);
  const NameArea names = LabelGetNames(f);
  for (UInt8 i = 0; i < h.parts; ++i) {
    const UInt8* p = nullptr;
    UInt8 n = 0;
    Check(LabelGetNamePart(names, i, &p, &n));
    // The string is built with its length, so zero bytes inside a line are compared too.
    Check(std::string(reinterpret_cast<const char*>(p), n) == text.lines[i]);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input in(data, size);
  // The corners are taken as they come, so the rectangle may be empty or inverted.
  const geoRect box{in.U32(), in.U32(), in.U32(), in.U32()};
  const int level = in.U8() % 20;
  const bool storeShapePoints = in.U8() & 1;
  std::vector<cmap::PieceGroup> groups(1 + in.U8() % 3);
  // `groups` and this list own the items; the three vectors below only borrow them. Moving a
  // unique_ptr leaves its object in place, so the borrowed pointers stay good until the function
  // returns.
  std::vector<std::unique_ptr<cmap::CollectedShapePointInfo2>> shapePoints;
  std::vector<cmap::CollectedLineInfo2*> lines;
  std::vector<cmap::CollectedPolyInfo2*> areas;
  std::vector<cmap::CollectedVectorInfo2*> chain;

  // Input yields zeros for ever once it runs out, so the test for empty is what ends the loop on
  // short inputs.
  for (int n = 0; n < 64 && !in.empty(); ++n) {
    cmap::PieceGroup& g = groups[in.U8() % groups.size()];
    // 0 makes a plain line, 1 a line with name and shield, 2 an area and 3 a point label.
    const std::uint8_t what = in.U8() % 4;
    if (what == 0 || what == 1) {
      auto item = std::make_unique<cmap::CollectedLineInfo2>();
      item->kind = cmap::kKindLine;
      item->colour = in.U8();
      item->colour2 = in.U8();
      // Only the low three bits are random. The higher flags announce ranges, a link or a shield,
      // and may be set only along with that data.
      item->flags = in.U8() & 0x07;
      item->classCode = in.U32();
      item->sortKey = static_cast<std::int8_t>(in.U8());
      std::vector<std::uint8_t> xy;
      // At least one point is needed, because the joins below read the last pair of `xy`.
      FillPoints(in, &xy, 1 + in.U8() % 20);
      item->SetPoints(xy.data(), xy.size() / 2);
      // The random shift of 0 to 31 spreads the values over all widths, so that both narrow and
      // wide ranges occur often.
      for (int k = 0; k < 4; ++k) item->firstRange.values[k] = static_cast<std::int32_t>(in.U32() >> (in.U8() % 32));
      if (in.U8() & 1) item->flags |= cmap::kLineRanges;
      // One value above 0xFFFF makes all four wide. The cast to unsigned counts a negative value
      // as a large one.
      for (int k = 0; k < 4; ++k)
        if ((item->flags & cmap::kLineRanges) && static_cast<std::uint32_t>(item->firstRange.values[k]) > 0xFFFF)
          item->flags |= cmap::kLineRanges32;
      for (int joins = in.U8() % 4; joins > 0; --joins) {
        // The piece begins with the last point of `xy`, since a join shares that point. Join may
        // refuse; its answer can be ignored because the checks compare with what the item holds
        // afterwards.
        std::vector<std::uint8_t> more = {xy[xy.size() - 2], xy[xy.size() - 1]};
        FillPoints(in, &more, 1 + in.U8() % 30);
        const std::int32_t v[4] = {static_cast<std::int32_t>(in.U16()), static_cast<std::int32_t>(in.U32()), 0,
                                   static_cast<std::int32_t>(in.U8())};
        item->Join(more.data(), more.size() / 2, v);
      }
      if (what == 1) {
        auto name = std::make_unique<cmap::CollectedTextInfo2>();
        name->kind = cmap::kKindName;
        name->classByte = 0x40;
        name->classCode = item->classCode;
        name->AddLine(in.Text());
        name->AddReferrer(item.get());
        item->name = cmap::ShareText(g.texts, std::move(name));
        // When ShareText finds a match, the new text is dropped together with its referrer, so the
        // line must be added to the surviving one. When the new text was kept, the line is already
        // its last referrer.
        if (item->name->referrers.empty() || item->name->referrers.back() != item.get()) item->name->AddReferrer(item.get());
        auto shield = std::make_unique<cmap::CollectedTextInfo2>();
        shield->kind = cmap::kKindShield;
        shield->flags = 1 + in.U8() % 3;
        shield->classByte = 0xC0;
        shield->AddLine(in.Text());
        shield->AddReferrer(item.get());
        // The pointer is taken before the move below empties `shield`.
        item->shield = shield.get();
        item->flags |= cmap::kLineShield;
        g.texts.push_back(std::move(shield));
      }
      lines.push_back(item.get());
      chain.push_back(item.get());
      g.items.push_back(std::move(item));
    } else if (what == 2) {
      auto item = std::make_unique<cmap::CollectedPolyInfo2>();
      item->kind = cmap::kKindArea;
      item->colour = in.U8();
      item->colour2 = in.U8();
      item->flags = in.U8() & 0x07;
      item->classCode = in.U32();
      item->sortKey = static_cast<std::int8_t>(in.U8());
      std::vector<std::uint8_t> xy;
      // Unlike a line, an area may have no points at all.
      FillPoints(in, &xy, in.U8() % 40);
      item->SetPoints(xy.data(), xy.size() / 2);
      areas.push_back(item.get());
      g.items.push_back(std::move(item));
    } else {
      auto label = std::make_unique<cmap::CollectedTextInfo2>();
      label->kind = cmap::kKindLabel;
      label->colour = in.U8();
      label->classCode = in.U32();
      // The low bits stay clear because they count referrers, and a point label gets none here.
      label->classByte = static_cast<std::uint8_t>(in.U8() & 0xC0);
      label->sortKey = in.U8() % 6;
      label->SetAnchor(in.U8(), in.U8());
      for (int k = in.U8() % 4; k > 0; --k) label->AddLine(in.Text());
      g.texts.push_back(std::move(label));
    }
    if (in.U8() % 5 == 0) {
      auto s = std::make_unique<cmap::CollectedShapePointInfo2>();
      // At most 5 points, which fits the array of 8 they are read back into.
      std::vector<geoPoint> pts(in.U8() % 6);
      for (auto& p : pts) p = geoPoint{in.U32(), in.U32()};
      s->SetPoints(pts.data(), pts.size());
      chain.push_back(s.get());
      shapePoints.push_back(std::move(s));
    }
  }
  // Every line and stretch chained in order, the last leading to the first.
  for (std::size_t i = 0; i < chain.size(); ++i) {
    // With three entries the links run 0 to 1, 1 to 2 and 2 to 0, and entry 2 gets the end mark; a
    // single entry leads to itself. An empty chain never reaches the modulo.
    chain[i]->SetNext(chain[(i + 1) % chain.size()]);
    if (i + 1 == chain.size()) chain[i]->SetEnd();
  }

  cmap::GroupSummary summary;
  // Item offsets count from the start of the record, so the header has to stand in front of the
  // body before anything is looked up.
  cmap::Bytes record = cmap::PieceHeaderBytes(box, level);
  cmap::Bytes body;
  // Receives the bytes taken by the items alone, for the size check at the end. There a shape
  // costs one table word and a text two: one group with 2 lines and 1 label gives 50 + 8 + 12 = 70
  // bytes plus this.
  std::size_t items = 0;
  // A refused layout leaves nothing to compare, so it counts as a normal end.
  if (!cmap::LayOutPiece(groups, shapePoints, storeShapePoints, summary, body, &items)) return 0;
  record.insert(record.end(), body.begin(), body.end());
  const TileRecord t{record.data(), static_cast<UInt32>(record.size())};

  TileHeader h;
  Check(TileReadHeader(t, &h));
  std::size_t n1 = 0, n2 = 0;
  for (const auto& g : groups) n1 += g.items.size(), n2 += g.texts.size();
  // Each text is counted both as a label and as searchable.
  Check(h.shapes == n1 && h.labels == n2 && h.searchable == n2 && h.groups == groups.size());
  Check(h.box.xmin == box.xmin && h.box.ymax == box.ymax);
  for (UInt16 i = 0; i < groups.size(); ++i) {
    TileGroup tg;
    Check(TileGetGroup(t, i, &tg));
    Check(tg.place == 0);  // every group has three empty names: one triple
    Check(tg.firstShape == groups[i].firstItem && tg.lastShape == groups[i].lastItem);
    Check(tg.firstLabel == groups[i].firstText && tg.lastLabel == groups[i].lastText);
    if (!groups[i].items.empty()) Check(TileGroupOfOffset(t, groups[i].items.back()->offset, false) != kNoPlace);
  }
  // These pointers reach the items whatever order the layout has put them in.
  for (auto* l : lines) CheckLine(t, *l);
  for (auto* a : areas) CheckShape(t, *a, a->points, nullptr);
  for (const auto& g : groups)
    for (const auto& text : g.texts) CheckText(t, *text);
  if (storeShapePoints) {
    for (const auto& s : shapePoints) {
      const Feature f = TilePointer(t, s->offset);
      geoPoint pts[8];
      UInt16 n = 0;
      Check(ShapePointsGet(f, &n, pts, 8) && n == s->points.size());
      for (UInt16 i = 0; i < n; ++i) Check(pts[i].x == s->points[i].x && pts[i].y == s->points[i].y);
    }
  }
  // Offsets in table 1 and 2 are every item once; the record is all used.
  Check(record.size() == 32 + (50 - 32) + 2 * (n1 + 2 * n2) + 12 * groups.size() + items);
  return 0;
}
