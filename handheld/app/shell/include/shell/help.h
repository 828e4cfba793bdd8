// The help launcher: the program's help pages open in the shell's help
// viewer ("peghelp") on a topic number that the main window and the
// dialogs pass.
#pragma once

#include "platform/ui.h"

// Starts the help viewer on the topic's page (the map page for 0 and for
// any number not in the table). Returns the process-creation result; the
// program does not report a viewer that does not start (in a presented run
// the platform's stand-in viewer tells the user which page and why).
BOOL ShowHelpTopic(HWND owner, int topic);

namespace qarnhh {
// The page of a topic, "qn_map.htm" for one not in the table.
const char16_t* HelpTopicPage(int topic);
}  // namespace qarnhh
