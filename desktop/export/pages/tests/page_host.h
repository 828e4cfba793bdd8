// The export tab's pages in the stand-in host, as their tests meet them: the
// host's desktop services, a window of the host's for the tab, the control
// in place in it and the page it made (PageHostTest); with the component
// loaded and its operations recorded or scripted (ComponentPageTest). Also
// the folder browser answered from the thread's event pump, a tooltip shown
// by resting the pointer, and the light colour scheme of the pictures.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "export_host.h"
#include "host/desktop_services.h"
#include "platform/clock.h"
#include "platform/desktopctl.h"
#include "platform/oleinplace.h"
#include "platform/ui_screen.h"
#include "recording_page.h"

inline constexpr char kRootKey[] = "Software\\Vantrel\\QarnHH";
inline constexpr char kPalmKey[] = "Software\\Vantrel\\QarnHH\\PalmOS";

// The folder browser answered from the thread's event pump: cancelled, or
// the folder `g_folder` opened and taken. With `g_browserPicture` named, the
// screen is written there first (painted at once: the pump may not read the
// queue itself) and the name cleared. `g_browserOwner` is the browser's
// owner.
inline const char16_t* g_folder = nullptr;
inline std::string g_browserPicture;
inline HWND g_browserOwner = nullptr;
inline void AnswerBrowser() {
  const auto modals = platform::ui::RunningModals();
  if (modals.empty()) return;
  HWND top = modals.back().hwnd;
  g_browserOwner = GetWindow(top, GW_OWNER);
  if (!g_browserPicture.empty()) {
    for (HWND w : platform::ui::Screen::ZOrder())
      RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    platform::ui::Screen::SaveScreenshot(g_browserPicture.c_str());
    g_browserPicture.clear();
  }
  if (g_folder) PostMessageW(top, platform::ui::kFolderGo, 0, reinterpret_cast<LPARAM>(g_folder));
  PostMessageW(top, WM_COMMAND, g_folder ? IDOK : IDCANCEL, 0);
}

