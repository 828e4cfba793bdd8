// Real cuts into the first map serializer: West Oakland at levels 10 and 12
// and Liechtenstein at level 12, each read back by read_vmap.py (a decoder
// written from the formats) against a recording of the primitives the
// serializer received in the same cut; and the grid's cells over a
// selection exported through RunVectorExport, whose records must lie inside
// them.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "export/cutter.h"
#include "export/harness.h"
#include "export/palmserializer.h"
#include "export/selectiongrid.h"
#include "host/host_object.h"
#include "vmaptestutil.h"

namespace {

using namespace vmaptest;

// What a primitive looked like when the serializer got it.
struct Seen {
  std::int32_t kind;
  std::uint32_t classCode;
  // One of "single", "open", "next" or "last": whether the primitive stood alone or where it came
  // in a run handed over in several calls.
  std::string call;
  std::vector<std::string> names;
  std::string label;
  // The whole chain for lines and areas, a single point for the other kinds.
  std::vector<geoPoint> points;
  std::uint32_t c21, c22;
};

// The strings and points in prims are owned copies, so they outlive the pick records, which only
// point to theirs.
struct SeenPiece {
  _subtile_region_info piece;
  std::vector<Seen> prims;
};

// Hands every call on to a PalmSerializer and records the second pass's
// primitives of every committed piece.
class RecordingTee : public CDSerializer {
 public:
  // Takes ownership of the inner serializer; the destructor deletes it, so the caller must not.
  explicit RecordingTee(PalmSerializer* inner) : inner_(inner) {}
  ~RecordingTee() override { delete inner_; }
  std::vector<SeenPiece> committed;

  bool Open(const char* path, CFile* file, const char* tag) override { return inner_->Open(path, file, tag); }
  bool OpenForTiles(const std::uint32_t* t, std::int32_t n, const char* target, const char* tag) override {
    return inner_->OpenForTiles(t, n, target, tag);
  }
  bool OpenForTilesSecondary(const std::uint32_t* t, std::int32_t n, const char* target, const char* tag) override {
    return inner_->OpenForTilesSecondary(t, n, target, tag);
  }
  void SetArea(const geoRect& a, std::int32_t level) override { inner_->SetArea(a, level); }
  void BeginPiece(const _subtile_region_info& piece) override {
    // Starting afresh here also drops the primitives of a piece that was discarded, as
    // DiscardPiece itself leaves current_ alone.
    current_ = SeenPiece{piece, {}};
    inner_->BeginPiece(piece);
  }
  bool MorePasses() override { return inner_->MorePasses(); }
  void BeginPass() override { inner_->BeginPass(); }
  void AddFeature(const pkallData* r, std::int32_t single) override {
    // Noted before the call goes on, so the pass is judged by the inner serializer's state before
    // it handles this primitive.
    Note(*r, single ? "single" : "open");
    inner_->AddFeature(r, single);
  }
  void AddFeatureNext(const pkallData* r) override {
    Note(*r, "next");
    inner_->AddFeatureNext(r);
  }
  void AddFeatureLast(const pkallData* r) override {
    Note(*r, "last");
    inner_->AddFeatureLast(r);
  }
  void EndPass() override { inner_->EndPass(); }
  std::int32_t GetPieceStatus() override { return inner_->GetPieceStatus(); }
  void DiscardPiece() override { inner_->DiscardPiece(); }
  void CommitPiece() override {
    // Only here does a piece enter the recording, so the recording holds the same pieces, in the
    // same order, as the inner serializer was told to commit.
    committed.push_back(current_);
    inner_->CommitPiece();
  }
  void EndCut() override { inner_->EndCut(); }
  std::int32_t Finish() override { return inner_->Finish(); }
  const char* GetName() override { return inner_->GetName(); }
  std::int32_t Own20() override { return inner_->Own20(); }
  void SetDescriptor(const void* d, std::int32_t n) override { inner_->SetDescriptor(d, n); }
  void SetColourDepth(std::int32_t bits) override { inner_->SetColourDepth(bits); }
  PalmSerializer& inner() { return *inner_; }

