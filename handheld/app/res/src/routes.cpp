// Routes built on the map: the warning before a road route over maps of
// different sources, the one when fewer than two points were tapped, the
// Create Route dialog and its Select Wpt list.
#include "qarnhh/resource_ids.h"
#include "qarnhh/resources.h"

namespace {

// Registers four dialogs for building a route: two warnings, the route editor and the waypoint
// picker. The warnings come from one helper and differ in id, text and the optional check box; the
// other two are written out in full. These two styles are shared by all four.
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kPush = kChild | WS_TABSTOP | BS_PUSHBUTTON;

// Both warnings use the same control ids, so the template id is what tells them apart. Without
// checkBox there is no IDC_ROUTEWARN_DONTSHOW control at all.
void AddWarning(platform::ui::ResourceModule& module, int id, const char16_t* text, bool checkBox) {
  platform::ui::DialogTemplate t;
  t.style = DS_SETFONT | WS_VISIBLE;
  t.cx = 137;
  // The buttons end at 38 + 14 = 52, so 58 leaves 6 units below them; the check box ends at 57 +
  // 10 = 67, so 72 leaves 5.
  t.cy = checkBox ? 72 : 58;
  t.caption = u"Create Route";
  t.items = {
      {u"STATIC", text, IDC_ROUTEWARN_TEXT, 6, 6, 125, 26, kChild | SS_LEFT},
      {u"BUTTON", u"End Routing", IDC_ROUTEWARN_END, 6, 38, 60, 14, kPush},
      {u"BUTTON", u"Continue", IDC_ROUTEWARN_CONTINUE, 71, 38, 60, 14, kPush},
  };
  if (checkBox)
    t.items.push_back({u"BUTTON", u"Don't show this message again.", IDC_ROUTEWARN_DONTSHOW, 6, 57, 125, 10,
                       kChild | WS_TABSTOP | BS_AUTOCHECKBOX});
  module.AddDialog(id, t);
}

}  // namespace

void QarnHHResources_routes(platform::ui::ResourceModule& module) {
  AddWarning(module, IDD_ROUTE_SOURCES_WARNING,
             u"Routing on maps from different sources may result in an incorrect route.", true);
  AddWarning(module, IDD_ROUTE_POINTS_WARNING, u"At least two points are needed  to create a route.", false);

  platform::ui::DialogTemplate route;
  route.style = DS_SETFONT | WS_VISIBLE;
  route.cx = 137;
  // Taller than most dialogs here because the note at the bottom ends at 112 + 18 = 130.
  route.cy = 134;
  route.caption = u"Create Route";
  // The system does not paint owner-drawn buttons: the dialog has to draw Del, Up and Dn when it
  // gets WM_DRAWITEM, or they stay blank.
  constexpr DWORD kOwnerDrawn = kChild | WS_TABSTOP | BS_OWNERDRAW;
  // The progress bar and the note share the place at 5, 112. The bar has no WS_VISIBLE, so the
  // note shows first, and the note has to be hidden when the bar is shown.
  route.items = {
      {u"STATIC", u"Add:", -1, 5, 6, 22, 8, kChild | SS_LEFT},
      {u"COMBOBOX", u"", IDC_CREATEROUTE_ADD, 30, 3, 72, 60, kChild | WS_TABSTOP | CBS_DROPDOWNLIST},
      {u"LISTBOX", u"", IDC_CREATEROUTE_LIST, 5, 20, 100, 52, kChild | WS_TABSTOP | WS_BORDER | LBS_NOTIFY},
      {u"BUTTON", u"Del", IDC_CREATEROUTE_DEL, 111, 20, 20, 14, kOwnerDrawn},
      {u"BUTTON", u"Up", IDC_CREATEROUTE_UP, 111, 39, 20, 14, kOwnerDrawn},
      {u"BUTTON", u"Dn", IDC_CREATEROUTE_DOWN, 111, 58, 20, 14, kOwnerDrawn},
      {u"STATIC", u"Method:", IDC_CREATEROUTE_METHOD_LABEL, 5, 80, 30, 8, kChild | SS_LEFT},
      {u"COMBOBOX", u"", IDC_CREATEROUTE_METHOD, 38, 77, 64, 40, kChild | WS_TABSTOP | CBS_DROPDOWNLIST},
      {u"BUTTON", u"Calculate", IDC_CREATEROUTE_CALCULATE, 5, 94, 60, 14, kPush},
      {u"BUTTON", u"Cancel Routing", IDC_CREATEROUTE_CANCEL, 71, 94, 61, 14, kPush},
      {PROGRESS_CLASS, u"", IDC_CREATEROUTE_PROGRESS, 5, 112, 127, 8, WS_CHILD | WS_BORDER},
      {u"STATIC", u"Routing on maps from different sources may result in an incorrect route.",
       IDC_CREATEROUTE_NOTE, 5, 112, 127, 18, kChild | SS_LEFT},
  };
  module.AddDialog(IDD_CREATE_ROUTE, route);

  platform::ui::DialogTemplate wpt;
  wpt.style = DS_SETFONT | WS_VISIBLE;
  wpt.cx = 137;
  wpt.cy = 130;
  wpt.caption = u"Select Wpt";
  // LBS_NOTIFY makes the list tell the dialog of selections and double clicks.
  wpt.items = {
      {u"STATIC", u"Select Wpt to add to route:", -1, 5, 5, 127, 8, kChild | SS_LEFT},
      {u"LISTBOX", u"", IDC_SELECTWPT_LIST, 5, 16, 127, 92, kChild | WS_TABSTOP | WS_BORDER | LBS_NOTIFY},
      {u"BUTTON", u"Select", IDC_SELECTWPT_SELECT, 40, 112, 56, 14, kPush},
  };
  module.AddDialog(IDD_SELECT_WPT, wpt);
}
