// The demo's handheld root: its sample map answers the place search at the
// level Find searches, for the streets and the points of interest.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "demo_root.h"
#include "map/data.h"
#include "map/dm.h"
#include "map/search.h"
#include "map/view.h"
#include "testing/tempdir.h"

namespace {

// The names a search for `name` finds, sorted and without repeats (a
// street is found once per tile that holds it).
std::vector<std::string> Found(MapHandle map, const char16_t* name) {
  DataQueryHandle q = nullptr;
  std::vector<std::string> names;
  // Level 12, as Find asks for it.
  if (dataOpenQuery(map, &q, name, nullptr, nullptr, nullptr, 1u << 12, 0, 0) != 0 || !q) return names;
  for (int steps = 0; steps < 1000 && dataQuerySearchNextTile(q) == 0; ++steps) {
    while (const Primitive* p = dataQueryGetNext(q)) {
      if (p->kind == kPrimPoint) names.emplace_back(static_cast<const PrimPointRecord*>(p->record)->text);
      if (p->kind == kPrimShape) {
        const char* n = static_cast<const PrimShapeRecord*>(p->record)->name;
        names.emplace_back(n ? n : "");
      }
    }
  }
  dataCloseQuery(q);
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

TEST(DemoRoot, TheSampleMapIsFoundByStreetAndPlaceNames) {
  testing_support::TempDir dir;
  ASSERT_EQ(qarnhh_demo::PrepareRoot(dir.path() / "handheld", ""), "");
  DmSuppSetActivePath(u"\\My Documents");
  const LocalID id = DmFindDatabase(0, "Sample-Map.pdb");
  ASSERT_NE(id, 0u);
  MapHandle map = nullptr;
  ASSERT_EQ(mapCreate(&map, devRect{0, 0, 240, 320}), 0);
  ASSERT_EQ(dataLoad(map, DataSourceMakeSourceRef(0, id), nullptr), 0);
  struct Case {
    const char16_t* query;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {u"Main", {"Main St"}},
      {u"Central", {"Central Library"}},
      {u"Oak", {"Oak St"}},
      {u"Hospital", {"Memorial Hospital"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.query, c.query + std::char_traits<char16_t>::length(c.query)));
    EXPECT_EQ(Found(map, c.query), c.names);
  }
  mapDestroy(map);
}

}  // namespace
