// The data-connection holder's class factory (host/data_view.h).
#pragma once

#include <memory>

#include "host/framework.h"

namespace host {

// A factory of holders bound to the framework's state, with one reference.
HRESULT CreateHolderFactory(std::weak_ptr<HostFramework::State> state, IUnknown** out);

}  // namespace host
