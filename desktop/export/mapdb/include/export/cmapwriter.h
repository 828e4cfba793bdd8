// The vector map database ('CMap', creator 'Qarn') writer: record 0 (the
// map header) at open, one piece record ('VT') per committed piece, the
// directory and the header sections at finish, the road records copied
// from the road scratch database, and the end record 'NR'.
//
// The serializer drives it in this order:
//
//   Open                        record 0 reserved as 65535 bytes
//   SetArea                     per cut area and level
//     BeginPiece                the 32-byte piece header
//     (fill Groups(), ShapePoints())
//     LayOut                    counts, tables, group entries, items
//     PieceStatus               1: too big, DiscardPiece and cut again
//     CommitPiece / DiscardPiece
//   EndCut                      the area's directory entry
//   Finish                      directory, 'GS', road records, 'CT', 'NR'
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "export/cmapgroups.h"
#include "export/cmapitems.h"
#include "geo/point.h"

class CFile;
class CPalmDatabase;

namespace cmap {

inline constexpr std::uint16_t kFormatVersion = 352;
inline constexpr std::uint32_t kHeaderConstant = 3501;
inline constexpr std::uint16_t kRoadIndexVersion = 100;
inline constexpr std::uint32_t kRecord0Reserve = 65535;
inline constexpr std::uint32_t kPieceSizeLimit = 50000;
inline constexpr std::uint32_t kSecondsTo1904 = 2082844800u;

// One feature group of the piece being collected.
struct PieceGroup {
  std::string names[3];  // first, second, third name
  std::vector<std::unique_ptr<CollectedVectorInfo2>> items;  // lines and areas
  std::vector<std::unique_ptr<CollectedTextInfo2>> texts;
  std::uint16_t firstItem = 0, lastItem = 0, firstText = 0, lastText = 0;
};

struct WriterOptions {
  std::string mapName;                    // record 0's name and the key of the map kind
  std::vector<std::uint8_t> descriptor;   // the map descriptor block; empty when none
  bool roadSource = false;
  bool connectivity = false;
  bool memoryScratch = false;             // scratch stores in memory, not beside the output
};

// The file path (".pdb" added when the path holds no '.') and the database
// name (no folder, no extension) of an output path.
struct MapPaths {
  std::string file, name;
};
MapPaths MapFilePaths(const std::string& path);
// Record 0's byte 51: the map kind plus 0x10.
std::uint8_t MapKindByte(const std::string& mapName, bool roads);

// A directory entry (record 0) with its road record indices.
struct AreaEntry {
  geoRect box{};
  std::uint16_t level = 0;
  std::uint16_t first = 0, last = 0;
  std::uint16_t roadFirst = 1, roadLast = 1;
};

// The steps and stored shift of a piece: ((max - min) << shift) / 255 with
// shift = level - 1, or the largest smaller shift at which both fit 32 bits.
struct PieceSteps {
  std::uint32_t x = 0, y = 0;
  std::uint16_t shift = 0;
};
PieceSteps StepsOf(const geoRect& box, int level);

// The 32-byte piece header, background 0 and flags 1.
Bytes PieceHeaderBytes(const geoRect& box, int level);
// The piece body from offset 32: counts, tables, group entries (their name
// triples from `summary`), then the items (shape points only when stored).
// Gives each item its offset and each group its first and last. `body` is
// replaced; a buffer kept from an earlier piece saves zeroing room that is
// overwritten anyway. False, with nothing made, when the record would pass
// 65535 bytes. `itemBytes` receives the items' total size either way.
bool LayOutPiece(std::vector<PieceGroup>& groups, std::vector<std::unique_ptr<CollectedShapePointInfo2>>& shapePoints,
                 bool storeShapePoints, GroupSummary& summary, Bytes& body, std::size_t* itemBytes);

class CMapWriter {
 public:
  CMapWriter();
  ~CMapWriter();
  CMapWriter(const CMapWriter&) = delete;
  CMapWriter& operator=(const CMapWriter&) = delete;

  // Creates the database and writes record 0's header; false when one is
  // open or the scratch store cannot be made. A road scratch database is
  // kept with a road source or connectivity data.
  bool Open(const char* path, CFile* output, const WriterOptions& options);
  bool IsOpen() const { return db_ != nullptr; }

  bool SetArea(const geoRect& box, int level);
  // Adds the piece's record and writes its header; false when no database
  // is open or the database holds no more records (the writer has then
  // failed: PieceStatus answers 2 and Finish 0).
  bool BeginPiece(const geoRect& box, int level);
  const PieceGrid& Grid() const { return grid_; }
  std::vector<PieceGroup>& Groups() { return groups_; }
  std::vector<std::unique_ptr<CollectedShapePointInfo2>>& ShapePoints() { return shapePoints_; }
  void SetBackground(std::uint8_t colour) { background_ = colour; }
  void ClearPieceFlag() { pieceFlags_ &= static_cast<std::uint16_t>(~1u); }

  // Writes the piece body; false (nothing written) when no piece is begun,
  // or when the record would pass 65535 bytes (its offsets are 16 bits).
  bool LayOut();
  // 32 plus the sizes of the items written.
  std::uint32_t PieceSize() const { return pieceSize_; }
  // 2 when the writer failed (the piece has no record), 1 when the piece is
  // too big to keep, else 0.
  int PieceStatus() const {
    if (failed_) return 2;
    return (pieceSize_ > kPieceSizeLimit || tooBig_) ? 1 : 0;
  }
  bool Failed() const { return failed_; }
  bool CommitPiece();
  void DiscardPiece();
  void EndCut();
  // Returns Create's result: 1 written, 0 not (also when record 0's
  // directory and sections would pass 65535 bytes, or a record was refused
  // on the way). Closes the writer.
  int Finish();

  // The road scratch database (null without one): the road writer adds
  // its records here; Finish copies them after the pieces.
  CPalmDatabase* RoadScratch() { return roads_.get(); }
  GroupSummary& Summary() { return summary_; }
  int LastRecord() const { return lastRecord_; }
  const std::vector<AreaEntry>& Directory() const { return directory_; }

 private:
  void FreePiece();
  void Close();
  bool AddRecord(CPalmDatabase& db);

  std::unique_ptr<CPalmDatabase> db_;
  std::unique_ptr<CPalmDatabase> roads_;
  CFile* output_ = nullptr;
  WriterOptions options_;
  GroupSummary summary_;
  std::vector<AreaEntry> directory_;
  AreaEntry area_;
  int lastRecord_ = -1;

  bool inPiece_ = false;
  bool pieceRecord_ = false;  // the piece begun holds a record of its own
  bool tooBig_ = false;
  bool failed_ = false;       // a record was refused: the map cannot be written
  geoRect piece_{};
  PieceGrid grid_;
  std::uint32_t pieceStart_ = 0;
  std::uint32_t pieceSize_ = 0;
  std::uint8_t background_ = 0;
  std::uint16_t pieceFlags_ = 1;
  std::vector<PieceGroup> groups_;
  std::vector<std::unique_ptr<CollectedShapePointInfo2>> shapePoints_;
  Bytes body_;  // the piece body, kept from piece to piece
};

}  // namespace cmap
