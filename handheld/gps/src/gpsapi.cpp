// CGPSapi: the receiver registry, the start and stop of receivers, and the
// accessors. Every accessor holds the object's lock while it looks the id
// up and reads or writes the record.
#include <cstring>
#include <new>

#include "clock.h"
#include "geo.h"
#include "gps/gpsapi.h"
#include "pass.h"
#include "port.h"
#include "receiver.h"
#include "text.h"

using ztgps::ObjectAccess;

namespace {

constexpr double kFeetPerMetre = 3.28083989502;
constexpr double kMphPerKmh = 0.621;
// One knot is 1.852 km/h, so this is 1 / 1.852.
constexpr double kKnotsPerKmh = 0.5399568034557235;

using Guard = std::lock_guard<std::recursive_mutex>;

// Result texts of Date, Time and Packet. One set per thread: a caller keeps
// its pointer valid until its own next call, and two threads never write
// the same buffer.
thread_local char t_dateText[20];
thread_local char t_timeText[24];
thread_local char t_packet[GPS_PACKET_SIZE];

// Reads what `read` takes from the receiver `id` under the object's lock,
// or gives `none` when no receiver has that id: the shape of every getter.
template <typename T, typename Read>
T ReadField(CGPSapi& api, std::uint32_t id, T none, Read read) {
  // The lock covers both the lookup and the read, because Stop deletes records under the same
  // lock. The mutex is recursive, so a thread that holds it through GetNavLock can still call the
  // getters.
  Guard hold(ObjectAccess::Lock(api));
  const _NAVIGATE* rec = ObjectAccess::Find(api, id);
  return rec ? static_cast<T>(read(*rec)) : none;
}

// Runs `use` on the receiver `id` under the object's lock, when there is one.
template <typename Use>
void WithRecord(CGPSapi& api, std::uint32_t id, Use use) {
  Guard hold(ObjectAccess::Lock(api));
  if (_NAVIGATE* rec = ObjectAccess::Find(api, id)) use(*rec);
}

}  // namespace

// Units start at 1, so elevations come out in feet and speeds in mph until SetGPSUnits changes
// them.
CGPSapi::CGPSapi()
    : m_buckets{},
      m_list(new ztgps::ListCell{nullptr}),
      m_autoDetect(0),
      m_units(1),
      m_threadRunning(0),
      m_stopRequested(0) {}

CGPSapi::~CGPSapi() {
  EndGPSThread();
  // Each pass copies one id under the lock and lets the lock go before Stop, which ends the thread
  // before taking the lock itself. The loop ends when the list has no head.
  for (;;) {
    std::uint32_t id;
    {
      Guard lock(m_lock);
      if (!m_list->head) break;
      id = m_list->head->id;
    }
    Stop(id);
  }
  delete m_list;
  for (auto*& cell : m_buckets) {
    delete cell;  // already empty: removal frees a bucket with its last id
    cell = nullptr;
  }
}

int CGPSapi::IsValidId(std::uint32_t id) {
  Guard lock(m_lock);
  return ztgps::RegistryFind(m_buckets, id) ? 1 : 0;
}

// Registers a receiver without opening its port; Start does that. An id already in use gives 0 and
// leaves the existing record as it was. From RegistryInsert on, the registry holds the record
// until Stop removes and deletes it.
int CGPSapi::InitializeGPS(std::uint32_t id, const char* name, short type, short portKind) {
  Guard lock(m_lock);
  if (ztgps::RegistryFind(m_buckets, id)) return 0;
  m_autoDetect = 1;
  auto* rec = new _NAVIGATE{};
  rec->id = id;
  ztgps::TextCopy(rec->name, sizeof rec->name, name);
  rec->type = type;
  rec->port.kind = static_cast<std::uint8_t>(portKind);
  rec->port.handle = INVALID_HANDLE_VALUE;
  ztgps::ApplySerialDefaults(*rec);
  if (portKind == 1) rec->port.number = 1;
  rec->timeStamp = ztgps::NowMonthMilliseconds();
  ztgps::RegistryInsert(m_buckets, m_list, rec);
  return 1;
}

void CGPSapi::AutoDetect(short flag) { m_autoDetect = flag; }

