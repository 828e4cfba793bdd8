// Every prompt clip and the button sound are in the program's resources, as
// PCM WAVE at 11025 Hz, mono, 16-bit, and short enough to speak on the move.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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

// The pitch of a clip's voiced stretches: the median over 40 ms frames of the
// lag with the strongest autocorrelation between 70 and 400 Hz.
double MedianPitch(const std::uint8_t* data, std::size_t size) {
  std::size_t start = 12;  // the samples follow the "data" chunk's header
  while (start + 8 <= size && std::memcmp(data + start, "data", 4) != 0) start += 8 + Le32(data + start + 4);
  std::vector<double> x;
  for (std::size_t i = start + 8; i + 1 < size; i += 2) x.push_back(static_cast<std::int16_t>(Le16(data + i)));
  constexpr int kFrame = 441, kRate = 11025;
  std::vector<double> pitches;
  for (std::size_t at = 0; at + 2 * kFrame < x.size(); at += kFrame / 2) {
    double mean = 0, peak = 0;
    for (int j = 0; j < kFrame; ++j) mean += x[at + j];
    mean /= kFrame;
    for (int j = 0; j < kFrame; ++j) peak = std::max(peak, std::fabs(x[at + j] - mean));
    if (peak < 1500) continue;
    double energy = 0, best = 0;
    int bestLag = 0;
    for (int j = 0; j < kFrame; ++j) energy += (x[at + j] - mean) * (x[at + j] - mean);
    for (int lag = kRate / 400; lag <= kRate / 70; ++lag) {
      double c = 0;
      for (int j = 0; j < kFrame; ++j) c += (x[at + j] - mean) * (x[at + j + lag] - mean);
      if (c > best) best = c, bestLag = lag;
    }
    if (bestLag && best > 0.3 * energy) pitches.push_back(static_cast<double>(kRate) / bestLag);
  }
  if (pitches.empty()) return 0;
  std::nth_element(pitches.begin(), pitches.begin() + pitches.size() / 2, pitches.end());
  return pitches[pitches.size() / 2];
}

// The preferences offer Voice 0 as "Male" and 1 as "Female": the second
// recording of every pair must be the lower voice, or the choice speaks the
// other voice.
TEST(PromptClips, VoiceZeroIsTheLowerVoice) {
  auto* module = platform::ui::ModuleOf(QarnHHInstance());
  ASSERT_NE(module, nullptr);
  for (const routes::ClipPair& pair : {routes::kClipArrival, routes::kClipOffRoute, routes::kTailHalfMile,
                                       routes::kTailUnderMinute, routes::kTailCompassMile}) {
    const auto [first, firstSize] = module->Binary(platform::ui::BinaryType::Sound, pair.first);
    const auto [second, secondSize] = module->Binary(platform::ui::BinaryType::Sound, pair.second);
    ASSERT_TRUE(first && second) << pair.first;
    const double female = MedianPitch(first, firstSize), male = MedianPitch(second, secondSize);
    EXPECT_GT(female, 160) << pair.first;
    EXPECT_LT(male, 160) << pair.second;
  }
}

}  // namespace
