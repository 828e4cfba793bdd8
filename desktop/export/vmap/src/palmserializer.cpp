// The first map serializer: pieces, groups, areas and texts, the database.
// Lines are cut in palmlines.cpp.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "export/cmapwriter.h"
#include "export/colour.h"
#include "export/vmapattr.h"
#include "handheld/palmdatabase.h"
#include "host/host_object.h"
#include "palmserializer_internal.h"
#include "platform/classlib/file.h"
#include "ztfc/ztfc.h"

using vmap::CollectedPolyInfo;
using vmap::CollectedTextInfo;
using vmap::CollectedVectorInfo;

namespace {

constexpr int kCutterMode = 3;              // the mode in which the raster cutter adds images
constexpr std::uint32_t kStreamGrowth = 1024;
constexpr std::uint32_t kCopyChunk = 65536;
// Up to this many bits per pixel a raster carries a colour table; PutRaster copies none for deeper
// ones.
constexpr int kPaletteDepth = 8;

// The offsets of the header fields filled in at commit.
constexpr std::size_t kSizeAt = 27;
// The offsets follow from the order of writes in BeginPiece: the size at 27 takes 4 bytes, the two
// steps 8 and the shift 2, so 27 + 14 = 41. Move them together with those writes.
constexpr std::size_t kBackgroundAt = 41;
constexpr std::size_t kFlagsAt = 42;

// The length is a single byte, so a name over 255 bytes would wrap it and shift all that follows;
// names come in already cut, by NamesOf or Cut255.
void WriteName(platform::ByteWriter& out, const std::string& s) {
  out.U8(static_cast<std::uint8_t>(s.size()));
  out.Bytes(s.data(), s.size());
}

std::string Cut255(const std::string& s) { return s.substr(0, vmap::kMaxText); }

}  // namespace

namespace vmap {

// "maps.v2/north.city.pdb" keeps its file name and gives the name "north.city", while
// "maps.v2/town" becomes the file "maps.v2/town.pdb" with the name "town".
VMapPaths VMapFilePaths(const std::string& path) {
  const std::size_t slash = path.find_last_of("\\/");
  const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t dot = path.find('.', nameStart);
  VMapPaths p;
  p.file = dot == std::string::npos ? path + ".pdb" : path;
  const std::size_t lastDot = path.find_last_of('.');
  // The last dot of the whole path may belong to a folder; it ends the name only when it lies at
  // or after the name's start.
  const std::size_t nameEnd = lastDot != std::string::npos && lastDot >= nameStart ? lastDot : path.size();
  p.name = path.substr(nameStart, nameEnd - nameStart);
  return p;
}

}  // namespace vmap

PalmSerializer::PalmSerializer(float version) : version_(version) {
  // The palette the colours are matched against at depth 8.
  paletteCount_ = BuildHandheldPalette(palette_);
}

PalmSerializer::~PalmSerializer() { Drop(); }

bool PalmSerializer::ConnectProgress(host::HostObject* host) {
  // Kept even when the progress service is missing, because AddAreaGroup asks the same host for
  // towns and regions. The host is borrowed and must outlive its use here.
  host_ = host;
  if (host == nullptr) return false;
  auto* progress = static_cast<host::HostProgress*>(host->QueryService(host::kIidProgress));
  if (progress == nullptr) return false;
  // The service gets the address of the member, not its value. AddLine reads the flag afresh for
  // each line, so a change applies from the next line on.
  progress->Request(host::kRequestLineFlag, &roadWordFlag_);
  return true;
}

void PalmSerializer::SetAreaInfo(const ExportAreaInfo& info) { areaInfo_ = std::make_unique<ExportAreaInfo>(info); }

// The bytes reach the cutter in OpenDatabase, so a descriptor set after opening counts for the
// next database. A null pointer or a length of 0 or less clears it.
void PalmSerializer::SetDescriptor(const void* descriptor, std::int32_t length) {
  descriptor_.clear();
  if (descriptor != nullptr && length > 0) {
    const auto* b = static_cast<const std::uint8_t*>(descriptor);
    descriptor_.assign(b, b + length);
  }
}

