// The results dialog (the search's buttons, clicks, Go To and Select) and
// Item Info.
#include <cstdio>
#include <cstring>

#include "coords/text.h"
#include "featdesc/featdesc.h"
#include "helpers/dialogs.h"
#include "internal.h"
#include "lists/lists.h"
#include "mapview/interact.h"
#include "mapview/mapview.h"
#include "prefs/prefs.h"
#include "shell/help.h"
#include "qarnhh/resource_ids.h"
#include "qarnhh/resources.h"

namespace qarnhh::find {
namespace {

constexpr int kHelpResults = 3;
constexpr int kHelpItemInfo = 2;
// GoTo raises a map that is below this level and leaves a closer one alone: level 9 becomes 12,
// level 14 stays 14.
constexpr int kGoToLevel = 12;

HWND List(HWND dialog) { return GetDlgItem(dialog, IDC_RESULTS_LIST); }

void Status(HWND dialog, const char16_t* text) { SetDlgItemTextW(dialog, IDC_RESULTS_STATUS, text); }

// The record of a list row (its slot is the row's parameter).
bool RowRecord(HWND dialog, int row, FindResult* out) {
  // A click below the last row reports row -1, which has no row parameter to look up.
  if (row < 0) return false;
  return Results().Get(static_cast<int>(ListViewGetItemParam(List(dialog), row)), out);
}

// The shared state, the columns and the empty results list are all set up before the worker
// starts, because the worker may add its first row at once.
void Open(HWND dialog) {
  FindState& st = State();
  DialogMakeFullScreen(dialog);
  const std::u16string& text = st.searchText;
  Status(dialog, text.empty() ? u"Searching..." : (u"Searching for \"" + text + u"\"...").c_str());
  // The worker's loop ends as soon as it sees kSearchEnded, which an earlier search leaves behind,
  // so this must come before SearchStartWorker.
  st.searchState = kSearchOpen;
  HWND list = List(dialog);
  if (st.sort.load() == kSortProximity)
    FindListSetProximityColumns(list);
  else
    FindListSetColumns(list);
  ListViewSetImageList(list, 7, IDB_FIND_RESULTS);
  Results().Reset(st.limit.load(), st.sort.load());
  st.chosen = false;
  SetDlgItemTextW(dialog, IDC_RESULTS_GOTO, st.menuMode.load() ? u"Go To" : u"Select");
  EnableWindow(GetDlgItem(dialog, IDC_RESULTS_GOTO), FALSE);
  ShowWindow(GetDlgItem(dialog, IDC_RESULTS_PAUSE), SW_SHOW);
  WriteCountLine(dialog);
  EnableWindow(GetDlgItem(dialog, IDC_RESULTS_INFO), FALSE);
  // Clears what the last search left in the shared Search object and opens the contacts session.
  // The worker reads both, so it starts after this.
  SearchBegin(dialog);
  SearchStartWorker(dialog);
}

// EndDialog marks the dialog to close but does not destroy it here, so the window is still there
// for the messages the worker sends while SearchRelease waits for it.
void Finish(HWND dialog, INT_PTR result) {
  EndDialog(dialog, result);
  SearchRelease();
}

void Pause(HWND dialog) {
  FindState& st = State();
  const int s = st.searchState.load();
  // Two states mean "resume" here: kSearchPaused after a click, with the worker waiting, and
  // kSearchEnded after this button or Item Info, with the worker gone.
  if (s != kSearchPaused && s != kSearchEnded) {
    st.searchState = kSearchPaused;
    SetDlgItemTextW(dialog, IDC_RESULTS_PAUSE, u"Resume");
    Status(dialog, u"Search paused.");
    EnableWindow(GetDlgItem(dialog, IDC_RESULTS_GOTO), FALSE);
    EnableWindow(GetDlgItem(dialog, IDC_RESULTS_INFO), FALSE);
    // Replaces kSearchPaused by kSearchEnded, so the worker leaves after its current step. Where
    // that step led is kept in the intended state for Resume.
    SearchStopWorker();
    return;
  }
  // Resume. The step that was running when the pause came ends first; the
  // search then goes on from where that step left it (the next tile when a
  // query is open), not from a state the pause overwrote.
  SearchStopWorker();
  // If the last step completed the search, the state stays kSearchEnded as SearchStopWorker set
  // it, and the worker started below ends without taking a step.
  if (SearchResumeState() != kSearchEnded) st.searchState = SearchResumeState();
  SetDlgItemTextW(dialog, IDC_RESULTS_PAUSE, u"Pause");
  if (st.searchState.load() != kSearchEnded) Status(dialog, u"Search resumed.");
  SearchStartWorker(dialog);
}

// Pauses without waiting for the worker: it finishes its current step, then sleeps in its loop
// until the state changes. Pause and Info, by contrast, wait until the worker has ended.
void Click(HWND dialog, int row) {
  FindResult r{};
  if (!RowRecord(dialog, row, &r)) {
    EnableWindow(GetDlgItem(dialog, IDC_RESULTS_GOTO), FALSE);
    EnableWindow(GetDlgItem(dialog, IDC_RESULTS_INFO), FALSE);
    return;
  }
  EnableWindow(GetDlgItem(dialog, IDC_RESULTS_GOTO), PositionKnown(r.position));
  EnableWindow(GetDlgItem(dialog, IDC_RESULTS_INFO), TRUE);
  FindState& st = State();
  int expected = st.searchState.load();
  // The worker may move the state between the load and the exchange. A failed exchange reloads
  // expected, so a change from kSearchTile to kSearchClose is tried again, while kSearchEnded ends
  // the loop and is kept.
  while (expected != kSearchEnded && !st.searchState.compare_exchange_weak(expected, kSearchPaused)) {
  }
  SetDlgItemTextW(dialog, IDC_RESULTS_PAUSE, u"Resume");
  Status(dialog, u"Search paused.");
}

void GoTo(HWND dialog) {
  FindState& st = State();
  FindResult r{};
  if (!RowRecord(dialog, ListViewGetSelectedRow(List(dialog)), &r)) return;
  if (st.menuMode.load()) {
    if (PositionKnown(r.position)) {
      char16_t label[32] = {};
      // The label takes the name up to its first '|', at most 31 characters, so the zeroed last
      // element still ends it. "Home | by the lake" gives "Home " with its trailing space.
      for (int i = 0; i < 31 && r.name[i] && r.name[i] != u'|'; ++i) label[i] = r.name[i];
      MapView* view = MapViewGet();
      Int8 mag = 0;
      if (view && mapGetMag(MapGetHandle(), &mag) == 0 && mag < kGoToLevel) {
        MapViewSetLevel(view, kGoToLevel);
        mapSetMag(MapGetHandle(), kGoToLevel);
      }
      if (view) MapGotoPoint(view, r.position, label, 1);
      st.chosen = false;
    }
  } else {
    // The record goes into the shared state because Finish frees the results list.
    st.chosenResult = r;
    st.chosen = true;
  }
  // The search ends before the Find dialog closes over it.
  Finish(dialog, IDC_RESULTS_GOTO);
  if (HWND find = st.findDialog.load()) SendMessageW(find, WM_CLOSE, 0, 0);
}

void Info(HWND dialog) {
  FindState& st = State();
  FindResult r{};
  if (!RowRecord(dialog, ListViewGetSelectedRow(List(dialog)), &r)) return;
  // The worker moves the state by compare-and-exchange from the step it was in, so once paused
  // here it cannot advance the visible state.
  if (st.searchState.load() != kSearchEnded) st.searchState = kSearchPaused;
  SearchStopWorker();
  st.chosenResult = r;
  st.chosen = true;
  // The state is kSearchEnded by now, so the next press of this button takes the resume branch of
  // Pause.
  SetDlgItemTextW(dialog, IDC_RESULTS_PAUSE, u"Resume");
  Status(dialog, u"Search paused.");
  RunItemInfo(dialog, &st.chosenResult);
}

BOOL ResultsProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Waiting for the worker carries out messages on this thread, so a command or close can arrive
  // inside another handler. When DeferIfWaiting takes it, nothing more is done with it here.
  if ((msg == WM_COMMAND || msg == WM_CLOSE) && DeferIfWaiting(dialog, msg, wParam, lParam)) return TRUE;
  switch (msg) {
    case WM_INITDIALOG:
      Open(dialog);
      return TRUE;
    case WM_NOTIFY: {
      const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
      if (hdr && hdr->idFrom == IDC_RESULTS_LIST && hdr->code == NM_CLICK) {
        const int row = reinterpret_cast<const NMLISTVIEW*>(lParam)->iItem;
        // The notification's data lasts just for this call, so a deferred click carries the row
        // number itself. Row -1 survives the cast to WPARAM and back.
        if (!DeferIfWaiting(dialog, kMsgClick, static_cast<WPARAM>(row), 0)) Click(dialog, row);
      }
      return TRUE;
    }
    case kMsgClick:
      Click(dialog, static_cast<int>(wParam));
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_RESULTS_PAUSE:
          Pause(dialog);
          return TRUE;
        case IDC_RESULTS_GOTO:
          GoTo(dialog);
          return TRUE;
        case IDC_RESULTS_INFO:
          Info(dialog);
          return TRUE;
        case IDOK:
        case IDCANCEL:
          State().chosen = false;
          Finish(dialog, 1);
          return TRUE;
        default:
          return FALSE;
      }
    case WM_CLOSE:
      State().chosen = false;
      Finish(dialog, 0);
      return TRUE;
    // Done posts this message too, but sets kSearchEnded first, so that one finds nothing to do.
    case kMsgStep:
      // A step on this thread, only while no worker runs.
      if (State().searchState.load() != kSearchEnded && !SearchWorkerRunning()) SearchStep(dialog);
      return TRUE;
    case kMsgHidePause:
      ShowWindow(GetDlgItem(dialog, IDC_RESULTS_PAUSE), SW_HIDE);
      return TRUE;
    case WM_HELP:
      ShowHelpTopic(dialog, kHelpResults);
      return TRUE;
    case WM_DESTROY:
      ListViewFreeImageList(List(dialog));
      SearchRelease();
      return FALSE;
    default:
      return FALSE;
  }
}

