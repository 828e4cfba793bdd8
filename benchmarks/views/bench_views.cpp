// The list and tree views at the sizes the program gives them:
// - the GPS Log Info tree: two items per record of a 32,767-record log
//   (65,534 items), filled with drawing off through TreeViewInsertItem
//   (which scrolls each item into view), every item read back once, then
//   one paint; peer: the same items appended to a std::vector of nodes
//   (parent, text, parameter) and read back by index;
// - a list of 1,000 rows of two columns, filled with drawing off, every
//   row's text read back, then one paint; peer: the rows appended to a
//   std::vector and read back.
// Both are run at a quarter and at the full size: the cost per item must
// stay the same (nothing quadratic).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "lists/lists.h"
#include "platform/ui.h"
#include "platform/views.h"

namespace {

HWND Parent() {
  static HWND parent = CreateWindowExW(0, u"STATIC", u"", WS_VISIBLE, 0, 26, 240, 268, nullptr, nullptr, nullptr,
                                       nullptr);
  return parent;
}

void Pump() {
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
}

std::u16string RecordText(int i) {
  const std::string s = "Record " + std::to_string(i) + " 12:34:56";
  return std::u16string(s.begin(), s.end());
}

void BM_TreeFillReadPaint(benchmark::State& state) {
  const int records = static_cast<int>(state.range(0));
  for (auto _ : state) {
    HWND tree = CreateWindowExW(0, WC_TREEVIEW, u"", WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES, 2, 2, 229,
                                240, Parent(), nullptr, nullptr, nullptr);
    SendMessageW(tree, WM_SETREDRAW, FALSE, 0);
    std::vector<HTREEITEM> items;
    items.reserve(static_cast<std::size_t>(records) * 2);
    for (int i = 0; i < records; ++i) {
      HTREEITEM record = qarnhh::TreeViewInsertItem(tree, RecordText(i).c_str(), nullptr, i, true);
      items.push_back(record);
      items.push_back(qarnhh::TreeViewInsertItem(tree, u"47.6062 N 122.3321 W 35 mph", record, i, false));
    }
    char16_t text[80];
    for (HTREEITEM h : items) {
      TVITEMW get{};
      get.mask = TVIF_TEXT | TVIF_PARAM;
      get.hItem = h;
      get.pszText = text;
      get.cchTextMax = 80;
      benchmark::DoNotOptimize(SendMessageW(tree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&get)));
    }
    SendMessageW(tree, WM_SETREDRAW, TRUE, 0);
    UpdateWindow(tree);
    Pump();
    DestroyWindow(tree);
  }
  state.SetItemsProcessed(state.iterations() * records * 2);
}
BENCHMARK(BM_TreeFillReadPaint)->Arg(8191)->Arg(32767)->Unit(benchmark::kMillisecond);

void BM_Peer_TreeFillRead(benchmark::State& state) {
  struct Node {
    int parent;
    std::u16string text;
    LPARAM param;
  };
  const int records = static_cast<int>(state.range(0));
  for (auto _ : state) {
    std::vector<Node> nodes;
    for (int i = 0; i < records; ++i) {
      nodes.push_back({-1, RecordText(i), i});
      nodes.push_back({static_cast<int>(nodes.size()) - 1, u"47.6062 N 122.3321 W 35 mph", i});
    }
    char16_t text[80];
    for (const Node& n : nodes) {
      const std::size_t k = std::min<std::size_t>(79, n.text.size());
      std::copy_n(n.text.begin(), k, text);
      text[k] = 0;
      benchmark::DoNotOptimize(text);
    }
    benchmark::DoNotOptimize(nodes.data());
  }
  state.SetItemsProcessed(state.iterations() * records * 2);
}
BENCHMARK(BM_Peer_TreeFillRead)->Arg(8191)->Arg(32767)->Unit(benchmark::kMillisecond);

void BM_ListFillReadPaint(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  for (auto _ : state) {
    HWND list = CreateWindowExW(0, WC_LISTVIEW, u"", WS_CHILD | WS_VISIBLE | LVS_REPORT, 2, 2, 229, 134, Parent(),
                                nullptr, nullptr, nullptr);
    qarnhh::DataListSetColumns(list);
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    for (int i = 0; i < rows; ++i) {
      qarnhh::ListViewInsertItem(list, i, i % 4, RecordText(i).c_str(), 0);
      qarnhh::ListViewSetItemText(list, i, 1, u"Road Rte");
    }
    char16_t text[64];
    for (int i = 0; i < rows; ++i) benchmark::DoNotOptimize(qarnhh::ListViewGetItemText(list, i, text, 64));
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    UpdateWindow(list);
    Pump();
    DestroyWindow(list);
  }
  state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_ListFillReadPaint)->Arg(250)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_Peer_ListFillRead(benchmark::State& state) {
  struct Row {
    std::u16string name, type;
    int image;
  };
  const int rows = static_cast<int>(state.range(0));
  for (auto _ : state) {
    std::vector<Row> list;
    for (int i = 0; i < rows; ++i) {
      list.push_back({RecordText(i), {}, i % 4});
      list.back().type = u"Road Rte";
    }
    char16_t text[64];
    for (const Row& r : list) {
      const std::size_t k = std::min<std::size_t>(63, r.name.size());
      std::copy_n(r.name.begin(), k, text);
      text[k] = 0;
      benchmark::DoNotOptimize(text);
    }
    benchmark::DoNotOptimize(list.data());
  }
  state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_Peer_ListFillRead)->Arg(250)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
