// The host program's own services, headless on a desktop screen: the
// progress dialog as a window that pumps only its own messages and whose
// Cancel cancels, the two forms of real message boxes answered by a driver,
// the modal window and the program folder.
#include "hostapp/program_services.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "component/host_lookup.h"
#include "platform/comptr.h"
#include "platform/threads.h"
#include "platform/ui_screen.h"
#include "platform/variant.h"
#include "platform/wtext.h"
#include "testing/tempdir.h"

namespace {

using platform::com::BstrFromNarrow;

// What the driver does with the next modal box: answer it with `g_answer`,
// ticking its check box first when `g_tick`; what it saw is kept.
int g_answer = 0;
bool g_tick = false;
platform::ui::ModalInfo g_seen;
void AnswerBox() {
  const auto modals = platform::ui::RunningModals();
  if (modals.empty() || g_answer == 0) return;
  g_seen = modals.back();
  if (g_tick) SendDlgItemMessageW(g_seen.hwnd, hostapp::kBoxCheck, BM_SETCHECK, BST_CHECKED, 0);
  PostMessageW(g_seen.hwnd, WM_COMMAND, static_cast<WPARAM>(g_answer), 0);
  g_answer = 0;
}

class ProgramServicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(platform::ui::Screen::UseDesktop(800, 600));
    frame_ = CreateWindowExW(0, u"STATIC", u"frame", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600, nullptr, nullptr,
                             nullptr, nullptr);
    framework_ = std::make_unique<host::HostFramework>(host_);
    services_ = std::make_unique<host::DesktopServices>(*framework_);
    program_ = std::make_unique<hostapp::ProgramServices>(*framework_, host_, *services_, frame_);
  }
  void TearDown() override {
    platform::ui::SetEventPump(GetCurrentThreadId(), nullptr);
    program_.reset();
    services_.reset();
    framework_.reset();
    DestroyWindow(frame_);
    platform::ui::Screen::UseHandheld();
  }
  template <class I>
  platform::com::ComPtr<I> Service(const IID& iid) {
    void* p = nullptr;
    platform::com::ComPtr<I> out;
    if (QueryHostInterface(framework_->framework(), iid, &p)) out.Adopt(static_cast<I*>(p));
    return out;
  }
  bool LogHas(const std::string& line) const {
    const auto& log = framework_->log();
    return std::find(log.begin(), log.end(), line) != log.end();
  }
  static std::u16string Text(HWND w) {
    char16_t text[256] = {};
    GetWindowTextW(w, text, 256);
    return text;
  }
  // The progress dialog set up and opened as an export run does.
  platform::com::ComPtr<IVantrel_ProgressDialog> OpenProgress() {
    auto dialog = Service<IVantrel_ProgressDialog>(IID_IVantrel_ProgressDialog);
    EXPECT_TRUE(dialog);
    for (LONG part : {kProgressPartAnimation, kProgressPartText, kProgressPartCancel})
      dialog->ProgressDialog_ShowPart(part, -1);
    dialog->ProgressDialog_SetAnimation(nullptr, 235);
    BSTR caption = BstrFromNarrow("Exporting Data"), title = BstrFromNarrow("Export");
    dialog->ProgressDialog_SetCaption(caption);
    dialog->ProgressDialog_SetRange(0, 100);
    dialog->ProgressDialog_Open(title);
    SysFreeString(caption);
    SysFreeString(title);
    return dialog;
  }

  testing_support::TempDir dir_;
  host::HostObject host_{(dir_.path() / "connectivity").string()};
  HWND frame_ = nullptr;
  std::unique_ptr<host::HostFramework> framework_;
  std::unique_ptr<host::DesktopServices> services_;
  std::unique_ptr<hostapp::ProgramServices> program_;
};

