// Swapkit's resource ids: its dialogs, their controls and its strings.
#pragma once

// --- Dialogs -------------------------------------------------------------------
// The frame, and the pages in the order the wizard adds them.
constexpr int IDD_WIZARD_FRAME = 101;
constexpr int IDD_START_PAGE = 10300;
// The nine receive pages from here to 10310 must stay consecutive. The receive pages' help control
// is numbered by offset, 20944 + n for page 10302 + n, so page 10304 (n = 2) has help control
// 20946 and page 10310 (n = 8) has 20952. The next number, 20953, already belongs to a send page's
// help, so a tenth page cannot simply extend the run.
constexpr int IDD_RECEIVE_ROUTE_DRAW_LAYER = 10302;
constexpr int IDD_RECEIVE_ROUTE_FILE = 10303;
constexpr int IDD_RECEIVE_ROUTE_POINT_GROUP = 10304;
constexpr int IDD_RECEIVE_TRACK_DRAW_FILE = 10305;
constexpr int IDD_RECEIVE_TRACK_GPS_LOG = 10306;
constexpr int IDD_RECEIVE_TRACK_MAP = 10307;
constexpr int IDD_RECEIVE_WAYPOINTS_DRAW_LAYER = 10308;
constexpr int IDD_RECEIVE_WAYPOINTS_AVERAGING = 10309;
constexpr int IDD_RECEIVE_WAYPOINTS_POINT_GROUP = 10310;
constexpr int IDD_SEND_CUT_MAP = 10301;
// This page lies outside the 103xx block, as do the three handheld pages at 20117 to 20120, so a
// range test on the id cannot tell whether a dialog is a page.
constexpr int IDD_SEND_DRAW_LAYER = 104;
constexpr int IDD_SEND_ROUTE_DIRECTIONS = 10311;
constexpr int IDD_SEND_ROUTE_POINTS = 10314;
constexpr int IDD_SEND_POINT_GROUP_ROUTE = 10312;
constexpr int IDD_SEND_POINT_GROUP = 10313;
constexpr int IDD_SEND_HANDHELD_MAP = 20117;
constexpr int IDD_SEND_GPS_LOG = 20119;
// AddPageTemplates leaves this id out of its loop because AddReceiveGpsLogResources registers the
// page complete with its controls. A page added to this list needs a template from one of the two
// places before it can be created.
constexpr int IDD_RECEIVE_GPS_LOG = 20120;

// --- The frame's controls ----------------------------------------------------------
constexpr int IDC_WIZARD_BACK = 1000;
constexpr int IDC_WIZARD_NEXT = 1001;
constexpr int IDC_WIZARD_BUTTON_LINE = 1002;
// Control ids are unique only within their own dialog. The send pages use 1003, 1004 and 1005
// again for their action button, draw layer list and device number, so a lookup or a command
// handler must know whether it is dealing with the frame or with a page.
constexpr int IDC_WIZARD_CANCEL = 1003;
constexpr int IDC_WIZARD_HEADER_LINE = 1004;
constexpr int IDC_WIZARD_SCROLL = 1005;

// --- The start page's controls ------------------------------------------------------
constexpr int IDC_START_PANEL = 20100;
constexpr int IDC_START_DEVICE_LABEL = 20968;
constexpr int IDC_START_DEVICE = 20969;
constexpr int IDC_START_SETTINGS = 2003;
constexpr int IDC_START_SEND = 20200;
constexpr int IDC_START_SEND_LABEL = 20600;
constexpr int IDC_START_SEND_OBJECT = 2005;
constexpr int IDC_START_RECEIVE = 20300;
constexpr int IDC_START_RECEIVE_LABEL = 20400;
constexpr int IDC_START_RECEIVE_OBJECT = 2007;
constexpr int IDC_START_SAVE_AS_LABEL = 20500;
constexpr int IDC_START_SAVE_AS = 2006;
constexpr int IDC_START_HELP = 20943;
constexpr int IDC_START_CHOICES = 20967;

