// The node kinds that the engine carries out itself: variables, jumps, random, conditional and
// table jumps, resets.
#include <string_view>

#include "lib/misc_util.h"
#include "textscript/interpreter.h"
#include "textscript/script_model.h"
#include "textscript/text_util.h"
#include "textscript/variables.h"

namespace TextScript {

namespace {

constexpr int kRandomJumpTargets = 3;

// The text of a parameter; empty when the node has none there.
std::u16string_view Param(const ScriptStateNode& node, int index) {
  const char16_t* text = node.ParamText(index);
  return text ? std::u16string_view(text) : std::u16string_view();
}

ScriptStateNode* JumpToLabel(const ScriptStateNode& node, std::u16string_view label) {
  return node.Group()->FindLabelOrRaise(label);
}

// PST: stores ("="), adds ("+") or subtracts ("-") a decimal number, wrapping modulo 2^32.
ScriptStateNode* SetVariable(ScriptStateNode& node) {
  if (g_bSceneReplay) return node.Next();
  std::u16string_view name = Param(node, 0);
  ScriptVariable* variable = g_LiveVariables.Find(kVariableInteger, name);
  if (variable == nullptr) variable = g_LiveVariables.Set(name, 0);
  std::u16string_view text = Param(node, 1);
  if (!StartsWithDigit(text)) throw ScriptError2(0, u"数値を指定してください。");
  uint32_t operand = ParseDecimal(text);
  uint32_t value = static_cast<uint32_t>(variable->value.number);
  switch (node.op) {
    case '=': value = operand; break;
    case '+': value += operand; break;
    case '-': value -= operand; break;
    default: break;
  }
  variable->value.number = static_cast<int32_t>(value);
  return node.Next();
}

// CLM: the whole run of CLM nodes that starts here is passed over.
ScriptStateNode* SkipColumnRun(ScriptStateNode& node) {
  ScriptStateNode* after = &node;
  while (after && after->kind == KIND_CLM) after = after->Next();
  return after;
}

// RJP: a run of exactly three RJP nodes jumps to the label of one of them, chosen at random.
ScriptStateNode* RandomJump(ScriptStateNode& node) {
  const ScriptStateNode* targets[kRandomJumpTargets] = {};
  int count = 0;
  for (const ScriptStateNode* in_run = &node; in_run && in_run->kind == KIND_RJP; in_run = in_run->Next()) {
    if (count < kRandomJumpTargets) targets[count] = in_run;
    ++count;
  }
  if (count != kRandomJumpTargets) throw ScriptError2(0, u"RJP: ジャンプ先を３つ指定してください。");
  return JumpToLabel(node, Param(*targets[SafeRand() % kRandomJumpTargets], 0));
}

// PJP: jumps when the signed comparison of the two operands holds.
ScriptStateNode* ConditionalJump(ScriptStateNode& node) {
  if (g_bSceneReplay) return node.Next();
  int32_t left = GetIntValue(Param(node, 0), 0);
  int32_t right = GetIntValue(Param(node, 1), 0);
  bool taken = (node.op == '<' && left < right) || (node.op == '=' && left == right) ||
               (node.op == '>' && left > right);
  return taken ? JumpToLabel(node, Param(node, 2)) : node.Next();
}

// The upper-cased first character of the node's first parameter; 0 when it is empty.
char16_t Initial(const ScriptStateNode& node) {
  std::u16string_view letter = Param(node, 0);
  return letter.empty() ? u'\0' : ToUpperAscii(letter[0]);
}

ScriptStateNode* ExecuteBaseKind(ScriptStateNode& node) {
  switch (node.kind) {
    case KIND_PST:
      return SetVariable(node);
    case KIND_CLM:
      return SkipColumnRun(node);
    case KIND_JMP:
      return JumpToLabel(node, Param(node, 0));
    case KIND_RJP:
      return RandomJump(node);
    case KIND_PJP:
      return ConditionalJump(node);
    case KIND_RSP:
      g_LiveVariables.Set(Param(node, 0), 0);
      return node.Next();
    case KIND_RST:
      g_LiveVariables.ResetByInitial(Initial(node));
      return node.Next();
    case KIND_RSX:
      g_LiveVariables.ResetOtherInitials(Initial(node));
      return node.Next();
    case KIND_IVG:
      return node.Group()->JumpIV(GetIntValue(Param(node, 0), 0));
    default:
      // LGR and DON only name something; every other kind is the host's or nobody's.
      return node.Next();
  }
}

}  // namespace

ScriptStateNode* ScriptStateNode::Execute() {
  try {
    return ExecuteBaseKind(*this);
  } catch (ScriptError& error) {
    error.line = static_cast<int32_t>(statement_line);
    throw;
  } catch (ScriptError2& error) {
    error.line = static_cast<int32_t>(statement_line);
    throw;
  }
}

}  // namespace TextScript
