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

#include "component/host_tools.h"
#include "geo/point.h"
#include "hostcom/hostcom.h"
#include "platform/comptr.h"
#include "platform/globalmem.h"

// The feature classes the host draws the preview's outline in.
inline constexpr LONG kOutlineClassBorder = 0x11851420;
inline constexpr LONG kOutlineClassFill = 0x11851410;
// The redraw kind that redraws one item where it now lies.
inline constexpr LONG kRedrawItemInPlace = 2;

class CPreviewArea {
 public:
  CPreviewArea() = default;
  CPreviewArea(const CPreviewArea&) = delete;
  CPreviewArea& operator=(const CPreviewArea&) = delete;

  // Keeps the host and the component's cookie, gives the data connection
  // its owner (the component's data-connection client) and registers it
  // with the host, and asks the host (the framework, then its components)
  // for its map interface {10FED705-CB29-11D2-A580-00105A21C7E5}: the
  // preview is attached when the host has it. 0 for a null host or owner (nothing changed), else 1.
  int Attach(IUnknown* host, SHORT cookie, ComponentDataConnectionClient* owner);
  // Detaches the edit tool and removes the outline item when either is
  // there, unregisters the data connection and lets go of the host and its
  // map interface. 1.
  int Detach();
  // Attaches the host's edit tool to the preview's data connection, so that
  // the outline can be dragged.
  void Refresh() { editTool_.Attach(&connection_); }

  // Shows the export rectangle (computed afresh, as Center gives it) as the
  // outline item (created on first use):
  // drawn in the outline classes, with `commit` the item redrawn in place,
  // with `redraw` the map views redrawn.
  void ShowOutline(bool commit, bool redraw);
  // Detaches the edit tool, removes the outline item and redraws the map.
  void HideOutline();
  // The outline item (created when missing) is tied to the host's Primary
  // map view (property 40), its property 42 set to 0 and redrawn; then
  // ShowOutline without commit or redraw, and the edit tool attached.
  void RefreshOutline();
  const MultiplePrintRect& outlineItem() const { return outlineItem_; }
  ComponentDataConnection& connection() { return connection_; }
  EditTool& editTool() { return editTool_; }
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

  // The handle of a drag in progress (0 none, 1-4 edges, 5-8 corners) and
  // where the pointer grabbed it.
  void RecordDrag(int handle, LONG grabX, LONG grabY) {
    dragHandle_ = handle;
    grabX_ = grabX;
    grabY_ = grabY;
  }
  void ResetDrag() { RecordDrag(0, 0, 0); }
  int dragHandle() const { return dragHandle_; }
  LONG grabX() const { return grabX_; }
  LONG grabY() const { return grabY_; }

  // The sub-level (0-7) the preview is rendered at.
  void SetMagnification(int subLevel) { magnification_ = subLevel; }
  int magnification() const { return magnification_; }
  // The export rectangle as a packed 24-bit bitmap (AllocPackedDib; the
  // caller frees it with GlobalFree): the host's map view is centred on
  // the rectangle at the view's level and the preview's magnification, the
  // rectangle's corners become view pixels, the host draws the map
  // ({D0E74421}) into a memory bitmap clipped to them, the pixels are
  // copied, and the view is put back where it was. Null (the view put back
  // when it was moved) when the preview is not attached, a host interface
  // is missing, or the rectangle has no pixels or reaches beyond the
  // view's top or left.
  HGLOBAL RenderPreview(std::int32_t* width, std::int32_t* height);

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
  int magnification_ = 0;
  int dragHandle_ = 0;
  LONG grabX_ = 0;
  LONG grabY_ = 0;
  ComponentDataConnection connection_;
  EditTool editTool_{nullptr};
  MultiplePrintRect outlineItem_;
};
