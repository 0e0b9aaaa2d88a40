#include "script/app/startup.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "dxdraw/raster/blt.h"
#include "dxdraw/surface/screen_surface.h"
#include "dxdraw/surface/surface.h"
#include "dxdraw/view/draw_view.h"
#include "dxdraw/view/matrix.h"
#include "dxdraw/window/display.h"
#include "dxdraw/window/input.h"
#include "lib/act.h"
#include "lib/argument_reader.h"
#include "lib/debug_print.h"
#include "lib/error.h"
#include "platform/audio/audio_device.h"
#include "platform/dialog/message_box.h"
#include "platform/display/presenter.h"
#include "platform/display/screen_size.h"
#include "platform/fonts/font_list.h"
#include "platform/system/instance_lock.h"
#include "platform/system/path_lookup.h"
#include "platform/system/signals.h"
#include "platform/system/text_codec.h"
#include "platform/window/window.h"
#include "script/app/driver_dialog.h"
#include "script/app/global_state.h"
#include "script/app/menus.h"
#include "script/app/run_host.h"
#include "script/app/win_app.h"
#include "script/base/assert_box.h"
#include "script/base/frame.h"
#include "script/base/game_config.h"
#include "script/base/game_data.h"
#include "script/base/options.h"
#include "script/base/shell_hooks.h"
#include "script/base/speeds.h"
#include "script/base/story_state.h"
#include "script/base/switches.h"
#include "script/base/utilities.h"
#include "script/dialogs/settings_dialog_hooks.h"
#include "script/present/picture_presenters.h"
#include "script/present/volumes.h"
#include "script/save/save_database.h"
#include "script/screens/backlog.h"
#include "script/screens/ending.h"
#include "script/screens/manual.h"
#include "script/screens/save_load_dialog.h"
#include "script/screens/title.h"
#include "script/story/game_run.h"
#include "script/text/text_reveal.h"
#include "sound/sound_engine.h"
#include "sound/stream_control.h"
#include "textscript/interpreter.h"
#include "textscript/script_exception.h"

