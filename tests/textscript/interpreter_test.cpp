#include "textscript/interpreter.h"

#include <gtest/gtest.h>

#include <string>

#include "lex_helpers.h"
#include "lib/act.h"
#include "lib/misc_util.h"
#include "script_dump.h"
#include "textscript/script_exception.h"
#include "textscript/variables.h"
#include "trace_host.h"

namespace {

using namespace TextScript;
using namespace textscript_test;

class Interpreter : public testing::Test {
 protected:
  void SetUp() override {
    InitACT();
    free_tasks_ = CountFreeACT();
    g_LiveVariables.Clear();
    g_PageSnapshot.Clear();
    g_bSceneReplay = 0;
  }
  void TearDown() override {
    EXPECT_EQ(CountFreeACT(), free_tasks_) << "a wait task was left behind";
    g_LiveVariables.Clear();
    g_PageSnapshot.Clear();
    g_bSceneReplay = 0;
  }

  static void Compile(TraceGroup& group, std::u16string_view source, const char* name = "test.txt") {
    CompileSource(group, Sjis(source), name);
  }

  // The sample story, with the sample tables or the given ones.
  static void LoadSampleStory(TraceGroup& group, const std::string& iv_text) {
    LoadIV(group, iv_text);
    CompileSource(group, ReadTestFile("sample_story.txt"), "sample_story.txt");
  }

  int free_tasks_ = 0;
};

// Twenty rows, row 3 naming LOST, and one record #3 that chooses ENDING.
std::string RouteTable() {
  std::string rows;
  for (int i = 0; i < kJumpTableRows; ++i) rows += i == 3 ? "lost\n" : "start\n";
  return rows + "#3\nending\nflag_a == 1\nsteps == 0\n";
}

TEST_F(Interpreter, SampleStoryTrace) {
  std::string trace;
  {
    // From the top: the host is handed every node; the conditional jump is taken, and the random
    // jump goes to FRIEND, then to LOST (fixed seed).
    TraceGroup group;
    LoadSampleStory(group, ReadTestFile("sample_iv.txt"));
    SafeSeed(9);
    trace += "== from the top\n" + RunTraced(group, -1);
  }
  for (int32_t flag : {1, 0}) {
    // Scene replay from page 2: PST and PJP do nothing; the resets run; the table jump takes the
    // record when FLAG_A is 1, else row 3.
    g_LiveVariables.Clear();
    TraceGroup group;
    LoadSampleStory(group, RouteTable());
    for (auto [name, value] : {std::pair{u"KINDNESS", 5}, {u"STEPS", 3}, {u"COUNT", 2}, {u"FOX", 4}}) {
      g_LiveVariables.Set(name, value);
    }
    g_LiveVariables.Set(u"FLAG_A", flag);
    g_bSceneReplay = 1;
    trace += "== scene replay from page 2, FLAG_A " + std::to_string(flag) + "\n" + RunTraced(group, 2);
    g_bSceneReplay = 0;
  }
  {
    // The sample tables have no label in row 3: a runtime error at the IVG line.
    g_LiveVariables.Clear();
    TraceGroup group;
    LoadSampleStory(group, ReadTestFile("sample_iv.txt"));
    g_bSceneReplay = 1;
    trace += "== scene replay from page 2, sample tables\n" + RunTraced(group, 2);
    g_bSceneReplay = 0;
  }
  {
    // From page 4, the host ending the story at END1 as the game does: back to the title, with
    // the variables copied into the page snapshot.
    g_LiveVariables.Clear();
    TraceGroup group;
    LoadSampleStory(group, ReadTestFile("sample_iv.txt"));
    g_LiveVariables.Set(u"KINDNESS", 7);
    group.on_node = [](ScriptStateNode& node) {
      if (node.kind == KIND_END1) throw ScriptException{kScriptExceptionTitle};
    };
    trace += "== from page 4, back to the title\n" + RunTraced(group, 4);
    trace += DumpVariables(g_PageSnapshot, "snapshot:");
  }
  EXPECT_EQ(trace, ReadTestFile("sample_story.trace"));
}

}  // namespace
