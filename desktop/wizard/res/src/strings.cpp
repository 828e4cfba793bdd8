// Swapkit's string table.
#include "res.h"
#include "wizard/resource_ids.h"

namespace wizard {

void AddStrings(platform::ui::ResourceModule& m) {
  m.AddString(IDS_SWAPKIT, u"Swapkit");
  m.AddString(IDS_NEW_ITEM, u"< new >");
  m.AddString(IDS_DEFAULT_ROUTE_NAME, u"Vantrel Route");
  m.AddString(IDS_ALL_ROUTE_NUMBERS, u"< all >");
  m.AddString(IDS_ALL_TRACK_NUMBERS, u"< all >");
  m.AddString(IDS_DATA_EXCHANGE, u"Data Exchange");
  m.AddString(IDS_NO_WAYPOINT_EXCHANGE,
              u"A %s device is currently tracking, which doesn't have waypoint exchange capability.  ");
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
}

}  // namespace wizard
