// The GPS-log page in the wizard's frame over logs QarnHH's own writer made
// from a real receiver's capture: listed from the Palm OS GPS transfer
// folder or the Pocket PC's synchronised folder, received byte for byte
// into the host's GPS-log folder, the overwrite question, nothing to list,
// no synchronised folder, no host folder, and the Finish prompt.
//
// No start-page choice leads here (the start page never offers receiving a
// GPS log), so the tests set the choice as an entry point would and press
// Next on a start page that keeps it.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/wtext.h"
#include "testing/image.h"
#include "wizard/codes.h"
#include "wizard/receive_gps_log_page.h"
#include "wizard/resource_ids.h"
#include "wizard_fixture.h"
#include "test_files.h"

namespace {

using namespace wizard;
namespace fs = std::filesystem;

using test_files::SetText;
using test_files::Bytes;

const std::string kBoxReceived =
    "MessageBox(\"The GPS log was successfully received from the device.\", \"Swapkit\", 64) = 1";
const std::string kBoxFailed =
    "MessageBox(\"An error occurred receiving the GPS log from the device.\", \"Data Exchange Error\", 16) = 1";
const std::string kBoxNone =
    "MessageBox(\"No GPS logs were found.  Please synchronize your handheld device and try to import the file "
    "again.\", \"Swapkit\", 64) = 1";
std::string OverwriteBox(int answer) {
  return "MessageBox(\"A GPS log file with this name already exists in the GPS log directory.\r\nWould you like to "
         "overwrite this file?\", \"Exchange Warning\", 52) = " +
         std::to_string(answer);
}

class GpsLogPage : public WizardTest {
 protected:
  // The logs, written once for the suite by the handheld program.
  static void SetUpTestSuite() {
    logs_ = new testing_support::TempDir;
    const std::string command = std::string(QARN_GPSLOG_WRITER) + " haicom-305N.log '" + logs_->str() +
                                "' haicom.gpl route.day1.gpl > '" + logs_->str() + "/written.txt'";
    written_ = std::system(command.c_str()) == 0;
  }
  static void TearDownTestSuite() {
    delete logs_;
    logs_ = nullptr;
  }

