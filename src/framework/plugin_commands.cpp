// Page-side calls of the framework's own modules ("plugin:<module>|<cmd>"),
// checked against the configuration's capability before anything runs.
#include <cstdlib>

#include "framework/app.h"

namespace tillro {
namespace {

Json size_json(int w, int h) { return Json{{"width", w}, {"height", h}}; }
Json position_json(int x, int y) { return Json{{"x", x}, {"y", y}}; }

// A window that is not yet realized has no GdkWindow; every flag then reads as false.
bool state_flag(GtkWindow* w, GdkWindowState flag) {
  GdkWindow* gw = gtk_widget_get_window(GTK_WIDGET(w));
  return gw && (gdk_window_get_state(gw) & flag) != 0;
}

Result<Json> window_command(App& app, const std::string& cmd, const Invocation& inv) {
  std::string label = inv.window_label;
  // A "label" argument that is a string selects the window to act on; otherwise the calling window
  // is used.
  if (inv.args.contains("label") && inv.args["label"].is_string()) label = inv.args["label"].get<std::string>();
  // Handled before the window lookup, so it answers even if `label` names no open window. The list
  // follows the order of the configuration and leaves out windows that are not open.
  if (cmd == "get_all_windows") {
    Json all = Json::array();
    for (const auto& w : app.config().windows)
      if (app.window(w.label)) all.push_back(w.label);
    return all;
  }
  GtkWindow* w = app.window(label);
  if (!w) return err("window not found: " + label);
  // GTK measures in logical pixels while the answers below are in device pixels: a window of
  // 800x600 at scale 2 is reported as 1600x1200.
  int scale = gtk_widget_get_scale_factor(GTK_WIDGET(w));
  // GTK returns null for a window without a title, and a null pointer must not reach the string
  // constructor of Json.
  if (cmd == "title") return Json(gtk_window_get_title(w) ? gtk_window_get_title(w) : "");
  if (cmd == "scale_factor") return Json(static_cast<double>(scale));
  if (cmd == "inner_size" || cmd == "outer_size") {
    int width = 0, height = 0;
    gtk_window_get_size(w, &width, &height);
    return size_json(width * scale, height * scale);
  }
  if (cmd == "inner_position" || cmd == "outer_position") {
    int x = 0, y = 0;
    gtk_window_get_position(w, &x, &y);
    return position_json(x * scale, y * scale);
  }
  if (cmd == "is_focused") return Json(static_cast<bool>(gtk_window_is_active(w)));
  if (cmd == "is_maximized") return Json(state_flag(w, GDK_WINDOW_STATE_MAXIMIZED));
  if (cmd == "is_minimized") return Json(state_flag(w, GDK_WINDOW_STATE_ICONIFIED));
  if (cmd == "is_fullscreen") return Json(state_flag(w, GDK_WINDOW_STATE_FULLSCREEN));
  if (cmd == "is_decorated") return Json(static_cast<bool>(gtk_window_get_decorated(w)));
  if (cmd == "is_resizable") return Json(static_cast<bool>(gtk_window_get_resizable(w)));
  if (cmd == "is_closable") return Json(static_cast<bool>(gtk_window_get_deletable(w)));
  if (cmd == "is_maximizable" || cmd == "is_minimizable") return Json(static_cast<bool>(gtk_window_get_resizable(w)));
  if (cmd == "is_visible") return Json(static_cast<bool>(gtk_widget_get_visible(GTK_WIDGET(w))));
  if (cmd == "is_enabled") return Json(static_cast<bool>(gtk_widget_get_sensitive(GTK_WIDGET(w))));
  // Answered from the configuration, not from the live window.
  if (cmd == "is_always_on_top") {
    for (const auto& wc : app.config().windows)
      if (wc.label == label) return Json(wc.always_on_top);
    return Json(false);
  }
  if (cmd == "theme") {
    // g_object_get writes a whole gboolean through the pointer, so this must not become a C++
    // bool.
    gboolean dark = FALSE;
    g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &dark, nullptr);
    return Json(dark ? "dark" : "light");
  }
  if (cmd == "internal_toggle_maximize") {
    // Both calls only ask the window manager for the change, so is_maximized may still give the
    // old state right afterwards.
    if (state_flag(w, GDK_WINDOW_STATE_MAXIMIZED))
      gtk_window_unmaximize(w);
    else
      gtk_window_maximize(w);
    return Json(nullptr);
  }
  return err("Command plugin:window|" + cmd + " is not available in this shell");
}

}  // namespace

