// The export component's resources as the host and the pages meet them:
// through the handle of the module loaded from disk, the dialog templates
// with their controls, the pictures at their sizes, the bitmaps' mask
// colour intact, and the cursor's point.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "export/res/resource.h"
#include "platform/desktopctl.h"
#include "platform/gdi.h"
#include "platform/module.h"
#include "testing/tempdir.h"

namespace {

using platform::ui::DialogTemplate;

// The module as the host finds it: in a desktop root's program folder.
class ExportResources : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new testing_support::TempDir;
    root_ = new testing_support::ScopedEnv("QARN_DESKTOP_ROOT", dir_->str());
    const auto folder = dir_->path() / "C" / "Program Files" / "Qarn";
    std::filesystem::create_directories(folder);
    // This overload throws when the copy fails, so a missing module file shows up here and not as
    // a failed load.
    std::filesystem::copy_file(QARN_KELVOEXPORT_MODULE, folder / "KelvoExport.ztc");
    module_ = LoadLibraryA("C:\\Program Files\\Qarn\\KelvoExport.ztc");
  }
  // Undoes the set-up in reverse: the module goes first, while its file still exists, then the
  // setting that names the folder, then the folder.
  static void TearDownTestSuite() {
    if (module_) FreeLibrary(module_);
    module_ = nullptr;
    delete root_;
    delete dir_;
  }
  // A fatal failure in SetUp skips the test's body, so no test runs with a null handle.
  void SetUp() override { ASSERT_NE(module_, nullptr) << platform::LastLoadError(); }
  // Gives null when the module has no resources, so the tests assert on the result before they
  // read it. The template stays the module's; callers do not free it.
  static const DialogTemplate* Template(int id) {
    platform::ui::ResourceModule* m = platform::ui::ResourcesOf(module_);
    return m ? m->Dialog(id) : nullptr;
  }
  // Static because the suite's set-up and tear-down are static and each test gets a fixture object
  // of its own.
  static HMODULE module_;
  static testing_support::TempDir* dir_;
  static testing_support::ScopedEnv* root_;
};
HMODULE ExportResources::module_ = nullptr;
testing_support::TempDir* ExportResources::dir_ = nullptr;
testing_support::ScopedEnv* ExportResources::root_ = nullptr;

TEST_F(ExportResources, TheTemplatesAreArial8ChildrenOfTheirSizes) {
  const struct {
    int id, cx, cy;
    std::size_t items;
  } dialogs[] = {{IDD_KELVOEXPORT_CONTROL, 436, 57, 0},
                 {IDD_DEVICE_PAGE, 392, 59, 7},
                 {IDD_ALT_EXPORT_PAGE, 436, 57, 17}};
  for (const auto& d : dialogs) {
    SCOPED_TRACE(d.id);
    const DialogTemplate* t = Template(d.id);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->cx, d.cx);
    EXPECT_EQ(t->cy, d.cy);
    EXPECT_EQ(t->fontName, u"Arial");
    EXPECT_EQ(t->pointSize, 8);
    EXPECT_NE(t->style & WS_CHILD, 0u);
    EXPECT_NE(t->style & DS_SETFONT, 0u);
    EXPECT_NE(t->exStyle & WS_EX_CONTROLPARENT, 0u);
    EXPECT_EQ(t->items.size(), d.items);
    // Every control lies inside its dialog.
    for (const platform::ui::DialogItem& item : t->items) {
      EXPECT_GE(item.x, 0) << item.id;
      // For example, the information box of 228 ends at 288 + 145 = 433 of 436 across and at 6 +
      // 50 = 56 of 57 down.
      EXPECT_LE(item.x + item.cx, d.cx) << item.id;
      const bool dropDown = item.className == WC_COMBOBOXEX;  // its height is the open list's
      // The level box of 228 would fail the check below: 17 + 60 = 77, beyond 57.
      if (!dropDown) {
        EXPECT_LE(item.y + item.cy, d.cy) << item.id;
      }
    }
  }
}

// What a control is, as its class and style say.
enum class Kind { GroupBox, Static, DropDownList, EditableDropDown, OwnerDrawn, Check, ReadOnlyEdit, InfoBox };

// Sorts by class first, because the low style bits mean something different for each class. Check
// is what remains: a button that is neither a group box nor owner-drawn, or an item of a class not
// named here.
Kind KindOf(const platform::ui::DialogItem& item) {
  const DWORD s = item.style;
  // CBS_DROPDOWN is 2 and CBS_DROPDOWNLIST is 3, so both bits are compared; testing for a shared
  // bit would take an editable box for a list.
  if (item.className == WC_COMBOBOXEX) return (s & 0x3) == CBS_DROPDOWNLIST ? Kind::DropDownList : Kind::EditableDropDown;
  if (item.className == u"STATIC") return Kind::Static;
  if (item.className == u"EDIT") return (s & ES_MULTILINE) ? Kind::InfoBox : Kind::ReadOnlyEdit;
  // Button types are numbers, not flags: BS_GROUPBOX is 7 and BS_OWNERDRAW 0xB, which overlap in
  // their low bits. Hence the mask and the comparison of the whole value.
  if ((s & 0xF) == BS_GROUPBOX) return Kind::GroupBox;
  if ((s & 0xF) == BS_OWNERDRAW) return Kind::OwnerDrawn;
  return Kind::Check;
}