namespace {

using Platform::kScreenHeight;
using Platform::kScreenWidth;

constexpr char16_t kMainSource[] = u"main";
// The window's style: a fixed-size frame with a caption, system menu and minimise box.
constexpr uint32_t kWindowStyle = win::WS_VISIBLE | win::WS_CAPTION | win::WS_SYSMENU | win::WS_MINIMIZEBOX;

// The oldest display runtime the game runs on (version 7, as 0x100 x major).
constexpr uint32_t kRequiredDisplayRuntime = 0x700;

// Items grayed outside a story, and around the brand picture.
constexpr uint32_t kStoryOnlyItems[] = {kCmdBackToTitle, kCmdSave, kCmdLoad, kCmdDebugWindow, kCmdStepBack};
constexpr uint32_t kSettingsItems[] = {kCmdSoundSettings, kCmdSystemSettings, kCmdHeroName};

// A termination request (SIGINT, SIGTERM) ends the game in order at the next frame.
void TakeTermination() {
  if (Platform::TakeTerminationRequest()) g_bQuit = 1;
}

// Runs first in every frame, after the messages.
intptr_t TerminationTask(ACT*, uint32_t message, intptr_t, intptr_t) {
  if (message == ACTMSG_RUN) TakeTermination();
  return 0;
}

void IdleWhileInactive() {
  TakeTermination();
  std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void SetItems(std::span<const uint32_t> ids, bool enabled) {
  for (uint32_t id : ids) win::EnableMenuItem(g_hMenu, id, enabled ? win::MF_ENABLED : win::MF_GRAYED);
  if (g_hWnd) win::DrawMenuBar(g_hWnd);
}

// The absolute form of a path, without "." and ".." steps, for the boxes.
std::u16string FullPath(const std::u16string& path) {
  const std::filesystem::path native(Platform::NativePath(Platform::AbsolutePath(path).c_str()));
  return Platform::Utf8ToUtf16(native.lexically_normal().string());
}

// The data is not there: the box names what is missing and the other places searched for it, a
// line each, and the program ends in order with 1.
[[noreturn]] void MissingData(const std::vector<std::u16string>& searched) {
  std::u16string text = u"データがありません。";
  for (const std::u16string& path : searched) text += u"\n" + FullPath(path);
  Platform::MessageBox(g_hWnd, text.c_str(), kErrorCaption, Platform::MB_OK | Platform::MB_ICONERROR);
  RequestExitCode(kExitFailure);
  RaiseQuit(kMainSource, __LINE__, u"データがありません。");
}

// A save file that cannot be used is found before play; the box names it with its full path.
void CheckSaveFile() {
  const std::optional<SaveFileFault> fault = g_SaveDatabase.CheckFileBeforePlay();
  if (!fault) return;
  ErrorMessageBox(g_hWnd, kErrorCaption, u"Error: %s(%s)\n%s", fault->sentence,
                  FullPath(g_SaveDatabase.FilePath()).c_str(), fault->reason.c_str());
  RequestExitCode(kExitFailure);
  RaiseQuit(kMainSource, __LINE__, u"save.dat");
}

// Opens the three archives, the development folders in place of two of them when the start script
// lies there; gives the path of the script archive or folder.
std::u16string OpenArchives() {
  const std::u16string system_path = g_szDataFolder + u"system.saf";
  g_GameData.system = OpenSafArchive(system_path.c_str());
  if (!g_GameData.system) MissingData({system_path});
  const std::u16string start_script = g_szDataFolder + u"script/data/_start.txt";
  std::u16string script_path;
  std::u16string sound_path;
  if (FileExists(start_script.c_str()) && !g_bForceArchives) {
    script_path = g_szDataFolder + u"script/data";
    sound_path = g_szDataFolder + u"script/sound";
    g_GameData.script = OpenDirArchive(script_path.c_str());
    g_GameData.sound = OpenDirArchive(sound_path.c_str());
  } else {
    script_path = g_szDataFolder + u"script.saf";
    sound_path = g_szDataFolder + u"sound.saf";
    g_GameData.script = OpenSafArchive(script_path.c_str());
    g_GameData.sound = OpenSafArchive(sound_path.c_str());
  }
  if (!g_GameData.script) {
    // Without -A the development folder's start script was looked for before the script archive.
    std::vector<std::u16string> searched{script_path};
    if (!g_bForceArchives) searched.push_back(start_script);
    MissingData(searched);
  }
  if (!g_GameData.sound) MissingData({sound_path});
  return script_path;
}

void ReleaseArchive(IArchive*& archive) {
  if (archive) archive->Release();
  archive = nullptr;
}

// The brand picture; a request thrown out of it counts as none.
void ShowBrand() {
  SetItems(kSettingsItems, false);
  try {
    g_ShellHooks.ShowBrandLogo();
  } catch (const ScriptException& request) {
    DebugPrint(u"Brand: request %d dropped\n", static_cast<int32_t>(request.code));
  }
  SetItems(kSettingsItems, true);
}

// One run. An error object the interpreter caught ended the run as a normal end would: it is
// thrown on here, so that the program reports it after its shutdown. A request that nothing in the
// run caught shows the title again.
int32_t RunOnce(int32_t previous) {
  TextScript::TakeRunError(nullptr);
  int32_t result = 0;
  try {
    result = RunGame(u"_start.txt", previous);
  } catch (const ScriptException& request) {
    DebugPrint(u"RunGame: request %d not caught; back to the title\n", static_cast<int32_t>(request.code));
    return 1;
  }
  ErrorObject error;
  if (result == 0 && TextScript::TakeRunError(&error)) throw error;
  return result;
}

// The screens fill the hooks of the game run and of the shell.
void InstallScreens() {
  InstallTitleScreens();
  InstallBacklogScreen();
  InstallEndingPictures();
  InstallManual();
  InstallSaveLoadDialog();
  InstallSettingsDialogs();
}

void ReportToDebugOutput(const ErrorObject& error) {
  DebugPrint(u"Exception Error:\n");
  ReportError(error);
}

// The exception being handled, which is not the error object, as one (type 0, its text as the
// message, the catching line as the source), so that it ends the program as an error object does.
ErrorObject ErrorOfCurrentException(int32_t line) {
  std::string text = "unknown exception";
  try {
    throw;
  } catch (const std::exception& exception) {
    text = exception.what();
  } catch (...) {
  }
  ErrorObject error;
  ErrorObject out;
  error.SetSource(SourceFileName(__FILE__), line)
      .Format(out, kErrorTypeError, 0, u"%s", Platform::Utf8ToUtf16(text).c_str());
  return out;
}

// Releases the display, keeping its last state for the options file.
void ReleaseDisplay(WinApp& app, DxDisplay* display) {
  g_bFullScreenAtRelease = !display->IsWindowed();
  app.SetDisplay(nullptr);
  delete display;
  g_pDisplay = nullptr;
}

// How far StartDirectX came: each stage has the parts of the ones before it too.
enum class StartStage {
  kDisplay,  // the display and the root group
  kSound,    // and sound
  kInput,    // and input, with the screen surface made but not yet in the root group
  kRun,      // and the frame targets, the paint view and the screen in the root group
};

// Takes down what StartDirectX brought up, in the reverse order: the one teardown of its
// failures and of its normal end.
void StopDirectX(WinApp& app, DxDisplay* display, StartStage reached) {
  if (reached == StartStage::kRun) {
    SetFrameTargets(FrameTargets{});
    app.SetPaintView(nullptr);
    g_pScreen = nullptr;  // destroyed with the root, whose only child it is
    FreeAllACT();
  } else if (reached == StartStage::kInput) {
    g_pScreen->Destroy();
    g_pScreen = nullptr;
  }
  g_pRootGroup->Destroy();
  g_pRootGroup = nullptr;
  if (reached == StartStage::kRun) display->RestoreDisplayMode();
  ReleaseDisplay(app, display);
  if (reached >= StartStage::kSound) ShutdownSound();
  // Nothing held down during the game stays held for whatever runs next.
  if (reached >= StartStage::kInput) ReleaseDirectInput();
}

// An argument file that cannot be read ends the start. The box names it and, when the options
// file's Options value holds it, the key and the file to mend.
void ShowMissingArgumentFile(const std::u16string& name, const std::u16string& options) {
  std::u16string text = u"File not found '" + name + u"'";
  ArgReader reader(options.c_str());
  while (const char16_t* token = reader.NextFromLine()) {
    if (token[0] == u'@' && name == token + 1) {
      text += u"\n" + FullPath(g_szIniPath) + u" の Options=" + options + u" を直してください。";
      break;
    }
  }
  Platform::MessageBox(nullptr, text.c_str(), u"Error", Platform::MB_ICONWARNING);
}

}  // namespace

std::u16string QuoteArgument(const std::u16string& argument) {
  std::u16string quoted = u"\"";
  for (char16_t c : argument) {
    if (c == u'"') {
      quoted += u"\"\\\"\"";
    } else {
      quoted += c;
    }
  }
  return quoted + u"\"";
}

void ApplyStartOptions() {
  ApplyBgmVolume(g_Options.bEnableBgm);
  ApplyVoiceVolume(g_Options.bEnableVoice);
  ApplySeVolume(g_Options.bEnableSe);
  CheckRadioCommand(kCmdMessageSpeedFirst, kCmdMessageSpeedLast, MessageSpeedCommand(g_Options.nMessageWait));
  SetMessageSpeed(g_Options.nMessageWait);
  CheckRadioCommand(kCmdAutoSpeedFirst, kCmdAutoSpeedLast, AutoSpeedCommand(g_Options.nMessageSkip));
  SetAutoSpeed(g_Options.nMessageSkip);
  g_bStartSpeedsApplied = true;
}

void ApplyStartDrawSpeed(DxDraw::DxScreenSurface* screen) {
  CheckRadioCommand(kCmdDrawSpeedFirst, kCmdDrawSpeedLast, DrawSpeedCommand(static_cast<int32_t>(g_nSkipFrame)));
  const int32_t skip = g_nSkipFrame == 0 ? 1 : static_cast<int32_t>(g_nSkipFrame) - 1;
  screen->SetFrameSkipCounter(skip);
  screen->SetFrameSkip(skip);
}

int32_t EnumFontProc(const std::u16string& face, std::vector<std::u16string>* list) {
  if (face.empty() || face.front() == u'@') return 1;
  if (std::find(list->begin(), list->end(), face) == list->end()) list->push_back(face);
  return 1;
}

void FindProgramFolder(const char16_t* command_line) {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error && program.has_parent_path()) {
    g_szProgramFolder = Platform::Utf8ToUtf16(program.parent_path().string()) + u"/";
    return;
  }
  ParseOptions(command_line, &g_szProgramFolder);
}

