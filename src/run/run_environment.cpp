/*
 * Reads the run's settings from the environment: the back end, bounded decimal numbers and the
 * output folder. A bad value is named on standard error and refused, and the caller ends the run.
 */
#include "run/run_environment.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <system_error>

std::optional<RunPlatform> ChosenPlatform() {
  const char* set = std::getenv("TOVI_PLATFORM");
  const std::string_view platform = set ? set : "";
  // An unset variable and an empty one both choose the desktop.
  if (platform.empty() || platform == "desktop") return RunPlatform::Desktop;
  if (platform == "headless") return RunPlatform::Headless;
  std::fprintf(stderr, "tovi: TOVI_PLATFORM must be desktop or headless, not \"%s\"\n", set);
  return std::nullopt;
}

bool ReadEnvironmentNumber(const char* name, uint32_t least, uint32_t* value) {
  const char* set = std::getenv(name);
  if (!set) return true;
  const std::string_view text(set);
  uint32_t number = 0;
  const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  // For an unsigned target from_chars takes no sign or space, so "-1" and " 5" fail; the end check
  // refuses trailing text such as "10ms", and values over 4294967295 fail as out of range.
  if (text.empty() || error != std::errc() || stop != text.data() + text.size() || number < least) {
    std::fprintf(stderr, "tovi: %s must be a number from %u to 4294967295, not \"%s\"\n", name, least, set);
    return false;
  }
  *value = number;
  return true;
}

std::filesystem::path OutputFolder() {
  const char* set = std::getenv("TOVI_OUTPUT");
  if (!set || !*set) return {};
  std::error_code error;
  std::filesystem::path output = std::filesystem::absolute(set, error);
  // A folder that cannot be made absolute is kept as given.
  return error ? std::filesystem::path(set) : output;
}
