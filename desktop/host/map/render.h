// One draw of the host map: which features show, what they emit and how
// they are painted. Emission follows the draw priority feature by feature,
// so a feature's run stays together; painting goes in layers (areas, road
// casings, lines and roads, points, labels) so that casings never cross a
// road drawn before them.
#pragma once

#include <vector>

#include "host/host_map.h"
#include "style.h"

namespace host {

class Renderer {
 public:
  Renderer(const HostMap& map, HDC dc, const RECT& rect);
  void Collect(const HostSource& source, ztFilter filter);
  void Paint(std::vector<HostPrimitive>& emitted);

 private:
  struct Item {
    const HostSource* source;
    std::size_t index;
    const Style* style;
  };
  void Emit(const Item& item, std::vector<HostPrimitive>& out) const;
  void PaintArea(const Item& item) const;
  void PaintLine(const Item& item, bool casing) const;
  void PaintPoint(const Item& item) const;
  void PaintLabel(const Item& item);
  std::vector<POINT> Device(const std::vector<geoPoint>& pts) const;

  const HostMap& map_;
  HDC dc_;
  RECT rect_;
  geoRect extent_;
  int level_;
  std::vector<Item> items_;
  std::vector<RECT> labels_;  // where labels already stand: a label never covers another
};

// OSM's UTF-8 names as the desktop's 8-bit text: characters up to U+00FF
// keep their code, others become '?'.
std::string Narrow8(const std::string& utf8);

}  // namespace host
