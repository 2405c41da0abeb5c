#pragma once
// The page bridge's two scripts, injected at document start into the top
// frame of pages of the app's own origin only.
#include <string>

namespace tillro {

// The script world that alone holds the bridge's message channel.
inline constexpr const char* kBridgeWorld = "tillro-bridge";

// Runs in kBridgeWorld: forwards the page's calls with this run's `token`,
// which no script of the page can see, and hands events to the page.
std::string bridge_world_script(const std::string& token);

// Runs in the page's own world: defines the shell's page object
// (`window.__TILLRO_SHELL__` with invoke, listen and emit), which reaches the
// shell only through the bridge world of the same frame.
std::string page_script();

}  // namespace tillro
