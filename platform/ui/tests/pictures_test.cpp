// Reference pictures of the screen: a message box of each icon kind and a
// toy dialog. After a deliberate change of the drawing, run with
// QARN_UPDATE_IMAGES=1, look at the new pictures, then commit them.
#include <gtest/gtest.h>

#include "platform/resources.h"
#include "platform/ui.h"
#include "platform/ui_screen.h"
#include "testing/image.h"
#include "testing/tempdir.h"
#include "ui/test_app.h"

namespace {

// Draws message boxes and a dialog over a plain main window and compares screenshots of them with
// stored pictures. Each test starts an app that builds the window through MakeMain, then opens a
// modal window inside run. That call comes back while the modal window is still up, so Compare can
// capture it. Only afterwards is the window closed, by answer or by a tap.
HWND g_main = nullptr;

void MakeMain() {
  WNDCLASSW wc{};
  wc.lpfnWndProc = &DefWindowProcW;
  wc.lpszClassName = u"PictureMain";
  wc.hbrBackground = CreateSolidBrush(RGB(200, 220, 200));
  // Registered already by an earlier test of this program: that class keeps
  // its own brush, and this one would be lost.
  if (!RegisterClassW(&wc)) DeleteObject(wc.hbrBackground);
  g_main = CreateWindowExW(0, u"PictureMain", u"Pictures", WS_VISIBLE, 0, 26, 240, 268, nullptr, nullptr, nullptr,
                           nullptr);
}

// A failed ASSERT here leaves only this function, so the calling test still goes on to close its
// modal window. An empty string from the comparison means a match; any other text appears in the
// failure.
void Compare(ui::test::App& app, const char* name) {
  testing_support::TempDir dir;
  const std::string actual = (dir.path() / name).string();
  ASSERT_TRUE(app.screenshot(actual));
  EXPECT_EQ(testing_image::CompareWithReference(actual, std::string(QARN_UI_TEST_DATA "/") + name), "");
}

struct BoxCase {
  const char* file;
  UINT type;
  const char16_t* text;
  const char16_t* caption;
  // Id of the button that closes the box; it must be one that type puts there, such as IDNO for
  // MB_YESNO.
  int answer;
};

class MessageBoxPictures : public ::testing::TestWithParam<BoxCase> {};

TEST_P(MessageBoxPictures, MatchTheReference) {
  ui::test::App app(&MakeMain);
  BoxCase c = GetParam();
  app.run([c] { MessageBoxW(g_main, c.text, c.caption, c.type); });
  Compare(app, c.file);
  app.answer(c.answer, c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, MessageBoxPictures,
    ::testing::Values(
        BoxCase{"msgbox_error.png", MB_OK | MB_ICONHAND,
                u"Can not open the map database. The file may be damaged or from a newer version.", nullptr, IDOK},
        BoxCase{"msgbox_question.png", MB_YESNO | MB_ICONQUESTION, u"Delete the route?", u"Routes", IDNO},
        BoxCase{"msgbox_warning.png", MB_OKCANCEL | MB_ICONEXCLAMATION, u"Memory is low.", u"QarnHH", IDCANCEL},
        BoxCase{"msgbox_info.png", MB_OK | MB_ICONASTERISK, u"Done.", u"Find", IDOK}));

TEST(DialogPictures, AToyDialogMatchesTheReference) {
  static platform::ui::ResourceModule module("pictures");
  platform::ui::DialogTemplate t;
  t.style = WS_POPUP | WS_VISIBLE;
  // Dialog units, not pixels. The texts span 4 to 133 of 137, and the buttons 20 to 60 and 77 to
  // 117, so the margins are equal on both sides.
  t.cx = 137;
  t.cy = 130;
  t.caption = u"Toy";
  t.items = {
      {u"STATIC", u"A toy dialog: static text in the dialog font, wrapped where the line ends.", 10, 4, 4, 129, 24,
       WS_CHILD | WS_VISIBLE},
      {u"STATIC", u"Centred", 11, 4, 32, 129, 10, WS_CHILD | WS_VISIBLE | SS_CENTER},
      {u"BUTTON", u"OK", IDOK, 20, 100, 40, 14, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
      {u"BUTTON", u"Cancel", IDCANCEL, 77, 100, 40, 14, WS_CHILD | WS_VISIBLE | WS_TABSTOP},
  };
  module.AddDialog(200, t);
  platform::ui::RegisterModule(&module);
  ui::test::App app(&MakeMain);
  // Static, like module, so the captureless lambdas below can use it.
  static INT_PTR result = 0;
  app.run([] {
    result = DialogBoxParamW(module.instance(), MAKEINTRESOURCE(200), g_main,
                             [](HWND h, UINT m, WPARAM w, LPARAM) -> BOOL {
                               if (m == WM_COMMAND) {
                                 // The low word is the control's id, so tapping OK makes
                                 // DialogBoxParamW return IDOK.
                                 EndDialog(h, LOWORD(w));
                                 return TRUE;
                               }
                               return m == WM_INITDIALOG;
                             },
                             0);
  });
  Compare(app, "toy_dialog.png");
  // The default button, tapped.
  HWND ok = GetDlgItem(app.topModal()->hwnd, IDOK);
  RECT r;
  GetWindowRect(ok, &r);
  // Three pixels inside the button's corner, in screen coordinates as GetWindowRect gives them.
  app.tap(r.left + 3, r.top + 3);
  EXPECT_EQ(result, IDOK);
}

}  // namespace