// Opened: a window with the caption, the title, the two lines, the bar
// and Cancel; the position and texts reach it; closed: it goes.
TEST_F(ProgramServicesTest, TheProgressDialogIsAWindow) {
  auto dialog = OpenProgress();
  HWND w = program_->progressWindow().window();
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(IsWindowVisible(w));
  EXPECT_EQ(Text(w), u"Exporting Data");
  EXPECT_EQ(Text(GetDlgItem(w, hostapp::kProgressTitle)), u"Export");
  EXPECT_TRUE(IsWindowVisible(GetDlgItem(w, IDCANCEL)));
  BSTR line = BstrFromNarrow("Exporting Map..."), empty = BstrFromNarrow("");
  dialog->ProgressDialog_SetText(1, line);
  dialog->ProgressDialog_SetText(2, empty);
  SysFreeString(line);
  SysFreeString(empty);
  EXPECT_EQ(Text(GetDlgItem(w, hostapp::kProgressLine1)), u"Exporting Map...");
  dialog->ProgressDialog_SetPosition(34);
  EXPECT_EQ(SendDlgItemMessageW(w, hostapp::kProgressBar, PBM_GETPOS, 0, 0), 34);
  LONG state = 99;
  EXPECT_EQ(dialog->ProgressDialog_GetCancelState(&state), S_OK);
  EXPECT_EQ(state, 0);
  dialog->ProgressDialog_Close();
  EXPECT_FALSE(IsWindow(w));
  EXPECT_EQ(program_->progressWindow().window(), nullptr);
}

// A click on Cancel waits in the queue until the dialog's own calls pump:
// the position and the cancel state each do, and only its messages.
TEST_F(ProgramServicesTest, CancelIsHeardWhenTheDialogPumpsItsOwnMessages) {
  for (const bool byPosition : {true, false}) {
    auto dialog = OpenProgress();
    HWND w = program_->progressWindow().window();
    HWND cancel = GetDlgItem(w, IDCANCEL);
    RECT r{};
    GetWindowRect(cancel, &r);
    platform::ui::Screen::MouseButton(platform::ui::Screen::Button::Left, true, (r.left + r.right) / 2, (r.top + r.bottom) / 2, 0);
    platform::ui::Screen::MouseButton(platform::ui::Screen::Button::Left, false, (r.left + r.right) / 2, (r.top + r.bottom) / 2, 0);
    // Another window's message stays where it is.
    PostMessageW(frame_, WM_USER + 7, 0, 0);
    if (byPosition) dialog->ProgressDialog_SetPosition(50);
    LONG state = 0;
    dialog->ProgressDialog_GetCancelState(&state);
    EXPECT_EQ(state, kProgressCancelled) << byPosition;
    EXPECT_FALSE(IsWindowEnabled(cancel)) << "cancelled once";
    EXPECT_TRUE(LogHas("ProgressDialog cancelled"));
    MSG msg{};
    EXPECT_TRUE(PeekMessageW(&msg, frame_, WM_USER + 7, WM_USER + 7, PM_REMOVE)) << "not the dialog's to pump";
    EXPECT_EQ(program_->exportServices().progress().cancelState, kProgressCancelled);
    dialog->ProgressDialog_Close();
    // Opened again, it starts uncancelled.
    dialog = OpenProgress();
    dialog->ProgressDialog_GetCancelState(&state);
    EXPECT_EQ(state, 0);
    dialog->ProgressDialog_Close();
    framework_->ClearLog();
  }
}

