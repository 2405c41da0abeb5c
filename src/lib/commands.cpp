// The shell's commands, by name. Each area's commands join this table.
#include "lib/args.h"
#include "lib/dispatcher.h"

namespace tillro {
namespace {

Result<Json> restart_app(App& app, const Invocation&) { app.restart(); }

const Command kCommands[] = {
    {"restart_app", Runs::MainThread, restart_app, false},
};

}  // namespace

std::span<const Command> command_table() { return kCommands; }

}  // namespace tillro
