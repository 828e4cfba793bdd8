// The Select Location dialog run as the program runs it: opening, the
// cells' layout and focus, stepping by the scroll bar, reading back.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <utility>
#include <vector>

#include "coordsdlg/cells.h"
#include "coordsdlg/coordsdlg.h"
#include "qarnhh/resource_ids.h"
#include "qarnhh/resources.h"
#include "testing/image.h"
#include "testing/tempdir.h"
#include "ui/test_app.h"

namespace qarnhh {
namespace {

// Drives the real Select Location dialog through a test app and checks what a user would see and
// get back. Each test calls Open, which leaves the dialog waiting in its modal loop, then taps
// cells or sends scroll codes and reads the windows through the app. The focused cell and the
// entered text are not kept here but asked of the coordsdlg functions. A test finishes with
// app.answer, which ends the modal loop; only then does result hold the dialog's return value, and
// only then can a loop open the next form.
class CoordsDialog : public ::testing::Test {
 protected:
  // Runs the dialog and waits in its modal loop.
  void Open(double lat, double lon, int form) {
    // Captures by value, because this callable is still inside DialogBoxParamW when Open returns
    // and its parameters are gone.
    app.run([=, this] {
      CoordsSetInitial(lat, lon, form);
      result = DialogBoxParamW(QarnHHInstance(), MAKEINTRESOURCE(IDD_COORDS), nullptr, &CoordsDialogProc, 0);
    });
    dialog = app.topModal() ? app.topModal()->hwnd : nullptr;
    ASSERT_NE(dialog, nullptr);
  }
  std::u16string Text(int id) {
    return app.read<std::u16string>([&] {
      // Room for 63 characters and the closing zero; a longer text would come back cut.
      char16_t buf[64] = {};
      GetDlgItemTextW(dialog, id, buf, 64);
      return std::u16string(buf);
    });
  }
  bool Visible(int id) {
    return app.read<bool>([&] { return IsWindowVisible(GetDlgItem(dialog, id)) != FALSE; });
  }
  // Taps the middle of a cell (screen coordinates from the control's).
  void TapCell(std::int32_t id) {
    const POINT p = app.read<POINT>([&] {
      RECT r = CoordsCellRect(id);
      POINT c{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
      ClientToScreen(CoordsControl(), &c);
      return c;
    });
    app.tap(p.x, p.y);
  }
  void Scroll(WORD code) {
    // The code goes in the low word with position 0 above it. The zero lParam names no scroll bar
    // control, as for a window's own bar.
    app.run([&] { SendMessageW(dialog, WM_VSCROLL, MAKEWPARAM(code, 0), 0); });
  }
  // The screen against its reference picture, pixel for pixel.
  void Shot(const char* name) {
    testing_support::TempDir dir;
    const std::string actual = (dir.path() / name).string();
    ASSERT_TRUE(app.screenshot(actual));
    // The comparison yields an empty text for a match and otherwise the reason, which the failure
    // then prints. It has to run while dir still exists.
    EXPECT_EQ(testing_image::CompareWithReference(actual, std::string(COORDSDLG_TEST_DATA "/") + name), "");
  }
  ui::test::App app;
  HWND dialog = nullptr;
  // Starts at a value that is neither IDOK, IDCANCEL nor a failure return of DialogBoxParamW, so a
  // check cannot pass before the dialog has ended. Atomic because the app's callable writes it
  // while the test body reads it.
  std::atomic<INT_PTR> result{-5};
};

TEST_F(CoordsDialog, OpensWithTheTextLabelsAndFirstCellFocused) {
  struct Case {
    int form;
    std::int32_t first;
    bool utm;
    const char* shot;
  } cases[] = {
      {0, 1, false, "coords_form0.png"},
      {1, 1, false, "coords_form1.png"},
      {2, 1, false, "coords_form2.png"},
      {3, 40, true, "coords_form3.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.form);
    Open(43.5, -79.25, c.form);
    EXPECT_EQ(Text(IDC_COORDS_CURRENT), CoordsWorkingText(43.5, -79.25, c.form));
    // The two pairs of labels exclude each other: forms 0 to 2 show latitude and longitude, form 3
    // shows zone and northing.
    EXPECT_EQ(Visible(IDC_COORDS_LATITUDE), !c.utm);
    EXPECT_EQ(Visible(IDC_COORDS_LONGITUDE), !c.utm);
    EXPECT_EQ(Visible(IDC_COORDS_ZONE), c.utm);
    EXPECT_EQ(Visible(IDC_COORDS_NORTHING), c.utm);
    EXPECT_EQ(CoordsFocusedCell(), c.first);
    // The control: 3 right of the client's left, 10 below the edit, up to OK.
    const RECT r = app.read<RECT>([&] {
      RECT rc{}, edit{}, ok{};
      GetWindowRect(CoordsControl(), &rc);
      GetWindowRect(GetDlgItem(dialog, IDC_COORDS_CURRENT), &edit);
      GetWindowRect(GetDlgItem(dialog, IDOK), &ok);
      // Not a rectangle but four measures in one value: the left edge on the screen, the gap below
      // the edit, the width, and the gap down to OK.
      return RECT{rc.left, rc.top - edit.bottom, rc.right - rc.left, ok.top - rc.bottom};
    });
    EXPECT_EQ(r.left, 3);
    EXPECT_EQ(r.top, 10);
    EXPECT_EQ(r.right, 230);
    EXPECT_EQ(r.bottom, 0);
    // Moves the focus off the opening cell, so the picture also proves that a tap draws the focus
    // frame in its new place.
    TapCell(c.utm ? 49 : 4);
    EXPECT_EQ(CoordsFocusedCell(), c.utm ? 49 : 4);
    Shot(c.shot);
    app.answer(IDCANCEL, u"Select Location");
    EXPECT_EQ(result.load(), IDCANCEL);
  }
}

// The cells' font is the dialog's face at height 18, a font of its own.
TEST_F(CoordsDialog, CellsUseTheDialogFontAtHeightEighteen) {
  Open(43.5, -79.25, 0);
  const auto fonts = app.read<std::pair<LOGFONTW, LOGFONTW>>([&] {
    LOGFONTW cells{}, dlg{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(CoordsControl(), WM_GETFONT, 0, 0)), sizeof(cells), &cells);
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0)), sizeof(dlg), &dlg);
    return std::make_pair(cells, dlg);
  });
  // A positive lfHeight is the height of the whole character cell, so the sign matters as much as
  // the number.
  EXPECT_EQ(fonts.first.lfHeight, 18);
  EXPECT_EQ(std::u16string(fonts.first.lfFaceName), std::u16string(fonts.second.lfFaceName));
  EXPECT_EQ(fonts.first.lfWeight, fonts.second.lfWeight);
  app.answer(IDCANCEL);
}