bool CheckDataFolder(const std::u16string& path) {
  // Each folder along the path, from the top.
  for (size_t end = path.find_first_of(u"/\\", 1); end != std::u16string::npos; end = path.find_first_of(u"/\\", end + 1)) {
    if (end + 1 < path.size() && (path[end + 1] == u'/' || path[end + 1] == u'\\')) continue;
    const std::u16string folder = path.substr(0, end);
    if (Platform::IsFolder(folder)) continue;
    std::error_code error;
    if (!Platform::PathExists(folder) &&
        std::filesystem::create_directory(std::filesystem::path(Platform::NativePath(folder.c_str())), error)) {
      continue;
    }
    Platform::MessageBox(nullptr, (u"Error: 無効なディレクトリ名です。(" + folder + u")").c_str(), kErrorCaption,
                         Platform::MB_OK | Platform::MB_ICONWARNING);
    return false;
  }
  return true;
}

void MountDataAndRun() {
  g_szDataFolder = FileExists(u"system.saf") ? u"./" : u"../data/";
  std::exception_ptr held;
  try {
    const std::u16string script_archive = OpenArchives();
    CheckSaveFile();
    LoadSystemSounds();
    g_GameData.system_picture = LoadPicture(g_GameData.system, u"SYSTEM", false, false);
    for (const std::u16string& face : Platform::ListFixedPitchJapaneseFonts()) EnumFontProc(face, &g_FontList);
    ApplyMainVolume();
    CommonRecord& common = g_SystemRecords.common;
    common.last_slot = kNoSlotChosen;
    std::fill(std::begin(common.read_pages), std::end(common.read_pages), uint8_t{0});
    ReadConfigXml(g_GameData.script, common, FullPath(script_archive));
    InstallTextReveal();
    SetItems(kStoryOnlyItems, false);
    ShowBrand();
    int32_t result = 0;
    do {
      SetItems(kStoryOnlyItems, false);
      result = RunOnce(result);
      StopAllSoundChannels();
    } while (result != 0);
  } catch (...) {
    held = std::current_exception();
  }
  g_FontList.clear();
  if (g_GameData.system_picture) g_GameData.system_picture->Release();
  g_GameData.system_picture = nullptr;
  ClearScriptVariables();
  ClearPageSnapshotVariables();
  StopAllSoundChannels();
  ReleaseArchive(g_GameData.system);
  ReleaseArchive(g_GameData.script);
  ReleaseArchive(g_GameData.sound);
  if (held) std::rethrow_exception(held);
}

