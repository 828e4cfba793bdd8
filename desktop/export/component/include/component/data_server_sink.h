// The data connections other components announce to the export component
// (its IVantrel_DataServerEvents sink): the host's data-connection holders,
// each carrying a ztDataConnection. Those whose "ZTS.DataDriver.DataUsage.Value"
// is non-zero are recorded; the one named exactly "Neat" among them is the
// host's own map data, the source the export cuts.
//
// Each record holds its holder with a reference (never the bare
// connection, which its owner may destroy while the holder lives on) and a
// number that starts at -1.
//
// Host user-interface thread only.
#pragma once

#include <cstddef>
#include <vector>

#include "hostcom/hostcom.h"
#include "platform/comptr.h"

class VantrelDataConnectionImpl {
 public:
  // The name is read into a buffer of this size, its last byte always 0.
  static constexpr int kNameBytes = 32;

  struct Record {
    platform::com::ComPtr<IUnknown> holder;
    LONG usage = 0;
    LONG number = -1;
  };

  enum class Outcome { kIgnored, kRecorded, kSource };

  // One announced connection: ignored when null, when it is no holder
  // (IID_IVantrel_DataConnectionAttach), carries no connection, has no
  // usage parameter or a usage of 0, or is recorded already; otherwise
  // recorded, and the source when its name reads exactly "Neat" (the
  // source announced last wins).
  Outcome Accept(IUnknown* connection);

  std::size_t Count() const { return records_.size(); }
  const Record& At(std::size_t i) const { return records_[i]; }
  // The holder of the source data, or null.
  IUnknown* source() const { return source_.get(); }
  // The source's connection, asked of its holder now; null without one.
  ztDataConnection* SourceConnection() const;
  // Every record and the source let go.
  void Clear();

 private:
  std::vector<Record> records_;
  platform::com::ComPtr<IUnknown> source_;
};
