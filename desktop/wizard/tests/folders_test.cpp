// The transfer paths over the Palm OS settings, the folders the wizard keeps
// for its run, the titles naming the device, the HotSync users through the
// install aide stand-in and the listing of a folder's files.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>

#include "export/hotsync/hotsync.h"
#include "handheld/handheldsettings.h"
#include "platform/module.h"
#include "platform/variant.h"
#include "testing/image.h"
#include "wizard/codes.h"
#include "wizard/handheld_files.h"
#include "wizard/resource_ids.h"
#include "wizard/transfer_folders.h"
#include "wizard_fixture.h"
#include "test_files.h"

namespace {

using namespace wizard;

using test_files::SetText;

void RemoveValue(HKEY root, const char* path, const char* name) {
  HKEY k = nullptr;
  if (RegOpenKeyExA(root, path, 0, KEY_WRITE, &k) != ERROR_SUCCESS) return;
  RegDeleteValueA(k, name);
  RegCloseKey(k);
}

constexpr char kPalmKey[] = "Software\\Vantrel\\QarnHH\\PalmOS";

class Folders : public WizardTest {
 protected:
  std::filesystem::path Desktop(const std::string& relative) const { return dir_.path() / "C" / relative; }
};

struct PathCase {
  const char* name;
  // Without a value the registry entry is removed; an empty string is written as an empty entry.
  // The two differ: a missing route folder gives the default, an empty one gives a lone backslash.
  std::optional<const char*> database, route, points, send, receive, gps;
  std::string wantRoute, wantSend, wantReceive, wantGps;
  std::vector<const char*> made;  // folders below C: that must exist afterwards
};

TEST_F(Folders, TransferPathsFollowThePalmSettingsOnlyWithADatabaseFolder) {
  const std::string dR = kDefaultRouteTransferFolder, dS = kDefaultPointSendFile, dV = kDefaultPointReceiveFile,
                    dG = kDefaultGpsTransferFolder;
  const PathCase cases[] = {
      {"no DatabasePath: nothing read", std::nullopt, "C:\\R", "C:\\W", "s.txt", "v.txt", "C:\\G", dR,
       dS, dV, dG, {}},
      {"empty DatabasePath: nothing read", "", "C:\\R", "C:\\W", "s.txt", "v.txt", "C:\\G", dR, dS,
       dV, dG, {}},
      {"DatabasePath alone", "C:\\Palm", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
       dR, dS, dV, dG, {}},
      {"route folder gets its backslash", "C:\\Palm", "C:\\R", std::nullopt, std::nullopt, std::nullopt,
       std::nullopt, "C:\\R\\", dS, dV, dG, {"R"}},
      {"route folder keeps its backslash", "C:\\Palm", "C:\\R\\", std::nullopt, std::nullopt, std::nullopt,
       std::nullopt, "C:\\R\\", dS, dV, dG, {"R"}},
      {"empty route folder", "C:\\Palm", "", std::nullopt, std::nullopt, std::nullopt, std::nullopt, "\\",
       dS, dV, dG, {}},
      {"waypoint folder alone names both files' folder", "C:\\Palm", std::nullopt, "C:\\W", std::nullopt,
       std::nullopt, std::nullopt, dR, "C:\\W\\", "C:\\W\\", dG, {"W"}},
      {"send file alone goes after the whole default", "C:\\Palm", std::nullopt, std::nullopt, "s.txt",
       std::nullopt, std::nullopt, dR, (dS + "s.txt"), dV, dG, {}},
      {"receive file alone goes after the whole default", "C:\\Palm", std::nullopt, std::nullopt, std::nullopt,
       "v.txt", std::nullopt, dR, dS, (dV + "v.txt"), dG, {}},
      {"GPS folder", "C:\\Palm", std::nullopt, std::nullopt, std::nullopt, std::nullopt, "C:\\G", dR,
       dS, dV, "C:\\G\\", {"G"}},
      {"all values", "C:\\Palm", "C:\\R", "C:\\W\\", "s.txt", "v.txt", "C:\\G\\", "C:\\R\\", "C:\\W\\s.txt",
       "C:\\W\\v.txt", "C:\\G\\", {"R", "W", "G"}},
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Removed before each case, or a folder made by an earlier one would satisfy the check for
    // made folders.
    std::filesystem::remove_all(Desktop("R"));
    std::filesystem::remove_all(Desktop("W"));
    std::filesystem::remove_all(Desktop("G"));
    // Pointers to the case's optionals, so that one loop can write the values present and delete
    // the absent ones. Deleting matters, as the registry keeps the values of the case before.
    const std::pair<const char*, const std::optional<const char*>*> values[] = {
        {"DatabasePath", &c.database},   {"RouteTransferDir", &c.route},
        {"WaypointTransferDir", &c.points}, {"WaypointTransferSendFile", &c.send},
        {"WaypointTransferReceiveFile", &c.receive}, {"GPSTransferDir", &c.gps}};
    for (const auto& [name, value] : values)
      if (*value)
        SetText(HKEY_LOCAL_MACHINE, kPalmKey, name, **value);
      else
        RemoveValue(HKEY_LOCAL_MACHINE, kPalmKey, name);
    // Built after the registry is set up for this case, so that it reads this case's values.
    HandheldSettings settings;
    const TransferPaths p = ReadTransferPaths(settings);
    EXPECT_EQ(p.routeFolder, c.wantRoute);
    EXPECT_EQ(p.pointSendFile, c.wantSend);
    EXPECT_EQ(p.pointReceiveFile, c.wantReceive);
    EXPECT_EQ(p.gpsFolder, c.wantGps);
    for (const char* folder : c.made) EXPECT_TRUE(std::filesystem::is_directory(Desktop(folder))) << folder;
  }
}

TEST_F(Folders, TheWizardHandsThePathsToItsDriverAndKeepsItsFolders) {
  // Needed even for the two folders below: without a database path the other settings are not read
  // at all.
  SetText(HKEY_LOCAL_MACHINE, kPalmKey, "DatabasePath", "C:\\Palm");
  SetText(HKEY_LOCAL_MACHINE, kPalmKey, "RouteTransferDir", "C:\\R");
  SetText(HKEY_LOCAL_MACHINE, kPalmKey, "GPSTransferDir", "C:\\G");
  TestWizard w(Host(), "Swapkit", nullptr);
  EXPECT_EQ(w.driver().GetRouteFolder(), "C:\\R\\");
  EXPECT_EQ(w.driver().GetGpsLogFolder(), "C:\\G\\");
  EXPECT_EQ(w.PalmDatabaseFolder(), "C:\\Palm\\");
  // Kept for the run: a changed setting is not seen.
  SetText(HKEY_LOCAL_MACHINE, kPalmKey, "DatabasePath", "C:\\Other");
  EXPECT_EQ(w.PalmDatabaseFolder(), "C:\\Palm\\");
  // The host's document folder, with the backslash it lacks.
  EXPECT_EQ(w.HostGpsLogFolder(), "C:\\Documents\\GPSLogs\\");
}

TEST_F(Folders, TheHostGpsLogFolderIsAskedForOnceAndNoneIsNoFolder) {
  // Counts the calls in the host's log, so a second question to the host shows even when its
  // answer is the same.
  const auto asked = [this] {
    return std::count_if(F().log().begin(), F().log().end(),
                         [](const std::string& line) { return line.starts_with("DocumentFolders_Get"); });
  };
  {
    // The block ends this wizard before the interface is withheld; the next one starts with no
    // folder kept.
    TestWizard w(Host(), "Swapkit", nullptr);
    EXPECT_EQ(w.HostGpsLogFolder(), "C:\\Documents\\GPSLogs\\");
    EXPECT_EQ(w.HostGpsLogFolder(), "C:\\Documents\\GPSLogs\\");
    EXPECT_EQ(asked(), 1);
  }
  F().Withhold(0, IID_IVantrel_DocumentFolders);
  TestWizard w(Host(), "Swapkit", nullptr);
  EXPECT_EQ(w.HostGpsLogFolder(), "");
}

// A host whose document folders answer as scripted; everything else is the
// stand-in host's.
class ScriptedFolders final : public IVantrel_DocumentFolders {
 public:
  explicit ScriptedFolders(IUnknown* host) : host_(host) {}
  HRESULT result = S_OK;
  std::string folder;
  int asked = 0;

