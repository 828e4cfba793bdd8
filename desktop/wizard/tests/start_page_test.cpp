// The start page in a frame over a wizard that holds the choices: the
// device types ExportDevice allows, the kind the wizard ends with, the
// lists and groups, and the choices stored when the page is left.
#include "wizard/codes.h"
#include "wizard/resource_ids.h"
#include "wizard/start_page.h"
#include "wizard_fixture.h"

namespace {

using namespace wizard;

void SetExportDevice(DWORD value) {
  HKEY k = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Vantrel\\QarnHH", 0, nullptr, 0, KEY_WRITE, nullptr, &k,
                            nullptr),
            0);
  RegSetValueExA(k, "ExportDevice", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
  RegCloseKey(k);
}

class Start : public WizardTest {
 protected:
  // The page in a frame of its own, shown; the wizard keeps the choices.
  struct Opened {
    std::unique_ptr<TestWizard> wizard;
    std::unique_ptr<StartPage> page;
    std::unique_ptr<WizardFrame> frame;
  };
  Opened Open(int kind, int direction) {
    Opened o;
    o.wizard = std::make_unique<TestWizard>(Host(), "Swapkit", nullptr);
    EntryState s;
    s.deviceKind = kind;
    s.direction = direction;
    s.sendObject = kSendWaypoints;
    s.receiveObject = kReceiveRoute;
    s.saveAs = kSaveTrack;
    o.wizard->SetState(s);
    o.page = std::make_unique<StartPage>(Host(), *o.wizard, "Exchange Data with Device");
    o.frame = std::make_unique<WizardFrame>(Host(), "Swapkit", nullptr);
    o.frame->AddPage(o.page.get());
    A().run([&] { o.frame->RunModal(); });
    return o;
  }
  HWND Item(const Opened& o, int id) {
    return A().read<HWND>([&] { return GetDlgItem(o.page->hwnd(), id); });
  }
  void Close(Opened& o) { A().command(o.frame->hwnd(), IDC_WIZARD_CANCEL); }
};

TEST_F(Start, DeviceTypesFollowExportDeviceAndTheKindIsMended) {
  struct Case {
    DWORD exported;
    int kind;
    std::vector<std::u16string> devices;
    int selected;  // -1: nothing
    int resulting;
    bool settings;
  };
  const Case cases[] = {
      {0, kGpsReceiver, {}, -1, kGpsReceiver, true},
      {0, kPalmOS, {}, -1, kGpsReceiver, true},
      {0, kPocketPC, {}, -1, kGpsReceiver, true},
      {1, kGpsReceiver, {u"Palm OS"}, 0, kGpsReceiver, true},
      {1, kPalmOS, {u"Palm OS"}, 0, kPalmOS, true},
      {1, kPocketPC, {u"Palm OS"}, 0, kGpsReceiver, true},
      {4, kGpsReceiver, {u"Pocket PC"}, 0, kGpsReceiver, true},
      {4, kPalmOS, {u"Pocket PC"}, 0, kPocketPC, false},
      {4, kPocketPC, {u"Pocket PC"}, 0, kPocketPC, false},
      {5, kGpsReceiver, {u"Palm OS", u"Pocket PC"}, 0, kGpsReceiver, true},
      {5, kPalmOS, {u"Palm OS", u"Pocket PC"}, 0, kPalmOS, true},
      {5, kPocketPC, {u"Palm OS", u"Pocket PC"}, 1, kPocketPC, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("ExportDevice " + std::to_string(c.exported) + ", kind " + std::to_string(c.kind));
    SetExportDevice(c.exported);
    Opened o = Open(c.kind, kSend);
    EXPECT_EQ(A().entries(Item(o, IDC_START_DEVICE)), c.devices);
    EXPECT_EQ(A().selection(Item(o, IDC_START_DEVICE)), c.selected);
    EXPECT_EQ(o.wizard->deviceKind(), c.resulting);
    EXPECT_EQ(A().enabled(Item(o, IDC_START_SETTINGS)), c.settings);
    if (c.resulting != kGpsReceiver) {
      // A handheld receives routes only; the host offers routes, so they
      // are stored as a direct route.
      EXPECT_EQ(A().entries(Item(o, IDC_START_RECEIVE_OBJECT)), std::vector<std::u16string>{u"Route"});
    }
    Close(o);
  }
}

TEST_F(Start, GroupsFollowTheDirectionAndLeavingStoresTheChoices) {
  SetExportDevice(5);
  Opened o = Open(kPalmOS, kReceive);
  EXPECT_EQ(A().read<UINT>([&] { return IsDlgButtonChecked(o.page->hwnd(), IDC_START_RECEIVE); }), BST_CHECKED);
  EXPECT_TRUE(A().enabled(Item(o, IDC_START_RECEIVE_OBJECT)));
  EXPECT_FALSE(A().enabled(Item(o, IDC_START_SEND_OBJECT)));
  EXPECT_EQ(o.wizard->receiveObject(), kReceiveRoute);
  // Sending: the send group only.
  A().command(o.page->hwnd(), IDC_START_SEND);
  EXPECT_TRUE(A().enabled(Item(o, IDC_START_SEND_OBJECT)));
  EXPECT_FALSE(A().enabled(Item(o, IDC_START_RECEIVE_OBJECT)));
  EXPECT_FALSE(A().enabled(Item(o, IDC_START_SAVE_AS)));
  EXPECT_EQ(o.wizard->direction(), kSend);
  // Another device type refills for it.
  A().choose(Item(o, IDC_START_DEVICE), u"Pocket PC");
  EXPECT_EQ(o.wizard->deviceKind(), kPocketPC);
  EXPECT_FALSE(A().enabled(Item(o, IDC_START_SETTINGS)));
  Close(o);
  EXPECT_EQ(o.wizard->direction(), kSend);
}

TEST_F(Start, HelpTextIsBothStringsTogether) {
  Opened o = Open(kGpsReceiver, kSend);
  EXPECT_EQ(A().text(Item(o, IDC_START_HELP)),
            u"Select the Device Type that will be used during the exchange.\r\n\r\nClick Device Settings to edit your "
            u"handheld settings (if applicable).\r\n\r\nSelect the Send to Device option to send a specified object "
            u"to your device.  Select the Receive from Device option to receive a specified object from your device."
            u"\r\n\r\nImportant: You must sychronize your handheld device before you can import a waypoint, route, "
            u"or GPS log file.");
  // Device Settings... runs the kind's setup and refills.
  A().command(o.page->hwnd(), IDC_START_SETTINGS);
  EXPECT_EQ(o.wizard->gpsSetups, 1);
  Close(o);
}

}  // namespace
