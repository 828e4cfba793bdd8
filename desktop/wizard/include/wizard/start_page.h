// The start page: the device type, sending or receiving, the object and,
// for receiving, how it is stored. Its choices go into the wizard, whose
// page flow then picks the object page.
#pragma once

#include "wizard/frame.h"

namespace wizard {

class TransferWizard;

class StartPage : public PageBase {
 public:
  StartPage(IUnknown* host, TransferWizard& wizard, std::string title);

  // Fills every list from the wizard's choices and what is offered, taking
  // the first item where the wizard's choice is not listed.
  void FillLists();
  // Writes the choices of the checked direction into the wizard.
  void StoreChoices();

 protected:
  void OnInitDialog() override;
  void OnShown() override;
  void OnLeaving(bool accept) override;
  bool OnCommand(int id, int code, HWND control) override;

 private:
  void EnableSendGroup();
  void EnableReceiveGroup();
  // Rebuilds the save-as list: the wizard's value when listed, else the first.
  void FillSaveAs();
  HWND Item(int id) const;

  TransferWizard& wizard_;
};

}  // namespace wizard
