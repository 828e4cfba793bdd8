/*
 * Selects the features that show in one draw, turns them into primitives and paints them with GDI.
 * Collect runs once per source and appends to items_; Paint then sorts the items by priority,
 * emits them all and paints them in layer passes. Items refer to their feature by source and
 * index, so the stores must not change between Collect and the end of Paint. Neither items_ nor
 * labels_ is ever emptied, so a Renderer serves a single draw.
 */
#include "render.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace host {
namespace {

// Edges count as part of a box, so a box without width or height, such as that of a single point
// or a vertical line, can still overlap.
bool Overlaps(const geoRect& a, const geoRect& b) {
  return a.xmin <= b.xmax && b.xmin <= a.xmax && a.ymin <= b.ymax && b.ymin <= a.ymax;
}

// An area's rings as one point list: the outer ring closed, then each hole
// closed and joined to the outer ring's first point there and back, so that
// an even-odd fill of the list is the area with its holes.
std::vector<geoPoint> Keyhole(const Feature& f) {
  std::vector<geoPoint> out;
  // Without ringStarts all points form one ring. An outer ring A B C D with a hole E F G gives A B
  // C D A E F G E A: the seam between A and E is walked twice, so it adds two crossings at the
  // same place and leaves the even-odd result unchanged.
  const std::size_t rings = std::max<std::size_t>(1, f.ringStarts.size());
  for (std::size_t r = 0; r < rings; ++r) {
    const std::size_t begin = f.ringStarts.empty() ? 0 : f.ringStarts[r];
    const std::size_t end = r + 1 < f.ringStarts.size() ? f.ringStarts[r + 1] : f.points.size();
    if (begin >= end) continue;
    out.insert(out.end(), f.points.begin() + static_cast<long>(begin), f.points.begin() + static_cast<long>(end));
    if (!(f.points[begin] == f.points[end - 1])) out.push_back(f.points[begin]);
    if (r > 0) out.push_back(f.points.front());
  }
  return out;
}

std::u16string Wide(const std::string& s8) {
  std::u16string w;
  // Each byte becomes the UTF-16 unit of the same value, which fits the output of Narrow8. As a
  // signed char, a byte from 0x80 up would be extended to 0xFF80 and above.
  for (unsigned char c : s8) w.push_back(c);
  return w;
}

geoPoint MiddleOf(const std::vector<geoPoint>& pts) {
  if (pts.empty()) return geoPoint{0, 0};
  // The middle by point count, not by length. Five points give index 2 twice, four give the
  // halfway spot between indexes 1 and 2. Halving before adding keeps the sum within 32 bits and
  // loses at most one unit.
  const geoPoint& a = pts[(pts.size() - 1) / 2];
  const geoPoint& b = pts[pts.size() / 2];
  return geoPoint{a.x / 2 + b.x / 2, a.y / 2 + b.y / 2};
}

}  // namespace

std::string Narrow8(const std::string& utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const unsigned char c = utf8[i];
    // The lead byte gives the length and the top bits. C3 A9 starts with cp 3, and the next byte
    // makes it 3 << 6 | 0x29 = 0xE9, a single output byte. A continuation byte without a lead
    // becomes one '?'.
    std::uint32_t cp = c;
    std::size_t len = 1;
    if (c >= 0xF0) { len = 4; cp = c & 0x07; }
    else if (c >= 0xE0) { len = 3; cp = c & 0x0F; }
    else if (c >= 0xC0) { len = 2; cp = c & 0x1F; }
    else if (c >= 0x80) { len = 1; cp = '?'; }
    // A sequence cut off by the end of the string is shortened, so the loop below does not read
    // past the end.
    if (i + len > utf8.size()) len = utf8.size() - i;
    for (std::size_t k = 1; k < len; ++k) cp = cp << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    out.push_back(cp <= 0xFF ? static_cast<char>(cp) : '?');
    i += len;
  }
  return out;
}

