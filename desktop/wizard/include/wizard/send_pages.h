// The send pages: the wizard's second step when the direction is "send".
// Each lists one kind of source object, fits its controls to the device
// kind (GPS, Palm OS, Pocket PC) each time it is shown, and carries out the
// transfer when its action button is pressed (or when Finish finds the
// action still to do). The transfers themselves are the wizard's; a page
// gathers the choices, and the file pages copy the file and report.
//
// Every page keeps the last control the user worked (a list, an edit box,
// a check box, the browse button, or the action button once pressed): the
// action is pending while that is not the action button and the button is
// enabled. Texts are 8-bit.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>

#include "wizard/frame.h"

namespace wizard {

class TransferWizard;

class SendPage : public PageBase {
 public:
  SendPage(IUnknown* host, TransferWizard& wizard, int templateId, int actionId, std::string title);

  int lastControl() const { return lastControl_; }
  int actionId() const { return actionId_; }

  bool IsActionPending() override;
  // Runs the action as if pressed, without recording the button as the
  // last control used; whether it ran.
  bool RunPendingAction() override;

 protected:
  void OnInitDialog() override;
  void OnShown() override;
  void OnLeaving(bool) override {}
  bool OnCommand(int id, int code, HWND control) override;

  // Builds the page once (WM_INITDIALOG), and refreshes it each time the
  // frame shows it.
  virtual void Build() {}
  virtual void Refresh() = 0;
  // The transfer.
  virtual void Action() = 0;
  // A control other than the page's own inputs was clicked (the browse
  // button); true when handled.
  virtual bool OnButton(int /*id*/) { return false; }

  // Layout in dialog units, relative to the page: a control's rectangle,
  // moving it, showing it.
  RECT Place(int id) const;
  void Move(int id, const RECT& units);
  void Show(int id, bool show);
  void ShowAll(std::initializer_list<int> ids, bool show);
  // Dialog units as pixels of the page.
  int UnitsX(int units) const;
  int UnitsY(int units) const;
  // Puts the action button 8 units below `groupId`'s bottom.
  void PlaceActionBelow(int groupId);
  void SetText(int id, const std::string& text);
  std::string Text(int id) const;
  // Fills a list without the user's notifications counting as choices.
  class Filling {
   public:
    explicit Filling(SendPage& page) : page_(page) { ++page_.filling_; }
    ~Filling() { --page_.filling_; }
    Filling(const Filling&) = delete;
    Filling& operator=(const Filling&) = delete;

   private:
    SendPage& page_;
  };

  TransferWizard& wizard_;
  // Controls whose changes count as the user's, with the notification that
  // tells a change (CBN_SELCHANGE, EN_CHANGE, BN_CLICKED).
  std::map<int, int> inputs_;
  void SetLastControl(int id) { lastControl_ = id; }

 private:
  int actionId_;
  int lastControl_ = 0;
  int filling_ = 0;
};

// 104: the points of a draw layer (a draw file, waypoints, a track).
class SendDrawFilePage : public SendPage {
 public:
  SendDrawFilePage(IUnknown* host, TransferWizard& wizard, std::string title = {});

 protected:
  void Build() override;
  void Refresh() override;
  void Action() override;

 private:
  void Layout();
};

// 10314: the points of a route.
class SendRoutePointsPage : public SendPage {
 public:
  SendRoutePointsPage(IUnknown* host, TransferWizard& wizard, std::string title = {});

 protected:
  void Build() override;
  void Refresh() override;
  void Action() override;
};

// 10311: a route's directions to a GPS receiver, or the route as a route
// file to a handheld.
class SendRouteDirectionsPage : public SendPage {
 public:
  SendRouteDirectionsPage(IUnknown* host, TransferWizard& wizard, std::string title = {});

 protected:
  void Build() override;
  void Refresh() override;
  void Action() override;

 private:
  void Layout();
  // The template's places, read once: the layout moves controls away.
  RECT userLabel_{}, userList_{}, prefix_{};
};

// 20117 and 20119: a file of a folder copied (or queued) for the handheld.
class SendFilePage : public SendPage {
 public:
  // The folder the files are listed from, with its "\".
  const std::string& location() const { return location_; }

 protected:
  SendFilePage(IUnknown* host, TransferWizard& wizard, int templateId, int listId, std::string title);
  bool OnButton(int id) override;
  void Action() override;
  // Lists the location's files; enables the action with entries.
  void Fill();
  // The selected file's name; false without one.
  bool Selected(std::string& file) const;
  // Copies `file` from the location into the Pocket PC's synchronised
  // folder, asking `existsText` before replacing one, and starts a sync:
  // whether all of it went through.
  bool CopyToPocketPC(const std::string& file, int existsText);

  virtual void List(std::vector<std::string>& files) = 0;
  virtual std::string Shown(const std::string& file) const = 0;
  virtual bool Send(const std::string& file) = 0;
  virtual const char* BrowseTitle() const = 0;
  virtual int SentText() const = 0;
  virtual int FailedText() const = 0;

  int listId_;
  std::string location_;
  std::map<int, std::string> files_;  // by item data (the position)
};

class SendDeviceMapPage : public SendFilePage {
 public:
  SendDeviceMapPage(IUnknown* host, TransferWizard& wizard, std::string title = {});

 protected:
  void Build() override;
  void Refresh() override;
  void List(std::vector<std::string>& files) override;
  std::string Shown(const std::string& file) const override;
  bool Send(const std::string& file) override;
  const char* BrowseTitle() const override { return "Select a map location directory"; }
  int SentText() const override;
  int FailedText() const override;

 private:
  void Layout();
};

class SendGpsLogPage : public SendFilePage {
 public:
  SendGpsLogPage(IUnknown* host, TransferWizard& wizard, std::string title = {});

 protected:
  void Build() override;
  void Refresh() override;
  void List(std::vector<std::string>& files) override;
  std::string Shown(const std::string& file) const override;
  bool Send(const std::string& file) override;
  const char* BrowseTitle() const override { return "Select a GPS log location directory"; }
  int SentText() const override;
  int FailedText() const override;
};

// 10301, 10312, 10313: built with the others, reached by no choice; their
// lists stay empty and their actions only test the receiver.
class SendProbePage : public SendPage {
 public:
  SendProbePage(IUnknown* host, TransferWizard& wizard, int templateId, std::string title = {});

 protected:
  void Build() override;
  void Refresh() override;
  void Action() override;
};

// The map file's name as the map list shows it: without its extension
// (from the last "." that no blank or backslash follows, unless the name
// begins there) and without a final "-Map" (in any case).
std::string ShownMapName(const std::string& file);

// Asks for a folder with the shell's folder browser (an edit box in it),
// owned by `owner`: a shortcut chosen stands for its target; a choice that
// is no existing folder beeps and asks again. False on Cancel.
bool ChooseFolder(HWND owner, const char* title, std::string& folder);

// The send page of `templateId`, or null for another template.
std::unique_ptr<PageBase> MakeSendPage(IUnknown* host, TransferWizard& wizard, int templateId, std::string title);

}  // namespace wizard
