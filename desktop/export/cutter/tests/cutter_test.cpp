/*
 * Checks the cutter against a host map filled from map extracts, with a recorder in place of a
 * real serializer. The fixture's Load has to run first: it adds the extract, registers and opens
 * the recorder and takes the area from the source's bounds. The fixture's tests then cut that area
 * and read back the recorder's calls and pieces, the progress log and the state of the host. The
 * registry tests at the end build their own cutter, as they need entries or an area that Load does
 * not give.
 */
#include "export/cutter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>

#include "host/host_object.h"
#include "orbenth/orbenth.h"
#include "platform/classlib/file.h"
#include "testing/recordserializer.h"
#include "testing/tempdir.h"

namespace {

using testing_support::RecordingSerializer;

const std::string kData = QARN_OSM_DATA;

// Handed to the cutter as the callback's context. With recorder set, endCutsSeen has one entry for
// each call, so index i is the same call in both lists.
struct ProgressLog {
  std::vector<std::pair<int, int>> calls;
  int cancelAt = -1;  // cancel at this call (0-based), never when -1
  RecordingSerializer* recorder = nullptr;
  std::vector<std::size_t> endCutsSeen;
};

// Answers false on the call whose index is cancelAt: with 1, the second call makes size 2, and 2 -
// 1 matches. An index is never -1, so that value never cancels.
bool Progress(std::int32_t done, std::int32_t total, void* context) {
  auto* log = static_cast<ProgressLog*>(context);
  log->calls.emplace_back(done, total);
  if (log->recorder) log->endCutsSeen.push_back(log->recorder->Count("EndCut"));
  return static_cast<int>(log->calls.size()) - 1 != log->cancelAt;
}

// A cutter over the host fed by one extract, with a recorder opened.
class Cut : public ::testing::Test {
 protected:
  // Ends with the recorder open, as CutArea needs. cutter_ owns and deletes the recorder, while
  // the map stays with host_, hence the false.
  void Load(const std::string& extract) {
    std::string error;
    ASSERT_TRUE(host_.AddExtract(kData + "/" + extract, {}, &error)) << error;
    recorder_ = new RecordingSerializer();
    ASSERT_TRUE(cutter_.AddSerializer(recorder_, &host_.map(), false));
    ASSERT_TRUE(cutter_.OpenSerializer("Recorder", "C:\\out.pdb", &file_));
    area_ = host_.map().NextSource(nullptr)->store().bounds;
  }
  std::vector<const testing_support::RecordedPrimitive*> InPiece(std::size_t piece, std::uint32_t classCode) {
    std::vector<const testing_support::RecordedPrimitive*> out;
    for (const auto& p : recorder_->pieces.at(piece).primitives) {
      if (p.classCode == classCode) out.push_back(&p);
    }
    return out;
  }
  // The order matters: host_ builds its path from dir_, and cutter_ is destroyed before the host
  // whose map it points to.
  testing_support::TempDir dir_;
  host::HostObject host_{(dir_.path() / "conn").string()};
  CDCutter cutter_{0};
  RecordingSerializer* recorder_ = nullptr;
  CFile file_;
  geoRect area_{};
};

// Level 12 is drawn at magnification 14; the recorded SetArea 12 shows that the serializer is told
// the level. The test follows the calls from Open to EndCut, then the pieces, the runs, the
// progress and the messages.
TEST_F(Cut, CallSequenceOfOneLevelOverWestOakland) {
  Load("West-Oakland.osm.bz2");
  ProgressLog log;
  log.recorder = recorder_;
  ASSERT_TRUE(cutter_.CutArea(&area_, 12, "Made with OSM data", Progress, &log, 14));
  const auto& calls = recorder_->calls;
  ASSERT_GE(calls.size(), 4u);
  EXPECT_EQ(calls[0], "Open C:\\out.pdb CDCutter");
  EXPECT_EQ(calls[1], "SetArea 12");
  EXPECT_EQ(calls.back(), "EndCut");
  EXPECT_EQ(recorder_->Count("Finish"), 0u);  // only the named cut finishes
  ASSERT_FALSE(recorder_->pieces.empty());
  // Every piece: begun, two passes, a status, committed; clipped to the area.
  EXPECT_EQ(recorder_->Count("BeginPiece"), recorder_->pieces.size());
  EXPECT_EQ(recorder_->Count("CommitPiece"), recorder_->pieces.size());
  EXPECT_EQ(recorder_->Count("BeginPass"), 2 * recorder_->pieces.size());
  std::map<std::pair<std::uint32_t, std::uint32_t>, std::uint32_t> lastNumber;
  double covered = 0;
  for (const auto& piece : recorder_->pieces) {
    const auto& r = piece.record;
    EXPECT_EQ(r.kind, 5);
    EXPECT_EQ(r.level, 12);
    EXPECT_GE(r.x1, area_.xmin);
    EXPECT_LE(r.x2, area_.xmax);
    EXPECT_GE(r.y1, area_.ymin);
    EXPECT_LE(r.y2, area_.ymax);
    EXPECT_LT(r.x1, r.x2);
    EXPECT_LT(r.y1, r.y2);
    // Piece numbers count up within a tile.
    auto key = std::make_pair(r.row, r.column);
    if (lastNumber.count(key)) {
      EXPECT_EQ(r.number & 0xFF, lastNumber[key] + 1);
    }
    lastNumber[key] = r.number & 0xFF;
    const geoRect g{r.x1, r.y1, r.x2, r.y2};
    covered += geoArea(&g, GEO_UNIT_AREA_KM2);
    // The first pass hands on areas only.
    for (const auto& p : piece.primitives) {
      if (p.pass == 0) {
        EXPECT_EQ(p.kind, kSymArea);
      }
    }
  }
  // Pieces that overlapped or left a gap would make the sum differ from the whole area.
  EXPECT_NEAR(covered, geoArea(&area_, GEO_UNIT_AREA_KM2), 1e-6);
  // Runs: a road's line opens, its casing closes (West Oakland's roads carry
  // no shields, but its bus routes' refs are not roads); an area's fill and
  // outline likewise.
  std::size_t roads = 0;
  // Looks at pass 1 only, because pass 0 carries no lines. An opened run must go on with a further
  // or a last primitive.
  for (const auto& piece : recorder_->pieces) {
    const auto& prims = piece.primitives;
    for (std::size_t i = 0; i + 1 < prims.size(); ++i) {
      if (prims[i].pass == 1 && prims[i].kind == kSymLine && prims[i].call == "AddFeature(0)") {
        ++roads;
        EXPECT_TRUE(prims[i + 1].call == "AddFeatureLast" || prims[i + 1].call == "AddFeatureNext");
      }
    }
  }
  // Makes sure the loop above met at least one run, or it would prove nothing.
  EXPECT_GT(roads, 0u);
  // Progress: from (0, 100) up, below 100 until EndCut, then (100, 100).
  ASSERT_GE(log.calls.size(), 2u);
  EXPECT_EQ(log.calls.front(), std::make_pair(0, 100));
  EXPECT_EQ(log.calls.back(), std::make_pair(100, 100));
  for (std::size_t i = 1; i < log.calls.size(); ++i) {
    EXPECT_GE(log.calls[i].first, log.calls[i - 1].first);
    // No EndCut seen yet means that the cut is still running, where CutTile caps the figure at 99.
    if (log.endCutsSeen[i] == 0) {
      EXPECT_LT(log.calls[i].first, 100);
    }
  }
  // symMessage 6 with 1 before and 0 after, full data before every draw.
  const auto& messages = symMessages(host_.map().GetSymContext());
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0].value, 1);
  EXPECT_EQ(messages[1].value, 0);
  EXPECT_EQ(symFullDataCalls(host_.map().GetSymContext()).size(), recorder_->pieces.size());
}

