// Opening and closing databases, shared by the exported calls.
#pragma once

#include "db/table.h"

namespace maplib {

// Opens a database (counting up when open). 518 when its file cannot be
// opened.
Err OpenSlotDatabase(DbSlot& slot);
// Closes a database; the last close of a changed database writes it back.
Err CloseSlotDatabase(DbSlot& slot);
// Writes the database's file: the new file beside the old under a temporary
// name, then renamed over it; the file of an old name is deleted only after.
Err WriteBack(DbSlot& slot);

// Closes an open database and deletes it: what DmCloseDatabase and then
// DmDeleteDatabase of its local id do. A database that has never had a file
// and is closed for the last time is dropped without being written, since
// the write-back would only make a file for the delete to remove. Takes the
// library lock.
Err CloseAndDeleteDatabase(DmOpenRef db);

}  // namespace maplib
