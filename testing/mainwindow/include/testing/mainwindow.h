// A main window for the dialog tests: where the program's main window sits
// (below the title bar, above the menu bar), captioned "QarnHH", with the
// message panel created in it. Call it on the user-interface thread; each
// test program passes its own class name.
#pragma once

#include "platform/ui.h"

namespace testing_support {

HWND MakeMainWithPanel(const char16_t* className);

}  // namespace testing_support
