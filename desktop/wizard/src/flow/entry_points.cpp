// What the three entry points do: their state for the wizard, and one run.
#include "wizard/entry.h"

#include "platform/module.h"
#include "platform/variant.h"
#include "wizard/helpers.h"
#include "wizard/resource_ids.h"

namespace wizard {
namespace {

constexpr std::size_t kLongestTitle = 200;

}  // namespace

EntryState StateOfRunSwapkitard() {
  EntryState s;
  s.startupCheck = true;
  return s;
}

EntryState StateOfRunSwapkitard2(int type, int objectId) {
  EntryState s;
  if (type >= 1 && type <= 3) {
    s.sendObject = type == 1 ? kSendDrawFile : type == 2 ? kSendWaypoints : kSendTrack;
    s.receiveObject = kReceiveWaypoints;
  } else if (type == 4) {
    s.sendObject = kSendRouteDirections;
    s.receiveObject = kReceiveRoute;
  }
  s.objectId = objectId;
  return s;
}

EntryState StateOfRunSwapkitard3(int deviceKind, int direction, int object, int saveAs, int objectId) {
  EntryState s;
  s.deviceKind = deviceKind;
  s.direction = direction;
  if (direction == kSend) {
    s.sendObject = object;
  } else {
    s.receiveObject = object;
    s.saveAs = saveAs;
  }
  s.objectId = objectId < 0 ? kNoObjectId : objectId;
  return s;
}

int RunWizard(IUnknown* host, const EntryState& state) {
  try {
    // The rich-edit controls' library, kept loaded for the process.
    LoadLibraryA(platform::ui::kRichEditLibrary);
    std::string title = LoadText(IDS_SWAPKIT);
    if (title.size() > kLongestTitle) title.resize(kLongestTitle);
    TransferWizard wizard(host, title.c_str(), nullptr);
    wizard.SetState(state);
    wizard.Run();
  } catch (const platform::com::ComError&) {
    // A COM error no operation caught ends the run; the caller hears 1.
  }
  return 1;
}

}  // namespace wizard
