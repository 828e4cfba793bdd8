// Any bytes as the export's stream in a host document, loaded by the
// component's persistence (method 6 of IVantrel_Persist). Load must answer
// 0 and keep nothing; reading the same bytes must give no more records
// than they can hold, each with texts no longer than the input. The
// sanitizers watch for reads past the stream, leaks and allocations the
// stream cannot fill.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "component/component.h"
#include "component/persistence.h"
#include "platform/registry.h"
#include "platform/storage.h"
#include "platform/wtext.h"
#include "testing/tempdir.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

struct World {
  World() {
    rootEnv = std::make_unique<testing_support::ScopedEnv>("QARN_DESKTOP_ROOT", root->str());
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    platform::SetRegistryMachine(platform::RegistryMachine::Desktop);
    void* p = nullptr;
    Check(CKelvoExport_Component::Create(nullptr, IID_IVantrel_Persist, &p) == S_OK);
    persist = static_cast<IVantrel_Persist*>(p);
  }
  // Removed at exit (the component is never destroyed).
  testing_support::TempDir* root = new testing_support::TempDir();
  std::unique_ptr<testing_support::ScopedEnv> rootEnv;
  IVantrel_Persist* persist = nullptr;
};

World& TheWorld() {
  static World* world = [] {
    auto* w = new World();
    std::atexit([] { delete TheWorld().root; });
    return w;
  }();
  return *world;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  World& w = TheWorld();
  IStorage* root = nullptr;
  Check(platform::com::CreateMemoryStorage(&root) == S_OK);
  IStorage* sub = nullptr;
  IStream* stream = nullptr;
  Check(root->CreateStorage(platform::Widen(kExportStorageName).c_str(), kExportSaveMode, 0, 0, &sub) == S_OK);
  Check(sub->CreateStream(platform::Widen(kExportStreamName).c_str(), kExportSaveMode, 0, 0, &stream) == S_OK);
  ULONG done = 0;
  if (size) stream->Write(data, static_cast<ULONG>(size), &done);
  stream->Release();
  sub->Release();

  auto* component = static_cast<CKelvoExport_Component*>(w.persist);
  Check(w.persist->Persist_Load(0, root) == S_OK);
  Check(component->areas().Count() == 0);

  for (const SavedArea& a : LoadAreaList(root)) {
    Check(a.text1.size() + a.text2.size() + 24 <= size);
  }
  Check(LoadAreaList(root).size() <= size / 24);
  root->Release();
  return 0;
}
