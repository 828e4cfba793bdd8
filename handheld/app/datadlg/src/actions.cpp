// The Data dialog's commands on the selected item, the questions they ask
// and the file picker.
#include <string>

#include "datadlg/datadlg.h"
#include "gpsdlg/logging.h"
#include "helpers/paths.h"
#include "internal.h"
#include "managemaps/managemaps.h"
#include "map/dm.h"
#include "mapview/mapview.h"
#include "mapview/marks.h"
#include "mapview/interact.h"
#include "platform/filedlg.h"
#include "qarnhh/msgpanel.h"
#include "qarnhh/resource_ids.h"
#include "routes/directions.h"
#include "routes/routemap.h"
#include "routes/tracking.h"
#include "settings/settings.h"
#include "waypoint/dialog.h"
#include "waypoint/waypoint.h"

namespace qarnhh {
namespace {

// Carries out the Data dialog's commands on the selected catalogue item and asks the questions
// that go with them. A command takes a copy of the selection first, so the old path stays at hand
// after the catalogue has changed. It then brings the map, the active route or log in the
// settings, the tracking session and the catalogue into step, and finally has the list and buttons
// rebuilt. Questions about tracking come before the change they guard, so a No leaves the item as
// it was. Go To alone closes the dialog, with the result defined here.
constexpr int kGoToResult = 1030;

// The texts a kind needs for its file dialogs. Renaming and opening have patterns of their own
// because a route may be opened from .rte or .pdb but is renamed as .rte only.
struct KindFiles {
  const char16_t* renameTitle;
  const char16_t* renameDescription;
  const char16_t* renamePattern;
  const char16_t* extension;
  const char16_t* openDescription;
  const char16_t* openPattern;
};

// Rows stand in the order of the kind constants and are indexed without a range check, so kind
// must already lie between kKindMaps and kKindLogs.
const KindFiles& FilesOf(int kind) {
  static const KindFiles kFiles[] = {
      {u"Rename Map", u"Maps(*.pdb)", u"*.pdb", u"pdb", u"Maps(*.pdb)", u"*.pdb"},
      {u"Rename Route", u"Routes(*.rte)", u"*.rte", u"rte", u"Routes(*.rte;*.pdb)", u"*.rte;*.pdb"},
      {u"Rename Wpt", u"Wpts(*.wpt)", u"*.wpt", u"wpt", u"Wpt files(*.wpt)", u"*.wpt"},
      {u"Rename GPS Log", u"GPS Log file(*.gpl)", u"*.gpl", u"gpl", u"GPS Log file(*.gpl)", u"*.gpl"},
  };
  return kFiles[kind];
}

// A file dialog's filter: pairs of description and patterns, each text
// ended by a zero, the whole by an empty text (the string's own zero).
std::u16string Filter(const char16_t* description, const char16_t* pattern, bool allFiles) {
  std::u16string f = description;
  // Appending a literal stops at its zero, so every separator has to be pushed by itself.
  f.push_back(0);
  f += pattern;
  f.push_back(0);
  if (allFiles) {
    f += u"All Files";
    f.push_back(0);
    f += u"*.*";
    f.push_back(0);
  }
  return f;
}

bool SameFileName(const std::u16string& a, const char16_t* b) { return PathFileNamesEqual(a.c_str(), b); }

// The extension with its dot, exactly as written.
std::u16string DotExtension(const std::u16string& path) {
  const std::size_t slash = path.rfind(u'\\');
  const std::size_t dot = path.rfind(u'.');
  // A dot before the last backslash belongs to a folder: "\Trips.old\home" has no extension, while
  // "\Trips\a.b.rte" gives ".rte".
  if (dot == std::u16string::npos || (slash != std::u16string::npos && dot < slash)) return {};
  return path.substr(dot);
}

bool ValidPick(int kind, const std::u16string& path) {
  const std::u16string ext = DotExtension(path);
  switch (kind) {
    case kKindMaps:
      return ext == u".pdb";
    case kKindRoutes:
      return (ext == u".rte" || ext == u".PDB" || ext == u".RTE") && path.find(u"-Map") == std::u16string::npos;
    case kKindWaypoints:
      return ext == u".wpt";
    case kKindLogs:
      return ext == u".gpl";
    default:
      return false;
  }
}

// Before a route is opened: tracking against another route file ends, if
// the user agrees. False when the user says No.
bool TrackingCheck(HWND owner, const std::u16string& path) {
  // No question is needed when nothing is tracked or when the session already follows this very
  // file.
  if (!TrackingGetState() || TrackingIsActiveFor(path.c_str())) return true;
  if (!ConfirmDataAction(owner, kConfirmOpen, kKindRoutes, path.c_str())) return false;
  TrackingStop();
  TrackingClear();
  return true;
}

bool OpenRoute(HWND owner, const std::u16string& path, bool centre) {
  if (!TrackingCheck(owner, path)) return true;  // cancelled, nothing to report
  // The line of another route is taken off the map before the new one is opened; reopening the
  // active route keeps its line.
  if (!SameFileName(path, SettingsGetActiveItin())) MapDeleteRouteLine();
  return RouteOpenAndShow(path.c_str(), centre);
}

bool OpenLog(const std::u16string& path, bool centre) {
  if (!SameFileName(path, SettingsGetActiveTrack())) MapDeleteTrackLine();
  return LogOpenAndShow(path.c_str(), centre);
}

void Panel(const char16_t* first, const std::u16string& second) {
  MsgPanelShow(first, second.c_str(), kMsgPanelOpen);
}

// Ends tracking against the route when the user agrees; false for No.
bool EndTrackingOf(HWND dialog, const std::u16string& path) {
  // A session against some other route is none of this item's business and goes on.
  if (!TrackingIsActiveFor(path.c_str())) return true;
  if (!ConfirmDataAction(dialog, kConfirmRemove, kKindRoutes, path.c_str())) return false;
  TrackingStop();
  TrackingClear();
  return true;
}

// The order matters: filling deletes the rows and their highlight, so the selection is restored
// afterwards, and the buttons are set last.
void Renew(HWND dialog, int kind) {
  datadlg::FillList(dialog, kind);
  datadlg::SelectRemembered(dialog, kind);
  datadlg::UpdateButtons(dialog, kind);
}

std::u16string FolderOf(const std::u16string& path) {
  char16_t folder[kPathChars] = {};
  PathGetFolder(path.c_str(), folder);
  return folder;
}

}  // namespace

bool ConfirmDataAction(HWND owner, int action, int kind, const char16_t* name) {
  // A null name becomes an empty text, so the messages below can be put together without a check.
  const std::u16string path = name ? name : u"";
  std::u16string text;
  if (action == kConfirmOpen && kind == kKindRoutes) {
    text = u"Opening a new route file will end tracking session.  Continue?";
  } else if (action == kConfirmDelete && kind == kKindMaps) {
    text = u"Delete map file \n" + path;
  } else if (action == kConfirmDelete && kind == kKindRoutes) {
    text = u"Delete route file \n" + path;
  } else if (action == kConfirmDelete && kind == kKindWaypoints) {
    text = u"Delete wpt file \n" + path;
  } else if (action == kConfirmDelete && kind == kKindLogs) {
    text = u"Delete GPS Log file\n" + path;
  } else if (action == kConfirmRemove && kind == kKindRoutes) {
    text = u"Removing route \n " + path + u" \n will end tracking session.  Continue?";
  } else {
    return true;
  }
  // Anything but IDYES counts as No, including the 0 that MessageBoxW returns when the box cannot
  // be shown.
  return MessageBoxW(owner, text.c_str(), u"Confirm Continue", MB_YESNO | MB_ICONQUESTION) == IDYES;
}

int DataOpenFilePicker(int kind, char16_t* path, const char16_t* folder) {
  // Checked first because kind indexes two tables below, FilesOf's and kTexts.
  if (!path || kind < kKindMaps || kind > kKindLogs) return 0;
  // Must begin with a zero: the dialog takes whatever stands here as the file name to offer.
  char16_t chosen[kPathChars] = {};
  const KindFiles& files = FilesOf(kind);
  // A named local, since ofn holds only a pointer into it and the dialog reads it during the call.
  const std::u16string filter = Filter(files.openDescription, files.openPattern, true);
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof(ofn);
  ofn.hwndOwner = MapViewMainWindow();
  ofn.lpstrFilter = filter.c_str();
  ofn.lpstrFile = chosen;
  ofn.nMaxFile = kPathChars;
  ofn.lpstrInitialDir = folder;
  ofn.lpstrTitle = u"Open";
  ofn.Flags = 0x80000;
  if (!GetOpenFileNameW(&ofn)) return 0;
  // The "All Files" filter lets the user choose anything, so the extension is checked after the
  // choice.
  if (!ValidPick(kind, chosen)) {
    static const char16_t* const kTexts[] = {
        u"Selected file is not a valid map.", u"Selected file is not a valid route file.",
        u"Selected file is not a valid waypoint file.", u"Selected file is not a valid GPS log file."};
    MessageBoxW(MapViewMainWindow(), kTexts[kind], u"I/O Error", MB_OK | MB_ICONSTOP);
    return 0;
  }
  const std::u16string picked = chosen;
  // copy writes no zero itself but returns the number of characters written, which is where the
  // zero goes. A path of 12 characters gets it at index 12. On the paths that return 0 the
  // caller's buffer is left untouched.
  path[picked.copy(path, kPathChars - 1)] = 0;
  return 1;
}

void DataGoToRoute(HWND owner) {
  char16_t selected[kCatalogNameChars] = {};
  // A negative position means that nothing is selected.
  if (CatalogGetSelection(kKindRoutes, selected) < 0) return;
  const std::u16string path = selected;
  // OpenRoute also returns true when the user declines to end tracking, so the panel appears for
  // real failures only.
  if (!OpenRoute(owner, path, true)) Panel(u"Unable to open route file", datadlg::BaseName(path.c_str()));
}

namespace datadlg {

void GoTo(HWND dialog, int kind) {
  const Selected s = SelectionOf(kind);
  switch (kind) {
    case kKindMaps:
      if (MapView* view = MapViewGet()) {
        MapViewSetDataSource(view, CatalogItemSourceRef(kind, static_cast<std::uint16_t>(s.position)));
        MapViewRedraw(view);
      }
      break;
    case kKindRoutes:
      DataGoToRoute(dialog);
      break;
    case kKindWaypoints: {
      geoPoint at{};
      // MapGotoPoint runs only once the position has been read; either failure leads to the same
      // panel.
      if (!WaypointFileGetPosition(s.path.c_str(), &at) || !MapGotoPoint(MapViewGet(), at, u"GOTO_MARK", 1))
        Panel(u"Unable to display Wpt", s.path);
      break;
    }
    case kKindLogs:
      if (!OpenLog(s.path, true)) Panel(u"Unable to open log file", s.path);
      break;
    default:
      break;
  }
  // Reached whatever the outcome above, so the dialog also closes after a failure or a No, and the
  // panel is left over the map.
  EndDialog(dialog, kGoToResult);
}

void Show(HWND dialog, int kind) {
  const Selected s = SelectionOf(kind);
  if (kind == kKindRoutes) {
    // Show passes false for centre, where Go To passes true: the line appears without the map
    // being moved to it.
    if (!OpenRoute(dialog, s.path, false)) Panel(u"Unable to open route file", BaseName(s.path.c_str()));
  } else if (kind == kKindLogs) {
    if (!OpenLog(s.path, false)) Panel(u"Unable to open log file", BaseName(s.path.c_str()));
  } else {
    return;
  }
  // Making a file active changes its row's image and swaps Show for Hide, so both are worked out
  // again.
  Renew(dialog, kind);
}

void Hide(HWND dialog, int kind) {
  const Selected s = SelectionOf(kind);
  bool changed = false;
  // Only the file that is active now can be hidden; for any other nothing changes and the list is
  // not refilled.
  if (kind == kKindRoutes && SameFileName(s.path, SettingsGetActiveItin())) {
    // Asked before the setting and the line are touched, so a No leaves the route shown and
    // tracked.
    if (!EndTrackingOf(dialog, s.path)) return;
    SettingsSetActiveItin(nullptr);
    MapDeleteRouteLine();
    changed = true;
  } else if (kind == kKindLogs && SameFileName(s.path, SettingsGetActiveTrack())) {
    MapDeleteTrackLine();
    SettingsSetActiveTrack(nullptr);
    changed = true;
  }
  if (changed) Renew(dialog, kind);
}

void Details(HWND dialog, int kind) {
  const Selected s = SelectionOf(kind);
  switch (kind) {
    case kKindLogs: {
      // Keeps the actions from being pressed again while the log is read; UpdateButtons below
      // brings back those that suit the selection.
      DisableActions(dialog);
      HWND loading = GetDlgItem(dialog, IDC_DATA_LOADING);
      ShowWindow(loading, SW_SHOW);
      // Paints what is pending at once instead of waiting for the message queue, which the next
      // call keeps busy.
      UpdateWindow(dialog);
      GpsLogInfoDialogRun(dialog, s.path.c_str());
      ShowWindow(loading, SW_HIDE);
      UpdateButtons(dialog, kind);
      break;
    }
    case kKindWaypoints:
      WaypointOpenFile(dialog, s.path.c_str());
      // The waypoint's stored name is the second column, so an edit shows only after the rows are
      // built anew.
      FillList(dialog, kind);
      SelectRemembered(dialog, kind);
      break;
    case kKindRoutes:
      if (TrackingCheck(dialog, s.path)) OpenDirectionsDialog(dialog, s.path.c_str());
      break;
    default:
      break;
  }
}

void Delete(HWND dialog, int kind) {
  const Selected s = SelectionOf(kind);
  // With no item there is nothing to ask about, so the question is skipped as well.
  if (!s.any || !ConfirmDataAction(dialog, kConfirmDelete, kind, s.path.c_str())) return;
  bool done = false;
  switch (kind) {
    case kKindMaps:
      // The view gives up the map before the catalogue removes it, so that it does not go on using
      // a source that is gone.
      MapViewDropSource(s.info.ref);
      done = CatalogRemoveDb(kind, s.info.ref, true);
      break;
    case kKindRoutes:
      // A tracked route brings a second question after the first Yes. A No here calls off the
      // whole deletion, with nothing changed yet.
      if (!EndTrackingOf(dialog, s.path)) return;
      if (SameFileName(s.path, SettingsGetActiveItin())) {
        MapDeleteRouteLine();
        SettingsSetActiveItin(nullptr);
      }
      done = CatalogRemoveDb(kind, s.info.ref, true);
      break;
    case kKindWaypoints: {
      // A file whose id cannot be read is still deleted; only its map mark,
      // which the id names, is left alone.
      std::uint32_t id = 0;
      // Read before the removal, as the id is stored in the file itself.
      const bool known = WaypointFileGetId(s.path.c_str(), &id) != 0;
      done = CatalogRemoveFile(kind, s.info, true);
      if (done && known) MapDeleteMarkById(id);
      break;
    }
    case kKindLogs:
      if (SameFileName(s.path, SettingsGetActiveTrack())) {
        MapDeleteTrackLine();
        SettingsSetActiveTrack(nullptr);
      }
      done = CatalogRemoveFile(kind, s.info, true);
      break;
    default:
      break;
  }
  if (!done) return;
  // The old position would now point at the following item. Clearing it makes Renew highlight no
  // row and disable the actions.
  CatalogSelect(kind, -1);
  Renew(dialog, kind);
}

void Rename(HWND dialog, int kind) {
  MapView* view = MapViewGet();
  if (!view) return;
  const Selected s = SelectionOf(kind);
  if (!s.any) return;
  // The view lets go of the map before its file is renamed; cancelling the dialog loads it again
  // under the old path.
  if (kind == kKindMaps) MapViewDropSource(s.info.ref);
  const KindFiles& files = FilesOf(kind);
  const std::u16string filter = Filter(files.renameDescription, files.renamePattern, false);
  char16_t file[kPathChars] = {};
  s.path.copy(file, kPathChars - 1);  // the rest stays zero
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof(ofn);
  ofn.hwndOwner = MapViewMainWindow();
  ofn.lpstrFilter = filter.c_str();
  ofn.lpstrFile = file;
  ofn.nMaxFile = kPathChars;
  ofn.lpstrTitle = files.renameTitle;
  // Added by the dialog when the user types no extension: "home" for a route becomes "home.rte".
  ofn.lpstrDefExt = files.extension;
  ofn.Flags = 0x800102;
  if (!GetSaveFileNameW(&ofn)) {
    if (kind == kKindMaps) MapViewLoadSource(view, s.info.ref, s.path.c_str());
    return;
  }
  const std::u16string renamed = file;
  // The new name may sort the item elsewhere, so the remembered position could come to mean a
  // different one.
  CatalogSelect(kind, -1);
  if (kind == kKindMaps || kind == kKindRoutes) DmSuppSetActivePath(FolderOf(renamed).c_str());
  const bool refreshed = CatalogRefresh(kind, s.info, renamed.c_str());
  switch (kind) {
    case kKindLogs:
      // s.path is still the old name, which is what the settings hold until the last line of this
      // block. The track is drawn again from the renamed file before the setting follows.
      if (refreshed && SameFileName(s.path, SettingsGetActiveTrack())) {
        MapDeleteTrackLine();
        TrackShowFromFile(renamed.c_str());
        SettingsSetActiveTrack(renamed.c_str());
      }
      break;
    case kKindMaps: {
      // The renamed map, found by its new name: the new name may sort it
      // elsewhere in the catalogue.
      DataSourceDBRef ref{};
      if (refreshed && CatalogFindDbByName(kind, renamed.c_str(), 0, &ref)) MapViewLoadSource(view, ref, renamed.c_str());
      if (SameFileName(s.path, SettingsGetActiveMap())) SettingsSetActiveMap(renamed.c_str());
      break;
    }
    case kKindRoutes:
      if (refreshed && SameFileName(s.path, SettingsGetActiveItin())) {
        MapDeleteRouteLine();
        RouteShowFromPackage(renamed.c_str());
        SettingsSetActiveItin(renamed.c_str());
      }
      TrackingSetFile(PathGetFileName(renamed.c_str()));
      break;
    default:
      break;
  }
  FillList(dialog, kind);
  // No row is selected after a rename, so the buttons are disabled until the user taps one.
  CatalogSelect(kind, -1);
  UpdateButtons(dialog, kind);
}

void FindFileOrDirectories(HWND dialog, int kind) {
  if (kind == kKindMaps) {
    ManageMapsDialogRun(dialog);
  } else {
    char16_t path[kPathChars] = {};
    // A cancelled or refused choice has changed nothing, so the list is left as it stands.
    if (!DataOpenFilePicker(kind, path, kMyDocuments)) return;
    CatalogAddAndLoad(kind, path);
  }
  FillList(dialog, kind);
  SelectRemembered(dialog, kind);
  UpdateButtons(dialog, kind);
}

}  // namespace datadlg
}  // namespace qarnhh
