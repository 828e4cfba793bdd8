// About QarnHH (103) and the licence (175): full-screen dialogs closed by
// the navigation bar's "ok". The product, edition and build lines are set
// when the dialog opens.
#include "qarnhh/resource_ids.h"
#include "qarnhh/resources.h"

namespace {

constexpr DWORD kCentred = WS_CHILD | WS_VISIBLE | SS_CENTER;
constexpr DWORD kLeft = WS_CHILD | WS_VISIBLE | SS_LEFT;

// The frame both dialogs share, 137 by 130 in dialog units, so an item has to end within that: the
// widest lines run from 4 to 133. DS_SETFONT is what makes the font name and point size count.
platform::ui::DialogTemplate Frame(const char16_t* caption) {
  platform::ui::DialogTemplate t;
  t.style = DS_SETFONT | WS_VISIBLE;
  t.cx = 137;
  t.cy = 130;
  t.caption = caption;
  t.fontName = u"Arial";
  t.pointSize = 8;
  return t;
}

}  // namespace

// Fills each template completely before handing it to the module. Texts with id -1 are fixed,
// while those with an id of their own can be found and changed once the dialog is open.
void QarnHHResources_about(platform::ui::ResourceModule& module) {
  platform::ui::DialogTemplate about = Frame(u"About QarnHH");
  about.items = {
      {u"STATIC", u"Qarn\u00AE Handheld", IDC_ABOUT_PRODUCT, 4, 8, 129, 10, kCentred},
      {u"STATIC", u"Wendmoor\u00AE Edition", IDC_ABOUT_EDITION, 4, 19, 129, 10, kCentred},
      {u"STATIC", u"", IDC_ABOUT_BUILD, 4, 32, 129, 10, kCentred},
      {u"STATIC", u"Copyright \u00A9 2026 the QarnHH developers. All rights reserved.", -1, 6, 50, 125, 18, kLeft},
      {u"STATIC",
       u"Street maps come from the publishers named in each map file; their data stays theirs and may be "
       u"incomplete or out of date.",
       -1, 6, 72, 125, 26, kLeft},
      {u"STATIC", u"Never rely on this program alone where safety is at stake. Watch the road.", -1, 6, 102, 125, 18,
       kLeft},
  };
  module.AddDialog(IDD_ABOUT, about);

  // The product and edition lines repeat About's ids and places, so code that sets them by id can
  // serve both dialogs. There is no build line here, which lets the terms start at 34 and run to
  // 124.
  platform::ui::DialogTemplate license = Frame(u"QarnHH License");
  license.items = {
      {u"STATIC", u"Qarn\u00AE Handheld", IDC_ABOUT_PRODUCT, 4, 8, 129, 10, kCentred},
      {u"STATIC", u"Wendmoor\u00AE Edition", IDC_ABOUT_EDITION, 4, 19, 129, 10, kCentred},
      {u"STATIC",
       u"You may install and use this program on one handheld device that you own. You may not sell, rent "
       u"or lend it, nor take it apart beyond what the law allows. The program and the maps come as they "
       u"are, without any warranty: the makers are not liable for any loss that comes from using them. "
       u"By tapping ok you accept these terms.",
       -1, 6, 34, 125, 90, kLeft},
  };
  module.AddDialog(IDD_LICENSE, license);
}
