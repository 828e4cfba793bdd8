// The serializer from scripted pick records, without the host's drawing:
// the map kind, the path forms, the group modes by level, lines clipped and
// chained, labels, postal areas and their names, the phone line, casings,
// shields, joins, the road records' line references, and the passes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "export/colour.h"
#include "fake_source.h"
#include "host/host_object.h"
#include "picks.h"
#include "platform/bytes.h"
#include "platform/classlib/time.h"
#include "testing/tempdir.h"

namespace {

using namespace cmapser;
using namespace cmapser_test;

// The piece is 0x4000 units wide and high, so an eighth of it is 0x800 units. Tests compare shape
// points with these full coordinates, but line items with grid bytes that fit a side of 0 to 255:
// two eighths give 63.75, read back as 64, and six give 191.25, read back as 191.
constexpr std::uint32_t X0 = 0x42A00000, Y0 = 0x68400000, W = 0x4000;
constexpr geoRect kPiece{X0, Y0, X0 + W, Y0 + W};

// A point of the piece by eighths of its width and height (negative and
// beyond 8 lie outside).
geoPoint P(int x, int y) {
  // The product is taken in signed 64 bits because W is unsigned: for a negative x or y, 32-bit
  // arithmetic would wrap before the division by 8. P(2, -4) has y = 0x68400000 - 0x2000 =
  // 0x683FE000.
  return geoPoint{static_cast<std::uint32_t>(X0 + x * static_cast<std::int64_t>(W) / 8),
                  static_cast<std::uint32_t>(Y0 + y * static_cast<std::int64_t>(W) / 8)};
}

// A square area with corners at eighths of the piece.
std::vector<geoPoint> Square(int x0, int y0, int x1, int y1) { return {P(x0, y0), P(x1, y0), P(x1, y1), P(x0, y1)}; }

// Takes 0xRRGGBB and answers the index of the nearest handheld palette colour, the form in which
// items hold their colours. 0xFF8000 splits into red 0xFF, green 0x80 and blue 0.
std::uint8_t PaletteIndex(std::uint32_t rgb) {
  static RGBQUAD palette[256];
  // Runs on the first call; later calls reuse the palette it filled.
  static const int n = BuildHandheldPalette(palette);
  return FindNearestColor(palette, n, RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF));
}

// Gives each test a temporary root with C/Out in it, so that C:\Out\Map is written as
// C/Out/Map.pdb below that root, and a fixed clock. Write and One take picks through a whole open,
// cut and finish cycle and read the file back; tests that look at the state between passes make
// the calls themselves.
class Serializer : public ::testing::Test {
 protected:
  // dir_ is declared before env_, so the directory is there when its path goes into the variable,
  // and env_ is destroyed before the directory goes.
  Serializer() : env_("QARN_DESKTOP_ROOT", dir_.str()) {
    std::filesystem::create_directories(dir_.path() / "C" / "Out");
    classlib::SetClockForTests(1000000000);
  }
  // The clock override is not part of the fixture object, so without this it would reach later
  // tests of the same process.
  ~Serializer() override { classlib::SetClockForTests(std::nullopt); }

  std::filesystem::path Out(const std::string& name) const { return dir_.path() / "C" / "Out" / name; }

