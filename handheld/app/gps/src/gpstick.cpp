// The GPS link while it runs: connecting receiver 1, the timers of a
// connection, the connection check and the one-second tick.
#include <cmath>
#include <cstring>

#include "gpsdlg/logging.h"
#include "gpsdlg/monitor.h"
#include "gpsdlg/satellites.h"
#include "gpsdlg/sunmoon.h"
#include "helpers/dialogs.h"
#include "linkinternal.h"
#include "mapview/interact.h"
#include "mapview/mapview.h"
#include "platform/files.h"
#include "platform/sound.h"
#include "qarnhh/gpslink.h"
#include "qarnhh/gpslog.h"
#include "qarnhh/gpssettingsdlg.h"
#include "qarnhh/msgpanel.h"
#include "qarnhh/resource_ids.h"
#include "qarnhh/serialprobe.h"
#include "qarnhh/textcopy.h"
#include "routes/directions.h"
#include "routes/guidance.h"
#include "routes/tracking.h"
#include "settings/settings.h"
#include "shell/gpsapi.h"
#include "shell/shell.h"

using qarnhh::SettingsGetBattPowerOff;
using qarnhh::SettingsGetComPort;
using qarnhh::SettingsGetDevice;
using qarnhh::SettingsGetMapCenter;

namespace {

constexpr UINT kTickMs = 1000;
constexpr UINT kCheckMs = 7000;
constexpr UINT kPacketMs = 250;
constexpr UINT_PTR kTickTimerId = 1;
// Logging stops below this many free bytes of store.
constexpr DWORD kLoggingFloorBytes = 51200;
// The power-off time the device reports when it has none of its own.
constexpr double kDefaultPowerOffSeconds = 60.0;

// The tick's memory between calls.
std::int32_t g_previousStatus = 0;
bool g_sameStatusShown = false;
bool g_lowMemoryBeeped = false;
std::int32_t g_logTicks = 0;
std::int32_t g_guidanceCounter = 5;
// Set while a tick runs: its message boxes and "Save Logfile As" run modal
// loops in which timer 1 goes on, and a tick inside a tick would raise the
// same box again.
bool g_inTick = false;

CGPSapi& Gps() { return g_GPSapi; }

// The device table: serial settings, make, type and name for InitializeGPS.
struct DeviceLine {
  const char* serial;
  std::uint16_t make;
  short type;
  const char* name;
};

DeviceLine DeviceOf(std::int32_t device) {
  switch (device) {
    case kGpsDevicePathro:
    case kGpsDeviceWayhand:
    case kGpsDeviceNmea:
      return {"4800,8,N,1", 0, 0, "Pathro"};
    case kGpsDeviceNmea57600:
      return {"57600,8,N,1", 0, 0, "Pathro"};
    default:
      return {"9600,8,N,1", 2, 2, "Binary"};
  }
}

void KeepAwakeTimerProc(HWND, UINT, UINT_PTR, DWORD) { qarnhh::KeepAwakeKey(); }

void CheckTimerProc(HWND, UINT, UINT_PTR, DWORD) {
  if (g_gpsState) GpsCheckConnection(g_gpsState);
}

void PacketTimerProc(HWND, UINT, UINT_PTR, DWORD) {
  if (g_gpsState && GpsIsConnected() && qarnhh::MonitorDialogWindow()) qarnhh::MonitorShowPacket();
}

std::int16_t LogInterval() { return g_gpsSettings ? g_gpsSettings->logInterval : 2; }

// A box of the tick: no owner. Logging is off before it shows, so nothing
// the timers do meanwhile writes to the log.
void TickBox(GpsFixState* state, const char16_t* text, const char16_t* caption, UINT icon) {
  state->logging = 0;
  MessageBoxW(nullptr, text, caption, MB_OK | icon);
}

// What a modal step may have changed: the connection check can end the
// connection (and free the state) while a box is up.
GpsFixState* StateAfterModal(GpsFixState* before) { return g_gpsState == before ? before : nullptr; }

}  // namespace

