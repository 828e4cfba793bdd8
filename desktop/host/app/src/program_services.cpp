// The host program's own services for its components
// (hostapp/program_services.h).
#include "hostapp/program_services.h"

namespace hostapp {

// Sets up export and message boxes over one frame window. The export services get a bare pointer
// to the progress window, so the destructor withdraws it before closing that window, while both
// objects still exist.
ProgramServices::ProgramServices(host::HostFramework& framework, host::HostObject& host,
                                 host::DesktopServices& services, HWND frame)
    : progress_(frame) {
  export_ = std::make_unique<host::ExportServices>(framework, host);
  export_->ListHostSources();
  export_->SetProgressWindow(&progress_);
  boxes_ = std::make_unique<MessageBoxes>(framework, frame);
  services.SetModalWindow(frame);
  services.SetProgramFolder(kProgramFolder);
}

ProgramServices::~ProgramServices() {
  export_->SetProgressWindow(nullptr);
  progress_.Close();
}

}  // namespace hostapp
