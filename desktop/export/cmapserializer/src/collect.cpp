// PalmSerializer2's collecting pass: areas, lines (clipped to the piece,
// split by group, joined and chained) and labels, and the secondary
// primitives of a feature.
#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "export/palmserializer2.h"
#include "host/host_object.h"

namespace cmapser {
namespace {

bool In(std::uint32_t code, std::initializer_list<std::uint32_t> codes) {
  return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// Border points count as inside, in agreement with ClipSegment's closed rectangle: a line that
// runs along the edge of the piece is kept.
bool Inside(geoPoint p, const geoRect& r) { return p.x >= r.xmin && p.x <= r.xmax && p.y >= r.ymin && p.y <= r.ymax; }

bool Same(geoPoint a, geoPoint b) { return a.x == b.x && a.y == b.y; }

std::uint32_t Round(double v, std::uint32_t lo, std::uint32_t hi) {
  const double r = std::floor(v + 0.5);
  if (r <= lo) return lo;
  if (r >= hi) return hi;
  return static_cast<std::uint32_t>(r);
}

bool HasText(const pkallData& r) { return (r.textCount > 0 && r.texts) || (r.kind == kSymText && r.label && *r.label); }

// A road, by its class: under 0x11070400 or 0x11070800 in the road family.
bool MainRoad(std::uint32_t c) {
  return fcInFamily(c, 0x11070000) && (fcInFamily(c, 0x11070400) || fcInFamily(c, 0x11070800));
}

}  // namespace

// The first matching branch sets the base value and the family tests after it adjust that, so
// their order matters. In the 0x110804xx range only codes whose last hex digit is 0 match:
// 0x11080420 gets 0x02, while 0x11080421 falls through to the MainRoad test.
std::uint8_t RoadFlags(std::uint32_t c) {
  std::uint8_t v;
  if (In(c, {0x11070430, 0x11070440, 0x11070450, 0x11070460, 0x11070470, 0x11070480, 0x11070490, 0x11070820,
             0x11070840, 0x11070850, 0x11070860, 0x11070870, 0x11070880})) {
    v = 0x01;
  } else if (c >= 0x11080400 && c <= 0x110804C0 && (c & 0xF) == 0) {
    v = static_cast<std::uint8_t>(0x02 | (MainRoad(c) ? 0x01 : 0));
  } else if (In(c, {0x110E0400, 0x110E0410, 0x110E0411, 0x110E0420, 0x110E0421})) {
    v = 0x04;
  } else {
    v = MainRoad(c) ? 0x01 : 0;
  }
  if (fcInFamily(c, 0x11020C00) || fcInFamily(c, 0x11040000) || fcInFamily(c, 0x11840000)) v |= 0x02;
  // Replaces the value instead of adding to it, dropping any flag set above: this family is kept
  // in every mode, but in the whole piece only.
  if (fcInFamily(c, 0x11050C00)) v = 0x05;
  return v;
}

bool ClipSegment(geoPoint a, geoPoint b, const geoRect& r, double* t0, double* t1, geoPoint* enter,
                 geoPoint* leave) {
  // Liang and Barsky's clipping. Degrees are an affine image of the units,
  // so the fractions are the same in either; the points are rounded to
  // units.
  const double ax = a.x, ay = a.y, dx = double(b.x) - ax, dy = double(b.y) - ay;
  // One entry per edge, in the order xmin, xmax, ymin, ymax. A negative p means the segment runs
  // inward across that edge, a positive one outward; q is the distance of a from the edge,
  // negative when a is beyond it.
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {ax - r.xmin, double(r.xmax) - ax, ay - r.ymin, double(r.ymax) - ay};
  double lo = 0.0, hi = 1.0;
  // Inward edges raise lo and outward edges lower hi. From (0,50) to (200,50) with x 100..150 and
  // y 0..100: xmin gives lo = -100/-200 = 0.5, xmax gives hi = 150/200 = 0.75, so the part runs
  // from (100,50) to (150,50).
  for (int k = 0; k < 4; ++k) {
    // Parallel to this edge: the segment either lies wholly beyond it or is not limited by it.
    // This also avoids a division by zero, and lets a segment of no length pass when its point is
    // inside.
    if (p[k] == 0.0) {
      if (q[k] < 0.0) return false;
      continue;
    }
    const double t = q[k] / p[k];
    if (p[k] < 0.0) lo = std::max(lo, t);
    else hi = std::min(hi, t);
  }
  // The outputs are untouched on this path. Equal fractions still count as a hit, so a segment
  // that touches only a corner returns true with enter equal to leave.
  if (lo > hi) return false;
  *t0 = lo;
  *t1 = hi;
  // Fractions 0 and 1 answer the given end points exactly, without arithmetic, so callers can
  // compare the result with the line's own points.
  auto at = [&](double t) {
    if (t == 0.0) return a;
    if (t == 1.0) return b;
    return geoPoint{Round(ax + t * dx, r.xmin, r.xmax), Round(ay + t * dy, r.ymin, r.ymax)};
  };
  *enter = at(lo);
  *leave = at(hi);
  return true;
}

// --- Items and groups ----------------------------------------------------------

void PalmSerializer2::Keep(int group, std::unique_ptr<cmap::CollectedVectorInfo2> item, bool open) {
  // An open item waits in groups_ for the feature's secondary primitives, and CloseFeature later
  // moves it to the writer's group of the same index. Either way only the owning pointer moves, so
  // raw pointers to the item taken before the call stay valid.
  item->open = open ? 1 : 0;
  if (open) groups_[static_cast<std::size_t>(group)].open.push_back(std::move(item));
  else writer_->Groups()[static_cast<std::size_t>(group)].items.push_back(std::move(item));
}

// Gives the text to the group's list and answers the one to use, which may be an equal text
// already there. The owner is added as a referrer only in that case, when the answer differs from
// the text handed in.
cmap::CollectedTextInfo2* PalmSerializer2::ShareName(int group, cmap::CollectedVectorInfo2* owner,
                                                     std::unique_ptr<cmap::CollectedTextInfo2> text) {
  if (!text) return nullptr;
  cmap::CollectedTextInfo2* made = text.get();
  cmap::CollectedTextInfo2* kept = cmap::ShareText(writer_->Groups()[static_cast<std::size_t>(group)].texts,
                                                   std::move(text));
  if (kept != made) kept->AddReferrer(owner);
  return kept;
}

void PalmSerializer2::CloseFeature() {
  if (!writer_) return;
  auto& named = writer_->Groups();
  // groups_ and the writer's groups are matched by index; the double bound stops at the shorter
  // list.
  for (std::size_t i = 0; i < groups_.size() && i < named.size(); ++i) {
    GroupInfo& g = groups_[i];
    for (auto& item : g.open) {
      item->open = 0;
      named[i].items.push_back(std::move(item));
    }
    for (auto& label : g.openLabels) {
      label->open = 0;
      named[i].texts.push_back(std::move(label));
    }
    g.open.clear();
    g.openLabels.clear();
    // Without this reset, a secondary primitive of the next feature would be applied to a line
    // that this feature had extended.
    g.joined = false;
  }
}

void PalmSerializer2::Collect(const pkallData& r, bool open) {
  // A new primary primitive ends the previous feature, even one that was left open, before
  // primaryType_ is overwritten.
  CloseFeature();
  primaryType_ = r.kind;
  switch (r.kind) {
    case kSymLine:
      // Lines of this family are collected as areas, with their points as the contour; LineStep
      // turns them away as well.
      if (fcInFamily(r.classCode, 0x11840000)) AreaStep(r, r.points, r.pointCount, open);
      else LineStep(r, open);
      break;
    case kSymArea:
      AreaStep(r, r.points, r.pointCount, open);
      break;
    case kSymSkipped6:
    case kSymSkipped7:
      writer_->ClearPieceFlag();
      break;
    case kSymPoint:
    case kSymPoint2:
    case kSymText:
      LabelStep(r, open);
      break;
    default:
      break;
  }
}

// --- Areas ---------------------------------------------------------------------

void PalmSerializer2::AreaStep(const pkallData& r, const geoPoint* points, std::int32_t count, bool open) {
  if (points == nullptr || count <= 0) return;
  // The background is taken before the filter and the clipping, so an area that yields no item
  // still sets it.
  if (fcInFamily(r.classCode, 0x11851000)) writer_->SetBackground(Colour(r.colour21));
  if (!FilterCompare(areaFilter_, r.classCode)) return;
  geoPoly polygon, clipped;
  polygon.importContour(points, count);
  clipPolyToRect(&polygon, &piece_, &clipped);
  const cmap::PieceGrid& grid = writer_->Grid();
  const cmap::FeatureRules rules = Rules();
  std::vector<std::uint8_t> xy;
  // Clipping can cut one area into several contours, and each becomes an item of its own. Contours
  // of one or two points enclose nothing and are dropped.
  for (const geoContour& c : clipped.contours) {
    if (c.points.size() <= 2) continue;
    int group = 0;
    // The contour's first point alone decides its group: the first named area that holds it, else
    // group 0.
    for (std::size_t i = 0; i < groups_.size(); ++i) {
      if (groups_[i].kind == kNamedArea && groups_[i].outline.pointInsidePoly(c.points[0])) {
        group = static_cast<int>(i);
        break;
      }
    }
    auto item = std::make_unique<cmap::CollectedPolyInfo2>();
    std::unique_ptr<cmap::CollectedTextInfo2> name;
    item->InitFromFeature(r, rules, &name);
    xy.clear();
    for (const geoPoint& p : c.points) {
      xy.push_back(grid.X(p.x));
      xy.push_back(grid.Y(p.y));
    }
    item->SetPoints(xy.data(), c.points.size());
    // The name must be shared before Keep, which takes the item away.
    if (name) item->name = ShareName(group, item.get(), std::move(name));
    Keep(group, std::move(item), open);
  }
}

// --- Labels --------------------------------------------------------------------

void PalmSerializer2::LabelStep(const pkallData& r, bool open) {
  if (fcInFamily(r.classCode, 0x08860420)) return;
  const geoPoint at = r.point;
  if (!Inside(at, piece_)) return;
  // In mode 1 postal areas are searched before named areas; in the other modes, named areas before
  // the whole piece. A label for which no group is found is dropped.
  const int first = groupMode_ == 1 ? kPostalArea : kNamedArea;
  const int second = groupMode_ == 1 ? kNamedArea : kWholePiece;
  const int group = FindGroup(at, first, second, false);
  if (group < 0) return;
  const cmap::FeatureRules rules = Rules();
  auto label = std::make_unique<cmap::CollectedTextInfo2>();
  label->Init(r, rules);
  // A text primitive without the feature's texts still has its own (the
  // cutter's notice is one).
  if (r.kind == kSymText && label->lines.empty()) label->TakeSecondary(r, rules, nullptr);
  const cmap::PieceGrid& grid = writer_->Grid();
  label->SetAnchor(grid.X(at.x), grid.Y(at.y));
  // Asked only after the position and group tests, so a dropped label costs no request to the
  // host. The number becomes a further line of the label only when the request answers 0.
  if (fcInFamily(r.classCode, 0x08813C00) && host_) {
    if (auto* phone = static_cast<host::HostPhone*>(host_->QueryService(host::kIidPhone))) {
      std::string number;
      if (phone->Request(host::kRequestPhone, r.id1, r.id2, r.classCode, 1, &number) == 0) label->AddLine(number);
    }
  }
  label->open = open ? 1 : 0;
  if (open) groups_[static_cast<std::size_t>(group)].openLabels.push_back(std::move(label));
  else writer_->Groups()[static_cast<std::size_t>(group)].texts.push_back(std::move(label));
}

// --- Secondary primitives ------------------------------------------------------

void PalmSerializer2::Secondary(const pkallData& r, bool open) {
  const cmap::FeatureRules rules = Rules();
  auto& named = writer_->Groups();
  bool taken = false;
  if (r.kind == kSymArea) {
    for (GroupInfo& g : groups_) {
      for (auto& item : g.open) {
        if (!item->IsArea()) continue;
        item->TakeSecondary(r, rules, nullptr);
        taken = true;
      }
    }
  }
  if (!taken) {
    if (r.kind == kSymArea) {
      if (!(primaryType_ == kSymText && fcInFamily(r.classCode, 0x40000000)))
        AreaStep(r, r.points, r.pointCount, open);
    } else if ((r.kind == kSymPoint || r.kind == kSymPoint2 || r.kind == kSymText) && HasText(r)) {
      LabelStep(r, open);
    }
  }
  for (std::size_t i = 0; i < groups_.size(); ++i) {
    auto take = [&](cmap::CollectedVectorInfo2& item) {
      std::unique_ptr<cmap::CollectedTextInfo2> shield;
      item.TakeSecondary(r, rules, &shield);
      if (shield) {
        auto& line = static_cast<cmap::CollectedLineInfo2&>(item);
        line.shield = ShareName(static_cast<int>(i), &item, std::move(shield));
      }
    };
    for (auto& item : groups_[i].open)
      if (item->IsLine()) take(*item);
    // A line extended by Join is not in the open list but already in the writer's, so it is
    // reached as the last item there. The IsLine test guards the cast in take.
    if (groups_[i].joined && !named[i].items.empty() && named[i].items.back()->IsLine())
      take(*named[i].items.back());
  }
}

// --- Lines ---------------------------------------------------------------------

void PalmSerializer2::NoteLineEnds(const pkallData& r, cmap::CollectedVectorInfo2* item) {
  if (!fcInFamily(r.classCode, 0x11070000)) return;
  // These are the ends of the whole line, not of the clipped piece. If either lies in the piece
  // both are listed, the first with 1 and the last with 0.
  const geoPoint first = r.points[0], last = r.points[r.pointCount - 1];
  if (!Inside(first, piece_) && !Inside(last, piece_)) return;
  lineEnds_.push_back(roads::LineEndPoint{first, item, 1});
  lineEnds_.push_back(roads::LineEndPoint{last, item, 0});
}

void PalmSerializer2::LineStep(const pkallData& r, bool open) {
  const std::int32_t n = r.pointCount;
  if (n < 2 || r.points == nullptr || fcInFamily(r.classCode, 0x11840000) || r.classCode == 0x11051010) return;
  const std::uint8_t road = RoadFlags(r.classCode);
  if (groupMode_ == 3 && !(road & 0x01)) return;
  int first = kPostalArea, second = kNamedArea;
  // The whole-piece flag is tested first, so it wins over the one that keeps a line out of postal
  // areas.
  if (road & 0x04) first = second = kWholePiece;
  else if ((road & 0x02) || groupMode_ == 3) first = kNamedArea, second = kWholePiece;

  const geoPoint* p = r.points;
  // Where along the line a point lies (0 to 1), for the address values of
  // the pieces; only lines that carry addresses need it.
  const bool addresses = r.address && std::any_of(r.address, r.address + 4, [](std::uint32_t v) { return v; });
  std::vector<double> along;
  if (addresses) {
    along.assign(static_cast<std::size_t>(n), 0.0);
    for (std::int32_t i = 1; i < n; ++i) along[i] = along[i - 1] + geoDistance(&p[i - 1], &p[i]);
  }
  // The share of the line's length at fraction t of segment i. With segments of 30 and 70, along
  // is {0, 30, 100} and fraction(1, 0.5) is 65 / 100 = 0.65. A line of no length answers 0.
  auto fraction = [&](std::int32_t i, double t) {
    if (!addresses || along.back() <= 0.0) return 0.0;
    const double at = i + 1 < n ? along[i] + t * (along[i + 1] - along[i]) : along[i];
    return at / along.back();
  };

  const cmap::PieceGrid& grid = writer_->Grid();
  const cmap::FeatureRules rules = Rules();
  std::vector<geoPoint> run;    // the piece being gathered
  int runGroup = -1;
  double runBegin = 0.0;
  std::vector<geoPoint> stretch;  // outside the piece since the last exit
  // stretchReady says that the stretch has reached its re-entry point and waits for the next new
  // piece, which puts it into the chain ahead of itself.
  bool exited = false, stretchReady = false, crossedOut = false;
  std::vector<cmap::CollectedVectorInfo2*> chain;  // new pieces and the stretches between them
  std::vector<cmap::CollectedVectorInfo2*> touched;  // new or extended line items
  cmap::CollectedLineInfo2* lastPiece = nullptr;
  bool lastPieceNew = false;
  geoPoint lastPieceEnd{0, 0};
  std::vector<std::uint8_t> xy;

  auto makeStretch = [&](const std::vector<geoPoint>& points) {
    auto s = std::make_unique<cmap::CollectedShapePointInfo2>();
    s->SetPoints(points.data(), points.size());
    cmap::CollectedShapePointInfo2* raw = s.get();
    writer_->ShapePoints().push_back(std::move(s));
    return raw;
  };

  // The gathered points become a line piece: appended to the group's last
  // line when they continue it, else a new line item.
  auto emit = [&](double end) {
    // A run of one point, as when a line only touches the border, makes no item but is still
    // cleared below.
    if (run.size() >= 2) {
      xy.clear();
      for (const geoPoint& q : run) {
        xy.push_back(grid.X(q.x));
        xy.push_back(grid.Y(q.y));
      }
      std::int32_t values[4] = {0, 0, 0, 0};
      if (r.address) {
        // Each side's range cut to the piece's share of the line.
        for (int side = 0; side < 4; side += 2) {
          // For a range 100 to 200 and a piece from 0.25 to 0.75 of the line, this gives 125 and
          // 175. A falling range works the same way: 200 to 100 gives 175 and 125.
          const double from = r.address[side], to = r.address[side + 1];
          values[side] = static_cast<std::int32_t>(std::llround(from + (to - from) * runBegin));
          values[side + 1] = static_cast<std::int32_t>(std::llround(from + (to - from) * end));
        }
      }
      cmap::PieceGroup& pg = writer_->Groups()[static_cast<std::size_t>(runGroup)];
      cmap::CollectedLineInfo2* item = nullptr;
      bool isNew = false;
      // Only the writer's list is searched, so pieces of a feature still open are not joined to
      // one another. Once the line has crossed the piece with both ends of a segment outside,
      // crossedOut bars joining for the rest of it.
      if (version_ >= 3.0f && !crossedOut && !pg.items.empty() && pg.items.back()->IsLine()) {
        auto* last = static_cast<cmap::CollectedLineInfo2*>(pg.items.back().get());
        const std::size_t k = last->points.size();
        // Points are stored as flat x, y pairs, so the last two values are the end of the earlier
        // line. They are compared on the grid, where different map points can fall together.
        if (k >= 2 && last->points[k - 2] == xy[0] && last->points[k - 1] == xy[1] && last->SameName(r) &&
            last->Join(xy.data(), run.size(), values)) {
          groups_[static_cast<std::size_t>(runGroup)].joined = true;
          item = last;
        }
      }
      if (item == nullptr) {
        auto line = std::make_unique<cmap::CollectedLineInfo2>();
        std::unique_ptr<cmap::CollectedTextInfo2> name;
        line->InitFromFeature(r, rules, &name);
        line->SetPoints(xy.data(), run.size());
        for (int v = 0; v < 4; ++v) line->firstRange.values[v] = values[v];
        // The flag is worked out again from the cut values: of a range 65000 to 66000, the first
        // half (65000 to 65500) does without it and the second half needs it.
        line->flags &= static_cast<std::uint8_t>(~cmap::kLineRanges32);
        for (std::int32_t v : values)
          if (static_cast<std::uint32_t>(v) > 0xFFFF) line->flags |= cmap::kLineRanges32;
        line->firstPoint = p[0];
        line->lastPoint = p[n - 1];
        if (name) line->name = ShareName(runGroup, line.get(), std::move(name));
        item = line.get();
        isNew = true;
        Keep(runGroup, std::move(line), open);
      }
      if (std::find(touched.begin(), touched.end(), item) == touched.end()) touched.push_back(item);
      if (isNew) {
        // Pieces that meet at a change of group have no stretch between them and are linked
        // directly.
        if (stretchReady && !chain.empty()) chain.push_back(makeStretch(stretch));
        stretchReady = false;
        chain.push_back(item);
      }
      lastPiece = item;
      lastPieceNew = isNew;
      lastPieceEnd = run.back();
    }
    run.clear();
    runGroup = -1;
  };
  // A point of an inside run; a crossing point that repeats the run's last
  // point adds nothing.
  auto add = [&](geoPoint q, double at, bool crossing) {
    if (crossing && !run.empty() && Same(run.back(), q)) return;
    const int g = FindGroup(q, first, second, true);
    currentGroup_ = g;
    if (run.empty()) {
      run.push_back(q);
      runGroup = g;
      runBegin = at;
    } else if (g != runGroup) {
      // The point where the group changes ends one piece and starts the next.
      run.push_back(q);
      emit(at);
      run.push_back(q);
      runGroup = g;
      runBegin = at;
    } else {
      run.push_back(q);
    }
  };

  bool in = Inside(p[0], piece_);
  if (in) add(p[0], 0.0, false);
  for (std::int32_t i = 0; i + 1 < n; ++i) {
    const geoPoint a = p[i], b = p[i + 1];
    const bool nextIn = Inside(b, piece_);
    // The piece is convex, so a segment with both ends inside needs no clipping.
    if (in && nextIn) {
      add(b, fraction(i + 1, 0.0), false);
    } else {
      double t0 = 0, t1 = 0;
      geoPoint enter{}, leave{};
      const bool hits = ClipSegment(a, b, piece_, &t0, &t1, &enter, &leave);
      if (in) {
        // Leaving the piece.
        if (hits) add(leave, fraction(i, t1), true);
        // Must come before stretch is assigned again: emit may still have to store the stretch
        // that led into this run.
        emit(fraction(i, t1));
        stretch.assign({hits ? leave : a, b});
        exited = true;
        stretchReady = false;
      } else if (nextIn) {
        // Coming back in.
        if (exited) {
          // Leaving at L, passing Q1 and Q2 outside and returning at E gives the stretch L, Q1,
          // Q2, E. What lies before the first entry is not gathered.
          stretch.push_back(enter);
          stretchReady = true;
        }
        add(enter, fraction(i, t0), true);
        // Marked as a crossing so that a point lying on the border, equal to enter, is not added
        // twice.
        add(b, fraction(i + 1, 0.0), true);
      } else if (hits && !Same(enter, leave)) {
        // Crossing the piece with both ends outside.
        crossedOut = true;
        if (exited) {
          stretch.push_back(enter);
          stretchReady = true;
        }
        add(enter, fraction(i, t0), true);
        add(leave, fraction(i, t1), true);
        emit(fraction(i, t1));
        stretch.assign({leave, b});
        exited = true;
        stretchReady = false;
      } else if (exited) {
        stretch.push_back(b);
      }
    }
    in = nextIn;
  }
  if (in) {
    emit(1.0);
    // The comparison also covers a last run of a single point: if the group changes at the line's
    // last point, the piece before it ends there and gets the mark.
    if (lastPiece && lastPieceNew && Same(lastPieceEnd, p[n - 1])) lastPiece->SetEnd();
  } else if (exited && !chain.empty()) {
    // The line ends outside: its last stretch ends the road and leads back.
    cmap::CollectedShapePointInfo2* last = makeStretch(stretch);
    last->SetEnd();
    chain.push_back(last);
  }
  // The chain is closed into a ring: pieces A and B with stretch S between them link A to S, S to
  // B and B to A. A single piece links to itself, and a line that was wholly joined to an earlier
  // one leaves the chain empty.
  for (std::size_t k = 0; k < chain.size(); ++k) chain[k]->SetNext(chain[(k + 1) % chain.size()]);
  for (cmap::CollectedVectorInfo2* item : touched) NoteLineEnds(r, item);
}

}  // namespace cmapser
