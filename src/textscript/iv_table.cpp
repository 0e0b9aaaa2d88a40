/*
 * Parses the iv.txt tables and evaluates them. ReadIVTables reads twenty jump rows, then judge
 * records until the reader yields 0; ReadJudgeRecord and ReadCondition build each record and share
 * the global token buffer through ReadUpperName. At run time FindHolding walks the records in list
 * order and asks each one's conditions, which read live variables through GetIntValue.
 */
#include "textscript/iv_table.h"

#include <memory>

#include "textscript/lexer.h"
#include "textscript/script_error.h"
#include "textscript/variables.h"

namespace TextScript {

namespace {

// The line is the reader's current one, which can already lie past the bad text.
[[noreturn]] void BadFormat(const ScriptReader& reader) { throw ScriptError2(reader.Line(), u"書式が違います"); }

// A zero result means the end of text; nothing is consumed.
uint32_t PeekChar(ScriptReader& reader) {
  uint32_t c = reader.GetChar();
  reader.UngetChar(c);
  return c;
}

// The next byte of the current line; 0, with nothing consumed, at the line end or the end of text.
uint32_t GetCharInLine(ScriptReader& reader) {
  uint32_t c = reader.GetChar();
  if (c != '\n' && c != 0) return c;
  // The line end is put back so that the caller's SkipLine still finds and consumes it.
  reader.UngetChar(c);
  return 0;
}

// Skips blanks, line ends and "//" comments; the next other byte stays to be read.
void SkipBlankLines(ScriptReader& reader) {
  uint32_t c;
  do c = reader.GetCharSkipComment();
  while (IsBlank(c) || c == '\n');
  reader.UngetChar(c);
}

// A name or a number, upper-cased; a missing one is a format error.
CStringW ReadRequiredName(ScriptReader& reader) {
  ReadUpperName(reader);
  if (g_szToken[0] == 0) BadFormat(reader);
  return CStringW(g_szToken);
}

void ReadJumpRow(ScriptReader& reader, IVJUMPTABLEGROUP& jumps) {
  reader.SkipBlanks();
  ReadUpperName(reader);
  jumps.Insert(nullptr, new IVJUMPTABLENODE(CStringW(g_szToken)));
  reader.SkipLine();
}

// "<left> <op> <right>" and the rest of the line.
void ReadCondition(ScriptReader& reader, JudgeCondition& condition) {
  condition.left = ReadRequiredName(reader);
  reader.SkipBlanks();
  uint32_t first = GetCharInLine(reader);
  // The second byte is read only when the first is not the line end. For "A >= 10" first is '>'
  // and second '=', giving kJudgeGreaterEqual, and SkipBlanks then reaches "10".
  uint32_t second = first != 0 ? GetCharInLine(reader) : 0;
  condition.op = JudgeOperatorOf(first, second);
  reader.SkipBlanks();
  condition.right = ReadRequiredName(reader);
  reader.SkipLine();
}

// One record from its "#" line to the next "#" line or the end of the text.
void ReadJudgeRecord(ScriptReader& reader, IVJUDGETABLEGROUP& judges) {
  if (reader.GetChar() != '#') BadFormat(reader);
  reader.ReadNumberToken(g_szToken, kTokenUnits);
  if (g_szToken[0] == 0) BadFormat(reader);
  // Held by unique_ptr so that a BadFormat throw frees the half-read record; only complete records
  // reach the list.
  auto record = std::make_unique<IVJUDGETABLENODE>();
  record->number = static_cast<int32_t>(ParseDecimal(g_szToken));
  reader.SkipLine();

  SkipBlankLines(reader);
  // Taken after blank lines are skipped, so it is the label's own line.
  record->label_line = reader.Line();
  record->label = ReadRequiredName(reader);
  reader.SkipLine();

  for (;;) {
    SkipBlankLines(reader);
    uint32_t c = PeekChar(reader);
    if (c == 0 || c == '#') break;
    // The array holds eight conditions; a ninth condition line is a format error.
    if (record->condition_count == kJudgeConditionSlots) BadFormat(reader);
    ReadCondition(reader, record->conditions[record->condition_count++]);
  }
  judges.Insert(nullptr, record.release());
}

}  // namespace

JudgeOperator JudgeOperatorOf(uint32_t first, uint32_t second) {
  // Only the first byte decides '=', so "=" followed by anything is equality; any other pair gives
  // kJudgeNever, which Holds treats as false.
  if (first == '=') return kJudgeEqual;
  if (first == '>') {
    if (second == '>') return kJudgeGreater;
    if (second == '=') return kJudgeGreaterEqual;
  }
  if (first == '<') {
    if (second == '<') return kJudgeLess;
    if (second == '=') return kJudgeLessEqual;
    if (second == '>') return kJudgeNotEqual;
  }
  return kJudgeNever;
}

bool JudgeCondition::Holds() const {
  int32_t a = GetIntValue(left.View(), 0);
  int32_t b = GetIntValue(right.View(), 0);
  switch (op) {
    case kJudgeEqual: return a == b;
    case kJudgeGreater: return a > b;
    case kJudgeGreaterEqual: return a >= b;
    case kJudgeLess: return a < b;
    case kJudgeLessEqual: return a <= b;
    case kJudgeNotEqual: return a != b;
    default: return false;
  }
}

bool IVJUDGETABLENODE::Holds() const {
  for (int32_t i = 0; i < condition_count; ++i) {
    if (!conditions[i].Holds()) return false;
  }
  return true;
}

const IVJUDGETABLENODE* IVJUDGETABLEGROUP::FindHolding(int32_t number) const {
  for (const IVJUDGETABLENODE* record = Head(); record; record = record->Next()) {
    if (record->number == number && record->Holds()) return record;
  }
  return nullptr;
}

void ReadIVTables(ScriptReader& reader, IVJUMPTABLEGROUP& jumps, IVJUDGETABLEGROUP& judges) {
  for (int32_t row = 0; row < kJumpTableRows; ++row) ReadJumpRow(reader, jumps);
  for (;;) {
    SkipBlankLines(reader);
    // A zero byte ends the text; any other byte starts a record.
    if (PeekChar(reader) == 0) return;
    ReadJudgeRecord(reader, judges);
  }
}

}  // namespace TextScript
