// The command-line handling the data tools share: whole numbers with their ranges, and options
// told apart from operands.
#include "common/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace ToolCommandLine;

// The sentence of the UsageError a call throws; empty when it throws none.
template <typename Call>
std::string UsageSentence(Call call) {
  // The call runs for its effect. A UsageError is caught and its sentence returned; any other
  // exception escapes and fails the test.
  try {
    call();
  } catch (const UsageError& error) {
    return error.sentence;
  }
  return "";
}

// Each case runs ParseInteger on its text and range. A null refusal means no throw and the stated
// value; otherwise the thrown sentence must match whole.
TEST(ToolCommandLine, IntegersInTheirRange) {
  struct Case {
    const char* text;
    int min, max;
    int value;            // when accepted
    const char* refusal;  // the sentence, or null when accepted
  };
  // The wording changes with the range: when max is min + 1 both numbers are listed. A leading
  // space, trailing letters, empty text and numbers too large for long long are all refused.
  const Case cases[] = {
      {"90", 1, 100, 90, nullptr},
      {"1", 1, 100, 1, nullptr},
      {"100", 1, 100, 100, nullptr},
      {"-40", -800, 800, -40, nullptr},
      {"+7", 1, 9, 7, nullptr},
      {"200", 1, 100, 0, "N must be a whole number from 1 to 100, not '200'"},
      {"0", 1, 100, 0, "N must be a whole number from 1 to 100, not '0'"},
      {"7", 5, 6, 0, "N must be 5 or 6, not '7'"},
      {"", 1, 100, 0, "N must be a whole number from 1 to 100, not ''"},
      {"ten", 1, 100, 0, "N must be a whole number from 1 to 100, not 'ten'"},
      {"5x", 1, 100, 0, "N must be a whole number from 1 to 100, not '5x'"},
      {" 5", 1, 100, 0, "N must be a whole number from 1 to 100, not ' 5'"},
      {"4294967297", 1, 100, 0, "N must be a whole number from 1 to 100, not '4294967297'"},
      {"99999999999999999999", 1, 100, 0, "N must be a whole number from 1 to 100, not '99999999999999999999'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    int value = 0;
    // value is written only when ParseInteger returns, so after a refusal it stays 0 and is not
    // checked.
    EXPECT_EQ(UsageSentence([&] { value = ParseInteger("N", c.text, c.min, c.max); }), c.refusal ? c.refusal : "");
    if (!c.refusal) {
      EXPECT_EQ(value, c.value);
    }
  }
}

TEST(ToolCommandLine, OptionsAndOperands) {
  // Entries given only a name take no value; "--size" takes the argument after it.
  const std::vector<Option> known = {{"--size", true}, {"--zlib"}, {"--lzss"}};
  // "-5" and "-" are operands, not options. Everything after "--" is an operand even when it looks
  // like an option.
  const Arguments arguments({"a", "--zlib", "-5", "--size", "1x2", "-", "--lzss", "--size", "3x4", "--", "--zlib", "-q"},
                            known);
  // A minimum of one with or_more lets all five operands through.
  EXPECT_EQ(arguments.Operands("cmd", "A...", 1, true), (std::vector<std::string>{"a", "-5", "-", "--zlib", "-q"}));
  EXPECT_EQ(*arguments.Value("--size"), "3x4");  // the last use wins
  EXPECT_EQ(arguments.LastOf({"--zlib", "--lzss"}), "--lzss");
  EXPECT_EQ(arguments.Value("--other"), nullptr);
  // An absent option gives the fallback, unchecked against the range.
  EXPECT_EQ(arguments.Integer("--other", 90, 1, 100), 90);

  struct Case {
    std::vector<std::string> args;
    const char* refusal;
  };
  const Case refused[] = {
      {{"a", "--frob"}, "unknown option '--frob'"},
      {{"-z"}, "unknown option '-z'"},
      {{"a", "--size"}, "--size needs a value"},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.refusal);
    // Each of these command lines is refused by the constructor itself.
    EXPECT_EQ(UsageSentence([&] { Arguments(c.args, known); }), c.refusal);
  }

  const Arguments two({"a", "b"}, {});
  EXPECT_EQ(UsageSentence([&] { two.Operands("list", "ARCHIVE", 1); }), "list expects ARCHIVE");
  // With an empty command, nothing comes before "expects".
  EXPECT_EQ(UsageSentence([&] { two.Operands("", "A B C", 3); }), "expects A B C");
  EXPECT_EQ(UsageSentence([&] { two.Operands("thumbs", "OUT IN...", 3, true); }), "thumbs expects OUT IN...");
  // With or_more, two operands meet a minimum of one and both come back.
  EXPECT_EQ(two.Operands("thumbs", "OUT IN...", 1, true).size(), 2u);
  EXPECT_EQ(UsageSentence([&] { two.Required("thumbs", "--size"); }), "thumbs needs --size");
}

}  // namespace
