// The host's colours on the frame and its pages, and the flat buttons in
// their four states with the host's colours and without them.
#include <filesystem>

#include "testing/image.h"
#include "wizard/resource_ids.h"
#include "wizard_fixture.h"

namespace {

using namespace wizard;

constexpr COLORREF kButtonFace = RGB(200, 220, 240);
constexpr COLORREF kDialogBack = RGB(40, 60, 110);
constexpr COLORREF kText = RGB(250, 230, 120);

class Appearance : public WizardTest {
 protected:
  void TearDown() override {
    WizardTest::TearDown();
    for (HBRUSH b : brushes_) DeleteObject(b);
  }
  // The host's scheme: brushes 3 and 4, colours 5, 6 and 9.
  void HostColours() {
    brushes_.push_back(CreateSolidBrush(kButtonFace));
    brushes_.push_back(CreateSolidBrush(kDialogBack));
    S().SetFrameworkItem(3, reinterpret_cast<std::intptr_t>(brushes_[0]));
    S().SetFrameworkItem(4, reinterpret_cast<std::intptr_t>(brushes_[1]));
    S().SetFrameworkItem(5, kButtonFace);
    S().SetFrameworkItem(6, kDialogBack);
    S().SetFrameworkItem(9, kText);
  }
  std::vector<HBRUSH> brushes_;
};

// One button drawn into a bitmap of its own: the pixels and their colours.
struct Drawn {
  int width = 0, height = 0;
  std::vector<COLORREF> pixels;
  COLORREF At(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
  // The box of the pixels that differ from the fill inside the caption's
  // room (inset 4: clear of the edge and the focus rectangle).
  RECT Ink(COLORREF fill) const {
    RECT box{width, height, -1, -1};
    for (int y = 4; y < height - 4; ++y)
      for (int x = 4; x < width - 4; ++x)
        if (At(x, y) != fill) {
          box.left = std::min<LONG>(box.left, x);
          box.top = std::min<LONG>(box.top, y);
          box.right = std::max<LONG>(box.right, x);
          box.bottom = std::max<LONG>(box.bottom, y);
        }
    return box;
  }
  bool Has(COLORREF colour) const { return std::find(pixels.begin(), pixels.end(), colour) != pixels.end(); }
};

Drawn DrawButton(HWND button, const ColourScheme& colours, UINT state, HDC into = nullptr, int x = 0, int y = 0) {
  Drawn d;
  d.width = 80;
  d.height = 24;
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateBitmap(d.width, d.height, 1, 32, nullptr);  // a memory DC's own would be monochrome
  HGDIOBJ old = SelectObject(dc, bitmap);
  SendMessageW(button, WM_SETFONT, SendMessageW(GetParent(button), WM_GETFONT, 0, 0), 0);
  HGDIOBJ oldFont = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(button, WM_GETFONT, 0, 0)));
  DRAWITEMSTRUCT item{};
  item.CtlType = ODT_BUTTON;
  item.itemState = state;
  item.hwndItem = button;
  item.hDC = dc;
  item.rcItem = {0, 0, d.width, d.height};
  DrawFlatButton(item, colours);
  for (int py = 0; py < d.height; ++py)
    for (int px = 0; px < d.width; ++px) d.pixels.push_back(GetPixel(dc, px, py));
  if (into) BitBlt(into, x, y, d.width, d.height, dc, 0, 0, SRCCOPY);
  SelectObject(dc, oldFont);
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  return d;
}

