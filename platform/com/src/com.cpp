// CoInitializeEx, the class table and the strings objects hand out.
#include "platform/com.h"

#include <atomic>
#include <cstring>

#include "internal.h"
#include "platform/wtext.h"

bool operator==(const GUID& a, const GUID& b) {
  return a.Data1 == b.Data1 && a.Data2 == b.Data2 && a.Data3 == b.Data3 &&
         std::memcmp(a.Data4, b.Data4, sizeof a.Data4) == 0;
}

namespace {
thread_local int t_initialised = 0;
std::atomic<long> g_live{0};

struct ClassEntry {
  const CLSID* clsid;
  HRESULT (*create)(REFIID, void**);
};
const ClassEntry kClasses[] = {
    {&CLSID_ContactsApplication, platform::com::CreateContactsApplication},
};
}  // namespace

namespace platform::com {
void ObjectMade() { g_live.fetch_add(1); }
void ObjectGone() { g_live.fetch_sub(1); }
long LiveObjects() { return g_live.load(); }
}  // namespace platform::com

BSTR SysAllocString(const char16_t* text) {
  const std::size_t n = platform::WideLen(text);
  auto* out = new char16_t[n + 1];
  if (n) std::memcpy(out, text, n * sizeof(char16_t));
  out[n] = 0;
  return out;
}

void SysFreeString(BSTR text) { delete[] text; }

HRESULT CoInitializeEx(void*, DWORD) { return t_initialised++ == 0 ? S_OK : S_FALSE; }

void CoUninitialize() {
  if (t_initialised > 0) --t_initialised;
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (t_initialised == 0) return CO_E_NOTINITIALIZED;
  if (outer) return CLASS_E_NOAGGREGATION;
  if (!(context & CLSCTX_INPROC_SERVER)) return REGDB_E_CLASSNOTREG;
  for (const ClassEntry& c : kClasses)
    if (*c.clsid == clsid) return c.create(iid, out);
  return REGDB_E_CLASSNOTREG;
}
