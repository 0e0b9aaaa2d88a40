/*
 * Checks the IV tables. LoadIV fills a group's twenty-row jump table and its list of judge
 * records. JumpIV then picks a page by number: the first record of that number whose conditions
 * all hold, else the row. The fixture loads the sample tables and story, sets live variables for
 * each case, and reads back either the label on the page it reached or the script error's message.
 * Further tests cover operator codes, single conditions, malformed records and the line they stop
 * on, and seeded random damage; TearDown returns program-wide state to its shutdown form after
 * each test.
 */
#include "textscript/iv_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "lex_helpers.h"
#include "lib/error.h"
#include "script_dump.h"
#include "textscript/script_model.h"
#include "textscript/variables.h"
#include "support/test_main.h"

namespace {

using namespace TextScript;
using namespace textscript_test;

// Twenty rows named R0 to R19.
std::string TwentyRows() {
  std::string rows;
  for (int i = 0; i < kJumpTableRows; ++i) rows += "R" + std::to_string(i) + "\n";
  return rows;
}

class IVTable : public testing::Test {
 protected:
  // The program-wide state that the tests leave (compiled variables, tasks, lists) goes as at the
  // program's shutdown.
  void TearDown() override { TestSupport::ResetProgramState(); }

  // The sample story with the sample tables: START is page 2, FRIEND 3, LOST 4, ENDING 5.
  void LoadSample() {
    LoadIV(group_, ReadTestFile("sample_iv.txt"));
    // The tables are loaded before the story is compiled, and their labels are only looked up when
    // a jump is made, so a label the story lacks fails in Jump and not here.
    CompileSource(group_, ReadTestFile("sample_story.txt"));
  }

  // The label of the page JumpIV goes to, or the message of the script error it throws.
  std::u16string Jump(int32_t number) {
    try {
      ScriptStateNode* page = group_.JumpIV(number);
      // JumpIV gives the page break node; the label is the first parameter of the node after it,
      // the .LAB that the lookup matched.
      return std::u16string(page->Next()->ParamText(0));
    } catch (const ScriptError2& error) {
      EXPECT_EQ(error.line, 0);
      return error.message;
    }
  }

