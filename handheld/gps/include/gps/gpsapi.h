// ztGps: the GPS receiver library.
//
// A caller builds one CGPSapi object, registers receivers under numbers of
// its own choosing (InitializeGPS), opens each on its serial port (Start),
// starts the object's polling thread (RunGPSThread) and then reads the
// latest fix, satellites and channels through the accessors, which all take
// the receiver number first.
//
// Conventions every method keeps:
// - Nothing is raised. A receiver number that is not registered gives -1,
//   -1.0, 0 or null as each method says, and output arguments stay
//   untouched.
// - Every accessor takes the object's lock for its whole read or write, so
//   a caller never sees a half-parsed packet. The lock is recursive: a
//   caller that holds it through GetNavLock may still call the accessors
//   from the same thread.
// - Units of the getters follow SetGPSUnits: 0 metric (km/h, metres),
//   1 statute (mph, feet; the default), any other value nautical (knots,
//   feet).
// - The texts returned by Date, Time and Packet live in buffers of the
//   library, one per calling thread, overwritten by that thread's next call.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

#if defined(ZTGPS_BUILDING)
#define ZTGPS_API __attribute__((visibility("default")))
#else
#define ZTGPS_API
#endif

// ---------------------------------------------------------------------------
// Exchange records, shared with the caller.

// Start parameters handed to Start (by value). The library keeps a copy in
// the receiver record; in that copy the first two words serve as the
// pending-initialization flag and the packet counter, so a caller passes 0.
struct _INITIAL {
  std::uint32_t pending;      // caller passes 0
  std::uint32_t counter;      // caller passes 0
  std::uint16_t make;         // 0 allows the NMEA rate commands; 5: every RMC is a 3-D fix
  std::uint16_t reserved1;
  std::uint32_t comPort;      // the n of "COMn:"
  char settings[56];          // "baud,data bits,parity letter,stop bits", e.g. "4800,8,N,1"
  double refLatitude;         // degrees, north positive
  double refLongitude;        // degrees, east positive
  std::uint16_t day, month, year;
  std::uint16_t reserved2;
  std::uint16_t hour, minute, second;  // UTC
  std::uint16_t reserved3;
  std::uint32_t mode2Value;   // written by UpdateRate mode 2 in the library's copy
  std::uint32_t reserved4;
};

// The position block of a receiver record; SetLocation overwrites it whole.
struct _LOCATION {
  double latitude;            // degrees, north positive
  double longitude;           // degrees, east positive
  double candLatitude;        // last parsed position that passed the position filter
  double candLongitude;
  double altitude;            // metres
  double course;              // degrees
  double magVar;              // magnetic variation; only SetLocation and Reset write it
  char headingMode;           // 'T' after Reset
  double speed;               // km/h
  std::uint16_t day, month, year;      // NMEA years are two digits
  std::uint16_t hour, minute, second;  // UTC
  // Filled by the binary receivers with the 1000-series message set.
  double gpsWeek;
  double timeMarkSeconds;
  std::uint8_t timeMarkRaw[8];
  double prevTimeOfWeek;
  double prevClock1;
  double prevClock2;
  double timeOfWeek;          // seconds
  double clock1;
  double clock2;
  std::uint8_t reserved[16];
};

// One satellite in view.
struct _SAT_VIEW {
  std::uint32_t prn;
  std::uint32_t elevation;    // degrees
  std::uint32_t azimuth;      // degrees
  std::uint32_t snr;
};

// One receiver channel as the caller sees it.
struct _CHANNEL {
  std::uint32_t prn;
  std::uint32_t status;
};

struct _DATE {
  std::uint16_t day, month, year;
};

struct _TIME {
  std::uint16_t hour, minute, second;
};

// ---------------------------------------------------------------------------
// The receiver record, lent to callers by GetNavLock while the lock is held.

// Serial port settings of one receiver.
struct _PORT {
  std::uint8_t kind;          // 1 = serial port; every port operation refuses any other value
  void* handle;               // the open port, or INVALID_HANDLE_VALUE
  std::uint32_t number;       // the n of "COMn:"; auto-detection advances only its low byte
  std::uint32_t baud;         // e.g. 4800, 9600, 57600
  char parity;                // 'N', 'E' or 'O'
  std::uint8_t dataBits;      // e.g. 8
  std::uint8_t stopBits;      // 1 or 2
  std::uint8_t reserved[8];
};

// A channel as the record keeps it; _CHANNEL is its first two fields.
struct _CHANNEL_INFO {
  std::uint32_t prn;
  std::uint32_t status;       // NMEA: signal digit 0-15; binary: low bits of the status word
  std::uint8_t measFlags;     // time-mark measurement flags
  std::uint8_t reserved1[3];
  std::uint8_t measRaw[16];   // time-mark raw measurement bytes
  std::uint8_t reserved2[4];
};

constexpr int GPS_NAME_SIZE = 28;
constexpr int GPS_PACKET_SIZE = 600;
constexpr int GPS_RAW_TEXT_SIZE = 1055;
constexpr int GPS_MAX_SATS = 32;
constexpr int GPS_MAX_CHANNELS = 32;
constexpr int GPS_USED_IN_SOL = 12;

