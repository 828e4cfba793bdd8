// The pages' templates: child dialogs of one size, shown one at a time in
// the frame. The start page carries its controls; the object pages get
// theirs with their behaviour.
#include "res.h"
#include "wizard/resource_ids.h"

namespace wizard {
namespace {

using platform::ui::DialogItem;
using platform::ui::DialogTemplate;

// Describes the wizard's pages as child dialogs of one common shape and registers them under their
// ids. Page() supplies the shape, StartPage() adds the controls of the first page, and
// AddPageTemplates stores that page and then a bare template for each of the others listed.
// Because the size is shared, the frame can exchange one page for another without moving anything.
constexpr int kPageWidth = 300;
constexpr int kPageHeight = 170;
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

DialogTemplate Page() {
  DialogTemplate t;
  // WS_VISIBLE is left out, so a page stays hidden until it is shown. DS_CONTROL, with the
  // control-parent style below, lets the Tab key move between the frame's buttons and the page's
  // controls.
  t.style = WS_CHILD | DS_CONTROL;
  t.exStyle = WS_EX_CONTROLPARENT;
  t.cx = kPageWidth;
  t.cy = kPageHeight;
  t.fontName = u"Arial";
  t.pointSize = 8;
  return t;
}

DialogTemplate StartPage() {
  DialogTemplate t = Page();
  constexpr DWORD kList = kChild | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
  constexpr DWORD kLabel = kChild | SS_LEFT;
  constexpr DWORD kBox = kChild | BS_GROUPBOX;
  // The order of the items is also the tab order. WS_GROUP on the send button and not on the
  // receive button puts both in one group, so choosing one clears the other. The two receive lists
  // are sorted, so a row's position need not match the order in which it was added; the device and
  // send lists keep that order.
  t.items = {
      DialogItem{u"BUTTON", u"", IDC_START_PANEL, 0, 0, 104, 170, kBox},
      DialogItem{u"STATIC", u"", IDC_START_HELP, 6, 8, 94, 160, kLabel},
      DialogItem{u"BUTTON", u"", IDC_START_CHOICES, 110, 0, 190, 170, kBox},
      DialogItem{u"STATIC", u"Device Type:", IDC_START_DEVICE_LABEL, 118, 14, 56, 8, kLabel},
      DialogItem{u"COMBOBOX", u"", IDC_START_DEVICE, 178, 12, 114, 60, kList},
      DialogItem{u"BUTTON", u"Device Settings...", IDC_START_SETTINGS, 212, 30, 80, 14,
                 kChild | WS_TABSTOP | BS_OWNERDRAW},
      DialogItem{u"BUTTON", u"", 0, 116, 50, 178, 42, kBox},
      DialogItem{u"BUTTON", u"Send to Device", IDC_START_SEND, 122, 58, 110, 10,
                 kChild | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON},
      DialogItem{u"STATIC", u"Object Type:", IDC_START_SEND_LABEL, 130, 74, 46, 8, kLabel},
      DialogItem{u"COMBOBOX", u"", IDC_START_SEND_OBJECT, 178, 72, 110, 80, kList},
      DialogItem{u"BUTTON", u"", 0, 116, 98, 178, 66, kBox},
      DialogItem{u"BUTTON", u"Receive from Device", IDC_START_RECEIVE, 122, 106, 110, 10,
                 kChild | WS_TABSTOP | BS_AUTORADIOBUTTON},
      DialogItem{u"STATIC", u"Object Type:", IDC_START_RECEIVE_LABEL, 130, 122, 46, 8, kLabel},
      DialogItem{u"COMBOBOX", u"", IDC_START_RECEIVE_OBJECT, 178, 120, 110, 80, kList | CBS_SORT},
      DialogItem{u"STATIC", u"Save as:", IDC_START_SAVE_AS_LABEL, 130, 142, 46, 8, kLabel},
      DialogItem{u"COMBOBOX", u"", IDC_START_SAVE_AS, 178, 140, 110, 80, kList | CBS_SORT},
  };
  return t;
}

}  // namespace

void AddPageTemplates(platform::ui::ResourceModule& m) {
  m.AddDialog(IDD_START_PAGE, StartPage());
  // These pages are registered without controls so that each id can be created from the start. The
  // receive pages' resources later replace the templates 10302 to 10310 with full ones.
  for (int id : {IDD_RECEIVE_ROUTE_DRAW_LAYER, IDD_RECEIVE_ROUTE_FILE, IDD_RECEIVE_ROUTE_POINT_GROUP,
                 IDD_RECEIVE_TRACK_DRAW_FILE, IDD_RECEIVE_TRACK_GPS_LOG, IDD_RECEIVE_TRACK_MAP,
                 IDD_RECEIVE_WAYPOINTS_DRAW_LAYER, IDD_RECEIVE_WAYPOINTS_AVERAGING, IDD_RECEIVE_WAYPOINTS_POINT_GROUP,
                 IDD_SEND_CUT_MAP, IDD_SEND_DRAW_LAYER, IDD_SEND_ROUTE_DIRECTIONS, IDD_SEND_ROUTE_POINTS,
                 IDD_SEND_POINT_GROUP_ROUTE, IDD_SEND_POINT_GROUP, IDD_SEND_HANDHELD_MAP, IDD_SEND_GPS_LOG})
    m.AddDialog(id, Page());
}

}  // namespace wizard
