// The export page's resources: dialog 216, its controls and the strings
// the page (and the saved-file operations behind it) show.
#pragma once

#include "platform/resources.h"

// --- Controls of dialog 216 ------------------------------------------------------------
// The select column.
inline constexpr int IDC_EXPORT_SELECT_GROUP = 253;
inline constexpr int IDC_EXPORT_LEVEL_LABEL = 226;
inline constexpr int IDC_EXPORT_LEVEL = 228;        // ComboBoxEx, drop-down list
inline constexpr int IDC_EXPORT_AREA_SIZE = 231;
inline constexpr int IDC_EXPORT_CENTER = 232;
inline constexpr int IDC_EXPORT_SELECT_TOOL = 214;  // owner-drawn toggle
inline constexpr int IDC_EXPORT_DELETE = 234;       // owner-drawn
inline constexpr int IDC_EXPORT_ZOOM_LEVEL = 230;   // hidden, unused
// The file column, classic layout.
inline constexpr int IDC_EXPORT_FILE_GROUP = 213;
inline constexpr int IDC_EXPORT_MAP_CHECK = 218;
inline constexpr int IDC_EXPORT_MAP_NAME = 204;     // ComboBoxEx, editable
inline constexpr int IDC_EXPORT_ROUTE_CHECK = 219;
inline constexpr int IDC_EXPORT_ROUTE = 259;        // ComboBoxEx, drop-down list
inline constexpr int IDC_EXPORT_USER_CHECK = 222;
inline constexpr int IDC_EXPORT_USER = 260;         // ComboBoxEx, drop-down list
// Both layouts.
inline constexpr int IDC_EXPORT_SAVE = 254;         // owner-drawn, "Save" or "Sync"
inline constexpr int IDC_EXPORT_LOCATION = 215;     // owner-drawn
// The saved-file layout.
inline constexpr int IDC_EXPORT_CREATE_NEW = 244;
inline constexpr int IDC_EXPORT_VIEW_SAVED = 245;
inline constexpr int IDC_EXPORT_FOLDER = 205;
inline constexpr int IDC_EXPORT_SAVED_NAME = 249;
inline constexpr int IDC_EXPORT_SAVED_FILES = 250;
inline constexpr int IDC_EXPORT_EXCHANGE = 255;     // owner-drawn
// The information column.
inline constexpr int IDC_EXPORT_INFO_CAPTION = 223;
inline constexpr int IDC_EXPORT_INFO = 243;
// A progress bar the page drives when the dialog has one (216 has none).
inline constexpr int IDC_EXPORT_PROGRESS = 224;

// --- Strings ---------------------------------------------------------------------------------
// The export errors the page shows, by code (-10001 ...).
inline constexpr int IDS_ERR_NO_DEVICE = 219;
inline constexpr int IDS_ERR_FEATURE_TABLE = 220;
inline constexpr int IDS_ERR_PALETTE = 221;
inline constexpr int IDS_ERR_NO_ROUTE = 222;
inline constexpr int IDS_ERR_NO_FILENAME = 223;
inline constexpr int IDS_ERR_NO_VECTOR = 224;
inline constexpr int IDS_ERR_NO_RASTER = 225;
inline constexpr int IDS_ERR_NO_DIRECTIONS = 226;
inline constexpr int IDS_ERR_NO_ROUTEWEAVE = 227;
inline constexpr int IDS_ERR_COM = 228;
inline constexpr int IDS_ERR_NAME_LENGTH = 229;  // with %d
inline constexpr int IDS_ERR_OUT_OF_MEMORY = 230;
inline constexpr int IDS_ERR_NO_SELECTION = 231;
inline constexpr int IDS_ERR_BAD_SERIALIZER = 242;
inline constexpr int IDS_ERR_FILE_IO = 243;
inline constexpr int IDS_ERR_QUAD = 251;
inline constexpr int IDS_ERR_DATA_CONNECTION = 252;
inline constexpr int IDS_ERR_REGISTRY = 258;
inline constexpr int IDS_ERR_NO_PATH = 259;
// Tooltips.
inline constexpr int IDS_TIP_MAP_NAME_DEFAULT = 218;
inline constexpr int IDS_TIP_FILENAME = 232;
inline constexpr int IDS_TIP_SAVE = 233;
inline constexpr int IDS_TIP_MAP_CHECK = 234;
inline constexpr int IDS_TIP_ROUTE_CHECK = 235;
inline constexpr int IDS_TIP_ROUTE = 236;
inline constexpr int IDS_TIP_USER_CHECK = 256;
inline constexpr int IDS_TIP_USER = 257;
inline constexpr int IDS_TIP_PROGRESS = 262;
inline constexpr int IDS_TIP_LEVEL = 264;
inline constexpr int IDS_TIP_SELECT_TOOL = 265;
inline constexpr int IDS_TIP_CENTER = 266;
inline constexpr int IDS_TIP_DELETE = 273;
inline constexpr int IDS_TIP_LOCATION = 17605;  // also the folder browser's title
inline constexpr int IDS_TIP_EXCHANGE = 17606;
// Texts of the page.
inline constexpr int IDS_EXPORTING_DIRECTIONS = 248;
inline constexpr int IDS_DIRECTIONS_WRITTEN = 253;  // name, folder, KB
inline constexpr int IDS_MAP_WRITTEN = 254;         // name, folder, KB
inline constexpr int IDS_PAGE_HELP = 263;
inline constexpr int IDS_LEVEL_12 = 267;
inline constexpr int IDS_LEVEL_10 = 268;
inline constexpr int IDS_EXPORT_AREA = 272;
inline constexpr int IDS_UNABLE_TO_RENAME = 274;
inline constexpr int IDS_SAVED_FILE_LOCATION = 17604;  // with %s

// Adds dialog 216 and the page's strings to `module` (in place of a
// template 216 already there).
void AddExportPageResources(platform::ui::ResourceModule& module);
