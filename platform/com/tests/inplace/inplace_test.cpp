// The in-place control base as a host drives it: a site, activation in one
// of the host's windows, moving it, the keys through the active object,
// closing, a stream that keeps nothing, and the methods it leaves alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/oleinplace.h"
#include "platform/resources.h"

namespace {

using platform::com::ComObject;
using platform::com::LiveObjects;

constexpr CLSID kTestClass = platform::com::Guid("{0B5A66C1-3D2E-4F7A-9A10-7C1E2D3F4A5B}");
constexpr int kTemplate = 300;
constexpr int kFirst = 301, kSecond = 302;

// A child dialog with two edits the dialog keys walk between.
HINSTANCE Module() {
  // Built on the first call and kept in a static, so the template is registered once and later
  // calls return the same instance.
  static platform::ui::ResourceModule* module = [] {
    auto* m = new platform::ui::ResourceModule("inplace_test");
    platform::ui::DialogTemplate t;
    // WS_CHILD lets the dialog sit inside the host's window, and the control-parent styles let Tab
    // handling step into its edits. WS_VISIBLE is absent, so creation alone does not show it.
    t.style = WS_CHILD | DS_SETFONT | DS_CONTROL;
    t.exStyle = WS_EX_CONTROLPARENT;
    t.cx = 200;
    t.cy = 40;
    constexpr DWORD kEdit = WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL;
    t.items = {platform::ui::DialogItem{u"EDIT", u"", kFirst, 4, 4, 80, 12, kEdit},
               platform::ui::DialogItem{u"EDIT", u"", kSecond, 100, 4, 80, 12, kEdit}};
    m->AddDialog(kTemplate, t);
    platform::ui::RegisterModule(m);
    return m;
  }();
  return module->instance();
}

// TRUE for WM_INITDIALOG leaves the first focus to the dialog manager; FALSE for the rest asks for
// default handling.
INT_PTR DialogProc(HWND, UINT msg, WPARAM, LPARAM) { return msg == WM_INITDIALOG ? TRUE : FALSE; }

// The smallest control the base can drive: it supplies the window's creation, lookup and
// destruction plus a class identifier, while the verbs, site and stream under test come from
// InPlaceControl.
class TestControl final : public platform::com::InPlaceControl<> {
 public:
  TestControl() : InPlaceControl(nullptr) {}
  HWND CreateInPlaceWindow(HWND parent, const RECT& where) override {
    // Counted before the attempt, so a test sees each request for a window, even one that fails.
    ++made;
    window_ = CreateDialogParamW(Module(), MAKEINTRESOURCE(kTemplate), parent, &DialogProc, 0);
    // The rectangle holds corners but MoveWindow wants a size: {10, 20, 410, 100} becomes 400 by
    // 80 at (10, 20).
    if (window_)
      MoveWindow(window_, where.left, where.top, where.right - where.left, where.bottom - where.top, FALSE);
    return window_;
  }
  HWND InPlaceWindow() const override { return window_; }
  void DestroyInPlaceWindow() override {
    // The window may already be gone, for instance with its parent, so it is checked first.
    // Clearing the handle makes a second call harmless, which matters because the destructor calls
    // this too.
    if (window_ && IsWindow(window_)) DestroyWindow(window_);
    window_ = nullptr;
  }
  const CLSID& InPlaceClassId() const override { return kTestClass; }
  int made = 0;

 protected:
  IUnknown* Find(REFIID iid) override {
    return Lookup(iid, {{IID_IOleObject, static_cast<IOleObject*>(this)},
                        {IID_IOleInPlaceActiveObject, static_cast<IOleInPlaceActiveObject*>(this)}});
  }
  // The window has to go here: once this destructor has finished, a virtual call from the base
  // would no longer reach this class's override.
  ~TestControl() override { DestroyInPlaceWindow(); }

