// Any bytes as the export's stream in a host document, loaded by the
// component's persistence (method 6 of IVantrel_Persist). Load must answer
// 0 and keep nothing; reading the same bytes must give no more records
// than they can hold, each with texts no longer than the input. The
// sanitizers watch for reads past the stream, leaks and allocations the
// stream cannot fill.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "component/component.h"
#include "component/persistence.h"
#include "platform/storage.h"
#include "platform/wtext.h"
#include "testing/export_setup.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // One component for the process, never destroyed, over a desktop root
  // removed at exit.
  IVantrel_Persist& persist = testing_support::LoneExportComponent<IVantrel_Persist>(IID_IVantrel_Persist);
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

  auto* component = static_cast<CKelvoExport_Component*>(&persist);
  Check(persist.Persist_Load(0, root) == S_OK);
  Check(component->areas().Count() == 0);

  for (const SavedArea& a : LoadAreaList(root)) {
    Check(a.text1.size() + a.text2.size() + 24 <= size);
  }
  Check(LoadAreaList(root).size() <= size / 24);
  root->Release();
  return 0;
}
