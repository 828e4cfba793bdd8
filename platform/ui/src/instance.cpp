// One instance per handheld root across processes (see instance.h).
#include "instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "internal.h"
#include "platform/files.h"
#include "platform/ui_screen.h"

namespace platform::ui {
namespace {
std::atomic<FrontHook> g_frontHook{nullptr};
}  // namespace

void SetBroughtToFrontHook(FrontHook hook) { g_frontHook.store(hook); }
}  // namespace platform::ui

namespace platform::ui::instance {
namespace {

constexpr int kPeerDeadlineMs = 500;  // a peer that says nothing in time is dropped
constexpr int kConnectMs = 1000;
constexpr int kAckMs = 2000;
constexpr char kAck[] = "OK\n";
constexpr std::uintptr_t kRemoteBase = 0x7E0000000000;

// The class name as it appears in file names and requests: letters in lower
// case, digits, '_' and '-', anything else as '_', at most kMaxClass long.
std::string KeyOf(LPCWSTR className) {
  std::string key;
  for (const char16_t* p = className; p && *p && key.size() < kMaxClass; ++p) {
    char16_t c = *p;
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    const bool plain = (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'-';
    key += plain ? static_cast<char>(c) : '_';
  }
  return key;
}

std::filesystem::path Folder() { return std::filesystem::path(platform::MapPath(u"\\Windows")); }

// A socket address for a path; a path too long for sockaddr_un is reached
// through an open descriptor of its folder.
struct Address {
  sockaddr_un addr{};
  int dirFd = -1;
  bool ok = false;
  explicit Address(const std::filesystem::path& path) {
    addr.sun_family = AF_UNIX;
    std::string p = path.string();
    if (p.size() >= sizeof(addr.sun_path)) {
      dirFd = open(path.parent_path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
      if (dirFd < 0) return;
      p = "/proc/self/fd/" + std::to_string(dirFd) + "/" + path.filename().string();
      if (p.size() >= sizeof(addr.sun_path)) return;
    }
    std::copy(p.begin(), p.end(), addr.sun_path);
    ok = true;
  }
  ~Address() {
    if (dirFd >= 0) close(dirFd);
  }
  Address(const Address&) = delete;
  Address& operator=(const Address&) = delete;
  const sockaddr* get() const { return reinterpret_cast<const sockaddr*>(&addr); }
};

struct Owned {
  std::string key;
  int lockFd = -1;
  int listenFd = -1;
  int wakeFd = -1;
  std::filesystem::path socketPath;
  std::thread server;
};

struct Remote {
  std::string key;
  std::filesystem::path socketPath;
};

struct State {
  std::mutex mutex;
  std::set<std::string> watched;  // classes this process has looked for
  std::map<std::string, std::unique_ptr<Owned>> owned;
  std::vector<Remote> remotes;
};

State& S() {
  static auto* s = new State;
  return *s;
}

std::u16string ClassOf(HWND hwnd) {
  WindowPtr w = Get(hwnd);
  if (!w) return {};
  UI_LOCK();
  return w->cls->name;
}

// A live top-level window of this process with the class, other than `except`.
HWND LocalWindow(const std::string& key, HWND except) {
  UI_LOCK();
  for (HWND h : ZOrder()) {
    WindowPtr w = Get(h);
    if (!w || w->destroying || h == except || IsChild(*w)) continue;
    if (KeyOf(w->cls->name.c_str()) == key) return h;
  }
  return nullptr;
}

// Waits until the descriptor is ready or the deadline passes.
bool WaitFor(int fd, short events, std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) return false;
    pollfd p{fd, events, 0};
    const int n = poll(&p, 1, static_cast<int>(left));
    if (n > 0) return true;
    if (n < 0 && errno != EINTR) return false;
  }
}

// One peer: read its request within the deadline, act on a valid one and
// acknowledge it; anything else is dropped without an answer.
void ServePeer(int fd, const std::string& key) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPeerDeadlineMs);
  std::string got;
  std::string cls;
  for (;;) {
    if (!WaitFor(fd, POLLIN, deadline)) return;
    char buf[kMaxRequest];
    const ssize_t n = read(fd, buf, kMaxRequest - got.size());
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) return;
    got.append(buf, static_cast<std::size_t>(n));
    const Request r = ReadRequest(got, &cls);
    if (r == Request::Invalid) return;
    if (r == Request::Front) break;
  }
  if (cls != key) return;
  HWND target = LocalWindow(key, nullptr);
  WindowPtr w = Get(target);
  if (!w) return;
  RunOnThread(w->thread, [target] {
    SetForegroundWindow(target);
    // The screen's front is not the desktop's: the window the program shows
    // in must come up and take the keys too (the second start's own window
    // may have had them last).
    if (FrontHook hook = g_frontHook.load()) hook();
  });
  (void)send(fd, kAck, sizeof(kAck) - 1, MSG_NOSIGNAL);
}

