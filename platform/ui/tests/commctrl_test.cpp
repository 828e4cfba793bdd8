// Common-controls initialisation: the classes a program asks for are ready
// after it, and a record of the wrong size is refused.
#include <gtest/gtest.h>

#include "platform/lasterror.h"
#include "platform/ui.h"

namespace {

TEST(CommonControls, InitialisationAcceptsTheClassesAskedForAndRefusesABadRecord) {
  const INITCOMMONCONTROLSEX shell{sizeof(INITCOMMONCONTROLSEX), ICC_BAR_CLASSES | ICC_DATE_CLASSES | ICC_COOL_CLASSES};
  EXPECT_TRUE(InitCommonControlsEx(&shell));
  const INITCOMMONCONTROLSEX views{sizeof(INITCOMMONCONTROLSEX), ICC_LISTVIEW_CLASSES | ICC_TREEVIEW_CLASSES};
  EXPECT_TRUE(InitCommonControlsEx(&views));
  HWND bar = CreateWindowExW(0, PROGRESS_CLASS, u"", WS_POPUP, 0, 26, 100, 10, nullptr, nullptr, nullptr, nullptr);
  EXPECT_NE(bar, nullptr);
  DestroyWindow(bar);

  const INITCOMMONCONTROLSEX wrong{sizeof(INITCOMMONCONTROLSEX) + 4, ICC_BAR_CLASSES};
  SetLastError(0);
  EXPECT_FALSE(InitCommonControlsEx(&wrong));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_FALSE(InitCommonControlsEx(nullptr));
}

}  // namespace
