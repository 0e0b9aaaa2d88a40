// The one owner of the program-wide state: each entry's check sees a change of its own variable and
// of no other's, its reset puts the variable back (releasing what it owns), and the whole reset puts
// everything back; the trees below the game are in the list too. (That every variable of the program
// is an entry or an exception: state_inventory_test.cpp.)
#include "script/app/global_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "dxdraw/picture/picture_dib.h"
#include "dxdraw/raster/blt.h"
#include "dxdraw/surface/screen_surface.h"
#include "dxdraw/view/display_view.h"
#include "dxdraw/view/matrix.h"
#include "dxdraw/window/display.h"
#include "dxdraw/window/input.h"
#include "dxdraw/window/window_frame.h"
#include "lib/act.h"
#include "lib/error.h"
#include "lib/misc_util.h"
#include "platform/audio/audio_device.h"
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
#include "sound/sound_channels.h"
#include "sound/sound_engine.h"
#include "sound/sound_test_util.h"
#include "sound/static_sound.h"
#include "sound/stream_control.h"
#include "temp_folder.h"
#include "textscript/compiler.h"
#include "textscript/file_history.h"
#include "textscript/interpreter.h"
#include "textscript/variables.h"

namespace {

// An address for the pointers that the state only refers to; never followed.
template <typename T>
T* Somewhere() {
  // Each instantiation has its own static byte, so the address is stable for the whole process and
  // never null. A pointer entry set to it reads as changed without any object of type T existing;
  // dereferencing it would be undefined.
  static char byte;
  return reinterpret_cast<T*>(&byte);
}

// One row of the change table. `apply` is called only when every entry reads fresh, and afterwards
// the changed set must be exactly this entry plus the names in `with`. `released` runs only after
// all those entries have been reset.
struct Change {
  std::function<void()> apply;             // changes the entry's variable, and no other's but `with`
  std::function<void()> released = [] {};  // after its reset: checks that what it held was released
  std::vector<std::string> with = {};      // the entries that the same change cannot help changing
};

// Sound on, without music and without the service thread's priority.
constexpr SoundInitParam kSoundOn{1, 8000, 2, 16, Platform::DSSCL_PRIORITY, 0, 0};

// One change per entry, by name.
std::map<std::string, Change> Changes(const TestSupport::TempFolder& folder) {
  // Kept outside the lambdas so the `released` check, which runs after the reset has put g_hMenu
  // back, can still ask about the very handle that `apply` created.
  static win::HMENU menu = nullptr;
  // Keyed by entry name. Both tests look entries up here, and the lambdas capture `folder` by
  // reference, so the map must not outlive the TempFolder it was built from.
  return {
      {"g_Scene", {[] { g_Scene.group = new DxDraw::DxDrawGroup; }}},  // ASan sees it deleted
      {"g_hMenu", {[] { g_hMenu = menu = win::CreateMenu(); }, [] { EXPECT_FALSE(win::IsMenu(menu)); }}},
      {"g_hAccel",
       {[] {
         // The table comes from the program's own accelerator list, and the handle made from it
         // becomes the entry's to release.
         const auto table = MainAcceleratorTable();
         g_hAccel = win::CreateAcceleratorTableW(table.data(), static_cast<int32_t>(table.size()));
       }}},
      {"g_SaveDatabase",
       {[&folder] {
          // Opening the database for writing in the temporary folder changes it. The `released`
          // check then requires the entry's reset to have closed it again.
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
      {"frame.cpp:g_targets", {[] { SetFrameTargets({.root = Somewhere<DrawGroup>()}); }}},
      {"frame.cpp:g_inactive_idle", {[] { SetInactiveIdle([] {}); }}},
      {"g_Input", {[] { g_Input.held = GB_UP; }}},
      {"g_bCharTyped", {[] { g_bCharTyped = 1; }}},
      {"g_Options", {[] { g_Options.nMainVolume = 7; }}},
      {"g_nSkipFrame", {[] { g_nSkipFrame = 0; }}},
      {"g_szIniPath", {[] { g_szIniPath = u"tovi.ini"; }}},
      {"g_dwConfigChanged", {[] { g_dwConfigChanged = kConfigFont; }}},
      {"options.cpp:g_writeFailure",
       {[&folder] {
         // The options file's path is a folder: no key can be written there.
         const std::u16string path = g_szIniPath;
         // Pointing the path at an existing folder makes WriteOptions fail, which is what records
         // the write failure.
         g_szIniPath = folder.Wide();
         EXPECT_FALSE(WriteOptions(OptionsWriteBack{}));
         // The old path is put back so that g_szIniPath itself reads fresh. Only g_writeFailure
         // may count as changed for this row.
         g_szIniPath = path;
       }}},
      {"speeds.cpp:g_nMessageSpeed", {[] { SetMessageSpeed(0); }}},
      {"speeds.cpp:g_nAutoSpeed", {[] { SetAutoSpeed(0); }}},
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
      {"program_state.cpp:g_nRequestedExitCode", {[] { RequestExitCode(kExitFailure); }}},
      {"g_bFullScreenAtRelease", {[] { g_bFullScreenAtRelease = true; }}},
      {"g_bStartSpeedsApplied", {[] { g_bStartSpeedsApplied = true; }}},
      {"g_ShellHooks", {[] { g_ShellHooks.ShowManual = [] {}; }}},
      {"g_StoryHooks", {[] { g_StoryHooks.ShowBacklog = [] {}; }}},
      {"message_view.cpp:TextScript::g_hooks",
       {[] { TextScript::SetMessViewHooks({.character_wait = [](TextScript::DxMessView2*) {}}); }}},
      {"commands.cpp:g_storyRunning", {[] { SetStoryRunningTest([] { return true; }); }}},
      {"g_nSkipMode", {[] { g_nSkipMode = kSkipHeld; }}},
      {"g_nAutoMode", {[] { g_nAutoMode = kAutoOn; }}},
      {"g_bMessageShown", {[] { g_bMessageShown = 1; }}},
      {"g_dwPictureState", {[] { g_dwPictureState = kPicturePending; }}},
      {"g_nStartPage", {[] { g_nStartPage = 12; }}},
      {"g_bPrologueSkip", {[] { g_bPrologueSkip = 1; }}},
      {"g_bReplay", {[] { g_bReplay = 1; }}},
      {"g_MediaRecords", {[] { g_MediaRecords[kMediaEffect2].bytes[0] = kEffectLoop; }}},
      {"g_SoundChannelRecords", {[] { g_SoundChannelRecords[kVoiceChannel].volume = 200; }}},
      {"sound_presenters.cpp:g_started", {[] { PlaySe(kEffectChannel1, u"se01", false); }}},
      {"g_SystemRecords", {[] { g_SystemRecords.album.push_back(u"cg01"); }}},
      {"g_bSystemRecordsPending", {[] { g_bSystemRecordsPending = true; }}},
      {"g_Backlog", {[] { g_Backlog.Add(u"一行", std::nullopt); }}},
      {"g_bNoCharacterWait", {[] { g_bNoCharacterWait = 1; }}},
      {"g_nFlagNumber", {[] { g_nFlagNumber = 2047; }}},
      {"figure_ground.cpp:g_kept",
       {[] {
         // The kept ground gets a background state of white, so the kept record differs from its
         // fresh value.
         KeptFigureGround kept;
         kept.ground.background_state = kBackgroundWhite;
         SetKeptFigureGround(kept);
       }}},
      {"page_snapshot.cpp:g_snapshot_media",
       {[] {
         // The music record is marked set only long enough for TakePageSnapshot to take it in. It
         // is then restored, so g_MediaRecords reads fresh and only the snapshot's media copy
         // stays changed.
         const MediaRecord before = g_MediaRecords[kMediaMusic];
         g_MediaRecords[kMediaMusic].bytes[0] = kMediaSet;
         TakePageSnapshot();
         g_MediaRecords[kMediaMusic] = before;
       },
}},
      {"page_snapshot.cpp:g_snapshot_ground",
       {[] {
         // The same pattern as the media snapshot: the kept ground is swapped in only for the
         // snapshot and then put back, so figure_ground.cpp:g_kept is not reported as changed.
         const KeptFigureGround before = GetKeptFigureGround();
         KeptFigureGround kept;
         kept.ground.background_state = kBackgroundPicture;
         SetKeptFigureGround(kept);
         TakePageSnapshot();
         SetKeptFigureGround(before);
       },
}},
      {"page_snapshot.cpp:g_snapshot_backlog_mark",
       {[] {
         // The backlog is copied, a line is added for the snapshot to mark, and the copy is
         // restored. Only the snapshot's backlog mark is left changed.
         const Backlog before = g_Backlog;
         g_Backlog.Add(u"二行", std::nullopt);
         TakePageSnapshot();
         g_Backlog = before;
       },
}},
      {"step_back_sound.cpp:g_carrying", {[] { CarrySoundOver(); }}},
      {"page_break.cpp:g_page_cursor", {[] { SetPageCursor(Somewhere<DxDraw::DxSprite>()); }}},
      {"choices.cpp:g_menu_shown", {[] { SetChoiceMenuShown(true); }}},
      {"selection_screen.cpp:g_buttons_shown", {[] { SetSelectionButtonsShown(true); }}},
      {"manual.cpp:g_bManualOpen", {[] { SetManualOpen(true); }}},
      // The sound engine.
      {"sound_engine.cpp:g_pPrimaryBuffer",
       {[] { ASSERT_EQ(InitSound(nullptr, &kSoundOn), win::S_OK); },
        [] { EXPECT_EQ(GetDirectSound(), nullptr); },
        {"sound_channels.cpp:g_pDirectSound", "sound_channels.cpp:g_bSoundEnabled"}}},
      {"sound_channels.cpp:g_pDirectSound",
       {[] {
         // The device is created directly and handed to SetSoundDevice. Unlike InitSound, this
         // touches only g_pDirectSound, which is why this row's `with` is empty.
         Platform::IDirectSound* device = nullptr;
         ASSERT_EQ(Platform::DirectSoundCreate(&device), win::S_OK);
         SetSoundDevice(device);
       }}},
      {"sound_channels.cpp:g_bSoundEnabled", {[] { SetSoundEnabled(true); }}},
      {"sound_channels.cpp:g_nNextPlayId", {[] { SetNextSoundPlayId(9); }}},
      {"sound_engine.cpp:g_bServiceThread", {[] { SetSoundServiceThread(false); }}},
      {"stream_control.cpp:g_nStreamSize", {[] { SetStreamSize(1); }}},
      {"static_sound.cpp:g_StaticSounds",
       {[] {
          // LoadStaticSound needs an initialised engine, so InitSound runs first. That is why the
          // primary buffer, the device and the enabled flag are all listed in `with`.
          ASSERT_EQ(InitSound(nullptr, &kSoundOn), win::S_OK);
          // A mono 8000 Hz 16-bit wave whose 800 zero bytes make 400 samples, 50 ms of silence,
          // loaded into slot 0. The `released` check asks that slot 0 has no buffer after the
          // resets.
          const std::vector<uint8_t> wave = SoundTest::MakeWave(1, 8000, 16, std::vector<uint8_t>(800));
          ASSERT_TRUE(LoadStaticSound(0, wave.data(), wave.size()));
        },
        [] { EXPECT_EQ(GetStaticSoundBuffer(0), nullptr); },
        {"sound_engine.cpp:g_pPrimaryBuffer", "sound_channels.cpp:g_pDirectSound", "sound_channels.cpp:g_bSoundEnabled"}}},
      {"sound_channels.cpp:g_SoundChannels",
       {[] { GetSoundChannel(kVoiceChannel)->flags = kChannelLoop; }}},
      // The display and drawing.
      {"input.cpp:g_input", {[] { ASSERT_EQ(InitDirectInput({}), 1); }}},
      {"g_PrimaryBitCount", {[] { g_PrimaryBitCount = 16; }}},
      {"g_PrimaryIsRgb555", {[] { g_PrimaryIsRgb555 = 1; }}},
      {"display.cpp:g_device_count", {[] { ChooseDisplayDevice([](const DisplayDeviceList&) { return 0; }); }}},
      {"window_frame.cpp:g_app_instance", {[] { SetAppInstance(Somewhere<std::remove_pointer_t<win::HINSTANCE>>()); }}},
      {"g_CurrentMatrix", {[] { MatrixScale(g_CurrentMatrix, 2, 2, 2); }}},
      {"matrix.cpp:g_stack", {[] { PushMatrix(g_IdentityMatrix); }}},
      {"picture_dib.cpp:DxDraw::g_picture_size_limit", {[] { DxDraw::SetPictureSizeLimit(4096); }}},
      {"DxDraw::g_ShowSystemCursor", {[] { DxDraw::g_ShowSystemCursor = 0; }}},
      {"processor.cpp:g_mmxPresentOverride", {[] { SetMmxPresentOverride(0); }}},
      {"processor.cpp:g_avx2PresentOverride", {[] { SetAvx2PresentOverride(0); }}},
      {"g_bMmxPresent", {[] { g_bMmxPresent = !g_bMmxPresent; }}},
      {"g_bUseMmx", {[] { g_bUseMmx = !g_bUseMmx; }}},
      {"g_bAvx2Present", {[] { g_bAvx2Present = !g_bAvx2Present; }}},
      {"g_bUseAvx2", {[] { g_bUseAvx2 = !g_bUseAvx2; }}},
      // The script engine.
      {"TextScript::g_nCurrentPage", {[] { TextScript::g_nCurrentPage = 3; }}},
      {"TextScript::g_bSceneReplay", {[] { TextScript::g_bSceneReplay = 1; }}},
      {"TextScript::g_LiveVariables", {[] { TextScript::g_LiveVariables.Set(u"flag", 1); }}},
      {"TextScript::g_PageSnapshot", {[] { TextScript::g_PageSnapshot.Set(u"flag", 1); }}},
      {"TextScript::g_ScriptHistory", {[] { TextScript::g_ScriptHistory.Add(u"start"); }}},
      {"TextScript::g_PictureHistory", {[] { TextScript::RecordShownFile(u"cg\\cg01.png"); }}},
      {"TextScript::g_pCompilingGroup", {[] { TextScript::g_pCompilingGroup = Somewhere<TextScript::ScriptStateGroup>(); }}},
      // The engine base.
      {"act.cpp:g_nodes",
       {[] {
         // The expected set for this row is g_nodes alone. After FreeAllACT the levels must read
         // fresh again, while the node made below stays behind as the change.
         InitACT();
         MakeACT(nullptr, 0);  // never attached: the kill of the levels leaves it in use
         FreeAllACT();
       }}},
      {"act.cpp:g_levels", {[] { InitACT(); }, [] {}, {"act.cpp:g_nodes"}}},
      {"error.cpp:g_assert_handler", {[] { SetAssertHandler([](const char*, const char*, int) {}); }}},
  };
}

// The names are listed in GlobalStateEntries order. The whole-reset test uses this to build its
// expected list.
std::vector<std::string> EntryNames() {
  std::vector<std::string> names;
  for (const StateEntry& entry : GlobalStateEntries()) names.push_back(entry.name);
  return names;
}

// The entries that no change made through the program's functions in a test process reaches, with
// the reason; they are checked to be fresh after the whole reset.
const std::map<std::string, std::string> kUnreachable = {
    {"step_back_sound.cpp:g_carried", "a loop carried over a step back needs a sound that plays"},
    {"step_back_sound.cpp:g_music_carried", "music carried over a step back needs a sound that plays"},
    {"sound_engine.cpp:g_pMusicPlayer", "the music player fails to start on this platform"},
    {"sound_engine.cpp:g_bMusicEnabled", "music is switched off when the music player fails to start"},
    {"sound_channels.cpp:g_PendingBoxes", "a box waits only while a thread holds the sound lock"},
    {"act.cpp:g_walk_top", "the walk ends with each run of the task lists"},
    {"display.cpp:g_mode_count", "counted by a display's set-up on a display device"},
    {"display.cpp:g_chosen_device", "the primary display, the one a headless device list holds, has no GUID"},
    {"interpreter.cpp:TextScript::g_RunError", "held by a script run that fails (the script engine's tests)"},
    {"interpreter.cpp:TextScript::g_bRunErrorHeld", "held by a script run that fails (the script engine's tests)"},
};

// Takes its argument by value and sorts the copy. ChangedGlobalState and a `with` list can list
// the same names in different orders, so both sides are sorted before they are compared.
std::vector<std::string> Sorted(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  return names;
}

// A linear search over the entries that returns nullptr for a name no entry has. Callers treat
// null as a table row naming nothing.
const StateEntry* FindEntry(const std::string& name) {
  for (const StateEntry& entry : GlobalStateEntries()) {
    if (entry.name == name) return &entry;
  }
  return nullptr;
}

// For each entry in turn: apply its change, compare the changed set, reset the entry alone, reset
// its `with` entries, require that nothing is changed, and run the release check. The order
// matters because each step relies on the one before leaving every entry fresh.
TEST(GlobalState, EachEntrySeesOnlyItsOwnChangeAndItsResetPutsItBack) {
  TestSupport::TempFolder folder;
  std::map<std::string, Change> changes = Changes(folder);
  // A dirty start would make every comparison below fail for reasons that have nothing to do with
  // the entry under test.
  ASSERT_EQ(ChangedGlobalState(), std::vector<std::string>{});
  for (const StateEntry& entry : GlobalStateEntries()) {
    SCOPED_TRACE(entry.name);
    const auto change = changes.find(entry.name);
    // An entry with no row here must be one of the listed unreachable entries; anything else is a
    // gap in the table.
    if (change == changes.end()) {
      EXPECT_TRUE(kUnreachable.contains(entry.name)) << "no change for this entry: add one to the table";
      continue;
    }
    // The reverse rule: a row that does reach the entry contradicts its listing as unreachable.
    EXPECT_FALSE(kUnreachable.contains(entry.name)) << "a change for an entry listed as unreachable";
    change->second.apply();
    std::vector<std::string> expected = change->second.with;
    expected.push_back(entry.name);
    EXPECT_EQ(Sorted(ChangedGlobalState()), Sorted(expected));
    // The own reset runs before any `with` reset, so isFresh judges this entry's reset on its own.
    entry.reset();
    EXPECT_TRUE(entry.isFresh()) << "its own reset leaves it changed";
    // Resetting the `with` entries one by one also checks that each named entry exists. An unknown
    // name stops the test here.
    for (const std::string& other : change->second.with) {
      const StateEntry* with = FindEntry(other);
      ASSERT_NE(with, nullptr) << other;
      with->reset();
    }
    // After both kinds of reset nothing may remain changed. This also catches a reset that
    // disturbed some other entry.
    EXPECT_EQ(ChangedGlobalState(), std::vector<std::string>{});
    // Runs only after the resets, because it checks what those resets released.
    change->second.released();
    // Used rows are erased, so whatever is left at the end names no entry at all.
    changes.erase(change);
  }
  for (const auto& [name, change] : changes) ADD_FAILURE() << "a change for no entry: " << name;
  // Each reason in the unreachable list must name a real entry, so a stale name fails the test.
  for (const auto& [name, reason] : kUnreachable) EXPECT_NE(FindEntry(name), nullptr) << name;
}

// Every change at once but those that change several entries (they overlap): the whole reset puts
// them all back, in its order.
TEST(GlobalState, TheWholeResetPutsEveryEntryBack) {
  TestSupport::TempFolder folder;
  std::map<std::string, Change> changes = Changes(folder);
  // Rows with a non-empty `with` are dropped: the sound engine, the static sounds and
  // act.cpp:g_levels. Their changes overlap other rows' entries, and applying them alongside those
  // rows would blur which entry each change belongs to.
  std::erase_if(changes, [](const auto& change) { return !change.second.with.empty(); });
  // The rows are applied in the map's key order, one after another, with no reset in between.
  for (const auto& [name, change] : changes) change.apply();
  // The expected names are collected in entry order, keeping only those whose row survived the
  // filter.
  std::vector<std::string> changed;
  for (const std::string& name : EntryNames()) {
    if (changes.contains(name)) changed.push_back(name);
  }
  const std::vector<std::string> found = ChangedGlobalState();
  // Membership is checked both ways: nothing is changed that was not expected, and nothing
  // expected is missing. The count is used as a truth value, and each check's message names the
  // side that failed.
  for (const std::string& name : found) EXPECT_TRUE(std::count(changed.begin(), changed.end(), name)) << name << ": changed";
  for (const std::string& name : changed) EXPECT_TRUE(std::count(found.begin(), found.end(), name)) << name << ": not changed";
  // A single call has to put every entry back, in its own order. The release checks run only after
  // it.
  ResetGlobalState();
  EXPECT_EQ(ChangedGlobalState(), std::vector<std::string>{});
  for (const auto& [name, change] : changes) change.released();
}

// The random numbers' seed, which a run sets before the program's start: the start's reset leaves
// it, the tests' reset puts it back.
TEST(GlobalState, TheRunSeededStateOutlivesTheStartsReset) {
  // Seeding changes the run-seeded state. The start's ResetGlobalState that follows must leave it
  // alone, so it stays the only changed run-seeded entry.
  SafeSeed(6);
  ResetGlobalState();
  EXPECT_EQ(ChangedState(RunSeededStateEntries()), std::vector<std::string>{"misc_util.cpp:Random()::state"});
  // The tests' own reset of the run-seeded list puts the seed back to its fresh value.
  ResetState(RunSeededStateEntries());
  EXPECT_EQ(ChangedState(RunSeededStateEntries()), std::vector<std::string>{});
  // Drawing a number advances the state again.
  EXPECT_EQ(SafeRand(), 41);  // the first number of an unseeded process
  // Resetting once more leaves the seed fresh for whatever test runs next.
  ResetState(RunSeededStateEntries());
}

}  // namespace