// A feature within two pixels of the view counts as shown: the view's edges
// are whole pixels, and a line on the very edge of a piece still belongs to
// it.
Renderer::Renderer(const HostMap& map, HDC dc, const RECT& rect)
    : map_(map),
      dc_(dc),
      rect_(rect),
      extent_(map.GeoOfDevice(RECT{rect.left - 2, rect.top - 2, rect.right + 2, rect.bottom + 2})),
      level_(map.GetMagnification()) {}

void Renderer::Collect(const HostSource& source, ztFilter filter) {
  const FeatureStore& store = source.store();
  for (std::size_t i = 0; i < store.features.size(); ++i) {
    const Feature& f = store.features[i];
    const Style* style = StyleOf(f.classCode);
    // Emit and the painters call points.front() without a check and rely on features without
    // points being dropped here.
    if (style == nullptr || level_ < style->minLevel || f.points.empty()) continue;
    // A filter of 0 lets every class through; otherwise a feature stays only if FilterCompare
    // returns 0.
    if (filter != 0 && FilterCompare(filter, f.classCode) != 0) continue;
    if (!Overlaps(source.BoxOf(i), extent_) || !map_.ShowsClass(f.classCode)) continue;
    items_.push_back(Item{&source, i, style});
  }
}

// Appends the primitives of one feature. What they share is set up in base, and each layer copies
// it. Where a feature yields several primitives, the first carries kRunOpens and the last
// kRunCloses, so they must be pushed one after the other.
void Renderer::Emit(const Item& item, std::vector<HostPrimitive>& out) const {
  const Feature& f = item.source->store().features[item.index];
  const Style& s = *item.style;
  HostPrimitive base;
  base.classCode = f.classCode;
  item.source->IdsOf(item.index, &base.id1, &base.id2);
  base.priority = s.priority;
  if (!f.name.empty()) base.texts.push_back(Narrow8(f.name));
  std::string addresses;
  // The source is asked for the setting only when a line has house numbers to report, and only the
  // exact text "yes" turns them on.
  if (f.geometry == Geometry::kLine && f.leftFrom + f.rightFrom != 0 &&
      item.source->Get("ZTS.DataDriver.Vect.ReturnAddresses", &addresses) && addresses == "yes") {
    base.hasAddress = true;
    base.address[0] = f.leftFrom;
    base.address[1] = f.leftTo;
    base.address[2] = f.rightFrom;
    base.address[3] = f.rightTo;
  }
  switch (s.layer) {
    case Layer::kArea:
    case Layer::kGroup: {
      HostPrimitive fill = base;
      fill.kind = kPrimArea;
      fill.runFlags = kRunOpens;
      fill.points = Keyhole(f);
      fill.colour1 = s.colour;
      fill.colour2 = s.second;
      fill.colour3 = s.areaStyle;
      // Copied while fill still owns its points; after the move below there would be nothing left
      // to copy.
      HostPrimitive outline = fill;
      outline.runFlags = kRunCloses;
      outline.colour1 = s.second;
      outline.colour3 = 5;  // outline only
      out.push_back(std::move(fill));
      out.push_back(std::move(outline));
      break;
    }
    case Layer::kRoad: {
      HostPrimitive line = base;
      line.kind = kPrimLine;
      line.runFlags = kRunOpens;
      line.points = f.points;
      line.colour1 = s.colour;
      line.colour2 = s.second;
      line.width = static_cast<std::uint32_t>(WidthAt(s, level_));
      HostPrimitive casing = line;
      // Only one primitive may close the run. With a ref that is the shield, so the casing in
      // between carries neither flag.
      casing.runFlags = f.ref.empty() ? kRunCloses : 0;
      casing.colour1 = s.second;
      casing.colour2 = s.second;
      casing.width = line.width + 2;
      out.push_back(std::move(line));
      out.push_back(std::move(casing));
      if (!f.ref.empty()) {
        HostPrimitive shield = base;
        shield.kind = kPrimText;
        shield.runFlags = kRunCloses;
        shield.point = MiddleOf(f.points);
        // The shield is a label primitive and nothing more: its number is
        // the label, and the record carries no texts, which a serializer
        // would take for a place name of its own.
        shield.text = Narrow8(f.ref);
        shield.texts.clear();
        shield.colour2 = 0xFFFFFF;
        shield.colour3 = s.second;
        out.push_back(std::move(shield));
      }
      break;
    }
    case Layer::kLine: {
      HostPrimitive line = base;
      line.kind = kPrimLine;
      line.points = f.points;
      line.colour1 = s.colour;
      line.width = static_cast<std::uint32_t>(WidthAt(s, level_));
      out.push_back(std::move(line));
      break;
    }
    case Layer::kPoint: {
      HostPrimitive symbol = base;
      symbol.kind = kPrimPoint;
      symbol.point = f.points.front();
      symbol.colour1 = s.colour;
      symbol.colour2 = s.second;
      // A nameless point is a lone symbol and opens no run. The return from this case also
      // protects base.texts.front() below, as texts is empty without a name.
      if (f.name.empty()) {
        out.push_back(std::move(symbol));
        break;
      }
      symbol.runFlags = kRunOpens;
      HostPrimitive text = base;
      text.kind = kPrimText;
      text.runFlags = kRunCloses;
      text.point = f.points.front();
      text.text = base.texts.front();
      text.colour2 = s.second;
      out.push_back(std::move(symbol));
      out.push_back(std::move(text));
      break;
    }
    case Layer::kLabel: {
      // base.texts has an entry only when the feature has a name.
      if (f.name.empty()) break;
      HostPrimitive text = base;
      text.kind = kPrimText;
      text.point = f.points.front();
      text.text = base.texts.front();
      text.colour2 = s.colour;
      out.push_back(std::move(text));
      break;
    }
  }
}

