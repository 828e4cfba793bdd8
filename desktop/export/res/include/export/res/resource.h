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

// Adds the module's strings to `module`.
void AddKelvoExportStrings(platform::ui::ResourceModule& module);
