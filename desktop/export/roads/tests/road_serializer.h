// A serializer that writes only the road network: each piece an empty piece
// record through CMapWriter, the piece's road records at its commit (level
// 12 and up, without line end points), the linking pass before finish. The
// chain tests cut real extracts into it until the vector map serializer
// takes its place.
#pragma once

#include <string>
#include <vector>

#include "export/cmapwriter.h"
#include "export/roadrecords.h"
#include "export/serializer.h"

namespace roads {

class RoadOnlySerializer final : public CDSerializer {
 public:
  // Either source may be null; the writer takes the features when given.
  RoadOnlySerializer(ztDataConnection* features, DataEngin* reader, std::uint32_t limit = kRecordLimit)
      : features_(features), reader_(reader), limit_(limit) {}

  bool Open(const char* path, CFile* file, const char* tag) override;
  bool OpenForTiles(const std::uint32_t*, std::int32_t, const char*, const char*) override { return false; }
  bool OpenForTilesSecondary(const std::uint32_t*, std::int32_t, const char*, const char*) override { return false; }
  void SetArea(const geoRect& area, std::int32_t level) override;
  void BeginPiece(const _subtile_region_info& piece) override;
  bool MorePasses() override { return false; }
  void BeginPass() override {}
  void AddFeature(const pkallData*, std::int32_t) override {}
  void AddFeatureNext(const pkallData*) override {}
  void AddFeatureLast(const pkallData*) override {}
  void EndPass() override {}
  std::int32_t GetPieceStatus() override { return 0; }
  void DiscardPiece() override { writer_.DiscardPiece(); }
  void CommitPiece() override;
  void EndCut() override { writer_.EndCut(); }
  std::int32_t Finish() override;
  const char* GetName() override { return "RoadOnly"; }
  std::int32_t Own20() override { return 0; }
  void SetColourDepth(std::int32_t) override {}

  // Every piece rectangle committed, with its level.
  struct Piece {
    geoRect rect;
    int level;
    bool roads;
  };
  const std::vector<Piece>& Pieces() const { return pieces_; }

 private:
  cmap::CMapWriter writer_;
  ztDataConnection* features_;
  DataEngin* reader_;
  std::uint32_t limit_;
  int level_ = 0;
  geoRect piece_{0, 0, 0, 0};
  std::vector<Piece> pieces_;
};

}  // namespace roads
