/*
 * Translates hits on the outline and moves of it into changes of the CPreviewArea passed in, which
 * holds all the drag state.
 */
#include "export/preview/preview_drag.h"

int PreviewHandleForPart(LONG part) {
  if (part >= 1 && part <= 8) return static_cast<int>(part);
  switch (part) {
    // The second corner numbering runs bottom left, top right, bottom right, top left.
    case 9: return 8;
    case 10: return 6;
    case 11: return 7;
    case 12: return 5;
    default: return 0;
  }
}

bool HitPreviewPart(CPreviewArea& preview, bool ctrlHeld, LONG part, LONG grabX, LONG grabY) {
  if (ctrlHeld) {
    preview.ResetDrag();
    return false;
  }
  const int handle = PreviewHandleForPart(part);
  // Unlike the Ctrl case, an unknown part leaves an earlier recorded drag in place.
  if (handle == 0) return false;
  preview.RecordDrag(handle, grabX, grabY);
  return true;
}

bool MovePreviewByScreenRect(CPreviewArea& preview, const RECT& itemScreen, POINT move,
                             IVantrel_Map2DView_Window* window) {
  if (!window) return false;
  // In 64 bits: a rectangle near the ends of the 32-bit range must not wrap.
  const long long left = static_cast<long long>(itemScreen.left) - move.x;
  const long long right = static_cast<long long>(itemScreen.right) - move.x;
  const long long top = static_cast<long long>(itemScreen.top) - move.y;
  const long long bottom = static_cast<long long>(itemScreen.bottom) - move.y;
  // With left 110, right 210 and a move of 10, the centre lies at x 150.
  const POINT centre{static_cast<LONG>((left + right) / 2), static_cast<LONG>((top + bottom) / 2)};
  geoPoint map{0, 0};
  if (FAILED(window->Map2DView_Window_ScreenToMap(centre, &map))) return false;
  // The centre is set first because ShowOutline computes the rectangle afresh from the preview's
  // state.
  preview.SetCentre(map.x, map.y);
  preview.ShowOutline(true, true);
  return true;
}