struct _NAVIGATE {
  std::uint32_t id;
  char name[GPS_NAME_SIZE];           // at most 27 characters and a zero
  std::uint32_t noDataTimeout;        // ms without a packet before a connected receiver is lost
  std::uint32_t silence;              // ms since the last packet
  double timeStamp;                   // ms into the month at the last pass
  std::uint16_t updateRate;           // rate of UpdateRate mode 1
  std::int16_t type;                  // 0 NMEA, 1 command text, 2 and 3 binary, 5 serial defaults only
  std::uint16_t make;
  std::uint32_t connected;            // 1 once a packet arrived, 0 after the no-data time-out
  std::int16_t lastError;             // -2 after a port read failure
  _PORT port;
  std::int16_t msgClass;              // class of the last packet
  std::uint16_t packetLength;         // bytes in the last packet
  std::uint8_t packet[GPS_PACKET_SIZE];
  std::int16_t hold;                  // 1: a connected receiver never times out
  std::uint16_t commandLength;
  std::uint8_t command[GPS_PACKET_SIZE];  // sent to a type-1 receiver by auto-detection
  // Framing state of the readers.
  std::uint16_t frameState;
  std::uint16_t frameCount;
  std::uint16_t expectedLength;
  std::uint8_t assembly[GPS_PACKET_SIZE];
  std::uint16_t checksumIndex;
  std::uint8_t checksum;
  char checksumChars[2];
  _LOCATION loc;
  std::int32_t fixStatus;             // 0 no data, 1 no fix, 2 2-D, 3 3-D
  std::uint32_t newFix;               // set whenever a parser takes the candidate position
  std::uint32_t reserved[3];
  double pdop, hdop, vdop;
  double ehpe, evpe;                  // metres
  std::int32_t satCount;              // at most 32
  _SAT_VIEW sats[GPS_MAX_SATS];
  std::int32_t chanCount;
  std::uint32_t lastGsv;              // 1 when the last GSV sentence ended its group
  _CHANNEL_INFO channels[GPS_MAX_CHANNELS];
  std::uint32_t usedInSol[GPS_USED_IN_SOL];
  std::uint16_t timeMarkFlag;
  _INITIAL start;                     // Start's copy of the start parameters
  char rawText[GPS_RAW_TEXT_SIZE];    // packets as text for the caller
};

// ---------------------------------------------------------------------------
// Coordinate codes: 2^23 units a degree. The latitude code counts southward
// from 256 degrees north, the longitude code eastward from 256 degrees west;
// a pair is stored latitude code first.

// Writes code[0] = (256 - latitude) * 2^23 and code[1] = (longitude + 256) *
// 2^23, each truncated (and held within 0..2^32-1). Returns 1.
ZTGPS_API int DegToGeo(double latitude, double longitude, std::uint32_t* code);
// The inverse: latitude = 256 - latCode * 2^-23, longitude = lonCode * 2^-23 -
// 256. Returns 1; null outputs are skipped.
ZTGPS_API int GeoToDeg(std::uint32_t latCode, std::uint32_t lonCode, double* latitude, double* longitude);
// 1 when -90 < latitude < 90 and -180 < longitude < 180, else 0.
ZTGPS_API int ValidLatLon(double latitude, double longitude);

namespace ztgps {
struct BucketCell;
struct ListCell;
struct ObjectAccess;
}  // namespace ztgps

// ---------------------------------------------------------------------------
class ZTGPS_API CGPSapi {
 public:
  // Empty registry, auto-detect off, units 1 (statute), no thread.
  CGPSapi();
  // Ends the polling thread, stops every receiver (closing its port) and
  // frees the registry.
  ~CGPSapi();
  CGPSapi(const CGPSapi&) = delete;
  CGPSapi& operator=(const CGPSapi&) = delete;

  // 1 when `id` is registered, else 0.
  int IsValidId(std::uint32_t id);
  // Registers a receiver: name (cut to 27 characters), type (0 NMEA, 1, 2, 3,
  // 5), port kind (1 serial, which also sets port number 1), the type's
  // serial defaults. Switches auto-detection on. Returns 1, or 0 and changes
  // nothing when the id is already registered.
  int InitializeGPS(std::uint32_t id, const char* name, short type, short portKind);
  // Auto-detection of silent receivers on (non-zero) or off.
  void AutoDetect(short flag);
  // Opens the receiver on its port with the start parameters: position and
  // candidate become the reference position; make, date and time are taken;
  // time-out 60000 ms, update rate 1; then the type's start commands. Fix
  // status and connected flag are left alone. Returns 1 when the port opened,
  // 0 otherwise (the receiver stays registered). A settings text that lacks
  // one of its four comma-separated fields opens nothing and gives 0.
  int Start(std::uint32_t id, _INITIAL init);
  // Closes the port and unregisters the receiver; the polling thread is
  // paused around it and resumed when it ran.
  void Stop(std::uint32_t id);
  // Mode 1: the update rate, applied through the type's rate commands.
  // Mode 2: the time-mark value (type 2 also sends its time-mark request).
  void UpdateRate(std::uint32_t id, unsigned short rate, unsigned short mode);
  // No-data time-out in seconds.
  void TimeOut(std::uint32_t id, short seconds);
  // Rate 0, and the stored rate again.
  void Pause(std::uint32_t id);
  void Resume(std::uint32_t id);
  // Clears altitude, course, magnetic variation, speed, date, time, fix
  // status, last-GSV flag, last error; heading mode 'T'. The position stays.
  void Reset(std::uint32_t id);
  // The record's last error (-2 after a port read failure), -1 unregistered.
  int GetLastError(std::uint32_t id);
  // Takes the lock and returns the record with the lock held; the caller
  // must call GetNavUnLock promptly (the polling thread waits meanwhile).
  // Null, with the lock released, for an unregistered id.
  _NAVIGATE* GetNavLock(std::uint32_t id);
  void GetNavUnLock();

