// The two passes over one cached tile: background, shapes and point dots;
// then labels and symbols.
#include <cstddef>

#include "display/display.h"
#include "map/view.h"
#include "draw/cache_access.h"
#include "draw/draw.h"
#include "draw/kept_reach.h"
#include "style/style.h"

namespace maplib::draw {
namespace {

// How far beyond its (turned) points a feature of the shapes pass can light
// a pixel, with a pixel to spare. A line's pen reaches 2 (the dot of a pen
// of width 5, the widest drawn) and an area's fill none: 3. Ticks and squares
// reach further: a segment shorter than the tick spacing carries its tick
// up to 8 pixels beyond its end, the tick reaches 3 to each side and its pen
// 2 more; a point's dot 3: 16.
constexpr Int32 kFeatureReach = 3;
constexpr Int32 kDecoratedReach = 16;

// How near the draw rectangle a street name's lines must come (see
// TileDrawLabels).
Int32 NameMargin(Int16 height) { return height / 2 + 6; }

bool Decorated(tiles::Feature f) {
  const UInt32 code = FeatureClassCode(f);
  return style::LineHasTicks(code) || style::LineHasSquares(code);
}

void PutBE16(UInt8* p, UInt16 v) {
  p[0] = static_cast<UInt8>(v >> 8);
  p[1] = static_cast<UInt8>(v);
}

void DrawFeature(MapViewRecord* map, tiles::TileRecord tile, tiles::Feature f, const view::TileTransform& t) {
  style::InitPrimitive(map->gc, f.data);
  view::DrawRequest req;
  req.map = map;
  req.tile = tile;
  req.transform = &t;
  view::GfxDraw(map->gc, f, req);
}

// A point label's dot (kinds 128 and 129; others are passed over), where
// its point lies in the window, as the shapes pass's own loop draws them:
// for the point labels a tile's index lists.
// Inlined into the shapes pass's own loop; called, not inlined, from the
// turned pass over the index, which keeps that loop's code as it was.
__attribute__((always_inline)) inline void DrawDotInline(MapViewRecord* map, tiles::Feature f,
                                                         const view::TileTransform& t, const TileWindow& w,
                                                         const tiles::PointRotation& rot) {
  if (!f || (f.kind() != 128 && f.kind() != 129)) return;
  if (f.size < 12 || FeatureClassCode(f) >= 0x40000000u) return;
  if (LabelDotLevel(f) > map->mag) return;
  const UInt8 x = f.data[10], y = f.data[11];
  if (x < w.xlow || x > w.xhigh || y < w.ylow || y > w.yhigh) return;
  devPoint p{0, 0};
  UInt16 n = 0;
  if (!tiles::FeatureGetPoints(f, &n, &p, 1, t.xstep, t.ystep, devPoint{t.originX, t.originY},
                               t.rotated ? &rot : nullptr) ||
      n != 1) {
    return;
  }
  UInt8 fg = 0, bg = 0;
  if (!style::StyleFeature(f, &fg, &bg, nullptr, nullptr)) return;
  FillRectangle(map->gc, p.x - 3, p.y - 3, p.x + 2, p.y + 2, fg);
}

__attribute__((noinline)) void DrawDot(MapViewRecord* map, tiles::Feature f, const view::TileTransform& t,
                                       const TileWindow& w, const tiles::PointRotation& rot) {
  DrawDotInline(map, f, t, w, rot);
}

// A street name with its run as the tile's index kept it.
void DrawName(MapViewRecord* map, tiles::TileRecord tile, tiles::Feature f, const view::TileTransform& t,
              const tiles::NameRun* run) {
  style::InitPrimitive(map->gc, f.data);
  view::DrawRequest req;
  req.map = map;
  req.tile = tile;
  req.transform = &t;
  req.nameRun = run;
  view::GfxDraw(map->gc, f, req);
}

void DrawBackground(MapViewRecord* map, const tiles::TileHeader& h, const geoRect& bounds,
                    const view::TileTransform& t) {
  const UInt8 colour = h.background;
  if (!map->rotated) {
    // The tile's own columns and rows, edges included: up to the one before
    // where its 255 lands, which is where the next tile's 0 lands, so that
    // neighbouring backgrounds neither overlap nor leave a gap.
    const Int32 left = bounds.xmin < h.box.xmin ? t.originX : map->area.left;
    const Int32 top = bounds.ymin < h.box.ymin ? t.originY : map->area.top;
    const Int32 right = h.box.xmax < bounds.xmax
                            ? t.originX + static_cast<Int32>((std::uint64_t{255} * t.xstep) >> 16) - 1
                            : map->area.right;
    const Int32 bottom = h.box.ymax < bounds.ymax
                             ? t.originY + static_cast<Int32>((std::uint64_t{255} * t.ystep) >> 16) - 1
                             : map->area.bottom;
    FillRectangle(map->gc, left, top, right, bottom, colour);
    return;
  }
  UInt8 rec[24] = {};
  rec[0] = 4;
  rec[1] = rec[2] = colour;
  PutBE16(rec + 14, 4);
  const UInt8 pts[8] = {0, 0, 0, 255, 255, 255, 255, 0};
  for (int i = 0; i < 8; ++i) rec[16 + i] = pts[i];
  const tiles::Feature f{rec, sizeof rec};
  style::InitPrimitive(map->gc, rec);
  view::DrawRequest req;
  req.map = map;
  req.transform = &t;
  view::GfxDraw(map->gc, f, req);
}

bool OutsideWindow(const UInt8* box, const TileWindow& w) {
  return box[0] > w.xhigh || box[1] > w.yhigh || box[2] < w.xlow || box[3] < w.ylow;
}

// ShapeReadHeader's answer for a line, without reading the header out: the
// labels pass asks it of every line of every name in the bounds' square.
bool HasShapeHeader(tiles::Feature f) {
  if (!f || f.kind() >= tiles::kKindLabelPoint || f.kind() == tiles::kKindLink65 || f.size < 16) return false;
  const std::size_t points = std::size_t{f.data[14]} << 8 | f.data[15];
  return f.size - 16 >= 2 * points;
}

// False when no line of a street name has a box within the reach. A name
// whose header (LabelReadHeader's test, made in place) or a line's does not
// hold is left to the placing, as it always was.
bool NameMayReach(tiles::TileRecord tile, tiles::Feature label, const TurnedReach& reach) {
  if (label.size < 12) return true;
  const UInt8 refs = static_cast<UInt8>(label.data[8] & 0x1F);
  if (label.size - 12 < 2 * std::size_t{refs}) return true;
  if (!reach.any) return false;
  for (UInt8 i = 0; i < refs; ++i) {
    // LabelGetShapeRef's reference, read in place: the header says the
    // record holds all of them.
    const UInt8* ref = label.data + 12 + 2 * std::size_t{i};
    const tiles::Feature line = tiles::TilePointer(tile, static_cast<UInt16>((ref[0] << 8) | ref[1]));
    if (!HasShapeHeader(line)) return true;
    const UInt8* box = line.data + 10;
    if (OutsideWindow(box, reach.window)) continue;
    if (TurnedBoxMayShow(reach, box)) return true;
  }
  return false;
}

// A street name goes along its chosen run and nowhere else, with the middle
// of the segment it is placed on near the draw rectangle: false when the
// box of the run's points cannot come that near (the reach NameMayReach asks
// of every line's stored box), or there is no run to place it on, so that
// its placing would fail. True when that cannot be told here (no run kept,
// or its points could not be read).
bool ChosenRunMayReach(const tiles::NameRun* run, const TurnedReach& reach) {
  if (!run || (run->run && !run->scanned)) return true;
  if (!run->run || !reach.any) return false;
  return !OutsideWindow(run->box, reach.window) && TurnedBoxMayShow(reach, run->box);
}

// A street name's answer kept beside the names reach (KeptReaches).
constexpr UInt8 kMayPlace = 1, kCannotPlace = 2;
// A shape's answer kept beside the shapes pass's reaches.
constexpr UInt8 kNotAsked = 0, kWithinReach = 1, kBeyondReach = 2;

// FeatureIsShown through the index's kept answer.
bool ShownAsKept(UInt8* answer, UInt16 flags, tiles::TileRecord tile, tiles::Feature f, Int8 mag) {
  if (*answer == 0) *answer = FeatureIsShown(flags, tile, f, mag) ? 1 : 2;
  return *answer == 1;
}

// Which groups of an index's features a pass looks at: group 0 always,
// another when its box passes `mayShow`, the test the pass makes of each
// member's box, which passes for a box that holds one that passes. False when
// no feature lies in a group looked at.
template <typename MayShow>
bool KeepGroups(const view::TilePlaceIndex::Groups& g, MayShow mayShow, UInt8* keep) {
  keep[0] = 1;
  bool any = g.anyInGroupZero;
  for (UInt16 k = 1; k < g.groups; ++k) {
    keep[k] = mayShow(g.boxes + 4 * std::size_t{k}) ? 1 : 0;
    any = any || keep[k];
  }
  return any;
}

// The shapes pass of a turned view through the tile's index: the members of
// the groups whose boxes can reach the surface, in the tile's order, each
// tested as the pass tests every shape (the answers to what is shown kept in
// the index), then the point labels' dots. Where the reaches' answers are
// kept, a pass that sees them all keeps the shapes it went on with (the
// visits), and a later pass under the same reaches goes over those alone.
// False when the draw was stopped.
__attribute__((noinline)) bool TurnedShapesByPlace(MapViewRecord* map, tiles::TileRecord tile, const TileFrame& frame,
                                                   const TurnedReach& reach, const TurnedReach& decorated,
                                                   view::TilePlaceIndex* index, KeptReaches* kept, UInt8* abort) {
  const tiles::TileHeader& h = frame.header;
  const TileWindow& w = decorated.window;
  const Int8 mag = map->mag;
  UInt8* shown = index->ShownAnswers(map->queryFlags, mag);
  UInt8* const reachAnswers = kept ? kept->ShapeAnswers(h.shapes) : nullptr;
  UInt16 visited = 0;
  if (const UInt16* visits = reachAnswers ? kept->ShapeVisits(h.shapes, &visited) : nullptr) {
    for (UInt16 k = 0; k < visited; ++k) {
      if (*abort) return false;
      MapPollAbort(map, abort);
      const UInt16 i = visits[k];
      const tiles::Feature f = tiles::TileFeatureAt(tile, h, i);
      if (ShownAsKept(shown + i, map->queryFlags, tile, f, mag)) DrawFeature(map, tile, f, frame.transform);
    }
  } else {
    const view::TilePlaceIndex::Groups& g = index->shapes();
    UInt8 keep[view::TilePlaceIndex::kMaxGroups];
    const bool any = KeepGroups(
        g, [&](const UInt8* box) { return !OutsideWindow(box, w) && TurnedBoxMayShow(decorated, box); }, keep);
    UInt16* const room = reachAnswers ? kept->ShapeVisitRoom(h.shapes) : nullptr;
    for (UInt16 i = 0; any && i < h.shapes; ++i) {
      if (!keep[g.of[i]]) continue;
      if (*abort) return false;
      MapPollAbort(map, abort);
      // Whether the shape can reach the surface follows from its bytes and
      // the two reaches: an earlier draw's answer, kept beside them, stands.
      const UInt8 known = reachAnswers ? reachAnswers[i] : kNotAsked;
      if (known == kBeyondReach) continue;
      const tiles::Feature f = tiles::TileFeatureAt(tile, h, i);
      if (!f) continue;
      if (known == kNotAsked) {
        bool reaches = false;
        if (f.kind() >= 128) {
          reaches = FeatureInWindow(tile, f, w);
        } else if (f.size < 14 || !OutsideWindow(f.data + 10, w)) {
          const TurnedReach& r = Decorated(f) ? decorated : reach;
          reaches = r.any && FeatureInWindow(tile, f, r.window) && TurnedBoxMayShow(r, f.data + 10);
        }
        if (reachAnswers) reachAnswers[i] = reaches ? kWithinReach : kBeyondReach;
        if (!reaches) continue;
      }
      if (room) room[visited++] = i;
      if (ShownAsKept(shown + i, map->queryFlags, tile, f, mag)) DrawFeature(map, tile, f, frame.transform);
    }
    if (room) kept->KeepShapeVisits(visited);
  }
  // The point labels' dots: the index lists them, the others are not
  // looked at.
  const view::TileTransform& t = frame.transform;
  const tiles::PointRotation rot{t.sine, t.cosine, t.center};
  const view::TilePlaceIndex::Points& points = index->points();
  for (UInt16 k = 0; k < points.count; ++k) {
    if (*abort) return false;
    DrawDot(map, tiles::TileLabelAt(tile, h, points.at[k]), t, w, rot);
  }
  return true;
}

// The labels pass of a turned view through the tile's index: the names of
// the groups whose lines' boxes can reach the draw rectangle and every other
// label, in the tile's order, each tested as the pass tests every label.
// Where the names' answers are kept, a pass that sees them all keeps the
// labels it went on with (the visits), and a later pass under the same
// reach goes over those alone.
__attribute__((noinline)) void TurnedNamesByPlace(MapViewRecord* map, tiles::TileRecord tile, const TileFrame& frame,
                                                  const TurnedReach& names, view::TilePlaceIndex* index,
                                                  KeptReaches* kept, UInt8* abort) {
  const tiles::TileHeader& h = frame.header;
  const Int8 mag = map->mag;
  UInt8* shown = index->ShownAnswers(map->queryFlags, mag) + h.shapes;
  UInt8* const nameAnswers = kept ? kept->NameAnswers(h.labels) : nullptr;
  // The label's draw, once it is known to be worth going on with.
  auto draw = [&](UInt16 j, tiles::Feature f, const tiles::NameRun* run) {
    if (!ShownAsKept(shown + j, map->queryFlags, tile, f, mag) || !FeatureInWindow(tile, f, frame.window)) return;
    if ((f.kind() == 128 || f.kind() == 129) && LabelSymbolLevel(f) > mag) return;
    if (f.kind() == tiles::kKindLabelStreet) {
      DrawName(map, tile, f, frame.transform, run);
      return;
    }
    DrawFeature(map, tile, f, frame.transform);
  };
  UInt16 visited = 0;
  if (const UInt16* visits = nameAnswers ? kept->NameVisits(h.labels, &visited) : nullptr) {
    for (UInt16 k = 0; k < visited; ++k) {
      if (*abort) return;
      MapPollAbort(map, abort);
      const UInt16 j = visits[k];
      const tiles::Feature f = tiles::TileLabelAt(tile, h, j);
      draw(j, f, f.kind() == tiles::kKindLabelStreet ? index->NameRunOf(j, tile, f) : nullptr);
    }
    return;
  }
  const view::TilePlaceIndex::Groups& g = index->labels();
  UInt8 keep[view::TilePlaceIndex::kMaxGroups];
  UInt16* const room = nameAnswers ? kept->NameVisitRoom(h.labels) : nullptr;
  if (!KeepGroups(
          g,
          [&](const UInt8* box) {
            return names.any && !OutsideWindow(box, names.window) && TurnedBoxMayShow(names, box);
          },
          keep)) {
    if (room) kept->KeepNameVisits(0);
    return;
  }
  for (UInt16 j = 0; j < h.labels; ++j) {
    if (!keep[g.of[j]]) continue;
    if (*abort) return;
    MapPollAbort(map, abort);
    // A name that cannot be placed under this reach, as an earlier draw
    // found: its record is not read again.
    if (nameAnswers && nameAnswers[j] == kCannotPlace) continue;
    const tiles::Feature f = tiles::TileLabelAt(tile, h, j);
    if (!f) continue;
    const tiles::NameRun* run = nullptr;
    if (f.kind() == tiles::kKindLabelStreet) {
      run = index->NameRunOf(j, tile, f);
      if (!nameAnswers || nameAnswers[j] != kMayPlace) {
        // Most streets have no segment long enough on the screen to carry
        // their name, which is where their placing would end first.
        const bool may = ChosenRunMayReach(run, names) && (run || NameMayReach(tile, f, names)) &&
                         (!run || style::StreetNameMayFit(*run, frame.transform));
        if (nameAnswers) nameAnswers[j] = may ? kMayPlace : kCannotPlace;
        if (!may) continue;
      }
    }
    if (room) room[visited++] = j;
    draw(j, f, run);
  }
  if (room) kept->KeepNameVisits(visited);
}

}  // namespace

PassView PassViewFor(MapViewRecord* map, bool labels) {
  PassView v;
  view::MapGetViewBounds(map, &v.bounds);
  if (!map->rotated) return v;
  RECT visible{};
  const int clip = GetClipBox(gfx::TargetDC(map->gc), &visible);
  v.surfaceShown = clip == SIMPLEREGION || clip == COMPLEXREGION;
  v.visible = visible;
  view::TileTransform turn;
  SetViewTurn(map, &turn);
  if (!labels) {
    v.plain = TurnedFrameFor(turn.sine, turn.cosine, turn.center, visible, kFeatureReach);
    v.decorated = TurnedFrameFor(turn.sine, turn.cosine, turn.center, visible, kDecoratedReach);
    return v;
  }
  RectangleType draw{};
  mapGetDrawRect(&draw);
  v.drawRect = RECT{draw.left, draw.top, draw.left + draw.width, draw.top + draw.height};
  v.nameHeight = display::FontLineHeight(display::TextFont::Turned);
  v.names = TurnedFrameFor(turn.sine, turn.cosine, turn.center, v.drawRect, NameMargin(v.nameHeight));
  return v;
}

bool TileFrameFor(MapViewRecord* map, const PassView& pass, tiles::TileRecord tile, TileFrame* out) {
  out->record = tile;
  out->readable = tiles::TileReadHeader(tile, &out->header);
  if (!out->readable) return false;
  TileMakeTransform(map, &out->transform, out->header);
  out->window = TileWindowFor(pass.bounds, out->header.box);
  return true;
}

void TileDrawShapes(MapViewRecord* map, const PassView& pass, tiles::TileRecord tile, const TileFrame& frame,
                    view::TilePlaceIndex* index, UInt8* abort) {
  const tiles::TileHeader& h = frame.header;
  const geoRect& bounds = pass.bounds;
  const view::TileTransform& t = frame.transform;
  TileWindow w = frame.window;
  // Turned, the bounds hold far more than the display: the features drawn
  // are those whose box can land within reach of the surface's visible part
  // (lines and their decorations, areas and dots reach at most a few pixels
  // beyond their points).
  TurnedReach ownReach, ownDecorated;
  const TurnedReach* plainReach = &ownReach;
  const TurnedReach* decoratedReach = &ownDecorated;
  bool turned = false;
  if (map->rotated) {
    if (pass.surfaceShown) {
      if (KeptReaches* kept = index ? index->Reaches() : nullptr) {
        plainReach = &kept->For(KeptReaches::kPlain, pass.plain, t);
        decoratedReach = &kept->For(KeptReaches::kDecorated, pass.decorated, t);
      } else {
        ownReach = TurnedReachFor(pass.plain, t);
        ownDecorated = TurnedReachFor(pass.decorated, t);
      }
      w = decoratedReach->window;
      turned = true;
    } else {
      w = TileWindow{};
    }
  }
  const TurnedReach& reach = *plainReach;
  const TurnedReach& decorated = *decoratedReach;
  // The background's corners are the tile's own: turned, it is filled only
  // when the tile can show.
  static constexpr UInt8 kWholeTile[4] = {0, 0, 255, 255};
  if ((h.flags & 1) && (!turned || (reach.any && TurnedBoxMayShow(reach, kWholeTile)))) {
    DrawBackground(map, h, bounds, t);
  }
  if (turned && !decorated.any) return;
  const Int8 mag = map->mag;
  if (turned && index && index->shapes().features == h.shapes && index->labels().features == h.labels) {
    TurnedShapesByPlace(map, tile, frame, reach, decorated, index, index->Reaches(), abort);
    return;
  } else {
    for (UInt16 i = 0; i < h.shapes; ++i) {
      if (*abort) return;
      MapPollAbort(map, abort);
      const tiles::Feature f = tiles::TileFeatureAt(tile, h, i);
      // Turned, most features of a tile lie beyond the widest reach: their
      // stored box (FeatureInWindow's) says so before anything else is read.
      if (turned && f && f.kind() < 128 && f.size >= 14 && OutsideWindow(f.data + 10, w)) continue;
      if (!f || !FeatureIsShown(map->queryFlags, tile, f, mag)) continue;
      if (!turned || f.kind() >= 128) {
        if (FeatureInWindow(tile, f, w)) DrawFeature(map, tile, f, t);
        continue;
      }
      const TurnedReach& r = Decorated(f) ? decorated : reach;
      if (r.any && FeatureInWindow(tile, f, r.window) && TurnedBoxMayShow(r, f.data + 10)) DrawFeature(map, tile, f, t);
    }
  }
  const tiles::PointRotation rot{t.sine, t.cosine, t.center};
  for (UInt16 j = 0; j < h.labels; ++j) {
    if (*abort) return;
    DrawDotInline(map, tiles::TileLabelAt(tile, h, j), t, w, rot);
  }
}

void TileDrawLabels(MapViewRecord* map, const PassView& pass, tiles::TileRecord tile, const TileFrame& frame,
                    view::TilePlaceIndex* index, UInt8* abort) {
  const tiles::TileHeader& h = frame.header;
  const view::TileTransform& t = frame.transform;
  const TileWindow& w = frame.window;
  const Int8 mag = map->mag;
  // Turned, the bounds' square holds far more than the display. A street
  // name goes along one of its lines, with the middle of the segment it is
  // placed on within h / 2 + 4.5 pixels of the draw rectangle (both ends of
  // the name's middle line on it, after three roundings of less than 1.5
  // each): a name none of whose lines' boxes can come that near is passed
  // over. Unturned, the window is the display's already.
  TurnedReach ownNames;
  const TurnedReach* namesReach = &ownNames;
  bool cull = false;
  if (map->rotated) {
    const Int16 height = pass.nameHeight;
    if (height >= 0) {
      if (KeptReaches* kept = index ? index->Reaches() : nullptr) {
        namesReach = &kept->For(KeptReaches::kNames, pass.names, t);
      } else {
        ownNames = TurnedReachFor(pass.names, t);
      }
      cull = true;
    }
  }
  const TurnedReach& names = *namesReach;
  if (cull && index && index->labels().features == h.labels && index->shapes().features == h.shapes) {
    TurnedNamesByPlace(map, tile, frame, names, index, index->Reaches(), abort);
    return;
  }
  for (UInt16 j = 0; j < h.labels; ++j) {
    if (*abort) return;
    MapPollAbort(map, abort);
    const tiles::Feature f = tiles::TileLabelAt(tile, h, j);
    if (!f) continue;
    // Turned, most names of the square cannot come near: that is the
    // cheapest test they fail, so it comes first.
    if (cull && f.kind() == 130 && !NameMayReach(tile, f, names)) continue;
    if (!FeatureIsShown(map->queryFlags, tile, f, mag) || !FeatureInWindow(tile, f, w)) continue;
    if ((f.kind() == 128 || f.kind() == 129) && LabelSymbolLevel(f) > mag) continue;
    DrawFeature(map, tile, f, t);
  }
}

}  // namespace maplib::draw
