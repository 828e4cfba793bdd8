// Opening and closing databases, shared by the exported calls.
#pragma once

#include "db/table.h"

namespace maplib {

class FolderNames;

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

// DmFindDatabase, with the listing standing in for the open that looks for
// a database's file: a name that no entry of the listing can be is not
// found (dmErrCantFind, or the table-full error when the table is full, as
// the open would leave) without a look at the folder. Takes the library
// lock.
LocalID FindDatabaseListed(const Char* name, FolderNames& listing);

}  // namespace maplib
