/*
 * Links a data connection to the host through a holder object and takes the link apart again. The
 * holder is handed a bare pointer to the connection, so ownership stays here and the holder must
 * always be released before the connection is destroyed. The members are filled only once every
 * step of Register has succeeded, so a non-null holder_ means a complete registration.
 */
#include "export/dataobjects/registration.h"

namespace {

constexpr char kDataUsageValue[] = "ZTS.DataDriver.DataUsage.Value";

IVantrel_DataConnectionView* ViewOf(IUnknown* holder) {
  void* p = nullptr;
  // A successful query adds a reference, which the caller must release.
  if (holder == nullptr || FAILED(holder->QueryInterface(IID_IVantrel_DataConnectionView, &p))) return nullptr;
  return static_cast<IVantrel_DataConnectionView*>(p);
}

}  // namespace

DataConnectionRegistration::~DataConnectionRegistration() {
  // Unregister also answers false when nothing is registered; Drop then finds nothing to release.
  if (!Unregister()) Drop();
}

bool DataConnectionRegistration::Register(const MakeConnection& make, IUnknown* view, SHORT viewId) {
  if (holder_ != nullptr || !make) return false;
  // Held locally until the end, so each early return destroys it.
  std::unique_ptr<ztDataConnection> connection = make();
  if (!connection) return false;
  ztDataParameter usage{kDataUsageValue, kExportDataUsage};
  connection->SetParameter(&usage);

  void* p = nullptr;
  if (FAILED(CoCreateInstance(CLSID_VantrelDataConnectionHolder, nullptr, kHolderContext,
                              IID_IVantrel_DataConnectionAttach, &p)))
    return false;
  auto* attach = static_cast<IVantrel_DataConnectionAttach*>(p);
  if (FAILED(attach->DataConnectionAttach_Attach(connection.get()))) {
    attach->Release();
    return false;
  }
  IVantrel_DataConnectionView* holderView = ViewOf(attach);
  const bool announced = holderView != nullptr && SUCCEEDED(holderView->DataConnectionView_Attach(view, viewId));
  if (holderView != nullptr) holderView->Release();
  if (!announced) {
    // The holder goes before the connection it was given.
    attach->Release();
    return false;
  }
  // The reference from CoCreateInstance passes to holder_ without an extra AddRef, and Drop gives
  // it back.
  holder_ = attach;
  connection_ = std::move(connection);
  viewId_ = viewId;
  return true;
}

bool DataConnectionRegistration::Unregister() {
  if (holder_ == nullptr) return false;
  IVantrel_DataConnectionView* holderView = ViewOf(holder_);
  const bool detached = holderView != nullptr && SUCCEEDED(holderView->DataConnectionView_Detach(viewId_));
  if (holderView != nullptr) holderView->Release();
  // Members stay untouched here, so the connection remains alive for the holder.
  if (!detached) return false;
  Drop();
  return true;
}

bool DataConnectionRegistration::Redraw() const {
  // A null holder gives a null view, which covers the case of nothing registered.
  IVantrel_DataConnectionView* holderView = ViewOf(holder_);
  if (holderView == nullptr) return false;
  const bool done = SUCCEEDED(holderView->DataConnectionView_Redraw(viewId_));
  holderView->Release();
  return done;
}

void DataConnectionRegistration::Drop() {
  if (holder_ != nullptr) holder_->Release();
  holder_ = nullptr;
  connection_.reset();
}
