// The vector map database writer over CPalmDatabase.
#include "export/cmapwriter.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "handheld/palmdatabase.h"
#include "platform/bytes.h"
#include "platform/classlib/file.h"
#include "platform/classlib/time.h"

namespace cmap {
namespace {

constexpr std::uint32_t kTypeCMap = platform::FourCC("CMap");
constexpr std::uint32_t kCreatorQarn = platform::FourCC("Qarn");
constexpr std::size_t kHeaderFixed = 52;

void PutDirEntry(platform::ByteWriter& w, const geoRect& box, std::uint16_t level, std::uint16_t first,
                 std::uint16_t last) {
  w.BE32(box.xmin);
  w.BE32(box.ymin);
  w.BE32(box.xmax);
  w.BE32(box.ymax);
  w.BE16(level);
  w.BE16(first);
  w.BE16(last);
}

// The table orders. The format promises no order among equal keys; these
// sorts keep the order in which the items were added (the group order, and
// the order within each group), which also costs the least: tables are
// sorted by a stable radix sort, short ones by insertion.

// An entry of table 1 or 2: the sort key biased so that its unsigned order
// is the signed order of the key, and the item's offset.
struct KeyEntry {
  std::uint32_t key;
  std::uint16_t offset;
  bool area;
};

// An entry of table 3: the first sixteen bytes of the folded first line,
// big-endian and zero-padded (so that their order agrees with the order of
// the whole lines wherever they differ), its length, and the text for the
// rest.
struct TextEntry {
  std::uint64_t head;  // bytes 0-7
  std::uint64_t tail;  // bytes 8-15
  std::size_t length;
  std::uint16_t offset;
  const CollectedTextInfo2* text;
};

constexpr std::uint32_t Biased(std::int32_t key) { return static_cast<std::uint32_t>(key) ^ 0x80000000u; }

constexpr unsigned char Fold(unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c; }

// Case-blind order of first lines (the letters A to Z, as in the "C"
// locale), bytes compared unsigned. A text without lines sorts as the
// empty text, which keeps the order a strict weak one.
bool FoldedLess(const CollectedTextInfo2& a, const CollectedTextInfo2& b) {
  const std::string& x = a.FirstLine();
  const std::string& y = b.FirstLine();
  const std::size_t n = std::min(x.size(), y.size());
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char p = Fold(static_cast<unsigned char>(x[i]));
    const unsigned char q = Fold(static_cast<unsigned char>(y[i]));
    if (p != q) return p < q;
  }
  return x.size() < y.size();
}

// Fills e in place (a whole entry built apart and copied in stalls on the
// copy).
void FirstLineEntry(const CollectedTextInfo2& t, TextEntry& e) {
  const std::string& s = t.FirstLine();
  std::uint64_t head = 0, tail = 0;
  const std::size_t n = std::min<std::size_t>(s.size(), 16);
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint64_t c = Fold(static_cast<unsigned char>(s[i]));
    if (i < 8) head |= c << (56 - 8 * i);
    else tail |= c << (56 - 8 * (i - 8));
  }
  e.head = head;
  e.tail = tail;
  e.length = s.size();
  e.offset = t.offset;
  e.text = &t;
}

// Stable sort of `v` by the unsigned field `key`: insertion for a few
// entries, else one least-significant-digit radix pass per key byte in
// which the keys differ (a byte that every key shares needs no pass, nor
// counting: counting one byte that never changes is a chain of increments
// of one counter).
template <typename E, typename K>
void StableSortBy(std::vector<E>& v, std::vector<E>& scratch, K E::*key) {
  const std::size_t n = v.size();
  if (n <= 32) {
    for (std::size_t i = 1; i < n; ++i) {
      const E e = v[i];
      std::size_t j = i;
      for (; j > 0 && v[j - 1].*key > e.*key; --j) v[j] = v[j - 1];
      v[j] = e;
    }
    return;
  }
  K differ = 0;
  for (const E& e : v) differ |= e.*key ^ v[0].*key;
  if (!differ) return;
  scratch.resize(n);
  E* from = v.data();
  E* to = scratch.data();
  for (std::size_t d = 0; d < sizeof(K); ++d) {
    const unsigned shift = static_cast<unsigned>(8 * d);
    if (((differ >> shift) & 0xFF) == 0) continue;
    std::uint32_t at[256] = {};
    for (std::size_t i = 0; i < n; ++i) ++at[(from[i].*key >> shift) & 0xFF];
    std::uint32_t sum = 0;
    for (std::uint32_t& a : at) {
      const std::uint32_t c = a;
      a = sum;
      sum += c;
    }
    for (std::size_t i = 0; i < n; ++i) to[at[(from[i].*key >> shift) & 0xFF]++] = from[i];
    std::swap(from, to);
  }
  if (from != v.data()) std::copy(from, from + n, v.data());
}

