#include "script/story/game_run.h"

#include <optional>
#include <string_view>

#include "lib/debug_print.h"
#include "lib/error.h"
#include "lib/utf16.h"
#include "lib/utf8_look_alike.h"
#include "lib/wide_format.h"
#include "platform/dialog/message_box.h"
#include "platform/window/menu_state.h"
#include "script/base/command_ids.h"
#include "script/base/frame.h"
#include "script/base/game_data.h"
#include "script/base/speeds.h"
#include "script/base/story_state.h"
#include "script/base/utilities.h"
#include "script/present/scene.h"
#include "script/present/sound_presenters.h"
#include "script/save/save_slots.h"
#include "script/story/backlog.h"
#include "script/story/slot_scene.h"
#include "script/story/story_hooks.h"
#include "script/text/message_window.h"
#include "script/text/text_reveal.h"
#include "textscript/interpreter.h"
#include "textscript/script_exception.h"
#include "textscript/variables.h"

namespace {

// The title's results; a result below them (-1) goes back.
constexpr int32_t kTitleQuit = 0;
constexpr int32_t kTitleNewGame = 1;

constexpr char16_t kPrologueLabel[] = u"PRSK";
constexpr char16_t kSystemFlagVariable[] = u"REPR";
// The last read-page bit is the system flag: the prologue question is asked once it is set.
constexpr int32_t kSystemFlagPage = kReadPageCount - 1;

// The game run's lists and the current group, from the start of the run to its end, whichever way it
// ends. The system records stay while a store of them is pending.
class RunScope {
 public:
  explicit RunScope(ScriptStateGroup_App& group) { g_pCurrentGroup = &group; }
  ~RunScope() {
    if (!g_bSystemRecordsPending) {
      g_SystemRecords.scene_names.clear();
      g_SystemRecords.album.clear();
    }
    ClearMediaRecords();
    g_Backlog.Clear();
    g_pCurrentGroup = nullptr;
  }
  RunScope(const RunScope&) = delete;
  RunScope& operator=(const RunScope&) = delete;
};

// The system records for this run: read from the save file, unless an earlier run could not store
// them, in which case they are kept as they are and stored at the end of this run.
void LoadSystemRecords() {
  if (g_bSystemRecordsPending) return;
  g_SystemRecords.scene_names.clear();
  g_SystemRecords.album.clear();
  LoadSystemData(g_SystemRecords);
}

// A failed store is shown and the game goes on; the records are kept for the next run's store.
void StoreSystemRecords() {
  try {
    StoreSystemData(g_SystemRecords);
    g_bSystemRecordsPending = false;
  } catch (const ErrorObject& error) {
    if (error.IsQuit()) throw;
    g_bSystemRecordsPending = true;
    ErrorMessageBox(GetFrameTargets().window, kProgramCaption, u"%s", error.Message);
  }
}

// The page break before the label PRSK; the top (-1) when the script has no such label or the label
// does not follow a page break.
int32_t PrologueSkipPage(ScriptStateGroup_App& group) {
  try {
    if (const TextScript::ScriptStateNode* page_break = group.FindLabel(kPrologueLabel)) {
      return static_cast<int32_t>(page_break->page);
    }
    DebugPrint(u"%s: no label %s: the story starts from the top\n", group.script_name.GetString(), kPrologueLabel);
  } catch (const TextScript::ScriptError2& error) {
    DebugPrint(u"%s(%d): %s: the story starts from the top\n", group.script_name.GetString(), error.line,
               error.message);
  }
  return -1;
}

// Loads the slot chosen by the dialog, the title or a quick load. It was readable when it was
// chosen, but the save file may have been damaged or taken by another program since: the box of a
// slot that does not read says so, and false sends the game back to the title.
bool LoadChosenSlot(const ScriptStateGroup_App& group, int32_t number) {
  try {
    LoadSaveSlot(number);
    return true;
  } catch (const ErrorObject& error) {
    if (error.IsQuit()) throw;
    DebugPrint(u"%s: slot %d: %s: back to the title\n", group.script_name.GetString(), number, error.Message);
    const std::u16string text = FormatToString(u"%s\n%s", kSlotReadFailedText, error.Message);
    Platform::MessageBox(GetFrameTargets().window, text.c_str(), kErrorCaption,
                         Platform::MB_OK | Platform::MB_ICONERROR);
    return false;
  }
}

// The title and the story: the run result.
int32_t PlayRun(ScriptStateGroup_App& group, int32_t previous) {
  EnableMenuCommand(kCmdBackToTitle, true);
  g_bPrologueSkip = 0;

  int32_t choice = previous;
  if (previous < 2) {
    choice = g_StoryHooks.ShowTitle ? g_StoryHooks.ShowTitle() : kTitleNewGame;
    if (choice == kTitleQuit) return 0;
    if (choice < kTitleQuit) return 1;
  }
  ClearMediaRecords();
  EnableMenuCommand(kCmdBackToTitle, true);
  EnableMenuCommand(kCmdLoad, true);

  int32_t page = -1;
  if (choice >= 2) {
    if (!LoadChosenSlot(group, choice - 1)) return 1;
    page = g_nStartPage;
    // A slot whose page the script no longer has (the story changed since it was saved) is said so
    // in a box, and the title shows again.
    if (!TextScript::CanResumeAt(group, page)) {
      DebugPrint(u"%s: slot %d, page %d: %s: back to the title\n", group.script_name.GetString(), choice - 1,
                 page, TextScript::kNoResumePageMessage);
      ErrorMessageBox(GetFrameTargets().window, kErrorCaption, u"%s", TextScript::kNoResumePageMessage);
      return 1;
    }
  } else if (g_bPrologueSkip) {
    page = PrologueSkipPage(group);
    g_bPrologueSkip = 0;
  }
  g_nStartPage = page;
  g_bReplay = 0;
  TextScript::g_bSceneReplay = 0;
  const int32_t result = group.Run(page);
  if (TextScript::GetIntValue(kSystemFlagVariable, 0) != 0) MarkPageRead(g_SystemRecords.common, kSystemFlagPage);
  return result;
}

}  // namespace

