#pragma once
// Argument extraction for shell commands: keys are camelCase, an optional
// argument may be missing or null, extra keys are ignored. Errors use the
// exact texts the page relies on.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "framework/json.h"
#include "framework/result.h"

namespace tillro::args {

Result<std::string> required_string(const Json& args, const std::string& cmd, const std::string& key);
Result<std::optional<std::string>> optional_string(const Json& args, const std::string& cmd, const std::string& key);
Result<std::optional<bool>> optional_bool(const Json& args, const std::string& cmd, const std::string& key);
Result<std::uint32_t> required_u32(const Json& args, const std::string& cmd, const std::string& key);
Result<std::vector<std::uint8_t>> required_bytes(const Json& args, const std::string& cmd, const std::string& key);

}  // namespace tillro::args
