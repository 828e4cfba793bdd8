// RecordingSerializer: a CDSerializer that writes nothing and remembers
// everything: one line per call, in order, and each piece with the
// primitives it was given. It asks for `passes` passes per piece and answers
// GetPieceStatus with 1 once the primitives of the current piece add up to
// more than `limit` bytes (8 per point, the texts, 16 a primitive), or with
// what `statusOverride` says when it is set.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "export/serializer.h"

namespace testing_support {

struct RecordedPrimitive {
  std::int32_t kind;
  std::uint32_t runFlags;
  std::uint32_t classCode;
  std::uint32_t id1, id2;
  std::string call;        // "AddFeature(1)", "AddFeature(0)", "AddFeatureNext", "AddFeatureLast"
  std::string label;       // a text primitive's text
  std::int32_t pass;       // 0 for the first pass of its piece
};

struct RecordedPiece {
  _subtile_region_info record;
  std::vector<RecordedPrimitive> primitives;
  std::string end;         // "commit" or "discard"
};

class RecordingSerializer : public CDSerializer {
 public:
  explicit RecordingSerializer(std::string name = "Recorder") : name_(std::move(name)) {}

  std::int32_t passes = 2;
  std::size_t limit = SIZE_MAX;
  std::function<std::int32_t(const RecordedPiece&)> statusOverride;
  bool openFails = false;
  std::int32_t finishResult = 7;
  // The raster format it answers (none while rasterPalette is empty), and
  // the last raster it was given: the information block and the bits.
  std::string rasterPalette;
  std::int32_t rasterBits = 8;
  std::vector<std::uint8_t> rasterInfo, rasterData;
  geoRect rasterArea{0, 0, 0, 0};

  std::vector<std::string> calls;
  std::vector<RecordedPiece> pieces;
  geoRect area{0, 0, 0, 0};
  std::vector<std::uint32_t> tiles;

  // Lines of `calls` that start with `prefix`.
  std::size_t Count(const std::string& prefix) const;

  bool Open(const char* path, CFile* file, const char* tag) override;
  bool OpenForTiles(const std::uint32_t* tiles, std::int32_t count, const char* target, const char* tag) override;
  bool OpenForTilesSecondary(const std::uint32_t* tiles, std::int32_t count, const char* target,
                             const char* tag) override;
  void SetArea(const geoRect& area, std::int32_t level) override;
  void BeginPiece(const _subtile_region_info& piece) override;
  bool MorePasses() override;
  void BeginPass() override;
  void AddFeature(const pkallData* record, std::int32_t single) override;
  void AddFeatureNext(const pkallData* record) override;
  void AddFeatureLast(const pkallData* record) override;
  void EndPass() override;
  std::int32_t GetPieceStatus() override;
  void DiscardPiece() override;
  void CommitPiece() override;
  void EndCut() override;
  std::int32_t Finish() override;
  const char* GetName() override { return name_.c_str(); }
  std::int32_t Own20() override { return 0; }
  void SetColourDepth(std::int32_t) override {}
  bool GetRasterFormat(const char** palette, std::int32_t* bits) override;
  bool PutRaster(const BITMAPINFO* info, const void* bits, const geoRect& area) override;

 private:
  void Add(const pkallData* r, const std::string& call);
  std::string name_;
  std::int32_t pass_ = 0;
  std::size_t bytes_ = 0;
};

}  // namespace testing_support
