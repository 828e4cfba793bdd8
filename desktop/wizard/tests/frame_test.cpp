// The frame headless, with test pages: its buttons and caption, Back, Next
// and Finish, Cancel against the close box, the page limit, the host's
// modal-window register and keyboard focus, the keys of subclassed
// controls, the colours and the flat buttons.
#include <filesystem>

#include "platform/resources.h"
#include "testing/image.h"
#include "wizard/resource_ids.h"
#include "wizard/resources.h"
#include "wizard_fixture.h"

namespace {

using namespace wizard;

// Test templates, added to the wizard's own module.
constexpr int kKeysPage = 30100;
constexpr int kSmallPage = 30101;
constexpr int kEdit = 3001, kPress = 3002, kList = 3003, kDisabledEdit = 3004, kRadioOne = 3005, kRadioTwo = 3006,
              kHiddenEdit = 3007, kLabel = 3008;

void AddTestTemplates() {
  static const bool added = [] {
    using platform::ui::DialogItem;
    platform::ui::DialogTemplate t;
    t.style = WS_CHILD | DS_CONTROL;
    t.exStyle = WS_EX_CONTROLPARENT;
    t.cx = 300;
    t.cy = 170;
    t.fontName = u"Arial";
    constexpr DWORD kShown = WS_CHILD | WS_VISIBLE;
    t.items = {
        DialogItem{u"STATIC", u"Label", kLabel, 10, 8, 80, 8, kShown},
        DialogItem{u"EDIT", u"alpha", kEdit, 10, 20, 100, 12, kShown | WS_TABSTOP | WS_BORDER},
        DialogItem{u"BUTTON", u"Press", kPress, 120, 20, 60, 14, kShown | WS_TABSTOP | BS_OWNERDRAW},
        DialogItem{u"COMBOBOX", u"", kList, 10, 40, 100, 60, kShown | CBS_DROPDOWNLIST},
        DialogItem{u"EDIT", u"off", kDisabledEdit, 120, 40, 60, 12, kShown | WS_TABSTOP | WS_DISABLED},
        DialogItem{u"BUTTON", u"One", kRadioOne, 10, 60, 60, 10, kShown | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON},
        DialogItem{u"BUTTON", u"Two", kRadioTwo, 10, 72, 60, 10, kShown | BS_AUTORADIOBUTTON},
        DialogItem{u"EDIT", u"hidden", kHiddenEdit, 120, 60, 60, 12, WS_CHILD | WS_TABSTOP},
        DialogItem{u"STATIC", u"", 0, 10, 90, 10, 8, kShown | WS_GROUP},
    };
    Resources().AddDialog(kKeysPage, t);
    platform::ui::DialogTemplate small;
    small.style = WS_CHILD | DS_CONTROL;
    small.cx = 200;
    small.cy = 100;
    small.fontName = u"Arial";
    small.items = {DialogItem{u"STATIC", u"A small page", 0, 10, 10, 100, 8, kShown}};
    Resources().AddDialog(kSmallPage, small);
    return true;
  }();
  (void)added;
}

// A page with a keyboard table over the test template.
class KeysPage : public TestPage {
 public:
  KeysPage(IUnknown* host, std::string title) : TestPage(host, kKeysPage, std::move(title)) {
    SetKeyTable({{kEdit, true, kKeyPlain},
                 {kPress, true, kKeyPlain},
                 {kList, false, kKeyPlain},
                 {kDisabledEdit, true, kKeyPlain},
                 {kRadioOne, true, kKeyPlain},
                 {kRadioTwo, false, kKeyPlain},
                 {kHiddenEdit, true, kKeyPlain}});
  }
};

class Frame : public WizardTest {
 protected:
  void SetUp() override {
    WizardTest::SetUp();
    AddTestTemplates();
  }
  // Runs the frame modally on the driver's thread; the test acts on it
  // while it is open and closes it.
  void Open(WizardFrame& frame) {
    A().run([&] { frame.RunModal(); });
    ASSERT_TRUE(A().topModal());
  }
  HWND Item(WizardFrame& frame, int id) { return GetDlgItem(frame.hwnd(), id); }
  std::u16string Caption(HWND hwnd) { return A().text(hwnd); }
  HWND Focus() {
    return A().read<HWND>([] { return GetFocus(); });
  }
};

TEST_F(Frame, OnePageShowsOkAndHidesBackAndTheLine) {
  TestPage page(Host(), kSmallPage, "Only Page");
  WizardFrame frame(Host(), "Swapkit", nullptr);
  ASSERT_EQ(frame.AddPage(&page), 1);
  Open(frame);
  EXPECT_EQ(A().text(Item(frame, IDC_WIZARD_NEXT)), u"OK");
  EXPECT_FALSE(A().visible(Item(frame, IDC_WIZARD_BACK)));
  EXPECT_FALSE(A().visible(Item(frame, IDC_WIZARD_BUTTON_LINE)));
  EXPECT_TRUE(A().visible(Item(frame, IDC_WIZARD_CANCEL)));
  EXPECT_EQ(Caption(frame.hwnd()), u"Swapkit - Only Page");
  EXPECT_EQ(page.record().shown, 1);
  const std::string picture = (dir_.path() / "frame_one_page.png").string();
  SavePicture(frame.hwnd(), picture);
  EXPECT_EQ(testing_image::CompareWithReference(picture, QARN_WIZARD_TEST_DATA "/frame_one_page.png"), "");
  // OK on the only page is Finish.
  A().command(frame.hwnd(), IDC_WIZARD_NEXT);
  EXPECT_FALSE(A().topModal());
  EXPECT_TRUE(frame.finished());
  EXPECT_EQ(page.record().leaving, std::vector<bool>{true});
}

TEST_F(Frame, CaptionJoinsTheTitlesOnlyWhenBothAreThere) {
  struct Case {
    const char* title;
    const char* page;
    std::u16string caption;
  } cases[] = {
      {"Swapkit", "Exchange Data with Device", u"Swapkit - Exchange Data with Device"},
      {"Swapkit", "", u"Swapkit"},
      {"", "Exchange Data with Device", u"Exchange Data with Device"},
      {"", "", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title + std::string("|") + c.page);
    TestPage first(Host(), kSmallPage, c.page), second(Host(), kSmallPage, "");
    WizardFrame frame(Host(), c.title, nullptr);
    frame.AddPage(&first);
    frame.AddPage(&second);
    Open(frame);
    EXPECT_EQ(Caption(frame.hwnd()), c.caption);
    A().command(frame.hwnd(), IDC_WIZARD_CANCEL);
  }
}

TEST_F(Frame, NextBackAndFinishWalkThePages) {
  TestPage one(Host(), kSmallPage, "One"), two(Host(), kKeysPage, "Two"), three(Host(), kSmallPage, "Three");
  WizardFrame frame(Host(), "Swapkit", nullptr);
  for (TestPage* p : {&one, &two, &three}) frame.AddPage(p);
  Open(frame);
  HWND back = Item(frame, IDC_WIZARD_BACK), next = Item(frame, IDC_WIZARD_NEXT);
  EXPECT_FALSE(A().enabled(back));
  EXPECT_EQ(A().text(next), u"&Next");
  EXPECT_TRUE(A().visible(one.hwnd()));
  A().command(frame.hwnd(), IDC_WIZARD_NEXT);
  EXPECT_FALSE(A().visible(one.hwnd()));
  EXPECT_TRUE(A().visible(two.hwnd()));
  EXPECT_TRUE(A().enabled(back));
  EXPECT_EQ(Caption(frame.hwnd()), u"Swapkit - Two");
  A().command(frame.hwnd(), IDC_WIZARD_NEXT);
  EXPECT_EQ(A().text(next), u"&Finish");
  A().command(frame.hwnd(), IDC_WIZARD_BACK);
  EXPECT_EQ(A().text(next), u"&Next");
  EXPECT_EQ(frame.currentIndex(), 2);
  A().command(frame.hwnd(), IDC_WIZARD_BACK);
  A().command(frame.hwnd(), IDC_WIZARD_BACK);  // not before the first page
  EXPECT_EQ(frame.currentIndex(), 1);
  for (int i = 0; i < 3; ++i) A().command(frame.hwnd(), IDC_WIZARD_NEXT);
  EXPECT_FALSE(A().topModal());
  EXPECT_TRUE(frame.finished());
  // Finish tells every page it is left, accepted.
  for (TestPage* p : {&one, &two, &three}) EXPECT_EQ(p->record().leaving, std::vector<bool>{true});
  EXPECT_EQ(one.record().shown, 2);
}

// Cancel tells every page and ends with 1; the dialog's own OK and Cancel
// (the close box) end at once and tell no page. Either way the frame is
// not finished.
TEST_F(Frame, CancelAgainstTheCloseBox) {
  struct Case {
    const char* name;
    std::function<void(HWND)> close;
    bool told;
  } cases[] = {
      {"Cancel", [this](HWND f) { A().command(f, IDC_WIZARD_CANCEL); }, true},
      {"the close box", [this](HWND f) { A().run([f] { SendMessageW(f, WM_CLOSE, 0, 0); }); }, false},
      {"the dialog's OK", [this](HWND f) { A().command(f, IDOK); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestPage one(Host(), kSmallPage, "One"), two(Host(), kSmallPage, "Two");
    WizardFrame frame(Host(), "Swapkit", nullptr);
    frame.AddPage(&one);
    frame.AddPage(&two);
    int result = -2;
    A().run([&] { result = frame.RunModal(); });
    A().command(frame.hwnd(), IDC_WIZARD_NEXT);
    c.close(frame.hwnd());
    EXPECT_FALSE(A().topModal());
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(frame.finished());
    const std::vector<bool> told = c.told ? std::vector<bool>{false} : std::vector<bool>{};
    EXPECT_EQ(one.record().leaving, told);
    EXPECT_EQ(two.record().leaving, told);
  }
}

TEST_F(Frame, TwentyPagesAtMost) {
  std::vector<std::unique_ptr<TestPage>> pages;
  WizardFrame frame(Host(), "Swapkit", nullptr);
  for (int i = 1; i <= 21; ++i) {
    pages.push_back(std::make_unique<TestPage>(Host(), kSmallPage, std::to_string(i)));
    EXPECT_EQ(frame.AddPage(pages.back().get()), i <= 20 ? i : 0);
  }
  EXPECT_EQ(frame.pageCount(), 20);
  EXPECT_EQ(pages.back()->frame(), nullptr);
}

// The register is asked when the frame runs, told the frame's window when it
// opens and given its value back when it closes, only when that was not
// null; the wizard around it does the same once more.
TEST_F(Frame, ModalWindowRegister) {
  const HWND kept = reinterpret_cast<HWND>(std::uintptr_t{0x4242});
  for (HWND start : {kept, static_cast<HWND>(nullptr)}) {
    SCOPED_TRACE(start ? "a window registered" : "none registered");
    S().SetModalWindow(start);
    F().ClearLog();
    HWND frameWindow = nullptr;
    TestWizard wizard(Host(), "Swapkit", nullptr);
    A().run([&] { wizard.Run(); });
    frameWindow = wizard.hwnd();
    A().command(frameWindow, IDC_WIZARD_CANCEL);
    const std::string s = host::WindowLogText(start), f = host::WindowLogText(frameWindow);
    std::vector<std::string> expected = {"ModalWindow_Operate(2, " + s + ") = 0",
                                         "ModalWindow_Operate(2, " + s + ") = 0",
                                         "ModalWindow_Operate(1, " + f + ") = 0"};
    if (start) {
      expected.push_back("ModalWindow_Operate(1, " + s + ") = 0");
      expected.push_back("ModalWindow_Operate(1, " + s + ") = 0");
    }
    EXPECT_EQ(Logged("ModalWindow"), expected);
  }
  // Without the register nothing is asked and the frame runs as before.
  F().Withhold(host::kServicesComponentCookie, IID_IVantrel_ModalWindow);
  F().ClearLog();
  TestWizard wizard(Host(), "Swapkit", nullptr);
  A().run([&] { wizard.Run(); });
  A().command(wizard.hwnd(), IDC_WIZARD_CANCEL);
  EXPECT_TRUE(Logged("ModalWindow").empty());
}

// Tab and Shift+Tab walk the page's table (tab stops that are shown and
// enabled), an edit reached all selected; past either end they go on in
// the frame's buttons and from them back into the page. The focus never
// goes to the host, whose windows the modal wizard has disabled, even when
// the host offers its keyboard-focus interface; Ctrl+Tab does nothing.
TEST_F(Frame, TabWalksThePageAndTheButtonsAndStaysInTheWizard) {
  KeysPage page(Host(), "Keys");
  WizardFrame frame(Host(), "Swapkit", nullptr);
  frame.AddPage(&page);
  Open(frame);
  auto control = [&](int id) { return GetDlgItem(page.hwnd(), id); };
  EXPECT_EQ(Focus(), control(kEdit)) << "the page's first control when it is shown";
  F().ClearLog();
  A().key(VK_TAB);
  EXPECT_EQ(Focus(), control(kPress));
  A().key(VK_TAB);  // past the list (no tab stop) and the disabled edit
  EXPECT_EQ(Focus(), control(kRadioOne));
  A().key(VK_TAB);  // the rest is no tab stop or hidden; Back is hidden on the only page
  EXPECT_EQ(Focus(), Item(frame, IDC_WIZARD_NEXT));
  A().key(VK_TAB);
  EXPECT_EQ(Focus(), Item(frame, IDC_WIZARD_CANCEL));
  A().run([&] { SendMessageW(control(kEdit), EM_SETSEL, static_cast<WPARAM>(-1), 0); });
  A().key(VK_TAB);  // round into the page, its edit all selected
  EXPECT_EQ(Focus(), control(kEdit));
  DWORD start = 1, end = 0;
  A().run([&] {
    SendMessageW(control(kEdit), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  });
  EXPECT_EQ(start, 0u);
  EXPECT_EQ(end, 5u);
  A().key(VK_TAB, ui::test::App::kShift);  // backwards out of the page: the last button
  EXPECT_EQ(Focus(), Item(frame, IDC_WIZARD_CANCEL));
  A().key(VK_TAB, ui::test::App::kShift);
  A().key(VK_TAB, ui::test::App::kShift);  // past Next: the page's last control
  EXPECT_EQ(Focus(), control(kRadioOne));
  A().key(VK_TAB, ui::test::App::kCtrl);
  A().key(VK_TAB, ui::test::App::kCtrl | ui::test::App::kShift);
  EXPECT_EQ(Focus(), control(kRadioOne));
  EXPECT_TRUE(Logged("KeyboardFocus").empty());
  EXPECT_EQ(A().text(control(kEdit)), u"alpha");  // no Tab character typed
  A().command(frame.hwnd(), IDC_WIZARD_CANCEL);
}

// A page without a control Tab can reach: the walk goes round the frame's
// buttons alone.
TEST_F(Frame, WithoutPageControlsTabGoesRoundTheButtons) {
  TestPage page(Host(), kSmallPage, "Only Page");
  WizardFrame frame(Host(), "Swapkit", nullptr);
  frame.AddPage(&page);
  Open(frame);
  EXPECT_EQ(Focus(), Item(frame, IDC_WIZARD_NEXT)) << "Next, when the page has nothing to focus";
  A().key(VK_TAB);
  EXPECT_EQ(Focus(), Item(frame, IDC_WIZARD_CANCEL));
  A().key(VK_TAB);
  EXPECT_EQ(Focus(), Item(frame, IDC_WIZARD_NEXT));
  A().key(VK_TAB, ui::test::App::kShift);
  EXPECT_EQ(Focus(), Item(frame, IDC_WIZARD_CANCEL));
  A().command(frame.hwnd(), IDC_WIZARD_CANCEL);
}

// Enter and Escape in a subclassed edit neither press a button nor close
// the wizard; Down on the first radio button of a group clicks the next.
TEST_F(Frame, SubclassedControlsKeepTheirKeys) {
  KeysPage page(Host(), "Keys");
  TestPage other(Host(), kSmallPage, "Other");
  WizardFrame frame(Host(), "Swapkit", nullptr);
  frame.AddPage(&page);
  frame.AddPage(&other);
  Open(frame);
  HWND edit = GetDlgItem(page.hwnd(), kEdit);
  A().run([&] { SetFocus(edit); });
  A().key(VK_RETURN);
  A().key(VK_ESCAPE);
  ASSERT_TRUE(A().topModal());
  EXPECT_EQ(frame.currentIndex(), 1);
  EXPECT_EQ(A().text(edit), u"alpha");
  EXPECT_TRUE(page.record().leaving.empty());
  // The same keys on the frame's own button do nothing either.
  A().run([&] { SetFocus(Item(frame, IDC_WIZARD_NEXT)); });
  A().key(VK_RETURN);
  A().key(VK_ESCAPE);
  ASSERT_TRUE(A().topModal());
  EXPECT_EQ(frame.currentIndex(), 1);

  HWND one = GetDlgItem(page.hwnd(), kRadioOne), two = GetDlgItem(page.hwnd(), kRadioTwo);
  A().run([&] { SetFocus(one); });
  A().key(VK_DOWN);
  EXPECT_EQ(Focus(), two);
  EXPECT_EQ(A().read<LRESULT>([&] { return SendMessageW(two, BM_GETCHECK, 0, 0); }), BST_CHECKED);
  A().command(frame.hwnd(), IDC_WIZARD_CANCEL);
}

}  // namespace
