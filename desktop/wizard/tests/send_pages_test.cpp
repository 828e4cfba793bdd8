// The send pages in the wizard's frame, driven as a user would: each page's
// controls, button text and places for each device kind, the transfers they
// start with the choices read from them ("Vantrel Route", "1234"), the
// handheld map and GPS log pages with their folder browser (Cancel, a
// choice that is no folder, a shortcut), Finish's question, the pages that
// only probe, and every message they show, byte for byte.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "export/hotsync/hotsync.h"
#include "handheld/palmdatabase.h"
#include "host/route_export_host.h"
#include "platform/shellexecute.h"
#include "platform/shellfolders.h"
#include "platform/shelllink.h"
#include "platform/sound.h"
#include "platform/wtext.h"
#include "testing/image.h"
#include "gps_fixture.h"
#include "wizard/codes.h"
#include "wizard/resource_ids.h"
#include "wizard/send_pages.h"
#include "wizard/send_resources.h"
#include "test_files.h"

namespace {

using namespace wizard;
namespace fs = std::filesystem;

using test_files::SetText;
using test_files::Bytes;

// Builds the line that Logged("MessageBox(") is expected to return for one box: text, caption,
// flags, then the answer given. The answer defaults to 1, which is IDOK. The flags are the Win32
// sums: 64 is an information box with OK, 16 an error box, 36 is Yes/No (4) plus the question icon
// (32), 52 is Yes/No plus the warning icon (48).
std::string Box(const std::string& text, const std::string& caption, int flags, int answer = 1) {
  return "MessageBox(\"" + text + "\", \"" + caption + "\", " + std::to_string(flags) + ") = " +
         std::to_string(answer);
}
const std::string kError = "Data Exchange Error";

// Packs a four-letter literal with the first letter in the high byte, so "CMap" becomes
// 0x434D6170. The array of 5 (four letters and the closing zero) makes a literal of another length
// a compile error. Each letter passes through an unsigned byte so that one above 127 does not
// spread its sign into the others.
constexpr std::uint32_t Code(const char (&c)[5]) {
  return (std::uint32_t(std::uint8_t(c[0])) << 24) | (std::uint8_t(c[1]) << 16) | (std::uint8_t(c[2]) << 8) |
         std::uint8_t(c[3]);
}

// A map database whose record 0 has a level and one tile.
void WriteMap(const std::string& path) {
  CPalmDatabase db(path.c_str(), "map", Code("CMap"), Code("Qarn"), 1);
  db.AddRecord();
  db.WriteWord(352);
  // The word above fills bytes 0 and 1, so the 48 zeros written here cover offsets 2 to 49 and the
  // 12 that follows lands at offset 50. A field added before the loop has to be taken off its
  // start value.
  for (int i = 2; i < 50; ++i) db.WriteByte(0);
  db.WriteByte(12);
  db.WriteByte(0);
  db.WriteWord(1);
  // Two corners, the second 0x100000 beyond the first on both axes; the coordinates are in the
  // same range as those of the routes in SetUp.
  for (std::uint32_t v : {0x80000000u, 0x70000000u, 0x80100000u, 0x70100000u}) db.WriteDWord(v);
  db.WriteWord(12);
  db.WriteDWord(0);
  // A failed ASSERT leaves this function but not its caller. Called from a fixture's SetUp it
  // still keeps the test body from running, since GoogleTest skips the body after a fatal failure
  // there.
  ASSERT_EQ(db.Create(), 1) << path;
}

// Lays out a desktop with a Palm OS handheld (database folder, install aide, HotSync users) and a
// Pocket PC (partnership and synchronised folder), and two routes to send. One wizard is open at a
// time: Open() builds it on a given page, the helpers act on page_, and Finish() or the next
// Open() ends it.
class SendPages : public GpsTest {
 protected:
  // "Pocket" in this path is the partner that SetUp also writes as "Last Device", so the two names
  // belong together. A test that wants no synchronised folder deletes this key.
  static constexpr char kSyncKey[] =
      "Software\\Microsoft\\Windows CE Services\\Partners\\Pocket\\Services\\Synchronization";

