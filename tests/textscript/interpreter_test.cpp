#include "textscript/interpreter.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "lex_helpers.h"
#include "lib/act.h"
#include "lib/error.h"
#include "lib/misc_util.h"
#include "script_dump.h"
#include "textscript/file_history.h"
#include "textscript/script_exception.h"
#include "textscript/variables.h"
#include "trace_host.h"
#include "support/test_main.h"

namespace {

using namespace TextScript;
using namespace textscript_test;

class Interpreter : public testing::Test {
 protected:
  void SetUp() override {
    InitACT();
    free_tasks_ = CountFreeACT();
  }
  void TearDown() override {
    EXPECT_EQ(CountFreeACT(), free_tasks_) << "a wait task was left behind";
    TestSupport::ResetProgramState();  // as at the program's shutdown: tasks, variables, lists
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

// Three pages (two page breaks).
constexpr char16_t kThreePages[] = u".GRP a\n.GRP b\n\n.GRP c\n\n.GRP d\n";

TEST_F(Interpreter, StartsFromTheTopOrAfterAPageBreak) {
  struct Case {
    int32_t page;
    std::string expected;
  };
  const Case cases[] = {
      {-1, "2 GRP \"A\"\n3 GRP \"B\"\n4 PAGE 1\n5 GRP \"C\"\n6 PAGE 2\n7 GRP \"D\"\n7 RETURN\n"
           "run end\nresult 0, page 0\nvariables:\n"},
      {1, "5 GRP \"C\"\n6 PAGE 2\n7 GRP \"D\"\n7 RETURN\nrun end\nresult 0, page 1\nvariables:\n"},
      {2, "7 GRP \"D\"\n7 RETURN\nrun end\nresult 0, page 2\nvariables:\n"},
      // No such page: the run does not start, and does not end through OnRunEnd.
      {3, "error 3: 再開できるページが見つかりません\n"
          "debug: test.txt(3): Runtime Error: 再開できるページが見つかりません\nvariables:\n"},
      {0, "error 0: 再開できるページが見つかりません\n"
          "debug: test.txt(0): Runtime Error: 再開できるページが見つかりません\nvariables:\n"},
      {-2, "error -2: 再開できるページが見つかりません\n"
           "debug: test.txt(-2): Runtime Error: 再開できるページが見つかりません\nvariables:\n"},
  };
  for (const Case& c : cases) {
    TraceGroup group;
    Compile(group, kThreePages);
    g_nCurrentPage = 9;  // from an earlier run: cleared by Prepare
    // The game asks beforehand whether a run can start there.
    EXPECT_EQ(CanResumeAt(group, c.page), c.expected.find("error") == std::string::npos) << c.page;
    EXPECT_EQ(RunTraced(group, c.page), c.expected) << c.page;
  }

  // A page break that is the last node starts nothing.
  TraceGroup group;
  group.AppendNode(group.CreateNode());
  group.Tail()->kind = KIND_PAGE;
  group.NumberPages();
  EXPECT_FALSE(CanResumeAt(group, 1));
  EXPECT_EQ(RunTraced(group, 1), "error 1: 再開できるページが見つかりません\n"
                                 "debug: (1): Runtime Error: 再開できるページが見つかりません\nvariables:\n");

  // An empty group runs nothing.
  TraceGroup empty;
  EXPECT_EQ(RunTraced(empty, -1), "run end\nresult 0, page 0\nvariables:\n");
}

// What leaves the node loop from the host's frame function while a wait task is set: the task is
// deleted whatever it is (the fixture checks that no task is left).
TEST_F(Interpreter, RunEndsByWhatLeavesTheLoop) {
  struct Case {
    const char* what;
    std::function<void()> raise;
    std::string outcome;  // after the trace of the first node, the task and the frame
    bool snapshot;
  };
  const Case cases[] = {
      {"back to the title", [] { throw ScriptException{kScriptExceptionTitle}; },
       "run end\nresult 1, page 0\nvariables: A=3\n", true},
      {"load a slot", [] { throw ScriptException{kScriptExceptionLoadSlot}; },
       "run end\nresult 2, page 0\nvariables: A=3\n", true},
      {"step back gives its own result and no snapshot", [] { throw ScriptException{kScriptExceptionStepBack}; },
       "run end\nresult 3, page 0\nvariables: A=3\n", false},
      {"redisplay", [] { throw ScriptException{kScriptExceptionRedisplay}; },
       "run end\nresult 0, page 0\nvariables: A=3\n", false},
      {"the quit request ends the run silently", [] { RaiseQuit(); },
       "run end\nresult 0, page 0\nvariables: A=3\n", false},
      {"any other error object ends the run after its fields are written out",
       [] { RaiseError(u"host.cpp", 12, 0, u"picture missing: %s", u"BG01"); },
       "run end\nresult 0, page 0\n"
       "debug:     Type: 0\n  Source: host.cpp\n    Line: 12\n     Ptr: 0000000000000000\n Message: picture missing: BG01\n"
       "variables: A=3\n",
       false},
      {"a script error by its code", [] { throw ScriptError{7, 4}; },
       "error 7: 0004: ラベルが定義されていません\n"
       "debug: test.txt(7): Runtime Error: 0004: ラベルが定義されていません\nvariables: A=3\n",
       false},
      {"a script error by its message", [] { throw ScriptError2(8, u"止まりました"); },
       "error 8: 止まりました\ndebug: test.txt(8): Runtime Error: 止まりました\nvariables: A=3\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_LiveVariables.Clear();
    g_PageSnapshot.Clear();
    TraceGroup group;
    Compile(group, u".PST a = 3\n.GRP bg\n.GRP never\n");
    group.on_node = [&](ScriptStateNode& node) {
      if (node.kind == KIND_GRP) group.wait_task = group.MakeWaitTask(5);
    };
    group.on_frame = [&](int) { c.raise(); };
    EXPECT_EQ(RunTraced(group, -1),
              "2 PST '=' \"A\" \"3\"\n  A = 3\n3 GRP \"BG\"\n  task run\n  frame\n  task deleted\n" + c.outcome);
    EXPECT_EQ(group.wait_task, nullptr);
    EXPECT_EQ(g_PageSnapshot.Size(), c.snapshot ? 1u : 0u);
  }

  // Anything else passes through, without the task.
  TraceGroup group;
  Compile(group, u".GRP bg\n");
  group.on_node = [&](ScriptStateNode&) { group.wait_task = group.MakeWaitTask(5); };
  group.on_frame = [](int) { throw std::runtime_error("host failure"); };
  EXPECT_THROW(group.Run(-1), std::runtime_error);
  EXPECT_EQ(group.wait_task, nullptr);
  EXPECT_EQ(group.trace.find("run end"), std::string::npos);
}

// The host sets a wait task at the first node.
struct WaitCase {
  const char* what;
  int runs_to_finish;  // 0: finished before its first run
  bool skip_finishes;
  uint32_t held;
  std::string wait;  // the trace between the GRP node and the next node
};

TEST_F(Interpreter, WaitTaskRunsOncePerFrameUntilItFinishes) {
  const WaitCase cases[] = {
      {"three runs", 3, false, 0,
       "  task run\n  frame\n  task run\n  frame\n  task run\n  frame\n  task deleted\n"},
      {"finished before the first run: one run, one frame", 0, false, 0,
       "  task run\n  frame\n  task deleted\n"},
      {"left Shift held: a skip request each frame until it finishes", 3, false, 0x10000,
       "  task run\n  frame\n  task skip\n  task run\n  frame\n  task skip\n  task run\n  frame\n  task deleted\n"},
      {"left Ctrl held, the task finishing on the request", 3, true, 0x40000,
       "  task run\n  frame\n  task skip\n  task deleted\n"},
      {"other held buttons send nothing", 2, true, ~uint32_t{0x50000},
       "  task run\n  frame\n  task run\n  frame\n  task deleted\n"},
  };
  for (const WaitCase& c : cases) {
    SCOPED_TRACE(c.what);
    TraceGroup group;
    Compile(group, u".GRP bg\n.GRP next\n");
    group.held = c.held;
    group.on_node = [&](ScriptStateNode& node) {
      if (node.line == 2) {
        group.wait_task = group.MakeWaitTask(c.runs_to_finish, c.skip_finishes);
      }
    };
    EXPECT_EQ(RunTraced(group, -1), "2 GRP \"BG\"\n" + c.wait + "3 GRP \"NEXT\"\n3 RETURN\nrun end\nresult 0, page 0\nvariables:\n");
  }
}

// A wait task that deletes itself ends the wait; the interpreter neither deletes its node again
// nor touches the task that took the node over.
TEST_F(Interpreter, WaitTaskThatDeletesItselfEndsTheWait) {
  ACT* successor = nullptr;
  TraceGroup group;
  Compile(group, u".GRP bg\n");
  group.on_node = [&](ScriptStateNode& node) {
    if (node.kind != KIND_GRP) return;
    group.wait_task = MakeACT(nullptr, 0);
    ACT* task = group.wait_task;
    task->callback = [](ACT* act, uint32_t message, intptr_t, intptr_t) -> intptr_t {
      if (message == ACTMSG_RUN) {
        ACT** successor_slot = reinterpret_cast<ACT**>(act->user);
        DeleteACT(act);
        *successor_slot = MakeACT(nullptr, 0);  // takes the node just freed
      }
      return 0;
    };
    task->user = reinterpret_cast<intptr_t>(&successor);
  };
  EXPECT_EQ(RunTraced(group, -1), "2 GRP \"BG\"\n  frame\n2 RETURN\nrun end\nresult 0, page 0\nvariables:\n");
  EXPECT_EQ(group.wait_task, nullptr);
  ASSERT_NE(successor, nullptr);
  EXPECT_EQ(successor->flags & ACTF_FREE, 0u);
  DeleteACT(successor);
}

// A wait task that deletes itself, and a frame that makes a task on the freed node and then ends the
// run: the run ends without deleting the frame's task.
TEST_F(Interpreter, RunEndSparesATaskMadeOnTheFreedWaitTaskNode) {
  ACT* frame_task = nullptr;
  TraceGroup group;
  Compile(group, u".GRP bg\n.GRP never\n");
  group.on_node = [&](ScriptStateNode& node) {
    if (node.line != 2) return;
    group.wait_task = MakeACT([](ACT* act, uint32_t message, intptr_t, intptr_t) -> intptr_t {
      if (message == ACTMSG_RUN) DeleteACT(act);
      return 0;
    }, 0);
  };
  group.on_frame = [&](int) {
    frame_task = MakeACT(nullptr, 0);  // takes the node just freed
    throw ScriptException{kScriptExceptionTitle};
  };
  EXPECT_EQ(RunTraced(group, -1), "2 GRP \"BG\"\n  frame\nrun end\nresult 1, page 0\nvariables:\n");
  EXPECT_EQ(group.wait_task, nullptr);
  ASSERT_NE(frame_task, nullptr);
  EXPECT_EQ(frame_task->flags & ACTF_FREE, 0u);
  DeleteACT(frame_task);
}

// Without a host the wait task still runs to its end, without frames.
TEST_F(Interpreter, WaitWithoutAHost) {
  TraceGroup group;
  group.host = nullptr;
  Compile(group, u".GRP bg\n");
  group.on_node = [&](ScriptStateNode& node) {
    if (node.kind == KIND_GRP) group.wait_task = group.MakeWaitTask(2);
  };
  EXPECT_EQ(RunTraced(group, -1), "2 GRP \"BG\"\n  task run\n  task run\n  task deleted\n2 RETURN\nrun end\nresult 0, page 0\nvariables:\n");
}

TEST_F(Interpreter, PrepareDeclaresJudgeOperandsAndRecordsTheScript) {
  TraceGroup group;
  LoadIV(group, std::string(kJumpTableRows, '\n') + "#1\nlabel\nsaved == 3\n5 << fresh\nzero >= 0\n");
  CompileSource(group, ".GRP a\n", "story/prepare_test.txt");
  g_LiveVariables.Set(u"SAVED", 8);
  g_nCurrentPage = 4;
  EXPECT_EQ(group.Prepare(), 0);
  EXPECT_EQ(g_nCurrentPage, 0);
  // Names are made with 0, existing ones keep their value, numbers name nothing.
  EXPECT_EQ(DumpVariables(g_LiveVariables, "variables:"), "variables: ZERO=0 SAVED=8 FRESH=0\n");
  EXPECT_TRUE(g_ScriptHistory.Find(u"prepare_test"));
  // The base name was seen: by this group and by another with the same name in other folders.
  EXPECT_EQ(group.Prepare(), 1);
  TraceGroup other;
  CompileSource(other, ".GRP a\n", "PREPARE_TEST.dat");
  EXPECT_EQ(other.Prepare(), 1);
}

// Run calls Prepare virtually, so that a host's own preparation runs first.
TEST_F(Interpreter, RunCallsTheHostsPrepare) {
  struct PreparingGroup : TraceGroup {
    int32_t Prepare() override {
      trace += "prepare\n";
      return TraceGroup::Prepare();
    }
  } group;
  Compile(group, u".GRP a\n");
  EXPECT_EQ(RunTraced(group, -1), "prepare\n2 GRP \"A\"\n2 RETURN\nrun end\nresult 0, page 0\nvariables:\n");
}

}  // namespace
