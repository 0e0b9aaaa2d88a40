/*
 * Holds the command-line handling the data tools share. Run prints the usage on -h or --help
 * appearing before any "--", and otherwise calls the tool's body. If the body throws UsageError,
 * Run turns it into one sentence plus the usage on standard error, with status kExitUsage. Fail
 * reports a file failure as one sentence with kExitFailed. Arguments splits the arguments once, in
 * order, into options with their values and operands. Its lookups search from the end, so the last
 * use of an option wins. ParseInteger checks text against a range and throws the sentence the
 * tools show.
 */
#include "common/command_line.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace ToolCommandLine {
namespace {

// Only these exact spellings count as help, so a word such as "--helpme" is not help.
bool IsHelp(const std::string& arg) { return arg == "-h" || arg == "--help"; }

// A dash followed by a digit is a negative number, and "-" alone is a single character, so neither
// is an option. For example, "-5" and "-" become operands, while "-z" is looked up as an option.
bool IsOption(const std::string& arg) {
  return arg.size() > 1 && arg[0] == '-' && !(arg[1] >= '0' && arg[1] <= '9');
}

std::string Quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

}  // namespace

// argv[0] is dropped. Help before "--" wins over everything else on the line, including errors, so
// "saf list --help" prints the usage and returns status 0.
int Run(const Tool& tool, int argc, char** argv, const std::function<int(const std::vector<std::string>&)>& body) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const auto options_end = std::find(args.begin(), args.end(), "--");
  if (std::any_of(args.begin(), options_end, IsHelp)) {
    std::fwrite(tool.usage.data(), 1, tool.usage.size(), stdout);
    return kExitOk;
  }
  // Only UsageError is caught here; any other exception leaves Run.
  try {
    return body(args);
  } catch (const UsageError& error) {
    // tool.name is a string_view, which need not end in a zero, so the precision prints exactly
    // its size.
    std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(tool.name.size()), tool.name.data(), error.sentence.c_str());
    std::fwrite(tool.usage.data(), 1, tool.usage.size(), stderr);
    return kExitUsage;
  }
}

int Fail(const Tool& tool, std::string_view sentence) {
  std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(tool.name.size()), tool.name.data(),
               static_cast<int>(sentence.size()), sentence.data());
  return kExitFailed;
}

// An empty list gives a default Command, whose empty name UnknownCommand reports as "no command
// given".
Command SplitCommand(const std::vector<std::string>& args) {
  if (args.empty()) return {};
  return {args[0], std::vector<std::string>(args.begin() + 1, args.end())};
}

void UnknownCommand(std::string_view command) {
  throw UsageError{command.empty() ? "no command given" : "unknown command " + Quoted(command)};
}

// strtoll skips leading whitespace, so any whitespace in the text is refused. The end pointer must
// reach the last character, which refuses "5x". errno catches values past the long long range.
// Values that fit in long long but not in int fail the range test before the cast. For example,
// "+7" parses to 7.
int ParseInteger(std::string_view what, std::string_view text, int min, int max) {
  const std::string digits(text);
  char* end = nullptr;
  errno = 0;
  const long long value = std::strtoll(digits.c_str(), &end, 10);
  const bool whole = !digits.empty() && end == digits.c_str() + digits.size() && errno == 0 &&
                     digits.find_first_of(" \t\n") == std::string::npos;
  if (!whole || value < min || value > max) {
    // A range of exactly two numbers reads "5 or 6"; any wider range is given as its span.
    const std::string range = max == min + 1 ? std::to_string(min) + " or " + std::to_string(max)
                                             : "a whole number from " + std::to_string(min) + " to " + std::to_string(max);
    throw UsageError{std::string(what) + " must be " + range + ", not " + Quoted(text)};
  }
  return static_cast<int>(value);
}

// An option that takes a value consumes the next argument whatever it looks like, so "--size -"
// takes "-" as its value.
Arguments::Arguments(const std::vector<std::string>& args, const std::vector<Option>& known) {
  bool options_ended = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (options_ended || !IsOption(arg)) {
      m_operands.push_back(arg);
      continue;
    }
    // "--" passes IsOption because it is a dash followed by a non-digit, so it is caught here and
    // dropped. Every later argument is an operand, a second "--" included.
    if (arg == "--") {
      options_ended = true;
      continue;
    }
    const auto option = std::find_if(known.begin(), known.end(), [&](const Option& o) { return o.name == arg; });
    if (option == known.end()) throw UsageError{"unknown option " + Quoted(arg)};
    if (!option->takes_value) {
      m_options.emplace_back(arg, "");
    } else if (i + 1 < args.size()) {
      m_options.emplace_back(arg, args[++i]);
    } else {
      throw UsageError{arg + " needs a value"};
    }
  }
}

bool Arguments::Has(std::string_view flag) const { return Value(flag) != nullptr; }

// Searching from the end returns whichever of the listed flags was used last, or an empty view
// when none was used.
std::string_view Arguments::LastOf(std::initializer_list<std::string_view> flags) const {
  const auto last = std::find_if(m_options.rbegin(), m_options.rend(), [&](const auto& o) {
    return std::find(flags.begin(), flags.end(), o.first) != flags.end();
  });
  return last == m_options.rend() ? std::string_view() : std::string_view(last->first);
}

const std::string* Arguments::Value(std::string_view option) const {
  const auto last = std::find_if(m_options.rbegin(), m_options.rend(), [&](const auto& o) { return o.first == option; });
  // Flags without a value store an empty string, so a non-null pointer alone tells Has that the
  // flag is present. The pointer lives as long as the Arguments object.
  return last == m_options.rend() ? nullptr : &last->second;
}

const std::string& Arguments::Required(std::string_view command, std::string_view option) const {
  const std::string* value = Value(option);
  if (!value) throw UsageError{std::string(command) + " needs " + std::string(option)};
  return *value;
}

// The fallback is returned as given, without being checked against min and max.
int Arguments::Integer(std::string_view option, int fallback, int min, int max) const {
  const std::string* value = Value(option);
  return value ? ParseInteger(option, *value, min, max) : fallback;
}

const std::vector<std::string>& Arguments::Operands(std::string_view command, std::string_view names, size_t count,
                                                    bool or_more) const {
  // With or_more, count is a minimum; otherwise it is the exact number. Either way, all operands
  // are returned.
  if (m_operands.size() < count || (!or_more && m_operands.size() > count)) {
    throw UsageError{(command.empty() ? std::string() : std::string(command) + " ") + "expects " + std::string(names)};
  }
  return m_operands;
}

}  // namespace ToolCommandLine