struct Control {
  int id;
  Kind kind;
  std::u16string text;
  bool tabStop;
};

// Compares item by item in template order, so a control moved within the template fails even if
// nothing else changed.
void ExpectControls(const DialogTemplate& t, const std::vector<Control>& expected) {
  // Fatal, as the loop indexes the template's items by the expected list's length.
  ASSERT_EQ(t.items.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const platform::ui::DialogItem& item = t.items[i];
    const Control& c = expected[i];
    SCOPED_TRACE(c.id);
    EXPECT_EQ(item.id, c.id);
    EXPECT_EQ(KindOf(item), c.kind);
    // Combo boxes and edits are left out: their text is content, not a caption, so the text in
    // their expected rows is not looked at.
    if (c.kind != Kind::DropDownList && c.kind != Kind::EditableDropDown && c.kind != Kind::ReadOnlyEdit &&
        c.kind != Kind::InfoBox) {
      EXPECT_EQ(item.text, c.text);
    }
    // The comparison with 0 turns the style bit into a bool; the bare bit, 0x10000, would not
    // equal true.
    EXPECT_EQ((item.style & WS_TABSTOP) != 0, c.tabStop);
    if (c.kind == Kind::ReadOnlyEdit || c.kind == Kind::InfoBox) {
      EXPECT_NE(item.style & ES_READONLY, 0u);
      EXPECT_NE(item.exStyle & WS_EX_CLIENTEDGE, 0u);
    }
    if (c.kind == Kind::InfoBox) {
      EXPECT_NE(item.style & WS_VSCROLL, 0u);
    }
  }
}

// The alternate page's controls in the order the page walks its tab stops:
// 228, 214, 216, 250, 254, 235, 234, 255, 215.
TEST_F(ExportResources, TheAlternatePageHasItsControls) {
  const DialogTemplate* t = Template(IDD_ALT_EXPORT_PAGE);
  ASSERT_NE(t, nullptr);
  // The ids are written as numbers, so renumbering a constant in resource.h fails here although
  // header and template still agree.
  ExpectControls(*t, {{253, Kind::GroupBox, u"Select", false},
                      {226, Kind::Static, u"Select Data at Zoom Level:", false},
                      {228, Kind::DropDownList, u"", true},
                      {231, Kind::Static, u"Export Area: 6 mi X 6 mi", false},
                      {214, Kind::OwnerDrawn, u"Button1", true},
                      {216, Kind::OwnerDrawn, u"Clear All", true},
                      {213, Kind::GroupBox, u"File", false},
                      {250, Kind::EditableDropDown, u"", true},
                      {230, Kind::Static, u"Zoom Level: 12-0", false},
                      {205, Kind::ReadOnlyEdit, u"", false},
                      {254, Kind::OwnerDrawn, u"Save", true},
                      {235, Kind::OwnerDrawn, u"New", true},
                      {234, Kind::OwnerDrawn, u"Delete", true},
                      {255, Kind::OwnerDrawn, u"Exchange", true},
                      {215, Kind::OwnerDrawn, u"Browse...", true},
                      {223, Kind::Static, u"Info", false},
                      {243, Kind::InfoBox, u"", false}});
}

TEST_F(ExportResources, TheDevicePageHasItsControls) {
  const DialogTemplate* t = Template(IDD_DEVICE_PAGE);
  ASSERT_NE(t, nullptr);
  // Ids are unique only within one dialog: 213 is a check box here and the File group box on the
  // alternate page.
  ExpectControls(*t, {{256, Kind::GroupBox, u"Options", false},
                      {213, Kind::Check, u"Sync GPS Log", true},
                      {214, Kind::Check, u"Sync Marks", true},
                      {244, Kind::Check, u"Use Color", true},
                      {215, Kind::OwnerDrawn, u"Export to...", true},
                      {205, Kind::ReadOnlyEdit, u"", false},
                      {245, Kind::InfoBox, u"", false}});
}

