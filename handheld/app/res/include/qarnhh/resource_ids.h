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
