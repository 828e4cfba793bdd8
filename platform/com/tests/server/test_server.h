// The classes of the test server library, as its tests see them: a counter
// that can be aggregated and a namer that cannot.
#pragma once

#include "platform/com.h"

inline constexpr CLSID CLSID_TestCounter = platform::com::Guid("{3F1C2A10-5B7E-4C21-9A0D-6E2B8C4F7A01}");
inline constexpr CLSID CLSID_TestNamer = platform::com::Guid("{3F1C2A11-5B7E-4C21-9A0D-6E2B8C4F7A01}");
// The counter answers both counter identifiers with one table.
inline constexpr IID IID_ITestCounter = platform::com::Guid("{3F1C2A20-5B7E-4C21-9A0D-6E2B8C4F7A01}");
inline constexpr IID IID_ITestCounter2 = platform::com::Guid("{3F1C2A21-5B7E-4C21-9A0D-6E2B8C4F7A01}");
inline constexpr IID IID_ITestNamer = platform::com::Guid("{3F1C2A22-5B7E-4C21-9A0D-6E2B8C4F7A01}");

inline constexpr char kTestCounterProgId[] = "Qarn.TestServer.Counter.1";
inline constexpr char kTestCounterIndependent[] = "Qarn.TestServer.Counter";
inline constexpr char kTestNamerProgId[] = "Qarn.TestServer.Namer.1";
inline constexpr char kTestNamerIndependent[] = "Qarn.TestServer.Namer";

struct ITestCounter : IUnknown {
  virtual HRESULT Add(LONG n, LONG* total) = 0;

 protected:
  ~ITestCounter() = default;
};

struct ITestNamer : IUnknown {
  // The class's name and the path its library was loaded by, as it finds
  // its own file.
  virtual HRESULT Name(BSTR* out) = 0;
  virtual HRESULT ModulePath(BSTR* out) = 0;

 protected:
  ~ITestNamer() = default;
};
