#include <gtest/gtest.h>

#include <string>

#include "coords/text.h"
#include "coords/units.h"
#include "helpers/dialogs.h"

using namespace qarnhh;

namespace {

LRESULT Plain(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

TEST(DialogHelpers, ComboSetPositionShowsThePositionInTheFormat) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = &Plain;
  wc.lpszClassName = u"HelpersCoords";
  RegisterClassW(&wc);
  HWND control = CreateWindowExW(0, u"HelpersCoords", u"old", WS_VISIBLE, 0, 26, 100, 20, nullptr,
                                 nullptr, nullptr, nullptr);
  ASSERT_NE(control, nullptr);
  for (int format = 0; format <= 3; ++format) {
    SCOPED_TRACE(format);
    ComboSetPosition(control, 43.808167, -70.16375, format);
    char16_t shown[64] = {};
    GetWindowTextW(control, shown, 64);
    geoPoint point{};
    DegreesToGeoPoint(43.808167, -70.16375, &point);
    std::u16string expected;
    FormatPosition(point, &expected, 12, format);
    EXPECT_EQ(std::u16string(shown), expected);
    EXPECT_FALSE(expected.empty());
  }
  DestroyWindow(control);
}

}  // namespace
