#include "textscript/variables.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "platform/system/text_codec.h"
#include "support/test_main.h"

namespace {

using namespace TextScript;

class Variables : public testing::Test {
 protected:
  // The program-wide state that the tests leave (compiled variables, tasks, lists) goes as at the
  // program's shutdown.
  void TearDown() override { TestSupport::ResetProgramState(); }

  // "NAME=value" for each variable, in table order.
  static std::vector<std::string> Contents(const VariableTable& table) {
    std::vector<std::string> items;
    table.ForEach([&](const ScriptVariable& variable) {
      std::string name = Platform::Utf16ToUtf8(variable.name.View());
      items.push_back(variable.type == kVariableInteger ? name + "=" + std::to_string(variable.value.number)
                                                        : name + "='" + variable.value.text + "'");
    });
    return items;
  }
};

// The hash covers the UTF-16 units as little-endian bytes up to the first zero byte, so an ASCII
// name hashes on its first letter; saved variable data depends on these values.
TEST_F(Variables, HashValues) {
  EXPECT_EQ(HashName(u"A"), 0x9F49F478u);
  EXPECT_EQ(HashName(u"A1"), 0x9F49F478u);
  EXPECT_EQ(HashName(u"abc"), 0x9F49F478u);
  EXPECT_EQ(HashName(u"B"), 0xB17E4AF0u);
  EXPECT_EQ(HashName(u"\u3042\u3044"), 0x48D157C6u);  // bytes 42 30 44 30
  EXPECT_EQ(HashName(u"\u3042\u3000"), 0xCCCCCC61u);  // stops at the zero low byte of U+3000
  EXPECT_EQ(HashName(u""), 0u);
}

TEST_F(Variables, SetFindAndCase) {
  ScriptVariable* a1 = g_LiveVariables.Set(u"A1", 5);
  EXPECT_EQ(g_LiveVariables.Set(u"a1", 6), a1);  // the same variable
  EXPECT_EQ(g_LiveVariables.Size(), 1u);
  EXPECT_EQ(a1->value.number, 6);
  EXPECT_EQ(std::u16string(a1->name.GetString()), u"A1");  // the name as first given

  ScriptVariable* a2 = g_LiveVariables.Set(u"A2", 7);  // same hash, told apart by name
  EXPECT_NE(a2, a1);
  EXPECT_EQ(a2->hash, a1->hash);
  EXPECT_EQ(g_LiveVariables.Find(kVariableInteger, u"a2"), a2);
  EXPECT_EQ(g_LiveVariables.Find(kVariableInteger, u"A3"), nullptr);
  EXPECT_EQ(g_LiveVariables.Find(kVariableText, u"A1"), nullptr);  // the type must match too
}

// Among variables of one name and type the first in table order is found, whatever the case of
// the name asked for; one of the other type is told apart; many names of one initial (one hash)
// are each found.
TEST_F(Variables, FindTakesTheFirstOfANameAndType) {
  ScriptVariable* first = g_LiveVariables.Set(u"Flag", 1);
  g_LiveVariables.Insert(new ScriptVariable(u"FLAG", 2));
  ScriptVariable* text = new ScriptVariable(u"flag", "t");
  g_LiveVariables.Insert(text);
  g_LiveVariables.Insert(new ScriptVariable(u"fLaG", "u"));
  EXPECT_EQ(g_LiveVariables.Find(kVariableInteger, u"fLAG"), first);
  EXPECT_EQ(g_LiveVariables.Find(kVariableText, u"FLAG"), text);
  EXPECT_EQ(g_LiveVariables.Set(u"flag", 7), first);

  for (int i = 0; i < 300; ++i) g_LiveVariables.Set(u"F" + std::u16string(i + 1, u'x'), i);
  for (int i = 0; i < 300; ++i) {
    const std::u16string name = u"f" + std::u16string(i + 1, u'X');
    const ScriptVariable* found = g_LiveVariables.Find(kVariableInteger, name);
    ASSERT_NE(found, nullptr) << i;
    EXPECT_EQ(found->value.number, i);
  }

  SnapshotVariables();  // the copy finds its own variables, in the same order
  EXPECT_EQ(g_PageSnapshot.Find(kVariableInteger, u"FLAG")->value.number, 7);
  EXPECT_NE(g_PageSnapshot.Find(kVariableInteger, u"FLAG"), first);
  EXPECT_STREQ(g_PageSnapshot.Find(kVariableText, u"flag")->value.text, "t");
  g_LiveVariables.Clear();
  EXPECT_EQ(g_LiveVariables.Find(kVariableInteger, u"FLAG"), nullptr);
  EXPECT_EQ(g_LiveVariables.Find(kVariableText, u"flag"), nullptr);
}

// Order: by hash, then by insertion among equal hashes.
TEST_F(Variables, TableOrder) {
  for (const char16_t* name : {u"B1", u"A2", u"B0", u"A1", u"\u3042"}) g_LiveVariables.Set(name, 1);
  EXPECT_EQ(Contents(g_LiveVariables), (std::vector<std::string>{"A2=1", "A1=1", "B1=1", "B0=1", "あ=1"}));
}

TEST_F(Variables, DeclareKeepsValuesAndSkipsNumbers) {
  EXPECT_EQ(DeclareVariable(u"FLAG", 0), 0);
  g_LiveVariables.Set(u"FLAG", 3);
  DeclareVariable(u"flag", 0);
  DeclareVariable(u"12", 0);
  DeclareVariable(u"9LIVES", 0);
  EXPECT_EQ(Contents(g_LiveVariables), (std::vector<std::string>{"FLAG=3"}));
}

TEST_F(Variables, IntValues) {
  g_LiveVariables.Set(u"X", -4);
  EXPECT_EQ(GetIntValue(u"12", 99), 12);
  EXPECT_EQ(GetIntValue(u"0", 99), 0);
  EXPECT_EQ(GetIntValue(u"x", 99), -4);
  EXPECT_EQ(GetIntValue(u"NEVER", 99), 99);
  EXPECT_EQ(GetIntValue(u"", 99), 99);
  // Decimal text wraps modulo 2^32 without signed overflow.
  EXPECT_EQ(GetIntValue(u"2147483648", 0), INT32_MIN);
  EXPECT_EQ(GetIntValue(u"4294967297", 0), 1);
  EXPECT_EQ(ParseDecimal(u"99999999999999999999"), 1661992959u);
  EXPECT_EQ(ParseDecimal(u""), 0u);
  EXPECT_EQ(ParseDecimal(u"007"), 7u);
}

TEST_F(Variables, ResetByInitialAndTheInverse) {
  for (const char16_t* name : {u"AB", u"AC", u"BA", u"ab2"}) g_LiveVariables.Set(name, 1);
  g_LiveVariables.Insert(new ScriptVariable(u"AT", "text"));
  g_LiveVariables.ResetByInitial(u'a');
  EXPECT_EQ(Contents(g_LiveVariables), (std::vector<std::string>{"AB=0", "AC=0", "ab2=0", "AT='text'", "BA=1"}));

  for (const char16_t* name : {u"AB", u"AC", u"BA", u"ab2"}) g_LiveVariables.Set(name, 1);
  g_LiveVariables.ResetOtherInitials(u'A');
  EXPECT_EQ(Contents(g_LiveVariables), (std::vector<std::string>{"AB=1", "AC=1", "ab2=1", "AT='text'", "BA=0"}));
}

TEST_F(Variables, SnapshotIsAnIndependentCopy) {
  g_LiveVariables.Set(u"B1", 1);
  g_LiveVariables.Set(u"A1", 2);
  g_LiveVariables.Set(u"A2", 3);
  g_LiveVariables.Insert(new ScriptVariable(u"S", "name"));
  g_PageSnapshot.Set(u"OLD", 9);  // replaced by the snapshot
  SnapshotVariables();
  EXPECT_EQ(Contents(g_PageSnapshot), Contents(g_LiveVariables));

  const ScriptVariable* live_text = g_LiveVariables.Find(kVariableText, u"S");
  const ScriptVariable* copy_text = g_PageSnapshot.Find(kVariableText, u"S");
  ASSERT_NE(copy_text, nullptr);
  EXPECT_NE(copy_text->value.text, live_text->value.text);  // duplicated, not shared

  g_LiveVariables.Set(u"A1", 100);
  g_LiveVariables.Set(u"NEW", 1);
  EXPECT_EQ(Contents(g_PageSnapshot), (std::vector<std::string>{"A1=2", "A2=3", "B1=1", "S='name'"}));

  g_LiveVariables.Clear();  // the snapshot keeps its own copies
  EXPECT_STREQ(copy_text->value.text, "name");
}

// A slot is restored by clearing the live table, setting the stored variables in their stored
// (table) order and taking the snapshot: the order comes back the same, so a second save writes
// the same data.
TEST_F(Variables, RestoringInStoredOrderKeepsTheOrder) {
  for (const char16_t* name : {u"C", u"B2", u"A", u"B1", u"b0", u"\u3042"}) g_LiveVariables.Set(name, 1);
  SnapshotVariables();
  std::vector<std::pair<std::u16string, int32_t>> stored;
  g_PageSnapshot.ForEach([&](const ScriptVariable& v) { stored.emplace_back(v.name.View(), v.value.number); });

  g_LiveVariables.Clear();
  for (const auto& [name, value] : stored) g_LiveVariables.Set(name, value);
  std::vector<std::string> before = Contents(g_PageSnapshot);
  SnapshotVariables();
  EXPECT_EQ(Contents(g_PageSnapshot), before);
  EXPECT_EQ(before, (std::vector<std::string>{"A=1", "B2=1", "B1=1", "b0=1", "C=1", "\u3042=1"}));
}

TEST_F(Variables, ClearThenSetMakesANewVariable) {
  g_LiveVariables.Set(u"A", 5);
  g_LiveVariables.Clear();
  EXPECT_EQ(g_LiveVariables.Size(), 0u);
  EXPECT_EQ(GetIntValue(u"A", -1), -1);
  ScriptVariable* again = g_LiveVariables.Set(u"A", 0);
  EXPECT_EQ(again->value.number, 0);
  EXPECT_EQ(g_LiveVariables.Size(), 1u);
}

}  // namespace
