// The export component's dialog templates. The control's own window (105)
// has no controls; the export page (216) and the alternate page (228) are
// frames whose controls come with the pages; the device page (213) has its
// controls. All Arial 8, children that the dialog keys walk into.
#include "export/res/resource.h"

namespace {

using platform::ui::DialogItem;
using platform::ui::DialogTemplate;

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

DialogTemplate Child(int cx, int cy) {
  DialogTemplate t;
  t.style = WS_CHILD | DS_SETFONT | DS_CONTROL;
  t.exStyle = WS_EX_CONTROLPARENT;
  t.cx = cx;
  t.cy = cy;
  t.fontName = u"Arial";
  t.pointSize = 8;
  return t;
}

DialogTemplate DevicePage() {
  DialogTemplate t = Child(392, 59);
  constexpr DWORD kCheck = kChild | WS_TABSTOP | BS_AUTOCHECKBOX;
  constexpr DWORD kReadOnly = kChild | ES_READONLY | ES_AUTOHSCROLL;
  t.items = {
      DialogItem{u"BUTTON", u"Options", IDC_DEVICE_OPTIONS, 4, 2, 150, 54, kChild | BS_GROUPBOX},
      DialogItem{u"BUTTON", u"Sync GPS Log", IDC_DEVICE_SYNC_GPS_LOG, 10, 14, 70, 10, kCheck},
      DialogItem{u"BUTTON", u"Sync Marks", IDC_DEVICE_SYNC_MARKS, 10, 28, 70, 10, kCheck},
      DialogItem{u"BUTTON", u"Use Color", IDC_DEVICE_USE_COLOR, 10, 42, 70, 10, kCheck},
      DialogItem{u"BUTTON", u"Export to...", IDC_DEVICE_EXPORT_TO, 84, 14, 64, 14,
                 kChild | WS_TABSTOP | BS_OWNERDRAW},
      DialogItem{u"EDIT", u"", IDC_DEVICE_FOLDER, 160, 6, 228, 12, kReadOnly, WS_EX_CLIENTEDGE},
      DialogItem{u"EDIT", u"", IDC_DEVICE_INFORMATION, 160, 22, 228, 33,
                 kChild | ES_MULTILINE | ES_READONLY | WS_VSCROLL, WS_EX_CLIENTEDGE},
  };
  return t;
}

}  // namespace

void AddKelvoExportDialogs(platform::ui::ResourceModule& module) {
  // The control's window: the host sizes it to its tab area.
  DialogTemplate control = Child(436, 57);
  control.style = WS_CHILD | DS_SETFONT;
  module.AddDialog(IDD_KELVOEXPORT_CONTROL, control);
  module.AddDialog(IDD_DEVICE_PAGE, DevicePage());
  module.AddDialog(IDD_EXPORT_PAGE, Child(436, 57));
  module.AddDialog(IDD_ALT_EXPORT_PAGE, Child(436, 57));
}
