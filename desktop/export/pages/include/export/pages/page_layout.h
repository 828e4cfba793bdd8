// The three-column layout of the export pages when the tab is resized: a
// select column, a file column and an information column, worked from the
// page's client rectangle and the current sizes of a few controls. The
// export page (dialog 216) has two arrangements of its file column, the
// classic one and the saved-file one; both are here. The alternate page
// shares the columns with its own two constants.
//
// PlaceExportPage is pure (rectangles in, rectangles out) so the figures
// can be checked by hand; ApplyPlacements moves a page's windows to them.
#pragma once

#include <map>
#include <vector>

#include "platform/ui.h"

// Pages narrower than this lay out as if they were this wide.
inline constexpr int kPageMinimumWidth = 654;

struct PageColumns {
  RECT select;
  RECT file;
  RECT info;
};

// The columns of a client rectangle. The select column ends at W / 4 +
// selectExtra, the file column at the select column's right + (W / 8) x 3
// + fileExtra (export page: 17 and 0; alternate page: 2 and 15).
PageColumns ComputePageColumns(const RECT& client, int selectExtra, int fileExtra);

// Where one control goes: its rectangle in the page's client coordinates,
// and whether it shows (kKeep: as it is).
struct ControlPlacement {
  enum Show { kKeep, kShow, kHide };
  int id = 0;
  RECT rect{};
  bool move = true;  // false: only its visibility changes
  Show show = kKeep;
};

// The export page's arrangement. `sizes` gives the current width and
// height (right and bottom of a rectangle at 0, 0) of 204, 218, 244, 254
// and the other controls placed with their own sizes; a missing entry
// counts as 0 x 0. `savedLayout` chooses the saved-file arrangement;
// `palmUser` (the export device includes Palm OS) shows 222 and 260 in the
// classic one.
std::vector<ControlPlacement> PlaceExportPage(const RECT& client, const std::map<int, SIZE>& sizes, bool savedLayout,
                                              bool palmUser);

// The alternate page's arrangement (dialog 228), from the current sizes of
// 226, 228, 231, 214, 216, 223, 250, 254 and 255. Select column: top
// margin 12, left 6, row gap 1; 226, 228 and 231 stacked at the column's
// width less 8, then 214 and 216 in one row, the pair centred as if 3
// apart with 216 placed 1 right of 214. File column: top margin 12, left
// 6, right 8, gaps 3; 250 at the top left, as wide as the column less 6,
// 8, 3 and the width of 255; 230 two gaps below it and 205 a gap below
// that, both of 250's size; Save 254 at the top right with 235 and 234
// right of it a gap apart; 255 and 215 stacked below, each as wide as three
// Save buttons and two gaps.
std::vector<ControlPlacement> PlaceAltExportPage(const RECT& client, const std::map<int, SIZE>& sizes);

// The current sizes of the controls PlaceAltExportPage reads.
std::map<int, SIZE> AltExportPageControlSizes(HWND page);

// The current sizes of the page's controls that PlaceExportPage reads.
std::map<int, SIZE> ExportPageControlSizes(HWND page);

// Moves and shows or hides the page's controls as placed; a missing
// control is skipped. Puts the information caption above its box.
void ApplyPlacements(HWND page, const std::vector<ControlPlacement>& placements);