  ScriptStateGroup group_;
};

TEST_F(IVTable, SampleTablesGiveTheExpectedRowsAndRecords) {
  LoadIV(group_, ReadTestFile("sample_iv.txt"));
  // The dump of rows and records is compared whole with the stored expectation, so any change in
  // how rows or records are read shows as a text difference.
  EXPECT_EQ(DumpIVTables(group_), ReadTestFile("sample_iv.dump"));
}

TEST_F(IVTable, JumpFollowsTheFirstHoldingRecordElseTheRow) {
  LoadSample();
  struct Case {
    const char* what;
    std::vector<std::pair<const char16_t*, int32_t>> variables;
    int32_t number;
    const char16_t* target;
  };
  // Each case gives the variables to set, the number passed to JumpIV and the label or error
  // message expected. Negative numbers map to row 20 plus the number, so -1 gives row 19 and -20
  // gives row 0. Numbers 20 and -21 fall just outside, and, like INT_MAX and INT_MIN, they give
  // the empty-label error.
  const Case cases[] = {
      {"row 0", {}, 0, u"START"},
      {"first #1 record holds", {{u"KINDNESS", 2}}, 1, u"FRIEND"},
      {"first #1 fails on one condition", {{u"KINDNESS", 2}, {u"steps", 1}}, 1, u"ENDING"},
      {"second #1 record holds", {{u"KINDNESS", 0}}, 1, u"LOST"},
      {"neither #1 holds: row 1", {{u"KINDNESS", 1}}, 1, u"ENDING"},
      {"#2 holds", {{u"FLAG_A", 1}, {u"KINDNESS", 3}}, 2, u"ENDING"},
      {"#2 fails: row 2", {{u"FLAG_A", 1}, {u"KINDNESS", 2}}, 2, u"LOST"},
      {"a record without conditions holds", {}, 4, u"LOST"},
      {"\"=\" and any character is equality", {{u"COUNT", 5}}, 5, u"FRIEND"},
      {"... and fails on inequality: row 5", {{u"COUNT", 4}}, 5, u"ENDING"},
      {"an unknown operator never holds: row 6", {{u"KINDNESS", 1}}, 6, u"FRIEND"},
      {"last row", {}, 19, u"ENDING"},
      {"negative numbers count from the last row", {}, -1, u"ENDING"},
      {"first row from the end", {}, -20, u"START"},
      {"an empty row", {}, 3, u"ラベルが見つかりません。[]"},
      {"a label the script lacks", {}, 10, u"ラベルが見つかりません。[NOWHERE] (from iv.txt row 10, line 11)"},
      {"past the rows", {}, 20, u"ラベルが見つかりません。[]"},
      {"before the rows", {}, -21, u"ラベルが見つかりません。[]"},
      {"far outside", {}, INT_MAX, u"ラベルが見つかりません。[]"},
      {"far outside below", {}, INT_MIN, u"ラベルが見つかりません。[]"},
  };
  for (const Case& c : cases) {
    // Variables are cleared before every case, so a variable the case does not set reads as zero,
    // as UNSET does in the conditions test.
    g_LiveVariables.Clear();
    for (const auto& [name, value] : c.variables) g_LiveVariables.Set(name, value);
    EXPECT_EQ(Utf8(Jump(c.number)), Utf8(c.target)) << c.what;
  }
}

// A label of the tables that the script does not hold: the error names the row or the record, with
// the line of iv.txt the label stands on. An empty row names no label, and so no place.
TEST_F(IVTable, ALabelTheScriptLacksIsNamedWithItsRowOrRecord) {
  std::string tables = "START\n\ngone_row\n";
  for (int row = 3; row < kJumpTableRows; ++row) tables += "\n";
  tables += "\n#1 a record\n\ngone_record\nkindness == 0\n";  // the label on line 24
  LoadIV(group_, tables);
  CompileSource(group_, ReadTestFile("sample_story.txt"));
  struct Case {
    const char* what;
    int32_t kindness;
    int32_t number;
    const char16_t* target;
  };
  // Row -18 is row 20 - 18 = 2, so it names the same place as row 2. With KINDNESS 1 the record
  // fails, and row 1 is empty, so the message names neither a label nor a place.
  const Case cases[] = {
      {"a row", 0, 2, u"ラベルが見つかりません。[GONE_ROW] (from iv.txt row 2, line 3)"},
      {"a row counted from the end", 0, -18, u"ラベルが見つかりません。[GONE_ROW] (from iv.txt row 2, line 3)"},
      {"a record", 0, 1, u"ラベルが見つかりません。[GONE_RECORD] (from iv.txt record #1, line 24)"},
      {"an empty row", 1, 1, u"ラベルが見つかりません。[]"},
      {"a row that names a label", 0, 0, u"START"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_LiveVariables.Clear();
    g_LiveVariables.Set(u"KINDNESS", c.kindness);
    EXPECT_EQ(Utf8(Jump(c.number)), Utf8(c.target));
  }
}

TEST_F(IVTable, TwentyLabelLinesWithoutRecords) {
  LoadIV(group_, TwentyRows());
  // Twenty label lines fill the jump table exactly, and nothing is left over to become a record.
  EXPECT_EQ(group_.jump_table.count, kJumpTableRows);
  EXPECT_EQ(group_.judge_table.count, 0);
  for (int32_t k = 0; k < kJumpTableRows; ++k) {
    EXPECT_EQ(Utf8(group_.jump_table.At(k)->label.View()), "R" + std::to_string(k));
  }
}

TEST_F(IVTable, ShortTextsGiveEmptyRows) {
  // Fewer than twenty lines, an empty text, and headed texts of the header's size or less.
  for (const std::string& text : {std::string("a\nb"), std::string(), std::string(1, '\0'), std::string(128, '\0')}) {
    ScriptStateGroup group;
    LoadIV(group, text);
    ASSERT_EQ(group.jump_table.count, kJumpTableRows);
    EXPECT_EQ(group.judge_table.count, 0);
    // At(-1) is the last row, counted from the end as JumpIV counts.
    EXPECT_TRUE(group.jump_table.At(-1)->label.IsEmpty());
  }
  ScriptStateGroup headed;
  std::string header(128, 'h');
  // Only the first byte is zero; the 128 header bytes are skipped whatever they hold, so "first"
  // becomes row 0 and "second" row 1.
  header[0] = 0;
  LoadIV(headed, header + "first\nsecond\n");
  EXPECT_EQ(Utf8(headed.jump_table.At(1)->label.View()), "SECOND");
}

TEST_F(IVTable, OperatorCodes) {
  struct Case {
    const char* written;
    uint8_t code;
  };
  // A leading '=' gives equality whatever follows, so "=>" and "=<" are both '='. After '>' or
  // '<', only the listed second characters give a code, and any other pair gives 0.
  const Case cases[] = {{"==", '='}, {"= ", '='}, {"=<", '='}, {">>", '>'}, {">=", ']'}, {"<<", '<'},
                        {"<=", '['}, {"<>", '!'}, {"=>", '='}, {"><", 0},   {"!=", 0},   {"> ", 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(JudgeOperatorOf(static_cast<uint8_t>(c.written[0]), static_cast<uint8_t>(c.written[1])), c.code)
        << c.written;
  }
}

TEST_F(IVTable, ConditionsCompareSignedValues) {
  // NEG holds -1, so the first two cases hold only if values are compared as signed numbers: -1 is
  // less than 0, not greater.
  g_LiveVariables.Set(u"NEG", -1);
  struct Case {
    const char16_t* left;
    uint8_t op;
    const char16_t* right;
    bool holds;
  };
  // Either operand may be a number or a variable name; UNSET was never set and reads as 0 on
  // either side.
  const Case cases[] = {
      {u"NEG", kJudgeLess, u"0", true},         {u"NEG", kJudgeGreater, u"0", false},
      {u"UNSET", kJudgeEqual, u"0", true},      {u"0", kJudgeEqual, u"UNSET", true},
      {u"3", kJudgeGreaterEqual, u"3", true},   {u"3", kJudgeLessEqual, u"2", false},
      {u"NEG", kJudgeNotEqual, u"NEG", false},  {u"1", kJudgeNever, u"1", false},
  };
  for (const Case& c : cases) {
    JudgeCondition condition;
    condition.left = c.left;
    condition.right = c.right;
    condition.op = c.op;
    EXPECT_EQ(condition.Holds(), c.holds) << Utf8(c.left) << ' ' << c.op << ' ' << Utf8(c.right);
  }
}

// One damaged case: the text appended after the twenty rows, the line the error must name, and how
// many complete records stay in the judge table.
struct MalformedTable {
  const char* what;
  std::string records;  // after the twenty rows
  int32_t line;
  int32_t records_kept;
};

TEST_F(IVTable, MalformedRecordsFailWithTheirLine) {
  const std::string nine_conditions = "#1\nA\n" + [] {
    std::string lines;
    for (int i = 0; i < 9; ++i) lines += "X" + std::to_string(i) + " == 1\n";
    return lines;
  }();
  const MalformedTable cases[] = {
      {"a number without #", "12\n", 21, 0},
      {"a bad condition in a later record", "#1\nA\n#2\nB\nY ==\n", 25, 1},
      {"# without a number", "#\nA\n", 21, 0},
      {"# and a blank before the number", "# 1\nA\n", 21, 0},
      {"a record without a label line", "#1\n#2\nB\n", 22, 0},
      {"a record at the end without its label", "#1\nA\n#2\n", 24, 1},
      {"a condition without a left operand", "#1\nA\n== 1\n", 23, 0},
      {"a condition without a right operand", "#1\nA\nX ==\n", 23, 0},
      {"a condition with nothing after the operand", "#1\nA\nX", 23, 0},
      {"a condition whose operator swallowed its operand", "#1\nA\nX <5\n", 23, 0},
      {"a ninth condition", nine_conditions, 31, 0},
      {"a stray character", "#1\nA\n*\n", 23, 0},
  };
  for (const MalformedTable& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptStateGroup group;
    ErrorObject error;
    // The loader writes each error to stderr as "name(line): Compile Error: message", so the
    // output is captured and compared exactly.
    testing::internal::CaptureStderr();
    try {
      // The source name given here is the one the error object and the stderr line carry; the
      // damaged-table test, which passes no name, still expects iv.txt.
      LoadIV(group, TwentyRows() + c.records, u"iv.txt");
      ADD_FAILURE() << "loaded";
    } catch (const ErrorObject& thrown) {
      error = thrown;
    }
    std::string debug = testing::internal::GetCapturedStderr();
    EXPECT_EQ(debug, "iv.txt(" + std::to_string(c.line) + Utf8(u"): Compile Error: 書式が違います\n"));
    EXPECT_EQ(std::u16string(error.Source), u"iv.txt");
    EXPECT_EQ(error.Line, c.line);
    EXPECT_EQ(std::u16string(error.Message), u"書式が違います");
    // The group also keeps the error's line in last_error, which must agree with the thrown
    // object.
    EXPECT_EQ(group.last_error.line, c.line);
    // What was read before the error stays.
    EXPECT_EQ(group.jump_table.count, kJumpTableRows);
    EXPECT_EQ(group.judge_table.count, c.records_kept);
  }
}

TEST_F(IVTable, EightConditionsFit) {
  std::string records = "#7\nfull\n";
  // Each condition line ends in a comment, which must not count as part of the condition or as a
  // ninth one.
  for (int i = 0; i < kJudgeConditionSlots; ++i) records += "v" + std::to_string(i) + " == 0 // note\n";
  LoadIV(group_, TwentyRows() + records);
  const IVJUDGETABLENODE* record = group_.judge_table.Head();
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->condition_count, kJudgeConditionSlots);
  // Condition names are upper-cased as stored, so v7 reads back as V7.
  EXPECT_EQ(Utf8(record->conditions[7].left.View()), "V7");
  // v0 to v7 read zero here, so every condition holds and the record as a whole holds.
  EXPECT_TRUE(record->Holds());
}

// Damaged copies of the sample tables either load or stop with the error object at a line inside
// the text, keeping what was read before it; under the sanitizers no damage reads past the text or
// overruns a record. The damage is fixed by the seed, so the count of each outcome is known.
TEST_F(IVTable, DamagedTablesLoadOrStopWithALineInsideTheText) {
  const std::string sample = ReadTestFile("sample_iv.txt");
  // The seed fixes every cut and flip, so the counts of outcomes at the end hold only for this
  // seed, these 400 rounds and these replacement characters.
  std::mt19937 random(777);
  std::map<std::string, int> outcomes;  // "loaded" or the error's message
  for (int round = 0; round < 400; ++round) {
    // The cut ranges from 0 bytes to the whole sample, since the modulus is size + 1.
    std::string text = sample.substr(0, random() % (sample.size() + 1));
    for (int flips = random() % 8; flips > 0 && !text.empty(); --flips) {
      // Up to seven bytes are replaced, each by one of the ten characters in this string,
      // favouring record signs, line ends and operators.
      text[random() % text.size()] = "#\n=<> /A1\r"[random() % 10];
    }
    SCOPED_TRACE("round " + std::to_string(round));
    ScriptStateGroup group;
    std::optional<ErrorObject> error;
    testing::internal::CaptureStderr();
    try {
      LoadIV(group, text);
    } catch (const ErrorObject& thrown) {
      error = thrown;
    }
    const std::string debug = testing::internal::GetCapturedStderr();
    // Even a load stopped partway must leave no record with more conditions than it has slots.
    for (const IVJUDGETABLENODE* record = group.judge_table.Head(); record; record = record->Next()) {
      EXPECT_LE(record->condition_count, kJudgeConditionSlots);
    }
    if (!error) {
      ++outcomes["loaded"];
      EXPECT_EQ(debug, "");
      continue;
    }
    ++outcomes[Utf8(error->Message)];
    EXPECT_EQ(std::u16string(error->Source), u"iv.txt");
    EXPECT_EQ(group.last_error.line, error->Line);
    // Every line end byte counts at most one line; the error may lie on the line after the last.
    const auto line_ends = std::count(text.begin(), text.end(), '\n') + std::count(text.begin(), text.end(), '\r');
    EXPECT_GE(error->Line, 1);
    EXPECT_LE(error->Line, line_ends + 2);
    // The stderr text must begin with the same name and line as the error object.
    EXPECT_EQ(debug.find("iv.txt(" + std::to_string(error->Line) + "): "), 0u) << debug;
  }
  const std::map<std::string, int> expected = {
      {"loaded", 239},
      {Utf8(u"書式が違います"), 161},
  };
  // The 239 loads and 161 format errors sum to the 400 rounds; any other message appearing would
  // add a key and fail the comparison.
  EXPECT_EQ(outcomes, expected);
}

}  // namespace
