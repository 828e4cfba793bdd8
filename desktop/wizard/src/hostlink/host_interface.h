// A host interface found by the host lookup (the host itself, then each
// component of its list), held with one reference; empty when nothing
// gives it or there is no host.
#pragma once

#include "component/host_lookup.h"
#include "platform/comptr.h"

namespace wizard {

template <class I>
platform::com::ComPtr<I> HostInterface(IUnknown* host, REFIID iid) {
  platform::com::ComPtr<I> held;
  void* found = nullptr;
  if (QueryHostInterface(host, iid, &found)) held.Adopt(static_cast<I*>(found));
  return held;
}

}  // namespace wizard