// The message box's two forms are real boxes: the driver sees them and
// answers; the framework's scripted boxes are not reached.
TEST_F(ProgramServicesTest, MessageBoxesAreRealBoxes) {
  platform::ui::SetEventPump(GetCurrentThreadId(), &AnswerBox);
  framework_->AnswerMessageBox(kAnswerYes);  // never taken
  auto box = Service<IVantrel_MessageBox>(IID_IVantrel_MessageBox);
  ASSERT_TRUE(box);
  VARIANT text, caption;
  VariantInit(&text);
  VariantInit(&caption);
  text.vt = caption.vt = VT_BSTR;
  text.bstrVal = BstrFromNarrow("Are you sure you want to delete the file 'C:\\Maps\\Vaduz-Map.PDB' ?");
  caption.bstrVal = BstrFromNarrow("Confirm Delete");
  g_answer = IDNO;
  LONG answer = 0;
  EXPECT_EQ(box->MessageBox_Show(text, caption, 36, &answer), S_OK);
  EXPECT_EQ(answer, kAnswerNo);
  EXPECT_TRUE(g_seen.messageBox);
  EXPECT_EQ(g_seen.caption, u"Confirm Delete");
  EXPECT_EQ(g_seen.text, u"Are you sure you want to delete the file 'C:\\Maps\\Vaduz-Map.PDB' ?");
  EXPECT_TRUE(LogHas(
      "MessageBox(\"Are you sure you want to delete the file 'C:\\Maps\\Vaduz-Map.PDB' ?\", \"Confirm Delete\", 36) = 7"));
  EXPECT_EQ(framework_->UnansweredScripts(), 1u);
  // A value without a text form shows nothing.
  VARIANT none;
  VariantInit(&none);
  none.vt = VT_ERROR;
  g_answer = IDOK;
  EXPECT_TRUE(FAILED(box->MessageBox_Show(none, caption, 0, &answer)));
  EXPECT_EQ(g_answer, IDOK) << "no box was shown";
  g_answer = 0;
  VariantClear(&text);
  VariantClear(&caption);

  // With a check box: its state goes in, the driver ticks it and answers.
  const struct {
    int press;
    bool tick;
    VARIANT_BOOL in, out;
  } cases[] = {{IDOK, true, VARIANT_FALSE, VARIANT_TRUE},
               {IDOK, false, VARIANT_FALSE, VARIANT_FALSE},
               {IDOK, false, VARIANT_TRUE, VARIANT_TRUE}};
  for (const auto& k : cases) {
    BSTR t = BstrFromNarrow("Continuous map coverage at zoom level 12-0 is required for street routing.");
    BSTR c = BstrFromNarrow("Handheld Export");
    BSTR check = BstrFromNarrow("Do not show this message again.");
    g_answer = k.press;
    g_tick = k.tick;
    VARIANT_BOOL checked = k.in;
    EXPECT_EQ(box->MessageBox_ShowWithCheck(t, c, check, 64, &answer, &checked), S_OK);
    EXPECT_EQ(answer, k.press);
    EXPECT_EQ(checked, k.out) << k.tick << k.in;
    EXPECT_FALSE(g_seen.messageBox);
    EXPECT_EQ(g_seen.caption, u"Handheld Export");
    SysFreeString(t);
    SysFreeString(c);
    SysFreeString(check);
  }
  g_tick = false;
  EXPECT_TRUE(LogHas("MessageBoxWithCheck(\"Continuous map coverage at zoom level 12-0 is required for street "
                     "routing.\", \"Handheld Export\", \"Do not show this message again.\", 64, 0) = 1 checked -1"));
}

// The check-box box answers only with the buttons its style offers: Yes
// and No for style 36, Escape (IDCANCEL) does nothing there.
TEST_F(ProgramServicesTest, TheCheckBoxBoxTakesOnlyItsButtons) {
  platform::ui::SetEventPump(GetCurrentThreadId(), [] {
    static int step = 0;
    const auto modals = platform::ui::RunningModals();
    if (modals.empty()) return;
    HWND w = modals.back().hwnd;
    if (step == 0) {
      EXPECT_NE(GetDlgItem(w, IDYES), nullptr);
      EXPECT_NE(GetDlgItem(w, IDNO), nullptr);
      EXPECT_EQ(GetDlgItem(w, IDOK), nullptr);
      PostMessageW(w, WM_COMMAND, IDCANCEL, 0);
    } else if (step == 1) {
      PostMessageW(w, WM_COMMAND, IDNO, 0);
    }
    ++step;
  });
  auto box = Service<IVantrel_MessageBox>(IID_IVantrel_MessageBox);
  BSTR t = BstrFromNarrow("Replace?"), c = BstrFromNarrow("Warning"), check = BstrFromNarrow("Always");
  LONG answer = 0;
  VARIANT_BOOL checked = VARIANT_FALSE;
  EXPECT_EQ(box->MessageBox_ShowWithCheck(t, c, check, 36, &answer, &checked), S_OK);
  EXPECT_EQ(answer, kAnswerNo);
  SysFreeString(t);
  SysFreeString(c);
  SysFreeString(check);
}

