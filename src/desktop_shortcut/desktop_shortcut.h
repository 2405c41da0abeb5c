#pragma once
// The desktop entry that puts the running AppImage into the user's
// application menu: `desktop_shortcut_status`, `desktop_shortcut_install` and
// the `DesktopShortcutStatus` record.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "framework/json.h"
#include "framework/result.h"

namespace tillro {
class App;
struct Invocation;
}  // namespace tillro

namespace tillro::desktop_shortcut {

struct Environment {
  std::optional<std::string> appimage;  // $APPIMAGE as set, possibly empty
  Result<std::string> home = err("not resolved");
  std::span<const std::uint8_t> icon;
};

// The 128-pixel PNG built into the program.
std::span<const std::uint8_t> icon_png();

// The Exec value for `path`: one double-quoted argument, escaped for the
// Exec rules and then for the key file's string rules.
std::string exec_value(const std::string& path);
// The twelve lines of the entry.
std::string entry_text(const std::string& appimage, const std::string& icon_path);

Result<Json> status(const Environment& env);
Json status_command(const Environment& env);  // never fails: an error becomes the message
Result<Json> install(const Environment& env);

Environment app_environment(App& app);
Result<Json> status_for(App& app, const Invocation& inv);
Result<Json> install_for(App& app, const Invocation& inv);

}  // namespace tillro::desktop_shortcut