  // Writes one area of the given pieces at a level and reads the map back.
  struct PieceSteps {
    geoRect rect;
    int level;
    std::vector<Step> steps;
  };
  // Neighbouring pieces of one level share one SetArea and EndCut; a change of level closes the
  // cut before the next one opens. Levels 9 and 10 give SetArea(9), piece, EndCut, SetArea(10),
  // piece, EndCut, Finish. Pieces of one level must stand together in the list, or their level is
  // cut twice.
  std::vector<Bytes> Write(PalmSerializer2& s, const std::vector<PieceSteps>& pieces, const char* name = "Map") {
    const std::string path = std::string("C:\\Out\\") + name;
    EXPECT_TRUE(s.Open(path.c_str(), nullptr, "test"));
    // -1 stands for no open cut, so an empty list goes from Open to Finish without an EndCut.
    int level = -1;
    for (const PieceSteps& p : pieces) {
      if (p.level != level) {
        if (level >= 0) s.EndCut();
        s.SetArea(kPiece, p.level);
        level = p.level;
      }
      EXPECT_EQ(RunPiece(s, p.rect, p.level, p.steps), 0);
    }
    if (level >= 0) s.EndCut();
    // The caller reports what Finish answers as the map's size.
    const std::int32_t bytes = s.Finish();
    EXPECT_EQ(bytes, static_cast<std::int32_t>(std::filesystem::file_size(Out(std::string(name) + ".pdb"))));
    return ReadRecords(Out(std::string(name) + ".pdb"));
  }
  // One piece at a level: its record.
  Piece One(PalmSerializer2& s, int level, const std::vector<Step>& steps) {
    const std::vector<Bytes> records = Write(s, {{kPiece, level, steps}});
    // With one piece the file holds at least a header, the piece and an end record, which makes
    // the piece record 1. ASSERT macros need a function returning void, so a short file is
    // reported with ADD_FAILURE and an empty Piece is returned.
    if (records.size() < 3) {
      ADD_FAILURE() << "no piece record";
      return {};
    }
    return ParsePiece(records[1]);
  }

  testing_support::TempDir dir_;
  testing_support::ScopedEnv env_;
};

// The two QarnHH names settle the kind byte whatever the road source is, while another name gets
// 0x11 with a source and 0x12 without. The pieces can be empty because both checked fields are in
// record 0.
TEST_F(Serializer, TheMapKindFollowsTheNameAndTheRoads) {
  roads_test::FakeSource roads({});
  struct Case {
    const char* name;
    bool roadSource;
    std::uint8_t kind;
  };
  const Case cases[] = {
      {"QarnHH Rareves", false, 0x11},       {"QarnHH Rareves", true, 0x11},
      {"QarnHH Morvane Addon", true, 0x12},  {"QarnHH Morvane Addon", false, 0x12},
      {"Another Map", true, 0x11},           {"Another Map", false, 0x12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name << (c.roadSource ? " with roads" : ""));
    PalmSerializer2 s(c.name);
    if (c.roadSource) s.SetRoadSource(&roads);
    const std::vector<Bytes> records = Write(s, {{kPiece, 10, {}}});
    ASSERT_GE(records.size(), 3u);
    EXPECT_EQ(records[0][51], c.kind);
    // With a road source the header indexes road records: two sections.
    const std::uint16_t entries = platform::GetBE16(records[0].data() + 52);
    // The index entries start at offset 54 and take 22 bytes each, and the section count follows
    // the last of them: at 76 after one entry, at 98 after two.
    EXPECT_EQ(platform::GetBE16(records[0].data() + 54 + 22 * entries), c.roadSource ? 2 : 1);
  }
}

TEST_F(Serializer, BothPathFormsGiveOneFileAndItsName) {
  for (const char* path : {"C:\\Out\\Town", "C:\\Out\\Town.pdb"}) {
    SCOPED_TRACE(path);
    // Without this the second round could find the first round's file and pass without having
    // written one.
    std::filesystem::remove(Out("Town.pdb"));
    PalmSerializer2 s;
    ASSERT_TRUE(s.Open(path, nullptr, "test"));
    EXPECT_FALSE(s.Open(path, nullptr, "test")) << "already open";
    // An area without pieces is enough to get a file, since the test looks at its name and size.
    s.SetArea(kPiece, 10);
    s.EndCut();
    const std::int32_t bytes = s.Finish();
    ASSERT_TRUE(std::filesystem::exists(Out("Town.pdb")));
    EXPECT_EQ(bytes, static_cast<std::int32_t>(std::filesystem::file_size(Out("Town.pdb"))));
    EXPECT_EQ(DatabaseName(Out("Town.pdb")), "Town");
  }
}

