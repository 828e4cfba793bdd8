/*
 * Plays a GPS receiver over a pseudo-terminal: the test works the master while the library opens
 * the slave through an environment variable. Sends and the background replay write through one
 * routine under a shared mutex, and reads poll the master with time limits. A master_ of -1 means
 * unplugged, and both reading and writing check for it. Captures are loaded from disk as bytes,
 * ready to be replayed or split into lines. The replay thread uses the object itself, so it must
 * be joined before the master closes.
 */
#include "testing/simreceiver.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

#ifndef QARN_GPS_CAPTURE_DIR
#define QARN_GPS_CAPTURE_DIR ""
#endif

namespace testing_support {

namespace {

using Clock = std::chrono::steady_clock;

// Clamped at 0 because poll takes a negative timeout as "wait forever".
int MsLeft(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left < 0 ? 0 : static_cast<int>(left);
}

}  // namespace

SimReceiver::SimReceiver() {
  // O_NOCTTY keeps the pair from becoming the test process's controlling terminal.
  master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0) throw std::runtime_error("posix_openpt failed");
  if (::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
    ::close(master_);
    throw std::runtime_error("grantpt/unlockpt failed");
  }
  char name[128];
  if (::ptsname_r(master_, name, sizeof name) != 0) {
    ::close(master_);
    throw std::runtime_error("ptsname failed");
  }
  slavePath_ = name;
  // Raw before the first byte, so that nothing is echoed or translated.
  slaveKeep_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slaveKeep_ < 0) {
    ::close(master_);
    throw std::runtime_error("cannot open the pseudo-terminal's slave");
  }
  termios t{};
  ::tcgetattr(slaveKeep_, &t);
  cfmakeraw(&t);
  ::tcsetattr(slaveKeep_, TCSANOW, &t);
  ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
}

SimReceiver::~SimReceiver() {
  // The replay thread writes to master_, so it has to end before the descriptors close. The
  // variables are restored next, while the slave's path still exists.
  StopReplay();
  env_.clear();
  if (master_ >= 0) ::close(master_);
  if (slaveKeep_ >= 0) ::close(slaveKeep_);
}

// The variable keeps the slave's path until env_ is cleared in the destructor; Unplug leaves it in
// place.
void SimReceiver::AttachAs(int n) {
  env_.push_back(std::make_unique<ScopedEnv>("QARN_COM" + std::to_string(n), slavePath_));
}

// The caller holds writeMutex_. waitMs bounds the whole buffer, not each write, and a false result
// may come after part of the bytes went out.
bool SimReceiver::WriteLocked(const std::uint8_t* bytes, std::size_t count, int waitMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(waitMs);
  std::size_t put = 0;
  while (put < count) {
    if (master_ < 0) return false;
    pollfd p{master_, POLLOUT, 0};
    int r = ::poll(&p, 1, MsLeft(deadline));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    ssize_t n = ::write(master_, bytes + put, count - put);
    // The master is non-blocking, so a write may take only part of the rest; the loop goes on from
    // there.
    if (n > 0) put += static_cast<std::size_t>(n);
    else if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
  }
  return true;
}

bool SimReceiver::Send(const void* bytes, std::size_t count) {
  // Keeps a test's bytes from landing in the middle of a replay's chunk.
  std::lock_guard<std::mutex> lock(writeMutex_);
  return WriteLocked(static_cast<const std::uint8_t*>(bytes), count, 1000);
}

// Has no overall limit: while bytes keep coming within quietMs of each other, it goes on reading.
std::string SimReceiver::Received(int waitMs, int quietMs) {
  std::string out;
  if (master_ < 0) return out;
  int wait = waitMs;
  for (;;) {
    pollfd p{master_, POLLIN, 0};
    int r = ::poll(&p, 1, wait);
    if (r < 0 && errno == EINTR) continue;
    // A timeout or a hang-up with nothing left to read ends the answer; what was gathered is
    // returned.
    if (r <= 0 || !(p.revents & POLLIN)) break;
    char buf[512];
    ssize_t n = ::read(master_, buf, sizeof buf);
    if (n <= 0) break;  // EIO: no slave open at the moment
    out.append(buf, static_cast<std::size_t>(n));
    wait = quietMs;
  }
  return out;
}

// On timeout or unplugging it returns what it has, which may be fewer than count bytes.
std::string SimReceiver::ReceivedBytes(std::size_t count, int waitMs) {
  std::string out;
  const auto deadline = Clock::now() + std::chrono::milliseconds(waitMs);
  while (out.size() < count && master_ >= 0) {
    pollfd p{master_, POLLIN, 0};
    int r = ::poll(&p, 1, MsLeft(deadline));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    if (!(p.revents & POLLIN)) {
      // No slave open just now (the library is between a close and an
      // open): wait a little and look again.
      if (MsLeft(deadline) == 0) break;
      ::usleep(2000);
      continue;
    }
    char buf[512];
    // Asks for no more than is missing, so later bytes stay in the line for the next call. For
    // count 600, a full first read of 512 leaves 88 to ask for.
    std::size_t want = count - out.size() < sizeof buf ? count - out.size() : sizeof buf;
    ssize_t n = ::read(master_, buf, want);
    if (n > 0) out.append(buf, static_cast<std::size_t>(n));
    else ::usleep(2000);
  }
  return out;
}

