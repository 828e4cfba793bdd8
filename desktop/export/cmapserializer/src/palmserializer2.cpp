// PalmSerializer2: opening, pieces and passes, the grouping pass, colours,
// committing and finishing. The collecting pass is in collect.cpp.
#include "export/palmserializer2.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "export/colour.h"
#include "export/dataengin.h"
#include "export/vmapattr.h"
#include "handheld/palmdatabase.h"
#include "host/host_object.h"

namespace cmapser {
namespace {

// The area classes whose areas are kept (the rest are drawn by the host but
// have no use on the handheld).
constexpr std::uint32_t kAreaClasses[] = {0x11840000, 0x118A1400, 0x118A0800, 0x118A1000,
                                          0x118A1C00, 0x11860800, 0x11830800, 0x11831400,
                                          0x118D0400, 0x11864400, 0x40000000};

// Applies to every name the groups hold. GroupArea compares names after the cut, so two texts that
// differ only past byte 255 land in one group.
constexpr std::size_t kMaxName = 255;

// The first of a feature's texts, cut at 255 bytes; empty without one.
std::string FirstText(const pkallData& r) {
  if (r.textCount <= 0 || r.texts == nullptr) return {};
  std::string s(r.texts);
  if (s.size() > kMaxName) s.resize(kMaxName);
  return s;
}

std::string Cut(std::string s) {
  if (s.size() > kMaxName) s.resize(kMaxName);
  return s;
}

}  // namespace

// The palette and the area filter are made once here and serve every map this object writes. A
// null name becomes an empty one, since std::string can't be built from a null pointer.
PalmSerializer2::PalmSerializer2(const char* mapName) : mapName_(mapName ? mapName : "") {
  paletteCount_ = BuildHandheldPalette(palette_);
  areaFilter_ = FilterCreate(1);
  for (std::uint32_t c : kAreaClasses) FilterAdd(areaFilter_, c);
}

PalmSerializer2::~PalmSerializer2() {
  FilterDestroy(areaFilter_);
  FreePiece();
}

// --- Opening -----------------------------------------------------------------

bool PalmSerializer2::Open(const char* path, CFile* file, const char* /*tag*/) {
  // A second Open is refused while a map is open. The road source, connectivity reader, descriptor
  // and scratch choice reach the writer only through the options filled below, so their setters
  // have to run before this call.
  if (IsOpen() || path == nullptr) return false;
  cmap::WriterOptions o;
  o.mapName = mapName_;
  if (descriptor_ && descriptorLength_ > 0)
    o.descriptor.assign(descriptor_, descriptor_ + descriptorLength_);
  o.roadSource = roadSource_ != nullptr;
  o.connectivity = reader_ != nullptr;
  o.memoryScratch = memoryScratch_;
  writer_ = std::make_unique<cmap::CMapWriter>();
  // On failure the writer is dropped again and the object stays closed, with output_, file_ and
  // state_ as they were.
  if (!writer_->Open(path, file, o)) {
    writer_.reset();
    return false;
  }
  output_ = file;
  // Kept for Finish, which reopens the file by this path to measure it when the caller passed no
  // CFile.
  file_ = cmap::MapFilePaths(path).file;
  state_ = kIdle;
  return true;
}

// The tile list is ignored. Any map still open is abandoned without Finish, because Open would
// otherwise refuse the new target.
bool PalmSerializer2::OpenForTiles(const std::uint32_t* /*tiles*/, std::int32_t /*count*/, const char* target,
                                   const char* tag) {
  FreePiece();
  writer_.reset();
  return Open(target, nullptr, tag);
}

// Keeps only the pointer; the bytes are copied when Open builds its options, so the caller's
// buffer has to live until then. A null descriptor forces the length to 0.
void PalmSerializer2::SetDescriptor(const void* descriptor, std::int32_t length) {
  descriptor_ = static_cast<const std::uint8_t*>(descriptor);
  descriptorLength_ = descriptor ? length : 0;
}

int PalmSerializer2::ConnectProgress(host::HostObject* host) {
  // The host is remembered even when it has no progress service and the result is 0, because
  // PostalNames later asks it for the postal and region services.
  host_ = host;
  auto* progress = host ? static_cast<host::HostProgress*>(host->QueryService(host::kIidProgress)) : nullptr;
  if (progress == nullptr) return 0;
  // Hands out the address of a member, so the host's progress object must not write through it
  // after this serializer is gone.
  progress->Request(host::kRequestLineFlag, &lineFlagSetting_);
  return 1;
}

void PalmSerializer2::SetAreaInfo(const ExportAreaInfo& info) {
  areaInfo_ = std::make_unique<ExportAreaInfo>(info);
  // The last byte of each text is forced to zero, so a field filled to its full size still ends
  // inside its array.
  areaInfo_->folder[sizeof areaInfo_->folder - 1] = 0;
  areaInfo_->levelList[sizeof areaInfo_->levelList - 1] = 0;
}

// The source is borrowed, not owned. It has to stay alive while pieces are committed, since
// CommitPiece passes it on for each road record.
void PalmSerializer2::SetRoadSource(ztDataConnection* source) { roadSource_ = source; }

bool PalmSerializer2::SetConnectivityPath(const char* folder, std::int32_t value) {
  // The old reader goes first, so a failed call leaves no reader at all rather than the previous
  // one. The new one is stored only once it has opened.
  reader_.reset();
  if (folder == nullptr) return false;
  std::string path = folder;
  if (path.empty() || path.back() != '\\') path += '\\';
  auto reader = std::make_unique<roads::DataEngin>();
  if (reader->Open(path.c_str(), value) != 1) return false;
  reader_ = std::move(reader);
  return true;
}

// --- Colours -----------------------------------------------------------------

std::uint8_t PalmSerializer2::Colour(std::uint32_t rgb) const {
  return VMapColourIndex(rgb, depth_, palette_, paletteCount_);
}

cmap::FeatureRules PalmSerializer2::Rules() const {
  cmap::FeatureRules r;
  // The callback captures this object, so the rules must not outlive it. It reads depth and
  // palette at each call, whereas the line flag is copied now and won't follow later changes.
  r.colour = [this](std::uint32_t rgb) { return Colour(rgb); };
  r.lineFlagSetting = lineFlagSetting_;
  return r;
}

// --- Areas and pieces --------------------------------------------------------

void PalmSerializer2::SetArea(const geoRect& area, std::int32_t level) {
  area_ = area;
  areaLevel_ = level;
  // Before Open the area is only remembered here; Open doesn't pass it on, so SetArea has to be
  // called again once the writer exists.
  if (writer_) writer_->SetArea(area, level);
}

void PalmSerializer2::FreePiece() {
  groups_.clear();
  lineEnds_.clear();
  currentGroup_ = 0;
}

// Starts the cycle of one piece: BeginPass, areas, EndPass for grouping, then BeginPass, features,
// EndPass for collecting, then CommitPiece or DiscardPiece. state_ tracks the step, and AddFeature
// chooses its work by it.
void PalmSerializer2::BeginPiece(const _subtile_region_info& piece) {
  if (!IsOpen()) return;
  FreePiece();
  piece_ = geoRect{piece.x1, piece.y1, piece.x2, piece.y2};
  pieceLevel_ = piece.level;
  // The group mode follows the piece's own level from its start: a piece
  // without areas would otherwise keep the mode of the piece before it (a
  // level-9 piece's mode 3 drops the lines a level-10 map keeps).
  groupMode_ = pieceLevel_ > 9 ? 1 : 3;
  lineEnds_.reserve(4000);
  writer_->BeginPiece(piece_, piece.level);
  state_ = kPieceBegun;
}

void PalmSerializer2::BeginPass() {
  // Only the first pass after BeginPiece sets up grouping. EndPass has already moved state_ to
  // kCollecting by the second, which therefore changes nothing here.
  if (state_ == kPieceBegun) {
    state_ = kGrouping;
    const int g = AddGroup(kWholePiece);
    const geoPoint corners[4] = {{piece_.xmin, piece_.ymin},
                                 {piece_.xmax, piece_.ymin},
                                 {piece_.xmax, piece_.ymax},
                                 {piece_.xmin, piece_.ymax}};
    // The whole piece is always group 0 at first. Its rectangle gives it an outline like the other
    // groups, which matters because EndPass drops groups without contours.
    groups_[static_cast<std::size_t>(g)].outline.importContour(corners, 4);
  } else if (state_ != kCollecting) {
    state_ = kIdle;
  }
}

void PalmSerializer2::EndPass() {
  if (state_ == kGrouping && IsOpen()) {
    state_ = kCollecting;
    currentGroup_ = 0;
    // Naming comes before empty groups are removed, so a named area whose outline was clipped away
    // still counts among the candidates.
    if (groupMode_ == 1) NamePostalGroups();
    auto& named = writer_->Groups();
    // groups_ and the writer's groups are parallel lists, so both lose the same index. Going from
    // the back keeps the indexes still to be visited valid.
    for (std::size_t i = groups_.size(); i-- > 0;) {
      if (groups_[i].outline.contourCount() == 0) {
        groups_.erase(groups_.begin() + static_cast<std::ptrdiff_t>(i));
        named.erase(named.begin() + static_cast<std::ptrdiff_t>(i));
      }
    }
    if (groups_.empty()) state_ = kLaidOut;
  } else if (state_ == kCollecting && IsOpen()) {
    // A feature may still be open if its AddFeatureLast never came, so it is closed before the
    // layout.
    CloseFeature();
    state_ = kLaidOut;
    writer_->LayOut();
  } else {
    state_ = kIdle;
  }
}

std::int32_t PalmSerializer2::GetPieceStatus() { return IsOpen() ? writer_->PieceStatus() : 0; }

void PalmSerializer2::DiscardPiece() {
  // state_ is left alone; the next BeginPiece resets it.
  FreePiece();
  if (writer_) writer_->DiscardPiece();
}

void PalmSerializer2::CommitPiece() {
  if (!IsOpen()) return;
  if (state_ == kCollecting) {
    // Committed without its last EndPass: lay it out now.
    CloseFeature();
    writer_->LayOut();
    state_ = kLaidOut;
  }
  // A road record needs a road source, an area level of at least 12 and a scratch database from
  // the writer. It has to be written before FreePiece, which clears the line ends it refers to.
  if (roadSource_ && areaLevel_ >= 12 && writer_->RoadScratch()) {
    roads::RoadPiece p;
    p.rect = piece_;
    p.level = areaLevel_;
    p.pieceRecord = static_cast<std::uint16_t>(writer_->LastRecord());
    p.lineEnds = &lineEnds_;
    p.features = roadSource_;
    p.reader = reader_.get();
    p.limit = roadLimit_;
    roads::WriteRoadRecord(writer_->RoadScratch(), p);
  }
  writer_->CommitPiece();
  FreePiece();
}

void PalmSerializer2::EndCut() {
  if (writer_) writer_->EndCut();
}

std::int32_t PalmSerializer2::Finish() {
  if (!IsOpen()) return 0;
  FreePiece();
  if (CPalmDatabase* scratch = writer_->RoadScratch()) {
    const int count = static_cast<int>(scratch->GetRecordCount());
    // Gives each road record the level of the directory entry whose range covers it; records in no
    // range keep 0. An entry with roadLast 0xFFFF has no range. With count 4, an entry running
    // from 2 to 4 marks records 2 and 3 only.
    std::vector<int> levels(static_cast<std::size_t>(count), 0);
    for (const cmap::AreaEntry& e : writer_->Directory()) {
      if (e.roadLast == 0xFFFF) continue;
      for (int r = e.roadFirst; r <= e.roadLast && r < count; ++r) levels[static_cast<std::size_t>(r)] = e.level;
    }
    // Linking works on the scratch database and needs the writer's directory and last record
    // number, so it has to come before the writer finishes and is released.
    roads::LinkRoadRecords(scratch, 0, count, static_cast<std::uint16_t>(writer_->LastRecord() + 1), levels);
  }
  // The writer answers only whether it wrote the database; the caller is
  // owed the number of bytes, which is what the file now holds (it is made
  // afresh for each map).
  const bool written = writer_->Finish() != 0;
  writer_.reset();
  std::int32_t bytes = 0;
  if (written) {
    ULONGLONG length = 0;
    if (output_) {
      length = output_->GetLength();
    } else {
      CFile f;
      if (f.Open(file_.c_str(), CFile::modeRead)) length = f.GetLength();
    }
    // The length is capped before the narrowing, so a file beyond INT32_MAX bytes can't come back
    // as a negative count. A result of 0 also covers a finished file that couldn't be reopened for
    // measuring.
    bytes = static_cast<std::int32_t>(std::min<ULONGLONG>(length, INT32_MAX));
  }
  output_ = nullptr;
  state_ = kIdle;
  return bytes;
}

// --- The grouping pass ---------------------------------------------------------

int PalmSerializer2::AddGroup(int kind) {
  // Both lists grow together, so the returned index is valid in each.
  writer_->Groups().emplace_back();
  groups_.emplace_back();
  groups_.back().kind = kind;
  return static_cast<int>(groups_.size()) - 1;
}

void PalmSerializer2::PostalNames(const std::string& code, std::string* town, std::string* region) const {
  if (host_ == nullptr) return;
  auto* postal = static_cast<host::HostPostal*>(host_->QueryService(host::kIidPostal));
  auto* regions = static_cast<host::HostRegion*>(host_->QueryService(host::kIidRegion));
  std::uint32_t key = 0;
  std::string t;
  // Without a postal service or a match, town and region stay untouched. The code is looked up as
  // a number, so 02139 is asked for as 2139.
  if (postal == nullptr || postal->TownOfZip(std::atoi(code.c_str()), &t, &key) != 0) return;
  *town = Cut(t);
  std::string r;
  if (regions && regions->RegionOf(key, "US", &r) == 0) *region = Cut(r);
}

void PalmSerializer2::GroupArea(const pkallData& r) {
  if (r.kind != kSymArea) return;
  groupMode_ = pieceLevel_ > 9 ? 1 : 3;
  int kind = 0;
  if (r.classCode >= 0x118B0840 && r.classCode <= 0x118B0845) kind = kNamedArea;
  else if (groupMode_ == 1 && r.classCode >= 0x118C0410 && r.classCode <= 0x118C0412) kind = kPostalArea;
  if (kind == 0) return;
  const std::string text = FirstText(r);
  // An area without a name or points can't form a group and is passed over.
  if (text.empty() || r.points == nullptr || r.pointCount <= 0) return;
  // An existing group of the same name takes the polygon as it is.
  const int slot = kind == kPostalArea ? 2 : 0;
  auto& named = writer_->Groups();
  for (std::size_t i = 0; i < groups_.size(); ++i) {
    if (groups_[i].kind == kind && named[i].names[slot] == text) {
      groups_[i].outline.importContour(r.points, r.pointCount);
      return;
    }
  }
  const int g = AddGroup(kind);
  // Taken after AddGroup, since growing the list can move its elements and leave an earlier
  // reference dangling.
  cmap::PieceGroup& pg = writer_->Groups()[static_cast<std::size_t>(g)];
  if (kind == kNamedArea) {
    pg.names[0] = text;
  } else {
    pg.names[2] = text;
    // Slots are region, town and code for a postal area. A region left empty here may be filled by
    // NamePostalGroups at the end of the pass.
    PostalNames(text, &pg.names[1], &pg.names[0]);
  }
  geoPoly polygon;
  polygon.importContour(r.points, r.pointCount);
  // A new group keeps only the part of its polygon inside the piece. If nothing remains, the group
  // has no contours and EndPass removes it.
  clipPolyToRect(&polygon, &piece_, &groups_[static_cast<std::size_t>(g)].outline);
}

void PalmSerializer2::NamePostalGroups() {
  auto& named = writer_->Groups();
  std::vector<std::size_t> areas;
  for (std::size_t i = 0; i < groups_.size(); ++i)
    if (groups_[i].kind == kNamedArea) areas.push_back(i);
  if (areas.empty()) return;
  for (std::size_t i = 0; i < groups_.size(); ++i) {
    // A region found through the host's services wins; only postal groups still lacking one borrow
    // a named area's name.
    if (groups_[i].kind != kPostalArea || !named[i].names[0].empty()) continue;
    // A single named area is taken without testing whether it touches the postal area.
    if (areas.size() == 1) {
      named[i].names[0] = named[areas[0]].names[0];
      continue;
    }
    // Several named areas: the one that alone holds a point of the postal
    // area's outline names it (the last such point decides).
    for (const geoContour& c : groups_[i].outline.contours) {
      for (const geoPoint& p : c.points) {
        std::size_t holder = 0;
        int holders = 0;
        for (std::size_t a : areas) {
          if (groups_[a].outline.pointInsidePoly(p)) {
            holder = a;
            ++holders;
          }
        }
        // Points held by no area or by several are ignored. If successive points lie in A, in both
        // A and B, then in B, the name goes to A, stays, and ends as B.
        if (holders == 1) named[i].names[0] = named[holder].names[0];
      }
    }
  }
}

bool PalmSerializer2::GroupHolds(int group, geoPoint p) const {
  const GroupInfo& g = groups_[static_cast<std::size_t>(group)];
  // The whole piece is tested against its rectangle, edges included, rather than through the
  // polygon test.
  if (g.kind == kWholePiece)
    return p.x >= piece_.xmin && p.x <= piece_.xmax && p.y >= piece_.ymin && p.y <= piece_.ymax;
  return g.outline.pointInsidePoly(p);
}

// Tries the current group if asked and if it is of the first kind, then all groups of the first
// kind, then those of the second, lowest index first. A point held by none gets group 0; -1 means
// there are no groups.
int PalmSerializer2::FindGroup(geoPoint p, int first, int second, bool preferCurrent) {
  const int n = static_cast<int>(groups_.size());
  if (n == 0) return -1;
  if (preferCurrent && currentGroup_ >= 0 && currentGroup_ < n &&
      groups_[static_cast<std::size_t>(currentGroup_)].kind == first && GroupHolds(currentGroup_, p))
    return currentGroup_;
  for (int kind : {first, second}) {
    for (int i = 0; i < n; ++i)
      if (groups_[static_cast<std::size_t>(i)].kind == kind && GroupHolds(i, p)) return i;
  }
  return 0;
}

std::vector<PalmSerializer2::GroupView> PalmSerializer2::Groups() const {
  std::vector<GroupView> out;
  if (!writer_) return out;
  auto& named = writer_->Groups();
  for (std::size_t i = 0; i < groups_.size() && i < named.size(); ++i) {
    GroupView v{groups_[i].kind, {named[i].names[0], named[i].names[1], named[i].names[2]},
                groups_[i].outline.contours.size()};
    out.push_back(v);
  }
  return out;
}

// --- Primitives ----------------------------------------------------------------

void PalmSerializer2::AddFeature(const pkallData* record, std::int32_t single) {
  // Records arriving outside the two passes are silently ignored.
  if (!IsOpen() || record == nullptr) return;
  if (state_ == kGrouping) GroupArea(*record);
  else if (state_ == kCollecting) Collect(*record, single == 0);
}

void PalmSerializer2::AddFeatureNext(const pkallData* record) {
  // Continuation records matter only while collecting; the grouping pass looks at nothing but the
  // records given to AddFeature.
  if (!IsOpen() || record == nullptr || state_ != kCollecting) return;
  Secondary(*record, true);
}

void PalmSerializer2::AddFeatureLast(const pkallData* record) {
  if (!IsOpen() || record == nullptr || state_ != kCollecting) return;
  Secondary(*record, false);
  CloseFeature();
}

}  // namespace cmapser