std::vector<POINT> Renderer::Device(const std::vector<geoPoint>& pts) const {
  std::vector<POINT> out;
  out.reserve(pts.size());
  for (const auto& p : pts) out.push_back(map_.GeoToDevice(p));
  return out;
}

void Renderer::PaintArea(const Item& item) const {
  const Feature& f = item.source->store().features[item.index];
  // Already in whole pixels, so the vertices lie on integer coordinates, which the fill below
  // relies on.
  const std::vector<POINT> pts = Device(Keyhole(f));
  if (pts.size() < 3) return;
  // Even-odd scan-line fill of the pixels whose centres lie inside, one
  // pen-less rectangle a span.
  HBRUSH brush = CreateSolidBrush(item.style->colour);
  HGDIOBJ oldBrush = SelectObject(dc_, brush);
  HGDIOBJ oldPen = SelectObject(dc_, GetStockObject(NULL_PEN));
  // The range starts out inverted and is widened by the vertices, then cut to the view, so an area
  // reaching far outside costs no rows beyond the rectangle.
  long top = rect_.bottom, bottom = rect_.top;
  for (const auto& p : pts) {
    top = std::min<long>(top, p.y);
    bottom = std::max<long>(bottom, p.y);
  }
  top = std::max<long>(top, rect_.top);
  bottom = std::min<long>(bottom, rect_.bottom - 1);
  std::vector<double> xs;
  for (long y = top; y <= bottom; ++y) {
    // Half a pixel down, the scan line never meets a vertex, because those have integer
    // coordinates.
    const double cy = y + 0.5;
    xs.clear();
    // j trails i by one and starts at the last point, which closes the polygon.
    for (std::size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
      const double y0 = pts[j].y, y1 = pts[i].y;
      // Both ends on the same side of the line means no crossing. Horizontal edges always end
      // here, so the division below never has y1 equal to y0.
      if ((y0 <= cy) == (y1 <= cy)) continue;
      xs.push_back(pts[j].x + (cy - y0) * (pts[i].x - pts[j].x) / (y1 - y0));
    }
    std::sort(xs.begin(), xs.end());
    for (std::size_t k = 0; k + 1 < xs.size(); k += 2) {
      // x0 is the first pixel whose centre is at or right of the crossing, and x1, which is
      // excluded, is found the same way. Crossings at 2.3 and 5.5 give x0 = 2 and x1 = 5: centres
      // 2.5, 3.5 and 4.5 are inside, 5.5 is not.
      const long x0 = std::max<long>(rect_.left, static_cast<long>(std::ceil(xs[k] - 0.5)));
      const long x1 = std::min<long>(rect_.right, static_cast<long>(std::ceil(xs[k + 1] - 0.5)));
      if (x1 > x0) {
        Rectangle(dc_, static_cast<int>(x0), static_cast<int>(y), static_cast<int>(x1), static_cast<int>(y + 1));
      }
    }
  }
  // GDI objects have to be deselected before they can be deleted. The null pen is a stock object
  // and needs no deletion.
  SelectObject(dc_, oldBrush);
  SelectObject(dc_, oldPen);
  DeleteObject(brush);
  // 0 means no outline, so black cannot serve as an outline colour.
  if (item.style->second != 0) {
    // Each ring outlined on its own: the seams that join holes to the outer
    // ring for the fill are no edges of the area.
    HPEN pen = CreatePen(PS_SOLID, 1, item.style->second);
    HGDIOBJ previous = SelectObject(dc_, pen);
    const std::size_t rings = std::max<std::size_t>(1, f.ringStarts.size());
    for (std::size_t r = 0; r < rings; ++r) {
      const std::size_t begin = f.ringStarts.empty() ? 0 : f.ringStarts[r];
      const std::size_t end = r + 1 < f.ringStarts.size() ? f.ringStarts[r + 1] : f.points.size();
      // Skips rings of fewer than two points. The test adds to begin because end - begin would
      // wrap in unsigned arithmetic if a start lay past the end.
      if (end <= begin + 1) continue;
      std::vector<geoPoint> ring(f.points.begin() + static_cast<long>(begin), f.points.begin() + static_cast<long>(end));
      ring.push_back(ring.front());
      const std::vector<POINT> dev = Device(ring);
      Polyline(dc_, dev.data(), static_cast<int>(dev.size()));
    }
    SelectObject(dc_, previous);
    DeleteObject(pen);
  }
}