 private:
  HWND window_ = nullptr;
};

// The host's side: what it heard.
class Site final : public ComObject<IOleClientSite> {
 public:
  Site() : ComObject(nullptr) {}
  HRESULT ShowObject() override { return S_OK; }
  HRESULT OnShowWindow(BOOL show) override {
    // A BOOL may be any nonzero value, so it is reduced to true or false before it is logged.
    shown.push_back(show != FALSE);
    return S_OK;
  }
  std::vector<bool> shown;

 protected:
  IUnknown* Find(REFIID iid) override { return Lookup(iid, {{IID_IOleClientSite, static_cast<IOleClientSite*>(this)}}); }
};

class InPlace : public ::testing::Test {
 protected:
  void SetUp() override {
    // A borderless popup at (0, 0), so a child's position in the host equals its screen position
    // and the tests can compare GetWindowRect directly. The other window stands outside the host,
    // for keys that are not the control's.
    host_ = CreateWindowExW(WS_EX_CONTROLPARENT, u"STATIC", u"tab area", WS_POPUP | WS_VISIBLE, 0, 0, 640, 120,
                            nullptr, nullptr, nullptr, nullptr);
    other_ = CreateWindowExW(0, u"EDIT", u"", WS_POPUP | WS_VISIBLE, 0, 200, 50, 12, nullptr, nullptr, nullptr,
                             nullptr);
  }
  void TearDown() override {
    // The control goes first because it may still hold the site and has a window inside host_.
    // Objects are counted only after both references are dropped.
    if (control_) control_->Release();
    if (site_) site_->Release();
    DestroyWindow(other_);
    DestroyWindow(host_);
    EXPECT_EQ(LiveObjects(), 0);
  }
  // Each activation hands over the same site and host window; the default rectangle is 400 by 80.
  HRESULT Activate(LONG verb = OLEIVERB_INPLACEACTIVATE, const RECT& where = {10, 20, 410, 100}) {
    return ole()->DoVerb(verb, nullptr, site_, 0, host_, &where);
  }
  // These are plain upcasts that add no reference, so their results must not be released.
  IOleObject* ole() { return static_cast<IOleObject*>(control_); }
  IOleInPlaceObjectWindowless* inPlace() { return static_cast<IOleInPlaceObjectWindowless*>(control_); }
  IOleInPlaceActiveObject* active() { return static_cast<IOleInPlaceActiveObject*>(control_); }
  IPersistStreamInit* persist() { return static_cast<IPersistStreamInit*>(control_); }
  static RECT WindowRect(HWND w) {
    RECT r{};
    GetWindowRect(w, &r);
    return r;
  }

  HWND host_ = nullptr, other_ = nullptr;
  TestControl* control_ = new TestControl;
  Site* site_ = new Site;
};

TEST_F(InPlace, DoVerbMakesTheWindowOnceAsAChildOfTheHostsWindow) {
  // Without a place to go there is nothing to make.
  EXPECT_EQ(ole()->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, site_, 0, nullptr, nullptr), E_INVALIDARG);
  EXPECT_EQ(control_->made, 0);
  ASSERT_EQ(Activate(), S_OK);
  HWND w = control_->InPlaceWindow();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(GetParent(w), host_);
  EXPECT_TRUE(IsWindowVisible(w));
  const RECT r = WindowRect(w);
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.top, 20);
  EXPECT_EQ(r.right - r.left, 400);
  EXPECT_EQ(site_->shown, std::vector<bool>{true});
  // The site given with the verb is the control's site now.
  IOleClientSite* got = nullptr;
  EXPECT_EQ(ole()->GetClientSite(&got), S_OK);
  EXPECT_EQ(got, site_);
  // GetClientSite hands out a counted reference; kept, it would leave the site alive at TearDown.
  got->Release();
  HWND through = nullptr;
  EXPECT_EQ(inPlace()->GetWindow(&through), S_OK);
  EXPECT_EQ(through, w);

  // Shown again (the host's tab chosen again): the same window.
  ShowWindow(w, SW_HIDE);
  EXPECT_EQ(Activate(OLEIVERB_SHOW), S_OK);
  EXPECT_EQ(control_->InPlaceWindow(), w);
  EXPECT_TRUE(IsWindowVisible(w));
  EXPECT_EQ(control_->made, 1);
  // A verb it does not know.
  EXPECT_EQ(Activate(2), E_NOTIMPL);
}

