// Any (target, command id, parameter, parameter) records sent to the two
// message methods of the protocol: the export component's, loaded in the
// stand-in host with its control showing a recording export page, and a
// second control's that hosts a recording alternate page. The parameters
// are of every VARIANT type the parties pass and of unknown types, with
// any values; a result may come in holding a text. The component's export
// reports progress to the page, which answers by asking to cancel: the
// message method is entered again while it runs.
//
// Input: records of
//   byte   target: bit 0-1 0 the component, 1 its control, 2 the other
//          control; bit 3 a result that holds a text going in; bit 2 of
//          the input's first byte: grid mode for the whole input
//   byte   command id (signed); 0x7F: four more bytes give the id
//   value  param1, value param2: a type byte (0-6 the known types, else
//          that byte as an unknown type with eight raw bytes), then the
//          value: I4 4 bytes, R8 8, UI1 1, BOOL 2, ERROR 4, BSTR a length
//          byte and that many bytes.
// The method must answer S_OK or E_FAIL, with a result of the command's
// types (the control's always empty); the sanitizers watch for overruns
// and leaks.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "component/component.h"
#include "export/control/control.h"
#include "host/framework.h"
#include "platform/registry.h"
#include "recording_page.h"
#include "testing/export_setup.h"

namespace {

using platform::com::Variant;

constexpr char kComponentKey[] = "Software\\Vantrel\\Host\\Components\\Vantrel.QarnHHSA.KelvoExport_Component.1";
constexpr int kMostRecords = 64;

void Check(bool ok) {
  if (!ok) std::abort();
}

void SetMachineNumber(const char* name, DWORD value) {
  HKEY k = nullptr;
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, kComponentKey, 0, nullptr, 0, KEY_WRITE, nullptr, &k, nullptr) != 0) return;
  RegSetValueExA(k, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
  RegCloseKey(k);
}

// An export that reports its progress (so the page's cancel request comes
// back in) and whose size follows the map name's length.
class FuzzOperations final : public ExportOperations {
 public:
  LONG ExportMap(Component& c, const std::string& name, bool, LONG* size) override {
    c.SetCancelled(false);
    c.SendControl(8, Variant::I4(0), Variant::I4(100));
    c.SendControl(7, Variant::I4(50), Variant());
    *size = static_cast<LONG>(name.size()) * 1000000;
    return name.empty() ? -10002 : 0;
  }
};

struct World {
  World() {
    // The desktop root lasts as long as the process; its folder goes at exit.
    const testing_support::DesktopRoot& root = testing_support::ProcessDesktopRoot();
    testing_support::RegisterExportClasses();
    host = std::make_unique<host::HostObject>((root.path() / "connectivity").string());
    framework = std::make_unique<host::HostFramework>(*host);
    SetMachineNumber("SinglePackageSelectionMode", 0);
    SetMachineNumber("currentdevice", 1);
    const SHORT cookie = framework->LoadComponent(kKelvoExportComponentProgId);
    void* p = nullptr;
    framework->ComponentOf(cookie)->QueryInterface(IID_IVantrel_KelvoExport_Component, &p);
    componentMessage = static_cast<IVantrel_KelvoExport_Component*>(p);
    framework->ComponentOf(cookie)->QueryInterface(IID_IVantrel_Component, &p);
    component = static_cast<CKelvoExport_Component*>(static_cast<IVantrel_Component*>(p));
    component->SetOperations(std::make_unique<FuzzOperations>());
    component->control()->QueryInterface(IID_IVantrel_KelvoExport_Control, &p);
    control = static_cast<IVantrel_KelvoExport_Control*>(p);
    static_cast<CKelvoExport_Control*>(control)->SetPageFactory(exportPages.Factory());
    framework->ShowTab(cookie, true);
    exportPages.last->onCall = [](RecordingPage& page, const std::string& call) {
      if (call.rfind("SetProgress(", 0) == 0) page.owner().RequestCancel();
    };
    // The other control, made in grid mode: its page is the alternate one.
    SetMachineNumber("SinglePackageSelectionMode", 1);
    CKelvoExport_Control::Create(nullptr, IID_IVantrel_KelvoExport_Control, &p);
    altControl = static_cast<IVantrel_KelvoExport_Control*>(p);
    auto* alt = static_cast<CKelvoExport_Control*>(altControl);
    alt->SetPageFactory(altPages.Factory());
    alt->KelvoExport_Control_Connect(componentMessage, framework->framework(), cookie, 99);
    ControlState state{};
    state.SelectedSubtab = kExportPageId;
    std::strcpy(state.component_registry_path, kComponentKey);
    alt->KelvoExport_Control_SetState(&state);
    SetMachineNumber("SinglePackageSelectionMode", 0);
    Check(exportPages.last && altPages.last && altPages.last->Kind() == ExportPageKind::Alternate);
  }

