// The help launcher. The viewer gets "file:<page>#Main_Contents" built in
// a buffer of 80 characters, as the viewer's command line is kept short.
#include "shell/help.h"

#include <string>

#include "platform/shell.h"

namespace qarnhh {

// The result is a string literal, so the caller never frees it. Topics 2 to 4 share the find page.
const char16_t* HelpTopicPage(int topic) {
  switch (topic) {
    case 1: return u"qn_data_dialog.htm";
    case 2:
    case 3:
    case 4: return u"qn_find.htm";
    case 5: return u"qn_gps_channels.htm";
    case 6: return u"qn_gps_settings.htm";
    case 7: return u"qn_gps_log.htm";
    case 8: return u"qn_gps_loginfo.htm";
    case 9: return u"qn_gps_monitor.htm";
    case 10: return u"qn_gps_skyview.htm";
    case 11: return u"qn_gps_sunmoon.htm";
    case 12: return u"qn_contents.htm";
    case 13: return u"qn_prefs.htm";
    case 14: return u"qn_road_route.htm";
    case 15: return u"qn_route_details.htm";
    case 16: return u"qn_tracking.htm";
    default: return u"qn_map.htm";
  }
}

}  // namespace qarnhh

// Topic 5 gives "file:qn_gps_channels.htm#Main_Contents". The longest page name in the table, 20
// characters, makes 39 in all, well inside the buffer. A longer text would be cut at 79, with the
// zeroed last place ending it. The line is built in a local array because CreateProcessW requires
// a writable command line.
BOOL ShowHelpTopic(HWND, int topic) {
  constexpr int kCommandChars = 80;
  char16_t commandLine[kCommandChars] = {};
  std::u16string text = u"file:";
  text += qarnhh::HelpTopicPage(topic);
  text += u"#Main_Contents";
  text.copy(commandLine, kCommandChars - 1);
  PROCESS_INFORMATION info{};
  return CreateProcessW(u"peghelp", commandLine, nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &info);
}