// Below level 10 a piece keeps only the roads with road flag 0x01; from level
// 10 up every line. A piece's mode comes from its own level, also when no
// area arrives in it to set it.
TEST_F(Serializer, LevelNineKeepsOnlyMainRoads) {
  const Pick park = Pick(kSymArea, 0x118608F0, {"Park"}).Points(Square(0, 0, 2, 2));
  const Pick primary = Pick(kSymLine, 0x11070810, {"Broadway"}).Points({P(1, 1), P(7, 1)});
  const Pick street = Pick(kSymLine, 0x11071010, {"Elm St"}).Points({P(1, 3), P(7, 3)});
  const Pick river = Pick(kSymLine, 0x11040830, {"Creek"}).Points({P(1, 5), P(7, 5)});
  // Follows each line item's nameAt to its text and sorts the names, so the checks do not depend
  // on the order of the items in the record.
  auto names = [](const std::vector<Bytes>& records, std::size_t i) {
    std::vector<std::string> out;
    const Piece p = ParsePiece(records[i]);
    for (const Item* line : p.OfKind(3)) out.push_back(p.At(line->nameAt).lines.at(0));
    std::sort(out.begin(), out.end());
    return out;
  };
  const std::vector<Step> withArea = {Single(park), Single(primary), Single(street), Single(river)};
  const std::vector<Step> linesOnly = {Single(primary), Single(street), Single(river)};
  {
    PalmSerializer2 s;
    const auto records = Write(s, {{kPiece, 9, withArea}, {kPiece, 10, withArea}});
    // Header, level 9 piece, level 10 piece and end record, so the pieces are records 1 and 2 in
    // the order they were cut.
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(names(records, 1), (std::vector<std::string>{"Broadway"})) << "level 9";
    EXPECT_EQ(names(records, 2), (std::vector<std::string>{"Broadway", "Creek", "Elm St"})) << "level 10";
  }
  {
    // Level 10 cut after level 9, the level-10 piece without areas.
    PalmSerializer2 s;
    // RunPiece hands areas alone to the first pass, so here the level 10 piece gets nothing in it.
    // A mode left over from level 9 would drop Creek and Elm St and fail the check below.
    const auto records = Write(s, {{kPiece, 9, withArea}, {kPiece, 10, linesOnly}});
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(names(records, 2), (std::vector<std::string>{"Broadway", "Creek", "Elm St"}));
  }
}

// A line that leaves the piece and comes back: two line items with the
// stretch outside between them, chained into a ring that the second piece
// closes; the stretch runs from the exit point over the outside points to
// the re-entry point.
TEST_F(Serializer, ALineLeavingAndComingBackIsChained) {
  roads_test::FakeSource roads({});
  PalmSerializer2 s;
  s.SetRoadSource(&roads);  // shape points are stored with a road source
  // The side y = 0 is crossed at (2, 0) on the way out and at (6, 0) on the way back. The parts
  // inside are (2, 2) to (2, 0), and (6, 0) over (6, 2) to (7, 2).
  const Pick road = Pick(kSymLine, 0x11071010, {"Loop Rd"}).Points({P(2, 2), P(2, -4), P(6, -4), P(6, 2), P(7, 2)});
  const Piece p = One(s, 10, {Single(road)});
  const auto lines = p.OfKind(3);
  const auto shapes = p.OfKind(65);
  ASSERT_EQ(lines.size(), 2u);
  ASSERT_EQ(shapes.size(), 1u);
  const Item& first = *lines[0];
  const Item& second = *lines[1];
  EXPECT_EQ(first.grid.front(), std::make_pair(std::uint8_t{64}, std::uint8_t{64}));
  EXPECT_EQ(first.grid.back(), std::make_pair(std::uint8_t{64}, std::uint8_t{0})) << "ends at the exit point";
  EXPECT_EQ(second.grid.front(), std::make_pair(std::uint8_t{191}, std::uint8_t{0}));
  // A link holds the offset of the road's next part, and its bit 0 marks the last part, whose link
  // leads back to the first. The ring here is first line, stretch, second line, then the first
  // line's offset plus 1.
  EXPECT_EQ(first.link, shapes[0]->offset);
  EXPECT_EQ(shapes[0]->link, second.offset);
  EXPECT_EQ(second.link, first.offset + 1) << "the second leads back to the first and ends the road";
  const std::vector<geoPoint> stretch = {P(2, 0), P(2, -4), P(6, -4), P(6, 0)};
  // The stretch holds full coordinates and repeats both border points, so it joins the line items
  // without a gap.
  ASSERT_EQ(shapes[0]->points.size(), stretch.size());
  for (std::size_t i = 0; i < stretch.size(); ++i) {
    EXPECT_EQ(shapes[0]->points[i].x, stretch[i].x) << i;
    EXPECT_EQ(shapes[0]->points[i].y, stretch[i].y) << i;
  }
  EXPECT_EQ(first.nameAt, second.nameAt) << "one shared name";
  EXPECT_EQ(p.At(first.nameAt).referrers.size(), 2u);
}

