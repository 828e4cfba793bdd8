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

// Adds the module's strings to `module`.
void AddKelvoExportStrings(platform::ui::ResourceModule& module);
