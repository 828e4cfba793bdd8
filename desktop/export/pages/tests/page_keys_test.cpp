/*
 * Passes key presses straight to PageKeys::KeyDown over real child windows and checks where the
 * focus went, what the fake host was asked and whether the key was consumed. TestPage overrides
 * the page's hooks and records their calls, while the fixture builds the parent window, its edit
 * boxes and, on request, a fake framework. The children have to exist before the page subclasses
 * them, and the fixture drops the page before the windows and the framework it points to.
 */
#include "export/pages/page_keys.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fake_framework.h"

namespace {

using fake::FakeFramework;

// A page with recorded hooks, over a plain parent window with edit boxes.
class TestPage : public PageKeys {
 public:
  using PageKeys::PageKeys;
  // Null plays the page without a host, which the "no host" rows of TabTable use.
  IUnknown* GetFramework() override { return framework != nullptr ? framework->Unknown() : nullptr; }
  void OnControlFocused(HWND c) override { focused.push_back(c); }
  // With true the page keeps the key and the host gets no call; the default false lets a leaving
  // Tab go on to the host.
  bool OnLeave(bool backward) override {
    leaves.push_back(backward);
    return keepOnLeave;
  }
  FakeFramework* framework = nullptr;
  std::vector<HWND> focused;
  std::vector<bool> leaves;
  bool keepOnLeave = false;
};

class PageKeysTest : public ::testing::Test {
 protected:
  // The page goes first: it has subclassed the dialog's children and holds a plain pointer to the
  // framework. TabTable also calls this by hand, so the null checks matter when gtest calls it
  // again.
  void TearDown() override {
    page_.reset();
    if (dialog_ != nullptr) DestroyWindow(dialog_);
    if (framework_ != nullptr) framework_->Release();
  }
  // `count` edit boxes with tab stops, plus a label without one.
  void Make(int count, PageKeys::Base base, bool withFramework) {
    dialog_ = CreateWindowExW(WS_EX_CONTROLPARENT, u"STATIC", u"page", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr,
                              nullptr, nullptr, nullptr);
    // Has no WS_TABSTOP, so index 0 of controls_ must still count as the page's first control.
    CreateWindowExW(0, u"STATIC", u"label", WS_CHILD | WS_VISIBLE, 0, 0, 20, 10, dialog_, nullptr, nullptr, nullptr);
    for (int i = 0; i < count; ++i)
      controls_.push_back(CreateWindowExW(0, u"EDIT", u"text", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 12 * (i + 1), 50,
                                          10, dialog_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(100 + i)),
                                          nullptr, nullptr));
    page_ = std::make_unique<TestPage>(base);
    if (withFramework) {
      // These flags give a framework that takes the focus but has no scheme items. The fixture
      // owns the reference and the page just borrows the pointer.
      framework_ = FakeFramework::Make(false, true);
      page_->framework = framework_;
    }
    page_->SubclassChildren(dialog_);
  }
  // Without a framework this is an empty list, so the rows without a host can expect {} as well.
  std::vector<std::string> HostCalls() const {
    return framework_ != nullptr ? framework_->calls : std::vector<std::string>{};
  }

  HWND dialog_ = nullptr;
  std::vector<HWND> controls_;
  std::unique_ptr<TestPage> page_;
  FakeFramework* framework_ = nullptr;
};