// The line crosses y = 8 at (6, 8) and stays outside. That leaves one line item and a stretch of
// three points, (6, 8), (6, 12) and (9, 12), and here it is the stretch that carries the end bit.
TEST_F(Serializer, ALineEndingOutsideEndsWithItsLastStretch) {
  roads_test::FakeSource roads({});
  PalmSerializer2 s;
  s.SetRoadSource(&roads);
  const Pick road = Pick(kSymLine, 0x11071010, {"Out Rd"}).Points({P(2, 2), P(6, 2), P(6, 12), P(9, 12)});
  const Piece p = One(s, 10, {Single(road)});
  const auto lines = p.OfKind(3);
  const auto shapes = p.OfKind(65);
  ASSERT_EQ(lines.size(), 1u);
  ASSERT_EQ(shapes.size(), 1u);
  EXPECT_EQ(lines[0]->link, shapes[0]->offset) << "not the end";
  EXPECT_EQ(shapes[0]->link, lines[0]->offset + 1) << "the stretch ends the road and leads back";
  ASSERT_EQ(shapes[0]->points.size(), 3u);
  EXPECT_EQ(shapes[0]->points.back().x, P(9, 12).x);
}

// The line goes out and back as in the chained case, but with no road source the stretch is not
// written. Both line items remain, and the first has link 0, which ParsePiece takes as leading
// nowhere.
TEST_F(Serializer, WithoutARoadSourceShapePointsAreLinkedAsNone) {
  PalmSerializer2 s;
  const Pick road = Pick(kSymLine, 0x11071010, {"Loop Rd"}).Points({P(2, 2), P(2, -4), P(6, -4), P(6, 2)});
  const Piece p = One(s, 10, {Single(road)});
  const auto lines = p.OfKind(3);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(p.OfKind(65).empty());
  EXPECT_EQ(lines[0]->link, 0) << "leads to a stretch that is not stored";
}

TEST_F(Serializer, KindSixClearsThePieceFlagAndLabelsOutsideAreDropped) {
  // Has the class code of a road but gives no line item; it is in the list for its effect on the
  // piece's flags.
  const Pick skipped(kSymSkipped6, 0x11070810);
  const Pick inside = Pick(kSymPoint, 0x08813C60, {"Inside Shop"}).At(P(4, 4));
  const Pick outside = Pick(kSymPoint, 0x08813C60, {"Outside Shop"}).At(P(4, 9));
  const Pick point = Pick(kSymPoint, 0x40000010, {"Outside Point"}).At(P(-1, 4));
  // (8, 8) is the corner at xmax and ymax itself, while (4, 9) and (-1, 4) lie an eighth beyond
  // ymax and before xmin.
  const Pick edge = Pick(kSymText, 0x08815020, {"Edge Town"}).At(P(8, 8));
  PalmSerializer2 s;
  const Piece p = One(s, 12, {Single(skipped), Single(inside), Single(outside), Single(point), Single(edge)});
  EXPECT_EQ(p.flags, 0);
  std::vector<std::string> labels;
  for (const Item* t : p.OfKind(128)) labels.push_back(t->lines.at(0));
  std::sort(labels.begin(), labels.end());
  EXPECT_EQ(labels, (std::vector<std::string>{"Edge Town", "Inside Shop"})) << "the bounds count as inside";
  EXPECT_TRUE(p.OfKind(3).empty());
}

