// What the host program offers its components besides the framework's own
// answers: the export services over its map's sources with the progress
// dialog in a window over the frame (hostapp/progress_window.h), real
// message boxes (hostapp/message_boxes.h), the frame as the modal window
// (operation 2 gives it, operation 1 hands it back) and the program folder
// under the desktop root.
//
// Apartment-threaded: the program's thread.
#pragma once

#include <memory>

#include "host/desktop_services.h"
#include "host/export_services.h"
#include "hostapp/message_boxes.h"
#include "hostapp/progress_window.h"

namespace hostapp {

// The program's folder on the desktop, where a setup program puts the
// component libraries and the transfer wizard.
inline constexpr char kProgramFolder[] = "C:\\Program Files\\Qarn";

class ProgramServices {
 public:
  // `services`: the program's desktop services, which must outlive this.
  ProgramServices(host::HostFramework& framework, host::HostObject& host, host::DesktopServices& services,
                  HWND frame);
  ~ProgramServices();
  ProgramServices(const ProgramServices&) = delete;
  ProgramServices& operator=(const ProgramServices&) = delete;

  host::ExportServices& exportServices() { return *export_; }
  ProgressWindow& progressWindow() { return progress_; }

 private:
  ProgressWindow progress_;
  std::unique_ptr<host::ExportServices> export_;
  std::unique_ptr<MessageBoxes> boxes_;
};

}  // namespace hostapp
