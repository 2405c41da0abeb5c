#pragma once
// Semantic versions and their precedence: numeric core, then pre-release
// identifiers (a release ranks above its pre-releases); build metadata is
// ignored when comparing.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "framework/result.h"

namespace tillro::native_update {

struct Version {
  std::uint64_t major = 0, minor = 0, patch = 0;
  std::vector<std::string> pre;  // pre-release identifiers, in order
  std::string build;
};

Result<Version> parse_version(std::string_view text);
// <0, 0 or >0 as a ranks below, equal to or above b.
int compare(const Version& a, const Version& b);

}  // namespace tillro::native_update