// The notice is placed by pixels, so a higher magnification moves it closer to the corner on the
// ground. It is looked for by its class, which PickPasses gives to it.
TEST_F(Cut, ShieldedRoadRunsAndTheNoticeOnce) {
  Load("west-oakland-extra.osm");
  // At magnification 17 the notice, 200 pixels west of the area's corner,
  // lies inside the area.
  ASSERT_TRUE(cutter_.CutArea(&area_, 12, "Notice text", nullptr, nullptr, 17));
  std::size_t notices = 0, shieldRuns = 0;

  for (const auto& piece : recorder_->pieces) {
    const auto& prims = piece.primitives;
    for (std::size_t i = 0; i < prims.size(); ++i) {
      if (prims[i].classCode == CDCutter::kNoticeClass) {
        ++notices;
        EXPECT_EQ(prims[i].pass, 1);
        EXPECT_EQ(prims[i].label, "Notice text");
        EXPECT_EQ(prims[i].call, "AddFeature(1)");
      }
      // The motorway with its ref: line AddFeature(0), casing AddFeatureNext,
      // shield AddFeatureLast.
      if (prims[i].classCode == 0x11070430 && prims[i].call == "AddFeature(0)" && i + 2 < prims.size()) {
        EXPECT_EQ(prims[i + 1].call, "AddFeatureNext");
        EXPECT_EQ(prims[i + 2].call, "AddFeatureLast");
        EXPECT_EQ(prims[i + 2].kind, kSymText);
        ++shieldRuns;
      }
    }
  }
  // One, though there are two passes over each piece: the first pass leaves the notice out, and
  // only one piece holds its point.
  EXPECT_EQ(notices, 1u);
  EXPECT_GE(shieldRuns, 1u);
}

