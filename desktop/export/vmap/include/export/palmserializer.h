// PalmSerializer: the first map serializer. It writes one handheld database
// of type 'VMap', creator 'ZTAP', whose content is one FESO tile stream (of
// the raster tile cutter, section key 4): one vector record per piece the
// cutter commits, and the raster images the cutter's snapshot hands it. The
// stream is built in memory and stored by CPalmDatabase in 64000-byte
// records when the serializer is finished.
//
// Vector record of a piece (big-endian; offsets from the record's start):
//    0 y1, 4 x1, 8 y2, 12 x2 (north, west, south, east)
//   16 level (u8), 17 row (u32), 21 column (u32), 25 version (u16: 200, or
//      300 from version 3.0), 27 record size (u32)
//   31 x step, 35 y step (u32): ((x2 - x1) << shift) / 255, with shift =
//      level - 1 or, for pieces so wide that a step would wrap 32 bits, the
//      largest smaller shift at which both fit; 39 that shift (u16)
//   41 background colour index (u8), 42 piece flags (u16), 44 four zeros
//   48 group count G (u16); per group a feature count (u16) and the offset
//      of its features (u32); per group its three names (length byte and
//      bytes each); then each group's feature records (export/vmaprecords.h).
// Points are bytes on a 255-step grid of the piece, x first.
//
// Groups: the piece itself (its rectangle; always first), and at levels
// above 9 the postal-code areas (0x118C0410-0x118C0412; names: region,
// town, code) and the place areas (0x118B0840-0x118B0845; name 1), at other
// levels only the place areas, each with the rings of all its areas of one
// name. Features go to the group whose area holds them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "export/rastercutter.h"
#include "export/serializer.h"
#include "export/vmaprecords.h"
#include "handheld/exportareainfo.h"
#include "orbenth/orbenth.h"
#include "platform/bytes.h"

class CFile;
class CMemFile;
class CPalmDatabase;

namespace host {
class HostObject;
}

namespace vmap {

inline constexpr std::uint32_t kTypeVMap = platform::FourCC("VMap");
inline constexpr std::uint32_t kCreatorZTAP = platform::FourCC("ZTAP");
// A piece whose record passes this many bytes is reported too big.
inline constexpr std::uint32_t kMaxPieceBytes = 50000;
inline constexpr std::uint32_t kRecordHeaderSize = 48;

// The database name and file of an output path: the name is the file name
// (after the last "\" or "/") without its extension; ".pdb" is appended to a
// file name that has no '.' (a '.' in a folder's name is no extension).
struct VMapPaths {
  std::string file;
  std::string name;
};
VMapPaths VMapFilePaths(const std::string& path);

}  // namespace vmap

class PalmSerializer : public CDSerializer {
 public:
  // Pass states.
  enum : std::int32_t { kIdle = 0, kHeader = 1, kAreaPass = 2, kFeaturePass = 3, kDone = 4 };

  // `version` 3.0 or more writes version word 300 and joins lines.
  explicit PalmSerializer(float version = 2.0f);
  ~PalmSerializer() override;
  PalmSerializer(const PalmSerializer&) = delete;
  PalmSerializer& operator=(const PalmSerializer&) = delete;

  // Keeps the host and hands its progress service (request 10030) the
  // address of the road-word flag. False when the host has no such service.
  bool ConnectProgress(host::HostObject* host);
  // A copy of the export's area record (raster format, tiles, compression).
  void SetAreaInfo(const ExportAreaInfo& info);
  float GetVersion() const { return version_; }
  void SetVersion(float version) { version_ = version; }
  std::int32_t RoadWordFlag() const { return roadWordFlag_; }

  // CDSerializer.
  bool Open(const char* path, CFile* file, const char* tag) override;
  bool OpenForTiles(const std::uint32_t* tiles, std::int32_t count, const char* target, const char* tag) override;
  bool OpenForTilesSecondary(const std::uint32_t*, std::int32_t, const char*, const char*) override { return false; }
  void SetArea(const geoRect&, std::int32_t) override {}
  void BeginPiece(const _subtile_region_info& piece) override;
  bool MorePasses() override { return state_ != kIdle && state_ != kDone; }
  void BeginPass() override;
  void AddFeature(const pkallData* record, std::int32_t single) override;
  void AddFeatureNext(const pkallData* record) override;
  void AddFeatureLast(const pkallData* record) override;
  void EndPass() override;
  // 1 once the record passes 50000 bytes, else 0.
  std::int32_t GetPieceStatus() override { return record_.size() > vmap::kMaxPieceBytes ? 1 : 0; }
  void DiscardPiece() override;
  void CommitPiece() override;
  void EndCut() override {}
  // Writes the database; the stream's length, or 0 when nothing was
  // written (nothing open, an empty stream, or the database not created).
  std::int32_t Finish() override;
  const char* GetName() override { return "PalmSerializer"; }
  std::int32_t Own20() override { return 0; }
  void SetDescriptor(const void* descriptor, std::int32_t length) override;
  void SetColourDepth(std::int32_t bits) override {
    colourDepth_ = bits;
    colours_.clear();
  }
  bool GetRasterFormat(const char** palette, std::int32_t* bits) override;
  bool GetRasterHeader(BITMAPINFO*) override { return false; }
  bool PutRaster(const BITMAPINFO* info, const void* bits, const geoRect& area) override;
  std::int32_t GetDiagnosticValue() override { return state_; }

 private:
  struct Group;
  struct Raster;

  bool OpenDatabase(const char* path, CFile* file);
  // Drops the database, the cutter and its working file, unwritten.
  void Drop();
  void FreeGroups();
  vmap::RecordContext Context();
  void AddAreaGroup(const pkallData& r);
  void EndAreaPass();
  void AddArea(const pkallData& r, bool open);
  void AddText(const pkallData& r, bool open);
  void AddLine(const pkallData& r, bool open);
  void Extend(const pkallData& r, bool last);
  // The group a point goes to: the first of the preferred type holding it,
  // else the first of the second type, else the piece.
  std::size_t GroupOf(const geoPoint& p, int preferred, int second) const;
  void CloseOpenRecords();
  void Keep(std::size_t group, std::unique_ptr<vmap::CollectedVectorInfo> record, bool open);
  int AddImage(const Raster& r);

  float version_;
  std::int32_t colourDepth_ = 8;
  std::int32_t roadWordFlag_ = 1;
  RGBQUAD palette_[256] = {};
  int paletteCount_ = 0;
  std::unordered_map<std::uint32_t, std::uint8_t> colours_;  // at the current depth
  host::HostObject* host_ = nullptr;
  std::unique_ptr<ExportAreaInfo> areaInfo_;
  std::vector<std::uint8_t> descriptor_;

  std::unique_ptr<CPalmDatabase> db_;
  CFile* output_ = nullptr;
  std::unique_ptr<CMemFile> stream_;
  std::unique_ptr<raster::FesoRasterCutter> cutter_;
  std::vector<Raster> rasters_;  // added after the last piece, see PutRaster

  // The piece under way.
  _subtile_region_info piece_{};
  geoRect rect_{};
  std::int32_t state_ = kIdle;
  int mode_ = 3;
  platform::ByteWriter record_;
  std::uint8_t background_ = 0;
  std::uint16_t pieceFlags_ = 1;
  std::int32_t runFirstKind_ = 0;
  std::vector<std::unique_ptr<Group>> groups_;
};
