// HotSync queueing with the install aide stand-in copied into a folder that
// the current user's "Path" names, in a fresh desktop root.
#include "export/hotsync/hotsync.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "export_host.h"
#include "platform/module.h"

namespace {

using platform::com::Variant;

constexpr char kFolder[] = "C:\\Palm";
constexpr char kLibrary[] = "C:\\Palm\\Instaide.dll";
constexpr char kMap[] = "C:\\Documents\\KelvoExport\\Town-Map.PDB";

class HotSyncQueue : public ExportHost {
 protected:
  void TearDown() override {
    EXPECT_EQ(platform::ModuleLoadCount(kLibrary), 0);
    ExportHost::TearDown();
  }

  std::filesystem::path Folder() const { return dir_.path() / "C" / "Palm"; }
  // The aide of `built` in the folder, with these users, found through
  // "Path".
  void Install(const char* built, const std::string& users) {
    std::filesystem::create_directories(Folder());
    std::filesystem::copy_file(built, Folder() / "Instaide.dll", std::filesystem::copy_options::overwrite_existing);
    std::ofstream(Folder() / "Users.txt") << users;
    SetPath(kFolder);
  }
  static void SetPath(const char* folder) {
    HKEY k = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kInstallAideKey, 0, nullptr, 0, KEY_WRITE, nullptr, &k, nullptr), 0);
    if (folder)
      RegSetValueExA(k, "Path", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder),
                     static_cast<DWORD>(std::strlen(folder) + 1));
    RegCloseKey(k);
  }
  std::string File(const char* name) const {
    std::ifstream in(Folder() / name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  std::vector<std::string> Log() const {
    std::vector<std::string> lines;
    std::istringstream in(File("Instaide.log"));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  void ClearLog() { std::filesystem::remove(Folder() / "Instaide.log"); }
};

TEST_F(HotSyncQueue, UsersAreJoinedInTheAidesOrder) {
  Install(QARN_INSTAIDE, "Alice\nBob\n");
  std::string names = "before";
  EXPECT_EQ(HotSync::GetHotSyncUsers(names), S_OK);
  EXPECT_EQ(names, "Alice,Bob");
  EXPECT_EQ(Log(), (std::vector<std::string>{"PltGetUserCount() = 2", "PltGetUser(0, null, 6) = 0",
                                             "PltGetUser(0, buffer, 6) = 5", "PltGetUser(1, null, 4) = 0",
                                             "PltGetUser(1, buffer, 4) = 3"}));
  EXPECT_EQ(platform::ModuleLoadCount(kLibrary), 0);

  // Command 7 gives the same, as a text.
  const SHORT cookie = Load();
  void* p = nullptr;
  ASSERT_EQ(F().ComponentOf(cookie)->QueryInterface(IID_IVantrel_KelvoExport_Component, &p), S_OK);
  auto* component = static_cast<IVantrel_KelvoExport_Component*>(p);
  Variant result;
  EXPECT_EQ(component->KelvoExport_Component_Message(7, Variant(), Variant(), &result), S_OK);
  ASSERT_EQ(result.vt, VT_BSTR);
  EXPECT_EQ(platform::com::NarrowFromBstr(result.bstrVal), "Alice,Bob");
  std::filesystem::remove(Folder() / "Users.txt");
  EXPECT_EQ(component->KelvoExport_Component_Message(7, Variant(), Variant(), &result), S_OK);
  EXPECT_EQ(result.vt, VT_ERROR);
  EXPECT_EQ(result.scode, kHotSyncFailure);
  component->Release();
}

// Each missing piece: the failure, the names untouched, nothing loaded.
TEST_F(HotSyncQueue, EveryMissingPieceFailsAndLeavesNothingLoaded) {
  const std::string longFolder = "C:\\" + std::string(270, 'p');
  const struct {
    const char* what;
    std::function<void()> arrange;
    bool loads;  // whether LoadInstallAide finds a library
  } cases[] = {
      {"no key", [] {}, false},
      {"no \"Path\"", [] { SetPath(nullptr); }, false},
      {"a \"Path\" longer than 260", [&] { SetPath(longFolder.c_str()); }, false},
      {"no library", [] { SetPath(kFolder); }, false},
      {"no \"PltGetUserCount\"", [this] { Install(QARN_INSTAIDE_NOCOUNT, "Alice\n"); }, true},
      {"no users", [this] { Install(QARN_INSTAIDE, ""); }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    std::filesystem::remove_all(dir_.path() / "C");
    SetUp();
    c.arrange();
    std::string names = "before";
    EXPECT_EQ(HotSync::GetHotSyncUsers(names), kHotSyncFailure);
    EXPECT_EQ(names, "before");
    EXPECT_EQ(platform::ModuleLoadCount(kLibrary), 0);
    HMODULE aide = LoadInstallAide();
    EXPECT_EQ(aide != nullptr, c.loads);
    if (aide) FreeLibrary(aide);
  }
}

// An aide that writes names without their zero: each name is taken up to
// the size it gives, never read past its buffer.
TEST_F(HotSyncQueue, ANameWithoutItsZeroIsTakenUpToItsSize) {
  Install(QARN_INSTAIDE_UNTERMINATED, "Alice\nBob\n");
  std::string names;
  EXPECT_EQ(HotSync::GetHotSyncUsers(names), S_OK);
  EXPECT_EQ(names, "Alice,Bob");
  HotSync hotSync;
  ClearLog();
  hotSync.QueueForHotSync(kMap);
  EXPECT_EQ(Log().back(), std::string("PltInstallFile(\"Alice\", \"") + kMap + "\") = 0");
}

TEST_F(HotSyncQueue, QueueingForTheKeptUserOrTheFirst) {
  Install(QARN_INSTAIDE, "Alice\nBob\n");
  HotSync hotSync;
  // None kept: the first user.
  hotSync.QueueForHotSync(kMap);
  EXPECT_EQ(Log(), (std::vector<std::string>{"PltGetUser(0, null, 6) = 0", "PltGetUser(0, buffer, 6) = 5",
                                             std::string("PltInstallFile(\"Alice\", \"") + kMap + "\") = 0"}));
  EXPECT_EQ(platform::ModuleLoadCount(kLibrary), 0);
  // The kept user, as it was given.
  hotSync.SetHotSyncUser("Bob");
  ClearLog();
  hotSync.QueueForHotSync(kMap);
  EXPECT_EQ(Log(), std::vector<std::string>{std::string("PltInstallFile(\"Bob\", \"") + kMap + "\") = 0"});
  // Already queued: removed and queued once more.
  ClearLog();
  hotSync.QueueForHotSync(kMap);
  EXPECT_EQ(Log(), (std::vector<std::string>{std::string("PltInstallFile(\"Bob\", \"") + kMap + "\") = 1",
                                             std::string("PltRemoveInstallFile(\"Bob\", \"") + kMap + "\") = 0",
                                             std::string("PltInstallFile(\"Bob\", \"") + kMap + "\") = 0"}));
  EXPECT_EQ(File("Queue.txt"), std::string("Alice\t") + kMap + "\nBob\t" + kMap + "\n");
  // A user the aide does not know: tried as above, silently.
  hotSync.SetHotSyncUser("Carol");
  ClearLog();
  hotSync.QueueForHotSync(kMap);
  EXPECT_EQ(Log().size(), 3u);
  EXPECT_EQ(File("Queue.txt"), std::string("Alice\t") + kMap + "\nBob\t" + kMap + "\n");
  EXPECT_EQ(platform::ModuleLoadCount(kLibrary), 0);
}

// No user kept and none in the aide: the aide is never handed an empty
// name. Without an aide nothing happens at all.
TEST_F(HotSyncQueue, WithoutAUserOrAnAideNothingIsQueued) {
  Install(QARN_INSTAIDE, "");
  HotSync hotSync;
  hotSync.QueueForHotSync(kMap);
  EXPECT_EQ(Log(), std::vector<std::string>{"PltGetUser(0, null, 0) = -1"});
  EXPECT_EQ(File("Queue.txt"), "");
  std::filesystem::remove(Folder() / "Instaide.dll");
  ClearLog();
  hotSync.SetHotSyncUser("Bob");
  hotSync.QueueForHotSync(kMap);
  EXPECT_TRUE(Log().empty());
}

}  // namespace