TEST_F(Cut, FilteredClassesAndTheExcludedSourceNeverArrive) {
  Load("west-oakland-extra.osm");
  cutter_.AddFilter(0x11841000);  // the lakes' family
  cutter_.AddFilter(0);           // ignored
  ASSERT_TRUE(cutter_.CutArea(&area_, 12, nullptr, nullptr, nullptr, 0));
  for (const auto& piece : recorder_->pieces) {
    // Shifting by 12 bits drops the low three hex digits, so the whole family 0x11841000 to
    // 0x11841FFF is tested.
    for (const auto& p : piece.primitives) EXPECT_NE(p.classCode >> 12, 0x11841u);
  }
  // A second source marked excluded: none of its primitives reach the
  // serializer, the first source's still do.
  auto store = std::make_shared<host::FeatureStore>(host_.map().NextSource(nullptr)->store());
  // Both flags are needed: PrepareSources passes over a source without the replaceable bit before
  // it looks at 0x200.
  host::HostSource excluded(store, 9, host::HostSource::kUsageReplaceable | 0x200);
  excluded.Set("ZTS.DataDriver.Vect.IndexFile", kData + "/west-oakland-extra.osm");
  // With this parameter present the source is switched, not swapped, so it keeps number 9, the one
  // the cutter excludes.
  excluded.Set("ZTS.DataDriver.Vect.ReturnAddresses", "no");
  host_.map().AddSource(&excluded);
  recorder_->pieces.clear();
  ASSERT_TRUE(cutter_.CutArea(&area_, 12, nullptr, nullptr, nullptr, 0));
  EXPECT_EQ(cutter_.ExcludedSourceNumber(), 9);
  std::set<int> sources;
  for (const auto& piece : recorder_->pieces) {
    for (const auto& p : piece.primitives) sources.insert(static_cast<std::int16_t>(p.id1 >> 16));
  }
  EXPECT_EQ(sources, (std::set<int>{1}));
  // excluded is a local object and has to leave the map before it is destroyed.
  host_.map().RemoveSource(&excluded);
}

