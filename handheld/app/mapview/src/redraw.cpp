// Drawing: the view synchronised with the map, the query with its fallback
// to neighbouring levels, the draw into the window and the copy into the
// off-screen bitmap; the poll that cuts a draw short, and timer 5 that
// finishes it.
#include "coords/units.h"
#include "internal.h"
#include "map/declutter.h"
#include "map/primitive.h"
#include "platform/gdi.h"
#include "platform/shell.h"
#include "platform/sound.h"
#include "qarnhh/gpslink.h"
#include "qarnhh/msgpanel.h"
#include "settings/settings.h"

using qarnhh::mapview_detail::G;

namespace {

constexpr std::int32_t kNoMoreLevels = -1;

}  // namespace

namespace qarnhh::mapview_detail {

Counts Query(MapView* view) {
  Counts c;
  dataQuery(G().map, view->dc, &view->rect, &c.total, static_cast<Int16>(view->displayFlags), &c.lines, &c.points);
  return c;
}

// Tries the levels 1 .. n-1 away (up first, then down); answers the step
// that found something, or n.
std::int32_t SearchWithRange(MapView* view, std::int32_t n) {
  for (std::int32_t k = 1; k < n; ++k) {
    std::int32_t level = kNoMoreLevels;
    if (view->level + k <= 14)
      level = view->level + k;
    else if (view->level - k >= 2)
      level = view->level - k;
    if (level == kNoMoreLevels) continue;
    mapSetMag(G().map, static_cast<Int8>(level));
    const Counts c = Query(view);
    if (c.total) {
      view->follow = 1;
      MapViewSetLevel(view, level);
      return k;
    }
    if ((c.lines || c.points) && !view->follow) {
      MapViewSetLevel(view, level);
      return k;
    }
  }
  return n;
}

bool QueryWithFallback(MapView* view) {
  const Counts c = Query(view);
  if (!view->follow) {
    if (!c.total && !c.lines && !c.points && SearchWithRange(view, 2) == 2) return false;
  } else if (c.total) {
    view->lastLevelWithData = view->level;
  } else {
    if (view->level != view->lastLevelWithData) {
      mapSetMag(G().map, view->lastLevelWithData);
      MapViewSetLevel(view, view->lastLevelWithData);
    }
    SearchWithRange(view, 5);
  }
  return true;
}

void CopyToWindow(MapView* view) {
  const devRect& r = view->rect;
  BitBlt(view->dc, r.left, r.top, r.right - r.left, r.bottom - r.top, G().memDC, r.left, r.top, SRCCOPY);
}

}  // namespace qarnhh::mapview_detail

namespace {
using namespace qarnhh::mapview_detail;

void MarkDirty() { mapSetDirty(G().map, 1); }

// Brings the map in line with the view: flags, font, centre and rotation.
void Synchronise(MapView* view) {
  auto& g = G();
  if (view->displayFlags != g.lastFlags) {
    g.lastFlags = view->displayFlags;
    MarkDirty();
  }
  if (view->font != g.lastFont) {
    g.lastFont = view->font;
    mapSetFont(view->font == 1 ? mapFontSmall : mapFontLarge);
    MarkDirty();
  }
  if (view->centreX != g.lastCentreX || view->centreY != g.lastCentreY) {
    g.lastCentreX = view->centreX;
    g.lastCentreY = view->centreY;
    MarkDirty();
  }
  const std::int32_t orientation = qarnhh::SettingsGetOrientation();
  std::int32_t degrees = 0;
  if (orientation == 0)
    degrees = g_gpsState && g_gpsState->fixStatus >= 2 ? g_gpsState->heading : 0;
  else
    degrees = qarnhh::DirectionDegrees(orientation);
  const auto rotation = static_cast<std::uint16_t>(degrees);
  if (rotation != g.lastRotation) {
    g.lastRotation = rotation;
    view->rotation = rotation;
    const eyePoint eye{view->centreX, view->centreY, view->centreY2};
    mapSetRotation(g.map, static_cast<Int16>(rotation), 90, 0, &eye);
    MarkDirty();
  }
}

void RedrawTimerProc(HWND, UINT, UINT_PTR, DWORD) {
  auto& g = G();
  if (!g.view || !g.redrawTimer) return;
  KillTimer(g.main, kRedrawTimer);
  g.redrawTimer = 0;
  UInt8 dirty = 0;
  mapGetDirty(g.map, &dirty);
  if (dirty) MapViewRedraw(g.view);
}

}  // namespace