TEST_F(Appearance, FlatButtonsInTheirStatesWithTheHostsColoursAndWithout) {
  HostColours();
  ColourScheme host, none;
  host.Read(Host());
  none.Read(nullptr);
  ASSERT_TRUE(host.fromHost());
  ASSERT_FALSE(none.fromHost());
  const std::string picture = (dir_.path() / "flat_buttons.png").string();
  A().run([&] {
    HWND parent = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 100, 40, nullptr, nullptr, nullptr, nullptr);
    HWND button = CreateWindowExA(0, "BUTTON", "Next", WS_CHILD | BS_OWNERDRAW, 0, 0, 80, 24, parent, nullptr,
                                  nullptr, nullptr);
    // The sheet: a row per scheme (host, none), a column per state
    // (normal, pressed, disabled, focused), on grey.
    HDC sheetDc = CreateCompatibleDC(nullptr);
    HBITMAP sheet = CreateBitmap(4 * 88 + 8, 2 * 32 + 8, 1, 32, nullptr);
    HGDIOBJ oldSheet = SelectObject(sheetDc, sheet);
    RECT all{0, 0, 4 * 88 + 8, 2 * 32 + 8};
    FillRect(sheetDc, &all, GetSysColorBrush(COLOR_3DSHADOW));
    const UINT states[] = {0, ODS_SELECTED, ODS_DISABLED, ODS_FOCUS};
    const ColourScheme* schemes[] = {&host, &none};
    for (int row = 0; row < 2; ++row) {
      SCOPED_TRACE(row == 0 ? "host colours" : "system colours");
      const ColourScheme& c = *schemes[row];
      const COLORREF fill = row == 0 ? kButtonFace : GetSysColor(COLOR_BTNFACE);
      const COLORREF ink = row == 0 ? kText : GetSysColor(COLOR_BTNTEXT);
      Drawn d[4];
      for (int s = 0; s < 4; ++s) d[s] = DrawButton(button, c, states[s], sheetDc, 8 + s * 88, 8 + row * 32);
      for (int s = 0; s < 4; ++s) {
        SCOPED_TRACE(s);
        const bool pressed = states[s] == ODS_SELECTED;
        EXPECT_EQ(d[s].At(5, 5), fill);  // the inside, inset one pixel
        // Raised: light then white at the top left, black-grey then grey at
        // the bottom right; sunken the other way round.
        EXPECT_EQ(d[s].At(0, 0), pressed ? RGB(128, 128, 128) : RGB(224, 224, 224));
        EXPECT_EQ(d[s].At(1, 1), pressed ? RGB(64, 64, 64) : RGB(255, 255, 255));
        EXPECT_EQ(d[s].At(79, 23), pressed ? RGB(255, 255, 255) : RGB(64, 64, 64));
        EXPECT_EQ(d[s].At(78, 22), pressed ? RGB(224, 224, 224) : RGB(128, 128, 128));
        // The focus rectangle, inset three pixels, only when focused.
        EXPECT_EQ(d[s].At(3, 3) != fill, states[s] == ODS_FOCUS);
      }
      // The caption: in the text colour, grey when disabled, one pixel to
      // the right and down when pressed.
      EXPECT_TRUE(d[0].Has(ink));
      EXPECT_FALSE(d[2].Has(ink));
      EXPECT_TRUE(d[2].Has(GetSysColor(COLOR_GRAYTEXT)));
      const RECT normal = d[0].Ink(fill), pressed = d[1].Ink(fill), disabled = d[2].Ink(fill);
      EXPECT_EQ(pressed.left, normal.left + 1);
      EXPECT_EQ(pressed.top, normal.top + 1);
      EXPECT_EQ(pressed.right, normal.right + 1);
      EXPECT_EQ(disabled.left, normal.left);
    }
    SelectObject(sheetDc, oldSheet);
    platform::gdi::SaveBitmapPng(sheet, picture.c_str());
    DeleteObject(sheet);
    DeleteDC(sheetDc);
    DestroyWindow(parent);
  });
  EXPECT_EQ(testing_image::CompareWithReference(picture, QARN_WIZARD_TEST_DATA "/flat_buttons.png"), "");
}

// The frame and the start page in the host's colours: the dialogs' ground,
// the labels' text, the lists white; without the scheme the system's look.
TEST_F(Appearance, TheFrameAndItsPagesFollowTheHost) {
  for (bool coloured : {false, true}) {  // the scheme is read once set, so without it first
    SCOPED_TRACE(coloured ? "host colours" : "no scheme");
    if (coloured) HostColours();
    TransferWizard wizard(Host(), "Swapkit", nullptr);
    A().run([&] { wizard.Run(); });
    HWND frame = wizard.hwnd();
    HWND start = wizard.page(1)->hwnd();
    const std::string picture = (dir_.path() / "frame.png").string();
    ASSERT_TRUE(A().screenshot(picture));
    testing_image::Image shot;
    ASSERT_TRUE(testing_image::ReadPng(picture, &shot));
    auto at = [&](HWND window, int x, int y) {
      POINT p{x, y};
      A().run([&] { ClientToScreen(window, &p); });
      const std::uint32_t rgb = shot.At(p.x, p.y);
      return RGB(rgb >> 16, (rgb >> 8) & 0xFF, rgb & 0xFF);
    };
    const COLORREF ground = coloured ? kDialogBack : RGB(255, 255, 255);
    EXPECT_EQ(at(frame, 2, 2), ground);
    EXPECT_EQ(at(start, 1, 300), ground);
    HWND list = GetDlgItem(start, IDC_START_DEVICE);
    EXPECT_EQ(at(list, 4, 4), RGB(255, 255, 255));
    if (coloured) {
      const std::string kept = (dir_.path() / "frame_start_page.png").string();
      SavePicture(frame, kept);
      EXPECT_EQ(testing_image::CompareWithReference(kept, QARN_WIZARD_TEST_DATA "/frame_start_page.png"), "");
    }
    A().command(frame, IDC_WIZARD_CANCEL);
  }
}

}  // namespace