// Tab and Ctrl+Tab from the first, a middle, the last and a single
// control, with and without the host's framework.
TEST_F(PageKeysTest, TabTable) {
  // One recorded call is four numbers in a string. The first two tell the directions apart; the
  // last two are -1 in all four.
  const std::string kFwd = "0 0 -1 -1";     // forward, leaving the tab area
  const std::string kBack = "-1 0 -1 -1";   // back to the tab strip
  const std::string kTabFwd = "0 -1 -1 -1";  // next tab
  const std::string kTabBack = "-1 -1 -1 -1";
  struct Case {
    const char* name;
    PageKeys::Base base;
    int count, at;
    bool shift, ctrl, framework;
    int focusAfter;  // index of the control, -1 unchanged
    std::vector<std::string> calls;
    bool consumed;
  };
  const auto P = PageKeys::Base::Page;
  const auto C = PageKeys::Base::Composite;
  // Consumed does not mean that the host was called. A single control calls the host and still
  // returns false, while Tab on the last control without a host returns true with no call.
  // Ctrl+Tab without a host moves like a plain Tab, here from 1 to 2.
  const Case cases[] = {
      {"tab first", P, 3, 0, false, false, true, 1, {}, true},
      {"tab middle", P, 3, 1, false, false, true, 2, {}, true},
      {"tab last", P, 3, 2, false, false, true, -1, {kFwd}, true},
      {"tab last, no host", P, 3, 2, false, false, false, -1, {}, true},
      {"shift-tab first", P, 3, 0, true, false, true, -1, {kBack}, true},
      {"shift-tab first, no host", P, 3, 0, true, false, false, -1, {}, false},
      {"shift-tab middle", P, 3, 1, true, false, true, 0, {}, true},
      {"shift-tab last", P, 3, 2, true, false, true, 1, {}, true},
      {"tab single", P, 1, 0, false, false, true, -1, {kFwd}, false},
      {"shift-tab single", P, 1, 0, true, false, true, -1, {kBack}, false},
      {"ctrl-tab", P, 3, 1, false, true, true, -1, {kTabFwd}, true},
      {"ctrl-shift-tab", P, 3, 0, true, true, true, -1, {kTabBack}, true},
      {"ctrl-tab, no host", P, 3, 1, false, true, false, 2, {}, true},
      {"composite shift-tab first", C, 3, 0, true, false, false, -1, {}, true},
      {"composite tab last", C, 3, 2, false, false, true, -1, {kFwd}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Make(c.count, c.base, c.framework);
    SetFocus(controls_[c.at]);
    EXPECT_EQ(page_->KeyDown(controls_[c.at], VK_TAB, c.shift, c.ctrl), c.consumed);
    // The fake host records the call without moving the focus, so after a leaving Tab the focus is
    // still on the starting control.
    EXPECT_EQ(GetFocus(), controls_[c.focusAfter >= 0 ? c.focusAfter : c.at]);
    EXPECT_EQ(HostCalls(), c.calls);
    if (c.focusAfter >= 0) {
      EXPECT_EQ(page_->focused, std::vector<HWND>{controls_[c.focusAfter]});
    }
    // Make runs again for the next case, so this one is taken down here. Make appends to
    // controls_, so without the clear index 0 would be a destroyed window. The nulls keep the
    // final TearDown from destroying or releasing twice, and keep HostCalls off a released
    // framework.
    TearDown();
    controls_.clear();
    dialog_ = nullptr;
    framework_ = nullptr;
  }
}

TEST_F(PageKeysTest, HiddenAndDisabledControlsAreSkipped) {
  Make(4, PageKeys::Base::Page, true);
  EnableWindow(controls_[0], FALSE);
  ShowWindow(controls_[3], SW_HIDE);
  // Of indexes 0 to 3, 0 is disabled and 3 hidden, which leaves 1 as the first and 2 as the last.
  EXPECT_EQ(page_->FirstControl(), controls_[1]);
  EXPECT_EQ(page_->LastControl(), controls_[2]);
  // Tab on the new last control leaves the page.
  SetFocus(controls_[2]);
  EXPECT_TRUE(page_->KeyDown(controls_[2], VK_TAB, false, false));
  EXPECT_EQ(HostCalls(), std::vector<std::string>{"0 0 -1 -1"});
}

TEST_F(PageKeysTest, CompositeAsksOnLeaveBeforeLeaving) {
  Make(2, PageKeys::Base::Composite, true);
  page_->keepOnLeave = true;
  SetFocus(controls_[1]);
  EXPECT_TRUE(page_->KeyDown(controls_[1], VK_TAB, false, false));
  // One element holding false: OnLeave was asked once, for a forward move.
  EXPECT_EQ(page_->leaves, std::vector<bool>{false});
  EXPECT_TRUE(HostCalls().empty());
}

// Enter and Escape typed into an edit box: no character, and the key is
// the page's.
TEST_F(PageKeysTest, EnterAndEscapeGiveNoCharacter) {
  Make(1, PageKeys::Base::Page, false);
  SetWindowTextW(controls_[0], u"");
  // Make fills the box with "text", hence the clearing above. Of the four characters sent, the
  // subclassed box may let only 'a' through.
  for (WPARAM ch : {WPARAM{'\r'}, WPARAM{0x1B}, WPARAM{'\t'}, WPARAM{'a'}})
    SendMessageW(controls_[0], WM_CHAR, ch, 0);
  WCHAR text[16] = {};
  GetWindowTextW(controls_[0], text, 16);
  EXPECT_EQ(std::u16string(text), u"a");
  EXPECT_TRUE(page_->KeyDown(controls_[0], VK_RETURN, false, false));
  EXPECT_TRUE(page_->KeyDown(controls_[0], VK_ESCAPE, false, false));
  // DLGC_WANTALLKEYS makes the dialog manager leave keys such as Enter and Escape to the control,
  // so that they reach the page.
  EXPECT_NE(SendMessageW(controls_[0], WM_GETDLGCODE, 0, 0) & DLGC_WANTALLKEYS, 0);
}

TEST_F(PageKeysTest, DownClicksThroughARadioGroup) {
  dialog_ = CreateWindowExW(WS_EX_CONTROLPARENT, u"STATIC", u"page", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr,
                            nullptr, nullptr, nullptr);
  // Only the first button adds WS_GROUP and WS_TABSTOP, so both belong to one group and the second
  // is reached by arrow key, not by Tab.
  const DWORD radio = WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON;
  HWND a = CreateWindowExW(0, u"BUTTON", u"a", radio | WS_GROUP | WS_TABSTOP, 0, 0, 50, 10, dialog_,
                           reinterpret_cast<HMENU>(INT_PTR{1}), nullptr, nullptr);
  HWND b = CreateWindowExW(0, u"BUTTON", u"b", radio, 0, 12, 50, 10, dialog_, reinterpret_cast<HMENU>(INT_PTR{2}),
                           nullptr, nullptr);
  page_ = std::make_unique<TestPage>(PageKeys::Base::Page);
  page_->SubclassChildren(dialog_);
  SendMessageW(a, BM_SETCHECK, BST_CHECKED, 0);
  EXPECT_TRUE(page_->KeyDown(a, VK_DOWN, false, false));
  EXPECT_EQ(SendMessageW(b, BM_GETCHECK, 0, 0), BST_CHECKED);
  // An automatic radio button clears the others of its group when clicked, so this shows a real
  // click and not just a moved focus.
  EXPECT_EQ(SendMessageW(a, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(page_->focused, std::vector<HWND>{b});
  // Down on a child outside a group start passes on.
  EXPECT_FALSE(page_->KeyDown(b, VK_DOWN, false, false));
}

}  // namespace
