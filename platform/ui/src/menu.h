// What the screen needs of the drop-down menus: where a tap goes while
// one is open.
#pragma once

#include "platform/ui.h"

namespace platform::ui {

// The outermost open drop-down's window, which takes every tap while a
// menu is open (a tap outside closes it); null when none is open.
HWND DropDownTapTarget();

}  // namespace platform::ui
