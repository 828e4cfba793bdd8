// The receive pages' templates (10302 to 10310) and strings. Every page has
// the help panel on the left, a "Source" group above a "Destination" group
// on the right, and "Receive from Device" below them. The destination view
// list and its label are hidden in 10302, 10305 and 10308 and stay so.
#include <string>
#include <vector>

#include "wizard/receive_resources.h"
#include "wizard/resource_ids.h"
#include "wizard/resources.h"

namespace wizard {
namespace {

using platform::ui::DialogItem;
using platform::ui::DialogTemplate;

// Builds the nine receive dialog templates and their strings and adds them to the module that
// Resources() returns. Small builders turn an id and a row into one control, the source functions
// and View return short lists of controls, and Join strings these lists together in order. Page
// then puts the help panel in front and the action button behind, so the order of the lists is the
// order of the controls in the template. All of it runs on the first call of ReceiveResources;
// later calls just hand back the same module.
constexpr DWORD kShown = WS_CHILD | WS_VISIBLE;
// Lacks only WS_VISIBLE, so a hidden control is still in the template with its id, place and size,
// and can be shown later without being created.
constexpr DWORD kHidden = WS_CHILD;
constexpr DWORD kLabel = SS_LEFT;
constexpr DWORD kList = WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
constexpr DWORD kEdit = WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;

// Columns and rows inside the groups, in dialog units.
constexpr int kLabelX = 118;
// The label column ends at 118 + 100 = 218, two units before the fields at 220. The fields end at
// 220 + 72 = 292, eight units inside the right edge of the groups at 300.
constexpr int kLabelWidth = 100;
constexpr int kFieldX = 220;
constexpr int kFieldWidth = 72;
// Fields are 12 units high, so 18 leaves a gap of 6 between two rows.
constexpr int kRow = 18;

// The pieces a page is made of.
DialogItem Group(const char16_t* text, int y, int height) {
  // Groups carry id 0, so a page cannot look one up by its own id. 110 + 190 = 300 takes the frame
  // to the right edge of the page.
  return DialogItem{u"BUTTON", text, 0, 110, y, 190, height, kShown | BS_GROUPBOX};
}
// Callers pass the same `y` for a label and its field. The text is 8 units high and the field 12,
// so the shift of 2 centres it: 2 above, 8 of text, 2 below.
DialogItem Label(int id, const char16_t* text, int y, bool shown = true) {
  return DialogItem{u"STATIC", text, id, kLabelX, y + 2, kLabelWidth, 8, (shown ? kShown : kHidden) | kLabel};
}
// For a drop-down combo box the height covers the opened list too, so 80 is the room for the list
// and not the height of the closed field.
DialogItem List(int id, int y, bool shown = true) {
  return DialogItem{u"COMBOBOX", u"", id, kFieldX, y, kFieldWidth, 80, (shown ? kShown : kHidden) | kList};
}
DialogItem Edit(int id, int y) {
  return DialogItem{u"EDIT", u"", id, kFieldX, y, kFieldWidth, 12, kShown | kEdit};
}
// Only the first radio button of a set may have WS_GROUP. It opens the group inside which
// BS_AUTORADIOBUTTON clears the other buttons; with the style on the second one as well, both
// could be checked at once. The shift of 1 centres the height of 10 on a 12-unit field.
DialogItem Radio(int id, const char16_t* text, int y, bool first) {
  return DialogItem{u"BUTTON", text, id, kLabelX, y + 1, kLabelWidth, 10,
                    kShown | WS_TABSTOP | BS_AUTORADIOBUTTON | (first ? WS_GROUP : 0)};
}
// A whole-width text of the source group.
DialogItem Note(int id, const char16_t* text, int y, int height, bool shown = true) {
  // 118 + 174 = 292, the same right edge as the fields.
  return DialogItem{u"STATIC", text, id, kLabelX, y, 174, height, (shown ? kShown : kHidden) | kLabel};
}

// Wraps a page's own controls in the parts that all receive pages share. WS_EX_CONTROLPARENT lets
// the Tab key move into the controls of this child dialog from the window that holds it.
DialogTemplate Page(int templateId, std::vector<DialogItem> items) {
  DialogTemplate t;
  t.style = WS_CHILD | DS_CONTROL;
  t.exStyle = WS_EX_CONTROLPARENT;
  t.cx = 300;
  t.cy = 170;
  t.fontName = u"Arial";
  t.pointSize = 8;
  // The id of the help text follows from the template's id: the first template gets
  // IDC_RECEIVE_HELP_FIRST, the one three ids later gets IDC_RECEIVE_HELP_FIRST + 3. The template
  // ids must therefore start at IDD_RECEIVE_ROUTE_DRAW_LAYER, and the nine help ids must be kept
  // free in the same order.
  t.items = {
      DialogItem{u"BUTTON", u"", IDC_RECEIVE_PANEL, 0, 0, 104, 170, kShown | BS_GROUPBOX},
      DialogItem{u"STATIC", u"", IDC_RECEIVE_HELP_FIRST + (templateId - IDD_RECEIVE_ROUTE_DRAW_LAYER), 6, 10, 92,
                 154, kShown | kLabel},
  };
  t.items.insert(t.items.end(), items.begin(), items.end());
  // Added last, so it follows the page's fields in the tab order. The lowest destination groups
  // end at 146 (70 + 76 and 44 + 102), which leaves 6 units above the button. With BS_OWNERDRAW
  // the system does not paint it; the parent has to, on WM_DRAWITEM.
  t.items.push_back(DialogItem{u"BUTTON", u"Receive from Device", IDC_RECEIVE_ACTION, 202, 152, 90, 14,
                               kShown | WS_TABSTOP | BS_OWNERDRAW});
  return t;
}

// The source of a route on a GPS receiver: by name or by number.
std::vector<DialogItem> RouteSource() {
  // Each radio button shares a row with the field it stands for, at 26 and at 26 + 18 = 44. The
  // second field ends at 56, inside the group's 66. The edit field between the two buttons has no
  // WS_GROUP, so it does not split them.
  return {
      Group(u"Source", 0, 66),
      Note(IDC_RECEIVE_SOURCE_NOTE, u"Source information varies by device.", 12, 8),
      Radio(IDC_RECEIVE_BY_NAME, u"Route Name on Device:", 26, true),
      Edit(IDC_RECEIVE_DEVICE_NAME, 26),
      Radio(IDC_RECEIVE_BY_NUMBER, u"Route Number on Device:", 26 + kRow, false),
      List(IDC_RECEIVE_DEVICE_NUMBER, 26 + kRow),
  };
}
std::vector<DialogItem> TrackSource() {
  // The label has id 0 because its text is the same wherever this source is used. The group ends
  // at 40, as in WaypointSource, so both fit above the same destination row.
  return {Group(u"Source", 0, 40), Label(0, u"Track Number on Device:", 14), List(IDC_RECEIVE_TRACK_NUMBER, 14)};
}
std::vector<DialogItem> WaypointSource() {
  // There is nothing to choose here, only a note, since waypoints are not picked by name or number
  // on these pages.
  return {Group(u"Source", 0, 40), Note(IDC_RECEIVE_SOURCE_NOTE, u"Source information varies by device.", 16, 8)};
}

// Takes `a` by value and adds to that copy, so the caller's list is unchanged. `b` is a const
// reference, which lets callers pass a braced list directly.
std::vector<DialogItem> Join(std::vector<DialogItem> a, const std::vector<DialogItem>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The destination view, shown or kept hidden, at row `y`.
std::vector<DialogItem> View(int y, bool shown) {
  // Both controls are added either way; `shown` changes only their style. Code that looks up the
  // view list by id therefore finds it on the pages that keep it hidden too.
  return {Label(IDC_RECEIVE_VIEW_LABEL, u"Destination View:", y, shown), List(IDC_RECEIVE_VIEW, y, shown)};
}

// The first field of a destination group lies 14 units below the group's top on the route pages
// and 12 below it on the others; further rows follow at steps of kRow.
void AddTemplates(platform::ui::ResourceModule& m) {
  // RouteSource ends at 66, so 70 leaves a gap of 4.
  constexpr int kDest = 70;  // the destination group below a route source
  // The one-row sources end at 40, which gives the same gap of 4. Changing the height of a source
  // group means changing the matching constant.
  constexpr int kLowDest = 44;  // below a one-row source
  // The fields stand at 84 and 102, and the hidden view keeps the third row at 120.
  m.AddDialog(IDD_RECEIVE_ROUTE_DRAW_LAYER,
              Page(IDD_RECEIVE_ROUTE_DRAW_LAYER,
                   Join(Join(RouteSource(),
                             {Group(u"Destination", kDest, 76), Label(IDC_RECEIVE_LAYER_LABEL, u"Draw Layer:", kDest + 14),
                              List(IDC_RECEIVE_LAYER, kDest + 14),
                              Label(IDC_RECEIVE_NEW_LAYER_CAPTION, u"New Draw Layer:", kDest + 14 + kRow),
                              Edit(IDC_RECEIVE_NEW_LAYER, kDest + 14 + kRow)}),
                        View(kDest + 14 + 2 * kRow, false))));
  // The hidden note and file list lie exactly on the source note (row 12) and the name field (row
  // 26) of RouteSource. Only one of the two sets can be visible at a time, so a page that shows
  // one has to hide the other.
  m.AddDialog(IDD_RECEIVE_ROUTE_FILE,
              Page(IDD_RECEIVE_ROUTE_FILE,
                   Join(RouteSource(),
                        {// A handheld's route files take the place of the note and the name.
                         Note(IDC_RECEIVE_FILE_LABEL, u"Route name on device:", 12, 8, false),
                         List(IDC_RECEIVE_FILE, 26, false), Group(u"Destination", kDest, 76),
                         Label(0, u"Route:", kDest + 14), List(IDC_RECEIVE_ROUTE, kDest + 14),
                         Label(IDC_RECEIVE_NEW_ROUTE_LABEL, u"New Route Name:", kDest + 14 + kRow),
                         Edit(IDC_RECEIVE_NEW_ROUTE, kDest + 14 + kRow)})));
  // Laid out like the draw layer page, but the view at 120 is visible and is the third row of the
  // group.
  m.AddDialog(IDD_RECEIVE_ROUTE_POINT_GROUP,
              Page(IDD_RECEIVE_ROUTE_POINT_GROUP,
                   Join(Join(RouteSource(), {Group(u"Destination", kDest, 76),
                                             Label(IDC_RECEIVE_GROUP_LABEL, u"Point Group:", kDest + 14),
                                             List(IDC_RECEIVE_GROUP, kDest + 14),
                                             Label(IDC_RECEIVE_NEW_GROUP_LABEL, u"New Point Group:", kDest + 14 + kRow),
                                             Edit(IDC_RECEIVE_NEW_GROUP, kDest + 14 + kRow)}),
                        View(kDest + 14 + 2 * kRow, true))));
  // The hidden view has the same row as the track label, 44 + 12 + 36 = 92, so showing it would
  // cover that field. The hidden note starts at 44 + 14 + 54 = 112 and ends at 138, within the
  // group's end at 146.
  m.AddDialog(IDD_RECEIVE_TRACK_DRAW_FILE,
              Page(IDD_RECEIVE_TRACK_DRAW_FILE,
                   Join(Join(TrackSource(),
                             {Group(u"Destination", kLowDest, 102),
                              Label(IDC_RECEIVE_LAYER_LABEL, u" Draw File:", kLowDest + 12),
                              List(IDC_RECEIVE_LAYER, kLowDest + 12),
                              Label(IDC_RECEIVE_NEW_LAYER_LABEL, u" New Draw File:", kLowDest + 12 + kRow),
                              Edit(IDC_RECEIVE_NEW_LAYER, kLowDest + 12 + kRow),
                              Label(IDC_RECEIVE_TRACK_LABEL_CAPTION, u"Draw Label (optional):", kLowDest + 12 + 2 * kRow),
                              Edit(IDC_RECEIVE_TRACK_LABEL, kLowDest + 12 + 2 * kRow),
                              Note(IDC_RECEIVE_TRACK_NOTE,
                                   u"Important: A track received as a road or trail is not joined to the roads "
                                   u"around it, so routes cannot be calculated along it.",
                                   kLowDest + 14 + 3 * kRow, 26, false)}),
                        View(kLowDest + 12 + 2 * kRow, false))));
  // This page has no view at all, not even a hidden one, so a lookup of IDC_RECEIVE_VIEW finds
  // nothing here.
  m.AddDialog(IDD_RECEIVE_TRACK_GPS_LOG,
              Page(IDD_RECEIVE_TRACK_GPS_LOG,
                   Join(TrackSource(), {Group(u"Destination", kLowDest, 58), Label(0, u"GPS Log:", kLowDest + 12),
                                        List(IDC_RECEIVE_GPS_LOG, kLowDest + 12),
                                        Label(IDC_RECEIVE_NEW_GPS_LOG_LABEL, u"New GPS Log:", kLowDest + 12 + kRow),
                                        Edit(IDC_RECEIVE_NEW_GPS_LOG, kLowDest + 12 + kRow)})));
  // The track goes to a view and not to a file, so the view takes the first row, at 56.
  m.AddDialog(IDD_RECEIVE_TRACK_MAP,
              Page(IDD_RECEIVE_TRACK_MAP,
                   Join(Join(TrackSource(), {Group(u"Destination", kLowDest, 40)}), View(kLowDest + 12, true))));
  // The group is 58 high and ends at 102, enough for the two visible rows at 56 and 74. The hidden
  // view starts at 92 and is not allowed for in that height.
  m.AddDialog(IDD_RECEIVE_WAYPOINTS_DRAW_LAYER,
              Page(IDD_RECEIVE_WAYPOINTS_DRAW_LAYER,
                   Join(Join(WaypointSource(),
                             {Group(u"Destination", kLowDest, 58),
                              Label(IDC_RECEIVE_LAYER_LABEL, u" Draw File:", kLowDest + 12),
                              List(IDC_RECEIVE_LAYER, kLowDest + 12),
                              Label(IDC_RECEIVE_NEW_LAYER_LABEL, u" New Draw File:", kLowDest + 12 + kRow),
                              Edit(IDC_RECEIVE_NEW_LAYER, kLowDest + 12 + kRow)}),
                        View(kLowDest + 12 + 2 * kRow, false))));
  m.AddDialog(IDD_RECEIVE_WAYPOINTS_AVERAGING,
              Page(IDD_RECEIVE_WAYPOINTS_AVERAGING,
                   Join(Join(WaypointSource(), {Group(u"Destination", kLowDest, 40)}), View(kLowDest + 12, true))));
  // 18 units higher than the group of the draw layer page for waypoints, one kRow, because here
  // the view in the third row is visible.
  m.AddDialog(IDD_RECEIVE_WAYPOINTS_POINT_GROUP,
              Page(IDD_RECEIVE_WAYPOINTS_POINT_GROUP,
                   Join(Join(WaypointSource(),
                             {Group(u"Destination", kLowDest, 76), Label(IDC_RECEIVE_GROUP_LABEL, u"Point Group:", kLowDest + 12),
                              List(IDC_RECEIVE_GROUP, kLowDest + 12),
                              Label(IDC_RECEIVE_NEW_GROUP_LABEL, u"New Point Group:", kLowDest + 12 + kRow),
                              Edit(IDC_RECEIVE_NEW_GROUP, kLowDest + 12 + kRow)}),
                        View(kLowDest + 12 + 2 * kRow, true))));
}

void AddReceiveStrings(platform::ui::ResourceModule& m) {
  m.AddString(IDS_RECEIVE_ROUTE_FROM, u"Receive Route from");
  m.AddString(IDS_RECEIVE_TRACK_FROM, u"Receive Track from ");
  m.AddString(IDS_RECEIVE_WAYPOINTS_FROM, u"Receive Waypoints from");
  m.AddString(IDS_NO_HANDHELD_ROUTES,
              u"No routes were found.  Please synchronize your handheld device and try to import the file again.");
  // Starts with two line breaks, so that it stands as a paragraph of its own when put after
  // another text.
  m.AddString(IDS_ROUTE_SYNC_NOTE,
              u"\r\n\r\nImportant: You must sychronize your handheld device before you can import a route.");
  m.AddString(IDS_WAYPOINT_SYNC_NOTE,
              u"\r\n\r\nImportant: You must sychronize your handheld device before you can import waypoints.");
  // AddSendStrings calls this too, so these labels are added again when both the receive and the
  // send resources are asked for.
  AddFileLabelStrings(m);
  m.AddString(IDS_LABEL_NEW_WAYPOINT_FILE, u" New Waypoint File:");
  m.AddString(IDS_LABEL_NEW_TRACK_FILE, u" New Track File:");
  // Same text as the template's label for a new draw file, with the leading space, so setting it
  // again leaves the label as it was first drawn.
  m.AddString(IDS_LABEL_NEW_DRAW_FILE, u" New Draw File:");
  m.AddString(IDS_LABEL_ROAD_FILE, u"Road File:");
  m.AddString(IDS_LABEL_NEW_ROAD_FILE, u"New Road File:");
  m.AddString(IDS_LABEL_TRAIL_FILE, u"Trail File:");
  m.AddString(IDS_LABEL_NEW_TRAIL_FILE, u"New Trail File:");
  m.AddString(IDS_LABEL_TRACK_LABEL, u"Track Label (optional):");
  m.AddString(IDS_LABEL_TRAIL_LABEL, u"Trail Label (optional):");
  m.AddString(IDS_LABEL_ROAD_LABEL, u"Road Label (optional):");
  // Also the caption the track page starts with; the three above are its variants for the other
  // kinds of file.
  m.AddString(IDS_LABEL_DRAW_LABEL, u"Draw Label (optional):");

  // The help texts below are our own wording (the pages' instructions).
  constexpr const char16_t* kAfterRoutes = u"\r\n\r\nAfter you have received each desired route, click Finish.";
  // The first part has to be a std::u16string, because `+` does not join two plain character
  // pointers. The closing sentence is shared, so it needs changing in one place only.
  m.AddString(IDS_HELP_ROUTE_TO_LAYER,
              std::u16string(u"Type the name of the route on your device or select its number, select the draw "
                             u"layer to receive it into, and then click Receive from Device.") +
                  kAfterRoutes);
  m.AddString(IDS_HELP_ROUTE_FROM_GPS,
              std::u16string(u"Type the name of the route on your device or select its number, select the route "
                             u"to receive it into, and then click Receive from Device.") +
                  kAfterRoutes);
  // Goes with the same destination as the text above, a route, but names neither a typed name nor
  // a number, as a handheld's routes are picked from a list.
  m.AddString(IDS_HELP_ROUTE_FROM_HANDHELD,
              std::u16string(u"Select the route on your handheld device and the route to receive it into, and then "
                             u"click Receive from Device.") +
                  kAfterRoutes);
  m.AddString(IDS_HELP_ROUTE_TO_GROUP,
              std::u16string(u"Type the name of the route on your device or select its number, select the point "
                             u"group to receive it into, and then click Receive from Device.") +
                  kAfterRoutes);
  constexpr const char16_t* kAfterTracks = u"\r\n\r\nAfter you have received each desired track, click Finish.";
  m.AddString(IDS_HELP_TRACK_TO_FILE,
              std::u16string(u"Select the number of the track on your device and the file to receive it into, "
                             u"give it a label if you like, and then click Receive from Device.") +
                  kAfterTracks);
  m.AddString(IDS_HELP_TRACK_TO_LOG,
              std::u16string(u"Select the number of the track on your device and the GPS log to receive it into, "
                             u"and then click Receive from Device.") +
                  kAfterTracks);
  m.AddString(IDS_HELP_TRACK_TO_VIEW,
              std::u16string(u"Select the number of the track on your device and the map view to show it in, and "
                             u"then click Receive from Device.") +
                  kAfterTracks);
  // Speaks of the waypoints as a whole, unlike the texts for routes and tracks, because the
  // waypoint pages offer no choice of a single one.
  constexpr const char16_t* kAfterWaypoints = u"\r\n\r\nAfter you have received the waypoints, click Finish.";
  m.AddString(IDS_HELP_WAYPOINTS_TO_DRAW_FILE,
              std::u16string(u"Select the draw file to receive the waypoints on your device into, and then click "
                             u"Receive from Device.") +
                  kAfterWaypoints);
  m.AddString(IDS_HELP_WAYPOINTS_TO_WAYPOINT_FILE,
              std::u16string(u"Select the waypoint file to receive the waypoints on your device into, and then "
                             u"click Receive from Device.") +
                  kAfterWaypoints);
  m.AddString(IDS_HELP_WAYPOINTS_AVERAGING,
              std::u16string(u"Select the map view in which to average the waypoints on your device, and then "
                             u"click Receive from Device.") +
                  kAfterWaypoints);
  m.AddString(IDS_HELP_WAYPOINTS_TO_GROUP,
              std::u16string(u"Select the point group to receive the waypoints on your device into, and then click "
                             u"Receive from Device.") +
                  kAfterWaypoints);
}

}  // namespace

// Use this rather than Resources() when a receive page or string is needed, since the call is what
// adds them. The static is set up once, even when several threads call at the same time. If adding
// throws, it stays unset and the next call starts again from the templates.
platform::ui::ResourceModule& ReceiveResources() {
  // The return type is spelled out because a lambda without it would return a copy of the module,
  // and the additions would not be tied to the shared one.
  static platform::ui::ResourceModule& module = []() -> platform::ui::ResourceModule& {
    platform::ui::ResourceModule& m = Resources();
    AddTemplates(m);
    AddReceiveStrings(m);
    return m;
  }();
  return module;
}

}  // namespace wizard
