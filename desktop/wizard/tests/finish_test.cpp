// Next from the start page to the object page, Back, and Finish with the
// page's action still to do: the question for every device kind, direction
// and page, Yes running the action once, No never; no host, no question.
#include "wizard/resource_ids.h"
#include "wizard_fixture.h"

namespace {

using namespace wizard;

class Finish : public WizardTest {
 protected:
  // pendingPages and the state are set before Run, since the frame shows its first page from them.
  // The ASSERT returns from Open alone, so a test goes on after a frame that failed to open.
  void Open(TestWizard& w, const EntryState& state) {
    w.pendingPages = true;
    w.SetState(state);
    A().run([&] { w.Run(); });
    ASSERT_TRUE(A().topModal());
  }
};

// The last argument, -1, means no object is named; the state then holds the id -100. One object
// argument serves both directions: it lands in the send or the receive object as the direction
// says.
EntryState Choice(int kind, int direction, int object, int saveAs) {
  return StateOfRunSwapkitard3(kind, direction, object, saveAs, -1);
}

TEST_F(Finish, NextShowsTheObjectPageAndBackReturns) {
  TestWizard w(Host(), "Swapkit", nullptr);
  Open(w, Choice(kPalmOS, kSend, kSendHandheldMap, 0));
  HWND next = GetDlgItem(w.hwnd(), IDC_WIZARD_NEXT), back = GetDlgItem(w.hwnd(), IDC_WIZARD_BACK);
  EXPECT_EQ(A().text(w.hwnd()), u"Swapkit - Exchange Data with Device");
  EXPECT_FALSE(A().enabled(back));
  A().command(w.hwnd(), IDC_WIZARD_NEXT);
  EXPECT_EQ(w.currentIndex(), w.PageIndexOf(IDD_SEND_HANDHELD_MAP));
  EXPECT_EQ(w.currentIndex(), 17);
  EXPECT_EQ(A().text(next), u"&Finish");  // not the last page, still Finish
  EXPECT_EQ(A().text(w.hwnd()), u"Swapkit");
  EXPECT_TRUE(A().enabled(back));
  // Page indexes start at 1 and pageRecords at 0, so record 0 is the start page's. One true entry
  // means that it was asked to leave exactly once.
  EXPECT_EQ(w.pageRecords[0]->leaving, std::vector<bool>{true});
  A().command(w.hwnd(), IDC_WIZARD_BACK);
  EXPECT_EQ(w.currentIndex(), 1);
  EXPECT_EQ(A().text(next), u"&Next");
  A().command(w.hwnd(), IDC_WIZARD_BACK);  // nothing before the start page
  EXPECT_EQ(w.currentIndex(), 1);
  A().command(w.hwnd(), IDC_WIZARD_CANCEL);
  // Cancel closes the frame without counting as finished, unlike the second Next in the tests
  // below.
  EXPECT_FALSE(w.finished());
}

// No rule for the choices: Next shows the start page again.
TEST_F(Finish, NoRuleStaysOnTheStartPage) {
  TestWizard w(Host(), "Swapkit", nullptr);
  // A route can be received as a direct route, into a draw layer or into a point group; kSaveTrack
  // is none of these.
  Open(w, Choice(kPalmOS, kReceive, kReceiveRoute, kSaveTrack));
  A().command(w.hwnd(), IDC_WIZARD_NEXT);
  EXPECT_EQ(w.currentIndex(), 1);
  EXPECT_TRUE(A().visible(w.page(1)->hwnd()));
  EXPECT_EQ(A().text(GetDlgItem(w.hwnd(), IDC_WIZARD_NEXT)), u"&Next");
  A().command(w.hwnd(), IDC_WIZARD_CANCEL);
}

const std::u16string kSendQuestion =
    u"You haven't clicked the Send to Device button.  Would you like to send information to the device?";
const std::u16string kReceiveQuestion =
    u"You haven't clicked the Receive from Device button.  Would you like to receive information from the device?";
const std::u16string kPalmSyncQuestion =
    u"You haven't clicked the Prepare for Sync button.  Would you like to prepare for synching to the Palm device?";
const std::u16string kPocketPcSyncQuestion =
    u"You haven't clicked the Synchronize button.  Would you like to synchronize with your Pocket PC device?";
const std::u16string kHandheldReceiveQuestion =
    u"You haven't clicked the Receive from Device button.  Would you like to receive the file from your device?";

struct PromptCase {
  const char* name;
  EntryState state;
  int page;
  // Points at one of the strings above, so that rows with the same question share one text; it is
  // compared whole, with both blanks between the sentences.
  const std::u16string* question;
};

// Sending asks by device kind: each handheld has its own sync question and a GPS receiver the
// plain one. Receiving differs within a kind: a Pocket PC asks the handheld question for a route
// but the plain one for a GPS log, where Palm OS asks the handheld question for both.
const PromptCase kPrompts[] = {
    {"Palm OS, sending a map", Choice(kPalmOS, kSend, kSendHandheldMap, 0), IDD_SEND_HANDHELD_MAP,
     &kPalmSyncQuestion},
    {"Palm OS, sending route points", Choice(kPalmOS, kSend, kSendRoutePoints, 0), IDD_SEND_ROUTE_POINTS,
     &kPalmSyncQuestion},
    {"Palm OS, receiving a route", Choice(kPalmOS, kReceive, kReceiveRoute, kSaveDirectRoute),
     IDD_RECEIVE_ROUTE_FILE, &kHandheldReceiveQuestion},
    {"Palm OS, receiving a GPS log", Choice(kPalmOS, kReceive, kReceiveGpsLog, 0), IDD_RECEIVE_GPS_LOG,
     &kHandheldReceiveQuestion},
    {"Pocket PC, sending a map", Choice(kPocketPC, kSend, kSendHandheldMap, 0), IDD_SEND_HANDHELD_MAP,
     &kPocketPcSyncQuestion},
    {"Pocket PC, sending route directions", Choice(kPocketPC, kSend, kSendRouteDirections, 0),
     IDD_SEND_ROUTE_DIRECTIONS, &kPocketPcSyncQuestion},
    {"Pocket PC, receiving a route", Choice(kPocketPC, kReceive, kReceiveRoute, kSaveDirectRoute),
     IDD_RECEIVE_ROUTE_FILE, &kHandheldReceiveQuestion},
    {"Pocket PC, receiving a GPS log", Choice(kPocketPC, kReceive, kReceiveGpsLog, 64), IDD_RECEIVE_GPS_LOG,
     &kReceiveQuestion},
    {"GPS, sending route points", Choice(kGpsReceiver, kSend, kSendRoutePoints, 0), IDD_SEND_ROUTE_POINTS,
     &kSendQuestion},
    {"GPS, sending a draw layer", Choice(kGpsReceiver, kSend, kSendTrack, 0), IDD_SEND_DRAW_LAYER, &kSendQuestion},
    {"GPS, receiving waypoints", Choice(kGpsReceiver, kReceive, kReceiveWaypoints, kSaveDrawFile),
     IDD_RECEIVE_WAYPOINTS_DRAW_LAYER, &kReceiveQuestion},
    {"GPS, receiving a track", Choice(kGpsReceiver, kReceive, kReceiveTrack, kSaveGpsPoints), IDD_RECEIVE_TRACK_MAP,
     &kReceiveQuestion},
    {"GPS, receiving a GPS log", Choice(kGpsReceiver, kReceive, kReceiveGpsLog, 0), IDD_RECEIVE_GPS_LOG,
     &kReceiveQuestion},
};

// Without the host's message box the question is a plain box (no caption of
// its own), answered as the user would.
TEST_F(Finish, PendingActionAsksItsQuestion) {
  F().Withhold(0, IID_IVantrel_MessageBox);
  for (const PromptCase& c : kPrompts) {
    // A new wizard for each answer starts its records at zero, so the counts below belong to one
    // answer: 13 cases make 26 runs.
    for (int answer : {IDYES, IDNO}) {
      SCOPED_TRACE(std::string(c.name) + (answer == IDYES ? ", yes" : ", no"));
      TestWizard w(Host(), "Swapkit", nullptr);
      Open(w, c.state);
      A().command(w.hwnd(), IDC_WIZARD_NEXT);
      ASSERT_EQ(w.currentIndex(), w.PageIndexOf(c.page));
      // Taken while the object page is still current, before the Next that ends the wizard.
      PageRecord& page = *w.pageRecords[static_cast<std::size_t>(w.currentIndex() - 1)];
      A().command(w.hwnd(), IDC_WIZARD_NEXT);
      auto box = A().topModal();
      ASSERT_TRUE(box && box->messageBox);
      EXPECT_EQ(box->text, *c.question);
      A().answer(answer);
      EXPECT_FALSE(A().topModal());
      EXPECT_EQ(page.runs, answer == IDYES ? 1 : 0);
      // The page is left once and the wizard finishes after No as well; the answer decides about
      // the action alone.
      EXPECT_EQ(page.leaving, std::vector<bool>{true});
      EXPECT_TRUE(w.finished());
    }
  }
}

// Nothing pending, or no host to ask through: no question, no action.
TEST_F(Finish, NoQuestionWithoutPendingActionOrHost) {
  for (bool withHost : {true, false}) {
    SCOPED_TRACE(withHost ? "nothing pending" : "no host");
    TestWizard w(withHost ? Host() : nullptr, "Swapkit", nullptr);
    // Each round lacks exactly one condition: with a host nothing is pending, without one the
    // action is pending but cannot be asked about.
    w.pendingPages = !withHost;
    w.SetState(Choice(kPalmOS, kSend, kSendHandheldMap, 0));
    A().run([&] { w.Run(); });
    A().command(w.hwnd(), IDC_WIZARD_NEXT);
    A().command(w.hwnd(), IDC_WIZARD_NEXT);
    EXPECT_FALSE(A().topModal());
    EXPECT_TRUE(w.finished());
    // Record 16 belongs to page 17, the handheld map page that these choices lead to.
    EXPECT_EQ(w.pageRecords[16]->runs, 0);
  }
}

}  // namespace
