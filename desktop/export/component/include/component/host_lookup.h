// Finding a host service by interface identifier: asked of an object, and
// of the components in the host's component list.
//
// Both lookups walk the component list (IVantrel_ComponentList) that the
// host framework answers. Every pointer they hand out carries one reference
// that the caller releases; every reference they take on the way (the list,
// each item) is released before they return.
#pragma once

#include "hostcom/hostcom.h"

// Asks `object` itself for `iid`, then, through its component list, each
// component in turn: the first that gives it wins. An item that cannot be
// fetched is skipped. False when nothing gives it, and for a null object or
// a null out; `*out` is cleared first.
bool QueryHostInterface(IUnknown* object, REFIID iid, void** out);

// Asks each component of the framework's list for `iid`, skipping the
// caller's own component (the one whose cookie is `ownCookie`), then the
// list object itself. S_OK with `*out` set; E_POINTER (0x80004003) for a
// null framework or out; the failure of the list's query, its count or an
// item fetch as it came (a failed fetch ends the search); E_FAIL
// (0x80004005) when nothing gives it. `*out` is cleared first.
HRESULT FindHostComponentInterface(SHORT ownCookie, IUnknown* framework, IID iid, void** out);