ScriptText LoadScriptFile(const char16_t* name) {
  ScriptText text;
  void* bytes = g_GameData.script ? ReadArchiveText(g_GameData.script, name, nullptr, &text.size) : nullptr;
  if (bytes == nullptr) {
    RaiseError(kScriptErrorSource, kScriptFileNotFoundLine, 0, u"Script: file not found '%s'", name);
  }
  text.bytes.reset(static_cast<char*>(bytes));
  ReportUtf8LookAlike(name, {text.bytes.get(), static_cast<size_t>(text.size)});
  return text;
}

void ThrowIfFontChanged(uintptr_t) {
  if (g_dwConfigChanged & kConfigFont) throw ScriptException{kScriptExceptionRedisplay};
}

ScriptStateGroup_App::ScriptStateGroup_App() = default;

ScriptStateGroup_App::~ScriptStateGroup_App() = default;

TextScript::ScriptStateNode* ScriptStateGroup_App::CreateNode() {
  return new ScriptStateNode_App(static_cast<uint32_t>(Line()));
}

intptr_t ScriptStateGroup_App::OnMessage(uint32_t message, intptr_t a, intptr_t) {
  switch (message) {
    case kGroupMessageCloseWindow:
      if (TextScript::MessageWindow* window = g_Scene.message_window) {
        const int32_t kind = window->GetEffectKind();
        window->SetEffectKind(TextScript::DxMessWindow::kEffectNone);
        RunWindowClose(window);
        window->SetEffectKind(kind);
      }
      for (int channel = 0; channel < kSoundChannelCount; ++channel) StopSoundChannel(channel);
      ClearSoundChannelNames();
      return 1;
    case kGroupMessageLoadScript:
      return reinterpret_cast<intptr_t>(LoadScriptFile(reinterpret_cast<const char16_t*>(a)).bytes.release());
    default:
      return 0;
  }
}

std::vector<std::u16string>& ScriptStateGroup_App::SceneNames() { return g_SystemRecords.scene_names; }

void ScriptStateGroup_App::ClearSceneNames() { g_SystemRecords.scene_names.clear(); }

int32_t RunGame(const char16_t* script_name, int32_t previous) {
  ScriptStateGroup_App group;
  RunScope scope(group);
  {
    const ScriptText tables = LoadScriptFile(u"iv.txt");
    group.LoadIVTable(tables.bytes.get(), tables.size, u"iv.txt");
  }
  {
    // A compile error leaves here, before the system records are loaded: nothing is stored.
    const ScriptText script = LoadScriptFile(script_name);
    group.Compile(script.bytes.get(), script.size, WideToAnsiString(script_name).c_str());
  }

  TextScript::g_LiveVariables.Clear();
  ClearMediaRecords();
  g_Backlog.Clear();
  LoadSystemRecords();  // an error here leaves without storing

  int32_t result = 0;
  std::optional<ErrorObject> held;
  try {
    result = PlayRun(group, previous);
  } catch (const ErrorObject& error) {
    result = 0;
    if (!error.IsQuit()) held = error;
  }
  StoreSystemRecords();
  if (held) throw *held;
  return result;
}
