// Routing records from arbitrary bytes. The input is split into up to four
// records (each a big-endian u16 length and that many bytes); they become
// the routing records of a map database whose 'CT' section covers the
// whole plane, and also serve as the tiles the records name. Snapping,
// neighbour lists, boundary matching, the search and the route builder all
// run over them; a damaged record must give a code, never a bad read.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "map/dm.h"
#include "map/route.h"
#include "map/storage.h"
#include "handheld_folder.h"
#include "map_file.h"
#include "platform/bytes.h"
#include "route/network.h"
#include "route/scratch.h"
#include "route/search.h"

namespace {

std::vector<std::uint8_t> Header(std::uint16_t routingCount) {
  platform::ByteWriter w;
  w.BE16(352);
  w.Zeros(8);
  w.FixedText("fuzz", 32);
  w.Zeros(10);
  w.BE16(0);  // no tile directory
  w.BE16(1);  // one section
  w.BE16(0x4354);
  w.BE16(8 + 22);
  w.BE16(100);
  w.BE16(1);
  w.BE16(routingCount);
  w.BE16(1);
  w.BE32(0);
  w.BE32(0);
  w.BE32(0xFFFFFFFF);
  w.BE32(0xFFFFFFFF);
  w.BE16(12);
  w.BE16(1);
  w.BE16(routingCount);
  return w.bytes();
}

bool Write(const std::vector<std::vector<std::uint8_t>>& records) {
  return fuzz_support::WriteMapFile(fuzz_support::OpenHandheld("routing", true) + "/fuzz.pdb", records);
}

UInt8 g_polls = 0;
// Bounds the work on a huge network: the search gives up after a while.
UInt8 CancelLate() { return ++g_polls > 200 ? 1 : 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz_support::OpenHandheld("routing", true);
  std::vector<std::vector<std::uint8_t>> routing = fuzz_support::SplitRecords(data, size, 4);
  if (routing.empty()) return 0;
  std::vector<std::vector<std::uint8_t>> records{Header(static_cast<std::uint16_t>(routing.size()))};
  for (auto& r : routing) records.push_back(r);
  if (!Write(records)) return 0;
  const LocalID id = DmFindDatabase(0, "fuzz.pdb");
  if (!id) return 0;
  DataSourceDBRef ref = DataSourceMakeSourceRef(0, id);

  // Stops: the middle of the first record's box and one of its nodes.
  std::vector<geoPoint> stops;
  platform::ByteReader r(routing[0].data(), routing[0].size());
  std::uint32_t box[4] = {};
  if (r.Seek(4) && r.GetBE32(box[0]) && r.GetBE32(box[1]) && r.GetBE32(box[2]) && r.GetBE32(box[3])) {
    stops.push_back({box[0] / 2 + box[2] / 2, box[1] / 2 + box[3] / 2});
    std::uint32_t x = 0, y = 0;
    if (r.Seek(28) && r.GetBE32(x) && r.GetBE32(y)) stops.push_back({x, y});
  }

  {
    using namespace maplib::route;
    RoutingState* state = RoutingState::Create(1, &ref);
    if (state) {
      std::vector<UInt32> cands;
      for (const geoPoint& p : stops) {
        UInt32 a = 0, b = 0;
        UInt8 oneWay = 0;
        if (state->Snap(p.x, p.y, &a, &b, &oneWay) == errNone) {
          if (a) cands.push_back(a);
          if (b) cands.push_back(b);
        }
      }
      Neighbour nb[10];
      for (UInt32 g = 1; g <= routing.size(); ++g)
        for (UInt32 i = 0; i < 64; ++i) {
          geoPoint p{};
          state->NodePoint((g << 16) | i, &p);
          state->Neighbours((g << 16) | i, nb, 10, false);
          state->Neighbours((g << 16) | 0x8000 | i, nb, 10, false);
        }
      if (cands.size() >= 2) {
        g_polls = 0;
        SetSearchCallbacks(nullptr, CancelLate);
        state->Reset();
        Search(state, &cands[0], 1, &cands[1], static_cast<UInt16>(cands.size() - 1), data[0] % 12);
        SetSearchCallbacks(nullptr, nullptr);
      }
      delete state;
    }
  }
  if (stops.size() == 2) {
    g_polls = 0;
    RouteBetweenGeopoints(1, &ref, 2, stops.data(), "fuzz.rte", "a", "b", data[size - 1] % 12, CancelLate,
                          nullptr, nullptr, nullptr);
    if (LocalID rid = DmFindDatabase(0, "fuzz.rte")) DmDeleteDatabase(0, rid);
  }
  maplib::route::TempDbDeleteStale();
  DmDeleteDatabase(0, id);
  return 0;
}
