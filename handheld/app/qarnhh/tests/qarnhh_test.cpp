// The program as a process: its start screen saved by the presenter under
// SDL's offscreen driver equals the headless start screen pixel for pixel,
// and a second start on the same handheld root ends at once with 0.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "demo_root.h"
#include "testing/image.h"
#include "testing/tempdir.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Starts QarnHH with the arguments on the root, under SDL's offscreen
// video driver and without sound; the child's pid, or -1.
pid_t Spawn(const fs::path& root, const std::vector<std::string>& args) {
  std::vector<std::string> env = {"QARN_HANDHELD_ROOT=" + root.string(), "SDL_VIDEODRIVER=offscreen",
                                  "SDL_AUDIODRIVER=dummy"};
  for (char** e = environ; *e; ++e) {
    const std::string var = *e;
    if (var.rfind("QARN_HANDHELD_ROOT=", 0) == 0 || var.rfind("SDL_VIDEODRIVER=", 0) == 0 ||
        var.rfind("SDL_AUDIODRIVER=", 0) == 0)
      continue;
    env.push_back(var);
  }
  std::vector<std::string> argv = {QARNHH_EXE};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> cargv, cenv;
  for (auto& a : argv) cargv.push_back(a.data());
  cargv.push_back(nullptr);
  for (auto& e : env) cenv.push_back(e.data());
  cenv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, QARNHH_EXE, nullptr, nullptr, cargv.data(), cenv.data()) != 0) return -1;
  return pid;
}

// The child's exit code once it ends within the time; -1 when it did not
// (it is then killed), -2 when it ended by a signal.
int WaitFor(pid_t pid, std::chrono::seconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  int status = 0;
  while (std::chrono::steady_clock::now() < until) {
    const pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  return -1;
}

class Program : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(qarnhh_demo::PrepareRoot(dir_.path() / "handheld", HELP_DIR), ""); }
  fs::path Root() const { return dir_.path() / "handheld"; }
  testing_support::TempDir dir_;
};

TEST_F(Program, ItsScreenshotIsTheHeadlessStartScreen) {
  const fs::path png = dir_.path() / "start.png";
  const pid_t pid = Spawn(Root(), {"--screenshot", png.string()});
  ASSERT_GT(pid, 0);
  ASSERT_EQ(WaitFor(pid, std::chrono::seconds(120)), 0);
  EXPECT_EQ(testing_image::CompareWithReference(png.string(), START_SCREEN_PNG), "");
  // The shut-down ran and wrote the settings into the root's hive.
  EXPECT_TRUE(fs::exists(Root() / "Windows" / "registry-user.txt"));
}

TEST_F(Program, ASecondStartOnTheSameRootEndsAtOnceWithZero) {
  const pid_t first = Spawn(Root(), {});
  ASSERT_GT(first, 0);
  // The first instance is up once it serves its socket in "\Windows",
  // which it does while it has its window.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  auto up = [&] {
    for (const auto& e : fs::directory_iterator(Root() / "Windows"))
      if (e.path().extension() == ".sock") return true;
    return false;
  };
  while (!up() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_TRUE(up());
  std::this_thread::sleep_for(std::chrono::milliseconds(500));

  // A second instance that missed the first would open its own window and
  // run until killed: ending by itself with 0 is what shows it found the
  // first. No bound on how soon: a start-up on a loaded machine can take
  // seconds, and the wait's limit is only there to end a hung child.
  const pid_t second = Spawn(Root(), {});
  ASSERT_GT(second, 0);
  EXPECT_EQ(WaitFor(second, std::chrono::seconds(120)), 0);

  // SIGTERM closes the first through its normal shut-down.
  kill(first, SIGTERM);
  EXPECT_EQ(WaitFor(first, std::chrono::seconds(60)), 0);
}

}  // namespace