void Renderer::PaintLine(const Item& item, bool casing) const {
  const Feature& f = item.source->store().features[item.index];
  const Style& s = *item.style;
  // Two more pixels for the casing leave one visible on either side of the road painted over it,
  // and match the width Emit reports.
  const int width = WidthAt(s, level_) + (casing ? 2 : 0);
  // Windows dashes a PS_DASH pen only at a width of one pixel, so the dashed entries of the style
  // table keep maxWidth at 1.
  HPEN pen = CreatePen(s.dashed ? PS_DASH : PS_SOLID, width, casing ? s.second : s.colour);
  HGDIOBJ old = SelectObject(dc_, pen);
  const std::vector<POINT> pts = Device(f.points);
  Polyline(dc_, pts.data(), static_cast<int>(pts.size()));
  SelectObject(dc_, old);
  DeleteObject(pen);
}

void Renderer::PaintPoint(const Item& item) const {
  const Feature& f = item.source->store().features[item.index];
  const POINT p = map_.GeoToDevice(f.points.front());
  HBRUSH brush = CreateSolidBrush(item.style->colour);
  HPEN pen = CreatePen(PS_SOLID, 1, item.style->second);
  HGDIOBJ oldBrush = SelectObject(dc_, brush), oldPen = SelectObject(dc_, pen);
  // The right and bottom bounds are exclusive, so the symbol is 7 pixels across with p in its
  // middle.
  Ellipse(dc_, p.x - 3, p.y - 3, p.x + 4, p.y + 4);
  SelectObject(dc_, oldBrush);
  SelectObject(dc_, oldPen);
  DeleteObject(brush);
  DeleteObject(pen);
}

