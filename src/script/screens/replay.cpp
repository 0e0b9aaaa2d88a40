#include "script/screens/replay.h"

#include <string>

#include "lib/debug_print.h"
#include "lib/wide_format.h"
#include "platform/window/menu_state.h"
#include "script/base/command_ids.h"
#include "script/base/frame.h"
#include "script/base/game_config.h"
#include "script/base/game_data.h"
#include "script/base/shell_hooks.h"
#include "script/base/story_state.h"
#include "script/present/sound_presenters.h"
#include "script/save/save_slots.h"
#include "script/screens/gallery_page.h"
#include "script/story/game_run.h"
#include "textscript/interpreter.h"
#include "textscript/script_error.h"
#include "textscript/script_exception.h"
#include "textscript/text_util.h"

namespace {

constexpr GalleryScreen::Pictures kReplayPictures{u"title/s_p%d", u"title/s_thumb1"};

// The back command's text while a replay runs.
constexpr char16_t kReplayBackText[] = u"再生メニューに戻る(&X)";
// The item's own text is read into a buffer of this many units, its terminator included.
constexpr size_t kMenuTextUnits = 128;

bool IsRecorded(const CStringW& flag) {
  for (const std::u16string& scene : g_SystemRecords.scene_names) {
    if (TextScript::EqualsNoCase(scene, flag.GetString())) return true;
  }
  return false;
}

// Replay mode for one run of the story: the back command's text replaced and the replay flags set,
// both put back however the run ends.
class ReplayMode {
 public:
  ReplayMode() {
    EnableMenuCommand(kCmdBackToTitle, true);
    EnableMenuCommand(kCmdLoad, true);
    saved_text_ = g_ShellHooks.GetMenuItemText(kCmdBackToTitle).substr(0, kMenuTextUnits - 1);
    g_ShellHooks.SetMenuItemText(kCmdBackToTitle, kReplayBackText);
    g_bReplay = 1;
    TextScript::g_bSceneReplay = 1;
    // The replay starts from a clean scene.
    ClearMediaRecords();
  }
  ~ReplayMode() {
    g_bReplay = 0;
    TextScript::g_bSceneReplay = 0;
    g_ShellHooks.SetMenuItemText(kCmdBackToTitle, saved_text_);
  }
  ReplayMode(const ReplayMode&) = delete;
  ReplayMode& operator=(const ReplayMode&) = delete;

 private:
  std::u16string saved_text_;
};

// The page break before the scene's label; null when the label follows no page break, which the
// screen ignores. A label that the script does not hold is an error of the layout.
const TextScript::ScriptStateNode* FindScene(const CStringW& label) {
  ScriptStateGroup_App* group = g_pCurrentGroup;
  if (group == nullptr) {
    DebugPrint(u"scene replay: no story to play %s\n", label.GetString());
    return nullptr;
  }
  const TextScript::ScriptStateNode* page_break = nullptr;
  try {
    page_break = group->FindLabel(label.GetString());
  } catch (const TextScript::ScriptError2& error) {
    DebugPrint(u"scene replay: %s: %s\n", label.GetString(), error.message);
    return nullptr;
  }
  if (page_break == nullptr) {
    const std::u16string message = FormatToString(u"ラベルが見つかりません。[%s]", label.GetString());
    TextScript::RaiseScriptError(TextScript::ScriptStage::kRuntime, u"config.xml", 0, message.c_str());
  }
  return page_break;
}

// Runs the story from the page in replay mode; the run result.
int32_t PlayScene(const TextScript::ScriptStateNode& page_break) {
  ReplayMode mode;
  return g_pCurrentGroup->Run(static_cast<int32_t>(page_break.page));
}

}  // namespace

void ShowScenePlay() {
  const GalleryLayout layout = ReadGalleryLayout(*LoadConfigXml(g_GameData.script), u"sceneplay");
  GalleryScreen screen(layout, kReplayPictures, &IsRecorded, &Screens::PlayTitleMusic);
  screen.Build();
  while (const GalleryEntry* entry = screen.Choose()) {
    const TextScript::ScriptStateNode* page_break = FindScene(entry->flag);
    if (page_break == nullptr) continue;
    screen.Hide();
    if (PlayScene(*page_break) >= 2) {
      // A load request: the screen goes, and the request goes on to the title.
      screen.TearDown();
      throw ScriptException{kScriptExceptionLoadSlot};
    }
    screen.Show();
  }
}
