/*
 * Keeps the data connections that other components announce and picks out the one that carries the
 * source data. Accept asks the announced holder for its connection, drops it when it is null,
 * already known or without a usage value, and records the rest. A recorded connection whose name
 * is kSourceDataName also becomes the source, which SourceConnection looks up again from its
 * holder. The records and the source hold references until Clear.
 */
#include "component/data_server_sink.h"

#include <cstring>

#include "component/host_views.h"
#include "ztdata/ztdata.h"

using platform::com::ComPtr;
using platform::com::QueryAs;

namespace {

ztDataConnection* HeldConnection(IUnknown* holder) {
  auto attach = QueryAs<IVantrel_DataConnectionAttach>(holder, IID_IVantrel_DataConnectionAttach);
  ztDataConnection* connection = nullptr;
  if (!attach || FAILED(attach->DataConnectionAttach_GetConnection(&connection))) return nullptr;
  return connection;
}

}  // namespace

VantrelDataConnectionImpl::Outcome VantrelDataConnectionImpl::Accept(IUnknown* connection) {
  if (!connection) return Outcome::kIgnored;
  for (const Record& r : records_)
    if (SameObject(r.holder.get(), connection)) return Outcome::kIgnored;
  ztDataConnection* data = HeldConnection(connection);
  if (!data) return Outcome::kIgnored;
  ztDataParameter usage{kDataUsageValueParameter, 0};
  if (data->GetParameter(&usage) != 0) return Outcome::kIgnored;
  // Only the low 32 bits count: a value of 0x100000000 becomes 0 and is ignored.
  const LONG value = static_cast<LONG>(static_cast<std::uint32_t>(usage.value));
  if (value == 0) return Outcome::kIgnored;
  Record record;
  record.holder.Reset(connection);
  record.usage = value;
  records_.push_back(std::move(record));

  // The buffer is zeroed and its last byte forced to 0: a connection that
  // fails, or fills it to the end, still leaves a terminated text.
  char name[kNameBytes] = {};
  data->GetName(name, kNameBytes);
  name[kNameBytes - 1] = 0;
  if (std::strcmp(name, kSourceDataName) != 0) return Outcome::kRecorded;
  source_.Reset(connection);
  return Outcome::kSource;
}

ztDataConnection* VantrelDataConnectionImpl::SourceConnection() const { return HeldConnection(source_.get()); }

void VantrelDataConnectionImpl::Clear() {
  records_.clear();
  source_.Reset();
}