  void SetUp() override {
    GpsTest::SetUp();
    // The host's user-interface thread, where the wizard runs, has COM.
    A().run([] { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); });
    exports_ = std::make_unique<host::RouteExportHost>(F());
    // The registry gets Windows paths while the folders are made through Desktop(), which places
    // drive C below the test's temporary folder. Each pair of lines has to name the same folder:
    // "C:\Palm" here and "Palm" below.
    SetText(HKEY_LOCAL_MACHINE, "Software\\Vantrel\\QarnHH\\PalmOS", "DatabasePath", "C:\\Palm");
    fs::create_directories(Desktop("Palm"));
    SetText(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows CE Services", "Last Device", "Pocket");
    SetText(HKEY_CURRENT_USER, kSyncKey, "Briefcase Path", "C:\\Sync");
    fs::create_directories(Desktop("Sync"));
    fs::create_directories(Desktop("PalmDesktop"));
    fs::copy_file(QARN_INSTAIDE, Desktop("PalmDesktop") / "Instaide.dll", fs::copy_options::overwrite_existing);
    // The order matters: the tests expect Ann as entry 0, the default, and Bob as entry 1.
    std::ofstream(Desktop("PalmDesktop") / "Users.txt") << "Ann\nBob\n";
    // Opening the stream and dropping it at once leaves an empty queue file, so whatever Queue()
    // reads later was put there by the page.
    std::ofstream(Desktop("PalmDesktop") / "Queue.txt");
    SetText(HKEY_CURRENT_USER, kInstallAideKey, "Path", "C:\\PalmDesktop");
    // ShellExecute reports success with a value above 32, so 42 makes the sync count as started.
    // The handler copies nothing: what the tests find in the Sync folder was put there by the
    // page.
    platform::shell::RegisterShellHandler("syncmgr.exe", [](const platform::shell::ShellRequest&) { return 42; });
    platform::shell::ClearShellRequests();

    // One route in both of the host's route models, with the same id.
    host::RouteHost::Route r;
    r.name = "Harbour Loop";
    r.start = {true, {0x80000000, 0x70000000}, "Quay"};
    r.end = {true, {0x80020000, 0x70020000}, "Mill"};
    r.stops.push_back({0, 1, geoPoint{0x80010000, 0x70010000}, "Bridge"});
    // The id returned here is given to the export route below. The directions page lists a route
    // from one model and sends it from the other, so without a common id the listed route could
    // not be found for sending.
    route_ = routes_->AddRoute(r);
    host::RouteExportHost::Route e;
    e.id = route_;
    e.name = "Harbour Loop";
    e.totalTime = 300;
    e.km = 2;
    e.shape = {{0x80000000, 0x70000000}, {0x80020000, 0x70020000}};
    e.items = {{"Depart", 300, 2, 1, 45, 0, 1}};
    // The vias reuse the shape's two points, which are also the start and end positions given to
    // the first model, so both models describe the same trip.
    e.vias = {{"Quay", e.shape[0]}, {"Mill", e.shape[1]}};
    exports_->AddRoute(e);
    // A copy with a new name, added second. That fixes the list order the tests rely on: Harbour
    // Loop is entry 0, Ferry Run entry 1.
    host::RouteHost::Route other = r;
    other.name = "Ferry Run";
    other.id = 0;
    other2_ = routes_->AddRoute(other);
    // The export route is used again with only its id and name changed, so both routes have the
    // same shape, items and vias and differ in the files only by name.
    e.id = other2_;
    e.name = "Ferry Run";
    exports_->AddRoute(e);
  }
  // Undoes SetUp in reverse: the wizard goes first, while the host models and COM it may use still
  // exist. After Finish() open_ is already null and there is nothing to cancel. CoUninitialize has
  // to run on the thread that called CoInitializeEx, hence through A().run.
  void TearDown() override {
    if (open_) A().command(open_->hwnd(), IDC_WIZARD_CANCEL);
    open_.reset();
    platform::shell::UnregisterShellHandler("syncmgr.exe");
    platform::shell::ClearShellRequests();
    exports_.reset();
    A().run([] { CoUninitialize(); });
    GpsTest::TearDown();
  }

  // Turns a path on the simulated drive C into the real one: "Sync/day.one.gpl" is the file the
  // wizard knows as "C:\Sync\day.one.gpl".
  fs::path Desktop(const std::string& relative) const { return dir_.path() / "C" / relative; }
  // The install aide's queue as raw text, one line for each file: the user, a tab, the Windows
  // path.
  std::string Queue() { return Bytes(Desktop("PalmDesktop") / "Queue.txt"); }
  int Syncs() const {
    int n = 0;
    // Adds a bool, so only requests for syncmgr.exe with exactly "/syncnow" count. The request
    // list grows until it is cleared; a test that counts for each case clears it first.
    for (const auto& r : platform::shell::ShellRequests()) n += r.file == "syncmgr.exe" && r.parameters == "/syncnow";
    return n;
  }

  // The wizard on send page `templateId` for `kind` and send object `object`.
  TestWizard& Open(int templateId, int kind, int object, const std::string& palmUser = "") {
    // Several tests open one wizard after another in a loop; the former one is cancelled before
    // its object is replaced.
    if (open_) A().command(open_->hwnd(), IDC_WIZARD_CANCEL);
    open_ = std::make_unique<TestWizard>(Host(), "Swapkit", nullptr);
    open_->realPages = {templateId};
    open_->SetState(StateOfRunSwapkitard3(kind, kSend, object, 0, -1));
    open_->SetPalmUser(palmUser);
    A().run([&] { open_->Run(); });
    // The record's device is the one to send to (no connection makes it
    // current by itself).
    A().run([&] { open_->SetCurrentDevice(kDevice); });
    // Drops what building the wizard logged, so that a test's Logged() starts with what happens
    // from the step to the page onwards.
    F().ClearLog();
    A().command(open_->hwnd(), IDC_WIZARD_NEXT);
    // Belongs to the wizard in open_ and is looked up anew for each one. After Finish() or a
    // further Open() the old pointer must not be used.
    page_ = open_->page(open_->PageIndexOf(templateId));
    return *open_;
  }
  // Window handles are read on the user-interface thread. The result is null when the page has no
  // control of that id, which the probing-pages test relies on.
  HWND Item(int id) {
    return A().read<HWND>([&] { return GetDlgItem(page_->hwnd(), id); });
  }
  std::u16string TextOf(int id) { return A().text(Item(id)); }
  // A control's place on the page in dialog units.
  RECT Units(int id) {
    // MapDialogRect turns the 4 by 8 unit rectangle into pixels, which gives the scale of the
    // page's font. If 4 units were 8 pixels wide, a control 236 pixels from the left would be at
    // 236 * 4 / 8 = 118 units. The division drops fractions, so most callers compare with a
    // tolerance of 1.
    return A().read<RECT>([&] {
      RECT r{};
      GetWindowRect(GetDlgItem(page_->hwnd(), id), &r);
      MapWindowPoints(nullptr, page_->hwnd(), reinterpret_cast<POINT*>(&r), 2);
      RECT unit{0, 0, 4, 8};
      MapDialogRect(page_->hwnd(), &unit);
      return RECT{r.left * 4 / unit.right, r.top * 8 / unit.bottom, r.right * 4 / unit.right,
                  r.bottom * 8 / unit.bottom};
    });
  }
  // Tests each control's own WS_VISIBLE bit rather than IsWindowVisible, which would also depend
  // on its parents. An id the page lacks has no style bits and counts as hidden.
  std::set<int> Visible(std::initializer_list<int> ids) {
    std::set<int> shown;
    for (int id : ids)
      if (A().read<bool>([&] { return (GetWindowLongW(GetDlgItem(page_->hwnd(), id), GWL_STYLE) & WS_VISIBLE) != 0; }))
        shown.insert(id);
    return shown;
  }
  void Press(int id) { A().command(page_->hwnd(), id); }
  // On a send page the wizard's Next button acts as Finish: it may ask its question and send
  // before the wizard is gone. The object is then released, so tests read the log afterwards and
  // no longer use page_.
  void Finish() {
    A().command(open_->hwnd(), IDC_WIZARD_NEXT);
    open_.reset();
  }
  void Picture(const std::string& name) {
    const std::string kept = (dir_.path() / name).string();
    SavePicture(open_->hwnd(), kept);
    EXPECT_EQ(testing_image::CompareWithReference(kept, std::string(QARN_WIZARD_TEST_DATA "/") + name), "");
  }

