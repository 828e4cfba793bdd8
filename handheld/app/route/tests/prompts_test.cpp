#include "routes/prompts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/resources.h"
#include "platform/sound.h"
#include "prefs/prefs.h"
#include "qarnhh/gpslink.h"
#include "settings/settings.h"
#include "testing/tempdir.h"

namespace {

using platform::sound::Played;

// A module holding a (tiny) clip for every prompt id, a voice and a fix.
class PromptTest : public ::testing::Test {
 protected:
  PromptTest() : env_("QARN_HANDHELD_ROOT", dir_.str()) {
    static platform::ui::ResourceModule* module = [] {
      auto* m = new platform::ui::ResourceModule("prompt clips");
      static const std::uint8_t wave[4] = {'R', 'I', 'F', 'F'};
      int n = 0;
      const int* ids = routes::PromptClipIds(&n);
      for (int i = 0; i < n; ++i) m->AddBinary(platform::ui::BinaryType::Sound, ids[i], wave, sizeof wave);
      platform::ui::RegisterModule(m);
      return m;
    }();
    module_ = module->instance();
    qarnhh::SettingsLoad();
    SetVoice(1);
    fix_.fixStatus = 3;
    g_gpsState = &fix_;
    routes::PromptMemoryReset();
    platform::sound::ClearLog();
  }
  ~PromptTest() override { g_gpsState = nullptr; }

  static void SetVoice(int voice) {
    qarnhh::SettingsSetVoice(voice);
    qarnhh::PrefsApply();
  }

  // The log as "id" for synchronous clips and "id~" for asynchronous ones.
  static std::vector<std::string> Heard() {
    std::vector<std::string> out;
    for (const Played& p : platform::sound::Log())
      out.push_back(std::to_string(p.id) + ((p.flags & SND_ASYNC) ? "~" : ""));
    platform::sound::ClearLog();
    return out;
  }

  testing_support::TempDir dir_;
  testing_support::ScopedEnv env_;
  GpsFixState fix_{};
  HINSTANCE module_ = nullptr;
};

using V = std::vector<std::string>;

TEST_F(PromptTest, TurnPromptsByDistanceTimeAndVoice) {
  const struct {
    const char16_t* text;
    double miles;
    Int32 seconds;
    Int32 segment;
    int voice;
    V heard;
  } cases[] = {
      {u"Turn right", 0.305, 40, 3, 1, {"222", "262"}},
      {u"Turn right", 0.305, 40, 3, 0, {"201", "251"}},
      {u"Turn right", 0.305, 40, 3, 2, {}},
      {u"Bear left", 1.405, 50, 4, 1, {"235", "228"}},
      {u"Bear left", 1.405, 30, 4, 1, {"235", "260"}},
      {u"Bear left", 1.405, 70, 4, 1, {}},         // a mile or more and a minute away
      {u"Bear left", 2.505, 50, 4, 1, {"235", "228"}},  // whole miles alone do not silence it
      {u"Turn hard left", 0.705, 59, 5, 0, {"203", "200"}},
      {u"Turn hard left", 0.705, 100, 5, 0, {"203", "200"}},  // 1 min 40 s, under a mile
      {u"Go straight", 0.105, 3, 6, 1, {}},         // at the turn already
      {u"Go straight", 0.105, 20, 6, 1, {"237", "262"}},
      {u"Turn left", 0.305, 4000, 7, 1, {}},        // an hour away
      {u"Go North", 0.305, 40, 8, 1, {"262"}},      // no turn clip, the tail still
      {u"Proceed to", 0.305, 40, 9, 1, {}},
      {u"ERROR_OFF_ROUTE", 0, 0, -999, 1, {"226~"}},
      {u"ERROR_OFF_ROUTE", 0, 0, -999, 0, {"209~"}},
      {u"LAST_LEG", 0.105, 3, 999, 1, {"233~"}},
      {u"LAST_LEG", 0.405, 30, 999, 1, {"227", "231", "262"}},
      {u"LAST_LEG", 1.205, 45, 999, 0, {"211", "232", "207"}},
      {u"LAST_LEG", 1.205, 65, 999, 1, {}},         // no tail: nothing
      // An unknown time: the distance tails alone, and near is "now".
      {u"Turn right", 0.305, -1000, 3, 1, {"222", "262"}},
      {u"Turn right", 1.305, 0, 3, 1, {}},
      {u"Turn right", 0.105, -1000, 3, 1, {}},
      {u"LAST_LEG", 0.105, 0, 999, 1, {"233~"}},
  };
  for (const auto& c : cases) {
    SetVoice(c.voice);
    routes::PromptMemoryReset();
    PlayTurnPrompt(module_, c.text, c.miles, c.seconds, c.segment, 2);
    EXPECT_EQ(Heard(), c.heard) << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text))
                                << " " << c.miles << " mi " << c.seconds << " s voice " << c.voice;
  }
}

