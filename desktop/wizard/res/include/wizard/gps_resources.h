// The GPS transfers' and the GPS Device Setup dialog's resources: their
// strings and template 10100. They join Swapkit's module the first time a
// GPS operation or the dialog asks for them (GpsResources), so the module's
// other files need not know them.
#pragma once

#include "platform/resources.h"

namespace wizard {

// --- GPS Device Setup ----------------------------------------------------------------
constexpr int IDD_GPS_SETUP = 10100;
constexpr int IDC_GPS_HELP = 20959;
constexpr int IDC_GPS_DEVICE = 2000;
constexpr int IDC_GPS_PORT = 2001;
constexpr int IDC_GPS_SETTINGS = 2002;
constexpr int IDC_GPS_WAYPOINTS = 20960;
constexpr int IDOK_GPS = 20700;
constexpr int IDCANCEL_GPS = 20800;
constexpr int IDS_GPS_SETUP_HELP = 11915;
constexpr int IDS_COM1 = 11700;
constexpr int IDS_COM2 = 11800;
constexpr int IDS_COM3 = 11900;
constexpr int IDS_COM4 = 11701;
constexpr int IDS_COM5 = 11801;
constexpr int IDS_COM6 = 11934;

// --- GPS transfers ----------------------------------------------------------------------
constexpr int IDS_GPS_OPEN_PORT = 11906;
constexpr int IDS_GPS_ERROR = 11907;  // the caption, and the text of any other failure
constexpr int IDS_GPS_PORT_SETTINGS = 11908;
constexpr int IDS_GPS_TIMEOUTS = 11909;
constexpr int IDS_SEND_WAYPOINT_ERROR = 11910;
constexpr int IDS_SEND_ROUTE_ERROR = 11911;
constexpr int IDS_RECEIVE_ROUTE_ERROR = 11912;
constexpr int IDS_EXCHANGE_ERROR = 11913;  // the failures' caption
constexpr int IDS_RECEIVE_TRACK_ERROR = 11402;
constexpr int IDS_OVERWRITE = 11932;
constexpr int IDS_RECEIVE_WAYPOINTS_ERROR = 11933;
constexpr int IDS_DIRECTIONS_SENT = 11937;
constexpr int IDS_ROUTE_RECEIVED = 11939;
constexpr int IDS_TRACK_RECEIVED = 11940;
constexpr int IDS_WAYPOINTS_RECEIVED = 11941;
constexpr int IDS_NO_WAYPOINTS = 11963;
constexpr int IDS_NO_TRACK = 11964;
constexpr int IDS_NO_ROUTE_BY_NAME = 11965;
constexpr int IDS_NO_ROUTE_BY_NUMBER = 11966;
constexpr int IDS_ROUTE_POINTS_ERROR = 12038;
constexpr int IDS_ROUTE_POINTS_SENT = 12039;
constexpr int IDS_DRAW_FILE_SENT = 12040;
constexpr int IDS_DRAW_FILE_ERROR = 12041;
constexpr int IDS_SOME_WAYPOINTS_FAILED = 12051;
constexpr int IDS_SOME_OBJECTS_FAILED = 12052;
constexpr int IDS_SOME_ROUTE_POINTS_FAILED = 12053;
constexpr int IDS_ROUTE_POINTS_HOTSYNC = 12059;
constexpr int IDS_DRAW_POINTS_HOTSYNC = 12060;

// Adds the strings and the template to the module once; the module.
platform::ui::ResourceModule& GpsResources();

}  // namespace wizard
