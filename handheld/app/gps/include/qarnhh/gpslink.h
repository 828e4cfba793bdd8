// The GPS link: QarnHH's side of receiver 1 of the program's CGPSapi
// (g_GPSapi). It keeps the GPS settings of the running program, connects
// and disconnects the receiver, runs the timers of a connection and, on
// the one-second tick, reads the fix and fans it out (status line and
// button, low-memory warnings, the GPS log, guidance, the open GPS dialog,
// the map's following of the position).
//
// The data model and its small accessors (qarnhh_gpsstate) have no
// dependencies beyond the receiver object, so the map view and the dialogs
// read them without linking the link itself (qarnhh_gpslink).
//
// Everything runs on the user-interface thread; the receiver library
// takes its own lock inside every getter.
#pragma once

#include <cstdint>

#include "gps/gpsapi.h"
#include "map/geo.h"
#include "platform/ui.h"

// ---- Data model ------------------------------------------------------------

// The last GPS reading. Exists only while a connection is up: GpsConnect
// creates it, GpsDisconnect frees it. All zero after construction.
struct GpsFixState {
  std::int32_t heading = 0;   // whole degrees 0-359
  std::int32_t logging = 0;   // 0 off, 1 on, 2 stopped by the user
  double latitude = 0.0;      // degrees
  double longitude = 0.0;     // degrees
  double elevation = 0.0;     // feet
  std::int32_t channelCount = 0;
  std::int32_t satelliteCount = 0;
  std::int32_t speed = 0;      // whole mph, 1-300 or 0
  std::int32_t fixStatus = 0;  // 0 no data, 1 acquiring, 2 2-D fix, 3 3-D fix
  // The system identifiers of the connection's timers, 0 when not running.
  std::uint32_t timer3 = 0;
  std::uint32_t timer2 = 0;
  std::uint32_t timer1 = 0;
  std::uint32_t timer4 = 0;
};

// The GPS settings of the running program: created by GpsInit, freed by
// GpsShutdown.
struct GpsSettings {
  std::uint8_t hideDuplicates = 1;  // the GPS Log Info dialog's choice
  std::uint8_t logAtConnect = 0;    // set by the GPS Logging dialog; never saved
  std::uint8_t warnLowMemory = 0;
  std::uint16_t device = 0;   // receiver list index (kGpsDevice*)
  std::uint16_t comPort = 0;  // the n of "COMn:"
  double startLatitude = 0.0;
  double startLongitude = 0.0;
  std::int16_t logInterval = 2;  // seconds: 2, 4 or 8
  std::int16_t startArea = 0;    // kGpsStartArea* or 2 + a row of GpsStartAreaTable
  std::int32_t zone = 0;         // hour offset of the start area (0 for 0 and 1)
};

// The receiver models of the "Device:" list.
inline constexpr std::int32_t kGpsDeviceGlinder = 0;
inline constexpr std::int32_t kGpsDevicePathro = 1;
inline constexpr std::int32_t kGpsDeviceWayhand = 2;
inline constexpr std::int32_t kGpsDeviceNmea = 3;
inline constexpr std::int32_t kGpsDeviceNmea57600 = 4;

// The first two entries of the "State:" list; the table's rows follow.
inline constexpr std::int32_t kGpsStartAreaLastLocation = 0;
inline constexpr std::int32_t kGpsStartAreaMapCenter = 1;
inline constexpr std::int32_t kGpsStartAreaFirstRow = 2;

// The start areas (states and provinces) offered as start positions.
struct GpsStartArea {
  char name[25];
  double latitude;
  double longitude;
  std::int32_t zone;  // hours behind GMT less 5
};
inline constexpr std::int32_t kGpsStartAreaCount = 66;
extern const GpsStartArea GpsStartAreaTable[kGpsStartAreaCount];
// The row of a "State:" index (2 and up), or null for 0, 1 and any index
// that lies outside the table (which then counts as "Map Center").
const GpsStartArea* GpsStartAreaAt(std::int32_t startArea);

inline constexpr std::int32_t kGpsPortCount = 16;
inline constexpr std::int32_t kGpsTableSize = 64;
// The receiver the program uses, always.
inline constexpr std::uint32_t kGpsReceiver = 1;

// ---- Module variables --------------------------------------------------------

// Null while disconnected.
extern GpsFixState* g_gpsState;
// Null before GpsInit and after GpsShutdown.
extern GpsSettings* g_gpsSettings;
// The start parameters GpsConnect filled for Start.
extern _INITIAL g_gpsStartParams;
// The start position chosen in the GPS Settings dialog (its OK sets it);
// 0.0 in either means "take the stored map centre" at connection.
extern double g_gpsChosenLatitude;
extern double g_gpsChosenLongitude;
// Entry n is 1 when serial port n answered the last probe.
extern std::uint8_t g_gpsPortPresent[kGpsPortCount];
// The satellites and channels of the last fix read (counts cut to 64).
extern _SAT_VIEW g_gpsSatellites[kGpsTableSize];
extern _CHANNEL g_gpsChannels[kGpsTableSize];

// ---- Accessors -----------------------------------------------------------------

// True when a GpsFixState exists and its logging field is 1.
bool GpsIsLogging();
// 1 when a GpsFixState exists and its fix status is above 1 (2-D or 3-D).
std::int32_t GpsHasFix();
// The state's position as a geoPoint, and as two doubles.
void GpsGetPosition(const GpsFixState* state, geoPoint* out);
void GpsGetLatLon(const GpsFixState* state, double* latitude, double* longitude);
// The status text of a fix status (0-3) or a status button's command
// (118, 144-148), at most 80 characters with its zero; returns `text`.
char16_t* GpsStatusText(std::int32_t statusOrCommand, char16_t* text);
// The status button's command for the current fix: 118 without a state or
// data; 145, 146, 144 in turn (one step a call) while acquiring; 148 2-D;
// 147 3-D; 145 for a status outside 0-3.
std::int32_t GpsStatusIconId();
// Reads receiver 1 of `gps` (the program's receiver object when null) into
// the state: speed (1-300 or 0), heading (0-359 or 0), fix status, counts
// (cut to the 64-entry tables), the satellite and channel tables, position
// and elevation.
void GpsReadFix(GpsFixState* state, CGPSapi* gps = nullptr);

// ---- The link (qarnhh_gpslink) ---------------------------------------------------

// When the main window is created: creates GpsSettings from the stored
// settings and tests that the GPS library loads ("Can not load GPS
// library", once a run). 1, or 0 when the settings cannot be allocated.
std::int32_t GpsInit(HWND mainWindow);
// When it closes: disconnects, frees the settings and the dialogs'
// records, clears the track reader, unloads the library.
void GpsShutdown();
// The shell's Connect: 1 connected, 0 failed ("Error connecting GPS").
std::int32_t GpsConnect();
// The shell's Disconnect; nothing without a state.
void GpsDisconnect();
// ChkConnection of receiver 1.
std::int32_t GpsIsConnected();
// Stores the logging value; puts the GPS Logging dialog's buttons in the
// not-logging state; closes the log and offers to save it.
void GpsSetLogging(GpsFixState* state, std::int32_t value);
void GpsStartTimers(GpsFixState* state);
void GpsStopTimers(GpsFixState* state);
// The one-shot check 7 seconds after connecting.
void GpsCheckConnection(GpsFixState* state);
// The modal GPS dialog of a GPS menu command (40021-40026).
void GpsDialogRun(std::int32_t command);
// The one-second tick (timer 1 of the main window).
void GpsOnTimer();
