// Find's two hot paths, each from the user's action to the end of the work,
// with the workers sending to the dialog's thread as they do in the program:
// - the name lists filled from a map of `n` towns and ZIP codes (the Find
//   dialog opened, until its name-list worker ends); peer: the City list
//   alone filled by the merge that walks the whole buffer after every name,
//   looking each name up in the list and walking the list for its place
//   (the n^2 form), on the dialog's own thread where every look-up is a
//   direct call, not a message to another thread;
// - a search with `n` matches, from Search to "Search done." (the results
//   dialog opened, until its worker ends); peer: the same query walked by
//   hand, with nothing ranked or shown.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "find/find.h"
#include "internal.h"
#include "map/data.h"
#include "map/extmem.h"
#include "map/search.h"
#include "map/view.h"
#include "platform/threads.h"
#include "platform/ui.h"
#include "qarnhh/resource_ids.h"
#include "qarnhh/resources.h"
#include "testing/mapbuilder.h"

namespace {

namespace mb = mapbuilder;
using namespace qarnhh;

std::string Num(int i, int width) {
  const std::string s = std::to_string(i);
  return std::string(static_cast<std::size_t>(width) - std::min<std::size_t>(s.size(), static_cast<std::size_t>(width)),
                     '0') +
         s;
}

// `towns` places (a town and a ZIP code each, in no order) and `matches`
// searchable points named "Place NNNN" in one level-12 tile.
mb::MapImage BigMap(int towns, int matches) {
  mb::Tile t = mb::Tile::Spanning({0x40000000, 0x50000000, 0x40100000, 0x50100000});
  mb::FeatureId first = mb::kNone, last = mb::kNone;
  for (int i = 0; i < matches; ++i) {
    last = t.AddSearchable({.kind = 128, .classCode = 0x08814C00,
                            .point = {static_cast<std::uint8_t>(i % 251), static_cast<std::uint8_t>(i / 251 % 251)},
                            .names = {"Place " + Num(i, 4)}});
    if (first == mb::kNone) first = last;
  }
  t.AddGroup({.place = 0, .firstLabel = first, .lastLabel = last});
  std::vector<mb::Place> places;
  for (int i = 0; i < towns; ++i)
    places.push_back({"WA", "Town " + Num((i * 7919) % towns, 5), Num(10000 + (i * 104729) % 90000, 5)});
  mb::MapBuilder b;
  b.AddTile(12, t);
  b.Places(places);
  return b.Build();
}

struct Fixture {
  Fixture(int towns, int matches) {
    mapCreate(&map, devRect{0, 0, 240, 320});
    dataLoad(map, folder.Add("bench.pdb", BigMap(towns, matches)), nullptr);
    find::FindSetMap(map);
  }
  ~Fixture() {
    find::FindSetMap(nullptr);
    mapDestroy(map);
  }
  Fixture(const Fixture&) = delete;
  Fixture& operator=(const Fixture&) = delete;
  mb::MapFolder folder;
  MapHandle map = nullptr;
};

void WaitWorkersAnd(bool (*more)()) {
  platform::base::WaitUntil([more] { return find::FindWorkersIdle() && (!more || more()); },
                            platform::base::kNoDeadline);
}

void BM_FillNameLists(benchmark::State& state) {
  Fixture f(static_cast<int>(state.range(0)), 1);
  LRESULT towns = 0;
  for (auto _ : state) {
    HWND d = find::CreateFindDialog(nullptr);
    WaitWorkersAnd(nullptr);
    towns = SendDlgItemMessageW(d, IDC_FIND_CITY, CB_GETCOUNT, 0, 0);
    DestroyWindow(d);
  }
  state.counters["towns"] = static_cast<double>(towns);
}
BENCHMARK(BM_FillNameLists)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

BOOL PlainProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

// The whole buffer merged again after every name.
void NaiveMerge(HWND combo, const CDExtMem& buffer, int count) {
  const std::uint8_t* bytes = const_cast<CDExtMem&>(buffer).GetBuffer();
  std::size_t at = 0;
  for (int i = 0; i < count; ++i) {
    const char* s = reinterpret_cast<const char*>(bytes + at);
    at += std::strlen(s) + 1;
    std::u16string wide(s, s + std::strlen(s));
    if (SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(wide.c_str())) >= 0)
      continue;
    const auto n = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
    int place = n == 0 ? 0 : 1;
    for (; place < n; ++place) {
      char16_t text[256] = {};
      SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(place), reinterpret_cast<LPARAM>(text));
      if (std::u16string_view(text) > wide) break;
    }
    SendMessageW(combo, CB_INSERTSTRING, static_cast<WPARAM>(place), reinterpret_cast<LPARAM>(wide.c_str()));
  }
}

void BM_Peer_FillTownListNaively(benchmark::State& state) {
  Fixture f(static_cast<int>(state.range(0)), 1);
  for (auto _ : state) {
    HWND d = CreateDialogParamW(QarnHHInstance(), MAKEINTRESOURCE(IDD_FIND), nullptr, &PlainProc, 0);
    HWND combo = GetDlgItem(d, IDC_FIND_CITY);
    CDExtMem buffer;
    Int16 count = 0;
    UInt32 cursor = 0;
    while (dataTownNames(f.map, count, buffer, nullptr, &cursor)) NaiveMerge(combo, buffer, count);
    NaiveMerge(combo, buffer, count);
    DestroyWindow(d);
  }
}
BENCHMARK(BM_Peer_FillTownListNaively)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);

bool SearchEnded() { return find::State().searchState.load() == find::kSearchEnded; }

void BM_SearchThousandsOfMatches(benchmark::State& state) {
  Fixture f(10, static_cast<int>(state.range(0)));
  find::State().searchText = u"Place";
  find::State().limit = 250;
  int found = 0;
  for (auto _ : state) {
    HWND d = find::CreateResultsDialog(nullptr);
    WaitWorkersAnd(&SearchEnded);
    found = find::Results().found();
    DestroyWindow(d);
  }
  state.counters["found"] = found;
}
BENCHMARK(BM_SearchThousandsOfMatches)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_Peer_WalkQueryAlone(benchmark::State& state) {
  Fixture f(10, static_cast<int>(state.range(0)));
  int found = 0;
  for (auto _ : state) {
    DataQueryHandle q = nullptr;
    dataOpenQuery(f.map, &q, u"Place", nullptr, nullptr, nullptr, 0x1000, 0, 0);
    found = 0;
    while (dataQuerySearchNextTile(q) == 0)
      while (dataQueryGetNext(q)) ++found;
    dataCloseQuery(q);
  }
  state.counters["found"] = found;
}
BENCHMARK(BM_Peer_WalkQueryAlone)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
