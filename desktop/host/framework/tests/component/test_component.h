// The component the framework's tests load: what it shows the tests of
// what the host gave it.
#pragma once

#include "hostcom/hostcom.h"

inline constexpr CLSID CLSID_TestHostComponent = platform::com::Guid("{6C2D4E10-8A1B-4F3C-9D2E-5B7A1C3E9F01}");
inline constexpr CLSID CLSID_TestHostControl = platform::com::Guid("{6C2D4E11-8A1B-4F3C-9D2E-5B7A1C3E9F01}");
inline constexpr IID IID_ITestComponentProbe = platform::com::Guid("{6C2D4E20-8A1B-4F3C-9D2E-5B7A1C3E9F01}");
inline constexpr char kTestComponentProgId[] = "Qarn.TestHost.Component.1";
inline constexpr char kTestControlProgId[] = "Qarn.TestHost.Control.1";
inline constexpr LONG kTestCaptionId = 212;

struct TestComponentState {
  LONG cookie;           // from SetCookie
  LONG attachResult;     // what Attach answered
  LONG advised;          // data-server sinks advised on other components
  LONG events;           // data-server events heard
  LONG windowCookie;     // from WindowCreated
  BSTR key;              // from the persistence initialisation
  BSTR documents;        // the "?Docs.KelvoExport" folder
};

struct ITestComponentProbe : IUnknown {
  // Fills `state`; the two texts are the caller's to free.
  virtual HRESULT Probe(TestComponentState* state) = 0;

 protected:
  ~ITestComponentProbe() = default;
};
