#include "textscript/compiler.h"

#include <array>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "lib/error.h"
#include "lib/utf16.h"
#include "textscript/lexer.h"
#include "textscript/script_error.h"
#include "textscript/script_model.h"
#include "textscript/token_description.h"
#include "textscript/variables.h"

namespace TextScript {

ScriptStateGroup* g_pCompilingGroup = nullptr;

namespace {

// What may stand at one place of a statement after its opening token. The word operands differ only
// in what a syntax error says was expected.
enum class Operand : uint8_t {
  kEnd,       // the line end
  kName,      // WORD: a name (a picture, a sound, a scene...)
  kNumber,    // WORD: a number
  kLabel,     // WORD: a label
  kVariable,  // WORD: a variable's name
  kLetter,    // WORD: a variable's initial
  kValue,     // WORD: a number or a variable's name
  kText,      // TEXT: a parameter
  kCompare,   // "=", "<" or ">": the operator byte
  kAssign,    // "=", "+" or "-": the operator byte
};

constexpr int kMaxOperands = 4;
constexpr int kMaxParams = kMaxOperands + 1;  // a text statement's own text comes first

struct StatementForm {
  int32_t opener;                      // the first token of the line
  uint8_t kind;                        // the node made
  Operand operands[kMaxOperands + 1];  // what follows the opener, up to kEnd
  uint8_t declared = 0;                // bit i: parameter i names a variable to declare
  bool single_character = false;       // the parameter must be one character long
};

using enum Operand;

// Forms with the same opener stand next to each other.
const StatementForm kStatementForms[] = {
    {TEXT, KIND_MESSAGE, {kEnd}},
    {SEL, KIND_SEL, {kLabel, kText, kEnd}},
    {RMS, KIND_RMS, {kText, kEnd}},
    {CLM, KIND_CLM, {kText, kEnd}},
    {GRP, KIND_GRP, {kName, kEnd}},
    {GRP, KIND_GRP, {kName, kName, kEnd}},
    {CHR, KIND_CHR, {kName, kEnd}},
    {CHL, KIND_CHL, {kName, kEnd}},
    {LGR, KIND_LGR, {kName, kEnd}},
    {WAV, KIND_WAV, {kName, kEnd}},
    {VOI, KIND_VOI, {kName, kEnd}},
    {AT, KIND_VOI, {kName, kEnd}},
    {S1A, KIND_S1A, {kName, kEnd}},
    {S1B, KIND_S1B, {kName, kEnd}},
    {S1M, KIND_S1M, {kEnd}},
    {S2A, KIND_S2A, {kName, kEnd}},
    {S2B, KIND_S2B, {kName, kEnd}},
    {S2M, KIND_S2M, {kEnd}},
    {FLS, KIND_FLS, {kNumber, kEnd}},
    {JMP, KIND_JMP, {kLabel, kEnd}},
    {RJP, KIND_RJP, {kLabel, kEnd}},
    {PJP, KIND_PJP, {kValue, kCompare, kValue, kLabel, kEnd}, 0b011},
    {PST, KIND_PST, {kVariable, kAssign, kNumber, kEnd}, 0b001},
    {RSP, KIND_RSP, {kVariable, kEnd}, 0b001},
    {RST, KIND_RST, {kLetter, kEnd}, 0, true},
    {RSX, KIND_RSX, {kLetter, kEnd}, 0, true},
    {SFS, KIND_SFS, {kName, kEnd}},
    {DGR, KIND_DGR, {kName, kEnd}},
    {DON, KIND_DON, {kVariable, kEnd}, 0b001},
    {DOF, KIND_DOF, {kEnd}},
    {TOF, KIND_TOF, {kEnd}},
    {IVG, KIND_IVG, {kValue, kEnd}},
    {SSL, KIND_SSL, {kName, kEnd}},
    {END, KIND_END, {kName, kEnd}},
    {END, KIND_END, {kEnd}},
    {END1, KIND_END1, {kName, kEnd}},
    {END1, KIND_END1, {kEnd}},
    {END2, KIND_END2, {kName, kEnd}},
    {END2, KIND_END2, {kEnd}},
    {SED, KIND_SED, {kEnd}},
    {LAB, KIND_LAB, {kLabel, kEnd}},
};

// The forms that open with a token: a run of kStatementForms.
struct FormRun {
  uint8_t first = 0;
  uint8_t count = 0;
};

constexpr int32_t kLastOpener = S2M;  // no token above it opens a statement

// The forms of each opening token, found without searching the whole table.
const FormRun& FormsOpenedBy(int32_t token) {
  static const auto runs = [] {
    std::array<FormRun, kLastOpener + 1> table{};
    for (size_t i = std::size(kStatementForms); i-- > 0;) {
      FormRun& run = table[static_cast<size_t>(kStatementForms[i].opener)];
      run.first = static_cast<uint8_t>(i);
      ++run.count;
    }
    return table;
  }();
  static const FormRun kNone;
  return token >= 0 && token <= kLastOpener ? runs[static_cast<size_t>(token)] : kNone;
}

bool Accepts(Operand operand, int32_t token) {
  switch (operand) {
    case kName:
    case kNumber:
    case kLabel:
    case kVariable:
    case kLetter:
    case kValue: return token == WORD;
    case kText: return token == TEXT;
    case kCompare: return token == '=' || token == '<' || token == '>';
    case kAssign: return token == '=' || token == '+' || token == '-';
    case kEnd: return token == NL;
  }
  return false;
}

// What an operand is called where a syntax error says what was expected.
const char16_t* OperandName(Operand operand) {
  switch (operand) {
    case kEnd: return u"end of line";
    case kName: return u"a name";
    case kNumber: return u"a number";
    case kLabel: return u"a label";
    case kVariable: return u"a variable name";
    case kLetter: return u"a variable's initial";
    case kValue: return u"a number or a variable name";
    case kText: return u"a full-width text";
    case kCompare: return u"\"=\", \"<\" or \">\"";
    case kAssign: return u"\"=\", \"+\" or \"-\"";
  }
  return u"";
}

// What may open a line.
constexpr const char16_t* kStatementOpening = u"a command or a full-width text";

// A line that belongs to a blank run starts with one of these.
bool OpensBlankLine(int32_t token) { return token == NL || token == SHARPLINE || token == SLASHLINE; }

// "syntax error: expected <expected>, found <the token>" at the line given.
[[noreturn]] void SyntaxError(int32_t line, std::u16string_view expected, int32_t token, const TokenValue& value) {
  std::u16string message = u"syntax error: expected ";
  message += expected;
  message += u", found ";
  message += DescribeToken(token, value);
  yyerror(line, message.c_str());
}

// The page breaks that the parse of a freshly made group has made, in order, while Compile collects
// them (so it numbers them without walking every node); null otherwise.
std::vector<ScriptStateNode*>* g_pageBreaks = nullptr;

// Reads the token stream with one token of look-ahead and appends the nodes.
class Parser {
 public:
  explicit Parser(ScriptStateGroup& group) : group_(group) {}

