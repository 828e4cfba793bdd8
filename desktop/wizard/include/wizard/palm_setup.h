// Palm Device Setup: the HotSync user that routes are queued for.
#pragma once

#include "wizard/window_base.h"

namespace wizard {

class TransferWizard;

class PalmDeviceSetupDialog : public ColouredDialog {
 public:
  PalmDeviceSetupDialog(IUnknown* host, TransferWizard& wizard);
  // Runs the dialog over `owner`: 1 when OK stored the chosen user, 0 for
  // Cancel.
  int RunModal(HWND owner);

 private:
  static INT_PTR Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  void OnInitDialog();
  void UpdateOk();

  TransferWizard& wizard_;
};

}  // namespace wizard
