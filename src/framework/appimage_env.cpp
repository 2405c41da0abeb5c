/*
 * Gives programs started for the user the host's environment again, and sandboxes web pages when
 * this program runs from its image. The launch context is filled from what host_variables reads,
 * one set or unset per variable. The sandbox step shares no state with that and looks only at
 * APPDIR and the path of the running program.
 */
#include "framework/appimage_env.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "framework/log.h"

namespace tillro::appimage {
namespace {

constexpr const char* kListVariable = "TILLRO_HOST_VARS";
constexpr const char* kPrefix = "TILLRO_HOST_";

}  // namespace

std::vector<HostVariable> host_variables(const std::function<const char*(const char*)>& get) {
  std::vector<HostVariable> out;
  const char* list = get(kListVariable);
  if (!list) return out;
  std::string_view rest(list);
  while (!rest.empty()) {
    const auto start = rest.find_first_not_of(' ');
    if (start == std::string_view::npos) break;
    rest.remove_prefix(start);
    const auto end = rest.find(' ');
    std::string name(rest.substr(0, end));
    // For "PATH HOME" the first round takes "PATH" and leaves " HOME"; the last name has no space
    // after it, so the rest becomes empty and the loop ends.
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end);
    const std::string key = kPrefix + name;
    const char* value = get(key.c_str());
    // Text that is set but empty stays distinct from unset: the first is restored as empty, the
    // second removed.
    out.push_back({std::move(name), value ? std::optional<std::string>(value) : std::nullopt});
  }
  return out;
}

GAppLaunchContext* new_host_launch_context() {
  GAppLaunchContext* context = g_app_launch_context_new();
  auto vars = host_variables([](const char* name) { return std::getenv(name); });
  for (const auto& v : vars) {
    if (v.value)
      g_app_launch_context_setenv(context, v.name.c_str(), v.value->c_str());
    else
      g_app_launch_context_unsetenv(context, v.name.c_str());
    // The saved copy goes too, so the started program does not inherit it.
    g_app_launch_context_unsetenv(context, (kPrefix + v.name).c_str());
  }
  if (!vars.empty()) g_app_launch_context_unsetenv(context, kListVariable);
  return context;
}

void sandbox_pages_in_image(WebKitWebContext* context) {
  namespace fs = std::filesystem;
  const char* appdir = std::getenv("APPDIR");
  if (!appdir || !*appdir || !g_path_is_absolute(appdir)) return;
  std::error_code ec;
  // Links are resolved because /proc/self/exe gives a resolved path to compare with.
  const fs::path image = fs::canonical(appdir, ec);
  if (ec) return;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return;
  // Compares whole path components, so /tmp/app does not match a program in /tmp/app2. An image
  // path of "/" would match every program, so it is refused.
  const auto [end, _] = std::mismatch(image.begin(), image.end(), self.begin(), self.end());
  if (end != image.end() || image == fs::path("/")) return;
  webkit_web_context_set_sandbox_enabled(context, TRUE);
  webkit_web_context_add_path_to_sandbox(context, image.c_str(), TRUE);
  log::info("tillro::framework", "pages run sandboxed, reading the image at " + image.string());
}

}  // namespace tillro::appimage
