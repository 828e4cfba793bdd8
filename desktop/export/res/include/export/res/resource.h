// The export component's resources: the ids of its string table, and the
// function that fills a module with them. The loadable module hands them
// out as its own resources (found by its instance handle); a program that
// builds the component in registers a module of its own with the same
// contents.
#pragma once

#include "platform/resources.h"

// The description both classes are registered with.
inline constexpr int IDS_KELVOEXPORT_COMPONENT = 103;
inline constexpr int IDS_KELVOEXPORT_CONTROL = 104;
// The caption of the host's tab.
inline constexpr int IDS_KELVOEXPORT_TAB_CAPTION = 212;

// The export's message boxes: the error caption, the disk-space and the
// large-map notes, the street-routing note, its caption and the check box
// that turns a note off.
inline constexpr int IDS_ERROR_CAPTION = 275;
inline constexpr int IDS_ERROR_WRITING_FILE = 276;
inline constexpr int IDS_LARGE_MAP_NOTE = 277;
inline constexpr int IDS_MAG12_ROUTING_NOTE = 17601;
inline constexpr int IDS_HANDHELD_EXPORT_CAPTION = 17602;
inline constexpr int IDS_DO_NOT_SHOW_AGAIN = 17603;

// Dialog templates: the control's own window, the device page, the export
// page and the alternate export page.
inline constexpr int IDD_KELVOEXPORT_CONTROL = 105;
inline constexpr int IDD_DEVICE_PAGE = 213;  // 0xD5
inline constexpr int IDD_EXPORT_PAGE = 216;  // 0xD8
inline constexpr int IDD_ALT_EXPORT_PAGE = 228;  // 0xE4

// The device page's controls.
inline constexpr int IDC_DEVICE_SYNC_GPS_LOG = 213;
inline constexpr int IDC_DEVICE_SYNC_MARKS = 214;
inline constexpr int IDC_DEVICE_EXPORT_TO = 215;
inline constexpr int IDC_DEVICE_FOLDER = 205;
inline constexpr int IDC_DEVICE_USE_COLOR = 244;
inline constexpr int IDC_DEVICE_INFORMATION = 245;
inline constexpr int IDC_DEVICE_OPTIONS = 256;

// The alternate export page's controls.
inline constexpr int IDC_ALT_SELECT_GROUP = 253;
inline constexpr int IDC_ALT_LEVEL_LABEL = 226;
inline constexpr int IDC_ALT_LEVEL = 228;
inline constexpr int IDC_ALT_AREA_SIZE = 231;
inline constexpr int IDC_ALT_SELECT_TOOL = 214;
inline constexpr int IDC_ALT_CLEAR_ALL = 216;
inline constexpr int IDC_ALT_FILE_GROUP = 213;
inline constexpr int IDC_ALT_MAP_NAME = 250;
inline constexpr int IDC_ALT_FILES_LEVEL = 230;
inline constexpr int IDC_ALT_FOLDER = 205;
inline constexpr int IDC_ALT_SAVE = 254;
inline constexpr int IDC_ALT_NEW = 235;
inline constexpr int IDC_ALT_DELETE = 234;
inline constexpr int IDC_ALT_EXCHANGE = 255;
inline constexpr int IDC_ALT_BROWSE = 215;
inline constexpr int IDC_ALT_INFO_CAPTION = 223;
inline constexpr int IDC_ALT_INFORMATION = 243;

// Pictures (res/bitmaps, res/icons, res/cursors; drawn by res/tools/export_art.py).
// Bitmaps: the select tool (normal and toggled, and disabled) 15 x 15, the
// delete button (and disabled) 16 x 17; mask colour 0x808000 (teal).
inline constexpr int IDB_SELECT_TOOL = 220;
inline constexpr int IDB_DELETE = 18209;
inline constexpr int IDB_DELETE_DISABLED = 18215;
inline constexpr int IDB_SELECT_TOOL_DISABLED = 18216;
inline constexpr COLORREF kBitmapMaskColour = 0x808000;
// Icons, 16 x 16: delete, clear all, select tool, transfer wizard, save, new.
inline constexpr int IDI_DELETE = 229;
inline constexpr int IDI_CLEAR_ALL = 230;
inline constexpr int IDI_SELECT_TOOL = 231;
inline constexpr int IDI_WIZARD = 232;
inline constexpr int IDI_SAVE = 233;
inline constexpr int IDI_NEW = 234;
// The cursor of the area selection on the map.
inline constexpr int IDC_SELECT_AREA_CURSOR = 217;

// Adds the module's strings to `module`.
void AddKelvoExportStrings(platform::ui::ResourceModule& module);
// Adds the dialog templates.
void AddKelvoExportDialogs(platform::ui::ResourceModule& module);
// Everything: strings, dialog templates, bitmaps, icons and the cursor.
void AddKelvoExportResources(platform::ui::ResourceModule& module);

// --- The export run's texts (run_strings.cpp) ---------------------------------------
// The one-line notice the cutter places on every map, the information text
// while a map is cut, the question before an existing file is replaced and
// the note on a file that could not be created (each with the path for %s).
inline constexpr int IDS_MAP_NOTICE = 217;
inline constexpr int IDS_EXPORTING_MAP = 247;
inline constexpr int IDS_REPLACE_FILE = 249;
inline constexpr int IDS_BAD_FILE_NAME = 260;
// Adds the export run's strings (AddKelvoExportResources calls it).
void AddKelvoExportRunStrings(platform::ui::ResourceModule& module);