TEST_F(Cut, ReplaceableSourcesAreSwappedForTheCutAndPutBack) {
  host::RegisterHostDrivers();
  Load("west-oakland-extra.osm");
  // A source that does not return addresses is replaced by one the driver
  // makes from its index file; the host's own (with ReturnAddresses) is set
  // to "yes" for the cut and back to "no" after.
  host::HostSource* own = host_.map().NextSource(nullptr);
  auto store = std::make_shared<host::FeatureStore>(own->store());
  // Without ReturnAddresses this source takes the path in PrepareSources that has the driver make
  // a new one.
  host::HostSource replaceable(store, 5);
  replaceable.Set("ZTS.DataDriver.Vect.IndexFile", kData + "/west-oakland-extra.osm");
  replaceable.Set("ZTS.DataDriver.Vect.MagmapMode", "2");
  // With the host's own source out, any primitive that arrives must come from the replacement.
  host_.map().RemoveSource(own);
  host_.map().AddSource(&replaceable);
  const geoPoint center = host_.map().GetCenter();
  const int magnification = host_.map().GetMagnification();
  // PrepareSources writes its own display value for the cut; finding 3 afterwards shows that it
  // was put back.
  host_.map().SetDisplayValue(3);
  ASSERT_TRUE(cutter_.CutArea(&area_, 12, nullptr, nullptr, nullptr, 0));
  std::set<int> sources;
  for (const auto& piece : recorder_->pieces) {
    for (const auto& p : piece.primitives) sources.insert(static_cast<std::int16_t>(p.id1 >> 16));
  }
  ASSERT_EQ(sources.size(), 1u);
  EXPECT_GE(*sources.begin(), 100);  // the driver's source
  // Afterwards: the old source is back, the created one gone, the view as before.
  EXPECT_EQ(host_.map().NextSource(nullptr), &replaceable);
  EXPECT_EQ(host_.map().NextDataSource(&replaceable), nullptr);
  EXPECT_EQ(host_.map().GetCenter(), center);
  EXPECT_EQ(host_.map().GetMagnification(), magnification);
  EXPECT_EQ(host_.map().GetDisplayValue(), 3);
  // replaceable is local, so it must come out before it is destroyed; own goes back to the host.
  host_.map().RemoveSource(&replaceable);
  host_.map().AddSource(own);
}

// Halving, on the dense grid with a limit no quarter tile meets.
TEST_F(Cut, PiecesTooBigAreHalvedAndCutNext) {
  Load("dense-grid.osm");
  recorder_->limit = 6000;
  ASSERT_TRUE(cutter_.CutArea(&area_, 12, nullptr, nullptr, nullptr, 14));
  const auto& pieces = recorder_->pieces;
  std::size_t discarded = 0;
  double committed = 0;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const auto& p = pieces[i].record;
    if (pieces[i].end == "commit") {
      const geoRect g{p.x1, p.y1, p.x2, p.y2};
      committed += geoArea(&g, GEO_UNIT_AREA_KM2);
      continue;
    }
    ++discarded;
    // The halves come next, west before east or north before south, and keep
    // the tile's words.
    ASSERT_LT(i + 1, pieces.size());
    const auto& a = pieces[i + 1].record;
    EXPECT_EQ(a.row, p.row);
    EXPECT_EQ(a.column, p.column);
    EXPECT_EQ(a.level, p.level);
    EXPECT_EQ(a.kind, p.kind);
    EXPECT_EQ(a.x1, p.x1);
    EXPECT_EQ(a.y1, p.y1);
    const double h = (256.0 - p.y1 / 8388608.0) - (256.0 - p.y2 / 8388608.0);
    const double w = (p.x2 / 8388608.0 - 256.0) - (p.x1 / 8388608.0 - 256.0);
    if (h <= w) {
      // The first half ends at the middle: edges 8 and 20 give 4 + 10 = 14.
      EXPECT_EQ(a.x2, (p.x1 >> 1) + (p.x2 >> 1));
      EXPECT_EQ(a.y2, p.y2);
    } else {
      EXPECT_EQ(a.y2, (p.y1 >> 1) + (p.y2 >> 1));
      EXPECT_EQ(a.x2, p.x2);
    }
  }
  EXPECT_GT(discarded, 0u);
  // The committed pieces tile the area exactly.
  EXPECT_NEAR(committed, geoArea(&area_, GEO_UNIT_AREA_KM2), 1e-6 * geoArea(&area_, GEO_UNIT_AREA_KM2));
}