int StartDirectX(WinApp& app) {
  InitACT();
  const uint32_t version = GetDirectXVersion();
  DebugPrint(u"DirectX=%X\n", version);
  if (version < kRequiredDisplayRuntime) {
    Platform::MessageBox(g_hWnd,
                         u"このゲームをプレイするには DirectX7か、それ以上のバーションをインストールする必要があります。",
                         kErrorCaption, Platform::MB_OK);
    return kExitFailure;
  }
  auto* display = new DxDisplay;
  const DisplayDeviceChooser chooser = g_bSelectDriver ? &ShowDriverChoiceDialog : nullptr;
  if (display->Create(g_hWnd, kScreenWidth, kScreenHeight, 24, g_Options.bFullScreen ? 1 : 0, chooser,
                      g_Options.nRefreshRate) != 0) {
    delete display;
    Platform::MessageBox(g_hWnd, u"ディスプレイの初期化に失敗しました。", kErrorCaption, Platform::MB_OK);
    return kExitFailure;
  }
  g_pDisplay = display;
  app.SetDisplay(display);
  if (!display->IsWindowed()) {
    win::SetMenu(g_hWnd, nullptr);
    win::DrawMenuBar(g_hWnd);
  }
  display->FillBackBuffer(0);
  DxDraw::InitSurfaceLibrary();
  if (g_bNoMmx) SetUseMmx(0);
  g_pRootGroup = new DrawGroup;
  g_pRootGroup->SetPosition(0, 0);

  SetStreamSize(static_cast<uint32_t>(g_Options.nStreamSize));
  const uint32_t rates[] = {44100, 22050, 11025};
  const uint32_t rate = (g_Options.nSoundFreq >= 0 && g_Options.nSoundFreq <= 2) ? rates[g_Options.nSoundFreq] : 44100;
  const SoundInitParam sound{
      .bEnable = g_bNoSound ? 0 : 1,
      .nSamplesPerSec = rate,
      .nChannels = 2,
      .wBitsPerSample = 16,
      .dwCoopLevel = Platform::DSSCL_PRIORITY,
      .bHighPriority = g_Options.nSoundPriority > 0 ? 1 : 0,
      .bUseDirectMusic = 0,
  };
  CurrentRunHost().PrepareSound(rate);
  if (InitSound(g_hWnd, &sound) != win::S_OK) {
    StopDirectX(app, display, StartStage::kDisplay);
    return kExitFailure;
  }
  ResetInputState();
  DxInputParams input;
  input.instance = GetAppInstance();
  input.window = g_hWnd;
  if (InitDirectInput(input) != 1) {
    StopDirectX(app, display, StartStage::kSound);
    return kExitFailure;
  }

  ApplyStartOptions();
  g_pScreen = new DxDraw::DxScreenSurface32(nullptr, nullptr);
  if (g_pScreen->Create(kScreenWidth, kScreenHeight) != 0) {
    // Without its back surface the screen would show nothing: a display failure.
    StopDirectX(app, display, StartStage::kInput);
    Platform::MessageBox(g_hWnd, u"ディスプレイの初期化に失敗しました。", kErrorCaption, Platform::MB_OK);
    return kExitFailure;
  }
  ApplyStartDrawSpeed(g_pScreen);
  g_pRootGroup->AddChild(g_pScreen);
  app.SetPaintView(g_pScreen);

  FrameTargets targets;
  targets.window = g_hWnd;
  targets.display = display;
  targets.root = g_pRootGroup;
  targets.screen = g_pScreen;
  targets.window_dc = CurrentRunHost().PresentTarget(g_hWnd);
  targets.translate_accelerator = &TranslateMainAccelerators;
  SetFrameTargets(targets);
  AttachACT(0, MakeACT(&TerminationTask, 0));
  SetInactiveIdle(&IdleWhileInactive);
  CurrentRunHost().StartFrameTasks();

  std::optional<ErrorObject> held;
  try {
    MountDataAndRun();
  } catch (const ErrorObject& error) {
    if (!error.IsQuit()) held = error;
  } catch (...) {
    held = ErrorOfCurrentException(__LINE__);
  }
  if (held) ReportToDebugOutput(*held);

  StopDirectX(app, display, StartStage::kRun);
  if (held) throw *held;
  return kExitNormal;
}

