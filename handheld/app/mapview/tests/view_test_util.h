// The map view's test set-up: the main window as the program makes it
// (its pen, key and paint messages handed to the view), the message panel
// at its bottom, the catalogues over the fixture root, the view and its
// layout; and small readers of what the view did.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "catalog/catalog.h"
#include "fixture.h"
#include "mapview/interact.h"
#include "mapview/mapview.h"
#include "platform/sound.h"
#include "platform/ui_screen.h"
#include "qarnhh/gpslink.h"
#include "qarnhh/msgpanel.h"
#include "ui/test_app.h"

namespace view_test {

inline HWND g_main = nullptr;
inline HWND g_panel = nullptr;

inline LRESULT MainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
      return MapViewPen(msg, lParam);
    case WM_KEYUP:
      return MapViewKeyUp(static_cast<std::int32_t>(wParam));
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(hwnd, &ps);
      if (GetForegroundWindow() == hwnd && MapViewExists()) MapViewRedraw(MapViewGet());
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;
    default:
      return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
}

inline void MakeMain() {
  WNDCLASSW wc{};
  wc.lpfnWndProc = &MainProc;
  wc.lpszClassName = u"MapViewInteractMain";
  RegisterClassW(&wc);
  g_main = CreateWindowExW(0, u"MapViewInteractMain", u"QarnHH", WS_VISIBLE, 0, 26, 240, 268, nullptr, nullptr,
                           nullptr, nullptr);
  RECT client;
  GetClientRect(g_main, &client);
  g_panel = MsgPanelCreate(g_main, &client);
}

// A client y as the driver's screen y (the main window starts at 26).
inline int Screen(int clientY) { return clientY + 26; }

inline std::u16string Number(long long n) {
  std::u16string out;
  for (char c : std::to_string(n)) out += static_cast<char16_t>(c);
  return out;
}

class ViewTest : public ::testing::Test {
 protected:
  void Start() {
    g_gpsState = nullptr;
    app_ = std::make_unique<ui::test::App>([] { MakeMain(); });
    app_->run([] {
      qarnhh::CatalogsInit();
      MapViewCreate(g_main);
      MapViewLayout(g_main, g_panel, 26);
    });
    ASSERT_FALSE(app_->topModal().has_value());
  }
  void TearDown() override {
    g_gpsState = nullptr;
    if (app_) {
      app_->run([] {
        MapViewDestroy();
        qarnhh::CatalogsShutdown();
      });
      app_.reset();
    }
  }
  ui::test::App& app() { return *app_; }
  void Redraw() {
    app().run([] { MapViewRedraw(MapViewGet()); });
  }
  // A pen drag whose every message is handled before the next comes, as a
  // hand moves (the view drops moves queued behind a pen down).
  void Drag(int x0, int y0, int x1, int y1, int steps) {
    app().run([=] { platform::ui::Screen::TapDown(x0, y0); });
    for (int i = 1; i <= steps; ++i)
      app().run([=] { platform::ui::Screen::TapMove(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps); });
    app().run([=] { platform::ui::Screen::TapUp(x1, y1); });
  }
  // The map library polls for input only once its tick has moved on.
  void advance() { app().advance(200); }
  static qarnhh::panel::Drawn Panel() { return qarnhh::panel::LastDrawn(); }
  static int Beeps(UINT type) {
    const auto log = platform::sound::Log();
    return static_cast<int>(std::count_if(log.begin(), log.end(), [type](const auto& e) {
      return e.kind == platform::sound::Played::Kind::Beep && e.id == static_cast<int>(type);
    }));
  }
  static int Sounds(int id) {
    const auto log = platform::sound::Log();
    return static_cast<int>(std::count_if(log.begin(), log.end(), [id](const auto& e) {
      return e.kind == platform::sound::Played::Kind::Resource && e.id == id;
    }));
  }

  catalog_fixture::Root root_;
  std::unique_ptr<ui::test::App> app_;
};

}  // namespace view_test
