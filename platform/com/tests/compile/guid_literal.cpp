// Compiled by a test twice: as it is, which must build, and with
// QARN_MALFORMED, which must not: an identifier literal is checked by the
// compiler.
#include "platform/guid.h"

#ifdef QARN_MALFORMED
constexpr GUID kId = platform::com::Guid("{7EE9EA88-7D3A-11D2-A56A-00105A21C7EG}");
#else
constexpr GUID kId = platform::com::Guid("{7EE9EA88-7D3A-11D2-A56A-00105A21C7E5}");
#endif

int main() { return kId.Data1 == 0x7EE9EA88 ? 0 : 1; }