// Start can be called again for the same id, since it closes the port before reopening it. It
// returns 0 for an unknown id, refused serial settings or a port that does not open; in the last
// two cases the record stays registered with the new start values, so a later Start can try again.
int CGPSapi::Start(std::uint32_t id, _INITIAL init) {
  Guard lock(m_lock);
  _NAVIGATE* rec = ztgps::RegistryFind(m_buckets, id);
  if (!rec) return 0;
  rec->start = init;
  // The caller's copy may carry old handshake state. The NMEA parser counts sentences with these
  // two fields before it sends its initialization, so both must begin at 0.
  rec->start.pending = 0;
  rec->start.counter = 0;
  // The reference position seeds the reported and the candidate position alike, so Latitude and
  // Longitude return it until a fix replaces it.
  rec->loc.latitude = rec->loc.candLatitude = init.refLatitude;
  rec->loc.longitude = rec->loc.candLongitude = init.refLongitude;
  rec->make = init.make;
  rec->loc.day = init.day;
  rec->loc.month = init.month;
  rec->loc.year = init.year;
  rec->loc.hour = init.hour;
  rec->loc.minute = init.minute;
  rec->loc.second = init.second;
  rec->lastError = 0;
  rec->frameCount = 0;
  // These defaults, 60 seconds without data and a rate of 1, overwrite earlier settings, so
  // TimeOut and UpdateRate have to be called after Start to have a lasting effect.
  rec->noDataTimeout = 60000;
  rec->updateRate = 1;
  ztgps::PortClose(rec->port);
  if (rec->port.kind == 1 && ztgps::PortApplySettingsText(*rec) != 0) return 0;
  if (ztgps::PortOpen(rec->port) != 0) return 0;
  rec->timeStamp = ztgps::NowMonthMilliseconds();
  ztgps::SendStartCommands(*rec);
  return 1;
}

// The thread ends before the record goes, because the packet readers use the record's port without
// holding the lock; deleting it under a running reader would leave that reader with a dangling
// reference. The thread is started again only if it ran before, also when the id was unknown.
void CGPSapi::Stop(std::uint32_t id) {
  const bool wasRunning = m_threadRunning.load() != 0;
  EndGPSThread();
  {
    Guard lock(m_lock);
    _NAVIGATE* rec = ztgps::RegistryFind(m_buckets, id);
    if (rec) {
      ztgps::PortClose(rec->port);
      // RegistryRemove hands the record back and this call frees it, so a pointer kept from
      // GetNavLock is dead from here on.
      delete ztgps::RegistryRemove(m_buckets, m_list, id);
    }
  }
  if (wasRunning) RunGPSThread();
}

// Mode 1 sets the report rate and mode 2 stores a value for time marks, with a request sent at
// once for type 2 only. Other modes change nothing.
void CGPSapi::UpdateRate(std::uint32_t id, unsigned short rate, unsigned short mode) {
  Guard lock(m_lock);
  _NAVIGATE* rec = ztgps::RegistryFind(m_buckets, id);
  if (!rec) return;
  if (mode == 1) {
    // Kept in the record so that Resume can restore it: after a rate of 5, Pause applies 0 and
    // Resume applies 5 again.
    rec->updateRate = rate;
    ztgps::ApplyRate(*rec, rate);
  } else if (mode == 2) {
    rec->start.mode2Value = rate;
    if (rec->type == 2) ztgps::SendTimeMarkRequest(*rec);
    rec->timeMarkFlag = 0;
  }
}

// Seconds are stored as milliseconds: 30 gives 30000, and the largest short, 32767, gives
// 32767000, which fits 32 bits.
void CGPSapi::TimeOut(std::uint32_t id, short seconds) {
  Guard lock(m_lock);
  if (_NAVIGATE* rec = ztgps::RegistryFind(m_buckets, id)) {
    // A negative count would wrap to weeks; it means no time at all.
    rec->noDataTimeout = seconds > 0 ? static_cast<std::uint32_t>(seconds) * 1000u : 0u;
  }
}

void CGPSapi::Pause(std::uint32_t id) {
  Guard lock(m_lock);
  if (_NAVIGATE* rec = ztgps::RegistryFind(m_buckets, id)) ztgps::ApplyRate(*rec, 0);
}

