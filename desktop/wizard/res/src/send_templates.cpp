// The send pages' templates. Each has the instructions on the left and the
// source (and, for some devices, the destination) on the right; the pages
// hide, move and re-label their controls for the device they serve.
#include "wizard/resource_ids.h"
#include "wizard/send_resources.h"

namespace wizard {
namespace {

using platform::ui::DialogItem;
using platform::ui::DialogTemplate;

// Builds the eight send templates, which AddSendTemplates adds to the module it is given. Each
// page function lists its source controls, adds the shared Destination group if its device kind
// needs one, then the action button, and passes the list to Page for the panel and the help text.
// Flags and ids passed in make one function serve two templates, so a change to RoutePage,
// FilePage or PointGroupPage shows in both. Positions are fixed numbers in dialog units, and rows
// that follow an optional block must be shifted by hand.
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kList = kChild | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
constexpr DWORD kLabel = kChild | SS_LEFT;
constexpr DWORD kBox = kChild | BS_GROUPBOX;
constexpr DWORD kEdit = kChild | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
constexpr DWORD kCheck = kChild | WS_TABSTOP | BS_AUTOCHECKBOX;
// Owner-drawn, so the parent window has to paint these buttons when it gets WM_DRAWITEM.
constexpr DWORD kButton = kChild | WS_TABSTOP | BS_OWNERDRAW;

// `help` is the control id of the instructions, whose text is empty here. Unlike the receive
// pages' helper, this one adds no button, so each page function has to put in its own.
DialogTemplate Page(std::vector<DialogItem> items, int help) {
  DialogTemplate t;
  t.style = WS_CHILD | DS_CONTROL;
  t.exStyle = WS_EX_CONTROLPARENT;
  t.cx = 300;
  t.cy = 170;
  t.fontName = u"Arial";
  t.pointSize = 8;
  t.items = {DialogItem{u"BUTTON", u"", IDC_SEND_PANEL, 0, 0, 104, 170, kBox},
             DialogItem{u"STATIC", u"", help, 6, 8, 94, 158, kLabel}};
  t.items.insert(t.items.end(), items.begin(), items.end());
  return t;
}

// The destination group of the pages that send to a GPS receiver: what the
// route or its points become there.
std::vector<DialogItem> Destination(bool nameAndNumber) {
  // The frame starts at 38 and ends at 128 with the name and number rows, or at 98 without them.
  // The Starting Point row is not in this list: the callers add it at 112 or 80, inside that
  // frame.
  std::vector<DialogItem> items = {
      // Down to 8 units below the starting point (the last row).
      DialogItem{u"BUTTON", u"Destination", IDC_SEND_DESTINATION, 110, 38, 190, nameAndNumber ? 90 : 60, kBox},
      DialogItem{u"STATIC", u"Destination information varies by device.", IDC_SEND_DESTINATION_TEXT, 118, 50, 170, 8,
                 kLabel},
      DialogItem{u"BUTTON", u"Prefix a Number to the Waypoint Name", IDC_SEND_PREFIX, 118, 62, 170, 10, kCheck},
  };
  // Fields sit 2 units above their labels, 78 against 80 and 94 against 96, so that 8-unit text is
  // centred on a 12-unit field.
  if (nameAndNumber) {
    items.push_back(DialogItem{u"STATIC", u"Route Name on Device:", IDC_SEND_DEVICE_NAME_LABEL, 118, 80, 84, 8, kLabel});
    items.push_back(DialogItem{u"EDIT", u"", IDC_SEND_DEVICE_NAME, 204, 78, 88, 12, kEdit});
    items.push_back(
        DialogItem{u"STATIC", u"Route Number on Device:", IDC_SEND_DEVICE_NUMBER_LABEL, 118, 96, 84, 8, kLabel});
    items.push_back(DialogItem{u"COMBOBOX", u"", IDC_SEND_DEVICE_NUMBER, 204, 94, 44, 100, kList});
  }
  return items;
}

DialogTemplate DrawLayerPage() {
  std::vector<DialogItem> items = {
      DialogItem{u"BUTTON", u"Source", IDC_SEND_SOURCE, 110, 0, 190, 32, kBox},
      DialogItem{u"STATIC", u"Draw File:", IDC_SEND_LAYER_LABEL, 116, 14, 56, 8, kLabel},
      DialogItem{u"COMBOBOX", u"", IDC_SEND_LAYER, 174, 12, 118, 100, kList},
  };
  for (const DialogItem& item : Destination(false)) items.push_back(item);
  // The label has an id of its own, but the field shares IDC_SEND_START with the route and point
  // group pages, so the same code can read it on each of them.
  items.push_back(DialogItem{u"STATIC", u"Starting Point:", IDC_SEND_LAYER_START_LABEL, 118, 80, 84, 8, kLabel});
  items.push_back(DialogItem{u"EDIT", u"", IDC_SEND_START, 204, 78, 30, 12, kEdit});
  items.push_back(DialogItem{u"BUTTON", u"Send to Device", IDC_SEND_ACTION, 220, 136, 72, 14, kButton});
  return Page(items, IDC_SEND_LAYER_HELP);
}

DialogTemplate RoutePage(int help, bool nameAndNumber, const char16_t* action) {
  std::vector<DialogItem> items = {
      DialogItem{u"BUTTON", u"Source", IDC_SEND_SOURCE, 110, 0, 190, 32, kBox},
      DialogItem{u"STATIC", u"Route:", IDC_SEND_ROUTE_LABEL, 116, 14, 30, 8, kLabel},
      DialogItem{u"COMBOBOX", u"", IDC_SEND_ROUTE, 150, 12, 142, 100, kList},
  };
  for (const DialogItem& item : Destination(nameAndNumber)) items.push_back(item);
  // The name and number rows take 80 and 96, so the next free row is 112. Without them the
  // starting point moves up to 80. Destination picks its height by the same flag, so both must be
  // given the same value.
  const int startY = nameAndNumber ? 112 : 80;
  items.push_back(DialogItem{u"STATIC", u"Starting Point:", IDC_SEND_START_LABEL, 118, startY, 84, 8, kLabel});
  items.push_back(DialogItem{u"EDIT", u"", IDC_SEND_START, 204, startY - 2, 30, 12, kEdit});
  // The User list spans 144 to 292 on the rows where the action button stands from 220, so a page
  // that shows both has to move one of them.
  if (nameAndNumber) {
    items.push_back(DialogItem{u"STATIC", u"User:", IDC_SEND_USER_LABEL, 118, 140, 22, 8, kLabel});
    items.push_back(DialogItem{u"COMBOBOX", u"", IDC_SEND_USER, 144, 138, 148, 100, kList});
  }
  items.push_back(DialogItem{u"BUTTON", action, IDC_SEND_ACTION, 220, 136, 72, 14, kButton});
  return Page(items, help);
}

// The label and the list get their ids from the caller, so a map page and a log page can be told
// apart by them. The location, browse and action controls have the same ids in both.
DialogTemplate FilePage(int label, const char16_t* labelText, int list, bool profile) {
  // The location is read-only: it can be selected and copied but not typed into. It ends at 274,
  // and the browse button fills 276 to 292, in line with the right edge of the list above.
  std::vector<DialogItem> items = {
      DialogItem{u"BUTTON", u"Source", IDC_SEND_SOURCE, 110, 0, 190, 48, kBox},
      DialogItem{u"STATIC", labelText, label, 116, 14, 56, 8, kLabel},
      DialogItem{u"COMBOBOX", u"", list, 174, 12, 118, 100, kList},
      DialogItem{u"STATIC", u"Location:", IDC_SEND_LOCATION_LABEL, 116, 30, 56, 8, kLabel},
      DialogItem{u"EDIT", u"", IDC_SEND_LOCATION, 174, 28, 100, 12, kEdit | ES_READONLY},
      DialogItem{u"BUTTON", u"...", IDC_SEND_BROWSE, 276, 28, 16, 12, kButton},
  };
  // Only the map page passes true. On the GPS log page IDC_SEND_USER does not exist, so code
  // shared by both must allow for a missing list.
  if (profile) {
    items.push_back(DialogItem{u"BUTTON", u"Destination", IDC_SEND_PROFILE_GROUP, 110, 52, 190, 44, kBox});
    items.push_back(
        DialogItem{u"STATIC", u"Destination Profile:", IDC_SEND_PROFILE_LABEL, 118, 64, 170, 8, kLabel});
    items.push_back(DialogItem{u"STATIC", u"User:", IDC_SEND_USER_LABEL, 118, 80, 22, 8, kLabel});
    items.push_back(DialogItem{u"COMBOBOX", u"", IDC_SEND_USER, 144, 78, 148, 100, kList});
  }
  // Has its own id, not the IDC_SEND_ACTION of the other pages. It stays at 104 with or without
  // the profile group, which ends at 52 + 44 = 96.
  items.push_back(DialogItem{u"BUTTON", u"Prepare for Sync", IDC_SEND_FILE_ACTION, 220, 104, 72, 14, kButton});
  return Page(items, IDC_SEND_FILE_HELP);
}

// The frame and labels have id 0 as nothing on this page can address them by id; just the two
// lists, the button and the help text can be looked up.
DialogTemplate CutMapPage() {
  std::vector<DialogItem> items = {
      DialogItem{u"BUTTON", u"Source", 0, 110, 0, 190, 48, kBox},
      DialogItem{u"STATIC", u"Cut Map:", 0, 116, 14, 70, 8, kLabel},
      DialogItem{u"COMBOBOX", u"", IDC_SEND_CUT_MAP, 190, 12, 102, 100, kList},
      DialogItem{u"STATIC", u"Data as Zoom Level:", 0, 116, 30, 70, 8, kLabel},
      DialogItem{u"COMBOBOX", u"", IDC_SEND_CUT_LEVEL, 190, 28, 102, 100, kList},
      DialogItem{u"BUTTON", u"Send to Device", IDC_SEND_ACTION, 220, 56, 72, 14, kButton},
  };
  return Page(items, IDC_SEND_CUT_HELP);
}

DialogTemplate PointGroupPage(int help, bool nameAndNumber) {
  std::vector<DialogItem> items = {
      DialogItem{u"BUTTON", u"Source", 0, 110, 0, 190, 32, kBox},
      DialogItem{u"STATIC", u"Point Group:", IDC_SEND_POINT_GROUP_LABEL, 116, 14, 50, 8, kLabel},
      DialogItem{u"COMBOBOX", u"", IDC_SEND_POINT_GROUP, 170, 12, 122, 100, kList},
  };
  // Taken by value so that the id can be changed before the item is stored. The frame and its note
  // get id 0 here, so a lookup of those two ids finds them on the draw and route pages but not on
  // this one.
  for (DialogItem item : Destination(nameAndNumber)) {
    if (item.id == IDC_SEND_DESTINATION || item.id == IDC_SEND_DESTINATION_TEXT) item.id = 0;
    items.push_back(item);
  }
  const int startY = nameAndNumber ? 112 : 80;
  items.push_back(DialogItem{u"STATIC", u"Starting Point:", IDC_SEND_START_LABEL, 118, startY, 84, 8, kLabel});
  items.push_back(DialogItem{u"EDIT", u"", IDC_SEND_START, 204, startY - 2, 30, 12, kEdit});
  items.push_back(DialogItem{u"BUTTON", u"Send to Device", IDC_SEND_ACTION, 220, 136, 72, 14, kButton});
  return Page(items, help);
}

}  // namespace

// Stands outside the unnamed namespace because send_strings.cpp calls it; inside, the link would
// fail.
void AddSendTemplates(platform::ui::ResourceModule& m) {
  m.AddDialog(IDD_SEND_DRAW_LAYER, DrawLayerPage());
  m.AddDialog(IDD_SEND_ROUTE_POINTS, RoutePage(IDC_SEND_POINTS_HELP, false, u"Send to Device"));
  // The full form: name and number rows, starting point at 112 and the User list. The points page
  // above passes false and gets none of these, with its starting point at 80.
  m.AddDialog(IDD_SEND_ROUTE_DIRECTIONS, RoutePage(IDC_SEND_DIRECTIONS_HELP, true, u"Prepare for Sync"));
  m.AddDialog(IDD_SEND_HANDHELD_MAP, FilePage(IDC_SEND_MAP_LABEL, u"Handheld Map:", IDC_SEND_MAP, true));
  m.AddDialog(IDD_SEND_GPS_LOG, FilePage(IDC_SEND_LOG_LABEL, u"GPS Log:", IDC_SEND_LOG, false));
  m.AddDialog(IDD_SEND_CUT_MAP, CutMapPage());
  // Sent as a route, the group needs a name and number on the device; sent as plain points, in the
  // next line, it does not.
  m.AddDialog(IDD_SEND_POINT_GROUP_ROUTE, PointGroupPage(IDC_SEND_GROUP_ROUTE_HELP, true));
  m.AddDialog(IDD_SEND_POINT_GROUP, PointGroupPage(IDC_SEND_GROUP_POINTS_HELP, false));
}

}  // namespace wizard
