// The command-line handling the data tools share: the usage on "-h" and "--help", unknown commands
// and options named, whole-number values checked against their range, and one-sentence messages.
// A wrong command line exits with 2 after the usage, failed work with 1, help with 0.
#pragma once

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ToolCommandLine {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;  // the work failed: a file could not be read or written
constexpr int kExitUsage = 2;   // the command line is wrong

// A wrong command line, said in one sentence; Run prints it before the usage.
struct UsageError {
  std::string sentence;
};

// What a tool is called and how it is used (the text printed for help and after a wrong command
// line, one "usage:" block ending in a line feed).
struct Tool {
  std::string_view name;
  std::string_view usage;
};

// Runs a tool over the arguments after the program name. "-h" or "--help" before any "--" prints
// the usage to standard output and gives kExitOk; otherwise `body` runs, and a UsageError it
// throws prints "NAME: sentence" and the usage to standard error and gives kExitUsage.
int Run(const Tool& tool, int argc, char** argv, const std::function<int(const std::vector<std::string>&)>& body);

// "NAME: sentence" on standard error; gives kExitFailed.
int Fail(const Tool& tool, std::string_view sentence);

// The first argument as a command, and the arguments after it.
struct Command {
  std::string name;  // "" when there are no arguments
  std::vector<std::string> args;
};
Command SplitCommand(const std::vector<std::string>& args);

// Throws the UsageError for a command the tool does not have ("" when none was given).
[[noreturn]] void UnknownCommand(std::string_view command);

// A whole number from `min` to `max`; otherwise a UsageError that names `what` and the range.
int ParseInteger(std::string_view what, std::string_view text, int min, int max);

// An option a command knows: a flag, or one that takes the next argument as its value.
struct Option {
  std::string_view name;
  bool takes_value = false;
};

// The arguments of one command, options and operands apart. An argument that starts with "-" is
// an option, unless it is "-" alone or a negative number; after "--" every argument is an operand.
class Arguments {
 public:
  // Throws a UsageError for an option the command does not know, or one without its value.
  Arguments(const std::vector<std::string>& args, const std::vector<Option>& known);

  bool Has(std::string_view flag) const;
  // Of flags that exclude each other, the one given last; "" when none is.
  std::string_view LastOf(std::initializer_list<std::string_view> flags) const;
  // The value of the option's last use; null when it is not given.
  const std::string* Value(std::string_view option) const;
  // The value of the option's last use, or a UsageError saying that `command` needs it.
  const std::string& Required(std::string_view command, std::string_view option) const;
  // The option's value as a whole number from `min` to `max`, or `fallback` when it is not given.
  int Integer(std::string_view option, int fallback, int min, int max) const;

  // The operands, which must be `count` in number (at least `count` with `or_more`); otherwise a
  // UsageError "COMMAND expects NAMES", the names as the usage gives them.
  const std::vector<std::string>& Operands(std::string_view command, std::string_view names, size_t count,
                                           bool or_more = false) const;

 private:
  std::vector<std::pair<std::string, std::string>> m_options;  // in the order given
  std::vector<std::string> m_operands;
};

}  // namespace ToolCommandLine