// Calls EndPass twice without a BeginPass: before there is a piece, and right after BeginPiece.
// Both times the state becomes kIdle and MorePasses answers false, which would end a loop like the
// one in RunPiece.
TEST_F(Serializer, EndPassOutsideThePassesStopsThem) {
  PalmSerializer2 s;
  ASSERT_TRUE(s.Open("C:\\Out\\Map", nullptr, "test"));
  s.SetArea(kPiece, 12);
  EXPECT_FALSE(s.MorePasses()) << "state 0";
  s.EndPass();
  EXPECT_EQ(s.PassState(), kIdle);
  _subtile_region_info piece{};
  piece.level = 12;
  piece.x1 = kPiece.xmin, piece.y1 = kPiece.ymin, piece.x2 = kPiece.xmax, piece.y2 = kPiece.ymax;
  s.BeginPiece(piece);
  EXPECT_EQ(s.PassState(), kPieceBegun);
  EXPECT_TRUE(s.MorePasses());
  s.EndPass();
  EXPECT_EQ(s.PassState(), kIdle);
  EXPECT_FALSE(s.MorePasses());
  EXPECT_EQ(s.GetDiagnosticValue(), kIdle);
}

// Postal areas: a group per code (a second area of the code adds its
// polygon as it is), named through the host's postal and region services;
// a code the host does not know takes its region from the one named area.
class Postal : public Serializer {
 protected:
  // A failed ASSERT in SetUp keeps the test body from running, so the tests can count on the
  // extract being loaded.
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(host_.AddExtract(std::string(QARN_OSM_DATA) + "/west-oakland-extra.osm", {}, &error)) << error;
  }
  // The base part of the fixture is built first and destroyed last, so dir_ is there for as long
  // as the host uses its directory.
  host::HostObject host_{(dir_.path() / "conn").string()};
};