// Picks the text and its place by layer and level, then draws it unless it would cover an earlier
// label. Not const like the other painters, because each label drawn is recorded in labels_.
void Renderer::PaintLabel(const Item& item) {
  const Feature& f = item.source->store().features[item.index];
  const Style& s = *item.style;
  std::string text;
  POINT at{};
  bool centred = true;
  if (s.layer == Layer::kRoad) {
    // Below level 16 a road shows only its ref, from level 12 on; from 16 up it shows its name
    // instead, and a road without one gets no label.
    if (level_ < 16) {
      if (f.ref.empty() || level_ < 12) return;
      text = Narrow8(f.ref);  // the shield
    } else {
      text = Narrow8(UnmarkedName(f.name));  // a one-way's mark is not shown
    }
    at = map_.GeoToDevice(MiddleOf(f.points));
  } else if (s.layer == Layer::kPoint) {
    if (level_ < 16) return;
    text = Narrow8(f.name);
    at = map_.GeoToDevice(f.points.front());
    at.x += 6;
    centred = false;
  } else {
    text = Narrow8(f.name);
    at = map_.GeoToDevice(f.points.front());
  }
  // Left before the font is created, so there is nothing to release.
  if (text.empty()) return;
  LOGFONTW lf{};
  // A negative height asks for the character height rather than the cell height. Among the labels
  // in the style table, those with priorities 88 and 90 get the larger size.
  lf.lfHeight = s.layer == Layer::kLabel && s.priority >= 88 ? -14 : -11;
  lf.lfWeight = s.layer == Layer::kLabel ? 700 : 400;
  HFONT font = CreateFontIndirectW(&lf);
  HGDIOBJ oldFont = SelectObject(dc_, font);
  const std::u16string w = Wide(text);
  SIZE size{};
  GetTextExtentPoint32W(dc_, w.c_str(), static_cast<int>(w.size()), &size);
  const int x = centred ? at.x - size.cx / 2 : at.x;
  const int y = at.y - size.cy / 2;
  const RECT box{x - 3, y - 2, x + size.cx + 3, y + size.cy + 2};
  // The label placed first keeps its spot and a later one that would overlap is dropped. The box
  // includes a margin of 3 pixels sideways and 2 up and down; boxes that merely touch are allowed.
  for (const RECT& r : labels_) {
    if (box.left < r.right && r.left < box.right && box.top < r.bottom && r.top < box.bottom) {
      SelectObject(dc_, oldFont);
      DeleteObject(font);
      return;
    }
  }
  labels_.push_back(box);
  const bool shield = s.layer == Layer::kRoad && level_ < 16;
  if (shield) {
    HBRUSH brush = CreateSolidBrush(0xFFFFFF);
    HPEN pen = CreatePen(PS_SOLID, 1, s.second);
    HGDIOBJ ob = SelectObject(dc_, brush), op = SelectObject(dc_, pen);
    // One pixel smaller than the reserved box on each side, so the frames of neighbouring shields
    // stay apart.
    Rectangle(dc_, x - 2, y - 1, x + size.cx + 2, y + size.cy + 1);
    SelectObject(dc_, ob);
    SelectObject(dc_, op);
    DeleteObject(brush);
    DeleteObject(pen);
  }
  SetBkMode(dc_, TRANSPARENT);
  SetTextColor(dc_, shield ? s.second : (s.layer == Layer::kRoad ? 0x303030 : s.colour));
  ExtTextOutW(dc_, x, y, 0, nullptr, w.c_str(), static_cast<UINT>(w.size()), nullptr);
  SelectObject(dc_, oldFont);
  DeleteObject(font);
}

void Renderer::Paint(std::vector<HostPrimitive>& emitted) {
  // Stable, so features of equal priority keep the order in which they were collected: by source,
  // then by index.
  std::stable_sort(items_.begin(), items_.end(),
                   [](const Item& a, const Item& b) { return a.style->priority < b.style->priority; });
  for (const Item& item : items_) Emit(item, emitted);
  for (const Item& item : items_) {
    if (item.style->layer == Layer::kArea) PaintArea(item);
  }
  for (const Item& item : items_) {
    if (item.style->layer == Layer::kRoad) PaintLine(item, true);
  }
  for (const Item& item : items_) {
    if (item.style->layer == Layer::kRoad || item.style->layer == Layer::kLine) PaintLine(item, false);
  }
  for (const Item& item : items_) {
    if (item.style->layer == Layer::kPoint) PaintPoint(item);
  }
  // Last, so that no later pass paints over a text. Areas, groups and plain lines carry no label.
  for (const Item& item : items_) {
    if (item.style->layer != Layer::kArea && item.style->layer != Layer::kGroup &&
        item.style->layer != Layer::kLine)
      PaintLabel(item);
  }
}

}  // namespace host
