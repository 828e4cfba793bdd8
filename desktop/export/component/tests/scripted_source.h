// A data connection that delivers scripted features: each with its points
// and names, in order, to any query; it can refuse the query.
#pragma once

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "ztdata/ztdata.h"

class ScriptedSource final : public ztDataConnection {
 public:
  struct Feature {
    std::vector<geoPoint> points;
    std::vector<std::string> names;
  };
  // A cell as the grid gives it: five points round the rectangle.
  void Add(const geoRect& r, std::initializer_list<std::string> names = {}) {
    features.push_back({{{r.xmin, r.ymin}, {r.xmax, r.ymin}, {r.xmax, r.ymax}, {r.xmin, r.ymax}, {r.xmin, r.ymin}},
                        names});
  }
  void AddPoints(std::vector<geoPoint> points, std::vector<std::string> names = {}) {
    features.push_back({std::move(points), std::move(names)});
  }

  int BeginQuery(ztQuery* query, ztFilter, ParameterSet*) override {
    if (refuse) return -1;
    ++began;
    query_ = query;
    next_ = 0;
    return 0;
  }
  int NextItem(std::int32_t) override {
    if (query_ == nullptr || query_->result == nullptr) return -8;
    if (next_ >= features.size()) return -9;
    const Feature& f = features[next_++];
    ztFeatureRecord& r = *query_->result;
    r.kind = 12;
    const auto n = std::min<std::size_t>(f.points.size(), static_cast<std::size_t>(std::max(r.pointCapacity, 0)));
    std::copy_n(f.points.begin(), n, r.points);
    r.pointCount = static_cast<std::int32_t>(n);
    r.nameCount = static_cast<std::int32_t>(std::min<std::size_t>(f.names.size(), kZtMaxFeatureNames));
    for (std::int32_t i = 0; i < r.nameCount; ++i) r.names[i] = f.names[static_cast<std::size_t>(i)].c_str();
    return 0;
  }
  int EndQuery(std::int32_t) override {
    ++ended;
    query_ = nullptr;
    return 0;
  }

  std::vector<Feature> features;
  bool refuse = false;
  int began = 0;
  int ended = 0;

 private:
  ztQuery* query_ = nullptr;
  std::size_t next_ = 0;
};
