// The GPS Settings dialog (qarnhh/gpssettingsdlg.h).
#include "qarnhh/gpssettingsdlg.h"

#include <string>

#include "coords/units.h"
#include "coordsdlg/coordsdlg.h"
#include "helpers/dialogs.h"
#include "mapview/interact.h"
#include "mapview/mapview.h"
#include "prefs/prefs.h"
#include "qarnhh/gpslink.h"
#include "qarnhh/resource_ids.h"
#include "qarnhh/resources.h"
#include "qarnhh/serialprobe.h"
#include "settings/settings.h"
#include "shell/help.h"

namespace qarnhh {

// Runs the modal dialog that picks the start area, port, receiver and start position.
// GpsSettingsFill loads the controls and the working position from g_gpsSettings. State changes
// and the coordinate dialog then alter only that working copy, until OnOk writes it to the stored
// settings and back into g_gpsSettings. Both the receiver and the state list store their row
// number as the setting, so the order of these names must match the device numbers the link
// expects.
const char16_t* const kGpsReceiverNames[kGpsReceiverCount] = {
    u"Vantrel Glinder", u"Vantrel GpsPathro", u"Korlin Wayhand", u"NMEA 0183", u"NMEA 0183 (57600)",
};

namespace {

// Set by GpsSettingsFill, cleared by Close and by WM_DESTROY; non-null means the dialog is up.
HWND g_dialog = nullptr;
// The position the dialog shows and edits, and the format it shows it in.
double g_latitude = 0.0;
double g_longitude = 0.0;
std::int32_t g_format = 0;

std::u16string Widen(const char* text) {
  std::u16string out;
  // Going through unsigned char keeps a byte above 0x7F from being sign-extended: 0xE9 becomes
  // U+00E9, not U+FFE9.
  for (const char* p = text; *p; ++p) out.push_back(static_cast<char16_t>(static_cast<unsigned char>(*p)));
  return out;
}

std::u16string Number(std::int32_t n) { return Widen(std::to_string(n).c_str()); }

HWND Item(HWND dialog, int id) { return GetDlgItem(dialog, id); }

LRESULT Add(HWND combo, const char16_t* text) {
  return SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
}

void ShowPosition(HWND dialog) {
  ComboSetPosition(Item(dialog, IDC_GPSSET_COORDS), g_latitude, g_longitude, g_format);
}

// The two fixed rows are pushed in front after the areas are added, so the first area ends up on
// row 2 and a row number is the startArea value itself. OnStateChange and OnOk rely on this.
void FillStates(HWND dialog) {
  HWND combo = Item(dialog, IDC_GPSSET_STATE);
  for (const GpsStartArea& area : GpsStartAreaTable) Add(combo, Widen(area.name).c_str());
  SendMessageW(combo, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(u"Last Location"));
  SendMessageW(combo, CB_INSERTSTRING, 1, reinterpret_cast<LPARAM>(u"Map Center"));
  // A stored index outside the list (a damaged setting) shows "Map Center",
  // which is also what the link made of it at start-up.
  std::int32_t area = g_gpsSettings ? g_gpsSettings->startArea : kGpsStartAreaMapCenter;
  if (area < 0 || area >= kGpsStartAreaFirstRow + kGpsStartAreaCount) area = kGpsStartAreaMapCenter;
  SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(area), 0);
}

// Absent ports are skipped, so a row number is not a port number: with only COM1 and COM4 present,
// COM4 sits on row 1. The wanted port is therefore matched by number and its row taken from what
// Add returns. If it is absent, or there are no settings (-1), the first row is selected.
void FillPorts(HWND dialog) {
  HWND combo = Item(dialog, IDC_GPSSET_PORT);
  const std::int32_t wanted = g_gpsSettings ? g_gpsSettings->comPort : -1;
  LRESULT selected = 0;
  for (std::int32_t n = 0; n < kGpsPortCount; ++n) {
    if (!g_gpsPortPresent[n]) continue;
    char16_t line[64];
    GpsSettingsPortLine(n, line, 64);
    const LRESULT at = Add(combo, line);
    if (n == wanted) selected = at;
  }
  SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
}

void FillDevices(HWND dialog) {
  HWND combo = Item(dialog, IDC_GPSSET_DEVICE);
  for (const char16_t* name : kGpsReceiverNames) Add(combo, name);
  const std::int32_t device = g_gpsSettings ? g_gpsSettings->device : 0;
  SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(device), 0);
}

