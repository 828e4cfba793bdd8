// The dialog templates as the user sees them: in every dialog the controls
// shown side by side leave each other alone. A control made earlier lies
// above a later one and paints its whole box, so an overlap cuts the later
// control's frame or text (a label over a button hid the first letter of
// the position on Wpt Info's "Coords:" button).
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "platform/ui.h"
#include "qarnhh/resource_ids.h"
#include "qarnhh/resources.h"

namespace {

struct Control {
  int id;
  std::u16string text;
  RECT rect;
};

std::string Name(const Control& c) {
  std::string s = std::to_string(c.id);
  if (!c.text.empty()) s += " \"" + std::string(c.text.begin(), c.text.end()) + "\"";
  return s;
}

bool IsGroupBox(HWND h) {
  char16_t cls[16] = {};
  GetClassNameW(h, cls, 16);
  return std::u16string(cls) == u"BUTTON" && (GetWindowLongW(h, GWL_STYLE) & BS_TYPEMASK) == BS_GROUPBOX;
}

// The visible controls of a dialog made from the template, in parent
// coordinates (a combo box at its closed height).
std::vector<Control> Controls(int templateId) {
  HWND dialog = CreateDialogParamW(QarnHHInstance(), MAKEINTRESOURCE(templateId), nullptr,
                                   [](HWND, UINT, WPARAM, LPARAM) -> BOOL { return FALSE; }, 0);
  std::vector<Control> controls;
  if (!dialog) return controls;
  RECT origin{};
  GetWindowRect(dialog, &origin);
  for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    if (!(GetWindowLongW(c, GWL_STYLE) & WS_VISIBLE) || IsGroupBox(c)) continue;
    RECT r{};
    GetWindowRect(c, &r);
    r = {r.left - origin.left, r.top - origin.top, r.right - origin.left, r.bottom - origin.top};
    char16_t text[64] = {};
    GetWindowTextW(c, text, 64);
    controls.push_back({GetDlgCtrlID(c), text, r});
  }
  DestroyWindow(dialog);
  return controls;
}

TEST(Templates, ControlsShownTogetherDoNotOverlap) {
  // Pairs that share a place on purpose: the program shows one of them at
  // a time (the lat/lon and grid labels, a list and the note shown over it
  // while it fills or closes, the directions of a road route and of a
  // direct one), smaller id first.
  const std::set<std::tuple<int, int, int>> alternates = {
      {IDD_COORDS, IDC_COORDS_LATITUDE, IDC_COORDS_ZONE},
      {IDD_DATA, IDC_DATA_LIST, IDC_DATA_LOADING},
      {IDD_GPS_LOGINFO, IDC_LOGINFO_TREE, IDC_LOGINFO_CLOSING},
      {IDD_DIRECTIONS, IDC_DIRECTIONS_LIST, IDC_DIRECTIONS_TREE},
      {IDD_DIRECTIONS, IDC_DIRECTIONS_TREE, IDC_DIRECTIONS_TRIP},
      {IDD_DIRECTIONS, IDC_DIRECTIONS_TREE, IDC_DIRECTIONS_LEG},
  };
  int dialogs = 0;
  for (int id = 1; id < 0x8000; ++id) {
    if (!QarnHHResources().Dialog(id)) continue;
    ++dialogs;
    const std::vector<Control> controls = Controls(id);
    for (std::size_t i = 0; i < controls.size(); ++i) {
      for (std::size_t j = i + 1; j < controls.size(); ++j) {
        const Control& a = controls[i];
        const Control& b = controls[j];
        const bool meet = a.rect.left < b.rect.right && b.rect.left < a.rect.right && a.rect.top < b.rect.bottom &&
                          b.rect.top < a.rect.bottom;
        if (!meet) continue;
        if (alternates.count({id, std::min(a.id, b.id), std::max(a.id, b.id)})) continue;
        ADD_FAILURE() << "template " << id << ": " << Name(a) << " and " << Name(b) << " overlap";
      }
    }
  }
  EXPECT_GT(dialogs, 20);
}

}  // namespace
