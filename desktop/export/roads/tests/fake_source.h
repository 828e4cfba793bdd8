// A feature source that hands every query all of its road features, and
// checks the query's parameters and filter.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "map/geo.h"
#include "ztdata/ztdata.h"
#include "ztfc/ztfc.h"
#include "ztparam/ztparam.h"

namespace roads_test {

// Plays back a fixed list of features in place of a real map source. BeginQuery remembers the
// query, rewinds to the first feature and records whether the parameters and filter were as
// expected; NextItem then fills the query's result record until the list ends. Area and class are
// not applied, so the code under test must drop what it does not want.
struct Feature {
  std::uint32_t classCode = 0x11071010;  // residential: class 9
  std::string name;
  std::vector<geoPoint> points;
  std::uint32_t flags = 0;
};

// A feature source that hands out its features to any query.
class FakeSource final : public ztDataConnection {
 public:
  explicit FakeSource(std::vector<Feature> f) : features_(std::move(f)) {}
  int BeginQuery(ztQuery* q, ztFilter filter, ParameterSet* params) override {
    // Kept because NextItem gets no query of its own; it writes through this pointer, so the query
    // must outlive the fetching.
    query_ = q;
    next_ = 0;
    ++queries;
    lastLevel = q->level;
    lastState = q->state;
    void* v = nullptr;
    // The value is read only after paramGet has returned 0, so a missing parameter gives false,
    // not a null read.
    paramsOk = paramGet(params, "ZTS.DataDriver.Vector.BlockRetrieval", &v) == 0 && *static_cast<int*>(v) == 1 &&
               paramGet(params, "ZTS.DataDriver.Vector.DoNotParseName", &v) == 0 && *static_cast<int*>(v) == 0 &&
               paramGet(params, "ZTS.DataDriver.Vector.IncludeOneWay", &v) == 0 && *static_cast<int*>(v) == 0;
    filterOk = FilterCompare(filter, 0x11071010) && !FilterCompare(filter, 0x11040830);
    return 0;
  }
  int NextItem(std::int32_t) override {
    if (next_ >= features_.size()) return 1;
    const Feature& f = features_[next_];
    ztFeatureRecord& r = *query_->result;
    r.classCode = f.classCode;
    r.flags = f.flags;
    r.id[0] = 7;
    // The list index, so a test can tell which feature a road came from: the fifth has id {7, 4}.
    r.id[1] = static_cast<std::uint32_t>(next_);
    r.nameCount = f.name.empty() ? 0 : 1;
    r.names[0] = f.name.c_str();
    r.pointCount = static_cast<std::int32_t>(f.points.size());
    std::copy(f.points.begin(), f.points.end(), r.points);
    ++next_;
    return 0;
  }
  int EndQuery(std::int32_t) override { return 0; }
  int queries = 0, lastLevel = 0, lastState = 0;
  bool paramsOk = false, filterOk = false;

 private:
  std::vector<Feature> features_;
  ztQuery* query_ = nullptr;
  std::size_t next_ = 0;
};

}  // namespace roads_test
