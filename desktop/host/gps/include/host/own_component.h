// How the host's GPS, draw-layer and route stand-ins join the framework's
// component list: one component each, the host's own, under a cookie of its
// own. While one lives, the desktop services' component (host/
// desktop_services.h) no longer answers the interfaces it took over, so every
// caller meets the one model.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>

#include "host/framework.h"

namespace host {

struct OwnComponent {
  // Lists the object `make` creates inside the new entry's site (`make` gets
  // the site's identity as the outer object and returns the inner unknown,
  // one reference, or null), and withholds `taken` from the desktop
  // services' component.
  static void List(HostFramework& framework, SHORT cookie, const std::function<IUnknown*(IUnknown* outer)>& make,
                   std::initializer_list<IID> taken);
  // Takes the entry out of the list and gives the interfaces back.
  static void Unlist(HostFramework& framework, SHORT cookie, std::initializer_list<IID> taken);
  // Writes one line to the framework's log.
  static std::function<void(const std::string&)> Logger(HostFramework& framework);
};

}  // namespace host
