// The send pages of files: a handheld map (queued for HotSync, or copied
// into the Pocket PC's synchronised folder) and a GPS log (copied there).
#include <cctype>
#include <string>
#include <vector>

#include "handheld/exportdriver.h"
#include "handheld/handheldsettings.h"
#include "platform/files.h"
#include "wizard/codes.h"
#include "wizard/handheld_files.h"
#include "wizard/helpers.h"
#include "wizard/resource_ids.h"
#include "wizard/send_pages.h"
#include "wizard/send_resources.h"
#include "wizard/transfer_folders.h"
#include "wizard/transfer_wizard.h"

namespace wizard {
namespace {

constexpr UINT kWarning = MB_YESNO | MB_ICONEXCLAMATION;  // 52
constexpr char kLogExtension[] = ".gpl";

// The name without its extension: cut at the last "." that no blank or
// backslash follows, unless the name begins there.
std::string WithoutExtension(const std::string& file) {
  // Only the last dot counts: "city.v2.pdb" becomes "city.v2", while "trip.1 copy" stays whole
  // because a blank follows its dot, and ".gpl" stays whole because the dot comes first.
  const std::size_t dot = file.rfind('.');
  if (dot == std::string::npos || dot == 0 || file.find_first_of(" \\", dot) != std::string::npos) return file;
  return file.substr(0, dot);
}

}  // namespace

// Drops the extension first, then a trailing "-map" in any letter case: "Denver-MAP.pdb" becomes
// "Denver". A file called "-map.pdb" ends up as an empty name. Different files can give the same
// shown name, so the result must not be used to find the file again.
std::string ShownMapName(const std::string& file) {
  std::string name = WithoutExtension(file);
  static constexpr char kMap[] = "-map";
  // Keeps the unsigned subtraction size() - 4 below from wrapping on short names.
  if (name.size() >= 4) {
    bool same = true;
    for (std::size_t i = 0; i < 4; ++i)
      same = same && std::tolower(static_cast<unsigned char>(name[name.size() - 4 + i])) == kMap[i];
    if (same) name.resize(name.size() - 4);
  }
  return name;
}

// --- Both file pages ----------------------------------------------------------------------------

SendFilePage::SendFilePage(IUnknown* host, TransferWizard& wizard, int templateId, int listId, std::string title)
    : SendPage(host, wizard, templateId, IDC_SEND_FILE_ACTION, std::move(title)), listId_(listId) {
  inputs_ = {{listId, CBN_SELCHANGE}, {IDC_SEND_USER, CBN_SELCHANGE}};
}

// Rebuilds the list and files_ together from location_. Each entry carries its index in names, and
// files_ maps that number back to the real file name, since the shown text has lost its extension.
void SendFilePage::Fill() {
  // Lives until the function returns, so the reset, the refill and the new selection all happen
  // within its scope.
  Filling filling(*this);
  HWND list = GetDlgItem(hwnd(), listId_);
  SendMessageA(list, CB_RESETCONTENT, 0, 0);
  // Must be emptied along with the list, or a number from the previous folder could still resolve
  // to a file.
  files_.clear();
  std::vector<std::string> names;
  // Without a location nothing is listed, which leaves the action button disabled below.
  if (!location_.empty()) List(names);
  for (std::size_t i = 0; i < names.size(); ++i) {
    const int position = static_cast<int>(i);
    ListAddText(list, Shown(names[i]).c_str(), position);
    files_[position] = names[i];
  }
  if (!names.empty()) SendMessageA(list, CB_SETCURSEL, 0, 0);
  EnableControl(hwnd(), IDC_SEND_FILE_ACTION, !names.empty());
}

// Looks the file up by the number stored with the entry rather than by its row or its text. Leaves
// the argument untouched when it returns false.
bool SendFilePage::Selected(std::string& file) const {
  int position = -1;
  if (ListSelection(GetDlgItem(hwnd(), listId_), &position) < 0) return false;
  const auto found = files_.find(position);
  if (found == files_.end()) return false;
  file = found->second;
  return true;
}

// Returns true for the browse button even when the folder dialog is cancelled, in which case
// location_ and the list stay as they were.
bool SendFilePage::OnButton(int id) {
  if (id != IDC_SEND_BROWSE) return false;
  std::string folder;
  if (ChooseFolder(hwnd(), BrowseTitle(), folder)) {
    // File names are appended to location_ directly, so it has to end with a backslash.
    EndWithBackslash(folder);
    location_ = folder;
    SetText(IDC_SEND_LOCATION, location_);
    SetLastControl(IDC_SEND_BROWSE);
    SetFocus(GetDlgItem(hwnd(), IDC_SEND_BROWSE));
    Fill();
  }
  return true;
}

// Runs the derived page's Send only when an entry is selected. A missing selection and a failed
// Send both lead to FailedText, and only a success lists the folder again.
void SendFilePage::Action() {
  std::string file;
  const bool sent = Selected(file) && Send(file);
  if (sent)
    wizard_.ShowMessage(SentText(), IDS_SWAPKIT, MB_ICONINFORMATION);
  else
    wizard_.ShowMessage(FailedText(), IDS_DATA_EXCHANGE_ERROR, MB_ICONSTOP);
  if (sent) Fill();
}

// Shared by both pages for the Pocket PC. True means that the file was copied and ActiveSync was
// started; a declined overwrite returns false like the other failures.
bool SendFilePage::CopyToPocketPC(const std::string& file, int existsText) {
  // Without a synchronised folder there is nowhere to copy to (an empty
  // folder would be the drive's root).
  std::string folder;
  if (!GetBriefcasePath(folder) || folder.empty()) return false;
  EndWithBackslash(folder);
  const std::string target = folder + file;
  if (FileExists(target.c_str()) && wizard_.ShowMessage(existsText, IDS_EXCHANGE_WARNING, kWarning) != IDYES)
    return false;
  const std::string source = location_ + file;
  // FALSE lets CopyFileA replace an existing target, which the user has agreed to by this point.
  // ActiveSync is started only after the copy has succeeded.
  return CopyFileA(source.c_str(), target.c_str(), FALSE) && StartActiveSync(wizard_.hwnd());
}

// --- 20117 ------------------------------------------------------------------------------------------

SendDeviceMapPage::SendDeviceMapPage(IUnknown* host, TransferWizard& wizard, std::string title)
    : SendFilePage(host, wizard, IDD_SEND_HANDHELD_MAP, IDC_SEND_MAP, std::move(title)) {
  SetKeyTable({{IDC_SEND_MAP, true, kKeyPlain},
               {IDC_SEND_BROWSE, true, kKeyPlain},
               {IDC_SEND_USER, true, kKeyPlain},
               {IDC_SEND_FILE_ACTION, true, kKeyPlain}});
}

// The user controls are for Palm OS only. With them hidden, the button moves up under the source
// group, so no gap is left.
void SendDeviceMapPage::Layout() {
  const bool palm = wizard_.deviceKind() == kPalmOS;
  ShowAll({IDC_SEND_PROFILE_GROUP, IDC_SEND_PROFILE_LABEL, IDC_SEND_USER_LABEL, IDC_SEND_USER}, palm);
  SetControlText(hwnd(), IDC_SEND_FILE_ACTION, palm ? IDS_PREPARE_PALM : IDS_PREPARE_POCKET_PC);
  PlaceActionBelow(palm ? IDC_SEND_PROFILE_GROUP : IDC_SEND_SOURCE);
}

void SendDeviceMapPage::Build() {
  Refresh();
  SetLastControl(0);
}

// Brings the page in line with the current device kind; Build uses it for the first fill as well.
// Fill comes last because it lists whatever location_ holds by then.
void SendDeviceMapPage::Refresh() {
  const int kind = wizard_.deviceKind();
  SetTitle(DeviceTitle(IDS_SEND_HANDHELD_MAP_TO, kind));
  Layout();
  // The default is taken only while no folder is set, so one chosen with the browse button
  // survives later refreshes.
  if (location_.empty()) location_ = wizard_.PalmDatabaseFolder();
  SetText(IDC_SEND_LOCATION, location_);
  SetControlText(hwnd(), IDC_SEND_FILE_HELP, kind == kPalmOS ? IDS_MAP_HELP_PALM : IDS_MAP_HELP_POCKET_PC);
  if (kind == kPalmOS) {
    HWND users = GetDlgItem(hwnd(), IDC_SEND_USER);
    SendMessageA(users, CB_RESETCONTENT, 0, 0);
    std::vector<std::string> names;
    PalmUserNames(names);
    for (std::size_t i = 0; i < names.size(); ++i) ListAddText(users, names[i].c_str(), static_cast<int>(i));
    // The user chosen in Palm Device Setup, else the default one.
    const std::string& chosen = wizard_.palmUser().empty() ? wizard_.DefaultPalmUser() : wizard_.palmUser();
    // CB_SELECTSTRING selects the first entry that begins with this text, and -1 starts the search
    // at the top. Without a match nothing is selected, and Send then passes an empty user.
    if (!chosen.empty())
      SendMessageA(users, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(chosen.c_str()));
  }
  Fill();
}

void SendDeviceMapPage::List(std::vector<std::string>& files) { ListMapFiles(location_, files); }

std::string SendDeviceMapPage::Shown(const std::string& file) const { return ShownMapName(file); }

// Palm OS files are queued from their source folder by full path; for other kinds only the name is
// passed, as CopyToPocketPC adds the source and target folders itself.
bool SendDeviceMapPage::Send(const std::string& file) {
  if (wizard_.deviceKind() == kPalmOS) {
    HWND users = GetDlgItem(hwnd(), IDC_SEND_USER);
    std::string user;
    const int index = ListSelection(users);
    if (index >= 0) {
      char text[512] = {};
      // The length excludes the terminating zero, so 511 characters still fit the buffer and 512
      // do not. A longer name leaves the user empty.
      if (SendMessageA(users, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0) < static_cast<LRESULT>(sizeof text)) {
        SendMessageA(users, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
        user = text;
      }
    }
    return InstallForHotSync(location_ + file, user);
  }
  return CopyToPocketPC(file, IDS_MAP_EXISTS);
}

int SendDeviceMapPage::SentText() const { return wizard_.deviceKind() == kPalmOS ? IDS_MAP_HOTSYNC : IDS_MAP_SENT; }
int SendDeviceMapPage::FailedText() const { return IDS_MAP_SEND_FAILED; }

// --- 20119 ------------------------------------------------------------------------------------------

SendGpsLogPage::SendGpsLogPage(IUnknown* host, TransferWizard& wizard, std::string title)
    : SendFilePage(host, wizard, IDD_SEND_GPS_LOG, IDC_SEND_LOG, std::move(title)) {
  SetKeyTable({{IDC_SEND_LOG, true, kKeyPlain},
               {IDC_SEND_BROWSE, true, kKeyPlain},
               {IDC_SEND_FILE_ACTION, true, kKeyPlain}});
}

void SendGpsLogPage::Build() { Refresh(); }

// The device kind affects only the title here; location, help text and button position are the
// same for each kind.
void SendGpsLogPage::Refresh() {
  SetTitle(DeviceTitle(IDS_SEND_GPS_LOG_TO, wizard_.deviceKind()));
  PlaceActionBelow(IDC_SEND_SOURCE);
  // As on the map page, a folder that is already set is kept.
  if (location_.empty()) location_ = wizard_.HostGpsLogFolder();
  SetText(IDC_SEND_LOCATION, location_);
  SetControlText(hwnd(), IDC_SEND_FILE_HELP, IDS_LOG_HELP);
  Fill();
}

void SendGpsLogPage::List(std::vector<std::string>& files) { ListFolderFiles(location_, kLogExtension, files); }

std::string SendGpsLogPage::Shown(const std::string& file) const { return WithoutExtension(file); }

// Whatever the device kind, a log goes to the Pocket PC's folder.
bool SendGpsLogPage::Send(const std::string& file) { return CopyToPocketPC(file, IDS_LOG_EXISTS); }

int SendGpsLogPage::SentText() const { return IDS_LOG_SENT; }
int SendGpsLogPage::FailedText() const { return IDS_LOG_SEND_FAILED; }

}  // namespace wizard
