// Ids of QarnHH's resources and of the controls in its dialogs.
#pragma once

// Message panel.
constexpr int IDD_MSGPANEL = 152;
constexpr int IDC_MSGPANEL_TOGGLE = 1016;

// Select Location (coordinates entry).
constexpr int IDD_COORDS = 119;
constexpr int IDC_COORDS_CURRENT = 1014;
constexpr int IDC_COORDS_SCROLL = 1015;
constexpr int IDC_COORDS_LATITUDE = 1019;
constexpr int IDC_COORDS_LONGITUDE = 1020;
constexpr int IDC_COORDS_ZONE = 1021;
constexpr int IDC_COORDS_EASTING = 1022;
constexpr int IDC_COORDS_NORTHING = 1023;

// Preferences.
constexpr int IDD_PREFS = 120;
constexpr int IDC_PREFS_FORMAT = 1024;
constexpr int IDC_PREFS_ORIENTATION = 1025;
constexpr int IDC_PREFS_FONT = 1026;
constexpr int IDC_PREFS_POI = 1027;
constexpr int IDC_PREFS_VOICE = 1028;
constexpr int IDC_PREFS_VOICE_LABEL = 1116;

// Map view: the pushpin of Add Wpt, the Distance mode's close and undo
// buttons, and the click of a map button.
constexpr int IDB_PUSHPIN = 161;
constexpr int IDB_DISTANCE_UNDO = 223;
constexpr int IDB_DISTANCE_CLOSE = 226;
constexpr int IDS_SOUND_BUTTON = 218;

// The program shell: strings, icon, menus, toolbar bitmaps, About and License.
constexpr int IDS_APP_TITLE = 1;   // "QarnHH", the main window's title
constexpr int IDS_APP_CLASS = 3;   // "QARNHH", its window class
constexpr int IDS_MENU_DATA = 40004;
constexpr int IDS_MENU_GPS = 40017;
constexpr int IDS_MENU_TOOLS = 40018;
constexpr int IDI_QARNHH = 101;
constexpr int IDM_MAIN = 102;      // menu 102 and the menu-bar resource 102
constexpr int IDD_ABOUT = 103;
constexpr int IDB_TOOLBAR_GPS_OFF = 108;  // 3 images
constexpr int IDB_TOOLBAR_GPS_ON = 112;   // 9 images
constexpr int IDD_LICENSE = 175;
constexpr int IDC_ABOUT_BUILD = 1067;
constexpr int IDC_ABOUT_PRODUCT = 1098;
constexpr int IDC_ABOUT_EDITION = 1099;

// Menu commands.
constexpr int IDM_DATA = 40010;  // the menu bar's drop-down buttons
constexpr int IDM_GPS = 40011;
constexpr int IDM_TOOLS = 40014;
constexpr int IDM_DATA_MAPS = 40006;
constexpr int IDM_DATA_ROUTES = 40007;
constexpr int IDM_DATA_WPTS = 40008;
constexpr int IDM_DATA_LOGS = 40009;
constexpr int IDM_GPS_SETTINGS = 40021;
constexpr int IDM_GPS_LOGGING = 40022;
constexpr int IDM_GPS_MONITOR = 40023;
constexpr int IDM_GPS_SKYVIEW = 40024;
constexpr int IDM_GPS_CHANNELS = 40025;
constexpr int IDM_GPS_SUNMOON = 40026;
constexpr int IDM_GPS_CONNECT = 40037;
constexpr int IDM_GPS_DISCONNECT = 40038;
constexpr int IDM_TOOLS_ADDWPT = 40027;
constexpr int IDM_TOOLS_FIND = 40030;
constexpr int IDM_TOOLS_DISTANCE = 40031;
constexpr int IDM_TOOLS_DIRECTRTE = 40042;
constexpr int IDM_TOOLS_ROADRTE = 40043;
constexpr int IDM_TOOLS_TRACKING = 40044;
constexpr int IDM_OPTIONS_PREFS = 40032;
constexpr int IDM_OPTIONS_HELP = 40033;
constexpr int IDM_OPTIONS_ABOUT = 40034;
constexpr int IDM_OPTIONS_LICENSE = 40036;

