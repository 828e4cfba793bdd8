// PalmSerializer2: the second map serializer. The cutter hands it the picked
// primitives of each piece; it sorts them into feature groups (the whole
// piece, postal areas, named areas), keeps lines, areas and labels as the
// items of a 'CMap' piece record, chains the pieces of each line, lists the
// ends of road lines for the road records, and writes the map through
// cmap::CMapWriter.
//
// Per piece (pass states): BeginPiece 1; BeginPass 2, the grouping pass over
// the areas; EndPass 3, the collecting pass over everything; EndPass 4, the
// piece laid out; then CommitPiece (road records at level 12 and up with a
// road source) or DiscardPiece. Finish links the road records, writes the
// file and answers its number of bytes (0 when no map was written).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "export/cmapitems.h"
#include "export/cmapwriter.h"
#include "export/roadrecords.h"
#include "export/serializer.h"
#include "handheld/exportareainfo.h"
#include "orbenth/orbenth.h"
#include "platform/gdi.h"
#include "ztfc/ztfc.h"

class CFile;
class ztDataConnection;

namespace host {
class HostObject;
}
namespace roads {
class DataEngin;
}

namespace cmapser {

inline constexpr char kSerializerName[] = "PalmSerializer2";
inline constexpr char kStreetMapName[] = "QarnHH Rareves";
inline constexpr int kPaletteSize = 225;

// The pass states (GetDiagnosticValue answers them).
enum PassState : std::int32_t { kIdle = 0, kPieceBegun = 1, kGrouping = 2, kCollecting = 3, kLaidOut = 4 };

// Feature group kinds.
enum GroupKind : int { kWholePiece = 0, kPostalArea = 1, kNamedArea = 2 };

// The road flags of a line's class (0x01 a road kept in every mode, 0x02
// kept out of postal areas, 0x04 in the whole piece only).
std::uint8_t RoadFlags(std::uint32_t classCode);

// The part of segment a-b inside the closed rectangle, computed in degrees:
// false when none; else the fractions t0 <= t1 of the segment at which it
// enters and leaves, and those points rounded to geoPoint units.
bool ClipSegment(geoPoint a, geoPoint b, const geoRect& r, double* t0, double* t1, geoPoint* enter, geoPoint* leave);

class PalmSerializer2 final : public CDSerializer {
 public:
  // The map name is record 0's name and picks the map kind.
  explicit PalmSerializer2(const char* mapName = kStreetMapName);
  ~PalmSerializer2() override;
  PalmSerializer2(const PalmSerializer2&) = delete;
  PalmSerializer2& operator=(const PalmSerializer2&) = delete;

  // The serializer interface, in slot order.
  bool Open(const char* path, CFile* file, const char* tag) override;
  bool OpenForTiles(const std::uint32_t* tiles, std::int32_t count, const char* target, const char* tag) override;
  bool OpenForTilesSecondary(const std::uint32_t*, std::int32_t, const char*, const char*) override { return false; }
  void SetArea(const geoRect& area, std::int32_t level) override;
  void BeginPiece(const _subtile_region_info& piece) override;
  bool MorePasses() override { return state_ != kIdle && state_ != kLaidOut; }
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
  const char* GetName() override { return kSerializerName; }
  std::int32_t Own20() override { return 0; }
  void SetDescriptor(const void* descriptor, std::int32_t length) override;
  void SetColourDepth(std::int32_t bits) override { depth_ = bits; }
  std::int32_t GetDiagnosticValue() override { return state_; }

  // The version (3.0 by default; lines are joined from 3.0 up).
  float GetVersion() const { return version_; }
  void SetVersion(float v) { version_ = v; }

  // The export component's set-up.
  // Keeps the host and hands its progress service the address of the
  // line-flag setting (request 10030); 0 when the host has no progress
  // service, else 1.
  int ConnectProgress(host::HostObject* host);
  void SetAreaInfo(const ExportAreaInfo& info);
  // The road features' source: road records are built from it.
  void SetRoadSource(ztDataConnection* source);
  // Opens the routing connectivity folder (a desktop path; a backslash is
  // added when it does not end in one) with the tile bits `value`; true
  // when it opened.
  bool SetConnectivityPath(const char* folder, std::int32_t value);