// Table 3: by the first sixteen bytes, then, where the lines can still
// differ (a line past sixteen bytes, or lengths that differ by trailing
// zero bytes), by the whole folded line.
void SortByFirstLine(std::vector<TextEntry>& v) {
  std::stable_sort(v.begin(), v.end(), [](const TextEntry& a, const TextEntry& b) {
    if (a.head != b.head) return a.head < b.head;
    if (a.tail != b.tail) return a.tail < b.tail;
    if (a.length == b.length && a.length <= 16) return false;
    return FoldedLess(*a.text, *b.text);
  });
}

}  // namespace

MapPaths MapFilePaths(const std::string& path) {
  MapPaths p;
  p.file = path.find('.') == std::string::npos ? path + ".pdb" : path;
  std::string name = path;
  const std::size_t dot = name.find_last_of('.');
  if (dot != std::string::npos && dot != 0) name.erase(dot);
  const std::size_t slash = name.find_last_of("\\/");
  if (slash != std::string::npos && slash != 0) name.erase(0, slash + 1);
  p.name = name;
  return p;
}

std::uint8_t MapKindByte(const std::string& mapName, bool roads) {
  int kind;
  if (mapName == "QarnHH Rareves") kind = 1;
  else if (mapName == "QarnHH Morvane Addon") kind = 2;
  else kind = roads ? 1 : 2;
  return static_cast<std::uint8_t>(kind + 0x10);
}

PieceSteps StepsOf(const geoRect& box, int level) {
  PieceSteps s;
  const std::uint64_t dx = box.xmax >= box.xmin ? std::uint64_t{box.xmax} - box.xmin : 0;
  const std::uint64_t dy = box.ymax >= box.ymin ? std::uint64_t{box.ymax} - box.ymin : 0;
  int shift = level > 1 ? level - 1 : 0;
  // The wide pieces near the poles: a shift that wraps 32 bits would store
  // a meaningless step, so step back to the largest shift that fits.
  while (shift > 0 && ((dx << shift) > 0xFFFFFFFFu || (dy << shift) > 0xFFFFFFFFu)) --shift;
  s.x = static_cast<std::uint32_t>(((dx << shift) & 0xFFFFFFFFu) / 255);
  s.y = static_cast<std::uint32_t>(((dy << shift) & 0xFFFFFFFFu) / 255);
  s.shift = static_cast<std::uint16_t>(shift);
  return s;
}

CMapWriter::CMapWriter() = default;
CMapWriter::~CMapWriter() = default;

void CMapWriter::Close() {
  FreePiece();
  db_.reset();
  roads_.reset();
  output_ = nullptr;
  directory_.clear();
  summary_.Reset();
  lastRecord_ = -1;
  inPiece_ = false;
}

