// CPreviewArea: the export preview, the rectangle of the host's map that the
// next export cuts, kept as a centre and a size, and optionally anchored by
// one edge or one corner.
//
// Anchor modes (A and B the two anchor values; x-centred / y-centred: the
// rectangle's other edges at the centre minus and plus half the width /
// height, halves taken exactly and the results truncated):
//
//   mode  A  B  north  south  west   east
//   1     y  -  A      A + h  x-centred
//   2     y  -  A - h  A      x-centred
//   3     x  -  y-centred     A - w  A
//   4     x  -  y-centred     A      A + w
//   5     x  y  B      B + h  A      A + w
//   6     x  y  B - h  B      A      A + w
//   7     x  y  B      B + h  A - w  A
//   8     x  y  B - h  B      A - w  A
//
// An anchor is used only when it lies on the globe in its own axis (an x
// between 0x26000000 and 0xD9FFFFFF, a y between 0x53000000 and 0xAD000000)
// and A also lies in one of those two ranges; mode 0, another mode, an
// anchor off the globe, a size that is not positive, or a preview not
// attached give the rectangle centred on the centre with integer halves.
//
// Host user-interface thread only.
#pragma once

#include <cstdint>

#include "geo/point.h"
#include "hostcom/hostcom.h"
#include "platform/comptr.h"

class CPreviewArea {
 public:
  CPreviewArea() = default;
  CPreviewArea(const CPreviewArea&) = delete;
  CPreviewArea& operator=(const CPreviewArea&) = delete;

  // Keeps the host and the component's cookie and asks the host for its map
  // interface {10FED705-CB29-11D2-A580-00105A21C7E5}: the preview is attached
  // when the host has it. 0 for a null host (nothing changed), else 1.
  int Attach(IUnknown* host, SHORT cookie);
  // Lets go of the host and its map interface. 1.
  int Detach();
  bool attached() const { return static_cast<bool>(map_); }
  IUnknown* host() const { return host_.get(); }
  SHORT cookie() const { return cookie_; }

  // The export rectangle into *out, which also becomes the computed
  // rectangle: anchored as the mode asks, else centred on the centre (and
  // "CPreviewArea::Center (x,y)\n" with the centre to the debugger output).
  // 0 when not attached or without an output (nothing written), else 1.
  int Center(geoRect* out);
  // The computed rectangle when it is valid (both corners on the globe,
  // south not above north, east not west of west), else Center's answer.
  // 0 only when neither gives a rectangle.
  int GetExportRect(geoRect* out);
  const geoRect& computedRect() const { return computed_; }

  void GetCentre(std::uint32_t* x, std::uint32_t* y) const;
  void SetCentre(std::uint32_t x, std::uint32_t y) {
    centreX_ = x;
    centreY_ = y;
  }
  // Height is the y extent, width the x extent, in geoPoint units.
  void SetSize(std::int32_t height, std::int32_t width) {
    height_ = height;
    width_ = width;
  }
  std::int32_t height() const { return height_; }
  std::int32_t width() const { return width_; }
  void SetAnchor(int mode, std::uint32_t a, std::uint32_t b) {
    anchorMode_ = mode;
    anchorA_ = a;
    anchorB_ = b;
  }
  int anchorMode() const { return anchorMode_; }

  // The outline takes `rect` and the centre becomes its centre (no wrap
  // across the 180th meridian); an invalid rectangle puts the centre at 0, 0.
  void SetOutlineRect(const geoRect& rect);
  const geoRect& outlineRect() const { return outline_; }

 private:
  // The anchored rectangle; false when the mode and anchors give none.
  bool Anchored(geoRect* out) const;
  geoRect Centred() const;

  platform::com::ComPtr<IUnknown> host_;
  platform::com::ComPtr<IUnknown> map_;
  SHORT cookie_ = 0;
  std::uint32_t centreX_ = 0;
  std::uint32_t centreY_ = 0;
  std::int32_t height_ = 0;
  std::int32_t width_ = 0;
  int anchorMode_ = 0;
  std::uint32_t anchorA_ = 0;
  std::uint32_t anchorB_ = 0;
  geoRect computed_{0, 0, 0, 0};
  geoRect outline_{0, 0, 0, 0};
};