namespace qarnhh::gpslink {
// A time of 0 or below (a first start reads 0) would make the timer fire
// without pause; it takes the default minute. The period stays within what
// a 32-bit millisecond count holds.
UINT KeepAwakePeriodMs(double seconds) {
  seconds = std::trunc(seconds);
  if (!(seconds > 0.0)) seconds = kDefaultPowerOffSeconds;
  if (seconds > 60.0) seconds -= 30.0;
  const double ms = seconds * 1000.0;
  return ms >= 2147483647.0 ? 2147483647u : static_cast<UINT>(ms);
}

bool GuidancePanelStep(std::int32_t* counter, bool text) {
  const bool flag = *counter == 5;
  if (text) {
    *counter = *counter == 5 ? 1 : *counter + 1;
  } else {
    *counter = 0;
  }
  return flag;
}

void ResetTick() {
  g_previousStatus = 0;
  g_sameStatusShown = false;
  g_lowMemoryBeeped = false;
  g_logTicks = 0;
  g_guidanceCounter = 5;
  g_inTick = false;
}
}  // namespace qarnhh::gpslink

std::int32_t GpsIsConnected() { return Gps().ChkConnection(kGpsReceiver); }

std::int32_t GpsConnect() {
  SYSTEMTIME now{};
  GetSystemTime(&now);

  const std::int32_t comSetting = g_gpsSettings ? g_gpsSettings->comPort : SettingsGetComPort();
  const std::int32_t device = g_gpsSettings ? g_gpsSettings->device : SettingsGetDevice();

  _INITIAL& in = g_gpsStartParams;
  std::memset(&in, 0, sizeof in);
  SerialPortsProbe(g_gpsPortPresent);
  in.comPort = static_cast<std::uint32_t>(SerialPortChoose(g_gpsPortPresent, comSetting));

  in.refLatitude = g_gpsChosenLatitude;
  in.refLongitude = g_gpsChosenLongitude;
  if (in.refLatitude == 0.0 || in.refLongitude == 0.0) SettingsGetMapCenter(&in.refLatitude, &in.refLongitude);

  in.day = now.wDay;
  in.month = now.wMonth;
  in.year = now.wYear;
  in.hour = now.wHour;
  in.minute = now.wMinute;
  in.second = now.wSecond;

  const DeviceLine line = DeviceOf(device);
  qarnhh::NarrowCopy(in.settings, line.serial);
  in.make = line.make;

  CGPSapi& gps = Gps();
  gps.RunGPSThread();
  gps.InitializeGPS(kGpsReceiver, line.name, line.type, 1);
  if (gps.Start(kGpsReceiver, in) == 0) {
    MsgPanelShow(u"Error connecting GPS", nullptr, kMsgPanelOpen);
    // Left registered, the receiver would go on being auto-detected from
    // port to port behind a program that says it is not connected, and the
    // next Connect would find it registered and change nothing.
    gps.Stop(kGpsReceiver);
    gps.EndGPSThread();
    return 0;
  }
  MsgPanelShow(u"Initializing GPS", nullptr, kMsgPanelOpen);
  gps.TimeOut(kGpsReceiver, 10);

  if (!g_gpsState) {
    g_gpsState = new GpsFixState{};
    GpsStartTimers(g_gpsState);
  }
  if (g_gpsSettings && g_gpsSettings->logAtConnect) {
    qarnhh::LoggingDialogSetButtons(true);
    g_gpsState->logging = 1;
  }
  return 1;
}

void GpsDisconnect() {
  GpsFixState* state = g_gpsState;
  if (!state) return;
  GpsStopTimers(state);
  if (state->logging == 1) GpsSetLogging(state, 0);
  if (g_gpsState == state) {
    delete state;
    g_gpsState = nullptr;
  }
  Gps().EndGPSThread();
  Gps().Stop(kGpsReceiver);
}

void GpsSetLogging(GpsFixState* state, std::int32_t value) {
  if (state) state->logging = value;
  qarnhh::LoggingDialogSetButtons(false);
  qarnhh::GpsLogCloseAndSave(qarnhh::gpslink::MainWindow());
}