// The context points into this object and holds the rectangle of the current piece, so make a new
// one per call rather than keeping it. The colour cache behind it lasts from piece to piece until
// SetColourDepth empties it.
vmap::RecordContext PalmSerializer::Context() {
  vmap::RecordContext c;
  c.piece = rect_;
  c.colourDepth = colourDepth_;
  c.palette = palette_;
  c.paletteCount = paletteCount_;
  c.known = &colours_;
  return c;
}

// --- Opening and finishing ---------------------------------------------------

bool PalmSerializer::Open(const char* path, CFile* file, const char*) {
  // An open database makes this call fail and stays untouched, whereas OpenForTiles drops it and
  // starts again.
  if (db_ || path == nullptr) return false;
  return OpenDatabase(path, file);
}

bool PalmSerializer::OpenForTiles(const std::uint32_t*, std::int32_t, const char* target, const char*) {
  Drop();
  if (target == nullptr) return false;
  return OpenDatabase(target, nullptr);
}

bool PalmSerializer::OpenDatabase(const char* path, CFile* file) {
  const vmap::VMapPaths paths = vmap::VMapFilePaths(path);
  db_ = std::make_unique<CPalmDatabase>(paths.file.c_str(), paths.name.c_str(), vmap::kTypeVMap,
                                        vmap::kCreatorZTAP, 1);
  if (!db_->IsOpen()) {
    db_.reset();
    return false;
  }
  stream_ = std::make_unique<CMemFile>(kStreamGrowth);
  // The cutter works on a bare pointer to stream_, so the stream is made first and must go last;
  // Drop and the order of the members both keep to this.
  cutter_ = std::make_unique<raster::FesoRasterCutter>();
  // Without its working file the cutter has no tile stream to take the
  // records: the database could never be written.
  if (cutter_->OpenOnStream(stream_.get(), kCutterMode, raster::FesoRasterCutter::kRecordKey) != 0 ||
      cutter_->GetTileStream() == nullptr) {
    Drop();
    return false;
  }
  cutter_->SetBigEndian(1);
  if (!descriptor_.empty()) {
    cutter_->SetHeaderData(descriptor_.data(), static_cast<std::uint32_t>(descriptor_.size()));
  }
  cutter_->SetCompressionHook(raster::CompressTileHook, this);
  // Only held for Finish, which passes it to the database's Create. Drop forgets the pointer
  // without closing the file.
  output_ = file;
  state_ = kIdle;
  return true;
}

// Can be called in any state, also twice, since each step copes with what is already gone. The
// area record, descriptor, palette and host stay for the next opening.
void PalmSerializer::Drop() {
  FreeGroups();
  record_ = platform::ByteWriter();
  state_ = kIdle;
  rasters_.clear();
  if (cutter_) {
    // An unfinished cutter leaves its working file behind.
    const std::string working = cutter_->WorkingPath();
    // The path was copied out first, because the cutter that knows it has to be gone before its
    // file is removed.
    cutter_.reset();
    if (!working.empty()) {
      try {
        CFile::Remove(working.c_str());
      } catch (const CFileException&) {
        // Already gone.
      }
    }
  }
  stream_.reset();
  db_.reset();
  output_ = nullptr;
}

// Needs areaInfo_ and cutter_ to be set; Finish checks both before it calls.
int PalmSerializer::AddImage(const Raster& r) {
  const ExportAreaInfo& a = *areaInfo_;
  return cutter_->AddImage(a.level, a.detail, static_cast<std::uint16_t>(a.tag), r.rect, r.width, r.height,
                           static_cast<std::uint16_t>(a.tileWidth), static_cast<std::uint16_t>(a.tileHeight),
                           r.bits, r.pixels.data(), a.compression, r.palette.empty() ? nullptr : r.palette.data(),
                           nullptr, 0, 1, r.tilesBottomUp);
}