  // Answers for the document folders and for IUnknown itself and passes any other interface on to
  // the wrapped host, so the wizard finds the rest of its services there.
  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (iid == IID_IVantrel_DocumentFolders || iid == IID_IUnknown) {
      *out = static_cast<IVantrel_DocumentFolders*>(this);
      return S_OK;
    }
    return host_->QueryInterface(iid, out);
  }
  // Constant counts: the object lives on the test's stack and is not freed by Release. It must
  // therefore outlive the wizard that uses it.
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  // Hands out the folder even when the result is a failure, so that a caller who looks at the text
  // and not at the result is found out. Each call allocates a new string, which passes to the
  // caller; an empty folder gives a null one.
  HRESULT DocumentFolders_Get(BSTR, BSTR* out) override {
    ++asked;
    *out = folder.empty() ? nullptr : platform::com::BstrFromNarrow(folder);
    return result;
  }

 private:
  // Borrowed from the fixture, with no reference taken.
  IUnknown* host_;
};

TEST_F(Folders, TheHostsAnswerNamesTheGpsLogFolderOnlyOnSuccess) {
  struct Case {
    HRESULT result;
    const char* folder;
    const char* want;
  };
  const Case cases[] = {
      {S_OK, "D:\\Logs", "D:\\Logs\\"},
      {S_OK, "D:\\Logs\\", "D:\\Logs\\"},
      {S_OK, "", ""},
      {kNoFolder, "D:\\Logs", ""},
      {E_FAIL, "D:\\Logs", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.result) + " " + c.folder);
    // Declared before the wizard, so it is destroyed after it.
    ScriptedFolders host(Host());
    host.result = c.result;
    host.folder = c.folder;
    TestWizard w(&host, "Swapkit", nullptr);
    EXPECT_EQ(w.HostGpsLogFolder(), c.want);
    // None is asked for again; a folder is kept.
    w.HostGpsLogFolder();
    // The folder has been requested twice by now. A usable answer was kept, giving one call to the
    // host; an empty one was not, giving two.
    EXPECT_EQ(host.asked, *c.want ? 1 : 2);
  }
}

