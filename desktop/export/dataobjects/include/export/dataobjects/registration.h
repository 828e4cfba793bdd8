// Registering a data connection with the host: what RegisterDataConnection
// and UnregisterDataConnection do for the component's own connection and
// for the selection grid's.
//
// Register: the connection is made; its "ZTS.DataDriver.DataUsage.Value"
// becomes kExportDataUsage; the host's data-connection holder
// (CLSID_VantrelDataConnectionHolder) is created in process (context 23) for
// its attach interface, which takes the connection; the holder is announced
// to the view under the view id through its view interface. Any refusal
// undoes what was done (the holder released, the connection destroyed) and
// answers false. A second registration while one exists answers false and
// does nothing.
//
// Unregister: the holder is told to detach from the view id; then it is
// released and the connection destroyed. When the holder refuses the
// detach, nothing is released (the host still draws the connection) and the
// answer is false; a later Unregister tries again.
//
// Apartment-threaded: the component's thread.
#pragma once

#include <functional>
#include <memory>

#include "hostcom/hostcom.h"
#include "ztdata/ztdata.h"

inline constexpr std::uint32_t kExportDataUsage = 0x10000409;
// The context the holder is created in.
inline constexpr DWORD kHolderContext = 23;

class DataConnectionRegistration {
 public:
  using MakeConnection = std::function<std::unique_ptr<ztDataConnection>()>;

  DataConnectionRegistration() = default;
  // Unregisters; when the holder still refuses, it is released and the
  // connection destroyed all the same.
  ~DataConnectionRegistration();
  DataConnectionRegistration(const DataConnectionRegistration&) = delete;
  DataConnectionRegistration& operator=(const DataConnectionRegistration&) = delete;

  // `view` is the component's host view (not held), `viewId` its view id.
  bool Register(const MakeConnection& make, IUnknown* view, SHORT viewId);
  // False when nothing is registered, or when the holder refuses the detach.
  bool Unregister();
  // Asks the holder to redraw the views of the view id; false when nothing
  // is registered or the holder fails.
  bool Redraw() const;

  bool Registered() const { return holder_ != nullptr; }
  ztDataConnection* Connection() const { return connection_.get(); }
  // The holder (no reference added), or null.
  IUnknown* Holder() const { return holder_; }

 private:
  void Drop();

  IUnknown* holder_ = nullptr;  // one reference, through its attach interface
  std::unique_ptr<ztDataConnection> connection_;
  SHORT viewId_ = 0;
};
