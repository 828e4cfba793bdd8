// The receive pages' resources (templates 10302 to 10310): their controls
// and strings. They join Swapkit's module the first time a receive page is
// made (ReceiveResources), replacing the empty templates the module starts
// with.
#pragma once

#include "platform/resources.h"
#include "wizard/file_labels.h"

namespace wizard {

// --- Controls the receive pages share -----------------------------------------------------
constexpr int IDC_RECEIVE_PANEL = 20100;
constexpr int IDC_RECEIVE_BY_NAME = 20902;        // radio "Route Name on Device:"
constexpr int IDC_RECEIVE_DEVICE_NAME = 20903;    // the route's name on the device
constexpr int IDC_RECEIVE_BY_NUMBER = 20904;      // radio "Route Number on Device:"
constexpr int IDC_RECEIVE_DEVICE_NUMBER = 20905;  // the route's number on the device
constexpr int IDC_RECEIVE_LAYER = 20906;          // destination draw layer or file ("< new >" = -100)
constexpr int IDC_RECEIVE_VIEW = 20908;           // destination view
constexpr int IDC_RECEIVE_ACTION = 20909;         // "Receive from Device"
constexpr int IDC_RECEIVE_LAYER_LABEL = 20912;
constexpr int IDC_RECEIVE_NEW_LAYER_CAPTION = 20913;  // "New Draw Layer:"
constexpr int IDC_RECEIVE_VIEW_LABEL = 20914;
constexpr int IDC_RECEIVE_ROUTE = 20917;  // destination route ("< new >" = -100)
constexpr int IDC_RECEIVE_NEW_ROUTE_LABEL = 20918;
constexpr int IDC_RECEIVE_NEW_ROUTE = 20919;
constexpr int IDC_RECEIVE_GROUP_LABEL = 20920;
constexpr int IDC_RECEIVE_GROUP = 20921;
constexpr int IDC_RECEIVE_NEW_GROUP_LABEL = 20922;
constexpr int IDC_RECEIVE_NEW_GROUP = 20923;
constexpr int IDC_RECEIVE_TRACK_NUMBER = 20925;
constexpr int IDC_RECEIVE_NEW_LAYER_LABEL = 20926;
constexpr int IDC_RECEIVE_NEW_LAYER = 20927;
constexpr int IDC_RECEIVE_GPS_LOG = 20929;
constexpr int IDC_RECEIVE_NEW_GPS_LOG_LABEL = 20930;
constexpr int IDC_RECEIVE_NEW_GPS_LOG = 20931;
constexpr int IDC_RECEIVE_TRACK_LABEL = 20957;  // the track's label (optional)
constexpr int IDC_RECEIVE_TRACK_NOTE = 20965;   // tracks do not join the roads
constexpr int IDC_RECEIVE_TRACK_LABEL_CAPTION = 20966;
constexpr int IDC_RECEIVE_FILE_LABEL = 20992;  // "Route name on device:" (a handheld's route file)
constexpr int IDC_RECEIVE_FILE = 20993;
constexpr int IDC_RECEIVE_SOURCE_NOTE = 20994;  // "Source information varies by device."
// The help text of page 10302 + n is 20944 + n.
constexpr int IDC_RECEIVE_HELP_FIRST = 20944;

// --- Strings ---------------------------------------------------------------------------
constexpr int IDS_RECEIVE_ROUTE_FROM = 12033;
constexpr int IDS_RECEIVE_TRACK_FROM = 12034;
constexpr int IDS_RECEIVE_WAYPOINTS_FROM = 12035;
constexpr int IDS_NO_HANDHELD_ROUTES = 12048;
constexpr int IDS_ROUTE_SYNC_NOTE = 12055;
constexpr int IDS_WAYPOINT_SYNC_NOTE = 12056;
// Help texts.
constexpr int IDS_HELP_ROUTE_TO_LAYER = 11917;
constexpr int IDS_HELP_ROUTE_FROM_GPS = 11919;
constexpr int IDS_HELP_ROUTE_TO_GROUP = 11920;
constexpr int IDS_HELP_TRACK_TO_FILE = 11921;
constexpr int IDS_HELP_TRACK_TO_LOG = 11922;
constexpr int IDS_HELP_TRACK_TO_VIEW = 11923;
constexpr int IDS_HELP_WAYPOINTS_AVERAGING = 11925;
constexpr int IDS_HELP_WAYPOINTS_TO_GROUP = 11926;
constexpr int IDS_HELP_WAYPOINTS_TO_DRAW_FILE = 11961;
constexpr int IDS_HELP_WAYPOINTS_TO_WAYPOINT_FILE = 11962;
constexpr int IDS_HELP_ROUTE_FROM_HANDHELD = 12018;
// Destination labels by save-as: the new name and the track label (the
// list's labels are in file_labels.h).
constexpr int IDS_LABEL_NEW_WAYPOINT_FILE = 11953;
constexpr int IDS_LABEL_NEW_TRACK_FILE = 11954;
constexpr int IDS_LABEL_NEW_DRAW_FILE = 11955;
constexpr int IDS_LABEL_ROAD_FILE = 11969;
constexpr int IDS_LABEL_NEW_ROAD_FILE = 11970;
constexpr int IDS_LABEL_TRAIL_FILE = 11971;
constexpr int IDS_LABEL_NEW_TRAIL_FILE = 11972;
constexpr int IDS_LABEL_TRACK_LABEL = 11973;
constexpr int IDS_LABEL_TRAIL_LABEL = 11974;
constexpr int IDS_LABEL_ROAD_LABEL = 11975;
constexpr int IDS_LABEL_DRAW_LABEL = 11976;

// Adds the templates and strings to the module once; the module.
platform::ui::ResourceModule& ReceiveResources();

}  // namespace wizard
