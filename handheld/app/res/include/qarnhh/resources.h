// QarnHH's resource module: its dialog templates, menus, strings,
// accelerator table, bitmaps, icons and sounds (see res/CMakeLists.txt).
#pragma once

#include "platform/resources.h"
#include "qarnhh/resource_ids.h"

// The module, made and registered on first use.
platform::ui::ResourceModule& QarnHHResources();
// Its instance handle, what the program's calls that load resources take.
HINSTANCE QarnHHInstance();
