// A run of the game: one pass from the title screen through a story run and back. RunGame makes the
// game's script group, reads the jump and judge tables of "iv.txt", compiles the start script, loads
// the system records, shows the title, runs the story (from the top, after the prologue or from a
// loaded slot) and stores the system records again. The mounting step calls it again and again with
// the previous result until it returns 0.
//
// Run results: 0 end the program; 1 show the title again; n >= 2 load the slot with list index
// n - 2 (entry n - 1) in the next run, without the title.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "lib/pool.h"
#include "textscript/script_model.h"

// Messages of ScriptStateGroup_App::OnMessage.
constexpr uint32_t kGroupMessageCloseWindow = 0x5000;  // close the message window at once, stop the sound
constexpr uint32_t kGroupMessageLoadScript = 0x5001;   // a: the script file's name; result: its text

// Where LoadScriptFile reports a missing file.
constexpr char16_t kScriptErrorSource[] = u"script/scr_gui";
constexpr int32_t kScriptFileNotFoundLine = 2977;

// The whole of a script file with a zero byte after it; freed with free.
struct ScriptText {
  struct Free {
    void operator()(char* block) const { std::free(block); }
  };
  std::unique_ptr<char, Free> bytes;
  uint64_t size = 0;  // without the zero byte
};

// Reads the file from the script archive. A name that the archive does not hold, or that cannot be
// read, throws "Script: file not found '<name>'" (source "script/scr_gui", line 2977). A file that
// looks like UTF-8 is named in the debug output (lib/utf8_look_alike.h).
ScriptText LoadScriptFile(const char16_t* name);

// Throws ScriptException 3 (show the message again) while the font-changed bit of the
// settings-changed word is set; the per-character callback of a message's reveal.
void ThrowIfFontChanged(uintptr_t argument = 0);

class ScriptStateGroup_App : public TextScript::ScriptStateGroup {
 public:
  ScriptStateGroup_App();
  ~ScriptStateGroup_App() override;

  // A ScriptStateNode_App from the nodes' own pool.
  TextScript::ScriptStateNode* CreateNode() override;
  // The story run (story_run.cpp): builds the scene, runs the interpreter from `page` (-1 the top),
  // tears the scene down and gives the run result.
  int32_t Run(int32_t page) override;
  // kGroupMessageCloseWindow gives 1, kGroupMessageLoadScript the text (a ScriptText's bytes, for the
  // caller to free), any other message 0.
  intptr_t OnMessage(uint32_t message, intptr_t a, intptr_t b) override;

  // The scene names that SFS nodes record for the scene replay: the SCENE list of the system records.
  std::vector<std::u16string>& SceneNames();
  void ClearSceneNames();

  // The label of a jump requested by the debug window; empty when none is pending.
  std::u16string debug_jump_label;
};

class ScriptStateNode_App : public TextScript::ScriptStateNode, public PoolAllocated<ScriptStateNode_App> {
 public:
  using TextScript::ScriptStateNode::ScriptStateNode;
  using PoolAllocated<ScriptStateNode_App>::operator new;
  using PoolAllocated<ScriptStateNode_App>::operator delete;

  // Carries out the node by its kind (node_runner.cpp); kinds the game does not handle go to the
  // engine. A script error raised here leaves it with this node's line.
  TextScript::ScriptStateNode* Execute() override;
};

// One run of the game with the start script `script_name` and the previous run's result.
int32_t RunGame(const char16_t* script_name, int32_t previous);
