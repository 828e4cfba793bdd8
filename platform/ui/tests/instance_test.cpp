// One instance per handheld root across processes: the look-up and the
// bring-to-front request between two real processes, a dead owner's
// leftovers, and peers that send the owner nonsense.
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "../src/instance.h"
#include "platform/ui.h"
#include "testing/tempdir.h"
#include "ui/test_app.h"

extern char** environ;

namespace {

using platform::ui::instance::ReadRequest;
using platform::ui::instance::Request;

TEST(InstanceRequest, OnlyOneWellFormedRequestIsTaken) {
  struct Case {
    std::string bytes;
    Request want;
    const char* cls;
  };
  const Case cases[] = {
      {"FRONT qarnhh\n", Request::Front, "qarnhh"},
      {"", Request::Incomplete, ""},
      {"FRO", Request::Incomplete, ""},
      {"FRONT ", Request::Incomplete, ""},
      {"FRONT qarn", Request::Incomplete, ""},
      {"BACK qarnhh\n", Request::Invalid, ""},
      {"front qarnhh\n", Request::Invalid, ""},
      {"FRONT \n", Request::Invalid, ""},                   // no class
      {"FRONT qarn hh\n", Request::Invalid, ""},            // a space in the class
      {"FRONT qarnhh\nFRONT qarnhh\n", Request::Invalid, ""},  // more than one
      {std::string("FRONT qa\0rn\n", 12), Request::Invalid, ""},
      {"FRONT qarn\xC3\xA9\n", Request::Invalid, ""},
      {"FRONT " + std::string(platform::ui::instance::kMaxClass, 'a') + "\n", Request::Front, nullptr},
      {"FRONT " + std::string(platform::ui::instance::kMaxClass + 1, 'a'), Request::Invalid, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    std::string cls;
    EXPECT_EQ(ReadRequest(c.bytes, &cls), c.want);
    if (c.want == Request::Front && c.cls) {
      EXPECT_EQ(cls, c.cls);
    }
  }
  std::string cls;
  EXPECT_EQ(ReadRequest(platform::ui::instance::FormatRequest("x-y_1"), &cls), Request::Front);
  EXPECT_EQ(cls, "x-y_1");
}

// A child process of the peer program, its standard output readable.
class Peer {
 public:
  explicit Peer(std::vector<std::string> args) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    std::vector<std::string> all{QARN_UI_INSTANCE_PEER};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    out_ = fds[0];
  }
  ~Peer() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) close(out_);
  }
  // Waits for a line of its output (the peer flushes each).
  std::string line(int ms = 10000) {
    std::string got;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (got.find('\n') == std::string::npos && std::chrono::steady_clock::now() < end) {
      pollfd p{out_, POLLIN, 0};
      if (poll(&p, 1, 50) <= 0) continue;
      char c;
      if (read(out_, &c, 1) != 1) break;
      got += c;
    }
    return got;
  }
  // Its exit code; -1 when it did not end in time (it is then killed).
  int wait(int ms = 10000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    int status = 0;
    while (std::chrono::steady_clock::now() < end) {
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return -1;
  }
  void killHard() {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
};

struct Ours {
  HWND main = nullptr;
  HWND cover = nullptr;
};
Ours g;

void Register(const char16_t* cls) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = &DefWindowProcW;
  wc.lpszClassName = cls;
  RegisterClassW(&wc);
}

// This process's window of the class, looked for first as a program does,
// with another window in front of it.
void MakeOwner(const char16_t* cls) {
  g = Ours{};
  EXPECT_EQ(FindWindowW(cls, u"Peer"), nullptr);
  Register(cls);
  Register(u"Cover");
  g.main = CreateWindowExW(0, cls, u"Peer", WS_VISIBLE, 0, 26, 240, 268, nullptr, nullptr, nullptr, nullptr);
  g.cover = CreateWindowExW(0, u"Cover", u"Cover", WS_VISIBLE, 0, 26, 240, 268, nullptr, nullptr, nullptr, nullptr);
}

class Instance : public ::testing::Test {
 protected:
  Instance() : root_("QARN_HANDHELD_ROOT", dir_.str()) {}
  std::filesystem::path folder() const { return dir_.path() / "Windows"; }
  testing_support::TempDir dir_;
  testing_support::ScopedEnv root_;
};

TEST_F(Instance, TheSecondProcessFindsTheFirstAndBringsItToTheFront) {
  ui::test::App app([] { MakeOwner(u"PeerMainA"); });
  ASSERT_TRUE(app.read<bool>([] { return GetForegroundWindow() == g.cover; }));
  EXPECT_TRUE(std::filesystem::exists(folder() / "peermaina.lock"));
  Peer second({"find", "PeerMainA", "Peer"});
  EXPECT_EQ(second.wait(), 0);
  app.waitIdle();
  EXPECT_TRUE(app.read<bool>([] { return GetForegroundWindow() == g.main; }));
  // Another title is another program.
  Peer other({"find", "PeerMainA", "Other"});
  EXPECT_EQ(other.wait(), 1);
  // Once the window is gone the class is free again.
  app.run([] { DestroyWindow(g.main); });
  Peer late({"find", "PeerMainA", "Peer"});
  EXPECT_EQ(late.wait(), 1);
}

// The front on the screen is not enough on a desktop: whoever shows the
// program is told, on the window's thread, after the window came forward.
std::atomic<int> g_fronts{0};
HWND g_frontAt = nullptr;
void CountFront() {
  ++g_fronts;
  g_frontAt = GetForegroundWindow();
}