  std::unique_ptr<host::HostObject> host;
  std::unique_ptr<host::HostFramework> framework;
  IVantrel_KelvoExport_Component* componentMessage = nullptr;
  CKelvoExport_Component* component = nullptr;
  IVantrel_KelvoExport_Control* control = nullptr;
  IVantrel_KelvoExport_Control* altControl = nullptr;
  RecordingPages exportPages, altPages;
  bool grid = false;
};

// Never destroyed: the host and its components live as long as the
// process.
World& TheWorld() {
  static World* world = new World();
  return *world;
}

class Reader {
 public:
  Reader(const std::uint8_t* data, std::size_t size) : p_(data), end_(data + size) {}
  bool more() const { return p_ < end_; }
  std::uint8_t Byte() { return p_ < end_ ? *p_++ : 0; }
  void Bytes(void* out, std::size_t n) {
    auto* o = static_cast<std::uint8_t*>(out);
    for (std::size_t i = 0; i < n; ++i) o[i] = Byte();
  }
  // A parameter (see the top of the file).
  Variant Value() {
    static constexpr VARTYPE kKnown[] = {VT_EMPTY, VT_I4, VT_R8, VT_BSTR, VT_BOOL, VT_UI1, VT_ERROR};
    const std::uint8_t t = Byte();
    Variant v;
    if (t >= std::size(kKnown)) {
      // A type nobody knows (never one of the known numbers): its payload
      // is nothing the receiver may follow.
      v.vt = static_cast<VARTYPE>(0x100 | t);
      Bytes(&v.dblVal, sizeof v.dblVal);
      return v;
    }
    switch (kKnown[t]) {
      case VT_I4: {
        LONG x;
        Bytes(&x, sizeof x);
        return Variant::I4(x);
      }
      case VT_R8: {
        double x;
        Bytes(&x, sizeof x);
        return Variant::R8(x);
      }
      case VT_BSTR: {
        std::string text(Byte(), '\0');
        Bytes(text.data(), text.size());
        return Variant::NarrowText(text);
      }
      case VT_BOOL: {
        VARIANT_BOOL x;
        Bytes(&x, sizeof x);
        v.vt = VT_BOOL;
        v.boolVal = x;
        return v;
      }
      case VT_UI1:
        return Variant::UI1(Byte());
      case VT_ERROR: {
        SCODE x;
        Bytes(&x, sizeof x);
        return Variant::Error(x);
      }
      default:
        return v;
    }
  }

 private:
  const std::uint8_t* p_;
  const std::uint8_t* end_;
};

bool ComponentResult(VARTYPE vt) {
  return vt == VT_EMPTY || vt == VT_I4 || vt == VT_BSTR || vt == VT_BOOL || vt == VT_ERROR;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  World& w = TheWorld();
  Reader in(data, size);
  // The mode for the whole input (switching it rewrites the registry's
  // file).
  const bool grid = size > 0 && (data[0] & 4) != 0;
  if (grid != w.grid) {
    SetMachineNumber("SinglePackageSelectionMode", grid ? 1 : 0);
    w.grid = grid;
  }
  for (int n = 0; n < kMostRecords && in.more(); ++n) {
    const std::uint8_t target = in.Byte();
    LONG id = static_cast<std::int8_t>(in.Byte());
    if (id == 0x7F) in.Bytes(&id, sizeof id);
    Variant p1 = in.Value();
    Variant p2 = in.Value();
    VARIANT result;
    VariantInit(&result);
    if (target & 8) {
      result.vt = VT_BSTR;
      result.bstrVal = platform::com::BstrFromNarrow("left over");
    }
    HRESULT hr = S_OK;
    switch (target & 3) {
      case 0:
        hr = w.componentMessage->KelvoExport_Component_Message(id, p1, p2, &result);
        Check(ComponentResult(result.vt));
        break;
      case 1:
        hr = w.control->KelvoExport_Control_Message(id, p1, p2, &result);
        Check(result.vt == VT_EMPTY);
        break;
      default:
        hr = w.altControl->KelvoExport_Control_Message(id, p1, p2, &result);
        Check(result.vt == VT_EMPTY);
        break;
    }
    Check(hr == S_OK || hr == E_FAIL);
    VariantClear(&result);
  }
  w.exportPages.last->calls.clear();
  w.altPages.last->calls.clear();
  w.framework->ClearLog();
  return 0;
}
