// What the export component and its tab control share of their protocol:
// the numbers of the commands each side carries out, the export's result
// codes they pass around (besides 0 and COM codes such as 0x80004005), and
// the conversion of a command's parameters.
#pragma once

#include <string>

#include "platform/variant.h"

// A host or COM call failed (also: a request whose call to the component
// failed).
inline constexpr LONG kExportHostFailure = -10010;
// An export was asked for while no current device is set.
inline constexpr LONG kExportNoDevice = -10005;

// The component's commands: what the control sends on behalf of its page.
namespace component_command {
enum : LONG {
  kHostMessageBox = 1,
  kExportMap,
  kExportRoute,
  kClearAreas,
  kToolMode,
  kEstimateSize,
  kHotSyncUsers,
  kHasAreas,
  kSetHotSyncUser,
  kAskYesNo,
  kCancel,
  kPreviewSize,
  kCenterPreview,
  kQueueMapFile,
  kShowSavedArea,
  kDeleteArea,
  kRenameArea,
  kZoom,
  kShowCurrentMapAreas,
  kAreaCount,
};
}  // namespace component_command

// The control's commands: what the component sends to drive the page.
namespace control_command {
enum : LONG {
  kFocusFirst = 1,
  kFocusLast,
  kRefresh,
  kInformationText,
  kExportError,
  kAppendInformation,
  kProgress,
  kProgressRange,
  kStop,
  kSyncButton,
  kSaveButton,
  kUnitSystem,
  kSelectFile,
  kClearFiles,
  kAddFile,
  kSelectCheck,
  kRemoveFile,
  kAreaSize,
  kRefillRoutes,
  kSelectUnchecked,
  kSelectChecked,
};
}  // namespace control_command

// A command's parameter as the type the command takes; ComError when it
// does not convert (the VARIANT table of platform/variant.h). The parameter
// itself is the sender's and stays as it is.
inline LONG ParamI4(const VARIANT& v) { return platform::com::Variant(v).ToI4(); }
inline double ParamR8(const VARIANT& v) { return platform::com::Variant(v).ToR8(); }
inline bool ParamBool(const VARIANT& v) { return platform::com::Variant(v).ToBool(); }
inline std::string ParamText(const VARIANT& v) { return platform::com::Variant(v).ToNarrow(); }
