#include "platform/sound.h"

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/resources.h"

namespace {

TEST(Sound, ResourcesFileNamesStopsAndBeepsAreLoggedWithTheirTime) {
  platform::base::ManualClock clock(5000);
  platform::base::SetClock(&clock);
  static const std::uint8_t wave[4] = {'R', 'I', 'F', 'F'};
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

}  // namespace
