// Access rules for page-side calls of framework modules: the default set of
// the core modules, for the main window and the app's own pages only. The
// plug-ins' permissions (update, "docshare", "native-installer") exist but are
// granted to no window: the page drives updates through the shell's own
// commands, never directly.
#include <string_view>

#include "framework/config.h"

namespace tillro {
namespace {

constexpr std::string_view kDefaultCoreCommands[] = {
    // app
    "app|name", "app|version", "app|framework_version", "app|identifier", "app|bundle_type",
    "app|register_listener", "app|remove_listener", "app|supports_multiple_windows",
    // event
    "event|listen", "event|unlisten", "event|emit", "event|emit_to",
    // image
    "image|new", "image|from_bytes", "image|from_path", "image|rgba", "image|size",
    // menu
    "menu|new", "menu|create_default", "menu|get", "menu|items", "menu|text", "menu|is_checked",
    "menu|set_checked", "menu|is_enabled", "menu|set_enabled", "menu|append", "menu|prepend",
    "menu|insert", "menu|remove", "menu|remove_at", "menu|set_text", "menu|set_icon",
    "menu|set_accelerator", "menu|popup", "menu|set_as_app_menu", "menu|set_as_window_menu",
    "menu|set_as_help_menu",
    // path
    "path|resolve", "path|resolve_directory", "path|normalize", "path|join", "path|dirname",
    "path|extname", "path|basename", "path|is_absolute",
    // resources
    "resources|close",
    // tray
    "tray|new", "tray|get_by_id", "tray|remove_by_id", "tray|set_icon", "tray|set_icon_as_template",
    "tray|set_menu", "tray|set_tooltip", "tray|set_title", "tray|set_visible",
    "tray|set_show_menu_on_left_click", "tray|set_temp_dir_path",
    // webview
    "webview|get_all_webviews", "webview|webview_position", "webview|webview_size",
    "webview|internal_toggle_devtools",
    // window: queries and the maximize toggle only
    "window|get_all_windows", "window|inner_position", "window|outer_position", "window|inner_size",
    "window|outer_size", "window|scale_factor", "window|current_monitor", "window|primary_monitor",
    "window|available_monitors", "window|monitor_from_point", "window|cursor_position",
    "window|is_focused", "window|is_maximized", "window|is_minimized", "window|is_fullscreen",
    "window|is_decorated", "window|is_resizable", "window|is_maximizable", "window|is_minimizable",
    "window|is_closable", "window|is_visible", "window|is_enabled", "window|is_always_on_top",
    "window|title", "window|theme", "window|activity_name", "window|scene_identifier",
    "window|internal_toggle_maximize",
};

}  // namespace

Capability default_capability() {
  Capability cap;
  cap.identifier = "default";
  cap.windows = {"main"};
  cap.local_origin = "tillro://localhost";
  for (auto cmd : kDefaultCoreCommands) cap.allowed_commands.emplace(cmd);
  return cap;
}

}  // namespace tillro
