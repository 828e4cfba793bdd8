// Point features: symbols and name labels of kinds 128 and 129, street
// names of kind 130 and road-number badges of kind 131.
#include <algorithm>
#include <string>

#include "display/display.h"
#include "map/declutter.h"
#include "platform/wtext.h"
#include "style/style.h"
#include "tiles/text.h"
#include "view/view.h"

namespace maplib::style {
namespace {

constexpr UInt8 kBlack215 = 215;
constexpr UInt8 kWhite = 0;

// Makes the map font setting the current draw target while a label is drawn.
class DrawTargetScope {
 public:
  // What DrawTargetSet hands back is passed to it again when the scope ends, so the early returns
  // in DrawBadge need no code for it. A copy would do that twice, hence no copying.
  DrawTargetScope() : old_(display::DrawTargetSet(display::FontSettingGet())) {}
  ~DrawTargetScope() { display::DrawTargetSet(old_); }
  DrawTargetScope(const DrawTargetScope&) = delete;
  DrawTargetScope& operator=(const DrawTargetScope&) = delete;

 private:
  UInt32 old_;
};

// Saturates where a plain cast would wrap: 40000 becomes 32767, so a place far off the screen
// stays far off.
Int16 Clamp16(std::int64_t v) { return static_cast<Int16>(std::clamp<std::int64_t>(v, INT16_MIN, INT16_MAX)); }

void Line(HDC dc, Int32 x1, Int32 y1, Int32 x2, Int32 y2, UInt8 colour) { DrawLineSegment(dc, x1, y1, x2, y2, colour); }

// Tries the name to the right of the point, then to the left, and drops it if neither side is
// free. Reads data[3], so it relies on the size check in DrawPointFeature.
void DrawPointLabel(GraphicsContext* gc, FeatureRef feature, const DrawRequest& request) {
  std::vector<devPoint> pts;
  if (!FeatureDevicePoints(feature, request, &pts) || pts.empty()) return;
  const devPoint at = pts[0];
  const UInt8 kind = feature.data[0], flags = feature.data[3];
  const std::string name = FeatureName(feature);
  // A count above zero means a feature with the same key was already labelled since the table was
  // last emptied. LabelCount also returns 255 when there is no table, and then no name is drawn.
  if (!name.empty() && LabelCount(feature) == 0) {
    DrawTargetScope target;
    const Int16 width = display::TextWidth(name.c_str(), static_cast<Int16>(name.size()), display::TextFont::Plain);
    const Int16 height = display::FontLineHeight(display::TextFont::Plain);
    if (width >= 0 && height >= 0) {
      RectangleType draw{};
      mapGetDrawRect(&draw);
      const std::int64_t top = std::int64_t{at.y} - height / 2 - 1;
      // The gaps depend on the flags. For a point at x = 100 and a name 40 wide, the name starts
      // at 110 or 57 when flags is 3, and at 106 or 54 otherwise.
      const std::int64_t right = std::int64_t{at.x} + (flags == 3 ? 10 : 6);
      const std::int64_t left = std::int64_t{at.x} - width - (flags == 3 ? 3 : 6);
      RectangleType place{Clamp16(right), Clamp16(top), width, height};
      // The edge is tested on the 64-bit values, since clamped ones could seem to fit. The
      // declutter grid is asked only when the name fits.
      bool taken = right + width <= std::int64_t{draw.left} + draw.width && !DeclutterRectCollides(&place);
      if (!taken) {
        place.left = Clamp16(left);
        taken = left >= draw.left && !DeclutterRectCollides(&place);
      }
      if (taken) {
        tiles::TextDrawPlain(name.c_str(), static_cast<Int16>(name.size()), place.left, place.top, true);
        // Claiming the place keeps later labels off it, and recording the name makes LabelCount
        // stop its repeats.
        AddRectToDeclutter(&place);
        LabelRecord(feature);
      }
    }
  }
  // The symbol does not depend on the name having found a place, and it is drawn after the name.
  // Kind 129 gets a name only.
  if (kind == 128 && flags != 0) {
    const Style s = StyleOf(feature);
    DrawSymbol(gc, flags, 8, 8, s.foreground, s.background, at);
  }
}

// Road-number badges drawn on the current draw's device context.
void DrawBadge(FeatureRef feature, const DrawRequest& request) {
  const UInt8 style = feature.data[3];
  // The style picks one of the three badge shapes below, and PlaceLabelOnLines fails without a
  // map.
  if (style < 1 || style > 3 || !request.map) return;
  const std::string name = FeatureName(feature);
  if (name.empty() || LabelCount(feature) != 0) return;
  HDC dc = display::DrawDC();
  if (!dc) return;
  DrawTargetScope target;
  const LabelFontState font = SelectLabelFont(dc);
  SIZE extent{};
  const std::u16string wide = platform::Widen(name);
  // SelectLabelFont creates a font that RestoreLabelFont deselects and deletes, so every way out
  // from here on must call it.
  if (!GetTextExtentPoint32W(dc, reinterpret_cast<const WCHAR*>(wide.data()), static_cast<int>(wide.size()),
                             &extent)) {
    RestoreLabelFont(dc, font);
    return;
  }
  const Int32 w = extent.cx, h = extent.cy;
  const char* text = name.c_str();
  const Int32 len = static_cast<Int32>(name.size());
  Int16 x = 0, y = 0;
  RectangleType claimed{};
  bool drawn = false;
  if (style == 1) {
    // On success x and y are the middle of the longest on-screen segment where the box is free.
    // Nothing is drawn or claimed otherwise.
    if (PlaceLabelOnLines(request.map, feature, request, Clamp16(w + 3), static_cast<UInt16>(h + 1), &x, &y)) {
      const Int32 left = x - (w + 3) / 2, top = y - (h + 1) / 2 - 1;
      // The white box goes over the black one and leaves a frame. With w = 20, h = 12 and the
      // centre at (100, 50), the outer box runs from (89, 43) to (115, 58) and the inner from (90,
      // 44) to (113, 56).
      gfx::FillRectOn(dc, left, top, left + w + 6, top + h + 3, kBlack215);
      gfx::FillRectOn(dc, left + 1, top + 1, left + w + 4, top + h + 1, kWhite);
      DrawLabelText(dc, text, len, left + 2, top, 0);
      claimed = RectangleType{Clamp16(left), Clamp16(top), Clamp16(w + 6), Clamp16(h + 3)};
      drawn = true;
    }
  } else if (style == 2) {
    Int32 boxWidth = w + 3, pad = 0;
    // A short name gets a box as wide as the text is high, with the text moved in to stay centred:
    // w = 6 and h = 16 give a box of 16 and a pad of (16 - 9) / 2 = 3.
    if (w + 3 < h) {
      boxWidth = h;
      pad = (h - (w + 3)) / 2;
    }
    if (PlaceLabelOnLines(request.map, feature, request, Clamp16(boxWidth), static_cast<UInt16>(h - 2), &x, &y)) {
      const Int32 L = x - boxWidth / 2 - 1, T = y - (h - 2) / 2 - 1, R = L + boxWidth + 1, B = T + h - 1;
      gfx::FillRectOn(dc, L + 1, T + 1, R - 1, B - 1, kWhite);
      DrawLabelText(dc, text, len, L + pad + 2, T - 1, 0);
      // The outline is a list of short strokes laid after the fill and the text. They reach one
      // step beyond L, T and R, and two below B at x.
      struct Seg {
        Int32 x1, y1, x2, y2;
        UInt8 colour;
      } const segs[] = {
          {L, T + 1, L, B, kBlack215},         {R, T + 1, R, B, kBlack215},
          {L + 1, B, L + 2, B, kBlack215},     {L + 2, B, R - 2, B, kWhite},
          {R - 1, B, R, B, kBlack215},         {L + 2, B + 1, x, B + 1, kBlack215},
          {x + 1, B + 1, R - 1, B + 1, kBlack215}, {x, B + 1, x + 1, B + 1, kWhite},
          {x, B + 2, x + 1, B + 2, kBlack215}, {L - 1, T, L - 1, T + 1, kBlack215},
          {L, T - 1, L, T, kBlack215},         {R, T - 1, R, T, kBlack215},
          {R + 1, T, R + 1, T + 1, kBlack215}, {L, T, L, T + 1, kWhite},
          {x, T, x, T + 1, kWhite},            {R, T, R, T + 1, kWhite},
          {L + 1, T, x, T, kBlack215},         {x + 1, T, R, T, kBlack215},
          {x, T - 1, x, T, kBlack215},
      };
      for (const Seg& s : segs) Line(dc, s.x1, s.y1, s.x2, s.y2, s.colour);
      // Covers L to R and T to B with both ends counted, hence boxWidth + 2 and h.
      claimed = RectangleType{Clamp16(L), Clamp16(T), Clamp16(boxWidth + 2), Clamp16(h)};
      drawn = true;
    }
  } else {
    const Int32 W = w + 3, H = h + 1;
    if (PlaceLabelOnLines(request.map, feature, request, Clamp16(W), static_cast<UInt16>(H), &x, &y)) {
      const UInt8 blue = PaletteIndexFromRGB(0, 0, 255), red = PaletteIndexFromRGB(255, 0, 0);
      // With w = 20, h = 12 and the centre at (100, 50), W is 23 and H is 13, so L = 89, T = 44, R
      // = 111 and B = 57.
      const Int32 L = x - W / 2, T = y - H / 2, R = L + W - 1, B = T + H;
      gfx::FillRectOn(dc, L, T, R, B - 1, blue);
      Line(dc, L + 2, B, R - 1, B, blue);
      Line(dc, x - 3, B + 1, x + 4, B + 1, blue);
      Line(dc, x, B + 2, x + 1, B + 2, blue);
      DrawLabelText(dc, text, len, L + 2, T - 1, 1);
      // The red rows come after the text, which starts at T - 1, so they lie over its top.
      Line(dc, R, T - 1, L - 1, T - 1, red);
      Line(dc, R, T, L - 1, T, red);
      Line(dc, R, T - 2, R + 1, T - 2, red);
      Line(dc, x, T - 2, x + 1, T - 2, red);
      Line(dc, L, T - 2, L + 1, T - 2, red);
      claimed = RectangleType{Clamp16(L), Clamp16(T), Clamp16(W), Clamp16(H)};
      drawn = true;
    }
  }
  RestoreLabelFont(dc, font);
  // A badge that found no place is not recorded, so another feature with the same key can still
  // show it.
  if (drawn) {
    AddRectToDeclutter(&claimed);
    LabelRecord(feature);
  }
}

}  // namespace

// The kinds handled here match those InitPrimitive sends to this routine. Four bytes are required
// because the routines below read data[3].
void DrawPointFeature(GraphicsContext* gc, FeatureRef feature, const DrawRequest& request) {
  if (!feature || feature.size < 4) return;
  switch (feature.data[0]) {
    case 128:
    case 129:
      DrawPointLabel(gc, feature, request);
      break;
    case 130:
      if (!request.transform) break;
      // With a kept run the name uses that run as it is; without one, the run is chosen from the
      // tile again.
      if (request.nameRun) {
        LabelPlaceStreetName(gc, request.tile, feature, *request.transform, request.nameRun);
      } else {
        LabelPlaceRareveName(gc, request.tile, feature, *request.transform);
      }
      break;
    case 131:
      DrawBadge(feature, request);
      break;
    default:
      break;
  }
}

}  // namespace maplib::style
