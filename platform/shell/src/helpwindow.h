// The help viewer as the process start uses it.
#pragma once

#include <string>

namespace platform::shell {

// The page's file under the handheld root's \Windows folder (the letter
// case as the device ignores it), empty when the name is not a plain file
// name or no such file is there.
std::string HelpPageFile(const std::u16string& page);
// Opens the viewer on the page (a page that is not there shows as a page
// saying so), or shows the page in the viewer already open, the page it
// showed kept behind "Back". False when the window could not be made.
bool OpenHelpViewer(const std::u16string& page);

}  // namespace platform::shell
