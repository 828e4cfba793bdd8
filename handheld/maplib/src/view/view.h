// The map view record behind MapHandle.
#pragma once

#include "display/display.h"
#include "map/extmem.h"
#include "map/view.h"
#include "proj/projection.h"
#include "proj/rotation.h"
#include "gfx/gfx.h"

namespace maplib::view {
struct CoverNode;
struct SourceTable;
struct TileCache;
}  // namespace maplib::view

struct MapViewRecord {
  maplib::view::SourceTable* sources = nullptr;
  maplib::view::TileCache* tileCache = nullptr;
  maplib::view::CoverNode* coverRoot = nullptr;
  // Name lists of states, towns and ZIP codes: runs of NUL-terminated
  // names, each list starting with "all".
  CDExtMem stateNames;
  CDExtMem townNames;
  CDExtMem zipNames;
  UInt16 stateCount = 1;
  UInt16 townCount = 1;
  UInt16 zipCount = 1;
  UInt16 queryFlags = 0;
  Int8 mag = 0;
  Int8 cacheMag = 0;  // the magnification the tile cache was filled for
  geoPoint center{0x80000000u, 0x80000000u};
  devRect area{0, 0, 0, 0};
  maplib::display::ListNode* addedData = nullptr;
  maplib::display::ListNode* marks = nullptr;
  maplib::display::ListNode* picks = nullptr;
  UInt16 itemCounter = 0;
  Int16 pickCursor = 0;
  maplib::proj::ViewProjection* projection = nullptr;
  maplib::proj::RotationState* rotation = nullptr;
  UInt8 rotated = 0;
  maplib::view::GraphicsContext* gc = nullptr;
  UInt8 dirty = 1;
  UInt16 sourceCount = 0;
  MemHandle sourceList = 0;  // DataSourceDBRef entries
  UInt16 sourceCapacity = 0;
  MapAbortCallback abortCallback = nullptr;
};

namespace maplib::view {

// Room for 16 loaded sources at first; an entry is a DataSourceDBRef
// (volume, card, local id: 12 bytes).
inline constexpr UInt16 kInitialSourceCapacity = 16;
inline constexpr UInt32 kSourceRefSize = 12;

// The middle of a device rectangle, each coordinate (a + b) / 2 truncated
// toward zero.
devPoint RectMiddle(const devRect& r);

}  // namespace maplib::view
