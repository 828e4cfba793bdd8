// The export pages' columns (export/pages/page_layout.h).
#include "export/pages/page_layout.h"

#include <algorithm>

namespace {

// Controls of dialog 216 the layout touches.
enum : int {
  kSelectGroup = 253,
  kFileGroup = 213,
  kInfoCaption = 223,
  kInfo = 243,
  kMapCheck = 218,
  kMapName = 204,
  kRouteCheck = 219,
  kRoute = 259,
  kUserCheck = 222,
  kUser = 260,
  kSave = 254,
  kLocation = 215,
  kCreateNew = 244,
  kViewSaved = 245,
  kFolder = 205,
  kSavedName = 249,
  kSavedFiles = 250,
  kExchange = 255,
};

// The file column's margins and gaps.
constexpr int kTopMargin = 15;
constexpr int kLeftMargin = 6;
constexpr int kRightMargin = 8;
constexpr int kGap = 3;
// Columns of pages lower than this are this high.
constexpr int kShortPage = 95;
// 90 is kShortPage less the 5 that taller pages leave at the bottom, so the column does not jump
// as the height passes 95.
constexpr int kShortColumnBottom = 90;

// A control without a measured size counts as 0 by 0, so a row built on it adds only its gap.
SIZE SizeOf(const std::map<int, SIZE>& sizes, int id) {
  const auto it = sizes.find(id);
  return it == sizes.end() ? SIZE{0, 0} : it->second;
}

RECT At(int x, int y, SIZE s) { return RECT{x, y, x + s.cx, y + s.cy}; }

ControlPlacement Place(int id, const RECT& r, ControlPlacement::Show show = ControlPlacement::kKeep) {
  ControlPlacement p;
  p.id = id;
  p.rect = r;
  p.show = show;
  return p;
}

ControlPlacement Visibility(int id, bool show) {
  ControlPlacement p;
  p.id = id;
  p.move = false;
  p.show = show ? ControlPlacement::kShow : ControlPlacement::kHide;
  return p;
}

}  // namespace

// Gives the select column a quarter of the width plus selectExtra, the file column three eighths
// plus fileExtra, less a gap of 2, and the info column the rest. The divisions drop remainders
// before the multiplication by 3. For a client of 400 by 200 at the origin, a minimum width no
// greater than 400 and extras of 17 and 0, select spans 2 to 117, file 119 to 267 and info 269 to
// 396, all from 1 down to 195.
PageColumns ComputePageColumns(const RECT& client, int selectExtra, int fileExtra) {
  // A narrower page is still laid out at the minimum width, so its info column can run past the
  // client edge.
  const int w = std::max(static_cast<int>(client.right - client.left), kPageMinimumWidth);
  const int h = client.bottom - client.top;
  PageColumns c{};
  c.select.left = client.left + 2;
  c.select.top = client.top + 1;
  c.select.bottom = h < kShortPage ? kShortColumnBottom : h - 5;
  c.select.right = client.left + w / 4 + selectExtra;
  c.file = {c.select.right + 2, c.select.top, c.select.right + (w / 8) * 3 + fileExtra, c.select.bottom};
  c.info = {c.file.right + 2, c.select.top, w - 4, c.select.bottom};
  return c;
}