void CGPSapi::Resume(std::uint32_t id) {
  Guard lock(m_lock);
  if (_NAVIGATE* rec = ztgps::RegistryFind(m_buckets, id)) ztgps::ApplyRate(*rec, rec->updateRate);
}

// Clears motion, date, time and status but keeps the position, the satellite table and the last
// packet, so Latitude and Longitude still return the last known place.
void CGPSapi::Reset(std::uint32_t id) {
  Guard lock(m_lock);
  _NAVIGATE* rec = ztgps::RegistryFind(m_buckets, id);
  if (!rec) return;
  _LOCATION& loc = rec->loc;
  loc.altitude = 0.0;
  loc.course = 0.0;
  loc.magVar = 0.0;
  loc.speed = 0.0;
  loc.day = loc.month = loc.year = 0;
  loc.hour = loc.minute = loc.second = 0;
  loc.headingMode = 'T';
  rec->fixStatus = 0;
  rec->lastGsv = 0;
  rec->lastError = 0;
  rec->reserved[0] = rec->reserved[1] = rec->reserved[2] = 0;
}

int CGPSapi::GetLastError(std::uint32_t id) {
  return ReadField(*this, id, -1, [](const _NAVIGATE& r) { return r.lastError; });
}

// A non-null result comes back with the lock held: the same thread must call GetNavUnLock once for
// it and not use the pointer afterwards. On null the lock is already released, so GetNavUnLock
// must not be called.
_NAVIGATE* CGPSapi::GetNavLock(std::uint32_t id) {
  m_lock.lock();
  _NAVIGATE* rec = ztgps::RegistryFind(m_buckets, id);
  if (!rec) m_lock.unlock();
  return rec;
}

void CGPSapi::GetNavUnLock() { m_lock.unlock(); }

int CGPSapi::GPSType(std::uint32_t id) {
  return ReadField(*this, id, -1, [](const _NAVIGATE& r) { return r.type; });
}

int CGPSapi::GPSMake(std::uint32_t id) {
  return ReadField(*this, id, -1, [](const _NAVIGATE& r) { return r.make; });
}

char* CGPSapi::Packet(std::uint32_t id) {
  return ReadField<char*>(*this, id, nullptr, [](const _NAVIGATE& r) {
    // The whole packet area is copied, so framing the next packet cannot change the text while the
    // caller reads it.
    std::memcpy(t_packet, r.packet, sizeof t_packet);
    return t_packet;
  });
}

// One setting serves all receivers: 0 gives metres and km/h, 1 gives feet and mph, any other value
// feet and knots. Records stay metric and the getters convert on the way out, so a change shows at
// the next read.
void CGPSapi::SetGPSUnits(short units) {
  Guard lock(m_lock);
  m_units = units;
}

short CGPSapi::GetGPSUnits() {
  Guard lock(m_lock);
  return m_units;
}

double CGPSapi::Latitude(std::uint32_t id) {
  return ReadField(*this, id, -1.0, [](const _NAVIGATE& r) { return r.loc.latitude; });
}

double CGPSapi::Longitude(std::uint32_t id) {
  return ReadField(*this, id, -1.0, [](const _NAVIGATE& r) { return r.loc.longitude; });
}

double CGPSapi::Elevation(std::uint32_t id) {
  return ReadField(*this, id, -1.0, [this](const _NAVIGATE& r) {
    return m_units == 0 ? r.loc.altitude : r.loc.altitude * kFeetPerMetre;
  });
}

double CGPSapi::Speed(std::uint32_t id) {
  // For a stored 100 km/h this returns 100, 62.1 mph or about 54.0 knots.
  return ReadField(*this, id, -1.0, [this](const _NAVIGATE& r) {
    if (m_units == 0) return r.loc.speed;
    if (m_units == 1) return r.loc.speed * kMphPerKmh;
    return r.loc.speed * kKnotsPerKmh;
  });
}

// This getter writes headingMode, so it looks up a writable record instead of using ReadField. A
// mode other than 'T' returns 0.0 and leaves the record alone.
double CGPSapi::Heading(std::uint32_t id, char mode) {
  Guard lock(m_lock);
  _NAVIGATE* rec = ztgps::RegistryFind(m_buckets, id);
  if (!rec) return -1.0;
  if (mode != 'T') return 0.0;
  rec->loc.headingMode = 'T';
  return rec->loc.course;
}

