// Names for the cases of parameterised tests: gtest takes only letters, digits and "_" in a name,
// and numbers the cases "/0", "/1" when it is given no names.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace TestSupport {

// A test name from a case's label: ASCII letters and digits kept, every other byte "_".
inline std::string SanitizedName(std::string_view label) {
  std::string name;
  for (char c : label) {
    const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    name += keep ? c : '_';
  }
  return name.empty() ? "_" : name;
}

// The name generator for INSTANTIATE_TEST_SUITE_P whose parameter labels itself in a field: by
// default `name`, or another, as in NameFrom<&Case::what>().
template <auto Field = nullptr>
struct NameFrom {
  template <typename Param>
  std::string operator()(const testing::TestParamInfo<Param>& info) const {
    if constexpr (Field == nullptr) {
      return SanitizedName(info.param.name);
    } else {
      return SanitizedName(info.param.*Field);
    }
  }
};

}  // namespace TestSupport
