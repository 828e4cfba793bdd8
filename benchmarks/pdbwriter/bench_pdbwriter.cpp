// A 20 MB database written the way the map serializers write one: 16- and
// 32-bit fields one at a time into a disk scratch store, a record every
// 60000 bytes, then Create copies it into the database file. The peer writes
// the same bytes (header included) once through buffered fwrite.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "handheld/palmdatabase.h"
#include "platform/bytes.h"
#include "testing/tempdir.h"

namespace {

constexpr std::uint32_t kTotal = 20u * 1024 * 1024;
constexpr std::uint32_t kRecord = 60000;  // 10000 pairs of u16 + u32
constexpr std::uint32_t kPairs = kRecord / 6;
constexpr std::uint32_t kRecords = (kTotal + kRecord - 1) / kRecord;

class DesktopRoot {
 public:
  DesktopRoot() : env_("QARN_DESKTOP_ROOT", dir_.str()) { std::filesystem::create_directories(dir_.path() / "C"); }
  std::string Linux(const char* name) const { return (dir_.path() / "C" / name).string(); }

 private:
  testing_support::TempDir dir_;
  testing_support::ScopedEnv env_;
};

void BM_PalmDatabaseFields(benchmark::State& state) {
  DesktopRoot root;
  for (auto _ : state) {
    CPalmDatabase db("C:\\bench.pdb", "bench", platform::FourCC("CMap"), platform::FourCC("Qarn"), 0);
    for (std::uint32_t r = 0; r < kRecords; ++r) {
      db.AddRecord();
      for (std::uint32_t i = 0; i < kPairs; ++i) {
        db.WriteWord(static_cast<std::uint16_t>(i));
        db.WriteDWord(r * kPairs + i);
      }
    }
    if (db.Create() != 1) state.SkipWithError("Create failed");
  }
  state.SetBytesProcessed(state.iterations() * std::int64_t{kRecords} * kRecord);
}

void BM_BufferedFwriteFields(benchmark::State& state) {
  DesktopRoot root;
  const std::string path = root.Linux("peer.pdb");
  for (auto _ : state) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
      state.SkipWithError("fopen failed");
      break;
    }
    std::uint8_t head[80 + 8 * kRecords] = {};
    std::fwrite(head, 1, sizeof head, f);
    std::uint8_t b[4];
    for (std::uint32_t r = 0; r < kRecords; ++r) {
      for (std::uint32_t i = 0; i < kPairs; ++i) {
        platform::PutBE16(b, static_cast<std::uint16_t>(i));
        std::fwrite(b, 1, 2, f);
        platform::PutBE32(b, r * kPairs + i);
        std::fwrite(b, 1, 4, f);
      }
    }
    std::fclose(f);
  }
  state.SetBytesProcessed(state.iterations() * std::int64_t{kRecords} * kRecord);
}

}  // namespace

BENCHMARK(BM_PalmDatabaseFields)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BufferedFwriteFields)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
