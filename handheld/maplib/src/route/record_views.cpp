/*
 * Stores a record's checked view under its global number for Find to return; null bytes or a
 * failed allocation leave the number as it was.
 */
#include "route/record_views.h"

#include <new>

namespace maplib::route {

void RecordViews::Note(UInt16 global, UInt16 source, UInt16 record, const HeldBytes& bytes) {
  if (!bytes.data) return;
  try {
    if (global >= entries_.size()) entries_.resize(std::size_t(global) + 1);
  } catch (const std::bad_alloc&) {
    return;
  }
  RecordEntry& e = entries_[global];
  e.known = true;
  e.source = source;
  e.record = record;
  e.view = RoutingRecordView(bytes);
}

}  // namespace maplib::route
