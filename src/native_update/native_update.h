#pragma once
// The native update commands: `native_update_check`, `native_update_install`
// and `native_update_download`, with the `NativeUpdateStatus` record and the
// progress and restart events.
#include <atomic>
#include <functional>
#include <optional>
#include <string>

#include "framework/json.h"
#include "framework/result.h"
#include "native_update/updater.h"

namespace tillro {
class App;
struct Invocation;
}  // namespace tillro

namespace tillro::native_update {

inline constexpr const char* kProgressEvent = "native-update-progress";
inline constexpr const char* kRestartingEvent = "native-update-restarting";

// What the commands take from their surroundings.
struct Environment {
  std::optional<std::string> appimage;  // $APPIMAGE as set, possibly empty
  std::string current_version;
  std::function<Result<Updater>()> updater;
  std::function<void(const std::string& event, const Json& payload)> emit;
  std::function<void()> restart;  // in the program it does not come back
  std::atomic<bool>* installing = nullptr;  // held while an install runs
};

Result<Json> check(const Environment& env);
// Ok(null) once the restart has been asked for; the call is then never answered.
Result<Json> install(const Environment& env);
Json download(const std::string& current_version);

// The progress arithmetic: saturating sum, percent capped at 100.
struct Progress {
  std::uint64_t downloaded = 0;
  std::optional<std::uint64_t> total;
  void add(std::uint64_t chunk, std::optional<std::uint64_t> announced);
  std::uint8_t percent() const;
  Json payload() const;
};

// The commands as the dispatcher runs them.
Result<Json> check_command(App& app, const Invocation& inv);
Result<Json> install_command(App& app, const Invocation& inv);
Result<Json> download_command(App& app, const Invocation& inv);

// The environment of the running program.
Environment app_environment(App& app);

}  // namespace tillro::native_update