void FillItemInfo(HWND dialog, const FindResult* r) {
  if (!r) {
    SetDlgItemTextW(dialog, IDC_INFO_NAME1, u"No Info");
    return;
  }
  // The name's parts, each separator '|' taken with the one character after
  // it; a final '|' ends the text.
  std::u16string parts[3];
  int part = 0;
  for (int i = 0; i < 256 && r->name[i]; ++i) {
    if (r->name[i] == u'|') {
      ++part;
      // There are three name fields, so a third separator drops the rest of the text.
      if (part >= 3) break;
      if (r->name[i + 1]) ++i;
      continue;
    }
    parts[part].push_back(r->name[i]);
  }
  SetDlgItemTextW(dialog, IDC_INFO_NAME1, parts[0].c_str());
  SetDlgItemTextW(dialog, IDC_INFO_NAME2, parts[1].c_str());
  SetDlgItemTextW(dialog, IDC_INFO_NAME3, parts[2].c_str());
  SetDlgItemTextW(dialog, IDC_INFO_TYPE, Widen8(FeatureClassText(r->classCode)).c_str());
  if (PositionKnown(r->position)) {
    std::u16string pos;
    FormatPosition(r->position, &pos, 12, PrefGetFormat());
    SetDlgItemTextW(dialog, IDC_INFO_POSITION, pos.c_str());
  } else {
    SetDlgItemTextW(dialog, IDC_INFO_POSITION, u"Unknown");
  }
  // Only a map result's id is a place key.
  if (r->classCode == kClassWaypoint || r->classCode == kClassContact) return;
  WChar state[256] = {}, town[256] = {}, zip[256] = {};
  if (dataGetPrimInfo(FindMap(), r->id, state, town, zip) != 0) return;
  const std::u16string s = state, t = town, z = zip;
  // "Portland", "Maine" and "04101" give "Portland, Maine 04101"; without a town the text is
  // "Maine 04101".
  const std::u16string place = t.empty() ? s + u" " + z : t + u", " + s + u" " + z;
  SetDlgItemTextW(dialog, IDC_INFO_PLACE, place.c_str());
}