// The frame is the modal window: operation 2 gives it, 1 hands it back;
// the program folder lies under the desktop root.
TEST_F(ProgramServicesTest, ModalWindowAndProgramFolder) {
  auto modal = Service<IVantrel_ModalWindow>(IID_IVantrel_ModalWindow);
  ASSERT_TRUE(modal);
  HWND w = nullptr;
  EXPECT_EQ(modal->ModalWindow_Operate(kModalWindowGet, &w), S_OK);
  EXPECT_EQ(w, frame_);
  EXPECT_EQ(modal->ModalWindow_Operate(kModalWindowSet, &w), S_OK);
  EXPECT_EQ(services_->modalWindow(), frame_);
  auto folder = Service<IVantrel_ProgramFolder>(IID_IVantrel_ProgramFolder);
  ASSERT_TRUE(folder);
  BSTR text = nullptr;
  EXPECT_EQ(folder->ProgramFolder_Get(&text), S_OK);
  EXPECT_EQ(platform::com::NarrowFromBstr(text), "C:\\Program Files\\Qarn");
  SysFreeString(text);
}

// The program's routes: listed in order, none active at first; the index
// of an id; choosing one in the list makes it active and the route line's.
TEST_F(ProgramServicesTest, TheRouteServices) {
  auto list = Service<IVantrel_RouteList>(IID_IVantrel_RouteList);
  auto active = Service<IVantrel_ActiveRoute>(IID_IVantrel_ActiveRoute);
  auto index = Service<IVantrel_RouteIndex>(IID_IVantrel_RouteIndex);
  ASSERT_TRUE(list && active && index);
  LONG n = -1, id = 0, at = 0;
  EXPECT_EQ(list->RouteList_Count(&n), S_OK);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(active->ActiveRoute_Get(&id), S_OK);
  EXPECT_EQ(id, -1) << "none active";
  host::ExportServices::Route line;
  line.active = true;
  line.km = 3.5;
  program_->exportServices().AddRoute(7, "Rhine Walk");
  program_->exportServices().AddRoute(9, "Castle Climb", line);
  EXPECT_EQ(list->RouteList_Count(&n), S_OK);
  EXPECT_EQ(n, 2);
  BSTR name = nullptr;
  EXPECT_EQ(list->RouteList_Name(1, &name), S_OK);
  EXPECT_EQ(platform::com::NarrowFromBstr(name), "Castle Climb");
  SysFreeString(name);
  EXPECT_EQ(list->RouteList_Name(2, &name), E_INVALIDARG);
  EXPECT_EQ(index->RouteIndex_Find(9, &at), S_OK);
  EXPECT_EQ(at, 1);
  EXPECT_EQ(index->RouteIndex_Find(8, &at), E_INVALIDARG);
  EXPECT_EQ(list->RouteList_Select(5), E_INVALIDARG);
  EXPECT_EQ(list->RouteList_Select(1), S_OK);
  EXPECT_EQ(active->ActiveRoute_Get(&id), S_OK);
  EXPECT_EQ(id, 9);
  auto routeLine = Service<IVantrel_RouteLine>(IID_IVantrel_RouteLine);
  LONG seconds = 0;
  double km = 0;
  ASSERT_TRUE(routeLine);
  routeLine->RouteLine_GetTotals(&seconds, &km);
  EXPECT_EQ(km, 3.5) << "the route line gives the current route";
}

}  // namespace
