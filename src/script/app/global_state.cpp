#include "script/app/global_state.h"

#include "dxdraw/window/dxdraw_state.h"
#include "lib/lib_state.h"
#include "lib/misc_util.h"
#include "script/app/commands.h"
#include "script/app/menus.h"
#include "script/base/frame.h"
#include "script/base/game_config.h"
#include "script/base/game_data.h"
#include "script/base/input_map.h"
#include "script/base/options.h"
#include "script/base/program_state.h"
#include "script/base/shell_hooks.h"
#include "script/base/speeds.h"
#include "script/base/story_state.h"
#include "script/base/switches.h"
#include "script/dialogs/name_dialogs.h"
#include "script/present/scene.h"
#include "script/present/sound_presenters.h"
#include "script/save/save_database.h"
#include "script/screens/manual.h"
#include "script/story/backlog.h"
#include "script/story/choices.h"
#include "script/story/figure_ground.h"
#include "script/story/page_break.h"
#include "script/story/page_snapshot.h"
#include "script/story/selection_screen.h"
#include "script/story/step_back_sound.h"
#include "script/story/story_hooks.h"
#include "script/text/message_view.h"
#include "script/text/text_reveal.h"
#include "sound/sound_state.h"
#include "textscript/textscript_state.h"

namespace {

// State behind a setter that returns the previous value and takes null for the default: fresh while
// the setter's default is in place.
template <typename T>
StateEntry Setter(const char* name, T (*set)(T)) {
  return {name, [set] { set(nullptr); }, [set] {
            const T current = set(nullptr);
            const T fresh = set(current);
            return current == fresh;
          }};
}

std::vector<StateEntry> MakeEntries() {
  std::vector<StateEntry> entries = {
      // What owns objects of other layers, released as the game releases them: the story's scene
      // (groups, surfaces, message window), the main menu with the accelerators, the save file.
      {"g_Scene", [] { TearDownScene(); }, [] { return g_Scene == Scene{}; }},
      {"g_hMenu", [] { DestroyMainMenu(); }, [] { return g_hMenu == nullptr; }},
      {"g_hAccel", [] { DestroyMainMenu(); }, [] { return g_hAccel == nullptr; }},
      {"g_SaveDatabase", [] { g_SaveDatabase.Reset(); }, [] { return g_SaveDatabase.IsFresh(); }},
      // Views of what others own: the window (the application), the display, root group and screen
      // surface (the DirectX start-up, which releases them on every way out), the game data (the
      // mounting or a test), the running script group (the game run).
      StateVariable("g_hWnd", g_hWnd, nullptr),
      StateVariable("g_pDisplay", g_pDisplay, nullptr),
      StateVariable("g_pRootGroup", g_pRootGroup, nullptr),
      StateVariable("g_pScreen", g_pScreen, nullptr),
      StateVariable("g_GameData", g_GameData, GameData{}),
      StateVariable("g_pCurrentGroup", g_pCurrentGroup, nullptr),
      // The frame function: requests, targets, input.
      StateVariable("g_nRequest", g_nRequest, kRequestNone),
      StateVariable("g_nLoadSlot", g_nLoadSlot, 0),
      StateVariable("g_bQuit", g_bQuit, 0),
      StateVariable("g_bAppActive", g_bAppActive, 1),
      {"frame.cpp:g_targets", [] { SetFrameTargets(FrameTargets{}); }, [] { return GetFrameTargets() == FrameTargets{}; }},
      Setter("frame.cpp:g_inactive_idle", &SetInactiveIdle),
      StateVariable("g_Input", g_Input, InputState{}),
      StateVariable("g_bCharTyped", g_bCharTyped, 0),
      // The options and the settings they set.
      StateVariable("g_Options", g_Options, GameOptions{}),
      StateVariable("g_nSkipFrame", g_nSkipFrame, 1),
      StateVariable("g_szIniPath", g_szIniPath, u""),
      StateVariable("g_dwConfigChanged", g_dwConfigChanged, 0),
      {"options.cpp:g_writeFailure", [] { ResetOptionsWriteFailure(); }, [] { return OptionsWriteFailureIsFresh(); }},
      // The switches.
      StateVariable("g_bSelectDriver", g_bSelectDriver, false),
      StateVariable("g_bForceArchives", g_bForceArchives, false),
      StateVariable("g_nDebugLevel", g_nDebugLevel, 0),
      StateVariable("g_bNoMmx", g_bNoMmx, false),
      StateVariable("g_bNoSound", g_bNoSound, false),
      // What the start-up finds and reads.
      StateVariable("g_szProgramFolder", g_szProgramFolder, u""),
      StateVariable("g_szUserFolder", g_szUserFolder, u""),
      StateVariable("g_szDataFolder", g_szDataFolder, u""),
      StateVariable("g_FontList", g_FontList, {}),
      StateVariable("g_SystemConfig", g_SystemConfig, SystemConfig{}),
      {"program_state.cpp:g_nRequestedExitCode", [] { ResetRequestedExitCode(); }, [] { return RequestedExitCode() == kExitNormal; }},
      StateVariable("g_bFullScreenAtRelease", g_bFullScreenAtRelease, false),
      StateVariable("g_bStartSpeedsApplied", g_bStartSpeedsApplied, false),
      // The hooks that the screens, dialogs and text reveal fill at start-up.
      StateVariable("g_ShellHooks", g_ShellHooks, ShellHooks{}),
      StateVariable("g_StoryHooks", g_StoryHooks, StoryHooks{}),
      {"message_view.cpp:TextScript::g_hooks", [] { TextScript::SetMessViewHooks({}); },
       [] {
         const TextScript::MessViewHooks current = TextScript::SetMessViewHooks({});
         TextScript::SetMessViewHooks(current);
         return current == TextScript::MessViewHooks{};
       }},
      Setter("commands.cpp:g_storyRunning", &SetStoryRunningTest),
      // The story.
      StateVariable("g_nSkipMode", g_nSkipMode, kSkipOff),
      StateVariable("g_nAutoMode", g_nAutoMode, kAutoOff),
      StateVariable("g_bMessageShown", g_bMessageShown, 0),
      StateVariable("g_dwPictureState", g_dwPictureState, 0),
      StateVariable("g_nStartPage", g_nStartPage, -1),
      StateVariable("g_bPrologueSkip", g_bPrologueSkip, 0),
      StateVariable("g_bReplay", g_bReplay, 0),
      StateArray("g_MediaRecords", g_MediaRecords),
      StateArray("g_SoundChannelRecords", g_SoundChannelRecords),
      {"sound_presenters.cpp:g_started", [] { ResetStartedSounds(); }, [] { return StartedSoundsAreFresh(); }},
      StateVariable("g_SystemRecords", g_SystemRecords, SystemRecords{}),
      StateVariable("g_bSystemRecordsPending", g_bSystemRecordsPending, false),
      StateVariable("g_Backlog", g_Backlog, Backlog{}),
      StateVariable("g_bNoCharacterWait", g_bNoCharacterWait, 0),
      StateVariable("g_nFlagNumber", g_nFlagNumber, 0),
      {"figure_ground.cpp:g_kept", [] { SetKeptFigureGround({}); },
       [] { return GetKeptFigureGround() == KeptFigureGround{}; }},
      // Views of what a running page, menu or screen shows; they end with it.
      {"page_break.cpp:g_page_cursor", [] { SetPageCursor(nullptr); }, [] { return PageCursor() == nullptr; }},
      {"choices.cpp:g_menu_shown", [] { SetChoiceMenuShown(false); }, [] { return !ChoiceMenuShown(); }},
      {"selection_screen.cpp:g_buttons_shown", [] { SetSelectionButtonsShown(false); }, [] { return !SelectionButtonsShown(); }},
      {"manual.cpp:g_bManualOpen", [] { SetManualOpen(false); }, [] { return !ManualOpen(); }},
  };
  AppendState(entries, SpeedsState());
  AppendState(entries, PageSnapshotState());
  AppendState(entries, CarriedSoundState());
  // The trees below the game, each from its own owner.
  AppendState(entries, SoundStateEntries());
  AppendState(entries, DxDrawStateEntries());
  AppendState(entries, TextScript::TextScriptStateEntries());
  AppendState(entries, LibStateEntries());
  return entries;
}

}  // namespace

std::span<const StateEntry> GlobalStateEntries() {
  static const std::vector<StateEntry> entries = MakeEntries();
  return entries;
}

std::span<const StateEntry> RunSeededStateEntries() {
  static const std::vector<StateEntry> entries = SafeRandState();
  return entries;
}

void ResetGlobalState() { ResetState(GlobalStateEntries()); }

std::vector<std::string> ChangedGlobalState() { return ChangedState(GlobalStateEntries()); }