bool CMapWriter::Open(const char* path, CFile* output, const WriterOptions& options) {
  if (db_ || !path) return false;
  const MapPaths paths = MapFilePaths(path);
  options_ = options;
  db_ = std::make_unique<CPalmDatabase>(paths.file.c_str(), paths.name.c_str(), kTypeCMap, kCreatorQarn,
                                        options.memoryScratch ? 1 : 0);
  if (!db_->IsOpen()) {
    db_.reset();
    return false;
  }
  output_ = output;
  directory_.clear();
  summary_.Reset();

  lastRecord_ = db_->AddRecord();
  platform::ByteWriter w;
  w.BE16(kFormatVersion);
  w.BE32(static_cast<std::uint32_t>(CTime::GetCurrentTime().GetTime()) + kSecondsTo1904);
  w.BE32(kHeaderConstant);
  w.FixedText(options.mapName, 32);
  const std::vector<std::uint8_t>& d = options.descriptor;
  if (d.size() >= 30 && d[0] == 2) {
    w.Bytes(d.data() + 18, 4);  // centre y, big-endian as it stands
    w.Bytes(d.data() + 22, 4);  // centre x
    w.U8(d[29]);
  } else {
    w.Zeros(9);
  }
  const bool roads = options.roadSource || options.connectivity;
  w.U8(MapKindByte(options.mapName, roads));
  w.Zeros(kRecord0Reserve - kHeaderFixed);
  db_->Write(w.bytes().data(), static_cast<std::uint32_t>(w.size()));

  roads_.reset();
  if (roads) {
    const std::string folder = paths.file.substr(0, paths.file.find_last_of("\\/") + 1);
    if (options.memoryScratch)
      roads_ = std::make_unique<CPalmDatabase>((folder + "tempCG.pdb").c_str(), "tempCG", kTypeCMap, kCreatorQarn, 1);
    else
      roads_ = std::make_unique<CPalmDatabase>((folder + "tempCG.pdb").c_str(), "tempCG", kTypeCMap, kCreatorQarn,
                                               "ZTSCGPDB.TMP");
    if (!roads_->IsOpen()) roads_.reset();  // the map goes without road records
  }
  return true;
}

bool CMapWriter::SetArea(const geoRect& box, int level) {
  area_ = AreaEntry{};
  area_.box = box;
  area_.level = static_cast<std::uint16_t>(level);
  area_.first = static_cast<std::uint16_t>(lastRecord_ + 1);
  if (roads_) area_.roadFirst = static_cast<std::uint16_t>(roads_->GetRecordCount());
  return true;
}

Bytes PieceHeaderBytes(const geoRect& box, int level) {
  const PieceSteps steps = StepsOf(box, level);
  platform::ByteWriter w;
  w.BE16(platform::TwoCC("VT"));
  w.BE32(box.xmin);
  w.BE32(box.ymin);
  w.BE32(box.xmax);
  w.BE32(box.ymax);
  w.BE32(steps.x);
  w.BE32(steps.y);
  w.BE16(steps.shift);
  w.U8(0);
  w.U8(0);    // background, set at commit
  w.BE16(1);  // flags, set at commit
  return std::move(w.bytes());
}

bool CMapWriter::BeginPiece(const geoRect& box, int level) {
  if (!db_) return false;
  FreePiece();
  piece_ = box;
  grid_.box = box;
  db_->SetTempFilePosition(0, CFile::end);
  pieceStart_ = db_->GetTempFileLength();
  lastRecord_ = db_->AddRecord();
  const Bytes header = PieceHeaderBytes(box, level);
  db_->Write(header.data(), static_cast<std::uint32_t>(header.size()));
  pieceSize_ = 32;
  background_ = 0;
  pieceFlags_ = 1;
  tooBig_ = false;
  inPiece_ = true;
  return true;
}

