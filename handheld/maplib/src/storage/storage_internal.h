// Operations of the storage manager that have no exported name. Nothing on
// this system mounts a file volume or pools a name, so these stay small; the
// manager record keeps their state and frees it at de-initialisation.
#pragma once

#include <string>

#include "map/storage.h"

namespace maplib::storage {

// Slots of mounted-volume names.
inline constexpr int kVolumeSlots = 8;
// Registers a volume name: an existing slot of that name, else the first
// empty one, takes the flag. Returns the slot, or -1 when all are taken or
// there is no manager record.
int RegisterVolumeName(const char* name, UInt8 flag);
// The name (null when the slot is empty) and flag of a slot.
const char* VolumeName(int slot);
UInt8 VolumeFlag(int slot);
int VolumeNameCount();

// The pool of shared texts: adding a text that is present counts it once
// more and returns the kept copy; releasing counts down and frees it at 0.
// Look-up compares case-sensitively. Null without a manager record.
const char* PoolAdd(const char* text);
void PoolRelease(const char* text);
UInt16 PoolCount();

// Calls every registered handler with the argument.
void NotifyAll(void* notification);

// Finds a database by name on every card (there is one) into *ref.
Err FindDbByName(const char* name, DataSourceDBRef* ref);
// Whether the source may be renamed to the name: writable and, on volume 1,
// no database of that name.
bool CanRenameSource(DataSourceDBRef ref, const char* name);

// Replaces every character that a file name may not hold with '_'.
std::string SafeFileName(std::string name);

}  // namespace maplib::storage
