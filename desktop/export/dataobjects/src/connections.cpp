/*
 * Ties two data connections, the component's own and the selection grid's, to the life of the host
 * window. Window creation and destruction come in here, pass through one register or unregister
 * step per connection, and end in a DataConnectionRegistration, which holds the state. When the
 * own connection fails to register, that is written to the debug output and the grid's is still
 * tried. The own connection reads the area list through a pointer, so that list must outlive it.
 */
#include "export/dataobjects/connections.h"

#include "export/dataobjects/dataconnection.h"
#include "platform/sysinfo.h"

namespace {

constexpr char kCreateFailed[] =
    "ERROR:CKelvoExport_Component::FixedFrameworkWindowEx_WindowCreated: Failed to create data connection\n";
constexpr char kCreateGridFailed[] =
    "ERROR:CKelvoExport_Component::FixedFrameworkWindowEx_WindowCreated: Failed to create selection grid data "
    "connection\n";
constexpr char kDestroyFailed[] =
    "ERROR:CKelvoExport_Component::FixedFrameworkWindowEx_WindowEvent:FF_WINDOW_DESTROY_ON_HIDE:  Failed to "
    "destroy data connection.\n";
constexpr char kDestroyGridFailed[] =
    "ERROR:CKelvoExport_Component::FixedFrameworkWindowEx_WindowEvent:FF_WINDOW_DESTROY_ON_HIDE:  Failed to "
    "destroy selection grid data connection.\n";

}  // namespace

ExportDataConnections::ExportDataConnections(const CKelvoExport_MapDrawData* areas,
                                             DataConnectionRegistration::MakeConnection makeGrid)
    : areas_(areas), makeGrid_(std::move(makeGrid)) {}

bool ExportDataConnections::RegisterDataConnection(IUnknown* view, SHORT viewId, const Announce& announce) {
  // Copied to a local so that the lambda carries the list pointer itself rather than this object.
  const CKelvoExport_MapDrawData* areas = areas_;
  const bool made = own_.Register([areas] { return std::make_unique<CKelvoExport_DataConnection>(areas); }, view,
                                  viewId);
  // Only a registered holder is announced; with no callback, or after a failure, lastAnnounced_
  // keeps its earlier value.
  if (made && announce) lastAnnounced_ = announce(own_.Holder());
  return made;
}

bool ExportDataConnections::RegisterSelectionGridDataConnection(IUnknown* view, SHORT viewId,
                                                                const Announce& announce) {
  const bool made = grid_.Register(makeGrid_, view, viewId);
  if (made && announce) lastAnnounced_ = announce(grid_.Holder());
  return made;
}

void ExportDataConnections::WindowCreated(IUnknown* view, SHORT viewId, const Announce& announce) {
  if (own_.Registered()) return;
  if (!RegisterDataConnection(view, viewId, announce)) OutputDebugStringA(kCreateFailed);
  if (!grid_.Registered() && !RegisterSelectionGridDataConnection(view, viewId, announce))
    OutputDebugStringA(kCreateGridFailed);
}

void ExportDataConnections::WindowDestroyed() {
  // Unregistering also answers false when nothing is registered, so that case is ruled out first
  // and not logged as a failure.
  if (own_.Registered() && !UnregisterDataConnection()) OutputDebugStringA(kDestroyFailed);
  if (grid_.Registered() && !UnregisterSelectionGridDataConnection()) OutputDebugStringA(kDestroyGridFailed);
}

void ExportDataConnections::UnregisterAll() {
  own_.Unregister();
  grid_.Unregister();
}