bool LayOutPiece(std::vector<PieceGroup>& groups, std::vector<std::unique_ptr<CollectedShapePointInfo2>>& shapePoints,
                 bool storeShapePoints, GroupSummary& summary, Bytes& body, std::size_t* itemBytes) {
  std::size_t n1 = 0, n2 = 0;
  for (const PieceGroup& g : groups) {
    n1 += g.items.size();
    n2 += g.texts.size();
  }
  const std::size_t groupAt = 50 + 2 * (n1 + 2 * n2);
  const std::size_t itemsAt = groupAt + 12 * groups.size();

  // One pass places every item and gathers the table entries (small
  // entries, not the items, are sorted); a second writes the items.
  std::vector<KeyEntry> table1(n1), table2(n2), scratch;
  std::vector<TextEntry> table3(n2);
  std::size_t at = itemsAt;
  std::size_t k = 0;
  for (PieceGroup& g : groups) {
    g.firstItem = g.lastItem = 0;
    for (std::size_t i = 0; i < g.items.size(); ++i, ++k) {
      CollectedVectorInfo2& item = *g.items[i];
      const auto offset = static_cast<std::uint16_t>(at);
      item.offset = offset;
      at += item.Size();
      table1[k] = {Biased(item.sortKey), offset, item.IsArea()};
      if (i == 0) g.firstItem = offset;
      else g.lastItem = offset;
    }
  }
  k = 0;
  for (PieceGroup& g : groups) {
    g.firstText = g.lastText = 0;
    for (std::size_t i = 0; i < g.texts.size(); ++i, ++k) {
      CollectedTextInfo2& text = *g.texts[i];
      const auto offset = static_cast<std::uint16_t>(at);
      text.offset = offset;
      at += text.Size();
      table2[k] = {Biased(text.sortKey), offset, false};
      FirstLineEntry(text, table3[k]);
      if (i == 0) g.firstText = offset;
      else g.lastText = offset;
    }
  }
  if (storeShapePoints)
    for (auto& s : shapePoints) {
      s->offset = static_cast<std::uint16_t>(at);
      at += s->Size();
    }
  if (itemBytes) *itemBytes = at - itemsAt;
  // The offsets are 16 bits: a record past 65535 bytes cannot be stored,
  // whatever the size counter says.
  if (at > 65535) {
    for (PieceGroup& g : groups) {
      for (auto& i : g.items) i->offset = 0;
      for (auto& t : g.texts) t->offset = 0;
    }
    return false;
  }

  StableSortBy(table1, scratch, &KeyEntry::key);
  StableSortBy(table2, scratch, &KeyEntry::key);
  SortByFirstLine(table3);

  std::uint16_t lastArea = 0;
  for (std::size_t i = 0; i < table1.size(); ++i)
    if (table1[i].area) lastArea = static_cast<std::uint16_t>(i);
  auto firstAbove = [&](std::int32_t rank, std::uint16_t none) {
    for (std::size_t i = 0; i < table2.size(); ++i)
      if (table2[i].key > Biased(rank)) return static_cast<std::uint16_t>(i);
    return none;
  };

  // The whole body is sized now: counts, tables, group entries and items
  // are written in place, in record order.
  body.resize(at - 32);
  std::uint8_t* p = body.data();
  auto put = [&p](std::uint16_t v) { platform::PutBE16(p, v), p += 2; };
  put(static_cast<std::uint16_t>(n1));
  put(static_cast<std::uint16_t>(n2));
  put(static_cast<std::uint16_t>(n2));
  put(static_cast<std::uint16_t>(groups.size()));
  put(static_cast<std::uint16_t>(groupAt));
  put(lastArea);
  put(firstAbove(0, 0));
  put(firstAbove(1, 0));
  put(firstAbove(3, static_cast<std::uint16_t>(n2)));
  for (const KeyEntry& e : table1) put(e.offset);
  for (const KeyEntry& e : table2) put(e.offset);
  for (const TextEntry& e : table3) put(e.offset);
  for (PieceGroup& g : groups) {
    const int triple = summary.AddNames(g.names[0].c_str(), g.names[1].c_str(), g.names[2].c_str());
    put(10);
    put(triple < 0 ? 0xFFFF : static_cast<std::uint16_t>(triple));
    put(g.firstItem);
    put(g.lastItem);
    put(g.firstText);
    put(g.lastText);
  }
  for (PieceGroup& g : groups)
    for (auto& i : g.items) p = i->WriteAt(p);
  for (PieceGroup& g : groups)
    for (auto& t : g.texts) p = t->WriteAt(p);
  if (storeShapePoints)
    for (auto& s : shapePoints) p = s->WriteAt(p);
  return true;
}

bool CMapWriter::LayOut() {
  if (!db_ || !inPiece_) return false;
  std::size_t items = 0;
  const bool fits = LayOutPiece(groups_, shapePoints_, options_.roadSource, summary_, body_, &items);
  pieceSize_ = static_cast<std::uint32_t>(32 + items);
  if (!fits) {
    tooBig_ = true;
    return false;
  }
  db_->Write(body_.data(), static_cast<std::uint32_t>(body_.size()));
  inPiece_ = false;
  return true;
}

