// The settings, name and flag-number dialogs on the scripted dialog back end: values changed through
// their controls and read back from the options, the settings-changed word, the window's commands and
// the sound channels.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "lib/wide.h"
#include "platform/audio/audio_device.h"
#include "platform/dialog/dialog.h"
#include "platform/dialog_actions.h"
#include "platform/fonts/font_list.h"
#include "platform/headless/dialog_transcript.h"
#include "platform/headless/event_script.h"
#include "platform/headless/message_box_script.h"
#include "platform/system/clock.h"
#include "platform/system/injected_failure.h"
#include "script/base/frame.h"
#include "script/base/frame_fixture.h"
#include "script/base/options.h"
#include "script/base/program_state.h"
#include "script/base/speeds.h"
#include "script/base/story_state.h"
#include "script/base/story_state.h"
#include "script/base/utilities.h"
#include "script/dialogs/name_dialogs.h"
#include "script/dialogs/sound_settings_dialog.h"
#include "script/dialogs/system_settings_dialog.h"
#include "script/present/sound_presenters.h"
#include "script/present/volumes.h"
#include "script/save/save_records.h"
#include "sound/sound_engine.h"

namespace {

using Platform::DialogAction;
using namespace DialogActions;

// An Escape key sent to the OK control, which these tests treat as a cancel.
DialogAction Escape() { return KeyOn(Platform::IDOK, DialogAction::Key::Escape); }
// An Enter key sent to the given control; in the flag dialog's edit it only moves the focus.
DialogAction Enter(int32_t control) { return KeyOn(control, DialogAction::Key::Enter); }

// Adds the dialog and message box scripts and a three-face font list to the sound frame fixture.
// It also points frames at the fixture's window and display, so the dialogs and their sounds run
// against them.
class SettingsDialogsTest : public FrameTest::SoundFrameFixture {
 protected:
  void SetUp() override {
    SoundFrameFixture::SetUp();
    Platform::Headless::ResetDialogs();
    Platform::Headless::ResetMessageBoxes();
    // Three faces, so Select(kFontListId, 2) picks Takao Gothic, a face other than the default ＭＳ
    // 明朝.
    g_FontList = {u"IPAGothic", u"ＭＳ 明朝", u"Takao Gothic"};
    FrameTargets targets = GetFrameTargets();
    targets.window = window;
    targets.display = &display;
    SetFrameTargets(targets);
  }
  void TearDown() override {
    // Channels are stopped before the sound fixture's own tear-down runs.
    StopAllSoundChannels();
    Platform::Headless::ResetDialogs();
    Platform::Headless::ResetMessageBoxes();
    SoundFrameFixture::TearDown();
  }
  // Reads the channel buffer's volume in the units VolumeToDecibels gives, where -10000 is silence
  // in these tests.
  static int32_t ChannelVolume(int channel) {
    int32_t value = 1;
    GetSoundChannel(channel)->buffer->GetVolume(&value);
    return value;
  }
  // Sounds on every channel: music "m", effects "e1" and "e2", voice "v".
  void PlayOnEveryChannel() {
    // Six files are written: the four played here and the two that the dialog's test buttons play.
    for (const char* path : {"bgm/m.ogg", "se/e1.ogg", "se/e2.ogg", "voice/v.ogg", "voice/V_TEST.ogg", "se/INS02.ogg"}) {
      WriteSound(path, Tone(5000));
    }
    // Music plays once while the effects and voice loop; the assertion then requires a live id on
    // every channel.
    PlayBgmOrVoice(kMusicChannel, u"m", false);
    PlaySe(kEffectChannel1, u"e1", true);
    PlaySe(kEffectChannel2, u"e2", true);
    PlayBgmOrVoice(kVoiceChannel, u"v", true);
    for (int channel = 0; channel < kSoundChannelCount; ++channel) ASSERT_NE(GetSoundChannelId(channel), -1) << channel;
  }
};

// ---- System settings ----

TEST_F(SettingsDialogsTest, SystemSettingsOkActsOnWhatChanged) {
  struct Case {
    const char* what;
    std::vector<DialogAction> actions;
    uint32_t bits;
    uint32_t command;  // sent to the game window
  };
  // Full screen sets no bit but sends command 40001 to the window through g_nRequest, while a
  // colour change sets neither.
  const Case cases[] = {
      {"nothing", {}, 0, 0},
      {"full screen", {Press(kFullScreenModeId)}, 0, 40001},
      {"fast display", {Press(kFastDisplayId)}, kConfigDisplaySpeed, 0},
      {"skip at unread", {Check(kStopAtUnreadId)}, kConfigTextSkip1, 0},
      {"skip at choice", {Check(kStopAtChoiceId)}, kConfigTextSkip2, 0},
      {"font", {Select(kFontListId, 2)}, kConfigFont, 0},
      {"colour", {Scroll(kRedTrackbarId, win::TB_LINEUP)}, 0, 0},
  };
  for (const Case& c : cases) {
    g_Options = GameOptions{};
    // The preset 0x100 shows that OK adds its bits to the word rather than replacing it.
    g_dwConfigChanged = 0x100;  // bits of others stay
    g_nRequest = 0;
    Hold(kSystemSettingsDialogId, c.actions);
    Hold(kSystemSettingsDialogId, {Press(Platform::IDOK)});
    ShowSystemSettingsDialog();
    EXPECT_EQ(g_dwConfigChanged, 0x100 | c.bits) << c.what;
    EXPECT_EQ(g_nRequest, c.command) << c.what;
  }
  // g_Options still holds the last case, the colour one, whose line up raised red from 64 to 65.
  EXPECT_EQ(g_Options.BaseColor[0], 65);  // the colour case: line up is one more
  const auto transcript = Platform::Headless::DialogTranscript();
  // The first transcript line is the system settings dialog's open, with its title.
  EXPECT_EQ(transcript.front(), "113 open \"システム設定\"");
}

// The radio groups of both settings dialogs by the keyboard, as the event script's dialog keys
// give them (control 0: where the focus is): an arrow checks the next button of its group, Tab and
// Shift+Tab enter a group at its checked button, and Enter takes what the buttons say.
TEST_F(SettingsDialogsTest, ArrowKeysChooseInTheRadioGroupsAndEnterTakesIt) {
  struct Case {
    const char* script;
    bool sound;  // the sound settings, else the system settings
    uint32_t command;
    uint32_t bits;
    uint8_t voice;
    uint8_t bgm;
  };
  // Up from control 1028 reaches the same button as Down, while two Downs come back round and send
  // nothing. Tab and then Right sets only the speed bit. In the sound dialog, Right from control
  // 1046 turns voice off, and Tab and then Left turns music off.
  const Case cases[] = {
      {"dialog 113 key 1028 down\n+0 dialog 113 key 1029 enter", false, 40001, 0, 1, 1},
      {"dialog 113 key 1028 up\n+0 dialog 113 key 0 enter", false, 40001, 0, 1, 1},
      {"dialog 113 key 1028 down\n+0 dialog 113 key 0 down\n+0 dialog 113 key 0 enter", false, 0, 0, 1, 1},
      {"dialog 113 key 1028 tab\n+0 dialog 113 key 0 right\n+0 dialog 113 key 0 enter", false, 0,
       kConfigDisplaySpeed, 1, 1},
      {"dialog 113 key 1031 shift+tab\n+0 dialog 113 key 0 down\n+0 dialog 113 key 0 enter", false, 40001, 0, 1, 1},
      {"dialog 115 key 1046 right\n+0 dialog 115 key 0 enter", true, 0, 0, 0, 1},
      {"dialog 115 key 1046 tab\n+0 dialog 115 key 0 left\n+0 dialog 115 key 0 enter", true, 0, 0, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    g_Options = GameOptions{};
    g_dwConfigChanged = 0;
    g_nRequest = 0;
    std::vector<Platform::Headless::ScriptedEvent> events;
    std::string error;
    // The "+0 " prefix makes the first event due at the current clock time; DeliverDueEvents hands
    // the due events over before the dialog opens.
    ASSERT_TRUE(Platform::Headless::ParseEventScript("+0 " + std::string(c.script), Platform::GetMilliseconds(),
                                                     &events, &error))
        << error;
    Platform::Headless::ScriptEvents(events);
    Platform::Headless::DeliverDueEvents();
    c.sound ? ShowSoundSettings() : ShowSystemSettingsDialog();
    EXPECT_EQ(g_nRequest, c.command);
    EXPECT_EQ(g_dwConfigChanged, c.bits);
    EXPECT_EQ(g_Options.bEnableVoice, c.voice);
    EXPECT_EQ(g_Options.bEnableBgm, c.bgm);
    // Effects stay on in every case.
    EXPECT_EQ(g_Options.bEnableSe, 1);
  }
}

TEST_F(SettingsDialogsTest, SystemSettingsCancelChangesNothing) {
  // Both ways of cancelling are tried, each after every kind of change.
  for (const DialogAction& cancel : {Escape(), Close()}) {
    g_dwConfigChanged = 0;
    Hold(kSystemSettingsDialogId, {Press(kFullScreenModeId), Press(kFastDisplayId), Check(kStopAtUnreadId),
                                   Select(kFontListId, 0), Press(kDefaultColourId), cancel});
    ShowSystemSettingsDialog();
    EXPECT_EQ(g_dwConfigChanged, 0u);
    EXPECT_EQ(g_nRequest, 0u);
    // Speed, red and font keep the default options' values, so every change was dropped.
    EXPECT_EQ(g_Options.nDisplaySpeed, 0);
    EXPECT_EQ(g_Options.BaseColor[0], 64);
    EXPECT_EQ(std::u16string(g_Options.szFontName), u"ＭＳ 明朝");
  }
}

TEST_F(SettingsDialogsTest, ColourTrackbarsStepAndClampWithTheirTopAt255) {
  struct Case {
    uint8_t start;
    uint16_t code;
    int32_t position;
    uint8_t expected;
  };
  // Blue steps by 1 per line and 16 per page within 0 to 255: 64 becomes 65, 80, 63 or 48, while
  // 240 + 16 stops at 255 and 15 - 16 at 0. Thumb positions are inverted, so 55 gives 255 - 55 =
  // 200 and 255 gives 0. Top gives 255 and Bottom gives 0.
  const Case cases[] = {
      {64, win::TB_LINEUP, 0, 65},        {255, win::TB_LINEUP, 0, 255},    {64, win::TB_LINEDOWN, 0, 63},
      {0, win::TB_LINEDOWN, 0, 0},        {64, win::TB_PAGEUP, 0, 80},      {240, win::TB_PAGEUP, 0, 255},
      {64, win::TB_PAGEDOWN, 0, 48},      {15, win::TB_PAGEDOWN, 0, 0},     {64, win::TB_THUMBTRACK, 55, 200},
      {64, win::TB_THUMBPOSITION, 255, 0}, {64, win::TB_TOP, 0, 255},       {64, win::TB_BOTTOM, 0, 0},
  };
  for (const Case& c : cases) {
    g_Options = GameOptions{};
    g_Options.BaseColor[2] = c.start;  // blue
    Hold(kSystemSettingsDialogId, {Scroll(kRedTrackbarId + 2, c.code, c.position), Press(Platform::IDOK)});
    ShowSystemSettingsDialog();
    EXPECT_EQ(g_Options.BaseColor[2], c.expected) << int{c.start} << " code " << c.code;
    // Red and the config word are untouched by a blue scroll.
    EXPECT_EQ(g_Options.BaseColor[0], 64);
    EXPECT_EQ(g_dwConfigChanged, 0u) << "a colour sets no bit";
  }
}

TEST_F(SettingsDialogsTest, DefaultColourAndFontNamesTheListDoesNotOffer) {
  std::u16string long_name(40, u'x');
  g_FontList.push_back(long_name);
  std::copy_n(u"NoSuchFace", 11, g_Options.szFontName);
  // The fourth trackbar is moved to its top before the default button puts all four colour values
  // back.
  Hold(kSystemSettingsDialogId, {Scroll(kRedTrackbarId + 3, win::TB_TOP), Press(kDefaultColourId),
                                 Press(Platform::IDOK)});
  ShowSystemSettingsDialog();
  // The default colour restores the fourth value too, undoing the Top scroll.
  EXPECT_EQ(std::vector<int>(g_Options.BaseColor, g_Options.BaseColor + 4), (std::vector<int>{32, 32, 240, 160}));
  // No entry stands for the unknown face, and nobody picked one: the name stays.
  EXPECT_EQ(std::u16string(g_Options.szFontName), u"NoSuchFace");
  EXPECT_EQ(g_dwConfigChanged, 0u);
  // The 40-unit name is now the only entry, and selecting it leaves the stored name unchanged.
  g_FontList = {long_name};
  std::copy_n(u"Other", 6, g_Options.szFontName);
  Hold(kSystemSettingsDialogId, {Select(kFontListId, 0), Press(Platform::IDOK)});
  ShowSystemSettingsDialog();
  EXPECT_EQ(std::u16string(g_Options.szFontName), u"Other") << "a name too long for the field is not offered";
}

TEST_F(SettingsDialogsTest, TheFontListShowsTheFaceTheOptionIsDrawnWithAndOnlyAPickChangesIt) {
  g_FontList = Platform::ListFixedPitchJapaneseFonts();
  const std::u16string mincho = u"ＭＳ 明朝";
  // The test needs ＭＳ 明朝 to be absent from the list but drawn with a face that is listed.
  ASSERT_EQ(std::find(g_FontList.begin(), g_FontList.end(), mincho), g_FontList.end()) << "not installed here";
  const auto drawn = std::find(g_FontList.begin(), g_FontList.end(), Platform::ListNameOfDrawnFace(mincho.c_str()));
  ASSERT_NE(drawn, g_FontList.end()) << "the setup script installs a fixed-pitch Mincho face";
  ASSERT_GE(g_FontList.size(), 2u);
  const int32_t shown = static_cast<int32_t>(drawn - g_FontList.begin());
  // other is any listed entry that is not the shown one.
  const int32_t other = shown == 0 ? 1 : 0;
  struct Case {
    const char* what;
    std::u16string option;
    std::vector<DialogAction> actions;
    std::u16string expected;
    uint32_t bits;
  };
  // OK alone and picking the shown entry both keep the option's own name and set no bit. Picking a
  // different entry stores that entry's list name and sets the font bit, even when it is the entry
  // ＭＳ 明朝 is drawn with.
  const Case cases[] = {
      {"OK alone", mincho, {}, mincho, 0},
      {"the shown entry picked", mincho, {Select(kFontListId, shown)}, mincho, 0},
      {"another face picked", mincho, {Select(kFontListId, other)}, g_FontList[other], kConfigFont},
      {"from a listed face to the shown one", g_FontList[other], {Select(kFontListId, shown)}, g_FontList[shown],
       kConfigFont},
  };
  for (const Case& c : cases) {
    g_Options = GameOptions{};
    CopyToField(g_Options.szFontName, c.option);
    g_dwConfigChanged = 0;
    Hold(kSystemSettingsDialogId, c.actions);
    Hold(kSystemSettingsDialogId, {Press(Platform::IDOK)});
    ShowSystemSettingsDialog();
    EXPECT_EQ(std::u16string(g_Options.szFontName), c.expected) << c.what;
    EXPECT_EQ(g_dwConfigChanged, c.bits) << c.what;
  }
}

// ---- Sound settings ----

TEST_F(SettingsDialogsTest, SoundTrackbarsAreHeardAtOnceAndCancelPutsTheOptionsBack) {
  PlayOnEveryChannel();
  // Music is switched off and its level applied at 0 before the dialog opens.
  g_Options.bEnableBgm = 0;  // music muted
  ApplyBgmVolume(0);
  // While the dialog is open: music at 100 (heard although muted), voice down a page, effects at 0.
  Hold(kSoundSettingsDialogId, {Scroll(kBgmVolumeId, win::TB_THUMBPOSITION, 100),
                                Scroll(kVoiceVolumeId, win::TB_PAGEUP),
                                Scroll(kSeVolumeId, win::TB_TOP), Escape()});
  // Sound thumb positions are not inverted: position 100 is volume 100. Top moves effects to 0 and
  // Page Up lowers voice.
  ShowSoundSettings();
  // Cancel: the options as they were, music silent again through its switch.
  EXPECT_EQ(g_Options.nBgmVolume, 50);
  // The music level goes back to silence because its switch is off; voice returns to full scale
  // and effects to tenth scale of their option volumes.
  EXPECT_EQ(ChannelVolume(kMusicChannel), -10000);
  EXPECT_EQ(ChannelVolume(kVoiceChannel), VolumeToDecibels(FullScaleVolume(50)));
  EXPECT_EQ(ChannelVolume(kEffectChannel1), VolumeToDecibels(TenthScaleVolume(50)));
  EXPECT_EQ(ChannelVolume(kEffectChannel2), VolumeToDecibels(TenthScaleVolume(50)));
}

TEST_F(SettingsDialogsTest, SoundOkKeepsMutedChannelsSilentAndTakesTheNewVolumes) {
  PlayOnEveryChannel();
  // Sound steps: Line Down raises by 1 (50 to 51), Page Down by 10 (50 to 60), Bottom is 100, and
  // Line Up lowers main from 50 to 49.
  Hold(kSoundSettingsDialogId, {Press(kBgmOffId), Scroll(kBgmVolumeId, win::TB_LINEDOWN),
                                Scroll(kSeVolumeId, win::TB_PAGEDOWN),
                                Scroll(kVoiceVolumeId, win::TB_BOTTOM),
                                Scroll(kMainVolumeId, win::TB_LINEUP), Press(Platform::IDOK)});
  ShowSoundSettings();
  EXPECT_EQ(g_Options.bEnableBgm, 0);
  EXPECT_EQ(g_Options.nBgmVolume, 51);
  EXPECT_EQ(g_Options.nSeVolume, 60);
  EXPECT_EQ(g_Options.nVoiceVolume, 100);
  EXPECT_EQ(g_Options.nMainVolume, 49);
  EXPECT_EQ(ChannelVolume(kMusicChannel), -10000) << "muted music stays silent after OK";
  // Voice at 100 plays at 0, the full level.
  EXPECT_EQ(ChannelVolume(kVoiceChannel), 0);
  EXPECT_EQ(ChannelVolume(kEffectChannel1), VolumeToDecibels(TenthScaleVolume(60)));
}

// The dialog sets only the levels whose setting OK changed and those it moved for the moment (back
// to the options then, each channel through its switch); every other level stays where it was. The
// levels start where the options would not put them (as a fading story does), so each one the
// dialog sets shows.
TEST_F(SettingsDialogsTest, SoundDialogSetsOnlyTheLevelsItChangedOrMoved) {
  // kKept marks a level the dialog must leave as it was; the expected lambda below replaces it
  // with the level set before the dialog.
  constexpr int32_t kKept = 1;  // the level as it was before the dialog
  struct Case {
    const char* name;
    std::vector<DialogAction> actions;
    int32_t master, music, voice, effects;
  };
  const int32_t options_master = VolumeToDecibels(FullScaleVolume(50));
  const int32_t options_effects = VolumeToDecibels(TenthScaleVolume(50));
  // Master up is Line Down, 50 to 51. Effects moved to 0 and back to 50 are still set, at the
  // option level. A cancel after moving master and effects puts them at their option levels, not
  // their earlier ones.
  const Case cases[] = {
      {"cancelled", {Escape()}, kKept, kKept, kKept, kKept},
      {"OK, nothing changed", {Press(Platform::IDOK)}, kKept, kKept, kKept, kKept},
      {"OK, master up", {Scroll(kMainVolumeId, win::TB_LINEDOWN), Press(Platform::IDOK)},
       VolumeToDecibels(FullScaleVolume(51)), kKept, kKept, kKept},
      {"OK, music off", {Press(kBgmOffId), Press(Platform::IDOK)}, kKept, -10000, kKept, kKept},
      {"OK, voice up", {Scroll(kVoiceVolumeId, win::TB_BOTTOM), Press(Platform::IDOK)}, kKept, kKept, 0, kKept},
      {"OK, effects moved and back",
       {Scroll(kSeVolumeId, win::TB_TOP), Scroll(kSeVolumeId, win::TB_THUMBPOSITION, 50), Press(Platform::IDOK)},
       kKept, kKept, kKept, options_effects},
      {"cancelled, master and effects moved",
       {Scroll(kMainVolumeId, win::TB_TOP), Scroll(kSeVolumeId, win::TB_BOTTOM), Escape()},
       options_master, kKept, kKept, options_effects},
  };
  PlayOnEveryChannel();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_Options = GameOptions{};
    // Each case starts the levels away from the option levels: master -1234, and the channels at
    // -700 minus their index, read below as music -700, effects -701 and -702, and voice -703.
    SetMasterVolume(-1234);
    for (int channel = 0; channel < kSoundChannelCount; ++channel) {
      ASSERT_TRUE(SetSoundVolume(GetSoundChannelId(channel), -700 - channel));
    }
    Hold(kSoundSettingsDialogId, c.actions);
    ShowSoundSettings();
    auto expected = [](int32_t level, int32_t before) { return level == kKept ? before : level; };
    EXPECT_EQ(GetMasterVolume(), expected(c.master, -1234));
    EXPECT_EQ(ChannelVolume(kMusicChannel), expected(c.music, -700));
    EXPECT_EQ(ChannelVolume(kEffectChannel1), expected(c.effects, -701));
    EXPECT_EQ(ChannelVolume(kEffectChannel2), expected(c.effects, -702));
    EXPECT_EQ(ChannelVolume(kVoiceChannel), expected(c.voice, -703));
  }
}

TEST_F(SettingsDialogsTest, SoundTrackbarsClampAtTheirEnds) {
  struct Case {
    uint8_t start;
    uint16_t code;
    int32_t position;
    uint8_t expected;
  };
  // The range is 0 to 100, with a line step of 1 and a page step of 10: 5 - 10 stops at 0 and 95 +
  // 10 at 100. Top is 0, Bottom is 100, a thumb track sets its position, and End Track changes
  // nothing.
  const Case cases[] = {{0, win::TB_LINEUP, 0, 0},      {100, win::TB_LINEDOWN, 0, 100}, {5, win::TB_PAGEUP, 0, 0},
                        {95, win::TB_PAGEDOWN, 0, 100}, {50, win::TB_THUMBTRACK, 30, 30}, {50, win::TB_TOP, 0, 0},
                        {50, win::TB_BOTTOM, 0, 100},   {50, win::TB_ENDTRACK, 0, 50}};
  for (const Case& c : cases) {
    g_Options.nSeVolume = c.start;
    Hold(kSoundSettingsDialogId, {Scroll(kSeVolumeId, c.code, c.position), Press(Platform::IDOK)});
    ShowSoundSettings();
    EXPECT_EQ(g_Options.nSeVolume, c.expected) << int{c.start} << " code " << c.code;
  }
}

TEST_F(SettingsDialogsTest, TheTestSoundsPlayOnTheirChannels) {
  // rain.ogg is the looping effect used in the second half.
  for (const char* path : {"voice/V_TEST.ogg", "se/INS02.ogg", "se/rain.ogg"}) WriteSound(path, Tone(5000));
  // Voices switched off: the test still plays, at the options' volume, then at the dialog's.
  g_Options.bEnableVoice = 0;
  g_Options.nVoiceVolume = 40;
  Hold(kSoundSettingsDialogId, {Scroll(kVoiceVolumeId, win::TB_THUMBTRACK, 80), Press(kVoiceTestId),
                                Press(Platform::IDOK)});
  ShowSoundSettings();
  EXPECT_EQ(g_Options.bEnableVoice, 0) << "the switch is put back";
  EXPECT_EQ(g_SoundChannelRecords[kVoiceChannel].name, u"V_TEST");
  // The recorded volume comes from the options' 40 at full scale, not from the dialog's 80.
  EXPECT_EQ(g_SoundChannelRecords[kVoiceChannel].volume, static_cast<uint32_t>(FullScaleVolume(40)));
  EXPECT_EQ(ChannelVolume(kVoiceChannel), -10000) << "after OK the voice follows its switch";

  // The effect test: channel 1 while nothing loops there, channel 2 while the story loops an effect.
  Hold(kSoundSettingsDialogId, {Press(kSeTestId), Escape()});
  ShowSoundSettings();
  // With nothing looping, the effect test plays on channel 1 and leaves channel 2 empty.
  EXPECT_NE(GetSoundChannelId(kEffectChannel1), -1);
  EXPECT_EQ(GetSoundChannelId(kEffectChannel2), -1);
  StopAllSoundChannels();
  PlaySe(kEffectChannel1, u"rain", true);
  // Marks the effect on channel 1 as a looping story effect, so the next effect test must play
  // elsewhere.
  SetMediaRecord(g_MediaRecords[kMediaEffect1], kEffectLoop, "rain");
  const int looping = GetSoundChannelId(kEffectChannel1);
  Hold(kSoundSettingsDialogId, {Press(kSeTestId), Escape()});
  ShowSoundSettings();
  EXPECT_EQ(GetSoundChannelId(kEffectChannel1), looping) << "the looping effect is not cut";
  EXPECT_NE(GetSoundChannelId(kEffectChannel2), -1);
}

// ---- Names and the flag number ----

TEST_F(SettingsDialogsTest, TheNameDialogTakesOnlyTwoNamesAndCancelKeepsThem) {
  CommonRecord& common = g_SystemRecords.common;
  const CommonRecord saved = common;
  std::copy_n(u"山田", 3, common.first_name);
  std::copy_n(u"太郎", 3, common.second_name);
  // An empty given name cannot be accepted; then a typed name of more than 8 characters is cut.
  Hold(kHeroNameDialogId, {Text(kGivenNameId, u""), Press(Platform::IDOK),
                           Ime(kFamilyNameId, u"川"),
                           Text(kGivenNameId, u"一二三四五六七八九"), Press(Platform::IDOK)});
  // The first OK, with an empty given name, leaves the dialog open. The Ime text adds 川 after 山田,
  // and the nine typed characters are cut to eight.
  ShowHeroNameDialog();
  EXPECT_EQ(std::u16string(common.first_name), u"山田川");
  EXPECT_EQ(std::u16string(common.second_name), u"一二三四五六七八");
  const auto transcript = Platform::Headless::DialogTranscript();
  // Two OK presses are recorded: the refused one and the one that closed the dialog.
  EXPECT_EQ(std::count_if(transcript.begin(), transcript.end(), [](const std::string& line) { return line == "116 press 1"; }), 2);
  // Cancel after typing 別 keeps the stored family name.
  Hold(kHeroNameDialogId, {Text(kFamilyNameId, u"別"), Press(Platform::IDCANCEL)});
  ShowHeroNameDialog();
  EXPECT_EQ(std::u16string(common.first_name), u"山田川");
  common = saved;
}

TEST_F(SettingsDialogsTest, TheNameDialogKeepsLongerStoredNamesWhole) {
  CommonRecord& common = g_SystemRecords.common;
  const CommonRecord saved = common;
  const std::u16string family = u"寿限無寿限無五劫の擦り切れ";  // e.g. a default from config.xml
  // A given name of kPlayerNameUnits - 1 characters, longer than the eight that can be typed.
  const std::u16string given(kPlayerNameUnits - 1, u'名');
  CopyToField(common.first_name, family);
  CopyToField(common.second_name, given);
  Hold(kHeroNameDialogId, {Press(Platform::IDOK)});
  ShowHeroNameDialog();
  EXPECT_EQ(std::u16string(common.first_name), family);
  EXPECT_EQ(std::u16string(common.second_name), given);
  // Typing into one edit is limited; the other name stays whole.
  Hold(kHeroNameDialogId, {Text(kGivenNameId, u"一二三四五六七八九"), Press(Platform::IDOK)});
  ShowHeroNameDialog();
  EXPECT_EQ(std::u16string(common.first_name), family);
  EXPECT_EQ(std::u16string(common.second_name), u"一二三四五六七八");
  // A deletion in the longer name removes one character, twice; typing there adds nothing.
  const std::u16string shorter = family.substr(0, family.size() - 1);
  // Deleting the last character is stored, and the x composed after it is dropped because the name
  // is still over eight.
  Hold(kHeroNameDialogId, {Text(kFamilyNameId, shorter), Ime(kFamilyNameId, u"x"), Press(Platform::IDOK)});
  ShowHeroNameDialog();
  EXPECT_EQ(std::u16string(common.first_name), shorter);
  // Deleting the first character instead is stored too.
  Hold(kHeroNameDialogId, {Text(kFamilyNameId, shorter.substr(1)), Press(Platform::IDOK)});
  ShowHeroNameDialog();
  EXPECT_EQ(std::u16string(common.first_name), shorter.substr(1));
  common = saved;
}

TEST_F(SettingsDialogsTest, TheFlagNumberDialogKeepsTheFocusRuleAndStoresNumbers) {
  g_nFlagNumber = 10;
  // Enter in the edit moves the focus to "閉じる"; the second Enter stores and closes.
  Hold(kFlagNumberDialogId, {Spin(kFlagSpinId, 1), Enter(kFlagEditId), Enter(Platform::IDOK)});
  // The spin raises 10 to 11. Enter in the edit only moves the focus, and Enter on OK stores the
  // number and ends with 1.
  ShowFlagNumberDialog();
  EXPECT_EQ(g_nFlagNumber, 11);
  const auto transcript = Platform::Headless::DialogTranscript();
  // The transcript gives the dialog's id, its title and each action in order, down to the end code
  // 1.
  EXPECT_EQ(transcript, (std::vector<std::string>{"112 open \"ﾀﾞｲｱﾛｸﾞ\"", "112 spin 1026 up", "112 key 1027 enter",
                                                  "112 key 1 enter", "112 end 1"}));
  // Esc stores a valid number too; an empty edit stores nothing; the radio buttons do nothing.
  Hold(kFlagNumberDialogId, {Text(kFlagEditId, u"2047"), Press(kFlagOffId), Escape()});
  ShowFlagNumberDialog();
  EXPECT_EQ(g_nFlagNumber, 2047);
  Hold(kFlagNumberDialogId, {Text(kFlagEditId, u""), Press(Platform::IDOK)});
  ShowFlagNumberDialog();
  EXPECT_EQ(g_nFlagNumber, 2047);
  g_nFlagNumber = 0;
}

TEST_F(SettingsDialogsTest, ADialogThatCannotBeMadeCountsAsCancel) {
  g_Options.nBgmVolume = 70;
  // Each FailNext makes the following dialog fail to be made, so each show must behave as a
  // cancel.
  Platform::FailNext(Platform::FailurePoint::Dialog);
  ShowSystemSettingsDialog();
  Platform::FailNext(Platform::FailurePoint::Dialog);
  ShowSoundSettings();
  // The options and the config word are as they were before both calls.
  EXPECT_EQ(g_Options.nBgmVolume, 70);
  EXPECT_EQ(g_dwConfigChanged, 0u);
}

}  // namespace