// The map view's centre, when there is a map view; otherwise the position
// stays as it was.
void TakeMapCenter() {
  if (!MapViewExists()) return;
  geoPoint centre{};
  MapViewGetCenter(MapViewGet(), &centre);
  GeoPointToDegrees(centre, &g_latitude, &g_longitude);
}

// "Last Location" without a fix falls through to the map centre. With no selection the index is
// -1, GpsStartAreaAt returns null and the position stays as it was.
void OnStateChange(HWND dialog) {
  const LRESULT index = SendDlgItemMessageW(dialog, IDC_GPSSET_STATE, CB_GETCURSEL, 0, 0);
  if (index == kGpsStartAreaLastLocation && GpsHasFix()) {
    GpsGetLatLon(g_gpsState, &g_latitude, &g_longitude);
  } else if (index == kGpsStartAreaLastLocation || index == kGpsStartAreaMapCenter) {
    TakeMapCenter();
  } else if (const GpsStartArea* area = GpsStartAreaAt(static_cast<std::int32_t>(index))) {
    g_latitude = area->latitude;
    g_longitude = area->longitude;
  } else {
    return;
  }
  ShowPosition(dialog);
}

// Leaving the coordinate dialog with anything but OK returns before the position or the control is
// touched.
void EnterPosition(HWND dialog) {
  CoordsSetInitial(g_latitude, g_longitude, g_format);
  if (DialogBoxParamW(QarnHHInstance(), MAKEINTRESOURCE(IDD_COORDS), dialog, &CoordsDialogProc, 0) != IDOK) return;
  char16_t text[30] = {};
  CoordsFormatText(text, &g_latitude, &g_longitude);
  SetDlgItemTextW(dialog, IDC_GPSSET_COORDS, text);
}

// The port number of a "Comport:" line: the digits after "COM".
std::int32_t LinePort(const char16_t* line) {
  std::int32_t n = 0;
  // Stops at the first character that is not a digit, so "COM12 Modem" gives 12. The bound on n
  // ends the loop before it can overflow: the largest result is 999999.
  for (const char16_t* p = line + 3; *p >= u'0' && *p <= u'9' && n < 100000; ++p) n = n * 10 + (*p - u'0');
  return n;
}

void Close(HWND dialog, INT_PTR result) {
  EndDialog(dialog, result);
  g_dialog = nullptr;
}

// The chosen position goes to the globals GpsConnect uses as its reference position. The setters
// must all run before SettingsSave, which writes the section once.
void OnOk(HWND dialog) {
  g_gpsChosenLatitude = g_latitude;
  g_gpsChosenLongitude = g_longitude;

  HWND ports = Item(dialog, IDC_GPSSET_PORT);
  const LRESULT port = SendMessageW(ports, CB_GETCURSEL, 0, 0);
  // With no ports found the list is empty and has no selection; the stored port is then kept.
  if (port != CB_ERR) {
    char16_t line[64] = {};
    // CB_GETLBTEXT takes no buffer size, so the length is checked first. The length leaves out the
    // terminator: 63 characters plus the null just fill the 64 of line.
    if (SendMessageW(ports, CB_GETLBTEXTLEN, static_cast<WPARAM>(port), 0) < 64) {
      SendMessageW(ports, CB_GETLBTEXT, static_cast<WPARAM>(port), reinterpret_cast<LPARAM>(line));
      SettingsSetComPort(LinePort(line));
    }
  }
  const LRESULT state = SendDlgItemMessageW(dialog, IDC_GPSSET_STATE, CB_GETCURSEL, 0, 0);
  if (state != CB_ERR) SettingsSetGpsState(static_cast<std::int32_t>(state));
  // A stored device outside the list leaves "Device:" without a selection;
  // the setting then stays as it was rather than becoming -1.
  const LRESULT device = SendDlgItemMessageW(dialog, IDC_GPSSET_DEVICE, CB_GETCURSEL, 0, 0);
  if (device != CB_ERR) SettingsSetDevice(static_cast<std::int32_t>(device));
  SettingsSave(kSectionGps);

  // The zone stays: it follows the start area only when the program starts.
  if (g_gpsSettings) {
    // GpsConnect reads device and comPort from here, so a new choice counts from the next connect;
    // a running connection is not restarted.
    g_gpsSettings->startLatitude = g_latitude;
    g_gpsSettings->startLongitude = g_longitude;
    g_gpsSettings->device = static_cast<std::uint16_t>(SettingsGetDevice());
    g_gpsSettings->comPort = static_cast<std::uint16_t>(SettingsGetComPort());
    g_gpsSettings->startArea = static_cast<std::int16_t>(SettingsGetGpsState());
  }
  Close(dialog, 1);
}

}  // namespace

