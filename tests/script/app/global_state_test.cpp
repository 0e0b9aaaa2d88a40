// The one owner of the game's program-wide state: each entry's check sees a change of its own state
// and of no other's, its reset puts the state back (releasing what it owns), the whole reset puts
// everything back, and every global that the game's headers declare is an entry.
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
#include "script/story/backlog.h"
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
      {"g_SystemRecords", {[] { g_SystemRecords.album.push_back(u"cg01"); }}},
      {"g_bSystemRecordsPending", {[] { g_bSystemRecordsPending = true; }}},
      {"g_Backlog", {[] { g_Backlog.Add(u"一行", std::nullopt); }}},
      {"g_bNoCharacterWait", {[] { g_bNoCharacterWait = 1; }}},
      {"g_nFlagNumber", {[] { g_nFlagNumber = 2047; }}},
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

}  // namespace