// Makes the calls itself instead of using Write, because Groups has to be read between the area
// pass and the line pass. Five areas give three groups after the whole piece: zip1 and zip2 share
// a code, and the area without text gives none.
TEST_F(Postal, AreasOfOneCodeMakeOneNamedGroup) {
  const Pick zip1 = Pick(kSymArea, 0x118C0410, {"94607"}).Points(Square(0, 0, 4, 8));
  // Lies wholly outside the piece, touching it along x = 0, and still counts as a contour of its
  // code.
  const Pick zip2 = Pick(kSymArea, 0x118C0410, {"94607"}).Points(Square(-4, 0, 0, 8));
  const Pick zip3 = Pick(kSymArea, 0x118C0410, {"99999"}).Points(Square(4, 0, 8, 8));
  // Covers the piece and more. It is handed over after zip3, so the region of 99999 cannot be
  // settled at the moment zip3 arrives.
  const Pick state = Pick(kSymArea, 0x118B0840, {"NV"}).Points(Square(-8, -8, 16, 16));
  const Pick other = Pick(kSymArea, 0x118C0411).Points(Square(0, 0, 8, 8));  // no text: no group
  const Pick street = Pick(kSymLine, 0x11071010, {"Mill Street"}).Points({P(1, 1), P(3, 1)});
  const Pick east = Pick(kSymLine, 0x11071010, {"East Street"}).Points({P(5, 1), P(7, 1)});
  PalmSerializer2 s;
  EXPECT_EQ(s.ConnectProgress(&host_), 1);
  ASSERT_TRUE(s.Open("C:\\Out\\Map", nullptr, "test"));
  s.SetArea(kPiece, 12);
  _subtile_region_info piece{};
  piece.level = 12;
  piece.x1 = kPiece.xmin, piece.y1 = kPiece.ymin, piece.x2 = kPiece.xmax, piece.y2 = kPiece.ymax;
  s.BeginPiece(piece);
  s.BeginPass();
  for (const Pick* a : {&zip1, &zip2, &zip3, &state, &other}) s.AddFeature(&a->r, 1);
  s.EndPass();
  const auto groups = s.Groups();
  ASSERT_EQ(groups.size(), 4u);
  EXPECT_EQ(groups[0].kind, kWholePiece);
  EXPECT_EQ(groups[1].kind, kPostalArea);
  EXPECT_EQ(groups[1].contours, 2u) << "the second area of the code";
  EXPECT_EQ(groups[1].names[0], "CA");
  EXPECT_EQ(groups[1].names[1], "Oakland");
  EXPECT_EQ(groups[1].names[2], "94607");
  EXPECT_EQ(groups[2].names[0], "NV") << "an unknown code takes the named area's name";
  EXPECT_EQ(groups[2].names[1], "");
  EXPECT_EQ(groups[2].names[2], "99999");
  EXPECT_EQ(groups[3].kind, kNamedArea);
  // The lines go into the groups built by the area pass: Mill Street spans x 1 to 3, within the
  // 94607 area from 0 to 4, and East Street 5 to 7, within the 99999 area from 4 to 8.
  s.BeginPass();
  s.AddFeature(&street.r, 1);
  s.AddFeature(&east.r, 1);
  s.EndPass();
  s.CommitPiece();
  s.EndCut();
  ASSERT_GT(s.Finish(), 0);
  const auto records = ReadRecords(Out("Map.pdb"));
  ASSERT_GE(records.size(), 3u);
  const auto triples = NameTriples(records[0]);
  const Piece p = ParsePiece(records[1]);
  ASSERT_EQ(p.groups.size(), 4u);
  // A group in the piece record stores an index into the triples of record 0, so its names take
  // both records to resolve.
  auto namesOf = [&](std::size_t g) { return triples.at(p.groups[g].triple); };
  EXPECT_EQ(namesOf(1), (std::vector<std::string>{"CA", "Oakland", "94607"}));
  EXPECT_EQ(namesOf(2), (std::vector<std::string>{"NV", "", "99999"}));
  // Each street lies in its postal area.
  EXPECT_EQ(p.At(p.groups[1].firstItem).classCode, 0x11071010u);
  // Two steps: firstItem gives the line item's offset, and that item's nameAt gives the offset of
  // its text.
  EXPECT_EQ(p.At(p.At(p.groups[1].firstItem).nameAt).lines.at(0), "Mill Street");
  EXPECT_EQ(p.At(p.At(p.groups[2].firstItem).nameAt).lines.at(0), "East Street");
}

// The bakery pick borrows the ids and class code of the stored feature that has the phone number,
// so that the label can be matched to it. The school, with another class and no ids, shows a label
// that keeps its single line.
TEST_F(Postal, AShopLabelGetsItsPhoneNumber) {
  host::HostSource* source = host_.map().NextSource(nullptr);
  ASSERT_NE(source, nullptr);
  std::uint32_t id1 = 0, id2 = 0, cls = 0;
  for (std::size_t i = 0; i < source->store().features.size(); ++i) {
    if (source->store().features[i].phone != "+1 510 555 0100") continue;
    source->IdsOf(i, &id1, &id2);
    cls = source->store().features[i].classCode;
  }
  ASSERT_TRUE(fcInFamily(cls, 0x08813C00)) << std::hex << cls;
  Pick bakery = Pick(kSymPoint, cls, {"Corner Bakery"}).At(P(4, 4));
  bakery.r.id1 = id1;
  bakery.r.id2 = id2;
  const Pick school = Pick(kSymPoint, 0x08814810, {"School"}).At(P(5, 5));  // not a shop: no look-up
  PalmSerializer2 s;
  s.ConnectProgress(&host_);
  const Piece p = One(s, 12, {Single(bakery), Single(school)});
  const auto labels = p.OfKind(128);
  ASSERT_EQ(labels.size(), 2u);
  for (const Item* t : labels) {
    if (t->lines.at(0) == "Corner Bakery") EXPECT_EQ(t->lines, (std::vector<std::string>{"Corner Bakery", "+1 510 555 0100"}));
    else EXPECT_EQ(t->lines.size(), 1u);
  }
}

