// Arbitrary data connections announced to the export component's
// data-server sink, through both of its methods: holders that answer the
// attach interface or not, carry a connection or not, with or without a
// usage value, any usage, and names of any length and bytes (zeros
// included), some failing to give a name, some announced twice, some null.
// Only connections with a non-zero usage are recorded, each once; the
// source is the last recorded one whose name reads exactly "Neat"; Detach
// lets every holder go.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "component/component.h"
#include "testing/export_setup.h"
#include "ztdata/ztdata.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

struct Holder final : ztDataConnection, IVantrel_DataConnectionAttach {
  int GetParameter(ztDataParameter* p) override {
    if (!hasUsage || !p || !p->name || std::strcmp(p->name, kDataUsageValueParameter) != 0) return -6;
    p->value = static_cast<std::uintptr_t>(static_cast<std::uint32_t>(usage));
    return 0;
  }
  int GetName(char* buffer, std::int32_t length) override {
    if (nameFails || !buffer || length < 1) return -1;
    const std::size_t n = std::min(name.size(), static_cast<std::size_t>(length - 1));
    std::memcpy(buffer, name.data(), n);
    buffer[n] = 0;
    return 0;
  }
  HRESULT QueryInterface(REFIID iid, void** out) override {
    *out = nullptr;
    if (iid != IID_IUnknown && !(iid == IID_IVantrel_DataConnectionAttach && answers)) return E_NOINTERFACE;
    *out = static_cast<IVantrel_DataConnectionAttach*>(this);
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++refs; }
  ULONG Release() override { return --refs; }
  HRESULT DataConnectionAttach_Attach(ztDataConnection*) override { return E_NOTIMPL; }
  HRESULT DataConnectionAttach_GetConnection(ztDataConnection** c) override {
    if (!c) return E_POINTER;
    *c = carries ? this : nullptr;
    return carries ? S_OK : S_FALSE;
  }
  IUnknown* Unknown() { return static_cast<IVantrel_DataConnectionAttach*>(this); }

  ULONG refs = 0;
  bool answers = false, carries = false, hasUsage = false, nameFails = false;
  LONG usage = 0;
  std::string name;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // One component for the process, never destroyed, over a desktop root
  // removed at exit.
  IVantrel_DataServerEvents& sink =
      testing_support::LoneExportComponent<IVantrel_DataServerEvents>(IID_IVantrel_DataServerEvents);
  auto* component = static_cast<CKelvoExport_Component*>(&sink);
  std::vector<std::unique_ptr<Holder>> holders;
  std::vector<Holder*> recorded;
  Holder* source = nullptr;

  std::size_t at = 0;
  while (at < size) {
    const std::uint8_t flags = data[at++];
    const bool deferred = (flags & 0x08) != 0;
    IUnknown* announced = nullptr;
    Holder* h = nullptr;
    if ((flags & 0x40) != 0 && !holders.empty()) {
      // An earlier holder announced again.
      h = holders[(flags >> 4) % holders.size()].get();
      announced = h->Unknown();
    } else if ((flags & 0x10) == 0) {
      auto made = std::make_unique<Holder>();
      h = made.get();
      h->answers = (flags & 0x01) != 0;
      h->carries = (flags & 0x02) != 0;
      h->hasUsage = (flags & 0x04) != 0;
      h->nameFails = (flags & 0x20) != 0;
      std::uint32_t usage = 0;
      for (int i = 0; i < 4 && at < size; ++i) usage |= static_cast<std::uint32_t>(data[at++]) << (8 * i);
      h->usage = static_cast<LONG>(usage);
      const std::size_t length = at < size ? data[at++] : 0;
      const std::size_t n = std::min(length, size - at);
      h->name.assign(reinterpret_cast<const char*>(data + at), n);
      at += n;
      holders.push_back(std::move(made));
      announced = h->Unknown();
    }
    const HRESULT hr = deferred ? sink.DataServerEvents_NewConnectionDeferred(0, announced)
                                : sink.DataServerEvents_NewConnection(0, announced);
    Check(hr == S_OK);

    const bool seen = h && std::find(recorded.begin(), recorded.end(), h) != recorded.end();
    if (h && !seen && h->answers && h->carries && h->hasUsage && h->usage != 0) {
      recorded.push_back(h);
      char name[VantrelDataConnectionImpl::kNameBytes] = {};
      h->GetName(name, sizeof name);
      name[sizeof name - 1] = 0;
      if (std::strcmp(name, "Neat") == 0) source = h;
    }
    const VantrelDataConnectionImpl& record = component->announcedConnections();
    Check(record.Count() == recorded.size());
    for (std::size_t i = 0; i < recorded.size(); ++i) {
      Check(record.At(i).usage != 0);
      Check(record.At(i).usage == recorded[i]->usage);
      Check(record.At(i).number == -1);
    }
    Check(component->sourceDataObject() == (source ? source->Unknown() : nullptr));
  }

  component->Component_Detach();
  Check(component->announcedConnections().Count() == 0);
  Check(component->sourceDataObject() == nullptr);
  for (const auto& h : holders) Check(h->refs == 0);
  return 0;
}
