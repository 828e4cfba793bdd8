// Return and Escape in dialogs, as the user meets them: Return presses the
// default push button, and a combo box's open list takes either key for
// itself; a window that comes up over the dialog takes the open list away
// with the dialog's focus.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/resources.h"
#include "platform/ui.h"
#include "platform/ui_screen.h"
#include "ui/test_app.h"

namespace {

constexpr int kPickDialog = 300;
constexpr int kWhereDialog = 301;
constexpr int kCombo = 20;
constexpr int kWhere = 21;
constexpr int kSearch = 22;

std::vector<std::string> g_heard;  // what the pick dialog was told
HWND g_pick = nullptr;
INT_PTR g_result = 0;

// A pick dialog in the shape of the program's settings dialogs: a drop-down
// list at the top (the dialog sits at 0, 26, so the box is 18..158 across
// and 46..66 down, its open list 66..116), a button below the list that
// opens a second dialog, the default button Search, OK and Cancel.
platform::ui::ResourceModule& Module() {
  static auto* module = [] {
    auto* m = new platform::ui::ResourceModule("dropdown-test");
    platform::ui::DialogTemplate pick;
    pick.style = WS_POPUP | WS_VISIBLE;
    pick.cx = 137;
    pick.cy = 130;
    pick.caption = u"Pick";
    pick.items = {
        {u"COMBOBOX", u"", kCombo, 10, 10, 80, 60, WS_CHILD | WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST},
        {u"BUTTON", u"Where...", kWhere, 10, 60, 60, 14, WS_CHILD | WS_VISIBLE | WS_TABSTOP},
        {u"BUTTON", u"Search", kSearch, 77, 60, 50, 14, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
        {u"BUTTON", u"OK", IDOK, 20, 100, 40, 14, WS_CHILD | WS_VISIBLE | WS_TABSTOP},
        {u"BUTTON", u"Cancel", IDCANCEL, 77, 100, 40, 14, WS_CHILD | WS_VISIBLE | WS_TABSTOP},
    };
    m->AddDialog(kPickDialog, pick);
    // Smaller than the list's reach, so a list left open would show beside it.
    platform::ui::DialogTemplate where;
    where.style = WS_POPUP | WS_VISIBLE;
    where.x = 60;
    where.y = 40;
    where.cx = 70;
    where.cy = 50;
    where.caption = u"Where";
    where.items = {{u"BUTTON", u"OK", IDOK, 15, 20, 40, 14, WS_CHILD | WS_VISIBLE | WS_TABSTOP}};
    m->AddDialog(kWhereDialog, where);
    platform::ui::RegisterModule(m);
    return m;
  }();
  return *module;
}

BOOL WhereProc(HWND h, UINT m, WPARAM w, LPARAM) {
  if (m == WM_COMMAND) {
    g_heard.push_back("where " + std::to_string(LOWORD(w)));
    EndDialog(h, LOWORD(w));
    return TRUE;
  }
  return m == WM_INITDIALOG;
}

BOOL PickProc(HWND h, UINT m, WPARAM w, LPARAM) {
  if (m == WM_INITDIALOG) {
    g_pick = h;
    for (const char16_t* t : {u"North", u"East", u"West"}) {
      SendDlgItemMessageW(h, kCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
    }
    SendDlgItemMessageW(h, kCombo, CB_SETCURSEL, 1, 0);
    return TRUE;
  }
  if (m == WM_COMMAND) {
    g_heard.push_back("command " + std::to_string(LOWORD(w)) + " " + std::to_string(HIWORD(w)));
    if (LOWORD(w) == kWhere) {
      DialogBoxParamW(Module().instance(), MAKEINTRESOURCE(kWhereDialog), h, &WhereProc, 0);
    } else if (LOWORD(w) == IDOK || LOWORD(w) == IDCANCEL) {
      EndDialog(h, LOWORD(w));
    }
    return TRUE;
  }
  return FALSE;
}

class DialogKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    g_heard.clear();
    g_pick = nullptr;
    g_result = 0;
    Module();
    app.run([] { g_result = DialogBoxParamW(Module().instance(), MAKEINTRESOURCE(kPickDialog), nullptr, &PickProc, 0); });
    ASSERT_NE(g_pick, nullptr);
    combo = app.read<HWND>([] { return GetDlgItem(g_pick, kCombo); });
  }
  bool Dropped() {
    return app.read<LRESULT>([this] { return SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0); }) != FALSE;
  }
  std::u16string TopCaption() {
    auto top = app.topModal();
    return top ? top->caption : u"";
  }

  ui::test::App app;
  HWND combo = nullptr;
};

// Escape and Return close an open list only; the dialog stays with its
// old selection and hears nothing.
TEST_F(DialogKeys, EscapeOrReturnClosesTheOpenListOnlyAndThenTheDialog) {
  for (int key : {VK_ESCAPE, VK_RETURN}) {
    app.tap(60, 56);
    ASSERT_TRUE(Dropped()) << key;
    app.key(key);
    EXPECT_FALSE(Dropped()) << key;
    ASSERT_EQ(TopCaption(), u"Pick") << key;
    EXPECT_EQ(app.selection(combo), 1) << key;
    EXPECT_TRUE(g_heard.empty()) << key;
  }
  // With the list closed, Escape cancels the dialog as before.
  app.key(VK_ESCAPE);
  EXPECT_FALSE(app.topModal().has_value());
  EXPECT_EQ(g_result, IDCANCEL);
}