  std::unique_ptr<host::RouteExportHost> exports_;
  std::unique_ptr<TestWizard> open_;
  PageBase* page_ = nullptr;
  LONG route_ = 0, other2_ = 0;
};

// The controls that differ between devices. Visible() reports on the ids it is given and no
// others, so a control left out here could be shown wrongly without the test noticing.
constexpr std::initializer_list<int> kDirectionsControls = {
    IDC_SEND_DESTINATION,       IDC_SEND_DESTINATION_TEXT, IDC_SEND_PREFIX, IDC_SEND_DEVICE_NAME_LABEL,
    IDC_SEND_DEVICE_NAME,       IDC_SEND_DEVICE_NUMBER_LABEL, IDC_SEND_DEVICE_NUMBER, IDC_SEND_START_LABEL,
    IDC_SEND_START,             IDC_SEND_USER_LABEL,       IDC_SEND_USER,   IDC_SEND_SOURCE,
    IDC_SEND_ROUTE};

TEST_F(SendPages, RouteDirectionsFitEachDevice) {
  struct Case {
    int kind;
    const char* picture;
    std::u16string caption, button, help;
    std::set<int> shown;
  };
  // The source group and its route list are expected for each of the three devices; with() adds
  // them to a device's own controls, and the Pocket PC has nothing more.
  const std::set<int> source = {IDC_SEND_SOURCE, IDC_SEND_ROUTE};
  auto with = [&](std::set<int> more) {
    more.insert(source.begin(), source.end());
    return more;
  };
  const Case cases[] = {
      {kGpsReceiver, "send_directions_gps.png", u"Swapkit - Send Route Directions to GPS", u"Send to Device",
       u"Select the route whose directions you want to send, and the name and number it takes on the device.  "
       u"Then, click Send to Device.\n\nAfter you have sent each desired route, click Finish.",
       with({IDC_SEND_DESTINATION, IDC_SEND_DESTINATION_TEXT, IDC_SEND_PREFIX, IDC_SEND_DEVICE_NAME_LABEL,
             IDC_SEND_DEVICE_NAME, IDC_SEND_DEVICE_NUMBER_LABEL, IDC_SEND_DEVICE_NUMBER, IDC_SEND_START_LABEL,
             IDC_SEND_START})},
      {kPalmOS, "send_directions_palm.png", u"Swapkit - Send Route Directions to Palm", u"Prepare for Sync",
       u"Select the route to send and the HotSync user who receives it.  Then, click Prepare for Sync.\n\nThe "
       u"route goes to your Palm device during your next HotSync operation.",
       with({IDC_SEND_DESTINATION, IDC_SEND_DESTINATION_TEXT, IDC_SEND_USER_LABEL, IDC_SEND_USER})},
      {kPocketPC, "send_directions_pocket_pc.png", u"Swapkit - Send Route Directions to Pocket PC",
       u"Prepare for Sync",
       u"Select the route to send.  Then, click Prepare for Sync.\n\nThe route is put into the synchronized folder "
       u"and goes to your Pocket PC when ActiveSync synchronizes.",
       source},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.picture);
    TestWizard& w = Open(IDD_SEND_ROUTE_DIRECTIONS, c.kind, kSendRouteDirections);
    ASSERT_EQ(w.currentIndex(), w.PageIndexOf(IDD_SEND_ROUTE_DIRECTIONS));
    EXPECT_EQ(A().text(w.hwnd()), c.caption);
    EXPECT_EQ(TextOf(IDC_SEND_ACTION), c.button);
    EXPECT_EQ(TextOf(IDC_SEND_DIRECTIONS_HELP), c.help);
    EXPECT_EQ(Visible(kDirectionsControls), c.shown);
    EXPECT_EQ(A().entries(Item(IDC_SEND_ROUTE)), (std::vector<std::u16string>{u"Harbour Loop", u"Ferry Run"}));
    EXPECT_EQ(A().selection(Item(IDC_SEND_ROUTE)), 0);
    // The action button sits 8 units below whatever group is last: the destination group for a GPS
    // or a Palm, the source group for a Pocket PC, where the destination is hidden.
    const RECT button = Units(IDC_SEND_ACTION);
    if (c.kind == kGpsReceiver) {
      EXPECT_EQ(TextOf(IDC_SEND_DESTINATION_TEXT), u"Destination information varies by device.");
      EXPECT_EQ(A().entries(Item(IDC_SEND_DEVICE_NUMBER)).size(), 21u) << "0 to 20, no < all >";
      EXPECT_EQ(TextOf(IDC_SEND_START), u"0");
      EXPECT_TRUE(A().read<bool>([&] { return IsDlgButtonChecked(page_->hwnd(), IDC_SEND_PREFIX) == BST_CHECKED; }));
      EXPECT_NEAR(Units(IDC_SEND_DESTINATION).bottom, Units(IDC_SEND_START).bottom + 8, 1);
      EXPECT_NEAR(button.top, Units(IDC_SEND_DESTINATION).bottom + 8, 1);
    } else if (c.kind == kPalmOS) {
      EXPECT_EQ(TextOf(IDC_SEND_DESTINATION_TEXT), u"Destination Profile:");
      // The user on the prefix box's row, the list up to 10 units inside the
      // source group; the group 8 units below the list.
      const RECT label = Units(IDC_SEND_USER_LABEL), list = Units(IDC_SEND_USER);
      EXPECT_NEAR(label.left, 118, 1);
      EXPECT_NEAR(label.top, 62, 1);
      EXPECT_NEAR(list.left, label.right + 5, 1);
      EXPECT_NEAR(list.right, Units(IDC_SEND_SOURCE).right - 10, 1);
      EXPECT_EQ(list.top, label.top);
      EXPECT_NEAR(Units(IDC_SEND_DESTINATION).bottom, list.bottom + 8, 1);
      EXPECT_NEAR(button.top, Units(IDC_SEND_DESTINATION).bottom + 8, 1);
      EXPECT_EQ(A().entries(Item(IDC_SEND_USER)), (std::vector<std::u16string>{u"Ann", u"Bob"}));
      EXPECT_EQ(A().selection(Item(IDC_SEND_USER)), 0) << "the default user";
    } else {
      EXPECT_NEAR(button.top, Units(IDC_SEND_SOURCE).bottom + 8, 1);
    }
    Picture(c.picture);
  }
  // The user chosen in Palm Device Setup is the one selected.
  Open(IDD_SEND_ROUTE_DIRECTIONS, kPalmOS, kSendRouteDirections, "Bob");
  // Bob is the second line of Users.txt, hence entry 1; without a chosen user the loop above saw
  // entry 0.
  EXPECT_EQ(A().selection(Item(IDC_SEND_USER)), 1);
}

