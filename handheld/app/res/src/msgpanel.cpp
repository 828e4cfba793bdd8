// The message panel's template: a child dialog whose only control is the
// button that collapses and expands it. The panel places both itself.
#include "qarnhh/resources.h"

void QarnHHResources_msgpanel(platform::ui::ResourceModule& module) {
  platform::ui::DialogTemplate t;
  t.style = WS_CHILD | WS_VISIBLE | DS_SETFONT;
  t.cx = 137;
  t.cy = 30;
  t.caption = u"System";
  t.items = {
      {u"BUTTON", u"<<", IDC_MSGPANEL_TOGGLE, 123, 0, 14, 15, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON},
  };
  module.AddDialog(IDD_MSGPANEL, t);
}