TEST_F(Folders, TitlesNameTheDevice) {
  // Kind 3 is none of the three known devices and falls back to the general word.
  const std::pair<int, const char*> cases[] = {{kGpsReceiver, "Receive GPS Log from GPS"},
                                               {kPalmOS, "Receive GPS Log from Palm"},
                                               {kPocketPC, "Receive GPS Log from Pocket PC"},
                                               {3, "Receive GPS Log from Device"}};
  for (const auto& [kind, title] : cases) EXPECT_EQ(DeviceTitle(IDS_RECEIVE_GPS_LOG_FROM, kind), title) << kind;
  // A string that already ends with a blank gets no second one; a missing
  // one is a blank.
  EXPECT_EQ(DeviceTitle(IDS_NEW_ITEM, kPalmOS), "< new > Palm");
  EXPECT_EQ(DeviceTitle(1, kPalmOS), " Palm");
}

class PalmUsers : public Folders {
 protected:
  static constexpr char kLibrary[] = "C:\\Palm\\Instaide.dll";
  void TearDown() override {
    // Checked after each test of this group: whatever way PalmUserNames ended, also by a failure,
    // it must have released the aide library. It runs before the base class takes the fixture
    // down.
    EXPECT_EQ(platform::ModuleLoadCount(kLibrary), 0);
    Folders::TearDown();
  }
  // Can be called again within a test to change the aide or its users: the library copy is
  // overwritten and the user file, one name to a line, is written anew. The registry names the
  // folder alone; the library name is added by the code under test.
  void Install(const char* built, const std::string& users) {
    std::filesystem::create_directories(Desktop("Palm"));
    std::filesystem::copy_file(built, Desktop("Palm") / "Instaide.dll",
                               std::filesystem::copy_options::overwrite_existing);
    std::ofstream(Desktop("Palm") / "Users.txt") << users;
    SetText(HKEY_CURRENT_USER, kInstallAideKey, "Path", "C:\\Palm");
  }
};