void GpsStartTimers(GpsFixState* state) {
  if (!state) return;
  state->timer1 = static_cast<std::uint32_t>(SetTimer(qarnhh::gpslink::MainWindow(), kTickTimerId, kTickMs, nullptr));
  state->timer2 = static_cast<std::uint32_t>(SetTimer(nullptr, 0, qarnhh::gpslink::KeepAwakePeriodMs(SettingsGetBattPowerOff()), &KeepAwakeTimerProc));
  state->timer3 = static_cast<std::uint32_t>(SetTimer(nullptr, 0, kCheckMs, &CheckTimerProc));
  state->timer4 = static_cast<std::uint32_t>(SetTimer(nullptr, 0, kPacketMs, &PacketTimerProc));
}

void GpsStopTimers(GpsFixState* state) {
  if (!state) return;
  if (state->timer1) KillTimer(qarnhh::gpslink::MainWindow(), state->timer1);
  if (state->timer2) KillTimer(nullptr, state->timer2);
  if (state->timer3) KillTimer(nullptr, state->timer3);
  if (state->timer4) KillTimer(nullptr, state->timer4);
  state->timer1 = state->timer2 = state->timer3 = state->timer4 = 0;
}

void GpsCheckConnection(GpsFixState* state) {
  if (!state) return;
  if (GpsIsConnected() == 0) {
    GpsDisconnect();
    MenuBarRebuild(0);
    MsgPanelShow(u"No GPS device detected.", nullptr, kMsgPanelOpen);
    return;
  }
  if (state->timer3) KillTimer(nullptr, state->timer3);
  state->timer3 = 0;
}

void GpsDialogRun(std::int32_t command) {
  HWND owner = qarnhh::gpslink::MainWindow();
  switch (command) {
    case IDM_GPS_SETTINGS:
      qarnhh::GpsSettingsDialogRun(owner);
      break;
    case IDM_GPS_LOGGING:
      qarnhh::LoggingDialogRun(owner);
      break;
    case IDM_GPS_MONITOR:
      qarnhh::MonitorDialogRun(owner);
      break;
    case IDM_GPS_SKYVIEW:
      qarnhh::SkyViewDialogRun(owner);
      break;
    case IDM_GPS_CHANNELS:
      qarnhh::ChannelDialogRun(owner);
      break;
    case IDM_GPS_SUNMOON:
      qarnhh::SunMoonDialogRun(owner);
      break;
    default:
      break;
  }
}