std::int32_t PalmSerializer::Finish() {
  if (!db_) return 0;
  // The rasters come after every vector record: the tile file lays out the
  // data of its sections one after the other, so a raster between two
  // pieces' records would move every later record.
  if (areaInfo_) {
    CMemFile* tiles = cutter_->GetTileStream();
    tiles->Seek(0, CFile::end);
    for (const Raster& r : rasters_) AddImage(r);
  }
  rasters_.clear();
  if (cutter_->Close() != 0) {
    Drop();
    return 0;
  }
  // Released here after a successful Close so that Drop below finds no cutter and does not go
  // looking for a working file to remove.
  cutter_.reset();
  const auto length = static_cast<std::uint32_t>(stream_->GetLength());
  std::int32_t result = 0;
  if (length > 0) {
    // A stream of 150000 bytes goes over in reads of 65536, 65536 and 18928 bytes; the next read
    // returns 0 and ends the loop.
    std::vector<std::uint8_t> chunk(std::min(length, kCopyChunk));
    stream_->SeekToBegin();
    for (UINT n; (n = stream_->Read(chunk.data(), static_cast<UINT>(chunk.size()))) > 0;) db_->Write(chunk.data(), n);
    // A database that was not written is no length to report.
    if (db_->Create(output_) == 1) result = static_cast<std::int32_t>(length);
  }
  Drop();
  return result;
}

// --- Pieces --------------------------------------------------------------------

void PalmSerializer::FreeGroups() { groups_.clear(); }

void PalmSerializer::BeginPiece(const _subtile_region_info& piece) {
  if (!db_) return;
  FreeGroups();
  piece_ = piece;
  rect_ = geoRect{piece.x1, piece.y1, piece.x2, piece.y2};
  // Above level 9 postal areas form groups beside the places; at other levels AddAreaGroup passes
  // them over, and AddLine drops lines without certain road bits.
  mode_ = piece.level > 9 ? 1 : 3;
  background_ = 0;
  // Bit 0 stays set until a primitive of kind 6 or 7 arrives in the feature pass.
  pieceFlags_ = 1;
  runFirstKind_ = 0;
  const cmap::PieceSteps steps = cmap::StepsOf(rect_, piece.level);
  record_ = platform::ByteWriter();
  record_.BE32(piece.y1);
  record_.BE32(piece.x1);
  record_.BE32(piece.y2);
  record_.BE32(piece.x2);
  record_.U8(static_cast<std::uint8_t>(piece.level));
  record_.BE32(piece.row);
  record_.BE32(piece.column);
  record_.BE16(version_ >= 3.0f ? 300 : 200);
  // The size, the background and the piece flags are placeholders that CommitPiece overwrites in
  // place, so their widths here must match the patches there.
  record_.BE32(0);  // size
  record_.BE32(steps.x);
  record_.BE32(steps.y);
  record_.BE16(steps.shift);
  record_.U8(0);    // background
  record_.BE16(1);  // piece flags
  record_.BE32(0);
  state_ = kHeader;
}

// Moves a new piece into the area pass and leaves a feature pass as it is. From any other state
// the piece goes idle, which makes MorePasses answer false.
void PalmSerializer::BeginPass() {
  if (state_ == kHeader) {
    auto piece = std::make_unique<Group>();
    const geoPoint corners[4] = {{rect_.xmin, rect_.ymin}, {rect_.xmax, rect_.ymin}, {rect_.xmax, rect_.ymax},
                                 {rect_.xmin, rect_.ymax}};
    piece->polygon.importContour(corners, 4);
    // The piece's own group has to be the first one, because GroupOf returns index 0 for a point
    // that no other group holds.
    groups_.push_back(std::move(piece));
    state_ = kAreaPass;
  } else if (state_ != kFeaturePass) {
    state_ = kIdle;
  }
}

