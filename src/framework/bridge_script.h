#pragma once
#include <string>

namespace tillro {

// The page side of the bridge, injected at document start into pages of the
// app's own origin only. `token` ties messages to pages that got this script.
std::string bridge_script(const std::string& token);

}  // namespace tillro
