// The host's GPS component: connection slots over platform/serial and a
// scripted receiver.
#include "host/gps_host.h"

#include <cstdio>
#include <cstdlib>
#include <functional>

#include "host/own_component.h"
#include "platform/comobject.h"
#include "platform/serial.h"
#include "platform/variant.h"

namespace host {

namespace sp = platform::serial;

// GpsHost holds the one lasting shared_ptr to this state, and the component only a weak_ptr, so a
// caller that keeps an interface past the host's end reaches no stale slots. Scripts written
// through GpsHost and calls made through the component meet here.
struct GpsHost::State {
  std::function<void(const std::string&)> log;
  std::map<LONG, Connection> slots;
  Receiver receiver;
  bool createOk = true;
  // Consumed by the start it fails, whereas downloadResult and count below stay in force until
  // they are scripted again.
  std::optional<LONG> startError;
  std::optional<LONG> downloadResult;
  std::optional<LONG> count;
  bool commitOk = true;
  std::set<std::string> refused;
  std::vector<Sent> sent;
  std::vector<Commit> commits;
  std::vector<std::string> calls;
  // The transfer: the slot the first connection call named, the points of
  // the last download, and whether the second call opened them for reading.
  LONG selected = -1;
  // A copy of the receiver's points, so a change to the receiver after a download does not alter
  // what Count and ReadPoint answer.
  std::vector<Point> downloaded;
  bool reading = false;

  // calls keeps the text without the result, and only the log line carries it, as in
  // "GpsTransfer_Select(1) = 0".
  void Call(const std::string& call, const std::string& result) {
    calls.push_back(call);
    if (log) log(call + " = " + result);
  }

  // Works on a slot that was never started or whose start failed, since its line is still null.
  // Nulling the handle afterwards keeps a second call from closing it twice.
  void CloseLine(Connection& c) {
    if (c.line) sp::CloseHandle(c.line);
    c.line = nullptr;
    c.started = false;
  }