bool CMapWriter::CommitPiece() {
  if (!db_) return false;
  db_->SeekRecord(lastRecord_, 29);
  db_->WriteByte(background_);
  db_->WriteWord(pieceFlags_);
  db_->SetTempFilePosition(0, CFile::end);
  FreePiece();
  return true;
}

void CMapWriter::DiscardPiece() {
  FreePiece();
  if (!db_) return;
  db_->SetTempFileLength(pieceStart_);
  lastRecord_ = db_->RemoveLast();
  db_->SetTempFilePosition(0, CFile::end);
}

void CMapWriter::FreePiece() {
  groups_.clear();
  shapePoints_.clear();
  inPiece_ = false;
}

void CMapWriter::EndCut() {
  area_.last = static_cast<std::uint16_t>(lastRecord_);
  if (roads_) area_.roadLast = static_cast<std::uint16_t>(static_cast<int>(roads_->GetRecordCount()) - 1);
  directory_.push_back(area_);
}

int CMapWriter::Finish() {
  if (!db_) return 0;
  std::stable_sort(directory_.begin(), directory_.end(),
                   [](const AreaEntry& a, const AreaEntry& b) { return a.level < b.level; });
  platform::ByteWriter w;
  w.BE16(static_cast<std::uint16_t>(directory_.size()));
  for (const AreaEntry& e : directory_) PutDirEntry(w, e.box, e.level, e.first, e.last);
  const std::size_t countAt = w.size();
  w.BE16(1);
  const std::vector<std::uint8_t> gs = summary_.Data();
  w.BE16(platform::TwoCC("GS"));
  w.BE16(static_cast<std::uint16_t>(gs.size()));
  w.Bytes(gs.data(), gs.size());

  std::uint16_t roadCount = 0;
  if (roads_) {
    const std::uint32_t base = db_->GetRecordCount();
    roadCount = static_cast<std::uint16_t>(roads_->GetRecordCount());
    SectionBuffer ct(platform::TwoCC("CT"));
    ct.PushWord(kRoadIndexVersion);
    ct.PushWord(static_cast<std::uint16_t>(base));
    ct.PushWord(static_cast<std::uint16_t>(base + roadCount - 1));
    std::uint16_t m = 0;
    for (const AreaEntry& e : directory_)
      if (e.roadLast >= e.roadFirst && e.roadLast != 0xFFFF) ++m;
    ct.PushWord(m);
    for (const AreaEntry& e : directory_) {
      if (!(e.roadLast >= e.roadFirst && e.roadLast != 0xFFFF)) continue;
      ct.PushRect(e.box);
      ct.PushWord(e.level);
      ct.PushWord(static_cast<std::uint16_t>(base + e.roadFirst));
      ct.PushWord(static_cast<std::uint16_t>(base + e.roadLast));
    }
    const std::vector<std::uint8_t>& block = ct.Finish();
    w.Bytes(block.data(), block.size());
    w.PatchBE16(countAt, 2);
  }
  // Record 0 was reserved at 65535 bytes and may not grow into the first
  // piece record: a header that does not fit is not written at all.
  if (kHeaderFixed + w.size() > kRecord0Reserve) {
    Close();
    return 0;
  }
  db_->SeekRecord(0, kHeaderFixed);
  db_->Write(w.bytes().data(), static_cast<std::uint32_t>(w.size()));
  db_->SetTempFilePosition(0, CFile::end);

  if (roads_) {
    for (std::uint16_t i = 0; i < roadCount; ++i) {
      std::uint32_t size = 0;
      std::unique_ptr<std::uint8_t[]> record(roads_->GetRecord(i, &size));
      db_->AddRecord();
      if (record && size) db_->Write(record.get(), size);
    }
  }
  db_->AddRecord();
  db_->Write("NR", 2);
  // Last: adding a record fixes the size of the one before it.
  db_->SetRecordSize(0, static_cast<std::uint32_t>(kHeaderFixed + w.size()));
  const int result = db_->Create(output_);
  Close();
  return result;
}

}  // namespace cmap
