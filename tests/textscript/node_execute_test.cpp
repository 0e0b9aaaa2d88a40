// The node kinds that the engine carries out itself, run through the interpreter with the fake
// host's trace.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "lex_helpers.h"
#include "lib/misc_util.h"
#include "script_dump.h"
#include "textscript/interpreter.h"
#include "textscript/variables.h"
#include "trace_host.h"
#include "support/test_main.h"

namespace {

using namespace TextScript;
using namespace textscript_test;

class BaseKinds : public testing::Test {
 protected:
  // The program-wide state that the tests leave (compiled variables, tasks, lists) goes as at the
  // program's shutdown.
  void TearDown() override { TestSupport::ResetProgramState(); }
};

struct KindCase {
  const char* what;
  std::u16string source;
  std::vector<std::pair<const char16_t*, int32_t>> variables;  // set after the compile
  bool forget_declared;  // clear the variables that the compile declared
  // Sets g_bSceneReplay for this run only. In that case the PST and PJP still appear in the trace
  // but change no variable and take no jump.
  bool replay;
  std::string expected;  // RunTraced (-1)
};

TEST_F(BaseKinds, EachKindAsTheTraceShows) {
  const KindCase cases[] = {
      {"PST stores, adds and subtracts, wrapping; a variable never set starts at 0",
       u".PST a = 4294967295\n.PST a + 2\n.PST b - 5\n", {}, true, false,
       "2 PST '=' \"A\" \"4294967295\"\n  A = -1 (new)\n"
       "3 PST '+' \"A\" \"2\"\n  A = 1\n"
       "4 PST '-' \"B\" \"5\"\n  B = -5 (new)\n"
       "4 RETURN\nrun end\nresult 0, page 0\nvariables: A=1 B=-5\n"},
      {"PST with a variable as the value", u"\n.PST a = b\n", {}, false, false,
       "2 PAGE 1\n3 PST '=' \"A\" \"B\"\n"
       "error 2: 数値を指定してください。\n"
       "debug: test.txt(2): Runtime Error: 数値を指定してください。\n"
       "variables: A=0\n"},
      {"PJP compares signed values and jumps only when the comparison holds",
       u".PJP left < right yes\n.PST right = 1\n.PJP left < right yes\n.GRP passed\n\n.LAB yes\n"
       u".PJP neg < left end\n.GRP passed\n\n.LAB end\n",
       {{u"NEG", -1}}, false, false,
       "2 PJP '<' \"LEFT\" \"RIGHT\" \"YES\"\n"
       "3 PST '=' \"RIGHT\" \"1\"\n  RIGHT = 1\n"
       "4 PJP '<' \"LEFT\" \"RIGHT\" \"YES\"\n  -> page 1\n"
       "6 PAGE 1\n7 LAB \"YES\"\n"
       "8 PJP '<' \"NEG\" \"LEFT\" \"END\"\n  -> page 2\n"
       "10 PAGE 2\n11 LAB \"END\"\n11 RETURN\n"
       "run end\nresult 0, page 0\nvariables: LEFT=0 NEG=-1 RIGHT=1\n"},
      {"PJP: equal and greater", u".PJP neg > left no\n.PJP 5 = five end\n.GRP passed\n\n.LAB no\n\n.LAB end\n",
       {{u"NEG", -1}, {u"FIVE", 5}}, false, false,
       "2 PJP '>' \"NEG\" \"LEFT\" \"NO\"\n3 PJP '=' \"5\" \"FIVE\" \"END\"\n  -> page 2\n"
       "7 PAGE 2\n8 LAB \"END\"\n8 RETURN\n"
       "run end\nresult 0, page 0\nvariables: LEFT=0 NEG=-1 FIVE=5\n"},
      {"during scene replay PST and PJP change nothing", u".PST a = 3\n.PJP 1 = 1 end\n.GRP passed\n\n.LAB end\n",
       {}, false, true,
       "2 PST '=' \"A\" \"3\"\n3 PJP '=' \"1\" \"1\" \"END\"\n4 GRP \"PASSED\"\n5 PAGE 1\n6 LAB \"END\"\n6 RETURN\n"
       "run end\nresult 0, page 0\nvariables: A=0\n"},
      {"RSP sets 0, making the variable when it is missing", u".RSP a\n.RSP b\n", {{u"A", 4}}, true, false,
       "2 RSP \"A\"\n  A = 0\n3 RSP \"B\"\n  B = 0 (new)\n3 RETURN\nrun end\nresult 0, page 0\nvariables: A=0 B=0\n"},
      {"RST resets the names with the letter, in either case", u".RST a\n", {{u"AB", 1}, {u"ac", 2}, {u"BA", 3}},
       true, false,
       "2 RST \"A\"\n  AB = 0\n  ac = 0\n2 RETURN\nrun end\nresult 0, page 0\nvariables: AB=0 ac=0 BA=3\n"},
      {"RSX resets every other name", u".RSX a\n", {{u"AB", 1}, {u"BA", 3}, {u"_X", 5}}, true, false,
       "2 RSX \"A\"\n  BA = 0\n  _X = 0\n2 RETURN\nrun end\nresult 0, page 0\nvariables: AB=1 BA=0 _X=0\n"},
      {"a run of CLM nodes is passed over as one", u".CLM 一\n.CLM 二\n.GRP after\n.CLM 三\n", {}, false, false,
       "2 CLM \"一\"\n  -> line 4 GRP \"AFTER\"\n4 GRP \"AFTER\"\n5 CLM \"三\"\n5 RETURN\n"
       "run end\nresult 0, page 0\nvariables:\n"},
      {"LGR and DON only name something", u".LGR logo\n.DON flag\n", {{u"FLAG", 2}}, false, false,
       "2 LGR \"LOGO\"\n3 DON \"FLAG\"\n3 RETURN\nrun end\nresult 0, page 0\nvariables: FLAG=2\n"},
      {"JMP goes to the page break before the label", u".JMP there\n.GRP passed\n\n.LAB there\n", {}, false, false,
       "2 JMP \"THERE\"\n  -> page 1\n4 PAGE 1\n5 LAB \"THERE\"\n5 RETURN\nrun end\nresult 0, page 0\nvariables:\n"},
      {"JMP to a missing label", u".GRP a\n.JMP nowhere\n", {}, false, false,
       "2 GRP \"A\"\n3 JMP \"NOWHERE\"\n"
       "error 2: ラベルが見つかりません。[NOWHERE]\n"
       "debug: test.txt(2): Runtime Error: ラベルが見つかりません。[NOWHERE]\n"
       "variables:\n"},
      {"JMP to a label without a page break before it takes the JMP's line and names the label's",
       u".JMP here\n.LAB here\n", {}, false,
       false,
       "2 JMP \"HERE\"\n"
       "error 1: ラベルの直前にページ区切りがありません。[HERE] (.LAB at test.txt(2))\n"
       "debug: test.txt(1): Runtime Error: ラベルの直前にページ区切りがありません。[HERE] (.LAB at test.txt(2))\n"
       "variables:\n"},
      {"two RJP nodes", u".RJP a\n.RJP b\n", {}, false, false,
       "2 RJP \"A\"\n"
       "error 1: RJP: ジャンプ先を３つ指定してください。\n"
       "debug: test.txt(1): Runtime Error: RJP: ジャンプ先を３つ指定してください。\n"
       "variables:\n"},
      {"four RJP nodes", u".GRP x\n.RJP a\n.RJP b\n.RJP c\n.RJP d\n", {}, false, false,
       "2 GRP \"X\"\n3 RJP \"A\"\n"
       "error 2: RJP: ジャンプ先を３つ指定してください。\n"
       "debug: test.txt(2): Runtime Error: RJP: ジャンプ先を３つ指定してください。\n"
       "variables:\n"},
      {"kinds carried out by the host or nobody go on to the next node",
       u"本文\n.SEL l 選ぶ\n.RMS 注釈\n.DOF\n.SED\n", {}, false, false,
       "2 MESSAGE \"本文\"\n3 SEL \"L\" \"選ぶ\"\n4 RMS \"注釈\"\n5 DOF\n6 SED\n6 RETURN\n"
       "run end\nresult 0, page 0\nvariables:\n"},
  };
  for (const KindCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Cleared before the compile so that only this case's declarations show in the trace.
    g_LiveVariables.Clear();
    TraceGroup group;
    // Later cases do not depend on this case. A compile error here ends the whole test.
    ASSERT_NO_THROW(CompileSource(group, Sjis(c.source)));
    // Dropping the compile's declarations makes the first store report "(new)", as in the PST and
    // RSP cases.
    if (c.forget_declared) g_LiveVariables.Clear();
    // Variables set here exist before the run, so their later changes show without "(new)".
    for (const auto& [name, value] : c.variables) g_LiveVariables.Set(name, value);
    g_bSceneReplay = c.replay;
    EXPECT_EQ(RunTraced(group, -1), c.expected);
    // Reset after each case so that later cases and tests run without replay. EXPECT_EQ does not
    // return early, so this line always runs.
    g_bSceneReplay = 0;
  }
}

// The IVG number, written or held by a variable, chooses the record or the row.
TEST_F(BaseKinds, TableJumpTakesItsNumberFromAWordOrAVariable) {
  // Rows 0 and 1 name "first" and "second". The 18 line ends leave rows 2 through 19 empty, 20
  // rows in all. Record #1 names "third" and holds when ROUTE is 7.
  std::string rows = "first\nsecond\n";
  const std::string table = rows + std::string(18, '\n') + "#1\nthird\nroute == 7\n";
  const std::u16string story = u".IVG route\n.GRP passed\n\n.LAB first\n.JMP end\n\n.LAB second\n.JMP end\n\n.LAB third\n\n.LAB end\n";
  struct Case {
    int32_t route;
    int32_t page;  // the page of the label jumped to
  };
  // A route of 0 takes "first" on page 1 and a route of 1 takes "second" on page 2. A route of -19
  // is expected to land where 1 does.
  for (const Case c : {Case{0, 1}, Case{1, 2}, Case{-19, 2}}) {
    g_LiveVariables.Clear();
    TraceGroup group;
    LoadIV(group, table);
    CompileSource(group, Sjis(story));
    g_LiveVariables.Set(u"ROUTE", c.route);
    std::string trace = RunTraced(group, -1);
    EXPECT_NE(trace.find("2 IVG \"ROUTE\"\n  -> page " + std::to_string(c.page) + "\n"), std::string::npos)
        << c.route << '\n' << trace;
  }
  // The number chooses the record, the variables decide whether it holds.
  g_LiveVariables.Clear();
  TraceGroup group;
  LoadIV(group, table);
  CompileSource(group, Sjis(u".PST route = 7\n.IVG 1\n\n.LAB first\n\n.LAB second\n\n.LAB third\n"));
  EXPECT_NE(RunTraced(group, -1).find("3 IVG \"1\"\n  -> page 3\n"), std::string::npos);

  // An empty row and a number outside the rows name no label; the debug output names the row.
  struct Empty {
    const char16_t* source;
    std::string row_line;
  };
  for (const Empty& c : {Empty{u".GRP a\n.IVG 5\n", "iv.txt: jump table row 5 is empty and no judge record 5 holds\n"},
                         Empty{u".GRP a\n.IVG 20\n", "iv.txt: no jump table row 20 and no judge record 20 holds\n"}}) {
    SCOPED_TRACE(Utf8(c.source));
    TraceGroup group;
    LoadIV(group, table);
    CompileSource(group, Sjis(c.source));
    EXPECT_NE(RunTraced(group, -1).find("error 2: ラベルが見つかりません。[]\ndebug: " + c.row_line +
                                        "test.txt(2): Runtime Error: ラベルが見つかりません。[]\n"),
              std::string::npos);
  }
}

// A runtime error names the line its statement starts on: after more lines and followed by more, with
// CR LF and lone CR line ends, after a text joined over two lines, and before a last line without a
// line end (a statement there does not compile).
TEST_F(BaseKinds, RuntimeErrorsNameTheStatementsOwnLine) {
  struct Case {
    std::u16string source;
    int32_t line;
  };
  // The last two sources end without a line end. The expected line is still the failing
  // statement's own line.
  const Case cases[] = {
      {u".GRP a\n.GRP b\n.GRP c\n.GRP d\n.PST x = y\n.GRP e\n.GRP f\n", 5},
      {u".GRP a\n.GRP b\n.GRP c\n.JMP nope\n.GRP e\n", 4},
      {u".GRP a\n.IVG 25\n.GRP b\n", 2},
      {u".PJP 1 = 1 nope\n.GRP b\n", 1},
      {u".GRP a\n.RJP x\n.RJP y\n.GRP b\n", 2},
      {u".GRP a\r\n.GRP b\r\n.JMP nope\r\n.GRP c\r\n", 3},
      {u".GRP a\r.JMP nope\r.GRP c\r", 2},
      {u"あ\nい\n.JMP nope\n.GRP c\n", 3},
      {u"\n\n.GRP a\n.JMP nope\nおわり", 4},
      {u".GRP a\n.IVG 25\nおわり", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf8(c.source));
    g_LiveVariables.Clear();
    TraceGroup group;
    CompileSource(group, Sjis(c.source));
    const std::string trace = RunTraced(group, -1);
    const std::string line = std::to_string(c.line);
    EXPECT_NE(trace.find("\nerror " + line + ": "), std::string::npos) << trace;
    EXPECT_NE(trace.find("test.txt(" + line + "): Runtime Error: "), std::string::npos) << trace;
  }
}

// Three RJP nodes jump to each of their labels about a third of the time.
TEST_F(BaseKinds, RandomJumpChoosesEachLabelAboutEvenly) {
  ScriptStateGroup group;
  CompileSource(group, Sjis(u".RJP a\n.RJP b\n.RJP c\n\n.LAB a\n.PST hit_a + 1\n.JMP done\n\n.LAB b\n.PST hit_b + 1\n"
                            u".JMP done\n\n.LAB c\n.PST hit_c + 1\n\n.LAB done\n"));
  // A fixed seed makes the counts the same on every run of the test.
  SafeSeed(2024);
  constexpr int kRuns = 3000;
  // Variables are not cleared between runs, so the HIT counters add up over all 3000 runs, and
  // each run must end normally.
  for (int run = 0; run < kRuns; ++run) ASSERT_EQ(group.Run(-1), kRunEnded);
  int total = 0;
  for (const char16_t* name : {u"HIT_A", u"HIT_B", u"HIT_C"}) {
    int32_t hits = GetIntValue(name, 0);
    // With 3000 runs each counter must lie strictly between 850 and 1150.
    EXPECT_GT(hits, kRuns / 3 - 150) << Utf8(name);
    EXPECT_LT(hits, kRuns / 3 + 150) << Utf8(name);
    total += hits;
  }
  // Each run passes exactly one PST. Label c has no JMP and falls straight into done, so the three
  // counts must sum to the number of runs.
  EXPECT_EQ(total, kRuns);
}

}  // namespace