std::int32_t MapViewRedraw(MapView* view) {
  auto& g = G();
  if (!view || view != g.view) return 0;
  SipShowIM(SIPF_OFF);
  Synchronise(view);

  UInt8 dirty = 1;
  mapGetDirty(g.map, &dirty);
  if (view->checkData == 1 && !dirty && !g.copyStale) {
    CopyToWindow(view);
    MapViewDrawOverlays(view, g.main);
    return 1;
  }

  if (view->checkData == 1) {
    if (view->gotoMarkPending) {
      view->gotoMarkPending = 0;
      dataAddMark(g.map, view->centre, u"", kGotoMark, 3);
    }
    if (!QueryWithFallback(view)) {
      MessageBeep(MB_ICONEXCLAMATION);
      mapSetMag(g.map, view->level);
      MapViewSetLevel(view, view->level);
      // Until a pen-down centre is taken the view's own centre stands for
      // it, so a failure before any tap never sends the map to (0, 0).
      const geoPoint back = view->dragging || !view->penDownCentreSet ? view->centre : view->penDownCentre;
      mapSetCenter(g.map, back);
      UInt16 total = 0;
      dataQuery(g.map, view->dc, &view->rect, &total, static_cast<Int16>(view->displayFlags), nullptr, nullptr);
    }
  } else {
    view->checkData = 1;
  }

  mapGetCenter(g.map, &view->centre);
  qarnhh::mapview_detail::KeepLabelsOffOverlays(view);
  ++g.draws;
  mapDraw(g.map, view->dc, 0, 65535);

  const devRect& r = view->rect;
  g.copyStale = GetForegroundWindow() != g.main;
  if (!g.copyStale)
    BitBlt(g.memDC, r.left, r.top, r.right - r.left, r.bottom - r.top, view->dc, r.left, r.top, SRCCOPY);
  if (!MsgPanelIsExpanded()) {
    // The collapsed panel's button covers the bottom left corner: the copy
    // keeps white there, not the map under the button.
    const RECT under{r.left, r.bottom - MsgPanelGetHeight(), r.left + 24, r.bottom};
    FillRect(g.memDC, &under, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  }

  if (view->removeTempMark) {
    dataDeleteMark(g.map, kGotoMark);
    mapSetDirty(g.map, 0);
    view->removeTempMark = 0;
  }
  view->gpsMarkerShown = 0;
  view->bearingShown = 0;
  MapViewDrawOverlays(view, g.main);
  return 1;
}

void MapViewPaint() {
  MapView* view = G().view;
  if (!view) return;
  // A Go To from a dialog (Data, Directions, Find) moved and drew the map
  // while the dialog was in front: the copy still holds the old place.
  if (G().copyStale && GetForegroundWindow() == G().main) {
    MapViewRedraw(view);
    return;
  }
  CopyToWindow(view);
  MapViewDrawOverlays(view, G().main);
}

Boolean MapRedrawLater() {
  auto& g = G();
  if (g.redrawTimer) {
    KillTimer(g.main, kRedrawTimer);
    g.redrawTimer = 0;
  }
  MSG msg{};
  // Looked at, never taken: the key or tap is handled once drawing stops.
  if (PeekMessageW(&msg, g.main, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE)) {
    if (msg.wParam == 132) return 0;
  } else if (!PeekMessageW(&msg, nullptr, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_NOREMOVE)) {
    return 0;
  }
  g.redrawTimer = SetTimer(g.main, kRedrawTimer, 1000, &RedrawTimerProc);
  return 1;
}
