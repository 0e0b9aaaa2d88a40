#include "script/app/global_state.h"

#include <algorithm>
#include <iterator>
#include <type_traits>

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

namespace {

// A global that an assignment puts back: `fresh` is the value of its definition.
template <typename T>
GlobalStateEntry Value(const char* name, T& global, const std::type_identity_t<T>& fresh) {
  return {name, [&global, fresh] { global = fresh; }, [&global, fresh] { return global == fresh; }};
}

// An array of records whose every element starts value-initialised.
template <typename T, size_t N>
GlobalStateEntry Records(const char* name, T (&global)[N]) {
  return {name, [&global] { std::fill(std::begin(global), std::end(global), T{}); },
          [&global] { return std::all_of(std::begin(global), std::end(global), [](const T& e) { return e == T{}; }); }};
}

// State behind a setter that returns the previous value and takes null for the default: fresh while
// the setter's default is in place.
template <typename T>
GlobalStateEntry Setter(const char* name, T (*set)(T)) {
  return {name, [set] { set(nullptr); }, [set] {
            const T current = set(nullptr);
            const T fresh = set(current);
            return current == fresh;
          }};
}

std::vector<GlobalStateEntry> MakeEntries() {
  const GameOptions default_options;
  return {
      // What owns objects of other layers, released as the game releases them: the story's scene
      // (groups, surfaces, message window), the main menu with the accelerators, the save file.
      {"g_Scene", [] { TearDownScene(); }, [] { return g_Scene == Scene{}; }},
      {"g_hMenu", [] { DestroyMainMenu(); }, [] { return g_hMenu == nullptr; }},
      {"g_hAccel", [] { DestroyMainMenu(); }, [] { return g_hAccel == nullptr; }},
      {"g_SaveDatabase", [] { g_SaveDatabase.Reset(); }, [] { return g_SaveDatabase.IsFresh(); }},
      // Views of what others own: the window (the application), the display, root group and screen
      // surface (the DirectX start-up, which releases them on every way out), the game data (the
      // mounting or a test), the running script group (the game run).
      Value("g_hWnd", g_hWnd, nullptr),
      Value("g_pDisplay", g_pDisplay, nullptr),
      Value("g_pRootGroup", g_pRootGroup, nullptr),
      Value("g_pScreen", g_pScreen, nullptr),
      Value("g_GameData", g_GameData, GameData{}),
      Value("g_pCurrentGroup", g_pCurrentGroup, nullptr),
      // The frame function: requests, targets, input.
      Value("g_nRequest", g_nRequest, kRequestNone),
      Value("g_nLoadSlot", g_nLoadSlot, 0),
      Value("g_bQuit", g_bQuit, 0),
      Value("g_bAppActive", g_bAppActive, 1),
      {"frame targets", [] { SetFrameTargets(FrameTargets{}); }, [] { return GetFrameTargets() == FrameTargets{}; }},
      Setter("inactive idle", &SetInactiveIdle),
      Value("g_Input", g_Input, InputState{}),
      Value("g_bCharTyped", g_bCharTyped, 0),
      // The options and the settings they set.
      Value("g_Options", g_Options, GameOptions{}),
      Value("g_nSkipFrame", g_nSkipFrame, 1),
      Value("g_szIniPath", g_szIniPath, u""),
      Value("g_dwConfigChanged", g_dwConfigChanged, 0),
      {"options write failure", [] { ResetOptionsWriteFailure(); }, [] { return OptionsWriteFailureIsFresh(); }},
      {"message and automatic speeds",
       [default_options] {
         SetMessageSpeed(default_options.nMessageWait);
         SetAutoSpeed(default_options.nMessageSkip);
       },
       [default_options] {
         return GetMessageSpeed() == kMessageSpeeds[default_options.nMessageWait] &&
                GetAutoSpeed() == kAutoSpeeds[default_options.nMessageSkip];
       }},
      // The switches.
      Value("g_bSelectDriver", g_bSelectDriver, false),
      Value("g_bForceArchives", g_bForceArchives, false),
      Value("g_nDebugLevel", g_nDebugLevel, 0),
      Value("g_bNoMmx", g_bNoMmx, false),
      Value("g_bNoSound", g_bNoSound, false),
      // What the start-up finds and reads.
      Value("g_szProgramFolder", g_szProgramFolder, u""),
      Value("g_szUserFolder", g_szUserFolder, u""),
      Value("g_szDataFolder", g_szDataFolder, u""),
      Value("g_FontList", g_FontList, {}),
      Value("g_SystemConfig", g_SystemConfig, SystemConfig{}),
      {"requested exit code", [] { ResetRequestedExitCode(); }, [] { return RequestedExitCode() == kExitNormal; }},
      Value("g_bFullScreenAtRelease", g_bFullScreenAtRelease, false),
      Value("g_bStartSpeedsApplied", g_bStartSpeedsApplied, false),
      // The hooks that the screens, dialogs and text reveal fill at start-up.
      Value("g_ShellHooks", g_ShellHooks, ShellHooks{}),
      Value("g_StoryHooks", g_StoryHooks, StoryHooks{}),
      {"message view hooks", [] { TextScript::SetMessViewHooks({}); },
       [] {
         const TextScript::MessViewHooks current = TextScript::SetMessViewHooks({});
         TextScript::SetMessViewHooks(current);
         return current == TextScript::MessViewHooks{};
       }},
      Setter("story running test", &SetStoryRunningTest),
      // The story.
      Value("g_nSkipMode", g_nSkipMode, kSkipOff),
      Value("g_nAutoMode", g_nAutoMode, kAutoOff),
      Value("g_bMessageShown", g_bMessageShown, 0),
      Value("g_dwPictureState", g_dwPictureState, 0),
      Value("g_nStartPage", g_nStartPage, -1),
      Value("g_bPrologueSkip", g_bPrologueSkip, 0),
      Value("g_bReplay", g_bReplay, 0),
      Records("g_MediaRecords", g_MediaRecords),
      Records("g_SoundChannelRecords", g_SoundChannelRecords),
      {"started sounds", [] { ResetStartedSounds(); }, [] { return StartedSoundsAreFresh(); }},
      Value("g_SystemRecords", g_SystemRecords, SystemRecords{}),
      Value("g_bSystemRecordsPending", g_bSystemRecordsPending, false),
      Value("g_Backlog", g_Backlog, Backlog{}),
      Value("g_bNoCharacterWait", g_bNoCharacterWait, 0),
      Value("g_nFlagNumber", g_nFlagNumber, 0),
      {"kept figure ground", [] { SetKeptFigureGround({}); },
       [] { return GetKeptFigureGround() == KeptFigureGround{}; }},
      {"page snapshot", [] { ResetPageSnapshot(); }, [] { return PageSnapshotIsFresh(); }},
      {"carried sound", [] { ResetCarriedSound(); }, [] { return CarriedSoundIsFresh(); }},
      // Views of what a running page, menu or screen shows; they end with it.
      {"page cursor", [] { SetPageCursor(nullptr); }, [] { return PageCursor() == nullptr; }},
      {"choice menu shown", [] { SetChoiceMenuShown(false); }, [] { return !ChoiceMenuShown(); }},
      {"selection buttons shown", [] { SetSelectionButtonsShown(false); }, [] { return !SelectionButtonsShown(); }},
      {"manual open", [] { SetManualOpen(false); }, [] { return !ManualOpen(); }},
  };
}

}  // namespace

std::span<const GlobalStateEntry> GlobalStateEntries() {
  static const std::vector<GlobalStateEntry> entries = MakeEntries();
  return entries;
}

void ResetGlobalState() {
  for (const GlobalStateEntry& entry : GlobalStateEntries()) entry.reset();
}

std::vector<std::string> ChangedGlobalState() {
  std::vector<std::string> changed;
  for (const GlobalStateEntry& entry : GlobalStateEntries()) {
    if (!entry.isFresh()) changed.push_back(entry.name);
  }
  return changed;
}
