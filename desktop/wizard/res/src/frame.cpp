// Dialog 101: the wizard's frame. The pages go into the space above the
// buttons; the caption is replaced when the frame opens.
#include "res.h"
#include "wizard/resource_ids.h"

namespace wizard {

// Builds two top-level dialogs and registers them in the module that Resources() is making: the
// wizard's frame, and the small Palm setup dialog with its user list. In the frame, the button
// line at 178 leaves room above it for a page 170 units high, and the Back, Next and Cancel
// buttons sit below it. Both are described as data only, so filling the lists and answering the
// buttons is left to the code that opens them.
void AddFrameTemplate(platform::ui::ResourceModule& m) {
  using platform::ui::DialogItem;
  using platform::ui::DialogTemplate;
  constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
  DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  t.cx = 312;
  t.cy = 205;
  t.caption = u"Vantrel Property Sheet";
  t.fontName = u"Arial";
  t.pointSize = 8;
  t.exStyle = WS_EX_CONTROLPARENT;
  // The header line and the scroll bar have WS_CHILD without WS_VISIBLE, so they start hidden and
  // appear only when code shows them. The buttons are owner-drawn, so their dialog must paint
  // them.
  t.items = {
      DialogItem{u"STATIC", u"", IDC_WIZARD_HEADER_LINE, 6, 30, 300, 1, WS_CHILD | SS_SUNKEN},
      DialogItem{u"SCROLLBAR", u"", IDC_WIZARD_SCROLL, 300, 6, 8, 160, WS_CHILD | SBS_VERT},
      DialogItem{u"STATIC", u"", IDC_WIZARD_BUTTON_LINE, 6, 178, 300, 1, kChild | SS_SUNKEN},
      DialogItem{u"BUTTON", u"&Back", IDC_WIZARD_BACK, 142, 186, 50, 14, kChild | WS_TABSTOP | BS_OWNERDRAW},
      DialogItem{u"BUTTON", u"&Next", IDC_WIZARD_NEXT, 192, 186, 50, 14, kChild | WS_TABSTOP | BS_OWNERDRAW},
      DialogItem{u"BUTTON", u"Cancel", IDC_WIZARD_CANCEL, 256, 186, 50, 14, kChild | WS_TABSTOP | BS_OWNERDRAW},
  };
  m.AddDialog(IDD_WIZARD_FRAME, t);

  DialogTemplate palm;
  palm.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  palm.cx = 220;
  palm.cy = 110;
  palm.caption = u"Palm Device Setup";
  palm.fontName = u"Arial";
  palm.pointSize = 8;
  palm.exStyle = WS_EX_CONTROLPARENT;
  palm.items = {
      DialogItem{u"STATIC", u"", IDC_PALM_HELP, 8, 8, 204, 40, kChild | SS_LEFT},
      DialogItem{u"STATIC", u"User:", IDC_PALM_USER_LABEL, 8, 58, 30, 8, kChild | SS_LEFT},
      DialogItem{u"COMBOBOX", u"", IDC_PALM_USERS, 40, 56, 172, 80,
                 kChild | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_SORT},
      DialogItem{u"BUTTON", u"OK", IDOK_PALM, 104, 88, 50, 14, kChild | WS_TABSTOP | BS_OWNERDRAW},
      DialogItem{u"BUTTON", u"Cancel", IDCANCEL_PALM, 162, 88, 50, 14, kChild | WS_TABSTOP | BS_OWNERDRAW},
  };
  m.AddDialog(IDD_PALM_SETUP, palm);
}

}  // namespace wizard
