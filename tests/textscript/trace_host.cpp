/*
 * A fake interpreter host. The group creates TraceNode objects, and each one writes itself to the
 * trace. Around the base Execute, each TraceNode takes a snapshot of the integer variables and
 * then writes the ones that changed and any jump away from its next node. The wait tasks write
 * each message they receive and finish after a set number of runs or on a skip. RunTraced clears
 * the trace and runs the group. It captures an error object and the stderr debug output, and it
 * appends the live variables.
 */
#include "trace_host.h"

#include <gtest/gtest.h>

#include <map>

#include "lex_helpers.h"
#include "lib/error.h"
#include "script_dump.h"
#include "textscript/variables.h"

namespace textscript_test {

using namespace TextScript;

namespace {

// Keeps integer variables only, in a map sorted by name. Change lines therefore come in byte order
// of name, e.g. "AB" before "ac".
std::map<std::string, int32_t> VariableValues() {
  std::map<std::string, int32_t> values;
  g_LiveVariables.ForEach([&](const ScriptVariable& variable) {
    if (variable.type == kVariableInteger) values[Utf8(variable.name.View())] = variable.value.number;
  });
  return values;
}

// Where a node went when not on to its next one.
std::string DescribeTarget(const ScriptStateNode* target) {
  if (target == nullptr) return "end";
  // A jump that lands on a page break shows as its page number.
  if (target->kind == KIND_PAGE) return "page " + std::to_string(target->page);
  return "line " + DescribeNode(*target);
}

class TraceNode : public ScriptStateNode {
 public:
  explicit TraceNode(uint32_t source_line) : ScriptStateNode(source_line) {}

  ScriptStateNode* Execute() override {
    TraceGroup& group = *static_cast<TraceGroup*>(Group());
    group.trace += DescribeNode(*this) + '\n';
    // The snapshot is taken before on_node runs, so changes made by the host's hook count as this
    // node's.
    std::map<std::string, int32_t> before = VariableValues();
    if (group.on_node) group.on_node(*this);
    ScriptStateNode* next = ScriptStateNode::Execute();
    // Only names present after Execute are compared, so a variable that is gone afterwards writes
    // no line.
    for (const auto& [name, value] : VariableValues()) {
      auto old = before.find(name);
      if (old == before.end() || old->second != value) {
        group.trace += "  " + name + " = " + std::to_string(value) + (old == before.end() ? " (new)" : "") + '\n';
      }
    }
    // A target other than the next node is written as a jump. A null target is written as "end".
    if (next != Next()) group.trace += "  -> " + DescribeTarget(next) + '\n';
    return next;
  }
};

intptr_t WaitTaskCallback(ACT* act, uint32_t message, intptr_t, intptr_t) {
  // act->user holds the WaitTask that MakeWaitTask registered. tasks_ owns it, so the pointer
  // stays valid for the group's lifetime.
  auto* task = reinterpret_cast<TraceGroup::WaitTask*>(act->user);
  std::string& trace = task->group->trace;
  switch (message) {
    case ACTMSG_RUN:
      trace += "  task run\n";
      // The task finishes on its runs_to_finish-th run, e.g. on the second run when runs_to_finish
      // is 2.
      if (++task->runs >= task->runs_to_finish) act->state = kACTStateFinished;
      break;
    case ACTMSG_SKIP:
      trace += "  task skip\n";
      if (task->skip_finishes) act->state = kACTStateFinished;
      break;
    case ACTMSG_DESTROY:
      trace += "  task deleted\n";
      break;
    default:
      break;
  }
  return 0;
}

}  // namespace

// Each node takes the line count at the moment it is created.
ScriptStateNode* TraceGroup::CreateNode() { return new TraceNode(static_cast<uint32_t>(Line())); }

void TraceGroup::YieldFrame() {
  // Counted before the callback, so the first frame is reported as 1.
  ++frames;
  trace += "  frame\n";
  if (on_frame) on_frame(frames);
}

ACT* TraceGroup::MakeWaitTask(int runs_to_finish, bool skip_finishes) {
  tasks_.push_back(std::make_unique<WaitTask>(WaitTask{this, runs_to_finish, skip_finishes}));
  ACT* act = MakeACT(&WaitTaskCallback, reinterpret_cast<intptr_t>(tasks_.back().get()));
  // A task with zero runs to finish starts finished.
  if (runs_to_finish == 0) act->state = kACTStateFinished;
  return act;
}

std::string DumpVariables(const VariableTable& table, const char* title) {
  std::string out = title;
  table.ForEach([&](const ScriptVariable& variable) {
    out += ' ' + Utf8(variable.name.View()) + '=' + std::to_string(variable.value.number);
  });
  return out + '\n';
}

std::string RunTraced(TraceGroup& group, int32_t page) {
  group.trace.clear();
  std::string outcome;
  // Capture starts before the run so that debug output from both the normal path and the error
  // path is collected. Reading it after the try/catch covers both paths.
  testing::internal::CaptureStderr();
  try {
    int32_t result = group.Run(page);
    // The page reported is the interpreter's current page after the run.
    outcome = "result " + std::to_string(result) + ", page " + std::to_string(g_nCurrentPage) + '\n';
  } catch (const ErrorObject& error) {
    outcome = "error " + std::to_string(error.Line) + ": " + Utf8(error.Message) + '\n';
  }
  std::string debug = testing::internal::GetCapturedStderr();
  if (!debug.empty()) outcome += "debug: " + debug;
  return group.trace + outcome + DumpVariables(g_LiveVariables, "variables:");
}

}  // namespace textscript_test