TEST_F(InPlace, SetObjectRectsFollowsTheTabsSize) {
  const RECT moved{0, 0, 900, 150};
  EXPECT_EQ(inPlace()->SetObjectRects(&moved, &moved), E_FAIL);  // no window yet
  ASSERT_EQ(Activate(), S_OK);
  EXPECT_EQ(inPlace()->SetObjectRects(nullptr, nullptr), E_POINTER);
  EXPECT_EQ(inPlace()->SetObjectRects(&moved, &moved), S_OK);
  // The window was made 400 by 80, so 900 by 150 can only come from SetObjectRects.
  const RECT r = WindowRect(control_->InPlaceWindow());
  EXPECT_EQ(r.right - r.left, 900);
  EXPECT_EQ(r.bottom - r.top, 150);
}

// Each key goes to the active object first: a key inside the control runs
// the dialog manager over its window; anything else is the host's.
TEST_F(InPlace, TranslateAcceleratorRunsTheDialogKeysOverTheControlsWindow) {
  MSG tab{other_, WM_KEYDOWN, VK_TAB, 0, 0, {}};
  EXPECT_EQ(active()->TranslateAccelerator(&tab), S_FALSE);  // no window yet
  EXPECT_EQ(active()->TranslateAccelerator(nullptr), E_POINTER);
  ASSERT_EQ(Activate(), S_OK);
  HWND w = control_->InPlaceWindow();
  HWND first = GetDlgItem(w, kFirst), second = GetDlgItem(w, kSecond);
  // Focus and the message's window are set together: the window decides whose key it is, and Tab
  // moves on from the focused edit, here from the first to the second.
  SetFocus(first);
  tab.hwnd = first;
  EXPECT_EQ(active()->TranslateAccelerator(&tab), S_OK);
  EXPECT_EQ(GetFocus(), second);
  // A key of a window outside the control is left to the host.
  SetFocus(other_);
  tab.hwnd = other_;
  EXPECT_EQ(active()->TranslateAccelerator(&tab), S_FALSE);
  EXPECT_EQ(GetFocus(), other_);
}

TEST_F(InPlace, CloseDestroysTheWindowAndLetsTheSiteGo) {
  ASSERT_EQ(Activate(), S_OK);
  HWND w = control_->InPlaceWindow();
  EXPECT_EQ(ole()->Close(OLECLOSE_NOSAVE), S_OK);
  EXPECT_FALSE(IsWindow(w));
  // A non-null start value proves that GetClientSite itself writes the null.
  IOleClientSite* got = reinterpret_cast<IOleClientSite*>(1);
  EXPECT_EQ(ole()->GetClientSite(&got), S_OK);
  EXPECT_EQ(got, nullptr);
  HWND none = nullptr;
  EXPECT_EQ(inPlace()->GetWindow(&none), E_FAIL);
  // The site is the host's alone again.
  site_->AddRef();
  // Release returns the count that remains, so AddRef followed by Release reads it without
  // changing it. 1 is the fixture's own reference, so the control holds none.
  EXPECT_EQ(site_->Release(), 1u);
  // And it can be activated anew.
  EXPECT_EQ(Activate(), S_OK);
  EXPECT_NE(control_->InPlaceWindow(), w);
}

