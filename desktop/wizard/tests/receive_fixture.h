// What the receive pages' tests share: the wizard opened on the page an
// entry point's choices lead to, over the host's GPS, draw-layer and route
// stand-ins with a simulated receiver; the synchronised folders of both
// handhelds; route files as the export driver writes them; and the texts
// of the message boxes.
#pragma once

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gps_fixture.h"
#include "test_files.h"
#include "handheld/exportareainfo.h"
#include "handheld/exportdriver.h"
#include "handheld/pointtextfile.h"
#include "platform/classlib/file.h"
#include "platform/wtext.h"
#include "testing/image.h"
#include "wizard/codes.h"
#include "wizard/gps_transfer.h"
#include "wizard/receive_pages.h"
#include "wizard/receive_resources.h"
#include "wizard/resource_ids.h"
#include "wizard/transfer_folders.h"

namespace receive_test {

using namespace wizard;
namespace fs = std::filesystem;
using Calls = std::vector<std::string>;
using Texts = std::vector<std::u16string>;

using test_files::SetText;

// Builds the line the fixture's log holds for a message box, so a test can compare whole calls:
// Box("Hi", "Swapkit", 64) gives MessageBox("Hi", "Swapkit", 64) = 1. The default answer 1 is
// IDOK, which suits boxes with only an OK button.
inline std::string Box(const std::string& text, const std::string& caption, int flags, int answer = 1) {
  return "MessageBox(\"" + text + "\", \"" + caption + "\", " + std::to_string(flags) + ") = " + std::to_string(answer);
}

// The "Pocket" part of the path has to equal the "Last Device" value that SetUp writes; change one
// and the other must follow.
inline const char kSyncKey[] = "Software\\Microsoft\\Windows CE Services\\Partners\\Pocket\\Services\\Synchronization";
// 64 is MB_ICONINFORMATION with a plain OK button.
inline const std::string kRouteReceived = Box("The route has been successfully received from the device.", "Swapkit", 64);
inline const std::string kNoRoutes =
    Box("No routes were found.  Please synchronize your handheld device and try to import the file again.", "Swapkit",
        64);
inline const std::string kNoWaypoints =
    Box("No waypoints were found.  Please synchronize your handheld device and try to import the file again.",
        "Swapkit", 64);
// 36 is MB_YESNO (4) plus MB_ICONQUESTION (32), so the caller names the answer: IDYES is 6 and
// IDNO is 7, and the default of 1 would not fit.
inline std::string Overwrite(int answer) {
  return Box("This action will overwrite existing data.  Are you sure you would like to continue?", "Data Exchange",
             36, answer);
}

// A failed conversion marks the test as failed but does not stop it, because a function that
// returns a value cannot use ASSERT_TRUE.
inline geoPoint At(double latitude, double longitude) {
  geoPoint p{};
  EXPECT_TRUE(DegreesToHost(latitude, longitude, &p));
  return p;
}

// The name is a borrowed pointer, so its text must outlive the DriverRoute call that reads it.
struct Named {
  const char* name;
  geoPoint at;
};

// A route database as the export driver writes it for a handheld.
inline std::string DriverRoute(const char* name, const std::vector<Named>& items, const std::vector<Named>& vias) {
  CExportDriver d;
  ExportAreaInfo info;
  info.deviceKind = 1;
  d.SetTarget(info);
  d.SetTotalTime(900);
  d.SetTotalMiles(2.5);
  // Both running figures grow with the index: the first item gets 0 and 0, the third 120 and 2000.
  // Here and for the vias the point goes in as y, then x.
  for (std::size_t i = 0; i < items.size(); ++i)
    d.addRouteItin(items[i].name, "N", static_cast<std::int32_t>(60 * i), static_cast<std::int32_t>(1000 * i), 0, 1,
                   items[i].at.y, items[i].at.x);
  for (const Named& v : vias) d.addRouteVia(v.name, v.at.y, v.at.x);
  CMemFile out;
  EXPECT_EQ(d.WriteRouteToStream(name, &out, true), 0);
  std::string bytes(static_cast<std::size_t>(out.GetLength()), '\0');
  // Writing leaves the position at the end of the memory file, so without this step the read would
  // find nothing.
  out.SeekToBegin();
  out.Read(bytes.data(), static_cast<UINT>(bytes.size()));
  return bytes;
}

class ReceivePages : public GpsTest {
 protected:
  // The base set-up comes first because the host services, the receiver and the test folder used
  // below belong to it. Tests start with one route, one track under number 2 and two waypoints,
  // and can change them before opening a wizard.
  void SetUp() override {
    GpsTest::SetUp();
    S().SetCurrentDevice(kDevice);
    SetText(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows CE Services", "Last Device", "Pocket");
    SetText(HKEY_CURRENT_USER, kSyncKey, "Briefcase Path", "C:\\Sync");
    fs::create_directories(Desktop("Sync"));
    fs::create_directories(Desktop("Vantrel Docs/Mobile Maps/Route Transfer"));
    auto& r = gps_->receiver();
    r.routes = {{"HOME", 3, {{47.0, 9.0, "Door"}, {47.1, 9.1, "Gate"}, {47.2, 9.2, "Top"}}}};
    r.tracks[2] = {{47.0, 9.0, ""}, {47.01, 9.01, ""}, {47.02, 9.03, ""}};
    r.waypoints = {{47.5, 9.5, "WP1"}, {47.6, 9.6, "WP2"}};
  }
  // The wizards go first, while the host they were built on is still there; the base then takes
  // its own parts down.
  void TearDown() override {
    CloseWizards();
    GpsTest::TearDown();
  }
  // Cancels the wizards still open, the last opened first.
  void CloseWizards() {
    // A later wizard is modal above the earlier ones, so the order is reversed. One that a test
    // has already finished has no live window and is skipped.
    for (auto w = open_.rbegin(); w != open_.rend(); ++w)
      if (A().read<bool>([&] { return (*w)->hwnd() && IsWindow((*w)->hwnd()); }))
        A().command((*w)->hwnd(), IDC_WIZARD_CANCEL);
    open_.clear();
  }

  // Maps a path on the wizard's drive C into the test's own folder: Desktop("Sync") is where
  // "C:\Sync" lies.
  fs::path Desktop(const std::string& relative) const { return dir_.path() / "C" / relative; }
  void Put(const std::string& relative, const std::string& bytes) {
    fs::create_directories(Desktop(relative).parent_path());
    // Binary mode keeps line ends as given, and the temporary stream closes at the end of the
    // statement, so the file is complete on return.
    std::ofstream(Desktop(relative), std::ios::binary) << bytes;
  }
  static std::string PalmRoutes() { return "Vantrel Docs/Mobile Maps/Route Transfer/"; }

  // The wizard on the page that follows the start page for the choices
  // (receiving, unless `direction` says send).
  TestWizard& Open(int kind, int object, int saveAs, int direction = kReceive) {
    auto w = std::make_unique<TestWizard>(Host(), "Swapkit", nullptr);
    // Relies on the receive pages' template ids being consecutive; a page numbered outside this
    // range must be added by itself, as the send page is below.
    for (int id = IDD_RECEIVE_ROUTE_DRAW_LAYER; id <= IDD_RECEIVE_WAYPOINTS_POINT_GROUP; ++id) w->realPages.insert(id);
    w->realPages.insert(IDD_SEND_ROUTE_DIRECTIONS);
    w->SetState(StateOfRunSwapkitard3(kind, direction, object, saveAs, -1));
    A().run([&] { w->Run(); });
    // Cleared after the start page is up and before Next, so the log a test reads begins with what
    // entering the page causes.
    F().ClearLog();
    A().command(w->hwnd(), IDC_WIZARD_NEXT);
    // Ownership moves to the list, but the wizard stays at its heap address. The returned
    // reference therefore survives further Open calls and ends with CloseWizards.
    open_.push_back(std::move(w));
    return *open_.back();
  }
  // Finds a page by its template whether or not it is current, whereas Shown follows the wizard's
  // current index.
  HWND PageOf(TestWizard& w, int templateId) { return w.page(w.PageIndexOf(templateId))->hwnd(); }
  HWND Shown(TestWizard& w) { return w.page(w.currentIndex())->hwnd(); }
  HWND Item(TestWizard& w, int id) { return A().read<HWND>([&] { return GetDlgItem(Shown(w), id); }); }
  HWND Focus() { return A().read<HWND>([] { return GetFocus(); }); }
  void Click(HWND button) {
    A().run([&] { SendMessageW(button, BM_CLICK, 0, 0); });
  }
  void Press(TestWizard& w) { A().command(Shown(w), IDC_RECEIVE_ACTION); }
  // The frame's Next button also serves as Finish, hence the same id that Open uses to leave the
  // start page.
  void Finish(TestWizard& w) { A().command(w.hwnd(), IDC_WIZARD_NEXT); }
  bool ActionEnabled(TestWizard& w) { return A().enabled(Item(w, IDC_RECEIVE_ACTION)); }
  // A control's place in its page's client area.
  RECT Place(TestWizard& w, int id) {
    return A().read<RECT>([&] {
      RECT r{};
      GetWindowRect(GetDlgItem(Shown(w), id), &r);
      // Maps from screen coordinates, which the null window stands for; the RECT is passed as its
      // two corner points.
      MapWindowPoints(nullptr, Shown(w), reinterpret_cast<POINT*>(&r), 2);
      return r;
    });
  }
  std::u16string Chosen(TestWizard& w, int id) {
    // With no selection the index is negative, and it must be tested before the cast, which would
    // turn -1 into a huge number. The result is then an empty text.
    const int index = A().selection(Item(w, id));
    const Texts entries = A().entries(Item(w, id));
    return index >= 0 && static_cast<std::size_t>(index) < entries.size() ? entries[static_cast<std::size_t>(index)]
                                                                            : u"";
  }
  // The page's controls Tab reaches from the first one, in order, until it
  // goes on to the frame's buttons; the focus is then put back on the
  // page's last control reached.
  std::vector<int> TabWalk(TestWizard& w, int first) {
    A().run([&] { SetFocus(GetDlgItem(Shown(w), first)); });
    std::vector<int> walk{first};
    // The limit ends the walk if the focus keeps circling inside the page, so the result holds at
    // most 13 ids, the first included.
    for (int step = 0; step < 12; ++step) {
      A().key(VK_TAB);
      const bool onPage = A().read<bool>([&] { return IsChild(Shown(w), GetFocus()) != FALSE; });
      if (!onPage) break;
      walk.push_back(A().read<int>([&] { return GetDlgCtrlID(GetFocus()); }));
    }
    A().run([&] { SetFocus(GetDlgItem(Shown(w), walk.back())); });
    return walk;
  }
  // The receiver's downloads, with their arguments.
  Calls Downloads() const {
    // Keeps the calls whose text starts with the prefix, in the order they were made; rfind from
    // position 0 can match only at the start.
    Calls downloads;
    for (const std::string& call : gps_->calls())
      if (call.rfind("GpsTransfer_Download", 0) == 0) downloads.push_back(call);
    return downloads;
  }
  void Picture(TestWizard& w, const std::string& name) {
    // The picture is saved in the test's folder under the reference's own name. The comparison
    // yields an empty text on a match, and otherwise its text appears in the failure.
    const std::string kept = (dir_.path() / name).string();
    SavePicture(w.hwnd(), kept);
    EXPECT_EQ(testing_image::CompareWithReference(kept, std::string(QARN_WIZARD_TEST_DATA "/") + name), "");
  }

  // Held by pointer so that growth of the vector does not move a wizard whose window is open.
  std::vector<std::unique_ptr<TestWizard>> open_;
};

}  // namespace receive_test
