// GPS Logging: log at connect, the interval, Start Log and Stop Log, the
// low-memory warning and the store's use as a bar with a line of figures.
// GPS Log Info: Find File, the log's name, its fixes as a tree (a branch
// per fix), Hide Duplicates, Go To and the "Closing File..." note that OK
// shows while the dialog goes.
#include "platform/views.h"
#include "qarnhh/resource_ids.h"
#include "qarnhh/resources.h"

void QarnHHResources_logging(platform::ui::ResourceModule& module) {
  constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
  {
    platform::ui::DialogTemplate t;
    t.style = DS_SETFONT | WS_VISIBLE;
    t.cx = 137;
    t.cy = 130;
    t.caption = u"GPS Logging";
    t.items = {
        {u"BUTTON", u"Log at GPS Connect", IDC_LOGGING_AT_CONNECT, 6, 6, 100, 10,
         kChild | WS_TABSTOP | BS_AUTOCHECKBOX},
        {u"STATIC", u"Interval:", -1, 6, 23, 34, 8, kChild | SS_LEFT},
        {u"COMBOBOX", u"", IDC_LOGGING_INTERVAL, 44, 20, 44, 48, kChild | WS_TABSTOP | CBS_DROPDOWNLIST},
        {u"BUTTON", u"Start Log", IDC_LOGGING_START, 6, 38, 58, 14, kChild | WS_TABSTOP | BS_PUSHBUTTON},
        {u"BUTTON", u"Stop Log", IDC_LOGGING_STOP, 72, 38, 58, 14, kChild | WS_TABSTOP | BS_PUSHBUTTON},
        {u"BUTTON", u"Warn low memory", IDC_LOGGING_WARN, 6, 58, 100, 10, kChild | WS_TABSTOP | BS_AUTOCHECKBOX},
        {u"BUTTON", u"Memory", -1, 3, 72, 131, 54, kChild | BS_GROUPBOX},
        {u"STATIC", u"Used", -1, 8, 82, 40, 8, kChild | SS_LEFT},
        {u"STATIC", u"Total", -1, 88, 82, 40, 8, kChild | SS_RIGHT},
        {PROGRESS_CLASS, u"", IDC_LOGGING_MEMORY, 8, 92, 120, 10, kChild | WS_BORDER},
        // Two lines: a store of gigabytes does not fit one.
        {u"STATIC", u"", IDC_LOGGING_MEMORY_TEXT, 8, 105, 122, 18, kChild | SS_LEFT},
    };
    module.AddDialog(IDD_GPS_LOGGING, t);
  }
  {
    platform::ui::DialogTemplate t;
    t.style = DS_SETFONT | WS_VISIBLE;
    t.cx = 137;
    t.cy = 130;
    t.caption = u"GPS Log Info";
    t.items = {
        {u"BUTTON", u"Find File", IDC_LOGINFO_FINDFILE, 3, 3, 42, 14, kChild | WS_TABSTOP | BS_PUSHBUTTON},
        {u"EDIT", u"", IDC_LOGINFO_NAME, 48, 4, 86, 12, kChild | WS_BORDER | ES_LEFT | ES_READONLY},
        {WC_TREEVIEW, u"", IDC_LOGINFO_TREE, 3, 20, 131, 88,
         kChild | WS_TABSTOP | WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS},
        {u"BUTTON", u"Hide Duplicates", IDC_LOGINFO_HIDEDUP, 3, 113, 70, 10, kChild | WS_TABSTOP | BS_AUTOCHECKBOX},
        {u"BUTTON", u"Go To", IDC_LOGINFO_GOTO, 96, 111, 38, 14, kChild | WS_TABSTOP | BS_PUSHBUTTON},
        {u"STATIC", u"Closing File...", IDC_LOGINFO_CLOSING, 30, 60, 77, 10, kChild | SS_CENTER | WS_BORDER},
    };
    module.AddDialog(IDD_GPS_LOGINFO, t);
  }
}
