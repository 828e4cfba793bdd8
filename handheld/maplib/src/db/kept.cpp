/*
 * Keeps at most one shared object beside each open database, in a vector indexed by slot number.
 * KeepWith lets go of the earlier object before storing the new one, and KeptWith hands the stored
 * one out. DropKept flags the object before resetting the pointer, so that readers still holding
 * it can notice.
 */
#include "db/kept.h"

#include <new>
#include <vector>

#include "core/lock.h"
#include "db/table.h"

namespace maplib {

namespace {

// By slot number, beside the database table; grown only when something is
// kept with a database.
std::vector<std::shared_ptr<KeptWithDatabase>>& Kept() {
  static std::vector<std::shared_ptr<KeptWithDatabase>> kept;
  return kept;
}

}  // namespace

std::shared_ptr<KeptWithDatabase> KeptWith(DmOpenRef db) {
  MAP_LOCK();
  DbSlot* s = OpenSlot(db);
  if (!s) return nullptr;
  const auto n = static_cast<std::size_t>(SlotNumber(s));
  return n < Kept().size() ? Kept()[n] : nullptr;
}

bool KeepWith(DmOpenRef db, std::shared_ptr<KeptWithDatabase> kept) {
  MAP_LOCK();
  DbSlot* s = OpenSlot(db);
  if (!s) return false;
  DropKept(*s);
  const auto n = static_cast<std::size_t>(SlotNumber(s));
  try {
    // Slot 5 needs six elements; the added ones are null.
    if (n >= Kept().size()) Kept().resize(n + 1);
  } catch (const std::bad_alloc&) {
    return false;
  }
  Kept()[n] = std::move(kept);
  return true;
}

void DropKept(DbSlot& slot) {
  const auto n = static_cast<std::size_t>(SlotNumber(&slot));
  if (n >= Kept().size() || !Kept()[n]) return;
  Kept()[n]->dropped_ = true;
  Kept()[n].reset();
}

}  // namespace maplib