// Toolbar buttons of the menu bar.
constexpr int IDT_TRACKING = 111;
constexpr int IDT_CONNECT = 114;
constexpr int IDT_DISCONNECT = 115;
constexpr int IDT_EXIT = 116;
constexpr int IDT_STATUS_NONE = 118;
constexpr int IDT_STATUS_ACQUIRING_B = 144;
constexpr int IDT_STATUS_ACQUIRING_A = 145;
constexpr int IDT_STATUS_ACQUIRING_C = 146;
constexpr int IDT_STATUS_3D = 147;
constexpr int IDT_STATUS_2D = 148;

// Data dialog: the catalogue's list with its source and the six actions.
constexpr int IDD_DATA = 123;
constexpr int IDC_DATA_FINDFILE = 1016;  // "Find File", or "Directories" for maps
constexpr int IDC_DATA_SOURCE = 1025;
constexpr int IDC_DATA_LIST = 1026;
constexpr int IDC_DATA_HIDE = 1028;
constexpr int IDC_DATA_RENAME = 1029;
constexpr int IDC_DATA_GOTO = 1030;
constexpr int IDC_DATA_SHOW = 1031;
constexpr int IDC_DATA_DELETE = 1032;
constexpr int IDC_DATA_DETAILS = 1033;
constexpr int IDC_DATA_LOADING = 1110;
constexpr int IDB_DATA_LIST = 173;  // 16x16: item, in use, large, tracked

// Manage Maps: the folder tree with its check boxes.
constexpr int IDD_MANAGEMAPS = 177;
constexpr int IDC_MANAGEMAPS_TREE = 1115;
constexpr int IDB_FOLDER_TREE = 105;  // 16x15: open folder, folder, program, file
constexpr int IDB_CHECK_BOXES = 188;  // 16x15: none, unchecked, checked

// Find (166), its results (167) and Item Info (168); bitmap 174 holds the
// results' 16x16 images: point, line, waypoint, town, contact, (unused),
// house number.
constexpr int IDD_FIND = 166;
constexpr int IDD_FIND_RESULTS = 167;
constexpr int IDD_ITEM_INFO = 168;
constexpr int IDB_FIND_RESULTS = 174;
constexpr int IDC_FIND_TEXT = 1067;
constexpr int IDC_FIND_CLEAR = 1016;
constexpr int IDC_FIND_TYPE = 1074;
constexpr int IDC_FIND_STATE = 1021;
constexpr int IDC_FIND_CITY = 1077;
constexpr int IDC_FIND_ZIP = 1076;
constexpr int IDC_FIND_MAX = 1078;
constexpr int IDC_FIND_SORT = 1079;
constexpr int IDC_FIND_SEARCH = 1072;
constexpr int IDC_RESULTS_STATUS = 1067;
constexpr int IDC_RESULTS_PAUSE = 1082;
constexpr int IDC_RESULTS_COUNT = 1068;
constexpr int IDC_RESULTS_LIST = 1083;
constexpr int IDC_RESULTS_GOTO = 1080;
constexpr int IDC_RESULTS_INFO = 1081;
constexpr int IDC_INFO_NAME1 = 1084;
constexpr int IDC_INFO_NAME2 = 1085;
constexpr int IDC_INFO_NAME3 = 1086;
constexpr int IDC_INFO_TYPE = 1087;
constexpr int IDC_INFO_PLACE = 1088;
constexpr int IDC_INFO_POSITION = 1089;