  // Tests, tools and the benchmark: keep both scratch stores in memory, and
  // the size limit of a road record's edge lists (for halving).
  void SetScratchInMemory(bool on) { memoryScratch_ = on; }
  void SetRoadRecordLimit(std::uint32_t bytes) { roadLimit_ = bytes; }

  // What tests look at.
  std::int32_t PassState() const { return state_; }
  int GroupMode() const { return groupMode_; }
  std::int32_t LineFlagSetting() const { return lineFlagSetting_; }
  const std::vector<roads::LineEndPoint>& LineEnds() const { return lineEnds_; }
  bool HasConnectivity() const { return reader_ != nullptr; }
  // The piece's groups as the grouping pass left them: kind and names.
  struct GroupView {
    int kind;
    std::string names[3];
    std::size_t contours;
  };
  std::vector<GroupView> Groups() const;
  cmap::CMapWriter* Writer() { return writer_.get(); }

 private:
  // A feature group beside the writer's group of the same index: its kind,
  // outline, the items still open to secondary primitives and the joined
  // flag.
  struct GroupInfo {
    int kind = kWholePiece;
    geoPoly outline;
    std::vector<std::unique_ptr<cmap::CollectedVectorInfo2>> open;  // lines and areas
    std::vector<std::unique_ptr<cmap::CollectedTextInfo2>> openLabels;
    bool joined = false;
  };

  bool IsOpen() const { return writer_ && writer_->IsOpen(); }
  std::uint8_t Colour(std::uint32_t rgb) const;
  cmap::FeatureRules Rules() const;
  void FreePiece();

  // The grouping pass.
  void GroupArea(const pkallData& r);
  void NamePostalGroups();
  void PostalNames(const std::string& code, std::string* town, std::string* region) const;
  int AddGroup(int kind);
  bool GroupHolds(int group, geoPoint p) const;
  int FindGroup(geoPoint p, int first, int second, bool preferCurrent);

  // The collecting pass.
  void Collect(const pkallData& r, bool open);
  void CloseFeature();
  void AreaStep(const pkallData& r, const geoPoint* points, std::int32_t count, bool open);
  void LineStep(const pkallData& r, bool open);
  void LabelStep(const pkallData& r, bool open);
  void Secondary(const pkallData& r, bool open);
  void Keep(int group, std::unique_ptr<cmap::CollectedVectorInfo2> item, bool open);
  cmap::CollectedTextInfo2* ShareName(int group, cmap::CollectedVectorInfo2* owner,
                                      std::unique_ptr<cmap::CollectedTextInfo2> text);
  void NoteLineEnds(const pkallData& r, cmap::CollectedVectorInfo2* item);

  std::string mapName_;
  std::unique_ptr<cmap::CMapWriter> writer_;
  CFile* output_ = nullptr;
  std::string file_;  // the database file Open made
  host::HostObject* host_ = nullptr;
  std::unique_ptr<ExportAreaInfo> areaInfo_;
  const std::uint8_t* descriptor_ = nullptr;
  std::int32_t descriptorLength_ = 0;
  std::int32_t depth_ = 8;
  RGBQUAD palette_[256] = {};
  int paletteCount_ = 0;

  // The area and the piece.
  geoRect area_{0, 0, 0, 0};
  int areaLevel_ = 0;
  geoRect piece_{0, 0, 0, 0};
  int pieceLevel_ = 0;
  std::int32_t state_ = kIdle;
  int groupMode_ = 1;
  int currentGroup_ = 0;
  std::vector<GroupInfo> groups_;  // beside writer_->Groups()
  std::vector<roads::LineEndPoint> lineEnds_;
  std::int32_t primaryType_ = 0;   // the type of the feature's first primitive

  // Roads.
  ztDataConnection* roadSource_ = nullptr;
  std::unique_ptr<roads::DataEngin> reader_;
  std::uint32_t roadLimit_ = roads::kRecordLimit;

  float version_ = 3.0f;
  std::int32_t lineFlagSetting_ = 1;
  ztFilter areaFilter_ = 0;
  bool memoryScratch_ = false;
};

}  // namespace cmapser
