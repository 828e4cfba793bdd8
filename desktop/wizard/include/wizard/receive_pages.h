// The pages that take an object from the device into the host: one per
// receive object and save-as (templates 10302 to 10310). Each has a
// "Source" group (what to take from the device), a "Destination" group
// (where it goes in the host), a help text on the left and the action
// button "Receive from Device", which runs one receive operation of the
// wizard; the operation reports its own outcome.
//
// Three pages transfer data: 10303 (a route into a route, from a GPS
// receiver or a handheld's route file), 10305 (a track into a draw file)
// and 10308 (waypoints into a draw file). The others are laid out the same
// way, but their action only opens and closes the GPS receiver.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "wizard/frame.h"

namespace wizard {

class TransferWizard;

class ReceivePage : public PageBase {
 public:
  // `templateId` is one of 10302 to 10310.
  ReceivePage(IUnknown* host, TransferWizard& wizard, int templateId, std::string title = {});

  // Whether the page's choices are complete enough for its action.
  bool ActionAllowed() const;
  // Fills the page's lists and texts again; when `shown` and a handheld
  // has nothing to receive, says so and sends the wizard back to the
  // start page.
  void Refresh(bool shown);
  // Runs the page's receive with the choices on the page, then refreshes.
  void RunAction();

  bool IsActionPending() override;
  bool RunPendingAction() override;

  // The handheld route files on offer (page 10303): list item data to the
  // file's full name.
  const std::map<int, std::string>& routeFiles() const { return routeFiles_; }

 protected:
  void OnInitDialog() override;
  void OnShown() override;
  bool OnCommand(int id, int code, HWND control) override;

 private:
  bool Handheld() const;
  void ShowSourceControls();
  void FillRouteFiles(bool shown);
  // The folder the handheld's route files are listed from, with its
  // backslash; false without one (a Pocket PC with no synchronised folder).
  bool RouteFileFolder(std::string& folder) const;
  void SetLabels();
  void UpdateNewName();
  void UpdateAction();
  std::string Text(int control) const;
  int Selected(int control) const;  // item data, or kNoSelection
  void GoBackToStart();

  TransferWizard& wizard_;
  int lastControl_ = 0;
  bool filling_ = false;
  std::map<int, std::string> routeFiles_;
};

// The name a handheld's file is shown by: cut at the last "." that is not
// the first character and that no blank or backslash follows
// ("route.day1.gpl" shows as "route.day1", "Trip.v2.RTE" as "Trip.v2").
std::string ShownFileName(const std::string& file);

// The page for a receive template (10302 to 10310); null for another id.
std::unique_ptr<PageBase> MakeReceivePage(IUnknown* host, TransferWizard& wizard, int templateId, std::string title);

}  // namespace wizard
