#pragma once
#include <string>
#include <vector>

#include "framework/app.h"

namespace tillro {

// Empty states of the suite's two plug-ins, which register no commands on
// the desktop.
struct NativeInstaller {};
struct DocShare {};

// The application as the program builds it: plug-ins, the `tillro` scheme,
// the setup hook and the command dispatcher.
Builder make_builder();

// The setup hook: the shell's own state, the documents folder and the main
// window, in that order.
Status setup_app(App& app);

// Builds the context on its own thread with an 8 MiB stack, then runs the
// application until its window closes. Returns the process status.
int run(std::vector<std::string> argv);

}  // namespace tillro
