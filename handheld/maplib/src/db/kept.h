// What a reader works out from a database's records and keeps beside the
// open database, so that it is not worked out again by every call while the
// database stays open (the routing records' cache, route/record_cache.h).
//
// Invalidation: the database lets go of what it keeps at its last close
// (and when its slot is freed) and at every change to its records (a write,
// a resize, a record attached, released as changed or removed): then
// dropped() turns true and the database no longer hands it out. A holder
// that still has it may go on with what it found, as one that had read the
// records itself would; the next one asks the database again. One object
// is kept per database.
#pragma once

#include <memory>

#include "map/dm.h"

namespace maplib {

struct DbSlot;

class KeptWithDatabase {
 public:
  virtual ~KeptWithDatabase() = default;
  bool dropped() const { return dropped_; }

 private:
  friend void DropKept(DbSlot& slot);
  bool dropped_ = false;
};

// What the open database keeps; null when nothing is kept or the reference
// is not an open database. The caller holds the library lock.
std::shared_ptr<KeptWithDatabase> KeptWith(DmOpenRef db);
// Keeps `kept` beside the open database, in place of anything kept before.
// False when the reference is not an open database.
bool KeepWith(DmOpenRef db, std::shared_ptr<KeptWithDatabase> kept);
// The database lets go of what it keeps (see above).
void DropKept(DbSlot& slot);

}  // namespace maplib
