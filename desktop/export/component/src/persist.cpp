// The component's persistence and preference methods.
#include "component/component.h"
#include "component/persistence.h"
#include "platform/variant.h"

using platform::com::Variant;

HRESULT CKelvoExport_Component::Persist_Save(LONG, IStorage* storage) {
  // SaveAreaList is void, so the host gets S_OK whatever became of the storage; a null storage
  // simply writes nothing.
  SaveAreaList(storage, areas_);
  return S_OK;
}

HRESULT CKelvoExport_Component::Persist_Load(LONG, IStorage* storage) {
  // Read and checked, not kept: the area list is rebuilt from the saved map
  // files.
  LoadAreaList(storage);
  // A null storage, a missing stream, another version or a record cut short also end here in S_OK,
  // since LoadAreaList answers those with an empty or shorter list.
  return S_OK;
}

HRESULT CKelvoExport_Component::Persist_Method2(LONG) { return E_NOTIMPL; }
HRESULT CKelvoExport_Component::Persist_Method4(LONG) { return E_NOTIMPL; }
// The stubs that take a pointer check it first: null gives E_POINTER, another value E_NOTIMPL.
HRESULT CKelvoExport_Component::Persist_Method7(void* pointer) { return pointer ? E_NOTIMPL : E_POINTER; }
HRESULT CKelvoExport_Component::Persist_Method8(LONG, void* pointer) { return pointer ? E_NOTIMPL : E_POINTER; }
HRESULT CKelvoExport_Component::Persist_Method9(LONG, LONG) { return E_NOTIMPL; }
HRESULT CKelvoExport_Component::Persist_Method10(LONG, LONG) { return E_NOTIMPL; }
HRESULT CKelvoExport_Component::Persist_Method11(void* pointer) { return pointer ? E_NOTIMPL : E_POINTER; }
HRESULT CKelvoExport_Component::Persist_Method12(LONG, void* pointer) { return pointer ? E_NOTIMPL : E_POINTER; }
HRESULT CKelvoExport_Component::Persist_Method13(LONG, LONG) { return E_NOTIMPL; }
HRESULT CKelvoExport_Component::Persist_Method14(LONG, LONG) { return E_NOTIMPL; }

HRESULT CKelvoExport_Component::Preferences1_Changed(LONG, LONG preference, LONG, LONG newValue) {
  // Changes to other preferences are acknowledged with S_OK and otherwise ignored.
  if (preference != kUnitSystemPreference) return S_OK;
  // The component's own state is updated before the control is told, so it already holds the new
  // unit system while the command is handled.
  state_.unit_system = newValue;
  SendControl(control_command::kUnitSystem, Variant::I4(newValue), Variant());
  return S_OK;
}

HRESULT CKelvoExport_Component::Preferences1_Method2(LONG, LONG, LONG) { return E_NOTIMPL; }
HRESULT CKelvoExport_Component::Preferences3_Method1(LONG, LONG, LONG, LONG, LONG, LONG) { return E_NOTIMPL; }
HRESULT CKelvoExport_Component::Preferences3_Method2(LONG, LONG, LONG, LONG) { return E_NOTIMPL; }
