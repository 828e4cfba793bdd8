// A small program under the presenter, to look at the window by hand:
// a main window with a drawing, a line of text and a button that opens a
// message box; the pen draws dots where it goes. Closing it says so on
// stdout, so a run shows that the close reached the program.
#include <cstdio>

#include "platform/present.h"
#include "platform/ui.h"

namespace {

constexpr int kButton = 100;

LRESULT DemoProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE:
      CreateWindowExW(0, u"STATIC", u"Tap the button, or drag the pen over the picture.",
                      WS_CHILD | WS_VISIBLE | SS_CENTER, 10, 150, 220, 34, hwnd, nullptr, nullptr, nullptr);
      CreateWindowExW(0, u"BUTTON", u"Ask", WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON, 80, 200, 80, 26, hwnd,
                      reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kButton)), nullptr, nullptr);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      for (int i = 0; i < 12; ++i) {
        RECT band{0, i * 12, 240, i * 12 + 12};
        HBRUSH b = CreateSolidBrush(RGB(20 * i, 120 + 10 * i, 220 - 15 * i));
        FillRect(dc, &band, b);
        DeleteObject(b);
      }
      HPEN pen = CreatePen(PS_SOLID, 3, RGB(200, 0, 0));
      HGDIOBJ old = SelectObject(dc, pen);
      MoveToEx(dc, 10, 130, nullptr);
      LineTo(dc, 120, 20);
      LineTo(dc, 230, 130);
      SelectObject(dc, old);
      DeleteObject(pen);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_MOUSEMOVE: {
      HDC dc = GetDC(hwnd);
      RECT dot{GET_X_LPARAM(lParam) - 2, GET_Y_LPARAM(lParam) - 2, GET_X_LPARAM(lParam) + 2,
               GET_Y_LPARAM(lParam) + 2};
      FillRect(dc, &dot, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
      ReleaseDC(hwnd, dc);
      return 0;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == kButton) {
        int r = MessageBoxW(hwnd, u"Keep the demo open?", u"Presenter", MB_YESNO | MB_ICONQUESTION);
        std::printf("answered %d\n", r);
      }
      return 0;
    case WM_CLOSE:
      std::printf("closing\n");
      std::fflush(stdout);
      DestroyWindow(hwnd);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
}

int DemoWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int show) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = &DemoProc;
  wc.hInstance = instance;
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  wc.lpszClassName = u"PresenterDemo";
  RegisterClassW(&wc);
  HWND main = CreateWindowExW(0, u"PresenterDemo", u"Presenter demo", 0, 0, 26, 240, 268, nullptr, nullptr,
                              instance, nullptr);
  ShowWindow(main, show);
  UpdateWindow(main);
  MSG m;
  while (GetMessageW(&m, nullptr, 0, 0)) {
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
  return static_cast<int>(m.wParam);
}

}  // namespace

int main(int argc, char** argv) { return platform::present::Main(argc, argv, &DemoWinMain, nullptr); }