TEST_F(SendPages, RouteDirectionsToAGpsTakeTheNameNumberAndStart) {
  // The first case leaves name and start blank and expects the page's own values, "Vantrel Route"
  // and 0. The second sets them all. The number list starts at 0 without an entry for all, so
  // entry 4 is number 4, and the commit ends in number and start: 4, 1234.
  struct Case {
    const char16_t* name;
    int number;  // entry of the number list
    const char16_t* start;
    std::string commit;
  };
  const Case cases[] = {
      {u"", 0, u"", "GpsTransfer_Commit(1, 4, \"Vantrel Route\", 0, 0)"},
      {u"TRIP", 4, u"1234", "GpsTransfer_Commit(1, 4, \"TRIP\", 4, 1234)"},
  };
  for (const Case& c : cases) {
    Open(IDD_SEND_ROUTE_DIRECTIONS, kGpsReceiver, kSendRouteDirections);
    A().type(Item(IDC_SEND_DEVICE_NAME), c.name);
    A().choose(Item(IDC_SEND_DEVICE_NUMBER), c.number);
    // The page fills the box with "0". It is emptied first so that the typed text stands alone and
    // the 0 does not use up one of the 4 characters.
    A().run([&] { SetDlgItemTextW(page_->hwnd(), IDC_SEND_START, u""); });
    A().type(Item(IDC_SEND_START), c.start);
    gps_->ClearCalls();
    Press(IDC_SEND_ACTION);
    bool committed = false;
    // The commit is looked for among all calls since the press, not at a fixed place, so the other
    // calls of a transfer may change without breaking this test.
    for (const std::string& call : gps_->calls()) committed = committed || call == c.commit;
    EXPECT_TRUE(committed) << c.commit;
  }
  // At most 4 characters of starting point.
  A().type(Item(IDC_SEND_START), u"56789");
  // The box still holds "1234" from the last case and is full, so none of "56789" gets in.
  EXPECT_EQ(TextOf(IDC_SEND_START), u"1234");
}

// For each handheld: a send leaves the file, the message and either a queue entry or a sync.
// Choosing another route then makes the send due again, and Finish offers to do it.
TEST_F(SendPages, RouteToAHandheldFromThePageAndFinishAsksWhileItIsDue) {
  struct Case {
    int kind;
    fs::path file;
    std::string sent, queue, finishQuestion;
  };
  const Case cases[] = {
      {kPalmOS, Desktop("Palm/Harbour Loop.PDB"),
       Box("The route will be sent to your device during your next HotSync operation.", "Swapkit", 64),
       "Bob\tC:\\Palm\\Harbour Loop.PDB\n",
       "You haven't clicked the Prepare for Sync button.  Would you like to prepare for synching to the Palm "
       "device?"},
      {kPocketPC, Desktop("Sync/Harbour Loop.RTE"), Box("The route was successfully sent to the device.", "Swapkit", 64),
       "",
       "You haven't clicked the Synchronize button.  Would you like to synchronize with your Pocket PC device?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    // Queue and request list start empty for each case, since the checks below compare the whole
    // queue and the exact number of syncs.
    std::ofstream(Desktop("PalmDesktop") / "Queue.txt");
    platform::shell::ClearShellRequests();
    Open(IDD_SEND_ROUTE_DIRECTIONS, c.kind, kSendRouteDirections);
    if (c.kind == kPalmOS) A().choose(Item(IDC_SEND_USER), u"Bob");
    Press(IDC_SEND_ACTION);
    EXPECT_EQ(Logged("MessageBox("), std::vector<std::string>{c.sent});
    EXPECT_TRUE(fs::exists(c.file));
    EXPECT_EQ(Queue(), c.queue);
    // A Palm's file waits in the queue for HotSync, so no sync is started; a Pocket PC's needs
    // one.
    EXPECT_EQ(Syncs(), c.kind == kPocketPC ? 1 : 0);
    // The page remembers the control used last. As long as that is the action button nothing is
    // due, which is what the end of this test shows.
    EXPECT_EQ(dynamic_cast<SendPage*>(page_)->lastControl(), IDC_SEND_ACTION);
    // Another route chosen: the action is due again, and Finish asks.
    A().choose(Item(IDC_SEND_ROUTE), u"Ferry Run");
    F().ClearLog();
    // The answer is set before Finish() because the box opens and closes inside that call. It
    // serves the first box, the question; the second one only reports the send.
    F().AnswerMessageBox(IDYES);
    Finish();
    const std::vector<std::string> boxes = Logged("MessageBox(");
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0], Box(c.finishQuestion, "Data Exchange", 36, IDYES));
    EXPECT_EQ(boxes[1], c.sent) << "Yes sends the route chosen";
    // Takes folder and extension from the first file, so this looks for "Ferry Run.PDB" in the
    // Palm folder or "Ferry Run.RTE" in Sync.
    EXPECT_TRUE(fs::exists(c.file.parent_path() / ("Ferry Run" + c.file.extension().string())));
  }
  // Finish right after a send asks nothing.
  Open(IDD_SEND_ROUTE_DIRECTIONS, kPocketPC, kSendRouteDirections);
  F().AnswerMessageBox(IDYES);  // the overwrite question
  // Harbour Loop.RTE is still in the Sync folder from the Pocket PC case, so this send first meets
  // the overwrite question answered above.
  Press(IDC_SEND_ACTION);
  F().ClearLog();
  // The action button was the last control used, so Finish closes without a box.
  Finish();
  EXPECT_TRUE(Logged("MessageBox(").empty());
}