namespace {

void ShowStatus(std::int32_t status) {
  char16_t text[80] = {};
  MsgPanelShow(GpsStatusText(status, text), nullptr, kMsgPanelUpdate);
  ToolbarSetGpsState(GpsStatusIconId());
}

// Step 5: the low-memory beep and the floor below which logging stops.
// False when the connection went while the box was up.
bool CheckMemory(GpsFixState*& state) {
  if (!g_gpsSettings || !g_gpsSettings->warnLowMemory) return true;
  STORE_INFORMATION store{};
  if (!GetStoreInformation(&store)) return true;
  const auto kb = [](DWORD bytes) { return static_cast<std::uint32_t>(bytes / 1024.0 + 0.5); };
  const std::uint32_t freeKb = kb(store.dwFreeSize);
  const std::uint32_t totalKb = kb(store.dwStoreSize);
  // A store that reads as empty gives no ratio at all.
  if (totalKb != 0 && static_cast<double>(freeKb) / totalKb < 0.2 && !g_lowMemoryBeeped) {
    MessageBeep(MB_ICONHAND);
    g_lowMemoryBeeped = true;
  }
  if (store.dwFreeSize < kLoggingFloorBytes && GpsIsLogging() && qarnhh::GpsLogIsOpen()) {
    TickBox(state, u"Logging stopped. Memory very low!", u"I/O Error", MB_ICONSTOP);
    if (!(state = StateAfterModal(state))) return false;
    GpsSetLogging(state, 0);
    if (!(state = StateAfterModal(state))) return false;
  }
  return true;
}

// Step 6: a record every interval + 1 ticks.
bool LogRecord(GpsFixState*& state) {
  if (!(GpsIsLogging() && qarnhh::GpsLogIsOpen())) return true;
  // A counter past the interval (the interval was shortened meanwhile)
  // writes at once; waiting for equality it would never write again.
  if (g_logTicks >= LogInterval()) {
    g_logTicks = 0;
    if (!qarnhh::GpsLogAppend()) {
      TickBox(state, u"Error in writing GPS log file", u"File I/O Error", MB_ICONEXCLAMATION);
      if (!(state = StateAfterModal(state))) return false;
      GpsSetLogging(state, 0);
      if (!(state = StateAfterModal(state))) return false;
    }
  } else {
    ++g_logTicks;
  }
  return true;
}

// Step 7: the log starts at the first fix of 2 or more.
bool LogStart(GpsFixState*& state, std::int32_t status) {
  if (status < 2 || !GpsIsLogging() || qarnhh::GpsLogIsOpen()) return true;
  if (qarnhh::GpsLogCreate()) return true;
  qarnhh::LoggingDialogSetButtons(false);
  TickBox(state, u"Error creating GPS log file", u"File I/O Error", MB_ICONEXCLAMATION);
  if (!(state = StateAfterModal(state))) return false;
  GpsSetLogging(state, 0);
  return (state = StateAfterModal(state)) != nullptr;
}

// Step 11: the first open GPS dialog is refreshed; false when none is open.
bool RefreshOpenDialog(const geoPoint& position, std::int32_t status) {
  if (qarnhh::ChannelDialogWindow()) {
    qarnhh::ChannelRefresh();
  } else if (qarnhh::MonitorDialogWindow()) {
    qarnhh::MonitorRefresh();
  } else if (HWND logging = qarnhh::LoggingDialogWindow()) {
    qarnhh::LoggingDialogInvalidate(logging);
  } else if (qarnhh::GpsSettingsDialogWindow()) {
  } else if (qarnhh::SkyViewDialogWindow()) {
    qarnhh::SkyViewInvalidate();
  } else if (qarnhh::SunMoonDialogWindow()) {
  } else if (DirectionsIsOpen()) {
    geoPoint fix = position;
    DirectionsUpdateReadouts(&fix, status);
  } else {
    return false;
  }
  return true;
}

void Tick() {
  GpsFixState* state = g_gpsState;
  if (!state || !GpsIsConnected()) {
    MsgPanelShow(u"Gps Status: No GPS", nullptr, kMsgPanelOpen);
    ToolbarSetGpsState(IDT_STATUS_NONE);
    g_previousStatus = 0;
    return;
  }

  GpsReadFix(state);
  const std::int32_t s = state->fixStatus;
  const std::int32_t p = g_previousStatus;

  if (s != p || s == 1) {
    ShowStatus(s);
  } else if (p >= 2 && !g_sameStatusShown) {
    ShowStatus(s);
    g_sameStatusShown = true;
  }
  if (s != p && s != 2 && p != 2) MessageBeep(0);

  if (!CheckMemory(state)) return;
  if (!LogRecord(state)) return;
  if (!LogStart(state, s)) return;

  g_previousStatus = s;

  NavFeedSpeed(state->speed);
  geoPoint position{};
  GpsGetPosition(state, &position);

  bool panelFlag = false;
  char16_t line1[80] = {};
  char16_t line2[80] = {};
  if (MapViewExists() && (TrackingGetState() || TrackingIsToLocation())) {
    NavUpdateStatusLine(MapViewGet());
    const bool text = NavComputeGuidance(position, line1, line2) != 0;
    panelFlag = qarnhh::gpslink::GuidancePanelStep(&g_guidanceCounter, text);
  }

  if (RefreshOpenDialog(position, s)) return;

  if (state->logging == 1 || state->logging == 2) MsgPanelRedraw();
  HWND main = qarnhh::gpslink::MainWindow();
  if (main && GetForegroundWindow() == main && MapViewExists()) {
    if (panelFlag) MsgPanelShow(line1, line2, kMsgPanelUpdate);
    MapFollowGps(MapViewGet());
  }
}

}  // namespace

void GpsOnTimer() {
  if (g_inTick) return;
  g_inTick = true;
  Tick();
  g_inTick = false;
}