 private:
  void Note(const pkallData& r, const char* call) {
    // Areas are handed over in the first pass as well as the second. Without this test they would
    // be recorded twice and would not match the records written.
    if (inner_->GetDiagnosticValue() != PalmSerializer::kFeaturePass) return;
    // The label is read for texts alone, and a null label becomes an empty string, because
    // building a std::string from a null pointer is undefined.
    Seen s{r.kind, r.classCode, call, vmap::NamesOf(r), r.kind == kSymText && r.label ? r.label : "", {}, 0, 0};
    if (r.kind == kSymLine || r.kind == kSymArea) s.points.assign(r.points, r.points + r.pointCount);
    else s.points = {r.point};
    s.c21 = vmap::MainColourOf(r);
    s.c22 = vmap::SecondColourOf(r);
    current_.prims.push_back(std::move(s));
  }
  PalmSerializer* inner_;
  SeenPiece current_;
};

std::string Json(const std::string& s) {
  std::string out = "\"";
  // The unsigned type matters: as a signed char, a high byte would be negative, pass the test for
  // control characters and print with extra digits.
  for (unsigned char c : s) {
    // Only the backslash is added here; the character itself is appended by the last branch below.
    if (c == '"' || c == '\\') out += '\\';
    if (c < 0x20 || c >= 0x80) {
      char u[8];
      std::snprintf(u, sizeof u, "\\u%04x", c);
      out += u;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

void WriteRecording(const std::vector<SeenPiece>& pieces, const std::filesystem::path& path) {
  // The stream is closed when the function returns, so the file is complete before the decoder, a
  // separate process, opens it.
  std::ofstream o(path);
  o << "{\"pieces\": [";
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const auto& p = pieces[i].piece;
    // The rectangle is written x first, unlike the header of a vector record, which stores y1
    // before x1.
    o << (i ? "," : "") << "\n{\"level\": " << p.level << ", \"row\": " << p.row << ", \"column\": " << p.column
      << ", \"rect\": [" << p.x1 << "," << p.y1 << "," << p.x2 << "," << p.y2 << "], \"prims\": [";
    for (std::size_t k = 0; k < pieces[i].prims.size(); ++k) {
      const Seen& s = pieces[i].prims[k];
      // The call word goes out without Json because Note receives nothing but fixed plain words.
      o << (k ? "," : "") << "{\"kind\": " << s.kind << ", \"class\": " << s.classCode << ", \"call\": \"" << s.call
        << "\", \"c21\": " << s.c21 << ", \"c22\": " << s.c22 << ", \"label\": " << Json(s.label) << ", \"names\": [";
      for (std::size_t n = 0; n < s.names.size(); ++n) o << (n ? "," : "") << Json(s.names[n]);
      o << "], \"points\": [";
      for (std::size_t n = 0; n < s.points.size(); ++n) o << (n ? "," : "") << "[" << s.points[n].x << "," << s.points[n].y << "]";
      o << "]}";
    }
    o << "]}";
  }
  o << "]}\n";
}

// Runs the decoder; its output goes into the test's log.
int Decode(const std::filesystem::path& pdb, const std::string& options) {
  // The command goes through the shell, so options must already be quoted where they hold
  // characters special to it. Error output is merged in to reach the log too.
  const std::string cmd = std::string(QARN_PYTHON) + " " + QARN_READ_VMAP + " " + pdb.string() + " " + options + " 2>&1";
  FILE* pipe = popen(cmd.c_str(), "r");
  if (pipe == nullptr) return -1;
  char line[512];
  while (std::fgets(line, sizeof line, pipe)) std::printf("  read_vmap: %s", line);
  const int status = pclose(pipe);
  // The exit code has a meaning only after a normal exit. A decoder killed by a signal gives -1,
  // which the tests cannot mistake for success.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct RealCase {
  const char* extract;
  std::vector<std::int32_t> levels;
  std::int32_t magnification;  // from level 12; 0: the level
  const char* expectGroup;     // a postal group the host names, or null
};

class RealData : public ::testing::TestWithParam<RealCase> {
 protected:
  // Points the desktop root at a temporary folder before the test body runs, so "C:\\real.pdb"
  // ends up in root_.C() and goes away with the fixture.
  DesktopRoot root_;
};

TEST_P(RealData, TheDecoderReadsEveryRecordAsTheRecordingSawIt) {
  if (std::string(QARN_PYTHON).empty()) GTEST_SKIP() << "no Python";
  const RealCase& c = GetParam();
  host::HostObject host((root_.path() / "conn").string());
  std::string error;
  ASSERT_TRUE(host.AddExtract(std::string(QARN_OSM_DATA) + "/" + c.extract, {}, &error)) << error;
  const geoRect area = host.map().NextSource(nullptr)->store().bounds;
  auto* palm = new PalmSerializer();
  palm->ConnectProgress(&host);
  // The tee now owns palm. It must itself stay alive until its recording has been written, after
  // the cutter has finished.
  auto* tee = new RecordingTee(palm);
  CDCutter cutter(0);
  ASSERT_TRUE(cutter.AddSerializer(tee, &host.map(), false));
  CFile file;
  ASSERT_TRUE(file.Open("C:\\real.pdb", CFile::modeCreate | CFile::modeReadWrite));
  ASSERT_TRUE(cutter.OpenSerializer("PalmSerializer", "C:\\real.pdb", &file));
  // West Oakland as the export cuts a single area, at the streets'
  // magnification from level 12; Liechtenstein (six times the pieces, each
  // far fuller at 14) at the level's own.
  for (std::int32_t level : c.levels) {
    // The magnification applies from level 12 only: West Oakland passes 0 at level 10 and 14 at
    // level 12, Liechtenstein 0 at its single level.
    ASSERT_TRUE(cutter.CutArea(&area, level, "Made with OSM data", nullptr, nullptr, level >= 12 ? c.magnification : 0));
  }
  std::int32_t written = 0;
  ASSERT_TRUE(cutter.FinishSerializer(&written));
  EXPECT_GT(written, 0);
  // Closed before the decoder reads the database from disk.
  file.Close();
  const auto recording = root_.path() / "real.json";
  WriteRecording(tee->committed, recording);
  // With no committed piece the comparison would have nothing to compare, and success would prove
  // nothing.
  ASSERT_FALSE(tee->committed.empty());
  std::string options = "--summary --recording " + recording.string();
  // Keeps the database and recording for a look by hand, as the temporary root is removed. The
  // folder must exist, or copy_file throws. Both cases use the same file names, so the later one
  // replaces the earlier.
  if (const char* keep = std::getenv("QARN_KEEP_VMAP")) {
    std::filesystem::copy_file(root_.C() / "real.pdb", std::filesystem::path(keep) / "real.pdb",
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::copy_file(recording, std::filesystem::path(keep) / "real.json",
                               std::filesystem::copy_options::overwrite_existing);
  }
  // The group is passed without quotes, so it must not contain spaces or shell characters.
  if (c.expectGroup) options += std::string(" --expect-group ") + c.expectGroup;
  EXPECT_EQ(Decode(root_.C() / "real.pdb", options), 0);
}

INSTANTIATE_TEST_SUITE_P(Extracts, RealData,
                         ::testing::Values(RealCase{"West-Oakland.osm.bz2", {10, 12}, 14, "CA,Oakland,94607"},
                                           RealCase{"liechtenstein-2013-08-03.osm.pbf", {12}, 0, nullptr}));

TEST(GridSelection, CellsBecomeTheExportAreasAndHoldEveryRecord) {
  if (std::string(QARN_PYTHON).empty()) GTEST_SKIP() << "no Python";
  DesktopRoot root;
  host::HostObject host((root.path() / "conn").string());
  std::string error;
  ASSERT_TRUE(host.AddExtract(std::string(QARN_OSM_DATA) + "/West-Oakland.osm.bz2", {}, &error)) << error;
  const geoRect bounds = host.map().NextSource(nullptr)->store().bounds;

  // The user's selection: a rectangle over the extract's middle, on a grid
  // of quarter minutes; its cells, asked for in rectangle mode, are the
  // areas the export cuts.
  SelectionGridDataConnection grid;
  ASSERT_TRUE(grid.SetSpacing(0.25));
  const std::uint32_t s = grid.Step();
  // Each bound is halved before the addition, because the sum of two 32-bit coordinates can
  // overflow: 0xA0000000 + 0xA2000000 does not fit, but the halves add up to 0xA1000000.
  const geoPoint mid{bounds.xmin / 2 + bounds.xmax / 2, bounds.ymin / 2 + bounds.ymax / 2};
  // The rectangle is 3 * s + 2 units wide and 2 * s + 2 high. Wherever the grid lines fall, it
  // holds at least two whole cells across and one down, which is why at least two cells are
  // demanded below.
  ASSERT_TRUE(grid.AddRect(geoRect{mid.x - 2 * s - 1, mid.y - s - 1, mid.x + s + 1, mid.y + s + 1}));
  geoPoint points[8];
  ztFeatureRecord result{};
  // The query writes every cell's corners into this one buffer, so the buffer has to outlive the
  // query.
  result.points = points;
  result.pointCapacity = 8;
  ztQuery query{};
  query.kind = 1;
  query.level = 12;
  query.rect = bounds;
  query.result = &result;
  ParameterSet params;
  int one = 1;
  params.AddParameter(SelectionGridDataConnection::kModeRect, &one);
  ASSERT_EQ(grid.BeginQuery(&query, 0, &params), 0);
  // Each cell's corners are copied out before the next item overwrites them. Points 0 and 2 are
  // opposite corners and serve as the minimum and maximum of the rectangle.
  std::vector<geoRect> cells;
  while (grid.NextItem(0) == 0) cells.push_back(geoRect{points[0].x, points[0].y, points[2].x, points[2].y});
  grid.EndQuery(0);
  ASSERT_GE(cells.size(), 2u);

  // The export of any product but the street map builds the first map
  // serializer itself, at version 2.0, connected to the host.
  const MapDescriptor descriptor = MakeMapDescriptor(1, 1, 0, mid, 12);
  VectorExport job;
  job.areas = cells;
  // One bit for each level; this selects level 12 alone.
  job.levelMask = 1u << 12;
  job.outputPath = "C:\\cells.pdb";
  // The job keeps only the address, so descriptor has to live until the export returns. Its bytes
  // are expected again as the tile file's header data.
  job.descriptor = &descriptor;
  job.areaInfo.deviceKind = 1;
  ExportComponent component;
  ASSERT_EQ(RunVectorExport(host, component, job), 0);
  EXPECT_NE(host.lineFlagSetting(), nullptr) << "the host was handed the road-word flag";
  // Builds a list such as "1,2,3,4;5,6,7,8;", with xmin, ymin, xmax and ymax for each cell.
  std::string inside;
  for (const geoRect& c : cells) {
    inside += std::to_string(c.xmin) + "," + std::to_string(c.ymin) + "," + std::to_string(c.xmax) + "," +
              std::to_string(c.ymax) + ";";
  }
  VMapFile v;
  // Success already shows that each vector record could be walked to exactly its stated size.
  ASSERT_TRUE(ReadVMap(ReadFile(root.C() / "cells.pdb"), &v, &error)) << error;
  EXPECT_EQ(v.pdb.type, 0x564D6170u) << "'VMap'";
  EXPECT_EQ(v.feso.headerData, std::vector<std::uint8_t>(descriptor.begin(), descriptor.end()));
  // An area may be cut into more than one piece, so the cell count is a lower limit.
  EXPECT_GE(v.records.size(), cells.size());
  for (const Record& r : v.records) EXPECT_EQ(r.version, 200);
  // The inner quotes are needed because the shell would otherwise end the command at the first
  // semicolon of the list.
  EXPECT_EQ(Decode(root.C() / "cells.pdb", "--summary --inside \"" + inside + "\""), 0);
}

}  // namespace
