/*
 * Keeps each node's parameter chain and gives the group its lookups over the node list: page
 * numbering, the page-break search, label resolution, error-reporting reads of the iv tables, and
 * IVG targets. Labels resolve to the page break in front of the LAB node, not to the LAB node
 * itself. An IVG number is looked up in the judge table first, then the jump table. Both paths end
 * in FindLabelOrRaise.
 */
#include "textscript/script_model.h"

#include <string>

#include "lib/debug_print.h"
#include "lib/wide_format.h"
#include "textscript/text_util.h"

namespace TextScript {

ScriptStateNode::~ScriptStateNode() { FreeParams(); }

ParamCell* ScriptStateNode::AddParam(ExprNode* expression) {
  ParamCell* cell = new ParamCell(expression);
  // The walk follows each link to the chain's end, so appending costs one step per existing cell.
  ParamCell** link = &params;
  while (*link) link = &(*link)->next;
  *link = cell;
  // The head is returned, not the new cell, so the first cell added stays the head.
  return params;
}

void ScriptStateNode::FreeParams() {
  while (params) {
    ParamCell* cell = params;
    // Each cell is unlinked before it is deleted, so params is null once the loop ends.
    params = cell->next;
    delete cell;
  }
}

const char16_t* ScriptStateNode::ParamText(int index) const {
  const ParamCell* cell = params;
  // A chain shorter than the index ends the walk early. For example, index 2 with two cells leaves
  // the cell null, and the next line returns null. A negative index skips the loop and is caught
  // on the next line.
  for (int i = 0; cell && i < index; ++i) cell = cell->next;
  if (index < 0 || cell == nullptr || cell->expression == nullptr) return nullptr;
  return cell->expression->text.GetString();
}

ScriptStateGroup* ScriptStateNode::Group() const { return static_cast<ScriptStateGroup*>(owner); }

std::u16string ScriptStateNode::SourcePlace(uint32_t lines_down) const {
  const ScriptStateGroup* group = Group();
  return FormatToString(u"%s(%u)", group ? group->script_name.GetString() : u"", statement_line + lines_down);
}

// Head() is re-read after each delete because a node's destructor takes it out of the group; the
// loop ends when the list is empty.
ScriptStateGroup::~ScriptStateGroup() {
  while (Head()) delete Head();
}

ScriptStateNode* ScriptStateGroup::CreateNode() { return new ScriptStateNode(static_cast<uint32_t>(Line())); }

intptr_t ScriptStateGroup::OnMessage(uint32_t, intptr_t, intptr_t) { return 0; }

void ScriptStateGroup::AppendNode(ScriptStateNode* node) { Insert(nullptr, node); }

// Numbering restarts at 1 on every call. With three page breaks they get 1, 2 and 3, and 3 is
// returned. The page field of any other node is left as it is.
uint32_t ScriptStateGroup::NumberPages() {
  uint32_t pages = 0;
  for (ScriptStateNode* node = Head(); node; node = node->Next()) {
    if (node->kind == KIND_PAGE) node->page = ++pages;
  }
  return pages;
}

ScriptStateNode* ScriptStateGroup::FindPageBreak(uint32_t page) const {
  for (ScriptStateNode* node = Head(); node; node = node->Next()) {
    if (node->kind == KIND_PAGE && node->page == page) return node;
  }
  return nullptr;
}

ScriptStateNode* ScriptStateGroup::FindLabel(std::u16string_view label) const {
  for (ScriptStateNode* node = Head(); node; node = node->Next()) {
    // Only the first LAB node whose name matches is looked at. A later LAB node with the same name
    // is never reached, even when the first one throws.
    if (node->kind != KIND_LAB) continue;
    const char16_t* name = node->ParamText(0);
    if (name == nullptr || !EqualsNoCase(name, label)) continue;
    ScriptStateNode* before = node->Prev();
    if (before == nullptr || before->kind != KIND_PAGE) {
      throw ScriptError2::Format(static_cast<int32_t>(node->statement_line),
                                 u"ラベルの直前にページ区切りがありません。[%s] (.LAB at %s)", name,
                                 node->SourcePlace().c_str());
    }
    return before;
  }
  return nullptr;
}

ScriptStateNode* ScriptStateGroup::FindLabelOrRaise(std::u16string_view label, std::u16string_view from) const {
  // An empty label skips the search, so it always ends in the error.
  ScriptStateNode* target = label.empty() ? nullptr : FindLabel(label);
  if (target == nullptr) {
    const std::u16string source = from.empty() ? std::u16string() : u" (from " + std::u16string(from) + u")";
    throw ScriptError2::Format(0, u"ラベルが見つかりません。[%s]%s", std::u16string(label).c_str(), source.c_str());
  }
  return target;
}

void ScriptStateGroup::ReadReportingErrors(const char16_t* source, void (*read)(ScriptStateGroup& group)) {
  try {
    read(*this);
  } catch (const ScriptError& error) {
    error_line = error.line;
    error_code = error.code;
    RaiseScriptError(ScriptStage::kCompile, source, error.line, ScriptErrorText(error.code));
  } catch (const ScriptError2& error) {
    last_error = error;
    RaiseScriptError(ScriptStage::kCompile, source, error.line, error.message);
  }
}

int32_t ScriptStateGroup::LoadIVTable(const char* text, size_t length, const char16_t* file_name) {
  BeginText(text, length);
  // The lambda captures nothing, so it converts to the plain function pointer that
  // ReadReportingErrors takes.
  ReadReportingErrors(file_name, [](ScriptStateGroup& group) {
    ReadIVTables(group, group.jump_table, group.judge_table);
  });
  return 0;
}

ScriptStateNode* ScriptStateGroup::JumpIV(int32_t number) {
  CStringW label;
  std::u16string from;  // where in iv.txt a label that names nothing was written
  // A judge record that holds wins over the jump table's row for the same number.
  if (const IVJUDGETABLENODE* record = judge_table.FindHolding(number)) {
    label = record->label;
    from = FormatToString(u"iv.txt record #%d, line %d", number, record->label_line);
  } else if (const IVJUMPTABLENODE* row = jump_table.At(number)) {
    label = row->label;
    if (label.IsEmpty()) DebugPrint(u"iv.txt: jump table row %d is empty and no judge record %d holds\n", number, number);
    const int32_t index = number < 0 ? jump_table.count + number : number;  // -1 is the last row
    from = FormatToString(u"iv.txt row %d, line %d", index, index + 1);
  } else {
    DebugPrint(u"iv.txt: no jump table row %d and no judge record %d holds\n", number, number);
  }
  // A number outside the rows has no label, and so no target; the error shows the empty label, which
  // the debug output has named already.
  return FindLabelOrRaise(label.View(), label.IsEmpty() ? std::u16string_view() : std::u16string_view(from));
}

}  // namespace TextScript
