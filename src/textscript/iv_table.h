// The tables of "iv.txt". The jump table gives each decision number (an IVG statement) a default
// label; the judge records that follow it may choose another label when their conditions on script
// variables hold. The first record of the number whose conditions all hold decides the jump.
//
// Text format (Shift-JIS; CR LF, CR and LF end a line; a text whose first byte is zero starts
// after a 128-byte header):
//   lines 1 to 20   one label name each (rows 0 to 19); an empty or comment line is an empty row
//   then records    "#<number>", the label on the next line, then up to 8 condition lines
//                   "<left> <op> <right>" with the operators "==", ">>", ">=", "<<", "<=", "<>"
// Blank lines and "//" comment lines may stand between records and between condition lines.
#pragma once

#include <cstdint>

#include "lib/cstringw.h"
#include "lib/list.h"
#include "textscript/script_reader.h"

namespace TextScript {

constexpr int32_t kJumpTableRows = 20;
constexpr int32_t kJudgeConditionSlots = 8;

// A condition's operator as stored; kJudgeNever for anything written that is no operator.
enum JudgeOperator : uint8_t {
  kJudgeNever = 0,
  kJudgeEqual = '=',         // "==" (an "=" and any one character after it)
  kJudgeGreater = '>',       // ">>"
  kJudgeGreaterEqual = ']',  // ">="
  kJudgeLess = '<',          // "<<"
  kJudgeLessEqual = '[',     // "<="
  kJudgeNotEqual = '!',      // "<>"
};

// The stored operator of the two characters written.
JudgeOperator JudgeOperatorOf(uint32_t first, uint32_t second);

struct JudgeCondition {
  // Compares the operands as signed 32-bit values: a decimal number, or the live integer variable
  // of that name (0 when there is none).
  bool Holds() const;

  CStringW left;  // upper-cased
  CStringW right;
  uint8_t op = kJudgeNever;
};

class IVJUMPTABLENODE : public CListNode<IVJUMPTABLENODE> {
 public:
  explicit IVJUMPTABLENODE(const CStringW& row_label) : label(row_label) {}
  CStringW label;  // upper-cased; empty for an empty row
};

class IVJUMPTABLEGROUP : public CListGroup<IVJUMPTABLEGROUP, IVJUMPTABLENODE> {};

class IVJUDGETABLENODE : public CListNode<IVJUDGETABLENODE> {
 public:
  // Whether every condition holds; a record without conditions always holds.
  bool Holds() const;

  int32_t number = 0;
  CStringW label;  // upper-cased
  int32_t label_line = 0;  // the line of iv.txt the label stands on
  int32_t condition_count = 0;
  JudgeCondition conditions[kJudgeConditionSlots];  // those past the count are empty
};

class IVJUDGETABLEGROUP : public CListGroup<IVJUDGETABLEGROUP, IVJUDGETABLENODE> {
 public:
  // The first record of this number, in file order, that holds; null when none does.
  const IVJUDGETABLENODE* FindHolding(int32_t number) const;
};

// Reads the whole text that `reader` has begun into the two tables, appending 20 jump rows (empty
// ones past the end of the text) and then every judge record. Throws ScriptError2 "書式が違います"
// with the reader's line where a record, its label or a condition cannot be read, and for a
// condition line past the eighth; what was read before stays in the tables.
void ReadIVTables(ScriptReader& reader, IVJUMPTABLEGROUP& jumps, IVJUDGETABLEGROUP& judges);

}  // namespace TextScript
