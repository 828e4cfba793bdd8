// Find: the Find dialog (166), its results (167) and Item Info (168).
#include "platform/views.h"
#include "qarnhh/resource_ids.h"
#include "qarnhh/resources.h"

// Registers three dialogs that follow one another in a search: the criteria, the list of matches
// and the details of one item. Each block builds its own template from nothing, so no control or
// size carries over to the next, and the style constants above the blocks are what they share. The
// templates hold only layout and fixed text; the lists and read-only fields start empty.
void QarnHHResources_find(platform::ui::ResourceModule& module) {
  constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
  constexpr DWORD kButton = kChild | WS_TABSTOP | BS_PUSHBUTTON;
  constexpr DWORD kCombo = kChild | WS_TABSTOP | CBS_DROPDOWNLIST;
  constexpr DWORD kLabel = kChild | SS_LEFT;
  // Without WS_TABSTOP the Tab key passes over these fields, and ES_AUTOHSCROLL lets a text wider
  // than the box be scrolled.
  constexpr DWORD kReadOnly = kChild | ES_READONLY | ES_AUTOHSCROLL;
  {
    platform::ui::DialogTemplate t;
    t.style = DS_SETFONT | WS_VISIBLE;
    t.cx = 137;
    t.cy = 130;
    t.caption = u"Find";
    // The rows are 15 units apart. A combo box's height includes its dropped list, so the lower
    // ones are shorter to end within the 130 units of the dialog: City 49 + 80 = 129, ZIP Code 64
    // + 64 = 128, Sort by 94 + 36 = 130. The Max Matches label is wider than the others and ends
    // at 49, one unit before its list.
    t.items = {
        {u"STATIC", u"Find:", -1, 3, 5, 20, 8, kLabel},
        {u"EDIT", u"", IDC_FIND_TEXT, 24, 3, 86, 12, kChild | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL},
        {u"BUTTON", u"Clr", IDC_FIND_CLEAR, 113, 3, 21, 12, kButton},
        {u"STATIC", u"Type:", -1, 3, 21, 44, 8, kLabel},
        {u"COMBOBOX", u"", IDC_FIND_TYPE, 50, 19, 84, 90, kCombo},
        {u"STATIC", u"State:", -1, 3, 36, 44, 8, kLabel},
        {u"COMBOBOX", u"", IDC_FIND_STATE, 50, 34, 84, 90, kCombo},
        {u"STATIC", u"City:", -1, 3, 51, 44, 8, kLabel},
        {u"COMBOBOX", u"", IDC_FIND_CITY, 50, 49, 84, 80, kCombo},
        {u"STATIC", u"ZIP Code:", -1, 3, 66, 44, 8, kLabel},
        {u"COMBOBOX", u"", IDC_FIND_ZIP, 50, 64, 84, 64, kCombo},
        {u"STATIC", u"Max Matches:", -1, 3, 81, 46, 8, kLabel},
        {u"COMBOBOX", u"", IDC_FIND_MAX, 50, 79, 84, 50, kCombo},
        {u"STATIC", u"Sort by:", -1, 3, 96, 44, 8, kLabel},
        {u"COMBOBOX", u"", IDC_FIND_SORT, 50, 94, 84, 36, kCombo},
        {u"BUTTON", u"Search", IDC_FIND_SEARCH, 44, 112, 50, 14, kButton | BS_DEFPUSHBUTTON},
    };
    module.AddDialog(IDD_FIND, t);
  }
  {
    platform::ui::DialogTemplate t;
    t.style = DS_SETFONT | WS_VISIBLE;
    t.cx = 137;
    t.cy = 130;
    t.caption = u"Find Results";
    t.items = {
        {u"EDIT", u"", IDC_RESULTS_STATUS, 3, 3, 96, 11, kReadOnly},
        {u"BUTTON", u" Pause", IDC_RESULTS_PAUSE, 102, 2, 32, 12, kButton},
        {u"EDIT", u"", IDC_RESULTS_COUNT, 3, 16, 131, 11, kReadOnly},
        {WC_LISTVIEW, u"", IDC_RESULTS_LIST, 2, 29, 133, 82,
         kChild | WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS},
        {u"BUTTON", u"Go To", IDC_RESULTS_GOTO, 14, 114, 48, 14, kButton},
        {u"BUTTON", u"Info", IDC_RESULTS_INFO, 75, 114, 48, 14, kButton},
    };
    module.AddDialog(IDD_FIND_RESULTS, t);
  }
  {
    platform::ui::DialogTemplate t;
    t.style = DS_SETFONT | WS_VISIBLE;
    t.cx = 137;
    t.cy = 130;
    t.caption = u"Item Info";
    // The group boxes are only frames, so they have the id -1 and the overlap test skips them.
    // Each must enclose its fields: Location runs from 78 to 114 and its last field from 100 to
    // 111.
    t.items = {
        {u"BUTTON", u"Name(s)", -1, 2, 2, 133, 48, kChild | BS_GROUPBOX},
        {u"EDIT", u"", IDC_INFO_NAME1, 6, 12, 125, 11, kReadOnly},
        {u"EDIT", u"", IDC_INFO_NAME2, 6, 24, 125, 11, kReadOnly},
        {u"EDIT", u"", IDC_INFO_NAME3, 6, 36, 125, 11, kReadOnly},
        {u"BUTTON", u"Type", -1, 2, 52, 133, 24, kChild | BS_GROUPBOX},
        {u"EDIT", u"", IDC_INFO_TYPE, 6, 62, 125, 11, kReadOnly},
        {u"BUTTON", u"Location", -1, 2, 78, 133, 36, kChild | BS_GROUPBOX},
        {u"EDIT", u"", IDC_INFO_PLACE, 6, 88, 125, 11, kReadOnly},
        {u"EDIT", u"", IDC_INFO_POSITION, 6, 100, 125, 11, kReadOnly},
        {u"BUTTON", u"OK", IDOK, 44, 116, 50, 13, kButton | BS_DEFPUSHBUTTON},
    };
    module.AddDialog(IDD_ITEM_INFO, t);
  }
}
