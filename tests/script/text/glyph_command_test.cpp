#include "script/text/glyph_command.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using TextScript::GlyphCommand;
using TextScript::PlayerNames;
using TextScript::TextToGlyphCommands;

// Two names held for a test, handed out as the converter's view of them.
struct HeldNames {
  HeldNames(std::u16string_view first_name, std::u16string_view second_name) {
    std::copy(first_name.begin(), first_name.end(), first);
    std::copy(second_name.begin(), second_name.end(), second);
  }
  PlayerNames View() const { return {first, second}; }

  char16_t first[TextScript::kPlayerNameLength] = {};
  char16_t second[TextScript::kPlayerNameLength] = {};
};

// The kind-1 units up to the end entry, which must lie inside `size` commands.
std::u16string Units(const GlyphCommand* commands, size_t size) {
  std::u16string units;
  for (size_t i = 0; i < size; ++i) {
    if (commands[i].kind == GlyphCommand::kEnd) return units;
    EXPECT_EQ(commands[i].kind, GlyphCommand::kChar);
    units += static_cast<char16_t>(commands[i].value);
  }
  ADD_FAILURE() << "no end entry inside the array";
  return units;
}

struct ConversionCase {
  const char* label;
  std::u16string text;
  size_t capacity;
  std::u16string expected;
};

TEST(TextToGlyphCommands, ExpandsNamesAndCutsToTheArray) {
  const HeldNames held(u"山田", u"A#1");
  const PlayerNames names = held.View();
  const std::vector<ConversionCase> cases = {
      {"first name then two characters", u"#1ab", 16, u"山田ab"},
      {"second name, its own #1 kept literal", u"x#2y", 16, u"xA#1y"},
      {"#3 and a lone # at the end", u"#3#", 16, u"#3#"},
      {"## before a macro", u"##1", 16, u"#山田"},
      {"empty text", u"", 16, u""},
      {"cut to leave the end entry", u"abcdef", 4, u"abc"},
      {"a capacity of one holds only the end", u"abc", 1, u""},
      {"a name cut by the capacity", u"#1#1", 4, u"山田山"},
      {"a surrogate pair is two units", u"\U00020B9F", 8, u"\U00020B9F"},
  };
  for (const ConversionCase& c : cases) {
    std::vector<GlyphCommand> commands(c.capacity);
    GlyphCommand* end = TextToGlyphCommands(commands.data(), c.capacity, c.text.c_str(), &names);
    EXPECT_EQ(Units(commands.data(), c.capacity), c.expected) << c.label;
    EXPECT_EQ(end - commands.data(), static_cast<ptrdiff_t>(c.expected.size() + 1)) << c.label;
  }
}

TEST(TextToGlyphCommands, TextWithoutNamesIsTakenAsItIs) {
  // Expanded text (a message's buffer, a backlog entry) is drawn without the names: a name holding
  // "#1" stays literal.
  std::vector<GlyphCommand> commands(8);
  TextToGlyphCommands(commands.data(), commands.size(), u"#2と#1", nullptr);
  EXPECT_EQ(Units(commands.data(), commands.size()), u"#2と#1");
  const PlayerNames missing;  // null names are empty
  TextToGlyphCommands(commands.data(), commands.size(), u"a#1b", &missing);
  EXPECT_EQ(Units(commands.data(), commands.size()), u"ab");
}

TEST(TextToGlyphCommands, MalformedInput) {
  // Runs under the sanitizers: every case must stay inside its exactly sized array.
  HeldNames held(u"", u"");
  std::fill(std::begin(held.first), std::end(held.first), u'x');
  std::fill(std::begin(held.second), std::end(held.second), u'y');
  const PlayerNames unterminated = held.View();

  // A text far longer than a message's array keeps 1023 characters and the end entry.
  const std::u16string long_text(5000, u'あ');
  TextScript::GlyphCommandArray array = TextScript::MakeGlyphCommandArray();
  GlyphCommand* end = TextToGlyphCommands(array.get(), TextScript::kGlyphCommandCount, long_text.c_str(), nullptr);
  EXPECT_EQ(end, array.get() + TextScript::kGlyphCommandCount);
  EXPECT_EQ(Units(array.get(), TextScript::kGlyphCommandCount), long_text.substr(0, 1023));

  // Names without a terminator end at their 64th unit.
  std::vector<GlyphCommand> commands(200);
  TextToGlyphCommands(commands.data(), commands.size(), u"#1#2", &unterminated);
  EXPECT_EQ(Units(commands.data(), commands.size()), std::u16string(64, u'x') + std::u16string(64, u'y'));

  // Many names against the whole array.
  std::u16string macros;
  for (int i = 0; i < 600; ++i) macros += u"#1";
  end = TextToGlyphCommands(array.get(), TextScript::kGlyphCommandCount, macros.c_str(), &unterminated);
  EXPECT_EQ(Units(array.get(), TextScript::kGlyphCommandCount), std::u16string(1023, u'x'));
  EXPECT_EQ(end, array.get() + TextScript::kGlyphCommandCount);

  // Lone surrogates pass through as units; no text and no room write nothing past the array.
  std::vector<GlyphCommand> small(4);
  TextToGlyphCommands(small.data(), small.size(), u"\xD800\xDC00\xDBFF", nullptr);
  EXPECT_EQ(Units(small.data(), small.size()), std::u16string(u"\xD800\xDC00\xDBFF"));
  EXPECT_EQ(TextToGlyphCommands(small.data(), 1, nullptr, nullptr), small.data() + 1);
  EXPECT_EQ(small[0].kind, GlyphCommand::kEnd);
  EXPECT_EQ(TextToGlyphCommands(small.data(), 0, u"abc", nullptr), small.data());
}

TEST(GlyphCommand, OwnsTheStringOfKindSeven) {
  // The sanitizer's leak check sees a string that is not freed with its command or on replacement.
  TextScript::GlyphCommandArray array = TextScript::MakeGlyphCommandArray();
  for (size_t i = 0; i < TextScript::kGlyphCommandCount; ++i) {
    EXPECT_EQ(array[i].kind, GlyphCommand::kEnd);
    EXPECT_EQ(array[i].value, 0u);
  }
  array[0].SetString(u"声");
  array[1].SetString(u"voice");
  EXPECT_EQ(std::u16string(array[0].GetString()), u"声");
  array[1].Reset(GlyphCommand::kChar, u'a');
  EXPECT_EQ(array[1].GetString(), nullptr);
  // Converting text over a command that held a string frees it too.
  TextToGlyphCommands(array.get(), 2, u"b", nullptr);
  EXPECT_EQ(array[0].kind, GlyphCommand::kChar);
}

}  // namespace
