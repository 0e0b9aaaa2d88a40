#include "script/screens/ending.h"

#include <algorithm>
#include <string>

#include "lib/wide_format.h"
#include "script/base/frame.h"
#include "script/base/game_config.h"
#include "script/base/utilities.h"
#include "script/base/waits.h"
#include "script/present/screen_parts.h"
#include "script/present/sound_presenters.h"
#include "script/story/story_hooks.h"
#include "sound/sound_engine.h"

namespace {

constexpr int16_t kOpaque = 255;

// The one sprite of the sequence and the picture it shows, removed however the sequence is left.
class EndingPicture {
 public:
  EndingPicture() : sprite_(sprites_.Add(nullptr, nullptr, 0, 0, BLTOP_BLEND, 0)) {}

  // Shows "ed<nn>" whole, in place of the one before.
  void Load(int32_t number) {
    sprite_->SetSource(nullptr);
    picture_.reset();
    const std::u16string name = FormatToString(u"ed%02d", number);
    picture_ = Screens::LoadScreenPicture(name.c_str());
    sprite_->SetSource(picture_.get());
    sprite_->SetSpriteInfo(nullptr);
  }

  void SetLevel(int32_t level) { Screens::SetBlit(sprite_, BLTOP_BLEND, level); }

 private:
  Screens::SurfaceRef picture_;
  Screens::ScreenSprites sprites_;
  DxDraw::DxSprite* sprite_;
};

// One frame per level: 0, 16, ... 240, 255 in, 255, 239, ... 15, 0 out.
void FadeIn(EndingPicture& picture) {
  for (int32_t level = 0;; level = std::min<int32_t>(level + kEndingFadeStep, kOpaque)) {
    picture.SetLevel(level);
    YieldFrame();
    if (level == kOpaque) return;
  }
}

void FadeOut(EndingPicture& picture) {
  for (int32_t level = kOpaque;; level = std::max<int32_t>(level - kEndingFadeStep, 0)) {
    picture.SetLevel(level);
    YieldFrame();
    if (level == 0) return;
  }
}

// Lowers the music to silence in 40 even steps, one each time 100 ms have passed, then stops it. The
// fade starts from the music's own level, which is 0 while music is switched off, so that muted
// music stays silent. Music that ends by itself ends the fade.
void FadeOutMusic() {
  const int id = GetSoundChannelId(kMusicChannel);
  if (!IsSoundPlaying(id)) return;
  float volume = static_cast<float>(ChannelVolumeFromOptions(kMusicChannel));
  const float step = volume / kEndingMusicSteps;
  MsTimer timer;
  timer.Start();
  for (int32_t steps = 0; steps < kEndingMusicSteps && IsSoundPlaying(id);) {
    YieldFrame();
    if (!timer.IsElapsed(kEndingMusicStepMs)) continue;
    timer.Start();
    volume = std::max(0.0f, volume - step);
    SetSoundVolume(id, VolumeToDecibels(static_cast<int32_t>(volume)));
    ++steps;
  }
  StopSoundChannel(kMusicChannel);
}

}  // namespace

void ShowEnding() {
  const int32_t count = g_SystemConfig.nEndingCount;
  if (count <= 0) return;
  EndingPicture picture;
  for (int32_t number = 1; number <= count; ++number) {
    picture.Load(number);
    FadeIn(picture);
    WaitInput(number == count ? kEndingLastWaitMs : kEndingWaitMs, kWaitOnAdvance);
    FadeOut(picture);
  }
  FadeOutMusic();
}

void InstallEndingPictures() { g_StoryHooks.ShowEnding = &ShowEnding; }
