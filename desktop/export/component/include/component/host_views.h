// The host's map views by class and name: the view list {CDBF7202} walked
// to the first entry of a class, whose named-view interface {D95949EF}
// finds the view of a name or, when there is none, makes it. A view's frame
// {CF634401} answers requests about its points and the geometry of the
// items the host's tools report.
//
// Host user-interface thread only.
#pragma once

#include "hostcom/hostcom.h"
#include "platform/comptr.h"

// The view of `name` under the first entry of `viewClass` in the
// framework's view list, with one reference held by the answer; null when
// the framework has no view list, no entry of that class, the entry no
// named-view interface, or neither lookup nor creation gives a view. Only
// the first entry of the class is asked.
platform::com::ComPtr<IUnknown> FindNamedView(IUnknown* framework, REFCLSID viewClass, const char* name);

// The view's frame, or null.
platform::com::ComPtr<IVantrel_ViewFrame> ViewFrameOf(IUnknown* view);

// Request `code` of a view's frame about `point`: the answer, or 0 without
// a frame or when the request fails.
LONG ViewFrameRequest(IVantrel_ViewFrame* frame, LONG code, POINT point, LONG value = 0, IUnknown* object = nullptr);

// Whether two interface pointers belong to one COM object (their IUnknown
// identities are equal); false when either is null.
bool SameObject(IUnknown* a, IUnknown* b);
