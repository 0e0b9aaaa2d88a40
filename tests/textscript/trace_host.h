// A fake host for the interpreter tests. Its group makes nodes that write to a trace each node they
// are handed, the variables that running it changed and the jump it took; its frame function
// writes "frame" and reports the buttons the test holds; its wait tasks write what they receive.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "lib/act.h"
#include "textscript/interpreter.h"
#include "textscript/script_model.h"
#include "textscript/variables.h"

namespace textscript_test {

class TraceGroup : public TextScript::ScriptStateGroup, public TextScript::ScriptHost {
 public:
  TraceGroup() { host = this; }

  TextScript::ScriptStateNode* CreateNode() override;
  void OnRunEnd() override { trace += "run end\n"; }
  void YieldFrame() override;
  uint32_t HeldButtons() const override { return held; }

  // A wait task that finishes on its `runs_to_finish`-th run (0: finished from the start), or on a
  // skip request when `skip_finishes`. It writes "task run", "task skip" and "task deleted".
  ACT* MakeWaitTask(int runs_to_finish, bool skip_finishes = false);

  // The host's own work on a node, before the base sees it: set a wait task, throw a request...
  std::function<void(TextScript::ScriptStateNode& node)> on_node;
  // Called in each frame after "frame" is written, with the frame's number (1 is the first).
  std::function<void(int frame)> on_frame;
  uint32_t held = 0;  // the held-button mask every frame reports
  int frames = 0;
  std::string trace;

  struct WaitTask {
    TraceGroup* group;
    int runs_to_finish;
    bool skip_finishes;
    int runs = 0;
  };

 private:
  std::vector<std::unique_ptr<WaitTask>> tasks_;
};

// Runs the group from the page and describes the outcome after its trace: "result <n>, page
// <current page>", or "error <line>: <message>" for the error object that left the run; then what
// was written to the debug output ("debug: ..."), and the live variables.
std::string RunTraced(TraceGroup& group, int32_t page);

// "<title> NAME=value ..." in table order.
std::string DumpVariables(const TextScript::VariableTable& table, const char* title);

}  // namespace textscript_test
