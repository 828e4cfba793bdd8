// The routing state's records by global record number, each with its source
// and record index and its view: reading a node or its edges then needs no
// look-up of the source and the held record, nor a check of the record's
// tables, every time.
//
// Invalidation: a view points into a routing record that the routing state
// holds locked from its first use until it lets go of every source record
// (ReleaseSourceRecords), which clears this table first; the record's bytes
// do not change while it is held, so neither does the view. A record that
// could not be had is not noted and is asked for again next time, as before.
// A table that cannot grow notes nothing more, and the plain look-up answers.
#pragma once

#include <vector>

#include "map/types.h"
#include "route/routing_record.h"

namespace maplib::route {

struct RecordEntry {
  bool known = false;
  UInt16 source = 0, record = 0;
  RoutingRecordView view;
};

class RecordViews {
 public:
  // The entry of a global record number when one was noted.
  const RecordEntry* Find(UInt16 global) const {
    return global < entries_.size() && entries_[global].known ? &entries_[global] : nullptr;
  }
  void Note(UInt16 global, UInt16 source, UInt16 record, const HeldBytes& bytes);
  void Clear() { entries_.clear(); }

 private:
  std::vector<RecordEntry> entries_;
};

}  // namespace maplib::route
