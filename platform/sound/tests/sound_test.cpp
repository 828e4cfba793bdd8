/*
 * Checks the sound log, the synchronous player and the WAVE length reader through the public
 * calls. Each PlaySoundW test registers a module of its own and clears the log first, since the
 * log is shared by the whole process. Wave builds the images for the length checks, so the
 * expected milliseconds follow from its fixed rate of 22050 bytes per second.
 */
#include "platform/sound.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/clock.h"
#include "platform/resources.h"

namespace {

TEST(Sound, ResourcesFileNamesStopsAndBeepsAreLoggedWithTheirTime) {
  platform::base::ManualClock clock(5000);
  platform::base::SetClock(&clock);
  // Too short for a WAVE header, so its length comes out as 0; PlaySoundW still accepts and logs
  // it.
  static const std::uint8_t wave[4] = {'R', 'I', 'F', 'F'};
  // Static because a registered module must outlive the test: modules live for the whole process.
  static platform::ui::ResourceModule module("sounds");
  module.AddBinary(platform::ui::BinaryType::Sound, 12, wave, sizeof wave);
  module.AddBinary(platform::ui::BinaryType::Bitmap, 13, wave, sizeof wave);
  platform::ui::RegisterModule(&module);
  platform::sound::ClearLog();

  EXPECT_TRUE(PlaySoundW(MAKEINTRESOURCE(12), module.instance(), SND_RESOURCE | SND_ASYNC));
  clock.advance(250);
  // A bitmap of the same id is no sound; an unknown module holds none.
  EXPECT_FALSE(PlaySoundW(MAKEINTRESOURCE(13), module.instance(), SND_RESOURCE));
  EXPECT_FALSE(PlaySoundW(MAKEINTRESOURCE(12), nullptr, SND_RESOURCE));
  EXPECT_TRUE(PlaySoundW(u"\\Windows\\Alarm1.wav", nullptr, SND_FILENAME));
  EXPECT_TRUE(PlaySoundW(nullptr, nullptr, 0));
  EXPECT_TRUE(MessageBeep(MB_ICONHAND));

  auto log = platform::sound::Log();
  // Six calls leave four entries, because the two refused ones return before anything is logged.
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[0].kind, platform::sound::Played::Kind::Resource);
  EXPECT_EQ(log[0].id, 12);
  EXPECT_EQ(log[0].flags, SND_RESOURCE | SND_ASYNC);
  EXPECT_EQ(log[0].time, 5000u);
  EXPECT_EQ(log[1].kind, platform::sound::Played::Kind::File);
  EXPECT_EQ(log[1].name, u"\\Windows\\Alarm1.wav");
  EXPECT_EQ(log[1].time, 5250u);
  EXPECT_EQ(log[2].kind, platform::sound::Played::Kind::Stop);
  EXPECT_EQ(log[3].kind, platform::sound::Played::Kind::Beep);
  EXPECT_EQ(log[3].id, static_cast<int>(MB_ICONHAND));
  platform::base::SetClock(nullptr);
}

// A WAVE image of `frames` 16-bit mono frames at 11025 Hz, with a chunk
// before "fmt " that readers must step over.
std::vector<std::uint8_t> Wave(std::uint32_t frames) {
  std::vector<std::uint8_t> w;
  auto text = [&](const char* t) { w.insert(w.end(), t, t + 4); };
  auto le32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) w.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  text("RIFF");
  // The RIFF size can stay 0, as WaveLength goes by the buffer size and never reads this field.
  le32(0);
  text("WAVE");
  text("LIST");
  le32(3);
  w.insert(w.end(), {'a', 'b', 'c', 0});  // odd chunk, padded
  text("fmt ");
  le32(16);
  w.insert(w.end(), {1, 0, 1, 0});
  le32(11025);
  // Bytes per second, 11025 frames of 2 bytes. It lies 8 bytes into the "fmt " body, where
  // WaveLength reads it.
  le32(22050);
  w.insert(w.end(), {2, 0, 16, 0});
  text("data");
  le32(frames * 2);
  w.resize(w.size() + frames * 2, 0);
  return w;
}

TEST(Sound, SynchronousClipsGoToThePlayerAndLogTheirLength) {
  static const std::vector<std::uint8_t> clip = Wave(11025 * 2);  // 2 s
  static platform::ui::ResourceModule module("sync sounds");
  module.AddBinary(platform::ui::BinaryType::Sound, 21, clip.data(), clip.size());
  platform::ui::RegisterModule(&module);
  platform::sound::ClearLog();

  // Headless: logged at once, with the length.
  EXPECT_TRUE(PlaySoundW(MAKEINTRESOURCE(21), module.instance(), SND_RESOURCE | SND_SYNC));
  std::vector<std::size_t> played;
  platform::sound::SetSyncPlayer([&](const std::uint8_t*, std::size_t size) { played.push_back(size); });
  EXPECT_TRUE(PlaySoundW(MAKEINTRESOURCE(21), module.instance(), SND_RESOURCE | SND_SYNC));
  EXPECT_TRUE(PlaySoundW(MAKEINTRESOURCE(21), module.instance(), SND_RESOURCE | SND_ASYNC));
  // The lambda holds a reference to the local vector, so it must be removed before the test ends.
  platform::sound::SetSyncPlayer(nullptr);

  EXPECT_EQ(played, std::vector<std::size_t>{clip.size()});
  const auto log = platform::sound::Log();
  ASSERT_EQ(log.size(), 3u);
  // 44100 data bytes at 22050 per second make 2000 ms, whether or not a player heard the clip.
  for (const auto& p : log) EXPECT_EQ(p.length, 2000u);
  EXPECT_FALSE(log[0].heard);
  EXPECT_TRUE(log[1].heard);
  EXPECT_FALSE(log[2].heard);
}

TEST(Sound, WaveLengthRefusesWhatIsNoWave) {
  const std::vector<std::uint8_t> good = Wave(1103);
  // 2206 bytes * 1000 / 22050 is 100.04, cut to 100. With 1102 bytes gone, 1104 remain and give
  // 50.
  EXPECT_EQ(platform::sound::WaveLength(good.data(), good.size()), 100u);
  // Cut in the data: the bytes there count.
  EXPECT_EQ(platform::sound::WaveLength(good.data(), good.size() - 1102), 50u);
  std::vector<std::uint8_t> bad = good;
  bad[8] = 'X';
  EXPECT_EQ(platform::sound::WaveLength(bad.data(), bad.size()), 0u);
  bad = good;
  // Bytes 16 to 19 are the length of the "LIST" chunk, which becomes 0x7F0000FF.
  bad[16] = 0xFF;  // the first chunk claims more than there is
  bad[19] = 0x7F;
  EXPECT_EQ(platform::sound::WaveLength(bad.data(), bad.size()), 0u);
  // The "fmt " header at 24 fits in 40 bytes but its 16-byte body, ending at 48, does not, so no
  // rate is read.
  EXPECT_EQ(platform::sound::WaveLength(good.data(), 40), 0u);
  EXPECT_EQ(platform::sound::WaveLength(nullptr, 0), 0u);
}

}  // namespace