// Listeners belong to the calling page; events go to every page that listens.
Result<Json> App::event_command(const std::string& cmd, const Invocation& inv) {
  const Json& a = inv.args;
  if (!a.contains("event") || !a["event"].is_string()) return err("event name must be a text");
  std::string event = a["event"].get<std::string>();
  Json payload = a.contains("payload") ? a["payload"] : Json(nullptr);
  if (cmd == "listen") {
    // The subscription is filed under the calling view and the event name; the page's own handler
    // value goes back to it unchanged as the result.
    subscribe(inv.webview, event);
    return a.contains("handler") ? a["handler"] : Json(nullptr);
  }
  if (cmd == "unlisten") {
    unsubscribe(inv.webview, event);
    return Json(nullptr);
  }
  if (cmd == "emit") {
    emit(event, payload);
    return Json(nullptr);
  }
  // emit_to: the target is a web view label or {"label": …}.
  std::string target;
  // Every command name other than the three above arrives here, so a new event command needs its
  // own branch before this point. A target that is neither a text nor an object with a text label
  // leaves `target` empty.
  if (a.contains("target") && a["target"].is_string()) target = a["target"].get<std::string>();
  if (a.contains("target") && a["target"].is_object() && a["target"].contains("label") &&
      a["target"]["label"].is_string())
    target = a["target"]["label"].get<std::string>();
  emit_to(target, event, payload);
  return Json(nullptr);
}

namespace {

Result<Json> app_command(App& app, const std::string& cmd) {
  const auto& pkg = app.config().package;
  if (cmd == "name") return Json(pkg.product_name);
  if (cmd == "version") return Json(pkg.version);
  if (cmd == "framework_version") return Json("1.0.0");
  if (cmd == "identifier") return Json(pkg.identifier);
  if (cmd == "bundle_type") {
    // The AppImage runtime sets this variable to the path of the image; unset and empty are
    // treated alike.
    const char* appimage = std::getenv("APPIMAGE");
    return appimage && *appimage ? Json("appimage") : Json(nullptr);
  }
  if (cmd == "supports_multiple_windows") return Json(false);
  return err("Command plugin:app|" + cmd + " is not available in this shell");
}

}  // namespace

// Splits the command, checks it, and hands it to the module's function, whose Result becomes the
// one reply. For "plugin:window|title", `rest` is "window|title" and `bar` is 6, giving module
// "window" and command "title". The name must start with "plugin:", since substr throws on a text
// shorter than 7 characters.
void App::handle_plugin_command(Invocation& inv) {
  const std::string full = inv.cmd;
  std::string rest = full.substr(7);  // after "plugin:"
  auto bar = rest.find('|');
  const Capability& cap = config().capability;
  bool window_granted = false;
  for (const auto& w : cap.windows) window_granted = window_granted || w == inv.window_label;
  // Both conditions must hold: the calling window is listed in the capability, and the whole
  // "module|command" text is among the allowed commands. A name without a bar is refused here, so
  // the split below can rely on `bar`.
  if (bar == std::string::npos || !window_granted || !cap.allowed_commands.contains(rest)) {
    inv.responder.reject("Command " + full + " not allowed by ACL");
    return;
  }
  std::string module = rest.substr(0, bar);
  std::string cmd = rest.substr(bar + 1);
  // This error stays in place when no branch matches, as for an unknown module or another webview
  // command, so the page gets a reply in that case too.
  Result<Json> result = err("Command " + full + " is not available in this shell");
  if (module == "event") {
    result = event_command(cmd, inv);
  } else if (module == "app") {
    result = app_command(*this, cmd);
  } else if (module == "window") {
    result = window_command(*this, cmd, inv);
  } else if (module == "webview" && cmd == "get_all_webviews") {
    Json all = Json::array();
    // Each window holds one view, so a single label names both.
    for (const auto& [label, pair] : windows_) all.push_back(Json{{"label", label}, {"windowLabel", label}});
    result = all;
  }
  inv.responder.respond(result);
}

}  // namespace tillro
