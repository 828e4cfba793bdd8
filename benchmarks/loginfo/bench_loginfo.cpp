// GPS Log Info's tree for the longest log the track reader holds (32,767
// records: a parent with the position and a child with number, speed,
// elevation and heading each), through LogInfoFillTree with the tree
// cleared first and drawing off, with and without "Hide Duplicates" (the
// log is a track of pairs of equal fixes, so the hidden fill lists half).
// Peer: the same number of items put into the tree through
// TreeViewInsertItem with texts made beforehand, so what LogInfoFillTree
// adds to the tree's own cost is the formatting of the positions and lines.
// Both at a quarter and at the full size: the cost per record must stay the
// same.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "gpsdlg/logging.h"
#include "lists/lists.h"
#include "platform/ui.h"
#include "platform/views.h"
#include "qarnhh/gpslog.h"
#include "qarnhh/resource_ids.h"
#include "testing/tempdir.h"

namespace {

using namespace qarnhh;

struct Setup {
  testing_support::TempDir root;
  testing_support::ScopedEnv env{"QARN_HANDHELD_ROOT", root.str()};
  HWND dialog = nullptr;
  HWND tree = nullptr;
  HWND hide = nullptr;
  int loaded = -1;

  Setup() {
    std::filesystem::create_directories(root.path() / "My Documents");
    dialog = CreateWindowExW(0, u"STATIC", u"", WS_VISIBLE, 0, 26, 240, 268, nullptr, nullptr, nullptr, nullptr);
    tree = CreateWindowExW(0, WC_TREEVIEW, u"", WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES, 2, 2, 229, 200,
                           dialog, reinterpret_cast<HMENU>(static_cast<std::intptr_t>(IDC_LOGINFO_TREE)), nullptr,
                           nullptr);
    hide = CreateWindowExW(0, u"BUTTON", u"Hide Duplicates", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, 2, 210, 120, 16,
                           dialog, reinterpret_cast<HMENU>(static_cast<std::intptr_t>(IDC_LOGINFO_HIDEDUP)), nullptr,
                           nullptr);
  }
  // A log of `records` fixes moving north-east, each fix twice.
  void Load(int records) {
    if (loaded == records) return;
    std::string bytes;
    for (int i = 0; i < records; ++i) {
      GpsLogRecord r{};
      r.status = 3;
      r.latitude = 47.6 + (i / 2) * 1e-4;
      r.longitude = -122.3 + (i / 2) * 1e-4;
      r.elevation = 30.0 + i % 50;
      r.heading = 45.0;
      r.speed = 25.5;
      r.sequence = static_cast<std::uint32_t>(i);
      std::uint8_t b[kGpsLogRecordSize];
      GpsLogRecordEncode(r, b);
      bytes.append(reinterpret_cast<const char*>(b), sizeof b);
    }
    std::ofstream(root.path() / "My Documents" / "Long.gpl", std::ios::binary | std::ios::trunc) << bytes;
    GpsLogReaderClear();
    GpsLogReaderLoad(u"\\My Documents\\Long.gpl");
    loaded = records;
  }
};

Setup& S() {
  static Setup s;
  return s;
}

void Fill(benchmark::State& state, bool hide) {
  Setup& s = S();
  const int records = static_cast<int>(state.range(0));
  s.Load(records);
  CheckDlgButton(s.dialog, IDC_LOGINFO_HIDEDUP, hide ? BST_CHECKED : BST_UNCHECKED);
  for (auto _ : state) LogInfoFillTree(s.dialog, true);
  benchmark::DoNotOptimize(SendMessageW(s.tree, TVM_GETCOUNT, 0, 0));
  state.SetItemsProcessed(state.iterations() * records);
}

void BM_LogInfoFillTree(benchmark::State& state) { Fill(state, false); }
BENCHMARK(BM_LogInfoFillTree)->Arg(8191)->Arg(32767)->Unit(benchmark::kMillisecond);

void BM_LogInfoFillTreeHidingDuplicates(benchmark::State& state) { Fill(state, true); }
BENCHMARK(BM_LogInfoFillTreeHidingDuplicates)->Arg(8191)->Arg(32767)->Unit(benchmark::kMillisecond);

void BM_Peer_TreeInsertReadyTexts(benchmark::State& state) {
  Setup& s = S();
  const int records = static_cast<int>(state.range(0));
  const std::u16string position = u"N 47\u00B036.000',  W122\u00B018.000'";
  const std::u16string line = u"(12345), 25 mph, 55 ft, NE";
  for (auto _ : state) {
    SendMessageW(s.tree, WM_SETREDRAW, FALSE, 0);
    SendMessageW(s.tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
    for (int i = 0; i < records; ++i) {
      HTREEITEM parent = TreeViewInsertItem(s.tree, position.c_str(), nullptr, i, true);
      TreeViewInsertItem(s.tree, line.c_str(), parent, i, false);
    }
    SendMessageW(s.tree, WM_SETREDRAW, TRUE, 0);
  }
  state.SetItemsProcessed(state.iterations() * records);
}
BENCHMARK(BM_Peer_TreeInsertReadyTexts)->Arg(8191)->Arg(32767)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
