/*
 * Builds the mutex on first use, so static initialisers can lock it.
 */
#include "core/lock.h"

namespace maplib {

std::recursive_mutex& LibraryMutex() {
  static std::recursive_mutex m;
  return m;
}

}  // namespace maplib
