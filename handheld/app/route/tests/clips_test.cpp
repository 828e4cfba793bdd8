// Every prompt clip and the button sound are in the program's resources, as
// PCM WAVE at 11025 Hz, mono, 16-bit, and short enough to speak on the move.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/resources.h"
#include "platform/sound.h"
#include "qarnhh/resources.h"
#include "routes/prompts.h"

namespace {

std::uint32_t Le32(const std::uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24; }
std::uint16_t Le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

TEST(PromptClips, EveryIdIsAShortPcmWave) {
  int n = 0;
  const int* ids = routes::PromptClipIds(&n);
  std::vector<int> all(ids, ids + n);
  all.push_back(218);  // the button sound
  ASSERT_EQ(all.size(), 53u);
  auto* module = platform::ui::ModuleOf(QarnHHInstance());
  ASSERT_NE(module, nullptr);
  for (int id : all) {
    const auto [data, size] = module->Binary(platform::ui::BinaryType::Sound, id);
    ASSERT_NE(data, nullptr) << id;
    ASSERT_GE(size, 44u) << id;
    EXPECT_EQ(std::memcmp(data, "RIFF", 4), 0) << id;
    EXPECT_EQ(std::memcmp(data + 8, "WAVEfmt ", 8), 0) << id;
    EXPECT_EQ(Le16(data + 20), 1) << id;       // PCM
    EXPECT_EQ(Le16(data + 22), 1) << id;       // mono
    EXPECT_EQ(Le32(data + 24), 11025u) << id;  // samples per second
    EXPECT_EQ(Le16(data + 34), 16) << id;      // bits per sample
    const DWORD ms = platform::sound::WaveLength(data, size);
    EXPECT_GT(ms, 20u) << id;
    EXPECT_LT(ms, 3000u) << id;
  }
}

}  // namespace