TEST_F(PromptTest, TurnPromptSpeaksOncePerSegmentInItsModeWithAFix) {
  PlayTurnPrompt(module_, u"Turn right", 0.305, 40, 3, 2);
  EXPECT_EQ(Heard(), (V{"222", "262"}));
  PlayTurnPrompt(module_, u"Turn right", 0.255, 35, 3, 2);
  EXPECT_EQ(Heard(), V{});
  // Off route once; again only after another segment was told.
  PlayTurnPrompt(module_, u"ERROR_OFF_ROUTE", 0, 0, -999, 2);
  PlayTurnPrompt(module_, u"ERROR_OFF_ROUTE", 0, 0, -999, 2);
  EXPECT_EQ(Heard(), V{"226~"});
  PlayTurnPrompt(module_, u"Turn left", 0.305, 40, 4, 2);
  PlayTurnPrompt(module_, u"ERROR_OFF_ROUTE", 0, 0, -999, 2);
  EXPECT_EQ(Heard(), (V{"221", "262", "226~"}));
  // A silent call remembers nothing.
  PlayTurnPrompt(module_, u"Turn left", 0.105, 2, 5, 2);
  PlayTurnPrompt(module_, u"Turn left", 0.305, 40, 5, 2);
  EXPECT_EQ(Heard(), (V{"221", "262"}));

  PlayTurnPrompt(module_, u"Turn left", 0.305, 40, 6, 1);  // not tracking a route
  fix_.fixStatus = 1;
  PlayTurnPrompt(module_, u"Turn left", 0.305, 40, 6, 2);
  g_gpsState = nullptr;
  PlayTurnPrompt(module_, u"Turn left", 0.305, 40, 6, 2);
  EXPECT_EQ(Heard(), V{});
}

TEST_F(PromptTest, CompassPromptsAndTheirRepeats) {
  const struct {
    const char16_t* dir;
    double km;
    V heard;
  } table[] = {
      {u"NE", 0.3, {"244", "239"}},
      {u"NE", 0.25, {}},             // the same pair again
      {u"NE", 1.0, {"244", "241"}},  // 3281 feet: the other tail
      {u"SW", 1.0, {"253", "241"}},
      {u"SW", 2.0, {}},              // beyond a mile
      {u"NNE", 0.3, {}},             // no clip for the text
      {u" ", 0.3, {"225", "239"}},
      {u"W", 0.004, {"233~"}},       // arrived, whatever the text
      {u"W", 0.001, {}},
      {u"W", 0.3, {"252", "239"}},
  };
  for (const auto& c : table) {
    PlayCompassPrompt(module_, c.dir, c.km, 1);
    EXPECT_EQ(Heard(), c.heard) << c.km;
  }
  SetVoice(0);
  PlayCompassPrompt(module_, u"N", 0.3, 1);
  EXPECT_EQ(Heard(), (V{"248", "240"}));
  PlayCompassPrompt(module_, u"E", 0.3, 2);  // tracking a route, not a location
  SetVoice(2);
  PlayCompassPrompt(module_, u"E", 0.3, 1);
  EXPECT_EQ(Heard(), V{});
}

TEST(PromptClips, FiftyTwoDistinctIds) {
  int n = 0;
  const int* ids = routes::PromptClipIds(&n);
  ASSERT_EQ(n, 52);
  std::vector<int> sorted(ids, ids + n);
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
  EXPECT_EQ(sorted.front(), 191);
  EXPECT_EQ(sorted.back(), 262);
}

}  // namespace
