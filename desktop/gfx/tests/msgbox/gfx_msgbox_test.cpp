// The library's message box: the system's box with no owner, the default
// caption and one OK button.
#include <gtest/gtest.h>

#include "platform/ui.h"
#include "ui/test_app.h"
#include "ztgfx/gfx.h"

namespace {

TEST(GfxMsgBox, ShowsTheTextInAPlainBox) {
  ui::test::App app;
  static char text[] = "Cannot draw: \xE9t\xE9";  // 8-bit text, widened byte by byte
  app.run([] { gfxMsgBox(text); });
  auto top = app.topModal();
  ASSERT_TRUE(top);
  EXPECT_TRUE(top->messageBox);
  EXPECT_EQ(top->caption, u"Error");
  EXPECT_EQ(top->text, u"Cannot draw: \u00E9t\u00E9");
  app.answer(IDOK);
  EXPECT_FALSE(app.topModal());
}

}  // namespace