// The area pass only builds groups, and the feature pass sorts records into them, so the host must
// deliver the piece's primitives once for each pass.
void PalmSerializer::AddFeature(const pkallData* r, std::int32_t single) {
  if (!db_ || r == nullptr) return;
  if (state_ == kAreaPass) {
    if (r->kind == kSymArea) AddAreaGroup(*r);
    return;
  }
  if (state_ != kFeaturePass) return;
  // A new first primitive ends the run before it, even if no AddFeatureLast came; otherwise the
  // old records would be extended by the new run.
  CloseOpenRecords();
  runFirstKind_ = r->kind;
  // A primitive that stands alone goes straight to the finished records, where a later line can be
  // joined to it.
  const bool open = single == 0;
  switch (r->kind) {
    case kSymLine: AddLine(*r, open); break;
    case kSymArea: AddArea(*r, open); break;
    case kSymPoint:
    case kSymPoint2:
    case kSymText: AddText(*r, open); break;
    case kSymSkipped6:
    case kSymSkipped7: pieceFlags_ &= static_cast<std::uint16_t>(~1u); break;
    default: break;
  }
}

// Further primitives are ignored during the area pass, so only the first of a run can found or
// enlarge a group.
void PalmSerializer::AddFeatureNext(const pkallData* r) {
  if (db_ && r != nullptr && state_ == kFeaturePass) Extend(*r, false);
}

void PalmSerializer::AddFeatureLast(const pkallData* r) {
  if (db_ && r != nullptr && state_ == kFeaturePass) Extend(*r, true);
}

void PalmSerializer::EndPass() {
  if (state_ == kAreaPass) {
    EndAreaPass();
  } else if (state_ == kFeaturePass) {
    // Only finished records are written below, so those still open have to be moved over first.
    CloseOpenRecords();
    state_ = kDone;
    for (auto& g : groups_) {
      // Counted from the start of the piece record. A group without features still gets an offset,
      // the place where the next group's features begin, with a count of 0.
      g->dataOffset = static_cast<std::uint32_t>(record_.size());
      for (auto& rec : g->finished) {
        rec->Write(record_);
        ++g->featureCount;
      }
      g->finished.clear();
    }
  }
}

void PalmSerializer::DiscardPiece() {
  FreeGroups();
  record_ = platform::ByteWriter();
  state_ = kIdle;
}

void PalmSerializer::CommitPiece() {
  if (!db_ || state_ == kIdle) return;
  // A commit before the passes are through still writes a whole record.
  while (state_ != kDone && state_ != kIdle) {
    // Straight after BeginPiece this runs BeginPass, EndPass and EndPass, taking the state from
    // header through area and feature pass to done, and yields a record whose groups hold no
    // features.
    if (state_ == kHeader) BeginPass();
    else EndPass();
  }
  if (state_ == kIdle) return;
  for (const auto& g : groups_) {
    record_.PatchBE16(g->entryAt, static_cast<std::uint16_t>(g->featureCount));
    record_.PatchBE32(g->entryAt + 2, g->dataOffset);
  }
  // The size covers the whole record, its 48 header bytes included, and is taken after the last
  // byte was appended.
  const auto size = static_cast<std::uint32_t>(record_.size());
  record_.PatchBE32(kSizeAt, size);
  record_.PatchBE16(kFlagsAt, pieceFlags_);
  record_.bytes()[kBackgroundAt] = background_;
  CMemFile* tiles = cutter_->GetTileStream();
  tiles->Seek(0, CFile::end);
  // The record's bytes are put at the end of the tile stream directly; the cutter is then told
  // their size and rectangle to enter them as one cell.
  tiles->Write(record_.bytes().data(), size);
  cutter_->AddSingleCellRecord(piece_.level, 0, rect_, size);
  DiscardPiece();
}

// --- Groups (the first pass) -------------------------------------------------

