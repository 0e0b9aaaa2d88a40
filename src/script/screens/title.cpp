#include "script/screens/title.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "dxdraw/view/hover_tracker.h"
#include "platform/display/screen_size.h"
#include "script/base/frame.h"
#include "script/base/game_config.h"
#include "script/base/input_map.h"
#include "script/base/shell_hooks.h"
#include "script/base/story_state.h"
#include "script/base/waits.h"
#include "script/present/screen_parts.h"
#include "script/present/sound_presenters.h"
#include "script/save/save_records.h"
#include "script/save/save_slots.h"
#include "script/screens/album.h"
#include "script/screens/message_boxes.h"
#include "script/screens/replay.h"
#include "script/story/story_hooks.h"
#include "textscript/script_exception.h"

namespace {

using Platform::kScreenHeight;
using Platform::kScreenWidth;
using Screens::ScreenSprites;

// The buttons of the title picture: 248 x 40 each, in columns below the title background. A button of
// row r stands at the menu origin + (0, 48 r); its normal look is at (column, 608 + 48 r) of the
// picture, its lit look at (column, 896 + 48 r).
constexpr int32_t kButtonWidth = 248;
constexpr int32_t kButtonHeight = 40;
constexpr int32_t kButtonPitch = 48;
constexpr int32_t kNormalTop = 608;
constexpr int32_t kLitTop = 896;
constexpr int32_t kTitleColumn = 0;
constexpr int32_t kConfigColumn = 256;
constexpr int32_t kExtrasColumn = 512;
// The row of the title's exit button, where both sub-menus' back buttons stand too.
constexpr int32_t kBottomRow = 5;


enum TitleButton : int32_t { kManual = 0, kNewGame = 1, kLoad = 2, kConfig = 3, kExtras = 4, kExit = 5 };
enum ConfigButton : int32_t { kSystemSettings = 0, kSoundSettings = 1, kHeroName = 2, kConfigBack = 3 };
enum ExtrasButton : int32_t { kAlbum = 0, kReplay = 1, kExtrasBack = 2 };

// The title's fades: 16 frames of brightness from 0 to 255 and back.
constexpr int32_t kTitleFadeStep = 17;
constexpr int32_t kFullLevel = 255;
// The brand screen's fades and wait.
constexpr int32_t kBrandFadeStep = 4;
constexpr uint32_t kBrandWaitMs = 5000;

constexpr const char16_t* kPrologueQuestion = u"プロローグをスキップしますか？";
// The last read-page bit of COMMON: set once the prologue has been played through.
constexpr int32_t kPrologueDonePage = kReadPageCount - 1;

// A column of buttons cut from the title picture, one per row given, with the hover loop that the
// three menus share.
class ButtonColumn {
 public:
  ButtonColumn(DxDraw::DxSurface* picture, int32_t column, std::initializer_list<int32_t> rows, uint32_t blt_flags,
               int32_t level) {
    const win::POINT origin = g_SystemConfig.ptTitleMenu;
    for (const int32_t row : rows) {
      normal_.push_back(Screens::SourceRect(column, kNormalTop + kButtonPitch * row, kButtonWidth, kButtonHeight));
      lit_.push_back(Screens::SourceRect(column, kLitTop + kButtonPitch * row, kButtonWidth, kButtonHeight));
      const int32_t x = origin.x;
      const int32_t y = origin.y + kButtonPitch * row;
      buttons_.push_back(sprites_.Add(picture, &normal_.back(), x, y, blt_flags, level));
      hits_.push_back({x, y, x + kButtonWidth, y + kButtonHeight});
    }
  }

  // One pass of the hover loop: frames until a button is chosen with the left button, or, with a
  // `right_choice` of 0 or more, that button by the right button wherever the cursor is.
  int32_t Choose(int32_t right_choice) {
    for (int32_t i = 0; i < Count(); ++i) SetLit(i, false);
    HoverTracker tracker;
    for (;;) {
      YieldFrame();
      const int32_t hovered = tracker.Update(hits_.data(), Count(), g_Input.cursor_x, g_Input.cursor_y, nullptr);
      if (tracker.changed) {
        SetLit(tracker.previous, false);
        SetLit(hovered, true);
      }
      if (right_choice >= 0 && (g_Input.pressed & GB_MOUSE_R)) return right_choice;
      if ((g_Input.pressed & GB_MOUSE_L) && hovered >= 0) return hovered;
    }
  }