// --- Strings -----------------------------------------------------------------------
constexpr int IDS_SWAPKIT = 10100;               // the wizard's title and message caption
constexpr int IDS_NEW_ITEM = 11901;              // "< new >"
constexpr int IDS_DEFAULT_ROUTE_NAME = 11903;
constexpr int IDS_ALL_ROUTE_NUMBERS = 11904;     // "< all >"
constexpr int IDS_ALL_TRACK_NUMBERS = 11905;     // "< all >"
constexpr int IDS_DATA_EXCHANGE = 11931;         // the Finish prompt's caption
constexpr int IDS_NO_WAYPOINT_EXCHANGE = 11935;  // a tracking device without waypoint exchange
constexpr int IDS_PENDING_SEND = 11942;
constexpr int IDS_PENDING_RECEIVE = 11943;
constexpr int IDS_PENDING_PALM_SYNC = 11979;
constexpr int IDS_PENDING_POCKET_PC_SYNC = 11980;
constexpr int IDS_PENDING_HANDHELD_RECEIVE = 11989;
constexpr int IDS_EXCHANGE_DATA = 12023;         // the start page's title
constexpr int IDS_DEVICE_GPS = 12025;            // the device names of page titles
constexpr int IDS_DEVICE_PALM = 12026;
constexpr int IDS_DEVICE_POCKET_PC = 12027;
constexpr int IDS_RECEIVE_GPS_LOG_FROM = 12032;  // the GPS-log page's title, before the device
// Palm Device Setup.
constexpr int IDD_PALM_SETUP = 20115;
constexpr int IDC_PALM_HELP = 20959;
constexpr int IDC_PALM_USER_LABEL = 20970;
constexpr int IDC_PALM_USERS = 20971;
// The buttons have their own numbers, not the standard IDOK (1) and IDCANCEL (2). Windows sends
// the standard IDCANCEL for the Escape key, so code that handles only 20800 sees the button but
// not the key. The GPS setup dialog uses the same pair of numbers.
constexpr int IDOK_PALM = 20700;
constexpr int IDCANCEL_PALM = 20800;
constexpr int IDS_PALM_SETUP_HELP = 11977;
// The start page's help and list texts.
constexpr int IDS_START_HELP = 11914;
constexpr int IDS_START_HELP_SYNC = 12054;
constexpr int IDS_SEND_ROUTE_POINTS = 10400;
constexpr int IDS_SEND_ROUTE_DIRECTIONS = 10600;
constexpr int IDS_SEND_DRAW_FILE = 10500;
constexpr int IDS_SEND_DRAW_POINTS = 10503;
constexpr int IDS_SEND_WAYPOINTS = 10501;
constexpr int IDS_SEND_TRACK = 10502;
constexpr int IDS_SEND_USER_POINTS = 10800;
constexpr int IDS_SEND_HANDHELD_MAP = 10801;
constexpr int IDS_GPS_LOG = 11987;
constexpr int IDS_RECEIVE_WAYPOINTS = 10900;
constexpr int IDS_RECEIVE_ROUTE = 11000;
constexpr int IDS_RECEIVE_TRACK = 11100;
constexpr int IDS_SAVE_DIRECT_ROUTE = 11200;
constexpr int IDS_SAVE_WAYPOINTS = 11300;
constexpr int IDS_SAVE_ROAD = 11968;
constexpr int IDS_SAVE_TRAIL = 11967;
constexpr int IDS_SAVE_DRAW_FILE = 11400;
constexpr int IDS_SAVE_TRACK = 11401;
constexpr int IDS_SAVE_GPS_LOG_FILE = 10700;
constexpr int IDS_SAVE_GPS_POINTS = 11500;
constexpr int IDS_SAVE_USER_POINTS = 11600;
// Receiving a GPS log (page 20120).
constexpr int IDC_GPS_LOG_PANEL = 20100;
// These numbers recur on the send pages, where 20975 is the file help, 20976 the source box and
// 20989 the log list. The receive button's 20909 is also the action button of the other receive
// pages. The pages are separate dialogs, so the repeats do not collide.
constexpr int IDC_GPS_LOG_HELP = 20975;
constexpr int IDC_GPS_LOG_SOURCE = 20976;
constexpr int IDC_GPS_LOG_LABEL = 20990;
constexpr int IDC_GPS_LOG_LIST = 20989;
constexpr int IDC_GPS_LOG_RECEIVE = 20909;
constexpr int IDS_GPS_LOG_HELP_PALM = 12017;
constexpr int IDS_GPS_LOG_HELP_POCKET_PC = 11990;
constexpr int IDS_GPS_LOG_HELP_SYNC = 12057;
constexpr int IDS_NO_GPS_LOGS = 12050;
constexpr int IDS_GPS_LOG_EXISTS = 11991;
constexpr int IDS_GPS_LOG_RECEIVED = 12047;
constexpr int IDS_GPS_LOG_RECEIVE_FAILED = 12046;
// Captions of the handheld exchanges' failures and questions.
constexpr int IDS_DATA_EXCHANGE_ERROR = 11913;
constexpr int IDS_EXCHANGE_WARNING = 11985;
// Receiving from a handheld.
constexpr int IDS_NO_HANDHELD_WAYPOINTS = 12049;
