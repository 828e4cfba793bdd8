#include "host/own_component.h"

#include <algorithm>
#include <memory>

#include "host/desktop_services.h"
#include "state.h"

namespace host {

void OwnComponent::List(HostFramework& framework, SHORT cookie,
                        const std::function<IUnknown*(IUnknown* outer)>& make, std::initializer_list<IID> taken) {
  auto& state = framework.state_;
  auto* site = new ComponentSite(state, cookie);
  if (IUnknown* inner = make(site->Identity())) site->Hold(inner);
  HostFramework::State::Entry entry;
  entry.cookie = cookie;
  entry.site = site;
  entry.own = true;
  state->entries.push_back(entry);
  for (const IID& iid : taken) state->withheld.emplace_back(kServicesComponentCookie, iid);
}

void OwnComponent::Unlist(HostFramework& framework, SHORT cookie, std::initializer_list<IID> taken) {
  auto& state = framework.state_;
  for (const IID& iid : taken) {
    auto it = std::find_if(state->withheld.begin(), state->withheld.end(), [&](const auto& w) {
      return w.first == kServicesComponentCookie && w.second == iid;
    });
    if (it != state->withheld.end()) state->withheld.erase(it);
  }
  auto& entries = state->entries;
  for (auto it = entries.begin(); it != entries.end(); ++it) {
    if (it->cookie != cookie) continue;
    ComponentSite* site = it->site;
    // Erased before the release, so the list no longer names the site while it may be going away.
    // The erase invalidates the iterator, hence the break.
    entries.erase(it);
    site->Identity()->Release();
    break;
  }
}

std::function<void(const std::string&)> OwnComponent::Logger(HostFramework& framework) {
  std::weak_ptr<HostFramework::State> weak = framework.state_;
  return [weak](const std::string& line) {
    if (auto s = weak.lock()) s->Log(line);
  };
}

}  // namespace host
