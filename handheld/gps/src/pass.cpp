// The receiver types and the polling pass: which reader, parser, start
// commands, rate commands and serial defaults belong to each type, one pass
// over every receiver, and the auto-detect step that cycles a silent
// receiver through the types and ports.
#include "pass.h"

#include <atomic>
#include <cstring>
#include <mutex>

#include "binary_frame.h"
#include "clock.h"
#include "nmea.h"
#include "port.h"
#include "receiver.h"
#include "text.h"
#include "type2.h"
#include "type3.h"

namespace ztgps {

namespace {

// A silent receiver is re-probed after this long.
constexpr std::uint32_t kProbeAfterMs = 10000;
// With the hold flag a connected receiver's silence never grows past this.
constexpr std::uint32_t kHoldMs = 3000;
// Raw text: packets are added while it is shorter than this.
constexpr std::size_t kRawTextFill = 600;
// Hexadecimal raw text is cut so that it stays under this many characters.
constexpr std::size_t kRawHexLimit = 1000;
// Open attempts beyond the first in one auto-detect step.
constexpr int kOpenRetries = 10;

int NmeaRate(_NAVIGATE& rec, std::uint16_t rate) { return nmea::SendRateCommands(rec, rate); }

// The binary receivers read their port a byte at a time and parse the
// record's packet.
int ReadBinary(CGPSapi& api, _NAVIGATE& rec, PortBytes&) { return binary::ReadPacket(api, rec); }
template <int (*Parse)(_NAVIGATE&)>
int ParseStored(_NAVIGATE& rec, const PortBytes&) {
  return Parse(rec);
}

struct ReceiverType {
  // Reads one packet without the lock: length, -1 none yet, -2 read failure.
  // The receiver's pending bytes are what an earlier read took from its port
  // and did not frame.
  int (*read)(CGPSapi& api, _NAVIGATE& rec, PortBytes& pending);
  // Parses the packet the read finished, under the lock.
  int (*parse)(_NAVIGATE& rec, const PortBytes& pending);
  int (*start)(_NAVIGATE& rec);
  int (*rate)(_NAVIGATE& rec, std::uint16_t rate);
  std::uint32_t baud;  // 0: left as it is
  char parity;
};

constexpr ReceiverType kNmea{nmea::ReadPacket, nmea::ParseRead, nullptr, NmeaRate, 4800, 'N'};
constexpr ReceiverType kCommandText{nullptr, nullptr, nullptr, nullptr, 9600, 'N'};
constexpr ReceiverType kBinary1000{ReadBinary, ParseStored<type2::ParsePacket>, type2::SendStartCommands,
                                   type2::SendRateCommands, 9600, 'N'};
constexpr ReceiverType kBinary100{ReadBinary, ParseStored<type3::ParsePacket>, type3::SendStartCommand, nullptr, 9600,
                                  'O'};
constexpr ReceiverType kDefaultsOnly{nullptr, nullptr, nullptr, nullptr, 9600, 'N'};
constexpr ReceiverType kOther{nullptr, nullptr, nullptr, nullptr, 0, 'N'};

const ReceiverType& TypeOf(std::int16_t type) {
  switch (type) {
    case 0:
      return kNmea;
    case 1:
      return kCommandText;
    case 2:
      return kBinary1000;
    case 3:
      return kBinary100;
    case 5:
      return kDefaultsOnly;
    default:
      return kOther;
  }
}

bool HexRawText(std::int16_t type) { return type == 1 || type == 2 || type == 3; }

std::atomic<PassClock> g_clock{nullptr};

double Now() {
  const PassClock clock = g_clock.load();
  return clock ? clock() : NowMonthMilliseconds();
}

// Adds the milliseconds since the receiver's stamp to its silence (a month
// turning over counts as 0) and moves the stamp to now.
void CountSilence(_NAVIGATE& rec) {
  const double elapsed = ElapsedSince(&rec.timeStamp, Now());
  const double sum = static_cast<double>(rec.silence) + (elapsed > 0 ? elapsed : 0.0);
  rec.silence = sum >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(sum);
}

// The caller may have left the raw text unterminated through GetNavLock.
std::size_t RawTextLength(const _NAVIGATE& rec) {
  const void* end = std::memchr(rec.rawText, 0, sizeof rec.rawText);
  return end ? static_cast<std::size_t>(static_cast<const char*>(end) - rec.rawText) : sizeof rec.rawText;
}

void AddRawText(_NAVIGATE& rec, int length) {
  const std::size_t have = RawTextLength(rec);
  if (have >= kRawTextFill) return;
  const std::size_t n = static_cast<std::size_t>(length) < sizeof rec.packet ? static_cast<std::size_t>(length)
                                                                              : sizeof rec.packet;
  if (HexRawText(rec.type)) {
    HexText(rec.packet, n, rec.rawText, kRawHexLimit - have + 1);
    return;
  }
  // Text packets are appended up to their first NUL and only as far as the
  // raw text has room, however long the packet.
  std::size_t at = have;
  for (std::size_t i = 0; i < n && rec.packet[i] != 0 && at + 1 < sizeof rec.rawText; ++i) {
    rec.rawText[at++] = static_cast<char>(rec.packet[i]);
  }
  rec.rawText[at] = '\0';
}

// Port numbers 1 to 4 in turn; only the low byte of the number moves.
void AdvancePort(_PORT& port) {
  std::uint32_t low = (port.number & 0xFF) + 1;
  if (low > 4) low = 1;
  port.number = (port.number & ~std::uint32_t{0xFF}) | low;
}

std::int16_t NextType(std::int16_t type) {
  switch (type) {
    case 0:
      return 1;
    case 1:
      return 2;
    case 2:
      return 3;
    default:
      return 0;
  }
}

// One silent receiver moves on to the next type; after a full cycle of
// types it moves on to the next port.
void AutoDetectStep(_NAVIGATE& rec) {
  PortClose(rec.port);
  rec.port.kind = 1;
  rec.type = NextType(rec.type);
  ApplySerialDefaults(rec);
  for (int retries = 0; PortOpen(rec.port) != 0 && retries < kOpenRetries; ++retries) AdvancePort(rec.port);
  if (rec.type == 0) AdvancePort(rec.port);
  switch (rec.type) {
    case 1: {
      const std::uint16_t n = rec.commandLength < sizeof rec.command ? rec.commandLength : sizeof rec.command;
      if (n > 0) PortWrite(rec.port, rec.command, static_cast<std::int16_t>(n));
      break;
    }
    case 0:
    case 2:
    case 5:
      rec.hold = 0;
      break;
    default:
      break;
  }
}

// One pass over one receiver: true when it parsed a packet.
bool PassOne(CGPSapi& api, ListNode& node) {
  _NAVIGATE& rec = *node.rec;
  std::recursive_mutex& lock = ObjectAccess::Lock(api);
  const ReceiverType* type;
  {
    std::lock_guard<std::recursive_mutex> hold(lock);
    CountSilence(rec);
    type = &TypeOf(rec.type);
  }
  // The port is read without the lock so that a slow port never blocks the
  // callers' getters.
  const int length = type->read ? type->read(api, rec, node.pending) : -1;

  std::lock_guard<std::recursive_mutex> hold(lock);
  if (length > 0) {
    AddRawText(rec, length);
    if (rec.connected == 0) {
      rec.connected = 1;
      rec.fixStatus = 1;
      SendStartCommands(rec);
    }
    rec.silence = 0;
    if (type->parse) type->parse(rec, node.pending);
    return true;
  }
  if (length == -2) rec.lastError = -2;
  if (rec.connected != 0) {
    if (rec.silence > kHoldMs && rec.hold == 1) {
      rec.silence = 0;
    } else if (rec.silence > rec.noDataTimeout) {
      rec.fixStatus = 0;
      rec.connected = 0;
      rec.silence = 0;
    }
  } else if (ObjectAccess::AutoDetectFlag(api) != 0 && rec.silence > kProbeAfterMs) {
    AutoDetectStep(rec);
    rec.silence = 0;
  }
  return false;
}

// Packets one burst takes at most, so that a receiver that never pauses
// cannot keep the callers out for long: a second of sentences is a dozen or so.
constexpr int kMaxPacketsPerBurst = 64;

}  // namespace

void SetPassClock(PassClock clock) { g_clock.store(clock); }

void RunPassesOverBursts(CGPSapi& api) {
  std::recursive_mutex& lock = ObjectAccess::Lock(api);
  // The object's lock is held from a receiver's first packet to its last:
  // a receiver sends its second's sentences back to back, and a caller that
  // looked between two of them would read half a second (the satellites of
  // the first GSV sentence of a group without the rest). The reads do not
  // wait for bytes, so the callers wait no longer than the parsing takes.
  std::lock_guard<std::recursive_mutex> hold(lock);
  for (ListNode* node = ObjectAccess::Head(api); node != nullptr; node = node->next) {
    for (int n = 0; n < kMaxPacketsPerBurst && PassOne(api, *node); ++n) {
    }
  }
}

void ApplySerialDefaults(_NAVIGATE& rec) {
  if (rec.port.kind != 1) return;
  const ReceiverType& t = TypeOf(rec.type);
  if (t.baud != 0) rec.port.baud = t.baud;
  rec.port.dataBits = 8;
  rec.port.parity = t.parity;
  rec.port.stopBits = 1;
}

int ApplyRate(_NAVIGATE& rec, std::uint16_t rate) {
  const ReceiverType& t = TypeOf(rec.type);
  return t.rate ? t.rate(rec, rate) : 0;
}

int SendStartCommands(_NAVIGATE& rec) {
  const ReceiverType& t = TypeOf(rec.type);
  return t.start ? t.start(rec) : 0;
}

int SendTimeMarkRequest(_NAVIGATE& rec) { return rec.type == 2 ? type2::SendTimeMarkRequest(rec) : 0; }

}  // namespace ztgps

void CGPSapi::GPS_Run() {
  using ztgps::ObjectAccess;
  std::recursive_mutex& lock = ObjectAccess::Lock(*this);
  ztgps::ListNode* node;
  {
    std::lock_guard<std::recursive_mutex> hold(lock);
    node = ObjectAccess::Head(*this);
  }
  // Receivers are unlinked only while the thread is stopped, so a node stays
  // valid for the whole pass; its `next` is read under the lock because
  // InitializeGPS may link a new node meanwhile.
  while (node != nullptr) {
    ztgps::PassOne(*this, *node);
    std::lock_guard<std::recursive_mutex> hold(lock);
    node = node->next;
  }
}
