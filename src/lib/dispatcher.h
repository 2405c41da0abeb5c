#pragma once
// The shell's command table: exact names, arguments extracted in order, each
// command run at once on the main thread or as a task off it.
#include <functional>
#include <span>
#include <string_view>

#include "framework/app.h"

namespace tillro {

enum class Runs { MainThread, Task };

struct Command {
  std::string_view name;
  Runs runs;
  // Extracts its arguments, runs, and returns the value or the error text.
  std::function<Result<Json>(App&, const Invocation&)> run;
  // Commands that restart the application never answer.
  bool answers = true;
};

// The table of this build.
std::span<const Command> command_table();

// Hands one call to its command; false when no command has that name.
bool dispatch(App& app, Invocation& inv);
bool dispatch_in(std::span<const Command> table, App& app, Invocation& inv);

}  // namespace tillro