// The status is 1 whatever the piece holds, so halving goes on down to a piece that cannot be
// divided. That ends the cut with an error text and without EndCut, and the host must still be
// restored.
TEST_F(Cut, AnItemThatNeverFitsEndsTheCutInsteadOfLooping) {
  Load("dense-grid.osm");
  recorder_->statusOverride = [](const testing_support::RecordedPiece&) { return 1; };
  const geoPoint center = host_.map().GetCenter();
  host_.map().SetDisplayValue(4);
  EXPECT_FALSE(cutter_.CutArea(&area_, 12, nullptr, nullptr, nullptr, 0));
  EXPECT_NE(cutter_.LastError().find("cannot be halved"), std::string::npos);
  EXPECT_EQ(recorder_->Count("EndCut"), 0u);
  EXPECT_EQ(host_.map().GetCenter(), center);
  EXPECT_EQ(host_.map().GetDisplayValue(), 4);
  EXPECT_EQ(symMessages(host_.map().GetSymContext()).back().value, 0);
}

// A full cut first counts the progress calls, then the cut is stopped at each one in between. The
// first call is left out because Cut ignores its answer, and so is the last, which comes after
// EndCut. With 6 calls, k runs from 1 to 4.
TEST_F(Cut, CancelAtEachPieceRestoresTheHost) {
  Load("west-oakland-extra.osm");
  ProgressLog full;
  ASSERT_TRUE(cutter_.CutArea(&area_, 12, nullptr, Progress, &full, 0));
  const std::size_t calls = full.calls.size();
  host_.map().SetDisplayValue(9);
  const geoPoint center = host_.map().GetCenter();
  for (std::size_t k = 1; k + 1 < calls; ++k) {
    // Cleared each round, so that the EndCut of the full cut is not counted.
    recorder_->calls.clear();
    ProgressLog log;
    log.cancelAt = static_cast<int>(k);
    EXPECT_FALSE(cutter_.CutArea(&area_, 12, nullptr, Progress, &log, 0)) << k;
    EXPECT_EQ(recorder_->Count("EndCut"), 0u);
    EXPECT_EQ(host_.map().GetCenter(), center);
    EXPECT_EQ(host_.map().GetDisplayValue(), 9);
    EXPECT_EQ(host_.map().NextSource(nullptr)->number(), 1);
    EXPECT_EQ(host_.map().NextDataSource(host_.map().NextSource(nullptr)), nullptr);
    EXPECT_EQ(symMessages(host_.map().GetSymContext()).back().value, 0);
    std::string addresses;
    host_.map().NextSource(nullptr)->Get("ZTS.DataDriver.Vect.ReturnAddresses", &addresses);
    EXPECT_EQ(addresses, "no");
  }
}

// The steps build on one another: the Finish counts go up from 0, and the last cut is refused
// because FinishSerializer has closed the recorder.
TEST_F(Cut, RefusalsAndTheNamedForms) {
  Load("west-oakland-extra.osm");
  EXPECT_FALSE(cutter_.CutArea(nullptr, 12, nullptr, nullptr, nullptr, 0));
  // No target value: the current serializer, no Finish, result -1; one: the
  // named path with Finish.
  std::int32_t result = 0;
  // An unknown name makes no difference here, since it is not looked up without a target.
  ASSERT_TRUE(cutter_.CutAreaNamed(&area_, 12, "Nobody", nullptr, &result, nullptr, nullptr, nullptr, 0));
  EXPECT_EQ(result, -1);
  EXPECT_EQ(recorder_->Count("Finish"), 0u);
  ASSERT_TRUE(cutter_.CutAreaNamed(&area_, 12, "Recorder", "C:\\tiles.pdb", &result, nullptr, nullptr, nullptr, 0));
  EXPECT_EQ(result, 7);
  EXPECT_EQ(recorder_->Count("OpenForTiles C:\\tiles.pdb CDCutter"), 1u);
  EXPECT_FALSE(recorder_->tiles.empty());
  EXPECT_EQ(recorder_->Count("Finish"), 1u);
  EXPECT_TRUE(cutter_.CutAreaNamedSecondary(&area_, 12, "Recorder", "C:\\second.pdb", nullptr, nullptr, 0));
  EXPECT_EQ(recorder_->Count("OpenForTilesSecondary"), 1u);
  EXPECT_FALSE(cutter_.CutAreaNamed(&area_, 12, "Nobody", "x", nullptr, nullptr, nullptr, nullptr, 0));
  EXPECT_FALSE(cutter_.CutAreaNamed(&area_, 12, nullptr, "x", nullptr, nullptr, nullptr, nullptr, 0));
  // A second open while one is open fails; finishing clears it.
  EXPECT_FALSE(cutter_.OpenSerializer("Recorder", "C:\\again.pdb", &file_));
  std::int32_t finished = 0;
  EXPECT_TRUE(cutter_.FinishSerializer(&finished));
  EXPECT_EQ(finished, 7);
  EXPECT_FALSE(cutter_.CutArea(&area_, 12, nullptr, nullptr, nullptr, 0));  // nothing open
}