// Every message waiting in the thread's queue dispatched.
inline void PumpMessages() {
  MSG msg{};
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

// The tip of `window` (control `id`, for the failure's message) shown as the
// pointer rests on it: the move reaches the control (which relays it), the
// pointer rests for the initial delay on `clock`, the tip is compared; then
// the pointer goes to `away`, off every tool, and the tip is popped.
inline void ExpectTipOf(HWND window, int id, const char16_t* text, platform::base::ManualClock& clock, HWND tooltip,
                        POINT away) {
  RECT r{};
  GetWindowRect(window, &r);
  platform::ui::Screen::MouseMove((r.left + r.right) / 2, (r.top + r.bottom) / 2, 0);
  PumpMessages();
  clock.advance(200);
  PumpMessages();
  EXPECT_EQ(platform::ui::ShownTooltip(), text) << id;
  platform::ui::Screen::MouseMove(away.x, away.y, 0);
  PumpMessages();
  SendMessageW(tooltip, TTM_POP, 0, 0);
}

// A page of class `Page` on the control in a window of the stand-in host's.
// The derived fixture makes the control and the page (Start) and takes them
// down (Stop, also run at the end of each case).
template <class Page>
class PageHostTest : public ExportHost {
 protected:
  void SetUp() override {
    ExportHost::SetUp();
    services_ = std::make_unique<host::DesktopServices>(F());
  }
  void TearDown() override {
    Stop();
    services_.reset();
    if (controlBrush_) DeleteObject(controlBrush_);
    if (pageBrush_) DeleteObject(pageBrush_);
    ExportHost::TearDown();
  }
  virtual void Stop() = 0;

  // The host's window for the tab, `width` x `height`, kept when it is one.
  void MakeHostWindow(int width, int height) {
    host_window_ = CreateWindowExW(WS_EX_CONTROLPARENT, u"STATIC", u"tab area", WS_POPUP | WS_VISIBLE, 0, 0, width,
                                   height, nullptr, nullptr, nullptr, nullptr);
  }
  void DestroyHostWindow() {
    if (IsWindow(host_window_)) DestroyWindow(host_window_);
    host_window_ = nullptr;
  }

  HWND Item(int id) const { return GetDlgItem(page_->PageWindow(), id); }
  static std::string Text(HWND w) {
    char text[4096] = {};
    GetWindowTextA(w, text, sizeof text);
    return text;
  }
  // The host's colour scheme for pictures: a light page, white controls,
  // dark text (the brushes live as long as the fixture).
  void UseLightScheme() {
    const COLORREF colours[6] = {RGB(255, 255, 255), RGB(236, 233, 216), RGB(128, 128, 128),
                                 RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(255, 255, 255)};
    if (!controlBrush_) controlBrush_ = CreateSolidBrush(colours[0]);
    if (!pageBrush_) pageBrush_ = CreateSolidBrush(colours[1]);
    for (int i = 0; i < 6; ++i) services_->SetFrameworkItem(5 + i, static_cast<std::intptr_t>(colours[i]));
    services_->SetFrameworkItem(3, reinterpret_cast<std::intptr_t>(controlBrush_));
    services_->SetFrameworkItem(4, reinterpret_cast<std::intptr_t>(pageBrush_));
  }

  std::unique_ptr<host::DesktopServices> services_;
  HWND host_window_ = nullptr;
  IOleObject* ole_ = nullptr;
  CKelvoExport_Control* control_ = nullptr;
  Page* page_ = nullptr;

 private:
  HBRUSH controlBrush_ = nullptr;
  HBRUSH pageBrush_ = nullptr;
};

// An export page of class `Page` made by the loaded component's control,
// the component's operations recording what the page asks and answering as
// scripted. The folders and the device are Palm OS 2.0 with "C:\Maps".
template <class Page>
class ComponentPageTest : public PageHostTest<Page> {
 protected:
  void SetUp() override {
    PageHostTest<Page>::SetUp();
    std::filesystem::create_directories(this->dir_.path() / "C" / "Maps");
    this->SetMachineNumber(kPalmKey, "Version", 200);
    this->SetMachineText(kPalmKey, "DatabasePath", "C:\\Maps");
    this->SetMachineNumber(kComponentKey, "currentdevice", 1);
    this->SetMachineNumber(kRootKey, "ExportDevice", 1);
    this->services_->SetProgramFolder("C:\\Program");
  }

  // The component loaded, its control in the host's window, the tab shown:
  // the page exists. `ops` become the component's operations; without them
  // recording ones when `recording`, else the component's own. `factory`,
  // when given, makes the control's pages. The calls made while the page
  // started are kept in startCalls_.
  void ShowPage(int width, int height, bool recording, std::unique_ptr<ExportOperations> ops,
                ExportPageFactory factory) {
    ops_ = nullptr;
    cookie_ = this->Load();
    c_ = this->C(cookie_);
    ASSERT_NE(c_, nullptr);
    if (ops) {
      c_->SetOperations(std::move(ops));
    } else if (recording) {
      auto recorder = std::make_unique<RecordingOperations>();
      ops_ = recorder.get();
      c_->SetOperations(std::move(recorder));
    }
    this->control_ = this->HostControl(cookie_);
    ASSERT_NE(this->control_, nullptr);
    if (factory) this->control_->SetPageFactory(std::move(factory));
    this->MakeHostWindow(width, height);
    void* p = nullptr;
    ASSERT_EQ(c_->control()->QueryInterface(IID_IOleObject, &p), S_OK);
    this->ole_ = static_cast<IOleObject*>(p);
    const RECT where{0, 0, width, height};
    ASSERT_EQ(this->ole_->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, nullptr, 0, this->host_window_, &where), S_OK);
    ASSERT_EQ(this->F().ShowTab(cookie_, true), S_OK);
    ASSERT_NE(this->control_->Page(), nullptr);
    this->page_ = dynamic_cast<Page*>(this->control_->Page());
    ASSERT_NE(this->page_, nullptr) << "the control made a page of another class";
    ASSERT_TRUE(this->page_->HasWindow());
    if (ops_) {
      startCalls_ = ops_->calls;
      ops_->calls.clear();
    }
  }
  // The control released and the component unloaded; the host's window
  // stays.
  void Unload() {
    if (this->ole_) this->ole_->Release();
    this->ole_ = nullptr;
    if (cookie_) this->F().UnloadComponent(cookie_);
    cookie_ = 0;
  }
  void Stop() override {
    Unload();
    this->DestroyHostWindow();
  }

  void Click(int id) {
    SendMessageA(this->page_->PageWindow(), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(this->Item(id)));
  }
  std::string Calls() const {
    std::string out;
    for (const auto& c : ops_->calls) out += (out.empty() ? "" : "; ") + c;
    return out;
  }
  bool Called(const std::string& call) const {
    return std::find(ops_->calls.begin(), ops_->calls.end(), call) != ops_->calls.end();
  }
  std::vector<std::string> Entries(int id) const {
    std::vector<std::string> out;
    const LRESULT n = SendMessageA(this->Item(id), CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i) {
      char text[512] = {};
      SendMessageA(this->Item(id), CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
      out.push_back(text);
    }
    return out;
  }
  // The host's log from here on (from the start until marked).
  void MarkLog() { logFrom_ = this->F().log().size(); }
  bool LogHas(const std::string& part) {
    const auto& log = this->F().log();
    for (std::size_t i = logFrom_; i < log.size(); ++i)
      if (log[i].find(part) != std::string::npos) return true;
    return false;
  }

  SHORT cookie_ = 0;
  CKelvoExport_Component* c_ = nullptr;
  RecordingOperations* ops_ = nullptr;
  std::vector<std::string> startCalls_;

 private:
  std::size_t logFrom_ = 0;
};
