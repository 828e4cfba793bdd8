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

// The current sizes of the page's controls that PlaceExportPage reads.
std::map<int, SIZE> ExportPageControlSizes(HWND page);

// Moves and shows or hides the page's controls as placed; a missing
// control is skipped. Puts the information caption above its box.
void ApplyPlacements(HWND page, const std::vector<ControlPlacement>& placements);
