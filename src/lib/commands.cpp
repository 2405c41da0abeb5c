// The shell's commands, by name. Each area's commands join this table.
#include "assets/asset_commands.h"
#include "assets/asset_store.h"
#include "lib/args.h"
#include "lib/dispatcher.h"

namespace tillro {
namespace {

// The asset store lives in managed state from the setup hook on, before any
// page can call.
assets::AssetStore& store(App& app) { return *app.state().try_get<assets::AssetStore>(); }

Result<Json> asset_apply(App& app, const Invocation&) { return assets::asset_apply(store(app)); }
Result<Json> asset_ready(App& app, const Invocation&) { return assets::asset_ready(store(app)); }
Result<Json> asset_status(App& app, const Invocation&) { return assets::asset_status(store(app)); }
Result<Json> restart_app(App& app, const Invocation&) { app.restart(); }

const Command kCommands[] = {
    {"asset_apply", Runs::MainThread, asset_apply},
    {"asset_ready", Runs::MainThread, asset_ready},
    {"restart_app", Runs::MainThread, restart_app, false},
    {"asset_status", Runs::MainThread, asset_status},
};

}  // namespace

std::span<const Command> command_table() { return kCommands; }

}  // namespace tillro
