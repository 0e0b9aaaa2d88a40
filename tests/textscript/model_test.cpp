/*
 * Checks the script model: a group holds its nodes as a list with page numbering, label lookup and
 * parameters. Host-derived nodes come from an overridden CreateNode. Nodes, parameter cells and
 * expression trees return to their pools when deleted, and expression texts of every length keep
 * their own copy. The file and picture histories are checked too. A counter of live derived nodes
 * shows which nodes a group's deletion reaches.
 */
#include "textscript/script_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "textscript/file_history.h"
#include "support/test_main.h"

namespace {

using namespace TextScript;

// Raised by each AppNode constructor and lowered by its destructor, so it counts derived nodes
// still alive; tests reset it before use.
int g_app_nodes_alive = 0;

// A host's node and group, as the game derives them.
class AppNode : public ScriptStateNode {
 public:
  explicit AppNode(uint32_t line) : ScriptStateNode(line) { ++g_app_nodes_alive; }
  ~AppNode() override { --g_app_nodes_alive; }
};

class AppGroup : public ScriptStateGroup {
 public:
  // The node takes the reader's current line, which the line test checks past 65535.
  ScriptStateNode* CreateNode() override { return new AppNode(static_cast<uint32_t>(Line())); }
};

// Appends a node of the kind with one word parameter per text given.
ScriptStateNode* Add(ScriptStateGroup& group, uint8_t kind, std::vector<std::u16string> params = {},
                     uint32_t line = 0) {
  ScriptStateNode* node = group.CreateNode();
  node->kind = kind;
  // A line of 0 keeps the line the node got when it was created; otherwise both line fields are
  // set to the one given.
  if (line) node->line = node->statement_line = line;
  for (const std::u16string& text : params) node->AddParam(MakeExprNode(kExprWord, text));
  group.AppendNode(node);
  return node;
}

TEST(ScriptModel, PagesAreNumberedInListOrder) {
  ScriptStateGroup group;
  Add(group, KIND_PAGE);
  Add(group, KIND_MESSAGE, {u"a"});
  ScriptStateNode* second = Add(group, KIND_PAGE);
  Add(group, KIND_MESSAGE, {u"b"});
  ScriptStateNode* third = Add(group, KIND_PAGE);
  Add(group, KIND_RETURN);
  // NumberPages counts the page breaks and numbers them from 1 in list order; other nodes keep
  // page 0, and FindPageBreak gives null for 0 or for a number past the last page.
  EXPECT_EQ(group.NumberPages(), 3u);
  EXPECT_EQ(group.Head()->page, 1u);
  EXPECT_EQ(second->page, 2u);
  EXPECT_EQ(third->page, 3u);
  EXPECT_EQ(group.Head()->Next()->page, 0u);
  EXPECT_EQ(group.FindPageBreak(2), second);
  EXPECT_EQ(group.FindPageBreak(4), nullptr);
  EXPECT_EQ(group.FindPageBreak(0), nullptr);
}

TEST(ScriptModel, FindLabel) {
  ScriptStateGroup group;
  group.script_name = u"story.txt";
  Add(group, KIND_MESSAGE, {u"x"});
  ScriptStateNode* first_page = Add(group, KIND_PAGE);
  Add(group, KIND_LAB, {u"START"});
  ScriptStateNode* second_page = Add(group, KIND_PAGE);
  Add(group, KIND_LAB, {u"START"});  // a second label of the same name: the first wins
  Add(group, KIND_MESSAGE, {u"y"});
  Add(group, KIND_LAB, {u"LOOSE"}, 70000);

  // FindLabel matches names whatever their case and gives the page break just before the first
  // matching label. A label with no page break right before it throws, and the message names the
  // label and the place of its .LAB.
  EXPECT_EQ(group.FindLabel(u"start"), first_page);
  EXPECT_EQ(group.FindLabel(u"StArT"), first_page);
  EXPECT_NE(group.FindLabel(u"START"), second_page);
  EXPECT_EQ(group.FindLabel(u"MISSING"), nullptr);
  try {
    group.FindLabel(u"loose");
    FAIL() << "no error";
  } catch (const ScriptError2& error) {
    EXPECT_EQ(error.line, 70000);
    EXPECT_EQ(std::u16string(error.message), u"ラベルの直前にページ区切りがありません。[LOOSE] (.LAB at story.txt(70000))");
  }
}

TEST(ScriptModel, LabelAsTheFirstNodeHasNoPageBreak) {
  ScriptStateGroup group;
  // A label at the head of the list has no node before it, so it fails like a label after a
  // message.
  Add(group, KIND_LAB, {u"TOP"}, 2);
  EXPECT_THROW(group.FindLabel(u"TOP"), ScriptError2);
}

TEST(ScriptModel, ParametersInOrder) {
  ScriptStateGroup group;
  ScriptStateNode* node = Add(group, KIND_PJP, {u"A", u"B", u"LABEL"});
  EXPECT_EQ(std::u16string(node->ParamText(0)), u"A");
  EXPECT_EQ(std::u16string(node->ParamText(2)), u"LABEL");
  // Indexes past the last parameter or below zero give null, and so does any index after
  // FreeParams.
  EXPECT_EQ(node->ParamText(3), nullptr);
  EXPECT_EQ(node->ParamText(-1), nullptr);
  node->FreeParams();
  EXPECT_EQ(node->params, nullptr);
  EXPECT_EQ(node->ParamText(0), nullptr);
}

// A derived group makes derived nodes carrying the reader's line; 32 bits hold lines past 65535.
TEST(ScriptModel, CreateNodeRecordsTheReadersLine) {
  g_app_nodes_alive = 0;
  std::string text(70000, '\n');
  AppGroup group;
  group.BeginText(text.data(), text.size());
  // GetChar gives 0 at the end of the text, so the loop reads every byte.
  while (group.GetChar() != 0) {
  }
  ScriptStateNode* node = group.CreateNode();
  EXPECT_EQ(node->line, 70001u);
  // A created node belongs to no group until it is appended.
  EXPECT_EQ(node->Group(), nullptr);
  group.AppendNode(node);
  EXPECT_EQ(node->Group(), &group);
  EXPECT_EQ(g_app_nodes_alive, 1);
}

TEST(ScriptModel, DeletingFreesNodesCellsAndExpressions) {
  g_app_nodes_alive = 0;
  // The pools are shared by every test, so chunk counts are compared with the counts before this
  // test rather than with fixed numbers.
  size_t expr_chunks = ExprNode::Pool().ChunkCount();
  size_t cell_chunks = ParamCell::Pool().ChunkCount();
  auto* group = new AppGroup;
  // More parameters than one chunk holds, so that the pools grow.
  for (int i = 0; i < 1500; ++i) Add(*group, KIND_PJP, {u"A", u"B", u"C"});
  EXPECT_GT(ExprNode::Pool().ChunkCount(), expr_chunks);
  EXPECT_GT(ParamCell::Pool().ChunkCount(), cell_chunks);
  EXPECT_EQ(g_app_nodes_alive, 1500);

  // A node deleted alone leaves the group.
  delete group->Head();
  EXPECT_EQ(group->count, 1499);

  // Deleting the group deletes the remaining nodes with their parameters, so the live count is 0
  // and both pools shrink back to their earlier chunk counts.
  delete group;
  EXPECT_EQ(g_app_nodes_alive, 0);
  EXPECT_EQ(ExprNode::Pool().ChunkCount(), expr_chunks);
  EXPECT_EQ(ParamCell::Pool().ChunkCount(), cell_chunks);
}

// Short texts are kept in the node and long ones apart; either way the node gives back its copy.
TEST(ScriptModel, ExpressionTextsOfEveryLength) {
  for (size_t length = 0; length <= 3 * ExprText::kInlineUnits; ++length) {
    std::u16string expected;
    // Units alternate between ASCII and non-ASCII values, and lengths run from 0 to three times
    // the inline size, so both storages and the boundary between them are covered.
    for (size_t i = 0; i < length; ++i) expected += static_cast<char16_t>((i % 2 ? u'\u3042' : u'A') + i);
    std::u16string text = expected;
    ExprNode* node = MakeExprNode(kExprWord, text);
    text.assign(text.size(), u'x');  // the node holds a copy
    EXPECT_EQ(std::u16string(node->text.GetString()), expected) << length;
    delete node;
  }
}

TEST(ScriptModel, ExpressionTreesAreFreedWhole) {
  size_t chunks = ExprNode::Pool().ChunkCount();
  std::vector<ExprNode*> roots;
  for (int i = 0; i < 1000; ++i) {
    // MakeExprNode with operands sets each operand's parent to the new node; c and d are chained
    // through next.
    ExprNode* tree = MakeExprNode(2, u"+", MakeExprNode(kExprWord, u"a"), MakeExprNode(kExprWord, u"b"));
    tree->next = MakeExprNode(kExprWord, u"c");
    tree->next->next = MakeExprNode(kExprWord, u"d");
    EXPECT_EQ(tree->left->parent, tree);
    roots.push_back(tree);
  }
  EXPECT_GT(ExprNode::Pool().ChunkCount(), chunks);
  // Deleting each root frees its operands and its next chain as well, since the chunk count must
  // return to where it began.
  for (ExprNode* tree : roots) delete tree;
  EXPECT_EQ(ExprNode::Pool().ChunkCount(), chunks);
}

TEST(FileHistory, NamesAreKeptOnce) {
  FILEHISTGROUP history;
  // Add gives 0 for a new name and 1 for one already kept; names compare whatever their case, so
  // _START is not added a second time.
  EXPECT_EQ(history.Add(u"_start"), 0);
  EXPECT_EQ(history.Add(u"_START"), 1);
  EXPECT_EQ(history.count, 1);
  EXPECT_TRUE(history.Find(u"_Start"));
  EXPECT_FALSE(history.Find(u"other"));
}

TEST(FileHistory, ShownPicturesByBaseName) {
  // BaseName drops the directory, with either separator, and the extension.
  EXPECT_EQ(std::u16string(BaseName(u"C:\\data\\cg\\BG01.png").GetString()), u"BG01");
  EXPECT_EQ(std::u16string(BaseName(u"cg/ev02.hbm").GetString()), u"ev02");
  // Shown pictures are kept by base name whatever the case, so a second path to the same name
  // gives 1 and leaves the count at 1.
  EXPECT_EQ(RecordShownFile(u"cg\\ZZ_TEST.png"), 0);
  EXPECT_EQ(RecordShownFile(u"other/zz_test.bmp"), 1);
  EXPECT_EQ(g_PictureHistory.count, 1);
  EXPECT_TRUE(g_PictureHistory.Find(u"ZZ_TEST"));
  // The picture history is program-wide, so it is reset here rather than left for the next test.
  TestSupport::ResetProgramState();
}

}  // namespace