  void SetLit(int32_t button, bool lit) {
    if (button < 0 || button >= Count()) return;
    const auto at = static_cast<size_t>(button);
    buttons_[at]->SetSpriteInfo(lit ? &lit_[at] : &normal_[at]);
  }
  void Hide() {
    sprites_.ForEach([](DxDraw::DxSprite* sprite) { sprite->Hide(); });
  }
  void Show() {
    sprites_.ForEach([](DxDraw::DxSprite* sprite) { sprite->Show(); });
  }
  void SetBlit(uint32_t blt_flags, int32_t level) {
    sprites_.ForEach([&](DxDraw::DxSprite* sprite) { Screens::SetBlit(sprite, blt_flags, level); });
  }

 private:
  int32_t Count() const { return static_cast<int32_t>(buttons_.size()); }

  ScreenSprites sprites_;
  std::vector<DxDraw::DxSprite*> buttons_;
  std::vector<DxDraw::SPRITEINFO> normal_;
  std::vector<DxDraw::SPRITEINFO> lit_;
  std::vector<win::RECT> hits_;
};

// Hides views for a while and shows them again however the while ends.
class HiddenWhile {
 public:
  HiddenWhile(ButtonColumn& buttons, DxDraw::DxSprite* background = nullptr)
      : buttons_(buttons), background_(background) {
    buttons_.Hide();
    if (background_) background_->Hide();
  }
  ~HiddenWhile() {
    if (background_) background_->Show();
    buttons_.Show();
  }
  HiddenWhile(const HiddenWhile&) = delete;
  HiddenWhile& operator=(const HiddenWhile&) = delete;

 private:
  ButtonColumn& buttons_;
  DxDraw::DxSprite* background_;
};

// The title music from the start of the title to its end.
class TitleMusic {
 public:
  TitleMusic() { Screens::PlayTitleMusic(); }
  ~TitleMusic() { StopSoundChannel(kMusicChannel); }
  TitleMusic(const TitleMusic&) = delete;
  TitleMusic& operator=(const TitleMusic&) = delete;
};

// What the title screen builds: the music, the picture, the background and the six buttons, all black
// at first. Removed and stopped on every way out.
class TitleScreen {
 public:
  TitleScreen()
      : picture_(Screens::LoadScreenPicture(u"title/title")),
        background_(background_sprite_.Add(picture_.get(), &kBackgroundRect, 0, 0, BLTOP_BRIGHTNESS, 0)),
        buttons_(picture_.get(), kTitleColumn, {kManual, kNewGame, kLoad, kConfig, kExtras, kExit}, BLTOP_BRIGHTNESS,
                 0) {}

  void FadeIn() {
    for (int32_t level = 0; level <= kFullLevel; level += kTitleFadeStep) {
      SetBlit(BLTOP_BRIGHTNESS, level);
      YieldFrame();
    }
    SetBlit(BLTOP_COPY, kFullLevel);
  }

  // A request that arrives while the title fades out is dropped: the result stands.
  void FadeOut() {
    for (int32_t level = kFullLevel; level >= 0; level -= kTitleFadeStep) {
      SetBlit(BLTOP_BRIGHTNESS, level);
      try {
        YieldFrame();
      } catch (const ScriptException&) {
      }
    }
  }

  // The hover loop and what the buttons do, until a result.
  int32_t Run() {
    for (;;) {
      switch (buttons_.Choose(-1)) {
        case kManual: {
          HiddenWhile hidden(buttons_);
          g_ShellHooks.ShowManual();
          break;
        }
        case kNewGame:
          g_bPrologueSkip = 0;
          if (IsPageRead(g_SystemRecords.common, kPrologueDonePage)) g_bPrologueSkip = AskYesNo(kPrologueQuestion);
          return kTitleNewGame;
        case kLoad:
          if (const int32_t index = g_ShellHooks.ShowLoadDialog(); index >= 0) return index + 2;
          break;
        case kConfig: {
          HiddenWhile hidden(buttons_);
          ShowConfigMenu(picture_.get());
          break;
        }
        case kExtras: {
          HiddenWhile hidden(buttons_);
          ShowExtrasMenu(picture_.get(), background_);
          break;
        }
        default:
          return kTitleQuit;
      }
    }
  }