  // The polling thread: one per object. RunGPSThread starts it unless it
  // runs; EndGPSThread asks it to stop and waits until it has; GPS_Run is one
  // polling pass over all receivers, for callers that poll themselves.
  void RunGPSThread();
  void EndGPSThread();
  void GPS_Run();

  int GPSType(std::uint32_t id);  // -1 unregistered
  int GPSMake(std::uint32_t id);  // -1 unregistered
  // A copy of the 600 packet bytes, or null.
  char* Packet(std::uint32_t id);

  void SetGPSUnits(short units);
  short GetGPSUnits();

  // Degrees; -1.0 unregistered.
  double Latitude(std::uint32_t id);
  double Longitude(std::uint32_t id);
  // Metres (units 0) or feet.
  double Elevation(std::uint32_t id);
  // km/h (units 0), mph (units 1) or knots.
  double Speed(std::uint32_t id);
  // The course when mode is 'T' (the record's heading mode becomes 'T'),
  // else 0.0.
  double Heading(std::uint32_t id, char mode);
  double MagVar(std::uint32_t id);
  char HeadingMode(std::uint32_t id);  // -1 unregistered
  // "MM/DD/Y" with the year modulo 100 not padded ("12/25/3"); null when
  // unregistered.
  char* Date(std::uint32_t id);
  void Date(std::uint32_t id, _DATE* date);
  // "HH:MM:SS"; null when unregistered.
  char* Time(std::uint32_t id);
  void Time(std::uint32_t id, _TIME* time);
  // Fix status: 0 no data, 1 no fix, 2 2-D, 3 3-D; -1 unregistered.
  std::int32_t Status(std::uint32_t id);
  double Pdop(std::uint32_t id);
  double Hdop(std::uint32_t id);
  double Vdop(std::uint32_t id);
  // Metres (units 0) or feet.
  double Ehpe(std::uint32_t id);
  double Evpe(std::uint32_t id);
  int LastGSVmsg(std::uint32_t id);
  int SatCount(std::uint32_t id);
  int ChanCount(std::uint32_t id);
  // The i-th PRN used in the solution (i 0-11); 0 for an index out of range.
  int UsedinSol(std::uint32_t id, int i);
  // Satellite i (0-31) and channel i (0-31); an index out of range or a null
  // output leaves the output untouched.
  void SatView(std::uint32_t id, int i, _SAT_VIEW* sat);
  void Channel(std::uint32_t id, int i, _CHANNEL* chan);
  // Overwrites the record's whole position block.
  void SetLocation(std::uint32_t id, _LOCATION* loc);
  // The connected flag; 0 unregistered.
  int ChkConnection(std::uint32_t id);
  // The last packet as text: upper-case hexadecimal for types 1, 2 and 3
  // (the first size/2 - 1 bytes of the 600-byte packet area, whatever the
  // packet's length), the packet bytes for other types. Always terminated
  // when size > 0. Returns the text length; -1 (buffer untouched) when
  // unregistered.
  short RawPacket(std::uint32_t id, char* buffer, short size);
  // Metres between two positions, or 0 when covering them since *stamp
  // (ms into the month) would mean a speed above maxKmh; then *stamp is left
  // as it was, else it moves to now.
  std::uint32_t ValidDistance(double* stamp, double maxKmh, double lat1, double lon1, double lat2,
                              double lon2);
  // Milliseconds since *stamp (ms into the month, UTC); *stamp becomes now.
  // A new month counts as 0 elapsed.
  double elapsed_time_ms(double* stamp);

 private:
  friend struct ztgps::ObjectAccess;

  ztgps::BucketCell* m_buckets[199];  // id index: (id * 3) mod 199, a search tree each
  ztgps::ListCell* m_list;            // all receivers in ascending id order
  std::recursive_mutex m_lock;        // guards the registry and every record
  std::atomic<std::int32_t> m_autoDetect;  // read by the polling thread without the lock
  std::int16_t m_units;
  // The polling thread of this object and its two state words.
  std::atomic<std::int32_t> m_threadRunning;
  std::atomic<std::int32_t> m_stopRequested;
  std::thread m_thread;
};