BOOL ItemInfoProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG:
      DialogMakeFullScreen(dialog);
      FillItemInfo(dialog, reinterpret_cast<const FindResult*>(lParam));
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, 1);
        return TRUE;
      }
      return FALSE;
    case WM_HELP:
      ShowHelpTopic(dialog, kHelpItemInfo);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

// Returns what Finish was given: 1 for OK or Cancel, 0 for a close message, IDC_RESULTS_GOTO after
// Go To or Select.
INT_PTR RunResultsDialog(HWND owner) {
  return DialogBoxParamW(QarnHHInstance(), MAKEINTRESOURCE(IDD_FIND_RESULTS), owner, &ResultsProc, 0);
}

// Modeless: WM_INITDIALOG runs inside this call, so the search has been started by the time the
// caller has the handle.
HWND CreateResultsDialog(HWND owner) {
  return CreateDialogParamW(QarnHHInstance(), MAKEINTRESOURCE(IDD_FIND_RESULTS), owner, &ResultsProc, 0);
}

// The record is passed by pointer and may be null, which shows "No Info". The call returns when
// the dialog closes, so the record must last until then.
INT_PTR RunItemInfo(HWND owner, const FindResult* record) {
  return DialogBoxParamW(QarnHHInstance(), MAKEINTRESOURCE(IDD_ITEM_INFO), owner, &ItemInfoProc,
                         reinterpret_cast<LPARAM>(record));
}

}  // namespace qarnhh::find
