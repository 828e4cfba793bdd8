// Round trips through a handheld: what the wizard sends comes back through
// the receive pages as it went, up to what the handheld's names can hold.
//
// Waypoints: a draw layer sent to a Pocket PC lands as ".WPT" files in the
// synchronised folder, which the handheld's own reader (a program of its
// own) reads; the same files come back through page 10308 into a new layer.
// For a Palm OS handheld the points go into the send point file; the
// handheld's conduit hands them back in the receive point file.
#include <algorithm>
#include <cstdio>
#include <sstream>

#include "platform/shellexecute.h"
#include "receive_fixture.h"

namespace {

using namespace wizard;
using namespace receive_test;
namespace fs = std::filesystem;

struct Mark {
  std::string label;
  geoPoint at;
};

// What the handheld's reader makes of the waypoint files: "y x name" each.
std::string HandheldReads(const std::vector<fs::path>& files) {
  std::string command = QARN_WPT_READBACK;
  for (const fs::path& f : files) command += " '" + f.string() + "'";
  std::string read;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe)) read += buffer;
    pclose(pipe);
  }
  return read;
}

class WaypointRoundTrip : public ReceivePages {
 protected:
  void SetUp() override {
    ReceivePages::SetUp();
    platform::shell::ClearShellRequests();
    platform::shell::RegisterShellHandler("syncmgr.exe", [](const platform::shell::ShellRequest&) { return 42; });
  }
  void TearDown() override {
    platform::shell::UnregisterShellHandler("syncmgr.exe");
    ReceivePages::TearDown();
  }

  // A waypoint layer of the host with names the handheld cannot all hold.
  LONG SentLayer() {
    const LONG layer = layers_->AddLayer("Hikes", kLayerWaypoints);
    for (const Mark& m : marks_) layers_->AddObject(layer, {host::kDrawPointKind, {m.at}, m.label});
    return layer;
  }
  // The layer the receive page made, as (name, position) in name order.
  std::vector<std::pair<std::string, geoPoint>> Received(const std::string& name) {
    std::vector<std::pair<std::string, geoPoint>> points;
    for (const auto& layer : layers_->layers())
      if (layer.name == name)
        for (const auto& object : layer.objects) {
          EXPECT_EQ(object.kind, host::kDrawPointKind);
          points.emplace_back(object.label, object.points.empty() ? geoPoint{} : object.points[0]);
        }
    std::sort(points.begin(), points.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return points;
  }
  std::vector<std::pair<std::string, geoPoint>> Expected() {
    std::vector<std::pair<std::string, geoPoint>> points;
    for (const Mark& m : marks_) points.emplace_back(TransferWizard::MakeHandheldName(m.label), m.at);
    std::sort(points.begin(), points.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return points;
  }
  // Receives through page 10308 into a new waypoint file.
  void ReceiveBack(int kind, const std::u16string& layer) {
    TestWizard& w = Open(kind, kReceiveWaypoints, kSaveWaypoints);
    ASSERT_EQ(w.currentIndex(), w.PageIndexOf(IDD_RECEIVE_WAYPOINTS_DRAW_LAYER));
    A().type(Item(w, IDC_RECEIVE_NEW_LAYER), layer);
    Press(w);
    EXPECT_EQ(Boxes(), Calls{Box("Waypoints have been successfully received from the device.", "Swapkit", 64)});
    A().command(w.hwnd(), IDC_WIZARD_CANCEL);
  }

  const std::vector<Mark> marks_{{"Camp", At(47.25, 9.5)},
                                 {"Hut/Alp", At(47.5, 9.75)},
                                 {"Summit 2", At(47.625, 9.875)},
                                 {"Lake (north shore)", At(47.0, 9.125)}};
};

TEST_F(WaypointRoundTrip, ALayerSentToAPocketPCComesBackAsItWent) {
  W().SendWaypoints({kPocketPC, SentLayer(), 1, false});
  ASSERT_EQ(platform::shell::ShellRequests().size(), 1u) << "one sync after the files";

  // The handheld reads each file the send left.
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(Desktop("Sync"))) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  std::string expected;
  for (const fs::path& f : files) {
    const std::string name = f.stem().string();
    const auto mark = std::find_if(marks_.begin(), marks_.end(),
                                   [&](const Mark& m) { return TransferWizard::MakeHandheldName(m.label) == name; });
    ASSERT_NE(mark, marks_.end()) << name;
    expected += std::to_string(mark->at.y) + " " + std::to_string(mark->at.x) + " " + name + "\n";
  }
  EXPECT_EQ(files.size(), marks_.size());
  EXPECT_EQ(HandheldReads(files), expected);

  F().ClearLog();
  ReceiveBack(kPocketPC, u"Hikes back");
  EXPECT_EQ(Received("Hikes back"), Expected());
}

TEST_F(WaypointRoundTrip, ALayerSentToAPalmComesBackByThePointFiles) {
  fs::create_directories(Desktop("Vantrel Docs/Mobile Maps/Wpts Transfer"));
  W().SendWaypoints({kPalmOS, SentLayer(), 1, false});
  const auto sent = pointfile::ReadPointTextFile(kDefaultPointSendFile);
  ASSERT_EQ(sent.size(), marks_.size());
  // The handheld's conduit hands the points back in the receive file.
  fs::copy_file(Desktop("Vantrel Docs/Mobile Maps/Wpts Transfer/QarnHHWptsSend.txt"),
                Desktop("Vantrel Docs/Mobile Maps/Wpts Transfer/QarnHHWptsRcv.txt"));

  F().ClearLog();
  ReceiveBack(kPalmOS, u"Hikes back");
  EXPECT_EQ(Received("Hikes back"), Expected());
  // The point file keeps the layer's order.
  const auto& layer = layers_->layers().back();
  ASSERT_EQ(layer.objects.size(), marks_.size());
  for (std::size_t i = 0; i < marks_.size(); ++i)
    EXPECT_EQ(layer.objects[i].label, TransferWizard::MakeHandheldName(marks_[i].label)) << i;
}

}  // namespace