void PalmSerializer::AddAreaGroup(const pkallData& r) {
  const std::uint32_t c = r.classCode;
  int type;
  if (c >= vmap::kPlaceFirst && c <= vmap::kPlaceLast) type = Group::kPlace;
  else if (mode_ == 1 && c >= vmap::kPostalFirst && c <= vmap::kPostalLast) type = Group::kPostal;
  else return;
  const std::vector<std::string> names = vmap::NamesOf(r);
  if (names.empty() || r.points == nullptr || r.pointCount <= 0) return;
  const std::string& name = names.front();
  // The three name slots are region, town and code: a place is known by slot 0, a postal area by
  // slot 2.
  const int nameSlot = type == Group::kPlace ? 0 : 2;
  for (auto& g : groups_) {
    if (g->type == type && g->names[nameSlot] == name) {
      // Areas of one type and name share a group, so a town made of three separate areas ends up
      // as one group with the rings of all three.
      g->polygon.importContour(r.points, r.pointCount);
      return;
    }
  }
  auto g = std::make_unique<Group>();
  g->type = type;
  g->polygon.importContour(r.points, r.pointCount);
  g->names[nameSlot] = name;
  if (type == Group::kPostal && host_ != nullptr) {
    // Town and region of the code, from the host; a failed look-up leaves
    // them empty.
    auto* postal = static_cast<host::HostPostal*>(host_->QueryService(host::kIidPostal));
    auto* region = static_cast<host::HostRegion*>(host_->QueryService(host::kIidRegion));
    std::string town, state;
    std::uint32_t key = 0;
    // The code is looked up as a number, so "02139" asks for 2139, while the group keeps the text
    // with its zero.
    if (postal != nullptr && postal->TownOfZip(static_cast<std::int32_t>(std::strtol(name.c_str(), nullptr, 10)),
                                               &town, &key) == 0) {
      g->names[1] = Cut255(town);
      // The region is found by the key that the town look-up filled in, so it is tried only after
      // that one succeeded.
      if (region != nullptr && region->RegionOf(key, "US", &state) == 0) g->names[0] = Cut255(state);
    }
  }
  groups_.push_back(std::move(g));
}

void PalmSerializer::EndAreaPass() {
  if (mode_ == 1) {
    // Postal areas without a region take the name of the place they lie in.
    std::vector<const Group*> places;
    // These are bare pointers into groups_, valid because the list is not changed until the erase
    // after this block.
    for (const auto& g : groups_) {
      if (g->type == Group::kPlace) places.push_back(g.get());
    }
    for (auto& g : groups_) {
      if (g->type != Group::kPostal || !g->names[0].empty() || places.empty()) continue;
      // With a single place there is nothing to choose, so its name is taken without testing any
      // point.
      if (places.size() == 1) {
        g->names[0] = places.front()->names[0];
        continue;
      }
      for (const geoContour& ring : g->polygon.contours) {
        for (const geoPoint& p : ring.points) {
          const Group* holder = nullptr;
          int holders = 0;
          for (const Group* place : places) {
            if (place->polygon.pointInsidePoly(p)) {
              holder = place;
              ++holders;
            }
          }
          // Only a point inside exactly one place decides, and a later one overrides an earlier
          // one: points in A alone, in A and B, then in B alone give B. If no point decides, the
          // region stays empty.
          if (holders == 1) g->names[0] = holder->names[0];
        }
      }
    }
  }
  // Has to come before the directory is written, since the group count, the entries and the
  // indices GroupOf returns are fixed from then on.
  std::erase_if(groups_, [](const std::unique_ptr<Group>& g) { return g->polygon.contourCount() == 0; });
  // The directory: its entries are filled in at commit.
  record_.BE16(static_cast<std::uint16_t>(groups_.size()));
  // Each entry takes 6 bytes after the count at 48: three groups have theirs at 50, 56 and 62, and
  // the names start at 68. An empty name still takes its length byte.
  for (auto& g : groups_) {
    g->entryAt = record_.size();
    record_.BE16(0);
    record_.BE32(0);
  }
  for (const auto& g : groups_) {
    for (const std::string& n : g->names) WriteName(record_, n);
  }
  state_ = groups_.empty() ? kDone : kFeaturePass;
}

