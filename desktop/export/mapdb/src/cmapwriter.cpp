// The vector map database writer over CPalmDatabase.
#include "export/cmapwriter.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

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

// The first text line folded for the case-blind order of table 3 (the
// letters A to Z, as in the "C" locale), appended to `keys`. A text without
// lines sorts as the empty text, which keeps the order a strict weak one.
void AppendFoldedFirstLine(const CollectedTextInfo2& t, std::string& keys) {
  for (char c : t.FirstLine()) keys.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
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
  std::size_t at = groupAt + 12 * groups.size();
  std::size_t items = 0;
  auto place = [&](CollectedVectorInfo2& item) {
    item.offset = static_cast<std::uint16_t>(at);
    const std::size_t size = item.Size();
    at += size;
    items += size;
  };
  for (PieceGroup& g : groups) {
    g.firstItem = g.lastItem = 0;
    for (std::size_t i = 0; i < g.items.size(); ++i) {
      place(*g.items[i]);
      if (i == 0) g.firstItem = g.items[i]->offset;
      else g.lastItem = g.items[i]->offset;
    }
  }
  for (PieceGroup& g : groups) {
    g.firstText = g.lastText = 0;
    for (std::size_t i = 0; i < g.texts.size(); ++i) {
      place(*g.texts[i]);
      if (i == 0) g.firstText = g.texts[i]->offset;
      else g.lastText = g.texts[i]->offset;
    }
  }
  if (storeShapePoints)
    for (auto& s : shapePoints) place(*s);
  if (itemBytes) *itemBytes = items;
  // The offsets are 16 bits: a record past 65535 bytes cannot be stored,
  // whatever the size counter says.
  if (at > 65535) {
    for (PieceGroup& g : groups) {
      for (auto& i : g.items) i->offset = 0;
      for (auto& t : g.texts) t->offset = 0;
    }
    return false;
  }

  // The tables sort small entries (key, offset), not the items themselves.
  struct Entry {
    std::int32_t key;
    std::uint16_t offset;
    bool area;
  };
  auto byKey = [](const Entry& a, const Entry& b) { return a.key < b.key; };
  std::vector<Entry> table1, table2;
  // Table 3 sorts views of the folded first lines, all kept in one buffer
  // (no string per text); the comparisons, and so the order, are those of
  // the strings themselves.
  struct Folded {
    std::string_view key;
    std::uint16_t offset;
  };
  std::vector<Folded> table3;
  std::vector<std::size_t> keyEnds;
  std::string keys;
  table1.reserve(n1);
  table2.reserve(n2);
  table3.reserve(n2);
  keyEnds.reserve(n2);
  for (PieceGroup& g : groups) {
    for (auto& i : g.items) table1.push_back({i->sortKey, i->offset, i->IsArea()});
    for (auto& t : g.texts) {
      table2.push_back({t->sortKey, t->offset, false});
      AppendFoldedFirstLine(*t, keys);
      keyEnds.push_back(keys.size());
    }
  }
  {
    std::size_t k = 0, from = 0;
    for (PieceGroup& g : groups) {
      for (auto& t : g.texts) {
        table3.push_back({std::string_view(keys).substr(from, keyEnds[k] - from), t->offset});
        from = keyEnds[k++];
      }
    }
  }
  std::sort(table1.begin(), table1.end(), byKey);
  std::sort(table2.begin(), table2.end(), byKey);
  std::sort(table3.begin(), table3.end(), [](const Folded& a, const Folded& b) { return a.key < b.key; });

  std::uint16_t lastArea = 0;
  for (std::size_t i = 0; i < table1.size(); ++i)
    if (table1[i].area) lastArea = static_cast<std::uint16_t>(i);
  auto firstAbove = [&](std::int32_t rank, std::uint16_t none) {
    for (std::size_t i = 0; i < table2.size(); ++i)
      if (table2[i].key > rank) return static_cast<std::uint16_t>(i);
    return none;
  };

  // The counts, tables and group entries have sizes known now: written in
  // place; the items follow, each appending its own bytes.
  Bytes out;
  out.reserve(at - 32);
  out.resize(groupAt - 32);
  std::uint8_t* p = out.data();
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
  for (const Entry& e : table1) put(e.offset);
  for (const Entry& e : table2) put(e.offset);
  for (const Folded& e : table3) put(e.offset);
  out.resize(out.size() + 12 * groups.size());
  p = out.data() + (groupAt - 32);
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
    for (auto& i : g.items) i->Write(out);
  for (PieceGroup& g : groups)
    for (auto& t : g.texts) t->Write(out);
  if (storeShapePoints)
    for (auto& s : shapePoints) s->Write(out);
  body = std::move(out);
  return true;
}

bool CMapWriter::LayOut() {
  if (!db_ || !inPiece_) return false;
  Bytes body;
  std::size_t items = 0;
  const bool fits = LayOutPiece(groups_, shapePoints_, options_.roadSource, summary_, body, &items);
  pieceSize_ = static_cast<std::uint32_t>(32 + items);
  if (!fits) {
    tooBig_ = true;
    return false;
  }
  db_->Write(body.data(), static_cast<std::uint32_t>(body.size()));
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
