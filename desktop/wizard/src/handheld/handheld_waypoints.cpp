// What a handheld has left for the desktop to receive.
#include "handheld/handheldsettings.h"
#include "wizard/codes.h"
#include "wizard/transfer_folders.h"
#include "wizard/transfer_wizard.h"

namespace wizard {

bool TransferWizard::HandheldWaypointsAvailable(int deviceKind) {
  switch (deviceKind) {
    case kGpsReceiver:
      return true;
    case kPalmOS:
      return !driver_.ReadPointTextFile().empty();
    case kPocketPC: {
      // Without a synchronised folder there is nothing the Pocket PC left.
      std::string folder;
      if (!GetBriefcasePath(folder) || folder.empty()) return false;
      EndWithBackslash(folder);
      return !driver_.ReadWaypointFiles(folder, "").empty();
    }
    default:
      return false;
  }
}

}  // namespace wizard
