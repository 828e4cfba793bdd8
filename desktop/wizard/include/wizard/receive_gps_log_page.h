// The page that brings a GPS log the handheld has synchronised to the
// desktop into the host's GPS-log folder. The logs are copied as they are.
#pragma once

#include <map>
#include <string>

#include "wizard/frame.h"

namespace wizard {

class TransferWizard;

class ReceiveGpsLogPage : public PageBase {
 public:
  ReceiveGpsLogPage(IUnknown* host, TransferWizard& wizard, std::string title = {});

  // The folder the logs are listed from, with its backslash: the GPS
  // transfer folder for a Palm OS handheld, else the Pocket PC's
  // synchronised folder; false when the Pocket PC has none.
  bool SourceFolder(std::string& folder) const;
  // Lists the logs of the source folder; when `shown` and there is none,
  // says so and goes back to the start page.
  void Fill(bool shown);
  // Copies the selected log into the host's GPS-log folder (asking before
  // it replaces a log there) and reports the outcome: true when copied.
  bool Receive();

  bool IsActionPending() override;
  bool RunPendingAction() override;

 protected:
  void OnInitDialog() override;
  void OnShown() override;
  bool OnCommand(int id, int code, HWND control) override;

 private:
  TransferWizard& wizard_;
  std::map<int, std::string> files_;  // by item data
  int lastControl_ = 0;
};

}  // namespace wizard
