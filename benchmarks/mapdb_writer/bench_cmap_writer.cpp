// Laying out one piece of about 50,000 bytes of items (the size at which the
// serializer cuts a piece again) and writing it into the database's scratch
// store, against the peer: one scratch write of the same bytes. Both write
// over the same place of a disk scratch store (as the writer's is) each time.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "export/cmapwriter.h"
#include "handheld/palmdatabase.h"
#include "platform/bytes.h"
#include "testing/tempdir.h"

namespace {

struct Piece {
  std::vector<cmap::PieceGroup> groups;
  std::vector<std::unique_ptr<cmap::CollectedShapePointInfo2>> shapePoints;
};

// 4 groups, 760 lines of 12 points with ranges and a shared name per 8
// lines, 60 areas of 40 points and 120 labels: 50,180 bytes of items.
Piece MakePiece() {
  Piece p;
  std::uint32_t seed = 1;
  auto next = [&] { return seed = seed * 1103515245u + 12345u, static_cast<std::uint8_t>(seed >> 16); };
  for (int g = 0; g < 4; ++g) {
    cmap::PieceGroup& group = p.groups.emplace_back();
    group.names[0] = "Region " + std::to_string(g);
    for (int i = 0; i < 190; ++i) {
      auto line = std::make_unique<cmap::CollectedLineInfo2>();
      line->kind = cmap::kKindLine;
      line->classCode = 0x11070430;
      line->sortKey = i % 7;
      line->flags = cmap::kLineRanges;
      for (int k = 0; k < 4; ++k) line->firstRange.values[k] = 100 + i + k;
      std::vector<std::uint8_t> xy;
      for (int k = 0; k < 24; ++k) xy.push_back(next());
      line->SetPoints(xy.data(), 12);
      if (i % 8 == 0) {
        auto name = std::make_unique<cmap::CollectedTextInfo2>();
        name->kind = cmap::kKindName;
        name->classByte = 0x40;
        name->sortKey = 3;
        name->AddLine("Street " + std::to_string(g * 1000 + i));
        name->AddReferrer(line.get());
        line->name = name.get();
        group.texts.push_back(std::move(name));
      }
      group.items.push_back(std::move(line));
    }
    for (int i = 0; i < 15; ++i) {
      auto area = std::make_unique<cmap::CollectedPolyInfo2>();
      area->kind = cmap::kKindArea;
      area->sortKey = 1;
      std::vector<std::uint8_t> xy;
      for (int k = 0; k < 80; ++k) xy.push_back(next());
      area->SetPoints(xy.data(), 40);
      group.items.push_back(std::move(area));
    }
    for (int i = 0; i < 30; ++i) {
      auto label = std::make_unique<cmap::CollectedTextInfo2>();
      label->kind = cmap::kKindLabel;
      label->classByte = 0x80;
      label->sortKey = 2;
      label->AddLine("Place " + std::to_string(i));
      group.texts.push_back(std::move(label));
    }
  }
  return p;
}

std::unique_ptr<CPalmDatabase> Scratch() {
  static testing_support::TempDir root;
  static testing_support::ScopedEnv env("QARN_DESKTOP_ROOT", root.str());
  std::filesystem::create_directories(root.path() / "C");
  auto db = std::make_unique<CPalmDatabase>("C:\\bench.pdb", "bench", platform::FourCC("CMap"),
                                            platform::FourCC("Qarn"), 0);
  db->AddRecord();
  return db;
}

void BM_LayOutAndWritePiece(benchmark::State& state) {
  Piece piece = MakePiece();
  cmap::GroupSummary summary;
  auto db = Scratch();
  std::size_t items = 0;
  cmap::Bytes body;  // kept from piece to piece, as the writer keeps it
  for (auto _ : state) {
    cmap::LayOutPiece(piece.groups, piece.shapePoints, false, summary, body, &items);
    db->SetTempFilePosition(0, CFile::begin);
    db->Write(body.data(), static_cast<std::uint32_t>(body.size()));
  }
  state.counters["item_bytes"] = static_cast<double>(items);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(items));
}
BENCHMARK(BM_LayOutAndWritePiece);

// The peer: the finished record written once into the scratch store.
void BM_ScratchWriteOfTheSameBytes(benchmark::State& state) {
  Piece piece = MakePiece();
  cmap::GroupSummary summary;
  cmap::Bytes body;
  std::size_t items = 0;
  cmap::LayOutPiece(piece.groups, piece.shapePoints, false, summary, body, &items);
  auto db = Scratch();
  for (auto _ : state) {
    db->SetTempFilePosition(0, CFile::begin);
    db->Write(body.data(), static_cast<std::uint32_t>(body.size()));
  }
  state.counters["item_bytes"] = static_cast<double>(items);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(items));
}
BENCHMARK(BM_ScratchWriteOfTheSameBytes);

}  // namespace

BENCHMARK_MAIN();