TEST_F(SendPages, DrawFilesAndRoutePointsFitEachDeviceAndReadTheirStartingPoint) {
  // One layer of each kind: 3 for waypoints, 4 for a track, 0 for a drawing. Each case expects
  // just the layer that fits its send object, so a list that mixed the kinds would fail.
  const LONG waypoints = layers_->AddLayer("Marks", 3);
  layers_->AddObject(waypoints, {1, {geoPoint{0x80000000, 0x70000000}}, "Camp"});
  layers_->AddLayer("Tracks", 4);
  layers_->AddLayer("Sketch", 0);
  struct Case {
    int templateId, kind, object;
    std::u16string caption, button, label, help;
    std::vector<std::u16string> entries;
  };
  const std::u16string prepare = u"Prepare for Sync";
  const Case cases[] = {
      {IDD_SEND_DRAW_LAYER, kGpsReceiver, kSendWaypoints, u"Swapkit - Send Draw File to GPS", u"Send to Device",
       u" Waypoint File:",
       u"Select the waypoint file whose waypoints you want to send to the device.  Then, click the button "
       u"below.\n\nAfter you have sent each desired waypoint file, click Finish.",
       {u"Marks"}},
      {IDD_SEND_DRAW_LAYER, kPalmOS, kSendTrack, u"Swapkit - Send Draw File to Palm", prepare, u" Track File:",
       u"Select the track whose points you want to send to the device.  Then, click the button below.\n\nAfter you "
       u"have sent each desired track, click Finish.",
       {u"Tracks"}},
      {IDD_SEND_DRAW_LAYER, kPocketPC, kSendDrawFile, u"Swapkit - Send Draw File to Pocket PC", prepare,
       u" Draw File:",
       u"Select the draw file whose points you want to send to the device.  Then, click the button below.\n\nAfter "
       u"you have sent each desired draw file, click Finish.",
       {u"Sketch"}},
      {IDD_SEND_ROUTE_POINTS, kGpsReceiver, kSendRoutePoints, u"Swapkit - Send Route Points to GPS", u"Send to Device",
       u"Route:",
       u"Select the route that contains the waypoints that you want to send to the device.  Then, click Send to "
       u"Device.\n\nAfter you have sent the waypoints from each desired route to the device, click Finish.",
       {u"Harbour Loop", u"Ferry Run"}},
      {IDD_SEND_ROUTE_POINTS, kPalmOS, kSendRoutePoints, u"Swapkit - Send Route Points to Palm", prepare, u"Route:",
       u"Select the route that contains the waypoints that you want to send to the device.  Then, click Prepare "
       u"for Sync.\n\nAfter you have sent the waypoints from each desired route to the device, click Finish.",
       {u"Harbour Loop", u"Ferry Run"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::Narrow(c.caption));
    TestWizard& w = Open(c.templateId, c.kind, c.object);
    // The two pages differ in the ids of their list, label and help text, while the action button
    // and the destination group have the same ids on both.
    const bool draw = c.templateId == IDD_SEND_DRAW_LAYER;
    EXPECT_EQ(A().text(w.hwnd()), c.caption);
    EXPECT_EQ(TextOf(IDC_SEND_ACTION), c.button);
    EXPECT_EQ(TextOf(draw ? IDC_SEND_LAYER_LABEL : IDC_SEND_ROUTE_LABEL), c.label);
    EXPECT_EQ(TextOf(draw ? IDC_SEND_LAYER_HELP : IDC_SEND_POINTS_HELP), c.help);
    EXPECT_EQ(A().entries(Item(draw ? IDC_SEND_LAYER : IDC_SEND_ROUTE)), c.entries);
    const int start = draw ? IDC_SEND_LAYER_START_LABEL : IDC_SEND_START_LABEL;
    const std::set<int> destination = {IDC_SEND_DESTINATION, IDC_SEND_DESTINATION_TEXT, IDC_SEND_PREFIX, start,
                                       IDC_SEND_START};
    EXPECT_EQ(Visible({IDC_SEND_DESTINATION, IDC_SEND_DESTINATION_TEXT, IDC_SEND_PREFIX, start, IDC_SEND_START}),
              c.kind == kGpsReceiver ? destination : std::set<int>{});
    // Two of the five cases are compared as pictures, picked by their place in the table: entry 0
    // is the waypoint file for a GPS, entry 4 the route points for a Palm. Inserting a case before
    // them shifts the choice.
    if (&c == &cases[0]) Picture("send_draw_file_gps.png");
    if (&c == &cases[4]) Picture("send_route_points_palm.png");
  }
  // "1234" as the starting point: the draw-file page reads 3 characters,
  // the route-points page all 4.
  for (int templateId : {IDD_SEND_DRAW_LAYER, IDD_SEND_ROUTE_POINTS}) {
    Open(templateId, kGpsReceiver, templateId == IDD_SEND_DRAW_LAYER ? kSendWaypoints : kSendRoutePoints);
    A().run([&] { SetDlgItemTextW(page_->hwnd(), IDC_SEND_START, u""); });
    A().type(Item(IDC_SEND_START), u"1234");
    gps_->ClearCalls();
    Press(IDC_SEND_ACTION);
    // From the same "1234" the draw-file page passes 123 and the route-points page 1234. The
    // waypoint commit carries no name, the route-points commit the name of the selected route.
    const std::string want = templateId == IDD_SEND_DRAW_LAYER ? "GpsTransfer_Commit(1, 3, null, 0, 123)"
                                                               : "GpsTransfer_Commit(1, 3, \"Harbour Loop\", 0, 1234)";
    bool committed = false;
    for (const std::string& call : gps_->calls()) committed = committed || call == want;
    EXPECT_TRUE(committed) << want;
  }
}

// --- Files -------------------------------------------------------------------------------------------

class SendFiles : public SendPages {
 protected:
  // Adds two maps and a file that has the extension but not the content of one. The map list has
  // to leave out notes.pdb, so the extension alone is not enough to be listed.
  void SetUp() override {
    SendPages::SetUp();
    WriteMap("C:\\Palm\\Boston-Map.pdb");
    WriteMap("C:\\Palm\\harbor.v2.MAP.pdb");
    std::ofstream(Desktop("Palm/notes.pdb")) << "not a map";
  }
  // The folder browser over the wizard, if one is open.
  HWND Browser() {
    // The topmost modal window, unless that is a message box or the wizard itself; null when no
    // browser is open. Needs an open wizard, since it reads open_.
    auto top = A().topModal();
    return top && !top->messageBox && top->hwnd != open_->hwnd() ? top->hwnd : nullptr;
  }
  // The sound log keeps growing, so a caller compares the number of beeps before and after a step
  // instead of expecting an empty list.
  std::vector<platform::sound::Played> Beeps() {
    std::vector<platform::sound::Played> beeps;
    for (const auto& p : platform::sound::Log())
      if (p.kind == platform::sound::Played::Kind::Beep) beeps.push_back(p);
    return beeps;
  }
};

TEST_F(SendFiles, HandheldMapsListedQueuedAndCopied) {
  struct Case {
    int kind;
    const char* picture;
    std::u16string caption, help;
    bool profile;
    std::string sent;
  };
  const Case cases[] = {
      {kPalmOS, "send_map_palm.png", u"Swapkit - Send Handheld Map to Palm",
       u"Select the handheld map to send and the HotSync user who receives it.  Then, click Prepare for Sync.\n\nThe "
       u"map goes to your Palm device during your next HotSync operation.",
       true, Box("The map will be sent to your device during your next HotSync operation.", "Swapkit", 64)},
      {kPocketPC, "send_map_pocket_pc.png", u"Swapkit - Send Handheld Map to Pocket PC",
       u"Select the handheld map to send.  Then, click Prepare for Sync.\n\nThe map is copied into the synchronized "
       u"folder and goes to your Pocket PC when ActiveSync synchronizes.",
       false, Box("The map was succesfully sent to the device.", "Swapkit", 64)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.picture);
    TestWizard& w = Open(IDD_SEND_HANDHELD_MAP, c.kind, kSendHandheldMap, "Bob");
    EXPECT_EQ(A().text(w.hwnd()), c.caption);
    EXPECT_EQ(TextOf(IDC_SEND_FILE_HELP), c.help);
    EXPECT_EQ(TextOf(IDC_SEND_LOCATION), u"C:\\Palm\\");
    EXPECT_EQ(TextOf(IDC_SEND_FILE_ACTION), u"Prepare for Sync");
    // Boston-Map.pdb loses its extension and the "-Map" ending. In harbor.v2.MAP.pdb the last part
    // follows a dot instead of a hyphen, so only ".pdb" goes.
    EXPECT_EQ(A().entries(Item(IDC_SEND_MAP)), (std::vector<std::u16string>{u"Boston", u"harbor.v2.MAP"}));
    EXPECT_EQ(A().selection(Item(IDC_SEND_MAP)), 0);
    EXPECT_TRUE(A().enabled(Item(IDC_SEND_FILE_ACTION)));
    const std::set<int> profile = {IDC_SEND_PROFILE_GROUP, IDC_SEND_PROFILE_LABEL, IDC_SEND_USER_LABEL, IDC_SEND_USER};
    EXPECT_EQ(Visible({IDC_SEND_PROFILE_GROUP, IDC_SEND_PROFILE_LABEL, IDC_SEND_USER_LABEL, IDC_SEND_USER}),
              c.profile ? profile : std::set<int>{});
    EXPECT_NEAR(Units(IDC_SEND_FILE_ACTION).top, Units(c.profile ? IDC_SEND_PROFILE_GROUP : IDC_SEND_SOURCE).bottom + 8, 1);
    Picture(c.picture);
    Press(IDC_SEND_FILE_ACTION);
    EXPECT_EQ(Logged("MessageBox("), std::vector<std::string>{c.sent});
    if (c.kind == kPalmOS) {
      // The queue holds the real file name, "Boston-Map.pdb", not the shortened one in the list.
      // Bob comes from the user given to Open(), without a choice on the page.
      EXPECT_EQ(Queue(), "Bob\tC:\\Palm\\Boston-Map.pdb\n");
    } else {
      EXPECT_EQ(Bytes(Desktop("Sync/Boston-Map.pdb")), Bytes(Desktop("Palm/Boston-Map.pdb")));
      EXPECT_EQ(Syncs(), 1);
    }
    EXPECT_EQ(A().selection(Item(IDC_SEND_MAP)), 0) << "listed again";
  }
  // A map of that name in the synchronised folder: No is a failure.
  F().ClearLog();
  // The page is still that of the Pocket PC case, whose copy of Boston-Map.pdb is in the Sync
  // folder, so pressing again raises the overwrite question.
  F().AnswerMessageBox(IDNO);
  Press(IDC_SEND_FILE_ACTION);
  EXPECT_EQ(Logged("MessageBox("),
            (std::vector<std::string>{
                Box("A map with this name already exists in the sync directory.  Would you like to overwrite this "
                    "file?",
                    "Exchange Warning", 52, IDNO),
                Box("An error occurred sending the map to the device.", kError, 16)}));
  // No synchronised folder: a failure, nothing copied anywhere.
  RegDeleteKeyA(HKEY_CURRENT_USER, kSyncKey);
  F().ClearLog();
  Press(IDC_SEND_FILE_ACTION);
  EXPECT_EQ(Logged("MessageBox("), std::vector<std::string>{Box("An error occurred sending the map to the device.", kError, 16)});
  // Looks at the root of drive C, where the file would end up if its name were joined to a missing
  // folder path.
  EXPECT_FALSE(fs::exists(Desktop("Boston-Map.pdb")));
}

TEST_F(SendFiles, TheLocationComesFromTheFolderBrowser) {
  // Empty holds a text file and a shortcut but no map; Other Maps holds one map and can be reached
  // through the shortcut's Target line.
  fs::create_directories(Desktop("Empty"));
  fs::create_directories(Desktop("Other Maps"));
  WriteMap("C:\\Other Maps\\Lakes.pdb");
  std::ofstream(Desktop("Empty/readme.txt")) << "text";
  std::ofstream(Desktop("Empty/Other.lnk"), std::ios::binary) << "[Shortcut]\r\nTarget=C:\\Other Maps\r\n";
  TestWizard& w = Open(IDD_SEND_HANDHELD_MAP, kPocketPC, kSendHandheldMap);

  // Cancel changes nothing.
  Press(IDC_SEND_BROWSE);
  // The browser is modal, yet the press returns while it is still open, so the test can look at it
  // and answer it.
  ASSERT_NE(Browser(), nullptr);
  A().answer(IDCANCEL, u"Browse for Folder");
  EXPECT_EQ(TextOf(IDC_SEND_LOCATION), u"C:\\Palm\\");
  // A cancelled browse does not count as a control used. The accepted one below does, which is why
  // Finish asks at the end.
  EXPECT_EQ(dynamic_cast<SendPage*>(page_)->lastControl(), 0);

  // An empty folder: nothing to send, the button disabled.
  Press(IDC_SEND_BROWSE);
  A().answerFolder(u"C:\\Empty", IDOK, u"Select a map location directory");
  EXPECT_EQ(TextOf(IDC_SEND_LOCATION), u"C:\\Empty\\");
  EXPECT_TRUE(A().entries(Item(IDC_SEND_MAP)).empty());
  EXPECT_FALSE(A().enabled(Item(IDC_SEND_FILE_ACTION)));
  EXPECT_EQ(dynamic_cast<SendPage*>(page_)->lastControl(), IDC_SEND_BROWSE);
  EXPECT_EQ(A().read<HWND>([] { return GetFocus(); }), Item(IDC_SEND_BROWSE));

  // A file typed in the browser's edit box is no folder: a beep, and the
  // browser again; a shortcut stands for its target folder.
  Press(IDC_SEND_BROWSE);
  // This round works the browser's own controls instead of answerFolder, to type text that is not
  // a folder and see the browser come back.
  HWND browser = Browser();
  ASSERT_NE(browser, nullptr);
  const std::string kept = (dir_.path() / "folder_browser.png").string();
  // Moves the browser to C:\Empty first, so that the bare name "readme.txt" refers to the file in
  // that folder.
  A().run([&] { SendMessageW(browser, platform::ui::kFolderGo, 0, reinterpret_cast<LPARAM>(u"C:\\Empty")); });
  A().type(A().read<HWND>([&] { return GetDlgItem(browser, kFolderDialogEdit); }), u"readme.txt");
  SavePicture(browser, kept);
  EXPECT_EQ(testing_image::CompareWithReference(kept, QARN_WIZARD_TEST_DATA "/folder_browser.png"), "");
  const std::size_t beepsBefore = Beeps().size();
  A().run([&] { SendMessageW(browser, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0); });
  const std::vector<platform::sound::Played> beeps = Beeps();
  ASSERT_EQ(beeps.size(), beepsBefore + 1);
  EXPECT_EQ(beeps.back().id, 32);
  // Fetched again, because the handle from before the refusal need not belong to the browser now
  // showing.
  browser = Browser();
  ASSERT_NE(browser, nullptr) << "asked again";
  A().type(A().read<HWND>([&] { return GetDlgItem(browser, kFolderDialogEdit); }), u"C:\\Empty\\Other.lnk");
  A().run([&] { SendMessageW(browser, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0); });
  EXPECT_EQ(Browser(), nullptr);
  EXPECT_EQ(TextOf(IDC_SEND_LOCATION), u"C:\\Other Maps\\");
  EXPECT_EQ(A().entries(Item(IDC_SEND_MAP)), std::vector<std::u16string>{u"Lakes"});
  EXPECT_TRUE(A().enabled(Item(IDC_SEND_FILE_ACTION)));
  // The shell memory the browser handed out in all three rounds has been released, the cancelled
  // and the refused choice included.
  EXPECT_EQ(platform::shell::LiveShellBlocks(), 0);
  // Finish asks: the browse was the last thing done.
  F().ClearLog();
  // The single box is the question itself: no report of a send or an error follows it.
  Finish();
  EXPECT_EQ(Logged("MessageBox(").size(), 1u);
  (void)w;
}

// The Palm wizard is used on purpose: caption and button follow the device, but the log is copied
// to the Pocket PC's synchronised folder and that sync is started.
TEST_F(SendFiles, GpsLogsGoToThePocketPCsFolderWhateverTheDevice) {
  fs::create_directories(Desktop("Documents/GPSLogs"));
  // A name with two dots, to show that only the ".gpl" is cut: the list shows "day.one". The text
  // file next to it must not be listed.
  std::ofstream(Desktop("Documents/GPSLogs/day.one.gpl"), std::ios::binary) << "log one";
  std::ofstream(Desktop("Documents/GPSLogs/notes.txt")) << "no log";
  TestWizard& w = Open(IDD_SEND_GPS_LOG, kPalmOS, kSendGpsLog);
  EXPECT_EQ(A().text(w.hwnd()), u"Swapkit - Send GPS Log to Palm");
  EXPECT_EQ(TextOf(IDC_SEND_LOCATION), u"C:\\Documents\\GPSLogs\\");
  EXPECT_EQ(A().entries(Item(IDC_SEND_LOG)), std::vector<std::u16string>{u"day.one"});
  EXPECT_EQ(TextOf(IDC_SEND_FILE_HELP),
            u"Select the GPS log to send.  Then, click Prepare for Sync.\n\nThe log is copied into the synchronized "
            u"folder and goes to your Pocket PC when ActiveSync synchronizes.");
  Picture("send_gps_log.png");
  Press(IDC_SEND_FILE_ACTION);
  EXPECT_EQ(Bytes(Desktop("Sync/day.one.gpl")), "log one");
  // The first press left the log in the Sync folder, so the second one asks. No counts as a failed
  // send and gives the error box, as with maps.
  F().AnswerMessageBox(IDNO);
  Press(IDC_SEND_FILE_ACTION);
  EXPECT_EQ(Logged("MessageBox("),
            (std::vector<std::string>{
                Box("The GPS log was successfully sent to the device.", "Swapkit", 64),
                Box("A GPS log file with this name already exists in the sync directory.\r\nWould you like to "
                    "overwrite this file?",
                    "Exchange Warning", 52, IDNO),
                Box("An error occurred sending the GPS log to the device.", kError, 16)}));
  // The refused send starts no second sync.
  EXPECT_EQ(Syncs(), 1);
}

// Pages no choice reaches: built with the others, their lists empty, and
// their action tests the receiver at most.
TEST_F(SendPages, ProbingPagesOnlyProbe) {
  // A local wizard instead of Open(), which builds a single page and steps to it. open_ stays
  // null, so TearDown does not cancel this one and the test does so itself at the end.
  auto w = std::make_unique<TestWizard>(Host(), "Swapkit", nullptr);
  w->realPages = {IDD_SEND_CUT_MAP, IDD_SEND_POINT_GROUP_ROUTE, IDD_SEND_POINT_GROUP};
  A().run([&] { w->Run(); });
  A().run([&] { w->SetCurrentDevice(kDevice); });
  for (int id : {IDD_SEND_CUT_MAP, IDD_SEND_POINT_GROUP_ROUTE, IDD_SEND_POINT_GROUP}) {
    SCOPED_TRACE(id);
    page_ = w->page(w->PageIndexOf(id));
    ASSERT_NE(dynamic_cast<SendProbePage*>(page_), nullptr);
    // Sent by hand, because the wizard never steps to these pages and would not tell them that
    // they are shown.
    A().run([&] { SendMessageW(page_->hwnd(), kPageShown, 1, 0); });
    for (int list : {IDC_SEND_CUT_MAP, IDC_SEND_CUT_LEVEL, IDC_SEND_POINT_GROUP})
      if (HWND l = Item(list)) {
        EXPECT_TRUE(A().entries(l).empty());
      }
    gps_->ClearCalls();
    F().ClearLog();
    // The pending action reports success without a call to the receiver and without a message, so
    // leaving such a page is not held up.
    EXPECT_TRUE(A().read<bool>([&] { return page_->RunPendingAction(); }));
    EXPECT_TRUE(gps_->calls().empty());
    EXPECT_TRUE(Logged("MessageBox(").empty());
  }
  // page_ is still the last page of the loop, the point group page.
  EXPECT_EQ(TextOf(IDC_SEND_GROUP_POINTS_HELP),
            u"Select the point group whose points you want to send as waypoints.  Then, click Send to Device.");
  A().command(w->hwnd(), IDC_WIZARD_CANCEL);
}

TEST(ShownMapNames, ExtensionAndMapSuffix) {
  // The last extension goes first, then a "-Map" ending in upper or lower case: "Boston-MAP.PDB"
  // gives "Boston-MAP", then "Boston". The edges: a name that is all extension stays whole, a dot
  // followed by a space starts no extension, "Maps-Map" loses only its ending, and "-Map.pdb"
  // leaves nothing.
  const std::pair<const char*, const char*> cases[] = {
      {"Boston-Map.pdb", "Boston"}, {"Boston-MAP.PDB", "Boston"}, {"harbor.v2.pdb", "harbor.v2"},
      {".pdb", ".pdb"},             {"Town. old", "Town. old"},   {"Maps-Map", "Maps"},
      {"-Map.pdb", ""},             {"Plain", "Plain"}};
  for (const auto& [file, shown] : cases) EXPECT_EQ(ShownMapName(file), shown) << file;
}

}  // namespace
