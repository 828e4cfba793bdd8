// The strings of the alternate export page (dialog 228, grid mode) and of
// the device options page (dialog 213). Their controls' ids are in
// resource.h with the templates.
#pragma once

#include "platform/resources.h"

// --- The alternate export page ----------------------------------------------------------
// Tooltips.
inline constexpr int IDS_TIP_GRID_SELECT_TOOL = 245;
inline constexpr int IDS_TIP_CLEAR_ALL = 17612;
inline constexpr int IDS_TIP_MAP_FILE = 17613;
inline constexpr int IDS_TIP_NEW = 17615;
// Texts.
inline constexpr int IDS_ERR_SELECTION_GRID = 17608;
inline constexpr int IDS_GRID_PAGE_HELP = 17609;
inline constexpr int IDS_DELETE_NOT_FOUND = 17610;  // the file's name for %s
inline constexpr int IDS_FILE_DELETED = 17611;      // the file's name for %s
inline constexpr int IDS_RECTANGLES_SELECTED = 17614;  // with %d

// --- The device options page -----------------------------------------------------------------
inline constexpr int IDS_TIP_SYNC_MARKS = 237;
inline constexpr int IDS_TIP_SYNC_GPS_LOG = 238;
inline constexpr int IDS_TIP_USE_COLOR = 239;
inline constexpr int IDS_TIP_DEVICE_FOLDER = 240;  // also the alternate page's folder
// The information box's tooltip (a text of its own: no string of the
// table describes the box).
inline constexpr int IDS_TIP_DEVICE_INFORMATION = 17616;

// Adds both pages' strings to `module`.
void AddAltExportPageStrings(platform::ui::ResourceModule& module);
