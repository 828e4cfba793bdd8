// The transfer paths, the folders the wizard keeps for its run, and the
// titles that name the device.
#include "wizard/transfer_folders.h"

#include <vector>

#include "handheld/exportdriver.h"
#include "handheld/handheldsettings.h"
#include "hostlink/host_interface.h"
#include "hostlink/host_text.h"
#include "platform/files.h"
#include "wizard/codes.h"
#include "wizard/handheld_files.h"
#include "wizard/helpers.h"
#include "wizard/resource_ids.h"
#include "wizard/transfer_wizard.h"

namespace wizard {
namespace {

// Collects the folders and files for transfers from the settings and the host, and builds titles
// that name the device. ReadTransferPaths fills a TransferPaths and HandTransferPaths passes it to
// the export driver. The three TransferWizard methods look a value up on first use and keep it in
// a member, where an empty string means not yet found.
constexpr int kLongestTitleStart = 99;

// A text value of the Palm OS key; false when it is missing.
bool PalmOSText(HandheldSettings& settings, const char* name, std::string& out) {
  char buffer[kSettingsPathBytes] = {};
  // On a missing value out keeps its old text, so callers use it only after a true result.
  if (!settings.GetPalmOSText(name, buffer)) return false;
  out = buffer;
  return true;
}

}  // namespace

// An empty text becomes a lone backslash, so a caller for whom empty means no folder must test
// first, as HostGpsLogFolder does.
void EndWithBackslash(std::string& text) {
  if (text.empty() || text.back() != '\\') text += '\\';
}

TransferPaths ReadTransferPaths(HandheldSettings& settings) {
  TransferPaths paths;
  char database[kSettingsPathBytes] = {};
  settings.GetDatabasePath(database, kSettingsPalmOS);
  if (!database[0]) return paths;  // without a database folder the defaults hold

  std::string text;
  if (PalmOSText(settings, "RouteTransferDir", text)) {
    // The result is ignored because the call also fails when the folder already exists.
    CreateDirectoryA(text.c_str(), nullptr);
    paths.routeFolder = text;
  }
  // Stands outside the condition so that a default folder gets its backslash too.
  EndWithBackslash(paths.routeFolder);
  if (PalmOSText(settings, "WaypointTransferDir", text)) {
    CreateDirectoryA(text.c_str(), nullptr);
    EndWithBackslash(text);
    // Holds just the folder for now; the file name is added below. With C:\Sync and out.txt the
    // path becomes C:\Sync\out.txt, and without a file name it stays C:\Sync\.
    paths.pointSendFile = text;
    paths.pointReceiveFile = text;
  }
  if (PalmOSText(settings, "WaypointTransferSendFile", text)) paths.pointSendFile += text;
  if (PalmOSText(settings, "WaypointTransferReceiveFile", text)) paths.pointReceiveFile += text;
  if (PalmOSText(settings, "GPSTransferDir", text)) {
    CreateDirectoryA(text.c_str(), nullptr);
    paths.gpsFolder = text;
  }
  EndWithBackslash(paths.gpsFolder);
  return paths;
}

void HandTransferPaths(const TransferPaths& paths, CExportDriver& driver) {
  driver.SetRouteFolder(paths.routeFolder);
  driver.SetPointSendFile(paths.pointSendFile);
  driver.SetPointReceiveFile(paths.pointReceiveFile);
  driver.SetGpsLogFolder(paths.gpsFolder);
}

std::string DeviceTitle(int id, int deviceKind) {
  std::string title = LoadText(id);
  // Cut before the space is added: a text of 120 characters keeps 99, then gets one space and the
  // device's name.
  if (title.size() > kLongestTitleStart) title.resize(kLongestTitleStart);
  if (title.empty() || title.back() != ' ') title += ' ';
  switch (deviceKind) {
    case kGpsReceiver: return title + LoadText(IDS_DEVICE_GPS);
    case kPalmOS: return title + LoadText(IDS_DEVICE_PALM);
    case kPocketPC: return title + LoadText(IDS_DEVICE_POCKET_PC);
    default: return title + "Device";
  }
}

const std::string& TransferWizard::PalmDatabaseFolder() {
  if (palmFolder_.empty()) {
    char database[kSettingsPathBytes] = {};
    settings_.GetDatabasePath(database, kSettingsPalmOS);
    palmFolder_ = database;
    palmFolder_ += '\\';
  }
  return palmFolder_;
}

const std::string& TransferWizard::HostGpsLogFolder() {
  if (!gpsLogFolder_.empty()) return gpsLogFolder_;
  auto folders = HostInterface<IVantrel_DocumentFolders>(host(), IID_IVantrel_DocumentFolders);
  if (!folders) return gpsLogFolder_;
  try {
    HostText name(kGpsLogsFolderName);
    ReceivedText text;
    const HRESULT hr = folders->DocumentFolders_Get(name, text.out());
    // kNoFolder is tested apart from the sign of the result, as not failing does not yet mean that
    // there is a folder.
    if (hr >= 0 && hr != kNoFolder && text.get() && !text.text().empty()) {
      gpsLogFolder_ = text.text();
      EndWithBackslash(gpsLogFolder_);
    }
  } catch (const platform::com::ComError&) {
    // no memory for the name: no folder this time
  }
  // Still empty after a failure, so the next call asks the host again.
  return gpsLogFolder_;
}

const std::string& TransferWizard::DefaultPalmUser() {
  if (defaultPalmUser_.empty()) {
    std::vector<std::string> names;
    // The first name listed is the default; with no users the member stays empty and the next call
    // looks again.
    if (PalmUserNames(names) > 0 && !names.empty()) defaultPalmUser_ = names.front();
  }
  return defaultPalmUser_;
}

}  // namespace wizard