TEST_F(InPlace, TheStreamKeepsNothing) {
  CLSID clsid{};
  EXPECT_EQ(persist()->GetClassID(&clsid), S_OK);
  EXPECT_EQ(clsid, kTestClass);
  EXPECT_EQ(persist()->InitNew(), S_OK);
  EXPECT_EQ(persist()->IsDirty(), S_FALSE);
  IStorage* root = nullptr;
  ASSERT_EQ(platform::com::CreateMemoryStorage(&root), S_OK);
  IStream* stream = nullptr;
  ASSERT_EQ(root->CreateStream(u"Control", STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &stream), S_OK);
  EXPECT_EQ(persist()->Save(stream, TRUE), S_OK);
  STATSTG stat{};
  EXPECT_EQ(stream->Stat(&stat, STATFLAG_NONAME), S_OK);
  // Save reports success yet leaves the new stream at zero bytes, and Load must then accept that
  // empty stream.
  EXPECT_EQ(stat.cbSize.QuadPart, 0u);
  EXPECT_EQ(persist()->Load(stream), S_OK);
  ULARGE_INTEGER size{};
  // Preset to 99 so that the zero must have been written by GetSizeMax.
  size.QuadPart = 99;
  EXPECT_EQ(persist()->GetSizeMax(&size), S_OK);
  EXPECT_EQ(size.QuadPart, 0u);
  stream->Release();
  root->Release();
}

TEST_F(InPlace, EveryOtherMethodIsNotImplemented) {
  // Activated first, so the check at the end has a window that one of these calls could have
  // hidden or destroyed.
  ASSERT_EQ(Activate(), S_OK);
  SIZE size{};
  DWORD status = 0;
  LRESULT lr = 0;
  IUnknown* target = nullptr;
  MSG msg{};
  auto* control = static_cast<IOleControl*>(control_);
  auto* view = static_cast<IViewObjectEx*>(control_);
  // The methods run while the array is being filled, from top to bottom, so all results are in
  // before the first is checked. The name tells which one failed.
  const struct {
    const char* name;
    HRESULT hr;
  } calls[] = {
      {"SetExtent", ole()->SetExtent(1, &size)},
      {"GetExtent", ole()->GetExtent(1, &size)},
      {"GetMiscStatus", ole()->GetMiscStatus(1, &status)},
      {"ContextSensitiveHelp", inPlace()->ContextSensitiveHelp(TRUE)},
      {"InPlaceDeactivate", inPlace()->InPlaceDeactivate()},
      {"UIDeactivate", inPlace()->UIDeactivate()},
      {"ReactivateAndUndo", inPlace()->ReactivateAndUndo()},
      {"OnWindowMessage", inPlace()->OnWindowMessage(WM_PAINT, 0, 0, &lr)},
      {"GetDropTarget", inPlace()->GetDropTarget(&target)},
      {"OnFrameWindowActivate", active()->OnFrameWindowActivate(TRUE)},
      {"OnDocWindowActivate", active()->OnDocWindowActivate(TRUE)},
      {"EnableModeless", active()->EnableModeless(TRUE)},
      {"OnMnemonic", control->OnMnemonic(&msg)},
      {"OnAmbientPropertyChange", control->OnAmbientPropertyChange(0)},
      {"FreezeEvents", control->FreezeEvents(TRUE)},
      {"Draw", view->Draw(1, nullptr, nullptr)},
      {"GetViewExtent", view->GetViewExtent(1, &size)},
      {"GetViewStatus", view->GetViewStatus(&status)},
  };
  for (const auto& c : calls) EXPECT_EQ(c.hr, E_NOTIMPL) << c.name;
  // None of them touched the window.
  EXPECT_TRUE(IsWindowVisible(control_->InPlaceWindow()));
}

// The control holds its site until it goes.
TEST_F(InPlace, ReleasedItLetsTheSiteGo) {
  ASSERT_EQ(Activate(), S_OK);
  HWND w = control_->InPlaceWindow();
  control_->Release();
  // That was the last reference, so the control is destroyed. The pointer must be cleared or
  // TearDown would release it again.
  control_ = nullptr;
  EXPECT_FALSE(IsWindow(w));
  site_->AddRef();
  EXPECT_EQ(site_->Release(), 1u);
}

}  // namespace
