// The native update commands inside the running program.
#include <cstdlib>

#include "build_config.h"
#include "framework/app.h"
#include "native_update/native_update.h"

namespace tillro::native_update {

Environment app_environment(App& app) {
  static std::atomic<bool> installing{false};
  Environment env;
  if (const char* v = std::getenv("APPIMAGE")) env.appimage = v;
  env.current_version = app.config().package.version;
  env.updater = [&app]() {
    UpdaterOptions o;
    o.endpoints = app.config().updater.endpoints;
    o.pubkey = app.config().updater.pubkey;
    o.current_version = app.config().package.version;
    o.allow_loopback_http = std::string_view(build::kProfile) == "local";
    o.fetch = http_fetch(app.config().extra_ca_file, o.allow_loopback_http);
    return Updater::create(std::move(o));
  };
  env.emit = [&app](const std::string& event, const Json& payload) { app.emit(event, payload); };
  // On the main thread, after the restarting event queued just before it,
  // so clean-up runs where the rest of the application lives.
  env.restart = [&app]() { App::run_on_main([&app] { app.restart(); }); };
  env.installing = &installing;
  return env;
}

Result<Json> check_command(App& app, const Invocation&) { return check(app_environment(app)); }
Result<Json> install_command(App& app, const Invocation&) { return install(app_environment(app)); }
Result<Json> download_command(App& app, const Invocation&) { return download(app.config().package.version); }

}  // namespace tillro::native_update