// The number must directly follow "COM", since LinePort reads it back from the list text on OK.
// The capacity includes the terminator, so 64 leaves room for 63 characters and a longer
// description is cut.
void GpsSettingsPortLine(std::int32_t port, char16_t* line, std::int32_t capacity) {
  if (!line || capacity <= 0) return;
  char16_t description[kPortDescriptionChars] = {};
  std::u16string text = u"COM" + Number(port);
  if (SerialPortDescribe(port, description) && description[0]) text += u" " + std::u16string(description);
  const std::size_t n = std::min(text.size(), static_cast<std::size_t>(capacity - 1));
  text.copy(line, n);
  line[n] = 0;
}

// Each output pointer may be null; the control then shows 0.0 or the preferred format. Without
// g_gpsSettings the position is 0, 0.
std::int32_t GpsSettingsFill(HWND dialog, double* latitude, double* longitude, std::int32_t* format) {
  DialogMakeFullScreen(dialog);
  g_dialog = dialog;
  if (format) *format = PrefGetFormat();
  FillStates(dialog);
  // Has to come before FillPorts, which lists what the table marks as present. The probe opens
  // every port, so while there is a fix the table of the last probe is used instead.
  if (!GpsHasFix()) SerialPortsProbe(g_gpsPortPresent);
  FillPorts(dialog);
  FillDevices(dialog);
  if (latitude) *latitude = g_gpsSettings ? g_gpsSettings->startLatitude : 0.0;
  if (longitude) *longitude = g_gpsSettings ? g_gpsSettings->startLongitude : 0.0;
  ComboSetPosition(Item(dialog, IDC_GPSSET_COORDS), latitude ? *latitude : 0.0, longitude ? *longitude : 0.0,
                   format ? *format : PrefGetFormat());
  return 1;
}

BOOL GpsSettingsDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG:
      GpsSettingsFill(dialog, &g_latitude, &g_longitude, &g_format);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK:
          OnOk(dialog);
          return TRUE;
        case IDCANCEL:
          // Nothing is written on Cancel; the edited position is dropped, as the next
          // WM_INITDIALOG loads it again from the settings.
          Close(dialog, 2);
          return TRUE;
        case IDC_GPSSET_COORDS:
          EnterPosition(dialog);
          return TRUE;
        case IDC_GPSSET_STATE:
          // The combo box sends other notifications here too, such as opening its list; only a
          // changed selection may replace the position.
          if (HIWORD(wParam) != CBN_SELCHANGE) return FALSE;
          OnStateChange(dialog);
          return TRUE;
        default:
          return FALSE;
      }
    case WM_HELP:
      ShowHelpTopic(dialog, kGpsSettingsHelpTopic);
      return TRUE;
    case WM_DESTROY:
      // Covers a dialog destroyed without passing through Close. The comparison keeps the handle
      // of another instance from being cleared.
      if (g_dialog == dialog) g_dialog = nullptr;
      return FALSE;
    default:
      return FALSE;
  }
}

INT_PTR GpsSettingsDialogRun(HWND owner) {
  return DialogBoxParamW(QarnHHInstance(), MAKEINTRESOURCE(IDD_GPS_SETTINGS), owner, &GpsSettingsDialogProc, 0);
}

// The link's tick asks for this: while a dialog is open it neither shows guidance lines nor makes
// the map follow the fix.
HWND GpsSettingsDialogWindow() { return g_dialog; }

}  // namespace qarnhh