void Serve(Owned* o) {
  for (;;) {
    pollfd fds[2] = {{o->listenFd, POLLIN, 0}, {o->wakeFd, POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[1].revents) return;
    const int peer = accept4(o->listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (peer < 0) continue;
    ServePeer(peer, o->key);
    close(peer);
  }
}

void Release(std::unique_ptr<Owned> o) {
  if (o->wakeFd >= 0) {
    const std::uint64_t one = 1;
    (void)write(o->wakeFd, &one, sizeof(one));
  }
  if (o->server.joinable()) o->server.join();
  if (o->listenFd >= 0) {
    close(o->listenFd);
    std::error_code ec;
    std::filesystem::remove(o->socketPath, ec);
  }
  if (o->wakeFd >= 0) close(o->wakeFd);
  if (o->lockFd >= 0) close(o->lockFd);  // drops the lock; the file stays
}

void ReleaseAllAtExit() {
  std::map<std::string, std::unique_ptr<Owned>> all;
  {
    std::lock_guard<std::mutex> lock(S().mutex);
    all.swap(S().owned);
  }
  for (auto& [key, o] : all) Release(std::move(o));
}

// Takes the class's lock and serves its socket; nothing when another
// process holds the lock or the folder cannot be used.
std::unique_ptr<Owned> Acquire(const std::string& key, const std::u16string& title) {
  std::error_code ec;
  const std::filesystem::path folder = Folder();
  std::filesystem::create_directories(folder, ec);
  auto o = std::make_unique<Owned>();
  o->key = key;
  o->lockFd = open((folder / (key + ".lock")).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (o->lockFd < 0) return nullptr;
  if (flock(o->lockFd, LOCK_EX | LOCK_NB) != 0) {
    close(o->lockFd);
    return nullptr;
  }
  // The title, as 16-bit units, for the look-ups of other processes.
  std::string bytes;
  for (char16_t c : title) {
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>(c >> 8);
  }
  if (ftruncate(o->lockFd, 0) != 0 || pwrite(o->lockFd, bytes.data(), bytes.size(), 0) < 0) {
    // Without its title the lock still answers a look-up by class alone.
  }
  o->socketPath = folder / (key + ".sock");
  std::filesystem::remove(o->socketPath, ec);  // a dead owner's socket
  Address addr(o->socketPath);
  o->listenFd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  o->wakeFd = eventfd(0, EFD_CLOEXEC);
  if (!addr.ok || o->listenFd < 0 || o->wakeFd < 0 || bind(o->listenFd, addr.get(), sizeof(sockaddr_un)) != 0 ||
      listen(o->listenFd, 16) != 0) {
    if (o->listenFd >= 0) close(o->listenFd);
    o->listenFd = -1;
    Release(std::move(o));
    return nullptr;
  }
  Owned* raw = o.get();
  o->server = std::thread([raw] { Serve(raw); });
  return o;
}

std::u16string ReadTitle(int fd) {
  char buf[512];
  const ssize_t n = pread(fd, buf, sizeof(buf), 0);
  std::u16string title;
  for (ssize_t i = 0; i + 1 < n; i += 2)
    title += static_cast<char16_t>(static_cast<unsigned char>(buf[i]) | (static_cast<unsigned char>(buf[i + 1]) << 8));
  return title;
}

}  // namespace

Request ReadRequest(std::string_view bytes, std::string* className) {
  static constexpr std::string_view kVerb = "FRONT ";
  const std::size_t head = std::min(bytes.size(), kVerb.size());
  if (bytes.substr(0, head) != kVerb.substr(0, head)) return Request::Invalid;
  if (bytes.size() <= kVerb.size()) return Request::Incomplete;
  const std::string_view rest = bytes.substr(kVerb.size());
  for (std::size_t i = 0; i < rest.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(rest[i]);
    if (c == '\n') {
      // The end: exactly one request, nothing after it, a class before it.
      if (i == 0 || i + 1 != rest.size()) return Request::Invalid;
      if (className) className->assign(rest.substr(0, i));
      return Request::Front;
    }
    if (c < 0x21 || c > 0x7E || i >= kMaxClass) return Request::Invalid;
  }
  return Request::Incomplete;
}

std::string FormatRequest(std::string_view className) { return "FRONT " + std::string(className) + "\n"; }

HWND FindRemote(LPCWSTR className, LPCWSTR title) {
  if (!className || IS_INTRESOURCE(className) || !*className) return nullptr;
  const std::string key = KeyOf(className);
  {
    std::lock_guard<std::mutex> lock(S().mutex);
    S().watched.insert(key);
    if (S().owned.count(key)) return nullptr;  // ours: the local look-up answered
  }
  const std::filesystem::path folder = Folder();
  const int fd = open((folder / (key + ".lock")).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  bool held = false;
  if (flock(fd, LOCK_SH | LOCK_NB) != 0) {
    held = errno == EWOULDBLOCK;
  } else {
    flock(fd, LOCK_UN);  // nobody holds it: left by a process that ended
  }
  std::u16string owner = held ? ReadTitle(fd) : std::u16string{};
  close(fd);
  if (!held) return nullptr;
  // An empty title is a lock whose owner is still writing it: class alone.
  if (title && !owner.empty() && owner != title) return nullptr;
  std::lock_guard<std::mutex> lock(S().mutex);
  auto& remotes = S().remotes;
  for (std::size_t i = 0; i < remotes.size(); ++i)
    if (remotes[i].key == key) return reinterpret_cast<HWND>(kRemoteBase + i);
  remotes.push_back({key, folder / (key + ".sock")});
  return reinterpret_cast<HWND>(kRemoteBase + remotes.size() - 1);
}

bool IsRemote(HWND hwnd) {
  const auto v = reinterpret_cast<std::uintptr_t>(hwnd);
  if (v < kRemoteBase) return false;
  std::lock_guard<std::mutex> lock(S().mutex);
  return v - kRemoteBase < S().remotes.size();
}

BOOL BringRemoteToFront(HWND hwnd) {
  Remote r;
  {
    std::lock_guard<std::mutex> lock(S().mutex);
    const auto v = reinterpret_cast<std::uintptr_t>(hwnd) - kRemoteBase;
    if (v >= S().remotes.size()) return FALSE;
    r = S().remotes[v];
  }
  Address addr(r.socketPath);
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0 || !addr.ok) {
    if (fd >= 0) close(fd);
    return FALSE;
  }
  const auto start = std::chrono::steady_clock::now();
  bool ok = connect(fd, addr.get(), sizeof(sockaddr_un)) == 0 ||
            (errno == EINPROGRESS && WaitFor(fd, POLLOUT, start + std::chrono::milliseconds(kConnectMs)));
  const std::string request = FormatRequest(r.key);
  ok = ok && send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size());
  std::string ack;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kAckMs);
  while (ok && ack.size() < sizeof(kAck) - 1 && WaitFor(fd, POLLIN, deadline)) {
    char buf[8];
    const ssize_t n = read(fd, buf, sizeof(buf));
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) break;
    ack.append(buf, static_cast<std::size_t>(n));
  }
  close(fd);
  return ok && ack == kAck ? TRUE : FALSE;
}