// The window made from 228 in a parent: each control there, the select
// tool's pair side by side inside the select column.
TEST_F(ExportResources, ThePageWindowMadeFrom228HoldsEveryControl) {
  HWND parent = CreateWindowExW(WS_EX_CONTROLPARENT, u"STATIC", u"", WS_POPUP | WS_VISIBLE, 0, 0, 700, 100, nullptr,
                                nullptr, nullptr, nullptr);
  // The dialog procedure answers FALSE to every message, which leaves the handling to the dialog
  // manager; only the template shapes the window.
  HWND page = CreateDialogParamW(module_, MAKEINTRESOURCE(IDD_ALT_EXPORT_PAGE), parent,
                                 [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
  ASSERT_NE(page, nullptr);
  for (int id : {253, 226, 228, 231, 214, 216, 213, 250, 230, 205, 254, 235, 234, 255, 215, 223, 243})
    EXPECT_NE(GetDlgItem(page, id), nullptr) << id;
  // The message returns the inner edit's handle, and 0 for a combo box that has none.
  EXPECT_NE(SendMessageW(GetDlgItem(page, 250), CBEM_GETEDITCONTROL, 0, 0), 0) << "250 is editable";
  EXPECT_EQ(SendMessageW(GetDlgItem(page, 228), CBEM_GETEDITCONTROL, 0, 0), 0) << "228 is a list";
  RECT column{}, tool{}, clear{};
  GetWindowRect(GetDlgItem(page, 253), &column);
  GetWindowRect(GetDlgItem(page, 214), &tool);
  GetWindowRect(GetDlgItem(page, 216), &clear);
  EXPECT_EQ(tool.top, clear.top);
  // In dialog units the tool ends at 22 + 14 = 36 and Clear All starts at 37; it ends at 87,
  // inside the column's right edge at 111.
  EXPECT_LT(tool.right, clear.left);
  EXPECT_GT(tool.left, column.left);
  EXPECT_LT(clear.right, column.right);
  // Takes the page and its controls along, as they are its descendants.
  DestroyWindow(parent);
}

// The pictures through the module's handle: the bitmaps at their sizes
// with the mask colour in their corners (the painters map it), the
// icons 16 x 16, the cursor with its point at the cross hair's middle.
TEST_F(ExportResources, ThePicturesLoadThroughTheModulesHandle) {
  const struct {
    int id, width, height;
  } bitmaps[] = {{IDB_SELECT_TOOL, 15, 15},
                 {IDB_SELECT_TOOL_DISABLED, 15, 15},
                 {IDB_DELETE, 16, 17},
                 {IDB_DELETE_DISABLED, 16, 17}};
  HDC dc = CreateCompatibleDC(nullptr);
  for (const auto& b : bitmaps) {
    SCOPED_TRACE(b.id);
    HBITMAP bitmap = LoadBitmapW(module_, MAKEINTRESOURCE(b.id));
    ASSERT_NE(bitmap, nullptr);
    BITMAP info{};
    ASSERT_NE(GetObjectW(bitmap, sizeof info, &info), 0);
    EXPECT_EQ(info.bmWidth, b.width);
    EXPECT_EQ(info.bmHeight, b.height);
    DeleteObject(bitmap);
    // The picture's corners are the mask colour exactly, as the painters
    // map it (the loaded bitmap holds it rounded to 5-6-5).
    const COLORMAP map{kBitmapMaskColour, RGB(255, 0, 255)};
    // The mask colour is swapped for magenta while the picture loads, so a magenta corner shows
    // that the picture held the mask colour there.
    HBITMAP mapped = CreateMappedBitmap(module_, b.id, 0, &map, 1);
    ASSERT_NE(mapped, nullptr);
    HGDIOBJ old = SelectObject(dc, mapped);
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 0, 255));
    EXPECT_EQ(GetPixel(dc, b.width - 1, 0), RGB(255, 0, 255));
    // A bitmap still selected into a device context can't be deleted, so the old one goes back
    // first.
    SelectObject(dc, old);
    DeleteObject(mapped);
  }
  DeleteDC(dc);
  for (int id : {IDI_DELETE, IDI_CLEAR_ALL, IDI_SELECT_TOOL, IDI_WIZARD, IDI_SAVE, IDI_NEW}) {
    SCOPED_TRACE(id);
    // LR_SHARED leaves the icon to the system, so the loop does not destroy it.
    HICON icon = static_cast<HICON>(LoadImageW(module_, MAKEINTRESOURCE(id), IMAGE_ICON, 16, 16, LR_SHARED));
    ASSERT_NE(icon, nullptr);
    int width = 0, height = 0;
    ASSERT_TRUE(GetIconSize(icon, &width, &height));
    EXPECT_EQ(width, 16);
    EXPECT_EQ(height, 16);
  }
  EXPECT_NE(LoadCursorW(module_, MAKEINTRESOURCE(IDC_SELECT_AREA_CURSOR)), nullptr);
  // Counted from 0, (7, 7) has seven pixels to its left and seven above.
  EXPECT_EQ(platform::ui::ResourcesOf(module_)->HotSpot(IDC_SELECT_AREA_CURSOR), (std::pair<int, int>{7, 7}));
  // Nothing of the kind under another id.
  EXPECT_EQ(LoadBitmapW(module_, MAKEINTRESOURCE(221)), nullptr);
}

}  // namespace