int InitApplication(WinApp& app, const char16_t* command_line, int32_t show) {
  g_bFullScreenAtRelease = false;
  g_bStartSpeedsApplied = false;
  FindProgramFolder(command_line);
  g_szUserFolder = FindUserFolder(g_szProgramFolder);
  if (!CheckDataFolder(g_szUserFolder + u"/")) return kExitFailure;
  SetIniPath(g_szUserFolder);
  ReadOptions();
  const std::u16string joined = JoinCommandLine(command_line, g_Options.strOptions.View());
  const std::optional<std::u16string> missing_file = ParseOptions(joined.c_str(), nullptr);
  if (missing_file) {
    ShowMissingArgumentFile(*missing_file, std::u16string(g_Options.strOptions.View()));
    return kExitFailure;
  }
  if (g_bNoSound) DebugPrint(u"Sound off (-S)\n");
  g_SaveDatabase.SetFolder(g_szUserFolder);

  CreateMainMenu(g_nDebugLevel > 0);
  InstallMenuTextHooks();
  InstallScreens();
  RegisterDriverChoiceDialog();
  TWindowClass& window_class = app.WindowClass();
  window_class.InitDefault(kWindowClassName);
  window_class.hbrBackground = nullptr;  // black: the class paints nothing of its own
  window_class.Register();

  win::RECT desktop{};
  win::GetWindowRect(win::GetDesktopWindow(), &desktop);
  win::RECT rect;
  rect.left = (desktop.left + desktop.right) / 2 - kScreenWidth / 2;
  rect.top = (desktop.top + desktop.bottom) / 2 - kScreenHeight / 2;
  rect.right = rect.left + kScreenWidth;
  rect.bottom = rect.top + kScreenHeight;
  win::AdjustWindowRectEx(&rect, kWindowStyle, 1, 0);
  g_hWnd = app.Create(0, kWindowClassName, kWindowTitle, kWindowStyle, &rect, nullptr, g_hMenu);
  int code = kExitFailure;
  std::optional<ErrorObject> held;
  if (g_hWnd) {
    app.SetFrameMenu(g_hMenu);
    win::ShowWindow(g_hWnd, show ? show : win::SW_SHOW);
    win::UpdateWindow(g_hWnd);
    win::SetFocus(g_hWnd);
    CurrentRunHost().AttachWindow(g_hWnd);
    // Relative paths of the game data count from the program's folder; without it they count from
    // wherever the program was started, which the debug output says.
    std::error_code moved;
    std::filesystem::current_path(Platform::NativePath(g_szProgramFolder.c_str()), moved);
    if (moved) {
      DebugPrint(u"Start-up: the program's folder %s cannot be made the current folder: %hs\n", g_szProgramFolder.c_str(),
                 moved.message().c_str());
    }
    try {
      code = StartDirectX(app);
    } catch (const ErrorObject& error) {
      held = error;
    } catch (...) {
      held = ErrorOfCurrentException(__LINE__);
    }
  }
  OptionsWriteBack state;
  state.bFullScreen = g_bFullScreenAtRelease;
  state.nMessageWait = g_bStartSpeedsApplied ? GetMessageSpeedIndex() : g_Options.nMessageWait;
  state.nMessageSkip = g_bStartSpeedsApplied ? GetAutoSpeedIndex() : g_Options.nMessageSkip;
  std::u16string reason;
  if (!WriteOptions(state, &reason)) {
    ErrorMessageBox(g_hWnd, kErrorCaption, u"Error: 設定を保存できませんでした。(%s)\n%s", FullPath(g_szIniPath).c_str(),
                    reason.c_str());
  }
  if (held) throw *held;
  return code;
}

