// The Data dialog: the source list, the catalogue's list view and the six
// action buttons; "Loading File..." shows while a GPS log is read.
#include "platform/views.h"
#include "qarnhh/resource_ids.h"
#include "qarnhh/resources.h"

// Fills one local template with its controls and registers it with the module under IDD_DATA.
void QarnHHResources_datadlg(platform::ui::ResourceModule& module) {
  platform::ui::DialogTemplate t;
  t.style = DS_SETFONT | WS_VISIBLE;
  t.cx = 137;
  t.cy = 130;
  t.caption = u"Data";
  constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
  constexpr DWORD kButton = kChild | WS_TABSTOP | BS_PUSHBUTTON;
  // The loading note (33 to 96 across, 62 to 75 down) lies wholly inside the list view (2 to 133,
  // 21 to 88) and both start visible, so one has to be hidden while the other shows;
  // templates_test.cpp lists the pair as allowed to overlap. The combo box's height of 48 includes
  // its dropped list, so when closed it stays clear of the list view.
  t.items = {
      {u"BUTTON", u"Find File", IDC_DATA_FINDFILE, 3, 3, 48, 14, kButton},
      {u"STATIC", u"Source:", -1, 60, 5, 26, 8, kChild | SS_LEFT},
      {u"COMBOBOX", u"", IDC_DATA_SOURCE, 88, 3, 44, 48, kChild | WS_TABSTOP | CBS_DROPDOWNLIST},
      {WC_LISTVIEW, u"", IDC_DATA_LIST, 2, 21, 131, 67,
       kChild | WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS},
      {u"STATIC", u"Loading File...", IDC_DATA_LOADING, 33, 62, 63, 13, kChild | SS_CENTER},
      {u"BUTTON", u"Details", IDC_DATA_DETAILS, 2, 91, 40, 14, kButton},
      {u"BUTTON", u"Show", IDC_DATA_SHOW, 47, 91, 40, 14, kButton},
      {u"BUTTON", u"Hide", IDC_DATA_HIDE, 92, 91, 40, 14, kButton},
      {u"BUTTON", u"Go To", IDC_DATA_GOTO, 2, 114, 40, 14, kButton},
      {u"BUTTON", u"Rename", IDC_DATA_RENAME, 47, 114, 40, 14, kButton},
      {u"BUTTON", u"Delete", IDC_DATA_DELETE, 92, 114, 40, 14, kButton},
  };
  module.AddDialog(IDD_DATA, t);
}