  void SetUp() override {
    WizardTest::SetUp();
    ASSERT_TRUE(written_) << "the handheld program wrote no logs";
    SetText(HKEY_LOCAL_MACHINE, "Software\\Vantrel\\QarnHH\\PalmOS", "DatabasePath", "C:\\Palm");
    SetText(HKEY_LOCAL_MACHINE, "Software\\Vantrel\\QarnHH\\PalmOS", "GPSTransferDir", "C:\\GPS Transfer");
    SetText(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows CE Services", "Last Device", "Pocket");
    SetText(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows CE Services\\Partners\\Pocket\\Services\\Synchronization",
            "Briefcase Path", "C:\\Sync");
    fs::create_directories(Desktop("Sync"));
  }

  fs::path Desktop(const std::string& relative) const { return dir_.path() / "C" / relative; }
  fs::path Source(int kind) const { return Desktop(kind == kPalmOS ? "GPS Transfer" : "Sync"); }
  fs::path Received(const std::string& name) const { return Desktop("Documents/GPSLogs") / name; }
  static fs::path Log(const std::string& name) { return logs_->path() / name; }
  void PutLogs(int kind) {
    fs::create_directories(Source(kind));
    for (const char* name : {"haicom.gpl", "route.day1.gpl"})
      fs::copy_file(Log(name), Source(kind) / name, fs::copy_options::overwrite_existing);
  }

  // The wizard on the GPS-log page for `kind`.
  std::unique_ptr<TestWizard> Open(int kind) {
    auto w = std::make_unique<TestWizard>(Host(), "Swapkit", nullptr);
    w->realPages = {IDD_RECEIVE_GPS_LOG};
    w->SetState(StateOfRunSwapkitard3(kind, kReceive, kReceiveGpsLog, 0, -1));
    A().run([&] { w->Run(); });
    F().ClearLog();
    A().command(w->hwnd(), IDC_WIZARD_NEXT);
    return w;
  }
  HWND Item(TestWizard& w, int id) {
    return A().read<HWND>([&] { return GetDlgItem(w.page(w.PageIndexOf(IDD_RECEIVE_GPS_LOG))->hwnd(), id); });
  }
  void Press(TestWizard& w) {
    A().command(w.page(w.PageIndexOf(IDD_RECEIVE_GPS_LOG))->hwnd(), IDC_GPS_LOG_RECEIVE);
  }
  std::vector<std::string> Boxes() const { return Logged("MessageBox("); }

  static testing_support::TempDir* logs_;
  static bool written_;
};

testing_support::TempDir* GpsLogPage::logs_ = nullptr;
bool GpsLogPage::written_ = false;

TEST_F(GpsLogPage, TheHandheldsLogsAreListedAndReceivedAsTheyAre) {
  // The writer split the capture's fixes over the two logs.
  const std::string perLog = Bytes(logs_->path() / "written.txt");
  EXPECT_EQ(perLog, "haicom.gpl 37\nroute.day1.gpl 36\n");
  EXPECT_EQ(Bytes(Log("haicom.gpl")).size(), 37u * 56);
  // The last record holds the capture's last fix (latitude at bytes 8-15,
  // longitude at 16-23, little-endian).
  const std::string last = Bytes(Log("route.day1.gpl")).substr(35 * 56);
  double latitude = 0, longitude = 0;
  std::memcpy(&latitude, last.data() + 8, 8);
  std::memcpy(&longitude, last.data() + 16, 8);
  EXPECT_NEAR(latitude, -27.210673333333, 1e-9);
  EXPECT_NEAR(longitude, 153.052, 1e-9);

  struct Case {
    int kind;
    const char* title;
    const char16_t* help;
  };
  const Case cases[] = {
      {kPalmOS, "Swapkit - Receive GPS Log from Palm",
       u"Select the GPS log that you want to receive and then click Receive from Device.\r\n\r\nAfter you have "
       u"received each desired GPS log, click Finish.\r\n\r\nImportant: You must sychronize your handheld device "
       u"before you can import a GPS log."},
      {kPocketPC, "Swapkit - Receive GPS Log from Pocket PC",
       u"Select the GPS log file from your ActiveSynch directory that you want to receive and then click Receive "
       u"from Device.\r\n\r\nAfter you have received each desired GPS log, click Finish.\r\n\r\nImportant: You must "
       u"sychronize your handheld device before you can import a GPS log."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    fs::remove_all(Desktop("Documents"));
    PutLogs(c.kind);
    auto w = Open(c.kind);
    ASSERT_EQ(w->currentIndex(), w->PageIndexOf(IDD_RECEIVE_GPS_LOG));
    EXPECT_EQ(A().text(w->hwnd()), platform::Widen(c.title));
    EXPECT_EQ(A().text(Item(*w, IDC_GPS_LOG_HELP)), c.help);
    HWND list = Item(*w, IDC_GPS_LOG_LIST);
    EXPECT_EQ(A().entries(list), (std::vector<std::u16string>{u"haicom", u"route.day1"}));
    EXPECT_EQ(A().selection(list), 0);
    EXPECT_TRUE(A().enabled(Item(*w, IDC_GPS_LOG_RECEIVE)));
    if (c.kind == kPalmOS) {
      // The list open, showing both logs.
      const std::string kept = (dir_.path() / "gps_log_page.png").string();
      A().run([&] { SendMessageW(list, CB_SHOWDROPDOWN, TRUE, 0); });
      SavePicture(w->hwnd(), kept);
      A().run([&] { SendMessageW(list, CB_SHOWDROPDOWN, FALSE, 0); });
      EXPECT_EQ(testing_image::CompareWithReference(kept, QARN_WIZARD_TEST_DATA "/gps_log_page.png"), "");
    }

    Press(*w);
    EXPECT_EQ(Bytes(Received("haicom.gpl")), Bytes(Log("haicom.gpl")));
    A().choose(list, u"route.day1");
    Press(*w);
    EXPECT_EQ(Bytes(Received("route.day1.gpl")), Bytes(Log("route.day1.gpl")));
    EXPECT_EQ(Boxes(), (std::vector<std::string>{kBoxReceived, kBoxReceived}));
    // The page was filled again: the first log is selected.
    EXPECT_EQ(A().selection(list), 0);
    // The sources are as they were.
    EXPECT_EQ(Bytes(Source(c.kind) / "haicom.gpl"), Bytes(Log("haicom.gpl")));
    A().command(w->hwnd(), IDC_WIZARD_CANCEL);
  }
}

TEST_F(GpsLogPage, AnExistingLogIsReplacedOnlyOnYes) {
  PutLogs(kPalmOS);
  fs::create_directories(Received(""));
  std::ofstream(Received("haicom.gpl"), std::ios::binary) << "kept";
  auto w = Open(kPalmOS);
  F().AnswerMessageBox(IDNO);
  Press(*w);
  EXPECT_EQ(Bytes(Received("haicom.gpl")), "kept");
  F().AnswerMessageBox(IDYES);
  Press(*w);
  EXPECT_EQ(Bytes(Received("haicom.gpl")), Bytes(Log("haicom.gpl")));
  EXPECT_EQ(Boxes(), (std::vector<std::string>{OverwriteBox(IDNO), kBoxFailed, OverwriteBox(IDYES), kBoxReceived}));
  A().command(w->hwnd(), IDC_WIZARD_CANCEL);
}

// Nothing to receive: the page says so and the wizard is back on the start
// page. A Pocket PC without a synchronised folder has nothing to list
// either (not the logs at the drive's root).
TEST_F(GpsLogPage, NoLogsSendsTheUserBackToTheStartPage) {
  struct Case {
    const char* name;
    int kind;
    std::function<void()> arrange;
  };
  const Case cases[] = {
      {"empty GPS transfer folder", kPalmOS, [] {}},
      {"empty synchronised folder", kPocketPC, [] {}},
      {"no synchronised folder", kPocketPC,
       [this] {
         RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows CE Services\\Partners\\Pocket\\Services\\"
                                          "Synchronization");
         fs::copy_file(Log("haicom.gpl"), Desktop("haicom.gpl"));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange();
    auto w = Open(c.kind);
    EXPECT_EQ(Boxes(), std::vector<std::string>{kBoxNone});
    EXPECT_EQ(w->currentIndex(), 1);
    EXPECT_TRUE(A().visible(w->page(1)->hwnd()));
    EXPECT_FALSE(A().visible(w->page(w->PageIndexOf(IDD_RECEIVE_GPS_LOG))->hwnd()));
    EXPECT_EQ(A().text(GetDlgItem(w->hwnd(), IDC_WIZARD_NEXT)), u"&Next");
    EXPECT_TRUE(A().entries(Item(*w, IDC_GPS_LOG_LIST)).empty());
    EXPECT_FALSE(A().enabled(Item(*w, IDC_GPS_LOG_RECEIVE)));
    A().command(w->hwnd(), IDC_WIZARD_CANCEL);
  }
}

// A host that names no GPS-log folder: the receive fails rather than
// copying to a name relative to the current folder.
TEST_F(GpsLogPage, WithoutTheHostsFolderTheReceiveFails) {
  PutLogs(kPocketPC);
  F().Withhold(0, IID_IVantrel_DocumentFolders);
  auto w = Open(kPocketPC);
  Press(*w);
  EXPECT_EQ(Boxes(), std::vector<std::string>{kBoxFailed});
  EXPECT_FALSE(fs::exists(Received("haicom.gpl")));
  EXPECT_FALSE(fs::exists(Desktop("haicom.gpl")));
  A().command(w->hwnd(), IDC_WIZARD_CANCEL);
}

// Finish asks while a log is chosen and not received: not after the button
// received it, again once another log was chosen; Yes receives.
TEST_F(GpsLogPage, FinishAsksOnlyWhileAChoiceIsNotReceived) {
  const std::string question =
      "MessageBox(\"You haven't clicked the Receive from Device button.  Would you like to receive the file from "
      "your device?\", \"Data Exchange\", 36) = ";
  {
    PutLogs(kPalmOS);
    auto w = Open(kPalmOS);
    Press(*w);
    F().ClearLog();
    A().command(w->hwnd(), IDC_WIZARD_NEXT);  // Finish
    EXPECT_TRUE(w->finished());
    EXPECT_TRUE(Boxes().empty());
  }
  fs::remove_all(Desktop("Documents"));
  auto w = Open(kPalmOS);
  A().choose(Item(*w, IDC_GPS_LOG_LIST), u"route.day1");
  F().AnswerMessageBox(IDYES);
  A().command(w->hwnd(), IDC_WIZARD_NEXT);
  EXPECT_TRUE(w->finished());
  EXPECT_EQ(Boxes(), (std::vector<std::string>{question + "6", kBoxReceived}));
  EXPECT_EQ(Bytes(Received("route.day1.gpl")), Bytes(Log("route.day1.gpl")));
}

}  // namespace
