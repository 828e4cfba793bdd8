// The export component's two data connections with the host: its own over
// the selected areas (CKelvoExport_DataConnection) and the selection
// grid's. The component registers them in grid mode when its tab's window
// is made and unregisters them when the window goes; each registration is
// announced to the component's data-server event sinks.
//
// Failures go to the debugger output as the component's lines:
//   "ERROR:CKelvoExport_Component::FixedFrameworkWindowEx_WindowCreated: Failed to create data connection\n"
//   "ERROR:CKelvoExport_Component::FixedFrameworkWindowEx_WindowCreated: Failed to create selection grid data connection\n"
//   "ERROR:CKelvoExport_Component::FixedFrameworkWindowEx_WindowEvent:FF_WINDOW_DESTROY_ON_HIDE:  Failed to destroy data connection.\n"
//   and the same with "selection grid data connection".
//
// Apartment-threaded: the component's thread.
#pragma once

#include <functional>

#include "export/dataobjects/mapdrawdata.h"
#include "export/dataobjects/registration.h"

class ExportDataConnections {
 public:
  // What the component does with a new connection: calls the first method
  // of every sink of its data-server event point with its cookie and the
  // holder; the answer is the last sink's.
  using Announce = std::function<HRESULT(IUnknown* holder)>;

  // Serves `areas` (not owned). `makeGrid` makes the selection grid's
  // connection.
  ExportDataConnections(const CKelvoExport_MapDrawData* areas, DataConnectionRegistration::MakeConnection makeGrid);

  // Each answers whether it registered; a registration is announced.
  bool RegisterDataConnection(IUnknown* view, SHORT viewId, const Announce& announce);
  bool UnregisterDataConnection() { return own_.Unregister(); }
  bool RegisterSelectionGridDataConnection(IUnknown* view, SHORT viewId, const Announce& announce);
  bool UnregisterSelectionGridDataConnection() { return grid_.Unregister(); }

  // The tab's window is made: when the own connection does not exist yet,
  // it is registered, and the grid's unless that exists.
  void WindowCreated(IUnknown* view, SHORT viewId, const Announce& announce);
  // The tab's window goes: each connection that exists is unregistered.
  void WindowDestroyed();
  // Detach: both unregistered, nothing written.
  void UnregisterAll();

  const DataConnectionRegistration& Own() const { return own_; }
  const DataConnectionRegistration& Grid() const { return grid_; }
  // The answer of the last announcement.
  HRESULT LastAnnounced() const { return lastAnnounced_; }

 private:
  const CKelvoExport_MapDrawData* areas_;
  DataConnectionRegistration::MakeConnection makeGrid_;
  DataConnectionRegistration own_;
  DataConnectionRegistration grid_;
  HRESULT lastAnnounced_ = S_OK;
};
