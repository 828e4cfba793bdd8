// GPS Device Setup: the host's devices that can exchange data, the ports
// that have names (COM 1 to COM 6) among those present, and the settings of
// the chosen device.
#include "wizard/gps_device_setup.h"

#include <climits>
#include <cstring>
#include <string>

#include "export/util/comports.h"
#include "wizard/gps_resources.h"
#include "wizard/helpers.h"
#include "wizard/resources.h"
#include "wizard/transfer_wizard.h"

namespace wizard {
namespace {

// Baud rate, data bits, parity and stop bits, shown for a chosen device that has no record.
constexpr char kDefaultSettings[] = "9600,8,N,1";
constexpr char kDefaultWaypoints[] = "20";
// Indexed by port number, so entry 0 is only filler. kLastNamedPort has to stay the last index of
// this table, because it guards the lookup in OnInitDialog().
constexpr int kPortNames[] = {0, IDS_COM1, IDS_COM2, IDS_COM3, IDS_COM4, IDS_COM5, IDS_COM6};
constexpr int kLastNamedPort = 6;

std::string ControlText(HWND dialog, int id) {
  HWND control = GetDlgItem(dialog, id);
  const int length = control ? GetWindowTextLengthA(control) : 0;
  // One character more than the length, for the terminator. The reported length may exceed the
  // real one, so the text is cut at its terminator afterwards. A missing control gives an empty
  // string.
  std::string text(static_cast<std::size_t>(length > 0 ? length : 0) + 1, '\0');
  if (control) GetWindowTextA(control, text.data(), static_cast<int>(text.size()));
  text.resize(std::strlen(text.c_str()));
  return text;
}

// The number the text's leading digits give (0 without any), held to the
// 32-bit range rather than wrapping into a negative count.
int LeadingNumber(const std::string& text) {
  // Wider than the result so that a step cannot overflow before the check: the value is at most
  // INT_MAX when it is multiplied by ten. "20 pts" gives 20, "-5" gives 0, and "9999999999" stops
  // at its tenth digit with INT_MAX.
  long long value = 0;
  for (char ch : text) {
    if (ch < '0' || ch > '9') break;
    value = value * 10 + (ch - '0');
    if (value > INT_MAX) return INT_MAX;
  }
  return static_cast<int>(value);
}

// The description as the host writes it, with each two-character "\r\n"
// made a line break.
std::string WithLineBreaks(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Looks for four characters, backslash, r, backslash, n, not for a real line break. Near the
    // end of the text compare() sees fewer characters and simply does not match.
    if (text.compare(i, 4, "\\r\\n") == 0) {
      out += "\r\n";
      // Three here and one from the loop skip all four characters.
      i += 3;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace

std::vector<int> ProbeComPorts() {
  std::vector<int> ports;
  EnumerateComPorts(ports);
  return ports;
}

GpsDeviceSetupDialog::GpsDeviceSetupDialog(IUnknown* host, TransferWizard& wizard)
    : ColouredDialog(host), wizard_(wizard) {
  SetKeyTable({{IDC_GPS_DEVICE, true, kKeyPlain},
               {IDC_GPS_PORT, true, kKeyPlain},
               {IDC_GPS_SETTINGS, true, kKeyPlain},
               {IDC_GPS_WAYPOINTS, true, kKeyPlain},
               {IDOK_GPS, true, kKeyPlain},
               {IDCANCEL_GPS, true, kKeyPlain}});
}

// Hands `this` to Proc() through the dialog's creation parameter. The result is 1 after OK and 0
// after Cancel.
int GpsDeviceSetupDialog::RunModal(HWND owner) {
  return static_cast<int>(DialogBoxParamA(GpsResources().instance(), MAKEINTRESOURCEA(IDD_GPS_SETUP), owner,
                                          &GpsDeviceSetupDialog::Proc, reinterpret_cast<LPARAM>(this)));
}

void GpsDeviceSetupDialog::OnInitDialog() {
  CentreOnDesktop(hwnd());
  HWND devices = GetDlgItem(hwnd(), IDC_GPS_DEVICE);
  wizard_.FillGpsDevices(devices);
  const int items = static_cast<int>(SendMessageA(devices, CB_GETCOUNT, 0, 0));
  // The device to start with is the wizard's own, else the host's, else the first one found
  // connected on ports 1 to 3. The value -1 means none so far, and it also ends the search as soon
  // as a port gives a device.
  int device = wizard_.currentDevice();
  if (device == -1) device = wizard_.HostCurrentDevice();
  for (int port = 1; port <= 3 && device == -1; ++port)
    if (const GpsDeviceRecord* connection = wizard_.FindConnection(port)) device = connection->id;
  if (items == 0) {
    device = -1;
  } else if (const GpsDeviceRecord* record = device == -1 ? nullptr : wizard_.FindRecord(device);
             !record || record->flags == 0) {
    // Without a device, or with one that has no record or whose flags are 0, the first item of the
    // list is taken.
    device = static_cast<int>(SendMessageA(devices, CB_GETITEMDATA, 0, 0));
  }
  ListSelectData(devices, device);

  HWND ports = GetDlgItem(hwnd(), IDC_GPS_PORT);
  // Ports above 6 have no name to show and are left out. If no other port exists the list stays
  // empty, and UpdateOk() keeps OK disabled.
  for (int port : ProbeComPorts())
    if (port >= 1 && port <= kLastNamedPort) ListAddString(ports, kPortNames[port], port);
  // Comes last because it selects a port in the list filled just above.
  ShowDevice(device);
}

// Shows the port, settings, waypoint count and help text of a device. An id of -1 clears the first
// three and shows the general help.
void GpsDeviceSetupDialog::ShowDevice(int id) {
  const GpsDeviceRecord* record = id == -1 ? nullptr : wizard_.FindRecord(id);
  HWND ports = GetDlgItem(hwnd(), IDC_GPS_PORT);
  // Cleared first, so that nothing stays selected from the previous device when neither its port
  // nor port 1 is listed.
  SendMessageA(ports, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  if (id != -1) {
    // A stored port of 0 counts as not set and becomes 1. A record with port 5 on a machine that
    // lists only COM 1 and COM 3 falls back to COM 1.
    const int port = record && record->port != 0 ? record->port : 1;
    if (ListSelectData(ports, port) < 0) ListSelectData(ports, 1);
  }
  std::string settings;
  if (id != -1) settings = record ? record->settings : kDefaultSettings;
  SetDlgItemTextA(hwnd(), IDC_GPS_SETTINGS, settings.c_str());
  if (id == -1) {
    SetDlgItemTextA(hwnd(), IDC_GPS_WAYPOINTS, "");
  } else if (!record || !(record->flags & kSendsRoutePoints)) {
    // The field is disabled but still filled, since UpdateOk() demands a waypoint count and OnOk()
    // reads one for every device.
    SetDlgItemTextA(hwnd(), IDC_GPS_WAYPOINTS, kDefaultWaypoints);
    EnableControl(hwnd(), IDC_GPS_WAYPOINTS, false);
  } else {
    SetDlgItemTextA(hwnd(), IDC_GPS_WAYPOINTS, std::to_string(record->waypointsPerRoute).c_str());
    EnableControl(hwnd(), IDC_GPS_WAYPOINTS, true);
  }
  if (record && !record->description.empty())
    SetDlgItemTextA(hwnd(), IDC_GPS_HELP, WithLineBreaks(record->description).c_str());
  else
    SetControlText(hwnd(), IDC_GPS_HELP, IDS_GPS_SETUP_HELP);
  // Selecting a list item from code sends no CBN_SELCHANGE, so the button is brought up to date
  // here.
  UpdateOk();
}

// A port with a known connection brings its device and settings along. For any other port the
// device and settings on screen stay.
void GpsDeviceSetupDialog::OnPortChosen() {
  int port = 0;
  if (ListSelection(GetDlgItem(hwnd(), IDC_GPS_PORT), &port) >= 0) {
    if (const GpsDeviceRecord* connection = wizard_.FindConnection(port)) {
      ListSelectData(GetDlgItem(hwnd(), IDC_GPS_DEVICE), connection->id);
      SetDlgItemTextA(hwnd(), IDC_GPS_SETTINGS, connection->settings.c_str());
    }
  }
  UpdateOk();
}

void GpsDeviceSetupDialog::UpdateOk() {
  HWND devices = GetDlgItem(hwnd(), IDC_GPS_DEVICE);
  HWND ports = GetDlgItem(hwnd(), IDC_GPS_PORT);
  // OK needs a device and a port to choose from, a selected port, and text in both fields.
  const bool ready = SendMessageA(devices, CB_GETCOUNT, 0, 0) > 0 && SendMessageA(ports, CB_GETCOUNT, 0, 0) > 0 &&
                     ListSelection(ports) >= 0 && !ControlText(hwnd(), IDC_GPS_SETTINGS).empty() &&
                     !ControlText(hwnd(), IDC_GPS_WAYPOINTS).empty();
  EnableControl(hwnd(), IDOK_GPS, ready);
}

void GpsDeviceSetupDialog::OnOk() {
  // The button's state carries the result of UpdateOk(), so the conditions are not tested a second
  // time.
  if (!ControlEnabled(hwnd(), IDOK_GPS)) return;
  int device = -1, port = 0;
  ListSelection(GetDlgItem(hwnd(), IDC_GPS_DEVICE), &device);
  ListSelection(GetDlgItem(hwnd(), IDC_GPS_PORT), &port);
  const std::string settings = ControlText(hwnd(), IDC_GPS_SETTINGS);
  // Everything is read from the controls and stored while the dialog still exists. Cancel never
  // comes here, so it changes nothing in the wizard.
  wizard_.StoreDeviceSettings(device, port, settings.c_str(), LeadingNumber(ControlText(hwnd(), IDC_GPS_WAYPOINTS)));
  EndDialog(hwnd(), 1);
}

INT_PTR GpsDeviceSetupDialog::Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_INITDIALOG) {
    auto* self = reinterpret_cast<GpsDeviceSetupDialog*>(lParam);
    // Stored before OnInitDialog() runs: filling the edit fields sends EN_CHANGE back into this
    // procedure, which needs the pointer to find the object.
    SetWindowLongW(hwnd, DWL_USER, reinterpret_cast<LONG_PTR>(self));
    self->Attach(hwnd);
    self->OnInitDialog();
    return TRUE;
  }
  auto* self = reinterpret_cast<GpsDeviceSetupDialog*>(GetWindowLongW(hwnd, DWL_USER));
  // Some messages arrive before WM_INITDIALOG, when no object is attached yet.
  if (!self) return FALSE;
  INT_PTR result = 0;
  // The shared handling goes first; what it takes never reaches the switch.
  if (self->HandleCommon(msg, wParam, lParam, &result)) return result;
  if (msg != WM_COMMAND) return FALSE;
  switch (LOWORD(wParam)) {
    case IDC_GPS_DEVICE:
      if (HIWORD(wParam) == CBN_SELCHANGE) {
        int device = -1;
        ListSelection(GetDlgItem(hwnd, IDC_GPS_DEVICE), &device);
        self->ShowDevice(device);
      }
      return TRUE;
    case IDC_GPS_PORT:
      if (HIWORD(wParam) == CBN_SELCHANGE) self->OnPortChosen();
      return TRUE;
    case IDC_GPS_SETTINGS:
    case IDC_GPS_WAYPOINTS:
      if (HIWORD(wParam) == EN_CHANGE) self->UpdateOk();
      return TRUE;
    case IDOK_GPS:
      self->OnOk();
      return TRUE;
    case IDCANCEL_GPS:
    // Windows sends IDCANCEL for Esc and for the close box, whether or not a button has that id.
    case IDCANCEL:
      EndDialog(hwnd, 0);
      return TRUE;
    default:
      return FALSE;
  }
}

void TransferWizard::RunGpsDeviceSetup() {
  // The object can live on the stack because RunModal() returns only after the dialog has closed.
  GpsDeviceSetupDialog dialog(host(), *this);
  dialog.RunModal(hwnd());
}

}  // namespace wizard