double CGPSapi::MagVar(std::uint32_t id) {
  return ReadField(*this, id, -1.0, [](const _NAVIGATE& r) { return r.loc.magVar; });
}

char CGPSapi::HeadingMode(std::uint32_t id) {
  return ReadField(*this, id, static_cast<char>(-1), [](const _NAVIGATE& r) { return r.loc.headingMode; });
}

char* CGPSapi::Date(std::uint32_t id) {
  return ReadField<char*>(*this, id, nullptr, [](const _NAVIGATE& r) {
    // Month comes first and the year is cut to its century: 17 March 2024 gives 03/17/24.
    ztgps::NarrowFormat(t_dateText, sizeof t_dateText, "%02d/%02d/%d", r.loc.month, r.loc.day, r.loc.year % 100);
    return t_dateText;
  });
}

// The year is copied as stored, without the cut to two digits: an NMEA date leaves two digits,
// Start whatever the caller gave. For an unknown id the caller's structure is left untouched.
void CGPSapi::Date(std::uint32_t id, _DATE* date) {
  if (!date) return;
  WithRecord(*this, id, [date](const _NAVIGATE& r) {
    date->day = r.loc.day;
    date->month = r.loc.month;
    date->year = r.loc.year;
  });
}

char* CGPSapi::Time(std::uint32_t id) {
  return ReadField<char*>(*this, id, nullptr, [](const _NAVIGATE& r) {
    ztgps::NarrowFormat(t_timeText, sizeof t_timeText, "%02d:%02d:%02d", r.loc.hour, r.loc.minute, r.loc.second);
    return t_timeText;
  });
}

void CGPSapi::Time(std::uint32_t id, _TIME* time) {
  if (!time) return;
  WithRecord(*this, id, [time](const _NAVIGATE& r) {
    time->hour = r.loc.hour;
    time->minute = r.loc.minute;
    time->second = r.loc.second;
  });
}

std::int32_t CGPSapi::Status(std::uint32_t id) {
  return ReadField(*this, id, -1, [](const _NAVIGATE& r) { return r.fixStatus; });
}

double CGPSapi::Pdop(std::uint32_t id) {
  return ReadField(*this, id, -1.0, [](const _NAVIGATE& r) { return r.pdop; });
}

double CGPSapi::Hdop(std::uint32_t id) {
  return ReadField(*this, id, -1.0, [](const _NAVIGATE& r) { return r.hdop; });
}

double CGPSapi::Vdop(std::uint32_t id) {
  return ReadField(*this, id, -1.0, [](const _NAVIGATE& r) { return r.vdop; });
}

double CGPSapi::Ehpe(std::uint32_t id) {
  return ReadField(*this, id, -1.0, [this](const _NAVIGATE& r) {
    return m_units == 0 ? r.ehpe : r.ehpe * kFeetPerMetre;
  });
}

double CGPSapi::Evpe(std::uint32_t id) {
  return ReadField(*this, id, -1.0, [this](const _NAVIGATE& r) {
    return m_units == 0 ? r.evpe : r.evpe * kFeetPerMetre;
  });
}

// With NMEA receivers this is 1 once the last sentence of a satellite report has been read and 0
// while more are due, which tells a caller when the satellite table is complete.
int CGPSapi::LastGSVmsg(std::uint32_t id) {
  return ReadField(*this, id, -1, [](const _NAVIGATE& r) { return static_cast<int>(r.lastGsv); });
}

int CGPSapi::SatCount(std::uint32_t id) {
  return ReadField(*this, id, -1, [](const _NAVIGATE& r) { return r.satCount; });
}

int CGPSapi::ChanCount(std::uint32_t id) {
  return ReadField(*this, id, -1, [](const _NAVIGATE& r) { return r.chanCount; });
}

int CGPSapi::UsedinSol(std::uint32_t id, int i) {
  return ReadField(*this, id, -1, [i](const _NAVIGATE& r) {
    // The channel dialog asks past the 12 entries in normal use: "not used".
    if (i < 0 || i >= GPS_USED_IN_SOL) return 0;
    return static_cast<int>(r.usedInSol[i]);
  });
}