// Where areas of one type overlap, the one that arrived first wins. The list must not be empty,
// because the fallback is index 0; callers check that.
std::size_t PalmSerializer::GroupOf(const geoPoint& p, int preferred, int second) const {
  for (int type : {preferred, second}) {
    for (std::size_t i = 0; i < groups_.size(); ++i) {
      if (groups_[i]->type == type && groups_[i]->polygon.pointInsidePoly(p)) return i;
    }
  }
  return 0;
}

// --- Features (the second pass) -----------------------------------------------

void PalmSerializer::Keep(std::size_t group, std::unique_ptr<CollectedVectorInfo> record, bool open) {
  // The flag must agree with the list the record goes to: Extend visits the open list, EndPass
  // writes the finished one.
  record->open = open;
  (open ? groups_[group]->open : groups_[group]->finished).push_back(std::move(record));
}

// Appends in order of arrival, which matters because AddLine tries to join a line to the last
// finished record of its group.
void PalmSerializer::CloseOpenRecords() {
  for (auto& g : groups_) {
    for (auto& rec : g->open) {
      rec->open = false;
      g->finished.push_back(std::move(rec));
    }
    g->open.clear();
  }
}

void PalmSerializer::AddArea(const pkallData& r, bool open) {
  if (r.points == nullptr || r.pointCount <= 0) return;
  const vmap::RecordContext c = Context();
  // The background colour is that of the land area the piece lies in,
  // whether or not the area itself is written.
  if (fcInFamily(r.classCode, vmap::kFamilyBackground)) background_ = c.Colour(vmap::MainColourOf(r));
  const std::uint16_t kindWord = VMapKindWord(r.classCode);
  if (kindWord == 0 || groups_.empty()) return;
  geoPoly area;
  area.importContour(r.points, r.pointCount);
  geoPoly clipped;
  clipPolyToRect(&area, &rect_, &clipped);
  // Clipping can split one area into several rings; each becomes a record of its own and may go to
  // a different group.
  for (const geoContour& ring : clipped.contours) {
    // Two points or fewer enclose nothing.
    if (ring.points.size() <= 2) continue;
    auto rec = std::make_unique<CollectedPolyInfo>();
    rec->Fill(r, c);
    rec->secondColour = c.Colour(vmap::SecondColourOf(r));
    rec->flags = kindWord;
    rec->points.reserve(ring.points.size());
    // In a piece from x 1000 to 2020, x 1510 gives 510 * 255 / 1020 = 127.5, which rounds to 128.
    for (const geoPoint& p : ring.points) rec->points.push_back(vmap::GridPoint{c.GridX(p.x), c.GridY(p.y)});
    // The ring's first point alone picks the group. Only places are asked for, even at levels with
    // postal groups; outside them the ring goes to the piece.
    Keep(GroupOf(ring.points.front(), Group::kPlace, Group::kPlace), std::move(rec), open);
  }
}

void PalmSerializer::AddText(const pkallData& r, bool open) {
  const vmap::RecordContext c = Context();
  // Labels may lie outside the piece and are then clamped to its edge on the grid. Other texts and
  // points must lie inside, where the edges count as inside, so one on a shared edge is kept by
  // both pieces.
  if (!fcInFamily(r.classCode, vmap::kFamilyLabels) && !c.Inside(r.point)) return;
  if (groups_.empty()) return;
  const int preferred = mode_ == 1 ? Group::kPostal : Group::kPlace;
  const int second = mode_ == 1 ? Group::kPlace : Group::kPiece;
  auto rec = std::make_unique<CollectedTextInfo>();
  rec->Fill(r, c);
  Keep(GroupOf(r.point, preferred, second), std::move(rec), open);
}