TEST_F(Instance, BroughtToTheFrontByAnotherProcessTellsWhoeverShowsTheProgram) {
  g_fronts = 0;
  ui::test::App app([] { MakeOwner(u"PeerMainE"); });
  platform::ui::SetBroughtToFrontHook(&CountFront);
  Peer second({"find", "PeerMainE", "Peer"});
  EXPECT_EQ(second.wait(), 0);
  app.waitIdle();
  platform::ui::SetBroughtToFrontHook(nullptr);
  EXPECT_EQ(g_fronts.load(), 1);
  EXPECT_EQ(g_frontAt, g.main) << "told once the window is in front, on its thread";
  // A look-up within the process is no request from outside.
  app.run([] { SetForegroundWindow(FindWindowW(u"PeerMainE", u"Peer")); });
  EXPECT_EQ(g_fronts.load(), 1);
}

TEST_F(Instance, ThisProcessFindsAnotherAndADeadOwnersLeftoversBlockNothing) {
  ui::test::App app;
  {
    Peer first({"own", "PeerMainB", "Peer"});
    ASSERT_EQ(first.line(), "ready\n");
    HWND found = app.read<HWND>([] { return FindWindowW(u"PeerMainB", u"Peer"); });
    ASSERT_NE(found, nullptr);
    EXPECT_FALSE(IsWindow(found));  // not a window of this process
    EXPECT_TRUE(app.read<bool>([found] { return SetForegroundWindow(found) != FALSE; }));
    EXPECT_EQ(first.line(), "front\n");
    EXPECT_EQ(first.wait(), 0);
  }
  {
    // Killed while it owns the class: its lock file and socket stay behind.
    Peer dead({"own", "PeerMainB", "Peer"});
    ASSERT_EQ(dead.line(), "ready\n");
    dead.killHard();
  }
  EXPECT_TRUE(std::filesystem::exists(folder() / "peermainb.sock"));
  EXPECT_EQ(app.read<HWND>([] { return FindWindowW(u"PeerMainB", u"Peer"); }), nullptr);
  app.run([] {
    Register(u"PeerMainB");
    Register(u"Cover");
    g.main = CreateWindowExW(0, u"PeerMainB", u"Peer", WS_VISIBLE, 0, 26, 240, 268, nullptr, nullptr, nullptr, nullptr);
    g.cover = CreateWindowExW(0, u"Cover", u"Cover", WS_VISIBLE, 0, 26, 240, 268, nullptr, nullptr, nullptr, nullptr);
  });
  Peer next({"find", "PeerMainB", "Peer"});
  EXPECT_EQ(next.wait(), 0);
  app.waitIdle();
  EXPECT_TRUE(app.read<bool>([] { return GetForegroundWindow() == g.main; }));
}

// A root deeper than a local socket's address can hold.
TEST(InstanceLongRoot, ASocketPathLongerThanAnAddressStillServes) {
  testing_support::TempDir dir;
  const std::filesystem::path root = dir.path() / std::string(60, 'r') / std::string(60, 'o');
  std::filesystem::create_directories(root);
  testing_support::ScopedEnv env("QARN_HANDHELD_ROOT", root.string());
  ASSERT_GT((root / "Windows" / "peermaind.sock").string().size(), sizeof(sockaddr_un{}.sun_path));
  ui::test::App app([] { MakeOwner(u"PeerMainD"); });
  Peer second({"find", "PeerMainD", "Peer"});
  EXPECT_EQ(second.wait(), 0);
  app.waitIdle();
  EXPECT_TRUE(app.read<bool>([] { return GetForegroundWindow() == g.main; }));
}

int Connect(const std::filesystem::path& path) {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const std::string p = path.string();
  std::copy(p.begin(), p.end(), addr.sun_path);
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

TEST_F(Instance, PeersThatSendNonsenseAreDroppedAndTheWindowStaysPut) {
  ui::test::App app([] { MakeOwner(u"PeerMainC"); });
  const std::filesystem::path sock = folder() / "peermainc.sock";
  const std::vector<std::string> junk = {
      "GET / HTTP/1.0\r\n\r\n",
      "FRONT peermainc",  // never finished
      std::string(4096, 'F'),
      "FRONT other\n",  // another class
      std::string("\0\0\0\0", 4),
  };
  std::vector<int> open;
  // A silent peer first: the owner must not wait on it forever.
  const int silent = Connect(sock);
  ASSERT_GE(silent, 0);
  for (const std::string& j : junk) {
    const int fd = Connect(sock);
    ASSERT_GE(fd, 0);
    (void)send(fd, j.data(), j.size(), MSG_NOSIGNAL);
    open.push_back(fd);
  }
  // The user interface answers meanwhile.
  EXPECT_TRUE(app.read<bool>([] { return GetForegroundWindow() == g.cover; }));
  for (int fd : open) {
    // Nothing is acknowledged: each is dropped without an answer.
    pollfd p{fd, POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, 3000), 1);
    char c;
    EXPECT_LE(read(fd, &c, 1), 0);
    close(fd);
  }
  close(silent);
  EXPECT_TRUE(app.read<bool>([] { return GetForegroundWindow() == g.cover; }));
  // A proper request still works afterwards.
  Peer second({"find", "PeerMainC", "Peer"});
  EXPECT_EQ(second.wait(), 0);
  app.waitIdle();
  EXPECT_TRUE(app.read<bool>([] { return GetForegroundWindow() == g.main; }));
}

}  // namespace
