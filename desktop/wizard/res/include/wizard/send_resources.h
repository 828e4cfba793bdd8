// The resources of sending to a device: the route file for a handheld and
// the send pages (their templates, controls and texts). They join Swapkit's
// module the first time a send asks for them (SendResources).
#pragma once

#include "platform/resources.h"
#include "wizard/file_labels.h"

namespace wizard {

// --- A route to a handheld ----------------------------------------------------------
constexpr int IDS_ROUTE_EXISTS = 11984;
constexpr int IDS_ROUTE_SEND_FAILED = 12036;
constexpr int IDS_ROUTE_SENT = 12037;
constexpr int IDS_ROUTE_HOTSYNC = 12058;

// --- The send pages' controls --------------------------------------------------------
constexpr int IDC_SEND_PANEL = 20100;
constexpr int IDC_SEND_SOURCE = 20976;
constexpr int IDC_SEND_DESTINATION = 20986;
constexpr int IDC_SEND_DESTINATION_TEXT = 20987;
constexpr int IDC_SEND_PREFIX = 20958;
constexpr int IDC_SEND_START = 1006;
constexpr int IDC_SEND_ACTION = 1003;
// 104: a draw layer.
constexpr int IDC_SEND_LAYER = 1004;
constexpr int IDC_SEND_LAYER_LABEL = 20961;
constexpr int IDC_SEND_LAYER_START_LABEL = 20996;
constexpr int IDC_SEND_LAYER_HELP = 20942;
// 10314 and 10311: a route.
constexpr int IDC_SEND_ROUTE = 20932;
constexpr int IDC_SEND_ROUTE_LABEL = 20910;
constexpr int IDC_SEND_START_LABEL = 20935;
constexpr int IDC_SEND_POINTS_HELP = 20954;
constexpr int IDC_SEND_DIRECTIONS_HELP = 20953;
constexpr int IDC_SEND_DEVICE_NAME = 20933;
constexpr int IDC_SEND_DEVICE_NAME_LABEL = 20916;
constexpr int IDC_SEND_DEVICE_NUMBER = 1005;
constexpr int IDC_SEND_DEVICE_NUMBER_LABEL = 20934;
constexpr int IDC_SEND_USER_LABEL = 20982;
constexpr int IDC_SEND_USER = 20971;
// 20117 and 20119: a file.
constexpr int IDC_SEND_FILE_HELP = 20975;
constexpr int IDC_SEND_MAP_LABEL = 20977;
constexpr int IDC_SEND_MAP = 20978;
constexpr int IDC_SEND_LOG_LABEL = 20988;
constexpr int IDC_SEND_LOG = 20989;
constexpr int IDC_SEND_LOCATION_LABEL = 20979;
constexpr int IDC_SEND_LOCATION = 20980;
constexpr int IDC_SEND_BROWSE = 20981;
constexpr int IDC_SEND_FILE_ACTION = 20983;
constexpr int IDC_SEND_PROFILE_GROUP = 20972;
constexpr int IDC_SEND_PROFILE_LABEL = 20973;
// 10301, 10312, 10313: the pages no choice reaches.
constexpr int IDC_SEND_CUT_MAP = 20900;
constexpr int IDC_SEND_CUT_LEVEL = 20901;
constexpr int IDC_SEND_CUT_HELP = 20940;
constexpr int IDC_SEND_POINT_GROUP = 20937;
constexpr int IDC_SEND_POINT_GROUP_LABEL = 20936;
constexpr int IDC_SEND_GROUP_ROUTE_HELP = 20955;
constexpr int IDC_SEND_GROUP_POINTS_HELP = 20956;

// --- The send pages' strings --------------------------------------------------------
constexpr int IDS_SEND_DRAW_FILE_TO = 12029;
constexpr int IDS_SEND_ROUTE_POINTS_TO = 12024;
constexpr int IDS_SEND_ROUTE_DIRECTIONS_TO = 12028;
constexpr int IDS_SEND_HANDHELD_MAP_TO = 12031;
constexpr int IDS_SEND_GPS_LOG_TO = 12030;
constexpr int IDS_PREPARE_PALM = 11998;
constexpr int IDS_PREPARE_POCKET_PC = 11999;
constexpr int IDS_SEND_TO_DEVICE = 12000;
constexpr int IDS_POINTS_HELP_HANDHELD = 12001;
constexpr int IDS_CUT_MAP_HELP = 11918;
constexpr int IDS_DIRECTIONS_HELP_GPS = 11927;
constexpr int IDS_GROUP_ROUTE_HELP = 11928;
constexpr int IDS_GROUP_POINTS_HELP = 11929;
constexpr int IDS_POINTS_HELP_GPS = 11930;
constexpr int IDS_DRAW_FILE_HELP = 11956;
constexpr int IDS_TRACK_FILE_HELP = 11957;
constexpr int IDS_WAYPOINT_FILE_HELP = 11958;
constexpr int IDS_MAP_HELP_PALM = 11978;
constexpr int IDS_MAP_HELP_POCKET_PC = 11981;
constexpr int IDS_DIRECTIONS_HELP_POCKET_PC = 11982;
constexpr int IDS_DIRECTIONS_HELP_PALM = 11983;
constexpr int IDS_LOG_HELP = 11986;
constexpr int IDS_LOG_EXISTS = 11988;
constexpr int IDS_MAP_EXISTS = 12010;
constexpr int IDS_LOG_SEND_FAILED = 12042;
constexpr int IDS_LOG_SENT = 12043;
constexpr int IDS_MAP_SEND_FAILED = 12044;
constexpr int IDS_MAP_SENT = 12045;
constexpr int IDS_MAP_HOTSYNC = 12061;

// Adds the strings and templates to the module once; the module.
platform::ui::ResourceModule& SendResources();

}  // namespace wizard