// The index is checked against the table's size, not against satCount. A new report resets only
// the count, so entries at or past SatCount can still hold satellites of an earlier one.
void CGPSapi::SatView(std::uint32_t id, int i, _SAT_VIEW* sat) {
  if (!sat || i < 0 || i >= GPS_MAX_SATS) return;
  WithRecord(*this, id, [sat, i](const _NAVIGATE& r) { *sat = r.sats[i]; });
}

void CGPSapi::Channel(std::uint32_t id, int i, _CHANNEL* chan) {
  if (!chan || i < 0 || i >= GPS_MAX_CHANNELS) return;
  WithRecord(*this, id, [chan, i](const _NAVIGATE& r) {
    chan->prn = r.channels[i].prn;
    chan->status = r.channels[i].status;
  });
}

// Replaces the whole location, candidate position included. An NMEA fix sentence can copy the
// candidate into the reported position, so callers should fill both pairs.
void CGPSapi::SetLocation(std::uint32_t id, _LOCATION* loc) {
  if (!loc) return;
  WithRecord(*this, id, [loc](_NAVIGATE& r) { r.loc = *loc; });
}

int CGPSapi::ChkConnection(std::uint32_t id) {
  return ReadField(*this, id, 0, [](const _NAVIGATE& r) { return static_cast<int>(r.connected); });
}

// Returns -1 for an unknown id and 0 for a missing or empty buffer. Types 1 to 3 give hexadecimal,
// other types the packet's own bytes with a closing zero.
short CGPSapi::RawPacket(std::uint32_t id, char* buffer, short size) {
  Guard lock(m_lock);
  const _NAVIGATE* rec = ztgps::RegistryFind(m_buckets, id);
  if (!rec) return -1;
  if (!buffer || size <= 0) return 0;
  const auto cap = static_cast<std::size_t>(size);
  if (rec->type >= 1 && rec->type <= 3) {
    // The whole packet area as hexadecimal, whatever the packet's length:
    // the monitor shows the bytes around the packet too.
    std::size_t bytes = cap / 2 >= 1 ? cap / 2 - 1 : 0;
    // A size of 100 allows 49 bytes. Sizes below 2 are held at 0, since subtracting 1 from an
    // unsigned 0 would wrap to a huge count.
    if (bytes > GPS_PACKET_SIZE) bytes = GPS_PACKET_SIZE;
    return static_cast<short>(ztgps::HexText(rec->packet, bytes, buffer, cap));
  }
  std::size_t n = rec->packetLength;
  if (n > GPS_PACKET_SIZE) n = GPS_PACKET_SIZE;
  // Leaves room for the closing zero; cap is at least 1 here, so the subtraction cannot wrap.
  if (n > cap - 1) n = cap - 1;
  std::memcpy(buffer, rec->packet, n);
  buffer[n] = 0;
  return static_cast<short>(n);
}

// Gives the metres between two positions, or 0 when covering them since the stamp would exceed
// maxKmh. With 100 m in 2000 ms the speed is 100 / 2 * 3.6 = 180 km/h, so a limit of 150 refuses
// it. Without a stamp there is no speed check.
std::uint32_t CGPSapi::ValidDistance(double* stamp, double maxKmh, double lat1, double lon1, double lat2,
                                     double lon2) {
  std::uint32_t a[2];
  std::uint32_t b[2];
  DegToGeo(lat1, lon1, a);
  DegToGeo(lat2, lon2, b);
  const std::uint32_t metres = ztgps::CodeDistance(a, b);
  if (!stamp) return metres;
  // elapsed_time_ms moves the stamp to now, so the old value is kept for a refusal. Putting it
  // back makes the next call measure from the last accepted position: the same 100 m after 4000 ms
  // is 90 km/h and passes.
  const double old = *stamp;
  const double elapsed = elapsed_time_ms(stamp);
  // No time has passed (the same millisecond, or a new month): any movement
  // at all is faster than every limit, and no movement is no distance.
  const bool tooFast =
      elapsed <= 0.0 ? metres > 0 : static_cast<double>(metres) / (elapsed * 0.001) * 3.6 > maxKmh;
  if (tooFast) {
    *stamp = old;
    return 0;
  }
  return metres;
}

// The stamp must come from the same month-based clock, as timeStamp does; a null stamp gives 0.
double CGPSapi::elapsed_time_ms(double* stamp) {
  return ztgps::ElapsedSince(stamp, ztgps::NowMonthMilliseconds());
}