  void Run() {
    Advance();
    while (token_ != TOKEN_END) {
      if (OpensBlankLine(token_)) ParseBlankRun();
      else ParseStatement();
    }
  }

 private:
  // The next token, and the line it starts on: the lexer crosses no line end before a token, and a
  // text token is followed by its line end pushed back, so the line before reading is the token's.
  void Advance() {
    token_line_ = group_.Line();
    token_ = yylex(&value_, &group_);
  }

  // The longest run of blank lines, then its page break (made with the token after the run read).
  void ParseBlankRun() {
    const int32_t first_line = token_line_;
    while (OpensBlankLine(token_)) {
      if (token_ != NL) {
        const int32_t line = token_line_;
        Advance();
        if (token_ != NL) SyntaxError(line, OperandName(kEnd), token_, value_);
      }
      Advance();
    }
    std::unique_ptr<ScriptStateNode> page(group_.CreateNode());
    page->kind = KIND_PAGE;
    page->statement_line = static_cast<uint32_t>(first_line);
    if (g_pageBreaks) g_pageBreaks->push_back(page.get());
    group_.AppendNode(page.release());
  }

  // What the candidates accept at this position, each name once, joined with " or ".
  static std::u16string Expected(const StatementForm* const* candidates, int count, int position) {
    std::u16string expected;
    for (int i = 0; i < count; ++i) {
      const std::u16string_view name = OperandName(candidates[i]->operands[position]);
      bool named = false;
      for (int j = 0; j < i; ++j) named = named || OperandName(candidates[j]->operands[position]) == name;
      if (named) continue;
      if (!expected.empty()) expected += u" or ";
      expected += name;
    }
    return expected;
  }

