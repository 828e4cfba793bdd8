/*
 * Stands in for a real serializer by logging each export call as text and keeping the primitives
 * under the piece they were given to. BeginPiece opens a new entry in pieces, BeginPass moves the
 * pass number on, and the three AddFeature calls share Add, which files the primitive and adds to
 * a byte estimate. GetPieceStatus compares that estimate with limit, and the discard or commit
 * that follows marks the entry. Rasters are copied out whole, so a test can inspect them
 * afterwards.
 */
#include "testing/recordserializer.h"

#include <cstring>

namespace testing_support {

std::size_t RecordingSerializer::Count(const std::string& prefix) const {
  std::size_t n = 0;
  // Searching back from position 0 can only match at the start of the line; an empty prefix counts
  // every line.
  for (const auto& c : calls) n += c.rfind(prefix, 0) == 0 ? 1 : 0;
  return n;
}

bool RecordingSerializer::Open(const char* path, CFile*, const char* tag) {
  calls.push_back(std::string("Open ") + path + " " + tag);
  return !openFails;
}

bool RecordingSerializer::OpenForTiles(const std::uint32_t* t, std::int32_t count, const char* target,
                                       const char* tag) {
  // Replaces the list of an earlier call with a copy of the caller's array.
  tiles.assign(t, t + count);
  calls.push_back(std::string("OpenForTiles ") + target + " " + tag);
  return true;
}

bool RecordingSerializer::OpenForTilesSecondary(const std::uint32_t* t, std::int32_t count, const char* target,
                                                const char* tag) {
  tiles.assign(t, t + count);
  calls.push_back(std::string("OpenForTilesSecondary ") + target + " " + tag);
  return true;
}

void RecordingSerializer::SetArea(const geoRect& a, std::int32_t level) {
  area = a;
  calls.push_back("SetArea " + std::to_string(level));
}

void RecordingSerializer::BeginPiece(const _subtile_region_info& piece) {
  pieces.push_back({piece, {}, ""});
  // One below the first pass, so that the first BeginPass gives 0.
  pass_ = -1;
  // Reset per piece, not per pass, so primitives repeated in a later pass count again.
  bytes_ = 0;
  calls.push_back("BeginPiece");
}

// With passes at 2 this holds at -1 and 0 and fails at 1, which gives two passes.
bool RecordingSerializer::MorePasses() { return pass_ + 1 < passes; }

void RecordingSerializer::BeginPass() {
  ++pass_;
  calls.push_back("BeginPass");
}

void RecordingSerializer::Add(const pkallData* r, const std::string& call) {
  RecordedPrimitive p{r->kind, r->runFlags, r->classCode, r->id1, r->id2, call,
                      r->kind == kSymText && r->label ? r->label : "", pass_};
  if (!pieces.empty()) pieces.back().primitives.push_back(p);
  bytes_ += 16;
  if (r->kind == kSymLine || r->kind == kSymArea) bytes_ += 8 * static_cast<std::size_t>(r->pointCount);
  const char* t = r->texts;
  // The texts lie back to back, each ended by a NUL: "AB" and "C" add 3 + 2 = 5 bytes.
  for (std::int32_t i = 0; t && i < r->textCount; ++i) {
    const std::size_t n = std::strlen(t);
    bytes_ += n + 1;
    t += n + 1;
  }
  calls.push_back(call);
}

void RecordingSerializer::AddFeature(const pkallData* r, std::int32_t single) {
  Add(r, single ? "AddFeature(1)" : "AddFeature(0)");
}
void RecordingSerializer::AddFeatureNext(const pkallData* r) { Add(r, "AddFeatureNext"); }
void RecordingSerializer::AddFeatureLast(const pkallData* r) { Add(r, "AddFeatureLast"); }
void RecordingSerializer::EndPass() { calls.push_back("EndPass"); }

std::int32_t RecordingSerializer::GetPieceStatus() {
  calls.push_back("GetPieceStatus");
  // The override needs a piece to look at; before the first BeginPiece the byte limit decides.
  if (statusOverride && !pieces.empty()) return statusOverride(pieces.back());
  return bytes_ > limit ? 1 : 0;
}

void RecordingSerializer::DiscardPiece() {
  if (!pieces.empty()) pieces.back().end = "discard";
  calls.push_back("DiscardPiece");
}

void RecordingSerializer::CommitPiece() {
  if (!pieces.empty()) pieces.back().end = "commit";
  calls.push_back("CommitPiece");
}

void RecordingSerializer::EndCut() { calls.push_back("EndCut"); }

std::int32_t RecordingSerializer::Finish() {
  calls.push_back("Finish");
  return finishResult;
}

bool RecordingSerializer::GetRasterFormat(const char** palette, std::int32_t* bits) {
  calls.push_back("GetRasterFormat");
  // Returns without touching the outputs; otherwise the palette pointer belongs to rasterPalette
  // and lasts only while that string is unchanged.
  if (rasterPalette.empty()) return false;
  *palette = rasterPalette.c_str();
  *bits = rasterBits;
  return true;
}

bool RecordingSerializer::PutRaster(const BITMAPINFO* info, const void* bits, const geoRect& a) {
  calls.push_back("PutRaster");
  const BITMAPINFOHEADER& h = info->bmiHeader;
  // A biClrUsed of zero means the full table, 256 entries at 8 bits; above 8 bits no colours are
  // copied.
  const std::size_t colours = h.biBitCount <= 8 ? (h.biClrUsed ? h.biClrUsed : (1u << h.biBitCount)) : 0;
  const auto* in = reinterpret_cast<const std::uint8_t*>(info);
  rasterInfo.assign(in, in + sizeof(BITMAPINFOHEADER) + 4 * colours);
  // Rows are padded to 4 bytes: 5 pixels at 8 bits take 8.
  const std::size_t stride = ((static_cast<std::size_t>(h.biWidth) * h.biBitCount + 31) / 32) * 4;
  // A negative height marks a top-down bitmap, so its size uses the absolute value.
  const std::size_t size = stride * static_cast<std::size_t>(h.biHeight < 0 ? -h.biHeight : h.biHeight);
  const auto* b = static_cast<const std::uint8_t*>(bits);
  rasterData.assign(b, b + size);
  rasterArea = a;
  return true;
}

}  // namespace testing_support
