// The shell's commands, by name. Each area's commands join this table.
#include "assets/asset_commands.h"
#include "assets/asset_store.h"
#include "assets/update_check.h"
#include "documents/document_commands.h"
#include "lib/args.h"
#include "desktop_shortcut/desktop_shortcut.h"
#include "lib/dispatcher.h"
#include "native_update/native_update.h"

namespace tillro {
namespace {

// The asset store lives in managed state from the setup hook on, before any
// page can call.
assets::AssetStore& store(App& app) { return *app.state().try_get<assets::AssetStore>(); }

Result<Json> asset_apply(App& app, const Invocation&) { return assets::asset_apply(store(app)); }
Result<Json> asset_ready(App& app, const Invocation&) { return assets::asset_ready(store(app)); }
Result<Json> asset_status(App& app, const Invocation&) { return assets::asset_status(store(app)); }
Result<Json> restart_app(App& app, const Invocation&) { app.restart(); }

// The feed's host, key and CA come from the build profile unless a test has
// put its own source into managed state.
Result<Json> asset_check(App& app, const Invocation& inv) {
  auto force = args::optional_bool(inv.args, inv.cmd, "force");
  if (!force) return err(force.error());
  auto source = app.state().try_get<assets::UpdateSource>();
  auto deps = assets::default_check_deps(source ? *source : assets::UpdateSource::from_build());
  return assets::asset_check(store(app), force->value_or(false), deps);
}

const Command kCommands[] = {
    {"asset_check", Runs::Task, asset_check},
    {"asset_apply", Runs::MainThread, asset_apply},
    {"asset_ready", Runs::MainThread, asset_ready},
    {"restart_app", Runs::MainThread, restart_app, false},
    {"asset_status", Runs::MainThread, asset_status},
    {"save_document", Runs::Task, documents::save_document_command},
    {"print_document", Runs::Task, documents::print_document_command},
    {"download_document", Runs::Task, documents::download_document_command},
    {"native_update_check", Runs::Task, native_update::check_command},
    {"native_update_install", Runs::Task, native_update::install_command, false},
    {"native_update_download", Runs::Task, native_update::download_command},
    {"desktop_shortcut_status", Runs::MainThread, desktop_shortcut::status_for},
    {"desktop_shortcut_install", Runs::MainThread, desktop_shortcut::install_for},
};

}  // namespace

std::span<const Command> command_table() { return kCommands; }

}  // namespace tillro
