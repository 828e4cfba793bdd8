#include "db/kept.h"

#include "core/lock.h"
#include "db/table.h"

namespace maplib {

std::shared_ptr<KeptWithDatabase> KeptWith(DmOpenRef db) {
  MAP_LOCK();
  DbSlot* s = OpenSlot(db);
  return s ? s->kept : nullptr;
}

bool KeepWith(DmOpenRef db, std::shared_ptr<KeptWithDatabase> kept) {
  MAP_LOCK();
  DbSlot* s = OpenSlot(db);
  if (!s) return false;
  DropKept(*s);
  s->kept = std::move(kept);
  return true;
}

void DropKept(DbSlot& slot) {
  if (!slot.kept) return;
  slot.kept->dropped_ = true;
  slot.kept.reset();
}

}  // namespace maplib
