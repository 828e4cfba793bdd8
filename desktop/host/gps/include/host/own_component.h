// How the host's GPS, draw-layer and route stand-ins join the framework's
// component list: one component each, the host's own, under a cookie of its
// own. While one lives, the desktop services' component (host/
// desktop_services.h) no longer answers the interfaces it took over, so every
// caller meets the one model.
#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

#include "host/framework.h"
#include "platform/comobject.h"

namespace host {

struct OwnComponent {
  // Lists the object `make` creates inside the new entry's site (`make` gets
  // the site's identity as the outer object and returns the inner unknown,
  // one reference, or null), and withholds `taken` from the desktop
  // services' component.
  static void List(HostFramework& framework, SHORT cookie, const std::function<IUnknown*(IUnknown* outer)>& make,
                   std::initializer_list<IID> taken);
  // `List` with the object made as `Component(outer, weak_ptr to state)`: the
  // stand-in keeps its state, the component sees it only while it lives.
  template <class Component, class State>
  static void ListComponent(HostFramework& framework, SHORT cookie, const std::shared_ptr<State>& state,
                            std::initializer_list<IID> taken) {
    List(
        framework, cookie,
        [weak = std::weak_ptr<State>(state)](IUnknown* outer) -> IUnknown* {
          void* p = nullptr;
          if (FAILED(platform::com::CreateObject<Component>(outer, IID_IUnknown, &p, weak))) return nullptr;
          return static_cast<IUnknown*>(p);
        },
        taken);
  }
  // Takes the entry out of the list and gives the interfaces back.
  static void Unlist(HostFramework& framework, SHORT cookie, std::initializer_list<IID> taken);
  // Writes one line to the framework's log.
  static std::function<void(const std::string&)> Logger(HostFramework& framework);
};

}  // namespace host
