/*
 * Sets up the game's globals headless for benchmarks, in the order the start-up uses, and tears
 * them down again. The constructor goes step by step from the platform reset to the configuration.
 * A step that fails stores its reason in failure_ and returns at once, so a world may be only
 * partly built. The destructor checks what was made before releasing it, and then resets the
 * platform again. The page builders run on a ready world: BeginPage sets the scene, music record
 * and variables, Background loads and marks the picture, figures are added, and ShowPicture shows
 * the composed result; TearDownPage undoes the scene.
 */
#include "script/game_world.h"

#include <unistd.h>

#include <string>

#include "dxdraw/surface/screen_surface.h"
#include "dxdraw/surface/surface.h"
#include "dxdraw/view/draw_view.h"
#include "dxdraw/view/matrix.h"
#include "dxdraw/window/input.h"
#include "lib/act.h"
#include "lib/archive/archive.h"
#include "platform/display/display_device.h"
#include "platform/backend/platform_reset.h"
#include "platform/headless/headless_platform.h"
#include "platform/headless/message_box_script.h"
#include "platform/headless/virtual_clock.h"
#include "platform/input/input_device.h"
#include "platform/system/clock.h"
#include "platform/system/text_codec.h"
#include "platform/window/window.h"
#include "script/base/frame.h"
#include "script/base/game_config.h"
#include "script/base/game_data.h"
#include "script/base/options.h"
#include "script/base/story_state.h"
#include "script/present/picture_presenters.h"
#include "script/present/scene.h"
#include "script/save/save_database.h"
#include "script/save/save_slots.h"
#include "script/text/message_window.h"
#include "script/text/text_reveal.h"
#include "textscript/interpreter.h"
#include "textscript/variables.h"

