/*
 * Turns compiled scripts and jump tables into plain text that tests compare against fixed strings,
 * and wraps compiling and table loading. DescribeNode renders one node, and DumpNodes applies it
 * along the group's node list from Head through Next. DumpIVTables walks the group's jump table
 * and then its judge table. ReadTestFile reads fixture bytes, and CompileSource and LoadIV pass an
 * ExactCopy of the text with its length.
 */
#include "script_dump.h"

#include <fstream>
#include <iterator>
#include <sstream>

#include "lex_helpers.h"

namespace textscript_test {

using namespace TextScript;

namespace {

// Looks up a kind by its number. A kind past the table's end prints as "?", so a dump never fails
// on an unknown kind.
const char* KindName(uint8_t kind) {
  static const char* const kNames[] = {
      "RETURN", "MESSAGE", "GRP", "CHR", "CHL", "LAB", "MENUEND", "MAKEMENU", "WAV", "PST", "SEL",
      "RMS", "CLM", "LGR", "VOI", "JMP", "RJP", "PJP", "RSP", "RST", "RSX", "SFS", "DON", "DOF",
      "TOF", "IVG", "SSL", "END", "END1", "END2", "SED", "DGR", "32", "33", "PAGE", "FLS", "S1A",
      "S1B", "S1M", "S2A", "S2B", "S2M"};
  return kind < std::size(kNames) ? kNames[kind] : "?";
}

// Only a line feed is escaped, so each node's dump stays on one line. Quotes and every other
// character pass through unchanged.
std::string Quoted(const char16_t* text) {
  std::string out = "\"";
  for (char c : Utf8(text)) {
    if (c == '\n') out += "\\n";
    else out += c;
  }
  return out + "\"";
}

}  // namespace

std::string DescribeNode(const ScriptStateNode& node) {
  std::ostringstream out;
  out << node.line << ' ' << KindName(node.kind);
  // A zero page and a zero op are left out, which keeps nodes without them short, e.g. "4 GRP
  // \"PASSED\"".
  if (node.page) out << ' ' << node.page;
  if (node.op) out << " '" << static_cast<char>(node.op) << "'";
  // Parameters are printed in order until ParamText returns null for the next index.
  for (int i = 0; const char16_t* text = node.ParamText(i); ++i) out << ' ' << Quoted(text);
  return out.str();
}

std::string DumpNodes(const ScriptStateGroup& group) {
  std::string out;
  for (const ScriptStateNode* node = group.Head(); node; node = node->Next()) out += DescribeNode(*node) + '\n';
  return out;
}

std::string DumpIVTables(const ScriptStateGroup& group) {
  std::ostringstream out;
  // Jump rows are numbered from 0 in list order, which is the number the dump shows.
  int row = 0;
  for (const IVJUMPTABLENODE* node = group.jump_table.Head(); node; node = node->Next()) {
    out << "row " << row++ << ": " << Utf8(node->label.View()) << '\n';
  }
  for (const IVJUDGETABLENODE* record = group.judge_table.Head(); record; record = record->Next()) {
    out << '#' << record->number << ' ' << Utf8(record->label.View()) << ':';
    for (int i = 0; i < record->condition_count; ++i) {
      const JudgeCondition& condition = record->conditions[i];
      out << (i ? ", " : " ") << Utf8(condition.left.View()) << ' '
          << (condition.op ? static_cast<char>(condition.op) : '?') << ' ' << Utf8(condition.right.View());
    }
    out << '\n';
  }
  return out.str();
}

std::string ReadTestFile(const std::string& name) {
  // Binary mode keeps CR bytes as they are. A file that fails to open gives an empty string.
  std::ifstream file(std::string(TOVI_TEST_DATA_DIR) + "/textscript/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void CompileSource(ScriptStateGroup& group, const std::string& source, const char* name) {
  // The copy returned by ExactCopy is a temporary that lives until the end of this full
  // expression, so it outlasts Compile.
  group.Compile(ExactCopy(source).get(), source.size(), name);
}

void LoadIV(ScriptStateGroup& group, const std::string& text, const char16_t* name) {
  group.LoadIVTable(ExactCopy(text).get(), text.size(), name);
}

}  // namespace textscript_test
