// Readable dumps of compiled scripts and "iv.txt" tables for the compiler tests, and fixtures.
#pragma once

#include <string>

#include "textscript/script_model.h"

namespace textscript_test {

// "<line> <KIND>[ <page>][ '<op>'] "<param>" ...", the texts in UTF-8 with line ends written as \n.
std::string DescribeNode(const TextScript::ScriptStateNode& node);
// One line per node, as DescribeNode.
std::string DumpNodes(const TextScript::ScriptStateGroup& group);

// "row <n>: <label>" per jump row, then "#<number> <label>: <left> <op> <right>, ..." per record.
std::string DumpIVTables(const TextScript::ScriptStateGroup& group);

// The bytes of a file under tests/data/textscript.
std::string ReadTestFile(const std::string& name);

// Compile or load an exact copy of the text (ExactCopy).
void CompileSource(TextScript::ScriptStateGroup& group, const std::string& source, const char* name = "test.txt");
void LoadIV(TextScript::ScriptStateGroup& group, const std::string& text, const char16_t* name = u"iv.txt");

}  // namespace textscript_test
