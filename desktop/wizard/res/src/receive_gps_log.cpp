// Page 20120, receiving a GPS log the handheld has synchronised, with its
// strings: the help, the questions and the outcomes.
#include "res.h"
#include "wizard/resource_ids.h"

namespace wizard {

// Registers the page for receiving a GPS log together with every text it shows, from the help to
// the outcome messages. Resources() calls it while building the module, so the page is complete
// from the start and needs no later joining step. The page has a help panel on the left and, on
// the right, one list of logs with a button that receives the selected one.
void AddReceiveGpsLogResources(platform::ui::ResourceModule& m) {
  using platform::ui::DialogItem;
  using platform::ui::DialogTemplate;
  constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
  DialogTemplate t;
  t.style = WS_CHILD | DS_CONTROL;
  t.exStyle = WS_EX_CONTROLPARENT;
  // The size repeats kPageWidth and kPageHeight from the other pages' templates, which are not
  // visible here. A change to one has to be made to both.
  t.cx = 300;
  t.cy = 170;
  t.fontName = u"Arial";
  t.pointSize = 8;
  // The help panel ends at 104 and the source box runs from 110 to 300, the page's full width,
  // which matches the columns of the start page.
  t.items = {
      DialogItem{u"BUTTON", u"", IDC_GPS_LOG_PANEL, 0, 0, 104, 170, kChild | BS_GROUPBOX},
      DialogItem{u"STATIC", u"", IDC_GPS_LOG_HELP, 6, 10, 92, 154, kChild | SS_LEFT},
      DialogItem{u"BUTTON", u"Source", IDC_GPS_LOG_SOURCE, 110, 0, 190, 64, kChild | BS_GROUPBOX},
      DialogItem{u"STATIC", u"GPS Log:", IDC_GPS_LOG_LABEL, 118, 18, 40, 8, kChild | SS_LEFT},
      DialogItem{u"COMBOBOX", u"", IDC_GPS_LOG_LIST, 160, 16, 132, 80,
                 kChild | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST},
      DialogItem{u"BUTTON", u"Receive from Device", IDC_GPS_LOG_RECEIVE, 202, 40, 90, 14,
                 kChild | WS_TABSTOP | BS_OWNERDRAW},
  };
  m.AddDialog(IDD_RECEIVE_GPS_LOG, t);

  m.AddString(IDS_GPS_LOG_HELP_PALM,
              u"Select the GPS log that you want to receive and then click Receive from Device.\r\n\r\nAfter you "
              u"have received each desired GPS log, click Finish.");
  m.AddString(IDS_GPS_LOG_HELP_POCKET_PC,
              u"Select the GPS log file from your ActiveSynch directory that you want to receive and then click "
              u"Receive from Device.\r\n\r\nAfter you have received each desired GPS log, click Finish.");
  // The text opens with two line breaks so that it can be appended to either help text above and
  // still stand as its own paragraph.
  m.AddString(IDS_GPS_LOG_HELP_SYNC,
              u"\r\n\r\nImportant: You must sychronize your handheld device before you can import a GPS log.");
  m.AddString(IDS_NO_GPS_LOGS,
              u"No GPS logs were found.  Please synchronize your handheld device and try to import the file again.");
  // This is a yes-or-no question, so it has to be shown with buttons that offer both answers.
  m.AddString(IDS_GPS_LOG_EXISTS,
              u"A GPS log file with this name already exists in the GPS log directory.\r\nWould you like to "
              u"overwrite this file?");
  m.AddString(IDS_GPS_LOG_RECEIVED, u"The GPS log was successfully received from the device.");
  m.AddString(IDS_GPS_LOG_RECEIVE_FAILED, u"An error occurred receiving the GPS log from the device.");
  m.AddString(IDS_DATA_EXCHANGE_ERROR, u"Data Exchange Error");
  m.AddString(IDS_EXCHANGE_WARNING, u"Exchange Warning");
}

}  // namespace wizard
