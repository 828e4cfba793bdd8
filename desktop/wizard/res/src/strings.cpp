// Swapkit's string table.
#include "res.h"
#include "wizard/resource_ids.h"

namespace wizard {

// Adds the texts that the wizard as a whole uses to the module it is given: titles, list entries,
// reminders about a button not yet clicked, device names and the kinds of data to send, receive or
// save. It only registers id and text pairs, so the order of the calls carries no meaning as long
// as each id appears once. Some texts are pieces that need formatting or are meant to follow
// another text.
void AddStrings(platform::ui::ResourceModule& m) {
  m.AddString(IDS_SWAPKIT, u"Swapkit");
  m.AddString(IDS_NEW_ITEM, u"< new >");
  m.AddString(IDS_DEFAULT_ROUTE_NAME, u"Vantrel Route");
  // Routes and tracks have their own ids for the same text, so each can be changed alone.
  m.AddString(IDS_ALL_ROUTE_NUMBERS, u"< all >");
  m.AddString(IDS_ALL_TRACK_NUMBERS, u"< all >");
  m.AddString(IDS_DATA_EXCHANGE, u"Data Exchange");
  // The %s takes the device's name, so the text must be formatted first. The two spaces at the end
  // separate it from a sentence put after it.
  m.AddString(IDS_NO_WAYPOINT_EXCHANGE,
              u"A %s device is currently tracking, which doesn't have waypoint exchange capability.  ");
  // This and the next reminders quote button captions, so renaming a button in the templates means
  // changing the matching reminder too.
  m.AddString(IDS_PENDING_SEND,
              u"You haven't clicked the Send to Device button.  Would you like to send information to the device?");
  m.AddString(IDS_PENDING_RECEIVE,
              u"You haven't clicked the Receive from Device button.  Would you like to receive information from "
              u"the device?");
  m.AddString(IDS_PENDING_PALM_SYNC,
              u"You haven't clicked the Prepare for Sync button.  Would you like to prepare for synching to the "
              u"Palm device?");
  m.AddString(IDS_PENDING_POCKET_PC_SYNC,
              u"You haven't clicked the Synchronize button.  Would you like to synchronize with your Pocket PC "
              u"device?");
  m.AddString(IDS_PENDING_HANDHELD_RECEIVE,
              u"You haven't clicked the Receive from Device button.  Would you like to receive the file from your "
              u"device?");
  m.AddString(IDS_EXCHANGE_DATA, u"Exchange Data with Device");
  m.AddString(IDS_DEVICE_GPS, u"GPS");
  m.AddString(IDS_DEVICE_PALM, u"Palm");
  m.AddString(IDS_DEVICE_POCKET_PC, u"Pocket PC");
  m.AddString(IDS_RECEIVE_GPS_LOG_FROM, u"Receive GPS Log from");
  m.AddString(IDS_PALM_SETUP_HELP, u"Palm OS:\r\n\r\nSelect the default User Profile to use when synchronizing your maps.");
  m.AddString(IDS_START_HELP, u"Select the Device Type that will be used during the exchange.\r\n\r\nClick Device Settings to edit your handheld settings (if applicable).\r\n\r\nSelect the Send to Device option to send a specified object to your device.  Select the Receive from Device option to receive a specified object from your device.");
  // Begins with an empty line, so it can be added to the end of the start page's help as a new
  // paragraph.
  m.AddString(IDS_START_HELP_SYNC, u"\r\n\r\nImportant: You must sychronize your handheld device before you can import a waypoint, route, or GPS log file.");
  m.AddString(IDS_SEND_ROUTE_POINTS, u"Route Points");
  m.AddString(IDS_SEND_ROUTE_DIRECTIONS, u"Route Directions");
  m.AddString(IDS_SEND_DRAW_FILE, u"Draw File");
  m.AddString(IDS_SEND_DRAW_POINTS, u"Draw Points");
  m.AddString(IDS_SEND_WAYPOINTS, u"User Map Data - Waypoints");
  m.AddString(IDS_SEND_TRACK, u"User Map Data - Track");
  m.AddString(IDS_SEND_USER_POINTS, u"User Points Layer");
  m.AddString(IDS_SEND_HANDHELD_MAP, u"Handheld Map");
  m.AddString(IDS_GPS_LOG, u"GPS Log");
  m.AddString(IDS_RECEIVE_WAYPOINTS, u"Waypoints");
  m.AddString(IDS_RECEIVE_ROUTE, u"Route");
  m.AddString(IDS_RECEIVE_TRACK, u"Track");
  m.AddString(IDS_SAVE_DIRECT_ROUTE, u"Direct Route");
  // Repeats the text of IDS_SEND_WAYPOINTS under another id. Code should compare ids and not
  // texts, as equal entries stand for different choices.
  m.AddString(IDS_SAVE_WAYPOINTS, u"User Map Data - Waypoints");
  m.AddString(IDS_SAVE_ROAD, u"User Map Data - Road");
  m.AddString(IDS_SAVE_TRAIL, u"User Map Data - Trail");
  m.AddString(IDS_SAVE_DRAW_FILE, u"Draw File");
  m.AddString(IDS_SAVE_TRACK, u"User Map Data - Track");
  m.AddString(IDS_SAVE_GPS_LOG_FILE, u"GPS Log file");
  m.AddString(IDS_SAVE_GPS_POINTS, u"GPS Points (point avg)");
  m.AddString(IDS_SAVE_USER_POINTS, u"User Points Layer");
}

}  // namespace wizard