  // One statement up to and including its line end, matched against the forms of its opener. Its
  // node and its errors carry the line it starts on.
  void ParseStatement() {
    const int32_t line = token_line_;
    const StatementForm* candidates[2];
    const FormRun& run = FormsOpenedBy(token_);
    int candidate_count = 0;
    for (int i = 0; i < run.count && candidate_count < static_cast<int>(std::size(candidates)); ++i) {
      candidates[candidate_count++] = &kStatementForms[run.first + i];
    }
    if (candidate_count == 0) SyntaxError(line, kStatementOpening, token_, value_);

    // The texts are swapped out of the token value into strings kept from statement to statement:
    // nothing is copied, and every string keeps its storage for the next token that needs it.
    std::u16string* params = params_;
    int param_count = 0;
    uint8_t op = 0;
    if (token_ == TEXT) params[param_count++].swap(value_.text);

    const StatementForm* matched = nullptr;
    for (int position = 0; matched == nullptr; ++position) {
      Advance();
      int kept = 0;
      for (int i = 0; i < candidate_count; ++i) {
        if (Accepts(candidates[i]->operands[position], token_)) candidates[kept++] = candidates[i];
      }
      if (kept == 0) SyntaxError(line, Expected(candidates, candidate_count, position), token_, value_);
      candidate_count = kept;
      if (token_ == NL) matched = candidates[0];
      else if (token_ == WORD || token_ == TEXT) params[param_count++].swap(value_.text);
      else op = static_cast<uint8_t>(token_);
    }

    std::unique_ptr<ScriptStateNode> node(group_.CreateNode());
    node->kind = matched->kind;
    node->op = op;
    node->statement_line = static_cast<uint32_t>(line);
    for (int i = 0; i < param_count; ++i) {
      node->AddParam(MakeExprNode(kExprWord, params[i]));
      if (matched->declared & (1u << i)) DeclareVariable(params[i], 0);
    }
    group_.AppendNode(node.release());
    if (matched->single_character && params[0].size() != 1) yyerror(line, u"変数名は１文字にして下さい");
    Advance();
  }

  ScriptStateGroup& group_;
  int32_t token_ = TOKEN_END;
  int32_t token_line_ = 1;  // the line the look-ahead token starts on
  TokenValue value_;
  std::u16string params_[kMaxParams];  // the parameters of the statement being read
};

// Sets the compiling group for the time of a compile.
class CompilingScope {
 public:
  explicit CompilingScope(ScriptStateGroup* group) : previous_(g_pCompilingGroup) { g_pCompilingGroup = group; }
  ~CompilingScope() { g_pCompilingGroup = previous_; }
  CompilingScope(const CompilingScope&) = delete;
  CompilingScope& operator=(const CompilingScope&) = delete;

 private:
  ScriptStateGroup* previous_;
};

}  // namespace

std::vector<StateEntry> CompilerState() {
  return {StateVariable("TextScript::g_pCompilingGroup", g_pCompilingGroup, nullptr)};
}

int32_t yyparse(ScriptStateGroup* group) {
  Parser(*group).Run();
  return 0;
}

void yyerror(int32_t line, const char16_t* message) {
  const ScriptStateGroup* group = g_pCompilingGroup;
  TOVI_ASSERT(group != nullptr);
  RaiseScriptError(ScriptStage::kCompile, group ? group->script_name.GetString() : u"", line, message);
}

int32_t ScriptStateGroup::Compile(const char* text, size_t length, const char* name) {
  script_name = CStringW(AnsiToWideString(name ? name : ""));
  BeginText(text, length);
  CompilingScope compiling(this);
  // A group that holds no nodes yet gets exactly the page breaks of this parse.
  std::vector<ScriptStateNode*> page_breaks;
  const bool fresh = Head() == nullptr;
  struct Collecting {
    explicit Collecting(std::vector<ScriptStateNode*>* list) { g_pageBreaks = list; }
    ~Collecting() { g_pageBreaks = nullptr; }
  } collecting(fresh ? &page_breaks : nullptr);
  ReadReportingErrors(script_name.GetString(), [](ScriptStateGroup& group) { yyparse(&group); });

  std::unique_ptr<ScriptStateNode> end(CreateNode());
  end->kind = KIND_RETURN;
  AppendNode(end.release());
  if (fresh) {
    uint32_t pages = 0;
    for (ScriptStateNode* page : page_breaks) page->page = ++pages;
  } else {
    NumberPages();
  }
  return 0;
}

}  // namespace TextScript
