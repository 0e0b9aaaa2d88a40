// The compiled script: a group holding one statement node per statement, page-break nodes between
// the pages and an end node last. The game derives its own group and node classes from these; a
// group makes its nodes through CreateNode, so a derived group makes derived nodes. Base nodes
// come from the general heap; a derived node class may take its own pool sized for it
// (PoolAllocated<Derived>, lib/pool.h).
//
// A group is filled by Compile (compiler.cpp) after LoadIVTable has read the jump and judge tables
// of "iv.txt" (iv_table.h) into it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "lib/cstringw.h"
#include "lib/list.h"
#include "textscript/expr_node.h"
#include "textscript/iv_table.h"
#include "textscript/script_error.h"
#include "textscript/script_reader.h"

struct ACT;

namespace TextScript {

class ScriptHost;

enum NodeKind : uint8_t {
  KIND_RETURN = 0,  // the end node
  KIND_MESSAGE = 1,  // a text line
  KIND_GRP = 2,
  KIND_CHR = 3,
  KIND_CHL = 4,
  KIND_LAB = 5,
  KIND_MENUEND = 6,   // never made
  KIND_MAKEMENU = 7,  // never made
  KIND_WAV = 8,
  KIND_PST = 9,
  KIND_SEL = 10,
  KIND_RMS = 11,
  KIND_CLM = 12,
  KIND_LGR = 13,
  KIND_VOI = 14,  // also "@"
  KIND_JMP = 15,
  KIND_RJP = 16,
  KIND_PJP = 17,
  KIND_RSP = 18,
  KIND_RST = 19,
  KIND_RSX = 20,
  KIND_SFS = 21,
  KIND_DON = 22,
  KIND_DOF = 23,
  KIND_TOF = 24,
  KIND_IVG = 25,
  KIND_SSL = 26,
  KIND_END = 27,
  KIND_END1 = 28,
  KIND_END2 = 29,
  KIND_SED = 30,
  KIND_DGR = 31,
  KIND_PAGE = 34,  // a page break: a run of blank lines
  KIND_FLS = 35,
  KIND_S1A = 36,
  KIND_S1B = 37,
  KIND_S1M = 38,
  KIND_S2A = 39,
  KIND_S2B = 40,
  KIND_S2M = 41,
};

class ScriptStateGroup;

class ScriptStateNode : public CDoubleListNode<ScriptStateNode> {
 public:
  explicit ScriptStateNode(uint32_t source_line) : line(source_line), statement_line(source_line) {}
  // Frees the parameters and leaves the group.
  ~ScriptStateNode() override;

  // Carries out the node; returns the node to run next, or null to end the run. The base carries
  // out the engine's own kinds (node_execute.cpp) and goes on to the next node for every other
  // kind; a host's node overrides it and calls the base for the kinds it leaves to the engine.
  // A script error raised here leaves it with this node's statement line.
  virtual ScriptStateNode* Execute();

  // Appends a cell holding the expression (owned from now on); returns the chain's head.
  ParamCell* AddParam(ExprNode* expression);
  void FreeParams();
  // The text of the parameter at `index` (0 is the first); null when there is none.
  const char16_t* ParamText(int index) const;

  // The group the node has been appended to; null before.
  ScriptStateGroup* Group() const;
  // Where the statement stands, as the debug output names a place: "<script>(<line>)", the line
  // `lines_down` below the statement's first (a message's later lines); no script name before the
  // node is appended.
  std::u16string SourcePlace(uint32_t lines_down = 0) const;

  uint32_t line;               // the source line recorded when the node was made
  // The line the statement starts on (the first line of a run of blank lines, the end for the end
  // node), set by the compiler; script errors raised by the node name it. Made outside the compiler,
  // a node takes the line it is made with.
  uint32_t statement_line;
  uint8_t kind = KIND_RETURN;  // NodeKind, or a host's own value
  uint8_t op = 0;              // "=", "+", "-", "<" or ">" for PST and PJP, else 0
  uint32_t page = 0;           // 1 to N for page breaks, 0 for every other node
  ParamCell* params = nullptr;
};

class ScriptStateGroup : public CDoubleListGroup<ScriptStateGroup, ScriptStateNode>, public ScriptReader {
 public:
  ScriptStateGroup() = default;
  // Deletes every node through its own destructor, from the head on; then the judge table and the
  // jump table go, in that order.
  ~ScriptStateGroup() override;