// Each step supplies the piece missing in the step before, so each -1 has a different cause: the
// key, its Path value, the library, then a function in it.
TEST_F(PalmUsers, MissingPiecesGiveMinusOne) {
  // An entry already in the list shows that a failure leaves the caller's names untouched.
  std::vector<std::string> names{"kept"};
  EXPECT_EQ(PalmUserNames(names), -1) << "no key";
  HKEY k = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kInstallAideKey, 0, nullptr, 0, KEY_WRITE, nullptr, &k, nullptr), 0);
  RegCloseKey(k);
  EXPECT_EQ(PalmUserNames(names), -1) << "no Path";
  SetText(HKEY_CURRENT_USER, kInstallAideKey, "Path", "C:\\Nowhere");
  EXPECT_EQ(PalmUserNames(names), -1) << "no library";
  Install(QARN_INSTAIDE_NOCOUNT, "Ann\nBob\n");
  EXPECT_EQ(PalmUserNames(names), -1) << "no PltGetUserCount";
  EXPECT_EQ(names, std::vector<std::string>{"kept"});
}

TEST_F(PalmUsers, NamesComeInTheAidesOrder) {
  Install(QARN_INSTAIDE, "Ann\nBob\n");
  std::vector<std::string> names{"kept"};
  // The result is the number of users the aide reports, 2, not the size of the list, which is 3
  // with the entry kept from before.
  EXPECT_EQ(PalmUserNames(names), 2);
  EXPECT_EQ(names, (std::vector<std::string>{"kept", "Ann", "Bob"}));
  names.clear();
  Install(QARN_INSTAIDE, "");
  // An aide without users is a success with 0, distinct from the -1 of a missing aide.
  EXPECT_EQ(PalmUserNames(names), 0);
  EXPECT_TRUE(names.empty());
  // An aide that leaves the zero out: the names end where its size says.
  Install(QARN_INSTAIDE_UNTERMINATED, "Ann\nBob\n");
  EXPECT_EQ(PalmUserNames(names), 2);
  EXPECT_EQ(names, (std::vector<std::string>{"Ann", "Bob"}));
}

TEST_F(PalmUsers, AUserTheAideCannotGiveIsLeftOut) {
  // A name too long for the aide's 16-bit size: the second call fails.
  Install(QARN_INSTAIDE, "Ann\n" + std::string(65536, 'x') + "\nBob\n");
  std::vector<std::string> names;
  // The result still counts the user left out, so it can be larger than the number of names added
  // and must not serve as a bound for the list.
  EXPECT_EQ(PalmUserNames(names), 3);
  EXPECT_EQ(names, (std::vector<std::string>{"Ann", "Bob"}));
}

TEST_F(PalmUsers, TheDefaultUserIsTheFirstAndAskedAgainWhileThereIsNone) {
  // Built before any aide is installed, so its first question finds no user, and that empty answer
  // must not be kept.
  TestWizard w(Host(), "Swapkit", nullptr);
  EXPECT_EQ(w.DefaultPalmUser(), "");
  Install(QARN_INSTAIDE, "Bob\nAnn\n");
  // The first in the aide's own order, not by the alphabet, which would give Ann.
  EXPECT_EQ(w.DefaultPalmUser(), "Bob");
  Install(QARN_INSTAIDE, "Ann\n");
  // Once found, the default stays, although the aide now lists Ann alone.
  EXPECT_EQ(w.DefaultPalmUser(), "Bob");
  w.SetPalmUser("Ann");
  EXPECT_EQ(w.palmUser(), "Ann");
}