// A road's run: the line, a wider casing and its shield label.
TEST_F(Serializer, ARoadTakesItsCasingAndItsShield) {
  // The wider line gives the item's first colour, whichever comes first in the run: widths 3 and 5
  // put the later 0x404040 first, widths 4 and 2 keep the earlier 0xFFFFFF there.
  const Pick line = Pick(kSymLine, 0x11070430, {"Nimitz Freeway"}).Points({P(1, 4), P(7, 4)}).Colour(0xFF8000).Width(3);
  const Pick casing = Pick(kSymLine, 0x11070430).Points({P(1, 4), P(7, 4)}).Colour(0x404040).Width(5);
  // The record carries both the road's name and a label; the shield item must show the label, I
  // 880.
  const Pick shield = Pick(kSymText, 0x11070430, {"Nimitz Freeway"}).Label("I 880").At(P(4, 4));
  const Pick thin = Pick(kSymLine, 0x11071010, {"Elm St"}).Points({P(1, 6), P(7, 6)}).Colour(0xFFFFFF).Width(4);
  const Pick thinner = Pick(kSymLine, 0x11071010).Points({P(1, 6), P(7, 6)}).Colour(0x000000).Width(2);
  PalmSerializer2 s;
  // First to Last bounds a run, so three picks and then two picks leave two line items.
  const Piece p = One(s, 12, {First(line), Next(casing), Last(shield), First(thin), Last(thinner)});
  const auto lines = p.OfKind(3);
  ASSERT_EQ(lines.size(), 2u);
  for (const Item* l : lines) {
    const std::string name = p.At(l->nameAt).lines.at(0);
    SCOPED_TRACE(name);
    EXPECT_TRUE(l->flags & 0x01) << "casing";
    if (name == "Nimitz Freeway") {
      EXPECT_EQ(l->colour, PaletteIndex(0x404040)) << "the wider line gives the colour";
      EXPECT_EQ(l->colour2, PaletteIndex(0xFF8000));
      ASSERT_TRUE(l->flags & 0x80);
      const Item& sh = p.At(l->shieldAt);
      EXPECT_EQ(sh.kind, 131);
      EXPECT_EQ(sh.flags, 3) << "shield style";
      EXPECT_EQ(sh.lines, (std::vector<std::string>{"I 880"}));
      EXPECT_EQ(sh.referrers, (std::vector<std::uint16_t>{l->offset}));
    } else {
      EXPECT_EQ(l->colour, PaletteIndex(0xFFFFFF));
      EXPECT_EQ(l->colour2, PaletteIndex(0x000000)) << "a narrower one the second colour";
      EXPECT_FALSE(l->flags & 0x80) << "no shield style";
    }
  }
  EXPECT_EQ(p.OfKind(131).size(), 1u);
}

// Two pieces of one street meeting end to end: one joined item from
// version 3.0, two items before.
TEST_F(Serializer, LinesJoinFromVersionThree) {
  const Pick a = Pick(kSymLine, 0x11071010, {"Elm St"}).Points({P(1, 4), P(3, 4)}).Address(100, 198, 101, 199);
  const Pick b = Pick(kSymLine, 0x11071010, {"Elm St"}).Points({P(3, 4), P(5, 4), P(6, 5)}).Address(200, 298, 201, 299);
  const Pick c = Pick(kSymLine, 0x11071010, {"Oak St"}).Points({P(6, 5), P(7, 7)});
  for (float version : {3.0f, 2.0f}) {
    SCOPED_TRACE(version);
    PalmSerializer2 s;
    s.SetVersion(version);
    const Piece p = One(s, 12, {Single(a), Single(b), Single(c)});
    if (version >= 3.0f) {
      const auto joined = p.OfKind(10);
      ASSERT_EQ(joined.size(), 1u);
      // Two points and three points with (3, 4) counted once make four.
      EXPECT_EQ(joined[0]->grid.size(), 4u) << "the joint shared";
      ASSERT_EQ(joined[0]->ranges.size(), 2u);
      // The four values given to Address for the second piece, followed by the index that joined
      // items store with each range.
      EXPECT_EQ(joined[0]->ranges[1], (std::vector<std::uint32_t>{200, 298, 201, 299, 1}));
      // Oak St starts at (6, 5), where the second Elm St piece ends, and still stays an item of
      // its own.
      EXPECT_EQ(p.OfKind(3).size(), 1u) << "another name is not joined";
    } else {
      EXPECT_TRUE(p.OfKind(10).empty());
      EXPECT_EQ(p.OfKind(3).size(), 3u);
    }
  }
}