// Works out where the controls go without touching a window; ApplyPlacements carries it out. Each
// of the two layouts also hides the controls that belong to the other, so switching savedLayout on
// a live page leaves none behind.
std::vector<ControlPlacement> PlaceExportPage(const RECT& client, const std::map<int, SIZE>& sizes, bool savedLayout,
                                              bool palmUser) {
  const PageColumns c = ComputePageColumns(client, 17, 0);
  std::vector<ControlPlacement> out;
  out.push_back(Place(kSelectGroup, c.select));
  out.push_back(Place(kFileGroup, c.file));
  // The box starts 8 below the caption's top, so a caption taller than that overlaps its upper
  // edge.
  out.push_back(Place(kInfo, RECT{c.info.left, c.info.top + 8, c.info.right, c.info.bottom}));
  out.push_back(Place(kInfoCaption, At(c.info.left + 6, c.info.top, SizeOf(sizes, kInfoCaption))));

  const int L = c.file.left, T = c.file.top, R = c.file.right;
  const int y0 = T + kTopMargin;
  const SIZE save = SizeOf(sizes, kSave);
  if (!savedLayout) {
    const int h = SizeOf(sizes, kMapName).cy;
    const int checkX = L + kLeftMargin;
    out.push_back(Place(kMapCheck, At(checkX, y0, SizeOf(sizes, kMapCheck)), ControlPlacement::kShow));
    // The check boxes step by the height of the map name field, so they stay level with the fields
    // while those share one height. At 20 high the rows start at y0, y0 + 23 and y0 + 46.
    out.push_back(Place(kRouteCheck, At(checkX, y0 + h + kGap, SizeOf(sizes, kRouteCheck)), ControlPlacement::kShow));
    out.push_back(Place(kUserCheck, At(checkX, y0 + 2 * (h + kGap), SizeOf(sizes, kUserCheck)),
                        palmUser ? ControlPlacement::kShow : ControlPlacement::kHide));
    const int x = checkX + SizeOf(sizes, kMapCheck).cx + kGap;
    // This is the right edge of the fields, not the left edge of the button: Save starts kGap
    // further on and so ends 5 inside the group, not 8.
    const int s = R - kRightMargin - save.cx;
    int y = y0;
    for (int id : {kMapName, kRoute, kUser}) {
      const SIZE own = SizeOf(sizes, id);
      const bool shown = id != kUser || palmUser;
      out.push_back(Place(id, RECT{x, y, s, y + own.cy}, shown ? ControlPlacement::kShow : ControlPlacement::kHide));
      y += own.cy + kGap;
    }
    out.push_back(Place(kSave, At(s + kGap, y0, save)));
    out.push_back(Place(kLocation, At(s + kGap, y0 + save.cy + kGap, SizeOf(sizes, kLocation))));
    for (int id : {kCreateNew, kViewSaved, kSavedFiles, kExchange, kFolder, kSavedName})
      out.push_back(Visibility(id, false));
    return out;
  }

  for (int id : {kMapName, kMapCheck, kRouteCheck, kUserCheck, kRoute, kUser}) out.push_back(Visibility(id, false));
  const int w = save.cx, h = save.cy;
  const int width = R - L;
  const SIZE create = SizeOf(sizes, kCreateNew);
  const int x = L + kLeftMargin;
  out.push_back(Place(kCreateNew, RECT{x, y0, x + create.cx, y0 + h}, ControlPlacement::kShow));
  const SIZE view = SizeOf(sizes, kViewSaved);
  out.push_back(Place(kViewSaved, RECT{x, y0 + h + kGap, x + view.cx, y0 + 2 * h + kGap}, ControlPlacement::kShow));
  // Taking off both margins, the button width and one gap makes the folder end at R - 8 - w - 3,
  // which is kGap left of the buttons.
  const int folderWidth = width - (kLeftMargin + kRightMargin + w + kGap);
  const int folderY = y0 + 2 * (h + kGap);
  out.push_back(Place(kFolder, RECT{x, folderY, x + folderWidth, folderY + h}, ControlPlacement::kShow));
  const int nameX = x + create.cx + kGap;
  // The closing 6 is two gaps, one on each side of the field, so it ends at the same x as the
  // folder.
  const int nameWidth = width - (create.cx + kLeftMargin + kRightMargin + w + 6);
  out.push_back(Place(kSavedName, RECT{nameX, y0, nameX + nameWidth, y0 + h}, ControlPlacement::kShow));
  out.push_back(
      Place(kSavedFiles, RECT{nameX, y0 + h + kGap, nameX + nameWidth, y0 + 2 * h + kGap}, ControlPlacement::kShow));
  const int buttonX = R - kRightMargin - w;
  out.push_back(Place(kSave, At(buttonX, y0, save)));
  out.push_back(Place(kExchange, At(buttonX, y0 + h + kGap, save), ControlPlacement::kShow));
  out.push_back(Place(kLocation, At(buttonX, y0 + 2 * (h + kGap), save)));
  return out;
}

namespace {

// Controls of dialog 228 the layout touches (besides the shared ones).
enum : int {
  kLevelLabel = 226,
  kLevel = 228,
  kAreaSize = 231,
  kSelectTool = 214,
  kClearAll = 216,
  // The same number as kSavedFiles; ids need to differ only within one dialog.
  kMapFile = 250,
  kFilesLevel = 230,
  kNew = 235,
  kDelete = 234,
};
constexpr int kAltTopMargin = 12;
constexpr int kSelectRowGap = 1;
constexpr int kSelectWidthLess = 8;
// The select tool and Clear All are centred as if this far apart, and
// placed this far apart.
constexpr int kPairCentredGap = 3;
constexpr int kPairGap = 1;

// Screen coordinates will do, as only differences are taken. A missing control gets no entry,
// which SizeOf then reads as 0 by 0.
std::map<int, SIZE> SizesOf(HWND page, std::initializer_list<int> ids) {
  std::map<int, SIZE> sizes;
  for (int id : ids) {
    HWND c = GetDlgItem(page, id);
    if (!c) continue;
    RECT r{};
    GetWindowRect(c, &r);
    sizes[id] = SIZE{r.right - r.left, r.bottom - r.top};
  }
  return sizes;
}

}  // namespace

