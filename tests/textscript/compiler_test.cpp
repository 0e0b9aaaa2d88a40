#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "lex_helpers.h"
#include "lib/error.h"
#include "script_dump.h"
#include "textscript/compiler.h"
#include "textscript/script_model.h"
#include "textscript/variables.h"
#include "support/test_main.h"

namespace {

using namespace TextScript;
using namespace textscript_test;

class Compiler : public testing::Test {
 protected:
  // The program-wide state that the tests leave (compiled variables, tasks, lists) goes as at the
  // program's shutdown.
  void TearDown() override { TestSupport::ResetProgramState(); }

  // The dump of a source given in UTF-16 (converted to Shift-JIS).
  std::string Compiled(std::u16string_view source) {
    ScriptStateGroup group;
    CompileSource(group, Sjis(source));
    return DumpNodes(group);
  }
};

TEST_F(Compiler, SampleStoryGivesTheExpectedNodes) {
  ScriptStateGroup group;
  CompileSource(group, ReadTestFile("sample_story.txt"), "sample_story.txt");
  EXPECT_EQ(DumpNodes(group), ReadTestFile("sample_story.dump"));
  EXPECT_EQ(std::u16string(group.script_name.GetString()), u"sample_story.txt");

  // The variables of PST, PJP, RSP and DON are declared, upper-cased; numbers and the other
  // statements' words are not.
  for (const char16_t* name : {u"KINDNESS", u"STEPS", u"FLAG_A", u"COUNT"}) {
    const ScriptVariable* variable = g_LiveVariables.Find(kVariableInteger, name);
    ASSERT_NE(variable, nullptr) << Utf8(name);
    EXPECT_EQ(variable->value.number, 0);
  }
  EXPECT_EQ(g_LiveVariables.Size(), 4u);

  // The labels are found through their page breaks.
  EXPECT_EQ(group.FindLabel(u"start")->page, 2u);
  EXPECT_EQ(group.FindLabel(u"ENDING")->page, 5u);
}

TEST_F(Compiler, HeaderIsSkipped) {
  std::string sample = ReadTestFile("sample_story.txt");
  ScriptStateGroup plain;
  CompileSource(plain, sample);

  std::string headed(128, 'h');
  headed[0] = 0;
  ScriptStateGroup group;
  CompileSource(group, headed + sample);
  EXPECT_EQ(DumpNodes(group), DumpNodes(plain));

  // A headed text of the header's size or less holds nothing, and nothing past it is read.
  for (size_t size : {1, 2, 127, 128}) {
    ScriptStateGroup empty;
    CompileSource(empty, std::string(size, '\0'));
    EXPECT_EQ(DumpNodes(empty), "1 RETURN\n") << size;
  }
}

TEST_F(Compiler, SourceEndsAtItsLengthOrAtAZeroByte) {
  for (const std::string& source : {std::string(".GRP a\n.GRP b\n", 7), std::string(".GRP a\n\0.GRP b\n", 15)}) {
    ScriptStateGroup group;
    CompileSource(group, source);
    EXPECT_EQ(DumpNodes(group), "2 GRP \"A\"\n2 RETURN\n");
  }
}

TEST_F(Compiler, PagesLinesAndForms) {
  struct Case {
    const char16_t* source;
    const char* dump;
  };
  const Case cases[] = {
      {u"", "1 RETURN\n"},
      // Leading blank lines make a page break, numbered 1, with the line of the token after them.
      {u"\n\nあ\n", "3 PAGE 1\n4 MESSAGE \"あ\"\n4 RETURN\n"},
      // One break per run, whatever its length and mix of blank, comment and heading lines. (A line
      // that starts with a Japanese character would continue the text above it.)
      {u"あ\n い\n\nう\n\n\n\nえ\n",
       "2 MESSAGE \"あ\"\n3 MESSAGE \"い\"\n4 PAGE 1\n5 MESSAGE \"う\"\n8 PAGE 2\n9 MESSAGE \"え\"\n9 RETURN\n"},
      {u"あ\n// note\n＃heading\n////x\n  \nい\n",
       "2 MESSAGE \"あ\"\n6 PAGE 1\n7 MESSAGE \"い\"\n7 RETURN\n"},
      // A break before a joined text carries the text's last line (the token after the run).
      {u"\nあ\nい\n.SED\n", "3 PAGE 1\n4 MESSAGE \"あ\\nい\"\n5 SED\n5 RETURN\n"},
      {u"あ\n\n", "2 MESSAGE \"あ\"\n3 PAGE 1\n3 RETURN\n"},
      // CR LF, a lone CR and LF each end a line.
      {u".S1M\r\n.S2M\r.SED\n.DOF\n", "2 S1M\n3 S2M\n4 SED\n5 DOF\n5 RETURN\n"},
      // Operator forms.
      {u".PST a - 5\n.PST b + 1\n.PST c = 2\n",
       "2 PST '-' \"A\" \"5\"\n3 PST '+' \"B\" \"1\"\n4 PST '=' \"C\" \"2\"\n4 RETURN\n"},
      {u".PJP a < b l1\n.PJP 1 > c l2\n.PJP d = 2 l3\n",
       "2 PJP '<' \"A\" \"B\" \"L1\"\n3 PJP '>' \"1\" \"C\" \"L2\"\n4 PJP '=' \"D\" \"2\" \"L3\"\n4 RETURN\n"},
      // Optional operands.
      {u".GRP a\n.GRP a b\n.END\n.END x\n.END1\n.END1 y\n.END2\n.END2 z\n",
       "2 GRP \"A\"\n3 GRP \"A\" \"B\"\n4 END\n5 END \"X\"\n6 END1\n7 END1 \"Y\"\n8 END2\n9 END2 \"Z\"\n9 RETURN\n"},
      {u".RST A\n.rsx b\n", "2 RST \"A\"\n3 RSX \"B\"\n3 RETURN\n"},
      // A statement followed by a comment; a last text line without a line end.
      {u".JMP far // to the end\nおわり", "2 JMP \"FAR\"\n2 MESSAGE \"おわり\"\n2 RETURN\n"},
      // Texts keep ASCII and slashes; "@" is a voice.
      {u".SEL yes はい // そう\n@v01\n", "2 SEL \"YES\" \"はい // そう\"\n3 VOI \"V01\"\n3 RETURN\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(Compiled(c.source), c.dump) << Utf8(c.source);
}

TEST_F(Compiler, LabelsMustFollowAPageBreak) {
  ScriptStateGroup group;
  CompileSource(group, Sjis(u"あ\n.LAB early\n\n.LAB fine\n"));
  EXPECT_EQ(group.FindLabel(u"FINE")->page, 1u);
  try {
    group.FindLabel(u"EARLY");
    ADD_FAILURE() << "found";
  } catch (const ScriptError2& error) {
    EXPECT_EQ(error.line, 2);  // the LAB statement's line
    EXPECT_EQ(std::u16string(error.message), u"ラベルの直前にページ区切りがありません。[EARLY] (.LAB at test.txt(2))");
  }
}

TEST_F(Compiler, PjpDeclaresOnlyNamedSides) {
  Compiled(u".PJP 1 < left l\n.PJP right > 2 l\n.PJP 3 = 4 l\n");
  EXPECT_NE(g_LiveVariables.Find(kVariableInteger, u"LEFT"), nullptr);
  EXPECT_NE(g_LiveVariables.Find(kVariableInteger, u"RIGHT"), nullptr);
  EXPECT_EQ(g_LiveVariables.Size(), 2u);
}

TEST_F(Compiler, DeclaringKeepsAnExistingValue) {
  g_LiveVariables.Set(u"SCORE", 7);
  Compiled(u".PST score + 1\n.RSP score\n");
  EXPECT_EQ(g_LiveVariables.Find(kVariableInteger, u"SCORE")->value.number, 7);
}

TEST_F(Compiler, HostNodesComeFromTheHostGroup) {
  static int made = 0;
  struct HostNode : ScriptStateNode {
    explicit HostNode(uint32_t line) : ScriptStateNode(line) { ++made; }
  };
  struct HostGroup : ScriptStateGroup {
    ScriptStateNode* CreateNode() override { return new HostNode(static_cast<uint32_t>(Line())); }
  };
  HostGroup group;
  CompileSource(group, Sjis(u"あ\n\n.SED\n"));
  EXPECT_EQ(made, 4);  // text, page break, SED, end
}

struct BrokenSource {
  const char16_t* source;
  int32_t line;
  const char16_t* message;
};

TEST_F(Compiler, BrokenSourcesStopWithNameLineAndText) {
  // Every error names the line its statement starts on, whatever follows it and however lines end,
  // and every one, from the lexer, the parser or a statement's own check, is reported in one form.
  const BrokenSource cases[] = {
      {u".JMP\n", 1, u"syntax error: expected a label, found end of line"},
      {u".JMP start", 1, u"syntax error: expected end of line, found end of file"},
      {u"あ\n\n.GRP a b c\n", 3, u"syntax error: expected end of line, found \"C\""},
      {u"word\n", 1, u"syntax error: expected a command or a full-width text, found \"WORD\""},
      {u"_name\n", 1, u"syntax error: expected a command or a full-width text, found \"_\""},
      {u"ｱｲｳ\n.GRP a\n", 1,
       u"syntax error: expected a command or a full-width text, found the half-width character \"ｱ\""},
      {u".PST a * 1\n", 1, u"syntax error: expected \"=\", \"+\" or \"-\", found \"*\""},
      {u".PJP a + b l\n", 1, u"syntax error: expected \"=\", \"<\" or \">\", found \"+\""},
      {u".PJP A ! 1 X\n.GRP a\n", 1, u"syntax error: expected \"=\", \"<\" or \">\", found \"!\""},
      {u".SEL label\n", 1, u"syntax error: expected a full-width text, found end of line"},
      {u".SEL A yes\n.SEL B いいえ\n", 1, u"syntax error: expected a full-width text, found \"YES\""},
      {u".S1M x\n", 1, u"syntax error: expected end of line, found \"X\""},
      {u".FLS\n.GRP a\n", 1, u"syntax error: expected a number, found end of line"},
      {u".JMP あいう\n", 1, u"syntax error: expected a label, found the text \"あいう\""},
      {u".END .GRP\n", 1, u"syntax error: expected a name or end of line, found the command \".GRP\""},
      {u".GRP a\n.\n.GRP b\n", 2,
       u"syntax error: expected a command or a full-width text, found \".\" at the end of the line"},
      {u"＃heading", 1, u"syntax error: expected end of line, found end of file"},
      // After more lines, followed by more lines; CR LF and lone CR; after a text joined over two
      // lines; the last line without a line end.
      {u".GRP a\n.GRP b\n.IVG\n.GRP c\n\n.LAB x\n", 3,
       u"syntax error: expected a number or a variable name, found end of line"},
      {u".GRP a\r\n.JMP\r\n.GRP b\r\n", 2, u"syntax error: expected a label, found end of line"},
      {u".GRP a\r.RST xy\r.GRP b\r", 2, u"変数名は１文字にして下さい"},
      {u"あ\nい\n.GRP\n.SED\n", 3, u"syntax error: expected a name, found end of line"},
      {u"あ\n.GRP a\n.JMP", 3, u"syntax error: expected a label, found end of file"},
      {u"\n\n.RST ab\n.SED\n", 3, u"変数名は１文字にして下さい"},
      {u".GRP a\n.XYZ b\n", 2, u"コマンド名が違います。"},
      {u"あ\n.Grp a\n.nothing\n", 3, u"コマンド名が違います。"},
  };
  for (const BrokenSource& c : cases) {
    SCOPED_TRACE(Utf8(c.source));
    ScriptStateGroup group;
    ErrorObject error;
    testing::internal::CaptureStderr();
    try {
      CompileSource(group, Sjis(c.source), "broken.txt");
      ADD_FAILURE() << "compiled";
    } catch (const ErrorObject& thrown) {
      error = thrown;
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "broken.txt(" + std::to_string(c.line) + "): Compile Error: " + Utf8(c.message) + "\n");
    EXPECT_EQ(std::u16string(error.Source), u"broken.txt");
    EXPECT_EQ(error.Line, c.line);
    EXPECT_EQ(std::u16string(error.Message), c.message);
    EXPECT_EQ(error.Type, kErrorTypeError);
    // The nodes made so far stay, without an end node.
    if (group.Tail()) {
      EXPECT_NE(group.Tail()->kind, KIND_RETURN);
    }
  }
}

TEST_F(Compiler, ErrorsAreWrittenToTheDebugOutput) {
  ScriptStateGroup parse_failure;
  testing::internal::CaptureStderr();
  EXPECT_THROW(CompileSource(parse_failure, ".JMP\n", "a.txt"), ErrorObject);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "a.txt(1): Compile Error: syntax error: expected a label, found end of line\n");

  ScriptStateGroup lexer_failure;
  testing::internal::CaptureStderr();
  EXPECT_THROW(CompileSource(lexer_failure, "\n.ABC\n", "b.txt"), ErrorObject);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), Utf8(u"b.txt(2): Compile Error: コマンド名が違います。\n"));
  // The script error is kept in the group.
  EXPECT_EQ(lexer_failure.last_error.line, 2);
  EXPECT_EQ(std::u16string(lexer_failure.last_error.message), u"コマンド名が違います。");
}