// GPS dialogs (handheld/app/gpsdlg). Template ids are ours except GPS Log
// Info (151); the phase pictures are 135-142.
constexpr int IDD_GPS_MONITOR = 191;
constexpr int IDD_GPS_CHANNELS = 192;
constexpr int IDD_GPS_SKYVIEW = 193;
constexpr int IDD_GPS_LOGGING = 194;
constexpr int IDD_SUNMOON = 195;
constexpr int IDD_GPS_LOGINFO = 151;
constexpr int IDB_MOON_FULL = 135;
constexpr int IDB_MOON_WANING_GIBBOUS = 136;
constexpr int IDB_MOON_LAST_QUARTER = 137;
constexpr int IDB_MOON_WANING_CRESCENT = 138;
constexpr int IDB_MOON_NEW = 139;
constexpr int IDB_MOON_WAXING_CRESCENT = 140;
constexpr int IDB_MOON_FIRST_QUARTER = 141;
constexpr int IDB_MOON_WAXING_GIBBOUS = 142;
constexpr int IDC_SUNMOON_DATE = 1300;
constexpr int IDC_SUNMOON_ZONE = 1301;
constexpr int IDC_SUNMOON_ZONE_SCROLL = 1302;
constexpr int IDC_SUNMOON_DST = 1303;
constexpr int IDC_SUNMOON_BEHIND = 1304;
constexpr int IDC_SUNMOON_COORDS = 1305;
constexpr int IDC_SUNMOON_SUNRISE = 1306;
constexpr int IDC_SUNMOON_SUNSET = 1307;
constexpr int IDC_SUNMOON_MOONRISE = 1308;
constexpr int IDC_SUNMOON_MOONSET = 1309;
constexpr int IDC_SUNMOON_PHASE = 1310;
constexpr int IDC_SUNMOON_PICTURE = 1311;
constexpr int IDC_SUNMOON_PERCENT = 1312;
constexpr int IDC_SUNMOON_TREND = 1313;
constexpr int IDC_MONITOR_COMPASS = 1320;
constexpr int IDC_MONITOR_SPEED = 1321;
constexpr int IDC_MONITOR_POSITION = 1322;
constexpr int IDC_MONITOR_HEADING = 1323;
constexpr int IDC_MONITOR_ELEVATION = 1324;
constexpr int IDC_MONITOR_PACKET = 1325;
constexpr int IDC_CHANNELS_LIST = 1330;
constexpr int IDC_CHANNELS_PDOP = 1331;
// GPS Logging: the options, the two log buttons and the store's use.
constexpr int IDC_LOGGING_AT_CONNECT = 1340;
constexpr int IDC_LOGGING_INTERVAL = 1341;
constexpr int IDC_LOGGING_START = 1342;
constexpr int IDC_LOGGING_STOP = 1343;
constexpr int IDC_LOGGING_WARN = 1344;
constexpr int IDC_LOGGING_MEMORY = 1345;
constexpr int IDC_LOGGING_MEMORY_TEXT = 1346;
// GPS Log Info: the log's name, its fixes as a tree, and Go To, which has
// the Data dialog's Go To id because it ends that dialog with its own id.
constexpr int IDC_LOGINFO_FINDFILE = 1350;
constexpr int IDC_LOGINFO_NAME = 1351;
constexpr int IDC_LOGINFO_TREE = 1352;
constexpr int IDC_LOGINFO_HIDEDUP = 1353;
constexpr int IDC_LOGINFO_CLOSING = 1354;
constexpr int IDC_LOGINFO_GOTO = IDC_DATA_GOTO;

// Wpt Info: a waypoint's texts and the button that shows and enters its
// position; Ok and Cancel are IDOK and IDCANCEL.
constexpr int IDD_WPT_INFO = 210;
constexpr int IDC_WPT_NAME = 1410;
constexpr int IDC_WPT_CLOSETO = 1411;
constexpr int IDC_WPT_COMMENT = 1412;
constexpr int IDC_WPT_COORDS = 1413;

