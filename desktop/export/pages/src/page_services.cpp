// The pages' folder browser and wizard start (export/pages/page_services.h).
#include "export/pages/page_services.h"

#include <algorithm>
#include <string>
#include <vector>

#include "component/host_lookup.h"
#include "export/paths/paths.h"
#include "export/protocol.h"
#include "platform/comptr.h"
#include "platform/files.h"
#include "platform/module.h"
#include "platform/shellfolders.h"
#include "platform/variant.h"

using platform::com::ComPtr;

namespace {

using RunWizard = int (*)(IUnknown* host, int device, int direction, int object, int saveAs, int objectId);

}  // namespace

// Returns true only when the shell turned the pick into a file-system path, which is then stored
// for the current device; a cancelled dialog leaves the settings alone. Without a control, a
// framework or the modal-window service, the browser opens with no owner.
bool BrowseForDeviceFolder(HandheldSettings& settings, CKelvoExport_Control* control, const char* title) {
  ComPtr<IVantrel_ModalWindow> modal;
  if (control && control->framework()) {
    void* p = nullptr;
    if (SUCCEEDED(FindHostComponentInterface(control->componentCookie(), control->framework(),
                                             IID_IVantrel_ModalWindow, &p)))
      modal.Adopt(static_cast<IVantrel_ModalWindow*>(p));
  }
  HWND owner = nullptr;
  if (modal) modal->ModalWindow_Operate(kModalWindowGet, &owner);
  char display[MAX_PATH] = {};
  BROWSEINFOA info{};
  info.hwndOwner = owner;
  info.pszDisplayName = display;
  info.lpszTitle = title;
  info.ulFlags = BIF_RETURNONLYFSDIRS;
  PIDLIST_ABSOLUTE chosen = SHBrowseForFolderA(&info);
  // Done before the cancel test, so the window read above is set again whether or not a folder was
  // picked.
  if (modal) modal->ModalWindow_Operate(kModalWindowSet, &owner);
  if (!chosen) return false;
  char path[MAX_PATH] = {};
  const bool taken = SHGetPathFromIDListA(chosen, path) != FALSE;
  if (taken) settings.SetDatabasePath(path, kSettingsCurrentDevice);
  // The caller must give the item list back to the shell's allocator, even when it yielded no
  // path.
  IMalloc* shell = nullptr;
  if (SUCCEEDED(SHGetMalloc(&shell)) && shell) shell->Free(chosen);
  return taken;
}

// kept must not be null. It is filled by the first start that finds the entry point, and later
// starts reuse that library instead of loading it again. A missing service, path, library or entry
// ends the start silently.
void StartTransferWizard(CKelvoExport_Control* control, HMODULE* kept) {
  IUnknown* framework = control ? control->framework() : nullptr;
  void* p = nullptr;
  if (!QueryHostInterface(framework, IID_IVantrel_ProgramFolder, &p)) return;
  ComPtr<IVantrel_ProgramFolder> service;
  service.Adopt(static_cast<IVantrel_ProgramFolder*>(p));
  BSTR text = nullptr;
  const HRESULT hr = service->ProgramFolder_Get(&text);
  const std::string folder = SUCCEEDED(hr) && text ? platform::com::NarrowFromBstr(text) : std::string();
  SysFreeString(text);
  if (FAILED(hr)) return;
  // The join works in a whole path's buffer whatever the folder's length;
  // a folder too long for it gives no path, which counts as no library.
  std::vector<char> path(std::max(folder.size() + 24, export_paths::kPathMax), '\0');
  if (PathCombineDbcs(path.data(), folder.c_str(), kTransferWizardLibrary) == nullptr) return;
  HMODULE library = *kept ? *kept : LoadLibraryA(path.data());
  if (!library) return;
  auto run = reinterpret_cast<RunWizard>(GetProcAddress(library, kTransferWizardEntry));
  if (!run) return;
  *kept = library;
  run(framework, 2, 1, 64, 0, -1);
}

std::string PageString(HINSTANCE module, int id) {
  char text[2048] = {};
  // An unknown id gives an empty string, and longer texts are cut to 2047 characters.
  LoadStringA(module ? module : CKelvoExport_Control::Module(), static_cast<UINT>(id), text, sizeof text);
  return text;
}

// Replaces just the first %s by plain search, so percent signs in text are never read as a format:
// "Delete %s?" with "50%s" gives "Delete 50%s?".
std::string WithText(const std::string& format, const std::string& text) {
  std::string out = format;
  if (const auto at = out.find("%s"); at != std::string::npos) out.replace(at, 2, text);
  return out;
}
