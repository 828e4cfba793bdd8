// Loading records from their database files.
#pragma once

#include "db/table.h"

namespace maplib {

// The handle of record `index` of an open database: the one in memory, or a
// new one read from the file. 0 with *err set: 515 when the record is not in
// the file or its offsets are damaged (an offset past the end of the file or
// below the one before), or the read falls short; 258 when the handle table
// is full.
MemHandle LoadRecord(DbSlot& slot, UInt16 index, Err* err);

}  // namespace maplib
