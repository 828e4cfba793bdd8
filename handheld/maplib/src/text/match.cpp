// Matching rules for the parts of an address, and numbers with separators.
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "core/lock.h"
#include "map/textutil.h"

namespace {

thread_local char t_commas[16];

bool CaselessEqualN(const char* a, const char* b, std::size_t n) { return ::strncasecmp(a, b, n) == 0; }

}  // namespace

MAP_API const Char* InsertCommas(UInt32 n) {
  MAP_LOCK();
  const unsigned long v = n;
  if (v < 1000) {
    std::snprintf(t_commas, sizeof t_commas, "%lu", v);
  } else if (v < 1000000) {
    std::snprintf(t_commas, sizeof t_commas, "%lu,%03lu", v / 1000, v % 1000);
  } else if (v < 1000000000) {
    std::snprintf(t_commas, sizeof t_commas, "%lu,%03lu,%03lu", v / 1000000, (v / 1000) % 1000, v % 1000);
  } else {
    // Three groups alone would leave "4294,967,295": the billions get their
    // own separator too.
    std::snprintf(t_commas, sizeof t_commas, "%lu,%03lu,%03lu,%03lu", v / 1000000000, (v / 1000000) % 1000,
                  (v / 1000) % 1000, v % 1000);
  }
  return t_commas;
}

MAP_API Boolean CitiesMatch(const Char* name, const Char* pattern) {
  MAP_LOCK();
  if (!pattern) return 1;
  if (!name) return 0;
  return ::strcasecmp(name, pattern) == 0 ? 1 : 0;
}

MAP_API Boolean ZipsMatch(const Char* name, const Char* pattern) {
  MAP_LOCK();
  if (!pattern) return 1;
  if (!name) return 0;
  return std::strncmp(name, pattern, 5) == 0 ? 1 : 0;
}

MAP_API Boolean RarevesMatch(const Char* name, const Char* pattern) {
  MAP_LOCK();
  if (!pattern) return 1;
  if (!name) return 0;
  const std::size_t ln = std::strlen(name), lp = std::strlen(pattern);
  if (CaselessEqualN(name, pattern, ln < lp ? ln : lp)) return 1;
  const char* sn = std::strrchr(name, ' ');
  const char* sp = std::strrchr(pattern, ' ');
  if (!sn || !sp) return 0;
  const std::size_t p = static_cast<std::size_t>(sn - name);
  if (p != static_cast<std::size_t>(sp - pattern)) return 0;
  // The words before the last and the last word's first letter; both texts
  // hold at least p + 1 characters, and the letter after the space may be
  // the terminator of one of them, which then compares unequal.
  return CaselessEqualN(name, pattern, p + 2) ? 1 : 0;
}
