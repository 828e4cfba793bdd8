/*
 * Opens the folder's files, loads the tile index into memory and answers node and edge queries by
 * reading tiles and blocks on demand. Numbers lead from one file to the next: a point gives a tile
 * key, the key an index entry, the entry a run of node records, a node a run of edges, an edge the
 * number of its end node. Open must succeed first, since the queries test open_. The walk is one
 * shared cursor: BeginArea places it, NextNode or NextEdge moves it, and EdgeEnd, EdgeShape and
 * EdgeClass work on the edge NextEdge last made current.
 */
#include "export/dataengin.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

#include "platform/bytes.h"
#include "platform/classlib/archive.h"
#include "platform/classlib/file.h"

namespace roads {
namespace {

// Indexes of the files: the version file is read and closed at open, the
// other five stay open.
enum : int { kVer = 0, kNodes = 1, kEdges = 2, kNameShap = 3, kIds = 4, kIndex = 5 };
// The order must match the enum above, whose values also index paths_, files_ and lengths_.
const char* const kFileNames[6] = {"ConnVer.dat", "Nodes.dat", "Edges.dat", "NameShap.dat", "NodeIDs.dat",
                                   "Nodes.ind"};

}  // namespace

DataEngin::DataEngin() = default;

DataEngin::~DataEngin() { Close(); }

// The key holds the row in its high 16 bits and the column in its low 16. With 9 tile bits the
// shift is 23, so x 0x01000000 and y 0x00800000 give column 2, row 1 and key 65538.
std::uint32_t DataEngin::TileKeyOf(geoPoint p) const {
  const int shift = 32 - tileBits_;
  return (p.y >> shift) * 65536u + (p.x >> shift);
}

int DataEngin::Open(const char* path, int tileBits) {
  if (path == nullptr) {
    Close();
    return 0;
  }
  std::string folder(path);
  // One trailing separator is dropped, so "C:\conn\" and "C:\conn" compare as the same folder.
  if (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
  // Tested before Close, so an empty or overlong path leaves an already open folder open.
  if (folder.empty() || folder.size() >= kMaxPath) return 0;
  if (open_ && strcasecmp(folder.c_str(), folder_.c_str()) == 0) return 1;
  // Close clears folder_ and paths_, so it has to run before the new values are stored.
  Close();
  // At most 16 bits keeps a column below 65536, so it cannot spill into the row half of a tile
  // key.
  if (tileBits < 1 || tileBits > 16) return 0;
  folder_ = folder;
  tileBits_ = tileBits;
  for (int i = 0; i < 6; ++i) {
    paths_[i] = folder_ + "\\" + kFileNames[i];
    if (paths_[i].size() >= kMaxPath) {
      Close();
      return 0;
    }
  }
  if (!LoadVersion()) {
    Close();
    return 0;
  }
  for (int i = kNodes; i <= kIndex; ++i) {
    if (!OpenFile(i)) {
      Close();
      return 0;
    }
  }
  // Only whole records count: a Nodes.dat of 30 bytes holds 2 nodes, and the 6 bytes left over are
  // ignored.
  nodeCount_ = static_cast<std::uint32_t>(std::min<std::uint64_t>(lengths_[kNodes] / kNodeRecord, UINT32_MAX));
  edgeCount_ = static_cast<std::uint32_t>(std::min<std::uint64_t>(lengths_[kEdges] / kEdgeRecord, UINT32_MAX));
  if (!LoadIndex() || !InitCache()) {
    Close();
    return 0;
  }
  // Set last, so the public queries keep giving their failure values until the index and caches
  // are ready.
  open_ = true;
  return 1;
}

int DataEngin::Init(const char* path, int tileBits, int tileSlots, int buckets, int blockSize) {
  if (path == nullptr || *path == '\0') return 0;
  // Open builds the caches from these members when it loads a folder, so they are stored first.
  // The Close inside Open leaves them alone.
  tileSlots_ = std::max(tileSlots, kMinTileSlots);
  buckets_ = std::max(buckets, kMinBuckets);
  blockSize_ = std::max(blockSize, kMinBlock);
  return Open(path, tileBits);
}

// Reads one to four 32-bit values, as many as the version number calls for. Versions below 2 keep
// the defaults set here; a file too short for its version fails the open.
bool DataEngin::LoadVersion() {
  version_ = 0;
  edgeBits_ = 4;
  value_ = 10;
  try {
    CFile file;
    if (!file.Open(paths_[kVer].c_str(), CFile::modeRead | CFile::shareDenyWrite)) return false;
    ++filesOpened_;
    CArchive ar(&file, CArchive::load, 4096);
    std::int32_t v = 0;
    ar >> v;
    if (v > 4) return false;
    version_ = v;
    if (v >= 2) {
      std::int32_t bits = 0;
      ar >> bits;
      // A width outside 4 to 9 is not an error; the default of 4 stays.
      if (bits >= 4 && bits <= 9) edgeBits_ = bits;
    }
    if (v >= 3) {
      std::int32_t value = 0;
      ar >> value;
      value_ = value < 1 ? 10 : value;
    }
    if (v >= 4) {
      std::int32_t ignored = 0;
      // The value is dropped but must be present: without it the archive throws and the load
      // fails.
      ar >> ignored;
    }
  } catch (...) {  // a short file or a file error: the class library throws
    return false;
  }
  // A node packs its edge count in the top edgeBits_ bits and its first edge in the rest. 4 bits
  // give shift 28 and mask 0x0FFFFFFF; 9 bits give shift 23 and mask 0x007FFFFF.
  edgeShift_ = static_cast<std::uint32_t>(32 - edgeBits_);
  firstMask_ = (1u << edgeShift_) - 1;
  return true;
}

bool DataEngin::OpenFile(int which) {
  auto file = std::make_unique<CFile>();
  try {
    if (!file->Open(paths_[which].c_str(), CFile::modeRead | CFile::shareDenyWrite)) return false;
    ++filesOpened_;
    // The length is taken once here; ReadAt checks its ranges against this value.
    lengths_[which] = file->GetLength();
  } catch (...) {
    return false;
  }
  // The slot is filled only after both the open and the length query worked, so a failure leaves
  // it empty and ReadAt refuses it.
  files_[which] = std::move(file);
  return true;
}

bool DataEngin::ReadAt(int which, std::uint64_t at, void* out, std::uint32_t count) {
  // The offset is tested first so that the subtraction cannot wrap; adding at and count instead
  // could overflow.
  if (!files_[which] || at > lengths_[which] || count > lengths_[which] - at) return false;
  if (count == 0) return true;
  try {
    files_[which]->Seek(static_cast<std::int64_t>(at), CFile::begin);
    // A short read counts as a failure, so callers never use a partly filled buffer.
    return files_[which]->Read(out, count) == count;
  } catch (...) {
    return false;
  }
}

bool DataEngin::LoadIndex() {
  const std::uint64_t length = lengths_[kIndex];
  // A length that is not a whole number of entries is not an index.
  if (length < kIndexRecord || length % kIndexRecord != 0 || length > UINT32_MAX) return false;
  std::vector<std::uint8_t> bytes(length);
  if (!ReadAt(kIndex, 0, bytes.data(), static_cast<std::uint32_t>(length))) return false;
  index_.resize(length / kIndexRecord);
  for (std::size_t i = 0; i < index_.size(); ++i) {
    const std::uint8_t* p = bytes.data() + i * kIndexRecord;
    // Entries are 18 packed bytes, so the fields are taken by offset rather than by copying the
    // struct. They keep the file's order, and the binary searches in FindTile and the walk rely on
    // ascending keys.
    index_[i] = TileEntry{platform::GetLE32(p),      platform::GetLE32(p + 4),  platform::GetLE16(p + 8),
                          platform::GetLE32(p + 10), platform::GetLE16(p + 14), platform::GetLE16(p + 16)};
  }
  return true;
}

// Both caches get tileSlots_ slots. Replacing the blocks invalidates pointers handed out by
// GetNodeTile, and the remembered name and shape tile and identifier pair are forgotten too.
int DataEngin::InitCache() {
  try {
    tileCache_.assign(static_cast<std::size_t>(tileSlots_), Block{});
    tileMap_.clear();
    tileMap_.reserve(static_cast<std::size_t>(buckets_));
    nextTileSlot_ = 0;
    edgeCache_.assign(static_cast<std::size_t>(tileSlots_), Block{});
    edgeMap_.clear();
    edgeMap_.reserve(static_cast<std::size_t>(buckets_));
    nextEdgeSlot_ = 0;
  } catch (...) {
    return 0;
  }
  nameShapeTile_ = -1;
  idNode_ = -1;
  return 1;
}

void DataEngin::CloseFiles() {
  for (auto& f : files_) {
    if (!f) continue;
    f->Abort();
    f.reset();
  }
}

// A file that fails to close does not stop the rest: the result becomes 0, and the other files and
// all folder state are still released. Cache sizes survive, because Init sets them just before
// Open calls this.
int DataEngin::Close() {
  int result = 1;
  for (auto& f : files_) {
    if (!f) continue;
    try {
      f->Close();
    } catch (...) {
      result = 0;
    }
    f.reset();
  }
  CloseFiles();
  open_ = false;
  folder_.clear();
  for (auto& p : paths_) p.clear();
  for (auto& l : lengths_) l = 0;
  index_.clear();
  tileCache_.clear();
  tileMap_.clear();
  edgeCache_.clear();
  edgeMap_.clear();
  names_.clear();
  shapes_.clear();
  nameShapeTile_ = -1;
  idNode_ = -1;
  walking_ = false;
  haveCurrent_ = false;
  currentEdge_ = -1;
  nodeCount_ = edgeCount_ = 0;
  lastTile_ = 0;
  return result;
}

// The pointer leads into a cache slot, so it holds only until that slot is reused or the caches
// are rebuilt or closed. Callers here use it at once and copy the fields out.
const std::uint8_t* DataEngin::GetNodeTile(std::uint32_t tileIndex, std::uint32_t* count) {
  if (count) *count = 0;
  if (!open_ || tileIndex >= index_.size()) return nullptr;
  const TileEntry& t = index_[tileIndex];
  // The entry's count is cut to what Nodes.dat holds: first node 90 with count 20 in a file of 100
  // nodes gives 10 records.
  const std::uint32_t n =
      t.firstNode < nodeCount_ ? std::min<std::uint32_t>(t.nodeCount, nodeCount_ - t.firstNode) : 0;
  const Block* b = Cached(tileCache_, tileMap_, nextTileSlot_, tileIndex, kNodes,
                          static_cast<std::uint64_t>(t.firstNode) * kNodeRecord, n * kNodeRecord);
  if (!b) return nullptr;
  if (count) *count = static_cast<std::uint32_t>(b->bytes.size() / kNodeRecord);
  return b->bytes.data();
}

// A hit does not move the block, so slots are reused in order of loading, not of last use. The
// cache must have been sized by InitCache, since slot 0 has to exist.
const DataEngin::Block* DataEngin::Cached(std::vector<Block>& cache, std::unordered_map<std::uint32_t, int>& map,
                                          int& next, std::uint32_t key, int file, std::uint64_t at,
                                          std::uint32_t bytes) {
  auto found = map.find(key);
  if (found != map.end()) return &cache[static_cast<std::size_t>(found->second)];
  // Past the last slot the counter starts again at 0 and the map is
  // emptied: every block is read again on its next use.
  if (next >= static_cast<int>(cache.size())) {
    // Clearing the map matters because old keys would otherwise lead to slots that now hold other
    // blocks. With 1000 slots, the 1001st block loaded goes to slot 0 and is then the only one
    // known.
    next = 0;
    map.clear();
  }
  Block& slot = cache[static_cast<std::size_t>(next)];
  slot.key = key;
  slot.bytes.assign(bytes, 0);
  if (file == kNodes) ++tileReads_;
  if (!ReadAt(file, at, slot.bytes.data(), bytes)) {
    // Neither the map nor the counter has moved yet, so the next miss takes this same slot and a
    // later request for the key tries the file again.
    slot.key = -1;
    slot.bytes.clear();
    return nullptr;
  }
  map.emplace(key, next++);
  return &slot;
}

bool DataEngin::NodeFromTile(std::uint32_t tileIndex, std::uint32_t k, ConnNode* out) {
  std::uint32_t n = 0;
  const std::uint8_t* nodes = GetNodeTile(tileIndex, &n);
  if (!nodes || k >= n) return false;
  const std::uint8_t* p = nodes + static_cast<std::size_t>(k) * kNodeRecord;
  // With 4 edge bits, 0x30000010 means 3 edges starting at edge 16. If Edges.dat holds only 18
  // edges, the count is cut below to 2.
  const std::uint32_t packed = platform::GetLE32(p + 8);
  out->number = index_[tileIndex].firstNode + k;
  out->at = geoPoint{platform::GetLE32(p), platform::GetLE32(p + 4)};
  out->edgeCount = edgeShift_ >= 32 ? 0 : packed >> edgeShift_;
  out->firstEdge = packed & firstMask_;
  // Edges past Edges.dat are not walked.
  if (out->firstEdge >= edgeCount_)
    out->edgeCount = 0;
  else
    out->edgeCount = std::min(out->edgeCount, edgeCount_ - out->firstEdge);
  // NodeByNumber starts its search at this tile.
  lastTile_ = tileIndex;
  return true;
}

bool DataEngin::NodeByNumber(std::uint32_t number, ConnNode* out) {
  if (!open_ || index_.empty() || number >= nodeCount_) return false;
  auto holds = [&](std::size_t i) {
    const TileEntry& t = index_[i];
    // The first test keeps the unsigned subtraction from wrapping for numbers below the tile's
    // first node.
    return number >= t.firstNode && number - t.firstNode < t.nodeCount;
  };
  const std::size_t count = index_.size();
  std::size_t start = std::min<std::size_t>(lastTile_, count - 1);
  std::int64_t at = -1;
  if (holds(start)) {
    at = static_cast<std::int64_t>(start);
  } else {
    // This only picks which side of the start tile is scanned first. The two passes together cover
    // the whole index, so a wrong guess costs time but not the result.
    const bool larger = number >= index_[start].firstNode;
    // The likely direction first, then the other.
    for (int pass = 0; pass < 2 && at < 0; ++pass) {
      const bool up = (pass == 0) == larger;
      if (up) {
        for (std::size_t i = start + 1; i < count && at < 0; ++i)
          if (holds(i)) at = static_cast<std::int64_t>(i);
      } else {
        for (std::size_t i = start; i-- > 0 && at < 0;)
          if (holds(i)) at = static_cast<std::int64_t>(i);
      }
    }
  }
  // A number below nodeCount_ can still belong to no index entry.
  if (at < 0) return false;
  const auto tile = static_cast<std::uint32_t>(at);
  return NodeFromTile(tile, number - index_[tile].firstNode, out);
}

std::int64_t DataEngin::FindTile(std::uint32_t key) const {
  auto it = std::lower_bound(index_.begin(), index_.end(), key,
                             [](const TileEntry& t, std::uint32_t k) { return t.key < k; });
  if (it == index_.end() || it->key != key) return -1;
  return it - index_.begin();
}

bool DataEngin::NodeAtPoint(geoPoint p, ConnNode* out) {
  if (!open_) return false;
  const std::int64_t tile = FindTile(TileKeyOf(p));
  if (tile < 0) return false;
  std::uint32_t n = 0;
  const std::uint8_t* nodes = GetNodeTile(static_cast<std::uint32_t>(tile), &n);
  if (!nodes) return false;
  // Nodes of a tile are ordered by y, then x.
  std::uint32_t lo = 0, hi = n;
  while (lo < hi) {
    const std::uint32_t mid = lo + (hi - lo) / 2;
    const std::uint8_t* q = nodes + static_cast<std::size_t>(mid) * kNodeRecord;
    const std::uint32_t x = platform::GetLE32(q), y = platform::GetLE32(q + 4);
    // This order must match the file's, y before x, although x is stored first in the record.
    if (y < p.y || (y == p.y && x < p.x))
      lo = mid + 1;
    else
      hi = mid;
  }
  if (lo >= n) return false;
  const std::uint8_t* q = nodes + static_cast<std::size_t>(lo) * kNodeRecord;
  // The search stops at the first node not before the point, which may be a different one, so both
  // coordinates are compared.
  if (platform::GetLE32(q) != p.x || platform::GetLE32(q + 4) != p.y) return false;
  return NodeFromTile(static_cast<std::uint32_t>(tile), lo, out);
}

bool DataEngin::NearestNodeInTile(geoPoint p, ConnNode* out) {
  if (!open_) return false;
  const std::int64_t tile = FindTile(TileKeyOf(p));
  if (tile < 0) return false;
  std::uint32_t n = 0;
  const std::uint8_t* nodes = GetNodeTile(static_cast<std::uint32_t>(tile), &n);
  if (!nodes || n == 0) return false;
  double best = -1;
  std::uint32_t at = 0;
  for (std::uint32_t k = 0; k < n; ++k) {
    const std::uint8_t* q = nodes + static_cast<std::size_t>(k) * kNodeRecord;
    // Doubles keep the sign of the difference and have room for its square, which can reach about
    // 2 to the 64th. The strict comparison below keeps the lowest numbered node on a tie.
    const double dx = static_cast<double>(platform::GetLE32(q)) - p.x;
    const double dy = static_cast<double>(platform::GetLE32(q + 4)) - p.y;
    const double d = dx * dx + dy * dy;
    if (best < 0 || d < best) {
      best = d;
      at = k;
    }
  }
  return NodeFromTile(static_cast<std::uint32_t>(tile), at, out);
}

bool DataEngin::EdgeByNumber(std::uint32_t number, ConnEdge* out) {
  if (!open_ || number >= edgeCount_) return false;
  // Blocks are keyed by their first edge. With 128 edges a block, edge 300 lies in block 256 as
  // entry 44, at byte 484; the last block of the file may be shorter.
  const std::uint32_t block = number - number % static_cast<std::uint32_t>(blockSize_);
  const std::uint32_t n = std::min<std::uint32_t>(static_cast<std::uint32_t>(blockSize_), edgeCount_ - block);
  const Block* b = Cached(edgeCache_, edgeMap_, nextEdgeSlot_, block, kEdges,
                          static_cast<std::uint64_t>(block) * kEdgeRecord, n * kEdgeRecord);
  if (!b) return false;
  const std::size_t at = static_cast<std::size_t>(number - block) * kEdgeRecord;
  if (at + kEdgeRecord > b->bytes.size()) return false;
  const std::uint8_t* p = b->bytes.data() + at;
  out->target = platform::GetLE32(p);
  out->nameOffset = platform::GetLE16(p + 6);
  out->shapeOffset = platform::GetLE16(p + 8);
  out->classByte = p[10];
  return true;
}

std::uint32_t DataEngin::Identifier(std::uint32_t node, int which) {
  if (!open_ || which < 0 || which > 1) return 0;
  // Both values of the last node are kept, so asking for the second after the first reads nothing.
  // A failed read leaves the older pair and its node number matching.
  if (idNode_ != static_cast<std::int64_t>(node)) {
    std::uint8_t b[8];
    if (!ReadAt(kIds, static_cast<std::uint64_t>(node) * 8, b, 8)) return 0;
    ids_[0] = platform::GetLE32(b);
    ids_[1] = platform::GetLE32(b + 4);
    idNode_ = node;
  }
  return ids_[which];
}

bool DataEngin::LoadNameShape(std::uint32_t tileIndex) {
  if (nameShapeTile_ == static_cast<std::int64_t>(tileIndex)) return true;
  // Marked as not loaded before the buffers change, so a failed read cannot pass for a loaded tile
  // on the next call.
  nameShapeTile_ = -1;
  names_.clear();
  shapes_.clear();
  if (tileIndex >= index_.size()) return false;
  const TileEntry& t = index_[tileIndex];
  names_.resize(t.nameLength);
  shapes_.resize(t.shapeLength);
  // The shapes follow the names directly: offset 1000 with 40 bytes of names puts the shapes at
  // 1040. The sum is made in 64 bits so that it cannot wrap.
  if (!ReadAt(kNameShap, t.nameOffset, names_.data(), t.nameLength) ||
      !ReadAt(kNameShap, static_cast<std::uint64_t>(t.nameOffset) + t.nameLength, shapes_.data(), t.shapeLength)) {
    names_.clear();
    shapes_.clear();
    return false;
  }
  nameShapeTile_ = tileIndex;
  return true;
}

// ------------------------------------------------------------ the walk --

int DataEngin::BeginArea(geoPoint min, geoPoint max) {
  // Any earlier walk ends here, even when this call then answers 0.
  walking_ = false;
  haveCurrent_ = false;
  currentEdge_ = -1;
  walkTile_ = -1;
  if (!open_ || index_.empty()) return 0;
  areaMin_ = min;
  areaMax_ = max;
  const int shift = 32 - tileBits_;
  rowLo_ = min.y >> shift;
  rowHi_ = max.y >> shift;
  colLo_ = min.x >> shift;
  colHi_ = max.x >> shift;
  if (rowLo_ > rowHi_ || colLo_ > colHi_) return 0;
  row_ = rowLo_;
  walkTile_ = -1;
  // The first tile of the rectangle: rows from the minimum y, columns from
  // the minimum x.
  for (std::uint32_t r = rowLo_;; ++r) {
    // The keys of one row's columns are consecutive: row 3 with columns 5 to 7 covers 196613 to
    // 196615. The first entry not below lo is in the rectangle only if it is also not above hi.
    const std::uint32_t lo = r * 65536u + colLo_, hi = r * 65536u + colHi_;
    auto it = std::lower_bound(index_.begin(), index_.end(), lo,
                               [](const TileEntry& t, std::uint32_t k) { return t.key < k; });
    if (it != index_.end() && it->key <= hi) {
      walkTile_ = it - index_.begin();
      row_ = r;
      break;
    }
    if (r == rowHi_) break;
  }
  if (walkTile_ < 0) return 0;
  walkNode_ = 0;
  walking_ = true;
  tileAnnounced_ = false;
  justEntered_ = true;
  return 1;
}

// Tries the next index entry while it stays in the current row's column range, then searches the
// remaining rows. When none is left it clears walking_, which ends both NextNode and NextEdge.
bool DataEngin::AdvanceTile() {
  if (walkTile_ < 0) return false;
  const std::uint32_t hiKey = row_ * 65536u + colHi_;
  const auto next = static_cast<std::size_t>(walkTile_) + 1;
  // Demanding a larger key means that repeated or unordered entries cannot hold the walk in one
  // row for the same tile.
  if (next < index_.size() && index_[next].key > index_[static_cast<std::size_t>(walkTile_)].key &&
      index_[next].key <= hiKey) {
    walkTile_ = static_cast<std::int64_t>(next);
  } else {
    walkTile_ = -1;
    while (row_ < rowHi_) {
      ++row_;
      const std::uint32_t lo = row_ * 65536u + colLo_, hi = row_ * 65536u + colHi_;
      auto it = std::lower_bound(index_.begin(), index_.end(), lo,
                                 [](const TileEntry& t, std::uint32_t k) { return t.key < k; });
      if (it != index_.end() && it->key <= hi) {
        walkTile_ = it - index_.begin();
        break;
      }
    }
    if (walkTile_ < 0) {
      walking_ = false;
      return false;
    }
  }
  walkNode_ = 0;
  tileAnnounced_ = false;
  justEntered_ = true;
  return true;
}

bool DataEngin::NextNode(ConnNode* out, bool* newTile) {
  if (newTile) *newTile = false;
  while (walking_) {
    std::uint32_t n = 0;
    // The result needs no test: on failure n stays 0, so an unreadable tile is passed over like an
    // empty one.
    GetNodeTile(static_cast<std::uint32_t>(walkTile_), &n);
    if (walkNode_ < n && NodeFromTile(static_cast<std::uint32_t>(walkTile_), walkNode_, out)) {
      ++walkNode_;
      if (newTile) *newTile = justEntered_;
      justEntered_ = false;
      return true;
    }
    if (!AdvanceTile()) return false;
  }
  return false;
}

bool DataEngin::NextNodeInside(ConnNode* out, bool* newTile) {
  bool entered = false;
  while (NextNode(out, &entered)) {
    // The bounds are inclusive. A tile's first node passes even from outside, because skipping it
    // would lose the news that a tile was entered.
    if (entered || (out->at.x >= areaMin_.x && out->at.x <= areaMax_.x && out->at.y >= areaMin_.y &&
                    out->at.y <= areaMax_.y)) {
      if (newTile) *newTile = entered;
      return true;
    }
  }
  if (newTile) *newTile = false;
  return false;
}

bool DataEngin::NextEdge(int* kind, std::uint32_t* ordinal, std::uint32_t* node, geoPoint* corner) {
  // The current node's remaining edges come before any new node. A tile whose first node has two
  // edges and second none gives kind 2, kind 0, kind 1 with ordinal 1, then kind 0 with
  // CurrentEdge at -1.
  if (haveCurrent_ && currentEdge_ >= 0 && edgeOrdinal_ + 1 < current_.edgeCount) {
    ++edgeOrdinal_;
    currentEdge_ = static_cast<std::int64_t>(current_.firstEdge) + edgeOrdinal_;
    if (kind) *kind = 1;
    if (ordinal) *ordinal = edgeOrdinal_;
    if (node) *node = current_.number;
    return true;
  }
  while (walking_) {
    if (!tileAnnounced_) {
      tileAnnounced_ = true;
      const int shift = 32 - tileBits_;
      const std::uint32_t key = index_[static_cast<std::size_t>(walkTile_)].key;
      if (kind) *kind = 2;
      // The reverse of TileKeyOf, giving the tile's minimum corner: key 65538 with 9 tile bits
      // gives x 0x01000000, y 0x00800000. The ordinal and node outputs are left untouched for this
      // kind.
      if (corner) *corner = geoPoint{(key & 0xFFFF) << shift, (key >> 16) << shift};
      haveCurrent_ = false;
      currentEdge_ = -1;
      return true;
    }
    std::uint32_t n = 0;
    GetNodeTile(static_cast<std::uint32_t>(walkTile_), &n);
    if (walkNode_ < n && NodeFromTile(static_cast<std::uint32_t>(walkTile_), walkNode_, &current_)) {
      ++walkNode_;
      justEntered_ = false;
      haveCurrent_ = true;
      // Kept for EdgeShape, since an edge's shape offset counts from the shape block of its start
      // node's tile.
      currentTile_ = static_cast<std::uint32_t>(walkTile_);
      edgeOrdinal_ = 0;
      currentEdge_ = current_.edgeCount > 0 ? static_cast<std::int64_t>(current_.firstEdge) : -1;
      if (kind) *kind = 0;
      if (ordinal) *ordinal = 0;
      if (node) *node = current_.number;
      return true;
    }
    if (!AdvanceTile()) break;
  }
  haveCurrent_ = false;
  currentEdge_ = -1;
  return false;
}

bool DataEngin::EdgeEnd(ConnNode* out) {
  ConnEdge e;
  if (currentEdge_ < 0 || !EdgeByNumber(static_cast<std::uint32_t>(currentEdge_), &e)) return false;
  // The lookup may load other tiles but does not move the walk, so NextEdge carries on where it
  // was.
  return NodeByNumber(e.target, out);
}

int DataEngin::EdgeShape(geoPoint* buffer, int capacity) {
  if (!haveCurrent_ || currentEdge_ < 0 || buffer == nullptr) return 0;
  ConnEdge e;
  if (!EdgeByNumber(static_cast<std::uint32_t>(currentEdge_), &e)) return 0;
  std::size_t shapeAt = 0, shapeCount = 0;
  // 0xFFFF marks an edge without shape points; only its two end points are then placed.
  if (e.shapeOffset != 0xFFFF) {
    if (!LoadNameShape(currentTile_)) return 0;
    if (e.shapeOffset >= shapes_.size()) return 0;
    // A count byte comes first, then 8 bytes a point. Offset 20 with count 3 takes bytes 21 to 44,
    // so the block must hold at least 45 bytes.
    shapeAt = e.shapeOffset + 1u;
    shapeCount = shapes_[e.shapeOffset];
    if (shapeAt + 8 * shapeCount > shapes_.size()) return 0;
  }
  const geoPoint start = current_.at;
  ConnNode end;
  const bool haveEnd = NodeByNumber(e.target, &end);
  const std::size_t need = 1 + shapeCount + (haveEnd ? 1 : 0);
  // Checked before the first write, so a buffer that is too small stays unchanged. The 3 shape
  // points above need room for 5 with both ends.
  if (capacity < 0 || need > static_cast<std::size_t>(capacity)) return 0;
  buffer[0] = start;
  for (std::size_t k = 0; k < shapeCount; ++k) {
    const std::uint8_t* p = shapes_.data() + shapeAt + 8 * k;
    buffer[1 + k] = geoPoint{platform::GetLE32(p), platform::GetLE32(p + 4)};
  }
  if (haveEnd) buffer[1 + shapeCount] = end.at;
  return static_cast<int>(need);
}

std::uint8_t DataEngin::EdgeClass() {
  ConnEdge e;
  // A failed edge read also gives 0, so callers cannot tell it from a class byte of 0.
  if (!haveCurrent_ || currentEdge_ < 0 || !EdgeByNumber(static_cast<std::uint32_t>(currentEdge_), &e)) return 0;
  return e.classByte;
}

}  // namespace roads
