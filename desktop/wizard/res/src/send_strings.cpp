// The send pages' and the handheld route send's strings, and their joining of
// the module.
#include "wizard/resources.h"
#include "wizard/send_resources.h"

namespace wizard {

// Adds the send pages' texts and templates to the module that Resources() returns, the first time
// SendResources is called. The texts are added here, while the templates come from
// AddSendTemplates in send_templates.cpp, which is declared by hand and so must keep the same
// signature and namespace in both places. The two steps do not depend on each other's order, but
// both have run before a caller gets the module. Many texts exist in variants for GPS receivers,
// Palm and Pocket PC, and the id chosen decides which one the user reads.
void AddSendTemplates(platform::ui::ResourceModule& m);

namespace {

// Texts that quote a button, such as Send to Device or Prepare for Sync, have to change together
// with the captions in the templates and in this table.
void AddSendStrings(platform::ui::ResourceModule& m) {
  m.AddString(IDS_ROUTE_EXISTS,
              u"A route with this name already exists in the sync directory.  Would you like to overwrite this file?");
  m.AddString(IDS_ROUTE_SEND_FAILED, u"An error occurred sending the route to the device.");
  m.AddString(IDS_ROUTE_SENT, u"The route was successfully sent to the device.");
  m.AddString(IDS_ROUTE_HOTSYNC, u"The route will be sent to your device during your next HotSync operation.");

  m.AddString(IDS_SEND_DRAW_FILE_TO, u"Send Draw File to ");
  m.AddString(IDS_SEND_ROUTE_POINTS_TO, u"Send Route Points to");
  m.AddString(IDS_SEND_ROUTE_DIRECTIONS_TO, u"Send Route Directions to");
  m.AddString(IDS_SEND_HANDHELD_MAP_TO, u"Send Handheld Map to");
  m.AddString(IDS_SEND_GPS_LOG_TO, u"Send GPS Log to");
  // Palm and Pocket PC have separate ids with equal text, so either can be reworded without
  // touching the other.
  m.AddString(IDS_PREPARE_PALM, u"Prepare for Sync");
  m.AddString(IDS_PREPARE_POCKET_PC, u"Prepare for Sync");
  m.AddString(IDS_SEND_TO_DEVICE, u"Send to Device");
  // Holds one %s for the button's caption, so it has to be formatted before it is shown.
  // IDS_POINTS_HELP_GPS is the same text with Send to Device written out and needs no formatting.
  m.AddString(IDS_POINTS_HELP_HANDHELD,
              u"Select the route that contains the waypoints that you want to send to the device.  Then, click "
              u"%s.\n\nAfter you have sent the waypoints from each desired route to the device, click Finish.");
  // The receive strings add these labels as well, as both kinds of page name the same files.
  AddFileLabelStrings(m);
  m.AddString(IDS_LOG_EXISTS,
              u"A GPS log file with this name already exists in the sync directory.\r\nWould you like to overwrite "
              u"this file?");
  m.AddString(IDS_MAP_EXISTS,
              u"A map with this name already exists in the sync directory.  Would you like to overwrite this file?");
  m.AddString(IDS_LOG_SEND_FAILED, u"An error occurred sending the GPS log to the device.");
  m.AddString(IDS_LOG_SENT, u"The GPS log was successfully sent to the device.");
  m.AddString(IDS_MAP_SEND_FAILED, u"An error occurred sending the map to the device.");
  m.AddString(IDS_MAP_SENT, u"The map was succesfully sent to the device.");
  m.AddString(IDS_MAP_HOTSYNC, u"The map will be sent to your device during your next HotSync operation.");

  // The pages' instructions below are our own wording (the strings are
  // named by their ids only).
  m.AddString(IDS_CUT_MAP_HELP,
              u"Select the cut map and the zoom level of the data to send.  Then, click Send to Device.");
  m.AddString(IDS_DIRECTIONS_HELP_GPS,
              u"Select the route whose directions you want to send, and the name and number it takes on the "
              u"device.  Then, click Send to Device.\n\nAfter you have sent each desired route, click Finish.");
  m.AddString(IDS_GROUP_ROUTE_HELP,
              u"Select the point group to send as a route, and the name and number it takes on the device.  "
              u"Then, click Send to Device.");
  m.AddString(IDS_GROUP_POINTS_HELP,
              u"Select the point group whose points you want to send as waypoints.  Then, click Send to Device.");
  m.AddString(IDS_POINTS_HELP_GPS,
              u"Select the route that contains the waypoints that you want to send to the device.  Then, click "
              u"Send to Device.\n\nAfter you have sent the waypoints from each desired route to the device, click "
              u"Finish.");
  // This text and the next two say "the button below" instead of quoting a caption, so they stay
  // right whatever the button is called.
  m.AddString(IDS_DRAW_FILE_HELP,
              u"Select the draw file whose points you want to send to the device.  Then, click the button "
              u"below.\n\nAfter you have sent each desired draw file, click Finish.");
  m.AddString(IDS_TRACK_FILE_HELP,
              u"Select the track whose points you want to send to the device.  Then, click the button "
              u"below.\n\nAfter you have sent each desired track, click Finish.");
  m.AddString(IDS_WAYPOINT_FILE_HELP,
              u"Select the waypoint file whose waypoints you want to send to the device.  Then, click the button "
              u"below.\n\nAfter you have sent each desired waypoint file, click Finish.");
  // Mentions the HotSync user, who is picked in the page's User list. The Pocket PC text below
  // leaves the user out, because there the map goes through a synchronized folder.
  m.AddString(IDS_MAP_HELP_PALM,
              u"Select the handheld map to send and the HotSync user who receives it.  Then, click Prepare for "
              u"Sync.\n\nThe map goes to your Palm device during your next HotSync operation.");
  m.AddString(IDS_MAP_HELP_POCKET_PC,
              u"Select the handheld map to send.  Then, click Prepare for Sync.\n\nThe map is copied into the "
              u"synchronized folder and goes to your Pocket PC when ActiveSync synchronizes.");
  m.AddString(IDS_DIRECTIONS_HELP_POCKET_PC,
              u"Select the route to send.  Then, click Prepare for Sync.\n\nThe route is put into the synchronized "
              u"folder and goes to your Pocket PC when ActiveSync synchronizes.");
  // Differs from the Pocket PC text above in the same way: it asks for a user and names HotSync
  // instead of the folder.
  m.AddString(IDS_DIRECTIONS_HELP_PALM,
              u"Select the route to send and the HotSync user who receives it.  Then, click Prepare for "
              u"Sync.\n\nThe route goes to your Palm device during your next HotSync operation.");
  // The one help text for logs, and it names no user, which fits the GPS log template: it is built
  // without the User list.
  m.AddString(IDS_LOG_HELP,
              u"Select the GPS log to send.  Then, click Prepare for Sync.\n\nThe log is copied into the "
              u"synchronized folder and goes to your Pocket PC when ActiveSync synchronizes.");
}

}  // namespace

// The first caller pays for building all strings and templates. The set-up of the static is
// guarded by the language, so threads that call at the same moment wait for it to end. An
// exception leaves it undone, and the next call tries again.
platform::ui::ResourceModule& SendResources() {
  // Bound as a reference, with the lambda's return type written out, so that callers share the
  // module itself and not a copy.
  static platform::ui::ResourceModule& module = []() -> platform::ui::ResourceModule& {
    platform::ui::ResourceModule& m = Resources();
    AddSendStrings(m);
    AddSendTemplates(m);
    return m;
  }();
  return module;
}

}  // namespace wizard