 private:
  static constexpr DxDraw::SPRITEINFO kBackgroundRect{kScreenWidth, kScreenHeight, 0, 0,
                                                     {0, 0, kScreenWidth, kScreenHeight}, 0};

  void SetBlit(uint32_t blt_flags, int32_t level) {
    Screens::SetBlit(background_, blt_flags, level);
    buttons_.SetBlit(blt_flags, level);
  }

  // Declared in the order of building: torn down the other way round, the music last.
  TitleMusic music_;
  Screens::SurfaceRef picture_;
  ScreenSprites background_sprite_;
  DxDraw::DxSprite* background_;
  ButtonColumn buttons_;
};

// A sprite of a picture whose level fades, and the fade loop with its left-press shortcut.
void FadeBrand(DxDraw::DxSprite* sprite, int32_t from, int32_t to, int32_t step) {
  int32_t level = from;
  for (;;) {
    Screens::SetBlit(sprite, BLTOP_BLEND, level);
    YieldFrame();
    if (level == to) return;
    if (g_Input.pressed & GB_MOUSE_L) {
      level = to;
    } else {
      level = step > 0 ? std::min(level + step, to) : std::max(level + step, to);
    }
  }
}

}  // namespace

void ShowBrandLogo() {
  const Screens::SurfaceRef picture = Screens::LoadScreenPicture(u"brand");
  ScreenSprites sprites;
  DxDraw::DxSprite* sprite = sprites.Add(picture.get(), nullptr, 0, 0, BLTOP_BLEND, 0);
  FadeBrand(sprite, 0, kFullLevel, kBrandFadeStep);
  WaitInput(kBrandWaitMs, kWaitOnAdvance);
  FadeBrand(sprite, kFullLevel, 0, -kBrandFadeStep);
}

int32_t ShowTitle() {
  TitleScreen title;
  int32_t result = kTitleAgain;
  try {
    title.FadeIn();
    result = title.Run();
  } catch (const ScriptException& request) {
    result = request.code == kScriptExceptionLoadSlot ? g_nLoadSlot + 2 : kTitleAgain;
  }
  title.FadeOut();
  return result;
}

void ShowConfigMenu(DxDraw::DxSurface* title_picture) {
  ButtonColumn menu(title_picture, kConfigColumn, {0, 1, 2, kBottomRow}, BLTOP_COPY, kFullLevel);
  for (;;) {
    const int32_t chosen = menu.Choose(kConfigBack);
    if (chosen == kConfigBack) return;
    menu.SetLit(chosen, false);
    YieldFrame();
    switch (chosen) {
      case kSystemSettings:
        g_ShellHooks.ShowSystemSettings();
        break;
      case kSoundSettings:
        g_ShellHooks.ShowSoundSettings();
        break;
      default:
        g_ShellHooks.ShowHeroName();
        break;
    }
  }
}

int32_t ShowExtrasMenu(DxDraw::DxSurface* title_picture, DxDraw::DxSprite* background) {
  ButtonColumn menu(title_picture, kExtrasColumn, {0, 1, kBottomRow}, BLTOP_COPY, kFullLevel);
  for (;;) {
    const int32_t chosen = menu.Choose(kExtrasBack);
    if (chosen == kExtrasBack) return -1;
    {
      HiddenWhile hidden(menu, background);
      if (chosen == kAlbum) {
        ShowCgAlbum();
      } else {
        ShowScenePlay();
      }
      Screens::PlayTitleMusic();
    }
  }
}

void InstallTitleScreens() {
  g_StoryHooks.ShowTitle = &ShowTitle;
  g_StoryHooks.AskYesNo = &AskYesNo;
  g_StoryHooks.ShowTimedMessage = &ShowTimedMessage;
  g_ShellHooks.ShowBrandLogo = &ShowBrandLogo;
}
