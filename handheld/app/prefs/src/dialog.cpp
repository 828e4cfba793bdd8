/*
 * Fills the five lists of the Preferences dialog from the current values and, on OK, writes the
 * choices back. Opening reads the live preferences and the map view's flags. Closing passes each
 * choice to the settings, the view or the live record as needed, and then saves the section. The
 * view is reached through a replaceable table of calls.
 */
#include "mapview/mapview.h"
#include "prefs/prefs.h"
#include "prefs/view_calls.h"
#include "helpers/dialogs.h"
#include "shell/help.h"
#include "qarnhh/resource_ids.h"
#include "settings/settings.h"

namespace qarnhh {

void PrefsSetLive(std::int16_t format, std::int16_t font, std::int16_t orientation, std::int16_t voice);

namespace {

constexpr int kHelpTopic = 13;

// The order of the items matters, because callers use the index in the list as the value or map it
// to one. Redrawing is off while items are added, so the list is painted once.
void Fill(HWND dialog, int id, std::initializer_list<const char16_t*> items, int selected) {
  HWND list = GetDlgItem(dialog, id);
  SendMessageW(list, WM_SETREDRAW, FALSE, 0);
  for (const char16_t* item : items) SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
  SendMessageW(list, WM_SETREDRAW, TRUE, 0);
  SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
}

int Selected(HWND dialog, int id) {
  return static_cast<int>(SendDlgItemMessageW(dialog, id, CB_GETCURSEL, 0, 0));
}

void Open(HWND dialog) {
  DialogMakeFullScreen(dialog);
  const PrefsViewCalls& view = PrefsView();
  // Bit 0 of the flags means displayed. Without a view the list shows "Displayed".
  const bool hidden = view.exists() && (view.getFlags() & 1) == 0;
  Fill(dialog, IDC_PREFS_POI, {u"Displayed", u"Hidden"}, hidden ? 1 : 0);
  Fill(dialog, IDC_PREFS_FONT, {u"Standard", u"Small"}, PrefGetFont());
  Fill(dialog, IDC_PREFS_ORIENTATION,
       {u"GPS", u"North", u"NorthEast", u"East", u"SouthEast", u"South", u"SouthWest", u"West", u"NorthWest"},
       PrefGetOrientation());
  Fill(dialog, IDC_PREFS_FORMAT, {u"Lat/Lon", u"UTM/UPS"}, PrefGetFormat() == kPrefFormatUtm ? 1 : 0);
  Fill(dialog, IDC_PREFS_VOICE, {u"Male", u"Female", u"Off"}, PrefGetVoice());
  ShowWindow(GetDlgItem(dialog, IDC_PREFS_VOICE), SW_SHOW);
  ShowWindow(GetDlgItem(dialog, IDC_PREFS_VOICE_LABEL), SW_SHOW);
}

void Apply(HWND dialog) {
  const PrefsViewCalls& view = PrefsView();
  if (!view.exists()) return;
  std::uint16_t flags = view.getFlags();
  // Only bit 0 changes: flags of 6 become 7 for "Displayed", and 7 becomes 6 for "Hidden".
  flags = Selected(dialog, IDC_PREFS_POI) == 0 ? static_cast<std::uint16_t>(flags | 1)
                                               : static_cast<std::uint16_t>(flags & ~1);
  view.setFlags(flags);
  SettingsSetFilters(flags);
  const std::int16_t font = Selected(dialog, IDC_PREFS_FONT) == 1 ? 1 : 0;
  view.setFont(font);
  SettingsSetFont(font);
  // Stored as the list index, so "NorthEast" is 2. Reordering the items would change the meaning
  // of saved settings.
  const auto orientation = static_cast<std::int16_t>(Selected(dialog, IDC_PREFS_ORIENTATION));
  SettingsSetOrientation(orientation);
  const std::int16_t format = Selected(dialog, IDC_PREFS_FORMAT) == 0 ? kPrefFormatLatLon : kPrefFormatUtm;
  SettingsSetFormat(format);
  const auto voice = static_cast<std::int16_t>(Selected(dialog, IDC_PREFS_VOICE));
  SettingsSetVoice(voice);
  PrefsSetLive(format, font, orientation, voice);
  // Saving comes last, once all the setters have run, so that the section is written with the new
  // values.
  SettingsSave(kSectionPrefs);
}

}  // namespace

PrefsViewCalls PrefsRealView() {
  return {&MapViewExists, &MapViewGetDisplayFlags, &MapViewSetDisplayFlags, &MapViewSetFont};
}

PrefsViewCalls& PrefsView() {
  // Filled on first use and returned by reference, so a replacement stays in force until it is put
  // back.
  static PrefsViewCalls calls = PrefsRealView();
  return calls;
}

BOOL PreferencesDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG:
      Open(dialog);
      return TRUE;
    case WM_COMMAND:
      // No Cancel: the navigation bar's "ok" is IDOK, and closing applies.
      if (LOWORD(wParam) != IDOK) return FALSE;
      Apply(dialog);
      EndDialog(dialog, 1);
      return TRUE;
    case WM_HELP:
      ShowHelpTopic(dialog, kHelpTopic);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace qarnhh
