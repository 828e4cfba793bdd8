// A listing of the active folder's entries whose names match a pattern,
// kept so that a run of look-ups of names that are mostly free (naming
// scratch databases, some thirty a routing call) costs one listing of the
// folder instead of a failed open, with its own case-insensitive listing,
// for every name.
//
// Invalidation: the listing is taken at the first question and kept until
// Forget() or until the active folder is another one (then it is taken
// again). Entries that another process adds to the folder after the
// listing are not seen, so an owner keeps it only across one short run of
// related look-ups. Databases of this process are never answered from it:
// each has a slot in the database table, which is asked first.
#pragma once

#include <string>
#include <vector>

#include "map/types.h"

namespace maplib {

class FolderNames {
 public:
  // `pattern`: a file name pattern ('*' and '?') that every name asked
  // about matches, letter case ignored.
  explicit FolderNames(std::u16string pattern) : pattern_(std::move(pattern)) {}

  // False when no entry of the active folder equals `name` ignoring letter
  // case, so that opening the file of that name finds nothing; true when
  // one may (also when the folder could not be listed). The caller holds
  // the library lock.
  bool MayHold(const std::u16string& name);
  void Forget() { listed_ = false; }

 private:
  std::u16string pattern_;
  bool listed_ = false;
  std::u16string folder_;               // the folder the listing is of
  std::vector<std::u16string> entries_;  // its entries matching the pattern
};

}  // namespace maplib
