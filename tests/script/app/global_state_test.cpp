// The one owner of the game's program-wide state: each entry's check sees a change of its own state
// and of no other's, its reset puts the state back (releasing what it owns), the whole reset puts
// everything back, and every global that the game's headers declare, and every variable that its
// source files keep, is an entry.
#include "script/app/global_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "dxdraw/view/display_view.h"
#include "platform/window/accelerator.h"
#include "platform/window/menu.h"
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
#include "temp_folder.h"

namespace {

// An address for the pointers that the state only refers to; never followed.
template <typename T>
T* Somewhere() {
  static char byte;
  return reinterpret_cast<T*>(&byte);
}

struct Change {
  std::function<void()> apply;             // changes the entry's state, and no other
  std::function<void()> released = [] {};  // after its reset: checks that what it held was released
};

// One change per entry, by name.
std::map<std::string, Change> Changes(const TestSupport::TempFolder& folder) {
  static win::HMENU menu = nullptr;
  return {
      {"g_Scene", {[] { g_Scene.group = new DxDraw::DxDrawGroup; }}},  // ASan sees it deleted
      {"g_hMenu", {[] { g_hMenu = menu = win::CreateMenu(); }, [] { EXPECT_FALSE(win::IsMenu(menu)); }}},
      {"g_hAccel",
       {[] {
         const auto table = MainAcceleratorTable();
         g_hAccel = win::CreateAcceleratorTableW(table.data(), static_cast<int32_t>(table.size()));
       }}},
      {"g_SaveDatabase",
       {[&folder] {
          g_SaveDatabase.SetFolder(folder.Wide());
          g_SaveDatabase.Begin(SaveAccess::kWrite);
        },
        [] { EXPECT_FALSE(g_SaveDatabase.IsOpen()); }}},
      {"g_hWnd", {[] { g_hWnd = Somewhere<std::remove_pointer_t<win::HWND>>(); }}},
      {"g_pDisplay", {[] { g_pDisplay = Somewhere<DxDisplay>(); }}},
      {"g_pRootGroup", {[] { g_pRootGroup = Somewhere<DrawGroup>(); }}},
      {"g_pScreen", {[] { g_pScreen = Somewhere<DxDraw::DxScreenSurface32>(); }}},
      {"g_GameData", {[] { g_GameData.script = Somewhere<IArchive>(); }}},
      {"g_pCurrentGroup", {[] { g_pCurrentGroup = Somewhere<ScriptStateGroup_App>(); }}},
      {"g_nRequest", {[] { g_nRequest = kRequestTitle; }}},
      {"g_nLoadSlot", {[] { g_nLoadSlot = 4; }}},
      {"g_bQuit", {[] { g_bQuit = 1; }}},
      {"g_bAppActive", {[] { g_bAppActive = 0; }}},
      {"frame targets", {[] { SetFrameTargets({.root = Somewhere<DrawGroup>()}); }}},
      {"inactive idle", {[] { SetInactiveIdle([] {}); }}},
      {"g_Input", {[] { g_Input.held = GB_UP; }}},
      {"g_bCharTyped", {[] { g_bCharTyped = 1; }}},
      {"g_Options", {[] { g_Options.nMainVolume = 7; }}},
      {"g_nSkipFrame", {[] { g_nSkipFrame = 0; }}},
      {"g_szIniPath", {[] { g_szIniPath = u"tovi.ini"; }}},
      {"g_dwConfigChanged", {[] { g_dwConfigChanged = kConfigFont; }}},
      {"options write failure",
       {[&folder] {
         // The options file's path is a folder: no key can be written there.
         const std::u16string path = g_szIniPath;
         g_szIniPath = folder.Wide();
         EXPECT_FALSE(WriteOptions(OptionsWriteBack{}));
         g_szIniPath = path;
       }}},
      {"message and automatic speeds", {[] { SetAutoSpeed(0); }}},
      {"g_bSelectDriver", {[] { g_bSelectDriver = true; }}},
      {"g_bForceArchives", {[] { g_bForceArchives = true; }}},
      {"g_nDebugLevel", {[] { g_nDebugLevel = 2; }}},
      {"g_bNoMmx", {[] { g_bNoMmx = true; }}},
      {"g_bNoSound", {[] { g_bNoSound = true; }}},
      {"g_szProgramFolder", {[] { g_szProgramFolder = u"/game/"; }}},
      {"g_szUserFolder", {[] { g_szUserFolder = u"/home/player"; }}},
      {"g_szDataFolder", {[] { g_szDataFolder = u"./"; }}},
      {"g_FontList", {[] { g_FontList = {u"IPA明朝"}; }}},
      {"g_SystemConfig", {[] { g_SystemConfig.rightFigures.push_back({u'*', 400}); }}},
      {"requested exit code", {[] { RequestExitCode(kExitFailure); }}},
      {"g_bFullScreenAtRelease", {[] { g_bFullScreenAtRelease = true; }}},
      {"g_bStartSpeedsApplied", {[] { g_bStartSpeedsApplied = true; }}},
      {"g_ShellHooks", {[] { g_ShellHooks.ShowManual = [] {}; }}},
      {"g_StoryHooks", {[] { g_StoryHooks.ShowBacklog = [] {}; }}},
      {"message view hooks",
       {[] { TextScript::SetMessViewHooks({.character_wait = [](TextScript::DxMessView2*) {}}); }}},
      {"story running test", {[] { SetStoryRunningTest([] { return true; }); }}},
      {"g_nSkipMode", {[] { g_nSkipMode = kSkipHeld; }}},
      {"g_nAutoMode", {[] { g_nAutoMode = kAutoOn; }}},
      {"g_bMessageShown", {[] { g_bMessageShown = 1; }}},
      {"g_dwPictureState", {[] { g_dwPictureState = kPicturePending; }}},
      {"g_nStartPage", {[] { g_nStartPage = 12; }}},
      {"g_bPrologueSkip", {[] { g_bPrologueSkip = 1; }}},
      {"g_bReplay", {[] { g_bReplay = 1; }}},
      {"g_MediaRecords", {[] { g_MediaRecords[kMediaEffect2].bytes[0] = kEffectLoop; }}},
      {"g_SoundChannelRecords", {[] { g_SoundChannelRecords[kVoiceChannel].volume = 200; }}},
      {"started sounds", {[] { PlaySe(kEffectChannel1, u"se01", false); }}},
      {"g_SystemRecords", {[] { g_SystemRecords.album.push_back(u"cg01"); }}},
      {"g_bSystemRecordsPending", {[] { g_bSystemRecordsPending = true; }}},
      {"g_Backlog", {[] { g_Backlog.Add(u"一行", std::nullopt); }}},
      {"g_bNoCharacterWait", {[] { g_bNoCharacterWait = 1; }}},
      {"g_nFlagNumber", {[] { g_nFlagNumber = 2047; }}},
      {"kept figure ground",
       {[] {
         KeptFigureGround kept;
         kept.ground.background_state = kBackgroundWhite;
         SetKeptFigureGround(kept);
       }}},
      {"page snapshot",
       {[] {
         g_MediaRecords[kMediaMusic].bytes[0] = kMediaSet;
         TakePageSnapshot();
         g_MediaRecords[kMediaMusic] = MediaRecord{};
       }}},
      {"carried sound", {[] { CarrySoundOver(); }}},
      {"page cursor", {[] { SetPageCursor(Somewhere<DxDraw::DxSprite>()); }}},
      {"choice menu shown", {[] { SetChoiceMenuShown(true); }}},
      {"selection buttons shown", {[] { SetSelectionButtonsShown(true); }}},
      {"manual open", {[] { SetManualOpen(true); }}},
  };
}

std::vector<std::string> EntryNames() {
  std::vector<std::string> names;
  for (const GlobalStateEntry& entry : GlobalStateEntries()) names.push_back(entry.name);
  return names;
}

TEST(GlobalState, EachEntrySeesOnlyItsOwnChangeAndItsResetPutsItBack) {
  TestSupport::TempFolder folder;
  std::map<std::string, Change> changes = Changes(folder);
  ASSERT_EQ(ChangedGlobalState(), std::vector<std::string>{});
  for (const GlobalStateEntry& entry : GlobalStateEntries()) {
    SCOPED_TRACE(entry.name);
    const auto change = changes.find(entry.name);
    if (change == changes.end()) {
      ADD_FAILURE() << "no change for this entry: add one to the table";
      continue;
    }
    change->second.apply();
    EXPECT_EQ(ChangedGlobalState(), std::vector<std::string>{entry.name});
    entry.reset();
    EXPECT_EQ(ChangedGlobalState(), std::vector<std::string>{});
    change->second.released();
    changes.erase(change);
  }
  for (const auto& [name, change] : changes) ADD_FAILURE() << "a change for no entry: " << name;
}

TEST(GlobalState, TheWholeResetPutsEveryEntryBack) {
  TestSupport::TempFolder folder;
  const std::map<std::string, Change> changes = Changes(folder);
  for (const auto& [name, change] : changes) change.apply();
  EXPECT_EQ(ChangedGlobalState(), EntryNames());
  ResetGlobalState();
  EXPECT_EQ(ChangedGlobalState(), std::vector<std::string>{});
  for (const auto& [name, change] : changes) change.released();
}

// The globals of the game's headers that are not program-wide state, with the reason.
const std::map<std::string, std::string> kNotState = {
    {"kKeyButtons", "a constant table: the input device's keys and the game buttons they set"},
};

// Every variable that a header under src/script declares "extern" or "inline" (constexpr constants
// left out), by name.
std::set<std::string> DeclaredGlobals() {
  const std::regex declaration(R"(^\s*(?:extern|inline)\s+[^;=({]*?\b(\w+)\s*(?:\[[^\]]*\])?\s*(?:=[^;]*)?;)");
  std::set<std::string> names;
  for (const auto& file : std::filesystem::recursive_directory_iterator(TOVI_SOURCE_DIR "/src/script")) {
    if (file.path().extension() != ".h") continue;
    std::ifstream in(file.path());
    std::string line;
    std::smatch match;
    while (std::getline(in, line)) {
      if (line.find("constexpr") == std::string::npos && std::regex_search(line, match, declaration)) {
        names.insert(match[1]);
      }
    }
  }
  return names;
}

TEST(GlobalState, EveryGlobalTheGameDeclaresIsAnEntry) {
  const std::set<std::string> declared = DeclaredGlobals();
  ASSERT_TRUE(declared.contains("g_StoryHooks") && declared.contains("g_Options")) << "the scan finds nothing";
  const std::vector<std::string> entries = EntryNames();
  for (const std::string& name : declared) {
    const bool entry = std::find(entries.begin(), entries.end(), name) != entries.end();
    EXPECT_TRUE(entry || kNotState.contains(name)) << name << " is not an entry of the program-wide state";
    EXPECT_FALSE(entry && kNotState.contains(name)) << name;
  }
  // The other way: entries named as globals and the exceptions are declared.
  for (const std::string& name : entries) {
    if (name.starts_with("g_")) {
      EXPECT_TRUE(declared.contains(name)) << name << " is declared in no header";
    }
  }
  for (const auto& [name, reason] : kNotState) EXPECT_TRUE(declared.contains(name)) << name << " is declared in no header";
  EXPECT_EQ(std::set<std::string>(entries.begin(), entries.end()).size(), entries.size()) << "a name twice";
}

// The variables of the game's source files (by "folder/file.cpp:name" under src/script) that a module
// keeps behind its functions, with the entry that resets them.
const std::map<std::string, std::string> kKeptBehindFunctions = {
    {"text/message_view.cpp:g_hooks", "message view hooks"},
    {"present/sound_presenters.cpp:g_started", "started sounds"},
    {"app/commands.cpp:g_storyRunning", "story running test"},
    {"story/figure_ground.cpp:g_kept", "kept figure ground"},
    {"story/step_back_sound.cpp:g_carrying", "carried sound"},
    {"story/step_back_sound.cpp:g_carried", "carried sound"},
    {"story/step_back_sound.cpp:g_music_carried", "carried sound"},
    {"story/page_snapshot.cpp:g_snapshot_media", "page snapshot"},
    {"story/page_snapshot.cpp:g_snapshot_ground", "page snapshot"},
    {"story/page_snapshot.cpp:g_snapshot_backlog_mark", "page snapshot"},
    {"story/page_break.cpp:g_page_cursor", "page cursor"},
    {"story/selection_screen.cpp:g_buttons_shown", "selection buttons shown"},
    {"story/choices.cpp:g_menu_shown", "choice menu shown"},
    {"screens/manual.cpp:g_bManualOpen", "manual open"},
    {"base/options.cpp:g_writeFailure", "options write failure"},
    {"base/frame.cpp:g_targets", "frame targets"},
    {"base/frame.cpp:g_inactive_idle", "inactive idle"},
    {"base/speeds.cpp:g_nMessageSpeed", "message and automatic speeds"},
    {"base/speeds.cpp:g_nAutoSpeed", "message and automatic speeds"},
    {"base/program_state.cpp:g_nRequestedExitCode", "requested exit code"},
};

// The variables of the game's source files that need no reset, with the reason.
const std::map<std::string, std::string> kNotStateInSources = {
    {"story/story_run.cpp:g_frame_host", "holds nothing: the frame function's script host"},
    {"base/assert_box.cpp:g_mainThread", "the main thread's id, set by every start: one thread in a process"},
    // The run around the game (src/run), which the program's entry installs once a process; the
    // game's tests install none.
    {"app/run_host.cpp:g_host", "the program's run host, installed by the entry around the whole game"},
    {"app/run_host.cpp:g_no_host", "holds nothing: the host of a game run without one"},
};

// Every variable that a source file under src/script defines at namespace scope (a line of its own
// at the file's left edge, constants left out) or as a function's static, by "folder/file.cpp:name".
std::set<std::string> DefinedVariables() {
  // A type, then the name (group 1), maybe an array's bound, then an initializer or the end.
  const std::string type_and_name = R"([\w:<>,*&\s]*?[\s*&>]\b([A-Za-z_]\w*)\s*(?:\[[^\]]*\])?\s*(?:=|;|\{))";
  const std::string no_keyword = R"((?!(?:using|namespace|struct|class|enum|union|template|typedef|return|)"
                                 R"(friend|extern|inline|const|constexpr|static)\b))";
  const std::regex definition(R"(^(?:static\s+)?)" + no_keyword + "[A-Za-z_]" + type_and_name);
  const std::regex local_static(R"(^\s+static\s+(?!const\b|constexpr\b))" + type_and_name);
  const std::filesystem::path root = TOVI_SOURCE_DIR "/src/script";
  std::set<std::string> names;
  for (const auto& file : std::filesystem::recursive_directory_iterator(root)) {
    if (file.path().extension() != ".cpp") continue;
    const std::string where = std::filesystem::relative(file.path(), root).generic_string() + ":";
    std::ifstream in(file.path());
    std::string line;
    std::smatch match;
    while (std::getline(in, line)) {
      if (std::regex_search(line, match, definition) || std::regex_search(line, match, local_static)) {
        names.insert(where + match[1].str());
      }
    }
  }
  return names;
}

TEST(GlobalState, EveryVariableTheGameKeepsIsAnEntry) {
  const std::set<std::string> defined = DefinedVariables();
  ASSERT_TRUE(defined.contains("story/figure_ground.cpp:g_kept") && defined.contains("base/options.cpp:g_Options"))
      << "the scan finds nothing";
  const std::vector<std::string> entries = EntryNames();
  const auto is_entry = [&entries](const std::string& name) {
    return std::find(entries.begin(), entries.end(), name) != entries.end();
  };
  const std::set<std::string> declared = DeclaredGlobals();
  for (const std::string& variable : defined) {
    const std::string name = variable.substr(variable.find(':') + 1);
    if (declared.contains(name)) continue;  // a header's global: the test above
    const auto kept = kKeptBehindFunctions.find(variable);
    if (kept != kKeptBehindFunctions.end()) {
      EXPECT_TRUE(is_entry(kept->second)) << variable << ": no entry \"" << kept->second << "\"";
    } else {
      EXPECT_TRUE(kNotStateInSources.contains(variable)) << variable << " is not an entry of the program-wide state";
    }
  }
  // The other way: every variable listed is defined, and every entry not named as a global stands for some.
  for (const auto& [variable, entry] : kKeptBehindFunctions) EXPECT_TRUE(defined.contains(variable)) << variable;
  for (const auto& [variable, reason] : kNotStateInSources) EXPECT_TRUE(defined.contains(variable)) << variable;
  for (const std::string& name : entries) {
    if (name.starts_with("g_")) continue;
    const bool listed = std::any_of(kKeptBehindFunctions.begin(), kKeptBehindFunctions.end(),
                                    [&name](const auto& kept) { return kept.second == name; });
    EXPECT_TRUE(listed || name == "g_SaveDatabase") << "entry \"" << name << "\" stands for no variable";
  }
}

}  // namespace
