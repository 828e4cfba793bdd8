// The connection base, whose every slot declines, and the driver table.
#include <map>
#include <mutex>
#include <string>

#include "ztdata/ztdata.h"

ztDataConnection::~ztDataConnection() = default;
// The declining slots ignore their arguments, so a record, buffer or flag passed in keeps its old
// contents. Callers must check the answer before reading a result.
int ztDataConnection::GetParameter(ztDataParameter*) { return kZtDataNotSupported; }
int ztDataConnection::SetParameter(ztDataParameter*) { return kZtDataNotSupported; }
int ztDataConnection::BeginQuery(ztQuery*, ztFilter, ParameterSet*) { return kZtDataNotSupported; }
int ztDataConnection::NextItem(std::int32_t) { return kZtDataNotSupported; }
int ztDataConnection::Slot6() { return kZtDataNotSupported; }
int ztDataConnection::EndQuery(std::int32_t) { return kZtDataNotSupported; }
int ztDataConnection::Slot8() { return kZtDataNotSupported; }
int ztDataConnection::Slot9() { return kZtDataNotSupported; }
int ztDataConnection::Slot10() { return kZtDataNotSupported; }
int ztDataConnection::Slot11() { return kZtDataNotSupported; }
int ztDataConnection::Slot12() { return kZtDataNotSupported; }
int ztDataConnection::Slot13() { return kZtDataNotSupported; }
int ztDataConnection::GetName(char*, std::int32_t) { return kZtDataNotSupported; }
int ztDataConnection::SetName(const char*) { return kZtDataNotSupported; }
int ztDataConnection::SetEnabled(std::uint8_t) { return kZtDataNotSupported; }
int ztDataConnection::GetEnabled(std::uint8_t*) { return kZtDataNotSupported; }
int ztDataConnection::SetFlag2(std::uint8_t) { return kZtDataNotSupported; }
int ztDataConnection::GetFlag2(std::uint8_t*) { return kZtDataNotSupported; }
int ztDataConnection::SetFlag3(std::uint8_t) { return kZtDataNotSupported; }
int ztDataConnection::GetFlag3(std::uint8_t*) { return kZtDataNotSupported; }
int ztDataConnection::SetFlag4(std::uint8_t) { return kZtDataNotSupported; }
int ztDataConnection::GetFlag4(std::uint8_t*) { return kZtDataNotSupported; }
int ztDataConnection::SetFlag5(std::uint8_t) { return kZtDataNotSupported; }
int ztDataConnection::GetFlag5(std::uint8_t*) { return kZtDataNotSupported; }
int ztDataConnection::SetFlag6(std::uint8_t) { return kZtDataNotSupported; }
int ztDataConnection::GetFlag6(std::uint8_t*) { return kZtDataNotSupported; }
int ztDataConnection::Slot28() { return kZtDataNotSupported; }
int ztDataConnection::Slot29() { return kZtDataNotSupported; }
int ztDataConnection::Slot30() { return kZtDataNotSupported; }

ztDataDriver::~ztDataDriver() = default;

namespace {

// The mutex guards the map. Keys are std::string copies, so a caller's name need not outlive its
// registration.
struct DriverTable {
  std::mutex lock;
  std::map<std::string, ztDriverFactory> factories;
};

// The table is built on first use, and that initialisation is thread-safe, so drivers can be
// registered even from static initialisers of other source files.
DriverTable& Drivers() {
  static DriverTable table;
  return table;
}

}  // namespace

int dataRegisterDriver(const char* name, ztDriverFactory factory) {
  if (name == nullptr || !factory) return -1;
  DriverTable& t = Drivers();
  std::lock_guard<std::mutex> hold(t.lock);
  // Indexing inserts a new name or finds the existing entry, so a second registration replaces the
  // first. The replaced factory is destroyed while the lock is held, so destroying its captures
  // must not call back into this table.
  t.factories[name] = std::move(factory);
  return 0;
}

int dataUnregisterDriver(const char* name) {
  if (name == nullptr) return -1;
  DriverTable& t = Drivers();
  std::lock_guard<std::mutex> hold(t.lock);
  // A map holds at most one entry per name, so erase answers 1 or 0. Drivers already made are not
  // tracked here and stay with their owners.
  return t.factories.erase(name) == 1 ? 0 : -1;
}

int dataCreateDriver(ztDataDriver** out, const char* name, const char* /*libraryName*/, void* /*reserved*/) {
  // Only a null out fails without writing anything. From the next line on *out is null, so each
  // later failure, even a factory that throws, leaves it null.
  if (out == nullptr) return -1;
  *out = nullptr;
  if (name == nullptr) return -1;
  ztDriverFactory factory;
  {
    DriverTable& t = Drivers();
    std::lock_guard<std::mutex> hold(t.lock);
    auto it = t.factories.find(name);
    if (it == t.factories.end()) return -1;
    // The copy keeps the factory alive once the lock is released, even if another thread replaces
    // or unregisters the name meanwhile. An unregistered factory may therefore still run once for
    // a call that had already copied it.
    factory = it->second;
  }
  // The factory runs outside the lock: it may itself look drivers up.
  *out = factory();
  // A factory that returns null counts as a failure, although its name was found.
  return *out != nullptr ? 0 : -1;
}