void TopLevelCreated(HWND hwnd) {
  const std::u16string cls = ClassOf(hwnd);
  const std::string key = KeyOf(cls.c_str());
  {
    std::lock_guard<std::mutex> lock(S().mutex);
    if (!S().watched.count(key) || S().owned.count(key)) return;
  }
  std::u16string title;
  if (WindowPtr w = Get(hwnd)) {
    UI_LOCK();
    title = w->text;
  }
  std::unique_ptr<Owned> o = Acquire(key, title);
  if (!o) return;
  static std::once_flag once;
  std::call_once(once, [] { std::atexit(&ReleaseAllAtExit); });
  std::lock_guard<std::mutex> lock(S().mutex);
  S().owned[key] = std::move(o);
}

void TopLevelDestroyed(HWND hwnd) {
  const std::u16string cls = ClassOf(hwnd);
  const std::string key = KeyOf(cls.c_str());
  std::unique_ptr<Owned> o;
  {
    std::lock_guard<std::mutex> lock(S().mutex);
    auto it = S().owned.find(key);
    if (it == S().owned.end()) return;
    if (LocalWindow(key, hwnd)) return;  // another window of the class lives on
    o = std::move(it->second);
    S().owned.erase(it);
  }
  Release(std::move(o));
}

}  // namespace platform::ui::instance