int WinMain(win::HINSTANCE instance, win::HINSTANCE, const char16_t* command_line, int32_t show) {
  std::string lock_error;
  const Platform::InstanceLockResult lock = Platform::AcquireInstanceLock("TOVI", &lock_error);
  if (lock == Platform::InstanceLockResult::Held) {
    std::fputs("tovi: the game is running already\n", stderr);
    return CurrentRunHost().EndSecondInstance();
  }
  ResetGlobalState();  // as a new process finds it, also on a second start in one process
  CurrentRunHost().BeginOutputs();
  if (lock == Platform::InstanceLockResult::Failed) DebugPrint(u"Instance lock: %hs\n", lock_error.c_str());
  SetAppInstance(instance);
  // A matrix stack made before the start belongs to whoever made it; the shutdown frees only ours.
  const bool own_matrix_stack = GetMatrixStackCapacity() == 0;
  if (own_matrix_stack) AllocMatrixStack(128);
  const LibraryAssertHandler previous_assert = InstallAssertBox();
  int result = kExitNormal;
  auto* app = new WinApp;
  std::optional<ErrorObject> error;
  try {
    result = InitApplication(*app, command_line, show);
  } catch (const ErrorObject& thrown) {
    error = thrown;
  } catch (...) {
    error = ErrorOfCurrentException(__LINE__);
  }
  delete app;
  if (error) {
    win::UpdateWindow(win::GetDesktopWindow());
    if (!error->IsQuit()) {
      ErrorMessageBox(win::GetDesktopWindow(), kExceptionCaption,
                      u"Type: %d\r\nSource: %s\r\nLine: %d\r\nPtr: %p\r\nMessage: %s", error->Type, error->Source,
                      error->Line, reinterpret_cast<void*>(error->Ptr), error->Message);
      result = kExitFailure;
    }
  }
  const int exit_code = std::max(result, RequestedExitCode());
  ResetGlobalState();
  SetAssertHandler(previous_assert);
  if (own_matrix_stack) FreeMatrixStack();
  Platform::ReleaseInstanceLock();
  return exit_code;
}
