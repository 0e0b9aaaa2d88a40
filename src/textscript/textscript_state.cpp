/*
 * Gathers the script engine's program-wide state into one list of named entries. The two variable
 * tables and the two histories each get a clear and an emptiness test through the local helpers.
 * The run-error and compiler groups are appended after these six entries, so their entries come
 * last.
 */
#include "textscript/textscript_state.h"

#include "textscript/compiler.h"
#include "textscript/file_history.h"
#include "textscript/interpreter.h"
#include "textscript/variables.h"

namespace TextScript {
namespace {

// The lambdas hold the table by reference, so the table must outlive the entry; the globals passed
// here do.
StateEntry Table(std::string name, VariableTable& table) {
  return {std::move(name), [&table] { table.Clear(); }, [&table] { return table.Size() == 0; }};
}

// A history counts as empty when its count is zero.
StateEntry History(std::string name, FILEHISTGROUP& history) {
  return {std::move(name), [&history] { history.Clear(); }, [&history] { return history.count == 0; }};
}

}  // namespace

std::vector<StateEntry> TextScriptStateEntries() {
  std::vector<StateEntry> entries = {
      StateVariable("TextScript::g_nCurrentPage", g_nCurrentPage, 0),
      StateVariable("TextScript::g_bSceneReplay", g_bSceneReplay, 0),
      Table("TextScript::g_LiveVariables", g_LiveVariables),
      Table("TextScript::g_PageSnapshot", g_PageSnapshot),
      History("TextScript::g_ScriptHistory", g_ScriptHistory),
      History("TextScript::g_PictureHistory", g_PictureHistory),
  };
  // AppendState adds each group's entries after those already listed.
  AppendState(entries, RunErrorState());
  AppendState(entries, CompilerState());
  return entries;
}

}  // namespace TextScript