  // Opens the port and sets the line as the settings say; 0 or the error.
  LONG Start(Connection& c) {
    // Rejected before a name is built, so port 0 reports -4 without an open being tried.
    if (c.port <= 0) return kGpsErrorNoPort;
    const std::string name = "COM" + std::to_string(c.port) + ":";
    // Share mode 0 asks for the port exclusively, which is how a second opener comes to be refused
    // while a connection holds it.
    HANDLE line = sp::CreateFileA(name.c_str(), sp::GENERIC_READ | sp::GENERIC_WRITE, 0, nullptr,
                                  sp::OPEN_EXISTING, 0, nullptr);
    // GetLastError must be read straight after the failed open, before another call can replace
    // it. Access denied means somebody holds the port; other failures count as no such port.
    if (line == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_ACCESS_DENIED ? kGpsErrorPortHeld : kGpsErrorNoPort;
    sp::DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    LONG error = kGpsErrorNone;
    // The settings are checked before the scripted error, so a start that fails on "9600,8,N"
    // reports -5 and leaves the script armed for the next start that gets this far.
    if (!ParseSettings(c.settings, line, &dcb)) {
      error = kGpsErrorSettings;
    } else if (startError) {
      error = *startError;
      startError.reset();
    } else {
      // In the Win32 field order this makes reads return at once with whatever has arrived, and
      // gives a write one second in total.
      sp::COMMTIMEOUTS timeouts{sp::MAXDWORD, 0, 0, 0, 1000};
      if (!sp::SetCommTimeouts(line, &timeouts)) error = kGpsErrorTimeouts;
    }
    // From here on the port is open, so a failure has to close it again, or the next start on the
    // same port would find it held by this one.
    if (error != kGpsErrorNone) {
      sp::CloseHandle(line);
      return error;
    }
    // The handle passes to the connection only on success. From then on CloseLine is what gives
    // the port back.
    c.line = line;
    c.started = true;
    return kGpsErrorNone;
  }

  // "baud,data bits,parity,stop bits" onto the line; false when the text
  // does not parse or the line refuses it.
  static bool ParseSettings(const std::string& text, HANDLE line, sp::DCB* dcb) {
    // Starting with one empty field makes the field count one more than the comma count:
    // "9600,8,N,1" gives four, and an empty text gives one. Spaces are dropped wherever they
    // stand, so "9600, 8, N, 1" reads the same.
    std::vector<std::string> fields(1);
    for (char ch : text) {
      if (ch == ',')
        fields.emplace_back();
      else if (ch != ' ')
        fields.back() += ch;
    }
    if (fields.size() != 4) return false;
    // At most nine characters keeps the value at or below 999999999, which fits a 32-bit long, so
    // strtol cannot overflow. The end check turns away text with a tail, such as "96x0".
    auto number = [](const std::string& f, long* out) {
      if (f.empty() || f.size() > 9) return false;
      char* end = nullptr;
      *out = std::strtol(f.c_str(), &end, 10);
      return *end == '\0';
    };
    long baud = 0, bits = 0;
    if (!number(fields[0], &baud) || baud <= 0 || !number(fields[1], &bits)) return false;
    BYTE parity = 0;
    // Setting bit 0x20 folds an ASCII capital to its small letter, so 'N' (0x4E) becomes 'n'
    // (0x6E). An empty or longer field yields 0 and falls to the default.
    switch (fields[2].size() == 1 ? fields[2][0] | 0x20 : 0) {
      case 'n': parity = sp::NOPARITY; break;
      case 'o': parity = sp::ODDPARITY; break;
      case 'e': parity = sp::EVENPARITY; break;
      case 'm': parity = sp::MARKPARITY; break;
      case 's': parity = sp::SPACEPARITY; break;
      default: return false;
    }
    BYTE stop = 0;
    if (fields[3] == "1")
      stop = sp::ONESTOPBIT;
    else if (fields[3] == "1.5")
      stop = sp::ONE5STOPBITS;
    else if (fields[3] == "2")
      stop = sp::TWOSTOPBITS;
    else
      return false;
    // The line's present state is read first, so the DCB fields that the settings text does not
    // name keep their values when it is written back.
    if (!sp::GetCommState(line, dcb)) return false;
    dcb->BaudRate = static_cast<DWORD>(baud);
    // A count outside 1 to 255 becomes 0 instead of being cut to a byte, where 264 would turn into
    // a plausible 8.
    dcb->ByteSize = static_cast<BYTE>(bits > 0 && bits < 256 ? bits : 0);
    dcb->Parity = parity;
    dcb->StopBits = stop;
    // The line has the last word: "9600,9,N,1" parses, and it is the line that refuses nine data
    // bits. The caller reports both kinds of failure as -5.
    return sp::SetCommState(line, dcb) != FALSE;
  }
};

namespace {

using platform::com::BstrFromNarrow;
using platform::com::ComObject;
using platform::com::NarrowFromBstr;

// Fixed at six decimals, so 47.1 is logged as 47.100000 and tests can compare whole lines. Longer
// text is cut to the buffer by snprintf.
std::string Num(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6f", v);
  return text;
}
// Keeps a null BSTR apart from an empty one in the log: null against "".
std::string Text(BSTR b) { return b ? "\"" + NarrowFromBstr(b) + "\"" : std::string("null"); }
std::string S(LONG v) { return std::to_string(v); }

// The object callers reach through the framework. Its interface methods first lock the state and
// answer E_UNEXPECTED once the GpsHost is gone, then check their out pointers. A refusal by the
// model in Create, Start, SendPoint or Commit is not a failed HRESULT: the call returns S_OK and
// reports it through *ok.
class GpsComponent final : public ComObject<IVantrel_GpsConnections, IVantrel_GpsConnectionUse,
                                            IVantrel_GpsConnectionInfo, IVantrel_GpsTransfer> {
 public:
  GpsComponent(IUnknown* outer, std::weak_ptr<GpsHost::State> state) : ComObject(outer), state_(std::move(state)) {}

  // --- Connections -------------------------------------------------------------------
  HRESULT GpsConnections_Create(LONG slot, BSTR name, LONG kind, LONG mode, VARIANT_BOOL* ok) override {
    auto s = state_.lock();
    if (!s) return E_UNEXPECTED;
    if (!ok) return E_POINTER;
    const std::string call =
        "GpsConnections_Create(" + S(slot) + ", " + Text(name) + ", " + S(kind) + ", " + S(mode) + ")";
    // A slot number already in use is refused, so an existing connection is not overwritten. This
    // must be settled before the next line, since indexing the map inserts the slot.
    const bool made = s->createOk && !s->slots.count(slot);
    if (made) s->slots[slot].name = NarrowFromBstr(name);
    *ok = made ? VARIANT_TRUE : VARIANT_FALSE;
    s->Call(call, made ? "ok" : "failed");
    return S_OK;
  }
  HRESULT GpsConnections_Start(LONG slot, LONG protocol, LONG flag, LONG deviceId, LONG port, BSTR settings,
                               double latitude, double longitude, double date, VARIANT_BOOL* ok) override {
    auto s = state_.lock();
    if (!s) return E_UNEXPECTED;
    if (!ok) return E_POINTER;
    const std::string call = "GpsConnections_Start(" + S(slot) + ", " + S(protocol) + ", " + S(flag) + ", " +
                             S(deviceId) + ", " + S(port) + ", " + Text(settings) + ", " + Num(latitude) + ", " +
                             Num(longitude) + ", " + Num(date) + ")";
    auto it = s->slots.find(slot);
    LONG error = kGpsErrorNoConnection;
    // An unknown or already started slot is turned away before its fields are touched, so a
    // running connection keeps its port, settings and handle.
    if (it != s->slots.end() && !it->second.started) {
      Connection& c = it->second;
      c.deviceId = deviceId;
      c.port = port;
      c.settings = NarrowFromBstr(settings);
      c.latitude = latitude;
      c.longitude = longitude;
      c.date = date;
      // Stored on success too, so a good start clears the code that an earlier failed one left
      // behind.
      error = c.lastError = s->Start(c);
    }
    *ok = error == kGpsErrorNone ? VARIANT_TRUE : VARIANT_FALSE;
    s->Call(call, error == kGpsErrorNone ? "ok" : "failed " + S(error));
    return S_OK;
  }
  HRESULT GpsConnections_LastError(LONG slot, LONG* error) override {
    auto s = state_.lock();
    if (!s) return E_UNEXPECTED;
    if (!error) return E_POINTER;
    auto it = s->slots.find(slot);
    *error = it == s->slots.end() ? kGpsErrorNoConnection : it->second.lastError;
    s->Call("GpsConnections_LastError(" + S(slot) + ")", S(*error));
    return S_OK;
  }
  // Disconnect and Close do the same thing here and differ only in the logged name: both free the
  // port and remove the slot.
  HRESULT GpsConnections_Disconnect(LONG slot) override { return Close("GpsConnections_Disconnect", slot); }
  HRESULT GpsConnections_Close(LONG slot) override { return Close("GpsConnections_Close", slot); }
  HRESULT GpsConnections_IsPresent(LONG slot, VARIANT_BOOL* present) override {
    auto s = state_.lock();
    if (!s) return E_UNEXPECTED;
    if (!present) return E_POINTER;
    *present = s->slots.count(slot) ? VARIANT_TRUE : VARIANT_FALSE;
    // The hundred probes of a connection scan are not worth a line each.
    return S_OK;
  }
  HRESULT GpsConnectionUse_InUse(LONG slot, VARIANT_BOOL* inUse) override {
    return Read(slot, inUse, [](const Connection& c, VARIANT_BOOL* out) { *out = c.started ? VARIANT_TRUE : 0; });
  }
  HRESULT GpsConnectionInfo_DeviceId(LONG slot, LONG* id) override {
    return Read(slot, id, [](const Connection& c, LONG* out) { *out = c.deviceId; });
  }
  HRESULT GpsConnectionInfo_Port(LONG slot, LONG* port) override {
    return Read(slot, port, [](const Connection& c, LONG* out) { *out = c.port; });
  }
  HRESULT GpsConnectionInfo_Settings(LONG slot, BSTR* settings) override {
    // The caller receives a newly made string and has to free it.
    return Read(slot, settings, [](const Connection& c, BSTR* out) { *out = BstrFromNarrow(c.settings); });
  }

  // --- Transfer ----------------------------------------------------------------------
  HRESULT GpsTransfer_Select(LONG slot) override {
    auto s = state_.lock();
    if (!s) return E_UNEXPECTED;
    s->selected = slot;
    // Selecting ends any reading in progress, so Begin has to be called again before points can be
    // read. The slot itself is not checked here and may not exist.
    s->reading = false;
    s->Call("GpsTransfer_Select(" + S(slot) + ")", "0");
    return S_OK;
  }
  HRESULT GpsTransfer_Begin(LONG slot) override {
    auto s = state_.lock();
    if (!s) return E_UNEXPECTED;
    // A Begin for a slot other than the selected one also stops the reading: after Select(1) and
    // Begin(1), Begin(2) returns E_FAIL and slot 1's points can no longer be read.
    const bool known = slot == s->selected;
    s->reading = known;
    s->Call("GpsTransfer_Begin(" + S(slot) + ")", known ? "0" : "not selected");
    return known ? S_OK : E_FAIL;
  }
  HRESULT GpsTransfer_SendPoint(LONG slot, double latitude, double longitude, BSTR name, BSTR comment, LONG flags,
                                VARIANT_BOOL* ok) override {
    auto s = state_.lock();
    if (!s) return E_UNEXPECTED;
    if (!ok) return E_POINTER;
    GpsHost::Sent sent{slot, latitude, longitude, NarrowFromBstr(name), NarrowFromBstr(comment), flags, false};
    // Needs a started slot, but neither Select nor Begin. The name is matched whole against the
    // refused ones.
    sent.ok = Open(*s, slot) && !s->refused.count(sent.name);
    *ok = sent.ok ? VARIANT_TRUE : VARIANT_FALSE;
    // Refused points are kept as well, with ok false, so a test sees what was attempted and not
    // just what got through.
    s->sent.push_back(sent);
    s->Call("GpsTransfer_SendPoint(" + S(slot) + ", " + Num(latitude) + ", " + Num(longitude) + ", " + Text(name) +
                ", " + Text(comment) + ", " + S(flags) + ")",
            sent.ok ? "ok" : "failed");
    return S_OK;
  }
  HRESULT GpsTransfer_Commit(LONG slot, LONG kind, BSTR name, LONG number, LONG firstNumber,
                             VARIANT_BOOL* ok) override {
    auto s = state_.lock();
    if (!s) return E_UNEXPECTED;
    if (!ok) return E_POINTER;
    const bool done = Open(*s, slot) && s->commitOk;
    // Unlike sends, a commit is recorded only when it succeeds.
    if (done) s->commits.push_back({slot, kind, NarrowFromBstr(name), number, firstNumber});
    *ok = done ? VARIANT_TRUE : VARIANT_FALSE;
    s->Call("GpsTransfer_Commit(" + S(slot) + ", " + S(kind) + ", " + Text(name) + ", " + S(number) + ", " +
                S(firstNumber) + ")",
            done ? "ok" : "failed");
    return S_OK;
  }
  HRESULT GpsTransfer_Download(LONG slot, LONG kind, BSTR name, LONG number, LONG flags, LONG* result) override {
    auto s = state_.lock();
    if (!s) return E_UNEXPECTED;
    if (!result) return E_POINTER;
    // Dropped before the outcome is known, so a failed download leaves nothing of the previous one
    // to count or read, and a new Begin is needed.
    s->downloaded.clear();
    s->reading = false;
    const std::string wanted = NarrowFromBstr(name);
    // A scripted result comes before the check for a started slot, so it is answered even on a
    // slot that does not exist.
    if (s->downloadResult) {
      *result = *s->downloadResult;
    } else if (!Open(*s, slot)) {
      *result = kGpsDownloadFailed;
    } else if (kind == kGpsDownloadWaypoints) {
      s->downloaded = s->receiver.waypoints;
      *result = kGpsDownloadDone;
    } else if (kind == kGpsDownloadRoute) {
      // A name takes precedence, and the number counts only when the name is empty: "WORK" with
      // number 0 finds the route by name, "" with number 3 finds the first route numbered 3. With
      // no match the download still succeeds, with zero points.
      for (const auto& r : s->receiver.routes)
        if (wanted.empty() ? r.number == number : r.name == wanted) {
          s->downloaded = r.points;
          break;
        }
      *result = kGpsDownloadDone;
    } else if (kind == kGpsDownloadTrack) {
      // Tracks go by number alone. An unknown number is a successful download of nothing, as with
      // routes.
      if (auto it = s->receiver.tracks.find(number); it != s->receiver.tracks.end()) s->downloaded = it->second;
      *result = kGpsDownloadDone;
    } else {
      *result = 1;  // nothing of that kind on a receiver
    }
    s->Call("GpsTransfer_Download(" + S(slot) + ", " + S(kind) + ", " + Text(name) + ", " + S(number) + ", " +
                S(flags) + ")",
            S(*result));
    return S_OK;
  }
  // Ignores the slot and whether reading has begun. A scripted count changes only this answer, and
  // ReadPoint keeps to the points really downloaded.
  HRESULT GpsTransfer_Count(LONG slot, LONG* count) override {
    auto s = state_.lock();
    if (!s) return E_UNEXPECTED;
    if (!count) return E_POINTER;
    *count = s->count ? *s->count : static_cast<LONG>(s->downloaded.size());
    s->Call("GpsTransfer_Count(" + S(slot) + ")", S(*count));
    return S_OK;
  }
  HRESULT GpsTransfer_ReadPoint(LONG slot, LONG index, double* latitude, double* longitude, BSTR* name,
                                BSTR* comment, BSTR* symbol, LONG* flags) override {
    auto s = state_.lock();
    if (!s) return E_UNEXPECTED;
    if (!latitude || !longitude || !name || !comment || !symbol || !flags) return E_POINTER;
    // Select, Download and Begin must have come in that order for a point to be readable. The
    // index runs from 0, and its sign is tested before the cast to an unsigned size.
    const bool known = s->reading && slot == s->selected && index >= 0 &&
                       static_cast<std::size_t>(index) < s->downloaded.size();
    // Logged before the refusal, so a read past the end shows up in the log as "none".
    s->Call("GpsTransfer_ReadPoint(" + S(slot) + ", " + S(index) + ")", known ? "0" : "none");
    if (!known) return E_INVALIDARG;
    const GpsHost::Point& p = s->downloaded[static_cast<std::size_t>(index)];
    *latitude = p.latitude;
    *longitude = p.longitude;
    *name = BstrFromNarrow(p.name);
    *comment = BstrFromNarrow(p.comment);
    *symbol = BstrFromNarrow(p.symbol);
    *flags = p.flags;
    return S_OK;
  }

 protected:
  // Each interface is a separate base with its own vtable, so the pointer has to be cast to
  // exactly the one asked for.
  IUnknown* Find(REFIID iid) override {
    return Lookup(iid, {{IID_IVantrel_GpsConnections, static_cast<IVantrel_GpsConnections*>(this)},
                        {IID_IVantrel_GpsConnectionUse, static_cast<IVantrel_GpsConnectionUse*>(this)},
                        {IID_IVantrel_GpsConnectionInfo, static_cast<IVantrel_GpsConnectionInfo*>(this)},
                        {IID_IVantrel_GpsTransfer, static_cast<IVantrel_GpsTransfer*>(this)}});
  }

 private:
  using Connection = GpsHost::Connection;

  // Whether the slot exists and holds its port; sends, commits and unscripted downloads depend on
  // it.
  static bool Open(GpsHost::State& s, LONG slot) {
    auto it = s.slots.find(slot);
    return it != s.slots.end() && it->second.started;
  }

  // An unknown slot is no error, so closing twice is harmless. The line is closed before the
  // erase, because the slot holds the handle needed to free the port.
  HRESULT Close(const char* method, LONG slot) {
    auto s = state_.lock();
    if (!s) return E_UNEXPECTED;
    auto it = s->slots.find(slot);
    if (it != s->slots.end()) {
      s->CloseLine(it->second);
      s->slots.erase(it);
    }
    s->Call(std::string(method) + "(" + S(slot) + ")", "0");
    return S_OK;
  }

  // Shared by the plain getters. An unknown slot gives a zero value (a null string for settings)
  // and E_INVALIDARG, so the out parameter is set even then. These reads are not logged.
  template <class T, class Get>
  HRESULT Read(LONG slot, T* out, Get get) {
    auto s = state_.lock();
    if (!s) return E_UNEXPECTED;
    if (!out) return E_POINTER;
    auto it = s->slots.find(slot);
    if (it == s->slots.end()) {
      *out = T{};
      return E_INVALIDARG;
    }
    get(it->second, out);
    return S_OK;
  }

  std::weak_ptr<GpsHost::State> state_;
};

// Used for both listing and unlisting, so that what is withheld is also what is given back. The
// transfer interface is answered by this component too, but is not withheld from the services.
const std::initializer_list<IID> kTaken = {IID_IVantrel_GpsConnections, IID_IVantrel_GpsConnectionUse,
                                           IID_IVantrel_GpsConnectionInfo};

}  // namespace

// The log is set before the component is listed, so the first call to arrive already has somewhere
// to write.
GpsHost::GpsHost(HostFramework& framework) : state_(std::make_shared<State>()), framework_(framework) {
  state_->log = OwnComponent::Logger(framework);
  OwnComponent::ListComponent<GpsComponent>(framework, kGpsComponentCookie, state_, kTaken);
}

// The lines are raw handles that State does not close by itself, so they are closed here while the
// slots still exist. The state goes after this body, and interfaces still held by callers then
// answer E_UNEXPECTED.
GpsHost::~GpsHost() {
  for (auto& [slot, c] : state_->slots) state_->CloseLine(c);
  OwnComponent::Unlist(framework_, kGpsComponentCookie, kTaken);
}

IUnknown* GpsHost::component() const { return framework_.ComponentOf(kGpsComponentCookie); }
// The live receiver: edits through this reference show in the next download.
GpsHost::Receiver& GpsHost::receiver() { return state_->receiver; }
void GpsHost::ScriptCreate(bool ok) { state_->createOk = ok; }
void GpsHost::ScriptStartError(LONG error) { state_->startError = error; }
void GpsHost::ScriptDownloadResult(std::optional<LONG> result) { state_->downloadResult = result; }
void GpsHost::ScriptCount(std::optional<LONG> count) { state_->count = count; }
void GpsHost::ScriptCommit(bool ok) { state_->commitOk = ok; }
void GpsHost::RefusePoint(const std::string& name) { state_->refused.insert(name); }

// Starts a local connection and stores it only once its port is open. A failure therefore leaves
// no slot to ask for a last error, and the code is returned instead. A pending ScriptStartError
// applies here as well.
LONG GpsHost::OpenConnection(LONG slot, LONG deviceId, LONG port, const std::string& settings) {
  Connection c;
  c.name = "Host";
  c.deviceId = deviceId;
  c.port = port;
  c.settings = settings;
  const LONG error = state_->Start(c);
  if (error == kGpsErrorNone) state_->slots[slot] = c;
  state_->Call("OpenConnection(" + S(slot) + ", " + S(deviceId) + ", " + S(port) + ", \"" + settings + "\")",
               S(error));
  return error;
}

// Null for an unknown slot. The pointer stays good while other slots come and go, since map nodes
// do not move, but not past the closing of its own slot.
const GpsHost::Connection* GpsHost::connection(LONG slot) const {
  auto it = state_->slots.find(slot);
  return it == state_->slots.end() ? nullptr : &it->second;
}
const std::vector<GpsHost::Sent>& GpsHost::sent() const { return state_->sent; }
const std::vector<GpsHost::Commit>& GpsHost::commits() const { return state_->commits; }
const std::vector<std::string>& GpsHost::calls() const { return state_->calls; }
// Forgets only the call texts; sent points and commits stay.
void GpsHost::ClearCalls() { state_->calls.clear(); }

}  // namespace host