TEST_F(PalmUsers, DeviceSetupListsUsersSortedAndSelectsTheDefaultEachTime) {
  Install(QARN_INSTAIDE, "Bob\nAnn\nCid\n");
  TestWizard w(Host(), "Swapkit", nullptr);
  // Used for both openings of the dialog. It checks with EXPECT because ASSERT cannot stand in a
  // function that returns a value; a dialog that failed to open gives a null window.
  const auto open = [&] {
    A().run([&] { w.EditDeviceSettings(kPalmOS); });
    auto top = A().topModal();
    EXPECT_TRUE(top && !top->messageBox);
    return top ? top->hwnd : nullptr;
  };
  HWND dialog = open();
  HWND users = A().read<HWND>([&] { return GetDlgItem(dialog, IDC_PALM_USERS); });
  EXPECT_EQ(A().text(dialog), u"Palm Device Setup");
  EXPECT_EQ(A().text(A().read<HWND>([&] { return GetDlgItem(dialog, IDC_PALM_HELP); })),
            u"Palm OS:\r\n\r\nSelect the default User Profile to use when synchronizing your maps.");
  EXPECT_EQ(A().entries(users), (std::vector<std::u16string>{u"Ann", u"Bob", u"Cid"}));
  // The list is sorted but the default follows the aide's order: Bob comes first there and stands
  // at index 1 here.
  EXPECT_EQ(A().selection(users), 1) << "the aide's first user";
  EXPECT_TRUE(A().enabled(A().read<HWND>([&] { return GetDlgItem(dialog, IDOK_PALM); })));
  const std::string kept = (dir_.path() / "palm_setup.png").string();
  SavePicture(dialog, kept);
  // Compared before another user is chosen, so the picture shows the default selected. An empty
  // string means that the pictures match.
  EXPECT_EQ(testing_image::CompareWithReference(kept, QARN_WIZARD_TEST_DATA "/palm_setup.png"), "");
  A().choose(users, u"Cid");
  A().command(dialog, IDOK_PALM);
  EXPECT_FALSE(A().topModal());
  EXPECT_EQ(w.palmUser(), "Cid");
  // Opened again: the default, not the last choice; Cancel keeps the user.
  dialog = open();
  users = A().read<HWND>([&] { return GetDlgItem(dialog, IDC_PALM_USERS); });
  EXPECT_EQ(A().selection(users), 1);
  A().command(dialog, IDCANCEL_PALM);
  EXPECT_FALSE(A().topModal());
  // The second dialog had Bob selected, yet cancelling leaves the confirmed Cid in place.
  EXPECT_EQ(w.palmUser(), "Cid");
}

TEST_F(PalmUsers, DeviceSetupWithoutUsersCannotBeConfirmed) {
  // No aide is installed here, so there are no users to list.
  TestWizard w(Host(), "Swapkit", nullptr);
  A().run([&] { w.EditDeviceSettings(kPalmOS); });
  auto top = A().topModal();
  ASSERT_TRUE(top);
  HWND dialog = top->hwnd;
  EXPECT_TRUE(A().entries(A().read<HWND>([&] { return GetDlgItem(dialog, IDC_PALM_USERS); })).empty());
  EXPECT_FALSE(A().enabled(A().read<HWND>([&] { return GetDlgItem(dialog, IDOK_PALM); })));
  A().command(dialog, IDCANCEL_PALM);
  EXPECT_EQ(w.palmUser(), "");
}

TEST_F(Folders, FolderFilesByExtension) {
  // A folder whose name carries the extension; it must not turn up among the files.
  std::filesystem::create_directories(Desktop("Logs") / "sub.gpl");
  // Written out of order and with mixed endings: the last dot decides the extension, its case does
  // not matter, and the names come back in order behind the entry already in the list.
  for (const char* f : {"route.day1.gpl", "b.GPL", "c.txt", "a.gpl"}) std::ofstream(Desktop("Logs") / f) << "x";
  std::vector<std::string> names{"kept"};
  ListFolderFiles("C:\\Logs\\", ".gpl", names);
  EXPECT_EQ(names, (std::vector<std::string>{"kept", "a.gpl", "b.GPL", "route.day1.gpl"}));
  names.clear();
  // A missing folder adds nothing and is no error.
  ListFolderFiles("C:\\Missing\\", ".gpl", names);
  EXPECT_TRUE(names.empty());
}

}  // namespace
