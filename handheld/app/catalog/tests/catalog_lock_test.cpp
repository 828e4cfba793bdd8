// Find's search worker reads the waypoint catalogue while the interface
// thread adds and removes waypoint files.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "catalog/catalog.h"
#include "fixture.h"

namespace {

using namespace qarnhh;

TEST(CatalogLock, WorkerReadsWaypointsWhileFilesComeAndGo) {
  catalog_fixture::Root root;
  ASSERT_TRUE(CatalogsInit());
  for (int i = 0; i < 8; ++i) root.WriteFile(u"\\My Documents\\Extra" + std::u16string(1, u'0' + i) + u".wpt", 9);

  std::atomic<bool> done{false};
  std::atomic<int> bad{0};
  std::thread worker([&] {
    while (!done.load()) {
      const int n = CatalogCount(kKindWaypoints);
      for (int i = 0; i < n; ++i) {
        const std::u16string name = CatalogItemName(kKindWaypoints, i);
        // Another change may have removed the item meanwhile, but a name
        // handed out is whole.
        if (!name.empty() && name.rfind(u"\\", 0) != 0) bad.fetch_add(1);
      }
    }
  });
  for (int round = 0; round < 60; ++round) {
    for (int i = 0; i < 8; ++i) {
      const std::u16string path = u"\\My Documents\\Extra" + std::u16string(1, u'0' + i) + u".wpt";
      ASSERT_TRUE(CatalogAddFile(kKindWaypoints, path.c_str(), DataSourceDBRef{}));
    }
    for (int i = 7; i >= 0; --i) {
      CatalogItemInfo info{};
      ASSERT_TRUE(CatalogItemInfoAt(kKindWaypoints, CatalogCount(kKindWaypoints) - 1, &info));
      ASSERT_TRUE(CatalogRemoveFile(kKindWaypoints, info, false));
    }
  }
  done.store(true);
  worker.join();
  EXPECT_EQ(bad.load(), 0);
  EXPECT_EQ(CatalogCount(kKindWaypoints), 3);
  CatalogsShutdown();
}

}  // namespace
