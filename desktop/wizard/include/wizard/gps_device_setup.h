// GPS Device Setup: which of the host's GPS devices the wizard talks to, on
// which serial port, with which port settings and how many waypoints a
// route may hold on it.
#pragma once

#include <vector>

#include "wizard/window_base.h"

namespace wizard {

class TransferWizard;

// The serial ports present on the machine (the export component's port
// enumeration: the MS-DOS device names on Windows NT, else every
// "\\.\COMn" that opens or is in use).
std::vector<int> ProbeComPorts();

class GpsDeviceSetupDialog : public ColouredDialog {
 public:
  GpsDeviceSetupDialog(IUnknown* host, TransferWizard& wizard);
  // Runs the dialog over `owner`: 1 when OK stored the choice, 0 for Cancel.
  int RunModal(HWND owner);

 private:
  static INT_PTR Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  void OnInitDialog();
  // Port, settings, waypoints per route and help for device `id` (-1 none).
  void ShowDevice(int id);
  void OnPortChosen();
  void UpdateOk();
  void OnOk();

  TransferWizard& wizard_;
};

}  // namespace wizard
