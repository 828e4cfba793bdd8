/*
 * Builds one small map through the writer and reads a finished database file back as raw records.
 * The map goes out area by area: set the area, begin a piece, fill its groups, lay out, commit,
 * end the cut, and call Finish at the end. Pick holds feature data in the form the writer takes,
 * and Line and Name turn it into items and group texts. A DesktopRoot has to be alive while the
 * map is written and read, since it owns the directory behind C:\Out and the fixed clock.
 */
#include "cmap_fixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "platform/bytes.h"
#include "platform/classlib/time.h"

namespace cmaptest {

Bytes Hex(const char* text) {
  Bytes b;
  for (const char* p = text; *p;) {
    if (*p == ' ' || *p == '\n') {
      ++p;
      continue;
    }
    b.push_back(static_cast<std::uint8_t>(std::stoul(std::string(p, 2), nullptr, 16)));
    p += 2;
  }
  return b;
}

std::string Dump(const Bytes& b) {
  static const char* const kDigits = "0123456789ABCDEF";
  std::string s;
  for (std::size_t i = 0; i < b.size(); ++i) {
    s += kDigits[b[i] >> 4];
    s += kDigits[b[i] & 15];
    s += (i % 16 == 15) ? '\n' : ' ';
  }
  return s;
}

cmap::FeatureRules Rules() {
  cmap::FeatureRules r;
  r.colour = [](std::uint32_t rgb) { return static_cast<std::uint8_t>(rgb & 0xFF); };  // blue as the index
  return r;
}

// Stores the texts back to back, each closed by a zero byte, so {"Pike St"} gives eight bytes and
// a count of 1. r.texts points into this object's own string, so a copied Pick would still point
// into the first one; pass it by reference.
Pick::Pick(std::int32_t kind, std::uint32_t cls, std::vector<std::string> t) {
  r.kind = kind;
  r.classCode = cls;
  for (const auto& s : t) texts += s + std::string(1, '\0');
  r.textCount = static_cast<std::int32_t>(t.size());
  r.texts = texts.empty() ? nullptr : texts.data();
}

Pick& Pick::Address(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
  address[0] = a, address[1] = b, address[2] = c, address[3] = d;
  r.address = address;
  return *this;
}

std::vector<Bytes> ReadRecords(const std::filesystem::path& file, std::uint16_t* countOut) {
  std::ifstream in(file, std::ios::binary);
  const Bytes all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<Bytes> records;
  // The record list begins at byte 78, after the count at 76. A missing or shorter file gives no
  // records and leaves countOut as it was.
  if (all.size() < 78) return records;
  const std::uint16_t count = platform::GetBE16(all.data() + 76);
  if (countOut) *countOut = count;
  for (std::uint16_t i = 0; i < count; ++i) {
    const std::uint32_t start = platform::GetBE32(all.data() + 78 + 8 * i);
    // A record ends where the next one starts, the last at the end of the file; the offsets must
    // rise and lie inside the file.
    const std::uint32_t end = i + 1 < count ? platform::GetBE32(all.data() + 78 + 8 * (i + 1)) : all.size();
    records.emplace_back(all.begin() + start, all.begin() + end);
  }
  return records;
}

Bytes SmallMapRoadRecord() {
  mapbuilder::RoutingRecord rr;
  // Record 2 is the level-12 piece; offset 100 in it is where the joined line lies.
  rr.tileRecord = 2;
  rr.box = {kBox.xmin, kBox.ymin, kBox.xmax, kBox.ymax};
  // Two nodes on the joined line (grid 0,0 and 64,64), one edge each way
  // along it (offset 100, bit 0 the direction).
  rr.nodes = {{0x42A00000, 0x68400000, 2, {{1, 0x0064, 0x01, 1000}}},
              {0x42A10000, 0x68410000, 2, {{0, 0x0065, 0x01, 1000}}}};
  return mapbuilder::EncodeRoutingRecord(rr);
}

DesktopRoot::DesktopRoot() : env_("QARN_DESKTOP_ROOT", dir_.str()) {
  std::filesystem::create_directories(dir_.path() / "C" / "Out");
  classlib::SetClockForTests(kNow);
}

DesktopRoot::~DesktopRoot() { classlib::SetClockForTests(std::nullopt); }

namespace {

std::unique_ptr<cmap::CollectedLineInfo2> Line(const Pick& p, std::unique_ptr<cmap::CollectedTextInfo2>* name) {
  auto l = std::make_unique<cmap::CollectedLineInfo2>();
  l->InitFromFeature(p.r, Rules(), name);
  return l;
}

// Hands a new name text to the group: the shared one when it matches.
void Name(cmap::PieceGroup& g, cmap::CollectedVectorInfo2* owner, cmap::CollectedTextInfo2** slot,
          std::unique_ptr<cmap::CollectedTextInfo2> text) {
  // The address is taken before the move empties text. Comparing it with the result tells whether
  // ShareText kept this text or returned one already in the group, which then needs the owner as a
  // further referrer.
  cmap::CollectedTextInfo2* made = text.get();
  cmap::CollectedTextInfo2* kept = cmap::ShareText(g.texts, std::move(text));
  if (kept != made) kept->AddReferrer(owner);
  *slot = kept;
}

}  // namespace

// Returns -1 when the map can't be opened, otherwise the result of Finish, which the library tests
// expect to be 1.
int WriteSmallMap(bool roads) {
  cmap::WriterOptions o;
  o.mapName = "Small";
  o.roadSource = roads;
  o.memoryScratch = true;
  o.descriptor.assign(34, 0);
  o.descriptor[0] = 2;
  const Bytes centre = Hex("6841FE00 42A1FE00");  // y, then x
  // Fills bytes 18 to 25 with the midpoint of kBox: halfway between 0x42A00000 and 0x42A3FC00 is
  // 0x42A1FE00.
  std::copy(centre.begin(), centre.end(), o.descriptor.begin() + 18);
  o.descriptor[29] = 12;

  cmap::CMapWriter w;
  if (!w.Open("C:\\Out\\Small", nullptr, o)) return -1;

  // Area 1, level 14: one piece with one area and no texts.
  w.SetArea(kBox, 14);
  w.BeginPiece(kBox, 14);
  {
    cmap::PieceGroup& g = w.Groups().emplace_back();
    Pick land(kSymArea, 0x11840000);
    land.r.colour21 = 0x0B;
    land.r.priority = 1;
    auto a = std::make_unique<cmap::CollectedPolyInfo2>();
    a->InitFromFeature(land.r, Rules(), nullptr);
    const std::uint8_t pts[] = {0, 0, 255, 0, 255, 255, 0, 255};
    a->SetPoints(pts, 4);
    g.items.push_back(std::move(a));
    w.SetBackground(0x0B);
  }
  w.LayOut();
  w.CommitPiece();
  w.EndCut();

  // Area 2, level 12: the streets, the lake and the labels.
  w.SetArea(kBox, 12);
  w.BeginPiece(kBox, 12);
  {
    cmap::PieceGroup& g0 = w.Groups().emplace_back();
    std::unique_ptr<cmap::CollectedTextInfo2> name;
    Pick pike(kSymLine, 0x11070430, {"Pike St"});
    pike.r.colour21 = 0x20;
    pike.r.priority = 3;
    pike.Address(100, 198, 101, 199);
    auto l1 = Line(pike, &name);
    const std::uint8_t a[] = {0, 0, 16, 16, 32, 32};
    const std::uint8_t b[] = {32, 32, 48, 48, 64, 64};
    l1->SetPoints(a, 3);
    const std::int32_t joined[4] = {200, 298, 201, 299};
    // b starts on the point where a ended, (32,32). The joined line keeps it once and so has five
    // points, with the second range starting at point 2.
    l1->Join(b, 3, joined);
    Name(g0, l1.get(), &l1->name, std::move(name));
    Pick shieldLabel(kSymText, 0x08870400);
    shieldLabel.r.label = "I-5";
    std::unique_ptr<cmap::CollectedTextInfo2> shield;
    l1->TakeSecondary(shieldLabel.r, Rules(), &shield);
    Name(g0, l1.get(), &l1->shield, std::move(shield));

    Pick pike2(kSymLine, 0x11070430, {"Pike St"});
    pike2.r.colour21 = 0x20;
    pike2.r.priority = 6;
    // Values above 0xFFFF don't fit 16 bits, so this line gets 32-bit ranges.
    pike2.Address(0x10000, 0x10010, 0x10001, 0x10011);
    auto l2 = Line(pike2, &name);
    const std::uint8_t c[] = {128, 128, 255, 255};
    l2->SetPoints(c, 2);
    Name(g0, l2.get(), &l2->name, std::move(name));

    Pick cafe(kSymText, 0x08813C00, {"Cafe"});
    cafe.r.colour22 = 0x07;
    auto t = std::make_unique<cmap::CollectedTextInfo2>();
    t->Init(cafe.r, Rules());
    t->SetAnchor(200, 40);
    g0.texts.push_back(std::move(t));

    auto s1 = std::make_unique<cmap::CollectedShapePointInfo2>();
    const geoPoint outside[] = {{0x42A41000, 0x68441000}, {0x42A42000, 0x68442000}};
    s1->SetPoints(outside, 2);
    // The road is a ring, l1 to s1 to l2 and back to l1, with the end mark on l2. The raw pointers
    // stay valid below because moving a unique_ptr doesn't move the item it owns.
    l1->SetNext(s1.get());
    s1->SetNext(l2.get());
    l2->SetNext(l1.get());
    l2->SetEnd();
    g0.items.push_back(std::move(l1));
    g0.items.push_back(std::move(l2));
    w.ShapePoints().push_back(std::move(s1));

    // g0 isn't used from here on, since adding a group may move the earlier one.
    cmap::PieceGroup& g1 = w.Groups().emplace_back();
    g1.names[0] = "Green Lake";
    Pick lake(kSymArea, 0x11860800, {"Green Lake"});
    lake.r.colour21 = 0x0A;
    lake.r.priority = 5;
    auto area = std::make_unique<cmap::CollectedPolyInfo2>();
    area->InitFromFeature(lake.r, Rules(), &name);
    const std::uint8_t d[] = {10, 200, 60, 200, 60, 250};
    area->SetPoints(d, 3);
    Name(g1, area.get(), &area->name, std::move(name));
    g1.items.push_back(std::move(area));
    Pick boat(kSymText, 0x40000000, {"Boathouse"});
    boat.r.colour22 = 0x05;
    auto bt = std::make_unique<cmap::CollectedTextInfo2>();
    bt->Init(boat.r, Rules());
    bt->SetAnchor(35, 220);
    g1.texts.push_back(std::move(bt));
  }
  w.LayOut();
  w.CommitPiece();
  // The road record goes in while its area is still open, after the piece it refers to was
  // committed; with a null scratch database none is written.
  if (CPalmDatabase* roadsDb = w.RoadScratch()) {
    const Bytes rr = SmallMapRoadRecord();
    roadsDb->AddRecord();
    roadsDb->Write(rr.data(), static_cast<std::uint32_t>(rr.size()));
  }
  w.EndCut();

  // Area 3, level 16: nothing in it.
  w.SetArea(kBox, 16);
  w.EndCut();
  return w.Finish();
}

}  // namespace cmaptest
