// The program's own message boxes met by the export component in the
// program: with ShowMag12RouteOnlyMsg set, Save on the export page asks the
// routing note in the program's box with a check box, which the driver
// ticks and answers; the component then clears the setting.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "desktop_program.h"
#include "hostapp/hostapp.h"
#include "hostapp/message_boxes.h"

namespace {

using namespace hostapp_test;

// Gives 98 when the key does not open and leaves 99 when the value is not read, so neither failure
// can pass for the 0 the test waits for.
DWORD ReadNumber(const char* name) {
  HKEY key = nullptr;
  DWORD value = 99, size = sizeof value, type = 0;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kComponentKey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return 98;
  RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
  RegCloseKey(key);
  return value;
}

class ProgramBoxes : public DesktopProgram {
 protected:
  void MoreSettings() override { ASSERT_TRUE(SetComponentNumber("ShowMag12RouteOnlyMsg", 1)); }
  bool LogHas(const std::string& line) {
    // The log is copied on the program's thread and searched here; a line has to match in full.
    const auto log = app_->read<std::vector<std::string>>([] { return hostapp::Running()->Framework().log(); });
    return std::find(log.begin(), log.end(), line) != log.end();
  }
};

TEST_F(ProgramBoxes, TheRoutingNoteIsAProgramBoxWithItsCheck) {
  // Tab 0 is the Layers tab; the export component's tab comes after it.
  app_->run([] { hostapp::Running()->ChooseTab(1); });
  HWND control = app_->read<HWND>([] { return hostapp::Running()->TabWindow(1); });
  // The tab's window is the control, and the page that takes the Save command is its first child.
  HWND page = app_->read<HWND>([control] { return GetWindow(control, GW_CHILD); });
  ASSERT_NE(page, nullptr);
  app_->command(page, 254);  // Save
  // The command comes back while the box is still open, which lets the test look at it and answer
  // it.
  const auto box = app_->topModal();
  ASSERT_TRUE(box.has_value()) << "the note is shown";
  EXPECT_FALSE(box->messageBox) << "the program's own box, for its check box";
  EXPECT_EQ(box->caption, u"Handheld Export");
  HWND frame = app_->read<HWND>([] { return hostapp::Running()->Frame(); });
  EXPECT_EQ(app_->read<HWND>([hwnd = box->hwnd] { return GetParent(hwnd); }), frame) << "over the frame";
  if (const char* dir = std::getenv("QARN_HOSTAPP_SHOTS")) {
    EXPECT_TRUE(app_->screenshot(std::string(dir) + "/program-check-box.png"));
  }
  // The tick has to go in before the answer, which closes the box.
  app_->run([hwnd = box->hwnd] { SendDlgItemMessageW(hwnd, hostapp::kBoxCheck, BM_SETCHECK, BST_CHECKED, 0); });
  app_->answer(IDOK, u"Handheld Export");
  EXPECT_FALSE(app_->topModal().has_value());
  // The 0 after the style 64 is the check state passed in, 1 is IDOK, and -1 is VARIANT_TRUE, the
  // state handed back.
  EXPECT_TRUE(LogHas("MessageBoxWithCheck(\"Continuous map coverage at zoom level 12-0 is required for street routing "
                     "on the handheld device.\", \"Handheld Export\", \"Do not show this message again.\", 64, 0) = 1 "
                     "checked -1"));
  EXPECT_EQ(ReadNumber("ShowMag12RouteOnlyMsg"), 0u) << "a ticked box clears the note";
}

}  // namespace