TEST_F(Compiler, CompilingGroupIsSetOnlyWhileCompiling) {
  ScriptStateGroup group;
  CompileSource(group, ".SED\n");
  EXPECT_EQ(g_pCompilingGroup, nullptr);
  EXPECT_THROW(CompileSource(group, ".SED"), ErrorObject);
  EXPECT_EQ(g_pCompilingGroup, nullptr);
}

TEST(ScriptErrorTexts, TableAndOutOfRange) {
  EXPECT_EQ(std::u16string(ScriptErrorText(0)), u"0000: None");
  EXPECT_EQ(std::u16string(ScriptErrorText(4)), u"0004: ラベルが定義されていません");
  EXPECT_EQ(std::u16string(ScriptErrorText(15)), u"0015: 文字列以外で全角文字が使われています");
  EXPECT_EQ(std::u16string(ScriptErrorText(16)), u"0000: None");
  EXPECT_EQ(std::u16string(ScriptErrorText(-1)), u"0000: None");
}

// Damaged copies of the sample either compile, ending with the end node, or stop with the error
// object, its line inside the text, and report it; under the sanitizers no damage reads past the
// text. The damage is fixed by the seed, so the count of each outcome is known.
TEST_F(Compiler, DamagedSourcesCompileOrStopWithALineInsideTheText) {
  const std::string sample = ReadTestFile("sample_story.txt");
  std::mt19937 random(12345);
  std::map<std::string, int> outcomes;  // "compiled" or the error's message
  for (int round = 0; round < 400; ++round) {
    std::string text = sample.substr(0, random() % (sample.size() + 1));
    for (int flips = random() % 8; flips > 0 && !text.empty(); --flips) {
      text[random() % text.size()] = static_cast<char>(random() % 256);
    }
    SCOPED_TRACE("round " + std::to_string(round));
    ScriptStateGroup group;
    std::optional<ErrorObject> error;
    testing::internal::CaptureStderr();
    try {
      CompileSource(group, text);
    } catch (const ErrorObject& thrown) {
      error = thrown;
    }
    const std::string debug = testing::internal::GetCapturedStderr();
    g_LiveVariables.Clear();
    if (!error) {
      ++outcomes["compiled"];
      EXPECT_TRUE(group.Tail() && group.Tail()->kind == KIND_RETURN);
      EXPECT_EQ(debug, "");
      continue;
    }
    // A syntax error says what was expected and what was found; such errors count as one outcome.
    const std::string message = Utf8(error->Message);
    const bool syntax = message.starts_with("syntax error");
    if (syntax) {
      EXPECT_EQ(message.find("syntax error: expected "), 0u) << message;
      EXPECT_NE(message.find(", found "), std::string::npos) << message;
    }
    ++outcomes[syntax ? "syntax error" : message];
    EXPECT_EQ(error->Type, kErrorTypeError);
    EXPECT_EQ(std::u16string(error->Source), u"test.txt");
    // Every line end byte counts at most one line; the error may lie on the line after the last.
    EXPECT_GE(error->Line, 1);
    const auto line_ends = std::count(text.begin(), text.end(), '\n') + std::count(text.begin(), text.end(), '\r');
    EXPECT_LE(error->Line, line_ends + 2);
    EXPECT_EQ(debug.find("test.txt(" + std::to_string(error->Line) + "): Compile Error: "), 0u) << debug;
    EXPECT_NE(debug.find(Utf8(error->Message)), std::string::npos) << debug;
    // The nodes made so far stay, without an end node.
    EXPECT_FALSE(group.Tail() && group.Tail()->kind == KIND_RETURN);
  }
  const std::map<std::string, int> expected = {
      {"compiled", 63},
      {"syntax error", 279},
      {Utf8(u"コマンド名が違います。"), 58},
  };
  EXPECT_EQ(outcomes, expected);
}

}  // namespace