std::vector<ControlPlacement> PlaceAltExportPage(const RECT& client, const std::map<int, SIZE>& sizes) {
  // The extras 2 and 15 add up to the 17 of the other page, so at equal width the info column
  // starts at the same x while the file column is 15 wider.
  const PageColumns c = ComputePageColumns(client, 2, 15);
  std::vector<ControlPlacement> out;
  out.push_back(Place(kSelectGroup, c.select));
  out.push_back(Place(kFileGroup, c.file));
  out.push_back(Place(kInfo, RECT{c.info.left, c.info.top + 8, c.info.right, c.info.bottom}));
  out.push_back(Place(kInfoCaption, At(c.info.left + 6, c.info.top, SizeOf(sizes, kInfoCaption))));

  // The select column.
  {
    const int L = c.select.left, width = c.select.right - c.select.left;
    const int x = L + kLeftMargin;
    int y = c.select.top + kAltTopMargin;
    for (int id : {kLevelLabel, kLevel, kAreaSize}) {
      const int h = SizeOf(sizes, id).cy;
      out.push_back(Place(id, RECT{x, y, x + width - kSelectWidthLess, y + h}));
      y += h + kSelectRowGap;
    }
    const SIZE tool = SizeOf(sizes, kSelectTool), clear = SizeOf(sizes, kClearAll);
    // With a column width of 100 and both buttons 40 wide, toolX is L + (100 - 83) / 2 = L + 8,
    // and Clear All starts at L + 49.
    const int toolX = L + (width - (tool.cx + kPairCentredGap + clear.cx)) / 2;
    out.push_back(Place(kSelectTool, At(toolX, y, tool)));
    out.push_back(Place(kClearAll, At(toolX + tool.cx + kPairGap, y, clear)));
  }

  // The file column.
  const int L = c.file.left, T = c.file.top, R = c.file.right;
  const int y0 = T + kAltTopMargin;
  const SIZE save = SizeOf(sizes, kSave);
  const SIZE name = SizeOf(sizes, kMapFile);
  // This takes the measured width of Exchange, while Exchange itself is placed at buttonsWidth;
  // the fields end kGap left of the buttons when the two widths agree.
  const int nameWidth = (R - L) - (kLeftMargin + kRightMargin + kGap + SizeOf(sizes, kExchange).cx);
  const int x = L + kLeftMargin;
  out.push_back(Place(kMapFile, RECT{x, y0, x + nameWidth, y0 + name.cy}));
  const int levelY = y0 + name.cy + 2 * kGap;
  out.push_back(Place(kFilesLevel, RECT{x, levelY, x + nameWidth, levelY + name.cy}));
  const int folderY = levelY + name.cy + kGap;
  out.push_back(Place(kFolder, RECT{x, folderY, x + nameWidth, folderY + name.cy}));
  // Three Save widths and two gaps: buttons 20 wide give 66. New and Delete keep their own sizes
  // but start on this grid, and the two buttons below span all of it.
  const int buttonsWidth = 3 * save.cx + 2 * kGap;
  const int buttonsX = R - kRightMargin - buttonsWidth;
  out.push_back(Place(kSave, At(buttonsX, y0, save)));
  out.push_back(Place(kNew, At(buttonsX + save.cx + kGap, y0, SizeOf(sizes, kNew))));
  out.push_back(Place(kDelete, At(buttonsX + 2 * (save.cx + kGap), y0, SizeOf(sizes, kDelete))));
  const int exchangeY = y0 + save.cy + kGap;
  const int exchangeH = SizeOf(sizes, kExchange).cy;
  out.push_back(Place(kExchange, RECT{buttonsX, exchangeY, buttonsX + buttonsWidth, exchangeY + exchangeH}));
  const int browseY = exchangeY + exchangeH + kGap;
  out.push_back(
      Place(kLocation, RECT{buttonsX, browseY, buttonsX + buttonsWidth, browseY + SizeOf(sizes, kLocation).cy}));
  return out;
}

std::map<int, SIZE> AltExportPageControlSizes(HWND page) {
  return SizesOf(page, {kInfoCaption, kLevelLabel, kLevel, kAreaSize, kSelectTool, kClearAll, kMapFile, kSave, kNew,
                        kDelete, kExchange, kLocation});
}

// The folder, saved name, saved files and Exchange controls are not measured, because
// PlaceExportPage derives their rectangles from the Save and Create New sizes and the columns.
std::map<int, SIZE> ExportPageControlSizes(HWND page) {
  std::map<int, SIZE> sizes;
  for (int id : {kInfoCaption, kMapCheck, kMapName, kRouteCheck, kRoute, kUserCheck, kUser, kSave, kLocation,
                 kCreateNew, kViewSaved}) {
    HWND c = GetDlgItem(page, id);
    if (!c) continue;
    RECT r{};
    GetWindowRect(c, &r);
    sizes[id] = SIZE{r.right - r.left, r.bottom - r.top};
  }
  return sizes;
}

void ApplyPlacements(HWND page, const std::vector<ControlPlacement>& placements) {
  for (const ControlPlacement& p : placements) {
    HWND c = GetDlgItem(page, p.id);
    if (!c) continue;
    // Moving comes before showing, so a control does not appear at its old position first. The
    // stacking order stays as it is until the caption is raised at the end.
    if (p.move)
      SetWindowPos(c, nullptr, p.rect.left, p.rect.top, p.rect.right - p.rect.left, p.rect.bottom - p.rect.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    if (p.show != ControlPlacement::kKeep) ShowWindow(c, p.show == ControlPlacement::kShow ? SW_SHOW : SW_HIDE);
  }
  // The caption stands on the box's top edge: above it.
  if (HWND caption = GetDlgItem(page, kInfoCaption))
    SetWindowPos(caption, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}
