// Arbitrary runs of picked primitives for a piece or two, handed to the
// first map serializer through both passes; every committed record of the
// finished database walks field by field to exactly its size, none passes
// 50000 bytes, and there is one per committed piece.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "../tests/vmapreader.h"
#include "export/palmserializer.h"
#include "platform/classlib/file.h"

namespace {

// Hands out the fuzz bytes front to back. Once they run out every read gives 0, so decoding needs
// no length checks and a short input still makes a complete run.
struct Input {
  const std::uint8_t* p;
  std::size_t n;
  std::uint8_t U8() {
    if (n == 0) return 0;
    --n;
    return *p++;
  }
  std::uint16_t U16() { return static_cast<std::uint16_t>(U8() << 8 | U8()); }
  std::uint32_t U32() { return static_cast<std::uint32_t>(U16()) << 16 | U16(); }
};

// Aborts rather than asserts, so the fuzzer sees a crash in builds with NDEBUG too.
void Check(bool ok) {
  if (!ok) abort();
}

// Class codes the serializer treats apart, and a raw one.
const std::uint32_t kClasses[] = {0x118B0840, 0x118B0845, 0x118C0410, 0x118C0412, 0x11851000, 0x11841020,
                                  0x40000100, 0x60000217, 0x11070410, 0x11070430, 0x11070C20, 0x11071010,
                                  0x110E0400, 0x11080410, 0x11050C10, 0x11051010, 0x08815020, 0x08813830};

// Owns the texts, label, points and address that a record only points to; Record joins the two
// just before use.
struct Prim {
  pkallData r{};
  std::string texts;
  std::string label;
  std::vector<geoPoint> points;
  std::uint32_t address[4] = {0, 0, 0, 0};
  bool hasAddress = false;
  int call = 0;  // 0 single, 1 opens a run, 2 next, 3 last
};

// A desktop root of the run's own, removed when the run ends.
char gRoot[] = "/tmp/fuzz_vmap_XXXXXX";

void RemoveRoot() {
  // The error_code overload does not throw on a file system error, which would end the program
  // inside an exit handler.
  std::error_code ignored;
  std::filesystem::remove_all(gRoot, ignored);
}

// The fuzzer calls the entry point many times in one process; the flag keeps one root for them
// all. mkdtemp writes the final name into gRoot, which RemoveRoot reads later.
void Setup() {
  static bool done = false;
  if (done) return;
  done = true;
  if (mkdtemp(gRoot) == nullptr) abort();
  std::filesystem::create_directories(std::filesystem::path(gRoot) / "C");
  setenv("QARN_DESKTOP_ROOT", gRoot, 1);
  atexit(RemoveRoot);
}

// A coordinate around the piece: mostly inside, sometimes beyond an edge.
std::uint32_t Around(Input& in, std::uint32_t lo, std::uint32_t hi) {
  // Taken in 64 bits, since the full 32-bit range has a span of 2^32. A span of 49152 maps the
  // 16-bit value to offsets from -6144 to 59391, beyond both edges, and the clamp holds the sum in
  // 32 bits.
  const std::uint64_t span = std::uint64_t{hi} - lo + 1;
  const std::int64_t v = static_cast<std::int64_t>(lo) + static_cast<std::int64_t>(in.U16() * span / 49152) -
                         static_cast<std::int64_t>(span / 8);
  return static_cast<std::uint32_t>(std::clamp<std::int64_t>(v, 0, 0xFFFFFFFF));
}

Prim MakePrim(Input& in, const geoRect& piece) {
  Prim p;
  const std::uint8_t head = in.U8();
  // One byte sets kind, call and flags: 0x69 gives kind 1, call 1 and flags 4 | 8.
  p.r.kind = head & 7;
  p.call = (head >> 3) & 3;
  p.r.runFlags = (head & 0x20 ? 4u : 0u) | (head & 0x40 ? 8u : 0u) | (head & 0x80 ? 0x400u : 0u);
  const std::uint8_t c = in.U8();
  // Values 0 to 17 pick from the table, 255 takes a raw code from the input, and the rest share
  // one fixed code.
  p.r.classCode = c < sizeof kClasses / sizeof kClasses[0] ? kClasses[c] : (c == 255 ? in.U32() : 0x11071010);
  p.r.priority = static_cast<std::int32_t>(in.U16()) - 100;
  const int names = in.U8() % 4;
  // The texts lie back to back, each with its own zero, and textCount tells how many; a length of
  // 0 still adds its zero.
  for (int i = 0; i < names; ++i) {
    const std::size_t len = in.U8() % 300;
    for (std::size_t k = 0; k < len; ++k) p.texts.push_back(static_cast<char>('a' + k % 26));
    p.texts.push_back('\0');
  }
  p.r.textCount = names;
  p.label = std::string(in.U8() % 8, 'L');
  p.hasAddress = in.U8() & 1;
  if (p.hasAddress) {
    for (auto& a : p.address) a = in.U32();
  }
  // Lines and areas get 0 to 63 points, so empty and single-point shapes occur; other kinds get
  // exactly one.
  const int count = p.r.kind == kSymLine || p.r.kind == kSymArea ? in.U8() % 64 : 1;
  for (int i = 0; i < count; ++i) {
    p.points.push_back(geoPoint{Around(in, piece.xmin, piece.xmax), Around(in, piece.ymin, piece.ymax)});
  }
  p.r.colour21 = in.U32() & 0xFFFFFF;
  p.r.colour22 = in.U32() & 0xFFFFFF;
  p.r.colour23 = p.r.colour22 ^ 0x123456;
  p.r.lineWord20 = in.U8();
  p.r.lineWord25 = in.U8();
  p.r.lineWord26 = in.U8() & 1;
  return p;
}

// Points the record at what the primitive owns (after it has moved).
pkallData Record(const Prim& p) {
  pkallData r = p.r;
  // These pointers borrow from `p`, so the record is good only while `p` stays in place; a short
  // string's characters move with the object when the vector grows.
  r.texts = p.texts.empty() ? nullptr : p.texts.data();
  r.label = p.label.c_str();
  r.address = p.hasAddress ? p.address : nullptr;
  if (r.kind == kSymLine || r.kind == kSymArea) {
    r.pointCount = static_cast<std::int32_t>(p.points.size());
    r.points = p.points.data();
  } else if (!p.points.empty()) {
    r.point = p.points.front();
  }
  return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Setup();
  Input in{data, size};
  const std::uint8_t setup = in.U8();
  // Bit 0 picks the constructor's value, bit 1 the colour depth, and bits 2 and 3 the pieces: 0x0E
  // gives 2.0f, depth 8 and 4 pieces.
  PalmSerializer s(setup & 1 ? 3.0f : 2.0f);
  s.SetColourDepth(setup & 2 ? 8 : 4);
  CMemFile out;
  Check(s.Open("C:\\fuzz", &out, "CDCutter"));
  int committed = 0;
  const int pieces = 1 + (setup >> 2) % 4;
  for (int k = 0; k < pieces; ++k) {
    _subtile_region_info piece{};
    piece.level = in.U8() % 32;
    piece.row = in.U32();
    piece.column = in.U32();
    piece.x1 = in.U32();
    piece.y1 = in.U32();
    // Mostly a sensible piece; sometimes of no size or very wide.
    const std::uint8_t shape = in.U8();
    const std::uint32_t w = shape & 1 ? in.U32() : 1 + in.U16() * 16u;
    const std::uint32_t h = shape & 2 ? in.U32() : 1 + in.U16() * 16u;
    // Adding in 64 bits and capping keeps x2 from wrapping below x1: 0xFFFFFFF0 + 0x20 ends at
    // 0xFFFFFFFF.
    piece.x2 = shape & 4 ? piece.x1 : static_cast<std::uint32_t>(std::min<std::uint64_t>(std::uint64_t{piece.x1} + w, 0xFFFFFFFFu));
    piece.y2 = static_cast<std::uint32_t>(std::min<std::uint64_t>(std::uint64_t{piece.y1} + h, 0xFFFFFFFFu));
    const geoRect rect{piece.x1, piece.y1, piece.x2, piece.y2};
    std::vector<Prim> prims;
    const int count = in.U8() % 48;
    // Stops when the input is used up, instead of filling the piece with all-zero primitives.
    for (int i = 0; i < count && in.n > 0; ++i) prims.push_back(MakePrim(in, rect));

    s.BeginPiece(piece);
    // Each piece runs BeginPiece, its passes, then commit or discard. The cap of 4 ends the loop
    // even if MorePasses stays true.
    for (int pass = 0; s.MorePasses() && pass < 4; ++pass) {
      s.BeginPass();
      for (const Prim& p : prims) {
        // The first pass is given areas only; later passes get every primitive in the same order.
        if (pass == 0 && p.r.kind != kSymArea) continue;
        const pkallData r = Record(p);
        switch (p.call) {
          case 0: s.AddFeature(&r, 1); break;
          case 1: s.AddFeature(&r, 0); break;
          case 2: s.AddFeatureNext(&r); break;
          default: s.AddFeatureLast(&r); break;
        }
        // The value is dropped; the call is there to run between additions, in the middle of a
        // pass.
        s.GetDiagnosticValue();
      }
      s.EndPass();
    }
    // Only status 0 is committed and counted, and that count must match the records read back.
    if (s.GetPieceStatus() == 0) {
      s.CommitPiece();
      ++committed;
    } else {
      s.DiscardPiece();
    }
  }
  const std::int32_t length = s.Finish();
  // Holds even when every piece was discarded: a database without records still has a length.
  Check(length > 0);
  std::vector<std::uint8_t> file(static_cast<std::size_t>(out.GetLength()));
  out.SeekToBegin();
  out.Read(file.data(), static_cast<UINT>(file.size()));
  vmaptest::VMapFile v;
  std::string why;
  if (!vmaptest::ReadVMap(file, &v, &why)) {
    fprintf(stderr, "unreadable: %s\n", why.c_str());
    abort();
  }
  Check(static_cast<int>(v.records.size()) == committed);
  // The size limit is checked on the stored entries, not on what the serializer reports.
  for (const auto* e : v.vectorEntries) Check(e->dataLength <= vmap::kMaxPieceBytes);
  return 0;
}
