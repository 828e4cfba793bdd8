/*
 * Drives the map writer so that pieces carry only road records. Each committed piece is laid out
 * first, then its roads go to the writer's scratch database, then the piece is committed. Finish
 * links the collected road records before the writer finishes.
 */
#include "road_serializer.h"

#include "handheld/palmdatabase.h"

namespace roads {

bool RoadOnlySerializer::Open(const char* path, CFile* file, const char* /*tag*/) {
  cmap::WriterOptions options;
  options.mapName = "Roads";
  options.roadSource = features_ != nullptr;
  options.connectivity = reader_ != nullptr;
  options.memoryScratch = true;
  return writer_.Open(path, file, options);
}

void RoadOnlySerializer::SetArea(const geoRect& area, std::int32_t level) {
  level_ = level;
  writer_.SetArea(area, level);
}

void RoadOnlySerializer::BeginPiece(const _subtile_region_info& piece) {
  piece_ = geoRect{piece.x1, piece.y1, piece.x2, piece.y2};
  writer_.BeginPiece(piece_, piece.level);
}

void RoadOnlySerializer::CommitPiece() {
  writer_.LayOut();
  bool written = false;
  if (level_ >= 12 && writer_.RoadScratch()) {
    RoadPiece p;
    p.rect = piece_;
    p.level = level_;
    // Read after LayOut, so the road record can name the piece record it belongs to.
    p.pieceRecord = static_cast<std::uint16_t>(writer_.LastRecord());
    p.features = features_;
    p.reader = reader_;
    p.limit = limit_;
    written = WriteRoadRecord(writer_.RoadScratch(), p);
  }
  pieces_.push_back(Piece{piece_, level_, written});
  writer_.CommitPiece();
}

std::int32_t RoadOnlySerializer::Finish() {
  if (CPalmDatabase* scratch = writer_.RoadScratch()) {
    const int count = static_cast<int>(scratch->GetRecordCount());
    std::vector<int> levels(static_cast<std::size_t>(count), 0);
    // Linking joins only records of equal level, so each directory entry's level is spread over
    // its road records; a last record of 0xFFFF is skipped.
    for (const cmap::AreaEntry& e : writer_.Directory()) {
      for (int r = e.roadFirst; r <= e.roadLast && r < count && e.roadLast != 0xFFFF; ++r)
        levels[static_cast<std::size_t>(r)] = e.level;
    }
    LinkRoadRecords(scratch, 0, count, static_cast<std::uint16_t>(writer_.LastRecord() + 1), levels);
  }
  return writer_.Finish();
}

}  // namespace roads