  // A new node owned by this group, not yet appended, recording the reader's current line.
  virtual ScriptStateNode* CreateNode();
  // Readies a run (interpreter.cpp): clears g_nCurrentPage, declares the variables that the judge
  // records name, records the script's base name in g_ScriptHistory and clears the wait task.
  // 1 when the base name had been recorded before, else 0.
  virtual int32_t Prepare();
  // Called when a run ends by returning; nothing in the base.
  virtual void OnRunEnd() {}
  // Runs the script from its top (page -1) or from the node after the page break numbered `page`
  // (interpreter.h). Returns kRunEnded, kRunToTitle, kRunLoadSlot or kRunStepBack; a script error leaves it as
  // the error object with the script's name and the node's line, without OnRunEnd.
  virtual int32_t Run(int32_t page);
  // A hook through which running code reaches the host; 0 in the base. Pointer-sized, so that a
  // host can hand out a buffer.
  virtual intptr_t OnMessage(uint32_t message, intptr_t a, intptr_t b);

  void AppendNode(ScriptStateNode* node);

  // Gives the page-break nodes the numbers 1, 2, 3, ... in list order; returns how many there are.
  uint32_t NumberPages();
  // The page-break node numbered `page`; null when there is none.
  ScriptStateNode* FindPageBreak(uint32_t page) const;
  // The page-break node in front of the first LAB node naming this label (compared without regard
  // to case); null when no LAB node names it. Throws ScriptError2 "ラベルの直前にページ区切りが
  // ありません。[<label>] (.LAB at <script>(<line>))" with the LAB node's statement line when no page
  // break comes directly before it (the node that jumps puts its own line in: the message keeps the
  // label's).
  ScriptStateNode* FindLabel(std::u16string_view label) const;
  // FindLabel that throws ScriptError2 "ラベルが見つかりません。[<label>]" with line 0 when no LAB
  // node names the label (an empty label names none); the node that jumps puts its own line in. A
  // label read from elsewhere names its source after it: "... [<label>] (from <from>)".
  ScriptStateNode* FindLabelOrRaise(std::u16string_view label, std::u16string_view from = {}) const;

  // Compiles a Shift-JIS source into this group: one node per statement, one page-break node per
  // run of blank lines, then the end node; the page breaks are numbered 1, 2, 3, ... The source is
  // `length` bytes long or ends earlier at a zero byte; one whose first byte is zero starts after
  // its 128-byte header. Returns 0; every error is reported to the debug output and thrown as the
  // error object with the script's name and the line, leaving the nodes made so far in the group.
  int32_t Compile(const char* text, size_t length, const char* name);

  // Reads the text of "iv.txt" (iv_table.h), of `length` bytes or up to a zero byte, into the jump
  // and the judge table. Returns 0; an error is reported like a compile error of `file_name`, and
  // the rows and records read before it stay.
  int32_t LoadIVTable(const char* text, size_t length, const char16_t* file_name);
  // The target of an IVG statement: the page break before the label of the first judge record of
  // this number that holds, else of the jump table's row (0 is the first, -1 the last). Throws
  // ScriptError2 (line 0, "ラベルが見つかりません。[<label>] (from iv.txt record #<number>, line
  // <line>)", or "(from iv.txt row <row>, line <line>)") when the label is not in the script; a
  // number outside the rows gives the empty label, "ラベルが見つかりません。[]". An empty or missing
  // row is named in the debug output first.
  ScriptStateNode* JumpIV(int32_t number);

  CStringW script_name;
  // The last compile errors reported.
  int32_t error_line = 0;
  int32_t error_code = 0;
  ScriptError2 last_error;
  IVJUMPTABLEGROUP jump_table;    // emptied after the judge table when the group goes
  IVJUDGETABLEGROUP judge_table;
  ACT* wait_task = nullptr;  // while set, the interpreter runs it before going on
  ScriptStateNode* current_node = nullptr;
  ScriptHost* host = nullptr;  // the frame function and buttons of the waits; none: no frames

 private:
  // Runs a reading step over the text begun; a script error raised inside it is kept as the last
  // error and thrown on as the error object of a compile error in `source`.
  void ReadReportingErrors(const char16_t* source, void (*read)(ScriptStateGroup& group));
};

}  // namespace TextScript
