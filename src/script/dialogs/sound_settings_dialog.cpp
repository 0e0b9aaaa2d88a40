/*
 * Runs the sound settings dialog on a copy of the options held in a SoundDialogState. The dialog
 * procedure fills the switches and trackbars from the copy. Each trackbar move is written back
 * into the copy and played at once through Preview, and the test buttons play their sounds; every
 * level touched this way sets a bit in the state's moved set. After OK, ShowSoundSettings finds
 * the changed levels with ChangedLevels and stores the copy. ApplySoundLevels then re-applies the
 * options' volumes on the changed and moved levels together, so previews heard during a cancelled
 * dialog are undone.
 */
#include "script/dialogs/sound_settings_dialog.h"

#include "platform/dialog/dialog.h"
#include "platform/dialog/dialog_session.h"
#include "script/base/options.h"
#include "script/base/story_state.h"
#include "script/base/utilities.h"
#include "script/dialogs/dialog_support.h"
#include "script/present/sound_presenters.h"
#include "script/present/volumes.h"
#include "script/save/save_records.h"
#include "sound/sound_engine.h"

namespace {

using Platform::ControlKind;

// Page step for the volume bars, set on each bar and passed to ValueAfterScroll; with a range of 0
// to 100, ten pages cover a bar.
constexpr int32_t kVolumePage = 10;

// The sound levels, as bits of a set.
constexpr uint32_t kMasterLevel = 1;
constexpr uint32_t kMusicLevel = 2;
constexpr uint32_t kVoiceLevel = 4;
// One bit covers both effect channels, which Preview and TestEffect always move together.
constexpr uint32_t kEffectLevels = 8;

// What the open dialog works on: a copy of the options, and the levels it moved for the moment
// (its trackbars and test sounds), which go back to the options when it closes.
struct SoundDialogState {
  // Starts as g_Options in ShowSoundSettings; edits reach g_Options only on OK.
  GameOptions copy;
  // Bits of kMasterLevel to kEffectLevels set by previews and tests; these levels are re-applied
  // from g_Options on close, whichever button closed the dialog.
  uint32_t moved = 0;
};

// Each on/off pair and each group box starts a WS_GROUP, so the three radio pairs stay separate
// groups. The four trackbars have consecutive ids from kMainVolumeId to kSeVolumeId, which the
// WM_INITDIALOG loop relies on.
Platform::DialogTemplate SoundSettingsTemplate() {
  Platform::DialogTemplate dialog;
  dialog.id = kSoundSettingsDialogId;
  dialog.title = u"サウンド設定";
  dialog.width = 400;
  dialog.height = 250;
  const uint32_t tab = win::WS_TABSTOP;
  dialog.controls = {
      {-1, ControlKind::GroupBox, u"ボイス", {8, 8, 130, 60}, 0},
      {kVoiceOnId, ControlKind::RadioButton, u"あり", {16, 28, 70, 48}, win::WS_GROUP | tab},
      {kVoiceOffId, ControlKind::RadioButton, u"なし", {72, 28, 126, 48}, 0},
      {-1, ControlKind::GroupBox, u"ＢＧＭ", {136, 8, 258, 60}, win::WS_GROUP},
      {kBgmOnId, ControlKind::RadioButton, u"あり", {144, 28, 198, 48}, win::WS_GROUP | tab},
      {kBgmOffId, ControlKind::RadioButton, u"なし", {200, 28, 254, 48}, 0},
      {-1, ControlKind::GroupBox, u"効果音", {264, 8, 392, 60}, win::WS_GROUP},
      {kSeOnId, ControlKind::RadioButton, u"あり", {272, 28, 326, 48}, win::WS_GROUP | tab},
      {kSeOffId, ControlKind::RadioButton, u"なし", {328, 28, 388, 48}, 0},
      {-1, ControlKind::Static, u"全体音量", {8, 76, 90, 96}, win::WS_GROUP},
      {kMainVolumeId, ControlKind::Trackbar, u"", {96, 72, 392, 100}, tab},
      {-1, ControlKind::Static, u"BGM", {8, 110, 90, 130}, 0},
      {kBgmVolumeId, ControlKind::Trackbar, u"", {96, 106, 392, 134}, tab},
      {kVoiceTestId, ControlKind::PushButton, u"ボイス", {8, 142, 90, 166}, tab},
      {kVoiceVolumeId, ControlKind::Trackbar, u"", {96, 140, 392, 168}, tab},
      {kSeTestId, ControlKind::PushButton, u"効果音", {8, 176, 90, 200}, tab},
      {kSeVolumeId, ControlKind::Trackbar, u"", {96, 174, 392, 202}, tab},
      {Platform::IDOK, ControlKind::PushButton, u"OK", {302, 214, 392, 242}, Platform::BS_DEFPUSHBUTTON | tab},
  };
  return dialog;
}

// The dialog has one effect volume, so both effect channels get the same level.
void SetEffectLevels(int32_t volume) {
  SetChannelVolume(kEffectChannel1, volume);
  SetChannelVolume(kEffectChannel2, volume);
}

// The trackbar's percentage moved, and heard at once whatever the switches say.
void Preview(SoundDialogState& state, int32_t id) {
  const GameOptions& copy = state.copy;
  switch (id) {
    case kMainVolumeId:
      // The master level is set in decibels, converted from the full-scale form of the 0 to 100
      // percentage; the channel cases pass the percentage through ChannelVolume instead.
      SetMasterVolume(VolumeToDecibels(FullScaleVolume(copy.nMainVolume)));
      state.moved |= kMasterLevel;
      break;
    case kBgmVolumeId:
      SetChannelVolume(kMusicChannel, ChannelVolume(kMusicChannel, copy.nBgmVolume));
      state.moved |= kMusicLevel;
      break;
    case kVoiceVolumeId:
      SetChannelVolume(kVoiceChannel, ChannelVolume(kVoiceChannel, copy.nVoiceVolume));
      state.moved |= kVoiceLevel;
      break;
    case kSeVolumeId:
      // Channel 1's conversion gives the level for both effect channels.
      SetEffectLevels(ChannelVolume(kEffectChannel1, copy.nSeVolume));
      state.moved |= kEffectLevels;
      break;
    default: break;
  }
}

// Maps a trackbar id to its byte in the copy. It returns null for any other control, and the
// scroll handler uses that to ignore controls that are not volume bars.
uint8_t* VolumeOf(GameOptions& copy, int32_t id) {
  switch (id) {
    case kMainVolumeId: return &copy.nMainVolume;
    case kBgmVolumeId: return &copy.nBgmVolume;
    case kVoiceVolumeId: return &copy.nVoiceVolume;
    case kSeVolumeId: return &copy.nSeVolume;
    default: return nullptr;
  }
}

// "V_TEST" from its start, with voices on for the moment, at the options' voice volume; then at the
// dialog's.
void TestVoice(SoundDialogState& state) {
  // Stopping first makes the test start from its beginning even while a voice is playing.
  StopSoundChannel(kVoiceChannel);
  const uint8_t saved = g_Options.bEnableVoice;
  // Forced on so the test plays even while voices are switched off; restored right after the call,
  // so the options' switch ends unchanged.
  g_Options.bEnableVoice = 1;
  PlayBgmOrVoice(kVoiceChannel, kVoiceTestName, true);
  g_Options.bEnableVoice = saved;
  // The channel is then set to the dialog's volume; the moved bit returns it to the options'
  // volume when the dialog closes.
  SetChannelVolume(kVoiceChannel, ChannelVolume(kVoiceChannel, state.copy.nVoiceVolume));
  state.moved |= kVoiceLevel;
}

// "INS02" once on effect channel 1, or on channel 2 while channel 1 loops an effect of the story.
void TestEffect(SoundDialogState& state) {
  const uint32_t channel = g_MediaRecords[kMediaEffect1].bytes[0] == kEffectLoop ? kEffectChannel2 : kEffectChannel1;
  PlaySe(channel, kSeTestName, false);
  SetChannelVolume(channel, ChannelVolume(channel, state.copy.nSeVolume));
  state.moved |= kEffectLevels;
}

// Ties each on/off radio pair to its byte in GameOptions through a member pointer, so
// WM_INITDIALOG and OK handle all three switches in one loop.
struct SwitchButtons {
  int32_t on;
  int32_t off;
  uint8_t GameOptions::*field;
};
constexpr SwitchButtons kSwitches[] = {{kVoiceOnId, kVoiceOffId, &GameOptions::bEnableVoice},
                                       {kBgmOnId, kBgmOffId, &GameOptions::bEnableBgm},
                                       {kSeOnId, kSeOffId, &GameOptions::bEnableSe}};

// When DialogSession yields no state, the message is left unhandled (0).
win::INT_PTR SoundSettingsDialogProc(win::HWND dialog, uint32_t message, win::WPARAM wparam, win::LPARAM lparam) {
  auto* state = Platform::DialogSession<SoundDialogState>(dialog, message, lparam);
  if (!state) return 0;
  if (message == win::WM_INITDIALOG) {
    GameOptions* copy = &state->copy;
    Platform::CentreDialogOnOwner(dialog);
    for (const SwitchButtons& buttons : kSwitches) {
      // A nonzero switch byte checks "あり"; zero checks "なし".
      win::CheckRadioButton(dialog, buttons.on, buttons.off, copy->*buttons.field ? buttons.on : buttons.off);
    }
    for (int32_t id = kMainVolumeId; id <= kSeVolumeId; ++id) {
      // Range 0 to 100 with a redraw, and the copy's stored percentage becomes the position.
      win::SendDlgItemMessageW(dialog, id, win::TBM_SETRANGE, 1, win::MAKELPARAM(0, 100));
      win::SendDlgItemMessageW(dialog, id, win::TBM_SETPAGESIZE, 0, kVolumePage);
      win::SendDlgItemMessageW(dialog, id, win::TBM_SETPOS, 1, *VolumeOf(*copy, id));
    }
    return 1;
  }
  // Both scroll messages are accepted, and lparam carries the bar's window.
  if (message == win::WM_HSCROLL || message == win::WM_VSCROLL) {
    const int32_t id = win::GetDlgCtrlID(reinterpret_cast<win::HWND>(lparam));
    uint8_t* volume = VolumeOf(state->copy, id);
    // Scrolls from controls other than the four volume bars go unhandled.
    if (!volume) return 0;
    // The bar's left end is 0: its "up" codes lower the volume.
    *volume = static_cast<uint8_t>(ValueAfterScroll(*volume, win::LOWORD(wparam), win::HIWORD(wparam), 0, 100, 0, kVolumePage));
    // Preview reads the byte just stored, so it must come after the store.
    Preview(*state, id);
    return 1;
  }
  if (message != win::WM_COMMAND) return 0;
  switch (win::LOWORD(wparam)) {
    case kVoiceTestId: TestVoice(*state); return 1;
    case kSeTestId: TestEffect(*state); return 1;
    case Platform::IDOK:
      // The switches are read only here, so cancel discards the switch choices together with the
      // copy.
      for (const SwitchButtons& buttons : kSwitches) {
        state->copy.*buttons.field = win::IsDlgButtonChecked(dialog, buttons.on) == win::BST_CHECKED ? 1 : 0;
      }
      win::EndDialog(dialog, 1);
      return 1;
    // Any result other than 1 makes ShowSoundSettings leave g_Options as it was.
    case Platform::IDCANCEL: win::EndDialog(dialog, -1); return 1;
    default: return 0;
  }
}

// The levels whose switch or volume differs between the two records.
uint32_t ChangedLevels(const GameOptions& before, const GameOptions& after) {
  uint32_t levels = 0;
  // The master level has no switch, so only its volume counts. Example: turning BGM off without
  // moving its bar still sets kMusicLevel, so the music channel is re-applied through its switch
  // on close.
  if (before.nMainVolume != after.nMainVolume) levels |= kMasterLevel;
  if (before.bEnableBgm != after.bEnableBgm || before.nBgmVolume != after.nBgmVolume) levels |= kMusicLevel;
  if (before.bEnableVoice != after.bEnableVoice || before.nVoiceVolume != after.nVoiceVolume) levels |= kVoiceLevel;
  if (before.bEnableSe != after.bEnableSe || before.nSeVolume != after.nSeVolume) levels |= kEffectLevels;
  return levels;
}

// The options' volumes on the given levels, each channel through its switch.
void ApplySoundLevels(uint32_t levels) {
  if (levels & kMasterLevel) ApplyMainVolume();
  if (levels & kMusicLevel) ApplyBgmVolume(g_Options.bEnableBgm);
  if (levels & kVoiceLevel) ApplyVoiceVolume(g_Options.bEnableVoice);
  if (levels & kEffectLevels) ApplySeVolume(g_Options.bEnableSe);
}

}  // namespace

void RegisterSoundSettingsDialog() { Platform::RegisterDialogTemplate(SoundSettingsTemplate()); }

void ShowSoundSettings() {
  // Registers the template here when start-up has not done so, so the dialog can open either way.
  if (!Platform::FindDialogTemplate(kSoundSettingsDialogId)) RegisterSoundSettingsDialog();
  // The copy starts as g_Options and moved starts at 0.
  SoundDialogState state{g_Options};
  // OK takes the levels that changed; either way the levels moved for the moment go back to the
  // options, and every other level stays as it was.
  uint32_t levels = 0;
  if (RunGameDialog(kSoundSettingsDialogId, &SoundSettingsDialogProc, reinterpret_cast<win::LPARAM>(&state)) == 1) {
    // Compared before the assignment below, which would make the two records equal.
    levels = ChangedLevels(g_Options, state.copy);
    g_Options = state.copy;
  }
  // Example: cancel after dragging BGM from 80 to 30 gives levels 0 and moved kMusicLevel, so the
  // music channel goes back to the options' 80, applied through the options' BGM switch.
  ApplySoundLevels(levels | state.moved);
}
