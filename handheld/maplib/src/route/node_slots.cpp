/*
 * Fills the table that Entry and FlagByte read: each note finds or makes the row of its routing
 * record, then stores the address in it, and a failed allocation drops the note.
 */
#include "route/node_slots.h"

#include <new>

namespace maplib::route {

NodeSlots::Record* NodeSlots::RecordFor(UInt32 g, UInt16 nodes, UInt16 boundary) {
  try {
    if (g >= records_.size()) records_.resize(std::size_t(g) + 1);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  Record& r = records_[g];
  // Rewritten by every note, because the readers bound node numbers by these counts.
  r.nodes = nodes;
  r.boundary = boundary;
  return &r;
}

void NodeSlots::NoteEntries(UInt32 g, UInt16 nodes, UInt16 boundary, UInt32 rec, const Bytes& b) {
  Record* r = RecordFor(g, nodes, boundary);
  if (!r) return;
  try {
    if (rec >= r->entries.size()) r->entries.resize(std::size_t(rec) + 1);
  } catch (const std::bad_alloc&) {
    return;
  }
  r->entries[rec] = b;
}

void NodeSlots::NoteFlags(Flag f, UInt32 g, UInt16 nodes, UInt16 boundary, const Bytes& b) {
  if (Record* r = RecordFor(g, nodes, boundary)) r->flags[f] = b;
}

}  // namespace maplib::route