// Select Track: the source, its items, the start/stop button, the direction
// of a direct route and the distance to a location.
constexpr int IDD_SELECT_TRACK = 211;
constexpr int IDC_TRACK_SOURCE = 1420;
constexpr int IDC_TRACK_LIST = 1421;
constexpr int IDC_TRACK_BUTTON = 1422;
constexpr int IDC_TRACK_TOWARDS = 1423;
constexpr int IDC_TRACK_START = 1424;
constexpr int IDC_TRACK_FINISH = 1425;
constexpr int IDC_TRACK_DISTANCE_LABEL = 1426;
constexpr int IDC_TRACK_DISTANCE = 1427;

// GPS Settings: the receiver model, the serial port, the start area and the
// button that shows and enters the start position.
constexpr int IDD_GPS_SETTINGS = 196;
constexpr int IDC_GPSSET_DEVICE = 1360;
constexpr int IDC_GPSSET_PORT = 1361;
constexpr int IDC_GPSSET_STATE = 1362;
constexpr int IDC_GPSSET_COORDS = 1363;

// Directions: the route's name, its list (road routes) or tree (direct
// routes) in the same place, the trip read-out and the next leg; the list's
// row icons (16x16, by the road's class: other, highway, direct leg, major
// road, street, ramp or ferry).
constexpr int IDD_DIRECTIONS = 2501;
constexpr int IDB_DIRECTIONS = 2502;
constexpr int IDC_DIRECTIONS_FINDFILE = 2510;
constexpr int IDC_DIRECTIONS_NAME = 2511;
constexpr int IDC_DIRECTIONS_LIST = 2512;
constexpr int IDC_DIRECTIONS_TREE = 2513;
constexpr int IDC_DIRECTIONS_TRIP = 2514;
constexpr int IDC_DIRECTIONS_LEG = 2515;

// Routes built on the map: the route-mode buttons (24x24; 165 and 228 the
// same places outside the route modes), the two routing warnings, and the
// Create Route and Select Wpt dialogs with the list buttons (16x16: Del,
// Dn, Up, then the same pressed).
constexpr int IDB_ROUTE_BUTTON_OFF = 165;
constexpr int IDB_ROUTE_ROAD = 222;
constexpr int IDB_ROUTE_DIRECT = 227;
constexpr int IDB_ROUTE_UNDO_OFF = 228;
constexpr int IDB_ROUTE_DEL = 178;
constexpr int IDB_ROUTE_DOWN = 179;
constexpr int IDB_ROUTE_UP = 180;
constexpr int IDB_ROUTE_DEL_PRESSED = 181;
constexpr int IDB_ROUTE_DOWN_PRESSED = 182;
constexpr int IDB_ROUTE_UP_PRESSED = 183;
constexpr int IDD_CREATE_ROUTE = 2601;
constexpr int IDD_SELECT_WPT = 2602;
constexpr int IDD_ROUTE_SOURCES_WARNING = 2603;
constexpr int IDD_ROUTE_POINTS_WARNING = 2604;
constexpr int IDC_ROUTEWARN_TEXT = 2610;
constexpr int IDC_ROUTEWARN_END = 2611;
constexpr int IDC_ROUTEWARN_CONTINUE = 2612;
constexpr int IDC_ROUTEWARN_DONTSHOW = 2613;
constexpr int IDC_CREATEROUTE_ADD = 2620;
constexpr int IDC_CREATEROUTE_LIST = 2621;
constexpr int IDC_CREATEROUTE_DEL = 2622;
constexpr int IDC_CREATEROUTE_UP = 2623;
constexpr int IDC_CREATEROUTE_DOWN = 2624;
constexpr int IDC_CREATEROUTE_METHOD_LABEL = 2625;
constexpr int IDC_CREATEROUTE_METHOD = 2626;
constexpr int IDC_CREATEROUTE_CALCULATE = 2627;
constexpr int IDC_CREATEROUTE_CANCEL = 2628;
constexpr int IDC_CREATEROUTE_PROGRESS = 2629;
constexpr int IDC_CREATEROUTE_NOTE = 2630;
constexpr int IDC_SELECTWPT_LIST = 2640;
constexpr int IDC_SELECTWPT_SELECT = 2641;