void SimReceiver::Unplug() {
  // Must come before the lock: the replay thread takes writeMutex_ for each chunk, and joining it
  // with the mutex held could deadlock.
  StopReplay();
  std::lock_guard<std::mutex> lock(writeMutex_);
  if (master_ >= 0) {
    ::close(master_);
    master_ = -1;
  }
}

void SimReceiver::StartReplay(std::vector<std::uint8_t> bytes, Pace pace) {
  // Assigning to a std::thread that is still joinable ends the process, so the earlier replay is
  // joined first. The flags are reset after that, when no thread uses them.
  WaitReplay();
  stopReplay_ = false;
  replayDone_ = false;
  replaySent_ = 0;
  replay_ = std::thread([this, data = std::move(bytes), pace] {
    // A chunk of 0 would never advance the loop.
    const std::size_t chunk = pace.chunk ? pace.chunk : 64;
    const auto start = Clock::now();
    std::size_t sent = 0;
    while (sent < data.size() && !stopReplay_) {
      std::size_t n = data.size() - sent < chunk ? data.size() - sent : chunk;
      // Due times count from the start, so small delays don't add up. Pace::Baud(4800) gives 480
      // bytes a second in chunks of 16, so the second chunk is due after 16 * 1000000 / 480 =
      // 33333 microseconds.
      if (pace.bytesPerSecond) {
        // Hold each chunk back until the line would have carried it.
        const auto due = start + std::chrono::microseconds(sent * 1000000ull / pace.bytesPerSecond);
        while (!stopReplay_ && Clock::now() < due) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      bool ok;
      {
        // Held for one chunk at a time, so a Send can get in between. The 100 ms limit lets the
        // loop look at stopReplay_ again soon.
        std::lock_guard<std::mutex> lock(writeMutex_);
        ok = WriteLocked(data.data() + sent, n, 100);
      }
      if (!ok) {
        if (master_ < 0) break;
        continue;  // the library is slow to read: try again unless stopped
      }
      sent += n;
      replaySent_ = sent;
    }
    // Also set after a stop or an unplugging; ReplaySent tells how far the replay got.
    replayDone_ = true;
  });
}

void SimReceiver::WaitReplay() {
  if (replay_.joinable()) replay_.join();
}

// Raises the flag before joining; the other way round would wait for the whole replay.
void SimReceiver::StopReplay() {
  stopReplay_ = true;
  WaitReplay();
}

std::string SimReceiver::CaptureDir() {
  if (const char* v = std::getenv("QARN_GPS_CAPTURES")) return v;
  return QARN_GPS_CAPTURE_DIR;
}

// A missing folder, a missing file and a capture of nothing but comments all give an empty result.
std::vector<std::uint8_t> SimReceiver::LoadCapture(const std::string& name) {
  const std::string dir = CaptureDir();
  if (dir.empty()) return {};
  std::ifstream in(dir + "/" + name, std::ios::binary);
  if (!in) return {};
  std::vector<std::uint8_t> all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The comment lines sit at the head of each capture; after them the bytes
  // are the receiver's own, and a binary capture may hold '#' after a LF.
  std::size_t pos = 0;
  while (pos < all.size() && all[pos] == '#') {
    while (pos < all.size() && all[pos] != '\n') ++pos;
    // Steps over the LF; a comment that ends the file without one leaves pos at the end.
    if (pos < all.size()) ++pos;
  }
  return std::vector<std::uint8_t>(all.begin() + static_cast<std::ptrdiff_t>(pos), all.end());
}

std::vector<std::string> SimReceiver::CaptureLines(const std::string& name) {
  std::vector<std::string> lines;
  const auto bytes = LoadCapture(name);
  std::string cur;
  for (std::uint8_t b : bytes) {
    cur.push_back(static_cast<char>(b));
    if (b == '\n') {
      lines.push_back(std::move(cur));
      // A moved-from string has an unspecified value, so it is cleared before the next line.
      cur.clear();
    }
  }
  // Keeps a last line that has no LF.
  if (!cur.empty()) lines.push_back(std::move(cur));
  return lines;
}

// A receiver attached later saves this missing path and puts it back when it goes.
NoRealPorts::NoRealPorts() {
  for (int n = 0; n < 16; ++n) {
    env_.push_back(std::make_unique<ScopedEnv>("QARN_COM" + std::to_string(n), MissingPath()));
  }
}

}  // namespace testing_support