void PalmSerializer::Extend(const pkallData& r, bool last) {
  // Further areas, and further texts with names, are also records of their
  // own when their class has a kind word.
  if (VMapKindWord(r.classCode) != 0) {
    if (r.kind == kSymArea && !(runFirstKind_ == kSymText && fcInFamily(r.classCode, vmap::kFamilyLabels))) {
      // Added as closed, so that the loop below does not extend the new record with the very
      // primitive it was made from.
      AddArea(r, false);
    } else if (r.kind == kSymText && r.textCount > 0) {
      AddText(r, false);
    }
  }
  const vmap::RecordContext c = Context();
  for (auto& g : groups_) {
    // A record whose Extend returns false is removed here and so never gets written; the others
    // stay open unless this was the run's last primitive.
    std::erase_if(g->open, [&](std::unique_ptr<CollectedVectorInfo>& rec) {
      if (!rec->Extend(r, c, runFirstKind_)) return true;
      rec->open = !last;
      return false;
    });
  }
  if (last) CloseOpenRecords();
}

// --- Rasters -------------------------------------------------------------------

bool PalmSerializer::GetRasterFormat(const char** palette, std::int32_t* bits) {
  if (!areaInfo_ || !cutter_) return false;
  // The pointer leads into the area record kept here and lasts until SetAreaInfo replaces it.
  if (palette) *palette = areaInfo_->levelList;
  if (bits) *bits = static_cast<std::int32_t>(areaInfo_->bitDepth);
  // Asking for the format also adds the raster section to the cutter, even when the answer below
  // is false.
  cutter_->AddSection(raster::FesoRasterCutter::kRasterKey);
  return areaInfo_->levelList[0] != '\0' && areaInfo_->bitDepth >= 1 && areaInfo_->bitDepth <= 64;
}

// Copies pixels and palette, so the caller's buffers are free again on return; the image waits in
// memory until Finish adds it.
bool PalmSerializer::PutRaster(const BITMAPINFO* info, const void* bits, const geoRect& area) {
  if (!areaInfo_ || info == nullptr || bits == nullptr || !cutter_) return false;
  const BITMAPINFOHEADER& h = info->bmiHeader;
  if (h.biWidth <= 0 || h.biHeight == 0 || h.biBitCount <= 0 || h.biBitCount > 32) return false;
  Raster r;
  r.rect = area;
  r.width = static_cast<std::uint32_t>(h.biWidth);
  // A negative height marks a bitmap stored from the top row down. It is negated in 64 bits
  // because the lowest 32-bit value has no positive counterpart.
  r.height = static_cast<std::uint32_t>(h.biHeight < 0 ? -static_cast<std::int64_t>(h.biHeight) : h.biHeight);
  r.bits = h.biBitCount;
  // Bitmap rows are padded to 4 bytes: 5 pixels of 24 bits are 120 bits, and (120 + 31) / 32 * 4
  // gives 16 bytes per row.
  const std::size_t size = (static_cast<std::size_t>(r.bits) * r.width + 31) / 32 * 4 * r.height;
  const auto* b = static_cast<const std::uint8_t*>(bits);
  r.pixels.assign(b, b + size);
  if (r.bits <= kPaletteDepth) {
    // The full table is read whatever the header says about colours used, so the caller must
    // supply 2^bits entries: 16 at 4 bits, stored as 48 bytes in the order red, green, blue.
    const std::size_t entries = std::size_t{1} << r.bits;
    r.palette.reserve(3 * entries);
    for (std::size_t i = 0; i < entries; ++i) {
      r.palette.push_back(info->bmiColors[i].rgbRed);
      r.palette.push_back(info->bmiColors[i].rgbGreen);
      r.palette.push_back(info->bmiColors[i].rgbBlue);
    }
  }
  const bool palmOs = areaInfo_->deviceKind == kDevicePalmOS;
  // The handheld shows bit 0 white: a mask whose entry 0 is black is inverted.
  if (palmOs && r.bits == 1 && r.palette[0] == 0 && r.palette[1] == 0 && r.palette[2] == 0) {
    for (std::uint8_t& byte : r.pixels) byte = static_cast<std::uint8_t>(~byte);
  }
  r.tilesBottomUp = palmOs ? 0 : 1;
  rasters_.push_back(std::move(r));
  return true;
}
