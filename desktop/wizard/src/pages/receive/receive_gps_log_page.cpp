// Receiving a GPS log: the logs of the handheld's synchronised folder, and
// the copy into the host's GPS-log folder.
#include "wizard/receive_gps_log_page.h"

#include <vector>

#include "handheld/handheldsettings.h"
#include "platform/classlib/filefind.h"
#include "platform/files.h"
#include "receive_common.h"
#include "wizard/codes.h"
#include "wizard/handheld_files.h"
#include "wizard/helpers.h"
#include "wizard/resource_ids.h"
#include "wizard/transfer_folders.h"
#include "wizard/transfer_wizard.h"

namespace wizard {
namespace {

constexpr char kLogExtension[] = ".gpl";

bool FileExists(const std::string& path) {
  CFileFind find;
  return find.FindFile(path.c_str());
}

}  // namespace

ReceiveGpsLogPage::ReceiveGpsLogPage(IUnknown* host, TransferWizard& wizard, std::string title)
    : PageBase(host, IDD_RECEIVE_GPS_LOG, std::move(title)), wizard_(wizard) {
  SetKeyTable({{IDC_GPS_LOG_LIST, true, kKeyPlain}, {IDC_GPS_LOG_RECEIVE, true, kKeyPlain}});
}

// Gives the folder with the handheld's logs. On Palm OS the driver names it and the answer is
// true; for any other device it is the briefcase folder, ended with a backslash because Receive
// appends the file name directly.
bool ReceiveGpsLogPage::SourceFolder(std::string& folder) const {
  if (wizard_.deviceKind() == kPalmOS) {
    folder = wizard_.driver().GetGpsLogFolder();
    return true;
  }
  // Without a synchronised folder there is nothing to list: the folder
  // would otherwise become the drive's root.
  std::string briefcase;
  if (!GetBriefcasePath(briefcase) || briefcase.empty()) return false;
  EndWithBackslash(briefcase);
  folder = briefcase;
  return true;
}

// Fills the list without a message, since the page is not being shown yet. Clearing lastControl_
// lets a first receive count as pending.
void ReceiveGpsLogPage::OnInitDialog() {
  Fill(false);
  lastControl_ = 0;
}

void ReceiveGpsLogPage::OnShown() {
  SetTitle(DeviceTitle(IDS_RECEIVE_GPS_LOG_FROM, wizard_.deviceKind()));
  Fill(true);
}

// Rebuilds the list and files_ together. The list shows names without their extension, so each
// entry's data is the key under which files_ keeps the full name that Receive needs. Only with
// shown set does an empty list bring the message and the way back to the start page; the refills
// after a receive stay quiet.
void ReceiveGpsLogPage::Fill(bool shown) {
  SetControlTextPair(hwnd(), IDC_GPS_LOG_HELP,
                     wizard_.deviceKind() == kPalmOS ? IDS_GPS_LOG_HELP_PALM : IDS_GPS_LOG_HELP_POCKET_PC,
                     IDS_GPS_LOG_HELP_SYNC);
  HWND list = GetDlgItem(hwnd(), IDC_GPS_LOG_LIST);
  SendMessageW(list, CB_RESETCONTENT, 0, 0);
  files_.clear();
  std::vector<std::string> names;
  std::string folder;
  if (SourceFolder(folder)) ListFolderFiles(folder, kLogExtension, names);
  for (std::size_t i = 0; i < names.size(); ++i) {
    const int data = static_cast<int>(i);
    ListAddText(list, ShownFileName(names[i]).c_str(), data);
    files_[data] = names[i];
  }
  if (!names.empty()) SendMessageW(list, CB_SETCURSEL, 0, 0);
  // The button's state doubles as the page's record of whether there is anything to receive:
  // IsActionPending and RunPendingAction both read it.
  EnableControl(hwnd(), IDC_GPS_LOG_RECEIVE, !names.empty());
  if (shown && names.empty()) {
    wizard_.ShowMessage(IDS_NO_GPS_LOGS, IDS_SWAPKIT, MB_ICONINFORMATION);
    PostBackToStart(hwnd());
  }
}

// Copies the selected log into the host's folder under the same name. Anything that stops the copy
// ends in the failure message, including a No to replacing an existing file.
bool ReceiveGpsLogPage::Receive() {
  bool received = false;
  int data = -1;
  std::string folder;
  const std::string& logs = wizard_.HostGpsLogFolder();
  if (ListSelection(GetDlgItem(hwnd(), IDC_GPS_LOG_LIST), &data) >= 0 && files_.count(data) &&
      SourceFolder(folder) && !logs.empty()) {
    // Without the host's folder the copy would land in a name relative to
    // the current folder: that is a failure, not a receive.
    const std::string& file = files_[data];
    const std::string source = folder + file;
    const std::string target = logs + file;
    // The question is asked only when the target exists. An answer of 0, as ShowMessage gives when
    // nothing could be shown, counts as a refusal.
    const bool refused = FileExists(target) && wizard_.ShowMessage(IDS_GPS_LOG_EXISTS, IDS_EXCHANGE_WARNING,
                                                                   MB_YESNO | MB_ICONEXCLAMATION) != IDYES;
    // FALSE lets the copy replace an existing file, which is reached only after a Yes.
    received = !refused && CopyFileA(source.c_str(), target.c_str(), FALSE);
  }
  if (received)
    wizard_.ShowMessage(IDS_GPS_LOG_RECEIVED, IDS_SWAPKIT, MB_ICONINFORMATION);
  else
    wizard_.ShowMessage(IDS_GPS_LOG_RECEIVE_FAILED, IDS_DATA_EXCHANGE_ERROR, MB_ICONSTOP);
  return received;
}

// True while a log can be received and the button was not the last control worked. After a press
// it turns false until the user picks another log.
bool ReceiveGpsLogPage::IsActionPending() {
  return ControlEnabled(hwnd(), IDC_GPS_LOG_RECEIVE) && lastControl_ != IDC_GPS_LOG_RECEIVE;
}

// Runs the receive without a button press and tells whether the copy was made. lastControl_ stays
// as it was.
bool ReceiveGpsLogPage::RunPendingAction() {
  if (!ControlEnabled(hwnd(), IDC_GPS_LOG_RECEIVE)) return false;
  const bool received = Receive();
  Fill(false);
  return received;
}

bool ReceiveGpsLogPage::OnCommand(int id, int code, HWND) {
  switch (id) {
    case IDC_GPS_LOG_LIST:
      if (code != CBN_SELCHANGE) return false;
      lastControl_ = IDC_GPS_LOG_LIST;
      return true;
    case IDC_GPS_LOG_RECEIVE:
      if (code != BN_CLICKED) return false;
      Receive();
      // Set after the receive, so the finished action no longer counts as pending; choosing from
      // the list sets it back.
      lastControl_ = IDC_GPS_LOG_RECEIVE;
      Fill(false);
      return true;
    // Posted by Fill when the page was shown with no logs.
    case kBackToStartCommand:
      wizard_.BackToStartPage();
      return true;
    default:
      return false;
  }
}

}  // namespace wizard
