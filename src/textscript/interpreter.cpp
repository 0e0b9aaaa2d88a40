#include "textscript/interpreter.h"

#include "lib/act.h"
#include "lib/error.h"
#include "textscript/file_history.h"
#include "textscript/script_exception.h"
#include "textscript/script_model.h"
#include "textscript/variables.h"

namespace TextScript {

int32_t g_nCurrentPage = 0;
uint32_t g_bSceneReplay = 0;

namespace {

// The variable a judge operand names, made with 0 when it does not exist (a number names none).
void DeclareOperand(const CStringW& operand) {
  if (!operand.IsEmpty()) DeclareVariable(operand.View(), 0);
}

// The node after the page break numbered `page`; null when there is none.
ScriptStateNode* ResumeNode(const ScriptStateGroup& group, int32_t page) {
  ScriptStateNode* page_break = page > 0 ? group.FindPageBreak(static_cast<uint32_t>(page)) : nullptr;
  return page_break ? page_break->Next() : nullptr;
}

// The first node of a run: the head for page -1, else the node after the page break numbered
// `page`, which becomes the current page.
ScriptStateNode* StartNode(const ScriptStateGroup& group, int32_t page) {
  if (page == -1) return group.Head();
  ScriptStateNode* node = ResumeNode(group, page);
  if (node == nullptr) throw ScriptError2(page, kNoResumePageMessage);
  g_nCurrentPage = page;
  return node;
}

// Whether the task node still holds the task it held when its serial was taken: a task may delete
// itself (and its node be made anew) while it runs.
bool TaskLives(const ACT* task, uint32_t serial) { return (task->flags & ACTF_FREE) == 0 && task->serial == serial; }

// Clears the group's wait task when it is this task and the task has deleted itself. Done as soon
// as it can have happened: the freed node may serve another task by the time the run ends, and
// the run's end deletes whatever the group still holds.
bool ForgetDeletedTask(ScriptStateGroup& group, ACT* task, uint32_t serial) {
  if (TaskLives(task, serial)) return false;
  if (group.wait_task == task) group.wait_task = nullptr;
  return true;
}

// Runs the wait task that a node has set, one turn per frame, until it has finished.
void WaitForTask(ScriptStateGroup& group) {
  while (ACT* task = group.wait_task) {
    const uint32_t serial = task->serial;
    RunACT(task);
    ForgetDeletedTask(group, task, serial);
    if (group.host) group.host->YieldFrame();
    if (group.wait_task != task) continue;  // it ended itself, or the task or the frame set another one
    if (ForgetDeletedTask(group, task, serial)) continue;
    uint32_t held = group.host ? group.host->HeldButtons() : 0;
    if (task->state != kACTStateFinished && (held & kWaitSkipButtons)) {
      SendACTMessage(task, ACTMSG_SKIP, 0, 0);
      if (ForgetDeletedTask(group, task, serial) || group.wait_task != task) continue;
    }
    if (task->state == kACTStateFinished) {
      group.wait_task = nullptr;
      DeleteACT(task);
    }
  }
}

bool g_bRunErrorHeld = false;
ErrorObject g_RunError;

void RunNodes(ScriptStateGroup& group, int32_t page) {
  group.Prepare();
  ScriptStateNode* node = StartNode(group, page);
  while (node) {
    group.current_node = node;
    node = node->Execute();
    WaitForTask(group);
  }
}

void DeleteWaitTask(ScriptStateGroup& group) {
  ACT* task = group.wait_task;
  group.wait_task = nullptr;
  DeleteACT(task);
}

// Called inside the handler of whatever left the node loop: the run result it gives, or the error
// object it becomes.
int32_t EndInterruptedRun(ScriptStateGroup& group) {
  const char16_t* script = group.script_name.GetString();
  try {
    throw;
  } catch (const ScriptError& error) {
    RaiseScriptError(ScriptStage::kRuntime, script, error.line, ScriptErrorText(error.code));
  } catch (const ScriptError2& error) {
    RaiseScriptError(ScriptStage::kRuntime, script, error.line, error.message);
  } catch (const ErrorObject& error) {
    // The run ends like a finished one; only the quit request goes unreported.
    if (!error.IsQuit()) {
      ReportError(error);
      g_RunError = error;
      g_bRunErrorHeld = true;
    }
    return kRunEnded;
  } catch (const ScriptException& request) {
    // A step back restarts the page from the snapshot of its page break: no new snapshot.
    if (request.code == kScriptExceptionStepBack) return kRunStepBack;
    if (request.code != kScriptExceptionTitle && request.code != kScriptExceptionLoadSlot) return kRunEnded;
    SnapshotVariables();
    return request.code == kScriptExceptionTitle ? kRunToTitle : kRunLoadSlot;
  }
}

}  // namespace

bool CanResumeAt(const ScriptStateGroup& group, int32_t page) {
  return page == -1 || ResumeNode(group, page) != nullptr;
}

std::vector<StateEntry> RunErrorState() {
  return {StateVariable("interpreter.cpp:TextScript::g_bRunErrorHeld", g_bRunErrorHeld, false),
          {"interpreter.cpp:TextScript::g_RunError", [] { g_RunError = ErrorObject{}; }, [] {
             const ErrorObject fresh;
             return g_RunError.Line == fresh.Line && g_RunError.Ptr == fresh.Ptr && g_RunError.Type == fresh.Type &&
                    g_RunError.Source[0] == 0 && g_RunError.Message[0] == 0;
           }}};
}

bool TakeRunError(ErrorObject* error) {
  if (!g_bRunErrorHeld) return false;
  g_bRunErrorHeld = false;
  if (error) *error = g_RunError;
  return true;
}

int32_t ScriptStateGroup::Prepare() {
  g_nCurrentPage = 0;
  for (const IVJUDGETABLENODE* record = judge_table.Head(); record; record = record->Next()) {
    for (int32_t i = 0; i < record->condition_count && i < kJudgeConditionSlots; ++i) {
      const JudgeCondition& condition = record->conditions[i];
      if (condition.left.IsEmpty()) break;
      DeclareOperand(condition.left);
      DeclareOperand(condition.right);
    }
  }
  int32_t seen = g_ScriptHistory.Add(BaseName(script_name.GetString()).View());
  wait_task = nullptr;
  return seen;
}

int32_t ScriptStateGroup::Run(int32_t page) {
  int32_t result = kRunEnded;
  try {
    RunNodes(*this, page);
  } catch (...) {
    // Whatever ends the run, the wait task goes with it.
    DeleteWaitTask(*this);
    result = EndInterruptedRun(*this);
  }
  OnRunEnd();
  return result;
}

}  // namespace TextScript