namespace GameBench {
namespace {

constexpr const char16_t* kClassName = u"TOVIBENCH";
// Each ACTMSG_RUN moves the virtual clock on by one frame's milliseconds; other messages are
// ignored.
intptr_t ClockTask(ACT*, uint32_t message, intptr_t, intptr_t) {
  if (message == ACTMSG_RUN) Platform::Headless::AdvanceClock(Platform::Headless::kFrameMs);
  return 0;
}

win::LRESULT WindowProc(win::HWND window, uint32_t message, win::WPARAM wparam, win::LPARAM lparam) {
  return win::DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace

GameWorld::GameWorld() {
  Platform::ResetPlatformForTests();
  Platform::Headless::Reset();
  Platform::Headless::Install();
  g_nRequest = kRequestNone;
  g_bQuit = 0;
  g_bAppActive = 1;
  // Kept so that the destructor can restore it.
  saved_skip_frame_ = g_nSkipFrame;
  g_nSkipFrame = 1;  // every frame presents

  win::WNDCLASSEXW window_class;
  window_class.lpfnWndProc = &WindowProc;
  window_class.lpszClassName = kClassName;
  win::RegisterClassExW(&window_class);
  window_ = win::CreateWindowExW(0, kClassName, u"bench", win::WS_OVERLAPPEDWINDOW | win::WS_VISIBLE, 40, 30, 816,
                                 680, nullptr, nullptr, nullptr, nullptr);
  // Display Create returns 0 on success.
  if (!window_ || display_.Create(window_, 800, 600, 24, 0, nullptr, 0) != 0) {
    failure_ = "no headless window or display";
    return;
  }
  DxInputParams input;
  input.window = window_;
  // InitDirectInput returns 1 on success.
  if (InitDirectInput(input) != 1) {
    failure_ = "no headless input";
    return;
  }
  InitACT();
  AttachACT(15, MakeACT(&ClockTask, 0));
  AllocMatrixStack(128);
  DxDraw::InitSurfaceLibrary();
  root_ = new DrawGroup;
  screen_ = new DxDraw::DxScreenSurface32(nullptr, nullptr);
  // The screen joins the root even when Create fails, so the destructor's root_->Destroy still
  // frees it.
  const bool screen_made = screen_->Create(800, 600) == 0;
  root_->AddChild(screen_);
  if (!screen_made) {
    failure_ = "no screen surface";
    return;
  }
  FrameTargets targets;
  targets.window = window_;
  targets.display = &display_;
  targets.root = root_;
  targets.screen = screen_;
  targets.window_dc = &presenter_;
  SetFrameTargets(targets);

  // Paths are built from TOVI_DEMO_DATA_DIR in UTF-8 and converted to UTF-16 for the archive
  // openers.
  g_GameData.system = OpenSafArchive(Platform::Utf8ToUtf16(TOVI_DEMO_DATA_DIR "/system.saf").c_str());
  g_GameData.script = OpenDirArchive(Platform::Utf8ToUtf16(TOVI_DEMO_DATA_DIR "/script/data").c_str());
  if (!g_GameData.system || !g_GameData.script) {
    failure_ = "no demo data (build the demo_data target)";
    return;
  }
  g_GameData.system_picture = LoadPicture(g_GameData.system, u"SYSTEM", true, false);
  if (!g_GameData.system_picture) {
    failure_ = "no window-part picture in the demo data";
    return;
  }
  InstallTextReveal();

  // Named after the process id so that concurrent benchmark processes use separate save folders.
  save_folder_ = std::filesystem::temp_directory_path() / ("tovi_bench_saves_" + std::to_string(getpid()));
  std::filesystem::create_directories(save_folder_);
  // The folder is given with a trailing slash.
  g_SaveDatabase.SetFolder(Platform::Utf8ToUtf16(save_folder_.string() + "/"));
  LoadSystemData(g_SystemRecords);
  // The configuration's figure positions and names, as the start-up reads them.
  ReadConfigXml(g_GameData.script, g_SystemRecords.common);
}

// Any entry in the headless message box transcript counts as a shown box.
bool GameWorld::BoxShown() { return !Platform::Headless::MessageBoxTranscript().empty(); }

GameWorld::~GameWorld() {
  // Frame targets are cleared first, before the root, screen and display they refer to are
  // released.
  SetFrameTargets(FrameTargets{});
  FreeAllACT();
  if (root_) root_->Destroy();
  if (g_GameData.system_picture) g_GameData.system_picture->Release();
  g_GameData.system_picture = nullptr;
  // The globals are nulled, so the next world starts from empty archives.
  for (IArchive** archive : {&g_GameData.system, &g_GameData.script}) {
    if (*archive) (*archive)->Release();
    *archive = nullptr;
  }
  FreeMatrixStack();
  ReleaseDirectInput();
  display_.Release();
  // The platform is reset again so that the next world or test starts from a fresh headless back
  // end.
  Platform::ResetPlatformForTests();
  Platform::Headless::Reset();
  Platform::Headless::Install();
  g_nSkipFrame = saved_skip_frame_;
  // Empty when the constructor returned before creating the folder.
  if (!save_folder_.empty()) std::filesystem::remove_all(save_folder_);
}

namespace {

// What every page of the benchmarks shares: the scene, the music record and the page's variables.
void BeginPage() {
  BuildScene();
  ClearMediaRecords();
  SetMediaRecord(g_MediaRecords[kMediaMusic], kMediaSet, "BGM03");
  // Page 7, with four story variables set to 1 and snapshotted as the page's saved variables.
  TextScript::g_nCurrentPage = 7;
  TextScript::g_LiveVariables.Clear();
  for (const char16_t* name : {u"TURN", u"MINA", u"SORA", u"REPR"}) TextScript::g_LiveVariables.Set(name, 1);
  TextScript::SnapshotVariables();
}

// The background's node: its record, then the picture composed.
void Background(const char16_t* code, const char* code_cp932) {
  SetMediaRecord(g_MediaRecords[kMediaBackground], kBackgroundPicture, code_cp932);
  // The figure record is reset so that the previous page's figure is not carried over.
  g_MediaRecords[kMediaFigure] = MediaRecord{};
  LoadBackground(code);
  // Marks the composed picture as waiting to be shown; ShowPicture clears the mark.
  g_dwPictureState |= kPicturePending;
}

// The composed picture shown at once (the fade's last step).
void ShowPicture() {
  ShowComposeSurface();
  // Clears both the pending mark and the plain-colour mark once the picture is on the screen.
  g_dwPictureState &= ~(kPicturePending | kPicturePlainColour);
}

}  // namespace

void BuildTwoFigurePage(bool window_text) {
  BeginPage();
  Background(u"BGA0000", "BGA0000");
  // The background record is set again, this time as a figure entry for B000101, before the
  // right-hand figure is shown.
  SetMediaRecord(g_MediaRecords[kMediaBackground], kBackgroundFigure, "B000101");
  ShowFigure(u"B000101", kFigureRight);
  SetMediaRecord(g_MediaRecords[kMediaFigure], kMediaSet, "A000101");
  ShowFigure(u"A000101", kFigureLeft);
  ShowPicture();
  if (!window_text) return;
  TextScript::MessageWindow* window = g_Scene.message_window;
  window->Show();
  TextScript::DxMessView2* view = window->GetTextLayer();
  // The layer is emptied and the pen is put at the origin, so the text starts at the top left.
  view->Clear(0);
  view->SetPen(0, 0);
  // Four lines of 23 full-width characters: the most that a line of the window holds beside its
  // buttons, and the most lines its text layer holds at the font of 32.
  const char16_t* text =
      u"【ミナ】「来てくれると思ってた！　ねえ、今日は\n"
      u"海まで競争しよう！　負けたほうがかき氷おごり。\n"
      u"　ソラは少し笑って、空の色を紙にうつしている。\n"
      u"　夕方の光が、ふたりの影を長くのばしていった。";
  // Sets the text in white (0xFFFFFF).
  view->SetText(0, 0xFFFFFF, 0, text, nullptr, nullptr, 0);
}

void BuildBackgroundPage() {
  BeginPage();
  Background(u"BGD0000", "BGD0000");
  ShowPicture();
}

// Undoes what the page builders made, so the next page can be built on the same world.
void TearDownPage() { TearDownScene(); }

}  // namespace GameBench