TEST_F(DialogKeys, ADialogComingUpOverTheOpenListClosesIt) {
  app.tap(60, 56);
  ASSERT_TRUE(Dropped());
  app.tap(40, 160);  // "Where...", below the open list
  ASSERT_EQ(TopCaption(), u"Where");
  EXPECT_FALSE(Dropped());
  EXPECT_EQ(app.read<HWND>([] { return GetWindow(g_pick, GW_CHILD); }), combo)
      << "no list window is left on top of the pick dialog's controls";
  app.answer(IDOK, u"Where");
  EXPECT_FALSE(Dropped());
  EXPECT_EQ(app.selection(combo), 1);
  app.answer(IDCANCEL, u"Pick");
}

// A tap outside the open list and its box closes the list and goes on to
// what it landed on; a tap on a row still chooses it, and one on the box
// closes the list as before.
TEST_F(DialogKeys, ATapOutsideTheOpenListClosesIt) {
  struct Case {
    const char* where;
    int x, y;
    int selection;
    std::vector<std::string> heard;
  } cases[] = {
      {"an empty part of the dialog", 60, 210, 1, {}},
      {"the Search button", 170, 160, 1, {"command 22 0"}},
      {"the box", 60, 56, 1, {}},
      {"the list's last row", 60, 107, 2, {"command 20 1"}},
  };
  for (const Case& c : cases) {
    app.run([] { SendDlgItemMessageW(g_pick, kCombo, CB_SETCURSEL, 1, 0); });
    g_heard.clear();
    app.tap(60, 56);
    ASSERT_TRUE(Dropped()) << c.where;
    app.tap(c.x, c.y);
    EXPECT_FALSE(Dropped()) << c.where;
    EXPECT_EQ(app.selection(combo), c.selection) << c.where;
    EXPECT_EQ(g_heard, c.heard) << c.where;
    ASSERT_EQ(TopCaption(), u"Pick") << c.where;
  }
  app.answer(IDCANCEL, u"Pick");
}

// A dialog coming back from a window above it gives the focus back to the
// control that had it (not to its first tab stop, the combo box), so keys
// go on where the user was.
TEST_F(DialogKeys, TheFocusComesBackToTheControlThatHadIt) {
  const auto focusOn = [this](int id) {
    return app.read<bool>([id] { return GetFocus() == GetDlgItem(g_pick, id); });
  };
  app.run([] { SetFocus(GetDlgItem(g_pick, IDOK)); });
  app.tap(40, 160);  // "Where..."
  ASSERT_EQ(TopCaption(), u"Where");
  app.answer(IDOK, u"Where");
  EXPECT_TRUE(focusOn(IDOK));
  app.run([] { MessageBoxW(g_pick, u"Sure?", u"Pick", MB_OKCANCEL); });
  app.answer(IDOK, u"Sure?");
  EXPECT_TRUE(focusOn(IDOK));
  // A control that can no longer take it leaves the focus to the first.
  app.tap(40, 160);
  app.run([] { EnableWindow(GetDlgItem(g_pick, IDOK), FALSE); });
  app.answer(IDOK, u"Where");
  EXPECT_TRUE(focusOn(kCombo));
  app.answer(IDCANCEL, u"Pick");
}

// Return sends the default push button's command (the dialog stays for
// Search), nothing while that button is disabled, and IDOK in a dialog
// without one.
TEST_F(DialogKeys, ReturnPressesTheDefaultButton) {
  app.key(VK_RETURN);
  EXPECT_EQ(g_heard, std::vector<std::string>{"command 22 0"});
  ASSERT_EQ(TopCaption(), u"Pick");
  app.run([] { EnableWindow(GetDlgItem(g_pick, kSearch), FALSE); });
  g_heard.clear();
  app.key(VK_RETURN);
  EXPECT_TRUE(g_heard.empty());
  app.tap(40, 160);  // "Where...": its only button is a plain OK
  g_heard.clear();
  app.key(VK_RETURN);
  EXPECT_EQ(g_heard, std::vector<std::string>{"where 1"});
  EXPECT_EQ(TopCaption(), u"Pick");
  app.answer(IDCANCEL, u"Pick");
}

// A message box's Return is its default button, the second one with
// MB_DEFBUTTON2.
TEST(MessageBoxKeys, ReturnAnswersTheDefaultButton) {
  struct Case {
    UINT type;
    int want;
  } cases[] = {
      {MB_OK, IDOK},
      {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
      {MB_YESNO, IDYES},
      {MB_YESNO | MB_DEFBUTTON2, IDNO},
  };
  for (const Case& c : cases) {
    ui::test::App app;
    static int result = 0;
    result = 0;
    const UINT type = c.type;
    app.run([type] { result = MessageBoxW(nullptr, u"Go on?", u"Keys", type); });
    app.key(VK_RETURN);
    EXPECT_FALSE(app.topModal().has_value()) << c.type;
    EXPECT_EQ(result, c.want) << c.type;
  }
}

}  // namespace