// A road wholly in a level-12 piece, one line item: its edges refer to that
// item, each in its direction.
TEST_F(Serializer, RoadEdgesReferToTheirLineItem) {
  // The nodes are the road ends (1, 4), (6, 4) and (6, 7), with (6, 4) shared. Elm St's middle
  // point (3, 4) is no node, hence the count of three below.
  roads_test::FakeSource roads({{0x11071010, "Elm St", {P(1, 4), P(3, 4), P(6, 4)}},
                                {0x11071010, "Oak St", {P(6, 4), P(6, 7)}}});
  const Pick elm = Pick(kSymLine, 0x11071010, {"Elm St"}).Points({P(1, 4), P(3, 4), P(6, 4)});
  const Pick oak = Pick(kSymLine, 0x11071010, {"Oak St"}).Points({P(6, 4), P(6, 7)});
  PalmSerializer2 s;
  s.SetRoadSource(&roads);
  const std::vector<Bytes> records = Write(s, {{kPiece, 12, {Single(elm), Single(oak)}}});
  ASSERT_EQ(records.size(), 4u) << "header, piece, road record, end";
  const Piece p = ParsePiece(records[1]);
  std::map<std::string, std::uint16_t> offsets;
  for (const Item* l : p.OfKind(3)) offsets[p.At(l->nameAt).lines.at(0)] = l->offset;
  ASSERT_EQ(offsets.size(), 2u);
  const Bytes& road = records[2];
  ASSERT_EQ(platform::GetBE16(road.data()), 0x4354);
  const std::uint16_t nodes = platform::GetBE16(road.data() + 20);
  ASSERT_EQ(nodes, 3);
  int edges = 0;
  for (std::uint16_t n = 0; n < nodes; ++n) {
    // A node takes ten bytes from offset 28 on: x and y with four bytes each, then the offset of
    // its edge list.
    const std::uint16_t list = platform::GetBE16(road.data() + 28 + 10 * n + 8);
    const geoPoint at{platform::GetBE32(road.data() + 28 + 10 * n), platform::GetBE32(road.data() + 32 + 10 * n)};
    // The second byte of the list is the edge count. Edges of eight bytes follow, each starting
    // with the index of the target node and then the reference to the line item.
    for (int e = 0; e < road[list + 1]; ++e) {
      const std::uint8_t* edge = road.data() + list + 2 + 8 * e;
      const std::uint16_t target = platform::GetBE16(edge);
      ASSERT_LT(target, nodes);
      const geoPoint to{platform::GetBE32(road.data() + 28 + 10 * target),
                        platform::GetBE32(road.data() + 32 + 10 * target)};
      // Elm St runs along y = 4, Oak St along x = 6.
      const bool alongElm = at.y == P(0, 4).y && to.y == P(0, 4).y;
      const std::uint16_t reference = platform::GetBE16(edge + 2);
      // Masking bit 0 leaves the item's offset. The node (6, 4) lies on both streets, so the
      // street is told from both ends of the edge.
      EXPECT_EQ(reference & 0xFFFE, alongElm ? offsets["Elm St"] : offsets["Oak St"]);
      // Bit 0: the edge runs against the line's points (from its last point).
      const bool forward = alongElm ? to.x < at.x : to.y < at.y;
      EXPECT_EQ(reference & 1, forward ? 0 : 1);
      ++edges;
    }
  }
  // Each of the two roads is listed at both of its end nodes.
  EXPECT_EQ(edges, 4);
}

}  // namespace