TEST(CutterRegistry, SerializersByNameAndAFailedOpen) {
  CDCutter cutter(0);
  auto* a = new RecordingSerializer("A");
  auto* b = new RecordingSerializer("B");
  auto* c = new RecordingSerializer("C");
  EXPECT_TRUE(cutter.AddSerializer(a, nullptr, false));
  EXPECT_TRUE(cutter.AddSerializer(b, nullptr, false));
  EXPECT_TRUE(cutter.AddSerializer(c, nullptr, false));
  auto* again = new RecordingSerializer("B");
  // A refused serializer stays with the caller, so the test deletes it itself.
  EXPECT_FALSE(cutter.AddSerializer(again, nullptr, false));
  delete again;
  EXPECT_FALSE(cutter.AddSerializer(nullptr, nullptr, false));
  EXPECT_EQ(cutter.GetSerializer("B"), b);
  EXPECT_EQ(cutter.GetSerializer(""), nullptr);
  // New entries go to the front, so the list now reads C, B, A.
  EXPECT_TRUE(cutter.RemoveSerializer("C"));  // the head
  EXPECT_TRUE(cutter.RemoveSerializer("A"));  // an inner entry
  EXPECT_FALSE(cutter.RemoveSerializer("A"));
  EXPECT_FALSE(cutter.RemoveSerializer(nullptr));
  // Erasing its neighbours can move the entry for B, but not the serializer it points to.
  EXPECT_EQ(cutter.GetSerializer("B"), b);
  EXPECT_FALSE(cutter.SetDefaultMapView(nullptr));
  // A serializer whose Open fails leaves the cutter closed for another try.
  CFile file;
  b->openFails = true;
  EXPECT_FALSE(cutter.OpenSerializer("B", "C:\\x.pdb", &file));
  b->openFails = false;
  EXPECT_TRUE(cutter.OpenSerializer("B", "C:\\x.pdb", &file));
  EXPECT_FALSE(cutter.OpenSerializer("B", nullptr, &file));
}

TEST(CutterRegistry, AnAreaOfNoSurfaceNeverDividesByZero) {
  testing_support::TempDir dir;
  host::HostObject host((dir.path() / "c").string());
  std::string error;
  ASSERT_TRUE(host.AddExtract(kData + "/west-oakland-extra.osm", {}, &error)) << error;
  CDCutter cutter(0);
  auto* r = new RecordingSerializer();
  ASSERT_TRUE(cutter.AddSerializer(r, &host.map(), false));
  CFile file;
  ASSERT_TRUE(cutter.OpenSerializer("Recorder", "C:\\x", &file));
  // Both x edges are equal, so each quarter is empty after clamping and is skipped before any
  // drawing. The only progress calls are the two Cut makes itself, at 0 and at 100.
  const geoRect line{0x80000000u, 0x60000000u, 0x80000000u, 0x60001000u};
  ProgressLog log;
  EXPECT_TRUE(cutter.CutArea(&line, 12, nullptr, Progress, &log, 0));
  EXPECT_TRUE(r->pieces.empty());
  EXPECT_EQ(log.calls.back(), std::make_pair(100, 100));
}

}  // namespace