// The cells' window lies beneath the dialog's controls, so a label or the
// scroll bar over a row would hide digits and focus frames. In every form
// each shown control must keep clear of every cell (as far as the cells'
// window shows it).
TEST_F(CoordsDialog, NoControlCoversACell) {
  for (int form = 0; form <= 3; ++form) {
    SCOPED_TRACE(form);
    Open(43.5, -79.25, form);
    const std::vector<std::string> overlaps = app.read<std::vector<std::string>>([&] {
      std::vector<std::string> found;
      RECT control{};
      GetWindowRect(CoordsControl(), &control);
      std::vector<std::int32_t> ids;
      for (const CoordsCell& c : CoordsCellsOf(form)) ids.push_back(c.id);
      for (HWND w = GetWindow(dialog, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
        if (w == CoordsControl() || !IsWindowVisible(w)) continue;
        RECT item{};
        GetWindowRect(w, &item);
        for (std::int32_t id : ids) {
          RECT cell = CoordsCellRect(id);
          // Cell rectangles count from the control's corner and window rectangles from the
          // screen's. With the control at left 3, a cell at left 20 lies at 23.
          cell = RECT{cell.left + control.left, cell.top + control.top, cell.right + control.left,
                      cell.bottom + control.top};
          // The part shared by cell, control and item. For a cell from 20 to 34, a control from 3
          // to 233 and an item from 30 to 50, it runs from 30 to 34.
          const RECT both{std::max({cell.left, control.left, item.left}), std::max({cell.top, control.top, item.top}),
                          std::min({cell.right, control.right, item.right}),
                          std::min({cell.bottom, control.bottom, item.bottom})};
          // Strict comparisons let neighbours touch: an item starting at 34 beside a cell ending
          // at 34 shares no pixel.
          if (both.left < both.right && both.top < both.bottom)
            found.push_back("control " + std::to_string(GetDlgCtrlID(w)) + " over cell " + std::to_string(id));
        }
      }
      return found;
    });
    EXPECT_EQ(overlaps, std::vector<std::string>{});
    app.answer(IDCANCEL);
  }
}

TEST_F(CoordsDialog, SeparatorTapsKeepTheFocus) {
  Open(43.5, -79.25, 1);
  // Cell 3 is not the opening cell, so a tap that wrongly reset the focus to cell 1 would be
  // noticed.
  TapCell(3);
  EXPECT_EQ(CoordsFocusedCell(), 3);
  for (std::int32_t id : {2, 5, 8, 12, 24, 27, 31}) {
    TapCell(id);
    EXPECT_EQ(CoordsFocusedCell(), 3) << "cell " << id;
  }
  app.answer(IDCANCEL);
}

TEST_F(CoordsDialog, ScrollCodesStepTheFocusedCellAndOkReadsIt) {
  Open(43.5, -79.25, 0);
  TapCell(4);
  struct Step {
    WORD code;
    char16_t want;
  } steps[] = {
      {SB_LINEUP, u'4'},  {SB_PAGEUP, u'5'},   {SB_TOP, u'6'},          {SB_LINEDOWN, u'5'},
      {SB_PAGEDOWN, u'4'}, {SB_BOTTOM, u'3'}, {SB_THUMBTRACK, u'3'}, {SB_ENDSCROLL, u'3'},
  };
  for (const Step& s : steps) {
    Scroll(s.code);
    char16_t text[32] = {};
    double lat = 0, lon = 0;
    app.run([&] { CoordsFormatText(text, &lat, &lon); });
    EXPECT_EQ(text[3], s.want) << "code " << s.code;
  }
  app.answer(IDOK);
  EXPECT_EQ(result.load(), IDOK);
  char16_t text[32];
  double lat = 0, lon = 0;
  // Called after the dialog has closed: the cells' contents must outlive their window, since the
  // caller reads the answer only then.
  CoordsFormatText(text, &lat, &lon);
  EXPECT_NEAR(lat, 43.5, 1e-6);
  EXPECT_NEAR(lon, -79.25, 1e-6);
}

TEST_F(CoordsDialog, ZeroWordShowsUnavailableWhileTheCellsKeepTheText) {
  Open(256.0, 10.0, 0);  // latitude 256 is geoPoint y 0
  EXPECT_EQ(Text(IDC_COORDS_CURRENT), u"Screen center unavailable.");
  char16_t text[32] = {};
  app.run([&] { CoordsFormatText(text, nullptr, nullptr); });
  EXPECT_EQ(std::u16string(text), CoordsWorkingText(256.0, 10.0, 0));
  app.answer(IDCANCEL);
}

}  // namespace
}  // namespace qarnhh
