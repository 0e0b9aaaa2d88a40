#include "textscript/compiler.h"

#include <array>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "lib/debug_print.h"
#include "lib/error.h"
#include "lib/utf16.h"
#include "textscript/lexer.h"
#include "textscript/script_model.h"
#include "textscript/variables.h"

namespace TextScript {

ScriptStateGroup* g_pCompilingGroup = nullptr;

namespace {

// What may stand at one place of a statement after its opening token.
enum class Operand : uint8_t {
  kEnd,      // the line end
  kWord,     // WORD: a parameter
  kText,     // TEXT: a parameter
  kCompare,  // "=", "<" or ">": the operator byte
  kAssign,   // "=", "+" or "-": the operator byte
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
    {SEL, KIND_SEL, {kWord, kText, kEnd}},
    {RMS, KIND_RMS, {kText, kEnd}},
    {CLM, KIND_CLM, {kText, kEnd}},
    {GRP, KIND_GRP, {kWord, kEnd}},
    {GRP, KIND_GRP, {kWord, kWord, kEnd}},
    {CHR, KIND_CHR, {kWord, kEnd}},
    {CHL, KIND_CHL, {kWord, kEnd}},
    {LGR, KIND_LGR, {kWord, kEnd}},
    {WAV, KIND_WAV, {kWord, kEnd}},
    {VOI, KIND_VOI, {kWord, kEnd}},
    {AT, KIND_VOI, {kWord, kEnd}},
    {S1A, KIND_S1A, {kWord, kEnd}},
    {S1B, KIND_S1B, {kWord, kEnd}},
    {S1M, KIND_S1M, {kEnd}},
    {S2A, KIND_S2A, {kWord, kEnd}},
    {S2B, KIND_S2B, {kWord, kEnd}},
    {S2M, KIND_S2M, {kEnd}},
    {FLS, KIND_FLS, {kWord, kEnd}},
    {JMP, KIND_JMP, {kWord, kEnd}},
    {RJP, KIND_RJP, {kWord, kEnd}},
    {PJP, KIND_PJP, {kWord, kCompare, kWord, kWord, kEnd}, 0b011},
    {PST, KIND_PST, {kWord, kAssign, kWord, kEnd}, 0b001},
    {RSP, KIND_RSP, {kWord, kEnd}, 0b001},
    {RST, KIND_RST, {kWord, kEnd}, 0, true},
    {RSX, KIND_RSX, {kWord, kEnd}, 0, true},
    {SFS, KIND_SFS, {kWord, kEnd}},
    {DGR, KIND_DGR, {kWord, kEnd}},
    {DON, KIND_DON, {kWord, kEnd}, 0b001},
    {DOF, KIND_DOF, {kEnd}},
    {TOF, KIND_TOF, {kEnd}},
    {IVG, KIND_IVG, {kWord, kEnd}},
    {SSL, KIND_SSL, {kWord, kEnd}},
    {END, KIND_END, {kWord, kEnd}},
    {END, KIND_END, {kEnd}},
    {END1, KIND_END1, {kWord, kEnd}},
    {END1, KIND_END1, {kEnd}},
    {END2, KIND_END2, {kWord, kEnd}},
    {END2, KIND_END2, {kEnd}},
    {SED, KIND_SED, {kEnd}},
    {LAB, KIND_LAB, {kWord, kEnd}},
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
    case kWord: return token == WORD;
    case kText: return token == TEXT;
    case kCompare: return token == '=' || token == '<' || token == '>';
    case kAssign: return token == '=' || token == '+' || token == '-';
    case kEnd: return token == NL;
  }
  return false;
}

// A line that belongs to a blank run starts with one of these.
bool OpensBlankLine(int32_t token) { return token == NL || token == SHARPLINE || token == SLASHLINE; }

[[noreturn]] void SyntaxError() { yyerror(u"syntax error"); }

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
  void Advance() { token_ = yylex(&value_, &group_); }

  // The longest run of blank lines, then its page break (made with the token after the run read).
  void ParseBlankRun() {
    while (OpensBlankLine(token_)) {
      if (token_ != NL) {
        Advance();
        if (token_ != NL) SyntaxError();
      }
      Advance();
    }
    std::unique_ptr<ScriptStateNode> page(group_.CreateNode());
    page->kind = KIND_PAGE;
    if (g_pageBreaks) g_pageBreaks->push_back(page.get());
    group_.AppendNode(page.release());
  }

  // One statement up to and including its line end, matched against the forms of its opener.
  void ParseStatement() {
    const StatementForm* candidates[2];
    const FormRun& run = FormsOpenedBy(token_);
    int candidate_count = 0;
    for (int i = 0; i < run.count && candidate_count < static_cast<int>(std::size(candidates)); ++i) {
      candidates[candidate_count++] = &kStatementForms[run.first + i];
    }
    if (candidate_count == 0) SyntaxError();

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
      candidate_count = kept;
      if (candidate_count == 0) SyntaxError();
      if (token_ == NL) matched = candidates[0];
      else if (token_ == WORD || token_ == TEXT) params[param_count++].swap(value_.text);
      else op = static_cast<uint8_t>(token_);
    }

    std::unique_ptr<ScriptStateNode> node(group_.CreateNode());
    node->kind = matched->kind;
    node->op = op;
    for (int i = 0; i < param_count; ++i) {
      node->AddParam(MakeExprNode(kExprWord, params[i]));
      if (matched->declared & (1u << i)) DeclareVariable(params[i], 0);
    }
    group_.AppendNode(node.release());
    if (matched->single_character && params[0].size() != 1) yyerror(u"変数名は１文字にして下さい");
    Advance();
  }

  ScriptStateGroup& group_;
  int32_t token_ = TOKEN_END;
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

int32_t yyparse(ScriptStateGroup* group) {
  Parser(*group).Run();
  return 0;
}

void yyerror(const char16_t* message) {
  const ScriptStateGroup* group = g_pCompilingGroup;
  TOVI_ASSERT(group != nullptr);
  const char16_t* name = group ? group->script_name.GetString() : u"";
  int32_t line = group ? group->Line() : 0;
  DebugPrint(u"%s(%d): %s\n", name, line, message);
  RaiseError(name, line, 0, u"%s", message);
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
