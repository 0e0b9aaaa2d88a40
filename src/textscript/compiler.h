// The script compiler's parser. ScriptStateGroup::Compile (script_model.h) is the entry; it runs
// yyparse over the tokens of yylex (lexer.h).
//
// Grammar: a script is a sequence of lines. Each statement is one line: a command keyword (or a
// text line, or "@") with its operands, ending with its own line end; each run of blank lines
// (empty, "//" comment, number-sign and four-slash lines, in any mix) is one page break. The forms
// and the node each makes are in the table of compiler.cpp.
//
// Each node records the line count at the moment it is made: for a statement, right after its line
// end (so the line after the statement); for a page break, once the first token after the run has
// been read (so the line that holds that token). Each node also carries the line its statement
// starts on (a page break: the run's first line), which its errors name, as compile errors do.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/system/state_entry.h"

namespace TextScript {

class ScriptStateGroup;

// The group being compiled; set by Compile while it runs, read by yyerror.
extern ScriptStateGroup* g_pCompilingGroup;

// The compiler's entries of the program-wide state (textscript/textscript_state.h).
std::vector<StateEntry> CompilerState();

// Parses the text that the group has begun reading, appending its nodes. Returns 0; errors leave it
// thrown (ScriptError2 from the lexer, the error object from yyerror).
int32_t yyparse(ScriptStateGroup* group);

// Reports a compile error as every compile error is reported (RaiseScriptError: "<script>(<line>):
// Compile Error: <message>" in the debug output, then the error object), with the compiling group's
// name. The parser gives the line its statement starts on.
[[noreturn]] void yyerror(int32_t line, const char16_t* message);

}  // namespace TextScript
